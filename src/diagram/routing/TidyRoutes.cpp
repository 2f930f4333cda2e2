// The tidy-up after a layout: side choice, slot spreading, routing longest first, crossing repair, the
// retry of the side pairs and the last recompute, in that order (tidyEdgeRoutes reads top to bottom).
#include "diagram/routing/TidyRoutes.h"

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/ObstacleSnapshot.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteSlots.h"
#include "diagram/routing/RoutingSession.h"
#include "diagram/routing/SearchAgain.h"
#include "diagram/routing/SelfLoopRoute.h"
#include "diagram/routing/SideRouteMemo.h"
#include "diagram/routing/SlotSpreading.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

using Route = QList<QPointF>;
using Role = EdgeRoute::Role;
// The snapshot knows box i of RouteBoxes under this key.
constexpr auto keyOf = &ObstacleSnapshot::keyOfIndex;

// Routes are laid this many at a time, the caller served between.
constexpr int kServedEvery = 8;
// A slide tries places this many line gaps either way of the slot: three keep the line near where the
// side's spreading put it.
constexpr int kSlideSteps = 3;
// What a place costs per unit it lies off the slot: among places equally good, the nearest wins.
// A slide counts a run along a box or on another line as one that reads as one a little short of
// kLongestRunTogether: the picture measures from the box's border, a stroke from where the routes do.
constexpr double kLongestFaultlessRun = kLongestRunTogether - 2 * kRouteHalfStroke;
constexpr double kSlideCost = 1.0;
// The states one slide's search may expand: a slide moves a slot a little, and a route that needs more
// to find its way anew is no slide's business.
constexpr long long kMostSlideStates = 3000;
// A search costs about this many states' work before it expands any: the grid of its region is built.
constexpr long long kSearchSetUp = 1000;
// A line that still runs along a box searches a route clear of it with at most this many states: its
// route is known and clean, and the new one is a short step beside it.
constexpr long long kMostClearingStates = 4000;
// The searches that clear lines off boxes may do this much work, in states: enough for every line that
// needs one on a diagram of a hundred lines, and per line no more than adds a percent or two to the layout
// of a large, crowded diagram.
constexpr long long kLeastClearingStates = 40000;
constexpr long long kClearingStatesPerLine = 75;
// A route clear of a box may take this many bends more than the one along it: round the box's corner and
// back.
constexpr int kMostExtraBends = 4;
// A route clear of a box may be this much longer than the one along it, and two detours more.
constexpr double kLongestClearingDetour = 1.25;
// The work the slides of one pass may do, in states (kSearchSetUp for each search, then the states it
// expands), per line of the pass: a diagram of a few dozen lines slides every line that needs it, while on
// a large, crowded diagram the slides add at most a few percent to Auto layout.
constexpr long long kSlideStatesPerLine = 1000;
// After a load's slides, at most this many lines still on top of another pair's line slide both slots at
// once, each search within kMostClearingStates: a load's last step, bounded however large the diagram.
constexpr int kMostSlidLinesClear = 32;

// The route with its last segment (else its first) moved `offset` across itself, the end of the segment
// before it with it; empty where the route has no segment before it or the end segment does not run
// straight across its axis.
Route withEndShifted(Route r, bool toEnd, double offset)
{
    const int n = int(r.size());
    if (n < 3)
        return {};
    const int end = toEnd ? n - 1 : 0;
    const int turn = toEnd ? n - 2 : 1;
    const bool vertical = r[end].x() == r[turn].x() && r[end].y() != r[turn].y();
    const bool horizontal = r[end].y() == r[turn].y() && r[end].x() != r[turn].x();
    if (vertical == horizontal)
        return {};
    const QPointF step = vertical ? QPointF(offset, 0.0) : QPointF(0.0, offset);
    r[end] += step;
    r[turn] += step;
    return r;
}

// The length of the route's last segment, else its first.
double endSegmentLength(const Route& r, bool toEnd)
{
    const int n = int(r.size());
    if (n < 2)
        return 0.0;
    const QPointF d = toEnd ? r[n - 1] - r[n - 2] : r[1] - r[0];
    return std::abs(d.x()) + std::abs(d.y());
}

// The boxes of the lines and what the passes share.
class Tidy {
public:
    Tidy(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
         const ObstacleSnapshot& snapshot, RoutingSession& session)
        : m_edges(edges), m_boxes(boxes), m_slots(board), m_snapshot(snapshot), m_session(session)
    {
        gatherLoops();
    }

    bool joins(const EdgeRoute& e) const
    {
        const int count = int(m_boxes.rects.size());
        return e.fromBox >= 0 && e.fromBox < count && e.toBox >= 0 && e.toBox < count;
    }
    bool isLoop(const EdgeRoute& e) const { return joins(e) && e.fromBox == e.toBox; }
    bool hasSlots(const EdgeRoute& e) const { return e.fromSlot >= 0 && e.toSlot >= 0; }
    // A line between two different boxes on slots of its own: one the router lays from slot to slot.
    bool isSlottedLine(const EdgeRoute& e) const { return joins(e) && !isLoop(e) && hasSlots(e); }
    // The lines the passes touch: those to route, between two boxes.
    bool tidied(const EdgeRoute& e) const { return e.role == Role::Route && joins(e); }

    // The inset boxes other than the two that meet `region`.
    QList<QRectF> others(int from, int to, const QRectF& region) const
    {
        return m_snapshot.obstacles(keyOf(from), keyOf(to), &region);
    }

    // The ports and sides of the line from its slots.
    void syncPorts(EdgeRoute& e) const
    {
        if (e.fromSlot >= 0) {
            e.fromPort = m_slots.anchor(e.fromSlot);
            e.fromSide = m_slots.slot(e.fromSlot).side;
        }
        if (e.toSlot >= 0) {
            e.toPort = m_slots.anchor(e.toSlot);
            e.toSide = m_slots.slot(e.toSlot).side;
        }
    }
    void syncAllPorts() const
    {
        for (EdgeRoute& e : m_edges)
            syncPorts(e);
    }

    // Slots placed on the pair's sides, each towards the other box's centre, in place of the line's own.
    void placeSlots(int line, SidePair pair)
    {
        EdgeRoute& e = m_edges[line];
        m_slots.release(e.fromSlot);
        e.fromSlot = -1;
        m_slots.release(e.toSlot);
        e.toSlot = -1;
        const QPointF fromTarget = m_slots.toLocal(e.fromBox, m_boxes.rects[e.toBox].center());
        const QPointF toTarget = m_slots.toLocal(e.toBox, m_boxes.rects[e.fromBox].center());
        const QPointF fromPoint = pointOnSide(m_slots.frame(e.fromBox).bounds, pair.from, fromTarget,
                                              kLeastSlotInset, kMostSlotInset);
        const QPointF toPoint =
            pointOnSide(m_slots.frame(e.toBox).bounds, pair.to, toTarget, kLeastSlotInset, kMostSlotInset);
        e.fromSlot = m_slots.acquireAt(e.fromBox, pair.from, fromPoint, line);
        e.toSlot = m_slots.acquireAt(e.toBox, pair.to, toPoint, line);
        syncPorts(e);
    }

