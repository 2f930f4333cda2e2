#include "diagram/scene/LayoutScene.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/EdgeRoutePasses.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SceneCoordinates.h"
#include "diagram/routing/RectGrid.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/LayoutForce.h"
#include "diagram/scene/LayoutNode.h"
#include "diagram/scene/LayoutPasses.h"
#include "diagram/scene/LayoutSessionGuard.h"
#include "diagram/scene/LayoutTidy.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kComponentGap = 150.0;
constexpr double kSceneMargin = 120.0;
// The margin each relationship beyond the first four adds around its box in the layout (those fit in the
// layout's own gaps), and the most it adds up to.
constexpr double kLinesInGap = 4.0;
constexpr double kLineRoom = 4.0;
constexpr double kMostLineRoom = 48.0;

// Adds the nanoseconds since the last call to one of the phase counters.
class PhaseClock {
public:
    explicit PhaseClock(AutoLayoutTimings* timings) : m_timings(timings) { m_clock.start(); }
    void charge(qint64 AutoLayoutTimings::*phase)
    {
        if (m_timings)
            m_timings->*phase += m_clock.nsecsElapsed();
        m_clock.restart();
    }

private:
    AutoLayoutTimings* m_timings;
    QElapsedTimer m_clock;
};

// Connected components in order of their first node; members in breadth-first order.
QList<QList<int>> connectedComponents(const QList<QList<int>>& adjacency)
{
    const int n = int(adjacency.size());
    QList<bool> assigned(n, false);
    QList<QList<int>> components;
    for (int i = 0; i < n; ++i) {
        if (!assigned[i])
            components.append(breadthFirstOrder(adjacency, i, assigned));
    }
    return components;
}

// Lays out every component around the origin, packs the components and moves their nodes into place.
void layoutComponents(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs,
                      const QList<QList<int>>& adjacency)
{
    const QList<QList<int>> members = connectedComponents(adjacency);
    QList<int> componentOf(nodes.size(), -1);
    QList<int> localIndex(nodes.size(), -1);
    for (int c = 0; c < members.size(); ++c) {
        for (int local = 0; local < members[c].size(); ++local) {
            componentOf[members[c][local]] = c;
            localIndex[members[c][local]] = local;
        }
    }
    QList<QList<QPair<int, int>>> localPairs(members.size());
    for (const QPair<int, int>& pair : pairs)
        localPairs[componentOf[pair.first]].append(
            qMakePair(localIndex[pair.first], localIndex[pair.second]));

    QList<PackedComponent> components;
    for (int c = 0; c < members.size(); ++c) {
        QList<LayoutNode> local;
        for (int index : members[c])
            local.append(nodes[index]);
        layoutComponent(local, localPairs[c]);
        components.append({members[c], nodesBoundingRect(local), QPointF()});
        for (int k = 0; k < local.size(); ++k)
            nodes[members[c][k]].centre = local[k].centre;
    }

    packComponents(components);
    for (const PackedComponent& component : components) {
        for (int index : component.members)
            nodes[index].centre += component.offset;
    }
}

} // namespace

void packComponents(QList<PackedComponent>& components)
{
    if (components.isEmpty())
        return;
    // Tallest first; equal heights keep the order in which the components were found.
    std::stable_sort(components.begin(), components.end(),
                     [](const PackedComponent& a, const PackedComponent& b) {
                         return a.bounds.height() > b.bounds.height();
                     });

    double total = 0.0;
    double widest = 0.0;
    for (const PackedComponent& c : components) {
        total += std::max(1.0, c.bounds.width() * c.bounds.height());
        widest = std::max(widest, c.bounds.width());
    }
    const double rowWidth = std::max(1.2 * std::sqrt(total), widest);

    double x = 0.0;
    double y = 0.0;
    double rowHeight = 0.0;
    for (PackedComponent& c : components) {
        if (x > 0 && x + c.bounds.width() > rowWidth) {
            y += rowHeight + kComponentGap;
            x = 0.0;
            rowHeight = 0.0;
        }
        rowHeight = std::max(rowHeight, c.bounds.height());
        c.offset = QPointF(x - c.bounds.left(), y - c.bounds.top());
        x += c.bounds.width() + kComponentGap;
    }
}

namespace {

bool quietScene = true;

// Defers the edges' paths while it lives: the tidy-up routes an edge several times.
class PathDeferral {
public:
    explicit PathDeferral(bool defer) : m_was(EdgeItem::pathsDeferred())
    {
        if (defer)
            EdgeItem::setPathsDeferred(true);
    }
    ~PathDeferral() { EdgeItem::setPathsDeferred(m_was); }
    PathDeferral(const PathDeferral&) = delete;
    PathDeferral& operator=(const PathDeferral&) = delete;

private:
    bool m_was;
};

class SceneRectGrowthPause {
public:
    explicit SceneRectGrowthPause(QGraphicsScene* scene) : m_scene(qobject_cast<ERScene*>(scene))
    {
        if (m_scene)
            m_scene->setSceneRectGrowthPaused(true);
    }
    ~SceneRectGrowthPause()
    {
        if (m_scene)
            m_scene->setSceneRectGrowthPaused(false);
    }
    SceneRectGrowthPause(const SceneRectGrowthPause&) = delete;
    SceneRectGrowthPause& operator=(const SceneRectGrowthPause&) = delete;

private:
    QPointer<ERScene> m_scene;
};

} // namespace

