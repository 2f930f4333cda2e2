#include "TestRegistry.h"

#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"

#include <QtTest>

using Route = QList<QPointF>;
using Lanes = OrthogonalRouteSearch::TakenLanes;

// The two measures the cost model weighs besides bends and length: how far a route runs along boxes it
// does not join, and how far it runs on lanes that routes between other pairs of boxes take.
class LaneCostsTest : public QObject {
    Q_OBJECT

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
        QTest::addColumn<int>("taken"); // a line on the clear axis: 0 none, 1 another pair's, 2 same pair's
        QTest::addColumn<double>("y");  // of the middle segment afterwards
        const double clear = 60 + kBoxClearance + 0.5;
        QTest::newRow("open below") << 0.0 << 0 << clear;
        QTest::newRow("a wide gap below") << 40.0 << 0 << clear;
        QTest::newRow("a gap with no room") << 12.0 << 0 << 63.0;
        QTest::newRow("the clear axis taken") << 0.0 << 1 << clear + kLineGap;
        QTest::newRow("taken by a line of the same pair") << 0.0 << 2 << clear;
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
        const Route along{{50, -40}, {50, 63}, {350, 63}, {350, 200}};
        QVERIFY(lengthNearRects(along, obstacles) > kLongestRunTogether);
        const Route moved = lanes.offBoxes(along, obstacles, ends, {&a, &b});
        QCOMPARE(moved, (Route{{50, -40}, {50, y}, {350, y}, {350, 200}}));
        QCOMPARE(countRectHits(moved, obstacles), 0);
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

    // A region crowded with filed vertical segments that the search does not mark (of the route's own
    // pair, removed, lying beside the region, or more of other pairs than it marks) still gives the one
    // horizontal lane of another pair through it: the search must not take that corridor for free.
    void crowdedRegionStillGivesItsLanes_data()
    {
        QTest::addColumn<int>("kind"); // of the 600 vertical segments: see below
        QTest::newRow("of the route's own pair") << 0;
        QTest::newRow("removed since") << 1;
        QTest::newRow("beside the region") << 2;
        QTest::newRow("of other pairs") << 3;
    }
    void crowdedRegionStillGivesItsLanes()
    {
        QFETCH(int, kind);
        int a = 0;
        int b = 0;
        int c = 0;
        const QRectF region(0, 0, 1200, 200);
        Lanes lanes;
        QList<Route> verticals;
        for (int i = 0; i < 600; ++i) {
            const double x = 1 + 2 * i;
            verticals << (kind == 2 ? Route{{x, 400}, {x, 500}} : Route{{x, 10}, {x, 190}});
        }
        for (const Route& v : std::as_const(verticals)) {
            lanes.set(&v, v, kind == 0 ? Lanes::Pair(&a, &b) : Lanes::Pair(&b, &c));
            if (kind == 1)
                lanes.set(&v, {});
        }
        const Route corridor{{100, 100}, {1100, 100}};
        lanes.set(&corridor, corridor, {&a, &c});
        const QList<QRectF> found = lanes.lanesIn(region, {&a, &b});
        QVERIFY(found.contains(QRectF(QPointF(100, 100), QPointF(1100, 100))));
        // What the search marks stays bounded however many lines the region holds.
        QVERIFY(found.size() < 300);
    }

    // A route the search lays over a tall box on the edge of its region, on a lane another pair takes next
    // to a second taken one, steps off it only where it knows the boxes: not outward onto a flat box just
    // beyond the region, which the search was never given.
    void searchMovesApartOnlyAmongBoxesItKnows()
    {
        int a = 0;
        int b = 0;
        int c = 0;
        const QRectF from(0, 0, 100, 60);
        const QRectF to(400, 0, 100, 60);
        const QList<QRectF> boxes{QRectF(200, -200, 60, 260), QRectF(150, 60, 300, 400),
                                  QRectF(150, -236, 200, 8)};
        const OrthogonalRouteSearch::ObstacleQuery query = [&](const QRectF& region) {
            QList<QRectF> meeting;
            for (const QRectF& box : boxes) {
                if (box.intersects(region))
                    meeting << box;
            }
            return meeting;
        };
        Lanes lanes;
        const Route first{{-50, -220}, {600, -220}};
        const Route second{{-50, -212}, {600, -212}};
        lanes.set(&first, first, {&b, &c});
        lanes.set(&second, second, {&b, &c});
        OrthogonalRouteSearch::Ends ends{
            from, to, QPointF(100, 30), QPointF(400, 30), SlotSide::Right, SlotSide::Left, &lanes, &a, &b};
        const Route route = OrthogonalRouteSearch::find(ends, query);
        QVERIFY(route.size() >= 2);
        QCOMPARE(countRectHits(route, boxes), 0);
        // Nor onto a lane along the tall box it knows: the route stays on the lane it was laid on.
        QCOMPARE(lengthNearRects(route, boxes), 0.0);
    }
};

TESSVAR_TEST(LaneCostsTest)
#include "LaneCostsTest.moc"
