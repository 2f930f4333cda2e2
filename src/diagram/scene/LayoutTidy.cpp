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
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kSlotSpacing = 16.0;
constexpr double kSegmentSpacing = 14.0;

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

void spreadSide(EntityItem* entity, SlotSide side, QList<SlotItem*> sideSlots)
{
    const bool alongY = sideRunsAlongY(side);
    QList<QPointF> farEnds;
    for (SlotItem* slot : sideSlots)
        farEnds.append(farEndCentre(slot->edge, entity));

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
    const QList<double> targets = spreadSlotTargets(wanted, lo, hi);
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

QLineF segmentOf(const QList<QList<QPointF>>& routes, const InnerSegment& s)
{
    const QList<QPointF>& r = routes[s.routeIndex];
    return QLineF(r[s.segmentIndex], r[s.segmentIndex + 1]);
}

void shiftSegment(QList<QList<QPointF>>& routes, const InnerSegment& s, double shift)
{
    QList<QPointF>& r = routes[s.routeIndex];
    for (int k = s.segmentIndex; k <= s.segmentIndex + 1; ++k) {
        if (s.horizontal)
            r[k].ry() += shift;
        else
            r[k].rx() += shift;
    }
}

// Whether two ranges overlap with positive length.
bool rangesOverlap(double a1, double a2, double b1, double b2)
{
    return std::max(a1, a2) > std::min(b1, b2) && std::max(b1, b2) > std::min(a1, a2);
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

void distributeEntitySlots(EntityItem* entity, bool sharedSidesOnly)
{
    if (!entity)
        return;
    QList<SlotItem*> bySide[4];
    for (SlotItem* slot : entity->slotPool()) {
        const int side = static_cast<int>(slot->side);
        if (slot->edge && side >= 0 && side < 4)
            bySide[side].append(slot);
    }
    for (int side = 0; side < 4; ++side) {
        if (bySide[side].size() > (sharedSidesOnly ? 1 : 0))
            spreadSide(entity, static_cast<SlotSide>(side), bySide[side]);
    }
}

QList<InnerSegment> collectInnerSegments(const QList<QList<QPointF>>& routes)
{
    QList<InnerSegment> segments;
    for (int r = 0; r < routes.size(); ++r) {
        const QList<QPointF>& points = routes[r];
        for (int j = 1; j <= points.size() - 3; ++j) {
            const QLineF line(points[j], points[j + 1]);
            if (line.length() < 0.5)
                continue;
            InnerSegment s;
            s.routeIndex = r;
            s.segmentIndex = j;
            s.line = line;
            if (std::abs(line.dy()) < 0.5)
                s.horizontal = true;
            else if (std::abs(line.dx()) >= 0.5)
                continue;
            segments.append(s);
        }
    }
    return segments;
}

namespace {

// The records of one orientation keyed by their axis coordinate (the y of a horizontal segment's first
// point, the x of a vertical one's), so that a record finds the few others closer than the spacing
// without looking at all of them. Records whose coordinate is not finite are kept apart: the plain
// comparison does not rule them out, so they are candidates of every query.
class SegmentAxisIndex {
public:
    // The records of `segments` with that orientation; indices are positions in `segments`.
    SegmentAxisIndex(const QList<InnerSegment>& segments, bool horizontal)
    {
        m_handles.resize(segments.size(), m_keys.end());
        for (int i = 0; i < segments.size(); ++i) {
            if (segments[i].horizontal == horizontal)
                insert(i, axisOf(segments[i]));
        }
    }

    static double axisOf(const InnerSegment& s) { return s.horizontal ? s.line.p1().y() : s.line.p1().x(); }

    void rekey(int index, const InnerSegment& s)
    {
        if (m_handles[index] != m_keys.end())
            m_keys.erase(m_handles[index]);
        else
            m_unbounded.removeOne(index);
        m_handles[index] = m_keys.end();
        insert(index, axisOf(s));
    }

    // The records above `after` whose coordinate may lie within `reach` of `axis`, in record order: a
    // superset, the caller applies the exact test. False when every record must be looked at.
    bool candidates(double axis, double reach, int after, QList<int>& out) const
    {
        out.clear();
        if (!std::isfinite(axis))
            return false;
        for (auto it = m_keys.lower_bound(axis - reach); it != m_keys.end() && it->first <= axis + reach;
             ++it) {
            if (it->second > after)
                out.append(it->second);
        }
        for (int index : m_unbounded) {
            if (index > after)
                out.append(index);
        }
        std::sort(out.begin(), out.end());
        return true;
    }

private:
    void insert(int index, double key)
    {
        if (std::isfinite(key))
            m_handles[index] = m_keys.emplace(key, index);
        else
            m_unbounded.append(index);
    }

    std::multimap<double, int> m_keys;
    std::vector<std::multimap<double, int>::iterator> m_handles;
    QList<int> m_unbounded;
};

// The exact pair step of the nudging; true when it moved the two segments.
bool nudgePair(QList<QList<QPointF>>& routes, InnerSegment& a, InnerSegment& b)
{
    if (a.routeIndex == b.routeIndex || a.horizontal != b.horizontal)
        return false;
    const double delta = a.horizontal ? a.line.p1().y() - b.line.p1().y() : a.line.p1().x() - b.line.p1().x();
    if (std::abs(delta) < 0.5 || std::abs(delta) >= kSegmentSpacing)
        return false;
    const bool overlap = a.horizontal ? rangesOverlap(a.line.x1(), a.line.x2(), b.line.x1(), b.line.x2())
                                      : rangesOverlap(a.line.y1(), a.line.y2(), b.line.y1(), b.line.y2());
    if (!overlap)
        return false;
    const double shift = (kSegmentSpacing - std::abs(delta)) / 2 * (delta > 0 ? 1.0 : -1.0);
    shiftSegment(routes, a, shift);
    shiftSegment(routes, b, -shift);
    a.line = segmentOf(routes, a);
    b.line = segmentOf(routes, b);
    return true;
}

} // namespace

void nudgeParallelSegments(QList<QList<QPointF>>& routes, int passes)
{
    // The pairs are taken in the same order as comparing every record with every later one, and so give
    // the same result: a pair that the index leaves out would be skipped (another orientation, or 14 or
    // more apart), and after every move the search goes on from the pair that moved, with the new
    // coordinates.
    QList<InnerSegment> segments = collectInnerSegments(routes);
    SegmentAxisIndex horizontal(segments, true);
    SegmentAxisIndex vertical(segments, false);
    QList<int> found;
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < segments.size(); ++i) {
            SegmentAxisIndex& index = segments[i].horizontal ? horizontal : vertical;
            int after = i;
            bool restart = true;
            while (restart) {
                restart = false;
                if (!index.candidates(SegmentAxisIndex::axisOf(segments[i]), kSegmentSpacing + 1.0, after,
                                      found)) {
                    found.clear();
                    for (int j = after + 1; j < segments.size(); ++j)
                        found.append(j);
                }
                for (int j : std::as_const(found)) {
                    after = j;
                    if (nudgePair(routes, segments[i], segments[j])) {
                        index.rekey(i, segments[i]);
                        index.rekey(j, segments[j]);
                        restart = true;
                        break;
                    }
                }
            }
        }
    }
}

