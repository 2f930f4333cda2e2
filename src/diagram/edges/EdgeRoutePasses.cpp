#include "diagram/edges/EdgeRoutePasses.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/SceneRoutingSession.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteEdges.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteSpreading.h"
#include "diagram/routing/RoutingSession.h"
#include "diagram/scene/LayoutTidy.h"

#include <QGraphicsScene>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

bool movesFreely(const EdgeItem* edge)
{
    return edge && edge->scene() && edge->fromEntity() && edge->toEntity() &&
           edge->fromEntity() != edge->toEntity() && !edge->isEntityViewEdge() && !edge->isManualRoute() &&
           edge->route().size() >= 4;
}

// A loop that the spreading may move off another line: laid by its edge, not drawn by hand.
bool loopMoves(const EdgeItem* edge)
{
    return edge && edge->scene() && edge->fromEntity() && edge->fromEntity() == edge->toEntity() &&
           !edge->isEntityViewEdge() && !edge->isManualRoute() && edge->route().size() >= 4;
}

// The scene's boxes and the edges as plain lines for the routing room, and their routes back.
struct SceneLines {
    // `take[i]`: edge i is routed, or spread, and takes its route back; the others are kept as they are.
    SceneLines(QGraphicsScene* scene, const QList<EdgeItem*>& sceneEdges, const QList<bool>& take)
        : edges(sceneEdges)
    {
        // While a snapshot of the boxes is in use no entity moves: its boxes are the scene's.
        const RoutingSession* session = SceneRoutingSession::find(scene);
        const ObstacleSnapshot* snapshot = session ? session->snapshot() : nullptr;
        const QList<ObstacleSnapshot::Box> all =
            snapshot ? snapshot->boxes() : LayoutObstacleCache::entityBoxes(scene);
        QHash<const void*, int> boxOf;
        boxOf.reserve(all.size());
        for (const ObstacleSnapshot::Box& box : all) {
            boxOf.insert(box.key, int(boxes.rects.size()));
            boxes.rects.append(box.box);
        }
        auto indexOf = [&boxOf](const EntityItem* entity) {
            return boxOf.value(static_cast<const QGraphicsItem*>(entity), -1);
        };
        for (int i = 0; i < edges.size(); ++i) {
            const EdgeItem* edge = edges[i];
            EdgeRoute route;
            route.role = take.value(i) ? EdgeRoute::Role::Route : EdgeRoute::Role::Keep;
            route.spreads = take.value(i);
            if (edge) {
                route.points = edge->route();
                if (edge->fromSlot() && edge->toSlot()) {
                    route.fromBox = indexOf(edge->fromEntity());
                    route.toBox = indexOf(edge->toEntity());
                    route.fromPort = edge->fromSlot()->anchorScenePos();
                    route.fromSide = edge->fromSlot()->side;
                    route.toPort = edge->toSlot()->anchorScenePos();
                    route.toSide = edge->toSlot()->side;
                }
            }
            taken.append(take.value(i) && edge);
            routes.append(route);
        }
    }

    // The routes of the taken edges between two boxes shown by their edges: all, or those that changed.
    void apply(const QList<EdgeRoute>& result, bool changedOnly) const
    {
        for (int i = 0; i < edges.size(); ++i) {
            const EdgeRoute& r = result[i];
            if (!taken[i] || r.fromBox < 0 || r.toBox < 0)
                continue;
            // A loop is laid by its edge: only a route the passes moved off another line replaces it.
            const bool loop = r.fromBox == r.toBox;
            if ((!changedOnly && !loop) || r.points != edges[i]->route())
                edges[i]->setRoutePoints(r.points);
        }
    }

    RouteBoxes boxes;
    QList<EdgeRoute> routes;
    const QList<EdgeItem*>& edges;
    QList<bool> taken;
};

