#include "diagram/scene/LayoutPasses.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

void normalizeAdjacency(QList<QList<int>>& adjacency, QList<LayoutNode>& nodes)
{
    for (int i = 0; i < adjacency.size(); ++i) {
        QList<int>& list = adjacency[i];
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        if (i < nodes.size())
            nodes[i].degree = int(list.size());
    }
}

QList<QList<int>> adjacencyFromPairs(const QList<QPair<int, int>>& pairs, QList<LayoutNode>& nodes)
{
    const int n = int(nodes.size());
    QList<QList<int>> adjacency(n);
    for (const auto& pair : pairs) {
        const int a = pair.first;
        const int b = pair.second;
        if (a == b || a < 0 || b < 0 || a >= n || b >= n)
            continue;
        adjacency[a].append(b);
        adjacency[b].append(a);
    }
    normalizeAdjacency(adjacency, nodes);
    return adjacency;
}

void sortByDegreeDescending(QList<int>& indices, const QList<LayoutNode>& nodes)
{
    std::sort(indices.begin(), indices.end(), [&nodes](int a, int b) {
        if (nodes[a].degree != nodes[b].degree)
            return nodes[a].degree > nodes[b].degree;
        return a < b;
    });
}

bool placeTrivialLayout(QList<LayoutNode>& nodes)
{
    if (nodes.size() > 1)
        return false;
    if (nodes.size() == 1)
        nodes.first().centre = QPointF(0, 0);
    return true;
}

QRectF nodesBoundingRect(const QList<LayoutNode>& nodes)
{
    if (nodes.isEmpty())
        return QRectF();
    QRectF bounds = nodes.first().rect();
    for (int i = 1; i < nodes.size(); ++i)
        bounds = bounds | nodes[i].rect();
    return bounds;
}

bool pushApart(LayoutNode& a, LayoutNode& b, double gapX, double gapY)
{
    const double dx = b.centre.x() - a.centre.x();
    const double ox = (a.size.width() + b.size.width()) / 2.0 + gapX;
    if (std::abs(dx) >= ox)
        return false;
    const double dy = b.centre.y() - a.centre.y();
    const double oy = (a.size.height() + b.size.height()) / 2.0 + gapY;
    if (std::abs(dy) >= oy)
        return false;
    const double px = ox - std::abs(dx);
    const double py = oy - std::abs(dy);
    const bool alongY = py <= px;
    const double diff = alongY ? dy : dx;
    double s = diff < 0 ? -1.0 : 1.0;
    // Boxes on top of each other: the direction comes from the degrees, never from chance.
    if (std::abs(diff) < 0.01)
        s = a.degree < b.degree ? -1.0 : 1.0;
    const double amount = s * (0.51 * (alongY ? py : px) + 0.5);
    if (alongY) {
        a.centre.ry() -= amount;
        b.centre.ry() += amount;
    } else {
        a.centre.rx() -= amount;
        b.centre.rx() += amount;
    }
    return true;
}

