#include "ExplorerBenchProject.h"

#include "../tests/scene/AutoLayoutTestScenes.h"

#include "app/BusySpinnerWidget.h"
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/items/EntityItem.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "ui/FileDialogSeam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "ui_MainWindow.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

// Counts the paint events of the view's viewport: each one repaints the whole visible scene.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// `Entities` tables on a grid 25 wide with two to four rows each and `Edges` relationships between
// nearby and distant tables (every table at least one), written by the scene itself with every route.
QJsonObject generatedDiagram(int Entities = 500, int Edges = 800)
{
    ERScene scene;
    scene.setDialect(QStringLiteral("PostgreSQL"));
    QList<EntityItem*> tables;
    for (int i = 0; i < Entities; ++i) {
        auto* entity = new EntityItem(QStringLiteral("table_%1").arg(i + 1), QSizeF(150, 70));
        entity->setId(QStringLiteral("t%1").arg(i));
        entity->setPos((i % 25) * 300.0, (i / 25) * 220.0);
        scene.addItem(entity);
        entity->addAttribute(QStringLiteral("id"), QStringLiteral("BIGINT"), true, false, false, false);
        for (int r = 0; r < i % 3 + 1; ++r)
            entity->addAttribute(QStringLiteral("col_%1").arg(r), QStringLiteral("TEXT"), false, false, false,
                                 false);
        tables.append(entity);
    }
    for (int e = 0; e < Edges; ++e) {
        const int from = e % Entities;
        const int step = e < Entities ? 1 : (e % 2 == 0 ? 25 : 37);
        const int to = (from + step) % Entities;
        EdgeItem* edge = scene.createEdge(tables.at(from), tables.at(to), true);
        edge->setStartCard(e % 4);
    }
    return scene.toJson();
}

// Bytes of heap in use.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// One hub table in the middle of a grid of `related` tables, each related to the hub, without routes
// (what an importer produces).
QJsonObject hubDiagram(int related)
{
    const int columns = int(std::ceil(std::sqrt(double(related + 1))));
    const int hubCell = (columns / 2) * columns + columns / 2;
    QJsonArray entities;
    QJsonArray edges;
    auto rows = [](int count) {
        QJsonArray attributes;
        for (int r = 0; r < count; ++r) {
            attributes.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("col_%1").arg(r)},
                                          {QStringLiteral("type"), QStringLiteral("INTEGER")},
                                          {QStringLiteral("isPrimaryKey"), r == 0}});
        }
        return attributes;
    };
    int made = 0;
    for (int cell = 0; cell <= related; ++cell) {
        const bool hub = cell == hubCell;
        const QString id = hub ? QStringLiteral("hub") : QStringLiteral("r%1").arg(made++);
        entities.append(QJsonObject{{QStringLiteral("id"), id},
                                    {QStringLiteral("title"), id},
                                    {QStringLiteral("x"), (cell % columns) * 300.0},
                                    {QStringLiteral("y"), (cell / columns) * 220.0},
                                    {QStringLiteral("attributes"), rows(hub ? 4 : 2)}});
        if (!hub) {
            edges.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e_") + id},
                                     {QStringLiteral("from"), QStringLiteral("hub")},
                                     {QStringLiteral("to"), id}});
        }
    }
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

// The same numbers of plain Qt items from the same parsed document: a rectangle and simple texts for the
// title and every row of each entity, a three-segment path for each edge.
void buildBareScene(QGraphicsScene& scene, const QJsonObject& doc)
{
    QHash<QString, QRectF> boxes;
    const QJsonArray entities = doc.value(QStringLiteral("entities")).toArray();
    for (const QJsonValue& value : entities) {
        const QJsonObject object = value.toObject();
        const QJsonArray rows = object.value(QStringLiteral("attributes")).toArray();
        const QRectF box(object.value(QStringLiteral("x")).toDouble(), object.value(QStringLiteral("y")).toDouble(),
                         150, 45 + 18 * rows.size());
        auto* rect = new QGraphicsRectItem(QRectF(QPointF(), box.size()));
        rect->setPos(box.topLeft());
        auto* title = new QGraphicsSimpleTextItem(object.value(QStringLiteral("title")).toString(), rect);
        title->setPos(10, 5);
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonObject row = rows.at(r).toObject();
            auto* name = new QGraphicsSimpleTextItem(row.value(QStringLiteral("name")).toString(), rect);
            name->setPos(10, 33 + 18 * r);
            auto* type = new QGraphicsSimpleTextItem(row.value(QStringLiteral("type")).toString(), rect);
            type->setPos(90, 33 + 18 * r);
        }
        scene.addItem(rect);
        boxes.insert(object.value(QStringLiteral("id")).toString(), box);
    }
    const QJsonArray edges = doc.value(QStringLiteral("edges")).toArray();
    for (const QJsonValue& value : edges) {
        const QJsonObject object = value.toObject();
        const QPointF a = boxes.value(object.value(QStringLiteral("from")).toString()).center();
        const QPointF b = boxes.value(object.value(QStringLiteral("to")).toString()).center();
        QPainterPath path(a);
        const double mx = (a.x() + b.x()) / 2;
        path.lineTo(mx, a.y());
        path.lineTo(mx, b.y());
        path.lineTo(b);
        scene.addItem(new QGraphicsPathItem(path));
    }
}

