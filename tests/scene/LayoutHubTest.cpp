#include "TestRegistry.h"

#include "LayoutTestGraphs.h"
#include "diagram/scene/LayoutForce.h"
#include "diagram/scene/LayoutHub.h"
#include "diagram/scene/LayoutPasses.h"

#include <QtTest>

#include <algorithm>

using layouttest::box;
using layouttest::describe;
using layouttest::near;
using layouttest::PairList;

namespace {

QList<QList<int>> adjacencyOf(int n, const PairList& pairs)
{
    QList<LayoutNode> nodes(n, box(10, 10));
    return adjacencyFromPairs(pairs, nodes);
}

} // namespace

class LayoutHubTest : public QObject {
    Q_OBJECT
private slots:
    void bfsDistancesStayInsideTheAllowedSet()
    {
        // Ring 0-1-2-3-0 with a tail 3-4; 3 is not allowed, so 4 cannot be reached.
        const auto adjacency = adjacencyOf(5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}});
        const QHash<int, int> d = bfsDistances(adjacency, {0, 1, 2, 4}, 0);
        QCOMPARE(d, (QHash<int, int>{{0, 0}, {1, 1}, {2, 2}}));
        const QHash<int, int> all = bfsDistances(adjacency, {0, 1, 2, 3, 4}, 4);
        QCOMPARE(all, (QHash<int, int>{{4, 0}, {3, 1}, {0, 2}, {2, 2}, {1, 3}}));
        QVERIFY(bfsDistances(adjacency, {0, 1}, 9).isEmpty());
    }

    void clusterSplit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<PairList>("pairs");
        QTest::addColumn<QList<int>>("hubs");
        QTest::addColumn<QList<QList<int>>>("expected");

        // Hubs 0 and 1; the chain 2-3-4-5-6 touches 0 at 2 and 1 at 6. Box 4 is two hops from both
        // ends and joins the smaller part.
        QTest::newRow("odd chain between two hubs")
            << 7 << PairList{{0, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}} << QList<int>{0, 1}
            << QList<QList<int>>{{2, 3}, {6, 4, 5}};
        // Box 3 is one hop from both ends and both parts are equally large: the first end's part wins.
        QTest::newRow("tie of equal parts") << 5 << PairList{{0, 2}, {2, 3}, {3, 4}, {4, 1}}
                                            << QList<int>{0, 1} << QList<QList<int>>{{2, 3}, {4}};
        QTest::newRow("one attachment keeps the component whole")
            << 4 << PairList{{0, 1}, {1, 2}, {2, 3}} << QList<int>{0} << QList<QList<int>>{{1, 2, 3}};
        QTest::newRow("leaves are clusters of their own")
            << 3 << PairList{{0, 2}, {0, 1}} << QList<int>{0} << QList<QList<int>>{{1}, {2}};
        // Both ends of the side branch 3-4 are nearer to attachment 2 than to 5.
        QTest::newRow("branch follows its nearest attachment")
            << 7 << PairList{{0, 2}, {2, 3}, {3, 4}, {3, 6}, {6, 5}, {5, 1}} << QList<int>{0, 1}
            << QList<QList<int>>{{2, 3, 4}, {5, 6}};
    }

    void clusterSplit()
    {
        QFETCH(int, count);
        QFETCH(PairList, pairs);
        QFETCH(QList<int>, hubs);
        QFETCH(QList<QList<int>>, expected);
        QList<bool> isHub(count, false);
        for (int h : hubs)
            isHub[h] = true;
        QCOMPARE(hubClusterMembers(adjacencyOf(count, pairs), isHub), expected);
    }

    void hubRow_data()
    {
        QTest::addColumn<QList<LayoutNode>>("nodes");
        QTest::addColumn<QList<int>>("hubs");
        QTest::addColumn<QList<QPointF>>("expected");
        QTest::newRow("two hubs of width 140")
            << QList<LayoutNode>{box(140, 60), box(140, 60)} << QList<int>{0, 1}
            << QList<QPointF>{QPointF(-260, 0), QPointF(260, 0)};
        // 380 between neighbouring boxes, the row centred on the first and last hub.
        QTest::newRow("three hubs of different widths")
            << QList<LayoutNode>{box(100, 60), box(200, 60), box(60, 60)} << QList<int>{0, 1, 2}
            << QList<QPointF>{QPointF(-520, 0), QPointF(10, 0), QPointF(520, 0)};
        QTest::newRow("repeated and invalid hub indices")
            << QList<LayoutNode>{box(100, 60), box(200, 60), box(60, 60)} << QList<int>{2, 7, 0, 2, -1, 1}
            << QList<QPointF>{QPointF(-520, 0), QPointF(10, 0), QPointF(520, 0)};
    }

    void hubRow()
    {
        QFETCH(QList<LayoutNode>, nodes);
        QFETCH(QList<int>, hubs);
        QFETCH(QList<QPointF>, expected);
        // Every hub linked to every other: equal degrees, so the row follows the index order.
        PairList pairs;
        for (int i = 0; i < nodes.size(); ++i)
            for (int j = i + 1; j < nodes.size(); ++j)
                pairs.append(qMakePair(i, j));
        const auto adjacency = adjacencyFromPairs(pairs, nodes);
        layoutAroundHubs(nodes, adjacency, pairs, hubs);
        QVERIFY2(layouttest::centresAre(nodes, expected), qPrintable(describe(nodes)));
    }

    void starOfSixLeavesAlternatesSides()
    {
        QList<LayoutNode> nodes(7, box(140, 60));
        layoutComponent(nodes, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}});
        QVERIFY(near(nodes[0].centre, QPointF(0, 0)));
        // Three boxes 78 apart on each side, centred on the hub, their near edges 108 from its box.
        QList<QPointF> left;
        QList<QPointF> right;
        for (int i = 1; i < 7; ++i)
            (nodes[i].centre.x() < 0 ? left : right).append(nodes[i].centre);
        auto byY = [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); };
        std::sort(left.begin(), left.end(), byY);
        std::sort(right.begin(), right.end(), byY);
        QCOMPARE(left, (QList<QPointF>{QPointF(-248, -138), QPointF(-248, 0), QPointF(-248, 138)}));
        QCOMPARE(right, (QList<QPointF>{QPointF(248, -138), QPointF(248, 0), QPointF(248, 138)}));
    }

    void clusterTouchingTwoHubsHangsOnTheFirstInHubOrder()
    {
        // Hub 1 has the larger degree and leads the row at x -260; the tall box 2 touches both hubs
        // once, hangs on hub 1 and, being the tallest cluster, takes its left side.
        QList<LayoutNode> nodes{box(140, 60), box(140, 60), box(140, 200), box(140, 60), box(140, 60)};
        const PairList pairs{{0, 2}, {1, 2}, {1, 3}, {1, 4}};
        const auto adjacency = adjacencyFromPairs(pairs, nodes);
        layoutAroundHubs(nodes, adjacency, pairs, {0, 1});
        QVERIFY2(near(nodes[1].centre, QPointF(-260, 0)), qPrintable(describe(nodes)));
        QVERIFY2(near(nodes[0].centre, QPointF(260, 0)), qPrintable(describe(nodes)));
        QVERIFY2(near(nodes[2].centre, QPointF(-508, 0)), qPrintable(describe(nodes)));
        QList<QPointF> rightOfHub{nodes[3].centre, nodes[4].centre};
        std::sort(rightOfHub.begin(), rightOfHub.end(),
                  [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        QCOMPARE(rightOfHub, (QList<QPointF>{QPointF(-12, -69), QPointF(-12, 69)}));
    }

    void rightSideClustersAreMirrored()
    {
        // Two chains hang on hub 0; the one on the right is mirrored so that its root faces the hub.
        QList<LayoutNode> nodes(5, box(100, 50));
        const PairList pairs{{0, 1}, {1, 2}, {0, 3}, {3, 4}};
        const auto adjacency = adjacencyFromPairs(pairs, nodes);
        layoutAroundHubs(nodes, adjacency, pairs, {0});
        const QList<QPointF> expected{QPointF(0, 0), QPointF(-208, 0), QPointF(-364, 0), QPointF(208, 0),
                                      QPointF(364, 0)};
        QVERIFY2(layouttest::centresAre(nodes, expected), qPrintable(describe(nodes)));
    }

    void facingClustersBetweenHubsDoNotOverlap()
    {
        // Each hub has a 300-wide leaf on either side. The two leaves between the hubs start on top of
        // each other in the row of 380; the closing overlap passes push them and the hubs apart.
        QList<LayoutNode> nodes{box(140, 60), box(140, 60), box(300, 60),
                                box(300, 60), box(300, 60), box(300, 60)};
        const PairList pairs{{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}};
        const auto adjacency = adjacencyFromPairs(pairs, nodes);
        layoutAroundHubs(nodes, adjacency, pairs, {0, 1});
        QCOMPARE(layouttest::countOverlaps(nodes), 0);
        const QList<QPointF> expected{QPointF(-301.3, 0), QPointF(301.3, 0),  QPointF(-588, 0),
                                      QPointF(26.7, -51.5), QPointF(-26.7, 51.5), QPointF(588, 0)};
        QVERIFY2(layouttest::centresAre(nodes, expected), qPrintable(describe(nodes)));
    }

    void hubRowKeepsTheFixedGap_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<PairList>("pairs");
        QTest::addColumn<QList<int>>("hubs");
        QTest::addColumn<QList<double>>("hubX");
        // False where the closing passes move the hubs: the row then must not be wider than the fixed gap.
        QTest::addColumn<bool>("exact");

        QTest::newRow("degrees 3 and 2 with a shared leaf")
            << 6 << PairList{{0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 5}} << QList<int>{0, 1}
            << QList<double>{-260, 260} << true;
        QTest::newRow("chain of five between two hubs")
            << 9 << PairList{{0, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {0, 7}, {1, 8}}
            << QList<int>{0, 1} << QList<double>{-260, 260} << false;
        // Hub 1 has the largest degree and leads the row: 1, 0, 2.
        QTest::newRow("twelve boxes, three hubs")
            << 12
            << PairList{{0, 3}, {0, 4}, {0, 5}, {1, 6}, {1, 7}, {1, 8}, {2, 9}, {2, 10}, {2, 11}, {0, 1}, {1, 2}}
            << QList<int>{0, 1, 2} << QList<double>{0, -520, 520} << true;
    }

    // Where the row of 380 lays the component out without overlaps, the hubs keep it.
    void hubRowKeepsTheFixedGap()
    {
        QFETCH(int, count);
        QFETCH(PairList, pairs);
        QFETCH(QList<int>, hubs);
        QFETCH(QList<double>, hubX);
        QFETCH(bool, exact);
        QList<LayoutNode> nodes(count, box(140, 60));
        const auto adjacency = adjacencyFromPairs(pairs, nodes);
        layoutAroundHubs(nodes, adjacency, pairs, hubs);
        QCOMPARE(layouttest::countOverlaps(nodes), 0);
        if (!exact) {
            const double width = std::abs(nodes[hubs.last()].centre.x() - nodes[hubs.first()].centre.x());
            QVERIFY2(width <= std::abs(hubX.last() - hubX.first()) + 0.5, qPrintable(describe(nodes)));
            return;
        }
        for (int i = 0; i < hubs.size(); ++i)
            QVERIFY2(near(nodes[hubs[i]].centre, QPointF(hubX[i], 0)), qPrintable(describe(nodes)));
    }
};

TESSVAR_TEST(LayoutHubTest)
#include "LayoutHubTest.moc"