    // The line's slots step clear of the other slots on their sides.
    void keepClearOfOthers(EdgeRoute& e)
    {
        keepClearOfOtherSlots(m_slots, e.fromSlot);
        keepClearOfOtherSlots(m_slots, e.toSlot);
        syncPorts(e);
    }

    // A loop's slots on its box's left and right sides; every other line the side pair of chooseSidePair.
    void chooseSides(int line)
    {
        EdgeRoute& e = m_edges[line];
        if (isLoop(e)) {
            if (e.fromSlot >= 0)
                m_slots.setSide(e.fromSlot, SlotSide::Left);
            if (e.toSlot >= 0)
                m_slots.setSide(e.toSlot, SlotSide::Right);
            syncPorts(e);
            return;
        }
        const QRectF& a = m_boxes.rects[e.fromBox];
        const QRectF& b = m_boxes.rects[e.toBox];
        const SidePair pair = chooseSidePair(a, b, others(e.fromBox, e.toBox, routeSearchArea(a, b)),
                                             m_session.hitGrids(), &m_sideRoutes);
        placeSlots(line, pair);
    }

    void spreadSlots(int box)
    {
        spreadBoxSlots(m_slots, box, m_edges, m_boxes.rects,
                       [this, box](const QRectF& region) { return others(box, -1, region); });
        syncAllPorts();
    }

    // The router's route of a line between two boxes from its slots.
    Route routeOf(const EdgeRoute& e) const
    {
        const void* from = keyOf(e.fromBox);
        const void* to = keyOf(e.toBox);
        return routeAroundEntities(
            m_boxes.rects[e.fromBox], m_boxes.rects[e.toBox], e.fromPort, e.fromSide, e.toPort, e.toSide,
            [&](const QRectF& region) { return m_snapshot.obstacles(from, to, &region); },
            m_session.context(from, to));
    }

    // The lines of the loops of e's box with an index from e's less 2 * kMostCheckedLoops up to e's,
    // by index; e is not among them.
    QList<int> loopsJustInside(const EdgeRoute& e) const
    {
        if (!isLoop(e))
            return {};
        const std::vector<int>& loops = m_loopsOfBox[size_t(e.fromBox)];
        auto byIndex = [this](int line, int index) { return std::as_const(m_edges)[line].loopIndex < index; };
        const auto first = std::lower_bound(loops.begin(), loops.end(),
                                            std::max(0, e.loopIndex - 2 * kMostCheckedLoops), byIndex);
        const auto last = std::lower_bound(first, loops.end(), e.loopIndex, byIndex);
        QList<int> window;
        for (auto it = first; it != last; ++it) {
            if (&std::as_const(m_edges)[*it] != &e)
                window.append(*it);
        }
        return window;
    }

    // The loop round its box, after the box's earlier loops.
    Route loopRouteOf(const EdgeRoute& e) const
    {
        if (!hasSlots(e))
            return {};
        auto endsOf = [this](const EdgeRoute& loop) {
            LoopEnds ends;
            ends.placed = loop.fromSlot >= 0 && loop.toSlot >= 0;
            ends.fromPort = loop.fromPort;
            ends.fromSide = loop.fromSide;
            ends.toPort = loop.toPort;
            ends.toSide = loop.toSide;
            return ends;
        };
        // Only the loops just inside this one are kept off (see selfLoopRouteAfter).
        QList<LoopEnds> earlierEnds;
        for (int other : loopsJustInside(e))
            earlierEnds.append(endsOf(std::as_const(m_edges)[other]));
        const QRectF& box = m_boxes.rects[e.fromBox];
        const int from = e.fromBox;
        return selfLoopRouteAfterAsking(
            earlierEnds, endsOf(e), box, e.loopIndex,
            [this, from](const QRectF& region) { return others(from, from, region); });
    }

    // The route as the line keeps it: simplified, or, where that no longer ends on its slots at right
    // angles, the route of its slots. Fewer than two points change nothing.
    void apply(EdgeRoute& e, const Route& route) const
    {
        if (route.size() < 2)
            return;
        Route r = simplifyRoute(route);
        if (isSlottedLine(e)) {
            const bool fits = r.size() >= 2 && near(r.first(), e.fromPort) && near(r.last(), e.toPort) &&
                              isAxisParallelRoute(r);
            if (!fits)
                r = routeOf(e);
        }
        e.points = r;
    }

    // The line laid anew: a loop round its box, any other line by the router.
    void lay(EdgeRoute& e) const
    {
        if (isLoop(e)) {
            apply(e, loopRouteOf(e));
            return;
        }
        if (!hasSlots(e))
            return;
        const Route r = routeOf(e);
        if (r.size() < 2)
            return;
        // As a routed line shows it: simplified, ending on its slots at right angles.
        const Route simple = simplifyRoute(r);
        const bool fits = simple.size() >= 2 && near(simple.first(), e.fromPort) &&
                          near(simple.last(), e.toPort) && isAxisParallelRoute(simple);
        e.points = fits ? simple : routeOf(e);
    }

    void recompute(EdgeRoute& e) const
    {
        if (!isSlottedLine(e))
            return;
        apply(e, routeOf(e));
    }

    // Whether the route touches a box the line does not join.
    bool crossesOthers(const EdgeRoute& e) const
    {
        if (e.points.size() < 2 || !joins(e))
            return false;
        return countRectHits(e.points, others(e.fromBox, e.toBox, routeBounds(e.points, 2.0)), 0) > 0;
    }

    // The line weighs its route against the other side pairs (retrySidePair); gives whether its sides
    // changed.
    bool retrySides(int line)
    {
        EdgeRoute& e = m_edges[line];
        if (!isSlottedLine(e))
            return false;
        const QRectF& a = m_boxes.rects[e.fromBox];
        const QRectF& b = m_boxes.rects[e.toBox];
        // The current route is judged too, wherever it runs.
        const QRectF area = routeSearchArea(a, b) | routeBounds(e.points, 2.0);
        const SidePair current{m_slots.slot(e.fromSlot).side, m_slots.slot(e.toSlot).side};
        const SideRetry retry =
            retrySidePair(a, b, e.points, current, m_slots.anchor(e.fromSlot), m_slots.anchor(e.toSlot),
                          others(e.fromBox, e.toBox, area), m_session.hitGrids(), &m_sideRoutes);
        switch (retry.outcome) {
        case SideRetry::Outcome::Keep:
            return false;
        case SideRetry::Outcome::Reroute:
            apply(e, retry.route);
            return false;
        case SideRetry::Outcome::MoveSides:
            break;
        }
        placeSlots(line, retry.pair);
        keepClearOfOthers(e);
        return true;
    }

