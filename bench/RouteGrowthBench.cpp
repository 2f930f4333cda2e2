#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/LayoutScene.h"
#include "exchange/DrawioSceneExchange.h"
#include "exchange/DrawioWriter.h"
#include "exchange/MermaidImport.h"

#include <QGraphicsSceneMouseEvent>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

// How the work of routing grows with the number of lines that share one lane, at N = 250 ... 4,000:
// the import from Mermaid of two tables joined by N identical relationships; a small table dropped onto
// the first of N stored parallel lines 10 apart; one of two tables joined by N relationships dragged
// 300 to the right; the import of one table with N relationships to itself, and a drag of that table
// 300 to the right and back; Auto layout of a hub table with N tables related to it. Each step of N doubles:
// the ratios between neighbouring sizes are the figures (n log n gives about 2.2, the goal is at most 5).
// Each size runs TESSVAR_BENCH_RUNS times (5 by default) and the least of the thread's processor times
// counts: on a shared machine one run's time measures other work too, and a run takes only milliseconds. Each
// row prints whether the goal held, and the last line of each measure the largest ratio. A size whose smaller
// neighbour took longer than TESSVAR_BENCH_CAP_SECONDS (60 by default) is skipped, since every larger one
// takes longer still. For counts no load disturbs, one size under `valgrind --tool=callgrind
// --toggle-collect='*dragBy*'` (the drags, move and release) or
// `--toggle-collect='ERScene::loadFromJson*'` (the import) with TESSVAR_BENCH_RUNS=1 and TESSVAR_BENCH_SIZES.
// Run with QT_QPA_PLATFORM=offscreen.
namespace {

// The sizes, or those of TESSVAR_BENCH_SIZES (say "2000" for a profiler run).
QList<int> sizes()
{
    QList<int> sizes;
    for (const QString& size :
         qEnvironmentVariable("TESSVAR_BENCH_SIZES").split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes << size.toInt();
    return sizes.isEmpty() ? QList<int>{250, 500, 1000, 2000, 4000} : sizes;
}

int runs()
{
    const int runs = qEnvironmentVariableIntValue("TESSVAR_BENCH_RUNS");
    return runs > 0 ? runs : 5;
}

// What one doubling of N may cost.
constexpr double kMostGrowthPerDoubling = 5.0;

// Processor time of the calling thread in milliseconds: the work runs on this one thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double capSeconds()
{
    bool ok = false;
    const double cap = qEnvironmentVariable("TESSVAR_BENCH_CAP_SECONDS").toDouble(&ok);
    return ok && cap > 0 ? cap : 60.0;
}

// The Mermaid text of two tables and `lines` relationships `A ||--o{ B : "has"`.
QString parallelMermaid(int lines)
{
    QString text = QStringLiteral("erDiagram\n    A {\n        int id PK\n    }\n    B {\n        int id PK\n"
                                  "        int a_id FK\n    }\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("    A ||--o{ B : \"has\"\n");
    return text;
}

// The Mermaid text of one table and `loops` relationships `A ||--o{ A : "parent"` to itself.
QString selfLoopMermaid(int loops)
{
    QString text = QStringLiteral("erDiagram\n    A {\n        int id PK\n        int parent_id FK\n    }\n");
    for (int i = 0; i < loops; ++i)
        text += QStringLiteral("    A ||--o{ A : \"parent\"\n");
    return text;
}

// A hub table in the middle of a square grid of `related` tables 300 x 220 apart, each related to the
// hub, without routes.
QJsonObject hubDiagram(int related)
{
    const int columns = int(std::ceil(std::sqrt(double(related + 1))));
    const int hubCell = (columns / 2) * columns + columns / 2;
    QJsonArray entities;
    QJsonArray edges;
    int made = 0;
    for (int cell = 0; cell <= related; ++cell) {
        const bool hub = cell == hubCell;
        const QString id = hub ? QStringLiteral("hub") : QStringLiteral("r%1").arg(made++);
        entities.append(
            autolayouttest::tableOfRows(id, (cell % columns) * 300.0, (cell / columns) * 220.0, hub ? 4 : 2));
        if (!hub) {
            edges.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e_") + id},
                                     {QStringLiteral("from"), id},
                                     {QStringLiteral("to"), QStringLiteral("hub")}});
        }
    }
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

void loadQuietly(ERScene& scene, const QJsonObject& diagram)
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    scene.loadFromJson(diagram);
    QLoggingCategory::setFilterRules(QString());
}

EntityItem* entityTitled(ERScene& scene, const QString& title)
{
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type && static_cast<EntityItem*>(item)->title() == title)
            return static_cast<EntityItem*>(item);
    }
    return nullptr;
}

