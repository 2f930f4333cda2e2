#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "diagram/scene/LayoutScene.h"
#include "diagram/style/ThemeManager.h"
#include "imageimport/BitmapAnalysis.h"
#include "imageimport/CanvasTitleReader.h"
#include "imageimport/GlyphReader.h"
#include "imageimport/PictureImport.h"
#include "imageimport/TextAssignment.h"
#include "imageimport/WindowsOcr.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <zlib.h>

// A 2400 × 1600 PNG of 30 tables and 40 relationships. Targets (Release): analysis without text
// ≤ 200 ms; whole import ≤ 1.5 s on the glyph road, ≤ 4 s with the OCR layer, of which all but the OCR
// call ≤ 0.5 s (wholeImportBesideOcrCall: the OCR layer's words read once beforehand and handed in).
// Canvas screenshots (screenshotRecognition): a 50 % screenshot, a quarter of the pixels, takes no longer
// than the 100 % one of the same diagram; times are medians of three runs in the thread's processor time,
// the OCR call included and shown apart, and each 50 % row prints its ratio to the 100 % row, least runs.
namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Median of seven runs, in milliseconds of the thread's processor time: a busy machine stretches the
// wall-clock time of short runs far more than their work.
template <typename F> double medianMs(F&& work)
{
    QList<double> times;
    for (int i = 0; i < 7; ++i) {
        const double start = threadCpuMs();
        work();
        times.append(threadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// 30 tables of four to six columns, each after the first referring to an earlier one.
QJsonObject thirtyTables()
{
    static const char* const names[] = {"customers", "orders", "products", "invoices", "payments", "stores"};
    static const char* const columns[][2] = {{"name", "varchar(80)"},
                                             {"created_at", "timestamp"},
                                             {"amount", "numeric(12,2)"},
                                             {"status", "char(10)"},
                                             {"notes", "text"}};
    QJsonArray entities;
    QJsonArray edges;
    for (int i = 0; i < 30; ++i) {
        QJsonArray rows{QJsonObject{{"name", "id"}, {"type", "uuid"}, {"isPrimaryKey", true}}};
        for (int c = 0; c < 3 + i % 3; ++c)
            rows.append(QJsonObject{{"name", columns[c][0]}, {"type", columns[c][1]}});
        if (i > 0) {
            rows.append(
                QJsonObject{{"name", QStringLiteral("%1_%2_id").arg(names[(i - 1) / 2 % 6]).arg((i - 1) / 2)},
                            {"type", "uuid"},
                            {"isForeignKey", true},
                            {"fkEdgeId", QStringLiteral("e%1").arg(i)}});
            edges.append(QJsonObject{{"id", QStringLiteral("e%1").arg(i)},
                                     {"from", QStringLiteral("t%1").arg((i - 1) / 2)},
                                     {"to", QStringLiteral("t%1").arg(i)},
                                     {"startCard", 0},
                                     {"endCard", 1}});
        }
        entities.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)},
                                    {"title", QStringLiteral("%1_%2").arg(names[i % 6]).arg(i)},
                                    {"x", 0.0},
                                    {"y", 0.0},
                                    {"attributes", rows}});
    }
    return QJsonObject{{"version", "1.0"}, {"type", "er-diagram"}, {"entities", entities}, {"edges", edges}};
}

// The canvas as the window shows it, grid and all, the whole diagram in view at `zoom`; `rects` gets each
// entity's outline in the picture's pixels, by entity id.
QImage canvasScreenshot(ERScene& scene, ThemeKind kind, double zoom, QHash<QString, QRectF>* rects)
{
    const auto recolour = [&scene] {
        for (QGraphicsItem* item : scene.items()) {
            if (item->type() == EntityItem::Type)
                static_cast<EntityItem*>(item)->refreshColors();
        }
    };
    ThemeManager::instance().setTheme(kind);
    recolour();
    scene.setShowGrid(true);
    ERView view(&scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setZoom(zoom);
    const QRectF items = scene.itemsBoundingRect().adjusted(-40, -40, 40, 40);
    view.resize((items.size() * zoom).toSize() + (view.size() - view.viewport()->size()));
    view.show();
    view.centerOn(items.center());
    QCoreApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type)
            rects->insert(static_cast<EntityItem*>(item)->id(),
                          view.mapFromScene(item->sceneBoundingRect()).boundingRect());
    }
    ThemeManager::instance().setTheme(ThemeKind::Light);
    recolour();
    return shot;
}