    // Whether the route touches a box other than its two, or its own two between its first and last
    // segment.
    bool touchesBoxes(const EdgeRoute& e) const
    {
        if (e.points.size() < 2 || !joins(e) || isLoop(e))
            return false;
        const QList<QRectF> ends{insetRect(m_boxes.rects[e.fromBox]), insetRect(m_boxes.rects[e.toBox])};
        return routeHitCount(e.points, others(e.fromBox, e.toBox, routeBounds(e.points, 2.0)), ends, 0) > 0;
    }

    // The line takes the first other side pair, by preference, whose route touches no box; where none has
    // one, its slots and route stay as they were. Gives whether it moved.
    bool moveToCleanSides(int line)
    {
        EdgeRoute& e = m_edges[line];
        if (!isSlottedLine(e))
            return false;
        const QRectF& a = m_boxes.rects[e.fromBox];
        const QRectF& b = m_boxes.rects[e.toBox];
        const QList<QRectF> ends{insetRect(a), insetRect(b)};
        auto clean = [&](const Route& r) {
            return r.size() >= 2 &&
                   routeHitCount(r, others(e.fromBox, e.toBox, routeBounds(r, 2.0)), ends, 0) == 0;
        };
        const SidePair current{m_slots.slot(e.fromSlot).side, m_slots.slot(e.toSlot).side};
        const QPointF fromAt = m_slots.slot(e.fromSlot).at;
        const QPointF toAt = m_slots.slot(e.toSlot).at;
        const Route before = e.points;
        for (const SidePair& pair : sidePairsByPreference(chooseFacingSides(a, b))) {
            if (pair == current)
                continue;
            // Where placeSlots puts the two slots.
            const QPointF fromPort = pointOnSide(a, pair.from, b.center(), kLeastSlotInset, kMostSlotInset);
            const QPointF toPort = pointOnSide(b, pair.to, a.center(), kLeastSlotInset, kMostSlotInset);
            const OrthogonalRouteSearch::Ends search{a, b, fromPort, toPort, pair.from, pair.to};
            if (OrthogonalRouteSearch::find(search,
                                            m_snapshot.indexedObstacles(keyOf(e.fromBox), keyOf(e.toBox)),
                                            m_session.searchScratch())
                    .isEmpty())
                continue;
            placeSlots(line, pair);
            const QPointF fromPlaced = m_slots.slot(e.fromSlot).at;
            const QPointF toPlaced = m_slots.slot(e.toSlot).at;
            keepClearOfOthers(e);
            recompute(e);
            if (clean(e.points))
                return true;
            // Off the other slots the route runs into a box: where the search found it, then.
            if (m_slots.slot(e.fromSlot).at != fromPlaced || m_slots.slot(e.toSlot).at != toPlaced) {
                m_slots.moveTo(e.fromSlot, fromPlaced);
                m_slots.moveTo(e.toSlot, toPlaced);
                syncPorts(e);
                recompute(e);
                if (clean(e.points))
                    return true;
            }
        }
        // Nothing clean: the slots and the route as they were.
        placeSlots(line, current);
        m_slots.moveTo(e.fromSlot, fromAt);
        m_slots.moveTo(e.toSlot, toAt);
        syncPorts(e);
        e.points = before;
        return false;
    }

    // How far the route runs on top of the lanes of other lines, its end segments included.
    static double onOtherLines(const Route& r, const OrthogonalRouteSearch::TakenLanes& lanes)
    {
        return lanes.runOnLanes(r, {}, kOnTopDistance, true);
    }

    // The inset boxes other than the line's two near its route and its boxes.
    QList<QRectF> othersNear(const EdgeRoute& e) const
    {
        const QRectF area = routeSearchArea(m_boxes.rects[e.fromBox], m_boxes.rects[e.toBox]) |
                            routeBounds(e.points, 2 * kDetourOffset);
        return others(e.fromBox, e.toBox, area);
    }

    // Whether the line runs on top of another line, or along a box it does not join, for longer than
    // reads apart.
    bool runsOnOthers(const EdgeRoute& e, const OrthogonalRouteSearch::TakenLanes& lanes) const
    {
        return isSlottedLine(e) && e.points.size() >= 2 &&
               (onOtherLines(e.points, lanes) > kLongestRunTogether ||
                lengthNearRects(e.points, othersNear(e)) > kLongestRunTogether);
    }

    // Whether the end segment at the to end (else the from end) runs on top of another line or along a box
    // it does not join for more than half what reads apart: a slide of its slot moves it.
    bool endRunsOnOthers(const EdgeRoute& e, const OrthogonalRouteSearch::TakenLanes& lanes, bool toEnd) const
    {
        if (e.points.size() < 2)
            return false;
        const int n = int(e.points.size());
        const Route end = toEnd ? Route{e.points[n - 2], e.points[n - 1]} : Route{e.points[0], e.points[1]};
        return onOtherLines(end, lanes) + lengthNearRects(end, othersNear(e)) > kLongestRunTogether / 2;
    }

    // The other lines between two boxes whose routes meet `area`.
    QList<int> linesNear(int line, const QRectF& area) const
    {
        QList<int> out;
        for (int i = 0; i < m_edges.size(); ++i) {
            const EdgeRoute& o = m_edges[i];
            if (i != line && joins(o) && o.points.size() >= 2 &&
                routeBounds(o.points, kOnTopDistance).intersects(area))
                out.append(i);
        }
        return out;
    }

    // How far two routes run within kOnTopDistance of each other, end segments included.
    static double lengthOnTop(const Route& a, const Route& b)
    {
        double total = 0.0;
        for (int i = 0; i + 1 < a.size(); ++i) {
            const bool horizontal = a[i].y() == a[i + 1].y();
            const double axis = horizontal ? a[i].y() : a[i].x();
            const double lo =
                horizontal ? std::min(a[i].x(), a[i + 1].x()) : std::min(a[i].y(), a[i + 1].y());
            const double hi =
                horizontal ? std::max(a[i].x(), a[i + 1].x()) : std::max(a[i].y(), a[i + 1].y());
            for (int k = 0; k + 1 < b.size(); ++k) {
                if ((b[k].y() == b[k + 1].y()) != horizontal)
                    continue;
                const double other = horizontal ? b[k].y() : b[k].x();
                if (!drawnOnTop(std::abs(other - axis)))
                    continue;
                const double from =
                    horizontal ? std::min(b[k].x(), b[k + 1].x()) : std::min(b[k].y(), b[k + 1].y());
                const double to =
                    horizontal ? std::max(b[k].x(), b[k + 1].x()) : std::max(b[k].y(), b[k + 1].y());
                total += std::max(0.0, std::min(hi, to) - std::max(lo, from));
            }
        }
        return total;
    }

