#pragma once

// What a reader of a diagram cannot tell apart: lines of different relationships drawn on top of one
// another, and lines drawn along (or through) a table they do not join. Measured on the routes as the
// scene holds them; shared by the scene, edge and window tests.

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RoutingRules.h"

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace routefigures {

// Two lines read as one where the router's own test says they are drawn on top of one another
// (drawnOnTop), and they still read apart where they run so (or along a table) for no longer than
// kLongestRunTogether: one boundary for the passes and for what is measured here.
// Two end segments leaving one point share it for at most a stub's length.
constexpr double kSharedStub = 26.0;

struct Figures {
    // Pairs of edges that run within kOnTopDistance of each other for more than kLongestRunTogether:
    // between different pairs of tables, and between one pair of tables (parallel relationships).
    int onTop = 0;
    int onTopSameTables = 0;
    // Of onTop, the pairs that run so where the corridor across their shared run has room for every line
    // through it on a lane of its own (see roomAcross): there nothing but the router keeps them together.
    int onTopWithRoom = 0;
    double longestOnTop = 0.0;
    // (edge, table) pairs where the edge runs within kLineGap of a table it does not join, or through it,
    // for more than kLongestRunTogether.
    int alongTables = 0;
    // Of alongTables, those where the corridor beside the table has room for the line a line gap off it
    // (roomAcross over the run, the table bounding one side): a gap between two tables narrower than a
    // line's clearance leaves the line no other place.
    int alongWithRoom = 0;
    double longestAlong = 0.0;
    QStringList found;

    bool clean() const { return onTop == 0 && onTopSameTables == 0 && alongTables == 0; }
};

struct Run {
    bool horizontal = false;
    double axis = 0.0, lo = 0.0, hi = 0.0;
    bool end = false; // first or last segment of its route
    QPointF tip;      // for an end segment, its point at the slot
};

inline QList<Run> runsOf(const QList<QPointF>& r)
{
    QList<Run> runs;
    for (qsizetype i = 0; i + 1 < r.size(); ++i) {
        const QPointF a = r[i];
        const QPointF b = r[i + 1];
        Run run;
        if (std::abs(a.y() - b.y()) < 0.5 && std::abs(a.x() - b.x()) >= 0.5)
            run = {true, a.y(), std::min(a.x(), b.x()), std::max(a.x(), b.x()), false, QPointF()};
        else if (std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) >= 0.5)
            run = {false, a.x(), std::min(a.y(), b.y()), std::max(a.y(), b.y()), false, QPointF()};
        else
            continue;
        run.end = i == 0 || i + 2 == r.size();
        run.tip = i == 0 ? a : b;
        runs.append(run);
    }
    return runs;
}

// The length over which two routes run within kOnTopDistance of each other; two end segments that leave
// one point are left out for a stub's length.
inline double lengthOnTop(const QList<Run>& a, const QList<Run>& b)
{
    double total = 0.0;
    for (const Run& s : a) {
        for (const Run& t : b) {
            if (s.horizontal != t.horizontal || !drawnOnTop(std::abs(s.axis - t.axis)))
                continue;
            double shared = std::min(s.hi, t.hi) - std::max(s.lo, t.lo);
            if (shared <= 0)
                continue;
            if (s.end && t.end && QLineF(s.tip, t.tip).length() <= 0.5)
                shared = std::max(0.0, shared - kSharedStub);
            total += shared;
        }
    }
    return total;
}

// The length of the route inside `zone`, of the parts `keep(run, lo, hi)` takes.
template <typename Keep> double lengthInside(const QList<Run>& runs, const QRectF& zone, Keep keep)
{
    double total = 0.0;
    for (const Run& s : runs) {
        const double axisLo = s.horizontal ? zone.top() : zone.left();
        const double axisHi = s.horizontal ? zone.bottom() : zone.right();
        if (s.axis < axisLo || s.axis > axisHi)
            continue;
        const double lo = std::max(s.horizontal ? zone.left() : zone.top(), s.lo);
        const double hi = std::min(s.horizontal ? zone.right() : zone.bottom(), s.hi);
        if (hi - lo > 0 && keep(s, lo, hi))
            total += hi - lo;
    }
    return total;
}

