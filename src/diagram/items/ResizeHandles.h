#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtCore/qnamespace.h>
#include <QtGlobal>

class QColor;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;
class QPainter;

// The eight handles of a resizable box (text items and group frames), numbered as they are tested.
enum class ResizeHandle : qint32 {
    None = 0,
    TopLeft = 1,
    Top = 2,
    TopRight = 3,
    Left = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
};

// What a resizable item remembers from the press on a handle until the release.
struct ResizeDrag {
    ResizeHandle activeHandle = ResizeHandle::None;
    QRectF pressRect;   // item position and size at the press
    QPointF pressPoint; // scene position of the press

    bool isActive() const { return activeHandle != ResizeHandle::None; }
};

// Centre point of `handle` on `rect`; the rectangle's centre for None.
QPointF resizeHandlePoint(const QRectF& rect, ResizeHandle handle);

// Hover cursor of a handle (a Qt::CursorShape value); the arrow cursor for None.
Qt::CursorShape resizeHandleCursor(ResizeHandle handle);

// Draws the eight 8 x 8 handle squares of `rect`, white with a border of `color`.
void drawResizeHandles(QPainter* painter, const QRectF& rect, const QColor& color);

// The first handle, in the order 1 to 8, whose 12 x 12 hit square holds `pos` (borders included).
ResizeHandle resizeHandleAt(const QRectF& rect, const QPointF& pos);

// The box after dragging `handle` of `pressRect` by `delta`, held at `minimum`: a handle on the left or top
// side keeps the right or bottom edge when the box would get too small, every other handle keeps the left
// or top edge.
QRectF resizedRect(const QRectF& pressRect, ResizeHandle handle, const QPointF& delta, const QSizeF& minimum);

// Starts a resize drag when the left button presses a handle of the selected `item`, whose box in item
// coordinates is `box`: fills `drag`, switches the movable flag off and accepts the event. Returns false,
// touching nothing, for every other press.
bool beginResizeDrag(QGraphicsItem* item, const QRectF& box, QGraphicsSceneMouseEvent* event,
                     ResizeDrag* drag);

// The new box in scene coordinates (position and size) for the pointer at the event's scene position.
QRectF resizeDragRect(const ResizeDrag& drag, const QGraphicsSceneMouseEvent* event, const QSizeF& minimum);

// Ends a running drag: clears the handle, switches the movable flag back on and accepts the event.
// Returns false when no drag runs.
bool endResizeDrag(QGraphicsItem* item, QGraphicsSceneMouseEvent* event, ResizeDrag* drag);

// Hover feedback: the handle's cursor (or the arrow) on a selected item, no cursor of its own otherwise.
void updateResizeCursor(QGraphicsItem* item, const QRectF& box, const QPointF& pos);
