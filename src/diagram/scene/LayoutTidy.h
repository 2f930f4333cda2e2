#pragma once

// The tidy-up spreads bundled lines too and mends crossing routes, as a drag does.
#include "diagram/edges/EdgeRoutePasses.h"
// Where the slots of a side go is the routing room's (spreadSlotTargets and the rest).
#include "diagram/routing/SlotSpreading.h"

#include <QList>
#include <QSet>

#include <functional>

class EdgeItem;
class EntityItem;
class SlotItem;

// Tidy-up of the relationship lines after the entities of a diagram were laid out.

// Lets queued events and timers run in the middle of a layout; user input waits.
void serveLayoutEvents();

// Chooses sides and slots for every edge, re-routes the edges longest first, repairs crossings, retries
// side pairs, recomputes every route (the routing room's tidy-up, tidyEdgeRoutes) and spreads lines that
// still run close side by side. Sorts `edges` in place.
// When the route search is active, the routes that still run through an entity then take a clean route
// for their sides where one exists, moved off close parallel segments of other routes; last, the routes
// that still run along a table they do not join search a route clear of it (RoutePasses::Clear).
void tidyEdgesAfterLayout(QList<EdgeItem*>& edges, const QList<EntityItem*>& entities);

// The steps of tidyEdgesAfterLayout before any mending, with the router as it is called: the edges and
// the scene's entities handed to the routing room as plain lines, boxes and slots, and taken back.
void tidyEdgeSteps(QList<EdgeItem*>& edges, const QList<EntityItem*>& entities);

// Spreads the entity's used slots along their sides in the order of the boxes they lead to; with
// `sharedSidesOnly`, only the sides that hold more than one slot (a lone slot stays where it is). The
// slots in `kept` (placed by a file) stay where they are; the others keep off them.
void distributeEntitySlots(EntityItem* entity, bool sharedSidesOnly = false,
                           const QSet<const SlotItem*>& kept = {});

// The edges of `edges` (between two entities, with their slots) whose route touches an entity take a clean
// route through the routing room (RoutePasses::Mend), keeping off the lanes of the scene's other edges.
// Gives the positions in `edges` of those whose route changed. After a layout (`slideSlots`), a line that
// runs on top of another or along a table with an end segment may slide a slot along its side too.
QList<int> mendSceneRoutes(const QList<EdgeItem*>& edges, bool slideSlots = false);

// The edges of `edges` (between two entities, with their slots) that run along an entity they do not join
// search a route clear of it from their slots (RoutePasses::Clear), keeping off the lanes of the scene's
// other edges; nothing else moves. Gives the positions in `edges` of those whose route changed.
QList<int> clearSceneRoutes(const QList<EdgeItem*>& edges);

// After a load: the edges of `edges` (between two entities, with their slots) that run on top of another
// line or along an entity slide their slots along their sides off them (RoutePasses::Slide), except the
// slots in `kept` (placed by the file). Nothing else changes; nothing happens without the route search.
void slideLoadedSlots(const QList<EdgeItem*>& edges, const QSet<const SlotItem*>& kept);
