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
