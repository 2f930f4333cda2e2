#include "diagram/edges/OrthogonalRouteSearch.h"

#include "diagram/edges/RouteGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <queue>
#include <vector>

namespace {

bool s_enabled = true;
int s_suspended = 0;

// Margins around the two boxes of the regions tried one after the other.
constexpr double kRegionMargins[] = {90.0, 360.0, 1440.0};
// A grid larger than this is not searched: the region holds too many boxes to be worth it.
constexpr std::size_t kMaxGridNodes = 200000;
// The estimate to the goal counts this much more than the cost so far: the search then heads for the
// goal instead of trying every path of nearly equal cost, which a dense diagram has plenty of. Routes may
// come out slightly longer than the cheapest, never crossing a box.
constexpr double kGreed = 1.3;
// How far the route keeps off its own boxes: the band in which it must not turn back towards them.
constexpr double kOwnClearance = 4.5;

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
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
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
        const double nearFace = (dir == PlusX) ? b.left() : (dir == MinusX) ? -b.right() : (dir == PlusY) ? b.top() : -b.bottom();
        const double farFace = (dir == PlusX) ? b.right() : (dir == MinusX) ? -b.left() : (dir == PlusY) ? b.bottom() : -b.top();
        const double p = (dir == PlusX || dir == PlusY) ? pos : -pos;
        if (farFace < p)
            continue; // behind the port
        run = std::min(run, std::max(0.0, nearFace - p));
    }
    return run;
}

// Sorted grid coordinates within [lo, hi]. Lines through the middle of narrow gaps, the region's edges
// and the stub ends (`required`) all stay, the stub ends exactly, so that they are grid nodes; a lane
// (`lanes`) is dropped within kLaneMerge of a line already taken: it then still runs in the gap it was
// made for, and the grid stays small where many boxes line up nearly but not quite.
std::vector<double> gridLines(std::vector<double> required, const std::vector<double>& lanes, double lo,
                              double hi, double keepA, double keepB)
{
    constexpr double kLaneMerge = 6.0;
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
// state, so the order is total and any queue pops the same sequence. Four children per node: half the
// levels of a binary heap, and the children of one node share a cache line or two.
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

    OpenQueue() { m_heap.reserve(1024); }

    bool empty() const { return m_heap.empty(); }

    void push(const Entry& e)
    {
        std::size_t hole = m_heap.size();
        m_heap.push_back(e);
        while (hole > 0) {
            const std::size_t up = (hole - 1) / 4;
            if (!before(e, m_heap[up]))
                break;
            m_heap[hole] = m_heap[up];
            hole = up;
        }
        m_heap[hole] = e;
    }

    Entry pop()
    {
        const Entry top = m_heap.front();
        const Entry last = m_heap.back();
        m_heap.pop_back();
        const std::size_t n = m_heap.size();
        if (n == 0)
            return top;
        std::size_t hole = 0;
        for (;;) {
            const std::size_t first = 4 * hole + 1;
            if (first >= n)
                break;
            std::size_t best = first;
            const std::size_t end = std::min(first + 4, n);
            for (std::size_t c = first + 1; c < end; ++c) {
                if (before(m_heap[c], m_heap[best]))
                    best = c;
            }
            if (!before(m_heap[best], last))
                break;
            m_heap[hole] = m_heap[best];
            hole = best;
        }
        m_heap[hole] = last;
        return top;
    }

private:
    static bool before(const Entry& a, const Entry& b)
    {
        if (a.f != b.f)
            return a.f < b.f;
        if (a.g != b.g)
            return a.g > b.g;
        return a.state < b.state;
    }

    std::vector<Entry> m_heap;
};

// The visibility grid of one region: lines, blocked grid edges and the A* search over them.
class Grid {
public:
    Grid(std::vector<double> xs, std::vector<double> ys)
        : m_xs(std::move(xs)), m_ys(std::move(ys)), m_nx(int(m_xs.size())), m_ny(int(m_ys.size())),
          m_hBlocked(std::size_t(m_nx) * std::size_t(m_ny), 0), m_vBlocked(std::size_t(m_nx) * std::size_t(m_ny), 0)
    {
    }

