// Side choice and re-routing of one edge for the automatic layout: the edge gathers its boxes and the
// boxes around them, the routing room decides (LayoutSides, SlotSpreading), and the edge places its slots.
#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/SceneRoutingSession.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteSlots.h"
#include "diagram/routing/SlotSpreading.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

namespace {

using Route = QList<QPointF>;

// Whether the scene's session counts hits through grids (on unless a benchmark switched it off).
bool hitGridsOf(const QGraphicsScene* scene)
{
    // A scene without a session counts as having the grids on.
    const RoutingSession* session = SceneRoutingSession::find(scene);
    return !session || session->hitGrids();
}

// keepClearOfOtherSlots on the entity's pool.
void keepSlotClear(EntityItem* entity, SlotItem* slot)
{
    // Moves the slot only within its own entity: the pool is copied to a board with this entity as
    // its single box, the spreading works there, and the result is copied back.
    if (!entity || !slot)
        return;
    RouteSlots board;
    board.addBox({entity->rect(), entity->boundingRect(), entity->scenePos()});
    int own = -1;
    for (SlotItem* pooled : entity->slotPool()) {
        // The last value only tells a slot that has an edge (0) from a free one (-1); it does not
        // identify the edge.
        const int index = board.addSlot({0, pooled->side, pooled->pos(), pooled->edge ? 0 : -1});
        if (pooled == slot)
            own = index;
    }
    // A slot that is not in this entity's pool has no index on the board and stays where it is.
    if (own < 0)
        return;
    keepClearOfOtherSlots(board, own);
    if (board.slot(own).at != slot->pos())
        slot->setPos(board.slot(own).at);
}

} // namespace

void EdgeItem::adoptSlots(SlotItem* fromSlot, SlotItem* toSlot)
{
    // With an entity missing nothing is adopted, and the edge keeps its former slots.
    if (!m_from || !m_to)
        return;
    m_fromSlot = fromSlot;
    m_toSlot = toSlot;
    // The link has to hold both ways: the edge points to the slot, and the slot's edge marks it as
    // taken, which keepSlotClear reads.
    for (SlotItem* slot : {fromSlot, toSlot}) {
        if (slot)
            slot->edge = this;
    }
    m_lastFromCentre = m_from->sceneBoundingRect().center();
    m_lastToCentre = m_to->sceneBoundingRect().center();
}

void EdgeItem::chooseBestSides()
{
    if (!m_from || !m_to)
        return;
    if (m_from == m_to) {
        resetLoopSlotSides();
        return;
    }
    const QRectF a = m_from->sceneBoundingRect();
    const QRectF b = m_to->sceneBoundingRect();
    const QRectF area = routeSearchArea(a, b);
    // The choice needs only the two boxes and the obstacles in the search area, so it can be made
    // before the slots change.
    const SidePair chosen =
        chooseSidePair(a, b, entityObstacles(scene(), m_from, m_to, &area), hitGridsOf(scene()));
    m_from->releaseSlot(m_fromSlot);
    // Cleared at once, so the edge does not hold a slot it has given back while placeSlots runs.
    m_fromSlot = nullptr;
    placeSlots(chosen.from, chosen.to);
}

// True means only that the slots were placed on other sides, in which case no route is applied
// here. False covers both an unchanged route and one replaced on the same sides.
bool EdgeItem::rerouteAvoidingEntities()
{
    if (!m_from || !m_to || m_from == m_to || !m_fromSlot || !m_toSlot || !scene())
        return false;
    const QRectF a = m_from->sceneBoundingRect();
    const QRectF b = m_to->sceneBoundingRect();
    // The current route is judged too, wherever it runs.
    const QRectF area = routeSearchArea(a, b) | routeBounds(m_route, 2.0);
    // The slot sides and anchors are read before any slot is released, since the retry compares
    // against the present state.
    const SideRetry retry = retrySidePair(a, b, m_route, {m_fromSlot->side, m_toSlot->side},
                                          m_fromSlot->anchorScenePos(), m_toSlot->anchorScenePos(),
                                          entityObstacles(scene(), m_from, m_to, &area), hitGridsOf(scene()));
    switch (retry.outcome) {
    case SideRetry::Outcome::Keep:
        return false;
    case SideRetry::Outcome::Reroute:
        applyRoute(retry.route);
        return false;
    case SideRetry::Outcome::MoveSides:
        break;
    }
    m_from->releaseSlot(m_fromSlot);
    m_fromSlot = nullptr;
    placeSlots(retry.pair.from, retry.pair.to);
    // Runs after placeSlots because it starts from the positions given there; each end is checked
    // against its own entity's pool.
    keepSlotClear(m_from, m_fromSlot);
    keepSlotClear(m_to, m_toSlot);
    return true;
}
void EdgeItem::recomputeRoute()
{
    // Leaving early keeps the old route. Without this test a missing slot would make computeRoute
    // return an empty list, which applyRoute would then receive.
    if (!m_from || !m_to || m_from == m_to || !m_fromSlot || !m_toSlot)
        return;
    applyRoute(computeRoute());
}

bool EdgeItem::crossesOtherEntities() const
{
    // Fewer than two points form no segment, so there is nothing that could cross.
    if (!scene() || m_route.size() < 2)
        return false;
    // Boxes away from the route's bounds cannot be hit, so only those near it are gathered.
    const QRectF area = routeBounds(m_route, 2.0);
    return countRectHits(m_route, entityObstacles(scene(), m_from, m_to, &area), 0) > 0;
}
