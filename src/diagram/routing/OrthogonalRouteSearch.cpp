#include "diagram/routing/OrthogonalRouteSearch.h"

#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteObstacleIndex.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

namespace {

// Margins around the two boxes of the regions tried one after the other.
constexpr double kRegionMargins[] = {90.0, 360.0, 1440.0};
// A grid larger than this is not searched: the region holds too many boxes to be worth it.
constexpr std::size_t kMaxGridNodes = 200000;
// Nor one with more lines than this along either axis: a route across it passes a state per line, so
// along a row of thousands of boxes each search would cost as much as the row is long. The caller keeps
// the router's route there.
constexpr std::size_t kMaxGridLines = 2000;
// A lane within this of the grid line before it is dropped (gridLines).
constexpr double kLaneMerge = 6.0;
// Lanes at least this far apart each keep a grid line of their own: a dropped lane has a line less than
// kLaneMerge before it, and a line moves by less than one when a required line replaces it.
constexpr double kLaneSpread = 2 * kLaneMerge;
// The estimate to the goal counts this much more than the cost so far: the search then heads for the
// goal instead of trying every path of nearly equal cost, which a dense diagram has plenty of. Routes may
// come out slightly longer than the cheapest, never crossing a box.
constexpr double kGreed = 1.3;
// Past kCarefulStates a search starts again with an estimate that counts this much more: in a maze of
// boxes (a dense grid of thousands) the careful search expands a large share of the grid for a long route,
// the hurried one a few thousand states, for routes some 10 % longer with a few more bends.
constexpr double kHurriedGreed = 2.0;
// The states the careful search may expand for one route before it hurries: most routes need far fewer.
constexpr long long kCarefulStates = 4000;
// How far the route keeps off its own boxes' zones: the band in which it must not turn back towards them.
constexpr double kOwnClearance = 4.5;
// The least room between a stub's end and its own box's zone: less would send the route along the face.
constexpr double kMinStubClearance = 0.5;

// Directions of travel; d ^ 1 is the reverse of d.
enum Direction { PlusX = 0, MinusX = 1, PlusY = 2, MinusY = 3 };

int directionOut(SlotSide side)
{
    switch (side) {
    case SlotSide::Left:
        return MinusX;
    case SlotSide::Top:
        return MinusY;
    case SlotSide::Bottom:
        return PlusY;
    case SlotSide::Right:
        break;
    }
    return PlusX;
}

bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// How far the route can run from `port` along `dir` before it meets one of the boxes; 0 when the port
// lies in one.
double freeRun(QPointF port, int dir, const QList<QRectF>& boxes)
{
    double run = std::numeric_limits<double>::infinity();
    for (const QRectF& b : boxes) {
        const bool alongX = dir == PlusX || dir == MinusX;
        const double lateral = alongX ? port.y() : port.x();
        const double lo = alongX ? b.top() : b.left();
        const double hi = alongX ? b.bottom() : b.right();
        if (lateral < lo || lateral > hi)
            continue;
        const double pos = alongX ? port.x() : port.y();
        const double nearFace = (dir == PlusX)    ? b.left()
                                : (dir == MinusX) ? -b.right()
                                : (dir == PlusY)  ? b.top()
                                                  : -b.bottom();
        const double farFace = (dir == PlusX)    ? b.right()
                               : (dir == MinusX) ? -b.left()
                               : (dir == PlusY)  ? b.bottom()
                                                 : -b.top();
        const double p = (dir == PlusX || dir == PlusY) ? pos : -pos;
        if (farFace < p)
            continue; // behind the port
        run = std::min(run, std::max(0.0, nearFace - p));
    }
    return run;
}

// How far the face of `box` that faces `dir` lies beyond `port` in that direction; negative when it lies
// behind the port.
double faceBeyond(QPointF port, int dir, const QRectF& box)
{
    switch (dir) {
    case PlusX:
        return box.right() - port.x();
    case MinusX:
        return port.x() - box.left();
    case PlusY:
        return box.bottom() - port.y();
    default:
        return port.y() - box.top();
    }
}

// Sorted grid coordinates within [lo, hi]. Lines through the middle of narrow gaps, the region's edges
// and the stub ends (`required`) all stay, the stub ends exactly, so that they are grid nodes; a lane
// (`lanes`) is dropped within kLaneMerge of a line already taken: it then still runs in the gap it was
// made for, and the grid stays small where many boxes line up nearly but not quite.
std::vector<double> gridLines(std::vector<double> required, const std::vector<double>& lanes, double lo,
                              double hi, double keepA, double keepB)
{
    struct Line {
        double v;
        bool lane;
    };
    // Both lists sorted on their own (the lanes come sorted) and merged, a required line before a lane at
    // the same value: sorting is the cost here, in regions with many boxes.
    std::sort(required.begin(), required.end());
    std::vector<double> out;
    out.reserve(required.size() + lanes.size());
    bool lastIsLane = false;
    auto kept = [&](double v) { return v == keepA || v == keepB; };
    std::size_t r = 0;
    std::size_t o = 0;
    while (r < required.size() || o < lanes.size()) {
        const bool takeLane = r == required.size() || (o < lanes.size() && lanes[o] < required[r]);
        const Line line{takeLane ? lanes[o++] : required[r++], takeLane};
        if (!(line.v >= lo && line.v <= hi))
            continue;
        if (!out.empty()) {
            const double gap = line.v - out.back();
            if (line.lane && gap < kLaneMerge)
                continue;
            if (!line.lane && gap < 0.5) {
                // A required line replaces a lane next to it; of two required ones the stub ends stay.
                if (lastIsLane || (kept(line.v) && !kept(out.back()))) {
                    out.back() = line.v;
                    lastIsLane = false;
                } else if (kept(line.v) && line.v != out.back()) {
                    out.push_back(line.v);
                }
                continue;
            }
        }
        out.push_back(line.v);
        lastIsLane = line.lane;
    }
    return out;
}

// Adds the middle of every gap between consecutive block faces (sorted) too narrow for two lanes, so
// that every passage between boxes carries a grid line.
void addLanes(std::vector<double>& values, const std::vector<double>& faces)
{
    for (std::size_t k = 0; k + 1 < faces.size(); ++k) {
        const double gap = faces[k + 1] - faces[k];
        // Boxes closer than that stand side by side: the line would run along their faces.
        if (gap >= 6.0 && gap < 2 * OrthogonalRouteSearch::kLane + 2)
            values.push_back((faces[k] + faces[k + 1]) / 2);
    }
}

// The open states of the search, lowest estimate first; among equal ones the deeper, then the lower
// state, so the order is total and any queue pops the same sequence (no two entries are equal: a state
// is pushed again only with a lower cost). Four children per node: half the levels of a binary heap. The
// estimates lie in an array of their own, so that the four children of a node are compared from one or
// two cache lines, mostly without a branch: equal estimates are rare. One entry is held outside the heap:
// a step straight towards the goal lowers the estimate, so the best child of the state just taken is
// usually the next one out, and it then passes no heap at all. The buffers serve search after search
// (GUI thread only).
class OpenQueue {
public:
    struct Entry {
        double f;
        double g;
        // Row, column and axis packed in the order of the state's number (row * columns + column) * 2 +
        // axis, so that they compare alike and a popped entry needs no division to find its node.
        std::uint64_t state;

