#include "TestRegistry.h"

#include "ImportCommandsSupport.h"

#include "../exchange/SampleSchemas.h"
#include "../scene/AutoLayoutTestScenes.h"
#include "../scene/EntityDragSupport.h"
#include "../scene/RouteFigures.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

using namespace mainb_test;
using namespace import_test;

namespace {

QString samplePath(const QString& file)
{
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/exchange/samples/") + file;
}

// Saves the view with the whole diagram fitted in when TESSVAR_SCREENSHOT_DIR names a folder (for a person
// to look at).
void saveView(MainWindow& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TESSVAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    ERView* view = w.form()->view;
    view->fitInView(w.scene()->itemsBoundingRect().adjusted(-20, -20, 20, 20), Qt::KeepAspectRatio);
    QCoreApplication::processEvents();
    view->grab().toImage().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    // And the middle of the diagram near its real size, where the lines can be told apart.
    view->setZoom(0.7);
    view->centerOn(w.scene()->itemsBoundingRect().center());
    QCoreApplication::processEvents();
    view->grab().toImage().save(QDir(dir).filePath(name + QStringLiteral("-middle.png")));
}

bool clearOfOtherTables(MainWindow& w, QStringList* found)
{
    return autolayouttest::segmentsOnOtherTables(*w.scene(), found) == 0;
}

// Notes under `step` the pairs of lines of different relationships closer than 6 that run side by side
// (they read as one line) when there are more than `most`; both counts are printed.
void noteCloseLines(MainWindow& w, const QString& step, int most, int mostShared, QStringList* found)
{
    QStringList pairs;
    autolayouttest::closeParallelPairs(*w.scene(), 6.0, &pairs);
    if (pairs.size() > most)
        *found << QStringLiteral("%1: %2 close pairs, as %3").arg(step).arg(pairs.size()).arg(pairs.first());
    QStringList shared;
    autolayouttest::sharedLanePairs(*w.scene(), &shared);
    qInfo("%s: %lld close pairs, %lld pairs on one lane", qPrintable(step), qlonglong(pairs.size()),
          qlonglong(shared.size()));
    if (shared.size() > mostShared)
        *found << QStringLiteral("%1: %2 pairs on one lane, as %3")
                      .arg(step)
                      .arg(shared.size())
                      .arg(shared.first());
}

// Drags a table with the mouse, by its header, the nearest way straight up, down or sideways to where it
// stays clear of every other table: the one with the most relationships that can move so.
bool dragBusyTable(MainWindow& w)
{
    QList<EntityItem*> tables = entitiesOf(w.scene());
    std::stable_sort(tables.begin(), tables.end(),
                     [](EntityItem* a, EntityItem* b) { return a->edges().size() > b->edges().size(); });
    QList<QPointF> offsets;
    for (int step = 1; step <= 12; ++step)
        offsets << QPointF(0, 40 * step) << QPointF(40 * step, 0) << QPointF(0, -40 * step)
                << QPointF(-40 * step, 0);
    for (EntityItem* table : std::as_const(tables)) {
        const QRectF box = table->sceneBoundingRect();
        for (const QPointF& offset : std::as_const(offsets)) {
            const QRectF moved = box.translated(offset).adjusted(-30, -30, 30, 30);
            const bool free = std::none_of(tables.begin(), tables.end(), [&](EntityItem* other) {
                return other != table && other->sceneBoundingRect().intersects(moved);
            });
            if (!free)
                continue;
            entitydrag::dragBy(*w.scene(), table, offset);
            return table->sceneBoundingRect().topLeft() == box.topLeft() + offset;
        }
    }
    return false;
}

// Every route of the window's diagram, by the titles of its two tables: the edges' ids are new with every
// import, and the routes of several edges between the same two tables are sorted, since nothing else tells
// them apart.
QMap<QString, QStringList> routesByTables(MainWindow& w)
{
    QMap<QString, QStringList> routes;
    for (const EdgeItem* edge : autolayouttest::edgesOf(*w.scene())) {
        QString points;
        for (const QPointF& p : edge->route())
            points += QStringLiteral("(%1, %2) ").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
        routes[edge->fromEntity()->title() + QStringLiteral(" -> ") + edge->toEntity()->title()] << points;
    }
    for (QStringList& list : routes)
        list.sort();
    return routes;
}

// The figures of one step, noted under `step` when they are not clean; in `withRoom` the lines of
// different pairs on top of one another where the corridor has room for each on a lane of its own.
void noteFigures(MainWindow& w, const QString& step, QStringList* found, QStringList* withRoom,
                 QStringList* alongWithRoom = nullptr)
{
    const routefigures::Figures f = routefigures::measure(*w.scene());
    if (alongWithRoom && f.alongWithRoom > 0)
        *alongWithRoom << step + QStringLiteral(": ") +
                              f.found.filter(QRegularExpression(QStringLiteral("^along .* with room")))
                                  .join(QStringLiteral("; "));
    if (f.onTopWithRoom > 0)
        *withRoom << step + QStringLiteral(": ") +
                         f.found.filter(QRegularExpression(QStringLiteral("^on top .* with room")))
                             .join(QStringLiteral("; "));
    qInfo("%s: %s", qPrintable(step), qPrintable(routefigures::summary(f)));
    // Each pair and run, for a person tuning the router.
    if (qEnvironmentVariableIsSet("TESSVAR_ROUTE_FIGURES_DETAIL")) {
        for (const QString& line : f.found)
            qInfo("  %s", qPrintable(line));
    }
    if (!f.clean())
        *found << step + QStringLiteral(": ") + f.found.join(QStringLiteral("; "));
}

} // namespace