// A table dragged by `delta` and let go, as the view delivers it: press (batched updates), move, release.
void dragBy(ERScene& scene, EntityItem* entity, const QPointF& delta)
{
    scene.clearSelection();
    entity->setSelected(true);
    EdgeItem::setBatchedUpdates(true);
    entity->setPos(entity->pos() + delta);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    const QPointF at = entity->sceneBoundingRect().center();
    release.setScenePos(at);
    release.setPos(entity->mapFromScene(at));
    release.setLastScenePos(at);
    release.setButton(Qt::LeftButton);
    release.setButtons(Qt::NoButton);
    release.setButtonDownScenePos(Qt::LeftButton, at - delta);
    release.setButtonDownPos(Qt::LeftButton, entity->mapFromScene(at - delta));
    scene.sendEvent(entity, &release);
}

// Two one-row tables 1,800 apart and a small third one above them, with `lines` relationships from the
// first to the second whose stored routes run side by side 10 apart below them, saved by the scene.
QJsonObject storedParallelLines(int lines)
{
    ERScene scene;
    auto table = [&](const QString& name, double x, double y) {
        auto* entity = new EntityItem(name, QSizeF(150, 70));
        entity->setId(name);
        scene.addItem(entity);
        entity->setPos(x, y);
        entity->addAttribute(QStringLiteral("id"), QStringLiteral("BIGINT"), true, false, false, false);
        return entity;
    };
    EntityItem* a = table(QStringLiteral("a"), 0, 0);
    EntityItem* b = table(QStringLiteral("b"), 2000, 0);
    table(QStringLiteral("small"), 900, -600);
    for (int i = 0; i < lines; ++i) {
        EdgeItem* edge = scene.createEdge(a, b, false);
        edge->placeSlots(SlotSide::Right, SlotSide::Left);
        const QPointF from = edge->fromSlot()->anchorScenePos();
        const QPointF to = edge->toSlot()->anchorScenePos();
        const double lane = 200.0 + 10.0 * i;
        edge->setRoutePoints({from, QPointF(from.x() + 40, from.y()), QPointF(from.x() + 40, lane),
                              QPointF(to.x() - 40, lane), QPointF(to.x() - 40, to.y()), to});
    }
    return scene.toJson();
}

// The processor time of loading the diagram the Mermaid `text` of `edges` relationships reads as; -1 where
// they do not all come in.
double mermaidImportMs(const QString& text, int edges)
{
    QString error;
    const QJsonObject diagram = mermaidTextToDiagramJson(text, &error);
    ERScene scene;
    const double start = threadCpuMs();
    loadQuietly(scene, diagram);
    const double ms = threadCpuMs() - start;
    return scene.edgeCount() == edges ? ms : -1.0;
}

// The processor time of dragging the table `title` of the imported Mermaid `text` by each of `moves` in turn;
// -1 where the import did not bring the table and its `edges` relationships.
double mermaidDragMs(const QString& text, int edges, const QString& title, const QList<QPointF>& moves)
{
    QString error;
    ERScene scene;
    loadQuietly(scene, mermaidTextToDiagramJson(text, &error));
    EntityItem* table = entityTitled(scene, title);
    if (!table || scene.edgeCount() != edges)
        return -1.0;
    const double start = threadCpuMs();
    for (const QPointF& move : moves)
        dragBy(scene, table, move);
    return threadCpuMs() - start;
}

QJsonObject relationship(const QString& from, const QString& to)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("e_%1_%2").arg(from, to)},
                       {QStringLiteral("from"), from},
                       {QStringLiteral("to"), to}};
}

