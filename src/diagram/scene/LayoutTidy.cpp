#include "diagram/scene/LayoutTidy.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/SceneRoutingSession.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/RouteEdges.h"
#include "diagram/routing/RouteSlots.h"
#include "diagram/routing/SlotSpreading.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

bool hasBothEnds(const EdgeItem* edge)
{
    return edge && edge->fromEntity() && edge->toEntity();
}

// The scene of the first edge that has one.
QGraphicsScene* sceneOf(const QList<EdgeItem*>& edges)
{
    for (EdgeItem* edge : edges) {
        if (edge && edge->scene())
            return edge->scene();
    }
    return nullptr;
}

// Every entity of the scene: a box the routes keep off, topmost first as the snapshot lists them.
QList<EntityItem*> boxesTopmostFirst(QGraphicsScene* scene)
{
    QList<EntityItem*> boxes;
    for (QGraphicsItem* item : LayoutObstacleCache::itemsTopmostFirst(scene)) {
        if (item->type() == EntityItem::Type)
            boxes.append(static_cast<EntityItem*>(item));
    }
    return boxes;
}

// Entities, their slots and edges as plain lines for the routing room, and the sides, slots and routes
// back. The edges given come first, as lines to route; the other edges whose slots the entities hold
// follow, kept as they are.
class SceneSlots {
public:
    // With `slotBoxes` >= 0 only the first that many entities bring their slots and lines; the others are
    // boxes alone.
    SceneSlots(const QList<EntityItem*>& entities, const QList<EdgeItem*>& routed, int slotBoxes = -1)
    {
        for (EntityItem* entity : entities)
            addEntity(entity);
        for (EdgeItem* edge : routed)
            addEdge(edge, EdgeRoute::Role::Route);
        const int pools =
            slotBoxes < 0 ? int(m_entities.size()) : std::min(slotBoxes, int(m_entities.size()));
        for (int box = 0; box < pools; ++box) {
            for (SlotItem* slot : m_entities[box]->slotPool()) {
                const int line = slot->edge ? addEdge(slot->edge, EdgeRoute::Role::Keep) : -1;
                m_slotOf.insert(slot, board.addSlot({box, slot->side, slot->pos(), line}));
                m_slotItems.append(slot);
            }
        }
        for (int i = 0; i < lines.size(); ++i) {
            const EdgeItem* edge = m_edges[i];
            EdgeRoute& line = lines[i];
            line.fromBox = m_boxOf.value(edge->fromEntity(), -1);
            line.toBox = m_boxOf.value(edge->toEntity(), -1);
            line.fromSlot = m_slotOf.value(edge->fromSlot(), -1);
            line.toSlot = m_slotOf.value(edge->toSlot(), -1);
            line.loopIndex = edge->selfLoopIndex();
            line.points = edge->route();
        }
    }

    int boxOf(const EntityItem* entity) const { return m_boxOf.value(entity, -1); }
    // The board's index of the slot; -1 for one of no entity here.
    int slotOf(const SlotItem* slot) const { return m_slotOf.value(slot, -1); }

    // The edges routed, in the order the room left their lines.
    QList<EdgeItem*> routedInOrder() const
    {
        QList<EdgeItem*> order;
        for (const EdgeRoute& line : lines) {
            if (line.role == EdgeRoute::Role::Route)
                order.append(m_edges[line.tag]);
        }
        return order;
    }

    // The slots of every entity as the room left them, then the routed edges' slots and routes.
    void apply() const
    {
        QList<SlotItem*> items(board.slotCount(), nullptr);
        for (int box = 0; box < m_entities.size(); ++box) {
            EntityItem* entity = m_entities[box];
            const QList<int> pool = board.pool(box);
            for (int k = 0; k < pool.size(); ++k) {
                SlotItem* slot = entity->poolSlot(k);
                items[pool[k]] = slot;
                const RouteSlots::Slot& placed = board.slot(pool[k]);
                slot->side = placed.side;
                if (slot->pos() != placed.at)
                    slot->setPos(placed.at);
                EdgeItem* holder = placed.line >= 0 ? m_edges[lines[placed.line].tag] : nullptr;
                if (!holder && slot->edge)
                    entity->releaseSlot(slot);
                slot->edge = holder;
            }
        }
        for (const EdgeRoute& line : lines) {
            if (line.role != EdgeRoute::Role::Route)
                continue;
            EdgeItem* edge = m_edges[line.tag];
            edge->adoptSlots(line.fromSlot >= 0 ? items[line.fromSlot] : nullptr,
                             line.toSlot >= 0 ? items[line.toSlot] : nullptr);
            if (line.fromSlot >= 0 && line.toSlot >= 0 && line.points.size() >= 2)
                edge->setRoutePoints(line.points);
        }
    }

