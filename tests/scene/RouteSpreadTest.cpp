#include "RouteSideBySide.h"
#include "TestRegistry.h"

#include "AutoLayoutTestScenes.h"
#include "ERSceneTestSupport.h"
#include "EntityDragSupport.h"
#include "RouteFigures.h"

#include "diagram/items/SlotItem.h"
#include "diagram/routing/RouteSpreading.h"

#include <QtTest>

using namespace autolayouttest;

namespace {

// Three tables down the left, each 3 further right than the one above, joined to three tables down the
// right: the three routes run down the corridor between the columns 1.5 apart, one line to the eye.
QJsonObject threeInOneCorridor()
{
    QJsonArray entities;
    QJsonArray edges;
    for (int i = 0; i < 3; ++i) {
        const QString a = QStringLiteral("a%1").arg(i);
        const QString b = QStringLiteral("b%1").arg(i);
        entities << oneKeyTable(a, 3.0 * i, 100.0 * i) << oneKeyTable(b, 600, 250 + 100.0 * i);
        edges << QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)},
                             {QStringLiteral("from"), a},
                             {QStringLiteral("to"), b}};
    }
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

// Routes down a corridor, one at each of the axes: in from the left above, out to the right below, each
// its own stubs, `reach` long.
QList<SpreadRoute> routesDown(const QList<double>& axes, double reach)
{
    QList<SpreadRoute> routes;
    for (int i = 0; i < axes.size(); ++i) {
        SpreadRoute route;
        const double x = axes[i];
        route.points = {QPointF(x - reach, -40 - 10 * i), QPointF(x, -40 - 10 * i), QPointF(x, 440 + 10 * i),
                        QPointF(x + reach, 440 + 10 * i)};
        route.movable = true;
        routes << route;
    }
    return routes;
}

// The walls as every route's obstacles.
SpreadObstacles wallsOnly(const QList<QRectF>& walls)
{
    return [walls](int, const QRectF& region) {
        QList<QRectF> near;
        for (const QRectF& wall : walls) {
            if (wall.intersects(region))
                near << wall;
        }
        return near;
    };
}

// The pairs of lines of different routes closer than 6.5 side by side (over more than 0.5), not on one
// axis and on one axis: a blur and a shared lane.
std::pair<int, int> closeAndShared(const QList<SpreadRoute>& routes)
{
    std::pair<int, int> pairs{0, 0};
    for (int r = 0; r < routes.size(); ++r) {
        for (int q = r + 1; q < routes.size(); ++q) {
            forEachParallelPair(routes[r].points, routes[q].points,
                                [&pairs](double distance, double overlap) {
                                    if (distance < 6.5 && overlap > 0.5)
                                        ++(distance < 0.01 ? pairs.second : pairs.first);
                                });
        }
    }
    return pairs;
}

} // namespace

