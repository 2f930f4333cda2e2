// The routes already laid, as the route search sees them.
#include "diagram/routing/OrthogonalRouteSearch.h"

#include "diagram/routing/RouteGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Segments are filed by their axis in bands this wide: a query asks for the one or two bands it spans.
constexpr double kBand = 64.0;
// A segment may run along taken lanes this far (where lines meet at a box) and stay where it is.
constexpr double kTolerated = 16.0;
// The lanes beside a taken one lie this far off it, the gap the layout spreads lines to; a moved segment
// tries up to three of them on either side.
constexpr double kOffset = kLineGap;
constexpr int kOffsets = 3;
// A segment along a box moves at most this far to leave it: a corridor or two, within the reach the
// callers gather obstacles in.
constexpr double kFarthestOffBoxes = 6 * kOffset;
// A lane question looks at no more filed segments than this: past it the lanes there are too crowded to
// choose among, and the route stays as it is (many lines between two tables would otherwise make every
// route cost the number of those laid before it).
constexpr std::size_t kMostLooked = 512;
// A region's lanes for the search: past this many filed segments the rest are not looked at (the search
// then treats their lanes as free, as it did before it knew of lanes, and the lanes pass moves it off
// them afterwards). Marking each costs the search as much as a box; a region of a crowded diagram holds
// thousands, which would double the cost of a layout's mending.
constexpr std::size_t kMostLookedInRegion = kMostLooked / 4;
// A segment on top of other lines tries at most this many places for either corner: each costs a few lane
// questions, and a corridor crowded with lines ending at many places would otherwise cost one per line.
constexpr int kMostCorners = 4;

// Whether the segment from a to b runs along an axis (a point or a slant does not), and which.
bool runsAlongAxis(QPointF a, QPointF b, bool& horizontal)
{
    horizontal = a.y() == b.y() && a.x() != b.x();
    return horizontal || (a.x() == b.x() && a.y() != b.y());
}

// Whether the segment from `end` to a point moved from `was` to `moved` keeps its direction and a length
// (a stub its own, up to kShortestStub).
bool keepsDirection(double moved, double was, double end, bool stub)
{
    const double least = stub ? std::min(kShortestStub, std::abs(was - end)) : 1.0;
    return (moved - end) * (was - end) > 0 && std::abs(moved - end) >= least;
}

// Whether the three segments around the moved segment k (k - 1 to k + 1) still run along an axis.
bool rightAngled(const QList<QPointF>& route, qsizetype k)
{
    return isAxisParallelRoute({route[k - 1], route[k], route[k + 1], route[k + 2]});
}

// The route with its segment k moved onto the line `to` across its axis (its two ends with it).
QList<QPointF> withSegmentAt(QList<QPointF> route, qsizetype k, bool horizontal, double to)
{
    for (const qsizetype m : {k, k + 1}) {
        if (horizontal)
            route[m].setY(to);
        else
            route[m].setX(to);
    }
    return route;
}

// The test of the spans that moves change one after the other, for a route between two boxes among
// `obstacles` (already inset): a moved span touches no obstacle, an inner segment neither of `endRects`,
// and the route as moved so far runs no farther along the obstacles than the route it started from. Only
// the moved segments are measured. A span it passes is taken: it stands for the route as moved so far.
class ClearSpans {
public:
    ClearSpans(const QList<QPointF>& route, const QList<QRectF>& obstacles, const QList<QRectF>& endRects,
               const RectGrid* grid)
        : m_obstacles(obstacles), m_endRects(endRects), m_grid(grid), m_n(int(route.size())),
          m_near(lengthNearRects(route, obstacles)), m_kept(route), m_nearKept(m_near)
    {
    }

    bool operator()(const QList<QPointF>& r, int first, int last)
    {
        if (countSegmentRectHits(r, first, last, m_obstacles, 0, m_grid) != 0 ||
            countSegmentRectHits(r, std::max(first, 1), std::min(last, m_n - 3), m_endRects, 0) != 0)
            return false;
        const double nearMoved = m_nearKept - nearSpan(m_kept, first, last) + nearSpan(r, first, last);
        // The sums differ from a whole count by rounding only.
        if (nearMoved > m_near + 1e-6)
            return false;
        m_kept = r;
        m_nearKept = nearMoved;
        return true;
    }

private:
    // The length along boxes of segments first to last.
    double nearSpan(const QList<QPointF>& r, int first, int last) const
    {
        first = std::max(first, 0);
        last = std::min(last, int(r.size()) - 2);
        if (last < first)
            return 0.0;
        return lengthNearRects(RoutePoints::of(r.constData() + first, last - first + 2), m_obstacles);
    }

