#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/scene/LayoutScene.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <ctime>

// Auto layout of the generated diagrams of 300, 600 and 1,200 entities, each laid out `TESSVAR_REPEAT`
// times (5 by default) in a fresh scene, in the layout thread's CPU time: on a machine shared with other
// work the wall clock measures that work too. Prints the least and the median. With
// TESSVAR_REFERENCE_BENCH naming this benchmark built from another commit, each run is one child process
// of this build and one of that build, alternating, and the ratio of the least runs is printed against
// the goal (this build within 1.1 x of the reference). For counts that no other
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

// How much slower than the reference build the layout may be.
constexpr double kMostAgainstReference = 1.1;

// One layout of `count` entities by the benchmark `program` in a child process: the least CPU ms it
// prints, or -1.
double childLayoutMs(const QString& program, int count)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TESSVAR_REFERENCE_BENCH"));
    env.insert(QStringLiteral("TESSVAR_REPEAT"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(program, {QStringLiteral("autoLayout:%1 entities").arg(count)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1.0;
    static const QRegularExpression least(QStringLiteral("CPU ms least ([0-9.]+)"));
    const QRegularExpressionMatch match = least.match(QString::fromLocal8Bit(child.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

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
        const QString reference = qEnvironmentVariable("TESSVAR_REFERENCE_BENCH");
        if (!reference.isEmpty()) {
            QList<double> own;
            QList<double> theirs;
            for (int run = 0; run < repeat; ++run) {
                own << childLayoutMs(QCoreApplication::applicationFilePath(), count);
                theirs << childLayoutMs(reference, count);
            }
            QVERIFY2(!own.contains(-1.0) && !theirs.contains(-1.0), "a child layout failed");
            const Spread o = spreadOf(own);
            const Spread t = spreadOf(theirs);
            const double ratio = o.least / t.least;
            qInfo("%4d entities, %d runs each in child processes: CPU ms least %.1f (median %.1f), reference "
                  "least %.1f (median %.1f); ratio %.2f (goal <= %.1f: %s)",
                  count, repeat, o.least, o.median, t.least, t.median, ratio, kMostAgainstReference,
                  ratio <= kMostAgainstReference ? "held" : "MISSED");
            return;
        }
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
