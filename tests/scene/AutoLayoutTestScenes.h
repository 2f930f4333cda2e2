#pragma once

// Generated diagrams on real scenes, and the measures that the automatic layout is judged by. Shared by
// the scene tests and the layout benchmark.

#include "LayoutTestGraphs.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/scene/ERScene.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace autolayouttest {

inline QString entityId(int index)
{
    return QStringLiteral("e%1").arg(index, 4, 10, QLatin1Char('0'));
}

// The graph of layouttest::generateGraph as diagram JSON: each box becomes a table whose title length
// and row count follow the box's size, placed on a loose grid; each pair becomes an edge with a fixed id.
inline QJsonObject generatedDiagram(int entityCount, std::uint32_t seed = 7)
{
    const layouttest::Graph graph = layouttest::generateGraph(entityCount, seed);
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(entityCount)))));
    QJsonArray entities;
    for (int i = 0; i < graph.nodes.size(); ++i) {
        const QSizeF size = graph.nodes[i].size;
        const int titleLength = std::max(4, int(size.width() / 10));
        const QString title =
            (QStringLiteral("t%1_").arg(i) + QString(titleLength, QLatin1Char('x'))).left(titleLength);
        QJsonArray rows;
        const int rowCount = 1 + int((size.height() - 60) / 18);
        for (int r = 0; r < rowCount; ++r) {
            rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("col%1").arg(r)},
                                    {QStringLiteral("type"), QStringLiteral("INTEGER")},
                                    {QStringLiteral("isPrimaryKey"), r == 0}});
        }
        entities.append(QJsonObject{{QStringLiteral("id"), entityId(i)},
                                    {QStringLiteral("title"), title},
                                    {QStringLiteral("x"), (i % columns) * 320.0},
                                    {QStringLiteral("y"), (i / columns) * 260.0},
                                    {QStringLiteral("attributes"), rows}});
    }
    QJsonArray edges;
    for (int k = 0; k < graph.pairs.size(); ++k) {
        edges.append(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("r%1").arg(k, 4, 10, QLatin1Char('0'))},
                        {QStringLiteral("from"), entityId(graph.pairs[k].first)},
                        {QStringLiteral("to"), entityId(graph.pairs[k].second)}});
    }
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("type"), QStringLiteral("er-diagram")},
                       {QStringLiteral("entities"), entities},
                       {QStringLiteral("edges"), edges}};
}

// Loads a diagram without the per-edge debug lines of the scene.
inline void loadQuietly(ERScene& scene, const QJsonObject& diagram)
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    scene.loadFromJson(diagram);
    QLoggingCategory::setFilterRules(QString());
}

inline QList<EntityItem*> entitiesOf(QGraphicsScene& scene)
{
    QList<EntityItem*> entities;
    const QList<QGraphicsItem*> items = scene.items();
    for (QGraphicsItem* item : items) {
        if (item->type() == EntityItem::Type)
            entities.append(static_cast<EntityItem*>(item));
    }
    return entities;
}

inline QList<EdgeItem*> edgesOf(QGraphicsScene& scene)
{
    QList<EdgeItem*> edges;
    const QList<QGraphicsItem*> items = scene.items();
    for (QGraphicsItem* item : items) {
        if (item->type() == EdgeItem::Type)
            edges.append(static_cast<EdgeItem*>(item));
    }
    return edges;
}

// Every entity's position and every edge's route, keyed by id.
struct Snapshot {
    QMap<QString, QPointF> positions;
    QMap<QString, QList<QPointF>> routes;
};

inline Snapshot snapshot(QGraphicsScene& scene)
{
    Snapshot s;
    for (EntityItem* entity : entitiesOf(scene))
        s.positions.insert(entity->id(), entity->pos());
    for (EdgeItem* edge : edgesOf(scene))
        s.routes.insert(edge->id(), edge->route());
    return s;
}

