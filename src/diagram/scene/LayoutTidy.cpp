#include "diagram/scene/LayoutTidy.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Far enough before a side's start that every loop ranks before every other line on that side.
constexpr double kLoopCornerReach = 100000.0;

// The entities of some edges, each once, in the order they were first met.
class EntityCollection {
public:
    void addEndsOf(const EdgeItem* edge)
    {
        add(edge->fromEntity());
        add(edge->toEntity());
    }
    bool contains(EntityItem* entity) const { return entity && m_seen.contains(entity); }
    bool isEmpty() const { return m_order.isEmpty(); }
    void distributeSlots() const
    {
        for (EntityItem* entity : m_order)
            distributeEntitySlots(entity);
    }

private:
    void add(EntityItem* entity)
    {
        if (entity && !m_seen.contains(entity)) {
            m_seen.insert(entity);
            m_order.append(entity);
        }
    }

    QSet<EntityItem*> m_seen;
    QList<EntityItem*> m_order;
};

double edgeLength(const EdgeItem* edge)
{
    const QPointF d =
        edge->fromEntity()->sceneBoundingRect().center() - edge->toEntity()->sceneBoundingRect().center();
    return std::hypot(d.x(), d.y());
}

bool hasBothEnds(const EdgeItem* edge)
{
    return edge && edge->fromEntity() && edge->toEntity();
}

void spreadSide(EntityItem* entity, SlotSide side, QList<SlotItem*> sideSlots, const QList<double>& fixed)
{
    const bool alongY = sideRunsAlongY(side);
    QList<QPointF> farEnds;
    for (SlotItem* slot : sideSlots) {
        const int loop = slot->edge ? slot->edge->selfLoopIndex() : -1;
        if (loop < 0) {
            farEnds.append(farEndCentre(slot->edge, entity));
            continue;
        }
        // A loop keeps to the start of the side, earlier loops nearer the corner, so that it stays short
        // and nested loops do not cross; it leaves the rest of the side to the other lines.
        const QRectF box = entity->sceneBoundingRect();
        farEnds.append(alongY ? QPointF(box.center().x(), box.top() - kLoopCornerReach + loop)
                              : QPointF(box.left() - kLoopCornerReach + loop, box.center().y()));
    }

    // Spreading order: by the far end's coordinate along the side, then across it, then by edge id.
    QList<int> order;
    for (int i = 0; i < sideSlots.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double a1 = alongY ? farEnds[a].y() : farEnds[a].x();
        const double b1 = alongY ? farEnds[b].y() : farEnds[b].x();
        if (!qFuzzyCompare(a1, b1))
            return a1 < b1;
        const double a2 = alongY ? farEnds[a].x() : farEnds[a].y();
        const double b2 = alongY ? farEnds[b].x() : farEnds[b].y();
        if (!qFuzzyCompare(a2, b2))
            return a2 < b2;
        return sideSlots[a]->edge->id() < sideSlots[b]->edge->id();
    });

    const QRectF r = entity->rect();
    const auto [lo, hi] = slotRangeOnSide(r, side);

    QList<double> wanted;
    for (int i : order) {
        const QPointF local = entity->mapFromScene(farEnds[i]);
        wanted.append(alongY ? local.y() : local.x());
    }
    const QList<double> targets =
        fixed.isEmpty() ? spreadSlotTargets(wanted, lo, hi) : spreadSlotTargetsAround(wanted, lo, hi, fixed);
    for (int k = 0; k < order.size(); ++k) {
        SlotItem* slot = sideSlots[order[k]];
        switch (side) {
        case SlotSide::Left:
            slot->setPos(r.left(), targets[k]);
            break;
        case SlotSide::Right:
            slot->setPos(r.right(), targets[k]);
            break;
        case SlotSide::Top:
            slot->setPos(targets[k], r.top());
            break;
        case SlotSide::Bottom:
            slot->setPos(targets[k], r.bottom());
            break;
        }
        slot->snapToSide();
    }
}

} // namespace

void serveLayoutEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QPointF farEndCentre(const EdgeItem* edge, const EntityItem* entity)
{
    const EntityItem* other = nullptr;
    if (edge)
        other = edge->fromEntity() == entity ? edge->toEntity() : edge->fromEntity();
    if (!other)
        other = entity;
    return other ? other->sceneBoundingRect().center() : QPointF();
}