    RouteBoxes boxes;
    RouteSlots board;
    QList<EdgeRoute> lines;

private:
    void addEntity(EntityItem* entity)
    {
        if (!entity || m_boxOf.contains(entity))
            return;
        m_boxOf.insert(entity, int(m_entities.size()));
        m_entities.append(entity);
        boxes.rects.append(entity->sceneBoundingRect());
        board.addBox({entity->rect(), entity->boundingRect(), entity->scenePos()});
    }

    int addEdge(EdgeItem* edge, EdgeRoute::Role role)
    {
        if (const int known = m_lineOf.value(edge, -1); known >= 0)
            return known;
        const int index = int(lines.size());
        m_lineOf.insert(edge, index);
        m_edges.append(edge);
        EdgeRoute line;
        line.role = role;
        line.spreads = false;
        line.tag = index;
        lines.append(line);
        return index;
    }

    QList<EntityItem*> m_entities;
    QHash<const EntityItem*, int> m_boxOf;
    QList<EdgeItem*> m_edges;
    QHash<const EdgeItem*, int> m_lineOf;
    QHash<const SlotItem*, int> m_slotOf;
    QList<SlotItem*> m_slotItems;
};

// The edges of `edges` between two entities with their slots, handed to the routing room for `passes` as
// plain lines; those whose route changed take it back. Gives their positions in `edges`.
QList<int> changedByPasses(const QList<EdgeItem*>& edges, RoutePasses passes)
{
    QGraphicsScene* const scene = sceneOf(edges);
    if (!scene)
        return {};
    const QList<EntityItem*> boxes = boxesTopmostFirst(scene);
    QList<EdgeItem*> routed;
    QList<int> position;
    for (int i = 0; i < edges.size(); ++i) {
        EdgeItem* edge = edges[i];
        if (hasBothEnds(edge) && edge->scene() == scene && edge->fromSlot() && edge->toSlot()) {
            routed.append(edge);
            position.append(i);
        }
    }
    SceneSlots lines(boxes, routed);
    QList<QList<QPointF>> before;
    for (int k = 0; k < routed.size(); ++k)
        before.append(lines.lines[k].points);
    passes.board = &lines.board;
    routeEdges(lines.lines, lines.boxes, SceneRoutingSession::of(scene), passes);
    // Only the edges whose route changed take it back: the others keep theirs as they are.
    QList<int> changed;
    for (int k = 0; k < routed.size(); ++k) {
        if (lines.lines[k].points != before[k])
            changed.append(position[k]);
        else
            lines.lines[k].role = EdgeRoute::Role::Keep;
    }
    if (!changed.isEmpty())
        lines.apply();
    return changed;
}

} // namespace

void serveLayoutEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void distributeEntitySlots(EntityItem* entity, bool sharedSidesOnly, const QSet<const SlotItem*>& kept)
{
    if (!entity)
        return;
    // The entity, and the boxes its lines lead to for the order along each side.
    QList<EntityItem*> entities{entity};
    for (const SlotItem* slot : entity->slotPool()) {
        if (slot->edge) {
            entities.append(slot->edge->fromEntity());
            entities.append(slot->edge->toEntity());
        }
    }
    // The far boxes only give the order: their own slots (a hub's thousands) stay out of it.
    SceneSlots lines(entities, {}, 1);
    QSet<int> keptSlots;
    const QList<int> pool = lines.board.pool(0);
    for (int k = 0; k < pool.size(); ++k) {
        if (kept.contains(entity->slotPool()[k]))
            keptSlots.insert(pool[k]);
    }
    QGraphicsScene* const scene = entity->scene();
    spreadBoxSlots(
        lines.board, 0, lines.lines, lines.boxes.rects,
        [scene, entity](const QRectF& region) { return entityObstacles(scene, entity, nullptr, &region); },
        sharedSidesOnly, keptSlots);
    for (int k = 0; k < pool.size(); ++k) {
        SlotItem* slot = entity->slotPool()[k];
        const QPointF at = lines.board.slot(pool[k]).at;
        if (slot->pos() != at)
            slot->setPos(at);
    }
}

