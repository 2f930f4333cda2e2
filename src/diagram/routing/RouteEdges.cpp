#include "diagram/routing/RouteEdges.h"

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/LaneNudging.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/ObstacleSnapshot.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteSpreading.h"
#include "diagram/routing/RoutingSession.h"
#include "diagram/routing/SearchAgain.h"
#include "diagram/routing/TidyRoutes.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Role = EdgeRoute::Role;

// The snapshot knows box i of RouteBoxes under this key.
constexpr auto keyOf = &ObstacleSnapshot::keyOfIndex;

// The route of a line between two different boxes, with what the session says.
QList<QPointF> routeOf(const EdgeRoute& e, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                       RoutingSession& session)
{
    const void* from = keyOf(e.fromBox);
    const void* to = keyOf(e.toBox);
    return routeAroundEntities(
        boxes.rects[e.fromBox], boxes.rects[e.toBox], e.fromPort, e.fromSide, e.toPort, e.toSide,
        [&](const QRectF& region) { return snapshot.obstacles(from, to, &region); },
        session.context(from, to));
}

// As an edge shows a route: simplified, or, where that no longer ends on its slots at right angles, the
// route of its slots.
QList<QPointF> shownRoute(const EdgeRoute& e, const QList<QPointF>& route, const RouteBoxes& boxes,
                          const ObstacleSnapshot& snapshot, RoutingSession& session)
{
    const QList<QPointF> simple = simplifyRoute(route);
    if (simple.size() >= 2 && near(simple.first(), e.fromPort) && near(simple.last(), e.toPort) &&
        isAxisParallelRoute(simple))
        return simple;
    return routeOf(e, boxes, snapshot, session);
}

// The pair of boxes a line joins as the spreading's key (either order), 0 for a line without two boxes.
quint64 pairKey(const EdgeRoute& e, int count)
{
    if (e.fromBox < 0 || e.fromBox >= count || e.toBox < 0 || e.toBox >= count)
        return 0;
    const auto [a, b] = std::minmax(e.fromBox, e.toBox);
    return (quint64(quint32(a) + 1) << 32) | quint64(quint32(b) + 1);
}

// The pair a line's lane is filed under; a loop's is its own.
constexpr auto pairOf = &SearchAgain::pairOf;

// A pass that moves a line off another pair's lane, or spreads a bundle, does not move it into a box's
// clearance where its route keeps clear of the box, however much lane it gains; but it does move a line
// off another pair's line it lies on top of: two lines drawn as one read worse than a line beside a box.
// The spreading's lanes are filed at the first such move only; a pass that keeps lanes of its own lends
// them. Either way they follow the moves taken after it.
class SpreadAlongRule {
public:
    SpreadAlongRule(const QList<EdgeRoute>& edges, const ObstacleSnapshot& snapshot)
        : m_edges(edges), m_snapshot(snapshot)
    {
    }
    SpreadAlongRule(const QList<EdgeRoute>& edges, const ObstacleSnapshot& snapshot,
                    OrthogonalRouteSearch::TakenLanes& lanes)
        : m_edges(edges), m_snapshot(snapshot), m_lanes(&lanes)
    {
    }

    // Whether line i stays off `moved`, weighed against the boxes near either route.
    bool refuses(int i, const QList<QPointF>& moved)
    {
        const EdgeRoute& e = m_edges[i];
        const QRectF area = routeBounds(moved, kLineGap) | routeBounds(e.points, kLineGap);
        return refuses(i, moved, m_snapshot.obstacles(keyOf(e.fromBox), keyOf(e.toBox), &area));
    }

    // The same against the caller's boxes, which take in those near either route.
    bool refuses(int i, const QList<QPointF>& moved, const QList<QRectF>& obstacles)
    {
        const EdgeRoute& e = m_edges[i];
        if (!comesAlongRects(e.points, moved, obstacles))
            return false;
        return lanes().runOnLanes(e.points, pairOf(e), kOnTopDistance, true) <= kLongestRunTogether;
    }

