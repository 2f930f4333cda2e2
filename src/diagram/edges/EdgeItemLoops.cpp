#include "diagram/edges/EdgeItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/RouteGeometry.h"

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
    const QRectF box = m_from->sceneBoundingRect();
    const double reach = selfLoopDistance(SlotSide::Left, SlotSide::Right, qMax(0, selfLoopIndex())) +
                         kLoopShiftSteps * kLoopShiftStep + kLineGap + 2.0;
    const QRectF area = box.adjusted(-reach, -reach, reach, reach);
    const QList<QRectF> others = entityObstacleRects(scene(), m_from, m_from, &area);
    // The entity's earlier loops, laid the same way: this one keeps off their lanes.
    QList<QList<QPointF>> taken;
    QSet<const EdgeItem*> seen;
    int index = 0;
    for (EdgeItem* edge : m_from->edges()) {
        if (edge == this)
            break;
        if (!edge || edge->m_from != m_from || edge->m_to != m_from || seen.contains(edge))
            continue;
        seen.insert(edge);
        if (edge->m_fromSlot && edge->m_toSlot) {
            taken.append(clearSelfLoopRoute(edge->m_fromSlot->anchorScenePos(), edge->m_fromSlot->side,
                                            edge->m_toSlot->anchorScenePos(), edge->m_toSlot->side, box,
                                            index, others, taken));
        }
        index += 2;
    }
    return clearSelfLoopRoute(m_fromSlot->anchorScenePos(), m_fromSlot->side, m_toSlot->anchorScenePos(),
                              m_toSlot->side, box, qMax(0, selfLoopIndex()), others, taken);
}
