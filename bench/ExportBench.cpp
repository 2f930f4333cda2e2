/*
 * Each test loads its own copy of the generated diagram; the temporary folder, resources and font
 * come from initTestCase. The export test lays out the scene, logs the layout phases, then times
 * the one exporter its data row selects. The command test works through a shown main window
 * instead: it triggers the action and keeps events running until the spinner is inactive, while a
 * timer records the gaps between its ticks.
 */
#include "../tests/scene/AutoLayoutTestScenes.h"

#include "app/BusySpinnerWidget.h"
#include "app/MainWindow.h"
#include "app/SceneExport.h"
#include "diagram/scene/LayoutScene.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QtTest>

// SVG and PDF export of a laid-out, generated 300-entity diagram (time and file size), and the Auto
// layout command on the same diagram: the longest gap in event processing that a short repeating
// timer sees while the overlay is up. Run with QT_QPA_PLATFORM=offscreen.
class ExportBench : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QVERIFY(m_dir.isValid());
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/resources/fonts/JetBrainsMono-Regular.ttf"));
    }

    void exportFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("SVG") << "svg";
        QTest::newRow("PDF") << "pdf";
    }

    void exportFormats()
    {
        QFETCH(QString, format);
        ERScene scene;
        // Loading and layout come before the clock starts, so the reported time holds the export
        // alone.
        autolayouttest::loadQuietly(scene, autolayouttest::generatedDiagram(300));
        AutoLayoutTimings times;
        autoLayoutScene(&scene, &times);
        qInfo("layout phases: components %.1f ms, tidy-up %.1f ms, flush %.1f ms", times.componentNs / 1e6,
              times.tidyNs / 1e6, times.flushNs / 1e6);
        const QString path = m_dir.filePath(QStringLiteral("bench.") + format);
        bool ok = false;
        QElapsedTimer clock;
        qint64 ns = 0;
        // The body runs once per row; the clock inside it supplies the figure for the log line.
        QBENCHMARK_ONCE
        {
            clock.start();
            ok = format == QLatin1String("svg") ? exportSceneToSvg(&scene, path) : exportSceneToPdf(&scene, path);
            ns = clock.nsecsElapsed();
        }
        QVERIFY(ok);
        qInfo("300 entities to %s: %.1f ms, %.1f KiB", qPrintable(format.toUpper()), ns / 1e6,
              QFileInfo(path).size() / 1024.0);
    }

    void autoLayoutCommandGaps()
    {
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction* action = window.findChild<QAction*>(QStringLiteral("actionAuto_layout"));
        QVERIFY(action);
        // Loading goes through the command's own scene; the project commands are not needed here.
        autolayouttest::loadQuietly(*window.scene(), autolayouttest::generatedDiagram(300));

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        int ticks = 0;
        QTimer probe;
        // The interval sets the resolution: gaps of about 2 ms mean that events were hardly held
        // up.
        probe.setInterval(2);
        connect(&probe, &QTimer::timeout, this, [&] {
            const qint64 now = clock.nsecsElapsed();
            // A gap counts when its closing tick finds the overlay up: ticks at 10 and 45 ms give
            // 35 ms.
            if (window.spinner()->isActive()) {
                longest = std::max(longest, now - last);
                ++ticks;
            }
            // Moved on with the overlay down too, so that its first tick is measured from the tick
            // just before it.
            last = now;
        });
        clock.start();
        probe.start();
        QElapsedTimer total;
        total.start();
        action->trigger();
        // Waiting here runs the event loop, without which the probe could not tick; the test fails
        // after 120 seconds.
        QVERIFY(QTest::qWaitFor([&] { return !window.spinner()->isActive(); }, 120000));
        const qint64 totalNs = total.nsecsElapsed();
        probe.stop();
        qInfo("Auto layout command, 300 entities: %.1f ms in all, longest gap in event processing %.1f ms "
              "(%d ticks while the overlay was up)",
              totalNs / 1e6, longest / 1e6, ticks);
    }
};

QTEST_MAIN(ExportBench)
#include "ExportBench.moc"
