#pragma once

#include "diagram/routing/RoutingRules.h"
#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <climits>

class RectGrid;

// Building blocks of right-angled routes. A route is a list of corner points in scene coordinates,
// from the from end to the to end; segment i joins points i and i + 1. All functions are pure.

// A route's points, borrowed: a list's, or a candidate's that the router builds on the stack (a router
// weighs thousands of candidates per edge, and a list for each costs more than weighing it). Valid while
// the points live. The functions below that take one give the same answers as their list forms.
class RoutePoints {
public:
    RoutePoints(const QList<QPointF>& route) : m_points(route.constData()), m_size(int(route.size())) {}
    static RoutePoints of(const QPointF* points, int size) { return RoutePoints(points, size); }

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const QPointF& at(int i) const { return m_points[i]; }
    const QPointF& first() const { return m_points[0]; }
    const QPointF& last() const { return m_points[m_size - 1]; }
    const QPointF* begin() const { return m_points; }
    const QPointF* end() const { return m_points + m_size; }

private:
    RoutePoints(const QPointF* points, int size) : m_points(points), m_size(size) {}
    const QPointF* m_points;
    int m_size;
};

// Two coordinates count as one within 0.5; two points within a distance of 0.5.
bool near(double a, double b);
bool near(QPointF a, QPointF b);

// Unit vector out of a side; (1, 0) for a value outside the four sides.
QPointF sideDirection(SlotSide side);

// r shrunk by kBoxInset on every side when both its width and height exceed twice that, else r: an
// obstacle rectangle is an entity's box grown by half its border stroke.
QRectF insetRect(const QRectF& r);

// True unless two consecutive points differ by more than 0.5 in both x and y.
bool isAxisParallelRoute(const QList<QPointF>& route);
bool isAxisParallelRoute(RoutePoints route);

// Number of changes between horizontal and vertical segments.
int bendCount(const QList<QPointF>& route);
int bendCount(RoutePoints route);

// Sum of the segment lengths.
double routeLength(const QList<QPointF>& route);
double routeLength(RoutePoints route);

// Length of the stub segments: kStubLength, or shorter when the two sides face each other across a small
// gap.
double stubLength(SlotSide fromSide, SlotSide toSide, const QRectF& fromRect, const QRectF& toRect);

// Point on a side of rect as near to `toward` as allowed, keeping kSlotCornerShare of the side's length
// (limited to [minInset, maxInset]) from its corners; the centre for a value outside the four sides.
QPointF pointOnSide(const QRectF& rect, SlotSide side, QPointF toward, double minInset, double maxInset);

// Attachment point of a route on a side of rect (insets kLeastPortInset to kMostPortInset).
QPointF portPoint(const QRectF& rect, SlotSide side, QPointF toward);

bool segmentTouchesRect(QPointF p, QPointF q, const QRectF& r);

// The area a route's centre line must not touch for the obstacle rectangle r: r grown by
// kRouteHalfStroke. Inline: the hit counts ask it for every box and candidate.
inline QRectF routeHitZone(const QRectF& r)
{
    return r.adjusted(-kRouteHalfStroke, -kRouteHalfStroke, kRouteHalfStroke, kRouteHalfStroke);
}

// Number of (segment, rectangle) pairs for which the segment touches the rectangle's routeHitZone. The
// count stops at limit + 1: enough to tell a clean route, or one that has lost to another already. A
// grid built for hit counts over this very list narrows down the rectangles each segment is tested on.
int countRectHits(const QList<QPointF>& route, const QList<QRectF>& rects, int limit = INT_MAX,
                  const RectGrid* grid = nullptr);
int countRectHits(RoutePoints route, const QList<QRectF>& rects, int limit = INT_MAX,
                  const RectGrid* grid = nullptr);
