// Spreading of lines that run side by side: each bundle of close parallel segments re-spaced as a set.
#include "diagram/routing/RouteSpreading.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RoutingRules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr double kGap = kLineGap;
constexpr double kLeastGap = kLeastLineGap;
// The gaps tried, widest first.
constexpr double kGaps[] = {kGap, kMiddleLineGap, kLeastGap};
constexpr double kReach = kSpreadReach;
// A moved line keeps this far from an entity's hit zone, or as far as it was when that is less: clear of
// the entity where the bundle fits so, else a little short of that, as near as other passes may leave it.
constexpr double kClearances[] = {kSpreadBoxClearance, kLeastSpreadBoxClearance};
// Segments that share less of their range than this do not run side by side.
constexpr double kLeastOverlap = 0.5;
constexpr int kRounds = 3;
// A line with no free lane in a crowded bundle keeps at least this far from a line that came onto its
// axis: halfway between drawn on top of it and the least gap.
constexpr double kApartStep = (kOnTopDistance + kLeastGap) / 2;
// A bundle without room takes in the lines up to this many gaps beside it, one gap more at a time.
constexpr int kWidestLink = 3;
// Settling a bundle costs the square of its size: one without room takes in at most this many more.
constexpr std::size_t kMostTakenIn = 40;
// A bundle of more lines than this is left as it is: settling it would cost the cube of its size, and no
// corridor holds so many lines apart.
constexpr std::size_t kMostInBundle = 96;
// A query of the segments near one looks at no more candidates than this: past it the lines there are
// too many to settle and the question is given up (the segment stays where it is).
constexpr std::size_t kMostCandidates = 4 * kMostInBundle;

struct Segment {
    int route = 0;
    int index = 0; // joins points index and index + 1
    double axis = 0.0;
    double from = 0.0; // the range along the segment, from <= to
    double to = 0.0;
    bool movable = false;
};

double overlapOf(const Segment& a, const Segment& b)
{
    return std::min(a.to, b.to) - std::max(a.from, b.from);
}

// The segments of one orientation filed in cells, bands of the axis by columns of the range, so that a
// segment finds the few parallel ones near it, not every one in the diagram. A segment too long or too far
// out to file is a candidate of every query.
class SegmentCells {
public:
    explicit SegmentCells(int count) : m_keys(std::size_t(count)), m_stamp(std::size_t(count), 0) {}

    void file(int id, const Segment& s)
    {
        qint64 b0 = 0, b1 = 0, c0 = 0, c1 = 0;
        if (!cells(s.axis, s.axis, s.from, s.to, b0, b1, c0, c1) || c1 - c0 > kMaxColumns) {
            m_everywhere.push_back(id);
            return;
        }
        for (qint64 c = c0; c <= c1; ++c) {
            m_keys[std::size_t(id)].push_back(key(b0, c));
            m_cells[key(b0, c)].push_back(id);
        }
    }

    void unfile(int id)
    {
        auto drop = [id](std::vector<int>& list) {
            const auto it = std::find(list.begin(), list.end(), id);
            if (it != list.end())
                list.erase(it);
        };
        if (m_keys[std::size_t(id)].empty())
            drop(m_everywhere);
        for (quint64 k : m_keys[std::size_t(id)])
            drop(m_cells[k]);
        m_keys[std::size_t(id)].clear();
    }

    // The segments whose axis may lie in axisLo .. axisHi with a range that may meet from .. to, each once:
    // a superset, the caller applies the exact test. False, with `out` incomplete, when there are more
    // than kMostCandidates: many lines on one lane would otherwise make every query cost their number.
    bool query(double axisLo, double axisHi, double from, double to, std::vector<int>& out)
    {
        out.clear();
        ++m_query;
        auto take = [&](int id) {
            if (m_stamp[std::size_t(id)] != m_query) {
                m_stamp[std::size_t(id)] = m_query;
                out.push_back(id);
            }
            return out.size() <= kMostCandidates;
        };
        const auto done = [&] {
            m_examined += qint64(out.size());
            return out.size() <= kMostCandidates;
        };
        for (int id : m_everywhere) {
            if (!take(id))
                return done();
        }
        qint64 b0 = 0, b1 = 0, c0 = 0, c1 = 0;
        if (!cells(axisLo, axisHi, from, to, b0, b1, c0, c1) ||
            (b1 - b0 + 1) * (c1 - c0 + 1) > qint64(m_stamp.size())) {
            for (int id = 0; id < int(m_stamp.size()); ++id) {
                if (!take(id))
                    break;
            }
            return done();
        }
        for (qint64 b = b0; b <= b1; ++b) {
            for (qint64 c = c0; c <= c1; ++c) {
                const auto cell = m_cells.find(key(b, c));
                if (cell == m_cells.end())
                    continue;
                for (int id : cell->second) {
                    if (!take(id))
                        return done();
                }
            }
        }
        return done();
    }

    // The candidates all queries gave so far.
    qint64 examined() const { return m_examined; }

private:
    static constexpr double kBand = 64.0;
    static constexpr double kColumn = 1024.0;
    static constexpr qint64 kMaxColumns = 64;