    // Line i took its new route.
    void moved(int i)
    {
        if (m_lanes)
            m_lanes->set(&m_edges[i], m_edges[i].points, pairOf(m_edges[i]));
    }

private:
    OrthogonalRouteSearch::TakenLanes& lanes()
    {
        if (!m_lanes) {
            m_owned = std::make_unique<OrthogonalRouteSearch::TakenLanes>();
            m_lanes = m_owned.get();
            for (const EdgeRoute& other : m_edges)
                m_lanes->set(&other, other.points, pairOf(other));
        }
        return *m_lanes;
    }

    const QList<EdgeRoute>& m_edges;
    const ObstacleSnapshot& m_snapshot;
    std::unique_ptr<OrthogonalRouteSearch::TakenLanes> m_owned;
    OrthogonalRouteSearch::TakenLanes* m_lanes = nullptr;
};

// Lines that still run on top of a line between another pair of boxes after the spreading (a corridor with
// no room for all the lines routed into it) are routed again, where the search runs, among the lanes of
// all the others: the candidate router, then the search around the taken lanes. The new route is taken
// only where it touches no more boxes and costs less by the search's measure, the length on other pairs'
// lanes included. Gives the lines that moved.
QList<int> leaveOtherPairsLanes(QList<EdgeRoute>& edges, const QList<SpreadRoute>& spread,
                                const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                                RoutingSession& session)
{
    QList<int> moved;
    if (!session.searchActive())
        return moved;
    RoutingSession::LaidLanes laid(session);
    OrthogonalRouteSearch::TakenLanes& lanes = laid.lanes();
    for (const EdgeRoute& e : std::as_const(edges))
        lanes.set(&e, e.points, pairOf(e));
    long long states = 0;
    for (const int i : SearchAgain::longestOnTop(
             edges, lanes, [&](int j) { return spread[j].movable; }, true, SearchAgain::kMostRoutedAgain)) {
        if (states > SearchAgain::kMostStatesRoutedAgain)
            break;
        EdgeRoute& e = edges[i];
        const OrthogonalRouteSearch::TakenLanes::Pair pair = pairOf(e);
        // A line routed again before it may have left it.
        if (lanes.runOnLanes(e.points, pair, kOnTopDistance, true) <= kLongestRunTogether)
            continue;
        const double onLanes = lanes.runOnLanes(e.points, pair, kLeastLineGap, true);
        lanes.set(&e, {});
        const QList<QPointF> found = routeOf(e, boxes, snapshot, session);
        states += session.searchScratch().lastExpansions();
        QList<QPointF> route = found.size() >= 2 ? shownRoute(e, found, boxes, snapshot, session) : e.points;
        if (route != e.points) {
            const QRectF area = routeBounds(route, kLineGap) | routeBounds(e.points, kLineGap);
            const QList<QRectF> obstacles = snapshot.obstacles(keyOf(e.fromBox), keyOf(e.toBox), &area);
            const QList<QRectF> endRects{insetRect(boxes.rects[e.fromBox]), insetRect(boxes.rects[e.toBox])};
            const int hitsWere = routeHitCount(e.points, obstacles, endRects);
            const int hits = routeHitCount(route, obstacles, endRects, hitsWere);
            auto cost = [&](const QList<QPointF>& r, double along) {
                return kSearchCosts.of(0, bendCount(r), routeLength(r), lengthNearRects(r, obstacles), along);
            };
            if (hits <= hitsWere && isAxisParallelRoute(route) &&
                cost(route, lanes.runOnLanes(route, pair, kLeastLineGap, true)) < cost(e.points, onLanes)) {
                e.points = route;
                moved.append(i);
            }
        }
        lanes.set(&e, e.points, pair);
    }
    return moved;
}

