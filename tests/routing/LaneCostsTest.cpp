#include "TestRegistry.h"

#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"

#include <QtTest>

#include <algorithm>

using Route = QList<QPointF>;
using Lanes = OrthogonalRouteSearch::TakenLanes;

// The two measures the cost model weighs besides bends and length: how far a route runs along boxes it
// does not join, and how far it runs on lanes that routes between other pairs of boxes take.
class LaneCostsTest : public QObject {
    Q_OBJECT

    // The route of a search kept off the lanes of other pairs' lines, from the right side of `from` to the
    // left side of `to`, among `walls`; its ends named `a` and `b`.
    static Route keptClearRoute(const QRectF& from, const QRectF& to, QPointF fromPort, QPointF toPort,
                                const QList<QRectF>& walls, const Lanes& lanes, const int* a, const int* b)
    {
        OrthogonalRouteSearch::Ends ends{from, to, fromPort, toPort, SlotSide::Right, SlotSide::Left};
        ends.lanes = &lanes;
        ends.fromEnd = a;
        ends.toEnd = b;
        ends.keepsClear = true;
        return OrthogonalRouteSearch::find(ends, [&](const QRectF&) { return walls; });
    }

private slots:
    // A horizontal line beside a box 100 wide (an obstacle rectangle, the box grown by half its border)
    // runs along it for the box's width while it lies within kBoxClearance of it, and not at all beyond.
    void lengthAlongABox_data()
    {
        QTest::addColumn<double>("below");
        QTest::addColumn<double>("along");
        QTest::newRow("on the border") << 0.0 << 100.0 + 2 * kBoxClearance;
        QTest::newRow("2.5 below") << 2.5 << 100.0 + 2 * kBoxClearance;
        QTest::newRow("at the clearance") << kBoxClearance << 100.0 + 2 * kBoxClearance;
        QTest::newRow("just beyond it") << kBoxClearance + 0.5 << 0.0;
        QTest::newRow("a lane off") << kLane << 0.0;
    }
    void lengthAlongABox()
    {
        QFETCH(double, below);
        QFETCH(double, along);
        const QRectF box(200, 0, 100, 60);
        const double y = box.bottom() + below;
        QCOMPARE(lengthNearRects({{0, y}, {500, y}}, {box}), along);
        // A line that crosses the clearance zone runs along the box only across it.
        QCOMPARE(lengthNearRects({{250, y}, {250, 400}}, {box}),
                 below <= kBoxClearance ? kBoxClearance - below : 0.0);
        // Only the part beside the box counts.
        QCOMPARE(lengthNearRects({{260, y}, {500, y}}, {box}),
                 below <= kBoxClearance ? 40.0 + kBoxClearance : 0.0);
    }

    // A route runs on top of another pair's line exactly where the figures say two lines are drawn on top
    // of one another (drawnOnTop): at kOnTopDistance the strokes still touch. Closer than two lines may be
    // is strict: at kLeastLineGap they still read as two.
    void onTopAsLinesAreDrawn_data()
    {
        QTest::addColumn<double>("off");
        QTest::addColumn<double>("onTop");
        QTest::addColumn<double>("overlapping");
        QTest::addColumn<double>("tooClose");
        QTest::newRow("on its axis") << 0.0 << 300.0 << 300.0 << 300.0;
        QTest::newRow("strokes overlap") << 2.5 << 300.0 << 300.0 << 300.0;
        QTest::newRow("strokes touch") << kOnTopDistance << 300.0 << 0.0 << 300.0;
        QTest::newRow("just apart") << kOnTopDistance + 0.25 << 0.0 << 0.0 << 300.0;
        QTest::newRow("at the least line gap") << kLeastLineGap << 0.0 << 0.0 << 0.0;
    }
    void onTopAsLinesAreDrawn()
    {
        QFETCH(double, off);
        QFETCH(double, onTop);
        QFETCH(double, overlapping);
        QFETCH(double, tooClose);
        int a = 0;
        int b = 0;
        int c = 0;
        const Route laid{{0, -40}, {0, 30}, {300, 30}, {300, 90}};
        Lanes lanes;
        lanes.set(&laid, laid, {&a, &b});
        for (const double side : {1.0, -1.0}) {
            const double y = 30 + side * off;
            const Route route{{-20, -60}, {-20, y}, {320, y}, {320, 120}};
            QCOMPARE(drawnOnTop(off), onTop > 0.0);
            QCOMPARE(lanes.runOnLanes(route, {&a, &c}, kOnTopDistance), onTop);
            QCOMPARE(lanes.runOnLanes(route, {&a, &c}, kOnTopDistance, true), onTop);
            QCOMPARE(lanes.runStrictlyOnLanes(route, {&a, &c}, kOnTopDistance), overlapping);
            QCOMPARE(lanes.runOnLanes(route, {&a, &c}), tooClose);
        }
    }