// A table "one" at the head of a row of `related` tables 260 apart, each related to it, without routes: the
// lines to the far tables pass the near ones.
QJsonObject rowDiagram(int related)
{
    QJsonArray entities{autolayouttest::tableOfRows(QStringLiteral("one"), -260.0, 0, 4)};
    QJsonArray edges;
    for (int i = 0; i < related; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        entities.append(autolayouttest::tableOfRows(id, i * 260.0, 0, 2));
        edges.append(relationship(id, QStringLiteral("one")));
    }
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

// A table "wide" of `rows` rows and `rows` tables in a column 400 to its right, 120 apart, each related to
// it, without routes.
QJsonObject wideTableDiagram(int rows)
{
    QJsonArray entities{autolayouttest::tableOfRows(QStringLiteral("wide"), 0, 0, rows)};
    QJsonArray edges;
    for (int i = 0; i < rows; ++i) {
        const QString id = QStringLiteral("t%1").arg(i);
        entities.append(autolayouttest::tableOfRows(id, 600, i * 120.0, 2));
        edges.append(relationship(QStringLiteral("wide"), id));
    }
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

// The processor time of loading `diagram` (no stored routes); -1 where its `edges` relationships do not all
// come in.
double loadMs(const QJsonObject& diagram, int edges)
{
    ERScene scene;
    const double start = threadCpuMs();
    loadQuietly(scene, diagram);
    const double ms = threadCpuMs() - start;
    return scene.edgeCount() == edges ? ms : -1.0;
}

// The processor time of File > Import from draw.io of `diagram` written as a draw.io file; -1 where its
// `edges` relationships do not all come in.
double drawioImportMs(const QJsonObject& diagram, int edges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diagram.drawio"));
    QString error;
    if (!exportDiagramJsonToDrawioFile(diagram, path, &error))
        return -1.0;
    ERScene scene;
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const double start = threadCpuMs();
    const bool imported = importDrawioIntoScene(&scene, path, &error);
    const double ms = threadCpuMs() - start;
    QLoggingCategory::setFilterRules(QString());
    return imported && scene.edgeCount() == edges ? ms : -1.0;
}

// The processor time of dragging the table `title` of the loaded `diagram` by `move`; -1 where the load did
// not bring the table and its `edges` relationships.
double loadedDragMs(const QJsonObject& diagram, int edges, const QString& title, const QPointF& move)
{
    ERScene scene;
    loadQuietly(scene, diagram);
    EntityItem* table = entityTitled(scene, title);
    if (!table || scene.edgeCount() != edges)
        return -1.0;
    const double start = threadCpuMs();
    dragBy(scene, table, move);
    return threadCpuMs() - start;
}
} // namespace

class RouteGrowthBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { EdgeItem::setBatchedUpdates(false); }

    // File > Import from Mermaid: the reader's diagram loaded into a scene, which routes and spreads.
    void parallelImport()
    {
        // Timed by hand: a benchmark macro runs its body more than once.
        {
            grow("import of N parallel relationships",
                 [](int n) { return mermaidImportMs(parallelMermaid(n), n); });
        }
    }

    // A small table dropped onto the first of N stored lines, each of which it now lies under the box of.
    void dropOntoParallelLines()
    {
        // Timed by hand: a benchmark macro runs its body more than once.
        {
            grow("drop onto N stored parallel lines", [](int n) {
                ERScene scene;
                loadQuietly(scene, storedParallelLines(n));
                EntityItem* small = entityTitled(scene, QStringLiteral("small"));
                if (!small || scene.edgeCount() != n)
                    return -1.0;
                const double start = threadCpuMs();
                dragBy(scene, small, QPointF(0, 780));
                const double ms = threadCpuMs() - start;
                // The lines it lies on were routed anew, around it.
                int crossing = 0;
                for (QGraphicsItem* item : scene.items()) {
                    if (item->type() == EdgeItem::Type &&
                        static_cast<EdgeItem*>(item)->crossesOtherEntities())
                        ++crossing;
                }
                return crossing == 0 && small->pos() == QPointF(900, 180) ? ms : -1.0;
            });
        }
    }

    // One of two tables joined by N imported relationships dragged 300 to the right.
    void dragTableOfParallelLines()
    {
        // Timed by hand: a benchmark macro runs its body more than once.
        {
            grow("drag of a table with N relationships", [](int n) {
                return mermaidDragMs(parallelMermaid(n), n, QStringLiteral("B"), {QPointF(300, 0)});
            });
        }
    }

    // File > Import from Mermaid of one table with N relationships to itself: the loops nest round it.
    void selfLoopImport()
    {
        // Timed by hand: a benchmark macro runs its body more than once.
        {
            grow("import of N loops of one table",
                 [](int n) { return mermaidImportMs(selfLoopMermaid(n), n); });
        }
    }

    // The table of N imported loops dragged 300 to the right and back: every loop is laid anew twice.
    void dragTableOfSelfLoops()
    {
        // Timed by hand: a benchmark macro runs its body more than once.
        {
            grow("drag of a table with N loops", [](int n) {
                return mermaidDragMs(selfLoopMermaid(n), n, QStringLiteral("A"),
                                     {QPointF(300, 0), QPointF(-300, 0)});
            });
        }
    }

    // Auto layout of a hub table and N tables related to it: the hub's sides hold N slots.
    void hubLayout()
    {
        // Timed by hand: a benchmark macro runs its body more than once.
        {
            grow("Auto layout of a hub with N tables", [](int n) {
                ERScene scene;
                loadQuietly(scene, hubDiagram(n));
                if (scene.edgeCount() != n)
                    return -1.0;
                QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
                const double start = threadCpuMs();
                autoLayoutScene(&scene);
                const double ms = threadCpuMs() - start;
                QLoggingCategory::setFilterRules(QString());
                return ms;
            });
        }
    }

    // One table joined to N tables laid in a row, loaded without routes, imported from draw.io and dragged.
    void rowOfTables_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("load") << 0;
        QTest::newRow("draw.io import") << 1;
        QTest::newRow("drag of the one table") << 2;
    }
    void rowOfTables()
    {
        shapes("one table joined to a row of N tables", &rowDiagram, QStringLiteral("one"));
    }

    // A hub table in a grid of N tables related to it, loaded without routes, imported and dragged.
    void hubOfTables_data() { rowOfTables_data(); }
    void hubOfTables() { shapes("a hub of N tables", &hubDiagram, QStringLiteral("hub")); }

    // A table of N rows with N relationships out of it, each to a table of its own, dragged.
    void wideTableDrag()
    {
        // Timed by hand: a benchmark macro runs its body more than once.
        {
            grow("drag of a table of N rows and N relationships", [](int n) {
                return loadedDragMs(wideTableDiagram(n), n, QStringLiteral("wide"), QPointF(300, 0));
            });
        }
    }