    // The runs of a route that read as one with something else for longer than reads apart: other lines
    // it lies on top of, between another pair of boxes or its own, and boxes it runs along.
    struct Faults {
        int otherPairs = 0;
        int samePair = 0;
        int boxes = 0;
        int count() const { return otherPairs + samePair + boxes; }
    };
    Faults faultsOf(int line, const Route& r, const QList<int>& beside, const QList<QRectF>& obstacles) const
    {
        Faults f;
        const EdgeRoute& e = m_edges[line];
        // Round a hub every line is beside every other: most lie nowhere near this route, which their
        // bounds tell before their segments are compared.
        const QRectF reach = routeBounds(r, kOnTopDistance + 1.0);
        for (int i : beside) {
            const EdgeRoute& o = m_edges[i];
            if (!reach.intersects(routeBounds(o.points, 0.5)) ||
                lengthOnTop(r, o.points) <= kLongestFaultlessRun)
                continue;
            const bool same = (o.fromBox == e.fromBox && o.toBox == e.toBox) ||
                              (o.fromBox == e.toBox && o.toBox == e.fromBox);
            ++(same ? f.samePair : f.otherPairs);
        }
        for (const QRectF& box : obstacles) {
            if (lengthNearRects(r, {box}) > kLongestFaultlessRun)
                ++f.boxes;
        }
        return f;
    }

    // The places a slot has room for along its side for a slide: a line gap, two and three on either
    // side, short of the side's corners and of the other slots on it; none for a pinned slot.
    QList<OrthogonalRouteSearch::Shift> slidePlaces(int slot) const
    {
        QList<OrthogonalRouteSearch::Shift> places;
        if (m_pinned.contains(slot))
            return places;
        const RouteSlots::Slot& held = m_slots.slot(slot);
        const bool alongY = held.side == SlotSide::Left || held.side == SlotSide::Right;
        const QRectF rect = m_slots.frame(held.box).rect;
        const double lo = (alongY ? rect.top() : rect.left()) + kLeastSlotInset;
        const double hi = (alongY ? rect.bottom() : rect.right()) - kLeastSlotInset;
        const double at = alongY ? held.at.y() : held.at.x();
        // The other used slots of the side, sorted once: a hub's side holds thousands, and each place
        // looks only at those around it.
        std::vector<double> others;
        for (int other : m_slots.pool(held.box)) {
            const RouteSlots::Slot& o = m_slots.slot(other);
            if (other != slot && o.line >= 0 && o.side == held.side)
                others.push_back(alongY ? o.at.y() : o.at.x());
        }
        std::sort(others.begin(), others.end());
        auto offer = [&](double offset) {
            const double to = at + offset;
            if (offset == 0.0 || to < lo || to > hi)
                return;
            bool crowded = false;
            for (auto it = std::lower_bound(others.begin(), others.end(), to - 2 * kLeastSlotSpacing);
                 it != others.end() && *it <= to + 2 * kLeastSlotSpacing && !crowded; ++it)
                crowded = std::abs(*it - to) < kLeastSlotSpacing;
            const bool offered = std::any_of(places.begin(), places.end(), [&](const auto& place) {
                return std::abs(place.offset - offset) < 0.5;
            });
            if (!crowded && !offered)
                places.append({offset, std::abs(offset) * kSlideCost});
        };
        for (int step = 1; step <= kSlideSteps; ++step) {
            for (const double direction : {-1.0, 1.0})
                offer(direction * step * kLineGap);
        }
        // An end segment level with the side of a box beside it runs along that box, and a whole line gap
        // may be more than its side has room for: the places just clear of that box too.
        for (const double offset : offsetsClearOfBoxesBeside(slot))
            offer(offset);
        return places;
    }

    // The offsets that move the end segment leaving `slot` just clear of a box it runs along, within a
    // slide's reach.
    QList<double> offsetsClearOfBoxesBeside(int slot) const
    {
        QList<double> offsets;
        const RouteSlots::Slot& held = m_slots.slot(slot);
        if (held.line < 0 || held.line >= m_edges.size())
            return offsets;
        const EdgeRoute& e = m_edges[held.line];
        const int n = int(e.points.size());
        if (n < 2 || (slot != e.fromSlot && slot != e.toSlot))
            return offsets;
        const QPointF a = slot == e.fromSlot ? e.points[0] : e.points[n - 1];
        const QPointF b = slot == e.fromSlot ? e.points[1] : e.points[n - 2];
        const bool vertical = a.x() == b.x() && a.y() != b.y();
        if (!vertical && !(a.y() == b.y() && a.x() != b.x()))
            return offsets;
        // As the lanes pass steps off a box: a little more than the clearance, so that it counts as clear
        // however it rounds.
        constexpr double kClear = kBoxClearance + 0.5;
        const double axis = vertical ? a.x() : a.y();
        const double lo = vertical ? std::min(a.y(), b.y()) : std::min(a.x(), b.x());
        const double hi = vertical ? std::max(a.y(), b.y()) : std::max(a.x(), b.x());
        for (const QRectF& o : othersNear(e)) {
            if (lengthNearRects(Route{a, b}, {o}) <= kLongestRunTogether / 2)
                continue;
            const double from = vertical ? o.top() : o.left();
            const double to = vertical ? o.bottom() : o.right();
            if (to <= lo || from >= hi)
                continue;
            const double nearSide = vertical ? o.left() : o.top();
            const double farSide = vertical ? o.right() : o.bottom();
            for (const double clear : {nearSide - kClear, farSide + kClear}) {
                if (std::abs(clear - axis) <= kSlideSteps * kLineGap)
                    offsets.append(clear - axis);
            }
        }
        return offsets;
    }

    // The slot moved by `offset` along its side.
    void slideSlot(int slot, double offset)
    {
        if (offset == 0.0)
            return;
        const RouteSlots::Slot& held = m_slots.slot(slot);
        const bool alongY = held.side == SlotSide::Left || held.side == SlotSide::Right;
        m_slots.moveTo(slot, held.at + (alongY ? QPointF(0.0, offset) : QPointF(offset, 0.0)));
    }