void setAutoLayoutSpeedups(bool on)
{
    quietScene = on;
}

void autoLayoutScene(QGraphicsScene* scene, AutoLayoutTimings* timings)
{
    if (!scene)
        return;
    LayoutSessionGuard guard(scene, quietScene);
    PhaseClock clock(timings);

    QList<EntityItem*> entities;
    QList<EdgeItem*> edges;
    const QList<QGraphicsItem*> items = LayoutObstacleCache::itemsTopmostFirst(scene);
    for (QGraphicsItem* item : items) {
        if (item->type() == EntityItem::Type) {
            entities.append(static_cast<EntityItem*>(item));
        } else if (item->type() == EdgeItem::Type) {
            // An edge whose entity is gone has lost that end's slot: there is nothing to route.
            auto* edge = static_cast<EdgeItem*>(item);
            if (edge->fromEntity() && edge->toEntity())
                edges.append(edge);
        }
    }
    if (entities.size() < 2) {
        guard.restore();
        return;
    }
    // Every change of an item would otherwise measure all items of the scene; the rectangle is set at
    // the end.
    const SceneRectGrowthPause growthPause(scene);

    const QRectF before = scene->itemsBoundingRect();
    // An absurd or non-finite centre would swamp the layout's offsets: the picture is centred within the
    // sane range of coordinates instead.
    const QPointF referenceCentre =
        before.width() > 0 && before.height() > 0 ? saneScenePoint(before.center()) : QPointF();

    QList<LayoutNode> nodes;
    QHash<const EntityItem*, int> nodeOf;
    for (EntityItem* entity : entities) {
        LayoutNode node;
        node.entity = entity;
        node.centre = saneScenePoint(entity->sceneBoundingRect().center());
        const QRectF box = entity->boundingRect();
        node.size = QSizeF(std::max(40.0, box.width()), std::max(30.0, box.height()));
        nodeOf.insert(entity, int(nodes.size()));
        nodes.append(node);
    }

    // Relationships between two different laid-out entities; loops and dangling edges stay out.
    QList<QPair<int, int>> pairs;
    QList<QList<int>> adjacency(nodes.size());
    for (const EdgeItem* edge : edges) {
        const EntityItem* from = edge->fromEntity();
        const EntityItem* to = edge->toEntity();
        if (!from || !to || from == to || !nodeOf.contains(from) || !nodeOf.contains(to))
            continue;
        const int a = nodeOf.value(from);
        const int b = nodeOf.value(to);
        pairs.append(qMakePair(a, b));
        adjacency[a].append(b);
        adjacency[b].append(a);
    }

    // Room for the lines: the relationships of a busy box widen the margin the layout keeps around it, so
    // that the lines running along it have lanes of their own.
    QList<QSizeF> boxSizes;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        boxSizes.append(nodes[i].size);
        const double beyond = std::max(0.0, double(adjacency[i].size()) - kLinesInGap);
        const double margin = std::min(kMostLineRoom, kLineRoom * beyond);
        nodes[i].size += QSizeF(2 * margin, 2 * margin);
    }
    layoutComponents(nodes, pairs, adjacency);
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i].size = boxSizes[i];

    // The picture keeps its centre where the diagram's centre was.
    QRectF bounds = nodes.first().rect();
    for (const LayoutNode& node : nodes)
        bounds = bounds | node.rect();
    const QPointF shift = referenceCentre - bounds.center();
    for (LayoutNode& node : nodes)
        node.centre += shift;
    clock.charge(&AutoLayoutTimings::componentNs);

    serveLayoutEvents();
    // Declared before the batch starts, so the paths are built after its last refreshes.
    std::optional<PathDeferral> deferral(std::in_place, quietScene);
    EdgeItem::setBatchedUpdates(true);
    EdgeItem::setSkipFullUpdateOnFlush(true);
    // The moves queue no edge refresh: one that the batch timer ran inside the tidy-up, or after it,
    // would make the final routes depend on the machine's speed. The tidy-up routes every edge itself.
    const bool wasSuspended = EdgeItem::updatesSuspended();
    EdgeItem::setUpdatesSuspended(true);
    for (const LayoutNode& node : nodes)
        node.entity->setPos(node.centre - node.entity->boundingRect().center());
    EdgeItem::setUpdatesSuspended(wasSuspended);
    clock.charge(&AutoLayoutTimings::componentNs);

    tidyEdgesAfterLayout(edges, entities);
    // The refresh that the batch would give every edge of a moved entity, for the edges that the tidy-up
    // does not route to the end itself: a self-relationship must follow slots re-spread after its route.
    followLoopSlots(edges);
    clock.charge(&AutoLayoutTimings::tidyNs);

    serveLayoutEvents();
    EdgeItem::setBatchedUpdates(false);
    deferral.reset();
    clock.charge(&AutoLayoutTimings::flushNs);

    const QRectF after = scene->itemsBoundingRect();
    scene->setSceneRect(after.adjusted(-kSceneMargin, -kSceneMargin, kSceneMargin, kSceneMargin));
    scene->update(scene->sceneRect());
    guard.restore();
}
