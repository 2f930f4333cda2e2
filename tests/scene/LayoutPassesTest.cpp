/*
 * Checks the passes that turn relationship pairs into neighbour lists, push boxes apart, snap
 * related boxes to a common x or y, and close up rows and columns. The passes change a list of
 * boxes in place, so a test builds the list, calls the pass and reads centres or degrees back. The
 * degree links them: the adjacency helpers set it, while pushing and snapping use it to choose
 * which box goes where. Small layouts are compared with hand-worked numbers, larger seeded random
 * ones with a plain loop over all pairs. Qt Test runs a slot ending in _data first, then the slot
 * of the same name once per row.
 */
#include "TestRegistry.h"

#include "LayoutTestGraphs.h"
#include "diagram/scene/LayoutPasses.h"

#include <QtTest>

#include <cstring>

using layouttest::box;

namespace {

// Takes the list by value, so a list shared between rows keeps its own degrees. There must not be
// more degrees than nodes; nodes past the end of the degrees keep what they had.
QList<LayoutNode> withDegrees(QList<LayoutNode> nodes, const QList<int>& degrees)
{
    for (int i = 0; i < degrees.size(); ++i)
        nodes[i].degree = degrees[i];
    return nodes;
}

} // namespace

class LayoutPassesTest : public QObject {
    Q_OBJECT
private slots:
    void normalizeAdjacencySortsDropsRepeatsAndSetsDegrees()
    {
        // Node 0 names 2 twice and node 2 names 0 twice. The degree counts distinct neighbours, so
        // these give 2 and 1, not 3 and 2.
        QList<QList<int>> adjacency{{2, 1, 2}, {0}, {0, 0}};
        QList<LayoutNode> nodes{box(10, 10), box(10, 10), box(10, 10)};
        normalizeAdjacency(adjacency, nodes);
        QCOMPARE(adjacency, (QList<QList<int>>{{1, 2}, {0}, {0}}));
        QCOMPARE(nodes[0].degree, 2);
        QCOMPARE(nodes[1].degree, 1);
        QCOMPARE(nodes[2].degree, 1);
    }

    void normalizeAdjacencyLeavesNodesBeyondTheLists()
    {
        // One neighbour list for two nodes: only node 0 has a list to take a degree from, so the 9
        // set by hand on node 1 has to survive.
        QList<QList<int>> adjacency{{1, 1}};
        QList<LayoutNode> nodes{box(10, 10), box(10, 10)};
        nodes[1].degree = 9;
        normalizeAdjacency(adjacency, nodes);
        QCOMPARE(nodes[0].degree, 1);
        QCOMPARE(nodes[1].degree, 9);
    }

    void adjacencyFromPairsSkipsSelfAndInvalidPairs()
    {
        QList<LayoutNode> nodes{box(10, 10), box(10, 10), box(10, 10)};
        // {1, 0} repeats {0, 1} the other way round, {2, 2} links a node to itself, and 3 and -1
        // lie outside the three nodes. Only 0-1 and 1-2 remain, each entered at both ends, and the
        // call also sets the degrees.
        const auto adjacency = adjacencyFromPairs({{0, 1}, {1, 0}, {2, 2}, {0, 3}, {-1, 2}, {2, 1}}, nodes);
        QCOMPARE(adjacency, (QList<QList<int>>{{1}, {0, 2}, {1}}));
        QCOMPARE(nodes[1].degree, 2);
        QCOMPARE(nodes[2].degree, 1);
    }

    void boundingRectUnitesEveryBox()
    {
        QCOMPARE(nodesBoundingRect({}), QRectF());
        // The boxes span x -50 to 50 and 290 to 310, y -25 to 25 and -110 to 90. The second box
        // sets the top and bottom although its centre is only 10 off the first one's.
        const QList<LayoutNode> nodes{box(100, 50, QPointF(0, 0)), box(20, 200, QPointF(300, -10))};
        QCOMPARE(nodesBoundingRect(nodes), QRectF(QPointF(-50, -110), QPointF(310, 90)));
    }