    const QList<QRectF>& m_obstacles;
    const QList<QRectF>& m_endRects;
    const RectGrid* m_grid;
    int m_n;
    double m_near;
    QList<QPointF> m_kept;
    double m_nearKept;
};

} // namespace

OrthogonalRouteSearch::TakenLanes::TakenLanes() = default;

OrthogonalRouteSearch::TakenLanes::~TakenLanes() = default;

long long OrthogonalRouteSearch::TakenLanes::band(double axis)
{
    return (long long)std::floor(axis / kBand);
}

void OrthogonalRouteSearch::TakenLanes::remove(const void* owner)
{
    const auto it = m_owned.find(owner);
    if (it == m_owned.end())
        return;
    for (const auto& [orientation, index] : it.value())
        m_segments[orientation][std::size_t(index)].owner = nullptr;
    m_owned.erase(it);
}

void OrthogonalRouteSearch::TakenLanes::set(const void* owner, const QList<QPointF>& route, Pair pair)
{
    remove(owner);
    std::vector<std::pair<int, int>> owned;
    for (qsizetype k = 0; k + 1 < route.size(); ++k) {
        const QPointF a = route[k];
        const QPointF b = route[k + 1];
        bool horizontal = false;
        if (!runsAlongAxis(a, b, horizontal))
            continue;
        const double axis = horizontal ? a.y() : a.x();
        const double p = horizontal ? a.x() : a.y();
        const double q = horizontal ? b.x() : b.y();
        if (!std::isfinite(axis) || !std::isfinite(p) || !std::isfinite(q) || std::abs(axis) > 1.0e12)
            continue;
        const int orientation = horizontal ? 1 : 0;
        std::vector<Filed>& segments = m_segments[orientation];
        const int index = int(segments.size());
        segments.push_back({{axis, std::min(p, q), std::max(p, q)}, owner, pair});
        m_bands[orientation][band(axis)].push_back(index);
        owned.emplace_back(orientation, index);
    }
    if (!owned.empty())
        m_owned.insert(owner, std::move(owned));
}

double OrthogonalRouteSearch::TakenLanes::runOnLanes(const QList<QPointF>& route, const Pair& pair,
                                                     double near, bool endsToo) const
{
    return runOf(route, pair, near, endsToo, false);
}

double OrthogonalRouteSearch::TakenLanes::runStrictlyOnLanes(const QList<QPointF>& route, const Pair& pair,
                                                             double near, bool endsToo) const
{
    return runOf(route, pair, near, endsToo, true);
}

double OrthogonalRouteSearch::TakenLanes::runOf(const QList<QPointF>& route, const Pair& pair, double near,
                                                bool endsToo, bool strictly) const
{
    double run = 0.0;
    const qsizetype skip = endsToo ? 0 : 1;
    for (qsizetype k = skip; k + 1 + skip < route.size(); ++k) {
        const QPointF a = route[k];
        const QPointF b = route[k + 1];
        if ((a.y() == b.y()) == (a.x() == b.x()))
            continue;
        run += std::max(0.0, runAlong(a, b, pair, near, strictly));
    }
    return run;
}

QList<QRectF> OrthogonalRouteSearch::TakenLanes::lanesIn(const QRectF& region, const Pair& pair,
                                                         bool many) const
{
    const std::size_t most = many ? kMostLooked : kMostLookedInRegion;
    QList<QRectF> out;
    if (!std::isfinite(region.left()) || !std::isfinite(region.top()) || !std::isfinite(region.right()) ||
        !std::isfinite(region.bottom()))
        return out;
    std::size_t looked = 0;
    for (int orientation : {0, 1}) {
        const bool horizontal = orientation == 1;
        const double lo = horizontal ? region.top() : region.left();
        const double hi = horizontal ? region.bottom() : region.right();
        const double along0 = horizontal ? region.left() : region.top();
        const double along1 = horizontal ? region.right() : region.bottom();
        if (band(hi) - band(lo) > (long long)kMostLooked)
            continue;
        for (long long k = band(lo), last = band(hi); k <= last; ++k) {
            const auto it = m_bands[orientation].constFind(k);
            if (it == m_bands[orientation].cend())
                continue;
            for (int index : it.value()) {
                if (++looked > most)
                    return out;
                const Filed& f = m_segments[orientation][std::size_t(index)];
                const Segment& g = f.segment;
                if (!f.owner || f.pair == pair || g.axis < lo || g.axis > hi || g.to < along0 ||
                    g.from > along1)
                    continue;
                out << (horizontal ? QRectF(QPointF(g.from, g.axis), QPointF(g.to, g.axis))
                                   : QRectF(QPointF(g.axis, g.from), QPointF(g.axis, g.to)));
            }
        }
    }
    return out;
}