// The lines that run close side by side move apart, each route as an edge shows it afterwards; then those
// still on another pair's lane take another way where one exists, and move apart from the lines beside it.
void spreadApart(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                 RoutingSession& session)
{
    const int count = int(boxes.rects.size());
    QList<SpreadRoute> spread;
    spread.reserve(edges.size());
    bool moving = false;
    for (const EdgeRoute& e : std::as_const(edges)) {
        SpreadRoute s;
        s.points = e.points;
        s.movable = e.spreads && e.role != Role::Keep && e.fromBox >= 0 && e.fromBox < count &&
                    e.toBox >= 0 && e.toBox < count && e.fromBox != e.toBox && e.points.size() >= 4;
        if (s.movable) {
            s.endRects = {insetRect(boxes.rects[e.fromBox]), insetRect(boxes.rects[e.toBox])};
            moving = true;
        }
        s.pair = pairKey(e, count);
        spread.append(s);
    }
    if (!moving)
        return;
    const SpreadObstacles obstacles = [&](int r, const QRectF& region) {
        return snapshot.obstacles(keyOf(edges[r].fromBox), keyOf(edges[r].toBox), &region);
    };
    SpreadAlongRule along(edges, snapshot);
    if (spreadRouteBundles(spread, obstacles)) {
        for (int i = 0; i < edges.size(); ++i) {
            if (spread[i].movable && spread[i].points != edges[i].points &&
                !along.refuses(i, spread[i].points)) {
                edges[i].points = shownRoute(edges[i], spread[i].points, boxes, snapshot, session);
                along.moved(i);
            }
        }
    }
    const QList<int> rerouted = leaveOtherPairsLanes(edges, spread, boxes, snapshot, session);
    if (rerouted.isEmpty())
        return;
    // Only the lines routed again move now: the others were spread already.
    for (int i = 0; i < edges.size(); ++i) {
        spread[i].points = edges[i].points;
        spread[i].movable = false;
    }
    for (int i : rerouted) {
        spread[i].movable = edges[i].points.size() >= 4;
    }
    if (!spreadRouteBundles(spread, obstacles, nullptr, true))
        return;
    for (int i : rerouted) {
        if (spread[i].movable && spread[i].points != edges[i].points && !along.refuses(i, spread[i].points)) {
            edges[i].points = shownRoute(edges[i], spread[i].points, boxes, snapshot, session);
            along.moved(i);
        }
    }
}

// Whether the lanes pass may move the line: one routed or laid here, between boxes of the list.
bool leavesLanes(const EdgeRoute& e, int count)
{
    return e.role != Role::Keep && e.spreads && e.fromBox >= 0 && e.fromBox < count && e.toBox >= 0 &&
           e.toBox < count && e.points.size() >= 4;
}

bool apartAmong(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                RoutingSession& session, bool lanesToo);

// Whether a kept line may step aside for a line of the lanes pass: one between two different boxes of the
// list with an inner segment.
bool yieldsLane(const EdgeRoute& e, int count)
{
    return e.yields && e.role == Role::Keep && e.fromBox >= 0 && e.fromBox < count && e.toBox >= 0 &&
           e.toBox < count && e.fromBox != e.toBox && e.points.size() >= 4;
}

// The lines still on top of another pair's line move onto a free lane beside it (nudgeOntoFreeLanes, on
// `terms`), each as an edge shows it afterwards. Gives whether any line moved.
bool nudgeAmong(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                RoutingSession& session, bool endParts, LaneTerms terms)
{
    const int count = int(boxes.rects.size());
    QList<SpreadRoute> spread;
    spread.reserve(edges.size());
    for (const EdgeRoute& e : std::as_const(edges)) {
        SpreadRoute s;
        s.points = e.points;
        // Loops too: a loop on another pair's line reads as badly as a line between two boxes.
        s.movable = leavesLanes(e, count);
        s.yields = !s.movable && yieldsLane(e, count);
        if (s.movable || s.yields)
            s.endRects = {insetRect(boxes.rects[e.fromBox]), insetRect(boxes.rects[e.toBox])};
        s.pair = e.fromBox == e.toBox ? 0 : pairKey(e, count);
        spread.append(s);
    }
    const SpreadObstacles obstacles = [&](int r, const QRectF& region) {
        return snapshot.obstacles(keyOf(edges[r].fromBox), keyOf(edges[r].toBox), &region);
    };
    const bool nudged = nudgeOntoFreeLanes(spread, obstacles, endParts, terms);
    SpreadAlongRule along(edges, snapshot);
    for (int i = 0; i < edges.size() && nudged; ++i) {
        if (!(spread[i].movable || spread[i].yields) || spread[i].points == edges[i].points ||
            along.refuses(i, spread[i].points))
            continue;
        // A loop goes round its own box: no route of its slots replaces it.
        edges[i].points = edges[i].fromBox == edges[i].toBox
                              ? simplifyRoute(spread[i].points)
                              : shownRoute(edges[i], spread[i].points, boxes, snapshot, session);
        along.moved(i);
    }
    return nudged;
}