// Whether a segment of the route meets `zone`.
bool routeRunsNear(const QList<QPointF>& route, const QRectF& zone)
{
    for (qsizetype i = 0; i + 1 < route.size(); ++i) {
        if (QRectF(route[i], route[i + 1]).normalized().adjusted(-0.01, -0.01, 0.01, 0.01).intersects(zone))
            return true;
    }
    return false;
}

} // namespace

bool routeTouchesEntities(const EdgeItem* edge)
{
    const QList<QPointF>& route = edge->route();
    if (!edge->scene() || route.size() < 2 || !edge->fromEntity() || !edge->toEntity())
        return false;
    const QRectF area = routeBounds(route, 2.0);
    const QList<QRectF> obstacles =
        entityObstacles(edge->scene(), edge->fromEntity(), edge->toEntity(), &area);
    const QList<QRectF> endRects{insetRect(edge->fromEntity()->sceneBoundingRect()),
                                 insetRect(edge->toEntity()->sceneBoundingRect())};
    return routeHitCount(route, obstacles, endRects, 0) > 0;
}

QList<EdgeItem*> mendRoutesAfterMove(const QList<EntityItem*>& moved, const QList<EdgeItem*>& rerouted)
{
    QList<EdgeItem*> edges = rerouted;
    QGraphicsScene* const scene = moved.isEmpty() ? nullptr : moved.first()->scene();
    if (!scene)
        return edges;
    QSet<const EdgeItem*> seen(edges.cbegin(), edges.cend());
    for (const EntityItem* entity : moved) {
        const QRectF box = entity->sceneBoundingRect().adjusted(-kRouteHalfStroke, -kRouteHalfStroke,
                                                                kRouteHalfStroke, kRouteHalfStroke);
        // Many lines' boxes may meet the moved one (lines around it, lines it lies among): only those it
        // now lies on are mended, the test against its own box alone costing no query of the scene.
        const QList<QRectF> movedBox{insetRect(entity->sceneBoundingRect())};
        const QList<QGraphicsItem*> found = scene->items(box, Qt::IntersectsItemBoundingRect);
        for (QGraphicsItem* item : found) {
            if (item->type() != EdgeItem::Type)
                continue;
            auto* edge = static_cast<EdgeItem*>(item);
            if (seen.contains(edge) || !edge->fromEntity() || !edge->toEntity() ||
                edge->fromEntity() == edge->toEntity() || edge->isManualRoute() ||
                countRectHits(edge->route(), movedBox, 0) == 0 || !routeTouchesEntities(edge))
                continue;
            seen.insert(edge);
            edge->updatePath();
            edges.append(edge);
        }
    }
    // A loop of another entity that the move brought a box close to takes its lanes elsewhere.
    for (const EntityItem* entity : moved) {
        const QRectF zone = entity->sceneBoundingRect().adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap);
        for (QGraphicsItem* item : scene->items(zone, Qt::IntersectsItemBoundingRect)) {
            if (item->type() != EdgeItem::Type)
                continue;
            auto* edge = static_cast<EdgeItem*>(item);
            if (seen.contains(edge) || !edge->fromEntity() || edge->fromEntity() != edge->toEntity() ||
                edge->isManualRoute() || !routeRunsNear(edge->route(), zone))
                continue;
            seen.insert(edge);
            edge->updatePath();
            edges.append(edge);
        }
    }
    // A line of other entities that the moved box now lies along (closer than a line's clearance, longer
    // than two lines still read apart) moves off it with the routes laid anew, where its corridor has room:
    // it reads as belonging to that box. Only lines near the box are looked at, not all lines.
    QList<EdgeItem*> along;
    for (const EntityItem* entity : moved) {
        const QList<QRectF> movedBox{insetRect(entity->sceneBoundingRect())};
        const QRectF zone =
            movedBox.first().adjusted(-kBoxClearance, -kBoxClearance, kBoxClearance, kBoxClearance);
        for (QGraphicsItem* item : scene->items(zone, Qt::IntersectsItemBoundingRect)) {
            if (item->type() != EdgeItem::Type)
                continue;
            auto* edge = static_cast<EdgeItem*>(item);
            if (seen.contains(edge) || !edge->fromEntity() || !edge->toEntity() ||
                edge->fromEntity() == edge->toEntity() || edge->isManualRoute() ||
                lengthNearRects(edge->route(), movedBox) <= kLongestRunTogether)
                continue;
            seen.insert(edge);
            along.append(edge);
        }
    }
    mendSceneRoutes(edges);
    // An end segment along the box moves with its slot, which may slide along its side; the inner
    // segments step off with the lanes pass below.
    if (!along.isEmpty()) {
        mendSceneRoutes(along, true);
        edges += along;
    }
    // The routes laid anew leave the lanes of the other pairs' routes.
    if (SceneRoutingSession::of(scene).searchActive() && !edges.isEmpty()) {
        QList<EdgeItem*> all;
        for (QGraphicsItem* item : scene->items()) {
            if (item->type() == EdgeItem::Type)
                all.append(static_cast<EdgeItem*>(item));
        }
        keepLanesApart(edges, all);
    }
    return edges;
}