        static std::uint64_t pack(int i, int j, int axis)
        {
            return (std::uint64_t(j) << 33) | (std::uint64_t(i) << 1) | std::uint64_t(axis);
        }
        int column() const { return int((state >> 1) & 0xffffffffu); }
        int row() const { return int(state >> 33); }
        int axis() const { return int(state & 1u); }
    };

    void clear()
    {
        m_f.clear();
        m_rest.clear();
        m_held = false;
        m_far.clear();
        m_bound = -1.0;
    }

    bool empty() const { return !m_held && m_f.empty() && m_far.empty(); }

    void push(const Entry& e)
    {
        if (m_bound < 0.0) {
            // The first entry sets the band of estimates kept in order.
            m_span = kFirstSpan;
            m_bound = e.f + m_span;
        }
        if (!(e.f < m_bound)) {
            m_far.push_back(e);
        } else if (!m_held) {
            m_slot = e;
            m_held = true;
        } else if (before(e.f, e.g, e.state, m_slot.f, {m_slot.g, m_slot.state})) {
            heapPush(m_slot);
            m_slot = e;
        } else {
            heapPush(e);
        }
    }

    Entry pop()
    {
        if (!m_held && m_f.empty())
            refill();
        if (m_held &&
            (m_f.empty() || before(m_slot.f, m_slot.g, m_slot.state, m_f.front(), m_rest.front()))) {
            m_held = false;
            return m_slot;
        }
        return heapPop();
    }

private:
    struct Rest {
        double g;
        std::uint64_t state;
    };

    // The ordered part holds the entries whose estimate lies below a bound, the rest wait unordered:
    // most entries of a search are never taken, and those then cost no heap work. When the ordered part
    // runs out, the bound moves past the lowest waiting entry, by a band twice as wide as the last.
    static constexpr double kFirstSpan = 256.0;

    void refill()
    {
        double lowest = std::numeric_limits<double>::infinity();
        for (const Entry& e : m_far)
            lowest = std::min(lowest, e.f);
        m_span *= 2;
        m_bound = lowest + m_span;
        if (!(m_bound > lowest))
            m_bound = std::numeric_limits<double>::infinity();
        std::size_t kept = 0;
        for (const Entry& e : m_far) {
            if (e.f < m_bound)
                push(e);
            else
                m_far[kept++] = e;
        }
        m_far.resize(kept);
    }

    static bool tieBefore(double ag, std::uint64_t as, const Rest& b)
    {
        if (ag != b.g)
            return ag > b.g;
        return as < b.state;
    }
    static bool before(double af, double ag, std::uint64_t as, double bf, const Rest& b)
    {
        if (af != bf)
            return af < bf;
        return tieBefore(ag, as, b);
    }

    void heapPush(const Entry& e)
    {
        std::size_t hole = m_f.size();
        m_f.push_back(e.f);
        m_rest.push_back({e.g, e.state});
        while (hole > 0) {
            const std::size_t up = (hole - 1) / 4;
            if (!before(e.f, e.g, e.state, m_f[up], m_rest[up]))
                break;
            m_f[hole] = m_f[up];
            m_rest[hole] = m_rest[up];
            hole = up;
        }
        m_f[hole] = e.f;
        m_rest[hole] = {e.g, e.state};
    }

    // The index of the first among children [first, end) by the queue's order.
    std::size_t bestChild(std::size_t first, std::size_t end) const
    {
        std::size_t best = first;
        double bestF = m_f[first];
        for (std::size_t c = first + 1; c < end; ++c) {
            const double f = m_f[c];
            if (f == bestF) {
                if (tieBefore(m_rest[c].g, m_rest[c].state, m_rest[best]))
                    best = c;
                continue;
            }
            // A select rather than a branch: which child is lower is a coin toss.
            const bool lower = f < bestF;
            best = lower ? c : best;
            bestF = lower ? f : bestF;
        }
        return best;
    }

    Entry heapPop()
    {
        const Entry top{m_f.front(), m_rest.front().g, m_rest.front().state};
        const double lastF = m_f.back();
        const Rest last = m_rest.back();
        m_f.pop_back();
        m_rest.pop_back();
        const std::size_t n = m_f.size();
        if (n == 0)
            return top;
        std::size_t hole = 0;
        for (;;) {
            const std::size_t first = 4 * hole + 1;
            if (first >= n)
                break;
            const std::size_t best = bestChild(first, std::min(first + 4, n));
            if (!before(m_f[best], m_rest[best].g, m_rest[best].state, lastF, last))
                break;
            m_f[hole] = m_f[best];
            m_rest[hole] = m_rest[best];
            hole = best;
        }
        m_f[hole] = lastF;
        m_rest[hole] = last;
        return top;
    }

    std::vector<double> m_f;
    std::vector<Rest> m_rest;
    Entry m_slot{0.0, 0.0, 0};
    bool m_held = false;
    std::vector<Entry> m_far;
    double m_bound = -1.0;
    double m_span = kFirstSpan;
};

// Per node, the directions (bit 1 << d) in which no grid edge leads on: blocked, or off the grid.
using BlockedSteps = std::uint8_t;

// std::lower_bound and std::upper_bound of v in sorted lines, by halving without a branch on the values:
// where a grid's boxes fall among its lines is anybody's guess, so a branch on them mostly goes wrong.
std::size_t firstNotBelow(const std::vector<double>& lines, double v)
{
    if (lines.empty())
        return 0;
    const double* base = lines.data();
    for (std::size_t n = lines.size(); n > 1;) {
        const std::size_t half = n / 2;
        base = base[half] < v ? base + half : base;
        n -= half;
    }
    return std::size_t(base - lines.data()) + (*base < v ? 1 : 0);
}

std::size_t firstAbove(const std::vector<double>& lines, double v)
{
    if (lines.empty())
        return 0;
    const double* base = lines.data();
    for (std::size_t n = lines.size(); n > 1;) {
        const std::size_t half = n / 2;
        base = v < base[half] ? base : base + half;
        n -= half;
    }
    return std::size_t(base - lines.data()) + (v < *base ? 0 : 1);
}

// The estimate's parts along one axis, per grid line: the distance to the goal's line and its class:
// 0 on the goal's line, 1 off it, 2 off it behind the direction of arrival (on the arrival's axis only).
struct EstimateLines {
    std::vector<double> distance;
    std::vector<std::uint8_t> kind;