    // Where the line runs on top of another line or along a box for longer than reads apart with an end
    // segment (two slots facing each other across a corridor at one height, a slot level with the side
    // of a box beside it), one of its slots may slide a line gap or more along its side, where the side
    // has room: one search weighs every place of the slot at once (the to slot's, then the from slot's),
    // and the line takes the cheapest route with its place when the new route touches no box, reads as
    // one with no more lines or boxes than before (by kind: other pairs' lines, its own pair's, boxes),
    // runs no closer beside other lines, and runs on other lines and along boxes less: by more than reads
    // apart, or by a run that no longer reads as one. Else, from that place, the router's route on the
    // same terms. `states` grows by the states the searches expanded; without `searches`, none run. Gives
    // whether it moved.
    bool slideOffOtherLines(int line, const OrthogonalRouteSearch::TakenLanes& lanes, long long& states,
                            bool endFirst = false, bool searches = true)
    {
        EdgeRoute& e = m_edges[line];
        if (!isSlottedLine(e))
            return false;
        syncPorts(e);
        const QList<QRectF> obstacles = othersNear(e);
        const double onWas = onOtherLines(e.points, lanes);
        const double nearWas = lengthNearRects(e.points, obstacles);
        if (onWas <= kLongestRunTogether && nearWas <= kLongestRunTogether)
            return false;
        // Nor closer beside other lines than two lines may be, for longer than before.
        const double closeWas = lanes.runOnLanes(e.points, {}, kLeastLineGap, true);
        const QList<QRectF> ends{insetRect(m_boxes.rects[e.fromBox]), insetRect(m_boxes.rects[e.toBox])};
        const Route before = e.points;
        // The lines and faults beside the route as it was, found when a new route is first weighed.
        QList<int> beside;
        const QRectF faultArea = routeBounds(before, kLineGap);
        std::optional<Faults> faultsWas;
        // Taken where no more runs of any kind read as one than before, and the runs are shorter: by more
        // than reads apart, or by a run that no longer reads as one.
        auto better = [&](const Route& r) {
            if (r.size() < 2 || !near(r.first(), e.fromPort) || !near(r.last(), e.toPort) ||
                !isAxisParallelRoute(r) ||
                routeHitCount(r, others(e.fromBox, e.toBox, routeBounds(r, 2.0)), ends, 0) > 0)
                return false;
            const double on = onOtherLines(r, lanes);
            const double near = lengthNearRects(r, obstacles);
            if (on + near >= onWas + nearWas || lanes.runOnLanes(r, {}, kLeastLineGap, true) > closeWas)
                return false;
            if (!faultsWas) {
                beside = linesNear(line, routeSearchArea(m_boxes.rects[e.fromBox], m_boxes.rects[e.toBox]) |
                                             routeBounds(before, 2 * kDetourOffset));
                faultsWas = faultsOf(line, before, beside, others(e.fromBox, e.toBox, faultArea));
            }
            const Faults faults =
                faultsOf(line, r, beside, others(e.fromBox, e.toBox, faultArea | routeBounds(r, kLineGap)));
            if (faults.otherPairs > faultsWas->otherPairs || faults.samePair > faultsWas->samePair ||
                faults.boxes > faultsWas->boxes)
                return false;
            return on + near < onWas + nearWas - kLongestRunTogether || faults.count() < faultsWas->count();
        };
        const QPointF fromWas = m_slots.slot(e.fromSlot).at;
        const QPointF toWas = m_slots.slot(e.toSlot).at;
        // With `endFirst`, first an end segment alone, moved with its slot to a place the slot has room
        // for, the rest of the route as it was: where two slots face each other across a gap at one
        // height, that parts the two ends and moves nothing else. Only an end segment that turns within a
        // stub and a detour of its box: a longer one is the line's run between the boxes, which the search
        // lays with the lanes around it in view; where no search follows, the end segment alone is all a
        // slide may mend, however long. Of the places that read better, the one whose route runs on others
        // least, then the nearest.
        std::optional<std::pair<int, double>> bestShift;
        Route bestRoute;
        double bestRun = 0.0;
        for (const bool toEnd : {true, false}) {
            if (!endFirst || (searches && endSegmentLength(before, toEnd) > kStubLength + kDetourOffset) ||
                !endRunsOnOthers(e, lanes, toEnd))
                continue;
            const int slot = toEnd ? e.toSlot : e.fromSlot;
            for (const OrthogonalRouteSearch::Shift& place : slidePlaces(slot)) {
                slideSlot(slot, place.offset);
                syncPorts(e);
                const Route shifted = withEndShifted(before, toEnd, place.offset);
                const double run = onOtherLines(shifted, lanes) + lengthNearRects(shifted, obstacles);
                if (!shifted.isEmpty() && better(shifted) &&
                    (!bestShift || run < bestRun - 0.5 ||
                     (run < bestRun + 0.5 && std::abs(place.offset) < std::abs(bestShift->second)))) {
                    bestShift = {slot, place.offset};
                    bestRoute = shifted;
                    bestRun = run;
                }
                m_slots.moveTo(e.fromSlot, fromWas);
                m_slots.moveTo(e.toSlot, toWas);
                syncPorts(e);
            }
        }
        if (bestShift) {
            slideSlot(bestShift->first, bestShift->second);
            syncPorts(e);
            e.points = simplifyRoute(bestRoute);
            return true;
        }
        if (!searches)
            return false;
        // The to slot first, then the from slot: one search each over every place the slot has room for.
        // The slot whose end segment runs on top of another line or along a box first, else the to slot.
        const bool fromFirst = endRunsOnOthers(e, lanes, false) && !endRunsOnOthers(e, lanes, true);
        for (const bool toEnd : {!fromFirst, fromFirst}) {
            const int slot = toEnd ? e.toSlot : e.fromSlot;
            OrthogonalRouteSearch::Ends search = SearchAgain::endsOf(e, m_boxes, lanes);
            (toEnd ? search.toShifts : search.fromShifts) = slidePlaces(slot);
            search.mostStates = kMostSlideStates;
            if ((toEnd ? search.toShifts : search.fromShifts).isEmpty())
                continue;
            const OrthogonalRouteSearch::Slid slid = OrthogonalRouteSearch::findSliding(
                search, m_snapshot.indexedObstacles(keyOf(e.fromBox), keyOf(e.toBox)),
                m_session.searchScratch());
            states += kSearchSetUp + m_session.searchScratch().lastExpansions();
            const double offset = toEnd ? slid.toOffset : slid.fromOffset;
            if (slid.route.isEmpty() || offset == 0.0)
                continue;
            slideSlot(slot, offset);
            syncPorts(e);
            const Route found = simplifyRoute(slid.route);
            if (better(found)) {
                e.points = found;
                return true;
            }
            // From there the router's own route, the candidates first, may read better.
            recompute(e);
            states += kSearchSetUp + m_session.searchScratch().lastExpansions();
            if (better(e.points))
                return true;
            m_slots.moveTo(e.fromSlot, fromWas);
            m_slots.moveTo(e.toSlot, toWas);
            syncPorts(e);
            e.points = before;
        }
        return false;
    }

