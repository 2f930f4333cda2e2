#include "TestRegistry.h"

#include "ImportCommandsSupport.h"

#include "../exchange/SampleSchemas.h"
#include "../imageimport/PictureGoals.h"
#include "../imageimport/RoundTripSupport.h"

#include "app/SceneExport.h"
#include "imageimport/WindowsOcr.h"

#include <QPainter>
#include <QSlider>

#include <algorithm>

using namespace mainb_test;
using namespace import_test;
using namespace picture_goals;

namespace {

// What a diagram shows by title: a table's title and its rows (name and type), and each relationship
// between two different tables as the titles of its two ends.
struct Shown {
    QStringList titles;
    QList<QPair<QString, QString>> rows;
    QList<QPair<QString, QString>> links;
};

Shown shownBy(const QJsonObject& diagram)
{
    Shown shown;
    QHash<QString, QString> titleById;
    for (const QJsonValue& v : diagram.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = v.toObject();
        const QString title = entity.value(QLatin1String("title")).toString();
        titleById.insert(entity.value(QLatin1String("id")).toString(), title);
        shown.titles.append(title);
        for (const QJsonValue& row : entity.value(QLatin1String("attributes")).toArray())
            shown.rows.append({row[QLatin1String("name")].toString(), row[QLatin1String("type")].toString()});
    }
    for (const QJsonValue& v : diagram.value(QLatin1String("edges")).toArray()) {
        const QString from = v[QLatin1String("from")].toString();
        const QString to = v[QLatin1String("to")].toString();
        if (from != to)
            shown.links.append({titleById.value(from), titleById.value(to)});
    }
    return shown;
}

// How many of `wanted` are among `offered`, each offered one counted once.
template <typename T> int common(const QList<T>& wanted, QList<T> offered)
{
    int found = 0;
    for (const T& item : wanted) {
        const qsizetype at = offered.indexOf(item);
        if (at >= 0) {
            offered.removeAt(at);
            ++found;
        }
    }
    return found;
}

// The import against the diagram drawn, by title: a link counts as found when it joins the titles of two
// tables a relationship joins (either way), and as invented otherwise (also when one of its ends has a
// title no table has: a link to a table that does not exist).
struct Figures {
    int tables = 0, titles = 0, rows = 0, names = 0, typed = 0, relationships = 0, found = 0, invented = 0;
    QStringList stray; // invented links, "parent -> child"
};

Figures figuresOf(const Shown& drawn, const Shown& read)
{
    Figures f;
    f.tables = int(drawn.titles.size());
    f.titles = common(drawn.titles, read.titles);
    f.rows = int(drawn.rows.size());
    QStringList drawnNames, readNames, drawnTypes, readTypes;
    for (const auto& row : drawn.rows) {
        drawnNames.append(row.first);
        drawnTypes.append(row.second);
    }
    for (const auto& row : read.rows) {
        readNames.append(row.first);
        readTypes.append(row.second);
    }
    f.names = common(drawnNames, readNames);
    f.typed = common(drawnTypes, readTypes);
    const auto joins = [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
        return a == b || (a.first == b.second && a.second == b.first);
    };
    f.relationships = int(drawn.links.size());
    for (const auto& rel : drawn.links)
        f.found +=
            std::any_of(read.links.cbegin(), read.links.cend(), [&](const auto& l) { return joins(l, rel); });
    for (const auto& link : read.links) {
        if (std::none_of(drawn.links.cbegin(), drawn.links.cend(),
                         [&](const auto& r) { return joins(link, r); })) {
            ++f.invented;
            f.stray.append(link.first + QStringLiteral(" -> ") + link.second);
        }
    }
    return f;
}

double part(int n, int whole)
{
    return whole == 0 ? 1.0 : double(n) / whole;
}

// A sample opened as a user would: imported from its Mermaid file and laid out by Auto layout.
bool openSample(MainWindow& w, const QString& file)
{
    FileAnswers files({sample_schemas::samplePath(file)});
    w.form()->actionImport_from_Mermaid->trigger();
    if (!waitIdle(w) || entitiesOf(w.scene()).isEmpty())
        return false;
    w.form()->actionAuto_layout->trigger();
    return waitUntil([&w] { return !w.spinner()->isActive(); }, 600000);
}

// Import from Image of `path` through the window; a notice, if any, is acknowledged and returned.
bool importPicture(MainWindow& w, const QString& path, QStringList* notices)
{
    ModalAnswerer modals;
    modals.acknowledgeMessage();
    FileAnswers files({path});
    w.form()->actionImport_from_Image->trigger();
    if (!waitIdle(w, 300000))
        return false;
    QCoreApplication::processEvents();
    *notices = modals.messages();
    return modals.unexpected().isEmpty();
}

// The roads a sample takes through the window by default: the samples of up to 16 tables one road each,
// in turn, so that every road is taken, and of the large ones, whose road through the window is the same
// only slower, the 24-table one on its SVG export; the figures harness reads the samples on the other
// roads. TESSVAR_FIGURES=all takes every sample on every road.
constexpr int kMostTablesByDefault = 16;

QList<Road> roadsFor(const sample_schemas::Sample& sample, int* turn)
{
    const QList<Road>& roads = allRoads();
    if (qEnvironmentVariable("TESSVAR_FIGURES") == QLatin1String("all"))
        return roads;
    if (sample.tables > kMostTablesByDefault)
        return sample.tables == 24 ? QList<Road>{Road::Svg} : QList<Road>{};
    return {roads.at((*turn)++ % roads.size())};
}

// Both classes' set-up: the application prepared; whether the OCR engine reads.
bool prepareClass()
{
    prepareApplication();
    return engineReads();
}

// After each row: the light theme back, the windows' deletions done.
void afterRow()
{
    if (ThemeManager::instance().kind() != ThemeKind::Light)
        ThemeManager::instance().setTheme(ThemeKind::Light);
    flushDeletes();
}

// The rows of one set: each sample on its road in turn, the turn counted over all sets so that a
// sample's road does not depend on which class runs it. The check, fresh, unseen, untouched, reserve and
// blind samples run with the held-out ones.
void addSampleRows(bool heldOut)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("road");
    int turn = 0;
    for (const auto* list : {&sample_schemas::samples(), &sample_schemas::heldOutSamples(),
                             &sample_schemas::checkSamples(), &sample_schemas::freshSamples(),
                             &sample_schemas::unseenSamples(), &sample_schemas::untouchedSamples(),
                             &sample_schemas::reserveSamples(), &sample_schemas::blindSamples()}) {
        const bool tuned = list == &sample_schemas::samples();
        const char* set = tuned                                         ? "tuned"
                          : list == &sample_schemas::heldOutSamples()   ? "held out"
                          : list == &sample_schemas::checkSamples()     ? "check"
                          : list == &sample_schemas::freshSamples()     ? "fresh"
                          : list == &sample_schemas::unseenSamples()    ? "unseen"
                          : list == &sample_schemas::untouchedSamples() ? "untouched"
                          : list == &sample_schemas::reserveSamples()   ? "reserve"
                                                                        : "blind";
        for (const sample_schemas::Sample& sample : *list) {
            for (Road road : roadsFor(sample, &turn)) {
                if (tuned != heldOut)
                    QTest::addRow("%s: %s, %s", set, sample.name, roadName(road)) << sample.file << int(road);
            }
        }
    }
}

