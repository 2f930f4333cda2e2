/*
 * Arranges the boxes of one component, either through the hub layout or with a spring simulation
 * of its own. layoutComponent builds the adjacency first, because that step also writes the
 * degrees selectHubs reads. The simulation turns hop counts into wanted distances, starts from a
 * circle, moves the boxes in cooling steps and ends with the shared overlap and snapping passes.
 * Nothing is random, so the same input in the same order gives the same picture.
 */
#include "diagram/scene/LayoutForce.h"

#include "diagram/scene/LayoutHub.h"
#include "diagram/scene/LayoutPasses.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double diagonal(const LayoutNode& node)
{
    return std::hypot(node.size.width(), node.size.height());
}

// Hop counts from every node to every node, row-major; -1 where there is no path.
QList<int> hopTable(const QList<QList<int>>& adjacency, int& largestHop)
{
    const int n = int(adjacency.size());
    QList<int> hops(qsizetype(n) * n, -1);
    QList<int> queue;
    queue.reserve(n);
    // Starting at 1 keeps the rest-length table usable even when no node has a neighbour.
    largestHop = 1;
    for (int s = 0; s < n; ++s) {
        int* row = hops.data() + qsizetype(s) * n;
        row[s] = 0;
        queue.clear();
        queue.append(s);
        for (int qi = 0; qi < queue.size(); ++qi) {
            const int u = queue[qi];
            for (int v : adjacency[u]) {
                if (row[v] >= 0)
                    continue;
                row[v] = row[u] + 1;
                largestHop = std::max(largestHop, row[v]);
                queue.append(v);
            }
        }
    }
    return hops;
}

// Breadth-first from the root with neighbours in ascending order, then whatever it did not reach.
QList<int> startOrder(const QList<QList<int>>& adjacency, int root)
{
    const int n = int(adjacency.size());
    QList<bool> seen(n, false);
    QList<int> order = breadthFirstOrder(adjacency, root, seen);
    for (int i = 0; i < n; ++i) {
        if (!seen[i])
            order.append(i);
    }
    return order;
}

} // namespace

QList<int> selectHubs(const QList<LayoutNode>& nodes)
{
    const int n = int(nodes.size());
    QList<int> hubs;
    if (n <= 5)
        return hubs;
    int largest = 0;
    for (const LayoutNode& node : nodes)
        largest = std::max(largest, node.degree);
    // ceil(0.55 * M) in integers: the floating product overshoots whole numbers (0.55 * 100 > 55).
    const int threshold = std::max(4, (55 * largest + 99) / 100);
    // A largest degree of 10 gives (550 + 99) / 100 = 6; a largest degree of 5 gives 3, so the
    // floor of 4 applies.
    for (int i = 0; i < n; ++i) {
        if (nodes[i].degree >= threshold)
            hubs.append(i);
    }
    // Six or seven boxes allow one hub, eight allow two, twelve allow three. Above the cap the
    // highest degrees stay, with the lower index winning a tie.
    const int cap = n > 7 ? n / 4 : 1;
    if (hubs.size() > cap) {
        sortByDegreeDescending(hubs, nodes);
        hubs.resize(cap);
    }
    return hubs;
}

void layoutComponent(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs)
{
    if (placeTrivialLayout(nodes))
        return;
    const QList<QList<int>> adjacency = adjacencyFromPairs(pairs, nodes);
    const QList<int> hubs = selectHubs(nodes);
    if (!hubs.isEmpty()) {
        layoutAroundHubs(nodes, adjacency, pairs, hubs);
        return;
    }
    layoutForceDirected(nodes, pairs);
}