// The spreading, then the lines still on top of another pair's line move onto a free lane beside it; last,
// the segments the spreading left along boxes move clear of them where there is room.
void spreadAmong(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                 RoutingSession& session, bool endParts = true)
{
    spreadApart(edges, boxes, snapshot, session);
    nudgeAmong(edges, boxes, snapshot, session, endParts, LaneTerms::Free);
    apartAmong(edges, boxes, snapshot, session, false);
}

// A bundle pushed off a box takes in at most this many lines: each more costs a look at every line.
constexpr int kMostPushed = 6;
// A pass tries at most this many pushes, so that its work stays linear in the lines however many run
// along boxes.
constexpr int kMostPushes = 32;

// One segment of a line in a pushed bundle, and how far it moves.
struct Pushed {
    int line = -1;
    int k = -1;
    double axis = 0.0;
    double from = 0.0;
    double to = 0.0;
    double step = 0.0;
};

// The inner segments of the line that run along a box, each with the step that takes it just clear of
// the boxes on one side of it (none where boxes lie along it on both sides).
QList<std::pair<int, double>> stepsOffBoxes(const QList<QPointF>& r, const QList<QRectF>& obstacles)
{
    // As the lanes pass steps off a box: a little more than the clearance.
    constexpr double kClear = kBoxClearance + 0.5;
    QList<std::pair<int, double>> steps;
    if (!isAxisParallelRoute(r))
        return steps;
    for (int k = 1; k + 2 < int(r.size()); ++k) {
        const QList<QPointF> segment{r[k], r[k + 1]};
        if (lengthNearRects(segment, obstacles) <= kLongestRunTogether)
            continue;
        const bool horizontal = r[k].y() == r[k + 1].y();
        const double axis = horizontal ? r[k].y() : r[k].x();
        double step = 0.0;
        bool both = false;
        for (const QRectF& o : obstacles) {
            if (lengthNearRects(segment, {o}) <= 0.0)
                continue;
            const double nearSide = horizontal ? o.top() : o.left();
            const double farSide = horizontal ? o.bottom() : o.right();
            const double off = nearSide > axis ? nearSide - kClear - axis : farSide + kClear - axis;
            if (step != 0.0 && (off > 0) != (step > 0))
                both = true;
            if (std::abs(off) > std::abs(step))
                step = off;
        }
        if (!both && step != 0.0 && std::abs(step) < kLineGap)
            steps.append({k, step});
    }
    return steps;
}

