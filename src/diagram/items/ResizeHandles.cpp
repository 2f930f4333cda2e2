/*
 * Implements the eight resize handles as free functions that work on rectangles and a small drag
 * record kept by the item. Drawing, hit testing and the hover cursor share the same handle
 * centres, so what is seen is what can be grabbed. A drag begins by storing the item's rectangle
 * and the pointer's scene position, then derives every new rectangle from these, one axis at a
 * time. The item's movable flag is off in between, so beginning and ending must come in pairs.
 */
#include "diagram/items/ResizeHandles.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

namespace {

constexpr qreal DrawnHalf = 4;
// Handles are grabbed up to 2 units outside the drawn square. ResizableBoxItem's bounding margin
// has to cover this value for the outer halves to receive events.
constexpr qreal HitHalf = 6;

// Together the four predicates split a handle into its axes: a corner moves one edge on each axis,
// a side handle one edge in total, and None moves nothing.
bool movesLeftEdge(ResizeHandle h)
{
    return h == ResizeHandle::TopLeft || h == ResizeHandle::Left || h == ResizeHandle::BottomLeft;
}

bool movesRightEdge(ResizeHandle h)
{
    return h == ResizeHandle::TopRight || h == ResizeHandle::Right || h == ResizeHandle::BottomRight;
}

bool movesTopEdge(ResizeHandle h)
{
    return h == ResizeHandle::TopLeft || h == ResizeHandle::Top || h == ResizeHandle::TopRight;
}

bool movesBottomEdge(ResizeHandle h)
{
    return h == ResizeHandle::BottomLeft || h == ResizeHandle::Bottom || h == ResizeHandle::BottomRight;
}

QRectF squareAround(const QPointF& centre, qreal half)
{
    return QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
}

struct Span {
    qreal start;
    qreal length;
};

// One axis of a dragged box, from `start` to `end`, with the moved edges shifted by `delta` and the length
// held at `minimum`: a moved start edge gives way then, otherwise the end edge does.
Span resizedSpan(qreal start, qreal end, bool movesStart, bool movesEnd, qreal delta, qreal minimum)
{
    if (movesStart)
        start += delta;
    if (movesEnd)
        end += delta;
    qreal length = end - start;
    // With a span from 0 to 100 and a minimum of 80, moving the start by 70 leaves 30, so the
    // start goes back to 20 and the end stays at 100. Moving the end by -70 instead keeps the
    // start at 0 and gives a length of 80. An axis with no moved edge is also raised to the
    // minimum if it was shorter.
    if (length < minimum) {
        if (movesStart)
            start = end - minimum;
        length = minimum;
    }
    return {start, length};
}

} // namespace

QPointF resizeHandlePoint(const QRectF& rect, ResizeHandle handle)
{
    const qreal x = rect.x();
    const qreal y = rect.y();
    const qreal w = rect.width();
    const qreal h = rect.height();
    switch (handle) {
    case ResizeHandle::TopLeft:
        return QPointF(x, y);
    case ResizeHandle::Top:
        return QPointF(x + w / 2, y);
    case ResizeHandle::TopRight:
        return QPointF(x + w, y);
    case ResizeHandle::Left:
        return QPointF(x, y + h / 2);
    case ResizeHandle::Right:
        return QPointF(x + w, y + h / 2);
    case ResizeHandle::BottomLeft:
        return QPointF(x, y + h);
    case ResizeHandle::Bottom:
        return QPointF(x + w / 2, y + h);
    case ResizeHandle::BottomRight:
        return QPointF(x + w, y + h);
    case ResizeHandle::None:
        break;
    }
    return QPointF(x + w / 2, y + h / 2);
}

Qt::CursorShape resizeHandleCursor(ResizeHandle handle)
{
    switch (handle) {
    case ResizeHandle::TopLeft:
    case ResizeHandle::BottomRight:
        // Opposite corners lie on the same diagonal and share a cursor.
        return Qt::SizeFDiagCursor;
    case ResizeHandle::TopRight:
    case ResizeHandle::BottomLeft:
        return Qt::SizeBDiagCursor;
    case ResizeHandle::Top:
    case ResizeHandle::Bottom:
        return Qt::SizeVerCursor;
    case ResizeHandle::Left:
    case ResizeHandle::Right:
        return Qt::SizeHorCursor;
    case ResizeHandle::None:
        break;
    }
    return Qt::ArrowCursor;
}