// A sample schema's diagram from the tests' fixtures.
QJsonObject fixtureDocument(const QString& name)
{
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tests/imageimport/fixtures/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// What a diagram shows: its titles by entity id and its relationships between two different tables.
struct Known {
    QHash<QString, QString> titles;
    QList<QPair<QString, QString>> relationships;
};

Known knownOf(const QJsonObject& document)
{
    Known known;
    for (const QJsonValue& value : document.value(QStringLiteral("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        known.titles.insert(entity.value(QStringLiteral("id")).toString(),
                            entity.value(QStringLiteral("title")).toString());
    }
    for (const QJsonValue& value : document.value(QStringLiteral("edges")).toArray()) {
        const QString from = value[QStringLiteral("from")].toString();
        const QString to = value[QStringLiteral("to")].toString();
        if (from != to)
            known.relationships.append({from, to});
    }
    return known;
}

struct Read {
    int titles = 0;
    int found = 0;
    int invented = 0;
};

// Each entity is matched to the recognised box that overlaps its outline most (more than half of the
// union), then what was read is counted.
Read readBack(const Known& known, const QHash<QString, QRectF>& rects, const RecognitionResult& result)
{
    QHash<QString, int> boxOf;
    for (auto it = rects.cbegin(); it != rects.cend(); ++it) {
        double best = 0.5;
        for (int b = 0; b < result.boxes.size(); ++b) {
            const QRectF a = it.value();
            const QRectF r = result.boxes.at(b).box;
            const QRectF inter = a.intersected(r);
            const double common = inter.width() * inter.height();
            const double iou = common / (a.width() * a.height() + r.width() * r.height() - common);
            if (iou > best) {
                best = iou;
                boxOf.insert(it.key(), b);
            }
        }
    }
    Read read;
    for (auto it = known.titles.cbegin(); it != known.titles.cend(); ++it) {
        const int b = boxOf.value(it.key(), -1);
        read.titles += b >= 0 && result.boxes.at(b).title == it.value() ? 1 : 0;
    }
    const auto joins = [&](const RecognizedLink& link, const QPair<QString, QString>& rel) {
        const int p = boxOf.value(rel.first, -1);
        const int c = boxOf.value(rel.second, -1);
        return p >= 0 && c >= 0 && ((link.from == p && link.to == c) || (link.from == c && link.to == p));
    };
    for (const auto& rel : known.relationships) {
        read.found += std::any_of(result.links.cbegin(), result.links.cend(),
                                  [&](const RecognizedLink& link) { return joins(link, rel); })
                          ? 1
                          : 0;
    }
    for (const RecognizedLink& link : result.links) {
        read.invented += std::none_of(known.relationships.cbegin(), known.relationships.cend(),
                                      [&](const auto& rel) { return joins(link, rel); })
                             ? 1
                             : 0;
    }
    return read;
}

} // namespace

class PictureImportBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        m_picture = QImage(2400, 1600, QImage::Format_RGB32);
        m_picture.fill(Qt::white);
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont title(QStringLiteral("JetBrains Mono"));
        title.setPointSize(10);
        title.setBold(true);
        QFont row(QStringLiteral("JetBrains Mono"));
        row.setPointSize(10);
        static const char* const names[] = {"customers", "orders", "products", "invoices", "payments", "stores"};
        static const char* const columns[] = {"id", "name", "created_at", "amount", "status"};
        static const char* const types[] = {"uuid", "varchar(80)", "timestamp", "numeric", "text"};
        QList<QRect> boxes;
        for (int i = 0; i < 30; ++i) {
            const QRect box(60 + (i % 6) * 390, 60 + (i / 6) * 300, 230, 150);
            boxes.append(box);
            painter.setPen(QPen(Qt::black, 1.5));
            painter.setBrush(QColor(250, 250, 250));
            painter.drawRoundedRect(box, 6, 6);
            painter.drawLine(box.left(), box.top() + 28, box.right(), box.top() + 28);
            painter.setFont(title);
            painter.drawText(QRect(box.left(), box.top(), box.width(), 28), Qt::AlignCenter,
                             QStringLiteral("%1_%2").arg(QString::fromLatin1(names[i % 6])).arg(i));
            painter.setFont(row);
            for (int r = 0; r < 5; ++r) {
                const QRect line(box.left() + 10, box.top() + 34 + r * 22, box.width() - 20, 22);
                painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(columns[r]));
                painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(types[r]));
            }
        }
        painter.setPen(QPen(Qt::black, 1.5));
        int lines = 0;
        for (int i = 0; i < 30 && lines < 40; ++i) {
            if (i % 6 < 5 && lines < 40) { // to the right neighbour
                painter.drawLine(boxes[i].right(), boxes[i].center().y(), boxes[i + 1].left(), boxes[i].center().y());
                ++lines;
            }
            if (i + 6 < 30 && i % 2 == 0 && lines < 40) { // down, with an elbow
                const int x = boxes[i].center().x();
                const int midY = boxes[i].bottom() + 40;
                painter.drawLine(x, boxes[i].bottom(), x, midY);
                painter.drawLine(x, midY, boxes[i + 6].center().x() + 30, midY);
                painter.drawLine(boxes[i + 6].center().x() + 30, midY, boxes[i + 6].center().x() + 30, boxes[i + 6].top());
                ++lines;
            }
        }
        painter.end();
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("diagram.png"));
        QVERIFY(m_picture.save(m_path));
        buildGlyphTemplates(20); // warm the font machinery
    }

    void cleanup() { setOcrWordSourceForTesting({}); }

    // Candidates nested one inside the other, n and 2n of them: each was once compared with every pair
    // of the smaller ones.
    void nestedRectangles()
    {
        const auto nested = [](int count) {
            QList<QRectF> rects;
            const double side = 6.0 * count + 100;
            for (int i = 0; i < count; ++i)
                rects.append(QRectF(3.0 * i, 3.0 * i, side - 6.0 * i, side - 6.0 * i));
            return rects;
        };
        const double three = medianMs([&] { QCOMPARE(mergeBoxes(nested(3000)).size(), 1); });
        const double six = medianMs([&] { QCOMPARE(mergeBoxes(nested(6000)).size(), 1); });
        qInfo("nested rectangles merged: 3,000 %.2f ms, 6,000 %.2f ms, ratio %.2f (linear: 2)", three, six,
              six / three);
    }

    // Title bars 10 above their bodies, n and 2n pairs: the joins once started again from the first
    // pair after each.
    void titleBarPairs()
    {
        const auto pairs = [](int count) {
            QList<QRectF> rects;
            for (int i = 0; i < count; ++i) {
                const double x = 200.0 * (i % 50);
                const double y = 200.0 * (i / 50);
                rects.append(QRectF(x, y, 120, 30));
                rects.append(QRectF(x, y + 40, 120, 100));
            }
            return rects;
        };
        const double two = medianMs([&] { QCOMPARE(mergeBoxes(pairs(2000)).size(), 2000); });
        const double four = medianMs([&] { QCOMPARE(mergeBoxes(pairs(4000)).size(), 4000); });
        qInfo("title bars joined: 2,000 pairs %.2f ms, 4,000 pairs %.2f ms, ratio %.2f (linear: 2)", two,
              four, four / two);
    }

    // The paper reachable from the border of the 2400 x 1600 picture.
    void outsidePaper()
    {
        const QImage bitmap = binarizeImage(m_picture);
        QImage mask;
        QBENCHMARK
        {
            mask = outsidePaperMask(bitmap);
        }
        QVERIFY(!mask.isNull());
    }

    void analysisWithoutText()
    {
        QList<QRectF> boxes;
        QList<RecognizedLink> links;
        QBENCHMARK {
            const QImage bitmap = binarizeImage(m_picture);
            boxes = findBoxes(bitmap);
            links = findConnectorLinks(bitmap, boxes);
        }
        qInfo("boxes %lld, links %lld", qlonglong(boxes.size()), qlonglong(links.size()));
        QCOMPARE(boxes.size(), 30);
    }

    void textByGlyphReader()
    {
        const QImage bitmap = binarizeImage(m_picture);
        const QList<QRectF> boxes = findBoxes(bitmap);
        QBENCHMARK_ONCE {
            RecognitionResult result;
            for (const QRectF& b : boxes)
                result.boxes.append(RecognizedBox {b, QRectF(), {}, QString(), {}, false});
            result.assignTextBlocksToBoxes(readTextBlocks(bitmap, boxes));
        }
    }

    void ocrCallAlone()
    {
        QList<OcrWord> words;
        QBENCHMARK_ONCE {
            words = recognizeTextWithWindowsOcr(m_picture);
        }
        qInfo("words %lld", qlonglong(words.size()));
    }

    // The same diagram in dark colours, as a picture of the dark theme: its background is one dark stroke
    // the size of the picture, which the OCR layer once walked pixel by pixel: the call took three times as
    // long as it does going by runs.
    void ocrCallOnDarkPicture()
    {
        QImage dark = m_picture;
        dark.invertPixels();
        QList<OcrWord> words;
        QBENCHMARK_ONCE
        {
            words = recognizeTextWithWindowsOcr(dark);
        }
        qInfo("words %lld", qlonglong(words.size()));
    }

    void textByOcrLayer()
    {
        const QList<OcrWord> words = recognizeTextWithWindowsOcr(m_picture);
        RecognitionResult boxesOnly;
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
        const QImage bitmap = binarizeImage(m_picture);
        for (const QRectF& b : findBoxes(bitmap))
            boxesOnly.boxes.append(RecognizedBox {b, QRectF(), {}, QString(), {}, false});
        QBENCHMARK_ONCE {
            RecognitionResult result = boxesOnly;
            assignOcrWordsToBoxes(&result, words, m_picture.size(), QRectF(0, 0, bitmap.width(), bitmap.height()));
        }
    }

    void wholeImportGlyphRoad()
    {
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
        ERScene scene;
        QBENCHMARK_ONCE {
            QVERIFY(importImageIntoScene(&scene, m_path, nullptr));
        }
        QCOMPARE(scene.tableCount(), 30);
    }

    void wholeImportBesideOcrCall()
    {
        const QList<OcrWord> words = recognizeTextWithWindowsOcr(m_picture);
        setOcrWordSourceForTesting([words](const QImage&) { return words; });
        ERScene scene;
        QBENCHMARK {
            QVERIFY(importImageIntoScene(&scene, m_path, nullptr));
        }
        QCOMPARE(scene.tableCount(), 30);
    }

    // Recognition of canvas screenshots as the window's Import from Image runs it, the OCR call included
    // in every run: 30 laid-out tables and two of the public sample schemas, light and dark, at 100 % and
    // 50 %. Each run is checked as well as timed: titles read exactly, links that join two tables a
    // relationship joins, and links that join tables no relationship joins (invented).
    void screenshotRecognition_data()
    {
        QTest::addColumn<QString>("diagram");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("zoom");
        for (const char* diagram : {"thirty tables", "decision_support", "film_rental"}) {
            for (bool dark : {false, true}) {
                for (double zoom : {1.0, 0.5})
                    QTest::addRow("%s, %s, %d %%", diagram, dark ? "dark" : "light", int(zoom * 100))
                        << QString::fromLatin1(diagram) << dark << zoom;
            }
        }
    }
    void screenshotRecognition()
    {
        QFETCH(QString, diagram);
        QFETCH(bool, dark);
        QFETCH(double, zoom);
        const QJsonObject document =
            diagram == QLatin1String("thirty tables") ? thirtyTables() : fixtureDocument(diagram);
        QVERIFY2(!document.isEmpty(), qPrintable(diagram));
        ERScene source;
        QVERIFY(source.loadFromJson(document));
        autoLayoutScene(&source);
        QHash<QString, QRectF> rects;
        const QImage shot = canvasScreenshot(source, dark ? ThemeKind::Dark : ThemeKind::Light, zoom, &rects);
        const QString path = m_dir.filePath(QStringLiteral("screenshot.png"));
        QVERIFY(shot.save(path));
        const Known known = knownOf(document);

        // The engine itself, timed at each call.
        double ocrMs = 0;
        int ocrCalls = 0;
        setOcrWordSourceForTesting([&](const QImage& picture) {
            const double start = threadCpuMs();
            const QList<OcrWord> words = recognizeTextWithPlatformOcr(picture);
            ocrMs += threadCpuMs() - start;
            ++ocrCalls;
            return words;
        });
        QList<double> totals;
        QList<double> ocr;
        QList<double> beside;
        RecognitionResult result;
        for (int run = 0; run < 3; ++run) {
            ocrMs = 0;
            ocrCalls = 0;
            const double start = threadCpuMs();
            result = recognizeDiagramImage(path, nullptr);
            totals.append(threadCpuMs() - start);
            ocr.append(ocrMs);
            beside.append(totals.last() - ocrMs);
        }
        for (QList<double>* times : {&totals, &ocr, &beside})
            std::sort(times->begin(), times->end());
        const Read read = readBack(known, rects, result);
        qInfo("%s %dx%d: recognition %.0f ms: the OCR call %.0f ms (%d a run), the rest %.0f ms; boxes %lld "
              "of %lld, titles %d of %lld, relationships found %d of %lld, invented links %d",
              QTest::currentDataTag(), shot.width(), shot.height(), totals.at(1), ocr.at(1), ocrCalls,
              beside.at(1), qlonglong(result.boxes.size()), qlonglong(known.titles.size()), read.titles,
              qlonglong(known.titles.size()), read.found, qlonglong(known.relationships.size()),
              read.invented);
        // The rows run 100 % before 50 % for each diagram and theme; the least run of each counts.
        const QString pair = diagram + (dark ? QStringLiteral(" dark") : QStringLiteral(" light"));
        if (zoom == 1.0) {
            m_fullSizeMs.insert(pair, totals.first());
        } else if (m_fullSizeMs.contains(pair)) {
            const double ratio = totals.first() / m_fullSizeMs.value(pair);
            qInfo("%s: 50 %% / 100 %% = %.0f ms / %.0f ms = %.2f, least of three runs (goal <= 1: %s)",
                  qPrintable(pair), totals.first(), m_fullSizeMs.value(pair), ratio,
                  ratio <= 1.0 ? "held" : "MISSED");
        }
        QCOMPARE(result.boxes.size(), known.titles.size());
    }

    // The canvas title reader alone, the stage that costs most beside the OCR call: the titles of the
    // thirty laid-out tables read again in the canvas font from the screenshot, in the header bands and
    // with the engine's titles that the recognition found. A median of seven runs; the fingerprint of the
    // readings (texts and scores) tells whether a change to the reader's speed changed what it reads.
    void canvasTitleReading_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("zoom");
        for (bool dark : {false, true}) {
            for (double zoom : {1.0, 0.5})
                QTest::addRow("%s, %d %%", dark ? "dark" : "light", int(zoom * 100)) << dark << zoom;
        }
    }
    void canvasTitleReading()
    {
        QFETCH(bool, dark);
        QFETCH(double, zoom);
        ERScene source;
        QVERIFY(source.loadFromJson(thirtyTables()));
        autoLayoutScene(&source);
        QHash<QString, QRectF> rects;
        const QImage shot = canvasScreenshot(source, dark ? ThemeKind::Dark : ThemeKind::Light, zoom, &rects);
        const QString path = m_dir.filePath(QStringLiteral("titles.png"));
        QVERIFY(shot.save(path));
        const RecognitionResult result = recognizeDiagramImage(path, nullptr);
        QList<QRectF> bands;
        QStringList given;
        for (const RecognizedBox& box : result.boxes) {
            bands.append(box.header);
            given.append(box.title);
        }
        const QImage readable = darkOnLight(shot);
        QList<CanvasTitleReading> readings;
        const double ms = medianMs([&] { readings = readCanvasTitles(readable, bands, given); });
        const int read = int(std::count_if(readings.cbegin(), readings.cend(),
                                           [](const CanvasTitleReading& r) { return !r.text.isEmpty(); }));
        QStringList texts;
        for (const CanvasTitleReading& r : readings)
            texts.append(QStringLiteral("%1 %2").arg(r.text).arg(r.score, 0, 'f', 4));
        qInfo("%s %dx%d: the canvas titles of %lld bands read in %.0f ms, %d read (readings %08x)",
              QTest::currentDataTag(), shot.width(), shot.height(), qlonglong(bands.size()), ms, read,
              unsigned(qHash(texts.join(QLatin1Char('|')))));
        QCOMPARE(read, 30);
    }

    // An SVG of two boxes with an embedded picture of 100 x 80 pixels followed by zero bytes, 250 MiB of
    // base64 in a .svgz file of some 255 KB: once a minute and 2.8 GB.
    void embeddedPicture()
    {
        QImage picture(100, 80, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        png.append(QByteArray((3 - png.size() % 3) % 3, '\0'));
        const QByteArray head =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "width=\"600\" "
            "height=\"300\"><rect x=\"20\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" "
            "stroke=\"black\"/>"
            "<rect x=\"380\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" stroke=\"black\"/>"
            "<image x=\"250\" y=\"180\" width=\"100\" height=\"80\" xlink:href=\"data:image/png;base64," +
            png.toBase64();
        const QByteArray tail = "\"/></svg>";
        // Base64 "A" is a zero byte, deflated in pieces so that the 250 MiB are never held here.
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
        QByteArray packed;
        QByteArray out(1 << 16, '\0');
        const auto feed = [&](const QByteArray& in, int flush) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
            stream.avail_in = uInt(in.size());
            do {
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = uInt(out.size());
                deflate(&stream, flush);
                packed.append(out.constData(), out.size() - qsizetype(stream.avail_out));
            } while (stream.avail_out == 0 || stream.avail_in > 0);
        };
        feed(head, Z_NO_FLUSH);
        const QByteArray zeros(1 << 20, 'A');
        for (int i = 0; i < 249; ++i)
            feed(zeros, Z_NO_FLUSH);
        feed(tail, Z_FINISH);
        deflateEnd(&stream);
        const QString path = m_dir.filePath(QStringLiteral("embedded.svgz"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(packed) == packed.size());
        file.close();
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
        RecognitionResult result;
        QString error;
        QElapsedTimer clock;
        clock.start();
        result = recognizeDiagramImage(path, &error);
        qInfo("%lld KB unpacking to 250 MiB: %lld ms, boxes %lld, reason \"%s\"",
              qlonglong(packed.size() / 1024), qlonglong(clock.elapsed()), qlonglong(result.boxes.size()),
              qPrintable(error));
        QCOMPARE(result.boxes.size(), 2);
    }

    void wholeImportOcrRoad()
    {
        ERScene scene;
        QBENCHMARK_ONCE {
            QVERIFY(importImageIntoScene(&scene, m_path, nullptr));
        }
        QCOMPARE(scene.tableCount(), 30);
    }

private:
    // The least recognition time of each diagram and theme at 100 %, for the 50 % row after it.
    QHash<QString, double> m_fullSizeMs;
    QImage m_picture;
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_MAIN(PictureImportBench)
#include "PictureImportBench.moc"
