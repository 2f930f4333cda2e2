#include "diagram/edges/EdgeItem.h"

#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/SceneRoutingSession.h"
#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/RouteGeometry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/items/UnsortedItems.h"

#include <QGraphicsScene>

#include <optional>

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
    QGraphicsScene* const itemScene = scene();
    // Outside a scene nothing but the defaults decides the route.
    std::optional<RoutingSession> alone;
    RoutingSession& session = itemScene ? SceneRoutingSession::of(itemScene) : alone.emplace();
    return computeRoute(session);
}

QList<QPointF> EdgeItem::computeRoute(RoutingSession& session) const
{
    if (!m_from || !m_to || !m_fromSlot || !m_toSlot)
        return {};
    // Inside a layout the obstacles come from the session's snapshot, which answers without the scene's
    // index; the session says too whether the search runs and which lanes the pass has laid.
    QGraphicsScene* const itemScene = scene();
    const QGraphicsItem* const fromEnd = m_from;
    const QGraphicsItem* const toEnd = m_to;
    return routeAroundEntities(
        m_from->sceneBoundingRect(), m_to->sceneBoundingRect(), m_fromSlot->anchorScenePos(),
        m_fromSlot->side, m_toSlot->anchorScenePos(), m_toSlot->side,
        [&](const QRectF& region) { return entityObstacles(itemScene, fromEnd, toEnd, &region); },
        session.context(fromEnd, toEnd));
}