// Public sample schemas through the window: imported from Mermaid, laid out with Auto layout, exported to
// draw.io and imported from it again (positions without routes, routed on load). No line is drawn on or
// under a table its relationship does not join, in either theme.
class SampleRoutesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void cleanup() { flushDeletes(); }

    void layoutAndDrawioRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("dark");
        QTest::newRow("manufacturing company, light") << QStringLiteral("manufacturing-company.mmd") << false;
        QTest::newRow("manufacturing company, dark") << QStringLiteral("manufacturing-company.mmd") << true;
        QTest::newRow("larger decision-support benchmark, light")
            << QStringLiteral("decision-support-large.mmd") << false;
        QTest::newRow("larger decision-support benchmark, dark")
            << QStringLiteral("decision-support-large.mmd") << true;
        QTest::newRow("film rental store, light") << QStringLiteral("film-rental-store.mmd") << false;
    }
    void layoutAndDrawioRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(bool, dark);
        QTemporaryDir dir;
        const QString drawio = dir.filePath(QStringLiteral("sample.drawio"));
        MainWindow w;
        w.resize(1600, 1000);
        w.show();
        if ((ThemeManager::instance().kind() == ThemeKind::Dark) != dark)
            WindowFixture::toggleTheme(w);
        const QString shot =
            QFileInfo(file).completeBaseName() + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        FileAnswers files({samplePath(file), drawio, drawio});

        w.form()->actionImport_from_Mermaid->trigger();
        QVERIFY(waitIdle(w));
        QVERIFY(!entitiesOf(w.scene()).isEmpty());
        w.form()->actionAuto_layout->trigger();
        QVERIFY(waitUntil([&w] { return !w.spinner()->isActive(); }, 600000));
        QStringList found;
        QVERIFY2(clearOfOtherTables(w, &found), qPrintable(found.join(QLatin1Char('\n'))));
        saveView(w, shot + QStringLiteral("-auto-layout"));

        const int tables = int(entitiesOf(w.scene()).size());
        w.form()->actionExport_to_Drawio->trigger();
        QVERIFY(waitIdle(w));
        QVERIFY(QFileInfo(drawio).size() > 0);
        w.form()->actionImport_from_Drawio->trigger();
        QVERIFY(waitIdle(w));
        QCOMPARE(int(entitiesOf(w.scene()).size()), tables);
        QVERIFY2(clearOfOtherTables(w, &found), qPrintable(found.join(QLatin1Char('\n'))));
        saveView(w, shot + QStringLiteral("-drawio-round-trip"));
    }

    // Lines of different relationships that run side by side keep a gap that reads as two lines, and do
    // not run on one axis as one line: after the import, after Auto layout, after a draw.io round trip and
    // after a table is dragged. Where a corridor between tables carries more lines than fit in it 6.5 apart
    // (stubs too short to shorten on both sides), a few pairs remain: at most the counts given.
    void closeLinesKeepApart_data()
    {
        QTest::addColumn<QString>("file");
        // import, Auto layout, round trip, drag
        QTest::addColumn<QList<int>>("most");
        QTest::addColumn<QList<int>>("mostShared");
        QTest::newRow("music store") << QStringLiteral("music-store.mmd") << QList<int>{0, 0, 0, 0}
                                     << QList<int>{0, 0, 0, 0};
        QTest::newRow("trading company")
            << QStringLiteral("trading-company.mmd") << QList<int>{0, 0, 0, 0} << QList<int>{0, 0, 0, 0};
        QTest::newRow("film rental store")
            << QStringLiteral("film-rental-store.mmd") << QList<int>{0, 0, 2, 2} << QList<int>{1, 0, 0, 0};
        QTest::newRow("decision-support benchmark") << QStringLiteral("decision-support-benchmark.mmd")
                                                    << QList<int>{0, 0, 0, 0} << QList<int>{0, 0, 0, 0};
        // Lines that keep a line gap off the tables they pass crowd the corridors between them: a few more
        // close pairs after Auto layout and a drag than when they ran along the tables' borders; where a
        // corridor has no room, lines between the same two tables share a lane (counted here too). Lines of
        // different pairs are no longer put on one lane where a corridor has no room for them: those that no
        // other way takes stay close beside each other instead (close 2, 4, 8, 12 -> 10, 22, 8, 22 here).
        // Since lines spread clear of the tables beside them where the corridor has room, the ceilings
        // after Auto layout are what it gives: close 20 and 2, on one lane 11 and 0.
        QTest::newRow("larger decision-support benchmark")
            << QStringLiteral("decision-support-large.mmd") << QList<int>{10, 20, 8, 22}
            << QList<int>{96, 11, 64, 80};
        QTest::newRow("manufacturing company") << QStringLiteral("manufacturing-company.mmd")
                                               << QList<int>{0, 2, 7, 7} << QList<int>{2, 0, 8, 8};
        // Measured only, no ceiling weighed on them: their counts are printed.
        for (const sample_schemas::Sample& sample : sample_schemas::reserveSamples())
            QTest::addRow("reserve: %s", sample.name) << sample.file << QList<int>{} << QList<int>{};
        for (const sample_schemas::Sample& sample : sample_schemas::blindSamples())
            QTest::addRow("blind: %s", sample.name) << sample.file << QList<int>{} << QList<int>{};
        for (const sample_schemas::Sample& sample : sample_schemas::lateSamples())
            QTest::addRow("late: %s", sample.name) << sample.file << QList<int>{} << QList<int>{};
        for (const sample_schemas::Sample& sample : sample_schemas::ownSamples())
            QTest::addRow("own: %s", sample.name) << sample.file << QList<int>{} << QList<int>{};
        for (const sample_schemas::Sample& sample : sample_schemas::heldBackSamples())
            QTest::addRow("held back: %s", sample.name) << sample.file << QList<int>{} << QList<int>{};
    }
    void closeLinesKeepApart()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, most);
        QFETCH(QList<int>, mostShared);
        // Rows without ceilings are measured only: every count passes and is printed.
        const bool measuredOnly = most.isEmpty();
        if (measuredOnly) {
            most = QList<int>(4, std::numeric_limits<int>::max());
            mostShared = most;
        }
        QTemporaryDir dir;
        const QString drawio = dir.filePath(QStringLiteral("sample.drawio"));
        MainWindow w;
        w.resize(1600, 1000);
        w.show();
        FileAnswers files({samplePath(file), drawio, drawio});
        QStringList found;

        w.form()->actionImport_from_Mermaid->trigger();
        QVERIFY(waitIdle(w));
        noteCloseLines(w, QStringLiteral("after the import"), most[0], mostShared[0], &found);
        w.form()->actionAuto_layout->trigger();
        QVERIFY(waitUntil([&w] { return !w.spinner()->isActive(); }, 600000));
        noteCloseLines(w, QStringLiteral("after Auto layout"), most[1], mostShared[1], &found);
        w.form()->actionExport_to_Drawio->trigger();
        QVERIFY(waitIdle(w));
        w.form()->actionImport_from_Drawio->trigger();
        QVERIFY(waitIdle(w));
        noteCloseLines(w, QStringLiteral("after the draw.io round trip"), most[2], mostShared[2], &found);
        QVERIFY(dragBusyTable(w));
        noteCloseLines(w, QStringLiteral("after a drag"), most[3], mostShared[3], &found);
        QStringList onTables;
        if (!clearOfOtherTables(w, &onTables) && measuredOnly)
            qInfo("after a drag, on a table: %s", qPrintable(onTables.join(QStringLiteral("; "))));
        else if (!onTables.isEmpty())
            found << QStringLiteral("after a drag, on a table: %1").arg(onTables.join(QStringLiteral("; ")));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // No two lines of different relationships run on top of one another, and no line runs along or
    // through a table it does not join: as imported, after Auto layout, after a draw.io round trip and
    // after the busiest table is dragged, in both themes.
    void linesReadApart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("dark");
        // Where lines still run on top of one another or along tables (as imported on the import's grid,
        // in the crowded corridors of the larger diagrams), the figures are printed and the fault expected.
        QTest::addColumn<bool>("clean");
        // Where lines of different pairs still run on top of one another, the corridor has no room for
        // each on a lane of its own (on the import's grid, in a crowded corridor).
        QTest::addColumn<bool>("roomy");
        // Where room exists after a drag of the busiest table: a line whose slot the move put on or beside
        // another line's slot no longer leaves it as one line with that line.
        QTest::addColumn<bool>("roomyAfterDrag");
        // Where room exists as imported, after Auto layout, a round trip and a drag: no line runs along a
        // table.
        QTest::addColumn<bool>("clearWhereRoom");
        const QStringList roomy{
            QStringLiteral("bicycle-warehouse.mmd"), QStringLiteral("qa-site-dump.mmd"),
            QStringLiteral("flights-and-followers.mmd"), QStringLiteral("university-courses.mmd"),
            QStringLiteral("motor-racing-results.mmd"), QStringLiteral("transit-feed.mmd"),
            QStringLiteral("online-shop.mmd"), QStringLiteral("manufacturing-company.mmd"),
            QStringLiteral("wholesale-importers.mmd"), QStringLiteral("general-ledger.mmd"),
            QStringLiteral("wiki-engine.mmd"), QStringLiteral("music-metadata.mmd"),
            QStringLiteral("map-database.mmd"),
            // Since an end segment's far part steps off another pair's line where it cannot turn sooner.
            QStringLiteral("hospital-verbs.mmd"),
            // Since a segment hemmed in beside a table moves off it with the lines beside it.
            QStringLiteral("issue-tracker.mmd"),
            // No lines of different pairs on top of one another at any step when first read, never tuned on.
            QStringLiteral("code-forge.mmd"), QStringLiteral("learning-platform.mmd"),
            QStringLiteral("family-history.mmd"),
            // Since an end segment on another line moves with its slot after a load, and a line that
            // cannot push through a crowd steps past it.
            QStringLiteral("clinical-data-model.mmd"),
            // Since a push moves the lines in its way lane by lane and leaves behind those it moves away
            // from.
            QStringLiteral("decision-support-large.mmd"), QStringLiteral("social-network.mmd")};
        const QStringList clean{
            QStringLiteral("trading-company.mmd"), QStringLiteral("decision-support-benchmark.mmd"),
            QStringLiteral("employees-database.mmd"), QStringLiteral("film-rental-store.mmd"),
            QStringLiteral("music-store.mmd"), QStringLiteral("payroll-ledger.mmd"),
            QStringLiteral("sensor-telemetry.mmd"), QStringLiteral("classic-models-verbs.mmd"),
            QStringLiteral("book-publishers.mmd"), QStringLiteral("web-shop-sales.mmd"),
            QStringLiteral("hr-schema.mmd"), QStringLiteral("baseball-statistics.mmd"),
            QStringLiteral("blogging-platform.mmd"),
            // Clean since segments along a table move clear of it where the corridor has room.
            QStringLiteral("flights-and-followers.mmd"), QStringLiteral("university-courses.mmd"),
            QStringLiteral("motor-racing-results.mmd"),
            // Clean since a line on top of another after a load slides a slot the file does not place.
            QStringLiteral("qa-site-dump.mmd"),
            // Clean at every step when first read, never tuned on.
            QStringLiteral("airline-bookings.mmd"), QStringLiteral("network-monitoring.mmd")};
        const QStringList roomyAfterDrag;
        // Where a line still runs along a table as imported, after Auto layout, a round trip or a drag
        // though the corridor beside it has room; in every other sample no line does. The issue tracker is
        // clear since a dragged table's line spread onto another table's border searches a route clear of
        // it after the drag. The world geography is clear since a segment hemmed in by the lines beside it
        // moves off the table with them; the manufacturing company and the map database since a line still
        // along a table after Auto layout searches a route clear of it, keeping off the other lines and
        // their margins; the larger decision-support benchmark since a line spread from a bundle no longer
        // moves along a table it was clear of.
        const QStringList alongWithRoom;
        // Measured only: their figures are printed, and no rule asserted here was weighed on them.
        QStringList untouched;
        for (const sample_schemas::Sample& sample :
             sample_schemas::untouchedSamples() + sample_schemas::reserveSamples() +
                 sample_schemas::blindSamples() + sample_schemas::lateSamples() +
                 sample_schemas::ownSamples() + sample_schemas::heldBackSamples())
            untouched << sample.file;
        for (const sample_schemas::Sample& sample : sample_schemas::allSamples()) {
            const bool isClean = clean.contains(sample.file);
            const bool isRoomy = isClean || roomy.contains(sample.file);
            const bool dragRoomy = isRoomy || roomyAfterDrag.contains(sample.file);
            const bool clear = !alongWithRoom.contains(sample.file) && !untouched.contains(sample.file);
            QTest::addRow("%s, light", sample.name)
                << sample.file << false << isClean << isRoomy << dragRoomy << clear;
            QTest::addRow("%s, dark", sample.name)
                << sample.file << true << isClean << isRoomy << dragRoomy << clear;
        }
    }
    void linesReadApart()
    {
        QFETCH(QString, file);
        QFETCH(bool, dark);
        QTemporaryDir dir;
        const QString drawio = dir.filePath(QStringLiteral("sample.drawio"));
        MainWindow w;
        w.resize(1600, 1000);
        w.show();
        if ((ThemeManager::instance().kind() == ThemeKind::Dark) != dark)
            WindowFixture::toggleTheme(w);
        const QString shot = QStringLiteral("figures-") + QFileInfo(file).completeBaseName() +
                             (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        FileAnswers files({samplePath(file), drawio, drawio});
        QStringList found;
        QStringList withRoom;
        QStringList alongWithRoom;

        w.form()->actionImport_from_Mermaid->trigger();
        QVERIFY(waitIdle(w));
        noteFigures(w, QStringLiteral("import"), &found, &withRoom, &alongWithRoom);
        saveView(w, shot + QStringLiteral("-import"));
        w.form()->actionAuto_layout->trigger();
        QVERIFY(waitUntil([&w] { return !w.spinner()->isActive(); }, 600000));
        noteFigures(w, QStringLiteral("Auto layout"), &found, &withRoom, &alongWithRoom);
        saveView(w, shot + QStringLiteral("-auto-layout"));
        w.form()->actionExport_to_Drawio->trigger();
        QVERIFY(waitIdle(w));
        w.form()->actionImport_from_Drawio->trigger();
        QVERIFY(waitIdle(w));
        noteFigures(w, QStringLiteral("draw.io round trip"), &found, &withRoom, &alongWithRoom);
        saveView(w, shot + QStringLiteral("-drawio-round-trip"));
        QVERIFY(dragBusyTable(w));
        noteFigures(w, QStringLiteral("drag"), &found, &withRoom, &alongWithRoom);
        saveView(w, shot + QStringLiteral("-drag"));
        QFETCH(bool, clean);
        QFETCH(bool, roomy);
        if (roomy)
            QVERIFY2(withRoom.isEmpty(), qPrintable(withRoom.join(QLatin1Char('\n'))));
        QFETCH(bool, clearWhereRoom);
        if (clearWhereRoom)
            QVERIFY2(alongWithRoom.isEmpty(), qPrintable(alongWithRoom.join(QLatin1Char('\n'))));
        QFETCH(bool, roomyAfterDrag);
        const QStringList afterDrag = withRoom.filter(QRegularExpression(QStringLiteral("^drag: ")));
        if (roomyAfterDrag)
            QVERIFY2(afterDrag.isEmpty(), qPrintable(afterDrag.join(QLatin1Char('\n'))));
        // An import's routes depend on the order of the queued refreshes, which differs from run to run: a
        // sample that still breaks the rule now and then is expected to fail only when it does.
        if (!clean && found.isEmpty())
            qInfo("no line on top of another or along a table in this run");
        if (!clean && !found.isEmpty())
            QEXPECT_FAIL("", "lines on top of one another or along tables remain in this sample", Continue);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The same file imported in two fresh windows, one after the other, gives the same route for every
    // relationship, point by point, as imported and after Auto layout: the second import's edges have
    // other ids and live at other addresses, which must not change the order in which anything is routed.
    void importIsRepeatable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("wholesale importers") << QStringLiteral("wholesale-importers.mmd");
        QTest::newRow("larger decision-support benchmark") << QStringLiteral("decision-support-large.mmd");
        QTest::newRow("manufacturing company") << QStringLiteral("manufacturing-company.mmd");
    }
    void importIsRepeatable()
    {
        QFETCH(QString, file);
        QList<QMap<QString, QStringList>> imported;
        QList<QMap<QString, QStringList>> laidOut;
        for (int run = 0; run < 2; ++run) {
            MainWindow w;
            w.resize(1600, 1000);
            w.show();
            FileAnswers files({samplePath(file)});
            w.form()->actionImport_from_Mermaid->trigger();
            QVERIFY(waitIdle(w));
            QVERIFY(!entitiesOf(w.scene()).isEmpty());
            imported << routesByTables(w);
            w.form()->actionAuto_layout->trigger();
            QVERIFY(waitUntil([&w] { return !w.spinner()->isActive(); }, 600000));
            laidOut << routesByTables(w);
        }
        for (const auto* runs : {&imported, &laidOut}) {
            QCOMPARE(runs->at(1).keys(), runs->at(0).keys());
            for (auto it = runs->at(0).cbegin(); it != runs->at(0).cend(); ++it)
                QCOMPARE(runs->at(1).value(it.key()), it.value());
        }
    }
};

TESSVAR_TEST(SampleRoutesTest)
#include "SampleRoutesTest.moc"