// A view like the editor's: 1280 x 800, shown, zoomed out to 0.3.
void prepareView(QGraphicsView& view)
{
    view.resize(1280, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.scale(0.3, 0.3);
    QCoreApplication::processEvents();
}

qint64 timeLoad(const QJsonObject& doc, int* paints = nullptr, int* edges = nullptr)
{
    ERScene scene;
    ERView view(&scene);
    view.resize(1280, 800);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return -1;
    view.setZoom(0.3);
    QCoreApplication::processEvents();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    scene.loadFromJson(doc);
    const qint64 ns = clock.nsecsElapsed();
    view.viewport()->removeEventFilter(&counter);
    if (paints)
        *paints = counter.paints;
    if (edges)
        *edges = scene.edgeCount();
    return ns;
}

qint64 timeBare(const QJsonObject& doc)
{
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    prepareView(view);
    QElapsedTimer clock;
    clock.start();
    buildBareScene(scene, doc);
    return clock.nsecsElapsed();
}

// One table of `rows` rows and as many hidden column ids, read into a fresh entity.
qint64 timeWideTable(int rows)
{
    QJsonArray attributes;
    QJsonArray hidden;
    for (int r = 0; r < rows; ++r) {
        attributes.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("column_%1").arg(r)},
                                      {QStringLiteral("type"), r % 2 ? QStringLiteral("TEXT") : QStringLiteral("BIGINT")},
                                      {QStringLiteral("isPrimaryKey"), r == 0},
                                      {QStringLiteral("columnId"), QStringLiteral("c%1").arg(r)}});
        hidden.append(QStringLiteral("h%1").arg(r));
    }
    const QJsonObject object{{QStringLiteral("id"), QStringLiteral("wide")},
                             {QStringLiteral("title"), QStringLiteral("wide")},
                             {QStringLiteral("attributes"), attributes},
                             {QStringLiteral("hiddenColumns"), hidden}};
    ERScene scene;
    QElapsedTimer clock;
    clock.start();
    auto* entity = new EntityItem(QStringLiteral("wide"), QSizeF(150, 70));
    scene.addItem(entity);
    entity->fromJson(object);
    return entity->attributeCount() == rows ? clock.nsecsElapsed() : -1;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QJsonObject readDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The heap that a loaded diagram (or the bare scene of the same document) holds, with its view: in a
// fresh process, so that nothing loaded before is counted or reused.
qint64 heapOfScene(const QJsonObject& doc, bool bare)
{
    const qint64 before = heapInUse();
    auto scene = bare ? std::make_unique<QGraphicsScene>() : std::make_unique<ERScene>();
    QGraphicsView view(scene.get());
    prepareView(view);
    if (bare)
        buildBareScene(*scene, doc);
    else
        static_cast<ERScene*>(scene.get())->loadFromJson(doc);
    QCoreApplication::processEvents();
    return heapInUse() - before;
}