    // The goals' lines span [low, high] (one line where they are equal): a line between them counts as
    // on a goal's line, so that the estimate never counts more than the nearest goal needs.
    void fill(const std::vector<double>& lines, double low, double high, bool arrivalAxis, double arriveSign)
    {
        distance.resize(lines.size());
        kind.resize(lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const double d = lines[k] < low ? low - lines[k] : lines[k] > high ? high - lines[k] : 0.0;
            distance[k] = std::abs(d);
            kind[k] = d == 0 ? 0 : (arrivalAxis && d * arriveSign < 0) ? 2 : 1;
        }
    }
};

// What the search knows of one state: the cheapest cost so far, where it came from and the call that
// wrote it. One record per state keeps a step's reads on one cache line.
struct KnownState {
    double cost;
    int parent;
    std::uint32_t stamp;
};

// The buffers of the grids searched one after the other: reused from search to search, sized for the
// largest grid so far, so that a run of searches does not pay for them again and again.
struct GridBuffers {
    std::vector<BlockedSteps> blocked; // node j * nx + i
    std::vector<BlockedSteps> near;    // node j * nx + i: the steps that run along a box (kBoxClearance)
    std::vector<BlockedSteps> onLane;  // node j * nx + i: the steps on another pair's lane (kLaneClearance)
    std::vector<KnownState> known;     // per state; a stamp marks the entries of this call
    std::uint32_t generation = 0;
    OpenQueue queue;
    EstimateLines alongX;
    EstimateLines alongY;
    long long expanded = 0; // by the last search, over all its regions
};

// The visibility grid of one region: lines, blocked grid edges and the A* search over them. It works in
// the buffers it is given: one grid at a time per buffers.
class Grid {
public:
    Grid(std::vector<double> xs, std::vector<double> ys, GridBuffers& buffers)
        : m_xs(std::move(xs)), m_ys(std::move(ys)), m_nx(int(m_xs.size())), m_ny(int(m_ys.size())),
          m_buffers(buffers), m_blocked(buffers.blocked), m_near(buffers.near), m_onLane(buffers.onLane)
    {
        const std::size_t nx = std::size_t(m_nx);
        const std::size_t ny = std::size_t(m_ny);
        m_blocked.assign(nx * ny, 0);
        m_near.assign(nx * ny, 0);
        m_onLane.assign(nx * ny, 0);
        for (std::size_t i = 0; i < nx; ++i) {
            m_blocked[i] |= 1u << MinusY;
            m_blocked[(ny - 1) * nx + i] |= 1u << PlusY;
        }
        for (std::size_t j = 0; j < ny; ++j) {
            m_blocked[j * nx] |= 1u << MinusX;
            m_blocked[j * nx + nx - 1] |= 1u << PlusX;
        }
    }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    int columns() const { return m_nx; }
    int rows() const { return m_ny; }
    double x(int i) const { return m_xs[std::size_t(i)]; }
    double y(int j) const { return m_ys[std::size_t(j)]; }

    int column(double v) const { return index(m_xs, v); }
    int row(double v) const { return index(m_ys, v); }

    // Blocks every grid edge that meets the closed rectangle.
    void block(const QRectF& r) { mark(r, m_blocked); }

    // Marks every grid edge that meets the closed rectangle as a run along a box: it costs more.
    void markNear(const QRectF& r) { mark(r, m_near); }

    // Marks the grid edges along a lane (the rectangle around it) that another pair's route takes: only
    // those that run along it, so that crossing the lane costs nothing more. With `blocks`, those edges
    // are blocked instead.
    void markLane(const QRectF& r, bool horizontal, bool blocks = false)
    {
        mark(r, blocks ? m_blocked : m_onLane, horizontal, !horizontal);
    }

    // Every grid edge that meets the closed rectangle, in `steps`.
    void mark(const QRectF& r, std::vector<BlockedSteps>& steps, bool horizontal = true, bool vertical = true)
    {
        const std::size_t lowX = firstNotBelow(m_xs, r.left());
        const std::size_t highX = firstAbove(m_xs, r.right());
        const std::size_t lowY = firstNotBelow(m_ys, r.top());
        const std::size_t highY = firstAbove(m_ys, r.bottom());
        const std::size_t nx = std::size_t(m_nx);
        // Horizontal edges on the rows inside the rectangle's height that reach into its width. The edge
        // from i to i + 1 sets PlusX on i and MinusX on i + 1: inner nodes take both in one store.
        constexpr BlockedSteps plusX = 1u << PlusX;
        constexpr BlockedSteps minusX = 1u << MinusX;
        constexpr BlockedSteps plusY = 1u << PlusY;
        constexpr BlockedSteps minusY = 1u << MinusY;
        const int i0 = std::max(0, int(lowX) - 1);
        const int i1 = std::min(m_nx - 2, int(highX) - 1);
        for (int j = int(lowY); horizontal && i0 <= i1 && j < int(highY); ++j) {
            BlockedSteps* row = steps.data() + std::size_t(j) * nx;
            row[i0] |= plusX;
            for (int i = i0 + 1; i <= i1; ++i)
                row[i] |= plusX | minusX;
            row[i1 + 1] |= minusX;
        }
        // Vertical edges on the columns inside its width that reach into its height: PlusY on the row
        // below the edge, MinusY on the row above, both on the rows between.
        const int j0 = std::max(0, int(lowY) - 1);
        const int j1 = std::min(m_ny - 2, int(highY) - 1);
        for (int j = j0; vertical && j <= j1 + 1 && j0 <= j1; ++j) {
            const BlockedSteps bits = BlockedSteps((j <= j1 ? plusY : 0u) | (j > j0 ? minusY : 0u));
            BlockedSteps* row = steps.data() + std::size_t(j) * nx;
            for (int i = int(lowX); i < int(highX); ++i)
                row[i] |= bits;
        }
    }

    // Whether the open grid edges lead from node (i, j) to the region's edge.
    bool reachesBorder(int i, int j) const
    {
        std::vector<std::uint8_t> seen(std::size_t(m_nx) * std::size_t(m_ny), 0);
        std::vector<int> stack{j * m_nx + i};
        seen[std::size_t(j * m_nx + i)] = 1;
        while (!stack.empty()) {
            const int node = stack.back();
            stack.pop_back();
            const int ci = node % m_nx;
            const int cj = node / m_nx;
            if (ci == 0 || cj == 0 || ci == m_nx - 1 || cj == m_ny - 1)
                return true;
            for (int dir = 0; dir < 4; ++dir) {
                if (m_blocked[std::size_t(node)] & (1u << dir))
                    continue;
                const int next = node + (dir == PlusX ? 1 : dir == MinusX ? -1 : dir == PlusY ? m_nx : -m_nx);
                if (!seen[std::size_t(next)]) {
                    seen[std::size_t(next)] = 1;
                    stack.push_back(next);
                }
            }
        }
        return false;
    }

    struct Result {
        std::vector<QPointF> nodes; // the grid points from start to goal; empty when none
        bool reachedBorder = false; // the search touched the region's edge, so a wider region may help
        bool outOfBudget = false;   // the search stopped when `budget` ran out
        int start = -1;             // which of the starts and goals the path joins
        int goal = -1;
    };

    // A start or goal node and what starting or ending there costs besides the path.
    struct Terminal {
        int i = 0;
        int j = 0;
        double cost = 0.0;
    };