void applyNudgedRoutes(const QList<EdgeItem*>& edges, const QList<QList<QPointF>>& nudged,
                       const QList<QList<QPointF>>& unchanged)
{
    for (int i = 0; i < edges.size(); ++i) {
        edges[i]->applyRoute(nudged[i]);
        if (edges[i]->crossesOtherEntities())
            edges[i]->applyRoute(unchanged[i]);
    }
}

namespace {

// Whether the edge's route touches another entity, or its own two between its first and last segment.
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
                lanes->set(other, other->route());
        }
        lanes->set(edge, {});
        const QList<QPointF> before = edge->route();
        edge->recomputeRoute();
        // No clean route from these slots: a slot faces a box too closely or sits in a pocket.
        if (routeTouchesEntities(edge))
            edge->moveToSidesWithCleanRoute();
        lanes->set(edge, edge->route());
        if (edge->route() != before)
            mended.append(i);
    }
    return mended;
}

} // namespace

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
        const QList<QGraphicsItem*> found = scene->items(box, Qt::IntersectsItemBoundingRect);
        for (QGraphicsItem* item : found) {
            if (item->type() != EdgeItem::Type)
                continue;
            auto* edge = static_cast<EdgeItem*>(item);
            if (seen.contains(edge) || !edge->fromEntity() || !edge->toEntity() ||
                edge->fromEntity() == edge->toEntity() || edge->isManualRoute() ||
                !routeTouchesEntities(edge))
                continue;
            seen.insert(edge);
            edge->updatePath();
            edges.append(edge);
        }
    }
    mendCrossingRoutes(edges, [scene] {
        QList<EdgeItem*> all;
        for (QGraphicsItem* item : scene->items()) {
            if (item->type() == EdgeItem::Type)
                all.append(static_cast<EdgeItem*>(item));
        }
        return all;
    });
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
    // Lines that still run a few units apart along the boxes or in the gaps move apart.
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

    // Parallel segments of different edges closer than 14 are pushed apart, unless that makes a route
    // run through an entity.
    QList<QList<QPointF>> routes;
    for (const EdgeItem* edge : edges)
        routes.append(edge->route());
    const QList<QList<QPointF>> unchanged = routes;
    nudgeParallelSegments(routes);
    applyNudgedRoutes(edges, routes, unchanged);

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