void layoutForceDirected(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs)
{
    if (placeTrivialLayout(nodes))
        return;
    const int n = int(nodes.size());
    const QList<QList<int>> adjacency = adjacencyFromPairs(pairs, nodes);
    int root = 0;
    for (int i = 1; i < n; ++i) {
        if (nodes[i].degree > nodes[root].degree)
            root = i;
    }

    int largestHop = 1;
    const QList<int> hops = hopTable(adjacency, largestHop);

    QList<double> diagonals(n);
    double diagonalSum = 0.0;
    for (int i = 0; i < n; ++i) {
        diagonals[i] = diagonal(nodes[i]);
        diagonalSum += diagonals[i];
    }
    const double meanDiagonal = diagonalSum / n;
    // A mean diagonal of 200 gives 72 + 56 = 128; large boxes stop at 130.
    const double hopLength = std::max(70.0, std::min(130.0, 72.0 + 0.28 * meanDiagonal));

    // Rest length per hop count, unreachable pairs counting one hop beyond the farthest.
    QList<double> hopRest(largestHop + 2);
    for (int h = 1; h < hopRest.size(); ++h)
        hopRest[h] = std::pow(double(h), 0.72) * hopLength;

    const QList<int> order = startOrder(adjacency, root);
    const double radius = std::max(0.28 * meanDiagonal * std::sqrt(double(n)), 1.35 * hopLength);
    for (int i = 0; i < n; ++i) {
        // Breadth-first order puts related boxes near each other on the circle, so the springs
        // have less to untangle.
        const double angle = 2.0 * M_PI * i / n;
        nodes[order[i]].centre = QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }

    // Six boxes get 40 iterations, 20 get 68, and from 34 on the count stays at 95.
    const int iterations = std::max(40, std::min(95, 2 * n + 28));
    QList<QPointF> centres(n);
    for (int i = 0; i < n; ++i)
        centres[i] = nodes[i].centre;
    QList<QPointF> displacement(n);
    double temperature = 1.0;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // Forces are summed for all pairs before any centre moves, so the result of an iteration
        // does not depend on which box is moved first.
        std::fill(displacement.begin(), displacement.end(), QPointF(0, 0));
        const QPointF* centre = centres.constData();
        const double* diag = diagonals.constData();
        const double* restOfHops = hopRest.constData();
        QPointF* disp = displacement.data();
        for (int i = 0; i < n; ++i) {
            const int* hopRow = hops.constData() + qsizetype(i) * n;
            for (int j = i + 1; j < n; ++j) {
                QPointF d = centre[j] - centre[i];
                double dist = std::hypot(d.x(), d.y());
                if (dist < 1.0) {
                    // Boxes on top of each other get a fixed push direction per pair, never a random one.
                    const int m = (i + 3 * j) % 7;
                    // The + 1 keeps the vector longer than zero, which the division by dist below
                    // relies on.
                    d = QPointF(m + 1, 0.6 * (m + 1));
                    dist = std::hypot(d.x(), d.y());
                }
                int h = hopRow[j];
                if (h < 1)
                    h = largestHop + 1;
                // Half-diagonals alone would not leave room for the hop distance, so the box sizes
                // are added on top of it.
                const double rest = restOfHops[h] + 0.38 * (diag[i] + diag[j]);
                const double weight = h == 1 ? 1.45 : 1.0 / (double(h) * h);
                // Positive pulls the pair together, negative pushes it apart. At two hops, a
                // distance of 300 against a rest length of 200 gives a pull of 100 / 4 = 25.
                const double f = (dist - rest) * weight / dist;
                disp[i] += f * d;
                disp[j] -= f * d;
            }
        }

        QPointF mean(0, 0);
        for (const QPointF& c : std::as_const(centres))
            mean += c;
        mean /= n;
        const double stepLimit = 6.0 + 40.0 * temperature;
        for (int i = 0; i < n; ++i) {
            // A weak pull towards the common mean keeps unconnected parts from drifting off.
            disp[i] += 0.02 * (mean - centres[i]);
            const double length = std::hypot(disp[i].x(), disp[i].y());
            if (length > stepLimit && length > 0.0)
                disp[i] *= stepLimit / length;
            centres[i] += 0.08 * temperature * disp[i];
        }
        temperature *= 0.975;
    }
    for (int i = 0; i < n; ++i)
        nodes[i].centre = centres[i];

    // Snapping can push boxes back into each other's gap, hence the second, shorter round. The
    // last call runs further passes only while boxes really overlap.
    const int passes = std::clamp(n + 10, 16, 42);
    removeOverlaps(nodes, 78.0, 68.0, passes);
    snapEdgesToAxes(nodes, pairs, 0.42);
    removeOverlaps(nodes, 78.0, 68.0, passes / 2);
    removeRemainingOverlaps(nodes, 78.0, 68.0);
}
