/*
 * Arranges boxes in columns by their hop distance from a set of source nodes and orders each
 * column to follow the one before it. A breadth-first search gives the layers, the columns are
 * then placed from the sources towards negative x, and shared passes tidy the result. Those passes
 * may move boxes off the exact columns, so a caller that needs the extent has to measure it
 * afterwards.
 */
#include "diagram/scene/LayoutLayered.h"

#include "diagram/scene/LayoutPasses.h"

#include <QtMath>

#include <algorithm>

namespace {

constexpr int Unreached = 1000000;
// compactAxis uses the same 56 and 42 as its own literals, so these gaps have to change together.
constexpr double ColumnGap = 56.0;
constexpr double RowGap = 42.0;

} // namespace

void layoutLayered(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs, const QList<int>& sources)
{
    if (placeTrivialLayout(nodes))
        return;
    const int n = int(nodes.size());
    const QList<QList<int>> adjacency = adjacencyFromPairs(pairs, nodes);

    QList<int> layer(n, Unreached);
    QList<int> queue;
    if (sources.isEmpty()) {
        for (int i = 0; i < n; ++i)
            queue.append(i);
    } else {
        for (int s : sources) {
            if (s >= 0 && s < n)
                queue.append(s);
        }
    }
    for (int s : queue)
        layer[s] = 0;
    // A node is queued again only when its layer drops, so the search ends even with cycles.
    for (int qi = 0; qi < queue.size(); ++qi) {
        const int u = queue[qi];
        for (int v : adjacency[u]) {
            if (layer[v] > layer[u] + 1) {
                layer[v] = layer[u] + 1;
                queue.append(v);
            }
        }
    }

    int lastLayer = 0;
    bool anyUnreached = false;
    for (int l : layer) {
        if (l < Unreached)
            lastLayer = std::max(lastLayer, l);
        else
            anyUnreached = true;
    }
    // Nodes the sources do not reach form one more column beyond the reached ones.
    if (anyUnreached) {
        ++lastLayer;
        for (int& l : layer) {
            if (l == Unreached)
                l = lastLayer;
        }
    }

    QList<QList<int>> layers(lastLayer + 1);
    for (int i = 0; i < n; ++i)
        layers[layer[i]].append(i);
    sortByDegreeDescending(layers[0], nodes);

    QList<double> placedY(n, 0.0);
    bool firstColumn = true;
    double previousX = 0.0;
    double previousWidth = 0.0;
    for (int l = 0; l <= lastLayer; ++l) {
        QList<int>& column = layers[l];
        // Layer 0 is empty when none of the given sources is a valid index; the first column with
        // boxes then takes x = 0.
        if (column.isEmpty())
            continue;
        if (l >= 1) {
            // Each box aims for the mean y of its neighbours in the previous column: neighbours at
            // -50 and 150 give 50. Without such neighbours it aims for 0. This relies on the
            // previous column being placed already.
            QList<double> barycentre(n, 0.0);
            for (int v : column) {
                double sum = 0.0;
                int count = 0;
                for (int w : adjacency[v]) {
                    if (layer[w] == l - 1) {
                        sum += placedY[w];
                        ++count;
                    }
                }
                barycentre[v] = count > 0 ? sum / count : 0.0;
            }
            // The fuzzy tie is not a strict ordering; a merge sort stays safe with it.
            std::stable_sort(column.begin(), column.end(), [&barycentre](int a, int b) {
                if (qFuzzyCompare(barycentre[a], barycentre[b]))
                    return a < b;
                return barycentre[a] < barycentre[b];
            });
        }

        double width = 0.0;
        double height = RowGap * (column.size() - 1);
        for (int v : column) {
            width = std::max(width, nodes[v].size.width());
            height += nodes[v].size.height();
        }
        // After a column of width 200 at x = 0, one of width 100 goes to -100 - 56 - 50 = -206.
        const double x = firstColumn ? 0.0 : previousX - previousWidth / 2.0 - ColumnGap - width / 2.0;
        firstColumn = false;
        previousX = x;
        previousWidth = width;

        double y = -height / 2.0;
        for (int v : column) {
            const double h = nodes[v].size.height();
            nodes[v].centre = QPointF(x, y + h / 2.0);
            placedY[v] = nodes[v].centre.y();
            y += h + RowGap;
        }
    }

    removeOverlaps(nodes, ColumnGap, RowGap, 12);
    snapEdgesToAxes(nodes, pairs, 0.55);
    compactAxis(nodes, true);
    compactAxis(nodes, false);
    // Compacting y ignores boxes whose x ranges are more than 11.2 apart, so some can end up
    // closer than the gaps allow.
    removeOverlaps(nodes, ColumnGap, RowGap, 8);
}