// A segment along a box that no lane of its own takes clear of it (offBoxes) because the lines of other
// pairs beside it lie a line gap apart, as the spreading left them: it moves clear of the box by the small
// step it needs, and each line beside it moves as far as it must to stay the middle line gap off it (or
// the gap it had, where that was less), and so on: a gap narrows to the middle gap before the next line
// moves, so the bundle reaches no further than the step needs. An end segment in the bundle keeps its slot
// and its stub, and steps across after the stub (a slot holds it). Taken only where every moved segment
// and the two beside it touch no box, run along no more boxes and on no more lanes of lines outside the
// bundle than before, and keep their directions. Gives whether the lines moved.
bool pushedOffBox(QList<EdgeRoute>& edges, int line, int k, double step, const ObstacleSnapshot& snapshot,
                  const RouteBoxes& boxes, OrthogonalRouteSearch::TakenLanes& lanes)
{
    const int count = int(boxes.rects.size());
    const QList<QPointF>& first = edges[line].points;
    const bool horizontal = first[k].y() == first[k + 1].y();
    const double direction = step > 0 ? 1.0 : -1.0;
    auto segmentOf = [&](int i, int m) {
        const QList<QPointF>& r = edges[i].points;
        return Pushed{i,
                      m,
                      horizontal ? r[m].y() : r[m].x(),
                      horizontal ? std::min(r[m].x(), r[m + 1].x()) : std::min(r[m].y(), r[m + 1].y()),
                      horizontal ? std::max(r[m].x(), r[m + 1].x()) : std::max(r[m].y(), r[m + 1].y()),
                      0.0};
    };
    auto inBundle = [](const QList<Pushed>& list, int i) {
        return std::any_of(list.begin(), list.end(), [i](const Pushed& p) { return p.line == i; });
    };
    QList<Pushed> bundle{segmentOf(line, k)};
    bundle.first().step = std::abs(step);
    // Layer by layer: the segments beyond the last layer that its step brings nearer than the middle line
    // gap (or than they were, where that was less) move together, as far as the nearest of them needs; a
    // layer moving as one keeps the gaps within it.
    for (qsizetype layer = 0; layer < bundle.size();) {
        const qsizetype layerEnd = bundle.size();
        const double last = bundle[layer].step;
        QList<Pushed> next;
        double need = 0.0;
        for (int i = 0; i < edges.size(); ++i) {
            const QList<QPointF>& r = edges[i].points;
            for (int m = 0; m + 1 < int(r.size()); ++m) {
                const bool along = horizontal ? r[m].y() == r[m + 1].y() && r[m].x() != r[m + 1].x()
                                              : r[m].x() == r[m + 1].x() && r[m].y() != r[m + 1].y();
                if (!along)
                    continue;
                const Pushed o = segmentOf(i, m);
                double needs = 0.0;
                for (qsizetype j = layer; j < layerEnd; ++j) {
                    const double d = (o.axis - bundle[j].axis) * direction;
                    if (d > 0.0 && d < kMiddleLineGap + last &&
                        std::min(o.to, bundle[j].to) - std::max(o.from, bundle[j].from) > 0.5)
                        needs = std::max(needs, last - (d - std::min(d, kMiddleLineGap)));
                }
                if (needs <= 0.0)
                    continue;
                need = std::max(need, needs);
                next.append(o);
            }
        }
        for (Pushed& o : next) {
            const int n = int(edges[o.line].points.size());
            if (inBundle(bundle, o.line) || !leavesLanes(edges[o.line], count) ||
                bundle.size() >= kMostPushed)
                return false;
            // An end segment steps across after a stub's length: it must be long enough to keep one.
            const bool inner = o.k >= 1 && o.k + 2 < n;
            if (!inner && o.to - o.from < kLongestRunTogether + kShortestStub)
                return false;
            o.step = need;
            bundle.append(o);
        }
        layer = layerEnd;
    }
    if (bundle.size() < 2)
        return false;
    // Each moved route, weighed against the lanes of the lines outside the bundle.
    QList<QList<QPointF>> moved;
    for (const Pushed& p : std::as_const(bundle))
        lanes.set(&edges[p.line], {});
    const auto axisOf = [horizontal](QPointF q) { return horizontal ? q.y() : q.x(); };
    const auto shifted = [&](QPointF q, double by) {
        return horizontal ? QPointF(q.x(), q.y() + by) : QPointF(q.x() + by, q.y());
    };
    // A segment beside a moved one keeps its direction, a stub its least length.
    const auto keepsDirection = [](double was, double now, bool stub) {
        return was * now > 0.0 && std::abs(now) >= (stub ? std::min(kShortestStub, std::abs(was)) : 1.0);
    };
    bool clean = true;
    for (const Pushed& p : std::as_const(bundle)) {
        const EdgeRoute& e = edges[p.line];
        const QList<QPointF>& r = e.points;
        const int n = int(r.size());
        const double by = direction * p.step;
        QList<QPointF> c = r;
        // The changed stretch, in the moved route and in the route as it was (first point, points).
        int cFirst = p.k - 1;
        int cCount = 4;
        int rFirst = p.k - 1;
        int rCount = 4;
        // The point beside the moved end segment whose segment must keep its direction.
        int neighbour = -1;
        if (p.k == 0 || p.k == n - 2) {
            const bool atStart = p.k == 0;
            const QPointF slot = atStart ? r[0] : r[n - 1];
            const QPointF corner = atStart ? r[1] : r[n - 2];
            const QPointF toward = (corner - slot) / std::hypot(corner.x() - slot.x(), corner.y() - slot.y());
            const QPointF jog = slot + toward * kLongestRunTogether;
            if (atStart) {
                c[1] = shifted(corner, by);
                c.insert(1, shifted(jog, by));
                c.insert(1, jog);
                cFirst = 0;
                rFirst = 0;
                neighbour = 2;
            } else {
                c[n - 2] = shifted(corner, by);
                c.insert(n - 1, shifted(jog, by));
                c.insert(n, jog);
                cFirst = n - 3;
                rFirst = n - 3;
                neighbour = n - 3;
            }
            cCount = 5;
            rCount = 3;
            if (!keepsDirection(axisOf(corner) - axisOf(r[neighbour]),
                                axisOf(corner) + by - axisOf(r[neighbour]),
                                neighbour == 0 || neighbour == n - 1))
                clean = false;
        } else {
            for (const int m : {p.k, p.k + 1})
                c[m] = shifted(r[m], by);
            for (const int end : {p.k - 1, p.k + 2}) {
                if (!keepsDirection(axisOf(r[p.k]) - axisOf(r[end]), axisOf(c[p.k]) - axisOf(r[end]),
                                    end == 0 || end == n - 1))
                    clean = false;
            }
        }
        const int cn = int(c.size());
        const QRectF area = routeBounds(c, kLineGap) | routeBounds(r, kLineGap);
        const QList<QRectF> obstacles = snapshot.obstacles(keyOf(e.fromBox), keyOf(e.toBox), &area);
        const QList<QRectF> ends{insetRect(boxes.rects[e.fromBox]), insetRect(boxes.rects[e.toBox])};
        const RoutePoints spanNow = RoutePoints::of(c.constData() + cFirst, cCount);
        const RoutePoints spanWas = RoutePoints::of(r.constData() + rFirst, rCount);
        const int lastSegment = cFirst + cCount - 2;
        if (!clean || countSegmentRectHits(c, cFirst, lastSegment, obstacles, 0) != 0 ||
            countSegmentRectHits(c, std::max(cFirst, 1), std::min(lastSegment, cn - 3), ends, 0) != 0 ||
            lengthNearRects(spanNow, obstacles) >
                lengthNearRects(spanWas, obstacles) - (p.line == line ? kLongestRunTogether : 0.0) ||
            lanes.runOnLanes(c.mid(cFirst, cCount), pairOf(e), kLeastLineGap, true) >
                lanes.runOnLanes(r.mid(rFirst, rCount), pairOf(e), kLeastLineGap, true)) {
            clean = false;
            break;
        }
        moved.append(c);
    }
    for (int j = 0; j < bundle.size(); ++j) {
        EdgeRoute& e = edges[bundle[j].line];
        if (clean)
            e.points = simplifyRoute(moved[j]);
        lanes.set(&e, e.points, pairOf(e));
    }
    return clean;
}

