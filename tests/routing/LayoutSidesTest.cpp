/*
 * Pins down how two boxes get the sides their connection leaves from and arrives at: picking the
 * facing pair, ranking the other pairs, charging sides that turn away, scoring finished routes and
 * reusing remembered ones. Qt Test runs each slot ending in _data first to fill a table, then the
 * slot of the same name once per row, reading the row through QFETCH. Expected results are written
 * out as fixed values, except that the memo test takes its expected routes from the router itself.
 * The tests share no state, so they can run singly or in any order.
 */
#include "TestRegistry.h"

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/SideRouteMemo.h"

#include <QtTest>

using S = SlotSide;
using Route = QList<QPointF>;

// Makes the enum known to Qt's meta-type system, which addColumn and QFETCH rely on to store and
// check it. The macro has to stand at global scope, ahead of the first use as a column type.
Q_DECLARE_METATYPE(SlotSide)

// The side choice of the layout's edge tidy-up, on plain rectangles.
class LayoutSidesTest : public QObject {
    Q_OBJECT

private slots:
    void facingSides_data()
    {
        // The column names and types must match the QFETCH lines of facingSides() exactly, and
        // each row streams its values in this column order. A mismatch shows up only when the test
        // runs.
        QTest::addColumn<QRectF>("a");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<SlotSide>("from");
        QTest::addColumn<SlotSide>("to");

        // All rows share this box, with its centre at (50, 30). y grows downwards, so a box with
        // larger y is reached from Bottom to Top.
        const QRectF a(0, 0, 100, 60);
        QTest::newRow("side by side, 100 apart") << a << QRectF(200, 0, 100, 60) << S::Right << S::Left;
        QTest::newRow("to box on the left") << a << QRectF(-200, 20, 100, 60) << S::Left << S::Right;
        QTest::newRow("below, overlapping in x") << a << QRectF(50, 100, 100, 60) << S::Bottom << S::Top;
        QTest::newRow("above, overlapping in x") << a << QRectF(-60, -200, 100, 60) << S::Top << S::Bottom;
        // Only 11 of vertical overlap: the centres decide, and dx is larger.
        QTest::newRow("barely overlapping heights") << a << QRectF(200, 49, 100, 60) << S::Right << S::Left;
        // Gap of 5 only: not apart, the centres decide (dy larger).
        QTest::newRow("gap below 6") << a << QRectF(0, 65, 100, 60) << S::Bottom << S::Top;
        // Both centres differ by 20, from (50, 30) to (70, 50): a tie goes to the horizontal
        // sides. The next row has the same tie at -20, where the sign swaps Left and Right.
        QTest::newRow("overlapping, equal dx and dy") << a << QRectF(20, 20, 100, 60) << S::Right << S::Left;
        QTest::newRow("overlapping, equal dx and dy, up-left")
            << a << QRectF(-20, -20, 100, 60) << S::Left << S::Right;
        QTest::newRow("overlapping, mostly below") << a << QRectF(5, 30, 100, 60) << S::Bottom << S::Top;
        QTest::newRow("overlapping, mostly above") << a << QRectF(5, -30, 100, 60) << S::Top << S::Bottom;
    }
    void facingSides()
    {
        QFETCH(QRectF, a);
        QFETCH(QRectF, b);
        QFETCH(SlotSide, from);
        QFETCH(SlotSide, to);
        const SidePair pair = chooseFacingSides(a, b);
        QCOMPARE(pair.from, from);
        QCOMPARE(pair.to, to);
    }

    void sidesFace_data()
    {
        QTest::addColumn<SlotSide>("from");
        QTest::addColumn<SlotSide>("to");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<bool>("face");

        // Centre (350, 230) against (50, 30), so this box lies both right of and below the first.
        // Right-left and bottom-top must therefore both count as facing, even though dx of 300
        // exceeds dy of 200.
        const QRectF right(300, 200, 100, 60);
        const QRectF same(0, 0, 100, 60);
        QTest::newRow("right-left, to box right") << S::Right << S::Left << right << true;
        QTest::newRow("left-right, to box right") << S::Left << S::Right << right << false;
        QTest::newRow("bottom-top, to box below") << S::Bottom << S::Top << right << true;
        QTest::newRow("top-bottom, to box below") << S::Top << S::Bottom << right << false;
        // With no offset between the centres neither direction is wrong, so even left-right and
        // top-bottom pass as facing.
        QTest::newRow("equal centres, left-right") << S::Left << S::Right << same << true;
        QTest::newRow("equal centres, top-bottom") << S::Top << S::Bottom << same << true;
        QTest::newRow("right-top") << S::Right << S::Top << right << false;
        QTest::newRow("left-left") << S::Left << S::Left << right << false;
    }
    void sidesFace()
    {
        QFETCH(SlotSide, from);
        QFETCH(SlotSide, to);
        QFETCH(QRectF, b);
        QFETCH(bool, face);
        // The leading :: is needed: inside the class the plain name finds this test slot, which
        // takes no arguments, and hides the free function.
        QCOMPARE(::sidesFace(from, to, QRectF(0, 0, 100, 60), b), face);
    }

