#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/routing/RouteGeometry.h"

#include <QRandomGenerator>
#include <QtTest>

using Route = QList<QPointF>;
using S = SlotSide;

Q_DECLARE_METATYPE(SlotSide)

// Golden routes worked out by hand from the routing rules, for boxes given as exact rectangles.
class RouterTest : public QObject {
    Q_OBJECT

private slots:
    // A box whose drawn edge lies just beside the straight line between two slots: a line drawn on its
    // border stroke (the border 2 wide, the line 2 wide) reads as part of that box, and so does one that
    // runs along it within a line gap, so the route goes round it where there is room (every candidate of
    // at most three bends crosses it or runs along it: the search finds the way); a line a line gap or
    // more away stays straight.
    void keepsOffTheBorderOfAnotherBox_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("straight");
        QTest::newRow("on the drawn edge") << 0.0 << false;
        QTest::newRow("half a unit beside it") << 0.5 << false;
        QTest::newRow("1.5 beside it, strokes overlap") << 1.5 << false;
        QTest::newRow("2 beside it, strokes touch") << 2.0 << false;
        QTest::newRow("2.5 beside it, strokes clear") << 2.5 << false;
        QTest::newRow("8 beside it, a line gap") << 8.0 << false;
        QTest::newRow("8.5 beside it") << 8.5 << true;
        QTest::newRow("20 beside it") << 20.0 << true;
    }
    void keepsOffTheBorderOfAnotherBox()
    {
        QFETCH(double, offset);
        QFETCH(bool, straight);
        // Scene bounding rectangles: the drawn boxes with a margin of 3.
        const QRectF from(0, 0, 106, 66);
        const QRectF to(400, 0, 106, 66);
        const QPointF fromPort(103, 33);
        const QPointF toPort(403, 33);
        // The drawn bottom edge of the box between them lies `offset` above the line.
        const QRectF drawn(200, 33 - offset - 60, 100, 60);
        const QList<QRectF> obstacles{insetRect(drawn.adjusted(-3, -3, 3, 3))};
        const Route route = routeAroundEntities(from, to, fromPort, S::Right, toPort, S::Left,
                                                [&](const QRectF&) { return obstacles; }, {});
        QCOMPARE(route.size() == 2, straight);
        const QRectF stroked = drawn.adjusted(-2, -2, 2, 2);
        for (int i = 0; i + 1 < route.size(); ++i)
            QVERIFY(!segmentTouchesRect(route[i], route[i + 1], stroked));
        // The way round keeps a line gap from the box.
        if (!straight)
            QCOMPARE(lengthNearRects(route, obstacles), 0.0);
    }

    void goldenRoutes_data()
    {
        QTest::addColumn<QRectF>("fromRect");
        QTest::addColumn<QPointF>("fromPort");
        QTest::addColumn<SlotSide>("fromSide");
        QTest::addColumn<QRectF>("toRect");
        QTest::addColumn<QPointF>("toPort");
        QTest::addColumn<SlotSide>("toSide");
        QTest::addColumn<QList<QRectF>>("others");
        QTest::addColumn<Route>("expected");

        const QList<QRectF> none;
        QTest::newRow("straight across a gap")
            << QRectF(0, 0, 100, 60) << QPointF(100, 30) << S::Right << QRectF(150, 0, 100, 60)
            << QPointF(150, 30) << S::Left << none << Route{{100, 30}, {150, 30}};
        QTest::newRow("straight down")
            << QRectF(0, 0, 100, 60) << QPointF(50, 60) << S::Bottom << QRectF(0, 200, 100, 60)
            << QPointF(50, 200) << S::Top << none << Route{{50, 60}, {50, 200}};
        // The vertical segment lies halfway across the 40-unit gap.
        QTest::newRow("Z through the middle of the gap")
            << QRectF(0, 0, 100, 100) << QPointF(100, 30) << S::Right << QRectF(140, 0, 100, 100)
            << QPointF(140, 70) << S::Left << none << Route{{100, 30}, {120, 30}, {120, 70}, {140, 70}};
        // Equal-scored L shapes follow the connector in the list, so the connector stays.
        QTest::newRow("Z down through the middle of the gap")
            << QRectF(0, 0, 100, 60) << QPointF(30, 60) << S::Bottom << QRectF(60, 120, 100, 60)
            << QPointF(110, 120) << S::Top << none << Route{{30, 60}, {30, 90}, {110, 90}, {110, 120}};
        // A box standing in a 100-unit gap: the Z halfway across it is rejected, the next x (the from
        // stub's) passes.
        QTest::newRow("Z beside a box in the gap")
            << QRectF(0, 0, 100, 100) << QPointF(100, 30) << S::Right << QRectF(200, 0, 100, 100)
            << QPointF(200, 70) << S::Left << QList<QRectF>{insetRect(QRectF(140, 40, 20, 20))}
            << Route{{100, 30}, {126, 30}, {126, 70}, {200, 70}};
        QTest::newRow("Z halfway across the same gap, nothing in it")
            << QRectF(0, 0, 100, 100) << QPointF(100, 30) << S::Right << QRectF(200, 0, 100, 100)
            << QPointF(200, 70) << S::Left << none << Route{{100, 30}, {150, 30}, {150, 70}, {200, 70}};
        QTest::newRow("L, horizontal first")
            << QRectF(0, 0, 100, 60) << QPointF(100, 30) << S::Right << QRectF(200, 150, 100, 60)
            << QPointF(250, 150) << S::Top << none << Route{{100, 30}, {250, 30}, {250, 150}};
        // Both slots on the top side: up 26 from each slot, one horizontal segment between the stubs.
        QTest::newRow("U over two top slots")
            << QRectF(0, 0, 100, 60) << QPointF(50, 0) << S::Top << QRectF(200, 0, 100, 60) << QPointF(250, 0)
            << S::Top << none << Route{{50, 0}, {50, -26}, {250, -26}, {250, 0}};
        QTest::newRow("U beside two left slots")
            << QRectF(0, 0, 100, 60) << QPointF(0, 30) << S::Left << QRectF(0, 100, 100, 60)
            << QPointF(0, 130) << S::Left << none << Route{{0, 30}, {-26, 30}, {-26, 130}, {0, 130}};
        // A third box on the L's horizontal leg: the route goes down first and around it.
        QTest::newRow("detour around a third box")
            << QRectF(0, 0, 100, 60) << QPointF(100, 30) << S::Right << QRectF(200, 150, 100, 60)
            << QPointF(250, 150) << S::Top << QList<QRectF>{insetRect(QRectF(180, 10, 60, 40))}
            << Route{{100, 30}, {126, 30}, {126, 124}, {250, 124}, {250, 150}};
    }
    void goldenRoutes()
    {
        QFETCH(QRectF, fromRect);
        QFETCH(QPointF, fromPort);
        QFETCH(SlotSide, fromSide);
        QFETCH(QRectF, toRect);
        QFETCH(QPointF, toPort);
        QFETCH(SlotSide, toSide);
        QFETCH(QList<QRectF>, others);
        QFETCH(Route, expected);
        QCOMPARE(routeBetweenRects(fromRect, toRect, fromPort, fromSide, toPort, toSide, others), expected);
    }

    // Crossing an entity is only chosen when every clean candidate needs more than three bends: a box
    // right between two aligned slots leaves the straight line in place.
    void crossingStaysWhenEveryCleanRouteNeedsFourBends()
    {
        const QList<QRectF> others{insetRect(QRectF(150, 20, 100, 60))};
        const Route r = routeBetweenRects(QRectF(0, 0, 100, 100), QRectF(300, 0, 100, 100), QPointF(100, 50),
                                          S::Right, QPointF(300, 50), S::Left, others);
        QCOMPARE(r, (Route{{100, 50}, {300, 50}}));
        QVERIFY(countRectHits(r, others) > 0);
    }

    void bestRouteForSidesWithoutPorts()
    {
        // Ports come from the attachment points towards the other box's centre.
        const Route r = bestRouteForSides(QRectF(0, 0, 100, 60), QRectF(200, 0, 100, 60), S::Right, S::Left,
                                          {}, nullptr, nullptr);
        QCOMPARE(r, (Route{{100, 30}, {200, 30}}));
        const Route up = bestRouteForSides(QRectF(0, 0, 100, 60), QRectF(200, 0, 100, 60), S::Top, S::Top, {},
                                           nullptr, nullptr);
        // Top ports are clamped to 16 from the near corner: x 84 and 216.
        QCOMPARE(up, (Route{{84, 0}, {84, -26}, {216, -26}, {216, 0}}));
    }

    void stubConnectorNeedsFacingBoxes()
    {
        const QRectF left(0, 0, 100, 60);
        const QRectF right(200, 0, 100, 60);
        const QList<QRectF> ends{insetRect(left), insetRect(right)};
        // Right to Left only while the from box lies left of the to box, Left to Right only the other way.
        QCOMPARE(findStubConnector(QPointF(100, 30), QPointF(200, 30), QPointF(126, 30), QPointF(174, 30),
                                   S::Right, S::Left, left, right, ends, {}),
                 (Route{{100, 30}, {200, 30}}));
        QVERIFY(findStubConnector(QPointF(300, 30), QPointF(0, 30), QPointF(326, 30), QPointF(-26, 30),
                                  S::Right, S::Left, right, left, ends, {})
                    .isEmpty());
        QVERIFY(findStubConnector(QPointF(0, 30), QPointF(300, 30), QPointF(-26, 30), QPointF(326, 30),
                                  S::Left, S::Right, left, right, ends, {})
                    .isEmpty());
        QVERIFY(findStubConnector(QPointF(100, 30), QPointF(250, 0), QPointF(126, 30), QPointF(250, -26),
                                  S::Right, S::Top, left, right, ends, {})
                    .isEmpty());
    }

    // Whatever the boxes and sides, the router answers with a right-angled route from slot to slot.
    void alwaysAnswersWithARightAngledRoute()
    {
        QRandomGenerator rng(20240611);
        for (int i = 0; i < 400; ++i) {
            auto box = [&rng]() {
                return QRectF(rng.bounded(400), rng.bounded(400), 20 + rng.bounded(150),
                              20 + rng.bounded(120));
            };
            const QRectF a = box();
            const QRectF b = box();
            QList<QRectF> others;
            for (int k = rng.bounded(6); k > 0; --k)
                others << insetRect(box());
            const auto fromSide = static_cast<SlotSide>(rng.bounded(4));
            const auto toSide = static_cast<SlotSide>(rng.bounded(4));
            const QPointF fromPort = portPoint(a, fromSide, b.center());
            const QPointF toPort = portPoint(b, toSide, a.center());
            const Route r = routeBetweenRects(a, b, fromPort, fromSide, toPort, toSide, others);
            QVERIFY2(r.size() >= 2, qPrintable(QString::number(i)));
            QCOMPARE(r.first(), fromPort);
            QCOMPARE(r.last(), toPort);
            QVERIFY2(isAxisParallelRoute(r), qPrintable(QString::number(i)));
        }
    }
};

TESSVAR_TEST(RouterTest)
#include "RouterTest.moc"