    static bool cells(double axisLo, double axisHi, double from, double to, qint64& b0, qint64& b1,
                      qint64& c0, qint64& c1)
    {
        const double v[] = {std::floor(axisLo / kBand), std::floor(axisHi / kBand),
                            std::floor(from / kColumn), std::floor(to / kColumn)};
        for (double x : v) {
            if (!(std::abs(x) < 1.0e9))
                return false;
        }
        b0 = qint64(v[0]);
        b1 = qint64(v[1]);
        c0 = qint64(v[2]);
        c1 = qint64(v[3]);
        return true;
    }
    static quint64 key(qint64 band, qint64 column)
    {
        return (quint64(quint32(band)) << 32) | quint64(quint32(column));
    }

    std::unordered_map<quint64, std::vector<int>> m_cells;
    std::vector<std::vector<quint64>> m_keys;
    std::vector<int> m_everywhere;
    std::vector<unsigned> m_stamp;
    unsigned m_query = 0;
    qint64 m_examined = 0;
};

// Where a line still runs close beside another one, one of them may be cut short instead: the segment
// across its end moves (the first option that fits is taken). An option asks segment `index` of route
// `route` to move its axis to `bound` or below (`below`) or to `bound` or above.
struct TrimOption {
    int route = 0;
    int index = 0;
    bool below = false;
    double bound = 0.0;
    int other = 0; // the route of the line beside it
};
using Trim = std::vector<TrimOption>;

// One pass over the segments of one orientation (horizontal: the axis is y, the range x).
class Spreader {
public:
    // Only bundles with a segment of a route marked in `look` are settled, and only close pairs with such
    // a segment are cut short.
    Spreader(QList<SpreadRoute>& routes, const QList<QList<QPointF>>& original,
             const SpreadObstacles& obstacles, bool horizontal, const std::vector<char>& look)
        : m_routes(routes), m_original(original), m_obstacles(obstacles), m_horizontal(horizontal),
          m_look(look)
    {
        collect();
    }

    bool run()
    {
        bool moved = false;
        std::vector<char> seen(m_segments.size(), 0);
        for (int id = 0; id < int(m_segments.size()); ++id) {
            const Segment& seed = m_segments[std::size_t(id)];
            if (!seed.movable || seen[std::size_t(id)] || !m_look[std::size_t(seed.route)])
                continue;
            std::vector<int> bundle = bundleOf(id, kGap, kMostInBundle);
            for (int member : bundle)
                seen[std::size_t(member)] = 1;
            seen[std::size_t(id)] = 1;
            if (m_gaveUp)
                continue;
            if (bundle.size() < 2 || (m_onlyBad && !hasBadPair(bundle)))
                continue;
            moved = settle(bundle) || moved;
            // Hemmed in by lines that keep their gap beside it: those lines make room too, settled with it.
            std::size_t size = bundle.size();
            for (int widths = 2; m_crowded && widths <= kWidestLink; ++widths) {
                const std::vector<int> wider = bundleOf(id, kGap * widths, size + kMostTakenIn);
                if (m_gaveUp || wider.size() == size || wider.empty())
                    continue;
                size = wider.size();
                for (int member : wider)
                    seen[std::size_t(member)] = 1;
                moved = settle(wider) || moved;
            }
        }
        return moved;
    }

    // The candidate segments that the queries of this spreader gave so far.
    qint64 examined() const { return m_cells->examined(); }

    // From now on only bundles that hold two lines closer than the least gap side by side, not on one axis,
    // are settled: a settled bundle that has lines 6.5 apart or on one lane stays as it is.
    void settleOnlyBad() { m_onlyBad = true; }

    // No pass routes lines again after this one: a crowded bundle lays no lanes that put a line on
    // another pair's line it was not on, as nothing would take either of them off it.
    void setLast(bool last) { m_last = last; }

    // For every pair of lines still closer than the least gap side by side, the ways to cut one of them
    // short where the segment across its end may move.
    std::vector<Trim> leftovers()
    {
        std::vector<Trim> trims;
        auto looked = [this](const Segment& s) { return m_look[std::size_t(s.route)] != 0; };
        for (int id = 0; id < int(m_segments.size()); ++id) {
            const Segment& s = m_segments[std::size_t(id)];
            if (!looked(s))
                continue;
            // Too many lines on this lane to cut any short.
            if (!m_cells->query(s.axis - kLeastGap, s.axis + kLeastGap, s.from, s.to, m_found))
                continue;
            for (int other : m_found) {
                const Segment& o = m_segments[std::size_t(other)];
                // Each pair once: by the first of its looked-at segments.
                if ((other <= id && looked(o)) || !close(s, o, kLeastGap) || std::abs(s.axis - o.axis) < 0.01)
                    continue;
                Trim trim;
                addTrims(s, o, trim);
                addTrims(o, s, trim);
                if (!trim.empty())
                    trims.push_back(trim);
            }
        }
        return trims;
    }