bool edgeLengthGreater(const EdgeItem* a, const EdgeItem* b)
{
    // Edges with a missing end sort after all others; equal lengths go by id, so the order is total.
    const double la = hasBothEnds(a) ? edgeLength(a) : -1.0;
    const double lb = hasBothEnds(b) ? edgeLength(b) : -1.0;
    if (la != lb)
        return la > lb;
    const QString ida = a ? a->id() : QString();
    const QString idb = b ? b->id() : QString();
    return ida < idb;
}

QList<double> spreadSlotTargets(const QList<double>& wanted, double lo, double hi)
{
    QList<double> targets;
    for (double w : wanted)
        targets.append(std::max(lo, std::min(w, hi)));
    const int k = int(targets.size());
    if (k < 2)
        return targets;
    for (int i = 1; i < k; ++i)
        targets[i] = std::max(targets[i], targets[i - 1] + kSlotSpacing);
    if (targets.last() > hi + 0.5 || kSlotSpacing * (k - 1) - 1 > hi - lo) {
        for (int i = 0; i < k; ++i)
            targets[i] = lo + i * (hi - lo) / (k - 1);
    }
    return targets;
}

QList<double> spreadSlotTargetsAround(const QList<double>& wanted, double lo, double hi,
                                      const QList<double>& fixed)
{
    // Each target moves up past the fixed positions it comes near; when the last one then leaves the side,
    // the same walk runs down from the end, and when that leaves it too the targets are spread as if
    // nothing were fixed.
    auto clearOf = [&fixed](double t, int direction) {
        for (bool moved = true; moved;) {
            moved = false;
            for (double f : fixed) {
                if (std::abs(t - f) < kSlotSpacing) {
                    t = f + direction * kSlotSpacing;
                    moved = true;
                }
            }
        }
        return t;
    };
    QList<double> targets;
    for (double w : wanted) {
        double t = std::max(lo, std::min(w, hi));
        if (!targets.isEmpty())
            t = std::max(t, targets.last() + kSlotSpacing);
        targets.append(clearOf(t, 1));
    }
    if (targets.isEmpty() || targets.last() <= hi + 0.5)
        return targets;
    for (int i = int(targets.size()) - 1; i >= 0; --i) {
        double t = std::max(lo, std::min(wanted[i], hi));
        if (i + 1 < targets.size())
            t = std::min(t, targets[i + 1] - kSlotSpacing);
        targets[i] = clearOf(t, -1);
    }
    if (targets.first() >= lo - 0.5)
        return targets;
    return spreadSlotTargets(wanted, lo, hi);
}

void distributeEntitySlots(EntityItem* entity, bool sharedSidesOnly, const QSet<const SlotItem*>& kept)
{
    if (!entity)
        return;
    QList<SlotItem*> bySide[4];
    QList<double> fixed[4];
    int used[4] = {0, 0, 0, 0};
    for (SlotItem* slot : entity->slotPool()) {
        const int side = static_cast<int>(slot->side);
        if (!slot->edge || side < 0 || side >= 4)
            continue;
        ++used[side];
        if (kept.contains(slot))
            fixed[side].append(sideRunsAlongY(slot->side) ? slot->pos().y() : slot->pos().x());
        else
            bySide[side].append(slot);
    }
    for (int side = 0; side < 4; ++side) {
        std::sort(fixed[side].begin(), fixed[side].end());
        if (!bySide[side].isEmpty() && used[side] > (sharedSidesOnly ? 1 : 0))
            spreadSide(entity, static_cast<SlotSide>(side), bySide[side], fixed[side]);
    }
}

