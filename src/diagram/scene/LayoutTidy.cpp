#include "diagram/scene/LayoutTidy.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/SceneRoutingSession.h"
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

// The stretch of [lo, hi] (along `side` of the entity's rectangle, in its coordinates) from which a line
// can leave: where another table's box covers the side, or stands so close in front of it that a stub
// cannot end between the two boxes, every route from a slot touches that table. Gives [lo, hi] itself
// where all of it is free, and where no free stretch holds `count` slots a least slot spacing apart (the
// slots then spread as before); otherwise the longest free stretch.
std::pair<double, double> freeSlotRange(const EntityItem* entity, SlotSide side, double lo, double hi,
                                        int count)
{
    QGraphicsScene* const scene = entity->scene();
    if (!scene)
        return {lo, hi};
    const bool alongY = sideRunsAlongY(side);
    const QPointF offset = entity->scenePos();
    const double shift = alongY ? offset.y() : offset.x();
    const QRectF r = entity->mapRectToScene(entity->rect());
    // The side's line in scene coordinates and the sign of the way out.
    const double line = side == SlotSide::Left    ? r.left()
                        : side == SlotSide::Right ? r.right()
                        : side == SlotSide::Top   ? r.top()
                                                  : r.bottom();
    const double out = (side == SlotSide::Left || side == SlotSide::Top) ? -1.0 : 1.0;
    // How far the own box, as the hit count sees it, reaches past the side: a stub must end beyond it, with
    // a stroke's width between the own box's zone and the other's.
    const QRectF ownZone = routeHitZone(insetRect(entity->sceneBoundingRect()));
    const double ownReach = out * ((side == SlotSide::Left    ? ownZone.left()
                                    : side == SlotSide::Right ? ownZone.right()
                                    : side == SlotSide::Top   ? ownZone.top()
                                                              : ownZone.bottom()) -
                                   line);
    const double room = ownReach + 2 * kRouteHalfStroke;
    const QRectF front = alongY ? QRectF(QPointF(line - room, lo + shift), QPointF(line + room, hi + shift))
                                : QRectF(QPointF(lo + shift, line - room), QPointF(hi + shift, line + room));
    QList<std::pair<double, double>> blocked;
    for (const QRectF& inset : entityObstacles(scene, entity, nullptr, &front)) {
        const QRectF zone = routeHitZone(inset.normalized());
        // The zone's near and far faces along the way out, measured from the side's line.
        const double a = out * ((alongY ? zone.left() : zone.top()) - line);
        const double b = out * ((alongY ? zone.right() : zone.bottom()) - line);
        const double nearFace = std::min(a, b);
        const double farFace = std::max(a, b);
        if (farFace < 0.0 || nearFace >= room)
            continue; // behind the side, or far enough in front
        blocked.append(alongY ? std::pair{zone.top() - shift, zone.bottom() - shift}
                              : std::pair{zone.left() - shift, zone.right() - shift});
    }
    if (blocked.isEmpty())
        return {lo, hi};
    std::sort(blocked.begin(), blocked.end());
    // A slot right at a blocked stretch's end would still touch it: free stretches keep this much off.
    constexpr double kOff = kRouteHalfStroke;
    std::pair<double, double> best{lo, hi};
    double bestLength = -1.0;
    double start = lo;
    auto offer = [&](double from, double to) {
        if (to - from > bestLength) {
            bestLength = to - from;
            best = {from, to};
        }
    };
    for (const auto& [from, to] : std::as_const(blocked)) {
        if (from - kOff >= start)
            offer(start, std::min(hi, from - kOff));
        start = std::max(start, to + kOff);
        if (start > hi)
            break;
    }
    if (start <= hi)
        offer(start, hi);
    if (bestLength < 0.0 || bestLength < kLeastSlotSpacing * (count - 1))
        return {lo, hi};
    return best;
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

    // Spreading order: by the far end's coordinate along the side, then across it, then in the order the
    // entity took the slots (its edges' order in the document). Not by edge id: an import gives its edges
    // new ids every time, and the same file must give the same routes.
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
        return !qFuzzyCompare(a2, b2) && a2 < b2;
    });

    const QRectF r = entity->rect();
    const auto [sideLo, sideHi] = slotRangeOnSide(r, side);
    const auto [lo, hi] = freeSlotRange(entity, side, sideLo, sideHi, int(sideSlots.size()));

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
    // Edges with a missing end sort after all others. Equal lengths are equal: the stable sort keeps them
    // in the order given, not by id, since an import gives its edges new ids every time.
    const double la = hasBothEnds(a) ? edgeLength(a) : -1.0;
    const double lb = hasBothEnds(b) ? edgeLength(b) : -1.0;
    return la > lb;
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
    // Lines that still run a few units apart along the boxes or in the gaps move apart.
    spreadBundledSegments(edges, QList<bool>(edges.size(), true));
    if (!mend)
        return;
    // The mended routes share the lanes between the boxes with other routes: they spread off the lines
    // beside them where the moved route still touches no box. No other route moves.
    const QList<int> mended = mendCrossingRoutes(
        edges, [&edges] { return edges; }, session);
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

    // Longest first, so the long routes take the free channels before the short ones fill in; eight at a
    // time through the routing room, the queued events served between.
    std::stable_sort(edges.begin(), edges.end(), edgeLengthGreater);
    QGraphicsScene* const scene = edges.isEmpty() ? nullptr : edges.first()->scene();
    std::optional<RoutingSession> alone;
    RoutingSession& session = scene ? SceneRoutingSession::of(scene) : alone.emplace();
    constexpr int kServedEvery = 8;
    for (int start = 0; start < edges.size(); start += kServedEvery) {
        const QList<EdgeItem*> batch = edges.mid(start, kServedEvery);
        routeEdgeItems(batch, QList<bool>(batch.size(), true), session, false);
        if (start + kServedEvery <= edges.size())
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
        QList<bool> anew;
        for (EdgeItem* edge : edges)
            anew.append(repaired.contains(edge->fromEntity()) || repaired.contains(edge->toEntity()));
        routeEdgeItems(edges, anew, session, false);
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
