#pragma once

#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class RectGrid;
class SideRouteMemo;

#include <climits>
#include <utility>

// Side choice for the edges of a laid-out diagram: which sides of two boxes an edge should attach to,
// and how good a route between them is. Routes and rectangles are in scene coordinates.

struct SidePair {
    SlotSide from = SlotSide::Left;
    SlotSide to = SlotSide::Left;
};

inline bool operator==(SidePair a, SidePair b)
{
    return a.from == b.from && a.to == b.to;
}
inline bool operator!=(SidePair a, SidePair b)
{
    return !(a == b);
}

struct SidePairScore {
    bool found = false; // a route exists for the pair
    int hits = 0;
    double score = 0.0;
};

// Where any route the router can build between the two boxes runs, with room for the obstacles that
// shape its detour channels: entities outside it cannot change the router's choice.
QRectF routeSearchArea(const QRectF& fromRect, const QRectF& toRect);

// The bounding rectangle of the route's points, grown by `margin`.
QRectF routeBounds(const QList<QPointF>& route, double margin);

// Entities a route touches: other boxes along its whole length, its own two boxes (endRects) only
// between its first and last segment. Above `limit` the count stops: it is then merely above it.
int routeHitCount(const QList<QPointF>& route, const QList<QRectF>& obstacles, const QList<QRectF>& endRects,
                  int limit = INT_MAX, const RectGrid* grid = nullptr);

// The four sides in the order every side search tries them.
const QList<SlotSide>& layoutSideOrder();

// The sides through which the two rectangles face each other.
SidePair chooseFacingSides(const QRectF& fromRect, const QRectF& toRect);

// Whether the pair is one of the four facing pairs and points the right way for the two centres.
bool sidesFace(SlotSide fromSide, SlotSide toSide, const QRectF& fromRect, const QRectF& toRect);

// Sum of the distances to rect of the route points outside it (its edges count as inside).
double distanceOutsideRect(const QList<QPointF>& route, const QRectF& rect);

// 4000 for each end whose side turns away from the other box by more than 8.
double facingAwayPenalty(SlotSide fromSide, SlotSide toSide, const QRectF& fromRect, const QRectF& toRect);

// Scores the router's best route for the side pair with ports towards the other centre; lower is better.
// `grid`, where given, is a grid for hit counts over `obstacles` (here and below).
// `memo`, where given, keeps the routes found (here and below).
SidePairScore scoreSidePair(const QRectF& fromRect, const QRectF& toRect, const QList<QRectF>& obstacles,
                            SlotSide fromSide, SlotSide toSide, const RectGrid* grid = nullptr,
                            SideRouteMemo* memo = nullptr);

// The same score for a route already found for the pair (fewer than 2 points: not found).
SidePairScore scoreSidePairRoute(const QList<QPointF>& route, const QRectF& fromRect, const QRectF& toRect,
                                 const QList<QRectF>& obstacles, SlotSide fromSide, SlotSide toSide,
                                 const RectGrid* grid = nullptr);

// Score of a given route (at least 2 points) for the side pair; crossings and bad ends cost most.
double scoreRouteForSides(const QList<QPointF>& route, SlotSide fromSide, SlotSide toSide,
                          const QRectF& fromRect, const QRectF& toRect, const QList<QRectF>& obstacles,
                          const QList<QRectF>& endRects, const RectGrid* grid = nullptr);

// No route between points of the two rectangles is shorter: the gaps between them along both axes.
double gapDistance(const QRectF& fromRect, const QRectF& toRect);

// Lower limits of the two scores for any route of the side pair, so that hopeless pairs need no route.
double sidePairScoreFloor(SlotSide fromSide, SlotSide toSide, const QRectF& fromRect, const QRectF& toRect);
double routeScoreFloor(SlotSide fromSide, SlotSide toSide, const QRectF& fromRect, const QRectF& toRect);

// All 16 pairs: facing first, then the pairs that keep one of its sides, then the rest.
QList<SidePair> sidePairsByPreference(SidePair facing);

// Whether a side runs along y (Left and Right) rather than along x (Top and Bottom).
bool sideRunsAlongY(SlotSide side);

// The stretch of `side` of `rect` (in the rectangle's coordinates) where slots are spread: the side less
// a margin of 12 % of its length, at least 4 and at most 12, at each end. Gives its two ends along the side.
std::pair<double, double> slotRangeOnSide(const QRectF& rect, SlotSide side);

// The side pair for a line between the two boxes, with `obstacles` the inset boxes around them
// (routeSearchArea): the facing pair where its route touches no box and bends at most twice, else the
// pair whose best route scores lowest, the earlier in order of preference among equals. `hitGrids`: hit
// counts go through a grid (the same answers).
SidePair chooseSidePair(const QRectF& fromRect, const QRectF& toRect, const QList<QRectF>& obstacles,
                        bool hitGrids = true, SideRouteMemo* memo = nullptr);

// What a line's route, `route` from the ports on the `current` sides, should become once every line was
// routed: the same, a cleaner route from the same slots, or another side pair (with slots placed anew).
struct SideRetry {
    enum class Outcome {
        Keep,      // nothing scores enough better
        Reroute,   // `route`, from the same slots, scores better
        MoveSides, // `pair` scores better
    };
    Outcome outcome = Outcome::Keep;
    QList<QPointF> route;
    SidePair pair;
};

// Weighs the route against a route from the same slots and against every other side pair's route that
// touches no box; `obstacles` are the inset boxes around the two boxes and the route. The same slots must
// win by a little, the facing pair by 8, any other pair by 12, and the winner by 12 over the route.
SideRetry retrySidePair(const QRectF& fromRect, const QRectF& toRect, const QList<QPointF>& route,
                        SidePair current, QPointF fromPort, QPointF toPort, const QList<QRectF>& obstacles,
                        bool hitGrids = true, SideRouteMemo* memo = nullptr);
