#pragma once

#include "diagram/items/ResizeHandles.h"

#include <QGraphicsObject>
#include <QSizeF>
#include <QString>

class ERScene;
class QJsonObject;

// The one-action context menu of text items and groups, shown at `screenPos` after `item` has selected
// itself. Returns the item's diagram scene when "Colors and fonts…" was chosen and the item still exists;
// null otherwise (also for an item outside a diagram scene).
ERScene* execColorsAndFontsMenu(QGraphicsObject* item, const QPoint& screenPos);

// What free text items and group frames share: an object id, a box at the item's origin that the eight
// handles of the selected item resize, a fixed stacking layer, the "Colors and fonts…" menu, and the
// kind, id, position and size of their diagram JSON. No meta-object of its own.
class ResizableBoxItem : public QGraphicsObject {
public:
    const QString& id() const { return m_id; }
    QSizeF size() const { return m_size; }

    // The box with a margin for the handles.
    QRectF boundingRect() const override;

protected:
    ResizableBoxItem(qreal layer, QGraphicsItem* parent);

    QRectF box() const { return QRectF(QPointF(0, 0), m_size); }

    // The smallest box a resize drag may leave.
    virtual QSizeF minimumBoxSize() const = 0;
    // Asks the scene for the item's style dialog.
    virtual void requestStyleDialog(ERScene* scene) = 0;

    // "kind", "id", "x", "y", "width" and "height".
    void writeBoxJson(QJsonObject& json, const QString& kind) const;
    // The id when it is a string and the position where it is a usable coordinate.
    void readIdAndPosition(const QJsonObject& json);
    // The box size read from a diagram, then the layer and a repaint.
    void finishReading(const QSizeF& size);

    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

    QString m_id;
    QSizeF m_size;

private:
    qreal m_layer;
    ResizeDrag m_resize;
};
