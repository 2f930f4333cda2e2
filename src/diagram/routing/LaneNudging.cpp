// Nudging of lines that still run on top of another pair's line onto free lanes beside it.
#include "diagram/routing/LaneNudging.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteGeometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Segments are filed by their axis in bands this wide.
constexpr double kBand = 32.0;
// The farthest a segment moves: two spreading reaches, so that a line on a crowded lane may still find the
// free one at the far side of the lines beside it.
constexpr double kReach = 2 * kSpreadReach;
// A query looks at no more filed segments than this: past it the lines there are too many to choose among
// and the segment stays where it is.
constexpr std::size_t kMostLooked = 256;
// The lanes one segment tries, nearest first, at each gap.
constexpr int kMostTried = 16;
// The lines that move together to make room for one: the segment itself and those in its way.
constexpr std::size_t kMostPushed = 6;
// Segments that share less of their range than this do not run side by side.
constexpr double kLeastOverlap = 0.5;
// Two end segments leaving one point share it for a stub's length, which counts as no run together.
constexpr double kSharedStub = kStubLength;
// The stepped lanes (LaneTerms::Stepped) lie whole line gaps from the segment, up to this many: the reach
// in which the callers gather obstacles.
constexpr int kMostLaneSteps = 6;

// Lanes in the order they are tried: nearest `axis` first, the lower of two as near.
void sortNearestFirst(std::vector<double>& lanes, double axis)
{
    std::sort(lanes.begin(), lanes.end(), [axis](double a, double b) {
        const double da = std::abs(a - axis);
        const double db = std::abs(b - axis);
        return da != db ? da < db : a < b;
    });
}

struct Segment {
    int route = 0;
    int index = 0; // joins points index and index + 1
    bool horizontal = false;
    double axis = 0.0;
    double from = 0.0;
    double to = 0.0;
    bool end = false; // the first or last segment of its route
    QPointF tip;      // for an end segment, its point at the slot
    bool filed = false;
};

class Nudger {
public:
    Nudger(QList<SpreadRoute>& routes, const SpreadObstacles& obstacles, bool endParts, LaneTerms terms)
        : m_routes(routes), m_obstacles(obstacles), m_endParts(endParts), m_terms(terms)
    {
        m_ids.resize(std::size_t(routes.size()));
        for (int r = 0; r < int(routes.size()); ++r) {
            const int n = int(routes[r].points.size());
            m_ids[std::size_t(r)].assign(std::size_t(std::max(n - 1, 0)), -1);
            for (int k = 0; k + 1 < n; ++k) {
                Segment s;
                s.route = r;
                s.index = k;
                if (!describe(s))
                    continue;
                const int id = int(m_segments.size());
                m_segments.push_back(s);
                m_ids[std::size_t(r)][std::size_t(k)] = id;
                file(id);
            }
        }
    }

    bool run()
    {
        // Longest run on top first: it has the most to gain from the free lane nearest to it.
        std::vector<std::pair<double, int>> onTop;
        for (int id = 0; id < int(m_segments.size()); ++id) {
            const Segment& s = m_segments[std::size_t(id)];
            if (!m_routes[s.route].movable || m_routes[s.route].points.size() < 4)
                continue;
            const double run = measure(id).onTop;
            if (run > kLongestRunTogether)
                onTop.emplace_back(-run, id);
        }
        std::sort(onTop.begin(), onTop.end());
        bool moved = false;
        for (const auto& [longest, id] : onTop) {
            if (measure(id).onTop <= kLongestRunTogether)
                continue;
            const Segment s = m_segments[std::size_t(id)];
            const int n = int(m_routes[s.route].points.size());
            const bool inner = s.index >= 1 && s.index <= n - 3;
            // A split tried and undone files the route anew: the segment's id as filed now, none once the
            // route's points changed in number.
            const qsizetype points = m_routes[s.route].points.size();
            const auto current = [&] {
                return m_routes[s.route].points.size() == points
                           ? m_ids[std::size_t(s.route)][std::size_t(s.index)]
                           : -1;
            };
            const auto stillOnTop = [&] {
                const int now = current();
                return now >= 0 && measure(now).onTop > kLongestRunTogether;
            };
            // A move that only shortened the run leaves the part still on top to step off by itself, or the
            // yielding lines under it to step aside.
            bool done = inner ? toFreeLane(id) : shortenEnd(id);
            if (!done || stillOnTop())
                done = (current() >= 0 && splitToFreeLane(current())) || done;
            if (!done || stillOnTop())
                done = (current() >= 0 && yieldTo(current())) || done;
            moved = done || moved;
        }
        return moved;
    }

private:
    struct Measure {
        double onTop = 0.0;
        double close = 0.0;
        // Of `close`, beside the lines of other pairs.
        double closeToOthers = 0.0;
        bool known = true;
    };

    static bool movesAtAll(const SpreadRoute& r) { return r.movable || r.yields; }

    static double axisOf(QPointF p, bool horizontal) { return horizontal ? p.y() : p.x(); }
    static double alongOf(QPointF p, bool horizontal) { return horizontal ? p.x() : p.y(); }