    // A line still on top of a line between another pair of boxes after its slides, one slot at a time,
    // may have both ends hemmed in by the lines beside them (two slots facing across a gap, each stub
    // ending on another line's lane): both slots slide at once (slideEdgeSlots). Whether it runs on top of
    // one among `lanes`, which are paired (lines of one pair may share a lane); its ports follow its slots.
    bool onOtherPairsLine(EdgeRoute& e, const OrthogonalRouteSearch::TakenLanes& lanes) const
    {
        if (!isSlottedLine(e) || e.points.size() < 2)
            return false;
        syncPorts(e);
        return lanes.runOnLanes(e.points, SearchAgain::pairOf(e), kOnTopDistance, true) > kLongestRunTogether;
    }

    // The places both slots of the line may take in one search, each slot's own among them; false where
    // neither has room to slide.
    bool bothSlidePlaces(int line, OrthogonalRouteSearch::Ends& search) const
    {
        const EdgeRoute& e = m_edges[line];
        search.fromShifts = slidePlaces(e.fromSlot);
        search.toShifts = slidePlaces(e.toSlot);
        if (search.fromShifts.isEmpty() && search.toShifts.isEmpty())
            return false;
        search.fromShifts.prepend({0.0, 0.0});
        search.toShifts.prepend({0.0, 0.0});
        return true;
    }

    // Both slots of the line moved by the offsets along their sides, its ports with them; gives what puts
    // them back.
    std::function<void()> slideBoth(int line, double fromOffset, double toOffset)
    {
        EdgeRoute& e = m_edges[line];
        const QPointF fromWas = m_slots.slot(e.fromSlot).at;
        const QPointF toWas = m_slots.slot(e.toSlot).at;
        slideSlot(e.fromSlot, fromOffset);
        slideSlot(e.toSlot, toOffset);
        syncPorts(e);
        return [this, &e, fromWas, toWas] {
            m_slots.moveTo(e.fromSlot, fromWas);
            m_slots.moveTo(e.toSlot, toWas);
            syncPorts(e);
        };
    }

    // Whether the route found with both slots slid keeps clear of every other pair's line in `lanes` and of
    // the boxes, and detours little.
    bool clearsOtherPairs(int line, const Route& found, const OrthogonalRouteSearch::TakenLanes& lanes) const
    {
        const EdgeRoute& e = m_edges[line];
        const Route& before = e.points;
        if (!detoursLittle(found, before) ||
            lanes.runOnLanes(found, SearchAgain::pairOf(e), kOnTopDistance, true) > kLongestRunTogether)
            return false;
        const QList<QRectF> obstacles = others(e.fromBox, e.toBox, routeBounds(found, 2 * kDetourOffset));
        const QList<QRectF> ends{insetRect(m_boxes.rects[e.fromBox]), insetRect(m_boxes.rects[e.toBox])};
        return routeHitCount(found, obstacles, ends, 0) == 0 &&
               lengthNearRects(found, obstacles) <=
                   std::max(kLongestRunTogether, lengthNearRects(before, obstacles));
    }

    // Whether a route searched again detours little from the one it would replace: at most kMostExtraBends
    // bends more and kLongestClearingDetour longer.
    static bool detoursLittle(const Route& found, const Route& before)
    {
        return bendCount(found) <= bendCount(before) + kMostExtraBends &&
               routeLength(found) <= kLongestClearingDetour * routeLength(before) + 2 * kDetourOffset;
    }

    // How many boxes the route runs along for longer than reads apart, and how far along them in all.
    struct BoxRuns {
        int boxes = 0;
        double length = 0.0;
    };
    static BoxRuns boxRunsOf(const Route& r, const QList<QRectF>& obstacles)
    {
        BoxRuns runs;
        for (const QRectF& box : obstacles) {
            const double along = lengthNearRects(r, {box});
            if (along > kLongestFaultlessRun) {
                ++runs.boxes;
                runs.length += along;
            }
        }
        return runs;
    }

    // Whether the line runs along a box it does not join for longer than reads apart: it searches a route
    // of its own from its slots as they are, keeping off every other line's lanes (clearBoxRuns). The
    // passes before only moved its segments a lane or two, and a long segment whose lanes beside the box
    // are taken further along finds no such lane.
    bool runsAlongBoxes(const EdgeRoute& e) const
    {
        return isSlottedLine(e) && e.points.size() >= 2 && boxRunsOf(e.points, othersNear(e)).boxes > 0;
    }

    // Whether the route found for a line that runs along a box reads better: it runs along fewer boxes,
    // touches none, lies on top of no more lines (by kind), runs no closer beside other lines, and is not
    // much longer.
    bool clearsBoxes(int line, const Route& found, const OrthogonalRouteSearch::TakenLanes& lanes) const
    {
        const EdgeRoute& e = m_edges[line];
        const Route& before = e.points;
        if (!detoursLittle(found, before))
            return false;
        const QList<QRectF> ends{insetRect(m_boxes.rects[e.fromBox]), insetRect(m_boxes.rects[e.toBox])};
        if (routeHitCount(found, others(e.fromBox, e.toBox, routeBounds(found, 2.0)), ends, 0) > 0)
            return false;
        const QRectF area = routeBounds(before, 2 * kDetourOffset) | routeBounds(found, 2 * kDetourOffset);
        const QList<QRectF> obstacles = others(e.fromBox, e.toBox, area);
        const BoxRuns runsNow = boxRunsOf(found, obstacles);
        const BoxRuns runsWas = boxRunsOf(before, obstacles);
        if (runsNow.boxes >= runsWas.boxes || runsNow.length >= runsWas.length)
            return false;
        if (onOtherLines(found, lanes) > std::max(kLongestRunTogether, onOtherLines(before, lanes)) ||
            lanes.runOnLanes(found, {}, kLeastLineGap, true) >
                std::max(kLongestRunTogether, lanes.runOnLanes(before, {}, kLeastLineGap, true)))
            return false;
        const QList<int> beside =
            linesNear(line, routeSearchArea(m_boxes.rects[e.fromBox], m_boxes.rects[e.toBox]) | area);
        const Faults faultsWas = faultsOf(line, before, beside, {});
        const Faults faults = faultsOf(line, found, beside, {});
        return faults.otherPairs <= faultsWas.otherPairs && faults.samePair <= faultsWas.samePair;
    }

    // The boxes of some lines, each once, in the order first met, their slots spread.
    class Ends {
    public:
        void addEndsOf(const EdgeRoute& e)
        {
            for (int box : {e.fromBox, e.toBox}) {
                if (box >= 0 && !m_seen.contains(box)) {
                    m_seen.insert(box);
                    m_order.append(box);
                }
            }
        }
        bool contains(int box) const { return m_seen.contains(box); }
        bool isEmpty() const { return m_order.isEmpty(); }
        const QList<int>& order() const { return m_order; }