namespace {

// Below this many boxes a pass over every pair is as quick as keeping cells.
constexpr int kCellPassFrom = 48;

// The nodes filed in a grid of cells at least as wide as any pair's reach (largest width plus the gap,
// likewise in height): two boxes close enough to push each other lie in the same or neighbouring cells.
// The grid covers the centres as they were when it was built; a node that moves beyond it counts in the
// border cell, which keeps neighbours neighbours. Filed nodes stay finite while the pass moves them, as
// every push is bounded by the sizes.
class OverlapCells {
public:
    // False when some centre or size is not finite or lies too far out for cells: every pair then counts.
    bool build(const QList<LayoutNode>& nodes, double gapX, double gapY)
    {
        double widest = 0.0;
        double tallest = 0.0;
        double left = 0.0;
        double top = 0.0;
        double right = 0.0;
        double bottom = 0.0;
        double farthest = 0.0;
        for (int k = 0; k < nodes.size(); ++k) {
            const LayoutNode& node = nodes[k];
            const double values[] = {node.centre.x(), node.centre.y(), node.size.width(), node.size.height()};
            for (double v : values) {
                if (!std::isfinite(v) || std::abs(v) > kFar)
                    return false;
            }
            widest = std::max(widest, node.size.width());
            tallest = std::max(tallest, node.size.height());
            farthest = std::max({farthest, std::abs(node.centre.x()), std::abs(node.centre.y())});
            left = k == 0 ? node.centre.x() : std::min(left, node.centre.x());
            right = k == 0 ? node.centre.x() : std::max(right, node.centre.x());
            top = k == 0 ? node.centre.y() : std::min(top, node.centre.y());
            bottom = k == 0 ? node.centre.y() : std::max(bottom, node.centre.y());
        }
        // A little wider than the reach and never tiny beside the coordinates, so that rounding cannot
        // part two cells further than one; wider still where the boxes are few for the area, so that the
        // grid has about as many cells as boxes.
        const double side = std::ceil(std::sqrt(double(nodes.size())));
        const double least = farthest * 1e-9;
        m_width = std::max({(widest + gapX) * (1.0 + 1e-6), (right - left) / side, least});
        m_height = std::max({(tallest + gapY) * (1.0 + 1e-6), (bottom - top) / side, least});
        if (!(m_width > 0.0 && m_height > 0.0))
            return false;
        m_left = left;
        m_top = top;
        m_columns = int(std::floor((right - left) / m_width)) + 1;
        m_rows = int(std::floor((bottom - top) / m_height)) + 1;
        for (std::vector<int>& cell : m_cells)
            cell.clear();
        m_cells.resize(std::size_t(m_columns) * std::size_t(m_rows));
        m_changed.assign(m_cells.size(), 0);
        m_cellOf.resize(std::size_t(nodes.size()));
        for (int k = 0; k < nodes.size(); ++k) {
            const int cell = cellOf(nodes[k].centre);
            m_cellOf[std::size_t(k)] = cell;
            m_cells[std::size_t(cell)].push_back(k);
        }
        return true;
    }

    // The nodes above `after` in the cells around `centre`, ascending.
    void candidates(QPointF centre, int after, std::vector<int>& out) const
    {
        out.clear();
        const int column = columnOf(centre.x());
        const int row = rowOf(centre.y());
        for (int y = std::max(0, row - 1); y <= std::min(m_rows - 1, row + 1); ++y) {
            for (int x = std::max(0, column - 1); x <= std::min(m_columns - 1, column + 1); ++x) {
                for (int k : m_cells[std::size_t(y) * std::size_t(m_columns) + std::size_t(x)]) {
                    if (k > after)
                        out.push_back(k);
                }
            }
        }
        std::sort(out.begin(), out.end());
    }

    // Node k has moved to `centre` at `step`: the cells it left and entered have changed since.
    void moved(int k, QPointF centre, quint64 step)
    {
        const int now = cellOf(centre);
        int& was = m_cellOf[std::size_t(k)];
        m_changed[std::size_t(was)] = step;
        m_changed[std::size_t(now)] = step;
        if (now == was)
            return;
        std::vector<int>& old = m_cells[std::size_t(was)];
        old.erase(std::find(old.begin(), old.end(), k));
        m_cells[std::size_t(now)].push_back(k);
        was = now;
    }

    // Whether no node has moved within, into or out of the cells around `centre` after `step`: the
    // nodes that candidates() gives there are then the same, at the same places.
    bool unchangedSince(QPointF centre, quint64 step) const
    {
        const int column = columnOf(centre.x());
        const int row = rowOf(centre.y());
        for (int y = std::max(0, row - 1); y <= std::min(m_rows - 1, row + 1); ++y) {
            for (int x = std::max(0, column - 1); x <= std::min(m_columns - 1, column + 1); ++x) {
                if (m_changed[std::size_t(y) * std::size_t(m_columns) + std::size_t(x)] > step)
                    return false;
            }
        }
        return true;
    }

private:
    // Centres and sizes beyond this are not filed; the pass moves a centre by less than the sizes.
    static constexpr double kFar = 1.0e12;

    // Clamped to the grid: a monotone map that brings no two cells further apart.
    static int clampedIndex(double v, double origin, double size, int count)
    {
        const double index = std::floor((v - origin) / size);
        return int(std::min(double(count - 1), std::max(0.0, index)));
    }
    int columnOf(double x) const { return clampedIndex(x, m_left, m_width, m_columns); }
    int rowOf(double y) const { return clampedIndex(y, m_top, m_height, m_rows); }
    int cellOf(QPointF p) const { return rowOf(p.y()) * m_columns + columnOf(p.x()); }