    void removeOverlaps_data()
    {
        QTest::addColumn<QList<LayoutNode>>("nodes");
        QTest::addColumn<double>("gapX");
        QTest::addColumn<double>("gapY");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");

        // Same centre, wide boxes: oy = 128 < ox = 218, so they part vertically by 0.51 * 128 + 0.5 each.
        const QList<LayoutNode> same{box(140, 60), box(140, 60)};
        // Each box moves slightly more than half the penetration: 2 * 65.78 = 131.56 is more than
        // the 128 needed, so one pass parts them despite rounding. With equal centres there is no
        // direction to follow, so the degree decides which box goes up.
        QTest::newRow("same centre, first has smaller degree, moves down")
            << withDegrees(same, {1, 2}) << 78.0 << 68.0 << QPointF(0, 65.78) << QPointF(0, -65.78);
        QTest::newRow("same centre, equal degrees, first moves up")
            << withDegrees(same, {2, 2}) << 78.0 << 68.0 << QPointF(0, -65.78) << QPointF(0, 65.78);
        QTest::newRow("same centre, first has larger degree, moves up")
            << withDegrees(same, {3, 1}) << 78.0 << 68.0 << QPointF(0, -65.78) << QPointF(0, 65.78);
        // Tall boxes 10 apart in x: px = 40 < py = 210, separated along x.
        QTest::newRow("least penetration along x")
            << QList<LayoutNode>{box(40, 200, QPointF(0, 0)), box(40, 200, QPointF(10, 0))} << 10.0 << 10.0
            << QPointF(-20.9, 0) << QPointF(30.9, 0);
        // The first box now lies to the right, so it goes on to 10 + 20.9 and the second back to 0
        // - 20.9. List order does not swap the two sides.
        QTest::newRow("negative difference pushes the other way")
            << QList<LayoutNode>{box(40, 200, QPointF(10, 0)), box(40, 200, QPointF(0, 0))} << 10.0 << 10.0
            << QPointF(30.9, 0) << QPointF(-20.9, 0);
        // px = py = 110: equal penetrations are resolved along y.
        QTest::newRow("equal penetrations go to y")
            << QList<LayoutNode>{box(100, 100, QPointF(0, 0)), box(100, 100, QPointF(10, 10))} << 20.0 << 20.0
            << QPointF(0, -56.6) << QPointF(10, 66.6);
        // Exactly half sizes plus gap apart on one axis: left alone though close on the other axis.
        QTest::newRow("far enough in x")
            << QList<LayoutNode>{box(100, 50, QPointF(0, 0)), box(100, 50, QPointF(178, 5))} << 78.0 << 68.0
            << QPointF(0, 0) << QPointF(178, 5);
        // The half heights make 50 and the gap 68, so 118 is exactly enough. The 5 in x would
        // count as close, but being clear on one axis suffices.
        QTest::newRow("far enough in y")
            << QList<LayoutNode>{box(100, 50, QPointF(0, 0)), box(100, 50, QPointF(5, 118))} << 78.0 << 68.0
            << QPointF(0, 0) << QPointF(5, 118);
    }

    // This slot hides the pass of the same name inside the class, so the call needs the leading ::
    // to reach the free function. The same holds for the snapping and compacting slots below.
    void removeOverlaps()
    {
        QFETCH(QList<LayoutNode>, nodes);
        QFETCH(double, gapX);
        QFETCH(double, gapY);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        ::removeOverlaps(nodes, gapX, gapY, 10);
        QVERIFY2(layouttest::centresAre(nodes, {first, second}), qPrintable(layouttest::describe(nodes)));
    }