// The lines that run on another pair's lane move beside it (unless `lanesToo` is false), and the inner
// segments that run along a box they do not join move clear of it where the corridor has room.
bool apartAmong(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                RoutingSession& session, bool lanesToo = true)
{
    const int count = int(boxes.rects.size());
    OrthogonalRouteSearch::TakenLanes lanes;
    for (const EdgeRoute& e : std::as_const(edges))
        lanes.set(&e, e.points, pairOf(e));
    SpreadAlongRule along(edges, snapshot, lanes);
    bool moved = false;
    int pushes = 0;
    for (EdgeRoute& e : edges) {
        if (!leavesLanes(e, count))
            continue;
        const int line = int(&e - edges.data());
        const QList<QPointF>& route = e.points;
        // A moved segment stays within six lanes' offsets of where it was.
        const QRectF area = routeBounds(route, 7 * kLineGap);
        const QList<QRectF> obstacles = snapshot.obstacles(keyOf(e.fromBox), keyOf(e.toBox), &area);
        const QList<QRectF> endRects{insetRect(boxes.rects[e.fromBox]), insetRect(boxes.rects[e.toBox])};
        QList<QPointF> apart = lanesToo ? lanes.apartClearOf(route, obstacles, endRects, pairOf(e)) : route;
        if (apart != route && along.refuses(line, apart, obstacles))
            apart = route;
        apart = lanes.offBoxes(apart, obstacles, endRects, pairOf(e));
        if (apart == route) {
            // Hemmed in by the lines beside it: the bundle moves off the box together.
            for (const auto& [k, step] : stepsOffBoxes(route, obstacles)) {
                if (++pushes > kMostPushes)
                    break;
                if (pushedOffBox(edges, line, k, step, snapshot, boxes, lanes)) {
                    moved = true;
                    break;
                }
            }
            continue;
        }
        // A loop goes round its own box: no route of its slots replaces it.
        e.points =
            e.fromBox == e.toBox ? simplifyRoute(apart) : shownRoute(e, apart, boxes, snapshot, session);
        along.moved(line);
        moved = true;
    }
    return moved;
}