// The same over all segments but the first and the last.
int countInteriorRectHits(const QList<QPointF>& route, const QList<QRectF>& rects, int limit = INT_MAX);
int countInteriorRectHits(RoutePoints route, const QList<QRectF>& rects, int limit = INT_MAX);
// The same over segments firstSegment to lastSegment (segment i runs from point i to i + 1), clipped to
// the route's segments; 0 when none is left.
int countSegmentRectHits(const QList<QPointF>& route, int firstSegment, int lastSegment,
                         const QList<QRectF>& rects, int limit = INT_MAX, const RectGrid* grid = nullptr);

// The length the route's horizontal and vertical segments run within `clearance` of the rectangles (on
// or inside their grown outline), summed over the rectangles: how far it reads as running along boxes it
// does not join. Segments of other directions count nothing.
// `grid`, when given, is one built over this very list: it names the rectangles near each segment.
double lengthNearRects(const QList<QPointF>& route, const QList<QRectF>& rects,
                       double clearance = kBoxClearance, const RectGrid* grid = nullptr);
double lengthNearRects(RoutePoints route, const QList<QRectF>& rects, double clearance = kBoxClearance,
                       const RectGrid* grid = nullptr);

// Whether `moved` runs along one of the rectangles (lengthNearRects, longer than kLongestRunTogether) that
// `was` runs along no longer than that: a line moved so reads as belonging to a box it was clear of.
bool comesAlongRects(const QList<QPointF>& was, const QList<QPointF>& moved, const QList<QRectF>& rects);

// Left and Right: the sides whose routes leave along x.
bool isHorizontalSide(SlotSide side);

// The line `distance` outside a side of rect: an x for Left and Right, a y for Top and Bottom; a value
// outside the four sides counts as Bottom.
double lineOutside(const QRectF& rect, SlotSide side, double distance);

// A channel just outside one side of `box`, clear of the obstacles next to it: an x for Left and Right,
// a y for Top and Bottom.
double detourLine(const QRectF& box, SlotSide side, const QList<QRectF>& obstacles);

// Whether the route leaves fromSide and enters toSide along their normals without doubling back
// past a stub end.
bool hasProperEnds(const QList<QPointF>& route, SlotSide fromSide, SlotSide toSide, QPointF fromStub,
                   QPointF toStub);
bool hasProperEnds(RoutePoints route, SlotSide fromSide, SlotSide toSide, QPointF fromStub, QPointF toStub);

// Whether, after its stub point, the route turns back into the band of its own entity.
bool routeLeavesThroughEntity(SlotSide side, QPointF stub, const QList<QPointF>& route, const QRectF& rect);
bool routeLeavesThroughEntity(SlotSide side, QPointF stub, RoutePoints route, const QRectF& rect);
// The mirror test for the end of the route.
bool routeArrivesThroughEntity(SlotSide side, QPointF stub, const QList<QPointF>& route, const QRectF& rect);
bool routeArrivesThroughEntity(SlotSide side, QPointF stub, RoutePoints route, const QRectF& rect);

// 1600 for a loop between two equal sides that goes around the far side of the pair, else 0.
double sameSideDetourPenalty(const QList<QPointF>& route, SlotSide fromSide, SlotSide toSide,
                             QPointF fromPort, QPointF toPort, const QRectF& fromRect, const QRectF& toRect);
double sameSideDetourPenalty(RoutePoints route, SlotSide fromSide, SlotSide toSide, QPointF fromPort,
                             QPointF toPort, const QRectF& fromRect, const QRectF& toRect);

// The route without interior points that lie on a straight axis-parallel line.
QList<QPointF> simplifyRoute(const QList<QPointF>& route);
// The same into `out`, which holds at least as many points as the route and may be its own points;
// gives the number of points kept.
int simplifyRoute(RoutePoints route, QPointF* out);

// fromPort, fromStub, the middle points, toStub and toPort, without near-duplicates, simplified.
QList<QPointF> assembleRoute(QPointF fromPort, QPointF fromStub, const QList<QPointF>& middle, QPointF toStub,
                             QPointF toPort);