    void distanceOutside()
    {
        const QRectF r(0, 0, 10, 10);
        // Corners and edge points count as inside. QCOMPARE's tolerance for doubles is relative,
        // so an expected 0.0 accepts nothing but an exact zero.
        QCOMPARE(distanceOutsideRect({{0, 0}, {10, 10}, {5, 10}}, r), 0.0);
        QCOMPARE(distanceOutsideRect({{13, 14}, {5, 5}, {-2, 5}}, r), 7.0);
        QCOMPARE(distanceOutsideRect({}, r), 0.0);
    }

    void facingAway_data()
    {
        QTest::addColumn<SlotSide>("from");
        QTest::addColumn<SlotSide>("to");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<double>("penalty");

        // Penalties must be written as doubles: a plain 0 would stream an int into a double
        // column, and Qt Test rejects that at run time.
        QTest::newRow("facing") << S::Right << S::Left << QRectF(200, 0, 100, 60) << 0.0;
        // Each side pointing away costs 4000. The second box is to the right, so its Left side
        // still looks at the first box and only the from side is charged.
        QTest::newRow("from turns away") << S::Left << S::Left << QRectF(200, 0, 100, 60) << 4000.0;
        QTest::newRow("both turn away") << S::Left << S::Right << QRectF(200, 0, 100, 60) << 8000.0;
        QTest::newRow("8 apart is not away") << S::Left << S::Right << QRectF(8, 0, 100, 60) << 0.0;
        QTest::newRow("9 apart is away") << S::Left << S::Right << QRectF(9, 0, 100, 60) << 8000.0;
        QTest::newRow("top while below") << S::Top << S::Bottom << QRectF(0, 200, 100, 60) << 8000.0;
        QTest::newRow("bottom while above") << S::Bottom << S::Bottom << QRectF(0, -200, 100, 60) << 4000.0;
    }
    void facingAway()
    {
        QFETCH(SlotSide, from);
        QFETCH(SlotSide, to);
        QFETCH(QRectF, b);
        QFETCH(double, penalty);
        QCOMPARE(facingAwayPenalty(from, to, QRectF(0, 0, 100, 60), b), penalty);
    }

    // Facing first, then the pairs keeping one of its sides, then the rest: each of the 16 once.
    void pairOrder()
    {
        const QList<SidePair> pairs = sidePairsByPreference({S::Right, S::Left});
        // Sides are taken in the order Left, Right, Top, Bottom. For each, the pair keeping the
        // Right start comes before the one keeping the Left end, skipping the facing pair: Top
        // gives {Right, Top}, then {Top, Left}. That makes 1 + 6 pairs, and the last 9 run through
        // the same order with from as the outer loop.
        const QList<SidePair> expected{
            {S::Right, S::Left}, {S::Left, S::Left},    {S::Right, S::Right}, {S::Right, S::Top},
            {S::Top, S::Left},   {S::Right, S::Bottom}, {S::Bottom, S::Left}, {S::Left, S::Right},
            {S::Left, S::Top},   {S::Left, S::Bottom},  {S::Top, S::Right},   {S::Top, S::Top},
            {S::Top, S::Bottom}, {S::Bottom, S::Right}, {S::Bottom, S::Top},  {S::Bottom, S::Bottom}};
        // QCOMPARE leaves the function on failure, so the loop below never indexes past the
        // shorter list.
        QCOMPARE(pairs.size(), expected.size());
        for (int i = 0; i < pairs.size(); ++i)
            QVERIFY2(pairs[i] == expected[i], qPrintable(QStringLiteral("pair %1").arg(i)));
    }

    void routeScores_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<SlotSide>("from");
        QTest::addColumn<SlotSide>("to");
        QTest::addColumn<QList<QRectF>>("obstacles");
        QTest::addColumn<double>("score");