    // Moves, for each trim, the first segment of its options that can reach its bound. Gives whether any did.
    bool trim(const std::vector<Trim>& trims)
    {
        bool moved = false;
        for (const Trim& trim : trims) {
            for (const TrimOption& option : trim) {
                const int id = m_ids[option.route].value(option.index, -1);
                if (id < 0 || !m_segments[std::size_t(id)].movable)
                    continue;
                double lo = 0.0;
                double hi = 0.0;
                const double axis = m_segments[std::size_t(id)].axis;
                m_reach = std::max(kReach, std::abs(option.bound - axis) + kLeastGap);
                // A trimmed line may come as near the entities as a crowded bundle's.
                m_clearance = kClearances[std::size(kClearances) - 1];
                // The other line's bend may stand in the way: the segment may pass it, to a gap beyond.
                m_passable = option.other;
                const bool roomy = room(id, kLeastGap, lo, hi);
                m_passable = -1;
                if (!roomy)
                    continue;
                if (option.below ? axis <= option.bound : axis >= option.bound)
                    break; // already cut short by an earlier move
                // Just out of the other line's range, or a gap beyond where the other line bends there.
                bool done = false;
                for (const double beyond : {0.0, kLeastGap}) {
                    const double target = option.below ? option.bound - beyond : option.bound + beyond;
                    if (target < lo || target > hi)
                        continue;
                    moveTo(id, target);
                    const Segment& s = m_segments[std::size_t(id)];
                    if (!nearLineOf(id, option.other) && fits(s.route, s.index)) {
                        done = true;
                        break;
                    }
                    moveTo(id, axis);
                }
                if (done) {
                    moved = true;
                    break;
                }
            }
        }
        return moved;
    }

private:
    // The options to cut `s` short so that it no longer shares range with `o`: an end of s inside o's range
    // moves out of it with the segment across that end, where that one is an inner segment.
    void addTrims(const Segment& s, const Segment& o, Trim& trim) const
    {
        const QList<QPointF>& points = m_routes[s.route].points;
        const int n = int(points.size());
        if (!m_routes[s.route].movable)
            return;
        for (const int end : {s.index, s.index + 1}) {
            const int across = end == s.index ? s.index - 1 : s.index + 1;
            if (across < 1 || across > n - 3)
                continue;
            const double at = alongOf(points[end]);
            const bool upper = at >= std::max(alongOf(points[s.index]), alongOf(points[s.index + 1])) - 1e-9;
            if (upper && at > o.from && s.from < o.from)
                trim.push_back({s.route, across, true, o.from, o.route});
            else if (!upper && at < o.to && s.to > o.to)
                trim.push_back({s.route, across, false, o.to, o.route});
        }
    }

    double axisOf(QPointF p) const { return m_horizontal ? p.y() : p.x(); }
    double alongOf(QPointF p) const { return m_horizontal ? p.x() : p.y(); }
    void setAxis(QPointF& p, double v) const { (m_horizontal ? p.ry() : p.rx()) = v; }
    QRectF area(double axisLo, double axisHi, double from, double to) const
    {
        return m_horizontal ? QRectF(QPointF(from, axisLo), QPointF(to, axisHi))
                            : QRectF(QPointF(axisLo, from), QPointF(axisHi, to));
    }

