#include "TestRegistry.h"

#include "diagram/routing/RouteSpreading.h"
#include "diagram/routing/RoutingRules.h"

#include <QtTest>

class RouteSpreadingTest : public QObject {
    Q_OBJECT

private slots:
    // Two lines of different pairs on one lane meet end to end at a corner; a third line, fixed, runs 5
    // beside the first for 13 units. Spread a line gap off the fixed one, the first line stepped exactly
    // 3 off its lane: its end then lay on top of the second line's end (mirrored: the same upwards).
    void stepOffLaneClearsLineMetThere_data()
    {
        QTest::addColumn<double>("sign");
        QTest::newRow("down") << 1.0;
        QTest::newRow("up") << -1.0;
    }

    void stepOffLaneClearsLineMetThere()
    {
        QFETCH(double, sign);
        auto at = [sign](double x, double y) { return QPointF(x, sign * y); };
        SpreadRoute fixedBeside;
        fixedBeside.points = {at(1100, 700), at(1136, 700),  at(1136, 841),
                              at(1436, 841), at(1436, 1000), at(1500, 1000)};
        fixedBeside.pair = 1;
        SpreadRoute stepping;
        stepping.points = {at(1800, 702), at(1722, 702), at(1722, 846),
                           at(1423, 846), at(1423, 924), at(1413, 924)};
        stepping.movable = true;
        stepping.pair = 2;
        SpreadRoute metThere;
        metThere.points = {at(1934, 714),  at(1934, 846),  at(1722, 846),
                           at(1722, 1010), at(1577, 1010), at(1577, 1401)};
        metThere.movable = true;
        metThere.pair = 3;
        QList<SpreadRoute> routes{fixedBeside, stepping, metThere};
        const SpreadObstacles none = [](int, const QRectF&) { return QList<QRectF>(); };

        QVERIFY(spreadRouteBundles(routes, none));
        const double lane = sign * routes[2].points[1].y();
        const double stepped = sign * routes[1].points[2].y();
        QCOMPARE(sign * routes[1].points[3].y(), stepped);
        QVERIFY2(!drawnOnTop(std::abs(stepped - lane)),
                 qPrintable(QStringLiteral("at %1, the other line's end at %2").arg(stepped).arg(lane)));
        QVERIFY(stepped - 841 >= kLeastLineGap - 1e-9);
    }

    // A corridor too narrow for every line apart: a fixed line with two lines of other pairs on top of it
    // (one on each side), and a line of a fourth pair 7 beyond those, whose stubs leave it 4 units of room.
    // The lines on the fixed one step a least gap off it; the one beside the fourth then lay 1.5 from it,
    // as the fourth found no free lane and stayed: a new pair drawn on top of each other for 200 units
    // (mirrored, the fourth is placed first and the others go round it). Asked as the last spreading, with
    // no pass after it to route either line again.
    void crowdedBundleMakesNoNewLinesOnTop_data()
    {
        QTest::addColumn<double>("sign");
        QTest::newRow("down") << 1.0;
        QTest::newRow("up") << -1.0;
    }

    void crowdedBundleMakesNoNewLinesOnTop()
    {
        QFETCH(double, sign);
        // Each line runs from x 0 to 200 at `axis`, its stubs to `top` and `bottom`.
        struct Line {
            double axis;
            double top;
            double bottom;
            bool movable;
        };
        const Line lines[] = {
            {100, 40, 160, false}, {101, 40, 160, true}, {99, 40, 160, true}, {108, 98, 118, true}};
        QList<SpreadRoute> routes;
        for (const Line& l : lines) {
            SpreadRoute route;
            route.points = {QPointF(0, sign * l.top), QPointF(0, sign * l.axis), QPointF(200, sign * l.axis),
                            QPointF(200, sign * l.bottom)};
            route.movable = l.movable;
            route.pair = quint64(routes.size() + 1);
            routes.append(route);
        }
        auto onTop = [](const QList<SpreadRoute>& rs) {
            QSet<QPair<int, int>> pairs;
            for (int a = 0; a < rs.size(); ++a) {
                for (int b = a + 1; b < rs.size(); ++b) {
                    if (drawnOnTop(std::abs(rs[a].points[1].y() - rs[b].points[1].y())))
                        pairs.insert({a, b});
                }
            }
            return pairs;
        };
        const QSet<QPair<int, int>> before = onTop(routes);
        const SpreadObstacles none = [](int, const QRectF&) { return QList<QRectF>(); };
        spreadRouteBundles(routes, none, nullptr, true);
        QStringList axes;
        for (const SpreadRoute& route : std::as_const(routes))
            axes << QString::number(sign * route.points[1].y());
        const QSet<QPair<int, int>> after = onTop(routes);
        QVERIFY2((after - before).isEmpty(), qPrintable(axes.join(QStringLiteral(", "))));
        QVERIFY2(after.size() <= before.size(), qPrintable(axes.join(QStringLiteral(", "))));
    }
};

TESSVAR_TEST(RouteSpreadingTest)
#include "RouteSpreadingTest.moc"
