#pragma once

// Generated entity graphs shared by the layout tests and the layout benchmark.

#include "diagram/scene/LayoutForce.h"
#include "diagram/scene/LayoutNode.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace layouttest {

using PairList = QList<QPair<int, int>>;

struct Graph {
    QList<LayoutNode> nodes;
    QList<QPair<int, int>> pairs;
};

struct Component {
    QList<int> members;
    QList<LayoutNode> nodes;
    QList<QPair<int, int>> pairs;
};

// A fixed-seed generator so every run and every machine builds the same graph.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    int below(int bound)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return int((state_ >> 8) % std::uint32_t(bound));
    }

private:
    std::uint32_t state_;
};

inline LayoutNode box(double width, double height, QPointF centre = QPointF())
{
    LayoutNode node;
    node.centre = centre;
    node.size = QSizeF(width, height);
    return node;
}

// About 1.5 relationships per box, several components (a large one, medium ones, small ones and
// single boxes), with a few hubs in the larger components.
inline Graph generateGraph(int nodeCount, std::uint32_t seed = 7)
{
    Lcg rng(seed);
    Graph graph;
    for (int i = 0; i < nodeCount; ++i)
        graph.nodes.append(box(120 + rng.below(141), 60 + 18 * rng.below(9)));

    // Component sizes: shares of the whole first, then small groups and single boxes.
    QList<int> sizes;
    int remaining = nodeCount;
    for (double share : {0.40, 0.20, 0.12, 0.08}) {
        const int size = std::max(1, int(nodeCount * share));
        if (size > remaining)
            break;
        sizes.append(size);
        remaining -= size;
    }
    while (remaining > 0) {
        const int size = std::min(remaining, remaining > 8 ? 1 + rng.below(6) : remaining);
        sizes.append(size);
        remaining -= size;
    }

    int start = 0;
    for (int size : sizes) {
        const int hubCount = size >= 20 ? 1 + size / 60 : 0;
        for (int k = 1; k < size; ++k) {
            const int other =
                hubCount > 0 && rng.below(10) < 4 ? rng.below(std::min(hubCount, k)) : rng.below(k);
            graph.pairs.append(qMakePair(start + other, start + k));
        }
        // Extra relationships bring the component to about 1.5 per box.
        const int extra = 2 * size / 3;
        for (int e = 0; e < extra && size > 2; ++e) {
            const int a = rng.below(size);
            const int b = hubCount > 0 && rng.below(10) < 3 ? rng.below(hubCount) : rng.below(size);
            if (a != b)
                graph.pairs.append(qMakePair(start + b, start + a));
        }
        start += size;
    }
    return graph;
}

// Connected components in order of their smallest index, members in breadth-first order.
inline QList<Component> splitComponents(const Graph& graph)
{
    const int n = int(graph.nodes.size());
    QList<QList<int>> adjacency(n);
    for (const auto& pair : graph.pairs) {
        adjacency[pair.first].append(pair.second);
        adjacency[pair.second].append(pair.first);
    }
    QList<int> componentOf(n, -1);
    QList<int> localIndex(n, -1);
    QList<Component> components;
    for (int i = 0; i < n; ++i) {
        if (componentOf[i] >= 0)
            continue;
        Component component;
        component.members.append(i);
        componentOf[i] = int(components.size());
        for (int qi = 0; qi < component.members.size(); ++qi) {
            for (int v : adjacency[component.members[qi]]) {
                if (componentOf[v] < 0) {
                    componentOf[v] = int(components.size());
                    component.members.append(v);
                }
            }
        }
        for (int local = 0; local < component.members.size(); ++local) {
            localIndex[component.members[local]] = local;
            component.nodes.append(graph.nodes[component.members[local]]);
        }
        components.append(component);
    }
    for (const auto& pair : graph.pairs) {
        Component& component = components[componentOf[pair.first]];
        component.pairs.append(qMakePair(localIndex[pair.first], localIndex[pair.second]));
    }
    return components;
}

inline void layoutAll(QList<Component>& components)
{
    for (Component& component : components)
        layoutComponent(component.nodes, component.pairs);
}

inline bool near(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
}

inline bool centresAre(const QList<LayoutNode>& nodes, const QList<QPointF>& expected)
{
    if (nodes.size() != expected.size())
        return false;
    for (int i = 0; i < nodes.size(); ++i) {
        if (!near(nodes[i].centre, expected[i]))
            return false;
    }
    return true;
}

// The centres in index order, for failure messages.
inline QString describe(const QList<LayoutNode>& nodes)
{
    QStringList parts;
    for (const LayoutNode& node : nodes)
        parts << QStringLiteral("(%1, %2)").arg(node.centre.x()).arg(node.centre.y());
    return parts.join(QLatin1Char(' '));
}

// Pairs of boxes whose rectangles share an area (touching edges do not count).
inline int countOverlaps(const QList<LayoutNode>& nodes)
{
    int overlaps = 0;
    for (int i = 0; i < nodes.size(); ++i) {
        const QRectF a = nodes[i].rect().adjusted(0.01, 0.01, -0.01, -0.01);
        for (int j = i + 1; j < nodes.size(); ++j) {
            if (a.intersects(nodes[j].rect()))
                ++overlaps;
        }
    }
    return overlaps;
}

} // namespace layouttest