bool keepLanesApart(const QList<EdgeItem*>& movable, const QList<EdgeItem*>& laid)
{
    // The moving edges first, in their order, then the other laid ones: the lanes pass moves them in
    // list order.
    QList<EdgeItem*> edges;
    QList<bool> moving;
    QSet<const EdgeItem*> listed;
    QGraphicsScene* scene = nullptr;
    for (EdgeItem* edge : movable) {
        if (!edge || listed.contains(edge))
            continue;
        listed.insert(edge);
        edges.append(edge);
        const bool moves = edge->scene() && edge->fromEntity() && edge->toEntity() && !edge->isManualRoute();
        moving.append(moves);
        if (moves && !scene)
            scene = edge->scene();
    }
    if (!scene)
        return false;
    for (EdgeItem* edge : laid) {
        if (edge && !listed.contains(edge)) {
            listed.insert(edge);
            edges.append(edge);
            moving.append(false);
        }
    }
    const SceneLines lines(scene, edges, moving);
    QList<EdgeRoute> routes = lines.routes;
    if (!keepEdgeRoutesApart(routes, lines.boxes, SceneRoutingSession::of(scene)))
        return false;
    bool moved = false;
    for (int i = 0; i < edges.size(); ++i) {
        if (moving[i] && routes[i].points != edges[i]->route()) {
            edges[i]->applyRoute(routes[i].points);
            moved = true;
        }
    }
    return moved;
}

void spreadBundledSegments(const QList<EdgeItem*>& edges, const QList<bool>& movable,
                           const QList<bool>& yielding, bool endParts)
{
    QGraphicsScene* scene = nullptr;
    QList<bool> moving(edges.size(), false);
    for (int i = 0; i < edges.size(); ++i) {
        moving[i] = movable.value(i) && (movesFreely(edges[i]) || loopMoves(edges[i]));
        if (moving[i])
            scene = edges[i]->scene();
    }
    if (!scene)
        return;
    const SceneLines lines(scene, edges, moving);
    QList<EdgeRoute> routes = lines.routes;
    QList<bool> yields(edges.size(), false);
    for (int i = 0; i < edges.size(); ++i) {
        yields[i] = !moving[i] && yielding.value(i) && movesFreely(edges[i]);
        routes[i].yields = yields[i];
    }
    spreadEdgeRoutes(routes, lines.boxes, SceneRoutingSession::of(scene), endParts);
    lines.apply(routes, true);
    for (int i = 0; i < edges.size(); ++i) {
        if (yields[i] && routes[i].points != edges[i]->route())
            edges[i]->applyRoute(routes[i].points);
    }
}