    // Cheapest path from a start node leaving in startDir to a goal node arriving in arriveDir, with
    // length plus kBendCost per change of direction plus the two terminals' costs, never reversing. Every
    // state expanded takes one from `budget`; when none is left the search stops without a path.
    Result search(const std::vector<Terminal>& starts, int startDir, const std::vector<Terminal>& goals,
                  int arriveDir, double greed, long long& budget) const;

private:
    static int index(const std::vector<double>& lines, double v)
    {
        const auto it = std::lower_bound(lines.begin(), lines.end(), v);
        if (it == lines.end() || *it != v)
            return -1;
        return int(it - lines.begin());
    }

    std::vector<double> m_xs;
    std::vector<double> m_ys;
    int m_nx;
    int m_ny;
    GridBuffers& m_buffers;
    std::vector<BlockedSteps>& m_blocked; // node j * nx + i
    std::vector<BlockedSteps>& m_near;    // node j * nx + i
    std::vector<BlockedSteps>& m_onLane;  // node j * nx + i
};

Grid::Result Grid::search(const std::vector<Terminal>& starts, int startDir,
                          const std::vector<Terminal>& goals, int arriveDir, double greed,
                          long long& budget) const
{
    // A state is a node and the axis the route travels on there: turning round on a line never pays,
    // and the stubs' blocks keep the route from running back into its slots.
    Result result;
    const std::size_t states = std::size_t(m_nx) * std::size_t(m_ny) * 2;
    using Known = KnownState;
    std::vector<Known>& known = m_buffers.known;
    std::uint32_t& generation = m_buffers.generation;
    OpenQueue& queue = m_buffers.queue;
    EstimateLines& alongX = m_buffers.alongX;
    EstimateLines& alongY = m_buffers.alongY;
    if (known.size() < states) {
        // At least doubled: growing step by step would refill it again and again.
        known.assign(std::max(states, known.size() * 2), Known{0.0, -1, 0});
        generation = 0;
    }
    if (++generation == 0) {
        for (Known& k : known)
            k.stamp = 0;
        generation = 1;
    }
    const int arriveAxis = arriveDir / 2;
    const double arriveSign = (arriveDir == PlusX || arriveDir == PlusY) ? 1.0 : -1.0;
    double lowX = std::numeric_limits<double>::infinity();
    double highX = -lowX;
    double lowY = lowX;
    double highY = -lowX;
    for (const Terminal& goal : goals) {
        lowX = std::min(lowX, x(goal.i));
        highX = std::max(highX, x(goal.i));
        lowY = std::min(lowY, y(goal.j));
        highY = std::max(highY, y(goal.j));
    }
    alongX.fill(m_xs, lowX, highX, arriveAxis == 0, arriveSign);
    alongY.fill(m_ys, lowY, highY, arriveAxis == 1, arriveSign);
    // Length to the goal plus the bends it takes at least: one to change axis, two to leave a line and
    // come back to it, and two when the goal lies behind the direction of arrival. Indexed by the axis
    // travelled and the kinds of the column and the row.
    double bendCosts[2][3][3];
    for (int axis = 0; axis < 2; ++axis) {
        for (int kx = 0; kx < 3; ++kx) {
            for (int ky = 0; ky < 3; ++ky) {
                const bool offX = kx != 0;
                const bool offY = ky != 0;
                int bends = 0;
                if (offX && offY)
                    bends = axis == arriveAxis ? 2 : 1;
                else if (!offX && !offY)
                    bends = axis == arriveAxis ? 0 : 1;
                else if ((offX ? 0 : 1) == arriveAxis)
                    bends = axis == arriveAxis ? 0 : 1;
                else
                    bends = 2;
                if (kx == 2 || ky == 2)
                    bends = std::max(bends, 2);
                bendCosts[axis][kx][ky] = bends * OrthogonalRouteSearch::kBendCost;
            }
        }
    }
    const double* const distanceX = alongX.distance.data();
    const double* const distanceY = alongY.distance.data();
    const std::uint8_t* const kindX = alongX.kind.data();
    const std::uint8_t* const kindY = alongY.kind.data();
    auto estimate = [&](int i, int j, int axis) {
        return distanceX[i] + distanceY[j] + bendCosts[axis][kindX[i]][kindY[j]];
    };
    const std::size_t nx = std::size_t(m_nx);
    auto stateOf = [&](int i, int j, int axis) {
        return (std::size_t(j) * nx + std::size_t(i)) * 2 + std::size_t(axis);
    };
    const double* const xs = m_xs.data();
    const double* const ys = m_ys.data();
    const BlockedSteps* const blocked = m_blocked.data();
    const BlockedSteps* const nearBox = m_near.data();
    const BlockedSteps* const takenLane = m_onLane.data();
    // A step along a box or on another pair's lane costs its length and the clearance or lane term's share.
    constexpr double kNearStep = kSearchCosts.clearance;
    constexpr double kLaneStep = kSearchCosts.lane;

    queue.clear();
    const int startAxis = startDir / 2;
    for (const Terminal& s : starts) {
        const std::size_t start = stateOf(s.i, s.j, startAxis);
        if (known[start].stamp == generation && known[start].cost <= s.cost)
            continue;
        known[start] = {s.cost, -1, generation};
        queue.push({s.cost + greed * estimate(s.i, s.j, startAxis), s.cost,
                    OpenQueue::Entry::pack(s.i, s.j, startAxis)});
    }

    double bestTotal = std::numeric_limits<double>::infinity();
    std::size_t bestState = 0;
    bool found = false;
    while (!queue.empty()) {
        const OpenQueue::Entry top = queue.pop();
        if (top.f >= bestTotal)
            break;
        const int axis = top.axis();
        const int i = top.column();
        const int j = top.row();
        const std::size_t state = stateOf(i, j, axis);
        if (top.g > known[state].cost)
            continue;
        if (--budget < 0) {
            result.outOfBudget = true;
            return result;
        }
        if (i == 0 || j == 0 || i == m_nx - 1 || j == m_ny - 1)
            result.reachedBorder = true;
        for (std::size_t k = 0; k < goals.size(); ++k) {
            if (i != goals[k].i || j != goals[k].j)
                continue;
            const double total =
                top.g + goals[k].cost + (axis == arriveAxis ? 0.0 : OrthogonalRouteSearch::kBendCost);
            if (total < bestTotal) {
                bestTotal = total;
                bestState = state;
                result.goal = int(k);
                found = true;
            }
        }
        // A step's length is the gap between two neighbouring lines, as |x(ni) - x(i)| + 0 gives it.
        auto relax = [&](int ni, int nj, int nextAxis, double step) {
            const double g = top.g + step + (nextAxis == axis ? 0.0 : OrthogonalRouteSearch::kBendCost);
            const std::size_t s = stateOf(ni, nj, nextAxis);
            Known& k = known[s];
            if (k.stamp == generation && k.cost <= g)
                return;
            k = {g, int(state), generation};
            // An entry at or above the best total found would only end the search when taken, after
            // every one below it: it need not be queued.
            const double f = g + greed * estimate(ni, nj, nextAxis);
            if (f < bestTotal)
                queue.push({f, g, OpenQueue::Entry::pack(ni, nj, nextAxis)});
        };
        const BlockedSteps closed = blocked[state / 2];
        const BlockedSteps near = nearBox[state / 2];
        const BlockedSteps lane = takenLane[state / 2];
        auto weight = [near, lane](int dir) {
            return 1.0 + ((near & (1u << dir)) ? kNearStep : 0.0) + ((lane & (1u << dir)) ? kLaneStep : 0.0);
        };
        if (!(closed & (1u << PlusX)))
            relax(i + 1, j, 0, (xs[i + 1] - xs[i]) * weight(PlusX));
        if (!(closed & (1u << MinusX)))
            relax(i - 1, j, 0, (xs[i] - xs[i - 1]) * weight(MinusX));
        if (!(closed & (1u << PlusY)))
            relax(i, j + 1, 1, (ys[j + 1] - ys[j]) * weight(PlusY));
        if (!(closed & (1u << MinusY)))
            relax(i, j - 1, 1, (ys[j] - ys[j - 1]) * weight(MinusY));
    }
    if (!found)
        return result;
    std::vector<QPointF> reversed;
    std::size_t first = bestState;
    for (long long s = (long long)bestState; s >= 0; s = known[std::size_t(s)].parent) {
        const std::size_t node = std::size_t(s) / 2;
        reversed.emplace_back(x(int(node % std::size_t(m_nx))), y(int(node / std::size_t(m_nx))));
        first = node;
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
        if (std::size_t(starts[k].j) * nx + std::size_t(starts[k].i) == first)
            result.start = int(k);
    }
    result.nodes.assign(reversed.rbegin(), reversed.rend());
    return result;
}

// The estimate that hurries the search along leaves stairs: a segment between two parallel ones that
// could lie in line with the segment before or after it, two bends fewer. Such a segment moves there
// wherever the two new segments touch no block, nor run along a lane of `alongBlocked` (the zones where a
// step along a taken lane is none: [0] vertical lanes, [1] horizontal). The first and last segments (the
// stubs) stay.
QList<QPointF> straighten(QList<QPointF> route, const QList<QRectF>& blocks, const QList<QRectF>& moreBlocks,
                          const QList<QRectF> (&alongBlocked)[2])
{
    auto clear = [&](QPointF p, QPointF q) {
        for (const QList<QRectF>* list : {&blocks, &moreBlocks}) {
            for (const QRectF& b : *list) {
                if (segmentTouchesRect(p, q, b))
                    return false;
            }
        }
        const bool horizontal = p.y() == q.y();
        for (const QRectF& zone : alongBlocked[horizontal ? 1 : 0]) {
            if (segmentTouchesRect(p, q, zone))
                return false;
        }
        return true;
    };
    bool changed = true;
    while (changed) {
        changed = false;
        // Points a, b, c, d with a-b and c-d parallel; b and c move, a and d stay.
        for (int i = 1; i + 3 <= int(route.size()) - 2 && !changed; ++i) {
            const QPointF a = route[i];
            const QPointF b = route[i + 1];
            const QPointF c = route[i + 2];
            const QPointF d = route[i + 3];
            const bool horizontal = a.y() == b.y();
            // The middle segment in line with the one after d (corner on a-b's line, across from d), or
            // with the one before a (corner on c-d's line, across from a).
            const QPointF options[] = {horizontal ? QPointF(d.x(), a.y()) : QPointF(a.x(), d.y()),
                                       horizontal ? QPointF(a.x(), c.y()) : QPointF(c.x(), a.y())};
            for (int k = 0; k < 2 && !changed; ++k) {
                const QPointF corner = options[k];
                if (clear(a, corner) && clear(corner, d)) {
                    route[i + 1] = corner;
                    route.removeAt(i + 2);
                    route = simplifyRoute(route);
                    changed = true;
                }
            }
        }
    }
    return route;
}

// `sorted` with the values of `extra` merged in.
std::vector<double> mergedWith(const std::vector<double>& sorted, std::vector<double> extra)
{
    // A few values into a long run: each goes in after its equals, where a merge would put it.
    std::sort(extra.begin(), extra.end());
    std::vector<double> out;
    out.reserve(sorted.size() + extra.size());
    out = sorted;
    for (double v : extra)
        out.insert(std::upper_bound(out.begin(), out.end(), v), v);
    return out;
}

// The other boxes' share of a region's grid: their blocks and their faces and lanes, sorted. An edge
// tries several pairs of sides and slots among the same boxes, so the last share is kept (GUI thread
// only) and serves while the boxes given are the same to the bit.
struct ObstacleShare {
    QList<QRectF> obstacles;
    QList<QRectF> blocks;
    std::vector<double> xLanes;
    std::vector<double> yLanes;
    std::vector<double> xFaces;
    std::vector<double> yFaces;
};

} // namespace

