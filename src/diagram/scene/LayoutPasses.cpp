#include "diagram/scene/LayoutPasses.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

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

void removeOverlaps(QList<LayoutNode>& nodes, double gapX, double gapY, int maxPasses)
{
    const int n = int(nodes.size());
    if (n < 2)
        return;
    bool moved = true;
    for (int pass = 0; moved && pass < maxPasses; ++pass) {
        moved = false;
        LayoutNode* data = nodes.data();
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                LayoutNode& a = data[i];
                LayoutNode& b = data[j];
                const double dx = b.centre.x() - a.centre.x();
                const double ox = (a.size.width() + b.size.width()) / 2.0 + gapX;
                if (std::abs(dx) >= ox)
                    continue;
                const double dy = b.centre.y() - a.centre.y();
                const double oy = (a.size.height() + b.size.height()) / 2.0 + gapY;
                if (std::abs(dy) >= oy)
                    continue;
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
                moved = true;
            }
        }
    }
}

bool boxesOverlap(const QList<LayoutNode>& nodes)
{
    for (int i = 0; i < nodes.size(); ++i) {
        const QRectF a = nodes[i].rect();
        for (int j = i + 1; j < nodes.size(); ++j) {
            if (a.intersects(nodes[j].rect()))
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
    for (int pass = 0; pass < MaxExtraPasses && boxesOverlap(nodes); ++pass)
        removeOverlaps(nodes, gapX, gapY, 1);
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