    int columns() const { return m_nx; }
    int rows() const { return m_ny; }
    double x(int i) const { return m_xs[std::size_t(i)]; }
    double y(int j) const { return m_ys[std::size_t(j)]; }

    int column(double v) const { return index(m_xs, v); }
    int row(double v) const { return index(m_ys, v); }

    // Blocks every grid edge that meets the closed rectangle.
    void block(const QRectF& r)
    {
        const auto lowX = std::lower_bound(m_xs.begin(), m_xs.end(), r.left()) - m_xs.begin();
        const auto highX = std::upper_bound(m_xs.begin(), m_xs.end(), r.right()) - m_xs.begin();
        const auto lowY = std::lower_bound(m_ys.begin(), m_ys.end(), r.top()) - m_ys.begin();
        const auto highY = std::upper_bound(m_ys.begin(), m_ys.end(), r.bottom()) - m_ys.begin();
        // Horizontal edges on the rows inside the rectangle's height that reach into its width.
        const int i0 = std::max(0, int(lowX) - 1);
        const int i1 = std::min(m_nx - 2, int(highX) - 1);
        for (int j = int(lowY); j < int(highY); ++j) {
            for (int i = i0; i <= i1; ++i)
                m_hBlocked[std::size_t(j) * std::size_t(m_nx) + std::size_t(i)] = 1;
        }
        // Vertical edges on the columns inside its width that reach into its height.
        const int j0 = std::max(0, int(lowY) - 1);
        const int j1 = std::min(m_ny - 2, int(highY) - 1);
        for (int i = int(lowX); i < int(highX); ++i) {
            for (int j = j0; j <= j1; ++j)
                m_vBlocked[std::size_t(j) * std::size_t(m_nx) + std::size_t(i)] = 1;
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
                if (!open(ci, cj, dir))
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
    };

    // Cheapest path from the start node leaving in startDir to the goal node arriving in arriveDir, with
    // length plus kBendCost per change of direction, never reversing.
    Result search(int si, int sj, int startDir, int gi, int gj, int arriveDir) const;

private:
    static int index(const std::vector<double>& lines, double v)
    {
        const auto it = std::lower_bound(lines.begin(), lines.end(), v);
        if (it == lines.end() || *it != v)
            return -1;
        return int(it - lines.begin());
    }

    bool open(int i, int j, int dir) const
    {
        switch (dir) {
        case PlusX:
            return i + 1 < m_nx && !m_hBlocked[std::size_t(j) * std::size_t(m_nx) + std::size_t(i)];
        case MinusX:
            return i > 0 && !m_hBlocked[std::size_t(j) * std::size_t(m_nx) + std::size_t(i - 1)];
        case PlusY:
            return j + 1 < m_ny && !m_vBlocked[std::size_t(j) * std::size_t(m_nx) + std::size_t(i)];
        default:
            return j > 0 && !m_vBlocked[std::size_t(j - 1) * std::size_t(m_nx) + std::size_t(i)];
        }
    }

    std::vector<double> m_xs;
    std::vector<double> m_ys;
    int m_nx;
    int m_ny;
    std::vector<std::uint8_t> m_hBlocked; // edge (i, j) - (i + 1, j) at j * nx + i
    std::vector<std::uint8_t> m_vBlocked; // edge (i, j) - (i, j + 1) at j * nx + i
};

Grid::Result Grid::search(int si, int sj, int startDir, int gi, int gj, int arriveDir) const
{
    // A state is a node and the axis the route travels on there: turning round on a line never pays,
    // and the stubs' blocks keep the route from running back into its slots.
    Result result;
    const std::size_t states = std::size_t(m_nx) * std::size_t(m_ny) * 2;
    // Scratch per state reused from call to call (GUI thread only); a stamp marks the entries of this
    // call. One record per state keeps a step's reads on one cache line.
    struct Known {
        double cost;
        int parent;
        std::uint32_t stamp;
    };
    static std::vector<Known> known;
    static std::uint32_t generation = 0;
    if (known.size() < states) {
        known.assign(states, Known{0.0, -1, 0});
        generation = 0;
    }
    if (++generation == 0) {
        for (Known& k : known)
            k.stamp = 0;
        generation = 1;
    }
    const double gx = x(gi);
    const double gy = y(gj);
    const int arriveAxis = arriveDir / 2;
    const double arriveSign = (arriveDir == PlusX || arriveDir == PlusY) ? 1.0 : -1.0;
    // Length to the goal plus the bends it takes at least: one to change axis, two to leave a line and
    // come back to it, and two when the goal lies behind the direction of arrival.
    auto estimate = [&](int i, int j, int axis) {
        const double dx = gx - x(i);
        const double dy = gy - y(j);
        int bends = 0;
        if (dx != 0 && dy != 0)
            bends = axis == arriveAxis ? 2 : 1;
        else if (dx == 0 && dy == 0)
            bends = axis == arriveAxis ? 0 : 1;
        else if ((dx != 0 ? 0 : 1) == arriveAxis)
            bends = axis == arriveAxis ? 0 : 1;
        else
            bends = 2;
        if ((arriveAxis == 0 ? dx : dy) * arriveSign < 0)
            bends = std::max(bends, 2);
        return std::abs(dx) + std::abs(dy) + bends * OrthogonalRouteSearch::kBendCost;
    };
    auto stateOf = [&](int i, int j, int axis) {
        return (std::size_t(j) * std::size_t(m_nx) + std::size_t(i)) * 2 + std::size_t(axis);
    };

    OpenQueue queue;
    const int startAxis = startDir / 2;
    const std::size_t start = stateOf(si, sj, startAxis);
    known[start] = {0.0, -1, generation};
    queue.push({kGreed * estimate(si, sj, startAxis), 0.0, OpenQueue::Entry::pack(si, sj, startAxis)});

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
        if (i == 0 || j == 0 || i == m_nx - 1 || j == m_ny - 1)
            result.reachedBorder = true;
        if (i == gi && j == gj) {
            const double total = top.g + (axis == arriveAxis ? 0.0 : OrthogonalRouteSearch::kBendCost);
            if (total < bestTotal) {
                bestTotal = total;
                bestState = state;
                found = true;
            }
        }
        for (int next = 0; next < 4; ++next) {
            if (!open(i, j, next))
                continue;
            const int nextAxis = next / 2;
            const int ni = i + (next == PlusX ? 1 : next == MinusX ? -1 : 0);
            const int nj = j + (next == PlusY ? 1 : next == MinusY ? -1 : 0);
            const double step = std::abs(x(ni) - x(i)) + std::abs(y(nj) - y(j));
            const double g = top.g + step + (nextAxis == axis ? 0.0 : OrthogonalRouteSearch::kBendCost);
            const std::size_t s = stateOf(ni, nj, nextAxis);
            Known& k = known[s];
            if (k.stamp == generation && k.cost <= g)
                continue;
            k = {g, int(state), generation};
            queue.push(
                {g + kGreed * estimate(ni, nj, nextAxis), g, OpenQueue::Entry::pack(ni, nj, nextAxis)});
        }
    }
    if (!found)
        return result;
    std::vector<QPointF> reversed;
    for (long long s = (long long)bestState; s >= 0; s = known[std::size_t(s)].parent) {
        const std::size_t node = std::size_t(s) / 2;
        reversed.emplace_back(x(int(node % std::size_t(m_nx))), y(int(node / std::size_t(m_nx))));
    }
    result.nodes.assign(reversed.rbegin(), reversed.rend());
    return result;
}

