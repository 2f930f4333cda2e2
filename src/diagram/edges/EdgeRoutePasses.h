#pragma once

#include <QList>

class EdgeItem;
class EntityItem;
class QGraphicsScene;
class RoutingSession;
class SlotItem;

// The passes over the routes of a scene's edges: they hand the edges to the routing room as plain lines
// (routeEdges, spreadEdgeRoutes) or route them one by one, and show what comes back.

// Routes the edges marked in `route` (a list parallel to `edges`) one after the other through
// routeEdges, among the boxes of their scene as they stand, and moves the routes found apart where they
// run close beside each other (unless `spread` is off); the other edges' routes stay and count as lines
// to keep off. A loop is laid by its edge.
void routeEdgeItems(const QList<EdgeItem*>& edges, const QList<bool>& route, RoutingSession& session,
                    bool spread = true);

// After a drag, `placed` are the slots that took a new side or place toward the other entity (the centre
// of a side, where the entity's other lines may leave already): where one lies closer than a least slot
// spacing to another used slot of its side, the slots of that side spread along it again, in the order of
// the entities their lines lead to. Two lines leaving slots a few units apart would run as one for their
// stubs' length and as far as both go on. Gives the edges whose slots moved; their routes are the
// caller's to lay.
QList<EdgeItem*> clearPlacedSlots(const QList<SlotItem*>& placed);

// The edges of dragged entities follow them: each takes the router's route from its slots, a loop goes
// round its box again, a route drawn by hand is refreshed. No other edge changes.
void followMovedEdges(const QList<EdgeItem*>& edges, RoutingSession& session);

// The spreading of routes over the edges' routes, the edges marked movable (a list parallel to `edges`)
// moving; edges without both entities, loops, lines of entity views and routes drawn by hand stay as they
// are. The other edges' routes count as lines to keep away from; those marked `yielding` (between two
// entities, not drawn by hand) may step aside onto a free lane for a moving route on top of them. Without
// `endParts`, no end segment moves in part (after a layout, whose slots slide instead).
void spreadBundledSegments(const QList<EdgeItem*>& edges, const QList<bool>& movable,
                           const QList<bool>& yielding = {}, bool endParts = true);

// After entities were dragged: spreads the routes of `moved` (the edges that were re-routed) off the
// lines of the scene's edges near them; then those of `moved` that run along an entity they do not join
// search a route clear of it (clearSceneRoutes). No other edge changes.
void spreadMovedRoutes(QGraphicsScene* scene, const QList<EdgeItem*>& moved);

// Whether the edge's route touches another entity, or its own two between its first and last segment.
bool routeTouchesEntities(const EdgeItem* edge);

// Routes laid one by one take the same lanes: an inner segment of a `movable` route (self-loops included)
// that runs on the lane of a `laid` route between another pair of boxes moves to the nearest lane beside
// it where it runs along less, the route touching no box and running along no more boxes than before.
// Routes between one pair may share a lane. Gives whether any route moved.
bool keepLanesApart(const QList<EdgeItem*>& movable, const QList<EdgeItem*>& laid);

// After entities were dragged, where `rerouted` are the edges already routed anew: an edge of other
// entities whose route now runs under a moved entity is routed anew too (a route drawn by hand stays), and
// every one of these that still touches an entity it does not join takes a clean route where one exists.
// An edge of other entities whose route now runs along a moved entity (within a line's clearance, for
// longer than two lines still read apart) moves off it where there is room: an end segment as its slot
// slides along its side, the inner segments with the lanes pass. Gives `rerouted` with the edges routed or
// moved here after it.
QList<EdgeItem*> mendRoutesAfterMove(const QList<EntityItem*>& moved, const QList<EdgeItem*>& rerouted);

// After the lines were laid and moved apart and some entities' slots moved again: each loop of `edges` that
// no longer ends on its slots is laid round its box anew, and those take lanes off the other edges' lines
// as the lanes passes would have moved them. A loop still on its slots keeps its route.
void followLoopSlots(const QList<EdgeItem*>& edges);