template <typename Visit>
bool OrthogonalRouteSearch::TakenLanes::visitAlong(QPointF a, QPointF b, const Pair& pair, double near,
                                                   bool strictly, Visit&& visit) const
{
    const bool horizontal = a.y() == b.y();
    const double axis = horizontal ? a.y() : a.x();
    const double from = horizontal ? std::min(a.x(), b.x()) : std::min(a.y(), b.y());
    const double to = horizontal ? std::max(a.x(), b.x()) : std::max(a.y(), b.y());
    if (!std::isfinite(axis) || std::abs(axis) > 1.0e12)
        return true;
    const int orientation = horizontal ? 1 : 0;
    const std::vector<Filed>& segments = m_segments[orientation];
    std::size_t looked = 0;
    for (long long k = band(axis - near), last = band(axis + near); k <= last; ++k) {
        const auto it = m_bands[orientation].constFind(k);
        if (it == m_bands[orientation].cend())
            continue;
        looked += it.value().size();
        if (looked > kMostLooked)
            return false;
        for (int index : it.value()) {
            const Filed& f = segments[std::size_t(index)];
            const double lo = std::max(from, f.segment.from);
            const double hi = std::min(to, f.segment.to);
            const double apart = std::abs(f.segment.axis - axis);
            if (f.owner && (apart < near || (!strictly && drawnOnTop(apart))) && !(f.pair == pair) && hi > lo)
                visit(lo, hi);
        }
    }
    return true;
}

double OrthogonalRouteSearch::TakenLanes::runAlong(QPointF a, QPointF b, const Pair& pair, double near,
                                                   bool strictly) const
{
    double run = 0.0;
    if (!visitAlong(a, b, pair, near, strictly, [&run](double lo, double hi) { run += hi - lo; }))
        return -1.0;
    return run;
}

bool OrthogonalRouteSearch::TakenLanes::rangesAlong(QPointF a, QPointF b, const Pair& pair, double near,
                                                    std::vector<std::pair<double, double>>& ranges) const
{
    return visitAlong(a, b, pair, near, false,
                      [&ranges](double lo, double hi) { ranges.emplace_back(lo, hi); });
}

QList<QPointF> OrthogonalRouteSearch::TakenLanes::apart(QList<QPointF> route, const SpanClean& clean,
                                                        Pair pair) const
{
    // A route that is not right-angled everywhere is left as it is: no move would make it so.
    if (!isAxisParallelRoute(route))
        return route;
    const qsizetype n = route.size();
    for (qsizetype k = 1; k + 2 < n; ++k) {
        const double run = runAlong(route[k], route[k + 1], pair);
        if (run < 0.0 || run <= kTolerated)
            continue;
        const bool horizontal = route[k].y() == route[k + 1].y();
        auto axisOf = [horizontal](QPointF p) { return horizontal ? p.y() : p.x(); };
        const double axis = axisOf(route[k]);
        auto keeps = [axis](double moved, double end, bool stub) {
            return keepsDirection(moved, axis, end, stub);
        };
        const double before = axisOf(route[k - 1]);
        const double after = axisOf(route[k + 2]);
        bool moved = false;
        for (int step = 1; step <= kOffsets && !moved; ++step) {
            for (const double to : {axis + step * kOffset, axis - step * kOffset}) {
                if (!keeps(to, before, k == 1) || !keeps(to, after, k + 2 == n - 1))
                    continue;
                const QList<QPointF> candidate = withSegmentAt(route, k, horizontal, to);
                const double there = runAlong(candidate[k], candidate[k + 1], pair);
                // `clean` last: a span it passes is taken (apartClearOf counts on it).
                if (there >= 0.0 && there < run && rightAngled(candidate, k) &&
                    clean(candidate, int(k) - 1, int(k) + 1)) {
                    route = candidate;
                    moved = true;
                    break;
                }
            }
        }
    }
    return route;
}