    void collect()
    {
        m_ids.resize(m_routes.size());
        for (int r = 0; r < m_routes.size(); ++r) {
            const QList<QPointF>& points = m_routes[r].points;
            const int n = int(points.size());
            for (int k = 0; k + 1 < n; ++k) {
                const QPointF p = points[k];
                const QPointF q = points[k + 1];
                if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(q.x()) ||
                    !std::isfinite(q.y()))
                    continue;
                if (std::abs(axisOf(p) - axisOf(q)) >= 0.5 || std::abs(alongOf(p) - alongOf(q)) < 0.5)
                    continue;
                Segment s;
                s.route = r;
                s.index = k;
                s.axis = axisOf(p);
                s.from = std::min(alongOf(p), alongOf(q));
                s.to = std::max(alongOf(p), alongOf(q));
                s.movable = m_routes[r].movable && k >= 1 && k <= n - 3;
                m_ids[r].insert(k, int(m_segments.size()));
                m_segments.push_back(s);
            }
        }
        m_cells.emplace(int(m_segments.size()));
        for (int id = 0; id < int(m_segments.size()); ++id)
            m_cells->file(id, m_segments[std::size_t(id)]);
        m_inBundle.assign(m_segments.size(), 0);
        m_taken.assign(m_segments.size(), 0);
    }

    bool hasBadPair(const std::vector<int>& bundle) const
    {
        for (std::size_t i = 0; i < bundle.size(); ++i) {
            const Segment& a = m_segments[std::size_t(bundle[i])];
            for (std::size_t j = i + 1; j < bundle.size(); ++j) {
                const Segment& b = m_segments[std::size_t(bundle[j])];
                if (close(a, b, kLeastGap) && (std::abs(a.axis - b.axis) >= 0.01 || !samePair(a, b)))
                    return true;
            }
        }
        return false;
    }

    // Whether a segment of route `route` runs side by side with segment `id` closer than the least gap,
    // on its axis included.
    bool nearLineOf(int id, int route)
    {
        const Segment& s = m_segments[std::size_t(id)];
        // Past the bound, taken as near: the move is not made.
        if (!m_cells->query(s.axis - kLeastGap, s.axis + kLeastGap, s.from, s.to, m_found))
            return true;
        return std::any_of(m_found.begin(), m_found.end(), [&](int other) {
            const Segment& o = m_segments[std::size_t(other)];
            return o.route == route && close(s, o, kLeastGap);
        });
    }

    // Whether two segments belong to routes between one pair of boxes, which may share a lane.
    bool samePair(const Segment& a, const Segment& b) const
    {
        const quint64 p = m_routes[a.route].pair;
        return p != 0 && p == m_routes[b.route].pair;
    }

    // Whether two segments of different routes run side by side closer than `gap`.
    static bool close(const Segment& a, const Segment& b, double gap)
    {
        return a.route != b.route && std::abs(a.axis - b.axis) < gap && overlapOf(a, b) > kLeastOverlap;
    }

    // The segments linked to `seed` by chains of pairs closer than `link`, in the order of their axes.
    // When they are more than `most`, or a query near them meets more than its bound, the search gives up
    // (m_gaveUp): it gives the ones found so far with the first query's, which need not be looked at again.
    std::vector<int> bundleOf(int seed, double link, std::size_t most)
    {
        std::vector<int> bundle{seed};
        m_gaveUp = false;
        ++m_bundleStamp;
        m_taken[std::size_t(seed)] = m_bundleStamp;
        for (std::size_t i = 0; i < bundle.size(); ++i) {
            const Segment& s = m_segments[std::size_t(bundle[i])];
            if (!m_cells->query(s.axis - link, s.axis + link, s.from, s.to, m_found)) {
                m_gaveUp = true;
                return bundle;
            }
            for (int other : m_found) {
                if (m_taken[std::size_t(other)] != m_bundleStamp &&
                    close(s, m_segments[std::size_t(other)], link)) {
                    m_taken[std::size_t(other)] = m_bundleStamp;
                    bundle.push_back(other);
                    if (bundle.size() > most) {
                        m_gaveUp = true;
                        return bundle;
                    }
                }
            }
        }
        std::sort(bundle.begin(), bundle.end(), [this](int a, int b) {
            const Segment& x = m_segments[std::size_t(a)];
            const Segment& y = m_segments[std::size_t(b)];
            if (x.axis != y.axis)
                return x.axis < y.axis;
            return a < b;
        });
        return bundle;
    }

    // The room of a movable segment: the axes it may take without touching an entity (keeping its distance),
    // coming within `gap` of a parallel line outside the bundle, turning a neighbouring segment round or
    // shortening a stub below its least length. False when it cannot move.
    bool room(int id, double gap, double& lo, double& hi)
    {
        double below = 0.0;
        double above = 0.0;
        if (!bounds(id, lo, hi, below, above))
            return false;
        return narrow(m_segments[std::size_t(id)].axis, gap, below, above, lo, hi);
    }

    // room() in two steps: the bounds the stubs, the entities and the reach set, with the nearest parallel
    // lines outside the bundle below and above (infinite when none); then those lines' gap taken off.
    static bool narrow(double a, double gap, double below, double above, double& lo, double& hi)
    {
        lo = std::max(lo, below + gap);
        hi = std::min(hi, above - gap);
        return lo <= a + 1e-9 && a <= hi + 1e-9;
    }

    bool bounds(int id, double& lo, double& hi, double& below, double& above)
    {
        const Segment& s = m_segments[std::size_t(id)];
        const QList<QPointF>& points = m_routes[s.route].points;
        const int n = int(points.size());
        const double a = s.axis;
        lo = a - m_reach;
        hi = a + m_reach;
        for (const int end : {s.index - 1, s.index + 2}) {
            const double c = axisOf(points[end]);
            const bool stub = end == 0 || end == n - 1;
            const double least = stub ? std::min(kShortestStub, std::abs(a - c)) : 1.0;
            if (std::abs(a - c) < 0.5)
                return false;
            if (a > c)
                lo = std::max(lo, c + least);
            else
                hi = std::min(hi, c - least);
        }
        QList<QRectF> rects = m_obstacles(s.route, area(lo - 2, hi + 2, s.from - 2, s.to + 2));
        rects += m_routes[s.route].endRects;
        for (const QRectF& rect : std::as_const(rects)) {
            const QRectF zone = routeHitZone(rect);
            const double zoneFrom = m_horizontal ? zone.left() : zone.top();
            const double zoneTo = m_horizontal ? zone.right() : zone.bottom();
            if (zoneTo < s.from || zoneFrom > s.to)
                continue;
            const double zoneLo = m_horizontal ? zone.top() : zone.left();
            const double zoneHi = m_horizontal ? zone.bottom() : zone.right();
            if (zoneHi < a)
                lo = std::max(lo, zoneHi + std::min(m_clearance, a - zoneHi));
            else if (zoneLo > a)
                hi = std::min(hi, zoneLo - std::min(m_clearance, zoneLo - a));
            else
                return false;
        }
        below = -std::numeric_limits<double>::infinity();
        above = std::numeric_limits<double>::infinity();
        // Too many lines near it to know its room: it stays.
        if (!m_cells->query(lo - kGap, hi + kGap, s.from, s.to, m_found))
            return false;
        for (int other : m_found) {
            const Segment& o = m_segments[std::size_t(other)];
            if (m_inBundle[std::size_t(other)] || o.route == s.route || o.route == m_passable ||
                overlapOf(s, o) <= kLeastOverlap)
                continue;
            if (o.axis < a)
                below = std::max(below, o.axis);
            else
                above = std::min(above, o.axis);
        }
        return true;
    }

    // room() of member i of the bundle for gap g, found once per bundle: the lines outside the bundle,
    // the entities and the stubs do not change while it settles.
    bool roomOf(const std::vector<int>& bundle, std::size_t i, std::size_t g, double& lo, double& hi)
    {
        Room& r = m_rooms[i];
        if (!r.known) {
            r.known = true;
            r.fits = bounds(bundle[i], r.lo, r.hi, r.below, r.above);
        }
        lo = r.lo;
        hi = r.hi;
        return r.fits && narrow(m_segments[std::size_t(bundle[i])].axis, kGaps[g], r.below, r.above, lo, hi);
    }

    // Whether a segment of another route lies on this segment's axis and meets it end to end.
    bool metOnLane(int id)
    {
        const Segment& s = m_segments[std::size_t(id)];
        if (!m_cells->query(s.axis - 0.01, s.axis + 0.01, s.from - kLeastOverlap, s.to + kLeastOverlap,
                            m_found))
            return false;
        return std::any_of(m_found.begin(), m_found.end(), [&](int other) {
            const Segment& o = m_segments[std::size_t(other)];
            if (o.route == s.route || std::abs(o.axis - s.axis) >= 0.01)
                return false;
            const double shared = overlapOf(s, o);
            return shared > -kLeastOverlap && shared <= kLeastOverlap;
        });
    }

    // New axes for the bundle (sorted by axis), `gap` apart wherever two of different routes share some
    // range, the fixed ones where they are: empty when there is no room.
    // A member without room becomes fixed.
    std::vector<double> place(const std::vector<int>& bundle, std::vector<char>& fixed, std::size_t g)
    {
        const double gap = kGaps[g];
        const std::size_t k = bundle.size();
        std::vector<double> lo(k), hi(k), a(k);
        for (std::size_t i = 0; i < k; ++i) {
            a[i] = m_segments[std::size_t(bundle[i])].axis;
            if (!fixed[i] && !roomOf(bundle, i, g, lo[i], hi[i]))
                fixed[i] = 1;
            if (fixed[i])
                lo[i] = hi[i] = a[i];
        }
        // The pairs that must keep the gap: different routes sharing some range, not both fixed.
        auto bound = [&](std::size_t i, std::size_t j) {
            const Segment& x = m_segments[std::size_t(bundle[i])];
            const Segment& y = m_segments[std::size_t(bundle[j])];
            return !(fixed[i] && fixed[j]) && x.route != y.route && overlapOf(x, y) > kLeastOverlap;
        };
        // Packed as low and as high as the room allows; ranks count the bound lines below and above.
        std::vector<double> low(k), high(k);
        std::vector<int> below(k, 0), above(k, 0);
        for (std::size_t i = 0; i < k; ++i) {
            low[i] = lo[i];
            for (std::size_t j = 0; j < i; ++j) {
                if (bound(j, i)) {
                    low[i] = std::max(low[i], low[j] + gap);
                    below[i] = std::max(below[i], below[j] + 1);
                }
            }
            if (low[i] > hi[i] + 1e-9)
                return {};
        }
        for (std::size_t i = k; i-- > 0;) {
            high[i] = hi[i];
            for (std::size_t j = i + 1; j < k; ++j) {
                if (bound(i, j)) {
                    high[i] = std::min(high[i], high[j] - gap);
                    above[i] = std::max(above[i], above[j] + 1);
                }
            }
            if (high[i] < low[i] - 1e-9)
                return {};
        }
        // Centred where the bundle ran, each within what the ones placed before it leave.
        double centre = 0.0;
        for (double v : a)
            centre += v;
        centre /= double(k);
        std::vector<double> placed(k);
        for (std::size_t i = 0; i < k; ++i) {
            double least = low[i];
            for (std::size_t j = 0; j < i; ++j) {
                if (bound(j, i))
                    least = std::max(least, placed[j] + gap);
            }
            const double wanted = centre + (below[i] - above[i]) * gap / 2;
            placed[i] = fixed[i] ? a[i] : std::clamp(wanted, least, std::max(least, high[i]));
            // A line that another route's line meets end to end on its lane reads as one line with that one
            // when it steps off by no more than the lines drawn on top: it steps off by the least gap.
            const double step = placed[i] - a[i];
            if (!fixed[i] && std::abs(step) >= 0.01 && drawnOnTop(std::abs(step)) && metOnLane(bundle[i])) {
                const double further = a[i] + (step > 0 ? kLeastGap : -kLeastGap);
                if (further >= least - 1e-9 && further <= high[i] + 1e-9)
                    placed[i] = further;
            }
        }
        return placed;
    }

    // New axes for a bundle that has no room for every line apart but may have room for a lane per pair of
    // boxes: the lines of one pair on one axis within the room all of them have, the lanes `gap` apart,
    // centred between packed as low and as high as the rooms allow. Empty when a line cannot move, when
    // a pair's lines have no room in common, or when the lanes do not fit.
    std::vector<double> placeByPairs(const std::vector<int>& bundle, const std::vector<char>& fixed)
    {
        const std::size_t g = std::size(kGaps) - 1;
        const double gap = kGaps[g];
        const std::size_t k = bundle.size();
        auto seg = [&](std::size_t i) -> const Segment& { return m_segments[std::size_t(bundle[i])]; };
        // The lanes: each pair's lines (a line without a pair alone), with their common room and mean axis.
        struct Lane {
            std::vector<std::size_t> members;
            double lo = -std::numeric_limits<double>::infinity();
            double hi = std::numeric_limits<double>::infinity();
            double axis = 0.0;
        };
        std::vector<Lane> lanes;
        std::vector<int> laneOf(k, -1);
        for (std::size_t i = 0; i < k; ++i) {
            double lo = 0.0;
            double hi = 0.0;
            if (fixed[i] || !roomOf(bundle, i, g, lo, hi))
                return {};
            for (std::size_t j = 0; j < i && laneOf[i] < 0; ++j) {
                if (samePair(seg(i), seg(j)))
                    laneOf[i] = laneOf[j];
            }
            if (laneOf[i] < 0) {
                laneOf[i] = int(lanes.size());
                lanes.emplace_back();
            }
            Lane& lane = lanes[std::size_t(laneOf[i])];
            lane.members.push_back(i);
            lane.lo = std::max(lane.lo, lo);
            lane.hi = std::min(lane.hi, hi);
            lane.axis += seg(i).axis;
        }
        if (lanes.size() == k)
            return {}; // one line a lane: place() found no room for that
        for (Lane& lane : lanes) {
            if (lane.lo > lane.hi + 1e-9)
                return {};
            lane.axis /= double(lane.members.size());
        }
        std::stable_sort(lanes.begin(), lanes.end(),
                         [](const Lane& a, const Lane& b) { return a.axis < b.axis; });
        const std::size_t n = lanes.size();
        std::vector<double> low(n), high(n);
        for (std::size_t l = 0; l < n; ++l) {
            low[l] = l == 0 ? lanes[l].lo : std::max(lanes[l].lo, low[l - 1] + gap);
            if (low[l] > lanes[l].hi + 1e-9)
                return {};
        }
        for (std::size_t l = n; l-- > 0;) {
            high[l] = l + 1 == n ? lanes[l].hi : std::min(lanes[l].hi, high[l + 1] - gap);
            if (high[l] < low[l] - 1e-9)
                return {};
        }
        std::vector<double> axes(k);
        for (std::size_t l = 0; l < n; ++l) {
            for (std::size_t i : lanes[l].members)
                axes[i] = (low[l] + high[l]) / 2;
        }
        return axes;
    }

    // New axes for a bundle that has no room for every line apart: lanes `gap` apart, each taking one line
    // or several collinear ones of one pair of boxes. The lines that cannot move set lanes where they are;
    // then each pair's first line in turn takes the free axis nearest to it within its room, else stays;
    // then the other lines of each pair take a free axis, else join their pair's nearest lane there, else
    // stay. So every pair has a lane before a second line of any pair takes one, and lines of different
    // pairs never share one. Lines that share no range never meet, whatever their axes.
    std::vector<double> placeInLanes(const std::vector<int>& bundle, const std::vector<char>& fixed)
    {
        const std::size_t g = std::size(kGaps) - 1;
        const double gap = kGaps[g];
        const std::size_t k = bundle.size();
        std::vector<double> axes(k), lo(k), hi(k);
        std::vector<char> pinned(k, 0);
        // The members placed so far, on their axes.
        std::vector<std::size_t> placed;
        auto seg = [&](std::size_t i) -> const Segment& { return m_segments[std::size_t(bundle[i])]; };
        auto meets = [&](std::size_t i, std::size_t j) {
            return seg(i).route != seg(j).route && overlapOf(seg(i), seg(j)) > kLeastOverlap;
        };
        for (std::size_t i = 0; i < k; ++i) {
            axes[i] = seg(i).axis;
            pinned[i] = fixed[i] || !roomOf(bundle, i, g, lo[i], hi[i]) || hi[i] - lo[i] < 0.01;
            if (pinned[i])
                placed.push_back(i);
        }
        // Whether member i on axis c keeps the gap from every placed line it meets, or (`shared`) lies on
        // the axis of such lines of its own pair only, the gap from the others.
        auto fitsAt = [&](std::size_t i, double c, bool shared) {
            bool onOwnLane = false;
            for (std::size_t j : placed) {
                if (!meets(i, j))
                    continue;
                const double d = std::abs(c - axes[j]);
                if (shared && d < 0.01 && samePair(seg(i), seg(j)))
                    onOwnLane = true;
                else if (d < gap - 1e-9)
                    return false;
            }
            return !shared || onOwnLane;
        };
        auto within = [&](std::size_t i, double c) { return c >= lo[i] - 1e-9 && c <= hi[i] + 1e-9; };
        bool onTopOfPlaced = false;
        auto placeOne = [&](std::size_t i, bool mayShare) {
            const double a = axes[i];
            std::optional<double> best;
            auto consider = [&](double c, bool shared) {
                if (within(i, c) && fitsAt(i, c, shared) && (!best || std::abs(c - a) < std::abs(*best - a)))
                    best = c;
            };
            consider(std::clamp(a, lo[i], hi[i]), false);
            consider(lo[i], false);
            consider(hi[i], false);
            for (std::size_t j = 0, count = placed.size(); j < count; ++j) {
                consider(axes[placed[j]] - gap, false);
                consider(axes[placed[j]] + gap, false);
            }
            if (!best && mayShare) {
                for (std::size_t j = 0, count = placed.size(); j < count; ++j)
                    consider(axes[placed[j]], true);
            }
            // No free lane: it stays, unless a line placed before it came onto its axis; then it takes the
            // place nearest that lies on no such line of another pair, or the bundle keeps its lanes.
            if (!best && m_last) {
                auto onTopAt = [&](double c) {
                    return std::any_of(placed.begin(), placed.end(), [&](std::size_t j) {
                        return meets(i, j) && !samePair(seg(i), seg(j)) &&
                               !drawnOnTop(std::abs(seg(i).axis - seg(j).axis)) &&
                               drawnOnTop(std::abs(c - axes[j]));
                    });
                };
                if (onTopAt(a)) {
                    std::vector<double> options{lo[i], hi[i]};
                    for (std::size_t j : placed) {
                        options.push_back(axes[j] - kApartStep);
                        options.push_back(axes[j] + kApartStep);
                    }
                    for (double c : options) {
                        if (within(i, c) && !onTopAt(c) && (!best || std::abs(c - a) < std::abs(*best - a)))
                            best = c;
                    }
                    onTopOfPlaced = onTopOfPlaced || !best;
                }
            }
            if (best)
                axes[i] = *best;
            placed.push_back(i);
        };
        // A pair's first line: one whose pair has no line placed yet.
        auto pairPlaced = [&](std::size_t i) {
            return std::any_of(placed.begin(), placed.end(),
                               [&](std::size_t j) { return samePair(seg(i), seg(j)); });
        };
        std::vector<std::size_t> later;
        for (std::size_t i = 0; i < k; ++i) {
            if (pinned[i])
                continue;
            if (pairPlaced(i))
                later.push_back(i);
            else
                placeOne(i, false);
        }
        for (std::size_t i : later)
            placeOne(i, true);
        if (onTopOfPlaced)
            return {};
        return axes;
    }

    // Whether a line outside the bundle, rather than an entity, a stub or the reach, limits the room of one
    // of the first k members of the bundle being settled.
    bool hemmedByLines(std::size_t k) const
    {
        for (std::size_t i = 0; i < k; ++i) {
            const Room& r = m_rooms[i];
            if (r.known && r.fits && (r.below + kGap > r.lo || r.above - kGap < r.hi))
                return true;
        }
        return false;
    }

    // The pairs of lines of the bundle closer than the least gap, not on one axis and on one axis, with
    // the members on `axes`, or where they are when it is empty. Lines of one pair of boxes on one axis
    // read as one link: they count as no worse than two lines too close, so that they share a lane only
    // where that leaves fewer lines too close or on another pair's lane.
    std::pair<int, int> pairsTooClose(const std::vector<int>& bundle, const std::vector<double>& axes) const
    {
        std::pair<int, int> pairs{0, 0};
        for (std::size_t i = 0; i < bundle.size(); ++i) {
            const Segment& a = m_segments[std::size_t(bundle[i])];
            const double ai = axes.empty() ? a.axis : axes[i];
            for (std::size_t j = i + 1; j < bundle.size(); ++j) {
                const Segment& b = m_segments[std::size_t(bundle[j])];
                const double d = std::abs(ai - (axes.empty() ? b.axis : axes[j]));
                if (a.route == b.route || d >= kLeastGap || overlapOf(a, b) <= kLeastOverlap)
                    continue;
                ++(d < 0.01 && !samePair(a, b) ? pairs.second : pairs.first);
            }
        }
        return pairs;
    }

    // Whether the route still touches no entity with the segments next to and at `index` as they are now,
    // and its neighbouring segments keep their direction and length enough.
    bool fits(int route, int index)
    {
        const QList<QPointF>& points = m_routes[route].points;
        const QList<QPointF>& before = m_original[route];
        const int n = int(points.size());
        for (int k = index - 1; k <= index + 1; ++k) {
            if (k != index) {
                const QPointF now = points[k + 1] - points[k];
                const QPointF was = before[k + 1] - before[k];
                const double length = std::abs(now.x()) + std::abs(now.y());
                const double wasLength = std::abs(was.x()) + std::abs(was.y());
                const bool stub = k == 0 || k == n - 2;
                if (now.x() * was.x() + now.y() * was.y() <= 0 ||
                    length < (stub ? std::min(kShortestStub, wasLength) : 1.0) - 1e-9)
                    return false;
            }
        }
        // Each segment asks for the entities along it alone: a box around all three may hold most of them.
        for (int k = index - 1; k <= index + 1; ++k) {
            const QList<QPointF> piece{points[k], points[k + 1]};
            const QRectF along = QRectF(points[k], points[k + 1]).normalized().adjusted(-2, -2, 2, 2);
            if (countRectHits(piece, m_obstacles(route, along), 0) > 0)
                return false;
            if (k >= 1 && k <= n - 3 && countRectHits(piece, m_routes[route].endRects, 0) > 0)
                return false;
        }
        return true;
    }

    void moveTo(int id, double axis)
    {
        Segment& s = m_segments[std::size_t(id)];
        QList<QPointF>& points = m_routes[s.route].points;
        setAxis(points[s.index], axis);
        setAxis(points[s.index + 1], axis);
        m_cells->unfile(id);
        s.axis = axis;
        m_cells->file(id, s);
    }

    // Re-spaces one bundle; a member whose move would touch an entity stays where it is and the rest are
    // placed again. Gives whether anything moved.
    bool settle(const std::vector<int>& bundle)
    {
        m_crowded = false;
        const std::size_t k = bundle.size();
        std::vector<char> fixed(k);
        for (std::size_t i = 0; i < k; ++i)
            fixed[i] = !m_segments[std::size_t(bundle[i])].movable;
        for (int member : bundle)
            m_inBundle[std::size_t(member)] = 1;
        // A large bundle needs more room than the corridor beside a few lines.
        m_reach = std::clamp(kGap * double(k), kReach, 2 * kReach);
        m_clearance = kClearances[0];
        m_rooms.assign(k, Room());
        bool moved = false;
        for (std::size_t attempt = 0; attempt <= k; ++attempt) {
            // Every gap clear of the entities first, then every gap a little nearer them: a line reads as
            // running along an entity as badly as beside another line.
            std::vector<double> axes;
            for (const double clearance : kClearances) {
                if (clearance != m_clearance) {
                    m_clearance = clearance;
                    m_rooms.assign(k, Room());
                }
                std::vector<char> tried = fixed;
                for (std::size_t g = 0; g < std::size(kGaps) && axes.empty(); ++g)
                    axes = place(bundle, tried, g);
                if (!axes.empty()) {
                    fixed = tried;
                    break;
                }
            }
            // A wider bundle helps only where the lines beside this one, not entities or stubs, hem it in.
            m_crowded = axes.empty() && hemmedByLines(k);
            // No room for every line apart: as many lanes as there is room for, lines of one lane on one
            // axis, where they read as one line that forks rather than as a blur. Only where that leaves
            // fewer lines blurred or, as many, fewer on one lane: lines already apart stay so.
            if (axes.empty()) {
                const std::pair<int, int> now = pairsTooClose(bundle, {});
                axes = placeByPairs(bundle, fixed);
                const std::vector<double> inLanes = placeInLanes(bundle, fixed);
                if (axes.empty() ||
                    (!inLanes.empty() && pairsTooClose(bundle, inLanes) < pairsTooClose(bundle, axes)))
                    axes = inLanes;
                if (!axes.empty() && !(pairsTooClose(bundle, axes) < now))
                    break;
            }
            if (axes.empty())
                break;
            std::vector<double> was(k);
            std::size_t failed = k;
            for (std::size_t i = 0; i < k && failed == k; ++i) {
                was[i] = m_segments[std::size_t(bundle[i])].axis;
                if (fixed[i] || std::abs(axes[i] - was[i]) < 0.01)
                    continue;
                moveTo(bundle[i], axes[i]);
                const Segment& s = m_segments[std::size_t(bundle[i])];
                if (!fits(s.route, s.index))
                    failed = i;
            }
            if (failed == k) {
                for (std::size_t i = 0; i < k; ++i)
                    moved = moved || (!fixed[i] && std::abs(axes[i] - was[i]) >= 0.01);
                break;
            }
            // Back to where the bundle was; the member that cannot move stays there.
            for (std::size_t i = 0; i <= failed; ++i) {
                if (m_segments[std::size_t(bundle[i])].axis != was[i])
                    moveTo(bundle[i], was[i]);
            }
            fixed[failed] = 1;
            if (std::all_of(fixed.begin(), fixed.end(), [](char f) { return f != 0; }))
                break;
        }
        for (int member : bundle)
            m_inBundle[std::size_t(member)] = 0;
        return moved;
    }

    QList<SpreadRoute>& m_routes;
    const QList<QList<QPointF>>& m_original;
    const SpreadObstacles& m_obstacles;
    const bool m_horizontal;
    const std::vector<char>& m_look;
    bool m_onlyBad = false;
    bool m_last = false;
    // Whether the last bundleOf gave up.
    bool m_gaveUp = false;
    // Whether the last bundle settled had no room for every line apart.
    bool m_crowded = false;
    // A route whose lines room() lets a segment pass, or -1.
    int m_passable = -1;
    std::vector<Segment> m_segments;
    std::optional<SegmentCells> m_cells;
    std::vector<char> m_inBundle;
    // The bundle search's marks: a segment is taken when it holds the current stamp.
    std::vector<unsigned> m_taken;
    unsigned m_bundleStamp = 0;
    std::vector<int> m_found;
    double m_reach = kReach;
    double m_clearance = kClearances[0];
    struct Room {
        bool known = false;
        bool fits = false;
        double lo = 0.0;
        double hi = 0.0;
        double below = 0.0;
        double above = 0.0;
    };
    // The bounds of the members of the bundle being settled.
    std::vector<Room> m_rooms;
    // Per route: segment index to record.
    QList<QHash<int, int>> m_ids;
};

} // namespace

