#include "TestRegistry.h"

#include "LayoutTestGraphs.h"
#include "diagram/scene/LayoutLayered.h"

#include <QtTest>

using layouttest::box;
using layouttest::describe;
using layouttest::near;
using layouttest::PairList;

class LayoutLayeredTest : public QObject {
    Q_OBJECT
private slots:
    void golden_data()
    {
        QTest::addColumn<QList<LayoutNode>>("nodes");
        QTest::addColumn<PairList>("pairs");
        QTest::addColumn<QList<int>>("sources");
        QTest::addColumn<QList<QPointF>>("expected");

        const QList<LayoutNode> three(3, box(100, 50, QPointF(7, 7)));
        const PairList path{{0, 1}, {1, 2}};

        // Columns 56 apart between the widest boxes of neighbouring columns, going left.
        QTest::newRow("chain from its first box")
            << QList<LayoutNode>{box(100, 50), box(200, 50), box(60, 50)} << path << QList<int>{0}
            << QList<QPointF>{QPointF(0, 0), QPointF(-206, 0), QPointF(-392, 0)};
        // Both ends share the second column; the vertical compaction then lines the tops up.
        QTest::newRow("chain from its middle box")
            << three << path << QList<int>{1}
            << QList<QPointF>{QPointF(-156, -46), QPointF(0, -46), QPointF(-156, 46)};
        // Without sources: one column, largest degree first, centred on y = 0.
        QTest::newRow("no sources") << three << path << QList<int>{}
                                    << QList<QPointF>{QPointF(0, 0), QPointF(0, -92), QPointF(0, 92)};
        // No valid source: all boxes are unreached and form the first placed column, in index order.
        QTest::newRow("source outside the list")
            << three << path << QList<int>{3}
            << QList<QPointF>{QPointF(0, -92), QPointF(0, 0), QPointF(0, 92)};
        // Sources 0 and 1 sit at y -50 and +50; node 3 hangs on 0 and so comes first in its column.
        QTest::newRow("barycentre order")
            << QList<LayoutNode>(4, box(100, 58)) << PairList{{1, 2}, {0, 3}} << QList<int>{0, 1}
            << QList<QPointF>{QPointF(0, -50), QPointF(0, 50), QPointF(-156, 50), QPointF(-156, -50)};
        QTest::newRow("single box") << QList<LayoutNode>{box(100, 50, QPointF(30, 40))} << PairList{}
                                    << QList<int>{0} << QList<QPointF>{QPointF(0, 0)};
    }

    void golden()
    {
        QFETCH(QList<LayoutNode>, nodes);
        QFETCH(PairList, pairs);
        QFETCH(QList<int>, sources);
        QFETCH(QList<QPointF>, expected);
        layoutLayered(nodes, pairs, sources);
        QVERIFY2(layouttest::centresAre(nodes, expected), qPrintable(describe(nodes)));
    }

    void diamondPutsTheSinkInOneLayer()
    {
        // s-a, s-b, a-t, b-t: t is reached twice but lands in the third column once.
        QList<LayoutNode> nodes(4, box(100, 50));
        layoutLayered(nodes, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {0});
        QCOMPARE(nodes[0].centre.x(), 0.0);
        QCOMPARE(nodes[1].centre.x(), -156.0);
        QCOMPARE(nodes[2].centre.x(), -156.0);
        QCOMPARE(nodes[3].centre.x(), -312.0);
        QVERIFY(nodes[1].centre.y() < nodes[2].centre.y());
        QCOMPARE(layouttest::countOverlaps(nodes), 0);
        QCOMPARE(nodes[3].degree, 2);
    }

    void emptyListIsLeftAlone()
    {
        QList<LayoutNode> nodes;
        layoutLayered(nodes, {{0, 1}}, {0});
        QVERIFY(nodes.isEmpty());
    }

    void unreachedBoxesFormTheLastColumn()
    {
        // 2 has no path from the source: it forms a column beyond the reached ones.
        QList<LayoutNode> nodes(3, box(100, 50));
        layoutLayered(nodes, {{0, 1}}, {0});
        QCOMPARE(nodes[0].centre.x(), 0.0);
        QCOMPARE(nodes[1].centre.x(), -156.0);
        QCOMPARE(nodes[2].centre.x(), -312.0);
    }
};

TESSVAR_TEST(LayoutLayeredTest)
#include "LayoutLayeredTest.moc"