// One row: the sample opened in the window, its picture made by the road and imported through Import from
// Image.
void checkSamplePicture(bool engineReads)
{
    QFETCH(QString, file);
    QFETCH(int, road);
    const Road r = Road(road);
    if (!ocrRequired() && !engineReads)
        QSKIP("no words from tesseract (libtesseract-dev, tesseract-ocr-eng)");
    MainWindow w;
    w.resize(1600, 1000);
    w.show();
    QVERIFY(openSample(w, file));
    const Shown drawn = shownBy(w.scene()->toJson());

    QTemporaryDir dir;
    QString path;
    QString error;
    if (r == Road::Svg) {
        path = dir.filePath(QStringLiteral("diagram.svg"));
        QVERIFY2(exportSceneToSvg(w.scene(), path, &error), qPrintable(error));
    } else if (r == Road::Png) {
        path = dir.filePath(QStringLiteral("diagram.png"));
        QRectF source;
        QVERIFY(roundtrip::renderPng(*w.scene(), &source).save(path));
    } else {
        path = dir.filePath(QStringLiteral("diagram-screenshot.png"));
        QHash<QString, QRectF> rects;
        QVERIFY(roundtrip::screenshot(*w.scene(), isDark(r) ? ThemeKind::Dark : ThemeKind::Light, zoomOf(r),
                                      &rects)
                    .save(path));
    }
    QStringList notices;
    QVERIFY(importPicture(w, path, &notices));
    QCOMPARE(w.project()->name(), QFileInfo(path).completeBaseName());
    const Figures f = figuresOf(drawn, shownBy(w.scene()->toJson()));
    qInfo("WINDOW | %s | tables %lld/%d | titles %s | columns %s | types %s | relationships %s | "
          "invented %d%s%s",
          QTest::currentDataTag(), qlonglong(entitiesOf(w.scene()).size()), f.tables,
          qPrintable(share(f.titles, f.tables)), qPrintable(share(f.names, f.rows)),
          qPrintable(share(f.typed, f.rows)), qPrintable(share(f.found, f.relationships)), f.invented,
          f.stray.isEmpty() ? "" : ": ", qPrintable(f.stray.join(QLatin1String(", "))));

    // Every table is there; the rest holds the goals of the road, or the row is known to fall short.
    QCOMPARE(int(entitiesOf(w.scene()).size()), f.tables);
    const Floors floors = floorsOf(r);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const auto hold = [&tag](bool reached, const char* measure) { return holdsGoal(tag, reached, measure); };
    QVERIFY2(hold(part(f.titles, f.tables) >= floors.titles, "titles"), "titles");
    if (floors.columnNames >= 0)
        QVERIFY2(hold(part(f.names, f.rows) >= floors.columnNames, "column names"), "column names");
    if (floors.types >= 0)
        QVERIFY2(hold(part(f.typed, f.rows) >= floors.types, "types"), "types");
    QVERIFY2(hold(f.invented <= floors.inventedPerRelationship * f.relationships, "invented links"),
             qPrintable(f.stray.join(QLatin1String(", "))));
}

} // namespace