    double m_left = 0.0;
    double m_top = 0.0;
    double m_width = 1.0;
    double m_height = 1.0;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_cellOf;
    std::vector<quint64> m_changed; // per cell: the step of the last move within, into or out of it
};

// Passes of removeOverlaps over one list. The cells are filed once and follow the moves; a node whose
// last turn pushed nothing, and around which nothing has moved since, would push nothing again, so its
// turn is skipped: late passes, where few boxes still move, then cost little.
class OverlapPasses {
public:
    OverlapPasses(QList<LayoutNode>& nodes, double gapX, double gapY)
        : m_nodes(nodes), m_gapX(gapX), m_gapY(gapY), m_quietSince(std::size_t(nodes.size()), 0)
    {
    }

    // One pass over every pair in index order; true when some box moved.
    bool pass()
    {
        const int n = int(m_nodes.size());
        bool moved = false;
        LayoutNode* data = m_nodes.data();
        if (!m_filed)
            m_filed = n >= kCellPassFrom && m_cells.build(m_nodes, m_gapX, m_gapY);
        if (!m_filed) {
            for (int i = 0; i < n; ++i) {
                for (int j = i + 1; j < n; ++j)
                    moved = pushApart(data[i], data[j], m_gapX, m_gapY) || moved;
            }
            return moved;
        }
        // The pairs in the order of the pass over every pair: the others cannot push each other. Only the
        // node i and nodes below the last one taken move, so after a push the candidates above it are
        // looked up again around i's new place.
        for (int i = 0; i < n; ++i) {
            const quint64 quiet = m_quietSince[std::size_t(i)];
            if (quiet != 0 && m_cells.unchangedSince(data[i].centre, quiet))
                continue;
            int after = i;
            bool pushed = false;
            bool again = true;
            while (again) {
                again = false;
                m_cells.candidates(data[i].centre, after, m_nearby);
                for (int j : m_nearby) {
                    after = j;
                    if (pushApart(data[i], data[j], m_gapX, m_gapY)) {
                        ++m_step;
                        m_cells.moved(i, data[i].centre, m_step);
                        m_cells.moved(j, data[j].centre, m_step);
                        moved = true;
                        pushed = true;
                        again = true;
                        break;
                    }
                }
            }
            // Only a turn that pushed nothing has tried every node above i at i's place.
            m_quietSince[std::size_t(i)] = pushed ? 0 : m_step;
        }
        return moved;
    }

private:
    QList<LayoutNode>& m_nodes;
    double m_gapX;
    double m_gapY;
    OverlapCells m_cells;
    bool m_filed = false;
    std::vector<int> m_nearby;
    // Per node: the step at which its turn last pushed nothing, 0 when it has none to rely on. Steps
    // count the pushes from 1.
    std::vector<quint64> m_quietSince;
    quint64 m_step = 1;
};

} // namespace

void removeOverlaps(QList<LayoutNode>& nodes, double gapX, double gapY, int maxPasses)
{
    if (nodes.size() < 2)
        return;
    OverlapPasses passes(nodes, gapX, gapY);
    bool moved = true;
    for (int pass = 0; moved && pass < maxPasses; ++pass)
        moved = passes.pass();
}

bool boxesOverlap(const QList<LayoutNode>& nodes)
{
    QList<QRectF> rects;
    rects.reserve(nodes.size());
    bool finite = true;
    for (const LayoutNode& node : nodes) {
        rects.append(node.rect().normalized());
        const QRectF& r = rects.last();
        finite = finite && std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top()) &&
                 std::isfinite(r.bottom());
    }
    if (!finite) {
        for (int i = 0; i < rects.size(); ++i) {
            for (int j = i + 1; j < rects.size(); ++j) {
                if (rects[i].intersects(rects[j]))
                    return true;
            }
        }
        return false;
    }
    // Sweep along x: a box can only share area with the ones starting before its right edge.
    QList<int> order(rects.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return rects[a].left() < rects[b].left(); });
    for (int k = 0; k < order.size(); ++k) {
        const QRectF& a = rects[order[k]];
        for (int m = k + 1; m < order.size() && rects[order[m]].left() <= a.right(); ++m) {
            if (a.intersects(rects[order[m]]))
                return true;
        }
    }
    return false;
}