// The lines that still run on top of another pair's line where their corridor crosses another turn
// into the crossing one before they meet it, or after they have passed it (cornersOffClearOf); those
// still on top then take the lanes pass again with its stepped lanes too. Gives whether any line moved.
bool cornersOffAmong(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                     RoutingSession& session)
{
    const int count = int(boxes.rects.size());
    OrthogonalRouteSearch::TakenLanes lanes;
    for (const EdgeRoute& e : std::as_const(edges))
        lanes.set(&e, e.points, pairOf(e));
    bool moved = false;
    for (EdgeRoute& e : edges) {
        if (!leavesLanes(e, count) ||
            lanes.runOnLanes(e.points, pairOf(e), kOnTopDistance) <= kLongestRunTogether)
            continue;
        const QList<QPointF>& route = e.points;
        // A moved corner stays within the route's range and a line gap beyond it; the boxes a few lanes
        // further off count too, as in the other lanes passes.
        const QRectF area = routeBounds(route, 7 * kLineGap);
        const QList<QRectF> obstacles = snapshot.obstacles(keyOf(e.fromBox), keyOf(e.toBox), &area);
        const QList<QRectF> endRects{insetRect(boxes.rects[e.fromBox]), insetRect(boxes.rects[e.toBox])};
        const QList<QPointF> off = lanes.cornersOffClearOf(route, obstacles, endRects, pairOf(e));
        if (off == route)
            continue;
        // A loop goes round its own box: no route of its slots replaces it.
        e.points = e.fromBox == e.toBox ? simplifyRoute(off) : shownRoute(e, off, boxes, snapshot, session);
        lanes.set(&e, e.points, pairOf(e));
        moved = true;
    }
    return nudgeAmong(edges, boxes, snapshot, session, true, LaneTerms::Stepped) || moved;
}

} // namespace

void routeEdges(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session)
{
    // The lanes are owned by the lines' places in the list.
    edges.detach();
    const ObstacleSnapshot snapshot(ObstacleSnapshot::indexed(boxes.rects));
    const RoutingSession::SnapshotInUse inUse(session, snapshot);
    const int count = int(boxes.rects.size());
    auto routed = [count](const EdgeRoute& e) {
        return e.role == Role::Route && e.fromBox >= 0 && e.fromBox < count && e.toBox >= 0 &&
               e.toBox < count && e.fromBox != e.toBox;
    };

    // Where the search runs, each route keeps off the lanes of the lines laid before it.
    std::optional<RoutingSession::LaidLanes> lanes;
    if (session.searchActive()) {
        lanes.emplace(session);
        for (const EdgeRoute& e : std::as_const(edges)) {
            if (e.role == Role::Keep)
                lanes->lanes().set(&e, e.points, pairOf(e));
        }
    }
    for (EdgeRoute& e : edges) {
        if (e.role == Role::Keep)
            continue;
        if (routed(e)) {
            const QList<QPointF> r = routeOf(e, boxes, snapshot, session);
            if (r.size() >= 2)
                e.points = shownRoute(e, r, boxes, snapshot, session);
        }
        if (lanes)
            lanes->lanes().set(&e, e.points, pairOf(e));
    }
    // Routes found one by one may run on the lane of another pair's route, or a few units apart: as after
    // Auto layout, those take lanes of their own first, then the lines close beside each other move apart.
    apartAmong(edges, boxes, snapshot, session);
    spreadAmong(edges, boxes, snapshot, session);
    cornersOffAmong(edges, boxes, snapshot, session);
    SearchAgain::offOtherPairsLines(edges, boxes, snapshot, session, [&](int i) {
        return leavesLanes(edges[i], count) && edges[i].fromBox != edges[i].toBox;
    });
}