    // The segment's place from its route's points; false for a point, a slanted or a non-finite one.
    bool describe(Segment& s) const
    {
        const QList<QPointF>& points = m_routes[s.route].points;
        const QPointF p = points[s.index];
        const QPointF q = points[s.index + 1];
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(q.x()) || !std::isfinite(q.y()))
            return false;
        if (std::abs(p.y() - q.y()) < 0.5 && std::abs(p.x() - q.x()) >= 0.5)
            s.horizontal = true;
        else if (std::abs(p.x() - q.x()) < 0.5 && std::abs(p.y() - q.y()) >= 0.5)
            s.horizontal = false;
        else
            return false;
        s.axis = axisOf(p, s.horizontal);
        if (std::abs(s.axis) > 1.0e12)
            return false;
        s.from = std::min(alongOf(p, s.horizontal), alongOf(q, s.horizontal));
        s.to = std::max(alongOf(p, s.horizontal), alongOf(q, s.horizontal));
        const int n = int(points.size());
        s.end = s.index == 0 || s.index == n - 2;
        s.tip = s.index == 0 ? p : q;
        return true;
    }

    static long long bandOf(double axis) { return (long long)std::floor(axis / kBand); }
    static long long keyOf(bool horizontal, long long band) { return band * 2 + (horizontal ? 1 : 0); }

    void file(int id)
    {
        Segment& s = m_segments[std::size_t(id)];
        m_bands[keyOf(s.horizontal, bandOf(s.axis))].push_back(id);
        s.filed = true;
    }

    void unfile(int id)
    {
        Segment& s = m_segments[std::size_t(id)];
        if (!s.filed)
            return;
        std::vector<int>& list = m_bands[keyOf(s.horizontal, bandOf(s.axis))];
        const auto it = std::find(list.begin(), list.end(), id);
        if (it != list.end())
            list.erase(it);
        s.filed = false;
    }

    // The filed segments of one orientation whose axis may lie in lo .. hi; false past kMostLooked.
    bool query(bool horizontal, double lo, double hi, std::vector<int>& out) const
    {
        out.clear();
        const long long first = bandOf(lo);
        const long long last = bandOf(hi);
        if (last - first > 64)
            return false;
        for (long long b = first; b <= last; ++b) {
            const auto it = m_bands.find(keyOf(horizontal, b));
            if (it == m_bands.end())
                continue;
            if (out.size() + it->second.size() > kMostLooked)
                return false;
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
        return true;
    }

    bool samePair(const Segment& a, const Segment& b) const
    {
        const quint64 p = m_routes[a.route].pair;
        return p != 0 && p == m_routes[b.route].pair;
    }

    // The range two segments share along their axes (negative where they do not meet).
    static double rangeOverlap(const Segment& a, const Segment& b)
    {
        return std::min(a.to, b.to) - std::max(a.from, b.from);
    }

    // The range two segments of different routes share, less a stub's length where two end segments leave
    // one point.
    static double sharedRun(const Segment& a, const Segment& b)
    {
        double shared = rangeOverlap(a, b);
        if (a.end && b.end && QLineF(a.tip, b.tip).length() <= 0.5)
            shared -= kSharedStub;
        return shared;
    }

    // How far the segment runs on top of other pairs' lines, and close beside any other line.
    Measure measure(int id)
    {
        Measure m;
        const Segment& s = m_segments[std::size_t(id)];
        if (!s.filed)
            return m;
        if (!query(s.horizontal, s.axis - kLeastLineGap, s.axis + kLeastLineGap, m_found)) {
            m.known = false;
            return m;
        }
        for (int other : m_found) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route == s.route)
                continue;
            const double d = std::abs(o.axis - s.axis);
            const double shared = sharedRun(s, o);
            if (shared <= kLeastOverlap || d >= kLeastLineGap)
                continue;
            m.close += shared;
            if (samePair(s, o))
                continue;
            m.closeToOthers += shared;
            if (drawnOnTop(d))
                m.onTop += shared;
        }
        return m;
    }

    // Puts segment `index` of the route on `axis`, its neighbours following.
    void place(int route, int index, double axis)
    {
        QList<QPointF>& points = m_routes[route].points;
        const std::vector<int>& ids = m_ids[std::size_t(route)];
        const bool horizontal = m_segments[std::size_t(ids[std::size_t(index)])].horizontal;
        for (int k : {index, index + 1})
            (horizontal ? points[k].ry() : points[k].rx()) = axis;
        for (int k = index - 1; k <= index + 1; ++k) {
            const int id = ids[std::size_t(k)];
            if (id < 0)
                continue;
            unfile(id);
            if (describe(m_segments[std::size_t(id)]))
                file(id);
        }
    }

    // Whether inner segment `index` of the route may lie on `axis` as far as its own shape and the boxes
    // go: the segments across keep their direction and a stub `leastStub` (or what it had), and the three
    // segments touch no box and run along boxes no longer than now.
    bool shapeFits(int route, int index, double axis, double leastStub)
    {
        const SpreadRoute& r = m_routes[route];
        const QList<QPointF>& points = r.points;
        const int n = int(points.size());
        const std::vector<int>& ids = m_ids[std::size_t(route)];
        if (!movesAtAll(r) || index < 1 || index > n - 3 || ids[std::size_t(index)] < 0 ||
            ids[std::size_t(index - 1)] < 0 || ids[std::size_t(index + 1)] < 0)
            return false;
        const double was = m_segments[std::size_t(ids[std::size_t(index)])].axis;
        const bool horizontal = m_segments[std::size_t(ids[std::size_t(index)])].horizontal;
        for (const int end : {index - 1, index + 2}) {
            const double c = axisOf(points[end], horizontal);
            const double before = was - c;
            const double after = axis - c;
            const bool stub = end == 0 || end == n - 1;
            const double least = stub ? std::min(leastStub, std::abs(before)) : 1.0;
            if (before * after <= 0 || std::abs(after) < least - 1e-9)
                return false;
        }
        const QList<QPointF> piece = points.mid(index - 1, 4);
        QList<QPointF> moved = piece;
        for (int k : {1, 2})
            (horizontal ? moved[k].ry() : moved[k].rx()) = axis;
        const QRectF area = (routeBounds(piece, 0) | routeBounds(moved, 0))
                                .adjusted(-kLineGap - 2, -kLineGap - 2, kLineGap + 2, kLineGap + 2);
        const QList<QRectF> obstacles = m_obstacles(route, area);
        if (countRectHits(moved, obstacles, 0) > 0)
            return false;
        // Only inner segments keep off the route's own boxes: the stubs leave them.
        const int firstInner = index - 1 >= 1 ? 0 : 1;
        const int lastInner = index + 1 <= n - 3 ? 2 : 1;
        if (countSegmentRectHits(moved, firstInner, lastInner, r.endRects, 0) > 0)
            return false;
        return lengthNearRects(moved, obstacles) <= lengthNearRects(piece, obstacles) + 1e-6;
    }

    // Adds the filed segments a move of inner segment `index` of the route changes: it and the two across.
    void addChanged(int route, int index, std::vector<int>& ids) const
    {
        const std::vector<int>& of = m_ids[std::size_t(route)];
        for (int k = index - 1; k <= index + 1; ++k) {
            if (k >= 0 && k < int(of.size()) && of[std::size_t(k)] >= 0)
                ids.push_back(of[std::size_t(k)]);
        }
    }

    // Moves inner segments (route, index) to their axes, in order, where each fits (shapeFits) and the
    // segments they change run on top of other pairs' lines less than before and close beside other lines
    // no longer, and segment `clears` (where given) no longer runs on top of another pair's line; else
    // leaves every one where it was. A `stepped` move (toSteppedLane) lets the stubs shrink to kShortestStub
    // and adds crossings, but takes the changed segments off every other pair's line and runs them less
    // close beside other pairs' lines. A move onto a lane of the route's own pair (`ownLane`) may run close
    // beside the lines of that pair: they may share a lane. A move `offTop` (halfFreeLanes) takes the
    // changed segments off every other pair's line and, as a stepped one, may add crossings; it may run
    // closer beside the one line its lane was chosen against.
    bool tryMoves(const std::vector<std::pair<std::pair<int, int>, double>>& moves, int clears = -1,
                  bool stepped = false, bool ownLane = false, bool offTop = false)
    {
        std::vector<int> touched;
        for (const auto& [at, axis] : moves)
            addChanged(at.first, at.second, touched);
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        const Measure before = measureAll(touched);
        if (!before.known)
            return false;
        std::vector<double> was;
        bool fits = true;
        for (const auto& [at, axis] : moves) {
            const int id = m_ids[std::size_t(at.first)][std::size_t(at.second)];
            if (!shapeFits(at.first, at.second, axis, stepped ? kShortestStub : kStubLength)) {
                fits = false;
                break;
            }
            was.push_back(m_segments[std::size_t(id)].axis);
            place(at.first, at.second, axis);
        }
        const auto undo = [&] {
            for (std::size_t i = was.size(); i-- > 0;)
                place(moves[i].first.first, moves[i].first.second, was[i]);
        };
        if (fits) {
            const Measure after = measureAll(touched);
            // The crossings last: counting them costs the most, and most moves fail before.
            const bool apart = stepped ? after.onTop <= kLongestRunTogether &&
                                             after.closeToOthers < before.closeToOthers - 1e-6
                               : offTop  ? after.onTop <= kLongestRunTogether
                               : ownLane ? after.closeToOthers <= before.closeToOthers + 1e-6
                                         : after.close <= before.close + 1e-6;
            if (after.known && after.onTop < before.onTop - 1e-6 && apart &&
                (clears < 0 || measure(clears).onTop <= kLongestRunTogether)) {
                // A stepped move may cross the lines of its own corridor that it steps over: a line off
                // every other pair's line reads, one crossing more or not.
                if (stepped || offTop)
                    return true;
                const std::optional<int> crossingsAfter = crossingsOf(touched);
                undo();
                const std::optional<int> crossingsBefore = crossingsOf(touched);
                if (crossingsAfter && crossingsBefore && *crossingsAfter <= *crossingsBefore) {
                    for (const auto& [at, axis] : moves)
                        place(at.first, at.second, axis);
                    return true;
                }
                return false;
            }
        }
        undo();
        return false;
    }

    bool tryMove(int route, int index, double axis) { return tryMoves({{{route, index}, axis}}); }

    // The measures of the segments, summed.
    Measure measureAll(const std::vector<int>& ids)
    {
        Measure sum;
        for (int id : ids) {
            const Measure m = measure(id);
            sum.onTop += m.onTop;
            sum.close += m.close;
            sum.closeToOthers += m.closeToOthers;
            sum.known = sum.known && m.known;
        }
        return sum;
    }

    // How segment `s` leaves the range it shares with another at `at`, its low end or its high end: it
    // runs on along the axis (2), ends there on its slot (0), or turns to the side (+1, -1) of its axis.
    int leaves(const Segment& s, double at, bool high) const
    {
        if (high ? s.to > at + 0.5 : s.from < at - 0.5)
            return 2;
        const QList<QPointF>& points = m_routes[s.route].points;
        const bool firstThere =
            (alongOf(points[s.index], s.horizontal) > alongOf(points[s.index + 1], s.horizontal)) == high;
        const int next = firstThere ? s.index - 1 : s.index + 2;
        if (next < 0 || next >= int(points.size()))
            return 0;
        const double side = axisOf(points[next], s.horizontal) - s.axis;
        return std::abs(side) < 0.5 ? 2 : (side > 0 ? 1 : -1);
    }

    // The side on which `s` must lie of `o` at one end of their shared range (+1, -1), 0 where either will
    // do.
    static int orderAt(int s, int o)
    {
        if (s == 0 || o == 0 || (s == 2 && o == 2) || s == o)
            return 0;
        if (s == 2)
            return -o;
        return s;
    }

    // Whether two segments on top of one another hide a crossing: their lines leave the shared range on
    // opposite sides at its two ends, so that no lanes apart take them past each other without one.
    bool hidesCrossing(const Segment& s, const Segment& o) const
    {
        const double lo = std::max(s.from, o.from);
        const double hi = std::min(s.to, o.to);
        return orderAt(leaves(s, lo, false), leaves(o, lo, false)) *
                   orderAt(leaves(s, hi, true), leaves(o, hi, true)) <
               0;
    }

    // The lines of other routes the segments cross, those hidden in a run on top of one another too (a
    // move that parts them shows that crossing, which it does not add); none when too many lie across them
    // to count.
    std::optional<int> crossingsOf(const std::vector<int>& ids)
    {
        int crossings = 0;
        for (int id : ids) {
            const Segment& s = m_segments[std::size_t(id)];
            if (!s.filed)
                continue;
            if (!query(!s.horizontal, s.from, s.to, m_found))
                return std::nullopt;
            for (int other : m_found) {
                const Segment& o = m_segments[std::size_t(other)];
                crossings += o.route != s.route && o.axis > s.from && o.axis < s.to && s.axis > o.from &&
                             s.axis < o.to;
            }
            if (!query(s.horizontal, s.axis - kOnTopDistance, s.axis + kOnTopDistance, m_found))
                return std::nullopt;
            for (int other : m_found) {
                const Segment& o = m_segments[std::size_t(other)];
                crossings += o.route != s.route && drawnOnTop(std::abs(o.axis - s.axis)) &&
                             rangeOverlap(s, o) > kLeastOverlap && hidesCrossing(s, o);
            }
        }
        return crossings;
    }

    // No free lane beside segment `id`: it moves a gap past the lines on top of it in `direction` (+1, -1),
    // and the lines that way sharing its range move on a gap each as far as they are in the way, as long
    // as each can and no more than kMostPushed move. The order of the lines across the corridor stays.
    bool pushAside(int id, int direction, double gap)
    {
        const Segment s = m_segments[std::size_t(id)];
        auto overlaps = [](const Segment& a, const Segment& b) { return rangeOverlap(a, b) > kLeastOverlap; };
        if (!query(s.horizontal, s.axis - kOnTopDistance, s.axis + kOnTopDistance, m_near))
            return false;
        double start = s.axis;
        std::vector<int> planned{id};
        for (int other : m_near) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route != s.route && drawnOnTop(std::abs(o.axis - s.axis)) && overlaps(s, o)) {
                start = direction > 0 ? std::max(start, o.axis) : std::min(start, o.axis);
                planned.push_back(other); // left behind, not pushed
            }
        }
        std::vector<std::pair<std::pair<int, int>, double>> moves{
            {{s.route, s.index}, start + direction * gap}};
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const auto [at, target] = moves[i];
            const Segment x = m_segments[std::size_t(m_ids[std::size_t(at.first)][std::size_t(at.second)])];
            const double lo = std::min(x.axis, target) - gap;
            const double hi = std::max(x.axis, target) + gap;
            if (!query(x.horizontal, lo, hi, m_near))
                return false;
            // In the way: beyond where the lines on top began (for a line pushed, beyond where it lies),
            // short of a gap past the new axis; nearest first. A line it is pushed away from stays behind it.
            const double from = i == 0 ? start : x.axis;
            std::vector<std::pair<double, int>> inWay;
            for (int other : m_near) {
                const Segment& y = m_segments[std::size_t(other)];
                if (y.route == x.route || !overlaps(x, y) ||
                    std::find(planned.begin(), planned.end(), other) != planned.end())
                    continue;
                const double beyond = direction * (y.axis - from);
                const double shortOf = direction * (target + direction * gap - y.axis);
                if (beyond > 1e-9 && shortOf > 1e-9)
                    inWay.emplace_back(beyond, other);
            }
            std::sort(inWay.begin(), inWay.end());
            // Only the lines on the nearest lane move a gap past this one: a line on a lane beyond them that
            // shares their range is in their way and moves a gap past them in turn, so that no two lanes
            // come together.
            std::vector<int> pushed;
            for (const auto& [beyond, other] : inWay) {
                const Segment& y = m_segments[std::size_t(other)];
                const bool behind = std::any_of(pushed.begin(), pushed.end(), [&](int p) {
                    const Segment& z = m_segments[std::size_t(p)];
                    return !drawnOnTop(std::abs(z.axis - y.axis)) && overlaps(z, y);
                });
                if (behind)
                    continue;
                if (moves.size() >= kMostPushed)
                    return false;
                planned.push_back(other);
                pushed.push_back(other);
                moves.push_back({{y.route, y.index}, target + direction * gap});
            }
        }
        return tryMoves(moves);
    }

    // Files the route's segments anew after its points changed in number.
    void refile(int route)
    {
        std::vector<int>& ids = m_ids[std::size_t(route)];
        for (int id : ids) {
            if (id >= 0)
                unfile(id);
        }
        const int n = int(m_routes[route].points.size());
        ids.assign(std::size_t(std::max(n - 1, 0)), -1);
        for (int k = 0; k + 1 < n; ++k) {
            Segment s;
            s.route = route;
            s.index = k;
            if (!describe(s))
                continue;
            const int id = int(m_segments.size());
            m_segments.push_back(s);
            ids[std::size_t(k)] = id;
            file(id);
        }
    }

    // The filed segments of the route.
    std::vector<int> idsOf(int route) const
    {
        std::vector<int> ids;
        for (int id : m_ids[std::size_t(route)]) {
            if (id >= 0)
                ids.push_back(id);
        }
        return ids;
    }

    // No lane is free beside the whole of segment `id`, but the other pairs' lines on top of it lie along
    // one end of it: that end's part moves onto a lane free beside it, a step a line gap before the run
    // joining it to the rest, which stays. An end segment moves only its part away from the slot, and
    // keeps a stub's length (kStubLength) on its slot's axis: two lines that leave their slots apart but
    // come together further on part there. Taken on the terms of tryMoves, for the whole route.
    bool splitToFreeLane(int id)
    {
        const Segment s = m_segments[std::size_t(id)];
        const int route = s.route;
        const int n = int(m_routes[route].points.size());
        if (!movesAtAll(m_routes[route]) || n < 4 || (s.end && !m_endParts) ||
            !query(s.horizontal, s.axis - kOnTopDistance, s.axis + kOnTopDistance, m_near))
            return false;
        double lo = s.to;
        double hi = s.from;
        for (int other : m_near) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route == route || !drawnOnTop(std::abs(o.axis - s.axis)) || samePair(s, o) ||
                sharedRun(s, o) <= kLeastOverlap)
                continue;
            lo = std::min(lo, std::max(s.from, o.from));
            hi = std::max(hi, std::min(s.to, o.to));
        }
        const bool atHigh = hi >= s.to - 0.5;
        if (hi <= lo || atHigh == (lo <= s.from + 0.5))
            return false;
        // An end segment's slot stays: only the part at its other end may move.
        const double tip = alongOf(s.tip, s.horizontal);
        if (s.end && atHigh == (tip >= s.to - 0.5))
            return false;
        // The step a gap or two before the run, where it lies on no other line.
        for (const double before : {kLineGap, 2 * kLineGap}) {
            const double split = atHigh ? lo - before : hi + before;
            if (split - s.from < kLineGap || s.to - split < kLineGap ||
                (s.end && std::abs(split - tip) < kStubLength - 1e-9))
                continue;
            if (splitAt(id, split, atHigh))
                return true;
        }
        return false;
    }

    // splitToFreeLane with the step at `split`, the part past it towards the high end (`atHigh`) or the
    // low end moving.
    bool splitAt(int id, double split, bool atHigh)
    {
        const Segment s = m_segments[std::size_t(id)];
        const int route = s.route;
        const QList<QPointF> was = m_routes[route].points;
        const int n = int(was.size());
        const double partFrom = atHigh ? split : s.from;
        const double partTo = atHigh ? s.to : split;
        // The point of the segment at the moving end, and the far point of the segment across it there.
        const bool firstMoves =
            (alongOf(was[s.index], s.horizontal) > alongOf(was[s.index + 1], s.horizontal)) == atHigh;
        const int moving = firstMoves ? s.index : s.index + 1;
        const int beyond = firstMoves ? s.index - 1 : s.index + 2;
        if (beyond < 0 || beyond >= n ||
            !query(s.horizontal, s.axis - kReach - kLineGap, s.axis + kReach + kLineGap, m_near))
            return false;
        std::vector<double> axes;
        for (int other : m_near) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route != route && std::min(o.to, partTo) - std::max(o.from, partFrom) > kLeastOverlap)
                axes.push_back(o.axis);
        }
        std::vector<double> lanes;
        for (const double gap : {kLineGap, kLeastLineGap}) {
            std::vector<double> atGap;
            for (double a : axes) {
                for (double c : {a - gap, a + gap}) {
                    const bool free = std::all_of(axes.begin(), axes.end(),
                                                  [&](double b) { return std::abs(c - b) >= gap - 1e-9; });
                    if (free && std::abs(c - s.axis) <= kReach && !drawnOnTop(std::abs(c - s.axis)))
                        atGap.push_back(c);
                }
            }
            sortNearestFirst(atGap, s.axis);
            lanes.insert(lanes.end(), atGap.begin(), atGap.end());
        }
        const std::vector<int> idsBefore = idsOf(route);
        const Measure before = measureAll(idsBefore);
        const std::optional<int> crossingsBefore = crossingsOf(idsBefore);
        if (!before.known || !crossingsBefore)
            return false;
        const SpreadRoute& r = m_routes[route];
        // The points the move changes, with their neighbours: before, and after the step's two points.
        const int first = std::max(0, s.index - 1);
        const QList<QPointF> piece = was.mid(first, std::min(n, s.index + 3) - first);
        int tried = 0;
        for (const double c : lanes) {
            if (++tried > kMostTried)
                break;
            // The segment across at the moving end keeps its direction, and a stub the room for its end.
            const double across = axisOf(was[beyond], s.horizontal);
            const double lengthBefore = s.axis - across;
            const double lengthAfter = c - across;
            const bool stub = beyond == 0 || beyond == n - 1;
            const double least = stub ? std::min(kStubLength, std::abs(lengthBefore)) : 1.0;
            if (lengthBefore * lengthAfter <= 0 || std::abs(lengthAfter) < least - 1e-9)
                continue;
            QList<QPointF> points = was;
            (s.horizontal ? points[moving].ry() : points[moving].rx()) = c;
            const QPointF stays = s.horizontal ? QPointF(split, s.axis) : QPointF(s.axis, split);
            const QPointF steps = s.horizontal ? QPointF(split, c) : QPointF(c, split);
            points.insert(s.index + 1, firstMoves ? stays : steps);
            points.insert(s.index + 1, firstMoves ? steps : stays);
            const int count = int(points.size());
            const QList<QPointF> moved = points.mid(first, std::min(count, s.index + 5) - first);
            const QRectF area = (routeBounds(piece, 0) | routeBounds(moved, 0))
                                    .adjusted(-kLineGap - 2, -kLineGap - 2, kLineGap + 2, kLineGap + 2);
            const QList<QRectF> obstacles = m_obstacles(route, area);
            // Only inner segments keep off the route's own boxes: the stubs leave them.
            const int firstInner = first >= 1 ? 0 : 1;
            const int lastInner = count - 3 - first;
            if (countRectHits(moved, obstacles, 0) > 0 ||
                countSegmentRectHits(moved, firstInner, lastInner, r.endRects, 0) > 0 ||
                lengthNearRects(moved, obstacles) > lengthNearRects(piece, obstacles) + 1e-6)
                continue;
            m_routes[route].points = points;
            refile(route);
            const std::vector<int> idsAfter = idsOf(route);
            const Measure after = measureAll(idsAfter);
            // An end segment's moved part is an inner segment now: it runs close beside no other line, as
            // the end segment's run beside a line may have read apart at its slot.
            const int part = m_ids[std::size_t(route)][std::size_t(firstMoves ? s.index : s.index + 2)];
            if (s.end && (part < 0 || measure(part).close > kLongestRunTogether)) {
                m_routes[route].points = was;
                refile(route);
                continue;
            }
            if (after.known && after.onTop < before.onTop - 1e-6 && after.close <= before.close + 1e-6) {
                const std::optional<int> crossingsAfter = crossingsOf(idsAfter);
                if (crossingsAfter && *crossingsAfter <= *crossingsBefore)
                    return true;
            }
            m_routes[route].points = was;
            refile(route);
        }
        return false;
    }

    // Moves inner segment `id` to the nearest free lane within reach.
    bool toFreeLane(int id)
    {
        const Segment s = m_segments[std::size_t(id)];
        if (!query(s.horizontal, s.axis - kReach - kLineGap, s.axis + kReach + kLineGap, m_near))
            return false;
        std::vector<double> axes;
        // Lines of its own pair on top of it may share its lane: where it cannot leave them, they move with
        // it, their lanes no longer in the way.
        std::vector<std::pair<std::pair<int, int>, double>> bundle{{{s.route, s.index}, s.axis}};
        for (int other : m_near) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route == s.route || rangeOverlap(o, s) <= kLeastOverlap)
                continue;
            const int n = int(m_routes[o.route].points.size());
            if (samePair(s, o) && drawnOnTop(std::abs(o.axis - s.axis)) && movesAtAll(m_routes[o.route]) &&
                o.index >= 1 && o.index <= n - 3 && bundle.size() < kMostPushed)
                bundle.push_back({{o.route, o.index}, o.axis});
            else
                axes.push_back(o.axis);
        }
        for (const double gap : {kLineGap, kLeastLineGap}) {
            std::vector<double> lanes;
            for (double a : axes) {
                for (double c : {a - gap, a + gap}) {
                    if (std::abs(c - s.axis) > kReach)
                        continue;
                    const bool free = std::all_of(axes.begin(), axes.end(),
                                                  [&](double b) { return std::abs(c - b) >= gap - 1e-9; });
                    if (free)
                        lanes.push_back(c);
                }
            }
            sortNearestFirst(lanes, s.axis);
            lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
            int tried = 0;
            for (double c : lanes) {
                if (++tried > kMostTried)
                    break;
                if (tryMove(s.route, s.index, c))
                    return true;
                if (bundle.size() > 1) {
                    for (auto& [at, axis] : bundle)
                        axis = c;
                    if (tryMoves(bundle))
                        return true;
                }
            }
        }
        for (const double gap : {kLineGap, kMiddleLineGap, kLeastLineGap}) {
            for (const int direction : {1, -1}) {
                if (pushAside(id, direction, gap))
                    return true;
            }
        }
        return m_terms == LaneTerms::Stepped && toSteppedLane(id);
    }

    // The second tier, where no lane is free of every line beside it: the nearest axis a whole number of
    // line gaps away on which the segment runs on top of no other pair's line (tryMoves, stepped). A
    // crowded corridor whose lanes are all taken somewhere along the segment may still hold one clear of
    // the lines that share its range. Then such an axis past the lines of its corridor where only the
    // segments across it stay on top of lines they ran on top of already (crossedOver). Last, a lane a
    // least line gap off one line beside it (halfFreeLanes).
    bool toSteppedLane(int id)
    {
        const Segment s = m_segments[std::size_t(id)];
        for (int step = 1; step <= kMostLaneSteps; ++step) {
            for (const double c : {s.axis + step * kLineGap, s.axis - step * kLineGap}) {
                if (tryMoves({{{s.route, s.index}, c}}, -1, true))
                    return true;
            }
        }
        for (int step = 1; step <= kMostLaneSteps; ++step) {
            for (const double c : {s.axis + step * kLineGap, s.axis - step * kLineGap}) {
                if (crossedOver(s.route, s.index, c))
                    return true;
            }
        }
        // The whole gaps fall wherever the segment happens to lie: one that lands close beside a line of a
        // gap wide enough for a lane clear of both its lines takes the middle of that gap instead.
        for (int step = 1; step <= kMostLaneSteps; ++step) {
            for (const double c : {s.axis + step * kLineGap, s.axis - step * kLineGap}) {
                const std::optional<double> middle = middleOfGap(s, c);
                if (middle && tryMoves({{{s.route, s.index}, *middle}}, -1, true))
                    return true;
            }
        }
        // Last, where no lane clears both neighbours, one a least line gap off one of them.
        for (const double c : halfFreeLanes(s)) {
            if (tryMoves({{{s.route, s.index}, c}}, -1, false, false, true))
                return true;
        }
        return false;
    }

    // The lanes within reach a least line gap off a line sharing range with segment `s`, on top of no line
    // there and closer than a least line gap to one line at most: in a corridor too full for a lane a least
    // gap from both neighbours, a segment on top of another line still reads apart beside one of them.
    // Nearest first, at most kMostTried.
    std::vector<double> halfFreeLanes(const Segment& s)
    {
        std::vector<double> lanes;
        if (!query(s.horizontal, s.axis - kReach - kLeastLineGap, s.axis + kReach + kLeastLineGap, m_near))
            return lanes;
        std::vector<std::pair<double, int>> beside;
        for (int other : m_near) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route != s.route && rangeOverlap(o, s) > kLeastOverlap)
                beside.emplace_back(o.axis, o.route);
        }
        for (const auto& [axis, route] : beside) {
            for (const double c : {axis - kLeastLineGap, axis + kLeastLineGap}) {
                if (std::abs(c - s.axis) > kReach || drawnOnTop(std::abs(c - s.axis)))
                    continue;
                bool clear = true;
                int closeTo = -1;
                for (const auto& [b, r] : beside) {
                    const double d = std::abs(c - b);
                    if (d >= kLeastLineGap - 1e-9)
                        continue;
                    if (drawnOnTop(d) || (closeTo >= 0 && closeTo != r)) {
                        clear = false;
                        break;
                    }
                    closeTo = r;
                }
                if (clear)
                    lanes.push_back(c);
            }
        }
        sortNearestFirst(lanes, s.axis);
        lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
        if (lanes.size() > std::size_t(kMostTried))
            lanes.resize(std::size_t(kMostTried));
        return lanes;
    }

    // The middle of the gap around `axis` between the nearest lines on either side that share range with
    // segment `s`, where `axis` lies closer than kLeastLineGap to one of them and the gap holds a lane
    // kLeastLineGap from both; none else.
    std::optional<double> middleOfGap(const Segment& s, double axis)
    {
        if (!query(s.horizontal, axis - kSpreadReach, axis + kSpreadReach, m_found))
            return std::nullopt;
        double below = -std::numeric_limits<double>::infinity();
        double above = std::numeric_limits<double>::infinity();
        for (int other : m_found) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route == s.route || rangeOverlap(o, s) <= kLeastOverlap)
                continue;
            if (o.axis <= axis)
                below = std::max(below, o.axis);
            else
                above = std::min(above, o.axis);
        }
        if (!std::isfinite(below) || !std::isfinite(above) || above - below < 2 * kLeastLineGap ||
            std::min(axis - below, above - axis) >= kLeastLineGap)
            return std::nullopt;
        return (below + above) / 2;
    }

    // The run of the segments on top of each other pair's line, by that line's route.
    std::unordered_map<int, double> onTopByRoute(const std::vector<int>& ids)
    {
        std::unordered_map<int, double> runs;
        for (int id : ids) {
            const Segment& s = m_segments[std::size_t(id)];
            if (!s.filed || !query(s.horizontal, s.axis - kOnTopDistance, s.axis + kOnTopDistance, m_found))
                continue;
            for (int other : m_found) {
                const Segment& o = m_segments[std::size_t(other)];
                const double shared = sharedRun(s, o);
                if (o.route != s.route && !samePair(s, o) && drawnOnTop(std::abs(o.axis - s.axis)) &&
                    shared > kLeastOverlap)
                    runs[o.route] += shared;
            }
        }
        return runs;
    }

    // Whether another route's segment on the segment's lane meets it end to end: the two read as one line.
    bool metEndToEnd(int id)
    {
        const Segment& s = m_segments[std::size_t(id)];
        if (!query(s.horizontal, s.axis - kOnTopDistance, s.axis + kOnTopDistance, m_found))
            return true;
        return std::any_of(m_found.begin(), m_found.end(), [&](int other) {
            const Segment& o = m_segments[std::size_t(other)];
            const double shared = rangeOverlap(s, o);
            return o.route != s.route && drawnOnTop(std::abs(o.axis - s.axis)) && shared > -kLeastOverlap &&
                   shared <= kLeastOverlap;
        });
    }

    // Inner segment `index` of the route steps onto `axis` past the lines beside it, where the corridor's
    // lanes are all taken up to the far side of a crowd it cannot be pushed through: the segment then runs
    // on top of no other pair's line, the three segments it changes run on top of other pairs' lines less
    // than before and close beside them no longer, and each segment across keeps on top only of lines it
    // ran on top of already, no longer than kLongestRunTogether where it ran so no longer before; no line
    // meets it end to end on its new lane. The move may cross the lines it steps over and touches no box
    // (shapeFits, a stub keeping kShortestStub).
    bool crossedOver(int route, int index, double axis)
    {
        const int id = m_ids[std::size_t(route)][std::size_t(index)];
        if (id < 0)
            return false;
        std::vector<int> touched;
        addChanged(route, index, touched);
        const Measure before = measureAll(touched);
        if (!before.known || before.onTop <= kLongestRunTogether)
            return false;
        const std::unordered_map<int, double> runsBefore = onTopByRoute(touched);
        const double was = m_segments[std::size_t(id)].axis;
        if (!shapeFits(route, index, axis, kShortestStub))
            return false;
        place(route, index, axis);
        const Measure after = measureAll(touched);
        bool better = after.known && after.onTop < before.onTop - 1e-6 &&
                      after.closeToOthers <= before.closeToOthers + 1e-6 &&
                      measure(id).onTop <= kLongestRunTogether && !metEndToEnd(id);
        if (better) {
            for (const auto& [other, run] : onTopByRoute(touched)) {
                const auto it = runsBefore.find(other);
                const double ran = it == runsBefore.end() ? 0.0 : it->second;
                if (run > ran + 1e-6 &&
                    (ran <= 0.0 || (run > kLongestRunTogether && ran <= kLongestRunTogether))) {
                    better = false;
                    break;
                }
            }
        }
        if (!better)
            place(route, index, was);
        return better;
    }

    // Segment `id` found no way off the lines on top of it: the yielding lines among them step aside
    // instead, the one that shares most with it first, each by the same moves a movable line makes.
    bool yieldTo(int id)
    {
        const Segment s = m_segments[std::size_t(id)];
        if (!query(s.horizontal, s.axis - kOnTopDistance, s.axis + kOnTopDistance, m_near))
            return false;
        std::vector<std::pair<double, int>> yielding;
        for (int other : m_near) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route == s.route || !m_routes[o.route].yields || !drawnOnTop(std::abs(o.axis - s.axis)) ||
                samePair(s, o) || m_routes[o.route].points.size() < 4)
                continue;
            const double shared = sharedRun(s, o);
            if (shared > kLeastOverlap)
                yielding.emplace_back(-shared, other);
        }
        std::sort(yielding.begin(), yielding.end());
        bool moved = false;
        int tried = 0;
        for (const auto& [shared, other] : yielding) {
            if (++tried > kMostTried || measure(id).onTop <= kLongestRunTogether)
                break;
            const Segment& o = m_segments[std::size_t(other)];
            const int n = int(m_routes[o.route].points.size());
            moved = (o.index >= 1 && o.index <= n - 3 ? toFreeLane(other) : shortenEnd(other)) ||
                    splitToFreeLane(other) || moved;
        }
        return moved;
    }

    // An end segment keeps its slot: the inner segment across its far end moves nearer the slot, so that
    // the end segment leaves the lines on top of it sooner.
    bool shortenEnd(int id)
    {
        const Segment s = m_segments[std::size_t(id)];
        const QList<QPointF>& points = m_routes[s.route].points;
        const int n = int(points.size());
        const int across = s.index == 0 ? 1 : n - 3;
        if (across < 1 || across > n - 3)
            return false;
        const QPointF corner = s.index == 0 ? points[1] : points[n - 2];
        const double tip = alongOf(s.tip, s.horizontal);
        const double length = std::abs(alongOf(corner, s.horizontal) - tip);
        const double direction = alongOf(corner, s.horizontal) > tip ? 1.0 : -1.0;
        // The lengths that end it before the other lines on top of it begin, or that leave two lines of
        // one slot no longer together than a stub and a short run.
        std::vector<double> lengths{kStubLength, kSharedStub + kLongestRunTogether - 1.0};
        if (query(s.horizontal, s.axis - kOnTopDistance, s.axis + kOnTopDistance, m_near)) {
            for (int other : m_near) {
                const Segment& o = m_segments[std::size_t(other)];
                if (o.route == s.route || !drawnOnTop(std::abs(o.axis - s.axis)) || samePair(s, o) ||
                    sharedRun(s, o) <= kLeastOverlap)
                    continue;
                const double start = direction > 0 ? o.from - tip : tip - o.to;
                lengths.push_back(start - kLineGap);
                lengths.push_back(start + kLongestRunTogether - 1.0);
            }
        }
        std::sort(lengths.begin(), lengths.end(), std::greater<double>());
        lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
        // A length that takes the end segment off every other line first; else one that shortens its run.
        // Where no lane of its own takes it off, the segment across may join a line of its own pair on that
        // one's lane: the two may run as one.
        for (const int clears : {id, -1}) {
            int tried = 0;
            for (double l : lengths) {
                if (l >= length - 0.5 || l < std::min(kStubLength, length) - 1e-9)
                    continue;
                if (++tried > kMostTried)
                    break;
                if (tryMoves({{{s.route, across}, tip + direction * l}}, clears))
                    return true;
            }
            if (clears < 0)
                break;
            for (const double l : ownPairLengths(id, across, tip, direction, length)) {
                if (tryMoves({{{s.route, across}, tip + direction * l}}, id, false, true))
                    return true;
            }
        }
        return false;
    }

    // The lengths of end segment `id`, shorter than `length`, at which inner segment `across` would lie on
    // the lane of a line of its own pair beside it: nearest where it turns now first, at most kMostTried.
    std::vector<double> ownPairLengths(int id, int across, double tip, double direction, double length)
    {
        std::vector<double> lengths;
        const Segment s = m_segments[std::size_t(id)];
        const int acrossId = m_ids[std::size_t(s.route)][std::size_t(across)];
        if (acrossId < 0 || m_routes[s.route].pair == 0)
            return lengths;
        const Segment a = m_segments[std::size_t(acrossId)];
        const double lo = std::min(tip, tip + direction * length);
        const double hi = std::max(tip, tip + direction * length);
        if (!query(a.horizontal, lo, hi, m_near))
            return lengths;
        for (int other : m_near) {
            const Segment& o = m_segments[std::size_t(other)];
            const double l = (o.axis - tip) * direction;
            if (o.route == s.route || !samePair(a, o) || l < kStubLength - 1e-9 || l >= length - 0.5 ||
                rangeOverlap(o, a) <= kLeastOverlap)
                continue;
            lengths.push_back(l);
        }
        std::sort(lengths.begin(), lengths.end(), std::greater<double>());
        lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
        if (lengths.size() > std::size_t(kMostTried))
            lengths.resize(std::size_t(kMostTried));
        return lengths;
    }

    QList<SpreadRoute>& m_routes;
    const SpreadObstacles& m_obstacles;
    const bool m_endParts;
    const LaneTerms m_terms;
    std::vector<Segment> m_segments;
    // Per route: segment index to record (-1: not filed).
    std::vector<std::vector<int>> m_ids;
    std::unordered_map<long long, std::vector<int>> m_bands;
    std::vector<int> m_found;
    std::vector<int> m_near;
};

} // namespace

bool nudgeOntoFreeLanes(QList<SpreadRoute>& routes, const SpreadObstacles& obstacles, bool endParts,
                        LaneTerms terms)
{
    bool any = false;
    for (const SpreadRoute& r : std::as_const(routes))
        any = any || (r.movable && r.points.size() >= 4);
    if (!any)
        return false;
    Nudger nudger(routes, obstacles, endParts, terms);
    const bool moved = nudger.run();
    // A stepped move may free a lane for a line looked at before it, or put a line it stepped over on
    // top of another: those take one more look.
    if (moved && terms == LaneTerms::Stepped)
        nudger.run();
    return moved;
}
