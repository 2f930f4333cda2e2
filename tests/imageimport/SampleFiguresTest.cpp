#include "TestRegistry.h"

#include "PictureGoals.h"
#include "RoundTripSupport.h"

#include "../exchange/SampleSchemas.h"

#include "app/SceneExport.h"
#include "diagram/scene/LayoutScene.h"
#include "imageimport/BitmapAnalysis.h"
#include "imageimport/PictureImport.h"
#include "imageimport/WindowsOcr.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

using namespace picture_goals;
using namespace roundtrip;

namespace {

// The samples a road is judged on: those tuned on, and those only checked on.
// Of the large samples and the four roads the other rows stand for, only with TESSVAR_FIGURES=all: the
// whole table takes an hour under the sanitizers.
constexpr int kMostTablesByDefault = 16;

bool isDefaultRoad(Road road)
{
    return road == Road::Svg || road == Road::Png || road == Road::Light100 || road == Road::Dark50;
}

void addRows(const QList<sample_schemas::Sample>& samples, const char* set,
             const QList<Road>& these = allRoads(), int mostTables = kMostTablesByDefault)
{
    const bool all = qEnvironmentVariable("TESSVAR_FIGURES") == QLatin1String("all");
    const QString only = qEnvironmentVariable("TESSVAR_FIGURES_SAMPLE");
    const QString roads = qEnvironmentVariable("TESSVAR_FIGURES_ROAD");
    for (const sample_schemas::Sample& sample : samples) {
        const QString name = QString::fromLatin1(sample.name);
        const QString path =
            sample.file.contains(QLatin1Char('/')) ? sample.file : sample_schemas::samplePath(sample.file);
        if ((!only.isEmpty() && name != only) || (only.isEmpty() && !all && sample.tables > mostTables))
            continue;
        for (Road road : these) {
            if ((!roads.isEmpty() && !QString::fromLatin1(roadName(road)).contains(roads)) ||
                (roads.isEmpty() && !all && !isDefaultRoad(road)))
                continue;
            QTest::addRow("%s: %s, %s", set, qPrintable(name), roadName(road)) << path << int(road);
        }
    }
}

// One row: the sample laid out, exported or grabbed by its road, read back and measured against the road's
// floors.
void checkFigures(bool engineReads)
{
    QFETCH(QString, file);
    QFETCH(int, road);
    const Road r = Road(road);
    if (!ocrRequired() && !engineReads)
        QSKIP("no words from tesseract (libtesseract-dev, tesseract-ocr-eng)");
    QString error;
    const QJsonObject imported = mermaidFileToDiagramJson(file, &error);
    QVERIFY2(!imported.isEmpty(), qPrintable(error));
    KnownDiagram diagram;
    const QJsonObject document = knownDocument(imported, &diagram);
    ERScene scene;
    QVERIFY(scene.loadFromJson(document));
    autoLayoutScene(&scene);

    QTemporaryDir dir;
    QHash<QString, QRectF> rects;
    QRectF source;
    QString path;
    if (r == Road::Svg) {
        rects = entityRects(scene);
        source = exportSource(scene);
        path = dir.filePath(QStringLiteral("diagram.svg"));
        QVERIFY2(exportSceneToSvg(&scene, path, &error), qPrintable(error));
    } else if (r == Road::Png) {
        rects = entityRects(scene);
        path = dir.filePath(QStringLiteral("diagram.png"));
        QVERIFY(renderPng(scene, &source).save(path));
    } else {
        const QImage shot =
            screenshot(scene, isDark(r) ? ThemeKind::Dark : ThemeKind::Light, zoomOf(r), &rects);
        path = dir.filePath(QStringLiteral("shot.png"));
        QVERIFY(shot.save(path));
    }
    const QString keep = qEnvironmentVariable("TESSVAR_FIGURES_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile::copy(path,
                    QDir(keep).filePath(QString(QTest::currentDataTag())
                                            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                                     QStringLiteral("-")) +
                                        QLatin1Char('.') + QFileInfo(path).suffix()));
    }

    // A bitmap longer than the working bitmap's side is analysed reduced: its boxes are in that frame.
    if (r != Road::Svg) {
        const QSize size = QImageReader(path).size();
        const double longer = std::max(size.width(), size.height());
        if (longer > kMaxBitmapSide) {
            const QTransform reduced =
                QTransform::fromScale(kMaxBitmapSide / longer, kMaxBitmapSide / longer);
            for (QRectF& rect : rects)
                rect = reduced.mapRect(rect.translated(-source.topLeft()));
            source = QRectF();
        }
    }
    const RecognitionResult result = recognizeDiagramImage(path, &error);
    const Shares s = measure(diagram, rects, source, result);
    qInfo("FIGURES | %s | boxes %lld/%d | titles %s | columns %s | types %s | relationships %s | "
          "invented %d",
          QTest::currentDataTag(), qlonglong(result.boxes.size()), s.tables,
          qPrintable(share(s.titles, s.tables)), qPrintable(share(s.columnNames, s.columns)),
          qPrintable(share(s.types, s.columns)), qPrintable(share(s.found, s.relationships)),
          s.unmatchedLinks);

    // Each floor is held where it is reached; where it is not yet, the row says so and the figure stays
    // reported above.
    const Floors floors = floorsOf(r);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const auto hold = [&tag](bool reached, const char* measure) { return holdsGoal(tag, reached, measure); };
    QVERIFY2(hold(s.share(s.titles, s.tables) >= floors.titles, "titles"), "titles");
    if (floors.columnNames >= 0)
        QVERIFY2(hold(s.share(s.columnNames, s.columns) >= floors.columnNames, "column names"),
                 "column names");
    if (floors.types >= 0)
        QVERIFY2(hold(s.share(s.types, s.columns) >= floors.types, "types"), "types");
    QVERIFY2(hold(s.unmatchedLinks <= floors.inventedPerRelationship * s.relationships, "invented links"),
             "links that match no relationship");
}

} // namespace

