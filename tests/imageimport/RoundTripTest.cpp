#include "TestRegistry.h"

#include "RoundTripSupport.h"

#include "app/SceneExport.h"
#include "imageimport/PictureImport.h"
#include "imageimport/WindowsOcr.h"
#include "diagram/edges/Cardinality.h"
#include "diagram/scene/LayoutScene.h"

#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

using namespace roundtrip;

namespace {

bool ocrRequired()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

QString percent(int part, int whole)
{
    return whole == 0 ? QStringLiteral("n/a") : QString::number(100.0 * part / whole, 'f', 1) + QLatin1Char('%');
}

} // namespace

// Three known diagrams drawn as the export draws them, as PNG at 100 % and as SVG, imported again.
class RoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setOcrWordSourceForTesting({}); }

    void roundTrip_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<bool>("svg");
        QTest::addColumn<bool>("ocr");
        for (int tables : {5, 15, 30}) {
            for (bool svg : {false, true}) {
                for (bool ocr : {true, false})
                    QTest::addRow("%d tables, %s, %s", tables, svg ? "SVG" : "PNG", ocr ? "OCR" : "glyphs")
                        << tables << svg << ocr;
            }
        }
    }
    void roundTrip()
    {
        QFETCH(int, tables);
        QFETCH(bool, svg);
        QFETCH(bool, ocr);
        const KnownDiagram diagram = knownDiagram(tables);
        ERScene scene;
        buildScene(scene, diagram);
        const QHash<QString, QRectF> rects = entityRects(scene);
        QTemporaryDir dir;
        QRectF source;
        QString path;
        if (svg) {
            path = dir.filePath(QStringLiteral("diagram.svg"));
            source = exportSource(scene);
            QString exportError;
            QVERIFY2(exportSceneToSvg(&scene, path, &exportError), qPrintable(exportError));
            // The measures below map scene rectangles into the file's frame.
            const QSizeF written = QSvgRenderer(path).viewBoxF().size();
            QVERIFY(std::abs(written.width() - source.width()) < 0.01 && std::abs(written.height() - source.height()) < 0.01);
        } else {
            path = dir.filePath(QStringLiteral("diagram.png"));
            QVERIFY(renderPng(scene, &source).save(path));
        }
        if (qEnvironmentVariableIsSet("TESSVAR_ROUNDTRIP_KEEP"))
            QFile::copy(path, QStringLiteral("/tmp/roundtrip-%1.%2").arg(tables).arg(svg ? "svg" : "png"));
        if (!ocr)
            setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });

        QString error;
        const RecognitionResult result = recognizeDiagramImage(path, &error);
        const Shares s = measure(diagram, rects, source, result);
        qInfo("%d tables %s %s: boxes %lld of %d; titles %s; column names %s; types %s; relationships found %s; "
              "unmatched links %d of %d; oriented parent -> child %s",
              tables, svg ? "SVG" : "PNG", ocr ? "OCR" : "glyphs", qlonglong(result.boxes.size()), s.tables,
              qPrintable(percent(s.titles, s.tables)), qPrintable(percent(s.columnNames, s.columns)),
              qPrintable(percent(s.types, s.columns)), qPrintable(percent(s.found, s.relationships)),
              s.unmatchedLinks, s.links, qPrintable(percent(s.oriented, s.found)));

        // Into a fresh scene: every edge runs parent → child with One and Many and its key row on the child.
        ERScene imported;
        QVERIFY(importRecognitionIntoScene(&imported, result, &error));
        for (QGraphicsItem* item : imported.items()) {
            auto* edge = dynamic_cast<EdgeItem*>(item);
            if (!edge)
                continue;
            QCOMPARE(edge->startCard(), int(Cardinality::One));
            QCOMPARE(edge->endCard(), int(Cardinality::Many));
            for (int row = 0; row < edge->fromEntity()->attributeCount(); ++row)
                QVERIFY(edge->fromEntity()->attributeFkEdgeId(row) != edge->id());
        }

        // The glyph road is reported only. On the OCR road (skipped without the engine, never in CI) the
        // shares of titles, column names and relationships are held, and few links may be unmatched: on
        // SVG connectors are read from the shapes; on PNG, where lines that run together still reach
        // several boxes, the columns that name a box tell which of those pairs are drawn.
        QVERIFY(result.boxes.size() >= tables);
        if (!ocr)
            return;
        if (!ocrRequired() && s.titles == 0)
            QSKIP("no words from tesseract (libtesseract-dev, tesseract-ocr-eng)");
        QVERIFY2(s.share(s.titles, s.tables) >= 0.95, "titles");
        QVERIFY2(s.share(s.columnNames, s.columns) >= 0.90, "column names");
        QVERIFY2(s.share(s.found, s.relationships) >= 0.90, "relationships");
        QVERIFY2(s.share(s.unmatchedLinks, s.links) <= 0.05, "unmatched links");
        QCOMPARE(s.misreadDigits, 0);
    }

    // Public sample schemas transcribed into diagram JSON (beside this file), laid out, exported as SVG
    // and as PNG at 100 % and read back on the OCR road: key rows drawn bold and underlined, long
    // upper-case types, digits inside types, tables joined by lines that run close together.
    void sampleSchemas_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("svg");
        for (const char* name : {"music_store", "trading_company", "film_rental", "decision_support"}) {
            for (bool svg : {false, true})
                QTest::addRow("%s, %s", name, svg ? "SVG" : "PNG") << QString::fromLatin1(name) << svg;
        }
    }
    void sampleSchemas()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, svg);
        KnownDiagram diagram;
        const QJsonObject document =
            fixtureDocument(QFINDTESTDATA(QStringLiteral("imageimport/fixtures/%1.json").arg(fixture)), &diagram);
        QVERIFY2(!diagram.tables.isEmpty(), qPrintable(fixture));
        ERScene scene;
        QVERIFY(scene.loadFromJson(document));
        autoLayoutScene(&scene);
        const QHash<QString, QRectF> rects = entityRects(scene);
        QTemporaryDir dir;
        QRectF source;
        QString path;
        if (svg) {
            path = dir.filePath(QStringLiteral("diagram.svg"));
            source = exportSource(scene);
            QString exportError;
            QVERIFY2(exportSceneToSvg(&scene, path, &exportError), qPrintable(exportError));
        } else {
            path = dir.filePath(QStringLiteral("diagram.png"));
            QVERIFY(renderPng(scene, &source).save(path));
        }
        if (qEnvironmentVariableIsSet("TESSVAR_ROUNDTRIP_KEEP"))
            QFile::copy(path, QStringLiteral("/tmp/roundtrip-%1.%2").arg(fixture, svg ? "svg" : "png"));

        QString error;
        const RecognitionResult result = recognizeDiagramImage(path, &error);
        const Shares s = measure(diagram, rects, source, result);
        ERScene imported;
        QVERIFY(importRecognitionIntoScene(&imported, result, &error));
        const int overlaps = overlappingEntityPairs(imported);
        qInfo("%s %s: boxes %lld of %d; titles %s; column names %s; types %s; relationships found %s; "
              "unmatched links %d of %d (%s); overlapping boxes after the load %d",
              qPrintable(fixture), svg ? "SVG" : "PNG", qlonglong(result.boxes.size()), s.tables,
              qPrintable(percent(s.titles, s.tables)), qPrintable(percent(s.columnNames, s.columns)),
              qPrintable(percent(s.types, s.columns)), qPrintable(percent(s.found, s.relationships)),
              s.unmatchedLinks, s.links, qPrintable(percent(s.unmatchedLinks, s.links)), overlaps);

        if (!ocrRequired() && s.titles == 0)
            QSKIP("no words from tesseract (libtesseract-dev, tesseract-ocr-eng)");
        QVERIFY2(s.share(s.titles, s.tables) >= 0.95, "titles");
        QVERIFY2(s.share(s.columnNames, s.columns) >= 0.90, "column names");
        QVERIFY2(s.share(s.types, s.columns) >= 0.85, "column types");
        QVERIFY2(s.share(s.found, s.relationships) >= 0.95, "relationships");
        QVERIFY2(s.share(s.unmatchedLinks, s.links) <= 0.05, "links that join tables no line joins");
        QCOMPARE(s.misreadDigits, 0);
        QCOMPARE(overlaps, 0);
    }
};

TESSVAR_TEST(RoundTripTest)
#include "RoundTripTest.moc"