    private:
        QSet<int> m_seen;
        QList<int> m_order;
    };

    void spreadSlotsOf(const Ends& ends)
    {
        for (int box : ends.order())
            spreadSlots(box);
    }

    // Longer lines (distance of the two box centres) first, stably; lines of other roles after them.
    QList<int> longestFirst() const
    {
        QList<int> order;
        QList<double> length(m_edges.size(), -1.0);
        for (int i = 0; i < m_edges.size(); ++i) {
            if (!tidied(m_edges[i]))
                continue;
            order.append(i);
            const QPointF d =
                m_boxes.rects[m_edges[i].fromBox].center() - m_boxes.rects[m_edges[i].toBox].center();
            length[i] = std::hypot(d.x(), d.y());
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return length[a] > length[b]; });
        for (int i = 0; i < m_edges.size(); ++i) {
            if (!tidied(m_edges[i]))
                order.append(i);
        }
        return order;
    }

    // The lines in `order`, their slots following them.
    void reorder(const QList<int>& order)
    {
        QList<EdgeRoute> sorted;
        sorted.reserve(m_edges.size());
        QList<int> place(m_edges.size(), -1);
        for (int k = 0; k < order.size(); ++k) {
            sorted.append(m_edges[order[k]]);
            place[order[k]] = k;
        }
        m_edges = sorted;
        for (int i = 0; i < m_slots.slotCount(); ++i) {
            const int line = m_slots.slot(i).line;
            if (line >= 0)
                m_slots.setLine(i, place.value(line, -1));
        }
        gatherLoops();
    }

    // Slots that never slide.
    void pin(const QSet<int>& pinned) { m_pinned = pinned; }

private:
    // Every box's loops gathered once, so that a loop finds the ones just inside it without walking every
    // line of the diagram.
    void gatherLoops()
    {
        m_loopsOfBox.assign(m_boxes.rects.size(), {});
        for (int i = 0; i < m_edges.size(); ++i) {
            const EdgeRoute& e = std::as_const(m_edges)[i];
            if (isLoop(e) && e.loopIndex >= 0)
                m_loopsOfBox[size_t(e.fromBox)].push_back(i);
        }
        for (std::vector<int>& loops : m_loopsOfBox) {
            std::stable_sort(loops.begin(), loops.end(), [this](int x, int y) {
                return std::as_const(m_edges)[x].loopIndex < std::as_const(m_edges)[y].loopIndex;
            });
        }
    }

    QSet<int> m_pinned;
    QList<EdgeRoute>& m_edges;
    const RouteBoxes& m_boxes;
    RouteSlots& m_slots;
    const ObstacleSnapshot& m_snapshot;
    RoutingSession& m_session;
    // The side choices' routes: the retry weighs the pairs that the choice weighed, among the same boxes.
    SideRouteMemo m_sideRoutes;
    // Per box, the lines of its loops by loopIndex.
    std::vector<std::vector<int>> m_loopsOfBox;
};

// The lanes of every line, laid on the first call only.
class LanesWhenNeeded {
public:
    LanesWhenNeeded(const QList<EdgeRoute>& edges, RoutingSession& session)
        : m_edges(edges), m_session(session)
    {
    }
    OrthogonalRouteSearch::TakenLanes& operator()()
    {
        if (!m_laid) {
            m_laid.emplace(m_session);
            for (const EdgeRoute& other : m_edges)
                m_laid->lanes().set(&other, other.points);
        }
        return m_laid->lanes();
    }

private:
    const QList<EdgeRoute>& m_edges;
    RoutingSession& m_session;
    std::optional<RoutingSession::LaidLanes> m_laid;
};

} // namespace

void tidyEdgeRoutes(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                    const QList<int>& spreadOrder, RoutingSession& session,
                    const std::function<void()>& serve)
{
    const ObstacleSnapshot snapshot(ObstacleSnapshot::indexed(boxes.rects));
    const RoutingSession::SnapshotInUse inUse(session, snapshot);
    Tidy tidy(edges, boxes, board, snapshot, session);
    tidy.syncAllPorts();

    // Sides first, then the slots of every box spread along them.
    for (int i = 0; i < edges.size(); ++i) {
        if (tidy.tidied(edges[i]))
            tidy.chooseSides(i);
    }
    for (int box : spreadOrder)
        tidy.spreadSlots(box);

    // Longest first, so the long routes take the free channels before the short ones fill in.
    tidy.reorder(tidy.longestFirst());
    int laid = 0;
    for (int i = 0; i < edges.size(); ++i) {
        if (!tidy.tidied(edges[i]))
            continue;
        tidy.lay(edges[i]);
        if (++laid % kServedEvery == 0 && serve)
            serve();
    }

    // Lines running through other boxes try other sides.
    Tidy::Ends repaired;
    for (int i = 0; i < edges.size(); ++i) {
        if (tidy.tidied(edges[i]) && tidy.crossesOthers(edges[i])) {
            tidy.chooseSides(i);
            repaired.addEndsOf(edges[i]);
        }
    }
    if (!repaired.isEmpty()) {
        tidy.spreadSlotsOf(repaired);
        for (EdgeRoute& e : edges) {
            if (tidy.tidied(e) && (repaired.contains(e.fromBox) || repaired.contains(e.toBox)))
                tidy.lay(e);
        }
    }

    // Every line weighs its route against the other side pairs; then every route is laid again.
    Tidy::Ends retried;
    for (int i = 0; i < edges.size(); ++i) {
        if (tidy.tidied(edges[i]) && tidy.retrySides(i))
            retried.addEndsOf(edges[i]);
    }
    tidy.spreadSlotsOf(retried);
    for (EdgeRoute& e : edges) {
        if (tidy.tidied(e))
            tidy.recompute(e);
    }

    // Spreading the slots of the retried boxes and laying the routes again moved some clean routes back
    // into boxes. One more side search mends those; a line whose sides change keeps the slots placed for
    // it, so no other route moves.
    for (int i = 0; i < edges.size(); ++i) {
        if (tidy.tidied(edges[i]) && tidy.crossesOthers(edges[i]) && tidy.retrySides(i))
            tidy.recompute(edges[i]);
    }
}