// What a run of searches reuses: the grids' buffers, the last share and the share taken from an index.
struct OrthogonalRouteSearch::Scratch::Buffers {
    GridBuffers grid;
    ObstacleShare last;
    ObstacleShare indexed;
    std::vector<std::uint32_t> stamps; // per index entry: the last share that took it
    std::uint32_t generation = 0;
};

OrthogonalRouteSearch::Scratch::Scratch() : m_buffers(std::make_unique<Buffers>()) {}

OrthogonalRouteSearch::Scratch::~Scratch() = default;

long long OrthogonalRouteSearch::Scratch::lastExpansions() const
{
    return m_buffers->grid.expanded;
}

namespace {

using Buffers = OrthogonalRouteSearch::Scratch::Buffers;

const ObstacleShare& obstacleShare(const QList<QRectF>& obstacles, Buffers& buffers)
{
    ObstacleShare& last = buffers.last;
    const bool same = last.obstacles.size() == obstacles.size() &&
                      (last.obstacles.constData() == obstacles.constData() ||
                       std::memcmp(last.obstacles.constData(), obstacles.constData(),
                                   std::size_t(obstacles.size()) * sizeof(QRectF)) == 0);
    if (same)
        return last;
    last = ObstacleShare{obstacles, {}, {}, {}, {}, {}};
    last.blocks.reserve(obstacles.size());
    // What the hit count tests: the route's centre line keeps off the obstacle by half its stroke.
    for (const QRectF& o : obstacles)
        last.blocks << routeHitZone(o.normalized());
    for (const QRectF& b : std::as_const(last.blocks)) {
        last.xLanes.push_back(b.left() - OrthogonalRouteSearch::kLane);
        last.xLanes.push_back(b.right() + OrthogonalRouteSearch::kLane);
        last.yLanes.push_back(b.top() - OrthogonalRouteSearch::kLane);
        last.yLanes.push_back(b.bottom() + OrthogonalRouteSearch::kLane);
        last.xFaces.push_back(b.left());
        last.xFaces.push_back(b.right());
        last.yFaces.push_back(b.top());
        last.yFaces.push_back(b.bottom());
    }
    for (std::vector<double>* values : {&last.xLanes, &last.yLanes, &last.xFaces, &last.yFaces})
        std::sort(values->begin(), values->end());
    return last;
}

// The share of the index's entries that meet the region, built from its sorted runs: the lanes within the
// region and the faces near enough to it that a gap between two of them can put a line into it, which is
// all of the lists that the region's grid takes (GUI thread only, like the search).
const ObstacleShare& indexedShare(const RouteObstacleIndex& index, const QRectF& region, int skipA, int skipB,
                                  Buffers& buffers)
{
    ObstacleShare& share = buffers.indexed;
    std::vector<std::uint32_t>& stamps = buffers.stamps;
    std::uint32_t& generation = buffers.generation;
    share.obstacles.clear();
    share.blocks.clear();
    for (std::vector<double>* values : {&share.xLanes, &share.yLanes, &share.xFaces, &share.yFaces})
        values->clear();
    if (++generation == 0) {
        std::fill(stamps.begin(), stamps.end(), 0u);
        generation = 1;
    }
    if (stamps.size() < std::size_t(index.size()))
        stamps.resize(std::size_t(index.size()), 0u);
    std::uint32_t* const stamp = stamps.data();
    index.forEachMeeting(region, skipA, skipB, [&](int entry) {
        stamp[entry] = generation;
        share.obstacles << index.inset(entry);
        share.blocks << index.zone(entry);
    });
    auto take = [&](const std::vector<RouteObstacleIndex::Line>& lines, double lo, double hi,
                    std::vector<double>& out) {
        const auto end = lines.end();
        for (auto it = RouteObstacleIndex::lowerBound(lines, lo); it != end && it->v <= hi; ++it) {
            if (stamp[it->entry] == generation)
                out.push_back(it->v);
        }
    };
    // addLanes puts a line between two faces less than this apart.
    constexpr double reach = 2 * OrthogonalRouteSearch::kLane + 2;
    take(index.lanes(true), region.left(), region.right(), share.xLanes);
    take(index.lanes(false), region.top(), region.bottom(), share.yLanes);
    take(index.faces(true), region.left() - reach, region.right() + reach, share.xFaces);
    take(index.faces(false), region.top() - reach, region.bottom() + reach, share.yFaces);
    return share;
}

// One place an end may take: its port, where its stub ends, and what taking it costs besides the route.
struct EndPlace {
    QPointF port;
    QPointF stub;
    double stubLength = 0.0;
    double offset = 0.0;
    double cost = 0.0;
};

// The places of one end: its port and each of `shifts` along its side (none: the port alone, at no
// cost), each with its stub: the usual length, or halfway between the own zone and a box standing closer
// in front of the slot, so that the route can turn in the gap without touching either. A place whose stub
// would end at its own zone (sending the route along the face of its box) is left out; so is every place
// when the port's own is. The stub's run along the other boxes and the taken lanes counts in its cost.
std::vector<EndPlace> endPlaces(QPointF port, SlotSide side,
                                const QList<OrthogonalRouteSearch::Shift>& shifts, const QRectF& ownZone,
                                const QRectF& otherZone, double usual, const ObstacleShare& share,
                                const OrthogonalRouteSearch::Ends& ends)
{
    const int dir = directionOut(side);
    const bool alongY = side == SlotSide::Left || side == SlotSide::Right;
    QList<OrthogonalRouteSearch::Shift> all = shifts;
    if (all.isEmpty())
        all.append({0.0, 0.0});
    std::vector<EndPlace> places;
    for (const OrthogonalRouteSearch::Shift& shift : std::as_const(all)) {
        EndPlace place;
        place.port = port + (alongY ? QPointF(0.0, shift.offset) : QPointF(shift.offset, 0.0));
        place.offset = shift.offset;
        place.cost = shift.cost;
        const double out = std::max(0.0, faceBeyond(place.port, dir, ownZone));
        const double run =
            std::min(freeRun(place.port, dir, share.blocks), freeRun(place.port, dir, {otherZone}));
        const double length = std::min(usual, (out + run) / 2);
        if (length < out + kMinStubClearance) {
            if (shift.offset == 0.0)
                return {};
            continue;
        }
        place.stub = place.port + sideDirection(side) * length;
        place.stubLength = length;
        if (shifts.size() > 1) {
            const QList<QPointF> stub{place.port, place.stub};
            place.cost += kSearchCosts.clearance * lengthNearRects(stub, share.obstacles);
            if (ends.lanes)
                place.cost += kSearchCosts.lane *
                              ends.lanes->runOnLanes(stub, {ends.fromEnd, ends.toEnd}, kLaneClearance, true);
        }
        places.push_back(place);
    }
    return places;
}

// Whether a route that leaves the region touches none of the boxes beyond it, which its share lacks.
using ClearBeyond = std::function<bool(const QList<QPointF>&)>;

// One attempt within one region. Empty when nothing was found; `widen` tells whether a larger region
// could help. `offsets`, when given, takes the offsets of the two places the route joins.
QList<QPointF> searchRegion(const OrthogonalRouteSearch::Ends& ends, const QRectF& region,
                            const ObstacleShare& share, const ClearBeyond& clearBeyond, bool* widen,
                            GridBuffers& buffers, long long& budget, QPointF* offsets = nullptr)
{
    *widen = false;
    const int fromDir = directionOut(ends.fromSide);
    const int toDir = directionOut(ends.toSide);

    // The two boxes as the hit count sees them.
    const QRectF fromZone = routeHitZone(insetRect(ends.fromRect.normalized()));
    const QRectF toZone = routeHitZone(insetRect(ends.toRect.normalized()));
    const double usual = stubLength(ends.fromSide, ends.toSide, ends.fromRect, ends.toRect);
    const std::vector<EndPlace> froms =
        endPlaces(ends.fromPort, ends.fromSide, ends.fromShifts, fromZone, toZone, usual, share, ends);
    const std::vector<EndPlace> tos =
        endPlaces(ends.toPort, ends.toSide, ends.toShifts, toZone, fromZone, usual, share, ends);
    if (froms.empty() || tos.empty())
        return {};
    // The port's own place is the first (offset 0), whose stub sets the clearance of the own boxes.
    const EndPlace* fromHome = &froms.front();
    const EndPlace* toHome = &tos.front();
    for (const EndPlace& place : froms)
        fromHome = place.offset == 0.0 ? &place : fromHome;
    for (const EndPlace& place : tos)
        toHome = place.offset == 0.0 ? &place : toHome;
    const double fromOut = std::max(0.0, faceBeyond(fromHome->port, fromDir, fromZone));
    const double toOut = std::max(0.0, faceBeyond(toHome->port, toDir, toZone));
    const double fromStubLength = fromHome->stubLength;
    const double toStubLength = toHome->stubLength;

    // What the route must not touch: the other boxes, its own boxes with the band around them, and its
    // own stubs, every place's (so that it does not cross back over them).
    const double fromClear = std::min(kOwnClearance, (fromStubLength - fromOut) / 2);
    const double toClear = std::min(kOwnClearance, (toStubLength - toOut) / 2);
    const QRectF fromBlock = fromZone.adjusted(-fromClear, -fromClear, fromClear, fromClear);
    const QRectF toBlock = toZone.adjusted(-toClear, -toClear, toClear, toClear);
    QList<QRectF> ownBlocks{fromBlock, toBlock};
    for (const EndPlace& place : froms)
        ownBlocks << QRectF(place.port, place.stub - sideDirection(ends.fromSide) * 0.5).normalized();
    for (const EndPlace& place : tos)
        ownBlocks << QRectF(place.port, place.stub - sideDirection(ends.toSide) * 0.5).normalized();

    // The lanes around the own boxes lie where other routes take them round these boxes: off their
    // zones, not off the wider blocks. Routes along one box then share a lane, which the layout spreads,
    // instead of running a few units apart.
    constexpr double lane = OrthogonalRouteSearch::kLane;
    std::vector<double> xs{region.left(), region.right()};
    std::vector<double> ys{region.top(), region.bottom()};
    const QList<QRectF> taken = ends.lanes
                                    ? ends.lanes->lanesIn(region, {ends.fromEnd, ends.toEnd}, ends.keepsClear)
                                    : QList<QRectF>();
    // Kept off the other lines, the route needs the lanes beside theirs.
    if (ends.keepsClear) {
        for (const QRectF& t : taken) {
            std::vector<double>& values = t.height() == 0.0 ? ys : xs;
            const double axis = t.height() == 0.0 ? t.top() : t.left();
            values.push_back(axis - kLineGap);
            values.push_back(axis + kLineGap);
        }
    }
    for (const std::vector<EndPlace>* places : {&froms, &tos}) {
        for (const EndPlace& place : *places) {
            xs.push_back(place.stub.x());
            ys.push_back(place.stub.y());
        }
    }
    const std::vector<double> xLanes =
        mergedWith(share.xLanes, {fromZone.left() - lane, fromZone.right() + lane, toZone.left() - lane,
                                  toZone.right() + lane});
    const std::vector<double> yLanes =
        mergedWith(share.yLanes, {fromZone.top() - lane, fromZone.bottom() + lane, toZone.top() - lane,
                                  toZone.bottom() + lane});
    addLanes(
        xs, mergedWith(share.xFaces, {fromBlock.left(), fromBlock.right(), toBlock.left(), toBlock.right()}));
    addLanes(
        ys, mergedWith(share.yFaces, {fromBlock.top(), fromBlock.bottom(), toBlock.top(), toBlock.bottom()}));
    const std::vector<double> gx =
        gridLines(std::move(xs), xLanes, region.left(), region.right(), fromHome->stub.x(), toHome->stub.x());
    const std::vector<double> gy =
        gridLines(std::move(ys), yLanes, region.top(), region.bottom(), fromHome->stub.y(), toHome->stub.y());
    if (gx.size() < 2 || gy.size() < 2 || gx.size() * gy.size() > kMaxGridNodes ||
        gx.size() > kMaxGridLines || gy.size() > kMaxGridLines)
        return {};

    Grid grid(gx, gy, buffers);
    // The other boxes' clearance zones: a step within kBoxClearance of one runs along it. Marked before
    // the blocks, which they contain.
    constexpr double reach = kBoxClearance - kRouteHalfStroke;
    QList<QRectF> nearZones;
    nearZones.reserve(share.blocks.size());
    for (const QRectF& b : share.blocks) {
        nearZones << b.adjusted(-reach, -reach, reach, reach);
        if (ends.keepsClear)
            grid.block(nearZones.back());
        else
            grid.markNear(nearZones.back());
    }
    // The lanes of routes between other pairs: a step closer to one than kLaneClearance runs on it.
    constexpr double across = kLaneClearance - 0.5;
    QList<QRectF> alongBlocked[2];
    for (const QRectF& t : taken) {
        const bool horizontal = t.height() == 0.0;
        const QRectF zone =
            horizontal ? t.adjusted(0.5, -across, -0.5, across) : t.adjusted(-across, 0.5, across, -0.5);
        grid.markLane(zone, horizontal, ends.keepsClear);
        if (ends.keepsClear)
            alongBlocked[horizontal ? 1 : 0] << zone;
    }
    for (const QList<QRectF>* list : {&share.blocks, &std::as_const(ownBlocks)}) {
        for (const QRectF& b : *list)
            grid.block(b);
    }

    // Places off the grid (a stub end that the lines merged away) take no part; the port's own must.
    auto terminals = [&grid](const std::vector<EndPlace>& places, bool* homeMissing) {
        std::vector<Grid::Terminal> out;
        *homeMissing = false;
        for (const EndPlace& place : places) {
            const int i = grid.column(place.stub.x());
            const int j = grid.row(place.stub.y());
            if (i < 0 || j < 0) {
                *homeMissing = *homeMissing || place.offset == 0.0;
                out.push_back({-1, -1, 0.0});
                continue;
            }
            out.push_back({i, j, place.cost});
        }
        return out;
    };
    bool fromMissing = false;
    bool toMissing = false;
    std::vector<Grid::Terminal> starts = terminals(froms, &fromMissing);
    std::vector<Grid::Terminal> goals = terminals(tos, &toMissing);
    if (fromMissing || toMissing)
        return {};
    // The terminals' indices stay those of the places: the ones off the grid are marked, then skipped.
    std::vector<int> startPlace;
    std::vector<int> goalPlace;
    auto onGrid = [](std::vector<Grid::Terminal>& list, std::vector<int>& place) {
        std::vector<Grid::Terminal> kept;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (list[k].i >= 0) {
                kept.push_back(list[k]);
                place.push_back(int(k));
            }
        }
        list.swap(kept);
    };
    onGrid(starts, startPlace);
    onGrid(goals, goalPlace);
    const int ti = grid.column(toHome->stub.x());
    const int tj = grid.row(toHome->stub.y());
    // Careful first; where that takes too long, hurried with what is left of the budget.
    long long careful = std::min(budget, kCarefulStates);
    const long long before = careful;
    Grid::Result found = grid.search(starts, fromDir, goals, toDir ^ 1, kGreed, careful);
    budget -= before - std::max(careful, 0LL);
    if (found.outOfBudget && budget > 0)
        found = grid.search(starts, fromDir, goals, toDir ^ 1, kHurriedGreed, budget);
    if (found.outOfBudget)
        return {};
    if (found.nodes.empty() || found.start < 0 || found.goal < 0) {
        // A wider region helps only when both ends lead out of this one.
        *widen = found.reachedBorder && grid.reachesBorder(ti, tj);
        return {};
    }
    *widen = true;
    const EndPlace& from = froms[std::size_t(startPlace[std::size_t(found.start)])];
    const EndPlace& to = tos[std::size_t(goalPlace[std::size_t(found.goal)])];