QList<QPointF> OrthogonalRouteSearch::TakenLanes::apartClearOf(const QList<QPointF>& route,
                                                               const QList<QRectF>& obstacles,
                                                               const QList<QRectF>& endRects, Pair pair,
                                                               const RectGrid* grid) const
{
    // apart() takes a move exactly when its span is clean.
    ClearSpans clean(route, obstacles, endRects, grid);
    return apart(route, std::ref(clean), pair);
}

QList<QPointF> OrthogonalRouteSearch::TakenLanes::cornersOffClearOf(const QList<QPointF>& route,
                                                                    const QList<QRectF>& obstacles,
                                                                    const QList<QRectF>& endRects, Pair pair,
                                                                    const RectGrid* grid) const
{
    if (!isAxisParallelRoute(route))
        return route;
    ClearSpans clean(route, obstacles, endRects, grid);
    QList<QPointF> out = route;
    const qsizetype n = out.size();
    std::vector<std::pair<double, double>> ranges;
    std::vector<double> places;
    for (qsizetype k = 1; k + 2 < n; ++k) {
        const QPointF a = out[k];
        const QPointF b = out[k + 1];
        bool horizontal = false;
        if (!runsAlongAxis(a, b, horizontal))
            continue;
        // One walk over the near lanes gives both the run on top and where it lies.
        ranges.clear();
        if (!rangesAlong(a, b, pair, kOnTopDistance, ranges))
            continue;
        double runOnTop = 0.0;
        for (const auto& [lo, hi] : ranges)
            runOnTop += hi - lo;
        if (runOnTop <= kLongestRunTogether)
            continue;
        auto along = [horizontal](QPointF p) { return horizontal ? p.x() : p.y(); };
        const double from = along(a);
        const double to = along(b);
        const double s = to > from ? 1.0 : -1.0;
        // The run along other pairs' lanes of segments first to last, at `near`; -1 where too crowded.
        auto runOf = [&](const QList<QPointF>& r, qsizetype first, qsizetype last, double near) {
            double run = 0.0;
            for (qsizetype m = std::max<qsizetype>(first, 0); m <= std::min(last, n - 2); ++m) {
                const double part = runAlong(r[m], r[m + 1], pair, near);
                if (part < 0.0)
                    return -1.0;
                run += part;
            }
            return run;
        };
        struct Move {
            QList<QPointF> route;
            qsizetype first;
            double run;
        };
        std::vector<Move> moves;
        // The corner at b moves back to a line gap before where another line begins beside it (the
        // segment after it must be inner), or the corner at a on to a line gap after where one ends (the
        // segment before it must be inner): the places that cut off most first, a few of them.
        for (const bool atEnd : {true, false}) {
            const qsizetype corner = atEnd ? k + 1 : k;
            if (atEnd ? k + 4 > n : k < 2)
                continue;
            const double was = along(out[corner]);
            const double fixed = atEnd ? from : to;
            const qsizetype farEnd = atEnd ? k + 3 : k - 2;
            const double farAlong = along(out[farEnd]);
            const bool farStub = farEnd == 0 || farEnd == n - 1;
            places.clear();
            for (const auto& [lo, hi] : ranges) {
                const double meets = s > 0 ? lo : hi;
                const double leaves = s > 0 ? hi : lo;
                const double moved = atEnd ? meets - s * kOffset : leaves + s * kOffset;
                if (keepsDirection(moved, was, fixed, false) && keepsDirection(moved, was, farAlong, farStub))
                    places.push_back(moved);
            }
            // Nearest the fixed end first: the corner that leaves the shortest run along the others.
            std::sort(places.begin(), places.end(),
                      [&](double x, double y) { return std::abs(x - fixed) < std::abs(y - fixed); });
            places.erase(std::unique(places.begin(), places.end()), places.end());
            if (places.size() > std::size_t(kMostCorners))
                places.resize(std::size_t(kMostCorners));
            for (const double moved : places) {
                QList<QPointF> candidate = out;
                for (const qsizetype m : {corner, atEnd ? corner + 1 : corner - 1}) {
                    if (horizontal)
                        candidate[m].setX(moved);
                    else
                        candidate[m].setY(moved);
                }
                const qsizetype first = atEnd ? k : k - 2;
                if (!isAxisParallelRoute(
                        {candidate[first], candidate[first + 1], candidate[first + 2], candidate[first + 3]}))
                    continue;
                const double nearWas = runOf(out, first, first + 2, kLeastLineGap);
                const double onTopWas = runOf(out, first, first + 2, kOnTopDistance);
                const double near = runOf(candidate, first, first + 2, kLeastLineGap);
                const double onTop = runOf(candidate, first, first + 2, kOnTopDistance);
                if (near < 0.0 || nearWas < 0.0 || near >= nearWas || onTop >= onTopWas)
                    continue;
                moves.push_back({std::move(candidate), first, near});
            }
        }
        std::stable_sort(moves.begin(), moves.end(),
                         [](const Move& x, const Move& y) { return x.run < y.run; });
        for (const Move& move : moves) {
            // `clean` last: a span it passes is taken.
            if (clean(move.route, int(move.first), int(move.first) + 2)) {
                out = move.route;
                break;
            }
        }
    }
    return out;
}