        const QList<QRectF> none;
        // Straight between facing sides: length 100, minus 14 for facing sides and 48 for the facing pair.
        QTest::newRow("straight facing")
            << Route{{100, 30}, {200, 30}} << S::Right << S::Left << none << 38.0;
        // The 100 is the full length, without the 62 deducted in the straight row. The relative
        // tolerance is about 1 at this size, so a deduction slipping in would still fail.
        QTest::newRow("through another box") << Route{{100, 30}, {200, 30}} << S::Right << S::Left
                                             << QList<QRectF>{QRectF(140, 10, 20, 40)} << 1e12 + 1e6 + 100;
        QTest::newRow("four bends") << Route{{100, 30}, {120, 30}, {120, 80}, {140, 80}, {140, 20}, {200, 20}}
                                    << S::Right << S::Left << none << 1e15;
        // After the 26-unit stub the route turns back into the band of its own box.
        QTest::newRow("back through its own box")
            << Route{{100, 30}, {126, 30}, {126, 40}, {60, 40}, {60, 90}} << S::Right << S::Left << none
            << 1e14;
    }
    void routeScores()
    {
        // The boxes below span x from 0 to 100 and from 200 to 300, which is why the table's
        // routes start at x = 100.
        QFETCH(Route, route);
        QFETCH(SlotSide, from);
        QFETCH(SlotSide, to);
        QFETCH(QList<QRectF>, obstacles);
        QFETCH(double, score);
        const QRectF a(0, 0, 100, 60);
        const QRectF b(200, 0, 100, 60);
        QCOMPARE(scoreRouteForSides(route, from, to, a, b, obstacles, {insetRect(a), insetRect(b)}), score);
    }

    // The facing pair of two boxes side by side: a straight 100-unit route with the facing bonus.
    void facingPairScore()
    {
        const SidePairScore s =
            scoreSidePair(QRectF(0, 0, 100, 60), QRectF(200, 0, 100, 60), {}, S::Right, S::Left);
        QVERIFY(s.found);
        QCOMPARE(s.hits, 0);
        // The same line scores 38 through scoreRouteForSides, so the two scales differ and their
        // values must not be compared. The bonus can push a score below zero, here to -60.
        QCOMPARE(s.score, 100.0 - 160.0);
    }

    void missingRouteScore()
    {
        // A single point has no segment and counts as no route. It reports a huge hit count
        // instead of 0, so it can't pass for a route without collisions.
        const SidePairScore s = scoreSidePairRoute({QPointF(1, 1)}, QRectF(0, 0, 100, 60),
                                                   QRectF(200, 0, 100, 60), {}, S::Right, S::Left);
        QVERIFY(!s.found);
        QCOMPARE(s.hits, 1000000);
    }

    // A kept route serves only the obstacles it was found among: asked again among others, the memo
    // answers as the router does, never with the route of the earlier list.
    void memoFollowsObstacles_data()
    {
        QTest::addColumn<QList<QRectF>>("first");
        QTest::addColumn<QList<QRectF>>("second");
        QTest::addColumn<bool>("routeChanges");

        // Fills y from 10 to 50 in the gap between the boxes at x from 100 to 300, so it blocks
        // the straight line at y = 30. Shifted down by 400 it is out of the way.
        const QRectF between(170, 10, 60, 40);
        QTest::newRow("same obstacles") << QList<QRectF>{between} << QList<QRectF>{between} << false;
        QTest::newRow("obstacle moved off the way")
            << QList<QRectF>{between} << QList<QRectF>{between.translated(0, 400)} << true;
        QTest::newRow("obstacle added") << QList<QRectF>{} << QList<QRectF>{between} << true;
        QTest::newRow("obstacle removed") << QList<QRectF>{between} << QList<QRectF>{} << true;
        // Both lists hold one box, so a memo that compared only list sizes would return the
        // earlier route here.
        QTest::newRow("same count, other box")
            << QList<QRectF>{between.translated(0, 400)} << QList<QRectF>{between} << true;
    }
    void memoFollowsObstacles()
    {
        QFETCH(QList<QRectF>, first);
        QFETCH(QList<QRectF>, second);
        QFETCH(bool, routeChanges);
        const QRectF a(0, 0, 100, 60);
        const QRectF b(300, 0, 100, 60);
        auto fresh = [&](const QList<QRectF>& obstacles) {
            return bestRouteForSides(a, b, S::Right, S::Left, obstacles, nullptr, nullptr, nullptr);
        };
        // The fixture must move the route, else a stale answer would pass unseen.
        QCOMPARE(fresh(first) != fresh(second), routeChanges);
        // One memo serves all three calls, and their order matters: the first fills it, the second
        // changes the obstacles, the third returns to the first list and must get that route
        // again.
        SideRouteMemo memo;
        QCOMPARE(memo.route(a, b, S::Right, S::Left, first, nullptr), fresh(first));
        // A list of its own, not the one the memo holds: only the values may tell them apart.
        QList<QRectF> copy = second;
        // Copying a QList shares its buffer until one side changes; detaching gives the copy its
        // own storage with equal values.
        copy.detach();
        QCOMPARE(memo.route(a, b, S::Right, S::Left, copy, nullptr), fresh(second));
        QCOMPARE(memo.route(a, b, S::Right, S::Left, first, nullptr), fresh(first));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the full class, as
// below; without it the meta-object code is missing at link time.
TESSVAR_TEST(LayoutSidesTest)
#include "LayoutSidesTest.moc"