    QList<QPointF> route;
    route.reserve(int(found.nodes.size()) + 2);
    route << from.port;
    for (const QPointF& p : found.nodes)
        route << p;
    route << to.port;
    route = straighten(simplifyRoute(route), nearZones, ownBlocks, alongBlocked);

    // The same tests as the router's hit count, so that the caller can rely on a clean route.
    const QList<QRectF> endRects{insetRect(ends.fromRect), insetRect(ends.toRect)};
    auto clean = [&](const QList<QPointF>& r) {
        return isAxisParallelRoute(r) && countRectHits(r, share.obstacles, 0) == 0 &&
               (r.size() < 4 || countInteriorRectHits(r, endRects, 0) == 0);
    };
    if (!clean(route))
        return {};
    if (ends.lanes) {
        // A segment moved off a taken lane must not come to run along a box instead, nor, moved out of the
        // region, across a box beyond it: the share holds only the boxes that meet the region.
        QList<QPointF> apart =
            ends.lanes->apartClearOf(route, share.obstacles, endRects, {ends.fromEnd, ends.toEnd});
        if (region.contains(QPolygonF(apart).boundingRect()) || clearBeyond(apart))
            route = std::move(apart);
    }
    if (offsets)
        *offsets = QPointF(from.offset, to.offset);
    return route;
}

} // namespace