void drawResizeHandles(QPainter* painter, const QRectF& rect, const QColor& color)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(QBrush(Qt::white));
    painter->setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Relies on the enum numbering the handles 1 to 8 without gaps.
    for (int i = 1; i <= 8; ++i)
        painter->drawRect(squareAround(resizeHandlePoint(rect, static_cast<ResizeHandle>(i)), DrawnHalf));
    painter->restore();
}

ResizeHandle resizeHandleAt(const QRectF& rect, const QPointF& pos)
{
    // Hit squares overlap on small boxes and the lower number wins: on a box 10 wide, x = 3 on the
    // top border lies in both TopLeft (-6 to 6) and Top (-1 to 11) and gives TopLeft.
    for (int i = 1; i <= 8; ++i) {
        const auto handle = static_cast<ResizeHandle>(i);
        if (squareAround(resizeHandlePoint(rect, handle), HitHalf).contains(pos)) // borders count
            return handle;
    }
    return ResizeHandle::None;
}

QRectF resizedRect(const QRectF& pressRect, ResizeHandle handle, const QPointF& delta, const QSizeF& minimum)
{
    const auto [left, width] = resizedSpan(pressRect.left(), pressRect.right(), movesLeftEdge(handle),
                                           movesRightEdge(handle), delta.x(), minimum.width());
    const auto [top, height] = resizedSpan(pressRect.top(), pressRect.bottom(), movesTopEdge(handle),
                                           movesBottomEdge(handle), delta.y(), minimum.height());
    return QRectF(left, top, width, height);
}

bool beginResizeDrag(QGraphicsItem* item, const QRectF& box, QGraphicsSceneMouseEvent* event,
                     ResizeDrag* drag)
{
    if (!item || !event || !drag || event->button() != Qt::LeftButton || !item->isSelected())
        return false;
    const ResizeHandle handle = resizeHandleAt(box, event->pos());
    if (handle == ResizeHandle::None)
        return false;
    drag->activeHandle = handle;
    drag->pressRect = QRectF(item->pos(), box.size());
    // Kept in scene coordinates because a drag on the left or top moves the item itself, which
    // would shift item coordinates under a resting pointer.
    drag->pressPoint = event->scenePos();
    // Keeps the standard item dragging from moving the box while it is being resized.
    item->setFlag(QGraphicsItem::ItemIsMovable, false);
    event->accept();
    return true;
}

QRectF resizeDragRect(const ResizeDrag& drag, const QGraphicsSceneMouseEvent* event, const QSizeF& minimum)
{
    // Uses the whole distance since the press, so the box follows again once the pointer returns
    // from beyond the minimum. With a press rectangle at (100, 50) of 200 x 80, dragging Left by
    // 30 gives (130, 50) and 170 x 80.
    return resizedRect(drag.pressRect, drag.activeHandle, event->scenePos() - drag.pressPoint, minimum);
}

// The button is not checked, so any release delivered to the item ends the drag. The movable flag
// is set on without consulting an earlier state, which suits items that are normally movable.
bool endResizeDrag(QGraphicsItem* item, QGraphicsSceneMouseEvent* event, ResizeDrag* drag)
{
    if (!item || !drag || !drag->isActive())
        return false;
    drag->activeHandle = ResizeHandle::None;
    item->setFlag(QGraphicsItem::ItemIsMovable, true);
    if (event)
        event->accept();
    return true;
}

void updateResizeCursor(QGraphicsItem* item, const QRectF& box, const QPointF& pos)
{
    if (!item)
        return;
    if (item->isSelected())
        item->setCursor(QCursor(resizeHandleCursor(resizeHandleAt(box, pos))));
    else
        item->unsetCursor();
}