bool spreadRouteBundles(QList<SpreadRoute>& routes, const SpreadObstacles& obstacles, qint64* candidates,
                        bool last)
{
    qint64 examined = 0;
    QList<QList<QPointF>> original;
    for (const SpreadRoute& route : std::as_const(routes))
        original.append(route.points);
    bool changed = false;
    // Later rounds look again only where something moved.
    std::vector<char> look(std::size_t(routes.size()), 1);
    for (int round = 0; round < kRounds; ++round) {
        QList<QList<QPointF>> start;
        for (const SpreadRoute& route : std::as_const(routes))
            start.append(route.points);
        {
            Spreader across(routes, original, obstacles, true, look);
            across.setLast(last);
            if (round > 0)
                across.settleOnlyBad();
            across.run();
            examined += across.examined();
        }
        // Each spreader keeps its own segments up to date; a move of the other orientation only changes
        // their ranges, which the check of every move reads from the routes themselves.
        Spreader down(routes, original, obstacles, false, look);
        down.setLast(last);
        if (round > 0)
            down.settleOnlyBad();
        down.run();
        Spreader across(routes, original, obstacles, true, look);
        const std::vector<Trim> acrossTrims = across.leftovers();
        if (!acrossTrims.empty())
            down.trim(acrossTrims);
        const std::vector<Trim> downTrims = down.leftovers();
        if (!downTrims.empty())
            across.trim(downTrims);
        examined += across.examined() + down.examined();
        bool any = false;
        for (int r = 0; r < routes.size(); ++r) {
            look[std::size_t(r)] = routes[r].points != start[r];
            any = any || look[std::size_t(r)];
        }
        changed = changed || any;
        if (!any)
            break;
    }
    if (candidates)
        *candidates += examined;
    return changed;
}
