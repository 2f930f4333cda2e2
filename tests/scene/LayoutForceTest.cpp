/*
 * Checks the choice of hubs and the placement of boxes on bare node lists, without a scene.
 * selectHubs() is tested on degrees set by hand; layoutComponent() gets a list of nodes and pairs
 * of indexes into it, and writes centres and degrees back into the same list. The tests then look
 * at those centres: exact places for one or two boxes, no overlaps for small, generated and large
 * components, and identical positions when the same graph is laid out twice.
 */
#include "TestRegistry.h"

#include "LayoutTestGraphs.h"
#include "diagram/scene/LayoutForce.h"

#include <QHashSeed>
#include <QtTest>

#include <cmath>

using layouttest::box;
using layouttest::PairList;

namespace {

// A node's index is its place in `degrees`, and the expected hub lists refer to these indexes. All
// boxes have the same size, so only the degree can tell them apart.
QList<LayoutNode> nodesWithDegrees(const QList<int>& degrees)
{
    QList<LayoutNode> nodes;
    for (int degree : degrees) {
        nodes.append(box(140, 60));
        nodes.last().degree = degree;
    }
    return nodes;
}

// The parentheses matter: they give `count` copies of 1, while braces would make a list of the two
// numbers.
QList<int> ones(int count)
{
    return QList<int>(count, 1);
}

} // namespace

class LayoutForceTest : public QObject {
    Q_OBJECT
private slots:
    // The threshold is 0.55 times the largest degree, rounded up, but at least 4. The row with
    // degree 100 guards the rounding: in doubles 0.55 * 100 comes out slightly above 55, and a
    // bare ceil would give 56 and lose the node of degree 55.
    void hubSelection_data()
    {
        QTest::addColumn<QList<int>>("degrees");
        QTest::addColumn<QList<int>>("hubs");

        QTest::newRow("star of five has no hubs") << (QList<int>{4} + ones(4)) << QList<int>{};
        QTest::newRow("star of six has its centre") << (QList<int>{5} + ones(5)) << QList<int>{0};
        QTest::newRow("ring of six has none") << QList<int>(6, 2) << QList<int>{};
        // Seven nodes keep only the strongest hub.
        QTest::newRow("seven nodes, two hubs") << (QList<int>{4, 5} + ones(5)) << QList<int>{1};
        // Between equal degrees the lower index wins.
        QTest::newRow("seven nodes, two equal hubs") << (QList<int>{1, 4, 4} + ones(4)) << QList<int>{1};
        // Twelve nodes with four at or above the threshold 4: the three of largest degree remain.
        QTest::newRow("twelve nodes cap at three")
            << (QList<int>{5, 6, 6, 4} + ones(8)) << QList<int>{1, 2, 0};
        // Degrees 5, 6 and 4 reach the threshold and fit the cap of three, so nothing is sorted:
        // index 0 stays ahead of index 2 despite its smaller degree. Only a cut to the cap puts
        // the strongest first.
        QTest::newRow("within the cap keeps index order")
            << (QList<int>{5, 1, 6, 4} + ones(8)) << QList<int>{0, 2, 3};
        // Largest degree 10: threshold ceil(5.5) = 6.
        QTest::newRow("threshold follows the largest degree")
            << (QList<int>{10, 6, 5} + ones(17)) << QList<int>{0, 1};
        // Largest degree 100: threshold exactly 55.
        QTest::newRow("threshold on a whole product")
            << (QList<int>{100, 55, 54} + ones(98)) << QList<int>{0, 1};
    }

    void hubSelection()
    {
        QFETCH(QList<int>, degrees);
        QFETCH(QList<int>, hubs);
        QCOMPARE(selectHubs(nodesWithDegrees(degrees)), hubs);
    }

    // An empty list must pass through untouched, and a lone box goes to the origin wherever it
    // started.
    void singleAndEmptyComponents()
    {
        QList<LayoutNode> none;
        layoutComponent(none, {});
        QVERIFY(none.isEmpty());
        QList<LayoutNode> one{box(140, 60, QPointF(300, 400))};
        layoutComponent(one, {});
        QCOMPARE(one[0].centre, QPointF(0, 0));
    }

    // Both boxes start on the same point, so there is no direction between them to push along; the
    // layout still has to part them, and sideways.
    void twoBoxesSettleOnOneRow()
    {
        QList<LayoutNode> nodes{box(140, 60, QPointF(5, 5)), box(140, 60, QPointF(5, 5))};
        layoutComponent(nodes, {{0, 1}});
        // Rest length of one hop: L + 0.38 * (sum of the diagonals).
        const double diagonal = std::hypot(140.0, 60.0);
        // With a diagonal of about 152.3 the hop is 72 + 42.6 = 114.6, below the limit of 130, and
        // the rest length is about 230.4. The test allows 2 percent, roughly 4.6 either way.
        const double hop = std::min(130.0, 72.0 + 0.28 * diagonal);
        const double rest = hop + 0.38 * 2 * diagonal;
        QCOMPARE(nodes[0].centre.y(), nodes[1].centre.y());
        const double distance = qAbs(nodes[1].centre.x() - nodes[0].centre.x());
        QVERIFY2(qAbs(distance - rest) < 0.02 * rest, qPrintable(QString::number(distance)));
        QCOMPARE(nodes[0].degree, 1);
    }