private:
    void shapes(const char* what, QJsonObject (*diagram)(int), const QString& dragged)
    {
        QFETCH(int, shape);
        const QByteArray label = QByteArray(what) + ", " + QTest::currentDataTag();
        grow(label.constData(), [&](int n) {
            switch (shape) {
            case 0:
                return loadMs(diagram(n), n);
            case 1:
                return drawioImportMs(diagram(n), n);
            default:
                return loadedDragMs(diagram(n), n, dragged, QPointF(300, 0));
            }
        });
    }

    template <typename F> void grow(const char* what, F&& measure)
    {
        QMap<int, double> ms;
        double worst = 0.0;
        for (int n : sizes()) {
            if (!ms.isEmpty() && ms.last() > capSeconds() * 1000) {
                qInfo("%s: N = %d skipped (N = %d took %.0f ms)", what, n, ms.lastKey(), ms.last());
                continue;
            }
            double least = -1.0;
            for (int run = 0; run < runs(); ++run) {
                const double t = measure(n);
                QVERIFY2(t >= 0, what);
                least = least < 0 ? t : std::min(least, t);
            }
            if (ms.contains(n / 2)) {
                const double ratio = least / ms.value(n / 2);
                worst = std::max(worst, ratio);
                qInfo("%s: N = %4d %10.1f ms, %.2f x N = %d (goal <= %.0f: %s)", what, n, least, ratio, n / 2,
                      kMostGrowthPerDoubling, ratio <= kMostGrowthPerDoubling ? "held" : "MISSED");
            } else {
                qInfo("%s: N = %4d %10.1f ms", what, n, least);
            }
            ms.insert(n, least);
        }
        if (worst > 0)
            qInfo(
                "%s: largest growth per doubling %.2f (goal <= %.0f: %s), least of %d runs in processor time",
                what, worst, kMostGrowthPerDoubling, worst <= kMostGrowthPerDoubling ? "held" : "MISSED",
                runs());
    }
};

QTEST_MAIN(RouteGrowthBench)
#include "RouteGrowthBench.moc"