// Pairs of entity boxes (without their margins) that share an area.
inline int overlappingBoxes(QGraphicsScene& scene)
{
    QList<QRectF> boxes;
    for (EntityItem* entity : entitiesOf(scene))
        boxes.append(entity->mapRectToScene(entity->rect()));
    int overlaps = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        const QRectF a = boxes[i].adjusted(0.01, 0.01, -0.01, -0.01);
        for (int j = i + 1; j < boxes.size(); ++j) {
            if (a.intersects(boxes[j]))
                ++overlaps;
        }
    }
    return overlaps;
}

inline int crossingRoutes(QGraphicsScene& scene)
{
    int crossing = 0;
    for (EdgeItem* edge : edgesOf(scene)) {
        if (edge->crossesOtherEntities())
            ++crossing;
    }
    return crossing;
}

// Segments drawn on or under a table their edge does not join: the segment's stroke (2 wide) reaches the
// table's border stroke (2 wide, centred on the drawn box), that is, the segment comes within 2 of the box.
// Each (segment, table) pair counts once; `found` gets a line per pair.
inline int segmentsOnOtherTables(QGraphicsScene& scene, QStringList* found = nullptr)
{
    const QList<EntityItem*> entities = entitiesOf(scene);
    int count = 0;
    for (EdgeItem* edge : edgesOf(scene)) {
        const QList<QPointF>& route = edge->route();
        for (int i = 0; i + 1 < route.size(); ++i) {
            for (EntityItem* entity : entities) {
                if (entity == edge->fromEntity() || entity == edge->toEntity())
                    continue;
                const QRectF stroked = entity->mapRectToScene(entity->rect()).adjusted(-2, -2, 2, 2);
                if (!segmentTouchesRect(route[i], route[i + 1], stroked))
                    continue;
                ++count;
                if (found) {
                    *found << QStringLiteral("%1 -> %2 on %3")
                                  .arg(edge->fromEntity()->title(), edge->toEntity()->title(),
                                       entity->title());
                }
            }
        }
    }
    return count;
}

// Pairs of parallel segments of different edges that run side by side for more than 4 with their axes
// `lo` (included) to `hi` (excluded) apart.
inline int parallelPairs(QGraphicsScene& scene, double lo, double hi, QStringList* found)
{
    struct Segment {
        const EdgeItem* edge;
        bool horizontal;
        double axis, lo, hi;
    };
    QList<Segment> segments;
    for (EdgeItem* edge : edgesOf(scene)) {
        const QList<QPointF>& r = edge->route();
        for (int i = 0; i + 1 < r.size(); ++i) {
            const QPointF a = r[i];
            const QPointF b = r[i + 1];
            if (std::abs(a.y() - b.y()) < 0.5 && std::abs(a.x() - b.x()) >= 0.5)
                segments.append({edge, true, a.y(), std::min(a.x(), b.x()), std::max(a.x(), b.x())});
            else if (std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) >= 0.5)
                segments.append({edge, false, a.x(), std::min(a.y(), b.y()), std::max(a.y(), b.y())});
        }
    }
    int count = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        for (qsizetype j = i + 1; j < segments.size(); ++j) {
            const Segment& a = segments[i];
            const Segment& b = segments[j];
            const double d = std::abs(a.axis - b.axis);
            if (a.edge == b.edge || a.horizontal != b.horizontal || d < lo || d >= hi ||
                std::min(a.hi, b.hi) - std::max(a.lo, b.lo) <= 4)
                continue;
            ++count;
            if (found)
                *found << QStringLiteral("%1 and %2 %3 apart, %4 = %5 from %6 to %7")
                              .arg(a.edge->id(), b.edge->id())
                              .arg(d)
                              .arg(a.horizontal ? QLatin1Char('y') : QLatin1Char('x'))
                              .arg(a.axis)
                              .arg(std::max(a.lo, b.lo))
                              .arg(std::min(a.hi, b.hi));
        }
    }
    return count;
}

// Parallel segments of different edges closer than `gap`, not on one axis: lines that read as one.
inline int closeParallelPairs(QGraphicsScene& scene, double gap, QStringList* found = nullptr)
{
    return parallelPairs(scene, 0.01, gap, found);
}