namespace {

// The search in the regions tried one after the other. `prepare(nearEnds, &region)` sets the region that
// the obstacles meeting nearEnds span, with room for a lane around them, and gives the share of the
// obstacles meeting that region; or null where that region's grid is sure to pass kMaxGridLines, which
// every wider region's grid then passes too.
template <typename Prepare>
QList<QPointF> searchWidening(const OrthogonalRouteSearch::Ends& ends, Prepare prepare,
                              const ClearBeyond& clearBeyond, GridBuffers& buffers,
                              QPointF* offsets = nullptr)
{
    buffers.expanded = 0;
    if (!finite(ends.fromRect) || !finite(ends.toRect) || !finite(ends.fromPort) || !finite(ends.toPort))
        return {};
    const QRectF core = ends.fromRect.normalized() | ends.toRect.normalized() |
                        QRectF(ends.fromPort, ends.toPort).normalized();
    // One budget for all the regions the route tries: past it the caller keeps its cheap route.
    const long long most = std::clamp(ends.mostStates, 0LL, kSearchExpansionBudget);
    // Without a state to expand no search finds anything: the boxes are not even gathered.
    if (most <= 0)
        return {};
    long long budget = most;
    QList<QPointF> route;
    for (double margin : kRegionMargins) {
        const QRectF nearEnds = core.adjusted(-margin, -margin, margin, margin);
        QRectF region = nearEnds;
        const ObstacleShare* share = prepare(nearEnds, &region);
        if (!share)
            break;
        bool widen = false;
        route = searchRegion(ends, region, *share, clearBeyond, &widen, buffers, budget, offsets);
        if (!route.isEmpty() || !widen || budget <= 0)
            break;
    }
    buffers.expanded = most - std::max(budget, 0LL);
    return route;
}

constexpr double kRegionRoom = OrthogonalRouteSearch::kLane + 4;

} // namespace

