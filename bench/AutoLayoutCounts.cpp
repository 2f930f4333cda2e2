#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/scene/LayoutScene.h"

#include <QtTest>

#include <algorithm>
#include <ctime>

#ifdef Q_OS_LINUX
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Auto layout of the generated diagrams of 300, 600 and 1,200 entities, each laid out `TESSVAR_REPEAT`
// times (5 by default) in a fresh scene, measured in the layout thread's CPU time and, where the kernel
// lets a process count its own events, in the instructions and cycles it ran: on a machine shared with
// other work the wall clock measures that work too, and the instructions hardly vary from run to run, so
// two builds compare on a busy machine. Prints the least and the median of each.
namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A counter of this thread's user-space events; reads 0 where the kernel refuses one.
class EventCounter {
public:
    explicit EventCounter(unsigned long long config)
    {
#ifdef Q_OS_LINUX
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof(attr);
        attr.config = config;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        m_fd = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
#else
        Q_UNUSED(config);
#endif
    }
    ~EventCounter()
    {
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            close(m_fd);
#endif
    }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    void start()
    {
#ifdef Q_OS_LINUX
        if (m_fd >= 0) {
            ioctl(m_fd, PERF_EVENT_IOC_RESET, 0);
            ioctl(m_fd, PERF_EVENT_IOC_ENABLE, 0);
        }
#endif
    }
    double stop()
    {
        long long value = 0;
#ifdef Q_OS_LINUX
        if (m_fd >= 0) {
            ioctl(m_fd, PERF_EVENT_IOC_DISABLE, 0);
            if (read(m_fd, &value, sizeof(value)) != sizeof(value))
                value = 0;
        }
#endif
        return double(value);
    }

private:
    int m_fd = -1;
};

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

class AutoLayoutCounts : public QObject {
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
        EventCounter instructions(PERF_COUNT_HW_INSTRUCTIONS);
        EventCounter cycles(PERF_COUNT_HW_CPU_CYCLES);
        QList<double> cpu;
        QList<double> instructionCounts;
        QList<double> cycleCounts;
        for (int run = 0; run < repeat; ++run) {
            ERScene scene;
            // The load re-files the generated edges' long paths in the scene's index; the layout does not
            // depend on it.
            scene.setItemIndexMethod(QGraphicsScene::NoIndex);
            autolayouttest::loadQuietly(scene, diagram);
            scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
            QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
            const double start = threadCpuMs();
            instructions.start();
            cycles.start();
            autoLayoutScene(&scene);
            cycleCounts << cycles.stop() / 1e6;
            instructionCounts << instructions.stop() / 1e6;
            cpu << threadCpuMs() - start;
            QLoggingCategory::setFilterRules(QString());
        }
        const Spread c = spreadOf(cpu);
        const Spread i = spreadOf(instructionCounts);
        const Spread y = spreadOf(cycleCounts);
        qInfo(
            "%4d entities, %d runs: CPU ms least %.1f median %.1f; instructions (millions) least %.1f median "
            "%.1f; cycles (millions) least %.1f median %.1f",
            count, repeat, c.least, c.median, i.least, i.median, y.least, y.median);
    }
};

QTEST_MAIN(AutoLayoutCounts)
#include "AutoLayoutCounts.moc"