// Lines of different relationships that run side by side keep a gap that reads as two lines, wherever
// the scene computes routes: on load and after a table is dragged.
class RouteSpreadTest : public QObject {
    Q_OBJECT

private slots:
    // The three routes come apart on load; a table dragged a little routes its line into the corridor
    // again, beside the others, and the line moves off them when the table is let go. The routes of the
    // tables not moved stay as they were.
    void dragSpreadsTheRoutesItMade_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("top line's left table up") << QStringLiteral("a0") << QPointF(0, -20);
        QTest::newRow("bottom line's right table down") << QStringLiteral("b2") << QPointF(0, 20);
        QTest::newRow("middle line's right table left") << QStringLiteral("b1") << QPointF(-6, 0);
    }
    void dragSpreadsTheRoutesItMade()
    {
        QFETCH(QString, dragged);
        QFETCH(QPointF, offset);
        ERScene scene;
        loadQuietly(scene, threeInOneCorridor());
        QCOMPARE(edgesOf(scene).size(), 3);
        QStringList found;
        QCOMPARE(closeParallelPairs(scene, 6.0, &found), 0);
        for (EdgeItem* edge : edgesOf(scene))
            QCOMPARE(edge->route().size(), 4);

        EntityItem* entity = entityTitled(scene, dragged);
        QVERIFY(entity);
        const QList<EdgeItem*> all = edgesOf(scene);
        QMap<QString, QList<QPointF>> before;
        for (EdgeItem* edge : all)
            before.insert(edge->id(), edge->route());
        const QPointF was = entity->pos();
        entitydrag::dragBy(scene, entity, offset);
        QCOMPARE(entity->pos(), was + offset);

        QCOMPARE(closeParallelPairs(scene, 6.0, &found), 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QCOMPARE(segmentsOnOtherTables(scene, &found), 0);
        for (EdgeItem* edge : all) {
            if (edge->fromEntity() != entity && edge->toEntity() != entity)
                QCOMPARE(edge->route(), before.value(edge->id()));
        }
    }

    // A diagram without routes, as every import gives it: the lines from one side of a table leave it at
    // points of their own, in the order of the tables they lead to, and run apart; a lone line on a side
    // keeps the middle of it. A diagram whose routes are stored keeps its slots.
    void importedLinesLeaveASideApart()
    {
        // A hub with three tables to its right and one below it.
        QJsonArray entities{oneKeyTable(QStringLiteral("hub"), 0, 0),
                            oneKeyTable(QStringLiteral("lone"), 0, 500)};
        QJsonArray edges{QJsonObject{{QStringLiteral("id"), QStringLiteral("down")},
                                     {QStringLiteral("from"), QStringLiteral("lone")},
                                     {QStringLiteral("to"), QStringLiteral("hub")}}};
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("t%1").arg(i);
            entities << oneKeyTable(id, 500, -150 + 150.0 * i);
            edges << QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)},
                                 {QStringLiteral("from"), id},
                                 {QStringLiteral("to"), QStringLiteral("hub")}};
        }
        const QJsonObject diagram{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
        ERScene scene;
        loadQuietly(scene, diagram);
        EntityItem* hub = entityTitled(scene, QStringLiteral("hub"));
        QVERIFY(hub);
        const QRectF box = hub->mapRectToScene(hub->rect());
        QMap<QString, QPointF> atHub;
        for (EdgeItem* edge : edgesOf(scene)) {
            QVERIFY(edge->route().size() >= 2);
            atHub.insert(edge->id(), edge->route().last());
        }
        // Top to bottom as the tables they lead to, at least a gap apart.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(atHub.value(QStringLiteral("e%1").arg(i)).x(), box.right());
        for (int i = 0; i + 1 < 3; ++i) {
            const double gap = atHub.value(QStringLiteral("e%1").arg(i + 1)).y() -
                               atHub.value(QStringLiteral("e%1").arg(i)).y();
            QVERIFY2(gap >= 8, qPrintable(QString::number(gap)));
        }
        QCOMPARE(atHub.value(QStringLiteral("down")).x(), box.center().x());
        QStringList found;
        QCOMPARE(closeParallelPairs(scene, 6.0, &found), 0);
        QCOMPARE(sharedLanePairs(scene, &found), 0);

        // Stored routes are loaded as they are, their slots with them.
        const QJsonObject stored = scene.toJson();
        ERScene again;
        loadQuietly(again, stored);
        for (EdgeItem* edge : edgesOf(again)) {
            for (EdgeItem* was : edgesOf(scene)) {
                if (was->id() == edge->id())
                    QCOMPARE(edge->route(), was->route());
            }
        }
    }

    // A table dragged round a hub so that its line changes sides: the line's slot on the hub takes the
    // middle of the side facing the table, where a line to another table leaves already. The slots of that
    // side spread, so that the two lines leave it apart instead of running up as one.
    void slotPlacedOnAnotherSpreadsTheSide_data()
    {
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("from the left to above") << QPointF(300, -300);
        QTest::newRow("from the left to below") << QPointF(300, 700);
    }
    void slotPlacedOnAnotherSpreadsTheSide()
    {
        QFETCH(QPointF, offset);
        const QJsonArray entities{
            oneKeyTable(QStringLiteral("hub"), 0, 0), oneKeyTable(QStringLiteral("up"), 0, -400),
            oneKeyTable(QStringLiteral("down"), 0, 400), oneKeyTable(QStringLiteral("side"), -400, -100)};
        QJsonArray edges;
        for (const QString& to : {QStringLiteral("up"), QStringLiteral("down"), QStringLiteral("side")}) {
            edges << QJsonObject{{QStringLiteral("id"), to},
                                 {QStringLiteral("from"), QStringLiteral("hub")},
                                 {QStringLiteral("to"), to}};
        }
        ERScene scene;
        loadQuietly(scene,
                    QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}});
        QCOMPARE(edgesOf(scene).size(), 3);
        EntityItem* hub = entityTitled(scene, QStringLiteral("hub"));
        EntityItem* side = entityTitled(scene, QStringLiteral("side"));
        QVERIFY(hub && side);

        entitydrag::dragBy(scene, side, offset);
        QCOMPARE(side->pos(), QPointF(-400, -100) + offset);
        QList<const SlotItem*> used;
        for (const SlotItem* slot : hub->slotPool()) {
            if (slot->edge)
                used << slot;
        }
        QCOMPARE(used.size(), 3);
        for (const SlotItem* a : std::as_const(used)) {
            for (const SlotItem* b : std::as_const(used)) {
                if (a != b && a->side == b->side)
                    QVERIFY2(QLineF(a->pos(), b->pos()).length() >= kLeastSlotSpacing,
                             qPrintable(QStringLiteral("%1 and %2").arg(a->edge->id(), b->edge->id())));
            }
        }
        const routefigures::Figures f = routefigures::measure(scene);
        QVERIFY2(f.onTop == 0, qPrintable(f.found.join(QStringLiteral("; "))));
    }

    // A table without relationships dropped onto the line between two others: the line goes round it
    // instead of running under it.
    void tableDroppedOnALineRoutesItAround()
    {
        const QJsonArray entities{oneKeyTable(QStringLiteral("a"), 0, 0),
                                  oneKeyTable(QStringLiteral("b"), 700, 0),
                                  oneKeyTable(QStringLiteral("c"), 300, 400)};
        const QJsonArray edges{QJsonObject{{QStringLiteral("id"), QStringLiteral("e")},
                                           {QStringLiteral("from"), QStringLiteral("a")},
                                           {QStringLiteral("to"), QStringLiteral("b")}}};
        ERScene scene;
        loadQuietly(scene,
                    QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}});
        QCOMPARE(edgesOf(scene).size(), 1);
        QStringList found;
        QCOMPARE(segmentsOnOtherTables(scene, &found), 0);

        EntityItem* dropped = entityTitled(scene, QStringLiteral("c"));
        QVERIFY(dropped);
        entitydrag::dragBy(scene, dropped, QPointF(0, -400));
        QCOMPARE(dropped->pos(), QPointF(300, 0));
        QCOMPARE(segmentsOnOtherTables(scene, &found), 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A table without relationships dropped beside the middle of a segment of a line between two others,
    // its border a few units off the line and as long as it along it: the line moves off it where the
    // corridor has room, as it would have kept clear of a table standing there before. An inner segment
    // steps aside, an end segment moves with its slot.
    void tableDroppedBesideALineMovesItOff_data()
    {
        QTest::addColumn<int>("segment");
        // Which way from the segment the table lies (+1: towards larger coordinates), and how far its
        // border lies from the line.
        QTest::addColumn<int>("towards");
        QTest::addColumn<double>("gap");
        // The line leaves `a` to the right, runs down between the two tables and enters `b` from the left.
        QTest::newRow("right of the middle segment, 3 off") << 1 << 1 << 3.0;
        QTest::newRow("left of the middle segment, 4 off") << 1 << -1 << 4.0;
        QTest::newRow("below the first segment, 4 off") << 0 << 1 << 4.0;
        QTest::newRow("above the last segment, 5 off") << 2 << -1 << 5.0;
    }
    void tableDroppedBesideALineMovesItOff()
    {
        QFETCH(int, segment);
        QFETCH(int, towards);
        QFETCH(double, gap);
        const QJsonArray entities{oneKeyTable(QStringLiteral("a"), 0, 0),
                                  oneKeyTable(QStringLiteral("b"), 700, 400),
                                  oneKeyTable(QStringLiteral("c"), 1200, 1200)};
        const QJsonArray edges{QJsonObject{{QStringLiteral("id"), QStringLiteral("e")},
                                           {QStringLiteral("from"), QStringLiteral("a")},
                                           {QStringLiteral("to"), QStringLiteral("b")}}};
        ERScene scene;
        loadQuietly(scene,
                    QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}});
        QCOMPARE(edgesOf(scene).size(), 1);
        const QList<QPointF> route = edgesOf(scene).first()->route();
        QCOMPARE(route.size(), 4);
        EntityItem* dropped = entityTitled(scene, QStringLiteral("c"));
        QVERIFY(dropped);

        // The table's box centred on the segment's middle, its near border `gap` off the line.
        const QRectF box = dropped->mapRectToScene(dropped->rect());
        const QPointF p = route[segment];
        const QPointF q = route[segment + 1];
        const bool vertical = p.x() == q.x();
        QVERIFY(vertical || p.y() == q.y());
        const double length = vertical ? std::abs(q.y() - p.y()) : std::abs(q.x() - p.x());
        QVERIFY(length > (vertical ? box.height() : box.width()) + 2 * kLineGap);
        QPointF centre = (p + q) / 2;
        const double across = gap + (vertical ? box.width() : box.height()) / 2;
        centre += vertical ? QPointF(towards * across, 0) : QPointF(0, towards * across);
        const QPointF offset = centre - box.center();
        entitydrag::dragBy(scene, dropped, offset);
        QCOMPARE(dropped->pos(), QPointF(1200, 1200) + offset);

        const routefigures::Figures f = routefigures::measure(scene);
        QVERIFY2(f.alongTables == 0, qPrintable(f.found.join(QStringLiteral("; "))));
        QStringList found;
        QCOMPARE(segmentsOnOtherTables(scene, &found), 0);
    }

    // Two stubs 3 apart that run towards each other from slots on facing sides cannot move apart: one is
    // cut short instead, its bend moving out of the other's range, a gap beyond the other's bend when that
    // stands there. The slots and the stubs' directions stay.
    void facingStubsAreCutShort()
    {
        QList<SpreadRoute> routes(2);
        routes[0].points = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 200), QPointF(300, 200)};
        routes[1].points = {QPointF(200, 3), QPointF(50, 3), QPointF(50, -200), QPointF(-100, -200)};
        const QList<SpreadRoute> before = routes;
        for (SpreadRoute& route : routes)
            route.movable = true;
        QVERIFY(spreadRouteBundles(routes, [](int, const QRectF&) { return QList<QRectF>(); }));
        for (int r = 0; r < 2; ++r) {
            const QList<QPointF>& now = routes[r].points;
            const QList<QPointF>& was = before[r].points;
            QCOMPARE(now.size(), 4);
            QCOMPARE(now.first(), was.first());
            QCOMPARE(now.last(), was.last());
            QCOMPARE(now[1].y(), was[1].y());
            QVERIFY((now[1].x() - now[0].x()) * (was[1].x() - was[0].x()) > 0);
        }
        // The stubs no longer run side by side, and the two bends keep the gap where they face each other.
        const double a1 = std::min(routes[0].points[0].x(), routes[0].points[1].x());
        const double a2 = std::max(routes[0].points[0].x(), routes[0].points[1].x());
        const double b1 = std::min(routes[1].points[0].x(), routes[1].points[1].x());
        const double b2 = std::max(routes[1].points[0].x(), routes[1].points[1].x());
        QVERIFY2(std::min(a2, b2) - std::max(a1, b1) <= 0.5,
                 qPrintable(QStringLiteral("%1..%2 and %3..%4").arg(a1).arg(a2).arg(b1).arg(b2)));
        QVERIFY(std::abs(routes[0].points[1].x() - routes[1].points[1].x()) >= 6.5 - 1e-9);
    }

    // Lines on one axis hemmed in by lines that keep their gap beside them, in a wide corridor: the lines
    // beside them move over too, and every line gets its own axis.
    void hemmedLinesTakeTheirNeighboursAlong()
    {
        // Four routes down x = 0, two on each side 8 and 16 away; walls 100 off on either side.
        QList<SpreadRoute> routes = routesDown({0, 0, 0, 0, -8, 8, -16, 16}, 300);
        const SpreadObstacles obstacles = wallsOnly({QRectF(-200, 0, 100, 400), QRectF(100, 0, 100, 400)});
        QVERIFY(spreadRouteBundles(routes, obstacles));
        QList<double> now;
        for (const SpreadRoute& route : std::as_const(routes)) {
            QCOMPARE(route.points.size(), 4);
            QCOMPARE(route.points[1].x(), route.points[2].x());
            now << route.points[1].x();
        }
        std::sort(now.begin(), now.end());
        for (int i = 0; i + 1 < now.size(); ++i)
            QVERIFY2(now[i + 1] - now[i] >= 6.5 - 1e-9,
                     qPrintable(QStringLiteral("%1 and %2").arg(now[i]).arg(now[i + 1])));
        QVERIFY(now.first() > -100 && now.last() < 100);
    }

    // Lines on one axis with no room beside them for all: as many as fit move apart, the rest stay on one
    // line with another, never a few units beside one; a stub keeps its slot and direction.
    void crowdedCorridorTakesLanes()
    {
        // Seven routes 1 apart down a corridor 40 wide between two walls: room for five lanes.
        const QList<QRectF> walls{QRectF(-100, 0, 80, 400), QRectF(20, 0, 80, 400)};
        QList<SpreadRoute> routes = routesDown({-3, -2, -1, 0, 1, 2, 3}, 200);
        const SpreadObstacles obstacles = wallsOnly(walls);
        QVERIFY(spreadRouteBundles(routes, obstacles));
        QSet<double> axes;
        for (const SpreadRoute& route : std::as_const(routes)) {
            QCOMPARE(route.points.size(), 4);
            QCOMPARE(route.points[1].x(), route.points[2].x());
            QCOMPARE(route.points[0].y(), route.points[1].y());
            axes.insert(route.points[1].x());
        }
        QVERIFY2(axes.size() >= 2, "no line moved apart");
        for (double a : std::as_const(axes)) {
            for (double b : std::as_const(axes)) {
                if (a != b)
                    QVERIFY2(std::abs(a - b) >= 6.5 - 1e-9,
                             qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
            }
            for (const QRectF& wall : walls)
                QVERIFY(a > wall.right() + 1 || a < wall.left() - 1);
        }
    }

    // Lines on one axis down a corridor between two tables move apart and clear of both tables (beyond
    // the clearance within which a line reads as running along a table) where the corridor has room for
    // that; where it has a little less, they still move apart, a line gap from the tables' borders.
    void spreadLinesClearTheTables_data()
    {
        QTest::addColumn<QList<double>>("axes");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("clear");
        // The lines start nearer the left table, so that they pack against it.
        QTest::newRow("two lines, room to clear both tables") << QList<double>{8, 9} << 24.0 << true;
        QTest::newRow("three lines, room to clear both tables") << QList<double>{9, 10, 11} << 40.0 << true;
        QTest::newRow("two lines, a little short of room to clear") << QList<double>{8, 9} << 21.0 << false;
    }
    void spreadLinesClearTheTables()
    {
        QFETCH(QList<double>, axes);
        QFETCH(double, width);
        QFETCH(bool, clear);
        const QList<QRectF> walls{QRectF(-100, 0, 100, 400), QRectF(width, 0, 100, 400)};
        QList<SpreadRoute> routes = routesDown(axes, 60);
        QVERIFY(spreadRouteBundles(routes, wallsOnly(walls)));
        QList<double> now;
        for (const SpreadRoute& route : std::as_const(routes)) {
            QCOMPARE(route.points[1].x(), route.points[2].x());
            now << route.points[1].x();
            QVERIFY(countRectHits(route.points, walls) == 0);
            if (clear)
                QVERIFY2(lengthNearRects(route.points, walls) == 0.0,
                         qPrintable(QStringLiteral("along a table at x = %1").arg(now.last())));
        }
        std::sort(now.begin(), now.end());
        for (int i = 0; i + 1 < now.size(); ++i)
            QVERIFY2(now[i + 1] - now[i] >= kLeastLineGap - 1e-9,
                     qPrintable(QStringLiteral("%1 and %2").arg(now[i]).arg(now[i + 1])));
    }

    // Three lines down one corridor, 1 apart: with room for all of them each takes a lane of its own; with
    // room for two lanes only, the two lines between one pair of tables share one and the third line, of
    // another pair, takes the other; lines of three different pairs never end on one lane.
    void onlyOnePairSharesALane_data()
    {
        QTest::addColumn<QList<int>>("pairs");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("roomForAll");
        QTest::addColumn<bool>("firstTwoShare");
        QTest::newRow("room for three lanes") << QList<int>{1, 1, 2} << 40.0 << true << false;
        QTest::newRow("room for two, two of one pair") << QList<int>{1, 1, 2} << 22.0 << false << true;
        QTest::newRow("room for two, one pair's lines apart")
            << QList<int>{1, 2, 1} << 22.0 << false << false;
        QTest::newRow("room for two, three pairs") << QList<int>{1, 2, 3} << 22.0 << false << false;
    }
    void onlyOnePairSharesALane()
    {
        QFETCH(QList<int>, pairs);
        QFETCH(double, width);
        QFETCH(bool, roomForAll);
        QFETCH(bool, firstTwoShare);
        QList<SpreadRoute> routes = routesDown({10, 11, 12}, 60);
        for (int i = 0; i < routes.size(); ++i)
            routes[i].pair = quint64(pairs[i]);
        spreadRouteBundles(routes, wallsOnly({QRectF(-100, 0, 100, 400), QRectF(width, 0, 100, 400)}));
        QList<double> axes;
        for (const SpreadRoute& route : std::as_const(routes)) {
            QCOMPARE(route.points[1].x(), route.points[2].x());
            axes << route.points[1].x();
        }
        const QString text = QStringLiteral("%1, %2, %3").arg(axes[0]).arg(axes[1]).arg(axes[2]);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(axes[i] > 1 && axes[i] < width - 1, qPrintable(text));
            for (int j = i + 1; j < 3; ++j) {
                const double apart = std::abs(axes[i] - axes[j]);
                if (pairs[i] != pairs[j])
                    QVERIFY2(apart >= 0.01, qPrintable(text));
                if (roomForAll)
                    QVERIFY2(apart >= 6.5 - 1e-9, qPrintable(text));
            }
        }
        if (firstTwoShare) {
            QVERIFY2(std::abs(axes[0] - axes[1]) < 0.01, qPrintable(text));
            QVERIFY2(std::abs(axes[2] - axes[0]) >= 6.5 - 1e-9, qPrintable(text));
        }
    }

    // However crowded the corridor, spreading leaves no more lines blurred than there were and, with as
    // many blurred, no more on one lane: lines already apart are not merged onto lanes to make room.
    // Random corridors between two walls, lines of random lengths and stubs, some of them fixed.
    void spreadingNeverMergesLinesApart_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 300; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("corridor %1").arg(seed))) << seed;
    }
    void spreadingNeverMergesLinesApart()
    {
        QFETCH(int, seed);
        QRandomGenerator random{quint32(seed)};
        const double width = 20 + random.bounded(60);
        const QList<QRectF> walls{QRectF(-100, 0, 100, 400), QRectF(width, 0, 100, 400)};
        QList<double> axes;
        const int count = 2 + random.bounded(9);
        for (int i = 0; i < count; ++i)
            axes << 4 + double(random.bounded(int(width - 8) * 2)) / 2;
        QList<SpreadRoute> routes = routesDown(axes, 100 + random.bounded(200));
        // Lines of different lengths, some of them fixed (stored routes, lines drawn by hand).
        for (SpreadRoute& route : routes) {
            const double top = -40 + random.bounded(240);
            const double bottom = top + 20 + random.bounded(400);
            const double x = route.points[1].x();
            const double stub = 8 + random.bounded(40);
            const double side = random.bounded(2) ? 1 : -1;
            route.points = {QPointF(x - side * stub, top), QPointF(x, top), QPointF(x, bottom),
                            QPointF(x + (random.bounded(2) ? stub : -stub), bottom)};
            route.movable = random.bounded(5) != 0;
        }
        const std::pair<int, int> before = closeAndShared(routes);
        spreadRouteBundles(routes, wallsOnly(walls));
        const std::pair<int, int> after = closeAndShared(routes);
        QVERIFY2(!(before < after), qPrintable(QStringLiteral("blurred %1, shared %2 became %3, %4")
                                                   .arg(before.first)
                                                   .arg(before.second)
                                                   .arg(after.first)
                                                   .arg(after.second)));
    }
};

TESSVAR_TEST(RouteSpreadTest)
#include "RouteSpreadTest.moc"