    void smallComponentsAvoidEachOther_data()
    {
        QTest::addColumn<PairList>("pairs");
        QTest::newRow("path of five") << PairList{{0, 1}, {1, 2}, {2, 3}, {3, 4}};
        QTest::newRow("star of five") << PairList{{0, 1}, {0, 2}, {0, 3}, {0, 4}};
        QTest::newRow("ring of six") << PairList{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}};
        QTest::newRow("repeated pairs") << PairList{{0, 1}, {1, 0}, {0, 1}, {1, 2}};
    }

    // The number of nodes is the highest index in the pairs plus one, so a row cannot contain a
    // node without a pair. Sizes vary with the index: node 4 is 200 by 78.
    void smallComponentsAvoidEachOther()
    {
        QFETCH(PairList, pairs);
        int count = 0;
        for (const auto& pair : pairs)
            count = std::max({count, pair.first + 1, pair.second + 1});
        QList<LayoutNode> nodes;
        for (int i = 0; i < count; ++i)
            nodes.append(box(120 + 20 * i, 60 + 18 * (i % 3)));
        layoutComponent(nodes, pairs);
        QCOMPARE(layouttest::countOverlaps(nodes), 0);
        // Every box sits near the origin, none has run away.
        for (const LayoutNode& node : nodes)
            QVERIFY(std::abs(node.centre.x()) < 2000 && std::abs(node.centre.y()) < 2000);
    }

    void generatedDiagramsHaveNoOverlaps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<uint>("seed");
        QTest::newRow("100") << 100 << 7u;
        for (uint seed = 1; seed <= 5; ++seed) {
            QTest::addRow("300, seed %u", seed) << 300 << seed;
            QTest::addRow("600, seed %u", seed) << 600 << seed;
        }
    }

    // Overlaps are counted inside each component only, not between components.
    void generatedDiagramsHaveNoOverlaps()
    {
        QFETCH(int, count);
        QFETCH(uint, seed);
        QList<layouttest::Component> components =
            layouttest::splitComponents(layouttest::generateGraph(count, seed));
        QVERIFY(components.size() > 4);
        layouttest::layoutAll(components);
        for (const auto& component : components)
            QCOMPARE(layouttest::countOverlaps(component.nodes), 0);
    }

    // No node here has more than three neighbours: two in the chain and the ring, a parent and two
    // children in the tree, where node 5 hangs under node 2.
    void largeComponentsWithoutHubsHaveNoOverlaps_data()
    {
        QTest::addColumn<PairList>("pairs");
        PairList chain;
        PairList tree;
        PairList ring;
        for (int i = 1; i < 300; ++i) {
            chain.append(qMakePair(i - 1, i));
            tree.append(qMakePair((i - 1) / 2, i));
        }
        ring = chain;
        ring.append(qMakePair(299, 0));
        QTest::newRow("chain of 300") << chain;
        QTest::newRow("binary tree of 300") << tree;
        QTest::newRow("ring of 300") << ring;
    }

    void largeComponentsWithoutHubsHaveNoOverlaps()
    {
        QFETCH(PairList, pairs);
        layouttest::Lcg rng(3);
        QList<LayoutNode> nodes;
        for (int i = 0; i < 300; ++i)
            nodes.append(box(120 + rng.below(141), 60 + 18 * rng.below(9)));
        layoutComponent(nodes, pairs);
        // The hubs are asked for after the layout because layoutComponent() fills in the degrees
        // that selectHubs() reads.
        QVERIFY(selectHubs(nodes).isEmpty());
        QCOMPARE(layouttest::countOverlaps(nodes), 0);
    }

    void sameDiagramGivesSamePositions()
    {
        // Under two hash seeds: no order of a hash may leak into the positions.
        const layouttest::Graph graph = layouttest::generateGraph(300);
        // Both copies are split before the seed is touched, so they start out equal and only the
        // layout itself runs under different seeds.
        QList<layouttest::Component> first = layouttest::splitComponents(graph);
        QList<layouttest::Component> second = layouttest::splitComponents(graph);
        QHashSeed::setDeterministicGlobalSeed();
        layouttest::layoutAll(first);
        QHashSeed::resetRandomGlobalSeed();
        // Zero is the deterministic seed of the first run. If it were still in force, both layouts
        // would share one seed and the comparison would prove nothing.
        QVERIFY(size_t(QHashSeed::globalSeed()) != 0);
        layouttest::layoutAll(second);
        QCOMPARE(first.size(), second.size());
        for (int c = 0; c < first.size(); ++c) {
            for (int i = 0; i < first[c].nodes.size(); ++i) {
                // Bit for bit: no tolerance.
                QVERIFY(first[c].nodes[i].centre.x() == second[c].nodes[i].centre.x());
                // QCOMPARE would accept doubles that are merely close, hence the plain ==.
                QVERIFY(first[c].nodes[i].centre.y() == second[c].nodes[i].centre.y());
            }
        }
    }
};

TESSVAR_TEST(LayoutForceTest)
#include "LayoutForceTest.moc"