    void removeOverlapsStopsAtThePassLimit()
    {
        const QList<LayoutNode> pile(6, box(140, 60));
        // Counts the pairs that are closer than half sizes plus gap on both axes, 218 in x and 128
        // in y. The comparison is strict, so boxes exactly that far apart are not close.
        auto closePairs = [](const QList<LayoutNode>& nodes) {
            int close = 0;
            for (int i = 0; i < nodes.size(); ++i) {
                for (int j = i + 1; j < nodes.size(); ++j) {
                    const QPointF d = nodes[j].centre - nodes[i].centre;
                    if (qAbs(d.x()) < 140 + 78 && qAbs(d.y()) < 60 + 68)
                        ++close;
                }
            }
            return close;
        };
        QList<LayoutNode> none = pile;
        ::removeOverlaps(none, 78, 68, 0);
        // With no pass allowed, all 6 * 5 / 2 = 15 pairs of the pile remain close. One pass must
        // leave some of them, because pushing one pair apart can bring a box close to another.
        QCOMPARE(closePairs(none), 15);
        QList<LayoutNode> one = pile;
        ::removeOverlaps(one, 78, 68, 1);
        QVERIFY(closePairs(one) > 0);
        QList<LayoutNode> many = pile;
        ::removeOverlaps(many, 78, 68, 200);
        QCOMPARE(closePairs(many), 0);
    }