void routeEdgeItems(const QList<EdgeItem*>& edges, const QList<bool>& route, RoutingSession& session,
                    bool spread)
{
    QGraphicsScene* scene = nullptr;
    for (int i = 0; i < edges.size() && !scene; ++i)
        scene = route.value(i) && edges[i] ? edges[i]->scene() : nullptr;
    if (!scene)
        return;
    // A loop goes round its own box only: its edge lays it, and the routes after it keep off it.
    QList<bool> loop(edges.size(), false);
    for (int i = 0; i < edges.size(); ++i) {
        const EdgeItem* edge = edges[i];
        loop[i] = route.value(i) && edge && edge->fromEntity() && edge->fromEntity() == edge->toEntity();
    }
    {
        // No entity moves while the loops are laid: they take the tables near them from one snapshot, not
        // from the scene's index, whose every query over a box of many loops meets all of their lines.
        std::optional<LayoutObstacleCache> boxes;
        if (loop.contains(true) && !SceneRoutingSession::of(scene).snapshot())
            boxes.emplace(scene);
        for (int i = 0; i < edges.size(); ++i) {
            if (loop[i])
                edges[i]->updatePath();
        }
    }
    SceneLines lines(scene, edges, route);
    QList<EdgeRoute> routes = lines.routes;
    for (int i = 0; i < edges.size(); ++i) {
        if (loop[i]) {
            routes[i].role = EdgeRoute::Role::Laid;
            routes[i].points = edges[i]->route();
        }
        routes[i].spreads = spread && route.value(i) && edges[i] && !edges[i]->isEntityViewEdge();
    }
    routeEdges(routes, lines.boxes, session);
    lines.apply(routes, false);
}

QList<EdgeItem*> clearPlacedSlots(const QList<SlotItem*>& placed)
{
    auto entityOf = [](const SlotItem* slot) {
        return slot ? dynamic_cast<EntityItem*>(slot->parentItem()) : nullptr;
    };
    auto alongOf = [](const SlotItem* slot) {
        const bool alongY = slot->side == SlotSide::Left || slot->side == SlotSide::Right;
        return alongY ? slot->pos().y() : slot->pos().x();
    };
    // The used slots' places along each side of the entities that hold placed slots, sorted.
    QHash<const EntityItem*, QList<double>> places[4];
    for (const SlotItem* slot : placed) {
        const EntityItem* entity = entityOf(slot);
        const int side = int(slot ? slot->side : SlotSide::Left);
        if (!entity || side < 0 || side >= 4 || places[side].contains(entity))
            continue;
        QList<double>& list = places[side][entity];
        for (const SlotItem* other : entity->slotPool()) {
            if (other->edge && other->side == slot->side)
                list.append(alongOf(other));
        }
        std::sort(list.begin(), list.end());
    }
    // The sides where a placed slot lies on or beside another used slot: two at least within the spacing.
    QSet<std::pair<const EntityItem*, int>> crowded;
    QList<EntityItem*> entities;
    for (const SlotItem* slot : placed) {
        EntityItem* entity = entityOf(slot);
        const int side = int(slot ? slot->side : SlotSide::Left);
        if (!entity || !slot->edge || side < 0 || side >= 4 || crowded.contains({entity, side}))
            continue;
        const QList<double>& list = places[side][entity];
        const double at = alongOf(slot);
        const auto from = std::lower_bound(list.begin(), list.end(), at - kLeastSlotSpacing + 1e-9);
        const auto to = std::upper_bound(list.begin(), list.end(), at + kLeastSlotSpacing - 1e-9);
        if (to - from >= 2) {
            crowded.insert({entity, side});
            if (!entities.contains(entity))
                entities.append(entity);
        }
    }
    QList<EdgeItem*> moved;
    QSet<const EdgeItem*> known;
    for (EntityItem* entity : std::as_const(entities)) {
        // The whole of a crowded side spreads again, in the order of the entities its lines lead to: its
        // placed slots alone may find no room between the others.
        QSet<const SlotItem*> kept;
        QList<std::pair<SlotItem*, QPointF>> was;
        for (SlotItem* slot : entity->slotPool()) {
            if (!crowded.contains({entity, int(slot->side)}))
                kept.insert(slot);
            else
                was.append({slot, slot->pos()});
        }
        distributeEntitySlots(entity, true, kept);
        for (const auto& [slot, at] : std::as_const(was)) {
            if (slot->edge && slot->pos() != at && !known.contains(slot->edge)) {
                known.insert(slot->edge);
                moved.append(slot->edge);
            }
        }
    }
    return moved;
}

