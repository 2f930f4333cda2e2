#include "diagram/edges/EdgeItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/SelfLoopRoute.h"

#include <QSet>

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
    auto endsOf = [](const EdgeItem* edge) {
        LoopEnds ends;
        ends.placed = edge->m_fromSlot && edge->m_toSlot;
        if (ends.placed) {
            ends.fromPort = edge->m_fromSlot->anchorScenePos();
            ends.fromSide = edge->m_fromSlot->side;
            ends.toPort = edge->m_toSlot->anchorScenePos();
            ends.toSide = edge->m_toSlot->side;
        }
        return ends;
    };
    // The entity's earlier loops, in the order it lists them: this one keeps off their lanes. Past the
    // checked ones their number no longer matters.
    QList<LoopEnds> earlier;
    QSet<const EdgeItem*> seen;
    for (EdgeItem* edge : m_from->edges()) {
        if (edge == this || !selfLoopChecked(earlier.size()))
            break;
        if (!edge || edge->m_from != m_from || edge->m_to != m_from || seen.contains(edge))
            continue;
        seen.insert(edge);
        earlier.append(endsOf(edge));
    }
    const QRectF box = m_from->sceneBoundingRect();
    const int index = selfLoopIndex();
    if (!selfLoopChecked(earlier.size()))
        return selfLoopRouteAfter(earlier, endsOf(this), box, index, {});
    const QGraphicsScene* onScene = scene();
    const EntityItem* own = m_from;
    return selfLoopRouteAfterAsking(earlier, endsOf(this), box, index, [onScene, own](const QRectF& region) {
        return entityObstacleRects(onScene, own, own, &region);
    });
}
