#include "TestRegistry.h"

#include "DeflateTestSupport.h"
#include "ImageImportTestSupport.h"
#include "PeakMemory.h"
#include "diagram/edges/Cardinality.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "imageimport/PictureImport.h"
#include "imageimport/WindowsOcr.h"
#include "model/ZlibInflate.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

RecognizedBox box(const QString& title, const QList<RecognizedAttribute>& attributes, double x = 0)
{
    RecognizedBox b;
    b.box = QRectF(x, 0, 180, 100);
    b.title = title;
    b.attributes = attributes;
    return b;
}

RecognizedLink line(int from, int to, QPointF p1, QPointF p2)
{
    RecognizedLink link;
    link.from = from;
    link.to = to;
    link.line = QLineF(p1, p2);
    link.hasLine = true;
    return link;
}

QList<EdgeItem*> edgesOf(ERScene& scene)
{
    QList<EdgeItem*> edges;
    for (QGraphicsItem* item : scene.items()) {
        if (auto* edge = dynamic_cast<EdgeItem*>(item))
            edges.append(edge);
    }
    return edges;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

const QByteArray kTwoBoxes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"300\">"
    "<rect x=\"20\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" stroke=\"black\"/>"
    "<rect x=\"380\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" stroke=\"black\"/>"
    "<path d=\"M200,80 L380,80\" stroke=\"black\"/></svg>";

const QString kSvgTooLarge = QStringLiteral("The SVG picture is too large to import.");

QByteArray repeated(const QByteArray& piece, int times)
{
    return piece.repeated(times);
}

// kTwoBoxes with more elements inside the svg element.
QByteArray twoBoxesWith(const QByteArray& inner, const QByteArray& prologue = QByteArray())
{
    QByteArray svg = kTwoBoxes;
    svg.insert(svg.indexOf("<rect"), inner);
    return prologue + svg;
}

// `inner` (elements of a 100 x 80 drawing) nested `depth` times as an embedded SVG picture, placed between
// the boxes of kTwoBoxes; at depth 0 the elements stand in the document itself. Each level's URI names
// the MIME type `type`; a `compressed` level is gzip-packed.
QByteArray withEmbeddedSvg(const QByteArray& inner, int depth, const QByteArray& type = "image/svg+xml",
                           bool compressed = false)
{
    QByteArray level = inner;
    for (int i = 0; i < depth; ++i) {
        QByteArray svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "width=\"100\" height=\"80\">" +
            level + "</svg>";
        if (compressed)
            svg = deflateBytes(svg, 31);
        level = "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0\" y=\"0\" width=\"100\" "
                "height=\"80\" xlink:href=\"data:" +
                type + ";base64," + svg.toBase64() + "\"/>";
    }
    // Strokes thick enough for the bitmap road to find the boxes in Qt's own rendering.
    return twoBoxesWith("<g transform=\"translate(250,180)\">" + level + "</g>")
        .replace("stroke=\"black\"", "stroke=\"black\" stroke-width=\"4\"");
}

// A PNG chunk: length, type, data and the checksum of type and data.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const quint32 size = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((size >> shift) & 0xff));
    const QByteArray body = QByteArray(type) + data;
    chunk.append(body);
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((crc >> shift) & 0xff));
    return chunk;
}

// The signature and the header of a grey PNG of width × height.
QByteArray pngHead(quint32 width, quint32 height)
{
    QByteArray header;
    for (quint32 value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    }
    header.append("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
}

// A black grey PNG of width × height whose pixels are stored, not compressed: its bytes are as many as
// its pixels. Padded with zero bytes after its end to a multiple of three, so that its base64 text ends
// without '=' and more text can follow it.
QByteArray storedBlackPng(int width, int height)
{
    const QByteArray rows(qsizetype(width + 1) * height, '\0');
    uLongf size = compressBound(uLong(rows.size()));
    QByteArray data(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(rows.constData()),
              uLong(rows.size()), Z_NO_COMPRESSION);
    data.resize(qsizetype(size));
    QByteArray png = pngHead(quint32(width), quint32(height)) + pngChunk("IDAT", data) + pngChunk("IEND", {});
    png.append(QByteArray((3 - png.size() % 3) % 3, '\0'));
    return png;
}

// What stands before and after a picture's base64 text in an SVG of two boxes with the picture between
// them, where the rendering is otherwise blank.
const QByteArray kPictureHead =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"600\" "
    "height=\"300\"><rect x=\"20\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" stroke=\"black\"/>"
    "<rect x=\"380\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" stroke=\"black\"/>"
    "<image x=\"250\" y=\"180\" width=\"100\" height=\"80\" xlink:href=\"data:image/png;base64,";
const QByteArray kPictureTail = "\"/></svg>";

// Writes `head`, `count` copies of `fill` and `tail` to a file, a piece at a time.
bool writePadded(const QString& path, const QByteArray& head, qint64 count, char fill, const QByteArray& tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        return false;
    const QByteArray piece(1 << 20, fill);
    for (; count > 0; count -= piece.size()) {
        const qint64 size = std::min<qint64>(count, piece.size());
        if (file.write(piece.constData(), size) != size)
            return false;
    }
    return file.write(tail) == tail.size();
}

// After `seconds`, unless stopped first, opens the pipe for writing (without waiting) and closes it again,
// so that a reader blocked in opening it goes on; whether that was needed is kept.
class PipeRelease {
public:
    PipeRelease(const QString& path, int seconds)
        : m_thread([this, path = QFile::encodeName(path), seconds] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_stop.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stopped; }))
                  return;
              const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                  m_released = true;
                  ::close(fd);
              }
          })
    {
    }
    ~PipeRelease() { stop(); }
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_stop.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopped = false;
    bool m_released = false;
    std::thread m_thread;
};

} // namespace

class PictureImportTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
    }
    void cleanup() { setOcrWordSourceForTesting({}); }

    void roads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("svgRoad");
        QTest::newRow("upper-case suffix") << "diagram.SVG" << true;
        QTest::newRow("svgz") << "diagram.svgz" << true;
        QTest::newRow("svg before png") << "diagram.svg.png" << false;
        QTest::newRow("no dot") << "diagram" << false;
    }
    void roads()
    {
        QFETCH(QString, name);
        QFETCH(bool, svgRoad);
        QTemporaryDir dir;
        QString error;
        const RecognitionResult result = recognizeDiagramImage(writeFile(dir, name, kTwoBoxes), &error);
        // The SVG reader gives every box a title area; the bitmap analysis (here of the picture that
        // Qt's image reader renders from the same bytes) never does.
        if (svgRoad) {
            QCOMPARE(result.boxes.size(), 2);
            QVERIFY(error.isEmpty());
        }
        for (const RecognizedBox& b : result.boxes)
            QCOMPARE(b.header.isNull(), !svgRoad);
    }

    void renderingPlan_data()
    {
        QTest::addColumn<QSize>("defaultSize");
        QTest::addColumn<QRectF>("viewBox");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("300 x 200 at scale 6") << QSize(300, 200) << QRectF(0, 0, 300, 200) << QSize(1800, 1200) << QRectF(0, 0, 300, 200);
        QTest::newRow("2000 x 1000 at scale 2") << QSize(2000, 1000) << QRectF(0, 0, 2000, 1000) << QSize(4000, 2000)
                                                << QRectF(0, 0, 2000, 1000);
        QTest::newRow("no size, no view box") << QSize() << QRectF() << QSize(2400, 1920) << QRectF(0, 0, 1000, 800);
        QTest::newRow("view box only") << QSize(4, 4) << QRectF(10, 10, 600, 400) << QSize(2400, 1600) << QRectF(10, 10, 600, 400);
        // 30000 × 30000 at scale 2 would be 3.6 gigapixels: capped at 32 megapixels.
        QTest::newRow("30000 x 30000 capped") << QSize(30000, 30000) << QRectF(0, 0, 30000, 30000) << QSize(5793, 5793)
                                              << QRectF(0, 0, 30000, 30000);
        // Within the pixel cap at scale 0.28 this would be 110 x 303,458: Qt's antialiased fill of one
        // line down that height takes many seconds. The longer side is capped.
        QTest::newRow("401 x 1100603 capped to 16384 tall")
            << QSize(401, 1100603) << QRectF(0, 0, 401, 1100603) << QSize(6, 16384)
            << QRectF(0, 0, 401, 1100603);
        QTest::newRow("1100603 x 401 capped to 16384 wide")
            << QSize(1100603, 401) << QRectF(0, 0, 1100603, 401) << QSize(16384, 6)
            << QRectF(0, 0, 1100603, 401);
    }
    void renderingPlan()
    {
        QFETCH(QSize, defaultSize);
        QFETCH(QRectF, viewBox);
        QFETCH(QSize, pixels);
        QFETCH(QRectF, frame);
        const SvgRenderingPlan plan = planSvgRendering(defaultSize, viewBox);
        QCOMPARE(plan.pixels, pixels);
        QCOMPARE(plan.frame, frame);
        QVERIFY(double(plan.pixels.width()) * plan.pixels.height() <= 32.0 * 1024 * 1024 + 2 * 5793);
        QVERIFY(std::max(plan.pixels.width(), plan.pixels.height()) <= 16384);
    }

    void hugeDeclaredSvgImported()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("huge.svg"),
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\">"
                                       "<rect x=\"100\" y=\"100\" width=\"6000\" height=\"3000\" fill=\"none\" stroke=\"black\" stroke-width=\"40\"/>"
                                       "<rect x=\"20000\" y=\"100\" width=\"6000\" height=\"3000\" fill=\"none\" stroke=\"black\" stroke-width=\"40\"/>"
                                       "</svg>");
        ERScene scene;
        QString error;
        QVERIFY(importImageIntoScene(&scene, path, &error));
        QCOMPARE(scene.tableCount(), 2);
    }

    void errors()
    {
        QString error;
        QVERIFY(!importImageIntoScene(nullptr, QStringLiteral("x.png"), &error));
        QCOMPARE(error, QStringLiteral("No scene available."));
        ERScene scene;
        error.clear();
        QVERIFY(!importImageIntoScene(&scene, QStringLiteral("/nonexistent/x.png"), &error));
        QCOMPARE(error, QStringLiteral("Could not load the image."));
        QTemporaryDir dir;
        QImage blank(300, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QString path = dir.filePath(QStringLiteral("blank.png"));
        QVERIFY(blank.save(path));
        error.clear();
        QVERIFY(!importImageIntoScene(&scene, path, &error));
        QCOMPARE(error, QStringLiteral("No rectangular entities were found in the image."));
        error.clear();
        QVERIFY(imageToDiagramJson(path, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("No rectangular entities were found in the image."));
        error.clear();
        QVERIFY(!importImageIntoScene(&scene, writeFile(dir, QStringLiteral("empty.svg"), "<svg/>"), &error));
        QCOMPARE(error, QStringLiteral("Could not read shapes from the SVG."));
        QVERIFY(!importImageIntoScene(&scene, path, nullptr));
    }

    void completion()
    {
        RecognitionResult result;
        // A header's rule read as "__" is no title, and a row of it no column.
        result.boxes = {box(QStringLiteral("llll"), {}),
                        box(QStringLiteral("  "), {{QStringLiteral("a"), QStringLiteral("int")}}),
                        box(QStringLiteral("customer"), {}),
                        box(QStringLiteral("__"), {{QStringLiteral("__"), QStringLiteral("undefined")}})};
        completeRecognition(result);
        QCOMPARE(result.titlesRead, 1);
        QCOMPARE(result.boxesWithColumnsRead, 1);
        QCOMPARE(result.boxes.at(3).title, QStringLiteral("table_4"));
        QCOMPARE(result.boxes.at(0).title, QStringLiteral("table_1"));
        QCOMPARE(result.boxes.at(0).attributes.first().name, QStringLiteral("table_1_id"));
        QCOMPARE(result.boxes.at(0).attributes.first().type, QStringLiteral("uuid"));
        QVERIFY(result.boxes.at(0).createFKs);
        QCOMPARE(result.boxes.at(1).title, QStringLiteral("table_2"));
        QVERIFY(!result.boxes.at(1).createFKs);
        QCOMPARE(result.boxes.at(2).attributes.first().name, QStringLiteral("customer_id"));
    }

    void orientation_data()
    {
        QTest::addColumn<QList<QRectF>>("markers");
        QTest::addColumn<QList<QRectF>>("ticks");
        QTest::addColumn<bool>("exchanged");
        // One link from box 0 (p1 at (100, 50)) to box 1 (p2 at (300, 50)); the boxes score 0 and 0.
        const auto at = [](double x, double y, double size = 10) { return QRectF(x - size / 2, y - size / 2, size, size); };
        using R = QList<QRectF>;
        QTest::newRow("marker 27.9 from p1") << R {at(100, 77.9)} << R() << true;
        QTest::newRow("marker 28 from p1") << R {at(100, 78)} << R() << true; // no hint; the marker tips the tie
        QTest::newRow("marker at p2") << R {at(300, 60)} << R() << false;
        QTest::newRow("nearer marker by more than 0.5 wins") << R {at(100, 60), at(300, 50)} << R() << false;
        QTest::newRow("nearer by 0.5 only keeps the first") << R {at(100, 60), at(300, 59.5)} << R() << true;
        QTest::newRow("tick 21.9 from p1 points away") << R() << R {at(100, 71.9, 4)} << false;
        QTest::newRow("tick at p2") << R() << R {at(300, 50, 4)} << true;
        QTest::newRow("tick 22 from p1, no markers, tie kept") << R() << R {at(100, 72, 4)} << false;
    }
    void orientation()
    {
        QFETCH(QList<QRectF>, markers);
        QFETCH(QList<QRectF>, ticks);
        QFETCH(bool, exchanged);
        RecognitionResult result;
        result.boxes = {box(QStringLiteral("a"), {{QStringLiteral("x"), QStringLiteral("int")}}),
                        box(QStringLiteral("b"), {{QStringLiteral("y"), QStringLiteral("int")}}, 300)};
        result.links = {line(0, 1, QPointF(100, 50), QPointF(300, 50))};
        result.markerRects = markers;
        result.tickRects = ticks;
        orientLinks(result);
        QCOMPARE(result.links.first().from, exchanged ? 1 : 0);
        QCOMPARE(result.links.first().line.p1(), exchanged ? QPointF(300, 50) : QPointF(100, 50));
    }

    void tickNearMarkerIgnored()
    {
        RecognitionResult result;
        result.boxes = {box(QStringLiteral("a"), {}), box(QStringLiteral("b"), {}, 300)};
        result.links = {line(0, 1, QPointF(100, 50), QPointF(300, 50)), line(0, 1, QPointF(100, 500), QPointF(300, 500))};
        result.markerRects = {QRectF(595, 595, 10, 10)};
        result.tickRects = {QRectF(598, 612, 4, 4), QRectF(298, 48, 4, 4)};
        orientLinks(result);
        QCOMPARE(result.links.at(0).from, 1); // the tick at p2 makes p1 the child end
        QCOMPARE(result.links.at(1).from, 1); // no hint and a marker somewhere: exchanged
    }

    void orientationByScores_data()
    {
        QTest::addColumn<bool>("withMarker");
        QTest::addColumn<bool>("exchanged");
        QTest::newRow("10 and 10.4, a marker somewhere") << true << true;
        QTest::newRow("10 and 10.4, no marker") << false << false;
    }
    void orientationByScores()
    {
        QFETCH(bool, withMarker);
        QFETCH(bool, exchanged);
        // "customerx" against "customerxyz": prefix 9 + 0; "customerxy_id" against "customerx": 9 + 2 = 11 —
        // equal stems within 0.5 are what matters, so use two boxes naming each other equally.
        RecognitionResult result;
        result.boxes = {box(QStringLiteral("orders"), {{QStringLiteral("customer_id"), QStringLiteral("uuid")}}),
                        box(QStringLiteral("customer"), {{QStringLiteral("orders_id"), QStringLiteral("uuid")}}, 300)};
        result.links = {RecognizedLink {0, 1, QLineF(), false}};
        if (withMarker)
            result.markerRects = {QRectF(900, 900, 10, 10)};
        orientLinks(result);
        QCOMPARE(result.links.first().from, exchanged ? 1 : 0);
    }

    void foreignKeyGuess_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("linked");
        QTest::newRow("customers and customer_id score 14") << "customers" << "customer_id" << true;
        QTest::newRow("customer and customer_ref score 8") << "customer" << "customer_ref" << true;
        QTest::newRow("customer and cust_id score 6") << "customer" << "cust_id" << false;
    }
    void foreignKeyGuess()
    {
        QFETCH(QString, parent);
        QFETCH(QString, row);
        QFETCH(bool, linked);
        RecognitionResult result;
        result.boxes = {box(parent, {{QStringLiteral("customer_id"), QStringLiteral("uuid")}}),
                        box(QStringLiteral("orders"), {{QStringLiteral("order_no"), QStringLiteral("int")}, {row, QStringLiteral("uuid")}}, 400)};
        result.links = {RecognizedLink {0, 1, QLineF(), false}};
        ERScene scene;
        QVERIFY(importRecognitionIntoScene(&scene, result, nullptr));
        const QList<EdgeItem*> edges = edgesOf(scene);
        QCOMPARE(edges.size(), 1);
        EdgeItem* edge = edges.first();
        QCOMPARE(edge->fromEntity()->title(), parent);
        QCOMPARE(edge->startCard(), int(Cardinality::One));
        QCOMPARE(edge->endCard(), int(Cardinality::Many));
        QCOMPARE(edge->toEntity()->attributeFkEdgeId(1) == edge->id(), linked);
        QVERIFY(edge->toEntity()->attributeFkEdgeId(0).isEmpty());
    }

    void linksIntoOneEdge()
    {
        // Three links between the same boxes, in both directions, give one edge; links to a missing box
        // or to the same box give none; a second edge into the child does not take a row already linked.
        RecognitionResult result;
        result.boxes = {box(QStringLiteral("customers"), {{QStringLiteral("customer_id"), QStringLiteral("uuid")}}),
                        box(QStringLiteral("orders"), {{QStringLiteral("id"), QStringLiteral("uuid")}, {QStringLiteral("customer_id"), QStringLiteral("uuid")}}, 400),
                        box(QStringLiteral("customer"), {{QStringLiteral("customer_id"), QStringLiteral("uuid")}}, 800)};
        result.links = {RecognizedLink {0, 1, QLineF(), false}, RecognizedLink {1, 0, QLineF(), false},
                        RecognizedLink {0, 1, QLineF(), false}, RecognizedLink {2, 1, QLineF(), false},
                        RecognizedLink {0, 7, QLineF(), false}, RecognizedLink {1, 1, QLineF(), false}};
        ERScene scene;
        QVERIFY(importRecognitionIntoScene(&scene, result, nullptr));
        const QList<EdgeItem*> edges = edgesOf(scene);
        QCOMPARE(edges.size(), 2);
        int linkedRows = 0;
        for (EdgeItem* edge : edges) {
            for (int row = 0; row < edge->toEntity()->attributeCount(); ++row)
                linkedRows += edge->toEntity()->attributeFkEdgeId(row) == edge->id() ? 1 : 0;
        }
        QCOMPARE(linkedRows, 1); // orders.customer_id by the first edge; the second finds it taken
    }

    void defaultColumnCreatesKeys()
    {
        RecognitionResult result;
        result.boxes = {box(QStringLiteral("customers"), {{QStringLiteral("id"), QStringLiteral("uuid")}}),
                        box(QStringLiteral("orders"), {}, 400)};
        result.links = {RecognizedLink {0, 1, QLineF(), false}};
        completeRecognition(result);
        QVERIFY(result.boxes.at(1).createFKs);
        ERScene scene;
        QVERIFY(importRecognitionIntoScene(&scene, result, nullptr));
        EdgeItem* edge = edgesOf(scene).first();
        QCOMPARE(edge->toEntity()->title(), QStringLiteral("orders"));
        QCOMPARE(edge->toEntity()->attributeCount(), 2); // orders_id and the created key row "id"
        QCOMPARE(edge->toEntity()->attributeFkEdgeId(1), edge->id());
    }

    // Boxes drawn small and close in the picture load at the entity font's size: their positions are
    // scaled apart until no two overlap, each keeping its place relative to the others.
    void loadedBoxesDoNotOverlap()
    {
        const QList<RecognizedAttribute> rows = {{QStringLiteral("original_language_id"), QStringLiteral("TINYINT_UNSIGNED")},
                                                 {QStringLiteral("replacement_cost"), QStringLiteral("DECIMAL(5,2)")},
                                                 {QStringLiteral("special_features"), QStringLiteral("SET")},
                                                 {QStringLiteral("last_update"), QStringLiteral("TIMESTAMP")}};
        RecognitionResult result;
        for (const QPointF& at : {QPointF(0, 0), QPointF(70, 0), QPointF(0, 40), QPointF(140, 45)}) {
            RecognizedBox b = box(QStringLiteral("t%1").arg(result.boxes.size()), rows);
            b.box = QRectF(at, QSizeF(60, 30));
            result.boxes.append(b);
        }
        ERScene scene;
        QVERIFY(importRecognitionIntoScene(&scene, result, nullptr));
        QHash<QString, QRectF> rects;
        for (QGraphicsItem* item : scene.items()) {
            if (item->type() == EntityItem::Type)
                rects.insert(static_cast<EntityItem*>(item)->title(), item->mapRectToScene(static_cast<EntityItem*>(item)->rect()));
        }
        QCOMPARE(rects.size(), 4);
        const QList<QRectF> all = rects.values();
        for (int i = 0; i < all.size(); ++i) {
            for (int j = i + 1; j < all.size(); ++j)
                QVERIFY2(!all.at(i).intersects(all.at(j)), "boxes overlap");
        }
        const auto at = [&](int i) { return rects.value(QStringLiteral("t%1").arg(i)).topLeft(); };
        QCOMPARE(at(0), QPointF(40, 40));
        QCOMPARE(at(1).y(), at(0).y());
        QCOMPARE(at(2).x(), at(0).x());
        QVERIFY(at(1).x() > at(0).x() && at(2).y() > at(0).y() && at(3).x() > at(1).x() && at(3).y() > at(2).y());
        // The picture's proportions hold: box 3 lies twice as far right as box 1.
        QVERIFY(std::abs((at(3).x() - 40) - 2 * (at(1).x() - 40)) < 0.5);
    }

    // Hostile SVG files: each ends in good time with the reason that names the problem, and nothing
    // overflows on the way (the suite runs under UBSan).
    void hostileSvg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("boxes");
        const auto row = [](const char* title, const char* name, const QByteArray& bytes,
                            const QString& error, int boxes) {
            QTest::newRow(title) << QString::fromLatin1(name) << bytes << error << boxes;
        };
        const QByteArray entity = "<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
        const QByteArray entityBomb =
            twoBoxesWith("<text x=\"30\" y=\"40\">" + repeated("&e;", 25000) + "</text>", entity);
        // Nothing overflows; the merge leaves two boxes.
        row("a box past int", "a.svg", twoBoxesWith("<rect x=\"0\" y=\"0\" width=\"5e9\" height=\"5e9\"/>"),
            "", 2);
        row("only a box past int", "a.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\"><rect width=\"5e9\" "
            "height=\"5e9\"/></svg>",
            "", 1);
        row("a box scaled by 1e300", "a.svg",
            twoBoxesWith(
                "<g transform=\"scale(1e300)\"><rect x=\"1\" y=\"1\" width=\"100\" height=\"100\"/></g>"),
            "", 3);
        row("a box scaled to infinity", "a.svg",
            twoBoxesWith("<rect transform=\"scale(1e300)\" width=\"5e9\" height=\"5e9\"/>"
                         "<path transform=\"scale(1e300)\" d=\"M0,0 L1e10,0 L1e10,1e10 L0,1e10 Z\"/>"
                         "<text transform=\"scale(1e300)\" x=\"1e10\" y=\"1e10\">far</text>"),
            "", 2);
        // Sized by its content: one line a million units down, drawn thin and very tall.
        row("a line a million units long", "a.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"0\" width=\"200\" height=\"120\"/>"
            "<rect x=\"301\" y=\"0\" width=\"100\" height=\"60\"/><path d=\"M200,30 L300,1100603\"/></svg>",
            "", 2);
        row("100 million characters from entities", "a.svg", entityBomb, kSvgTooLarge, 0);
        row("attribute defaults on every element", "a.svg",
            twoBoxesWith(repeated("<g/>", 5000),
                         "<!DOCTYPE svg [<!ATTLIST g id CDATA \"" + QByteArray(4000, 'x') + "\">]>"),
            kSvgTooLarge, 0);
        row("compressed drawing", "a.svgz", deflateBytes(kTwoBoxes, 31), "", 2);
        row("compressed entity expansion", "a.svgz", deflateBytes(entityBomb, 31), kSvgTooLarge, 0);
        row("compressed past the cap of every reader", "a.svgz", deflatedZeros(kMaxInflatedBytes + 1, 31),
            kSvgTooLarge, 0);
        row("corrupt compressed file", "a.svgz", deflateBytes(kTwoBoxes, 31).left(100),
            "Could not read shapes from the SVG.", 0);
        row("not XML", "a.svg", "%PDF-1.4 not a drawing", "Could not read shapes from the SVG.", 0);
    }
    void hostileSvg()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(int, boxes);
        QTemporaryDir dir;
        QString reason;
        const RecognitionResult result = recognizeDiagramImage(writeFile(dir, name, bytes), &reason);
        QCOMPARE(reason, error);
        QCOMPARE(result.boxes.size(), boxes);
        for (const RecognizedBox& b : result.boxes)
            QVERIFY(b.title.size() < 1000);
        // What was recognised loads into a scene as well.
        ERScene scene;
        QCOMPARE(importRecognitionIntoScene(&scene, result, nullptr), boxes > 0);
        QCOMPARE(scene.tableCount(), boxes);
    }

    // Entity expansions refused before they are made, whatever the entity's name and the file's
    // encoding: each case runs in a child process that may grow by a few hundred megabytes at most.
    void expansionRefusedWithinMemory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const auto bomb = [](const QString& entity, int references, const char* encoding = nullptr) {
            const QString declaration =
                encoding
                    ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding))
                    : QString();
            const QString svg =
                declaration +
                QString::fromUtf8(twoBoxesWith(
                    "<text x=\"30\" y=\"40\">" +
                        QStringLiteral("&%1;").arg(entity).repeated(references).toUtf8() + "</text>",
                    "<!DOCTYPE svg [<!ENTITY " + entity.toUtf8() + " \"" + QByteArray(4000, 'x') + "\">]>"));
            QStringEncoder encode(encoding ? encoding : "UTF-8");
            return QByteArray(encode(svg));
        };
        const QString accented = QStringLiteral("\u00e9\u00e9\u00e9");
        QTest::newRow("name outside ASCII") << "a.svg" << bomb(accented, 150000);
        QTest::newRow("name outside ASCII, 4.8 MB") << "a.svg" << bomb(accented, 600000);
        QTest::newRow("name outside ASCII, compressed")
            << "a.svgz" << deflateBytes(bomb(accented, 150000), 31);
        QTest::newRow("name outside ASCII under a bitmap's name") << "a.png" << bomb(accented, 150000);
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("name outside ASCII in UTF-16 with a byte-order mark")
            << "a.svg" << QByteArray(utf16(QString::fromUtf8(bomb(accented, 150000))));
        QTest::newRow("name outside ASCII in ISO-8859-1") << "a.svg" << bomb(accented, 150000, "ISO-8859-1");
        QTest::newRow("name in Shift_JIS")
            << "a.svg" << bomb(QStringLiteral("\u3042\u3044"), 150000, "Shift_JIS");
    }
    void expansionRefusedWithinMemory()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = writeFile(dir, name, bytes);
        bytes = QByteArray();
        const QString failure = tessvar_test::failureInChildWithin(
            [&path] {
                QString reason;
                const RecognitionResult result = recognizeDiagramImage(path, &reason);
                if (reason != kSvgTooLarge || !result.boxes.isEmpty()) {
                    qWarning("not refused as too large: %s", qPrintable(reason));
                    return false;
                }
                return true;
            },
            qint64(400) << 20, 120000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // An embedded picture costs a small multiple of its decoded bytes, read in a child process that may
    // grow by at most `limitMiB` (the file once, the picture's bytes once, and room for the sanitizers):
    // it is judged by its header before it is decoded, and given to the renderer within a byte budget.
    // Such files took a minute and 2.3 to 2.8 GB. Where it is drawn, the rendering shows it between the
    // boxes.
    void embeddedPictureWithinMemory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("zeros");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<int>("limitMiB");
        constexpr qint64 MiB = 1 << 20;
        const QByteArray small = kPictureHead + storedBlackPng(100, 80).toBase64();
        // A header that claims 8000 x 8000 (64 megapixels, twice what a rendering holds), then pixel data
        // of zero bytes.
        QByteArray large = pngHead(8000, 8000) + QByteArray("\x00\x10\x00\x00IDAT\x00", 9);
        QTest::newRow("200 MiB, a picture past the pixel budget")
            << "a.svg" << kPictureHead + large.toBase64() << 200 * MiB << kSvgTooLarge << false << 400;
        QTest::newRow("255 KB svgz unpacking to 250 MiB, a small picture padded with zeros")
            << "a.svgz" << small << 250 * MiB - small.size() - kPictureTail.size() << "" << true << 800;
        // 30 megapixels stored whole, past the byte budget: decoded and drawn again smaller.
        QTest::newRow("30 megapixels stored uncompressed")
            << "a.svg" << kPictureHead + storedBlackPng(5000, 6000).toBase64() << qint64(0) << "" << true
            << 400;
    }
    void embeddedPictureWithinMemory()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(qint64, zeros);
        QFETCH(QString, error);
        QFETCH(bool, drawn);
        QFETCH(int, limitMiB);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (name.endsWith(QLatin1String("svgz"))) {
            const QByteArray packed = deflatedPadding(head, zeros, 'A', kPictureTail, 31);
            QVERIFY(packed.size() < 300 * 1024);
            QVERIFY(writeFile(dir, name, packed) == path);
        } else {
            // Base64 "A" is a zero byte: the picture's end is followed by zeros, which its reader ignores.
            QVERIFY(writePadded(path, head, zeros, 'A', kPictureTail));
        }
        head = QByteArray();
        const QString failure = tessvar_test::failureInChildWithin(
            [&] {
                bool dark = false;
                setOcrWordSourceForTesting([&dark](const QImage& picture) {
                    const double s = picture.width() / 600.0;
                    dark = qGray(picture.pixel(int(300 * s), int(220 * s))) < 100;
                    return QList<OcrWord>();
                });
                QString reason;
                const RecognitionResult result = recognizeDiagramImage(path, &reason);
                const bool passed =
                    reason == error && result.boxes.size() == (error.isEmpty() ? 2 : 0) && dark == drawn;
                if (!passed)
                    qWarning("reason \"%s\", boxes %lld, drawn %d", qPrintable(reason),
                             qlonglong(result.boxes.size()), int(dark));
                return passed;
            },
            qint64(limitMiB) << 20, 240000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Hostile bitmap files: refused with the reason that names the problem, nothing allocated past Qt's
    // limit. An SVG under a bitmap's name is rendered as on the SVG road: within its budget, without
    // reading other files.
    void hostileBitmap_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QImage blank(300, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QByteArray png = imageimport_test::pngBytes(blank);
        const QString cannotLoad = QStringLiteral("Could not load the image.");
        QTest::newRow("truncated PNG") << png.left(40) << cannotLoad;
        QTest::newRow("60000 x 60000 declared")
            << QByteArray("P5\n60000 60000\n255\n") + QByteArray(64, '\0') << cannotLoad;
        QTest::newRow("not a picture") << QByteArray("%PDF-1.4 not a picture") << cannotLoad;
        QTest::newRow("empty file") << QByteArray() << cannotLoad;
        QTest::newRow("SVG entity bomb under a bitmap's name")
            << twoBoxesWith("<text>" + repeated("&e;", 25000) + "</text>",
                            "<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>")
            << kSvgTooLarge;
        QTest::newRow("blank picture")
            << png << QStringLiteral("No rectangular entities were found in the image.");
    }
    void hostileBitmap()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QString reason;
        const RecognitionResult result =
            recognizeDiagramImage(writeFile(dir, QStringLiteral("p.png"), bytes), &reason);
        QCOMPARE(reason, error);
        QVERIFY(result.boxes.isEmpty());
    }

    // An image in the SVG that points outside it is never read: the rendering does not show it. A
    // data: URI inside the file stays and is drawn.
    void externalImagesAreNotRead_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("absolute path") << "%1" << false;
        QTest::newRow("file URL") << "file://%1" << false;
        QTest::newRow("relative name") << "ink.png" << false;
        QTest::newRow("data URI") << "data:image/png;base64,%2" << true;
    }
    void externalImagesAreNotRead()
    {
        QFETCH(QString, reference);
        QFETCH(bool, drawn);
        QTemporaryDir dir;
        QImage ink(100, 80, QImage::Format_RGB32);
        ink.fill(Qt::black);
        const QString inkPath = dir.filePath(QStringLiteral("ink.png"));
        QVERIFY(ink.save(inkPath));
        const QByteArray png = imageimport_test::pngBytes(ink);
        QVERIFY(!png.isEmpty());
        const QString href = QString(reference)
                                 .replace(QLatin1String("%1"), inkPath)
                                 .replace(QLatin1String("%2"), QString::fromLatin1(png.toBase64()));
        // The image lies between the boxes, where the picture is otherwise blank.
        const QByteArray image =
            "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"250\" y=\"180\" width=\"100\" "
            "height=\"80\" xlink:href=\"" +
            href.toUtf8() + "\"/>";
        bool dark = false;
        setOcrWordSourceForTesting([&dark](const QImage& picture) {
            const double s = picture.width() / 600.0;
            dark = qGray(picture.pixel(int(300 * s), int(220 * s))) < 100;
            return QList<OcrWord>();
        });
        QString error;
        const RecognitionResult result =
            recognizeDiagramImage(writeFile(dir, QStringLiteral("d.svg"), twoBoxesWith(image)), &error);
        QCOMPARE(result.boxes.size(), 2);
        QCOMPARE(dark, drawn);
    }

    // An image that names a pipe would block the window for good when opened: it is never opened. The
    // pipe is released after a generous minute, so that a fault fails the test instead of hanging it.
    void pipeInSvgIsNotOpened()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QByteArray image =
            "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"250\" y=\"180\" width=\"100\" "
            "height=\"80\" xlink:href=\"" +
            pipe.toUtf8() + "\"/><image href=\"pipe.png\" width=\"9\" height=\"9\"/>";
        const QString path = writeFile(dir, QStringLiteral("d.svg"), twoBoxesWith(image));
        PipeRelease release(pipe, 60);
        QString error;
        const RecognitionResult result = recognizeDiagramImage(path, &error);
        QVERIFY2(!release.stop(), "the picture import opened a pipe named in the SVG");
        QCOMPARE(result.boxes.size(), 2);
    }

    // A picture embedded in the picture may name files of its own, at any depth and under any type; Qt
    // would read them unchecked. Neither the pipe (which would block the window for good) nor the black
    // picture is opened, on the SVG road and on the bitmap road (an SVG under a bitmap's name). The pipe
    // is released after a generous half minute, so that a fault fails the test instead of hanging it.
    void embeddedPicturesReadNoOtherFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("pngFirst");
        const auto row = [](const QByteArray& title, const char* name, int depth, const QByteArray& type,
                            bool compressed = false, bool pngFirst = false) {
            QTest::newRow(title.constData())
                << QString::fromLatin1(name) << depth << type << compressed << pngFirst;
        };
        for (const char* name : {"d.svg", "d.png"}) {
            const QByteArray suffix = QByteArray(" in ") + name;
            row("depth 1" + suffix, name, 1, "image/svg+xml");
            row("depth 2" + suffix, name, 2, "image/svg+xml");
            row("SVG typed as PNG" + suffix, name, 1, "image/png");
            row("compressed SVG" + suffix, name, 1, "image/svg+xml", true);
        }
        // Qt decodes from the last "base64," on: a PNG first and an SVG after it in one URI.
        row("a PNG and an SVG in one URI", "d.svg", 1, "image/png", false, true);
        // Qt opens an image's "#name" as a file of that name in the current directory.
        row("fragment on an image", "d.svg", 0, "");
    }
    void embeddedPicturesReadNoOtherFile()
    {
        QFETCH(QString, name);
        QFETCH(int, depth);
        QFETCH(QByteArray, type);
        QFETCH(bool, compressed);
        QFETCH(bool, pngFirst);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
        // At depth 0 the references are "#pipe.png" and "#ink.png", taken from the current directory.
        const QString prefix = depth == 0 ? QStringLiteral("#") : QString();
        if (depth == 0)
            QVERIFY(QDir::setCurrent(dir.path()));
        const QString pipe = dir.filePath(prefix + QStringLiteral("pipe.png"));
        const QString inkPath = dir.filePath(prefix + QStringLiteral("ink.png"));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QImage ink(100, 80, QImage::Format_RGB32);
        ink.fill(Qt::black);
        QVERIFY(ink.save(inkPath, "PNG"));
        const auto image = [depth](const QString& path, const QByteArray& size) {
            const QString reference = depth == 0 ? QFileInfo(path).fileName() : path;
            return "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + size + " xlink:href=\"" +
                   reference.toUtf8() + "\"/>";
        };
        const QByteArray refs =
            image(inkPath, "width=\"100\" height=\"80\"") + image(pipe, "width=\"9\" height=\"9\"");
        QByteArray svg = withEmbeddedSvg(refs, depth, type, compressed);
        if (pngFirst) {
            QImage dot(4, 4, QImage::Format_RGB32);
            dot.fill(Qt::white);
            const QByteArray png = imageimport_test::pngBytes(dot);
            QVERIFY(!png.isEmpty());
            svg.replace(";base64,", ";base64," + png.toBase64() + "base64,");
        }
        bool read = false;
        bool dark = false;
        setOcrWordSourceForTesting([&](const QImage& picture) {
            const double s = picture.width() / 600.0;
            read = true;
            // Qt's SVG image reader leaves the background transparent.
            const QRgb pixel = picture.pixel(int(300 * s), int(220 * s));
            dark = qAlpha(pixel) > 128 && qGray(pixel) < 100;
            return QList<OcrWord>();
        });
        const QString path = writeFile(dir, name, svg);
        PipeRelease release(pipe, 30);
        QString error;
        const RecognitionResult result = recognizeDiagramImage(path, &error);
        QVERIFY2(!release.stop(), "the picture import opened a pipe named in an embedded picture");
        QVERIFY2(read, qPrintable(error));
        QVERIFY2(!dark, "the picture import drew a picture named in an embedded picture");
        QCOMPARE(result.boxes.size(), 2);
    }

    void svgTextKeptOverOcr()
    {
        // The OCR service reads "orderitem" where the SVG says "order_item": the SVG's own text stays.
        setOcrWordSourceForTesting([](const QImage& picture) {
            const double s = picture.width() / 600.0;
            return QList<OcrWord> {OcrWord {QRectF(30 * s, 24 * s, 80 * s, 12 * s), QStringLiteral("orderitem")},
                                   OcrWord {QRectF(390 * s, 24 * s, 80 * s, 12 * s), QStringLiteral("invoices")}};
        });
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("t.svg"),
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"300\">"
                                       "<rect x=\"20\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" stroke=\"black\"/>"
                                       "<rect x=\"380\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" stroke=\"black\"/>"
                                       "<text x=\"30\" y=\"34\">order_item</text></svg>");
        const RecognitionResult result = recognizeDiagramImage(path, nullptr);
        QCOMPARE(result.boxes.size(), 2);
        QCOMPARE(result.boxes.at(0).title, QStringLiteral("order_item"));
        QCOMPARE(result.boxes.at(1).title, QStringLiteral("invoices"));
    }
};

TESSVAR_TEST(PictureImportTest)
#include "PictureImportTest.moc"
