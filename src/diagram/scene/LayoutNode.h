#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class EntityItem;

// One entity box as the automatic layout sees it: the passes only read and move the centre.
struct LayoutNode {
    EntityItem* entity = nullptr; // carried along, never dereferenced by the layout
    QPointF centre;
    QSizeF size;
    int degree = 0; // distinct neighbours in the graph the current layout works on

    QRectF rect() const
    {
        return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(),
                      size.height());
    }
};