// The length of the route inside `zone`.
inline double lengthInside(const QList<Run>& runs, const QRectF& zone)
{
    return lengthInside(runs, zone, [](const Run&, double, double) { return true; });
}

// Lines a lane apart read as two: the width one line takes in a corridor.
constexpr double kLaneWidth = kLineGap;

// Whether the corridor across a run of `axis` over lo .. hi has room for every line through it on a lane
// of its own: the free width between the nearest tables on either side whose extent meets the run (none
// on a side: open) is wider than (lines through it + 1) × kLaneWidth, the lines counted as the edges with
// a parallel run inside the corridor that shares range with the run. A table the run passes along or
// through bounds nothing (that is the along figure's business).
inline bool roomAcross(bool horizontal, double axis, double lo, double hi, const QList<QRectF>& tables,
                       const QList<QList<Run>>& runs)
{
    double below = -std::numeric_limits<double>::infinity();
    double above = std::numeric_limits<double>::infinity();
    for (const QRectF& t : tables) {
        const double from = horizontal ? t.left() : t.top();
        const double to = horizontal ? t.right() : t.bottom();
        if (std::min(to, hi) - std::max(from, lo) <= 0.5)
            continue;
        const double near = horizontal ? t.top() : t.left();
        const double far = horizontal ? t.bottom() : t.right();
        if (far <= axis)
            below = std::max(below, far);
        else if (near >= axis)
            above = std::min(above, near);
    }
    if (!std::isfinite(below) || !std::isfinite(above))
        return true;
    int lines = 0;
    for (const QList<Run>& route : runs) {
        lines += std::any_of(route.begin(), route.end(), [&](const Run& r) {
            return r.horizontal == horizontal && r.axis > below && r.axis < above &&
                   std::min(r.hi, hi) - std::max(r.lo, lo) > 0.5;
        });
    }
    return above - below > (lines + 1) * kLaneWidth;
}

// Of the length two routes run on top of one another, the part where the corridor has room
// (roomAcross).
inline double lengthOnTopWithRoom(const QList<Run>& a, const QList<Run>& b, const QList<QRectF>& tables,
                                  const QList<QList<Run>>& runs)
{
    double total = 0.0;
    for (const Run& s : a) {
        for (const Run& t : b) {
            if (s.horizontal != t.horizontal || !drawnOnTop(std::abs(s.axis - t.axis)))
                continue;
            const double lo = std::max(s.lo, t.lo);
            const double hi = std::min(s.hi, t.hi);
            double shared = hi - lo;
            if (shared <= 0)
                continue;
            if (s.end && t.end && QLineF(s.tip, t.tip).length() <= 0.5)
                shared = std::max(0.0, shared - kSharedStub);
            if (shared > 0 && roomAcross(s.horizontal, (s.axis + t.axis) / 2, lo, hi, tables, runs))
                total += shared;
        }
    }
    return total;
}

// Of the length the route runs inside `zone` (a table grown by kLineGap), the part where the corridor
// across it has room (roomAcross).
inline double lengthInsideWithRoom(const QList<Run>& runs, const QRectF& zone, const QList<QRectF>& tables,
                                   const QList<QList<Run>>& all)
{
    return lengthInside(runs, zone, [&](const Run& s, double lo, double hi) {
        return roomAcross(s.horizontal, s.axis, lo, hi, tables, all);
    });
}

// An edge's two tables, and its points when TESSVAR_ROUTE_FIGURES_POINTS is set (for a person tuning the
// router).
inline QString nameOf(const EdgeItem* edge)
{
    QString name = QStringLiteral("%1 -> %2").arg(edge->fromEntity()->title(), edge->toEntity()->title());
    if (qEnvironmentVariableIsSet("TESSVAR_ROUTE_FIGURES_POINTS")) {
        QStringList points;
        for (const QPointF& p : edge->route())
            points << QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
        name += QStringLiteral(" [%1]").arg(points.join(QLatin1Char(' ')));
    }
    return name;
}