void mendEdgeRoutes(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                    RoutingSession& session, bool slideSlots)
{
    // The lanes are owned by the lines' places in the list.
    edges.detach();
    const ObstacleSnapshot snapshot(ObstacleSnapshot::indexed(boxes.rects));
    const RoutingSession::SnapshotInUse inUse(session, snapshot);
    Tidy tidy(edges, boxes, board, snapshot, session);
    // The lanes of every line. A mended route keeps off them all, the lanes of lines between its own two
    // boxes too: it shares none.
    // Laid when first needed: without slides, only when a route needs mending.
    LanesWhenNeeded laid(edges, session);
    // Each slide is one search over every place of its two slots; the slides together expand at most
    // kSlideStatesPerLine states per line on average, so that however crowded a large diagram, they add a
    // bounded share to its layout.
    const long long slideBudget = slideSlots ? kSlideStatesPerLine * edges.size() : 0;
    long long slideStates = 0;
    for (EdgeRoute& e : edges) {
        if (!tidy.tidied(e))
            continue;
        const bool touches = tidy.touchesBoxes(e);
        const bool slides = slideStates < slideBudget;
        if (!touches && (!slideSlots || !tidy.runsOnOthers(e, laid())))
            continue;
        OrthogonalRouteSearch::TakenLanes& lanes = laid();
        const int line = int(&e - edges.data());
        lanes.set(&e, {});
        if (touches) {
            tidy.syncPorts(e);
            tidy.recompute(e);
            // No clean route from these slots: a slot faces a box too closely or sits in a pocket.
            if (tidy.touchesBoxes(e))
                tidy.moveToCleanSides(line);
        }
        // Once the searches' work has run out, a line on top of another still moves an end segment alone.
        if (slideSlots && !tidy.touchesBoxes(e) && tidy.runsOnOthers(e, lanes))
            tidy.slideOffOtherLines(line, lanes, slideStates, !slides, slides);
        lanes.set(&e, e.points);
    }
}

void slideEdgeSlots(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                    RoutingSession& session, const QSet<int>& pinned)
{
    if (!session.searchActive())
        return;
    // The lanes are owned by the lines' places in the list.
    edges.detach();
    const ObstacleSnapshot snapshot(ObstacleSnapshot::indexed(boxes.rects));
    const RoutingSession::SnapshotInUse inUse(session, snapshot);
    Tidy tidy(edges, boxes, board, snapshot, session);
    tidy.pin(pinned);
    // The lanes of every line, laid when a line first needs them: most loads have none to slide.
    LanesWhenNeeded laid(edges, session);
    const long long budget = kSlideStatesPerLine * edges.size();
    long long states = 0;
    for (EdgeRoute& e : edges) {
        if (!tidy.tidied(e) || !tidy.isSlottedLine(e) || tidy.touchesBoxes(e) ||
            !tidy.runsOnOthers(e, laid()))
            continue;
        OrthogonalRouteSearch::TakenLanes& lanes = laid();
        lanes.set(&e, {});
        // The load spread each box's slots without regard to the slots across a gap from them: an end
        // segment on top of one that faces it first moves alone. That needs no search, and every line
        // may try it after the searches' work has run out.
        tidy.slideOffOtherLines(int(&e - edges.data()), lanes, states, true, states < budget);
        lanes.set(&e, e.points);
    }
    // Then the lines still on top of another pair's line, longest run first, slide both slots at once,
    // clear of the others. The lanes are paired: lines of one pair may share a lane.
    OrthogonalRouteSearch::TakenLanes paired;
    for (const EdgeRoute& e : std::as_const(edges)) {
        if (tidy.joins(e))
            paired.set(&e, e.points, SearchAgain::pairOf(e));
    }
    SearchAgain::Terms terms;
    terms.order = SearchAgain::longestOnTop(
        edges, paired, [&](int i) { return tidy.joins(edges[i]) && !tidy.isLoop(edges[i]); }, true,
        kMostSlidLinesClear);
    terms.needs = [&](int i) {
        EdgeRoute& e = edges[i];
        return tidy.tidied(e) && !tidy.touchesBoxes(e) && tidy.onOtherPairsLine(e, paired);
    };
    terms.better = [&](int i, const Route& found) { return tidy.clearsOtherPairs(i, found, paired); };
    terms.lanes = [&]() -> OrthogonalRouteSearch::TakenLanes& { return paired; };
    terms.pairOf = SearchAgain::pairOf;
    // The count of lines bounds the step, each search within kMostClearingStates.
    terms.mostStates = std::numeric_limits<long long>::max();
    terms.mostStatesPerSearch = kMostClearingStates;
    terms.slidePlaces = [&](int i, OrthogonalRouteSearch::Ends& search) {
        return tidy.bothSlidePlaces(i, search);
    };
    terms.slide = [&](int i, double fromOffset, double toOffset) {
        return tidy.slideBoth(i, fromOffset, toOffset);
    };
    SearchAgain::run(edges, boxes, snapshot, session, terms);
}

void clearBoxRuns(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RouteSlots& board,
                  const ObstacleSnapshot& snapshot, RoutingSession& session)
{
    if (!session.searchActive())
        return;
    Tidy tidy(edges, boxes, board, snapshot, session);
    tidy.syncAllPorts();
    LanesWhenNeeded laid(edges, session);
    SearchAgain::Terms terms;
    terms.order.reserve(edges.size());
    for (int i = 0; i < edges.size(); ++i)
        terms.order.push_back(i);
    terms.needs = [&](int i) {
        const EdgeRoute& e = edges[i];
        if (!tidy.tidied(e) || !tidy.isSlottedLine(e) || e.points.size() < 2)
            return false;
        // Only the boxes within a line gap of the route count: most lines run along none.
        const QList<QRectF> beside = tidy.others(e.fromBox, e.toBox, routeBounds(e.points, kLineGap));
        return lengthNearRects(e.points, beside) > kLongestRunTogether && !tidy.touchesBoxes(e) &&
               tidy.runsAlongBoxes(e);
    };
    terms.better = [&](int i, const Route& found) { return tidy.clearsBoxes(i, found, laid()); };
    terms.lanes = [&]() -> OrthogonalRouteSearch::TakenLanes& { return laid(); };
    terms.pairOf = [](const EdgeRoute&) { return OrthogonalRouteSearch::TakenLanes::Pair(); };
    // Only the lines to route count: after a drag the list holds every line of the diagram, most kept.
    terms.mostStates =
        kLeastClearingStates +
        kClearingStatesPerLine * std::count_if(edges.cbegin(), edges.cend(),
                                               [&tidy](const EdgeRoute& e) { return tidy.tidied(e); });
    terms.setUpStates = kSearchSetUp;
    terms.mostStatesPerSearch = kMostClearingStates;
    SearchAgain::run(edges, boxes, snapshot, session, terms);
    // Last, as at the end of a load, the lines still on top of another pair's line search a way off it:
    // the passes before moved lines one by one, and one may have laid a line onto another's lane that its
    // search was never shown.
    SearchAgain::offOtherPairsLines(edges, boxes, snapshot, session, [&](int i) {
        return tidy.tidied(edges[i]) && tidy.isSlottedLine(edges[i]);
    });
}