    // Routes between one pair of boxes may share a lane; a route between another pair on that lane moves to
    // the nearest free lane beside it, and so does one whose pair is not known.
    void onlyOnePairSharesALane()
    {
        int a = 0;
        int b = 0;
        int c = 0;
        const Route laid{{0, 0}, {0, 30}, {300, 30}, {300, 60}};
        Lanes lanes;
        lanes.set(&laid, laid, {&a, &b});
        const Route same{{0, 0}, {0, 30}, {300, 30}, {300, 80}};
        auto anywhere = [](const Route&, int, int) { return true; };
        QCOMPARE(lanes.runOnLanes(same, {&b, &a}), 0.0);
        QCOMPARE(lanes.apart(same, anywhere, {&b, &a}), same);
        QCOMPARE(lanes.runOnLanes(same, {&a, &c}), 300.0);
        const Route other = lanes.apart(same, anywhere, {&a, &c});
        QCOMPARE(other, (Route{{0, 0}, {0, 30 + kLineGap}, {300, 30 + kLineGap}, {300, 80}}));
        QCOMPARE(lanes.runOnLanes(other, {&a, &c}), 0.0);
        QCOMPARE(lanes.apart(same, anywhere), other);
        // The search's lane term sees only the other pairs' lanes.
        QVERIFY(lanes.lanesIn(QRectF(-50, -50, 400, 200), {&a, &b}).isEmpty());
        QCOMPARE(lanes.lanesIn(QRectF(-50, -50, 400, 200), {&a, &c}).size(), 3);
        QVERIFY(lanes.lanesIn(QRectF(-50, 100, 400, 200), {&a, &c}).isEmpty());
    }

    // A middle segment 3 below a box 200 wide moves just clear of it (kBoxClearance and a half off), onto
    // the next lane where another pair's line takes that one; where a second box below leaves no clear
    // axis near it, the route stays as it was.
    void segmentLeavesABox_data()
    {
        QTest::addColumn<double>("gapBelow"); // to a second box below the first; 0: none
        // a line on the clear axis: 0 none, 1 another pair's, 2 same pair's; 3 other pairs' lines 2.5 and
        // 19.5 past it, no lane a whole number of line gaps off it free
        QTest::addColumn<int>("taken");
        QTest::addColumn<double>("y");  // of the middle segment afterwards
        const double clear = 60 + kBoxClearance + 0.5;
        QTest::newRow("open below") << 0.0 << 0 << clear;
        QTest::newRow("a wide gap below") << 40.0 << 0 << clear;
        QTest::newRow("a gap with no room") << 12.0 << 0 << 63.0;
        QTest::newRow("the clear axis taken") << 0.0 << 1 << clear + kLineGap;
        QTest::newRow("taken by a line of the same pair") << 0.0 << 2 << clear;
        QTest::newRow("a free lane between other lines") << 0.0 << 3 << clear + 2.5 + kLineGap;
    }
    void segmentLeavesABox()
    {
        QFETCH(double, gapBelow);
        QFETCH(int, taken);
        QFETCH(double, y);
        int a = 0;
        int b = 0;
        int c = 0;
        QList<QRectF> obstacles{QRectF(100, 0, 200, 60)};
        if (gapBelow > 0)
            obstacles << QRectF(100, 60 + gapBelow, 200, 40);
        const QList<QRectF> ends{QRectF(0, -100, 100, 60), QRectF(320, 200, 100, 60)};
        Lanes lanes;
        const Route other{{0, 60 + kBoxClearance + 0.5}, {400, 60 + kBoxClearance + 0.5}};
        if (taken == 1)
            lanes.set(&other, other, {&a, &c});
        else if (taken == 2)
            lanes.set(&other, other, {&a, &b});
        const Route near{{0, 60 + kBoxClearance + 3}, {400, 60 + kBoxClearance + 3}};
        const Route far{{0, 60 + kBoxClearance + 20}, {400, 60 + kBoxClearance + 20}};
        if (taken == 3) {
            lanes.set(&near, near, {&a, &c});
            lanes.set(&far, far, {&a, &c});
        }
        const Route along{{50, -40}, {50, 63}, {350, 63}, {350, 200}};
        QVERIFY(lengthNearRects(along, obstacles) > kLongestRunTogether);
        const Route moved = lanes.offBoxes(along, obstacles, ends, {&a, &b});
        QCOMPARE(moved, (Route{{50, -40}, {50, y}, {350, y}, {350, 200}}));
        QCOMPARE(countRectHits(moved, obstacles), 0);
    }