// Import from Image through the window on pictures of the public samples, as a user would make them: our
// own SVG and PNG exports and screenshots of the canvas at 100 % and 50 %, light and dark. The imported
// project must hold the tables, titles and links within the goals of its road, or the row is a known
// shortfall (shared with the figures harness).
class PictureImportSamplesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_engineReads = prepareClass(); }
    void cleanup() { afterRow(); }

    void samplePictures_data() { addSampleRows(false); }
    void samplePictures() { checkSamplePicture(m_engineReads); }

    // The smaller decision-support sample after Auto layout in a 1600 x 1000 window, the view zoomed to
    // 50 % and grabbed as a screenshot of the canvas shows it: every title is read, so that no link ends
    // at a table that does not exist (ORDERS was read DRDERS, and its links went with it).
    void decisionSupportAtHalf_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void decisionSupportAtHalf()
    {
        QFETCH(bool, dark);
        if (!ocrRequired() && !m_engineReads)
            QSKIP("no words from tesseract (libtesseract-dev, tesseract-ocr-eng)");
        MainWindow w;
        w.resize(1600, 1000);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if ((ThemeManager::instance().kind() == ThemeKind::Dark) != dark)
            WindowFixture::toggleTheme(w);
        QVERIFY(openSample(w, QStringLiteral("decision-support-benchmark.mmd")));
        const Shown drawn = shownBy(w.scene()->toJson());
        QCOMPARE(drawn.titles.size(), 8);

        // Zoomed on the status bar's slider, the view left where Auto layout put it.
        w.statusControls()->zoomSlider()->setValue(50);
        ERView* view = w.form()->view;
        QCOMPARE(view->zoom(), 0.5);
        QCoreApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("decision-support.png"));
        QVERIFY(shot.save(path));
        const QString keep = qEnvironmentVariable("TESSVAR_FIGURES_DIR");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            shot.save(QDir(keep).filePath(dark ? QStringLiteral("decision-support-window-dark.png")
                                               : QStringLiteral("decision-support-window-light.png")));
        }

        QStringList notices;
        QVERIFY(importPicture(w, path, &notices));
        const Shown read = shownBy(w.scene()->toJson());
        const Figures f = figuresOf(drawn, read);
        QStringList titles = read.titles;
        titles.sort();
        qInfo("WINDOW | decision support, %s, 1600 x 1000 at 50 %% | titles %s (%s) | relationships %s | "
              "invented %d",
              dark ? "dark" : "light", qPrintable(share(f.titles, f.tables)),
              qPrintable(titles.join(QLatin1String(", "))), qPrintable(share(f.found, f.relationships)),
              f.invented);
        QStringList drawnTitles = drawn.titles;
        drawnTitles.sort();
        QCOMPARE(titles, drawnTitles);
        for (const auto& link : read.links) {
            QVERIFY2(drawn.titles.contains(link.first) && drawn.titles.contains(link.second),
                     qPrintable(link.first + QStringLiteral(" -> ") + link.second));
        }
        QCOMPARE(f.invented, 0);
        QCOMPARE(notices, QStringList());
    }

private:
    bool m_engineReads = false;
};

// The held-out samples' rows, a class of their own so that CTest runs them beside the others.
class HeldOutPictureImportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_engineReads = prepareClass(); }
    void cleanup() { afterRow(); }
    void samplePictures_data() { addSampleRows(true); }
    void samplePictures() { checkSamplePicture(m_engineReads); }

private:
    bool m_engineReads = false;
};

TESSVAR_TEST(PictureImportSamplesTest)
TESSVAR_TEST(HeldOutPictureImportTest)
#include "PictureImportSamplesTest.moc"
