#include "diagram/scene/LayoutTidy.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/LayoutSides.h"
#include "diagram/edges/OrthogonalRouteSearch.h"
#include "diagram/edges/RouteGeometry.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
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

// The coordinate a side runs along: y for Left and Right, x for Top and Bottom.
bool runsAlongY(SlotSide side)
{
    return side == SlotSide::Left || side == SlotSide::Right;
}

void spreadSide(EntityItem* entity, SlotSide side, QList<SlotItem*> sideSlots)
{
    const bool alongY = runsAlongY(side);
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
    const double start = alongY ? r.top() : r.left();
    const double extent = alongY ? r.height() : r.width();
    const double margin = 0.12 * extent <= 4.0 ? 4.0 : std::min(12.0, 0.12 * extent);
    const double lo = start + margin;
    const double hi = start + extent - margin;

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

void distributeEntitySlots(EntityItem* entity)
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
        if (!bySide[side].isEmpty())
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
// edges whose route changed.
QList<int> mendCrossingRoutes(const QList<EdgeItem*>& edges)
{
    QList<int> mended;
    for (int i = 0; i < edges.size(); ++i) {
        EdgeItem* edge = edges[i];
        if (!routeTouchesEntities(edge))
            continue;
        const QList<QPointF> before = edge->route();
        edge->recomputeRoute();
        // No clean route from these slots: a slot faces a box too closely or sits in a pocket.
        if (routeTouchesEntities(edge))
            edge->moveToSidesWithCleanRoute();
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
    mendCrossingRoutes(edges);
    return edges;
}

namespace {

// Axis-parallel segments of one orientation filed by their axis coordinate (the y of a horizontal one)
// in bands wider than twice the spacing, and by the range they cover along the other coordinate in
// longer cells, each segment in every cell its range meets. Two segments closer than the spacing whose
// ranges overlap share a cell or lie in neighbouring bands of one column.
class SegmentCells {
public:
    struct Handle {
        std::vector<quint64> keys; // empty: filed among the unbounded ones
        std::pair<int, int> id;
    };

    Handle add(double axis, double from, double to, int route, int segment)
    {
        Handle handle{{}, {route, segment}};
        qint64 band = 0;
        qint64 first = 0;
        qint64 last = 0;
        if (!cellsOf(axis, from, to, band, first, last)) {
            m_unbounded.push_back(handle.id);
            return handle;
        }
        for (qint64 column = first; column <= last; ++column) {
            handle.keys.push_back(key(band, column));
            m_cells[handle.keys.back()].push_back(handle.id);
        }
        return handle;
    }

    void remove(const Handle& handle)
    {
        auto drop = [&](std::vector<std::pair<int, int>>& list) {
            list.erase(std::find(list.begin(), list.end(), handle.id));
        };
        if (handle.keys.empty())
            drop(m_unbounded);
        for (quint64 k : handle.keys)
            drop(m_cells[k]);
    }

    // Every filed segment that may lie within the spacing of the axis and share some of the range, each
    // once, ascending. False when the query itself cannot be placed in cells.
    bool candidates(double axis, double from, double to, std::vector<std::pair<int, int>>& out) const
    {
        out.clear();
        qint64 band = 0;
        qint64 first = 0;
        qint64 last = 0;
        if (!cellsOf(axis, from, to, band, first, last))
            return false;
        for (qint64 b = band - 1; b <= band + 1; ++b) {
            for (qint64 column = first; column <= last; ++column) {
                const auto cell = m_cells.find(key(b, column));
                if (cell != m_cells.end())
                    out.insert(out.end(), cell->second.begin(), cell->second.end());
            }
        }
        out.insert(out.end(), m_unbounded.begin(), m_unbounded.end());
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return true;
    }

private:
    static constexpr double kBand = 4 * kSegmentSpacing;
    static constexpr double kColumn = 512.0;
    // Longer segments take the unbounded list rather than thousands of cells.
    static constexpr qint64 kMaxColumns = 256;

    static bool cellsOf(double axis, double from, double to, qint64& band, qint64& first, qint64& last)
    {
        const double b = std::floor(axis / kBand);
        const double lo = std::floor(std::min(from, to) / kColumn);
        const double hi = std::floor(std::max(from, to) / kColumn);
        if (!(std::abs(b) < 1.0e15 && std::abs(lo) < 1.0e15 && std::abs(hi) < 1.0e15) ||
            hi - lo >= kMaxColumns)
            return false;
        band = qint64(b);
        first = qint64(lo);
        last = qint64(hi);
        return true;
    }
    static quint64 key(qint64 band, qint64 column)
    {
        return (quint64(quint32(band)) << 32) | quint64(quint32(column));
    }

    std::unordered_map<quint64, std::vector<std::pair<int, int>>> m_cells;
    std::vector<std::pair<int, int>> m_unbounded;
};

// Every route's axis-parallel segments in cells (SegmentCells), the horizontal ones by their y and the
// x range they cover, the vertical ones likewise (a segment that is both is filed twice), so that a
// segment finds the few parallel ones near it that share some of its range, not every one in its band
// across the whole diagram. Both coordinates of a filed segment's axis are finite, or it would be neither
// horizontal nor vertical; one with an unbounded range is a candidate of every query. A route that
// changes is filed again.
class FiledSegments {
public:
    explicit FiledSegments(const QList<QList<QPointF>>& routes)
        : m_routes(routes), m_filed(std::size_t(routes.size()))
    {
        for (int q = 0; q < routes.size(); ++q)
            file(q);
    }

    static bool horizontalAt(const QList<QPointF>& r, int k)
    {
        return std::abs(r[k].y() - r[k + 1].y()) < 0.5;
    }
    static bool verticalAt(const QList<QPointF>& r, int k) { return std::abs(r[k].x() - r[k + 1].x()) < 0.5; }

    void file(int q)
    {
        auto& handles = m_filed[std::size_t(q)];
        for (const auto& [axis, handle] : handles)
            m_cells[axis].remove(handle);
        handles.clear();
        const QList<QPointF>& route = m_routes[q];
        for (int k = 0; k + 1 < route.size(); ++k) {
            if (horizontalAt(route, k))
                handles.emplace_back(0, m_cells[0].add(route[k].y(), route[k].x(), route[k + 1].x(), q, k));
            if (verticalAt(route, k))
                handles.emplace_back(1, m_cells[1].add(route[k].x(), route[k].y(), route[k + 1].y(), q, k));
        }
    }

    // The segments (route, segment) that may lie within 56 of segment j of route r's axis with an
    // overlapping range, in the order of a scan of every route's segments; every segment when the query
    // cannot be placed in cells.
    void nearby(int r, int j, std::vector<std::pair<int, int>>& out) const
    {
        const QList<QPointF>& own = m_routes[r];
        const bool h = horizontalAt(own, j);
        const double axis = h ? own[j].y() : own[j].x();
        const double a1 = h ? own[j].x() : own[j].y();
        const double a2 = h ? own[j + 1].x() : own[j + 1].y();
        if (m_cells[h ? 0 : 1].candidates(axis, a1, a2, out))
            return;
        out.clear();
        for (int q = 0; q < m_routes.size(); ++q) {
            for (int k = 0; k + 1 < m_routes[q].size(); ++k)
                out.emplace_back(q, k);
        }
    }

private:
    const QList<QList<QPointF>>& m_routes;
    SegmentCells m_cells[2];
    std::vector<std::vector<std::pair<int, SegmentCells::Handle>>> m_filed;
};

} // namespace

namespace {

// Runs `step` (route, segment, whether horizontal) on every axis-parallel inner segment (neither first nor
// last, at least 0.5 long) of the routes marked movable, `passes` times over. A step may move points of
// the route but keeps their number.
template <typename Step>
void forMovableInnerSegments(const QList<QList<QPointF>>& routes, const QList<bool>& movable, int passes,
                             Step step)
{
    for (int pass = 0; pass < passes; ++pass) {
        for (int r = 0; r < routes.size(); ++r) {
            if (!movable.value(r))
                continue;
            for (int j = 1; j + 2 < routes[r].size(); ++j) {
                const QList<QPointF>& own = routes[r];
                const bool h = FiledSegments::horizontalAt(own, j);
                if (QLineF(own[j], own[j + 1]).length() >= 0.5 && (h || FiledSegments::verticalAt(own, j)))
                    step(r, j, h);
            }
        }
    }
}

} // namespace

void separateSegments(QList<QList<QPointF>>& routes, const QList<bool>& movable, const RouteFits& fits,
                      int passes)
{
    const auto horizontalAt = &FiledSegments::horizontalAt;
    const auto verticalAt = &FiledSegments::verticalAt;
    // The shift that takes segment j of route r clear of the nearest close parallel segment of another
    // route: 0 when there is none. Collinear segments may go either way (`sign`).
    // Routes whose bounds lie 14 or more away from a segment cannot hold a close parallel one.
    QList<QRectF> bounds;
    for (const QList<QPointF>& route : std::as_const(routes))
        bounds.append(routeBounds(route, kSegmentSpacing));
    FiledSegments filed(routes);
    std::vector<std::pair<int, int>> nearby;
    auto conflict = [&](int r, int j, double* delta) {
        const QList<QPointF>& own = routes[r];
        const bool h = horizontalAt(own, j);
        const double axis = h ? own[j].y() : own[j].x();
        const double a1 = h ? own[j].x() : own[j].y();
        const double a2 = h ? own[j + 1].x() : own[j + 1].y();
        const QRectF reach = QRectF(own[j], own[j + 1]).normalized();
        // The parallel segments within the spacing, in the order of a scan of every route's segments.
        filed.nearby(r, j, nearby);
        // The cheap tests first; the route's bounds last, as a close overlapping segment mostly meets them.
        const QRectF touching = reach.adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const auto& [q, k] : nearby) {
            if (q == r)
                continue;
            const QList<QPointF>& other = routes[q];
            const double d = axis - (h ? other[k].y() : other[k].x());
            if (std::abs(d) >= kSegmentSpacing || (h ? !horizontalAt(other, k) : !verticalAt(other, k)))
                continue;
            const double b1 = h ? other[k].x() : other[k].y();
            const double b2 = h ? other[k + 1].x() : other[k + 1].y();
            if (rangesOverlap(a1, a2, b1, b2) && bounds[q].intersects(touching)) {
                *delta = d;
                return true;
            }
        }
        return false;
    };
    forMovableInnerSegments(routes, movable, passes, [&](int r, int j, bool h) {
        // A segment moves a few times at most: each move may bring it near another one.
        for (int attempt = 0; attempt < 3; ++attempt) {
            double d = 0.0;
            if (!conflict(r, j, &d))
                break;
            QList<double> shifts;
            if (std::abs(d) >= 0.5)
                shifts << (d > 0 ? 1.0 : -1.0) * (kSegmentSpacing - std::abs(d));
            else
                shifts << kSegmentSpacing << -kSegmentSpacing;
            bool moved = false;
            for (double s : std::as_const(shifts)) {
                QList<QPointF> trial = routes[r];
                for (int k = j; k <= j + 1; ++k) {
                    if (h)
                        trial[k].ry() += s;
                    else
                        trial[k].rx() += s;
                }
                if (fits(r, trial)) {
                    routes[r] = trial;
                    bounds[r] = routeBounds(trial, kSegmentSpacing);
                    filed.file(r);
                    moved = true;
                    break;
                }
            }
            if (!moved)
                break;
        }
    });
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
    const QList<int> mended = mendCrossingRoutes(edges);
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