// Segments of different edges on one axis, running along each other: one line that carries both.
inline int sharedLanePairs(QGraphicsScene& scene, QStringList* found = nullptr)
{
    return parallelPairs(scene, 0.0, 0.01, found);
}

// The diagram without its stored routes, as an importer writes it: the scene routes every edge on load.
inline QJsonObject withoutRoutes(QJsonObject diagram)
{
    QJsonArray edges = diagram.value(QStringLiteral("edges")).toArray();
    for (qsizetype i = 0; i < edges.size(); ++i) {
        QJsonObject edge = edges.at(i).toObject();
        edge.remove(QStringLiteral("points"));
        edges.replace(i, edge);
    }
    diagram.insert(QStringLiteral("edges"), edges);
    return diagram;
}

// Routes that cross an entity although the layout's re-routing, tried once more on the finished
// diagram, finds one that does not. Changes the edges it tries: call it last.
inline int avoidableCrossings(QGraphicsScene& scene)
{
    int avoidable = 0;
    for (EdgeItem* edge : edgesOf(scene)) {
        if (!edge->crossesOtherEntities())
            continue;
        if (edge->rerouteAvoidingEntities())
            edge->recomputeRoute();
        if (!edge->crossesOtherEntities())
            ++avoidable;
    }
    return avoidable;
}

// A table of `rows` rows at (x, y), the first a key, its id also its title; the columns are named
// `column` with their number.
inline QJsonObject tableOfRows(const QString& id, double x, double y, int rows,
                               const QString& column = QStringLiteral("col_%1"))
{
    QJsonArray attributes;
    for (int r = 0; r < rows; ++r) {
        attributes.append(QJsonObject{{QStringLiteral("name"), column.arg(r)},
                                      {QStringLiteral("type"), QStringLiteral("INTEGER")},
                                      {QStringLiteral("isPrimaryKey"), r == 0}});
    }
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), id},
                       {QStringLiteral("x"), x},
                       {QStringLiteral("y"), y},
                       {QStringLiteral("attributes"), attributes}};
}

// A table of one key row at (x, y), its id also its title.
inline QJsonObject oneKeyTable(const QString& id, double x, double y)
{
    const QJsonArray rows{QJsonObject{{QStringLiteral("name"), QStringLiteral("id")},
                                      {QStringLiteral("type"), QStringLiteral("INTEGER")},
                                      {QStringLiteral("isPrimaryKey"), true}}};
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), id},
                       {QStringLiteral("x"), x},
                       {QStringLiteral("y"), y},
                       {QStringLiteral("attributes"), rows}};
}

// `side` x `side` tables of one to three rows, rows of tables only `rowGap` apart (so that many slots
// face another table closely), and as many relationships between random tables (fixed seed), without
// routes: what an importer gives the scene.
inline QJsonObject randomGrid(int side, double rowGap, quint32 seed)
{
    QRandomGenerator random(seed);
    QJsonArray entities;
    const int count = side * side;
    // The tallest table (three rows) is 99 high.
    const double pitch = 99 + rowGap;
    for (int i = 0; i < count; ++i) {
        QJsonArray rows;
        for (int r = 0; r < 1 + i % 3; ++r) {
            rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("c%1").arg(r)},
                                    {QStringLiteral("type"), QStringLiteral("INTEGER")},
                                    {QStringLiteral("isPrimaryKey"), r == 0}});
        }
        entities.append(QJsonObject{{QStringLiteral("id"), entityId(i)},
                                    {QStringLiteral("title"), QStringLiteral("table_%1").arg(i)},
                                    {QStringLiteral("x"), (i % side) * 300.0},
                                    {QStringLiteral("y"), (i / side) * pitch},
                                    {QStringLiteral("attributes"), rows}});
    }
    QJsonArray edges;
    for (int k = 0; k < count; ++k) {
        const int a = int(random.bounded(count));
        const int b = (a + 1 + int(random.bounded(count - 1))) % count;
        edges.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("r%1").arg(k)},
                                 {QStringLiteral("from"), entityId(a)},
                                 {QStringLiteral("to"), entityId(b)}});
    }
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

} // namespace autolayouttest
