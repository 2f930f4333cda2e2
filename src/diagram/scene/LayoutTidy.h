#pragma once

// The tidy-up spreads bundled lines too; the load does the same with routes it finds.
#include "diagram/scene/LayoutSpread.h"

#include <QList>
#include <QPointF>
#include <QSet>

#include <functional>

class EdgeItem;
class EntityItem;
class SlotItem;

// Tidy-up of the relationship lines after the entities of a diagram were laid out.

// Lets queued events and timers run in the middle of a layout; user input waits.
void serveLayoutEvents();

// Chooses sides and slots for every edge, re-routes the edges longest first, repairs crossings, retries
// side pairs, recomputes every route and spreads lines that still run close side by side. Sorts `edges`
// in place.
// When the route search is active, the routes that still run through an entity then take a clean route
// for their sides where one exists, moved off close parallel segments of other routes; nothing else
// changes.
void tidyEdgesAfterLayout(QList<EdgeItem*>& edges, const QList<EntityItem*>& entities);

// After entities were dragged, where `rerouted` are the edges already routed anew: an edge of other
// entities whose route now runs under a moved entity is routed anew too (a route drawn by hand stays), and
// every one of these that still touches an entity it does not join takes a clean route where one exists.
// Gives `rerouted` with the edges routed here after it.
QList<EdgeItem*> mendRoutesAfterMove(const QList<EntityItem*>& moved, const QList<EdgeItem*>& rerouted);

// Routes laid one by one take the same lanes: an inner segment of a `movable` route (self-loops included)
// that runs on the lane of a `laid` route between another pair of boxes moves to the nearest lane beside
// it where it runs along less, the route touching no box and running along no more boxes than before.
// Routes between one pair may share a lane. Gives whether any route moved.
bool keepLanesApart(const QList<EdgeItem*>& movable, const QList<EdgeItem*>& laid);

// The steps of tidyEdgesAfterLayout before any mending, with the router as it is called.
void tidyEdgeSteps(QList<EdgeItem*>& edges, const QList<EntityItem*>& entities);

// Spreads the entity's used slots along their sides in the order of the boxes they lead to; with
// `sharedSidesOnly`, only the sides that hold more than one slot (a lone slot stays where it is). The
// slots in `kept` (placed by a file) stay where they are; the others keep off them.
void distributeEntitySlots(EntityItem* entity, bool sharedSidesOnly = false,
                           const QSet<const SlotItem*>& kept = {});

// Slot positions along one side as spreadSlotTargets gives them, kept at least kSlotSpacing from every
// position in `fixed` (sorted) where the side has room for that.
QList<double> spreadSlotTargetsAround(const QList<double>& wanted, double lo, double hi,
                                      const QList<double>& fixed);

// The order of the update pass: longer edges (distance of the two box centres) first, then by id.
bool edgeLengthGreater(const EdgeItem* a, const EdgeItem* b);

// Scene centre of the box at the other end of `edge` seen from `entity`; entity's own when there is none.
QPointF farEndCentre(const EdgeItem* edge, const EntityItem* entity);

// Slot positions along one side: `wanted` (in spreading order) limited to lo .. hi, at least kSlotSpacing
// apart, or spread evenly over lo .. hi when they do not fit.
QList<double> spreadSlotTargets(const QList<double>& wanted, double lo, double hi);