void followMovedEdges(const QList<EdgeItem*>& edges, RoutingSession& session)
{
    QGraphicsScene* scene = nullptr;
    QList<EdgeItem*> lines;
    for (EdgeItem* edge : edges) {
        if (!edge)
            continue;
        // A route drawn by hand keeps its shape, and a loop is laid by its edge.
        if (edge->isManualRoute()) {
            edge->refreshRoute();
        } else if (!edge->scene() || !edge->fromEntity() || edge->fromEntity() == edge->toEntity()) {
            edge->updatePath();
        } else {
            lines.append(edge);
            scene = edge->scene();
        }
    }
    if (!scene)
        return;
    const SceneLines sceneLines(scene, lines, QList<bool>(lines.size(), true));
    QList<EdgeRoute> routes = sceneLines.routes;
    RoutePasses passes;
    passes.plan = RoutePasses::Plan::Follow;
    routeEdges(routes, sceneLines.boxes, session, passes);
    sceneLines.apply(routes, false);
}

void spreadMovedRoutes(QGraphicsScene* scene, const QList<EdgeItem*>& moved)
{
    if (!scene || moved.isEmpty())
        return;
    // Only the lines that a moved route's segments can come near matter.
    QRectF area;
    for (const EdgeItem* edge : moved) {
        if (edge)
            area |= routeBounds(edge->route(), kSpreadReach + kLineGap);
    }
    QList<EdgeItem*> edges = moved;
    QList<bool> movable(moved.size(), true);
    const QSet<const EdgeItem*> own(moved.cbegin(), moved.cend());
    const QList<QGraphicsItem*> near = scene->items(area, Qt::IntersectsItemBoundingRect);
    for (QGraphicsItem* item : near) {
        if (item->type() != EdgeItem::Type)
            continue;
        auto* edge = static_cast<EdgeItem*>(item);
        if (!own.contains(edge)) {
            edges.append(edge);
            movable.append(false);
        }
    }
    // The lines near the moved ones stay where they are, unless one of them lies on top of a moved line
    // that finds no free lane of its own: then it steps aside.
    spreadBundledSegments(edges, movable, QList<bool>(edges.size(), true));
    // A moved line that runs along a table it does not join (laid from its slots alone, or spread onto the
    // table's border) searches a route clear of it, as after a layout: only these lines search, each within
    // a fixed number of states, however many lines the diagram holds.
    clearSceneRoutes(moved);
}

void followLoopSlots(const QList<EdgeItem*>& edges)
{
    QList<EdgeItem*> relaid;
    QSet<const EdgeItem*> relaidSet;
    for (EdgeItem* edge : edges) {
        if (!edge || !edge->fromEntity() || edge->fromEntity() != edge->toEntity() || !edge->fromSlot() ||
            !edge->toSlot())
            continue;
        const QList<QPointF> was = edge->route();
        if (was.size() >= 2 && near(was.first(), edge->fromSlot()->anchorScenePos()) &&
            near(was.last(), edge->toSlot()->anchorScenePos()))
            continue;
        edge->refreshRoute();
        if (edge->route() != was && !relaidSet.contains(edge)) {
            relaid.append(edge);
            relaidSet.insert(edge);
        }
    }
    if (relaid.isEmpty())
        return;
    keepLanesApart(relaid, edges);
    QList<bool> movable;
    movable.reserve(edges.size());
    for (const EdgeItem* edge : edges)
        movable.append(relaidSet.contains(edge));
    spreadBundledSegments(edges, movable);
}