inline Figures measure(QGraphicsScene& scene)
{
    QList<EdgeItem*> edges;
    QList<EntityItem*> tables;
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EdgeItem::Type) {
            auto* edge = static_cast<EdgeItem*>(item);
            if (edge->fromEntity() && edge->toEntity() && edge->route().size() > 1)
                edges.append(edge);
        } else if (item->type() == EntityItem::Type) {
            tables.append(static_cast<EntityItem*>(item));
        }
    }
    std::sort(edges.begin(), edges.end(), [](EdgeItem* a, EdgeItem* b) { return a->id() < b->id(); });
    QList<QList<Run>> runs;
    QList<QRectF> bounds;
    for (EdgeItem* edge : std::as_const(edges)) {
        runs.append(runsOf(edge->route()));
        QRectF box;
        for (const QPointF& p : edge->route())
            box |= QRectF(p, QSizeF(0.001, 0.001));
        bounds.append(box.adjusted(-kOnTopDistance, -kOnTopDistance, kOnTopDistance, kOnTopDistance));
    }

    QList<QRectF> tableRects;
    for (EntityItem* table : std::as_const(tables))
        tableRects.append(table->mapRectToScene(table->rect()));

    Figures f;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        for (qsizetype j = i + 1; j < edges.size(); ++j) {
            if (!bounds[i].intersects(bounds[j]))
                continue;
            const double together = lengthOnTop(runs[i], runs[j]);
            if (together <= kLongestRunTogether)
                continue;
            const bool sameTables = (edges[i]->fromEntity() == edges[j]->fromEntity() &&
                                     edges[i]->toEntity() == edges[j]->toEntity()) ||
                                    (edges[i]->fromEntity() == edges[j]->toEntity() &&
                                     edges[i]->toEntity() == edges[j]->fromEntity());
            ++(sameTables ? f.onTopSameTables : f.onTop);
            const bool room =
                !sameTables && lengthOnTopWithRoom(runs[i], runs[j], tableRects, runs) > kLongestRunTogether;
            f.onTopWithRoom += room;
            f.longestOnTop = std::max(f.longestOnTop, together);
            f.found << QStringLiteral("on top %1 units%2: %3 and %4")
                           .arg(qRound(together))
                           .arg(room ? QStringLiteral(" with room") : QString())
                           .arg(nameOf(edges[i]), nameOf(edges[j]));
        }
    }
    for (qsizetype i = 0; i < edges.size(); ++i) {
        for (EntityItem* table : std::as_const(tables)) {
            if (table == edges[i]->fromEntity() || table == edges[i]->toEntity())
                continue;
            const QRectF zone =
                table->mapRectToScene(table->rect()).adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap);
            if (!zone.intersects(bounds[i]))
                continue;
            const double along = lengthInside(runs[i], zone);
            if (along <= kLongestRunTogether)
                continue;
            ++f.alongTables;
            const bool room = lengthInsideWithRoom(runs[i], zone, tableRects, runs) > kLongestRunTogether;
            f.alongWithRoom += room;
            f.longestAlong = std::max(f.longestAlong, along);
            QString where = table->title();
            if (qEnvironmentVariableIsSet("TESSVAR_ROUTE_FIGURES_POINTS")) {
                const QRectF r = table->mapRectToScene(table->rect());
                where += QStringLiteral(" [%1, %2 .. %3, %4]")
                             .arg(r.left(), 0, 'f', 1)
                             .arg(r.top(), 0, 'f', 1)
                             .arg(r.right(), 0, 'f', 1)
                             .arg(r.bottom(), 0, 'f', 1);
            }
            f.found << QStringLiteral("along %1 for %2 units%3: %4")
                           .arg(where)
                           .arg(qRound(along))
                           .arg(room ? QStringLiteral(" with room") : QString())
                           .arg(nameOf(edges[i]));
        }
    }
    return f;
}

// "on top 2 (with room 1; same tables 1, longest 170), along tables 1 (with room 1, longest 261)".
inline QString summary(const Figures& f)
{
    return QStringLiteral("on top %1 (with room %2; same tables %3, longest %4), along tables %5 (with room "
                          "%6, longest %7)")
        .arg(f.onTop)
        .arg(f.onTopWithRoom)
        .arg(f.onTopSameTables)
        .arg(qRound(f.longestOnTop))
        .arg(f.alongTables)
        .arg(f.alongWithRoom)
        .arg(qRound(f.longestAlong));
}

} // namespace routefigures