// File > Open of the project at `path` in a shown main window, until the view's first paint after the
// overlay is down, in ns.
qint64 timeOpen(const QString& path)
{
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return -1;
    QCoreApplication::processEvents();
    setFileDialogAnswerForTesting([path](const FileDialogRequest&) { return path; });
    PaintCounter counter;
    QWidget* viewport = window.form()->view->viewport();
    QElapsedTimer clock;
    clock.start();
    window.files()->loadDiagram();
    while (window.spinner()->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    viewport->installEventFilter(&counter);
    while (counter.paints == 0 && clock.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 ns = clock.nsecsElapsed();
    viewport->removeEventFilter(&counter);
    setFileDialogAnswerForTesting(nullptr);
    return window.scene()->items().isEmpty() ? -1 : ns;
}

// Reading and parsing the same file, in ns.
qint64 timeParse(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    const QJsonObject doc = readDocument(path);
    return doc.isEmpty() ? -1 : clock.nsecsElapsed();
}

// A dense grid of 50 x 50 tables, 170 apart across and 120 down, of one to six rows (the taller ones
// reach into the row below), with 2,500 relationships between random tables and no routes.
QJsonObject denseGrid()
{
    QRandomGenerator random(52);
    const int side = 50;
    const int count = side * side;
    QJsonArray entities;
    for (int i = 0; i < count; ++i) {
        QJsonArray rows;
        for (int r = 0; r < 1 + (i * 7) % 6; ++r) {
            rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("c%1").arg(r)},
                                    {QStringLiteral("type"), QStringLiteral("INTEGER")},
                                    {QStringLiteral("isPrimaryKey"), r == 0}});
        }
        entities.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("t%1").arg(i)},
                                    {QStringLiteral("title"), QStringLiteral("t%1").arg(i)},
                                    {QStringLiteral("x"), (i % side) * 170.0},
                                    {QStringLiteral("y"), (i / side) * 120.0},
                                    {QStringLiteral("attributes"), rows}});
    }
    QJsonArray edges;
    for (int k = 0; k < count; ++k) {
        const int a = int(random.bounded(count));
        const int b = (a + 1 + int(random.bounded(count - 1))) % count;
        edges.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("r%1").arg(k)},
                                 {QStringLiteral("from"), QStringLiteral("t%1").arg(a)},
                                 {QStringLiteral("to"), QStringLiteral("t%1").arg(b)}});
    }
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

// One load of a grid of 2,500 tables and as many relationships without routes, in ns of the thread's
// processor time (the load and the view's paints run on this thread; a busy machine stretches the wall
// clock alone): the import-shaped random grid, or the dense one; the routes crossing a table after it in
// `crossing` when given.
qint64 timeRandomGridLoad(bool search, int* crossing, bool dense = false)
{
    static const QJsonObject sparse = autolayouttest::randomGrid(50, 121.0, 45);
    static const QJsonObject packed = denseGrid();
    const QJsonObject& doc = dense ? packed : sparse;
    ERScene scene;
    scene.routingSession().setSearchEnabled(search);
    ERView view(&scene);
    view.resize(1280, 800);
    view.show();
    view.setZoom(0.3);
    QCoreApplication::processEvents();
    const qint64 start = threadCpuNs();
    scene.loadFromJson(doc);
    const qint64 ns = threadCpuNs() - start;
    if (crossing) {
        // Nothing moves while the routes are tested: one snapshot of the boxes answers every test.
        const LayoutObstacleCache boxes(&scene);
        *crossing = autolayouttest::crossingRoutes(scene);
    }
    return ns;
}

// The child process: one first load (or first bare build, open, parse, heap measure) of the document
// in the file, in ns or bytes.
int runChild(const QString& mode, const QString& path)
{
    qint64 value = -1;
    if (mode == QLatin1String("grid-search") || mode == QLatin1String("grid-plain") ||
        mode == QLatin1String("dense-search") || mode == QLatin1String("dense-plain")) {
        // One load of the random (or dense) grid with or without the route search, for a profiler run:
        // TESSVAR_BENCH_CHILD=grid-search valgrind --tool=callgrind --toggle-collect='ERScene::loadFromJson*'
        value = timeRandomGridLoad(mode.endsWith(QLatin1String("-search")), nullptr,
                                   mode.startsWith(QLatin1String("dense")));
    } else if (mode == QLatin1String("open")) {
        value = timeOpen(path);
    } else if (mode == QLatin1String("parse")) {
        value = timeParse(path);
    } else {
        const QJsonObject doc = readDocument(path);
        if (mode == QLatin1String("load"))
            value = timeLoad(doc);
        else if (mode == QLatin1String("bare"))
            value = timeBare(doc);
        else if (mode == QLatin1String("heap-load"))
            value = heapOfScene(doc, false);
        else if (mode == QLatin1String("heap-bare"))
            value = heapOfScene(doc, true);
    }
    printf("%lld\n", value);
    return value >= 0 ? 0 : 1;
}

// Runs this program as a child in `mode` on the file; its printed number, -1 on failure.
qint64 runInChild(const QString& mode, const QString& path)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSVAR_BENCH_CHILD"), mode);
    env.insert(QStringLiteral("TESSVAR_BENCH_FILE"), path);
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return process.readAllStandardOutput().trimmed().toLongLong();
}