// The estimate that hurries the search along leaves stairs: a segment between two parallel ones that
// could lie in line with the segment before or after it, two bends fewer. Such a segment moves there
// wherever the two new segments touch no block. The first and last segments (the stubs) stay.
QList<QPointF> straighten(QList<QPointF> route, const QList<QRectF>& blocks)
{
    auto clear = [&](QPointF p, QPointF q) {
        for (const QRectF& b : blocks) {
            if (segmentTouchesRect(p, q, b))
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
    std::sort(extra.begin(), extra.end());
    std::vector<double> out(sorted.size() + extra.size());
    std::merge(sorted.begin(), sorted.end(), extra.begin(), extra.end(), out.begin());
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

const ObstacleShare& obstacleShare(const QList<QRectF>& obstacles)
{
    static ObstacleShare last;
    const bool same = last.obstacles.size() == obstacles.size() &&
                      (last.obstacles.constData() == obstacles.constData() ||
                       std::memcmp(last.obstacles.constData(), obstacles.constData(),
                                   std::size_t(obstacles.size()) * sizeof(QRectF)) == 0);
    if (same)
        return last;
    last = ObstacleShare{obstacles, {}, {}, {}, {}, {}};
    last.blocks.reserve(obstacles.size());
    // An obstacle is the router's inset rectangle: what the hit count tests, grown by 1 for safety.
    for (const QRectF& o : obstacles)
        last.blocks << o.normalized();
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

// One attempt within one region. Empty when nothing was found; `widen` tells whether a larger region
// could help.
QList<QPointF> searchRegion(const OrthogonalRouteSearch::Ends& ends, const QRectF& region,
                            const QList<QRectF>& obstacles, bool* widen)
{
    *widen = false;
    const int fromDir = directionOut(ends.fromSide);
    const int toDir = directionOut(ends.toSide);

    // Stubs: the usual length, or half the free run when a box stands closer in front of the slot.
    const double usual = stubLength(ends.fromSide, ends.toSide, ends.fromRect, ends.toRect);
    QList<QRectF> inFrontOfFrom = obstacles;
    inFrontOfFrom << ends.toRect;
    QList<QRectF> inFrontOfTo = obstacles;
    inFrontOfTo << ends.fromRect;
    const double fromStubLength = std::min(usual, freeRun(ends.fromPort, fromDir, inFrontOfFrom) / 2);
    const double toStubLength = std::min(usual, freeRun(ends.toPort, toDir, inFrontOfTo) / 2);
    // A stub shorter than 2 would send the route along the face of a box a few units off.
    if (fromStubLength < 2.0 || toStubLength < 2.0)
        return {};
    const QPointF fromStub = ends.fromPort + sideDirection(ends.fromSide) * fromStubLength;
    const QPointF toStub = ends.toPort + sideDirection(ends.toSide) * toStubLength;

    // What the route must not touch: the other boxes, its own boxes with the band around them, and its
    // own stubs (so that it does not cross back over them).
    const ObstacleShare& share = obstacleShare(obstacles);
    QList<QRectF> blocks = share.blocks;
    const double fromClear = std::min(kOwnClearance, fromStubLength / 2);
    const double toClear = std::min(kOwnClearance, toStubLength / 2);
    const QRectF fromBlock = ends.fromRect.adjusted(-fromClear, -fromClear, fromClear, fromClear);
    const QRectF toBlock = ends.toRect.adjusted(-toClear, -toClear, toClear, toClear);
    blocks << fromBlock << toBlock;
    const QPointF fromStubEnd = fromStub - sideDirection(ends.fromSide) * 0.5;
    const QPointF toStubEnd = toStub - sideDirection(ends.toSide) * 0.5;
    const QRectF fromStubBlock = QRectF(ends.fromPort, fromStubEnd).normalized();
    const QRectF toStubBlock = QRectF(ends.toPort, toStubEnd).normalized();

    constexpr double lane = OrthogonalRouteSearch::kLane;
    std::vector<double> xs{region.left(), region.right(), fromStub.x(), toStub.x()};
    std::vector<double> ys{region.top(), region.bottom(), fromStub.y(), toStub.y()};
    const std::vector<double> xLanes =
        mergedWith(share.xLanes, {fromBlock.left() - lane, fromBlock.right() + lane, toBlock.left() - lane,
                                  toBlock.right() + lane});
    const std::vector<double> yLanes =
        mergedWith(share.yLanes, {fromBlock.top() - lane, fromBlock.bottom() + lane, toBlock.top() - lane,
                                  toBlock.bottom() + lane});
    addLanes(
        xs, mergedWith(share.xFaces, {fromBlock.left(), fromBlock.right(), toBlock.left(), toBlock.right()}));
    addLanes(
        ys, mergedWith(share.yFaces, {fromBlock.top(), fromBlock.bottom(), toBlock.top(), toBlock.bottom()}));
    const std::vector<double> gx =
        gridLines(std::move(xs), xLanes, region.left(), region.right(), fromStub.x(), toStub.x());
    const std::vector<double> gy =
        gridLines(std::move(ys), yLanes, region.top(), region.bottom(), fromStub.y(), toStub.y());
    if (gx.size() < 2 || gy.size() < 2 || gx.size() * gy.size() > kMaxGridNodes)
        return {};

    Grid grid(gx, gy);
    for (const QRectF& b : std::as_const(blocks))
        grid.block(b);
    grid.block(fromStubBlock);
    grid.block(toStubBlock);

    const int si = grid.column(fromStub.x());
    const int sj = grid.row(fromStub.y());
    const int ti = grid.column(toStub.x());
    const int tj = grid.row(toStub.y());
    if (si < 0 || sj < 0 || ti < 0 || tj < 0)
        return {};
    const Grid::Result found = grid.search(si, sj, fromDir, ti, tj, toDir ^ 1);
    if (found.nodes.empty()) {
        // A wider region helps only when both ends lead out of this one.
        *widen = found.reachedBorder && grid.reachesBorder(ti, tj);
        return {};
    }
    *widen = true;

    QList<QPointF> route;
    route.reserve(int(found.nodes.size()) + 2);
    route << ends.fromPort;
    for (const QPointF& p : found.nodes)
        route << p;
    route << ends.toPort;
    route = straighten(simplifyRoute(route), blocks + QList<QRectF>{fromStubBlock, toStubBlock});

    // The same tests as the router's hit count, so that the caller can rely on a clean route.
    const QList<QRectF> endRects{insetRect(ends.fromRect), insetRect(ends.toRect)};
    if (!isAxisParallelRoute(route) || countRectHits(route, obstacles) > 0 ||
        (route.size() >= 4 && countInteriorRectHits(route, endRects) > 0))
        return {};
    return route;
}

} // namespace

QList<QPointF> OrthogonalRouteSearch::find(const Ends& ends, const ObstacleQuery& query)
{
    if (!finite(ends.fromRect) || !finite(ends.toRect) || !finite(ends.fromPort) || !finite(ends.toPort))
        return {};
    const QRectF core = ends.fromRect.normalized() | ends.toRect.normalized() |
                        QRectF(ends.fromPort, ends.toPort).normalized();
    for (double margin : kRegionMargins) {
        // The region the obstacles near the two ends span, with room for a lane around them.
        const QRectF nearEnds = core.adjusted(-margin, -margin, margin, margin);
        QRectF region = nearEnds;
        QList<QRectF> obstacles;
        for (const QRectF& o : query(nearEnds)) {
            if (finite(o))
                region |= o.normalized();
        }
        const double room = kLane + 4;
        region.adjust(-room, -room, room, room);
        for (const QRectF& o : query(region)) {
            if (finite(o))
                obstacles << o;
        }
        bool widen = false;
        QList<QPointF> route = searchRegion(ends, region, obstacles, &widen);
        if (!route.isEmpty() || !widen)
            return route;
    }
    return {};
}

bool OrthogonalRouteSearch::active()
{
    return s_enabled && s_suspended == 0;
}

bool OrthogonalRouteSearch::enabled()
{
    return s_enabled;
}

void OrthogonalRouteSearch::setEnabled(bool on)
{
    s_enabled = on;
}

OrthogonalRouteSearch::Suspension::Suspension()
{
    ++s_suspended;
}

OrthogonalRouteSearch::Suspension::~Suspension()
{
    --s_suspended;
}
