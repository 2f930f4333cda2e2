#pragma once

#include <QPointF>
#include <QRectF>

#include <algorithm>

// Side of an entity box where an edge end attaches. The edge reader may store any number here;
// only the four sides snap.
enum class SlotSide : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// `at` brought onto `side` of `box` (both in one frame), at the nearest point of that side; a side that
// is none of the four leaves it where it is.
inline QPointF snappedToSide(QPointF at, const QRectF& box, SlotSide side)
{
    const double x = std::clamp(at.x(), box.left(), box.left() + box.width());
    const double y = std::clamp(at.y(), box.top(), box.top() + box.height());
    switch (side) {
    case SlotSide::Left:
        return QPointF(box.left(), y);
    case SlotSide::Right:
        return QPointF(box.left() + box.width(), y);
    case SlotSide::Top:
        return QPointF(x, box.top());
    case SlotSide::Bottom:
        return QPointF(x, box.top() + box.height());
    }
    return at;
}