    // Crowded random boxes, enough for the pass to file them in cells: the result must be the pass over
    // every pair, to the last bit, as the layout's fingerprints depend on it. With `remaining`, the
    // passes of removeRemainingOverlaps against the same passes while boxes still share area.
    void removeOverlapsMatchesEveryPair_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("spread"); // side of the square the centres fall in
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("passes");
        QTest::addColumn<bool>("remaining");
        QTest::newRow("dense pile, many passes") << 1 << 120 << 300 << 40.0 << 12 << false;
        QTest::newRow("sparse, one pass") << 2 << 300 << 6000 << 78.0 << 1 << false;
        QTest::newRow("mixed sizes, layout gaps") << 3 << 200 << 2500 << 78.0 << 8 << false;
        QTest::newRow("boxes on the same centres") << 4 << 90 << 3 << 20.0 << 30 << false;
        // The vertical gap is 0.8 of this one, here -24, so boxes that share only a narrow strip
        // already count as far enough apart.
        QTest::newRow("negative gap") << 5 << 150 << 1500 << -30.0 << 6 << false;
        // The test slot compares this row's name to decide whether to shift the boxes, so renaming
        // it here alone would drop the shift.
        QTest::newRow("far from the origin") << 6 << 100 << 800 << 60.0 << 6 << false;
        // Most boxes settle after a pass or two while a few crowds keep moving: the later passes skip
        // the settled ones, which must not change a bit.
        QTest::newRow("crowds in a sparse field") << 7 << 400 << 9000 << 78.0 << 40 << false;
        // The pass count is not read when remaining is true, hence the 0 in these rows.
        QTest::newRow("remaining overlaps, pile") << 8 << 150 << 400 << 78.0 << 0 << true;
        QTest::newRow("remaining overlaps, crowds") << 9 << 400 << 7000 << 78.0 << 0 << true;
        QTest::newRow("remaining overlaps, same centres") << 10 << 80 << 2 << 20.0 << 0 << true;
    }

    void removeOverlapsMatchesEveryPair()
    {
        QFETCH(int, seed);
        QFETCH(int, count);
        QFETCH(int, spread);
        QFETCH(double, gap);
        QFETCH(int, passes);
        QFETCH(bool, remaining);
        layouttest::Lcg rng{std::uint32_t(seed)};
        const QPointF offset =
            QTest::currentDataTag() == QByteArray("far from the origin") ? QPointF(-3.0e7, 5.0e6) : QPointF();
        QList<LayoutNode> nodes;
        for (int i = 0; i < count; ++i) {
            // Dividing by 7 gives x values that doubles cannot hold exactly, so a pass that
            // handled pairs in another order would show up in the last bits.
            nodes.append(box(40 + rng.below(400), 30 + rng.below(200),
                             offset + QPointF(rng.below(spread) + rng.below(100) / 7.0, rng.below(spread))));
            // Mixed degrees matter most where centres coincide, as the degree then picks the
            // direction of the push.
            nodes.last().degree = rng.below(4);
        }
        // Both sides start from the same boxes. The order in which the random arguments above are
        // evaluated is up to the compiler, so a seed need not give the same boxes everywhere, but
        // the comparison does not depend on that.
        QList<LayoutNode> expected = nodes;
        // The reference pass: pairs in index order, each seeing the moves made before it. The push
        // stands to the left of || on purpose; on the right it would be skipped once anything had
        // moved.
        auto passOverEveryPair = [&] {
            bool moved = false;
            for (int i = 0; i < expected.size(); ++i) {
                for (int j = i + 1; j < expected.size(); ++j)
                    moved = pushApart(expected[i], expected[j], gap, gap * 0.8) || moved;
            }
            return moved;
        };
        // The reference repeats full passes only while boxes share area, so it may end with boxes
        // closer than the gap. The limit of 1000 keeps the test from hanging if they never come
        // free.
        if (remaining) {
            for (int pass = 0; pass < 1000 && boxesOverlap(expected); ++pass)
                passOverEveryPair();
            removeRemainingOverlaps(nodes, gap, gap * 0.8);
        } else {
            // Stops early once a pass moves nothing, since a further pass would find the same
            // positions and change nothing either.
            bool moved = true;
            for (int pass = 0; moved && pass < passes; ++pass)
                moved = passOverEveryPair();
            ::removeOverlaps(nodes, gap, gap * 0.8, passes);
        }
        // The == of QPointF is fuzzy and would let tiny differences through, so the raw bytes are
        // compared. The message prints 17 significant digits, enough to tell any two doubles
        // apart.
        for (int i = 0; i < nodes.size(); ++i) {
            // Bitwise: not even a rounding difference is allowed.
            QVERIFY2(std::memcmp(&nodes[i].centre, &expected[i].centre, sizeof(QPointF)) == 0,
                     qPrintable(QStringLiteral("box %1 at (%2, %3), expected (%4, %5)")
                                    .arg(i)
                                    .arg(nodes[i].centre.x(), 0, 'g', 17)
                                    .arg(nodes[i].centre.y(), 0, 'g', 17)
                                    .arg(expected[i].centre.x(), 0, 'g', 17)
                                    .arg(expected[i].centre.y(), 0, 'g', 17)));
        }
    }

    void boxesOverlapMatchesEveryPair()
    {
        // Fixed seeds make a failure repeatable. Sides of 20, 40 or 60 and centres on multiples of
        // 10 put the edges on multiples of 10 too, so touching is exact: widths 20 and 40 centred
        // at 0 and 30 meet at x 10.
        for (int seed = 1; seed <= 40; ++seed) {
            layouttest::Lcg rng{std::uint32_t(seed)};
            QList<LayoutNode> nodes;
            const int count = 2 + rng.below(60);
            // Whole units on a coarse lattice: many boxes touch edge to edge without sharing area.
            for (int i = 0; i < count; ++i)
                nodes.append(box(20 * (1 + rng.below(3)), 20 * (1 + rng.below(3)),
                                 QPointF(10 * rng.below(60), 10 * rng.below(60))));
            // Now and then a box that was never placed: it takes the test against every box.
            if (seed % 8 == 0)
                nodes[rng.below(int(nodes.size()))].centre.rx() = qQNaN();
            // The reference stops at the first pair that shares area; only whether there is one
            // matters, not which.
            bool expected = false;
            for (int i = 0; i < nodes.size() && !expected; ++i) {
                for (int j = i + 1; j < nodes.size() && !expected; ++j)
                    expected = nodes[i].rect().intersects(nodes[j].rect());
            }
            QCOMPARE(boxesOverlap(nodes), expected);
        }
    }

    void remainingOverlapsOnlyWhenBoxesIntersect()
    {
        // 10 apart: closer than the gaps but not on top of each other, so nothing moves.
        QList<LayoutNode> close{box(100, 50, QPointF(0, 0)), box(100, 50, QPointF(110, 0))};
        removeRemainingOverlaps(close, 78, 68);
        QCOMPARE(close[1].centre, QPointF(110, 0));
        QVERIFY(!boxesOverlap(close));
        // Touching edges do not count as overlapping.
        QVERIFY(!boxesOverlap({box(100, 50, QPointF(0, 0)), box(100, 50, QPointF(100, 0))}));

        // Twelve boxes on one centre. Only the shared area has to go; the gaps of 78 and 68 are
        // not checked afterwards, because the function may stop before they are reached.
        QList<LayoutNode> pile(12, box(140, 60));
        QVERIFY(boxesOverlap(pile));
        removeRemainingOverlaps(pile, 78, 68);
        QVERIFY(!boxesOverlap(pile));
    }

    void snapEdgesToAxes_data()
    {
        QTest::addColumn<QPointF>("moving");
        QTest::addColumn<QPointF>("expected");
        // Anchor at the origin; both boxes 140 x 60, factor 0.42: tolerances 74.8 in x and 41.2 in y.
        QTest::newRow("nearly vertical copies x") << QPointF(10, 200) << QPointF(0, 200);
        // The tolerance is 16 plus 0.42 times the side: 16 + 58.8 in x and 16 + 25.2 in y. Here
        // 100 is beyond 74.8 but 40 is within 41.2, so y is copied and x stays.
        QTest::newRow("nearly horizontal copies y") << QPointF(100, 40) << QPointF(100, 0);
        QTest::newRow("neither moves nothing") << QPointF(100, 50) << QPointF(100, 50);
        QTest::newRow("x inside the tolerance") << QPointF(74, 300) << QPointF(0, 300);
        QTest::newRow("x beyond the tolerance") << QPointF(76, 300) << QPointF(76, 300);
        QTest::newRow("diagonal beyond x tolerance") << QPointF(80, 80) << QPointF(80, 80);
    }

    void snapEdgesToAxes()
    {
        QFETCH(QPointF, moving);
        QFETCH(QPointF, expected);
        // Both boxes are made alike and have equal degrees; in that case the second end of the
        // pair moves and the first stays as the anchor.
        QList<LayoutNode> nodes{box(140, 60, QPointF(0, 0)), box(140, 60, moving)};
        ::snapEdgesToAxes(nodes, {{0, 1}}, 0.42);
        QCOMPARE(nodes[0].centre, QPointF(0, 0));
        QCOMPARE(nodes[1].centre, expected);
    }

    // With degrees 1 and 3 the first end gives way and takes x 10 from the better connected box,
    // the reverse of the equal case above. The degrees are set by hand because the pass gets only
    // pairs.
    void snapMovesTheEndWithTheSmallerDegree()
    {
        QList<LayoutNode> nodes =
            withDegrees({box(140, 60, QPointF(0, 0)), box(140, 60, QPointF(10, 200))}, {1, 3});
        ::snapEdgesToAxes(nodes, {{0, 1}}, 0.42);
        QCOMPARE(nodes[0].centre, QPointF(10, 0));
        QCOMPARE(nodes[1].centre, QPointF(10, 200));
    }

    void snapUsesTheSmallerBoxAndLetsTheLastPairWin()
    {
        // Tolerance from the narrower box: 16 + 0.42 * 40 = 32.8, so 40 apart in x stays.
        QList<LayoutNode> narrow{box(200, 60, QPointF(0, 0)), box(40, 60, QPointF(40, 300))};
        ::snapEdgesToAxes(narrow, {{0, 1}}, 0.42);
        QCOMPARE(narrow[1].centre, QPointF(40, 300));

        // Node 2 is pulled by both relationships; the later one decides its x.
        QList<LayoutNode> nodes{box(140, 60, QPointF(0, 0)), box(140, 60, QPointF(40, 0)),
                                box(140, 60, QPointF(20, 300))};
        ::snapEdgesToAxes(nodes, {{0, 2}, {1, 2}, {7, 2}}, 0.42);
        // The pair with 0 asks for x 0, the later pair with 1 for x 40. The last pair names a box
        // 7 that does not exist and must change nothing.
        QCOMPARE(nodes[2].centre, QPointF(40, 300));
    }

    void compactAxis_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QList<LayoutNode>>("nodes");
        QTest::addColumn<QList<QPointF>>("expected");

        // Boxes are taken by position, not by index. The leftmost edge is -50; the next centre is
        // 50 + 56 + 50 = 156 and the narrow box follows at 206 + 56 + 30 = 292.
        QTest::newRow("row closes up 56 apart from the leftmost edge")
            << true
            << QList<LayoutNode>{box(100, 50, QPointF(400, 0)), box(100, 50, QPointF(0, 0)),
                                 box(60, 50, QPointF(1000, 0))}
            << QList<QPointF>{QPointF(156, 0), QPointF(0, 0), QPointF(292, 0)};
        // The fourth box's y range starts 150 below the row: nothing ahead of it, so it lands on the start
        // line.
        QTest::newRow("box outside every band goes to the start line")
            << true
            << QList<LayoutNode>{box(100, 50, QPointF(0, 0)), box(100, 50, QPointF(400, 0)),
                                 box(80, 50, QPointF(700, 200))}
            << QList<QPointF>{QPointF(0, 0), QPointF(156, 0), QPointF(-10, 200)};
        // 8 below the row's range is within 8.4, so that box stays behind the row.
        QTest::newRow("band tolerance reaches 8.4")
            << true
            << QList<LayoutNode>{box(100, 50, QPointF(0, 0)), box(100, 50, QPointF(300, 58)),
                                 box(100, 50, QPointF(600, 59))}
            << QList<QPointF>{QPointF(0, 0), QPointF(156, 58), QPointF(312, 59)};
        // At y 58.5 the box starts 8.5 below the first, just too far, and falls back to the start
        // line. In the row before, the third box is 9 below the first but shares y range with the
        // second, so it queues behind that one.
        QTest::newRow("band tolerance stops beyond 8.4")
            << true << QList<LayoutNode>{box(100, 50, QPointF(0, 0)), box(100, 50, QPointF(300, 58.5))}
            << QList<QPointF>{QPointF(0, 0), QPointF(0, 58.5)};
        // Tops and heights give 20 + 42 + 30 = 92, then 122 + 42 + 20 = 184. The third box starts
        // 10 to the right of the column and still counts as in its band, so the 8.4 of the rows
        // does not apply to columns.
        QTest::newRow("column closes up 42 apart from the top edge")
            << false
            << QList<LayoutNode>{box(100, 40, QPointF(0, 0)), box(100, 60, QPointF(0, 500)),
                                 box(100, 40, QPointF(110, 900))}
            << QList<QPointF>{QPointF(0, 0), QPointF(0, 92), QPointF(110, 184)};
    }

    void compactAxis()
    {
        QFETCH(bool, horizontal);
        QFETCH(QList<LayoutNode>, nodes);
        QFETCH(QList<QPointF>, expected);
        ::compactAxis(nodes, horizontal);
        QVERIFY2(layouttest::centresAre(nodes, expected), qPrintable(layouttest::describe(nodes)));
    }

    void compactAxisLeavesASingleBox()
    {
        // A lone box defines the start line itself, so neither direction may pull it towards the
        // origin.
        QList<LayoutNode> nodes{box(100, 50, QPointF(300, 40))};
        ::compactAxis(nodes, true);
        ::compactAxis(nodes, false);
        QCOMPARE(nodes[0].centre, QPointF(300, 40));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// below, after the full class definition.
TESSVAR_TEST(LayoutPassesTest)
#include "LayoutPassesTest.moc"