// Clear: the searches of clearBoxRuns, then the inner segments still along a box move clear of it where
// the corridor has room, the lines beside them with them (apartAmong without its lanes step): the searches
// found no route of their own for them, and a step of the bundle of a unit or two often is one. Only with
// the search, as the searches before it. The kept lines (every other line of the scene) stay, and no line
// moves onto them.
void clearAlongBoxes(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                     RoutingSession& session)
{
    if (!session.searchActive())
        return;
    // The lanes are owned by the lines' places in the list.
    edges.detach();
    const ObstacleSnapshot snapshot(ObstacleSnapshot::indexed(boxes.rects));
    const RoutingSession::SnapshotInUse inUse(session, snapshot);
    clearBoxRuns(edges, boxes, board, snapshot, session);
    // The passes' lines leave moving to the spreading; here every line they route between two boxes may.
    for (EdgeRoute& e : edges)
        e.spreads = e.role == Role::Route && e.fromBox != e.toBox;
    apartAmong(edges, boxes, snapshot, session, false);
}

void routeEdges(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session,
                const RoutePasses& passes)
{
    switch (passes.plan) {
    case RoutePasses::Plan::Lay:
        routeEdges(edges, boxes, session);
        return;
    case RoutePasses::Plan::Follow: {
        const ObstacleSnapshot snapshot(ObstacleSnapshot::indexed(boxes.rects));
        const RoutingSession::SnapshotInUse inUse(session, snapshot);
        const int count = int(boxes.rects.size());
        for (EdgeRoute& e : edges) {
            if (e.role != Role::Route || e.fromBox < 0 || e.fromBox >= count || e.toBox < 0 ||
                e.toBox >= count || e.fromBox == e.toBox)
                continue;
            const QList<QPointF> r = routeOf(e, boxes, snapshot, session);
            if (r.size() >= 2)
                e.points = shownRoute(e, r, boxes, snapshot, session);
        }
        return;
    }
    case RoutePasses::Plan::Tidy:
        if (passes.board)
            tidyEdgeRoutes(edges, boxes, *passes.board, passes.spreadOrder, session, passes.serve);
        return;
    case RoutePasses::Plan::Mend:
        if (passes.board)
            mendEdgeRoutes(edges, boxes, *passes.board, session, passes.slideSlots);
        return;
    case RoutePasses::Plan::Slide:
        if (passes.board)
            slideEdgeSlots(edges, boxes, *passes.board, session, passes.pinnedSlots);
        return;
    case RoutePasses::Plan::Clear:
        if (passes.board)
            clearAlongBoxes(edges, boxes, *passes.board, session);
        return;
    }
}

void spreadEdgeRoutes(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session,
                      bool endParts)
{
    const ObstacleSnapshot snapshot(ObstacleSnapshot::indexed(boxes.rects));
    const RoutingSession::SnapshotInUse inUse(session, snapshot);
    spreadAmong(edges, boxes, snapshot, session, endParts);
}

bool keepEdgeRoutesApart(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session)
{
    // The lanes are owned by the lines' places in the list.
    edges.detach();
    const ObstacleSnapshot snapshot(ObstacleSnapshot::indexed(boxes.rects));
    const RoutingSession::SnapshotInUse inUse(session, snapshot);
    return apartAmong(edges, boxes, snapshot, session);
}