bool writeDocument(const QJsonObject& doc, const QString& path)
{
    QFile file(path);
    const QByteArray bytes = QJsonDocument(doc).toJson(QJsonDocument::Compact);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Loading diagrams into a scene shown in a view, against building the same numbers of plain Qt items
// from the same parsed document: warm in this process, first in a fresh child process, and hub diagrams
// without stored routes. The machine may be busy: compare the ratios, which are measured side by side.
// Run with QT_QPA_PLATFORM=offscreen.
class DiagramLoadBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qInstallMessageHandler(dropDebugMessages);
        m_saved = generatedDiagram();
        m_unrouted = autolayouttest::withoutRoutes(m_saved);
    }

    void warmLoadAgainstBareScene_data()
    {
        QTest::addColumn<bool>("storedRoutes");
        QTest::newRow("saved file with routes") << true;
        QTest::newRow("imported without routes") << false;
    }

    void warmLoadAgainstBareScene()
    {
        QFETCH(bool, storedRoutes);
        const QJsonObject& doc = storedRoutes ? m_saved : m_unrouted;
        timeLoad(doc);
        timeBare(doc);
        QList<qint64> loads;
        QList<qint64> bares;
        int paints = 0;
        int edges = 0;
        QBENCHMARK_ONCE
        {
            for (int i = 0; i < 3; ++i) {
                loads.append(timeLoad(doc, &paints, &edges));
                bares.append(timeBare(doc));
            }
        }
        const double load = median(loads) / 1e6;
        const double bare = median(bares) / 1e6;
        qInfo("%d entities, %d edges: load %.1f ms, bare scene %.1f ms, ratio %.2f (target <= 5); "
              "%d repaints of the view during the load (target <= 3)",
              int(doc.value(QStringLiteral("entities")).toArray().size()), edges, load, bare, load / bare, paints);
        QCOMPARE(edges, 800);
    }

    void firstLoadInFreshProcess()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("diagram.json"));
        QVERIFY(writeDocument(m_saved, path));
        double load = 0;
        double bare = 0;
        QBENCHMARK_ONCE
        {
            load = runInChild(QStringLiteral("load"), path) / 1e6;
            bare = runInChild(QStringLiteral("bare"), path) / 1e6;
        }
        QVERIFY(load > 0 && bare > 0);
        qInfo("first load in a fresh process %.1f ms, first bare build %.1f ms, ratio %.2f (target <= 8)", load,
              bare, load / bare);
    }

    void hubWithoutRoutes()
    {
        const QJsonObject small = hubDiagram(1000);
        const QJsonObject large = hubDiagram(2000);
        double first = 0;
        double second = 0;
        int paints = 0;
        QBENCHMARK_ONCE
        {
            first = timeLoad(small) / 1e6;
            second = timeLoad(large, &paints) / 1e6;
        }
        qInfo("hub without routes: 1,000 related tables %.1f ms, 2,000 %.1f ms, ratio %.2f (target <= 2.5); "
              "%d repaints during the larger load",
              first, second, second / first, paints);
    }

    // Grids of 50 x 50 tables with 2,500 relationships between random tables, without routes, loaded
    // with the route search and without it (every route then keeps its crossing candidate), alternating,
    // TESSVAR_BENCH_RUNS times (3 by default): the ratio of the least processor times, and the routes left
    // crossing a table. The import-shaped grid has rows of tables 220 apart (121 between the tallest
    // tables); the dense one tables 170 x 120 apart, some reaching into the row below.
    void gridWithAndWithoutSearch_data()
    {
        QTest::addColumn<bool>("dense");
        QTest::addColumn<double>("mostRatio");
        QTest::addColumn<int>("mostCrossing"); // -1: no goal
        QTest::newRow("import-shaped grid") << false << 2.0 << -1;
        QTest::newRow("dense grid") << true << 6.0 << 755;
    }

    void gridWithAndWithoutSearch()
    {
        QFETCH(bool, dense);
        QFETCH(double, mostRatio);
        QFETCH(int, mostCrossing);
        const int runs = std::max(1, qEnvironmentVariableIntValue("TESSVAR_BENCH_RUNS") > 0
                                         ? qEnvironmentVariableIntValue("TESSVAR_BENCH_RUNS")
                                         : 3);
        QList<qint64> withs;
        QList<qint64> withouts;
        int crossingWith = 0;
        int crossingWithout = 0;
        // Timed by hand: a benchmark macro runs the whole function twice, doubling a long run.
        for (int i = 0; i < runs; ++i) {
            withouts.append(timeRandomGridLoad(false, &crossingWithout, dense));
            withs.append(timeRandomGridLoad(true, &crossingWith, dense));
        }
        const double with = *std::min_element(withs.cbegin(), withs.cend()) / 1e6;
        const double without = *std::min_element(withouts.cbegin(), withouts.cend()) / 1e6;
        const double ratio = with / without;
        qInfo(
            "%s of 2,500 tables and 2,500 relationships without routes, least of %d runs in processor time: "
            "load %.1f ms with the route search (median %.1f), %.1f ms without (median %.1f); ratio %.2f "
            "(goal <= %.0f: %s)",
            QTest::currentDataTag(), runs, with, median(withs) / 1e6, without, median(withouts) / 1e6, ratio,
            mostRatio, ratio <= mostRatio ? "held" : "MISSED");
        if (mostCrossing >= 0) {
            qInfo("%s: routes crossing a table %d with the search (goal <= %d: %s), %d without",
                  QTest::currentDataTag(), crossingWith, mostCrossing,
                  crossingWith <= mostCrossing ? "held" : "MISSED", crossingWithout);
        } else {
            qInfo("%s: routes crossing a table %d with the search, %d without", QTest::currentDataTag(),
                  crossingWith, crossingWithout);
        }
    }

    // File > Open of the explorer benchmarks' project (2,000 tables of 20 columns, 20 stored diagrams of
    // 150 tables), until the first paint, against reading and parsing the same file; and the heap that a
    // loaded diagram of 2,000 tables (two to four rows each, 3,200 relationships) holds against the bare
    // scene of the same document. Each in a fresh process.
    void openAndMemoryOf2000Tables()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString projectPath = dir.filePath(QStringLiteral("project.json"));
        const QString diagramPath = dir.filePath(QStringLiteral("diagram.json"));
        QVERIFY(writeDocument(explorer_bench::benchProjectDocument(explorer_bench::benchDiagrams()), projectPath));
        QVERIFY(writeDocument(generatedDiagram(2000, 3200), diagramPath));
        QList<qint64> opens;
        QList<qint64> parses;
        qint64 heapLoad = 0;
        qint64 heapBare = 0;
        QBENCHMARK_ONCE
        {
            for (int i = 0; i < 3; ++i) {
                opens.append(runInChild(QStringLiteral("open"), projectPath));
                parses.append(runInChild(QStringLiteral("parse"), projectPath));
            }
            heapLoad = runInChild(QStringLiteral("heap-load"), diagramPath);
            heapBare = runInChild(QStringLiteral("heap-bare"), diagramPath);
        }
        QVERIFY(!opens.contains(-1) && !parses.contains(-1) && heapLoad > 0 && heapBare > 0);
        const double open = median(opens) / 1e6;
        const double parse = median(parses) / 1e6;
        qInfo("File > Open of 2,000 tables until the first paint %.1f ms, parse of the file %.1f ms, ratio %.2f "
              "(target <= 3)",
              open, parse, open / parse);
        qInfo("heap of the loaded 2,000 tables %.1f MB, of the bare scene %.1f MB, ratio %.2f (target <= 3)",
              heapLoad / 1e6, heapBare / 1e6, double(heapLoad) / double(heapBare));
    }

    // One table of 4,000 rows (and 4,000 hidden ids), and of 8,000 for the growth.
    void wideTable()
    {
        double four = 0;
        double eight = 0;
        QBENCHMARK_ONCE
        {
            four = timeWideTable(4000) / 1e6;
            eight = timeWideTable(8000) / 1e6;
        }
        QVERIFY(four > 0 && eight > 0);
        qInfo("one table of 4,000 rows %.1f ms, of 8,000 rows %.1f ms, ratio %.2f (linear: 2)", four, eight,
              eight / four);
    }

private:
    QJsonObject m_saved;
    QJsonObject m_unrouted;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    const QString mode = qEnvironmentVariable("TESSVAR_BENCH_CHILD");
    if (!mode.isEmpty()) {
        qInstallMessageHandler(dropDebugMessages);
        return runChild(mode, qEnvironmentVariable("TESSVAR_BENCH_FILE"));
    }
    DiagramLoadBench bench;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&bench, argc, argv);
}

#include "DiagramLoadBench.moc"
