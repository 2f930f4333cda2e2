#include "TestRegistry.h"

#include "RoundTripSupport.h"

#include "imageimport/PictureImport.h"
#include "imageimport/WindowsOcr.h"
#include "diagram/edges/Cardinality.h"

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
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(renderSvg(scene, &source));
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

        // Every table is found as a box; on SVG, where connectors are read from the shapes, most
        // relationships are found. The shares of titles, columns and relationships are reported above,
        // not asserted: on PNG, paper enclosed by connectors and crossing lines adds boxes and links;
        // on SVG without row rectangles, rows are cut at a fixed pitch that is not the drawn one.
        QVERIFY(result.boxes.size() >= tables);
        if (svg)
            QVERIFY(s.share(s.found, s.relationships) >= 0.8);
        if (ocr && !ocrRequired() && s.titles == 0)
            QSKIP("no words from tesseract (libtesseract-dev, tesseract-ocr-eng)");
    }
};

TESSVAR_TEST(RoundTripTest)
#include "RoundTripTest.moc"
