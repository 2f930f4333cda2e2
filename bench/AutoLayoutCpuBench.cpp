#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/scene/LayoutScene.h"

#include <QtTest>

#include <algorithm>
#include <ctime>

// Auto layout of the generated diagrams of 300, 600 and 1,200 entities, each laid out `TESSVAR_REPEAT`
// times (5 by default) in a fresh scene, in the layout thread's CPU time: on a machine shared with other
// work the wall clock measures that work too. Prints the least and the median. For counts that no other
// work disturbs, run one row under
// `valgrind --tool=callgrind --toggle-collect='autoLayoutScene*' bench_AutoLayoutCpuBench autoLayout:"300
// entities"` with TESSVAR_REPEAT=1 and compare the instructions of two builds.
namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Spread {
    double least = 0.0;
    double median = 0.0;
};

Spread spreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.first(), values.at(values.size() / 2)};
}

} // namespace

class AutoLayoutCpuBench : public QObject {
    Q_OBJECT
private slots:
    void autoLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("300 entities") << 300;
        QTest::newRow("600 entities") << 600;
        QTest::newRow("1200 entities") << 1200;
    }

    void autoLayout()
    {
        QFETCH(int, count);
        const int repeat = std::max(1, qEnvironmentVariableIntValue("TESSVAR_REPEAT") > 0
                                           ? qEnvironmentVariableIntValue("TESSVAR_REPEAT")
                                           : 5);
        const QJsonObject diagram = autolayouttest::generatedDiagram(count);
        QList<double> cpu;
        for (int run = 0; run < repeat; ++run) {
            ERScene scene;
            // The load re-files the generated edges' long paths in the scene's index; the layout does not
            // depend on it.
            scene.setItemIndexMethod(QGraphicsScene::NoIndex);
            autolayouttest::loadQuietly(scene, diagram);
            scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
            QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
            const double start = threadCpuMs();
            autoLayoutScene(&scene);
            cpu << threadCpuMs() - start;
            QLoggingCategory::setFilterRules(QString());
        }
        const Spread c = spreadOf(cpu);
        qInfo("%4d entities, %d runs: CPU ms least %.1f median %.1f", count, repeat, c.least, c.median);
    }
};

QTEST_MAIN(AutoLayoutCpuBench)
#include "AutoLayoutCpuBench.moc"