namespace {

// Whether the edge's route touches another entity, or its own two between its first and last segment.
OrthogonalRouteSearch::TakenLanes::Pair lanePair(const EdgeItem* edge)
{
    return {edge->fromEntity(), edge->toEntity()};
}

bool routeTouchesEntities(const EdgeItem* edge)
{
    const QList<QPointF>& route = edge->route();
    if (!edge->scene() || route.size() < 2 || !edge->fromEntity() || !edge->toEntity())
        return false;
    const QRectF area = routeBounds(route, 2.0);
    const QList<QRectF> obstacles =
        entityObstacles(edge->scene(), edge->fromEntity(), edge->toEntity(), &area);
    const QList<QRectF> endRects{insetRect(edge->fromEntity()->sceneBoundingRect()),
                                 insetRect(edge->toEntity()->sceneBoundingRect())};
    return routeHitCount(route, obstacles, endRects, 0) > 0;
}

// Routes that still run through an entity take the search's route for their sides where one exists,
// else the route of the first side pair that has one. The others keep theirs. Gives the positions of the
// edges whose route changed. The mended routes keep off the lanes of the routes of `laid` (`edges` among
// them), asked for only when a route needs mending.
QList<int> mendCrossingRoutes(const QList<EdgeItem*>& edges, const std::function<QList<EdgeItem*>()>& laid)
{
    QList<int> mended;
    std::optional<OrthogonalRouteSearch::TakenLanes> lanes;
    for (int i = 0; i < edges.size(); ++i) {
        EdgeItem* edge = edges[i];
        if (!routeTouchesEntities(edge))
            continue;
        if (!lanes) {
            lanes.emplace();
            for (const EdgeItem* other : laid())
                lanes->set(other, other->route(), lanePair(other));
        }
        lanes->set(edge, {});
        const QList<QPointF> before = edge->route();
        edge->recomputeRoute();
        // No clean route from these slots: a slot faces a box too closely or sits in a pocket.
        if (routeTouchesEntities(edge))
            edge->moveToSidesWithCleanRoute();
        lanes->set(edge, edge->route(), lanePair(edge));
        if (edge->route() != before)
            mended.append(i);
    }
    return mended;
}

// Whether a segment of the route meets `zone`.
bool routeRunsNear(const QList<QPointF>& route, const QRectF& zone)
{
    for (qsizetype i = 0; i + 1 < route.size(); ++i) {
        if (QRectF(route[i], route[i + 1]).normalized().adjusted(-0.01, -0.01, 0.01, 0.01).intersects(zone))
            return true;
    }
    return false;
}

} // namespace

bool keepLanesApart(const QList<EdgeItem*>& movable, const QList<EdgeItem*>& laid)
{
    OrthogonalRouteSearch::TakenLanes lanes;
    for (const EdgeItem* edge : laid)
        lanes.set(edge, edge->route(), lanePair(edge));
    bool moved = false;
    for (EdgeItem* edge : movable) {
        const QList<QPointF>& route = edge->route();
        if (route.size() < 4 || !edge->scene() || !edge->fromEntity() || !edge->toEntity() ||
            edge->isManualRoute())
            continue;
        // A moved segment stays within three lanes' offsets of where it was.
        const QRectF area = routeBounds(route, 4 * kLineGap);
        const QList<QRectF> obstacles =
            entityObstacles(edge->scene(), edge->fromEntity(), edge->toEntity(), &area);
        const QList<QRectF> endRects{insetRect(edge->fromEntity()->sceneBoundingRect()),
                                     insetRect(edge->toEntity()->sceneBoundingRect())};
        const double near = lengthNearRects(route, obstacles);
        const QList<QPointF> apart = lanes.apart(
            route,
            [&](const QList<QPointF>& r) {
                return isAxisParallelRoute(r) && routeHitCount(r, obstacles, endRects, 0) == 0 &&
                       lengthNearRects(r, obstacles) <= near;
            },
            lanePair(edge));
        if (apart == route)
            continue;
        edge->applyRoute(apart);
        lanes.set(edge, edge->route(), lanePair(edge));
        moved = true;
    }
    return moved;
}

QList<EdgeItem*> mendRoutesAfterMove(const QList<EntityItem*>& moved, const QList<EdgeItem*>& rerouted)
{
    QList<EdgeItem*> edges = rerouted;
    QGraphicsScene* const scene = moved.isEmpty() ? nullptr : moved.first()->scene();
    if (!scene)
        return edges;
    QSet<const EdgeItem*> seen(edges.cbegin(), edges.cend());
    for (const EntityItem* entity : moved) {
        const QRectF box = entity->sceneBoundingRect().adjusted(-kRouteHalfStroke, -kRouteHalfStroke,
                                                                kRouteHalfStroke, kRouteHalfStroke);
        // Many lines' boxes may meet the moved one (lines around it, lines it lies among): only those it
        // now lies on are mended, the test against its own box alone costing no query of the scene.
        const QList<QRectF> movedBox{insetRect(entity->sceneBoundingRect())};
        const QList<QGraphicsItem*> found = scene->items(box, Qt::IntersectsItemBoundingRect);
        for (QGraphicsItem* item : found) {
            if (item->type() != EdgeItem::Type)
                continue;
            auto* edge = static_cast<EdgeItem*>(item);
            if (seen.contains(edge) || !edge->fromEntity() || !edge->toEntity() ||
                edge->fromEntity() == edge->toEntity() || edge->isManualRoute() ||
                countRectHits(edge->route(), movedBox, 0) == 0 || !routeTouchesEntities(edge))
                continue;
            seen.insert(edge);
            edge->updatePath();
            edges.append(edge);
        }
    }
    // A loop of another entity that the move brought a box close to takes its lanes elsewhere.
    for (const EntityItem* entity : moved) {
        const QRectF zone = entity->sceneBoundingRect().adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap);
        for (QGraphicsItem* item : scene->items(zone, Qt::IntersectsItemBoundingRect)) {
            if (item->type() != EdgeItem::Type)
                continue;
            auto* edge = static_cast<EdgeItem*>(item);
            if (seen.contains(edge) || !edge->fromEntity() || edge->fromEntity() != edge->toEntity() ||
                edge->isManualRoute() || !routeRunsNear(edge->route(), zone))
                continue;
            seen.insert(edge);
            edge->updatePath();
            edges.append(edge);
        }
    }
    auto all = [scene] {
        QList<EdgeItem*> found;
        for (QGraphicsItem* item : scene->items()) {
            if (item->type() == EdgeItem::Type)
                found.append(static_cast<EdgeItem*>(item));
        }
        return found;
    };
    mendCrossingRoutes(edges, all);
    // The routes laid anew leave the lanes of the other pairs' routes.
    if (OrthogonalRouteSearch::active() && !edges.isEmpty())
        keepLanesApart(edges, all());
    return edges;
}

