#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "diagram/scene/LayoutScene.h"
#include "diagram/style/ThemeManager.h"
#include "imageimport/BitmapAnalysis.h"
#include "imageimport/GlyphReader.h"
#include "imageimport/PictureImport.h"
#include "imageimport/TextAssignment.h"
#include "imageimport/WindowsOcr.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

// A 2400 × 1600 PNG of 30 tables and 40 relationships. Targets (Release): analysis without text
// ≤ 200 ms; whole import ≤ 1.5 s on the glyph road, ≤ 4 s with the OCR layer, of which all but the OCR
// call ≤ 0.5 s (wholeImportBesideOcrCall: the OCR layer's words read once beforehand and handed in).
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

// The canvas as the window shows it, grid and all, the whole diagram in view at `zoom`.
QImage canvasScreenshot(ERScene& scene, ThemeKind kind, double zoom)
{
    ThemeManager::instance().setTheme(kind);
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type)
            static_cast<EntityItem*>(item)->refreshColors();
    }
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
    ThemeManager::instance().setTheme(ThemeKind::Light);
    return shot;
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

    // Screenshots of the canvas with 30 laid-out tables: light and dark, at 100 % and 50 %. The whole
    // import beside the OCR call, whose words are read once beforehand and handed in.
    void screenshotBesideOcrCall_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("zoom");
        for (bool dark : {false, true}) {
            for (double zoom : {1.0, 0.5})
                QTest::addRow("%s, %d %%", dark ? "dark" : "light", int(zoom * 100)) << dark << zoom;
        }
    }
    void screenshotBesideOcrCall()
    {
        QFETCH(bool, dark);
        QFETCH(double, zoom);
        ERScene source;
        QVERIFY(source.loadFromJson(thirtyTables()));
        autoLayoutScene(&source);
        const QImage shot = canvasScreenshot(source, dark ? ThemeKind::Dark : ThemeKind::Light, zoom);
        const QString path = m_dir.filePath(QStringLiteral("screenshot.png"));
        QVERIFY(shot.save(path));
        // Every picture the import hands the OCR layer (one size each), read once.
        QHash<QByteArray, QList<OcrWord>> read;
        setOcrWordSourceForTesting([&](const QImage& picture) {
            const QByteArray k =
                QByteArray::number(picture.width()) + 'x' + QByteArray::number(picture.height());
            if (!read.contains(k))
                read.insert(k, recognizeTextWithPlatformOcr(picture));
            return read.value(k);
        });
        {
            ERScene warm;
            QVERIFY(importImageIntoScene(&warm, path, nullptr));
        }
        ERScene scene;
        const double ms = medianMs([&] {
            ERScene imported;
            QVERIFY(importImageIntoScene(&imported, path, nullptr));
        });
        QVERIFY(importImageIntoScene(&scene, path, nullptr));
        qInfo("screenshot %dx%d: whole import beside the OCR call %.1f ms; tables %d of 30", shot.width(),
              shot.height(), ms, scene.tableCount());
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
    QImage m_picture;
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_MAIN(PictureImportBench)
#include "PictureImportBench.moc"
