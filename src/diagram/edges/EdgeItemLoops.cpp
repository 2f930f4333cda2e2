#include "diagram/edges/EdgeItem.h"

#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/SelfLoopRoute.h"

#include <algorithm>
#include <vector>

int EdgeItem::selfLoopIndex() const
{
    if (!m_from || m_from != m_to)
        return -1;
    // Every earlier loop is listed twice (once per end), so loops get the indices 0, 2, 4, ...
    return m_from->loopListing().firstAt.value(this, -1);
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
    // The entity's loops just inside this one, in the order it lists them: this one keeps off their lanes.
    // Each loop is listed once per end; only the window's ends are asked where they are.
    const EntityItem::LoopListing& loops = m_from->loopListing();
    const qsizetype listedBefore = loops.firstAt.value(this, int(loops.listed.size()));
    std::vector<const EdgeItem*> window;
    for (qsizetype i = listedBefore - 1; i >= 0 && window.size() < size_t(kMostCheckedLoops); --i) {
        const EdgeItem* edge = loops.listed[i];
        if (std::find(window.begin(), window.end(), edge) == window.end())
            window.push_back(edge);
    }
    QList<LoopEnds> earlier;
    earlier.reserve(qsizetype(window.size()));
    for (auto it = window.rbegin(); it != window.rend(); ++it)
        earlier.append(endsOf(*it));
    const QRectF box = m_from->sceneBoundingRect();
    const int index = selfLoopIndex();
    QGraphicsScene* onScene = scene();
    const EntityItem* own = m_from;
    return selfLoopRouteAfterAsking(earlier, endsOf(this), box, index, [onScene, own](const QRectF& region) {
        return entityObstacles(onScene, own, own, &region);
    });
}
