#pragma once

// What a reader of a laid-out diagram may hold against it, counted on the scene, and the check that a
// layout keeps within given figures and comes out the same when run twice. Shared by the scene tests and
// the sample tests.

#include "RouteSideBySide.h"

#include "AutoLayoutTestScenes.h"
#include "RouteFigures.h"

#include "diagram/scene/LayoutScene.h"

#include <QtTest>

namespace layoutproperties {

struct Properties {
    int overlapping = 0; // pairs of boxes that share an area
    int crossing = 0;    // routes through a box they do not join
    int onTop = 0;       // pairs of edges drawn on top of one another (routefigures), any tables
    int along = 0;       // (edge, table) pairs running along a table the edge does not join
    int close = 0;       // pairs of edges with inner segments closer than the least line gap, side by side
};

inline Properties propertiesOf(QGraphicsScene& scene)
{
    using namespace autolayouttest;
    Properties p;
    p.overlapping = overlappingBoxes(scene);
    p.crossing = crossingRoutes(scene);
    const routefigures::Figures figures = routefigures::measure(scene);
    p.onTop = figures.onTop + figures.onTopSameTables;
    p.along = figures.alongTables;
    const QList<EdgeItem*> edges = edgesOf(scene);
    for (int i = 0; i < edges.size(); ++i) {
        const QList<QPointF> a = edges[i]->route();
        for (int j = i + 1; j < edges.size(); ++j) {
            const QList<QPointF> b = edges[j]->route();
            if (a.size() < 4 || b.size() < 4)
                continue;
            bool close = false;
            forEachParallelPair(
                a.mid(1, a.size() - 2), b.mid(1, b.size() - 2), [&](double distance, double overlap) {
                    close = close || (distance < kLeastLineGap && overlap > kLongestRunTogether);
                });
            p.close += close ? 1 : 0;
        }
    }
    return p;
}

inline void layOut(ERScene& scene)
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    autoLayoutScene(&scene);
    QLoggingCategory::setFilterRules(QString());
}

// Loads the diagram into two fresh scenes: the same routes. Lays both out: no boxes overlap, no route
// runs through a table it does not join, no other figure passes its ceiling, and both scenes hold the
// same positions and routes.
inline void checkLayout(const QString& name, const QJsonObject& diagram, const Properties& ceiling)
{
    ERScene first;
    ERScene second;
    autolayouttest::loadQuietly(first, diagram);
    autolayouttest::loadQuietly(second, diagram);
    QCOMPARE(autolayouttest::snapshot(second).routes, autolayouttest::snapshot(first).routes);

    layOut(first);
    const Properties p = propertiesOf(first);
    qInfo("%s: %d overlapping boxes, %d routes crossing a table, %d pairs on top, %d along tables, %d close",
          qPrintable(name), p.overlapping, p.crossing, p.onTop, p.along, p.close);
    QCOMPARE(p.overlapping, ceiling.overlapping);
    QCOMPARE(p.crossing, ceiling.crossing);
    QVERIFY2(p.onTop <= ceiling.onTop, "more lines on top of one another");
    QVERIFY2(p.along <= ceiling.along, "more lines along tables they do not join");
    QVERIFY2(p.close <= ceiling.close, "more lines close beside one another");

    layOut(second);
    const autolayouttest::Snapshot a = autolayouttest::snapshot(first);
    const autolayouttest::Snapshot b = autolayouttest::snapshot(second);
    QCOMPARE(b.positions, a.positions);
    QCOMPARE(b.routes, a.routes);
}

} // namespace layoutproperties