void tidyEdgesAfterLayout(QList<EdgeItem*>& edges, const QList<EntityItem*>& entities)
{
    // No entity moves from here on.
    const LayoutObstacleCache obstacles(entities.isEmpty() ? nullptr : entities.first()->scene());
    const bool mend = OrthogonalRouteSearch::active();
    {
        // The steps below route exactly as without the search; what still crosses is mended afterwards.
        const OrthogonalRouteSearch::Suspension plainSteps;
        tidyEdgeSteps(edges, entities);
        // The entity moves' queued refreshes would otherwise run after the mending and undo it.
        if (mend && EdgeItem::batchedUpdates())
            EdgeItem::flushPendingRefreshes();
    }
    // Lines of different pairs of boxes on one lane take lanes of their own, then lines that still run a
    // few units apart along the boxes or in the gaps move apart.
    keepLanesApart(edges, edges);
    spreadBundledSegments(edges, QList<bool>(edges.size(), true));
    if (!mend)
        return;
    // The mended routes share the lanes between the boxes with other routes: they spread off the lines
    // beside them where the moved route still touches no box. No other route moves.
    const QList<int> mended = mendCrossingRoutes(edges, [&edges] { return edges; });
    QList<bool> movable(edges.size(), false);
    for (int i : mended)
        movable[i] = true;
    if (!mended.isEmpty())
        spreadBundledSegments(edges, movable);
}

void tidyEdgeSteps(QList<EdgeItem*>& edges, const QList<EntityItem*>& entities)
{

    // Sides first, then the slots of every entity spread along them.
    for (EdgeItem* edge : edges)
        edge->chooseBestSides();
    for (EntityItem* entity : entities)
        distributeEntitySlots(entity);

    // Longest first, so the long routes take the free channels before the short ones fill in.
    std::stable_sort(edges.begin(), edges.end(), edgeLengthGreater);
    for (int i = 0; i < edges.size(); ++i) {
        edges[i]->updatePath();
        if ((i + 1) % 8 == 0)
            serveLayoutEvents();
    }

    // Edges running through other entities try other sides.
    EntityCollection repaired;
    for (EdgeItem* edge : edges) {
        if (edge->crossesOtherEntities()) {
            edge->chooseBestSides();
            repaired.addEndsOf(edge);
        }
    }
    if (!repaired.isEmpty()) {
        repaired.distributeSlots();
        for (EdgeItem* edge : edges) {
            if (repaired.contains(edge->fromEntity()) || repaired.contains(edge->toEntity()))
                edge->updatePath();
        }
    }

    // Every edge weighs its route against the other side pairs; then every route is recomputed.
    EntityCollection retried;
    for (EdgeItem* edge : edges) {
        if (edge->rerouteAvoidingEntities())
            retried.addEndsOf(edge);
    }
    retried.distributeSlots();
    for (EdgeItem* edge : edges)
        edge->recomputeRoute();

    // Spreading the slots of the retried entities and recomputing moved routes that were clean back into
    // entities. One more side search mends those; an edge whose sides change keeps the slots placed for
    // it, so no other route moves.
    for (EdgeItem* edge : edges) {
        if (edge->crossesOtherEntities() && edge->rerouteAvoidingEntities())
            edge->recomputeRoute();
    }
}
