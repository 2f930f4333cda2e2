/*
 * Times the layout of all components of a generated graph at three sizes, then judges the result
 * outside the timed part. The graph is split into components once, and the timed body works on a
 * copy of them; hubs, overlaps and the largest component are counted on the last laid-out copy.
 * These counts are logged and not checked.
 */
#include "../tests/scene/LayoutTestGraphs.h"

#include "diagram/scene/LayoutForce.h"
#include "diagram/scene/LayoutPasses.h"

#include <QtTest>

// Component layouts of generated diagrams: about 1.5 relationships per box, a few hubs and several
// components. Run with QT_QPA_PLATFORM=offscreen; the overlap count goes to the log.
class LayoutAlgorithmsBench : public QObject {
    Q_OBJECT
private slots:
    void componentLayouts_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("100 boxes") << 100;
        QTest::newRow("300 boxes") << 300;
        QTest::newRow("600 boxes") << 600;
    }

    void componentLayouts()
    {
        QFETCH(int, count);
        const layouttest::Graph graph = layouttest::generateGraph(count);
        const QList<layouttest::Component> pristine = layouttest::splitComponents(graph);

        QList<layouttest::Component> laidOut;
        // The body may run many times and the layout changes the list in place, so each pass
        // starts again from the untouched components; the cost of copying is part of the measured
        // time.
        QBENCHMARK
        {
            laidOut = pristine;
            layouttest::layoutAll(laidOut);
        }

        int withHubs = 0;
        int overlaps = 0;
        for (const layouttest::Component& component : laidOut) {
            if (!selectHubs(component.nodes).isEmpty())
                ++withHubs;
            overlaps += layouttest::countOverlaps(component.nodes);
        }
        qInfo("%d boxes, %d relationships, %d components (%d hub-centred, largest %d boxes): "
              "%d overlapping pairs of boxes",
              count, int(graph.pairs.size()), int(laidOut.size()), withHubs, largestComponent(laidOut),
              overlaps);
    }

private:
    // Gives 0 for an empty list; components of 60, 30 and 10 boxes give 60.
    static int largestComponent(const QList<layouttest::Component>& components)
    {
        int largest = 0;
        for (const layouttest::Component& component : components)
            largest = std::max(largest, int(component.nodes.size()));
        return largest;
    }
};

QTEST_MAIN(LayoutAlgorithmsBench)
#include "LayoutAlgorithmsBench.moc"