// Every public sample schema laid out as a user would, exported (SVG, PNG at 100 %) and grabbed from the
// canvas (light and dark, 100 % and 50 %), read back: titles, column names, types, relationships found
// and links that match no relationship, against the floors each road must reach. The rows are one
// class per set, so that CTest runs them side by side and each stays within its time limit on a slow machine.
class SampleFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_engineReads = engineReads(); }

    void figures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("road");
        addRows(sample_schemas::samples(), "tuned");
        // Shapes that once broke the reader: tables of 95 and 60 columns, keys that are foreign keys too.
        addRows({{"wide tables", QFINDTESTDATA("imageimport/fixtures/wide_tables.mmd"), 4, 3}}, "case");
    }
    void figures() { checkFigures(m_engineReads); }

private:
    bool m_engineReads = false;
};

// The samples only checked on, by the roads of our own exports and by those of screenshots.
void addHeldOutRows(const QList<Road>& roads)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("road");
    addRows(sample_schemas::heldOutSamples(), "held out", roads);
    // Names that end in digits after an underscore (s_dist_01 to s_dist_10, w_street_1), never tuned on.
    addRows(
        {{"order entry benchmark", QFINDTESTDATA("imageimport/fixtures/order_entry_benchmark.mmd"), 9, 12}},
        "held out", roads);
}

class HeldOutExportFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_engineReads = engineReads(); }
    void figures_data() { addHeldOutRows({Road::Svg, Road::Png}); }
    void figures() { checkFigures(m_engineReads); }

private:
    bool m_engineReads = false;
};

class HeldOutScreenshotFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_engineReads = engineReads(); }
    void figures_data() { addHeldOutRows({Road::Light100, Road::Dark100, Road::Light50, Road::Dark50}); }
    void figures() { checkFigures(m_engineReads); }

private:
    bool m_engineReads = false;
};

// One set of samples on every default road, a class of its own so that each stays within its time limit.
class SetFiguresTest : public QObject {
    Q_OBJECT
public:
    SetFiguresTest(QList<sample_schemas::Sample> samples, const char* set,
                   int mostTables = kMostTablesByDefault)
        : m_samples(std::move(samples)), m_set(set), m_mostTables(mostTables)
    {
    }

private slots:
    void initTestCase() { m_engineReads = engineReads(); }
    void figures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("road");
        addRows(m_samples, m_set, allRoads(), m_mostTables);
    }
    void figures() { checkFigures(m_engineReads); }

private:
    QList<sample_schemas::Sample> m_samples;
    const char* m_set;
    int m_mostTables;
    bool m_engineReads = false;
};

// The samples added after the held-out ones, since looked into.
class CheckFiguresTest : public SetFiguresTest {
    Q_OBJECT
public:
    CheckFiguresTest() : SetFiguresTest(sample_schemas::checkSamples(), "check") {}
};

// The later sets hold larger samples: by default those of up to 20 tables, so that each class stays within
// its time limit under the sanitizers on a slow machine; the others only with TESSVAR_FIGURES=all.
constexpr int kMostFreshTablesByDefault = 20;

// The samples added after the check samples, since tuned on.
class FreshFiguresTest : public SetFiguresTest {
    Q_OBJECT
public:
    FreshFiguresTest() : SetFiguresTest(sample_schemas::freshSamples(), "fresh", kMostFreshTablesByDefault) {}
};

// The samples added once the fresh ones were tuned on, since tuned on in their turn.
class UnseenFiguresTest : public SetFiguresTest {
    Q_OBJECT
public:
    UnseenFiguresTest() : SetFiguresTest(sample_schemas::unseenSamples(), "unseen", kMostFreshTablesByDefault)
    {
    }
};

// The samples added once the unseen ones were tuned on, never tuned on nor looked into but the family
// history (since looked into).
class UntouchedFiguresTest : public SetFiguresTest {
    Q_OBJECT
public:
    UntouchedFiguresTest()
        : SetFiguresTest(sample_schemas::untouchedSamples(), "untouched", kMostFreshTablesByDefault)
    {
    }
};

// The samples added once the untouched ones were in use, the check set others' changes were judged on,
// since looked into.
class ReserveFiguresTest : public SetFiguresTest {
    Q_OBJECT
public:
    ReserveFiguresTest()
        : SetFiguresTest(sample_schemas::reserveSamples(), "reserve", kMostFreshTablesByDefault)
    {
    }
};

// The samples added once the reserve ones were in use, the check set others' changes are judged on from
// then, never tuned on nor looked into.
class BlindFiguresTest : public SetFiguresTest {
    Q_OBJECT
public:
    BlindFiguresTest() : SetFiguresTest(sample_schemas::blindSamples(), "blind", kMostFreshTablesByDefault) {}
};

TESSVAR_TEST(SampleFiguresTest)
TESSVAR_TEST(HeldOutExportFiguresTest)
TESSVAR_TEST(HeldOutScreenshotFiguresTest)
TESSVAR_TEST(CheckFiguresTest)
TESSVAR_TEST(FreshFiguresTest)
TESSVAR_TEST(UnseenFiguresTest)
TESSVAR_TEST(UntouchedFiguresTest)
TESSVAR_TEST(ReserveFiguresTest)
TESSVAR_TEST(BlindFiguresTest)
#include "SampleFiguresTest.moc"
