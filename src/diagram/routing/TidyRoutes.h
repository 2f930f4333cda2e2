#pragma once

#include "diagram/routing/RouteEdges.h"

#include <QList>
#include <QSet>

#include <functional>

class ObstacleSnapshot;
class RoutingSession;

// The tidy-up of the lines of a diagram whose boxes were just laid out, on plain geometry: every line takes
// its sides and slots and its route, longest first. routeEdges runs it for RoutePasses::Tidy.

// Every line of `edges` to route (Role::Route, two boxes, slots in `board`) chooses its side pair,
// the slots of the boxes in `spreadOrder` spread along their sides, and the lines are routed longest first
// (the list sorted so, stably; the lines of other roles follow, as they were), `serve` called after every
// eighth. Lines that still run through another box take other sides (the slots of their boxes spread
// again) and are routed anew; every line then weighs its route against the other side pairs, every route
// is laid again, and a route that the spreading moved back into a box weighs the other pairs once more.
// Loops keep their box's left and right sides and go round it. Routes, slots and ports come back in the
// lines and in `board`; no lanes are kept and nothing spreads here.
void tidyEdgeRoutes(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                    const QList<int>& spreadOrder, RoutingSession& session,
                    const std::function<void()>& serve);

// Lines to route (Role::Route, two different boxes, slots in `board`) whose route touches a box other than
// their two, or their own two between the first and last segment, take the router's route from their
// slots; one that still does moves to the first other side pair, by preference, whose route touches no
// box, where one exists, its slots placed for it. Each mended route keeps off the lanes of every other line
// of the list. The other lines, and the lines left clean, keep their routes and slots. With `slideSlots`, a
// clean line that runs on top of another line or along a box for longer than reads apart slides one of its
// slots along its side where that clears it.
void mendEdgeRoutes(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                    RoutingSession& session, bool slideSlots = false);

// The lines to route (Role::Route, two different boxes, slots in `board`) that run on top of another line
// or along a box they do not join for longer than reads apart, with an end segment, slide their slots
// along their sides where that clears them, as in mendEdgeRoutes; the slots in `pinned` stay, and so does
// every other line. Nothing happens where the session's search is off.
void slideEdgeSlots(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                    RoutingSession& session, const QSet<int>& pinned);

// The lines to route (Role::Route, two different boxes, slots in `board`) that still run along a box they
// do not join for longer than reads apart search a route of their own from their slots, keeping off the
// other lines' lanes, and take it where it runs along fewer boxes and touches none, lies on top of no more
// lines, runs no closer beside them and is not much longer; then those that still run on top of another
// pair's line search a way off it (SearchAgain::offOtherPairsLines). Slots and every other line stay.
// Nothing happens where the session's search is off. `snapshot` holds `boxes` and is the session's; the
// caller keeps `edges` detached while the pass runs (its lanes are owned by the lines' places).
void clearBoxRuns(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                  const ObstacleSnapshot& snapshot, RoutingSession& session);
