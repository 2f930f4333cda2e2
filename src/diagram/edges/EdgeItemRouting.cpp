#include "diagram/edges/EdgeItem.h"

#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/RouteGeometry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/items/UnsortedItems.h"

#include <QGraphicsScene>

QList<QRectF> entityObstacleRects(const QGraphicsScene* scene, const QGraphicsItem* fromEnd,
                                  const QGraphicsItem* toEnd, const QRectF* region)
{
    QList<QRectF> obstacles;
    if (!scene)
        return obstacles;
    // The obstacles' order does not matter to the router, so the stacking-order sort is skipped.
    const QList<QGraphicsItem*> items =
        region ? scene->items(*region, Qt::IntersectsItemBoundingRect, UnsortedItems)
               : scene->items(UnsortedItems);
    for (const QGraphicsItem* item : items) {
        if (item->type() == EntityItem::Type && item != fromEnd && item != toEnd)
            obstacles.append(insetRect(item->sceneBoundingRect()));
    }
    return obstacles;
}

QList<QPointF> EdgeItem::computeRoute() const
{
    if (!m_from || !m_to || !m_fromSlot || !m_toSlot)
        return {};
    // Inside a layout the obstacles come from its cache, which answers without the scene's index.
    QGraphicsScene* const itemScene = scene();
    // What the router may use: the search's switch, the lanes of the routes laid in the pass that is
    // running and, where the search runs, the snapshot's boxes from its index.
    RoutingContext context;
    context.search = OrthogonalRouteSearch::active();
    context.lanes = OrthogonalRouteSearch::TakenLanes::current();
    context.pair = {m_from, m_to};
    const LayoutObstacleCache* const cache =
        context.search ? LayoutObstacleCache::active(itemScene) : nullptr;
    if (cache) {
        context.indexed = cache->indexedObstacles(m_from, m_to);
        context.scratch = &cache->searchScratch();
    }
    return routeAroundEntities(
        m_from->sceneBoundingRect(), m_to->sceneBoundingRect(), m_fromSlot->anchorScenePos(),
        m_fromSlot->side, m_toSlot->anchorScenePos(), m_toSlot->side,
        [&](const QRectF& region) { return entityObstacles(itemScene, m_from, m_to, &region); }, context);
}
