#pragma once

#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>

#include <functional>

class RouteSlots;
class RoutingSession;

// The boxes of a diagram as its lines see them: the entities' scene bounding rectangles, topmost first.
struct RouteBoxes {
    QList<QRectF> rects;
};

// One relationship line for routeEdges: its two boxes (indices into RouteBoxes, equal for a loop), its
// slots, what becomes of it, and its points.
struct EdgeRoute {
    enum class Role {
        Route, // routed here, then moved apart from the lines close beside it
        Keep,  // its points stay (stored, drawn by hand); every route keeps off it
        Laid,  // laid by the caller (a loop): the routes after it keep off it; only the lanes pass moves it
    };

    int fromBox = -1;
    int toBox = -1;
    QPointF fromPort;
    SlotSide fromSide = SlotSide::Left;
    QPointF toPort;
    SlotSide toSide = SlotSide::Left;
    Role role = Role::Route;
    // Whether the spreading (a line between two different boxes with an inner segment) and the lanes pass
    // may move its inner segments; a kept line never moves.
    bool spreads = true;
    // A kept line between two boxes that the lanes pass may move aside for a line routed here that lies on
    // top of it and has no free lane of its own (its slots stay).
    bool yields = false;
    QList<QPointF> points;
    // For the passes that place slots: the line's two slots in RoutePasses::board (-1: none), its place among
    // its box's loops (0, 2, 4, ... in the order the box lists its lines; -1 for a line between two boxes),
    // and the caller's own number for it, which stays with it when a pass reorders the lines.
    int fromSlot = -1;
    int toSlot = -1;
    int loopIndex = -1;
    int tag = -1;
};

// What routeEdges runs: Lay routes the lines (the load, a re-route), keeping them off each other; Follow
// routes each line alone from its slots (the lines of a dragged box, mended afterwards); Tidy lays the lines
// of a diagram whose boxes were laid out anew, choosing their sides and slots first (tidyEdgeRoutes); Mend
// gives the lines that still run through a box a clean route, on other sides where need be (mendEdgeRoutes);
// Slide lets the lines to route that run on top of another line or along a box slide their slots off them
// (slideEdgeSlots: after a load, for the slots the file does not place); Clear lets the lines to route that
// still run along a box search a route clear of it from their slots (clearBoxRuns: last after a layout).
struct RoutePasses {
    enum class Plan { Lay, Follow, Tidy, Mend, Slide, Clear };
    Plan plan = Plan::Lay;
    // Tidy: the boxes whose slots spread, in order, and what runs after every few routes (the caller's
    // events); may be empty.
    QList<int> spreadOrder;
    std::function<void()> serve;
    // Tidy, Mend, Slide, Clear: the boxes' slots (one box of it for each of RouteBoxes), which the passes
    // move.
    RouteSlots* board = nullptr;
    // Slide: the slots of `board` that stay where they are (placed by a file).
    QSet<int> pinnedSlots;
    // Mend: a line that runs on top of another line or along a box with an end segment may slide a slot
    // along its side (after a layout, when every slot was placed anew).
    bool slideSlots = false;
};

// Gives each line to route its polyline, one after the other in list order: the candidate router, then,
// where that route still touches a box and the session lets the search run, the search's route; a clean
// route leaves the lanes of the lines before it (and of every kept one) where the search runs. Then the
// lines that may spread and run close side by side move apart, and those (loops included) that still run
// on the lane of another pair's line take a lane of their own (keepEdgeRoutesApart). Last, where the search
// runs, a bounded number of lines still on top of another pair's line search their way again kept off the
// other lines and the boxes' margins, taken only where that leaves every other pair's line. A route is kept
// as an edge shows it: simplified, ending on its slots at right angles. Lines without two boxes keep their
// points.
void routeEdges(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session);
// The same entry for every plan: Lay as above; Follow gives each line to route the router's route from its
// slots, as an edge shows it, and nothing else; Tidy may move slots and reorder the lines (see `tag`).
void routeEdges(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session,
                const RoutePasses& passes);

// The spreading step of routeEdges alone, over lines already routed; without `endParts`, the lanes pass
// moves no end segment in part (nudgeOntoFreeLanes).
void spreadEdgeRoutes(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session,
                      bool endParts = true);

// Routes laid one by one take the same lanes: an inner segment of a line routed or laid here that may
// spread (loops included) and runs on the lane of a line between another pair of boxes moves to the
// nearest lane beside it where it runs along less, touching no box and running along no more boxes than
// before. Every line of the list counts as laid; lines between one pair may share a lane. Gives whether
// any line moved.
bool keepEdgeRoutesApart(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session);