QList<QPointF> OrthogonalRouteSearch::find(const Ends& ends, const ObstacleQuery& query)
{
    Scratch scratch;
    return find(ends, query, scratch);
}

QList<QPointF> OrthogonalRouteSearch::find(const Ends& ends, const IndexedObstacles& obstacles)
{
    Scratch scratch;
    return find(ends, obstacles, scratch);
}

QList<QPointF> OrthogonalRouteSearch::find(const Ends& ends, const ObstacleQuery& query, Scratch& scratch)
{
    return findSliding(ends, query, scratch).route;
}

OrthogonalRouteSearch::Slid OrthogonalRouteSearch::findSliding(const Ends& ends, const ObstacleQuery& query,
                                                               Scratch& scratch)
{
    Buffers& buffers = scratch.buffers();
    Slid slid;
    QPointF offsets;
    slid.route = searchWidening(
        ends,
        [&](const QRectF& nearEnds, QRectF* region) -> const ObstacleShare* {
            for (const QRectF& o : query(nearEnds)) {
                if (finite(o))
                    *region |= o.normalized();
            }
            region->adjust(-kRegionRoom, -kRegionRoom, kRegionRoom, kRegionRoom);
            QList<QRectF> obstacles;
            for (const QRectF& o : query(*region)) {
                if (finite(o))
                    obstacles << o;
            }
            return &obstacleShare(obstacles, buffers);
        },
        [&](const QList<QPointF>& route) {
            QList<QRectF> beyond;
            for (const QRectF& o : query(QPolygonF(route).boundingRect())) {
                if (finite(o))
                    beyond << o;
            }
            return countRectHits(route, beyond, 0) == 0;
        },
        buffers.grid, &offsets);
    if (!slid.route.isEmpty()) {
        slid.fromOffset = offsets.x();
        slid.toOffset = offsets.y();
    }
    return slid;
}

QList<QPointF> OrthogonalRouteSearch::find(const Ends& ends, const IndexedObstacles& obstacles,
                                           Scratch& scratch)
{
    return findSliding(ends, obstacles, scratch).route;
}

OrthogonalRouteSearch::Slid
OrthogonalRouteSearch::findSliding(const Ends& ends, const IndexedObstacles& obstacles, Scratch& scratch)
{
    if (!obstacles.index)
        return findSliding(
            ends, [](const QRectF&) { return QList<QRectF>(); }, scratch);
    Slid slid;
    const RouteObstacleIndex& index = *obstacles.index;
    Buffers& buffers = scratch.buffers();
    QPointF offsets;
    slid.route = searchWidening(
        ends,
        [&](const QRectF& nearEnds, QRectF* region) -> const ObstacleShare* {
            // The lanes beside the boxes met lie in the region; those taken in ascending order at least
            // kLaneSpread apart each keep a grid line of their own. Past kMaxGridLines of them the rest is
            // not gathered: along a row of thousands of boxes that cost as much as the row is long, for a
            // grid that is refused.
            double lastLane = -std::numeric_limits<double>::infinity();
            std::size_t lanesApart = 0;
            auto apart = [&](double lane) {
                if (lane >= lastLane + kLaneSpread) {
                    lastLane = lane;
                    ++lanesApart;
                }
            };
            const bool refused =
                index.untilMeeting(nearEnds, obstacles.skipA, obstacles.skipB, [&](int entry) {
                    *region |= index.inset(entry).normalized();
                    const QRectF& zone = index.zone(entry);
                    apart(zone.left() - kLane);
                    apart(zone.right() + kLane);
                    return lanesApart > kMaxGridLines;
                });
            if (refused)
                return nullptr;
            region->adjust(-kRegionRoom, -kRegionRoom, kRegionRoom, kRegionRoom);
            return &indexedShare(index, *region, obstacles.skipA, obstacles.skipB, buffers);
        },
        [&](const QList<QPointF>& route) {
            QList<QRectF> beyond;
            index.forEachMeeting(QPolygonF(route).boundingRect(), obstacles.skipA, obstacles.skipB,
                                 [&](int entry) { beyond << index.inset(entry); });
            return countRectHits(route, beyond, 0) == 0;
        },
        buffers.grid, &offsets);
    if (!slid.route.isEmpty()) {
        slid.fromOffset = offsets.x();
        slid.toOffset = offsets.y();
    }
    return slid;
}
