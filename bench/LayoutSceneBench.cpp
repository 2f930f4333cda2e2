#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/scene/LayoutScene.h"

#include <QtTest>

// Automatic layout of whole generated diagrams on a real scene: about 1.5 relationships per entity, a
// few hubs, several components. Reports the three phases separately with the counts of overlapping
// boxes and of routes that cross an entity. Run with QT_QPA_PLATFORM=offscreen.
class LayoutSceneBench : public QObject {
    Q_OBJECT
private slots:
    void autoLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("100 entities") << 100;
        QTest::newRow("300 entities") << 300;
        QTest::newRow("600 entities") << 600;
    }

    void autoLayout()
    {
        QFETCH(int, count);
        ERScene scene;
        autolayouttest::loadQuietly(scene, autolayouttest::generatedDiagram(count));
        const int edgeCount = int(autolayouttest::edgesOf(scene).size());

        AutoLayoutTimings times;
        QBENCHMARK_ONCE
        {
            autoLayoutScene(&scene, &times);
        }

        // The avoidable count tries the re-routing again, so it comes last.
        const int overlaps = autolayouttest::overlappingBoxes(scene);
        const int crossings = autolayouttest::crossingRoutes(scene);
        const int avoidable = autolayouttest::avoidableCrossings(scene);
        qInfo("%d entities, %d edges: component layouts %.1f ms, tidy-up %.1f ms, flush %.1f ms; "
              "%d overlapping boxes, %d routes crossing an entity (%d avoidable)",
              count, edgeCount, times.componentNs / 1e6, times.tidyNs / 1e6, times.flushNs / 1e6, overlaps,
              crossings, avoidable);
    }
};

QTEST_MAIN(LayoutSceneBench)
#include "LayoutSceneBench.moc"
