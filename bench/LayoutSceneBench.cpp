#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/scene/LayoutScene.h"

#include <QElapsedTimer>
#include <QMap>
#include <QtTest>

// Automatic layout of whole generated diagrams on a real scene: about 1.5 relationships per entity, a
// few hubs, several components. Reports the three phases separately with the counts of overlapping
// boxes and of routes that cross an entity, and at the end how the time grows with the size (ratios
// measured side by side in one run, so a busy machine affects both sides alike). Run with
// QT_QPA_PLATFORM=offscreen.
class LayoutSceneBench : public QObject {
    Q_OBJECT
private slots:
    void autoLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("100 entities") << 100;
        QTest::newRow("300 entities") << 300;
        QTest::newRow("600 entities") << 600;
        QTest::newRow("1200 entities") << 1200;
    }

    void autoLayout()
    {
        QFETCH(int, count);
        ERScene scene;
        autolayouttest::loadQuietly(scene, autolayouttest::generatedDiagram(count));
        const int edgeCount = int(autolayouttest::edgesOf(scene).size());

        AutoLayoutTimings times;
        QElapsedTimer clock;
        QBENCHMARK_ONCE
        {
            clock.start();
            autoLayoutScene(&scene, &times);
            m_ms.insert(count, clock.nsecsElapsed() / 1e6);
        }

        // The avoidable count tries the re-routing again, so it comes last.
        const int overlaps = autolayouttest::overlappingBoxes(scene);
        const int crossings = autolayouttest::crossingRoutes(scene);
        const int avoidable = autolayouttest::avoidableCrossings(scene);
        qInfo("%d entities, %d edges: %.1f ms in all; component layouts %.1f ms, tidy-up %.1f ms, flush %.1f ms; "
              "%d overlapping boxes, %d routes crossing an entity (%d avoidable)",
              count, edgeCount, m_ms.value(count), times.componentNs / 1e6, times.tidyNs / 1e6, times.flushNs / 1e6,
              overlaps, crossings, avoidable);
    }

    void cleanupTestCase()
    {
        if (m_ms.value(300) > 0 && m_ms.value(600) > 0 && m_ms.value(1200) > 0) {
            qInfo("growth: 600 / 300 = %.2f, 1200 / 600 = %.2f (target <= 2.8 each)", m_ms.value(600) / m_ms.value(300),
                  m_ms.value(1200) / m_ms.value(600));
        }
    }

private:
    QMap<int, double> m_ms;
};

QTEST_MAIN(LayoutSceneBench)
#include "LayoutSceneBench.moc"