    // An end segment 3 below a box cannot move off it (its slot holds it): where it runs along the box for
    // longer than reads apart, alone or with the segment after it round the box's corner, the segment after
    // it moves across to just clear of the box, which cuts the end segment short of it; at either end of
    // the route. A run round the corner short enough to read apart stays.
    void endSegmentLeavesABox_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<double>("turn"); // x of the segment down after the end segment
        QTest::addColumn<bool>("moves");
        // Along the box's clearance zone (to x = 307): the end segment 37, the turn down 4.
        QTest::newRow("the first segment") << false << 270.0 << true;
        QTest::newRow("the last segment") << true << 270.0 << true;
        // The end segment 22, the turn down 4: each reads apart, the run round the corner does not.
        QTest::newRow("round the corner, the first segment") << false << 285.0 << true;
        QTest::newRow("round the corner, the last segment") << true << 285.0 << true;
        // The end segment 15, the turn down 4: the run reads apart.
        QTest::newRow("a short run round the corner") << false << 292.0 << false;
    }
    void endSegmentLeavesABox()
    {
        QFETCH(bool, reversed);
        QFETCH(double, turn);
        QFETCH(bool, moves);
        int a = 0;
        int b = 0;
        const QList<QRectF> obstacles{QRectF(100, 0, 200, 60)};
        const QList<QRectF> ends{QRectF(400, 30, 100, 60), QRectF(0, 260, 100, 60)};
        const double clear = 300 + kBoxClearance + 0.5;
        Route along{{400, 63}, {turn, 63}, {turn, 200}, {50, 200}, {50, 260}};
        Route expected = moves ? Route{{400, 63}, {clear, 63}, {clear, 200}, {50, 200}, {50, 260}} : along;
        if (reversed) {
            std::reverse(along.begin(), along.end());
            std::reverse(expected.begin(), expected.end());
        }
        QCOMPARE(lengthNearRects(along, obstacles) > kLongestRunTogether, moves);
        Lanes lanes;
        const Route moved = lanes.offBoxes(along, obstacles, ends, {&a, &b});
        QCOMPARE(moved, expected);
        if (moves)
            QCOMPARE(lengthNearRects(moved, obstacles), 0.0);
    }

    // A middle segment on the very edge of a box's clearance, another pair's line a line gap beyond it:
    // it steps the half unit clear of the box, still more than the spreading's middle gap from that line,
    // not across that line to the lanes beyond.
    void segmentOnTheClearanceEdgeStepsClear()
    {
        int a = 0;
        int b = 0;
        int c = 0;
        const QList<QRectF> obstacles{QRectF(100, 0, 200, 60)};
        const QList<QRectF> ends{QRectF(0, -100, 100, 60), QRectF(320, 200, 100, 60)};
        const double edge = 60 + kBoxClearance;
        Lanes lanes;
        const Route other{{0, edge + kLineGap}, {400, edge + kLineGap}};
        lanes.set(&other, other, {&a, &c});
        const Route along{{50, -40}, {50, edge}, {350, edge}, {350, 200}};
        QVERIFY(lengthNearRects(along, obstacles) > kLongestRunTogether);
        const Route moved = lanes.offBoxes(along, obstacles, ends, {&a, &b});
        const double clear = edge + 0.5;
        QCOMPARE(moved, (Route{{50, -40}, {50, clear}, {350, clear}, {350, 200}}));
        QCOMPARE(lengthNearRects(moved, obstacles), 0.0);
    }

    // The first and last segments count on the lanes only when asked: two slots facing each other across a
    // corridor at one height put them on top of one another.
    void endSegmentsOnLanes()
    {
        int a = 0;
        int b = 0;
        int c = 0;
        const Route laid{{0, 0}, {300, 0}};
        Lanes lanes;
        lanes.set(&laid, laid, {&a, &b});
        const Route ending{{400, 50}, {400, 0}, {100, 0}};
        QCOMPARE(lanes.runOnLanes(ending, {&a, &c}), 0.0);
        QCOMPARE(lanes.runOnLanes(ending, {&a, &c}, kLeastLineGap, true), 200.0);
        QCOMPARE(lanes.runOnLanes(ending, {&a, &b}, kLeastLineGap, true), 0.0);
    }

    // A route runs along a corridor and turns down at x = 300; another pair's line comes down a crossing
    // corridor at x = 200 and runs on along the same axis, so the two lie on top of each other from 200 to
    // 300. The route turns a line gap before the other line meets it, whichever way it runs, unless the
    // turn would cross a box, run on another line or the run is short enough to read apart.
    void cornerTurnsBeforeTheCrossing_data()
    {
        QTest::addColumn<bool>("reversed");    // the route runs from its lower end
        QTest::addColumn<double>("otherFrom"); // where the other line turns onto the axis
        QTest::addColumn<int>("blocker");      // at x = 192: 0 nothing, 1 a box, 2 another pair's line
        QTest::addColumn<bool>("samePair");    // the other line joins the same two boxes
        QTest::addColumn<double>("turn");      // the route's x down, afterwards
        QTest::newRow("open crossing") << false << 200.0 << 0 << false << 200.0 - kLineGap;
        QTest::newRow("open crossing, from the other end") << true << 200.0 << 0 << false << 200.0 - kLineGap;
        QTest::newRow("a box where it would turn") << false << 200.0 << 1 << false << 300.0;
        QTest::newRow("a line where it would turn") << false << 200.0 << 2 << false << 300.0;
        QTest::newRow("a line of the same pair") << false << 200.0 << 0 << true << 300.0;
        QTest::newRow("a run that reads apart") << false << 280.0 << 0 << false << 300.0;
    }
    void cornerTurnsBeforeTheCrossing()
    {
        QFETCH(bool, reversed);
        QFETCH(double, otherFrom);
        QFETCH(int, blocker);
        QFETCH(bool, samePair);
        QFETCH(double, turn);
        int a = 0;
        int b = 0;
        int c = 0;
        int d = 0;
        Lanes lanes;
        const Route other{{otherFrom, -100}, {otherFrom, 100}, {800, 100}, {800, 200}};
        lanes.set(&other, other, samePair ? Lanes::Pair(&a, &b) : Lanes::Pair(&a, &c));
        QList<QRectF> obstacles;
        if (blocker == 1)
            obstacles << QRectF(150, 150, 45, 100);
        const Route third{{120, 150}, {192, 150}, {192, 250}, {120, 250}};
        if (blocker == 2)
            lanes.set(&third, third, {&c, &d});
        const QList<QRectF> ends{QRectF(-50, 0, 100, 58), QRectF(400, 250, 100, 100)};
        auto oriented = [reversed](Route r) {
            if (reversed)
                std::reverse(r.begin(), r.end());
            return r;
        };
        const Route route = oriented({{0, 58}, {0, 100}, {300, 100}, {300, 300}, {400, 300}});
        const Route off = lanes.cornersOffClearOf(route, obstacles, ends, {&a, &b});
        QCOMPARE(off, oriented({{0, 58}, {0, 100}, {turn, 100}, {turn, 300}, {400, 300}}));
        QCOMPARE(countRectHits(off, obstacles), 0);
    }

    // A tall box stands between two others; both ways round it are full of other pairs' lines, a line gap
    // apart, further across than a lane-leaving move reaches (weighed as a cost, their lanes take the
    // search's route). Kept off them, the route runs a line gap past the bundle.
    void searchKeptOffLinesTakesALaneBeside()
    {
        const QRectF from(0, 0, 100, 60);
        const QRectF to(400, 0, 100, 60);
        const QList<QRectF> walls{insetRect(QRectF(170, -60, 60, 180))};
        int a = 0;
        int b = 0;
        int c = 0;
        Lanes lanes;
        QList<Route> bundle;
        for (const double middle : {-60.0 - kLane, 120.0 + kLane}) {
            for (int k = -6; k <= 6; ++k) {
                const double y = middle + k * kLineGap;
                bundle.append({{120, middle < 0 ? -1000.0 : 1000.0}, {120, y}, {380, y}, {380, -1000}});
            }
        }
        for (const Route& r : std::as_const(bundle))
            lanes.set(&r, r, {&c, &r});
        const Route route = keptClearRoute(from, to, {100, 30}, {400, 30}, walls, lanes, &a, &b);
        QVERIFY(!route.isEmpty());
        QVERIFY(isAxisParallelRoute(route));
        QCOMPARE(countRectHits(route, walls, 0), 0);
        // The longest run of the route on top of one of the bundle's lines (within kOnTopDistance).
        double longest = 0.0;
        for (int i = 0; i + 1 < route.size(); ++i) {
            if (route[i].y() != route[i + 1].y())
                continue;
            for (const Route& r : std::as_const(bundle)) {
                if (!drawnOnTop(std::abs(r[1].y() - route[i].y())))
                    continue;
                const double lo = std::max(std::min(route[i].x(), route[i + 1].x()), 120.0);
                const double hi = std::min(std::max(route[i].x(), route[i + 1].x()), 380.0);
                longest = std::max(longest, hi - lo);
            }
        }
        QVERIFY2(longest <= kLongestRunTogether, qPrintable(QString::number(longest)));
    }

    // Kept off the other lines, the route passes a short lane a line gap beside it and steps onto its
    // own height past it. Taking the stairs out of the route must not lay that step on the lane instead.
    void searchKeptOffLinesKeepsOffThemOnceStraightened()
    {
        const QRectF from(0, 0, 100, 60);
        const QRectF to(600, 70, 100, 60);
        const QList<QRectF> walls{insetRect(QRectF(200, 0, 300, 80))};
        int a = 0;
        int b = 0;
        int c = 0;
        Lanes lanes;
        const Route other{{300, -1000}, {300, 97.5}, {400, 97.5}, {400, -1000}};
        lanes.set(&other, other, {&c, &other});
        const Route route = keptClearRoute(from, to, {100, 30}, {600, 100}, walls, lanes, &a, &b);
        QVERIFY(!route.isEmpty());
        QVERIFY(isAxisParallelRoute(route));
        QCOMPARE(countRectHits(route, walls, 0), 0);
        QCOMPARE(lanes.runOnLanes(route, {&a, &b}, kLaneClearance - 0.5, true), 0.0);
    }

    // A tall wall between the two ends sends the route over its top, along the edge of the region the
    // search gathered its boxes in, where other pairs' lines take that lane and the one inside it. A box
    // lies just beyond the region: moving the route's segment off the taken lanes must not put it there.
    void laneMoveStaysInTheSearchedRegion()
    {
        const QRectF from(0, 0, 100, 60);
        const QRectF to(1000, 0, 100, 60);
        const QList<QRectF> boxes{insetRect(QRectF(450, -300, 100, 2300)),
                                  insetRect(QRectF(300, -345, 400, 24))};
        int a = 0;
        int b = 0;
        int c = 0;
        Lanes lanes;
        QList<Route> taken;
        for (const double y : {-318.0, -310.0})
            taken.append({{300, -2000}, {300, y}, {800, y}, {800, -2000}});
        for (const Route& r : std::as_const(taken))
            lanes.set(&r, r, {&c, &r});
        OrthogonalRouteSearch::Ends ends{from, to, {100, 30}, {1000, 30}, SlotSide::Right, SlotSide::Left};
        ends.lanes = &lanes;
        ends.fromEnd = &a;
        ends.toEnd = &b;
        const Route route = OrthogonalRouteSearch::find(ends, [&](const QRectF& region) {
            QList<QRectF> met;
            for (const QRectF& box : boxes) {
                if (box.intersects(region))
                    met << box;
            }
            return met;
        });
        QVERIFY(!route.isEmpty());
        QVERIFY(isAxisParallelRoute(route));
        QCOMPARE(countRectHits(route, boxes, 0), 0);
    }
};

TESSVAR_TEST(LaneCostsTest)
#include "LaneCostsTest.moc"