void tidyEdgesAfterLayout(QList<EdgeItem*>& edges, const QList<EntityItem*>& entities)
{
    // No entity moves from here on.
    QGraphicsScene* const scene = entities.isEmpty() ? nullptr : entities.first()->scene();
    const LayoutObstacleCache obstacles(scene);
    std::optional<RoutingSession> alone;
    RoutingSession& session = scene ? SceneRoutingSession::of(scene) : alone.emplace();
    const bool mend = session.searchActive();
    {
        // The steps below route exactly as without the search; what still crosses is mended afterwards.
        const RoutingSession::Suspension plainSteps(session);
        tidyEdgeSteps(edges, entities);
        // The entity moves' queued refreshes would otherwise run after the mending and undo it.
        if (mend && EdgeItem::batchedUpdates())
            EdgeItem::flushPendingRefreshes();
    }
    // Lines of different pairs of boxes on one lane take lanes of their own, then lines that still run a
    // few units apart along the boxes or in the gaps move apart.
    keepLanesApart(edges, edges);
    spreadBundledSegments(edges, QList<bool>(edges.size(), true), {}, false);
    if (!mend)
        return;
    // The mended routes share the lanes between the boxes with other routes: they spread off the lines
    // beside them where the moved route still touches no box. No other route moves.
    const QList<int> mended = mendSceneRoutes(edges, true);
    QList<bool> movable(edges.size(), false);
    for (int i : mended)
        movable[i] = true;
    if (!mended.isEmpty())
        spreadBundledSegments(edges, movable, {}, false);
    // Last, the lines that still run along a table search a route clear of it, where one reads better.
    clearSceneRoutes(edges);
}

QList<int> mendSceneRoutes(const QList<EdgeItem*>& edges, bool slideSlots)
{
    RoutePasses passes;
    passes.plan = RoutePasses::Plan::Mend;
    passes.slideSlots = slideSlots;
    return changedByPasses(edges, passes);
}

QList<int> clearSceneRoutes(const QList<EdgeItem*>& edges)
{
    RoutePasses clear;
    clear.plan = RoutePasses::Plan::Clear;
    return changedByPasses(edges, clear);
}

void slideLoadedSlots(const QList<EdgeItem*>& edges, const QSet<const SlotItem*>& kept)
{
    QGraphicsScene* const scene = sceneOf(edges);
    if (!scene || !SceneRoutingSession::of(scene).searchActive())
        return;
    const QList<EntityItem*> boxes = boxesTopmostFirst(scene);
    QList<EdgeItem*> routed;
    for (EdgeItem* edge : edges) {
        if (hasBothEnds(edge) && edge->scene() == scene && edge->fromEntity() != edge->toEntity() &&
            edge->fromSlot() && edge->toSlot())
            routed.append(edge);
    }
    if (routed.isEmpty())
        return;
    SceneSlots lines(boxes, routed);
    RoutePasses passes;
    passes.plan = RoutePasses::Plan::Slide;
    passes.board = &lines.board;
    for (const SlotItem* slot : kept)
        passes.pinnedSlots.insert(lines.slotOf(slot));
    QList<QList<QPointF>> before;
    for (int k = 0; k < routed.size(); ++k)
        before.append(lines.lines[k].points);
    routeEdges(lines.lines, lines.boxes, SceneRoutingSession::of(scene), passes);
    // Only the edges that slid take their slots and routes back.
    bool slid = false;
    for (int k = 0; k < routed.size(); ++k) {
        if (lines.lines[k].points != before[k])
            slid = true;
        else
            lines.lines[k].role = EdgeRoute::Role::Keep;
    }
    if (slid)
        lines.apply();
}

void tidyEdgeSteps(QList<EdgeItem*>& edges, const QList<EntityItem*>& entities)
{
    QGraphicsScene* const scene = edges.isEmpty() ? nullptr : edges.first()->scene();
    if (!scene)
        return;
    const QList<EntityItem*> boxes = boxesTopmostFirst(scene);
    QList<EdgeItem*> routed;
    for (EdgeItem* edge : edges) {
        if (hasBothEnds(edge))
            routed.append(edge);
    }
    SceneSlots lines(boxes, routed);
    RoutePasses passes;
    passes.plan = RoutePasses::Plan::Tidy;
    for (const EntityItem* entity : entities)
        passes.spreadOrder.append(lines.boxOf(entity));
    passes.serve = serveLayoutEvents;
    passes.board = &lines.board;
    routeEdges(lines.lines, lines.boxes, SceneRoutingSession::of(scene), passes);
    lines.apply();
    QList<EdgeItem*> order = lines.routedInOrder();
    for (EdgeItem* edge : std::as_const(edges)) {
        if (!hasBothEnds(edge))
            order.append(edge);
    }
    edges = order;
}
