#include "diagram/edges/EdgeItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

int EdgeItem::selfLoopIndex() const
{
    if (!m_from || m_from != m_to)
        return -1;
    // Every earlier loop is listed twice (once per end), so loops get the indices 0, 2, 4, ...
    int count = 0;
    for (EdgeItem* edge : m_from->edges()) {
        if (edge == this)
            return count;
        if (edge && edge->m_from && edge->m_from == edge->m_to)
            ++count;
    }
    return -1;
}

QList<QPointF> EdgeItem::computeSelfLoopRoute() const
{
    if (!m_from || !m_to || !m_fromSlot || !m_toSlot)
        return {};
    return selfLoopRoute(m_fromSlot->anchorScenePos(), m_fromSlot->side, m_toSlot->anchorScenePos(),
                         m_toSlot->side, m_from->sceneBoundingRect(), qMax(0, selfLoopIndex()));
}

QList<QPointF> selfLoopRoute(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide, const QRectF& r,
                             int index)
{
    const int a = static_cast<int>(fromSide);
    const int b = static_cast<int>(toSide);
    if (a < 0 || a > 3 || b < 0 || b > 3)
        return {};

    const int k = qMax(0, index);
    const double u = 30.0 + 15.0 * k;  // equal or adjacent sides
    const double in = 20.0 + 12.0 * k; // opposite sides

    const double leftU = r.left() - u, rightU = r.right() + u, topU = r.top() - u, bottomU = r.bottom() + u;
    const double leftI = r.left() - in, rightI = r.right() + in, topI = r.top() - in,
                 bottomI = r.bottom() + in;

    using S = SlotSide;
    QList<QPointF> corners;
    auto is = [&](S f, S t) { return fromSide == f && toSide == t; };

    if (is(S::Left, S::Left))
        corners = {{leftU, pA.y()}, {leftU, pB.y()}};
    else if (is(S::Right, S::Right))
        corners = {{rightU, pA.y()}, {rightU, pB.y()}};
    else if (is(S::Top, S::Top))
        corners = {{pA.x(), topU}, {pB.x(), topU}};
    else if (is(S::Bottom, S::Bottom))
        corners = {{pA.x(), bottomU}, {pB.x(), bottomU}};
    else if (is(S::Top, S::Right))
        corners = {{pA.x(), topU}, {rightU, topU}, {rightU, pB.y()}};
    else if (is(S::Right, S::Top))
        corners = {{rightU, pA.y()}, {rightU, topU}, {pB.x(), topU}};
    else if (is(S::Top, S::Left))
        corners = {{pA.x(), topU}, {leftU, topU}, {leftU, pB.y()}};
    else if (is(S::Left, S::Top))
        corners = {{leftU, pA.y()}, {leftU, topU}, {pB.x(), topU}};
    else if (is(S::Bottom, S::Right))
        corners = {{pA.x(), bottomU}, {rightU, bottomU}, {rightU, pB.y()}};
    else if (is(S::Right, S::Bottom))
        corners = {{rightU, pA.y()}, {rightU, bottomU}, {pB.x(), bottomU}};
    else if (is(S::Bottom, S::Left))
        corners = {{pA.x(), bottomU}, {leftU, bottomU}, {leftU, pB.y()}};
    else if (is(S::Left, S::Bottom))
        corners = {{leftU, pA.y()}, {leftU, bottomU}, {pB.x(), bottomU}};
    else if (is(S::Left, S::Right))
        corners = {{leftI, pA.y()}, {leftI, topI}, {rightI, topI}, {rightI, pB.y()}};
    else if (is(S::Right, S::Left))
        corners = {{rightI, pA.y()}, {rightI, topI}, {leftI, topI}, {leftI, pB.y()}};
    else if (is(S::Top, S::Bottom))
        corners = {{pA.x(), topI}, {leftI, topI}, {leftI, bottomI}, {pB.x(), bottomI}};
    else // Bottom, Top
        corners = {{pA.x(), bottomI}, {leftI, bottomI}, {leftI, topI}, {pB.x(), topI}};

    QList<QPointF> route;
    route.reserve(corners.size() + 2);
    route.append(pA);
    route.append(corners);
    route.append(pB);
    return route;
}
