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
};

TESSVAR_TEST(RouteSpreadingTest)
#include "RouteSpreadingTest.moc"