void removeRemainingOverlaps(QList<LayoutNode>& nodes, double gapX, double gapY)
{
    // The fixed pass counts leave large crowded components with boxes on top of each other; keep
    // going for those only, so that every layout that came out clean stays exactly as it is.
    constexpr int MaxExtraPasses = 1000;
    if (nodes.size() < 2)
        return;
    OverlapPasses passes(nodes, gapX, gapY);
    for (int pass = 0; pass < MaxExtraPasses && boxesOverlap(nodes); ++pass)
        passes.pass();
}

void snapEdgesToAxes(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs, double factor)
{
    const int n = int(nodes.size());
    for (const auto& pair : pairs) {
        const int a = pair.first;
        const int b = pair.second;
        if (a < 0 || b < 0 || a >= n || b >= n)
            continue;
        const bool aIsAnchor = nodes[a].degree >= nodes[b].degree;
        const LayoutNode& anchor = nodes[aIsAnchor ? a : b];
        LayoutNode& moving = nodes[aIsAnchor ? b : a];
        const double ax = std::abs(anchor.centre.x() - moving.centre.x());
        const double ay = std::abs(anchor.centre.y() - moving.centre.y());
        const double tx = 16.0 + factor * std::min(anchor.size.width(), moving.size.width());
        const double ty = 16.0 + factor * std::min(anchor.size.height(), moving.size.height());
        if (ax <= ay) {
            if (ax <= tx)
                moving.centre.setX(anchor.centre.x());
        } else if (ay <= ty) {
            moving.centre.setY(anchor.centre.y());
        }
    }
}

namespace {

double mainCoord(const QPointF& p, bool horizontal)
{
    return horizontal ? p.x() : p.y();
}

double mainExtent(const QSizeF& s, bool horizontal)
{
    return horizontal ? s.width() : s.height();
}

} // namespace

void compactAxis(QList<LayoutNode>& nodes, bool horizontal)
{
    const int n = int(nodes.size());
    if (n < 2)
        return;
    const double gap = horizontal ? 56.0 : 42.0;
    const double tolerance = horizontal ? 8.4 : 11.2;
    const bool cross = !horizontal;

    QList<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // The fuzzy tie is not a strict ordering; a merge sort stays safe with it and keeps index order.
    std::stable_sort(order.begin(), order.end(), [&nodes, horizontal, cross](int a, int b) {
        const double ma = mainCoord(nodes[a].centre, horizontal);
        const double mb = mainCoord(nodes[b].centre, horizontal);
        if (qFuzzyCompare(ma, mb))
            return mainCoord(nodes[a].centre, cross) < mainCoord(nodes[b].centre, cross);
        return ma < mb;
    });

    const LayoutNode& first = nodes[order.first()];
    const double start = mainCoord(first.centre, horizontal) - mainExtent(first.size, horizontal) / 2.0;
    for (int oi = 0; oi < n; ++oi) {
        LayoutNode& k = nodes[order[oi]];
        const double kNear = mainCoord(k.centre, cross) - mainExtent(k.size, cross) / 2.0;
        const double kFar = kNear + mainExtent(k.size, cross);
        double p = start;
        for (int mi = 0; mi < oi; ++mi) {
            const LayoutNode& m = nodes[order[mi]];
            const double mNear = mainCoord(m.centre, cross) - mainExtent(m.size, cross) / 2.0;
            const double mFar = mNear + mainExtent(m.size, cross);
            if (mNear <= kFar + tolerance && kNear <= mFar + tolerance)
                p = std::max(p, mainCoord(m.centre, horizontal) + mainExtent(m.size, horizontal) / 2.0 + gap);
        }
        const double c = p + mainExtent(k.size, horizontal) / 2.0;
        if (horizontal)
            k.centre.setX(c);
        else
            k.centre.setY(c);
    }
}

QList<int> breadthFirstOrder(const QList<QList<int>>& adjacency, int root, QList<bool>& seen)
{
    QList<int> order{root};
    seen[root] = true;
    for (int head = 0; head < order.size(); ++head) {
        for (int next : adjacency[order[head]]) {
            if (!seen[next]) {
                seen[next] = true;
                order.append(next);
            }
        }
    }
    return order;
}
