/*
 * Takes four fixture schemas through a full round trip: lay out, grab as a picture, recognize,
 * import into a second scene, and compare with the known diagram. initTestCase() finds out once
 * whether words can be read at all, and each row uses that answer to decide between skipping and
 * judging. The shares of recovered titles, columns, types and links are logged before any floor is
 * applied, so a failing row still shows its figures.
 */
#include "TestRegistry.h"

#include "ImageImportTestSupport.h"
#include "RoundTripSupport.h"

#include "diagram/scene/ERView.h"
#include "imageimport/PictureImport.h"
#include "imageimport/WindowsOcr.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace imageimport_test;
using namespace roundtrip;

namespace {

// With CI set to exactly "true" a row is not skipped for want of words: it goes on to the floors
// and fails there.
bool ocrRequired()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// A diagram without relationships gives "n/a" instead of a division by zero; 1 of 3 gives "33.3%".
QString percent(int part, int whole)
{
    return whole == 0 ? QStringLiteral("n/a")
                      : QString::number(100.0 * part / whole, 'f', 1) + QLatin1Char('%');
}

} // namespace

// Public sample schemas laid out as a user would and grabbed from the canvas (light and dark theme, at
// 100 % and 50 %, background grid showing), imported again from the screenshot.
class ScreenshotImportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Any word read from the drawn text counts as a working engine; the words themselves are
        // not compared.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        m_engineReads = !recognizePictureWords(drawnText(QStringLiteral("customer orders"), font,
                                                         QSize(400, 60), QPoint(10, 40)))
                             .isEmpty();
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("zoom");
        for (const char* name : {"music_store", "trading_company", "film_rental", "decision_support"}) {
            for (bool dark : {false, true}) {
                // Four fixtures, two themes and two zooms make 16 rows.
                for (double zoom : {1.0, 0.5})
                    QTest::addRow("%s, %s, %d %%", name, dark ? "dark" : "light", int(zoom * 100))
                        << QString::fromLatin1(name) << dark << zoom;
            }
        }
    }
    void screenshots()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, dark);
        QFETCH(double, zoom);
        KnownDiagram diagram;
        const QJsonObject document = fixtureDocument(
            QFINDTESTDATA(QStringLiteral("imageimport/fixtures/%1.json").arg(fixture)), &diagram);
        // Without tables the shares below would have nothing to count, so an empty fixture stops
        // the row here.
        QVERIFY2(!diagram.tables.isEmpty(), qPrintable(fixture));
        ERScene scene;
        QVERIFY(scene.loadFromJson(document));
        autoLayoutScene(&scene);
        QHash<QString, QRectF> rects;
        const QImage shot = screenshot(scene, dark ? ThemeKind::Dark : ThemeKind::Light, zoom, &rects);
        QVERIFY(!shot.isNull());
        QTemporaryDir dir;
        const QString name =
            QStringLiteral("%1-%2-%3").arg(fixture, dark ? "dark" : "light").arg(int(zoom * 100));
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        QVERIFY(shot.save(path));
        const QString keep = qEnvironmentVariable("TESSVAR_SCREENSHOT_DIR");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            // QFile::copy does not overwrite, so a picture kept by an earlier run stays.
            QFile::copy(path, QDir(keep).filePath(name + QStringLiteral(".png")));
        }

        QString error;
        const RecognitionResult result = recognizeDiagramImage(path, &error);
        const Shares s = measure(diagram, rects, QRectF(), result);
        // Overlaps are counted in the scene built from the recognition, not in the one that was
        // grabbed.
        ERScene imported;
        QVERIFY(importRecognitionIntoScene(&imported, result, &error));
        const int overlaps = overlappingEntityPairs(imported);
        qInfo("%s: boxes %lld of %d; titles %d/%d (%s); column names %d/%d (%s); types %d/%d (%s); "
              "relationships "
              "found %d/%d; links that match no relationship %d of %d (%s of the relationships); overlapping "
              "boxes %d",
              qPrintable(name), qlonglong(result.boxes.size()), s.tables, s.titles, s.tables,
              qPrintable(percent(s.titles, s.tables)), s.columnNames, s.columns,
              qPrintable(percent(s.columnNames, s.columns)), s.types, s.columns,
              qPrintable(percent(s.types, s.columns)), s.found, s.relationships, s.unmatchedLinks, s.links,
              qPrintable(percent(s.unmatchedLinks, s.relationships)), overlaps);

        // The skip comes after the import check, so a row without words still proves that
        // recognition and import go through.
        if (!ocrRequired() && !m_engineReads)
            QSKIP("no words from tesseract (libtesseract-dev, tesseract-ocr-eng)");
        QCOMPARE(overlaps, 0);
        // The zooms come unchanged from the data table, so the exact comparison holds.
        if (zoom == 1.0) {
            QVERIFY2(s.share(s.titles, s.tables) >= 0.95, "titles");
            QVERIFY2(s.share(s.columnNames, s.columns) >= 0.90, "column names");
            QVERIFY2(s.share(s.types, s.columns) >= 0.95, "column types");
            QVERIFY2(s.share(s.unmatchedLinks, s.relationships) <= 0.05,
                     "links that join tables no line joins");
        } else {
            // At half size column names and types are only logged, but the number of boxes must
            // match exactly.
            QCOMPARE(result.boxes.size(), qsizetype(s.tables));
            QVERIFY2(s.share(s.titles, s.tables) >= 0.80, "titles");
            QVERIFY2(s.share(s.unmatchedLinks, s.relationships) <= 0.10,
                     "links that join tables no line joins");
        }
    }

private:
    bool m_engineReads = false;
};

TESSVAR_TEST(ScreenshotImportTest)
#include "ScreenshotImportTest.moc"