std::vector<double> OrthogonalRouteSearch::TakenLanes::laneAxesNear(bool horizontal, double axis,
                                                                    double reach, double from, double to,
                                                                    const Pair& pair) const
{
    std::vector<double> axes;
    const std::vector<Filed>& segments = m_segments[horizontal ? 1 : 0];
    std::size_t looked = 0;
    for (long long k = band(axis - reach), last = band(axis + reach); k <= last; ++k) {
        const auto it = m_bands[horizontal ? 1 : 0].constFind(k);
        if (it == m_bands[horizontal ? 1 : 0].cend())
            continue;
        looked += it.value().size();
        if (looked > kMostLooked)
            return {};
        for (int index : it.value()) {
            const Filed& f = segments[std::size_t(index)];
            if (f.owner && !(f.pair == pair) && std::abs(f.segment.axis - axis) <= reach &&
                std::min(to, f.segment.to) - std::max(from, f.segment.from) > 0.0)
                axes.push_back(f.segment.axis);
        }
    }
    std::sort(axes.begin(), axes.end());
    axes.erase(std::unique(axes.begin(), axes.end()), axes.end());
    return axes;
}

QList<QPointF> OrthogonalRouteSearch::TakenLanes::offBoxes(QList<QPointF> route,
                                                           const QList<QRectF>& obstacles,
                                                           const QList<QRectF>& endRects, Pair pair,
                                                           const RectGrid* grid) const
{
    if (obstacles.isEmpty() || !isAxisParallelRoute(route))
        return route;
    const int n = int(route.size());
    auto nearSpan = [&](const QList<QPointF>& r, int first, int last) {
        first = std::max(first, 0);
        last = std::min(last, n - 2);
        if (last < first)
            return 0.0;
        return lengthNearRects(RoutePoints::of(r.constData() + first, last - first + 2), obstacles);
    };
    // A moved axis keeps a little more than the clearance, so that it counts as clear however it rounds.
    constexpr double kClear = kBoxClearance + 0.5;
    for (int k = 1; k + 2 < n; ++k) {
        const QPointF a = route[k];
        const QPointF b = route[k + 1];
        bool horizontal = false;
        if (!runsAlongAxis(a, b, horizontal))
            continue;
        // An end segment along a box cannot move itself (its slot holds it): the segment after it moves
        // across instead, which cuts the end segment short of the box. It may come beside another line
        // for as long as two lines still read apart so. The two count together: a run that turns round
        // the box's corner reads as one run along it.
        const bool forEnd = nearSpan(route, k, k) <= kLongestRunTogether;
        if (forEnd && !(k == 1 && nearSpan(route, 0, 1) > kLongestRunTogether) &&
            !(k == n - 3 && nearSpan(route, n - 3, n - 2) > kLongestRunTogether))
            continue;
        auto axisOf = [horizontal](QPointF p) { return horizontal ? p.y() : p.x(); };
        const double axis = axisOf(a);
        const double lo = horizontal ? std::min(a.x(), b.x()) : std::min(a.y(), b.y());
        const double hi = horizontal ? std::max(a.x(), b.x()) : std::max(a.y(), b.y());
        // The axes the obstacles beside the segment's range rule out, each with its clearance.
        std::vector<std::pair<double, double>> blocked;
        for (const QRectF& o : obstacles) {
            const double from = horizontal ? o.left() : o.top();
            const double to = horizontal ? o.right() : o.bottom();
            if (to + kClear <= lo || from - kClear >= hi)
                continue;
            const double nearSide = horizontal ? o.top() : o.left();
            const double farSide = horizontal ? o.bottom() : o.right();
            blocked.emplace_back(nearSide - kClear, farSide + kClear);
        }
        // The nearest clear axis on either side: out of every interval that holds it, until none does.
        auto clearFrom = [&](double at, double direction) {
            for (bool moved = true; moved;) {
                moved = false;
                for (const auto& [low, high] : blocked) {
                    if (at > low && at < high) {
                        at = direction > 0 ? high : low;
                        moved = true;
                    }
                }
            }
            return at;
        };
        auto keeps = [axis](double moved, double end, bool stub) {
            return keepsDirection(moved, axis, end, stub);
        };
        const double before = axisOf(route[k - 1]);
        const double after = axisOf(route[k + 2]);
        const double nearWas = nearSpan(route, k - 1, k + 1);
        // How far the three segments a move changes run on other pairs' lanes, -1 where too crowded to
        // tell: the two beside the moved one grow or shrink and must not come to lie by another line.
        auto runOfSpan = [&](const QList<QPointF>& r, double near) {
            double run = 0.0;
            for (int m = k - 1; m <= k + 1; ++m) {
                const double along = runAlong(r[m], r[m + 1], pair, near);
                if (along < 0.0)
                    return -1.0;
                run += along;
            }
            return run;
        };
        const double runWas = std::max(forEnd ? kLongestRunTogether : 0.0, runOfSpan(route, kLeastLineGap));
        // The moved segment itself keeps the spreading's middle gap from lines it kept it from: a step off
        // a box that brings it half a unit nearer a line a line gap away still reads as two lines.
        const double gapWas =
            std::max(forEnd ? kLongestRunTogether : 0.0, runAlong(a, b, pair, kMiddleLineGap));
        const double onTopWas = std::max(0.0, runOfSpan(route, kOnTopDistance));
        std::vector<double> tries;
        for (const double direction : {1.0, -1.0}) {
            const double clear = clearFrom(axis, direction);
            // Where the clear axis is another pair's lane, the lanes beyond it within the same gap.
            for (int step = 0; step <= kOffsets; ++step) {
                const double to = clear + direction * step * kOffset;
                if (step == 0 || clearFrom(to, direction) == to)
                    tries.push_back(to);
            }
        }
        // Where lines of other pairs hem the segment in beside the box, the axes a line gap beside each of
        // them and halfway between two of them, where clear of the boxes: a free lane among them need not
        // lie a whole number of line gaps off the box.
        const std::vector<double> beside =
            laneAxesNear(horizontal, axis, kFarthestOffBoxes + kLineGap, lo, hi, pair);
        auto clearAt = [&](double to) {
            return std::none_of(blocked.begin(), blocked.end(), [to](const auto& interval) {
                return to > interval.first && to < interval.second;
            });
        };
        for (std::size_t i = 0; i < beside.size(); ++i) {
            for (const double to : {beside[i] - kLineGap, beside[i] + kLineGap}) {
                if (clearAt(to))
                    tries.push_back(to);
            }
            if (i + 1 < beside.size() && beside[i + 1] - beside[i] >= 2 * kMiddleLineGap &&
                clearAt((beside[i] + beside[i + 1]) / 2))
                tries.push_back((beside[i] + beside[i + 1]) / 2);
        }
        std::stable_sort(tries.begin(), tries.end(),
                         [axis](double x, double y) { return std::abs(x - axis) < std::abs(y - axis); });
        for (const double to : tries) {
            if (to == axis || std::abs(to - axis) > kFarthestOffBoxes || !keeps(to, before, k == 1) ||
                !keeps(to, after, k + 2 == n - 1))
                continue;
            const QList<QPointF> candidate = withSegmentAt(route, k, horizontal, to);
            if (!rightAngled(candidate, k))
                continue;
            const double there = runOfSpan(candidate, kLeastLineGap);
            const double onTop = runOfSpan(candidate, kOnTopDistance);
            const double gap = runAlong(candidate[k], candidate[k + 1], pair, kMiddleLineGap);
            if (there < 0.0 || there > runWas || onTop > onTopWas || gap < 0.0 || gap > gapWas)
                continue;
            if (countSegmentRectHits(candidate, k - 1, k + 1, obstacles, 0, grid) != 0 ||
                countSegmentRectHits(candidate, std::max(k - 1, 1), std::min(k + 1, n - 3), endRects, 0) != 0)
                continue;
            if (nearSpan(candidate, k - 1, k + 1) >= nearWas - kLongestRunTogether)
                continue;
            route = candidate;
            break;
        }
    }
    return route;
}
