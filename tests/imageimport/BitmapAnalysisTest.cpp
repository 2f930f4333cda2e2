#include "TestRegistry.h"

#include "ImageImportTestSupport.h"

#include "imageimport/BitmapAnalysis.h"
#include "imageimport/WindowsOcr.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>

using namespace imageimport_test;

using LinkPairs = QList<QPair<int, int>>;

namespace {

// A white picture with rectangle outlines (2 pixels of black) and straight lines.
QImage drawing(QSize size, const QList<QRect>& boxes, const QList<QLine>& lines = {}, bool inverted = false);

// The same with a blot of ink standing for the text inside each box.
QImage drawingWithText(QSize size, const QList<QRect>& boxes, const QList<QLine>& lines)
{
    QImage image = drawing(size, boxes, lines);
    QPainter painter(&image);
    for (const QRect& r : boxes)
        painter.fillRect(QRect(r.x() + 20, r.y() + 20, 40, 8), Qt::black);
    return image;
}

QImage drawing(QSize size, const QList<QRect>& boxes, const QList<QLine>& lines, bool inverted)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(inverted ? Qt::black : Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(inverted ? Qt::white : Qt::black, 2));
    for (const QRect& r : boxes)
        painter.drawRect(r);
    for (const QLine& l : lines)
        painter.drawLine(l);
    return image;
}

// A two-level bitmap drawn as text: '#' ink, anything else paper.
QImage bitmapOf(const QStringList& rows)
{
    QImage bitmap = blankTwoLevel(int(rows.first().size()), int(rows.size()));
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows.at(y).size(); ++x) {
            if (rows.at(y).at(x) == QLatin1Char('#'))
                bitmap.scanLine(y)[x] = 0;
        }
    }
    return bitmap;
}

// A mask drawn as text: 'o' where it is set.
QStringList maskRows(const QImage& mask)
{
    QStringList rows;
    for (int y = 0; y < mask.height(); ++y) {
        QString row;
        for (int x = 0; x < mask.width(); ++x)
            row += mask.constScanLine(y)[x] ? QLatin1Char('o') : QLatin1Char('.');
        rows.append(row);
    }
    return rows;
}

// `count` rectangles, each inside the one before, 3 apart on every side.
QList<QRectF> nestedRectangles(int count)
{
    QList<QRectF> rects;
    const double side = 6.0 * count + 100;
    for (int i = 0; i < count; ++i)
        rects.append(QRectF(3.0 * i, 3.0 * i, side - 6.0 * i, side - 6.0 * i));
    return rects;
}

// `count` title bars, each 10 above its body, on a grid of 50 columns; with `bodies` false, the bars
// alone (120 x 30 boxes that join nothing).
QList<QRectF> titleBarsOnBodies(int count, bool bodies = true)
{
    QList<QRectF> rects;
    for (int i = 0; i < count; ++i) {
        const double x = 200.0 * (i % 50);
        const double y = 200.0 * (i / 50);
        rects.append(QRectF(x, y, 120, 30));
        if (bodies)
            rects.append(QRectF(x, y + 40, 120, 100));
    }
    return rects;
}

// Milliseconds that mergeBoxes takes.
qint64 mergeMs(const QList<QRectF>& candidates, QList<QRectF>* boxes)
{
    QElapsedTimer timer;
    timer.start();
    *boxes = mergeBoxes(candidates);
    return timer.elapsed();
}

LinkPairs linkPairs(const RecognitionResult& result)
{
    LinkPairs pairs;
    for (const RecognizedLink& link : result.links)
        pairs.append({link.from, link.to});
    return pairs;
}

// The pixels of straight lines, one per step along the longer axis.
QList<QPoint> pixelsOf(const QList<QLine>& lines)
{
    QList<QPoint> pixels;
    for (const QLine& line : lines) {
        const int steps = std::max(std::abs(line.dx()), std::abs(line.dy()));
        for (int k = 0; k <= steps; ++k)
            pixels.append(QPoint(line.x1() + line.dx() * k / std::max(steps, 1),
                                 line.y1() + line.dy() * k / std::max(steps, 1)));
    }
    return pixels;
}

} // namespace

class BitmapAnalysisTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The glyph road without the engine: the boxes here hold no text.
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
    }
    void cleanup() { setOcrWordSourceForTesting({}); }

    void pictures_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<LinkPairs>("links");
        using Links = LinkPairs;
        // Boxes are ordered by area, largest first.
        const QRect big(20, 20, 200, 120), middle(400, 20, 180, 110), small(400, 300, 160, 100);
        QTest::newRow("blank page") << drawing(QSize(400, 300), {}) << 0 << Links();
        QTest::newRow("one line joins two boxes")
            << drawing(QSize(700, 500), {big, middle}, {QLine(220, 80, 400, 80)}) << 2 << Links{{0, 1}};
        QTest::newRow("a second line adds no link")
            << drawing(QSize(700, 500), {big, middle}, {QLine(220, 80, 400, 80), QLine(220, 90, 400, 90)})
            << 2 << Links{{0, 1}};
        // The chain is not closed over: no pixel of a box outline joins the two lines.
        QTest::newRow("chain gives two links")
            << drawing(QSize(700, 500), {big, middle, small},
                       {QLine(220, 80, 400, 80), QLine(480, 130, 480, 300)})
            << 3 << Links{{0, 1}, {1, 2}};
        QTest::newRow("close boxes without a line")
            << drawing(QSize(700, 300), {QRect(20, 20, 200, 120), QRect(230, 20, 180, 110)}) << 2 << Links();
        QTest::newRow("boxes far apart") << drawing(QSize(700, 500), {big, small}) << 2 << Links();
        QTest::newRow("white on black")
            << drawing(QSize(700, 500), {big, middle}, {QLine(220, 80, 400, 80)}, true) << 2 << Links{{0, 1}};
        // Paper that two connectors enclose with the boxes they join is no box and takes no line.
        QTest::newRow("gap between two connectors")
            << drawingWithText(QSize(700, 500), {big, QRect(400, 200, 180, 110)},
                               {QLine(220, 60, 300, 60), QLine(300, 60, 300, 250), QLine(300, 250, 400, 250),
                                QLine(100, 140, 100, 280), QLine(100, 280, 400, 280)})
            << 2 << Links{{0, 1}};
        QTest::newRow("rectangular gap between two boxes")
            << drawingWithText(QSize(700, 300), {big, middle},
                               {QLine(220, 50, 400, 50), QLine(220, 110, 400, 110)})
            << 2 << Links{{0, 1}};
        // Two connectors that cross stay two: each links its own ends only.
        QTest::newRow("crossing connectors")
            << drawingWithText(QSize(700, 450),
                               {QRect(20, 20, 160, 100), QRect(500, 20, 160, 100), QRect(20, 300, 160, 100),
                                QRect(500, 300, 160, 100)},
                               {QLine(180, 70, 340, 70), QLine(340, 70, 340, 350), QLine(340, 350, 500, 350),
                                QLine(580, 120, 580, 200), QLine(580, 200, 100, 200),
                                QLine(100, 200, 100, 300)})
            << 4 << Links{{0, 3}, {1, 2}};
        // Two lines across two others enclose a rectangle whose sides run on past its corners.
        QTest::newRow("crossing lines enclose no box")
            << drawingWithText(QSize(700, 500), {big, QRect(400, 300, 160, 100)},
                               {QLine(220, 80, 480, 80), QLine(480, 80, 480, 300), QLine(120, 140, 120, 200),
                                QLine(120, 200, 600, 200), QLine(300, 40, 300, 260)})
            << 2 << Links{{0, 1}};
        // Between two empty boxes, the rectangle whose sides the box outlines carry on is no box either.
        QTest::newRow("gap between empty boxes")
            << drawing(QSize(700, 300), {big, middle}, {QLine(220, 50, 400, 50), QLine(220, 110, 400, 110)})
            << 2 << Links{{0, 1}};
        // A connector crosses another and turns 6 pixels beyond it, running on beside it into the same
        // box: the two stay two lines, each with its own ends.
        QTest::newRow("elbow just beyond another line")
            << drawingWithText(QSize(700, 500), {big, middle, small},
                               {QLine(220, 60, 400, 60), QLine(480, 300, 480, 200), QLine(480, 200, 300, 200),
                                QLine(300, 200, 300, 54), QLine(300, 54, 400, 54)})
            << 3 << Links{{1, 2}, {0, 1}};
        // A connector that ends in a T on a lane along a box's side (as an end symbol laid on the lane
        // does) is no part of it: the lane keeps its own two ends.
        QTest::newRow("line ending on a lane along a box")
            << drawingWithText(QSize(700, 500), {big, small, QRect(20, 300, 100, 60)},
                               {QLine(400, 350, 250, 350), QLine(250, 350, 250, 150),
                                QLine(250, 150, 60, 150), QLine(60, 150, 60, 300), QLine(150, 140, 150, 149)})
            << 3 << Links{{1, 2}};
        // A ring end symbol laid between two lanes (here from a third box into the open) meets each in a
        // T; the line through it goes on across its hollow and keeps its two ends.
        QImage ring =
            drawingWithText(QSize(700, 500), {big, small, QRect(300, 135, 80, 40)},
                            {QLine(100, 140, 100, 149), QLine(100, 161, 100, 350), QLine(100, 350, 400, 350),
                             QLine(20, 150, 300, 150), QLine(20, 160, 300, 160)});
        {
            QPainter painter(&ring);
            painter.setPen(QPen(Qt::black, 2));
            painter.drawEllipse(QPoint(100, 155), 5, 5);
        }
        QTest::newRow("line through a ring between two lanes") << ring << 3 << Links{{0, 1}};
        // A ring end symbol on a line that comes right up to one box, left alone where a crossing cut it off
        // its lane, stops 10 short of the box beside it: a piece, no end there.
        QImage piece = drawingWithText(QSize(700, 500), {big, middle}, {QLine(240, 80, 400, 80)});
        {
            QPainter painter(&piece);
            painter.setPen(QPen(Qt::black, 2));
            painter.drawEllipse(QPoint(235, 80), 5, 5);
        }
        QTest::newRow("end symbol short of the box beside it") << piece << 2 << Links{};
        // A lane along a box's top, cut short of the corner by a line crossing it into the box, leaves a
        // piece beside the box no longer than an end symbol: it runs on past the cut, and stops at no box.
        QTest::newRow("lane along a box cut near its corner")
            << drawingWithText(QSize(700, 500), {big, small},
                               {QLine(220, 80, 380, 80), QLine(380, 80, 380, 288), QLine(380, 288, 640, 288),
                                QLine(420, 200, 420, 300)})
            << 2 << Links{};
        // Two gaps stacked between connectors, edges aligned like a title bar on its body: their lines
        // run on past the corners of the pair, which a box's outline does not.
        QTest::newRow("stacked gaps between connectors")
            << drawingWithText(QSize(800, 300), {big, QRect(560, 20, 180, 110)},
                               {QLine(220, 50, 560, 50), QLine(300, 30, 300, 180), QLine(420, 30, 420, 180),
                                QLine(260, 96, 460, 96), QLine(220, 130, 560, 130)})
            << 2 << Links{{0, 1}};
        // An empty title bar stacked on its empty body is a box all the same.
        QTest::newRow("empty title bar on its body")
            << drawing(QSize(400, 300), {QRect(20, 20, 200, 30), QRect(20, 50, 200, 120)}) << 1 << Links();
        // A group frame around two boxes is no box and does not swallow them.
        QTest::newRow("frame around two boxes")
            << drawing(QSize(700, 400),
                       {QRect(10, 10, 640, 300), QRect(40, 60, 200, 120), QRect(360, 60, 180, 110)})
            << 2 << Links();
        // A title bar drawn just above its body (gap 10) becomes one box.
        QTest::newRow("title bar joined to its body")
            << drawing(QSize(400, 300), {QRect(20, 20, 200, 30), QRect(20, 60, 200, 120)}) << 1 << Links();
        QTest::newRow("title bar 15 above stays apart")
            << drawing(QSize(400, 300), {QRect(20, 20, 200, 30), QRect(20, 65, 200, 120)}) << 2 << Links();
    }
    void pictures()
    {
        QFETCH(QImage, picture);
        QFETCH(int, boxes);
        QFETCH(LinkPairs, links);
        RecognitionResult result;
        result.texts.append(TextBlock{QRectF(1, 1, 1, 1), QStringLiteral("kept"), false});
        QCOMPARE(analyzeRasterImage(picture, result), boxes > 0);
        QCOMPARE(result.boxes.size(), boxes);
        QCOMPARE(linkPairs(result), links);
        QCOMPARE(result.texts.size(), 1);
        for (const RecognizedLink& link : result.links) {
            QVERIFY(!link.hasLine);
            QCOMPARE(link.line, QLineF());
        }
    }

    void nullAndGreyPictures()
    {
        RecognitionResult result;
        QVERIFY(!analyzeRasterImage(QImage(), result));
        QImage grey(200, 100, QImage::Format_Grayscale8);
        grey.fill(200);
        const QImage bitmap = binarizeImage(grey);
        QCOMPARE(bitmap.pixelColor(100, 50).red(), 255);
        QVERIFY(!analyzeRasterImage(grey, result));
    }

    void largePictureWorksInItsFrame()
    {
        const QImage picture = drawing(QSize(4000, 2000), {QRect(400, 400, 800, 400)});
        QCOMPARE(binarizeImage(picture).size(), QSize(3600, 1800));
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 1);
        const QRectF box = result.boxes.first().box;
        QVERIFY2(std::abs(box.x() - 360) < 4 && std::abs(box.width() - 720) < 6,
                 qPrintable(QStringLiteral("%1 %2").arg(box.x()).arg(box.width())));
    }

    void strokeBreaks_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("bridged");
        QTest::newRow("two pixels bridged") << 2 << true;
        QTest::newRow("three pixels stay open") << 3 << false;
    }
    void strokeBreaks()
    {
        QFETCH(int, gap);
        QFETCH(bool, bridged);
        QImage picture = blankTwoLevel(60, 20);
        fillRect(picture, QRect(5, 10, 20, 1));
        fillRect(picture, QRect(25 + gap, 10, 20, 1));
        const QImage bitmap = binarizeImage(picture);
        bool open = false;
        for (int x = 25; x < 25 + gap; ++x)
            open = open || bitmap.constScanLine(10)[x] != 0;
        QCOMPARE(!open, bridged);
    }

    void enclosedAreaSize_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("regions");
        QTest::newRow("279 pixels") << 279 << 0;
        QTest::newRow("280 pixels") << 280 << 1;
    }
    void enclosedAreaSize()
    {
        QFETCH(int, area);
        QFETCH(int, regions);
        // A paper area of 20 × 14 pixels minus filled ones, inside a one-pixel ink frame.
        QImage bitmap = blankTwoLevel(40, 30);
        fillRect(bitmap, QRect(4, 4, 22, 16));
        fillRect(bitmap, QRect(5, 5, 20, 14), 255);
        for (int k = 0; k < 280 - area; ++k)
            bitmap.scanLine(5 + k / 20)[5 + k % 20] = 0;
        QCOMPARE(findEnclosedRegions(bitmap, outsidePaperMask(bitmap)).size(), regions);
    }

    // One line runs into another, so that a single stroke reaches three boxes; the columns tell which
    // pair is drawn, also where the engine misread a letter of the naming column ("stoff_id").
    void linesRunTogetherKeepTheNamedPair()
    {
        const QRect big(20, 20, 200, 120), middle(400, 20, 180, 110), small(400, 300, 160, 100);
        const QImage picture =
            drawing(QSize(700, 500), {big, middle, small},
                    {QLine(220, 80, 400, 80), QLine(300, 80, 300, 350), QLine(300, 350, 400, 350)});
        setOcrWordSourceForTesting([](const QImage&) {
            const auto word = [](double x, double y, const char* text) {
                return OcrWord{QRectF(x, y, 8.0 * qstrlen(text), 12), QString::fromLatin1(text)};
            };
            return QList<OcrWord>{
                word(30, 25, "staff"),     word(30, 60, "staff_id"),  word(180, 60, "int"),
                word(410, 25, "rental"),   word(410, 60, "stoff_id"), word(550, 60, "int"),
                word(410, 305, "country"), word(410, 340, "code"),    word(520, 340, "text")};
        });
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 3);
        QCOMPARE(result.boxes.at(1).attributes.first().name, QStringLiteral("stoff_id"));
        QCOMPARE(linkPairs(result), (LinkPairs{{0, 1}}));
    }

    // Two lines run together where one's end symbol lies on the other (an H of ink): each box has one end
    // there. The lower left table holds a column that names the upper left one, though no line joins
    // them; the ends go to the pairs the lines draw, and that one is left out.
    void linesRunTogetherAtAnEndSymbol_data()
    {
        QTest::addColumn<bool>("joined");
        QTest::newRow("lines apart") << false;
        QTest::newRow("lines run together") << true;
    }
    void linesRunTogetherAtAnEndSymbol()
    {
        QFETCH(bool, joined);
        // Largest first: realm, component, client_scope, protocol_mapper.
        const QList<QRect> boxes = {QRect(20, 20, 200, 120), QRect(450, 20, 190, 115),
                                    QRect(20, 300, 180, 110), QRect(450, 300, 180, 105)};
        QList<QLine> lines = {QLine(220, 80, 450, 80), QLine(200, 360, 450, 360)};
        if (joined)
            lines.append(QLine(330, 80, 330, 360));
        const QImage picture = drawing(QSize(700, 450), boxes, lines);
        setOcrWordSourceForTesting([](const QImage&) {
            const auto word = [](double x, double y, const char* text) {
                return OcrWord{QRectF(x, y, 8.0 * qstrlen(text), 12), QString::fromLatin1(text)};
            };
            return QList<OcrWord>{word(30, 25, "realm"),
                                  word(30, 60, "id"),
                                  word(180, 60, "int"),
                                  word(460, 25, "component"),
                                  word(460, 45, "id"),
                                  word(600, 45, "int"),
                                  word(460, 65, "realm_id"),
                                  word(600, 65, "int"),
                                  word(30, 305, "client_scope"),
                                  word(30, 325, "id"),
                                  word(160, 325, "int"),
                                  word(30, 345, "realm_id"),
                                  word(160, 345, "int"),
                                  word(460, 305, "protocol_mapper"),
                                  word(460, 325, "id"),
                                  word(600, 325, "int"),
                                  word(460, 345, "client_scope_id"),
                                  word(600, 345, "int")};
        });
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 4);
        QCOMPARE(result.boxes.at(2).attributes.value(1).name, QStringLiteral("realm_id"));
        QCOMPARE(linkPairs(result), (LinkPairs{{0, 1}, {2, 3}}));
    }

    // A line has two ends. Two lines that leave one side of the left table apart and run together on to the
    // right one have three: which of them joins the pair cannot be told from a crossing, and the texts
    // name no such pair. One line whose end a lane beside the right table cuts in two has two.
    void endsOfLinesRunTogether_data()
    {
        QTest::addColumn<QList<QLine>>("lines");
        QTest::addColumn<LinkPairs>("links");
        // The lower line comes down beside the upper one's lane, so close that their ink runs together (as
        // lanes a line gap apart do in a reduced picture); a lane across parts their ends.
        QTest::newRow("two ends at one side, run together")
            << QList<QLine>{QLine(220, 60, 300, 60),   QLine(300, 60, 300, 350),  QLine(300, 350, 450, 350),
                            QLine(220, 110, 299, 110), QLine(299, 110, 299, 350), QLine(260, 10, 260, 480)}
            << LinkPairs{};
        QTest::newRow("one end cut by a lane beside the box")
            << QList<QLine>{QLine(220, 60, 300, 60), QLine(300, 60, 300, 350), QLine(300, 350, 450, 350),
                            QLine(440, 270, 440, 440)}
            << LinkPairs{{0, 1}};
    }
    void endsOfLinesRunTogether()
    {
        QFETCH(QList<QLine>, lines);
        QFETCH(LinkPairs, links);
        const QImage picture =
            drawing(QSize(700, 500), {QRect(20, 20, 200, 120), QRect(450, 300, 180, 110)}, lines);
        setOcrWordSourceForTesting([](const QImage&) {
            const auto word = [](double x, double y, const char* text) {
                return OcrWord{QRectF(x, y, 8.0 * qstrlen(text), 12), QString::fromLatin1(text)};
            };
            return QList<OcrWord>{word(30, 25, "orders"),   word(30, 60, "id"),     word(180, 60, "int"),
                                  word(460, 305, "region"), word(460, 340, "code"), word(590, 340, "text")};
        });
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 2);
        QCOMPARE(linkPairs(result), links);
    }

    // Whether a line ends at a box (100, 100, 200 x 100), from its pixels: it meets a side over no more than
    // an end's width; one that lies along a side, or passes a corner along the outline, runs on past it.
    void lineStopsAtBox_data()
    {
        QTest::addColumn<QList<QLine>>("lines");
        QTest::addColumn<bool>("stops");
        using L = QList<QLine>;
        QTest::newRow("an end at a side") << L{QLine(150, 0, 150, 97)} << true;
        QTest::newRow("a crow's foot at a side")
            << L{QLine(150, 0, 150, 97), QLine(150, 83, 145, 97), QLine(150, 83, 155, 97)} << true;
        QTest::newRow("an end stopping short of the outline") << L{QLine(150, 0, 150, 88)} << true;
        QTest::newRow("a line along a side") << L{QLine(0, 98, 400, 98)} << false;
        QTest::newRow("a line along the outline, out past a corner") << L{QLine(98, 0, 98, 300)} << false;
        QTest::newRow("a line coming out at a corner only") << L{QLine(98, 205, 98, 300)} << false;
        QTest::newRow("a line beside a side, keeping its distance") << L{QLine(0, 90, 400, 90)} << false;
        QTest::newRow("an end beside a line that keeps its distance")
            << L{QLine(150, 0, 150, 97), QLine(0, 90, 400, 90)} << true;
    }
    void lineStopsAtBox()
    {
        QFETCH(QList<QLine>, lines);
        QFETCH(bool, stops);
        QCOMPARE(::lineStopsAtBox(QRectF(100, 100, 200, 100), pixelsOf(lines)), stops);
    }

    // The same box in a picture enlarged from a view zoomed out, its lines 5 pixels wide: the outline, as
    // wide, reaches 4 pixels out of the rectangle, past the zone a picture at 100 % leaves out; a line's
    // end joins that sliver of the outline, which lies along the whole side.
    void lineStopsAtWideOutline_data()
    {
        QTest::addColumn<QList<QLine>>("lines");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<bool>("stops");
        using L = QList<QLine>;
        const QLine sliver(100, 96, 300, 96);
        QTest::newRow("at 100 %, the sliver is a line along the side")
            << L{QLine(150, 0, 150, 96), sliver} << 3 << false;
        QTest::newRow("lines as wide as the outline: an end at it")
            << L{QLine(150, 0, 150, 96), sliver} << 5 << true;
        QTest::newRow("a line along the side, beyond the wide outline")
            << L{QLine(0, 92, 400, 92)} << 5 << false;
    }
    void lineStopsAtWideOutline()
    {
        QFETCH(QList<QLine>, lines);
        QFETCH(int, lineWidth);
        QFETCH(bool, stops);
        QCOMPARE(
            ::lineStopsAtBox(QRectF(100, 100, 200, 100), pixelsOf(lines), LineReach::ofLineWidth(lineWidth)),
            stops);
    }

    // A line between two boxes that runs along the outline of a third, or close beside it: the third is
    // none of its ends. Along the outline, the line's pieces come out at the third's corners and link
    // nothing (which box each joins cannot be told); beside it, the line still links the two it joins.
    void lineByAThirdBox_data()
    {
        QTest::addColumn<int>("runAt");
        QTest::addColumn<bool>("linked");
        QTest::newRow("along the outline") << 100 << false;
        QTest::newRow("beside the outline") << 250 + 10 << true;
    }
    void lineByAThirdBox()
    {
        QFETCH(int, runAt);
        QFETCH(bool, linked);
        const QRect left(20, 300, 150, 100), middle(300, 100, 150, 150), right(600, 300, 150, 100);
        const QImage picture = drawingWithText(QSize(800, 450), {left, middle, right},
                                               {QLine(170, 350, 230, 350), QLine(230, 350, 230, runAt),
                                                QLine(230, runAt, 520, runAt), QLine(520, runAt, 520, 350),
                                                QLine(520, 350, 600, 350)});
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 3);
        QList<QPair<int, int>> joined;
        for (const RecognizedLink& link : std::as_const(result.links)) {
            const int a = int(result.boxes.at(link.from).box.x() + 50);
            const int b = int(result.boxes.at(link.to).box.x() + 50);
            joined.append({std::min(a, b) / 100, std::max(a, b) / 100});
        }
        QCOMPARE(joined, linked ? (QList<QPair<int, int>>{{0, 6}}) : (QList<QPair<int, int>>{}));
    }

    // A line that comes up from the lower box and, close beside the upper one's outline near a corner, turns
    // away and runs on past the corner: it passes the upper box, it does not end there, though its pixels
    // meet that side over no more than an end's width, right next to it. Its other end lost (cut off at a
    // crossing, or in the open), it links nothing. One that comes towards the upper box, straight or after
    // running beside it, ends there.
    void lineTurningAwayBesideABox_data()
    {
        QTest::addColumn<QList<QLine>>("lines");
        QTest::addColumn<bool>("linked");
        using L = QList<QLine>;
        QTest::newRow("turning away close beside it, past its corner")
            << L{QLine(480, 250, 480, 126), QLine(480, 126, 650, 126)} << false;
        QTest::newRow("straight up to it") << L{QLine(480, 250, 480, 120)} << true;
        QTest::newRow("beside it, then towards it")
            << L{QLine(480, 250, 480, 130), QLine(480, 130, 420, 130), QLine(420, 130, 420, 120)} << true;
    }
    void lineTurningAwayBesideABox()
    {
        QFETCH(QList<QLine>, lines);
        QFETCH(bool, linked);
        const QImage picture =
            drawingWithText(QSize(700, 400), {QRect(300, 20, 200, 100), QRect(400, 250, 200, 100)}, lines);
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 2);
        QCOMPARE(linkPairs(result), linked ? (LinkPairs{{0, 1}}) : LinkPairs{});
    }

    // A large diagram is analysed reduced to the working bitmap's side, where a one-word name and a
    // right-aligned type join the outline on both sides, row after row, and the letters' counters and the
    // pockets between them and the outline make more of the body's paper than at 100 %: the body is
    // still a box's, and with its title bar makes one box.
    void rowsJoinedToTheOutlineInAReducedPicture_data()
    {
        QTest::addColumn<double>("reduction");
        QTest::newRow("reduced to 0.55") << 0.555;
        QTest::newRow("reduced to half") << 0.5;
    }
    void rowsJoinedToTheOutlineInAReducedPicture()
    {
        QFETCH(double, reduction);
        // Outline 40 to 150 by 40 to 112, the header rule at 55; the title apart from it.
        QImage bitmap = blankTwoLevel(200, 150);
        fillRect(bitmap, QRect(40, 40, 111, 73));
        fillRect(bitmap, QRect(42, 42, 107, 69), 255);
        fillRect(bitmap, QRect(40, 55, 111, 2));
        fillRect(bitmap, QRect(70, 45, 50, 6));
        // Four rows, a name against the left outline and a type against the right, with their counters.
        for (int y : {68, 76, 84, 92}) {
            for (const QRect& word : {QRect(42, y, 20, 7), QRect(118, y, 31, 7)}) {
                fillRect(bitmap, word);
                for (int x = word.left() + 2; x + 3 <= word.right(); x += 5)
                    fillRect(bitmap, QRect(x, y + 2, 3, 3), 255);
            }
        }
        const QList<QRectF> boxes = findBoxes(bitmap, CanvasScale::ofReduction(reduction));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().toRect(), QRect(40, 40, 111, 73));
    }

    // A one-row table in a picture reduced to 0.555: its body alone is lower than a box, and its title bar
    // too, whole or cut in two where the title's strokes join the outline above and the rule below. The
    // body and the bar above it make one box; a low box under a line that does not close it with the
    // box's sides stays too low.
    void oneRowTableInAReducedPicture_data()
    {
        QTest::addColumn<QList<QRect>>("title");
        QTest::addColumn<bool>("barAbove");
        QTest::addColumn<QRect>("box");
        const QList<QRect> apart = {QRect(62, 46, 40, 6)};
        QTest::newRow("title apart from the outline and the rule") << apart << true << QRect(40, 40, 81, 37);
        QTest::newRow("title joined to the outline and the rule")
            << (apart + QList<QRect>{QRect(70, 52, 2, 3), QRect(90, 42, 2, 4)}) << true
            << QRect(40, 40, 81, 37);
        QTest::newRow("a low box under a line") << QList<QRect>{} << false << QRect();
    }
    void oneRowTableInAReducedPicture()
    {
        QFETCH(QList<QRect>, title);
        QFETCH(bool, barAbove);
        QFETCH(QRect, box);
        // Outline 40 to 120 by 40 to 76, the header rule at 55 to 57: the body's paper is 17 rows high.
        QImage bitmap = blankTwoLevel(200, 120);
        if (barAbove) {
            fillRect(bitmap, QRect(40, 40, 81, 37));
            fillRect(bitmap, QRect(42, 42, 77, 33), 255);
        } else {
            fillRect(bitmap, QRect(40, 40, 81, 2));
            fillRect(bitmap, QRect(40, 55, 81, 22));
            fillRect(bitmap, QRect(42, 58, 77, 17), 255);
        }
        fillRect(bitmap, QRect(40, 55, 81, 3));
        for (const QRect& stroke : title)
            fillRect(bitmap, stroke);
        // One row: a name and a type, with their counters.
        for (const QRect& word : {QRect(46, 63, 12, 7), QRect(90, 63, 26, 7)}) {
            fillRect(bitmap, word);
            for (int x = word.left() + 2; x + 3 <= word.right(); x += 5)
                fillRect(bitmap, QRect(x, word.top() + 2, 3, 3), 255);
        }
        const QList<QRectF> boxes = findBoxes(bitmap, CanvasScale::ofReduction(0.555));
        QCOMPARE(boxes.size(), box.isNull() ? 0 : 1);
        if (!box.isNull())
            QCOMPARE(boxes.first().toRect(), box);
    }

    // A title as wide as its box: grown, its letters fill a row, which is no header rule; every header
    // of one picture is drawn as high.
    void titleAsWideAsItsBox()
    {
        QImage picture(500, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setPen(QPen(Qt::black, 1));
            for (int x : {40, 260}) {
                painter.drawRect(QRect(x, 40, 180, 150));
                painter.drawLine(x, 64, x + 180, 64);
            }
            painter.fillRect(QRect(100, 50, 60, 7), Qt::black);
            painter.fillRect(QRect(266, 50, 168, 7), Qt::black);
        }
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 2);
        for (const RecognizedBox& box : std::as_const(result.boxes))
            QVERIFY2(std::abs(box.header.bottom() - 64) <= 2,
                     qPrintable(QString::number(box.header.bottom())));
    }

    // A picture of the dark theme: the text reader gets the dark-on-light picture the shapes were found
    // in. Given the picture as it is, its eraser took the dark ground with the light text on it.
    void darkPictureIsReadDarkOnLight()
    {
        const QImage picture = drawing(QSize(400, 300), {QRect(40, 40, 200, 120)}, {}, true);
        double mean = -1;
        setOcrWordSourceForTesting([&mean](const QImage& handed) {
            const QImage grey = handed.convertToFormat(QImage::Format_Grayscale8);
            double sum = 0;
            for (int y = 0; y < grey.height(); ++y) {
                for (int x = 0; x < grey.width(); ++x)
                    sum += grey.constScanLine(y)[x];
            }
            mean = sum / (double(grey.width()) * grey.height());
            return QList<OcrWord>();
        });
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QVERIFY2(mean > 200, qPrintable(QString::number(mean)));
    }

    // A title bar drawn small: its title touches the rule under it, so the title is no hole in the bar's
    // paper. The bar is still its box's: read as the box's body alone, the first row passes for the title.
    void smallTitleBarTouchedByItsTitle_data()
    {
        QTest::addColumn<QRect>("title");
        QTest::addColumn<bool>("lineAbove");
        QTest::addColumn<int>("top");
        QTest::newRow("title on the rule") << QRect(90, 68, 60, 8) << false << 60;
        QTest::newRow("title on the rule, a line along the top") << QRect(90, 68, 60, 8) << true << 60;
        QTest::newRow("title apart from the rule, a line along the top")
            << QRect(90, 66, 60, 6) << true << 60;
    }
    void smallTitleBarTouchedByItsTitle()
    {
        QFETCH(QRect, title);
        QFETCH(bool, lineAbove);
        QFETCH(int, top);
        // Outline 60 to 210, the header rule at 76: a bar 16 high, lower than any box.
        QImage bitmap = blankTwoLevel(300, 260);
        fillRect(bitmap, QRect(40, 60, 201, 151));
        fillRect(bitmap, QRect(42, 62, 197, 147), 255);
        fillRect(bitmap, QRect(40, 76, 201, 2));
        fillRect(bitmap, title);
        for (int row = 0; row < 5; ++row)
            fillRect(bitmap, QRect(50, 86 + 20 * row, 90, 7));
        // A connector running past the box's top, joined to it.
        if (lineAbove) {
            fillRect(bitmap, QRect(0, 52, 300, 2));
            fillRect(bitmap, QRect(140, 52, 2, 8));
        }
        const QList<QRectF> boxes = findBoxes(bitmap);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(int(boxes.first().top()), top);
    }

    // Two lines along a box's top, joined to it, with an end marker between them: the gap between the lines
    // lies on the box's own title bar, and is no title bar of it.
    void gapBetweenLinesOverATitleBarStaysOut()
    {
        QImage bitmap = blankTwoLevel(300, 300);
        fillRect(bitmap, QRect(40, 100, 201, 151));
        fillRect(bitmap, QRect(42, 102, 197, 147), 255);
        fillRect(bitmap, QRect(40, 124, 201, 2));
        fillRect(bitmap, QRect(90, 110, 60, 8));
        for (int row = 0; row < 5; ++row)
            fillRect(bitmap, QRect(50, 134 + 20 * row, 90, 7));
        fillRect(bitmap, QRect(0, 70, 300, 2));
        fillRect(bitmap, QRect(0, 88, 300, 2));
        fillRect(bitmap, QRect(40, 70, 2, 30));
        fillRect(bitmap, QRect(239, 70, 2, 30));
        fillRect(bitmap, QRect(130, 80, 10, 8));
        const QList<QRectF> boxes = findBoxes(bitmap);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(int(boxes.first().top()), 100);
    }

    // The title band is the box's own, down to the rule drawn under its title, whatever the scale: a
    // band of fixed height reached into the first rows of a small picture.
    void titleBandEndsAtTheHeaderRule_data()
    {
        QTest::addColumn<int>("header");
        QTest::newRow("24 high") << 24;
        QTest::newRow("40 high") << 40;
    }
    void titleBandEndsAtTheHeaderRule()
    {
        QFETCH(int, header);
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(QRect(40, 40, 160, 150));
            painter.drawLine(40, 40 + header, 200, 40 + header);
            painter.fillRect(QRect(90, 48, 40, 8), Qt::black);
        }
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 1);
        const RecognizedBox& box = result.boxes.first();
        QVERIFY(!box.header.isNull());
        QCOMPARE(box.header.top(), box.box.top());
        QVERIFY2(std::abs(box.header.bottom() - (40 + header)) <= 2,
                 qPrintable(QString::number(box.header.bottom())));
    }

    void linksOfLines_data()
    {
        QTest::addColumn<QList<QList<int>>>("lines");
        QTest::addColumn<LinkPairs>("links");
        QTest::addColumn<QList<bool>>("passing");
        // Boxes 0 and 2 are related by their texts, 1 and 3, and 0 and 3. A box repeated in a line has
        // that many ends there.
        QTest::newRow("two boxes linked whatever their texts")
            << QList<QList<int>>{{0, 1}} << LinkPairs{{0, 1}} << QList<bool>{};
        // 0 and 3 have an end each, which the pairs their only partners claim take: (0, 3) is left out.
        QTest::newRow("lines run together: only related pairs their ends bear")
            << QList<QList<int>>{{0, 1, 2, 3}} << LinkPairs{{0, 2}, {1, 3}} << QList<bool>{};
        QTest::newRow("none related: none, as a crossing cannot be told")
            << QList<QList<int>>{{0, 1, 4}} << LinkPairs{} << QList<bool>{};
        QTest::newRow("a pair once") << QList<QList<int>>{{0, 2}, {0, 1, 2}} << LinkPairs{{0, 2}}
                                     << QList<bool>{};
        QTest::newRow("an end for each pair")
            << QList<QList<int>>{{0, 0, 1, 2, 3, 3}} << LinkPairs{{0, 2}, {0, 3}, {1, 3}} << QList<bool>{};
        QTest::newRow("a pair drawn alone takes no end of lines run together")
            << QList<QList<int>>{{0, 3}, {0, 1, 2, 3}} << LinkPairs{{0, 3}, {0, 2}, {1, 3}} << QList<bool>{};
        // Shared ends count once: where no pair must have the one end, the texts decide.
        QTest::newRow("two pairs for one end, neither settled by ends")
            << QList<QList<int>>{{0, 2, 3}} << LinkPairs{{0, 2}, {0, 3}} << QList<bool>{};
        // One end at a box and two at the other are lines run together whose other ends were lost: only the
        // texts tell the pair. Two at each are lines drawn between the two.
        QTest::newRow("one end against two, unrelated")
            << QList<QList<int>>{{1, 1, 2}} << LinkPairs{} << QList<bool>{};
        QTest::newRow("one end against two, related")
            << QList<QList<int>>{{0, 2, 2}} << LinkPairs{{0, 2}} << QList<bool>{};
        QTest::newRow("two ends against two")
            << QList<QList<int>>{{1, 1, 2, 2}} << LinkPairs{{1, 2}} << QList<bool>{};
        // A line that also passed a box where it seemed to end may be run together with another line's end
        // cut off there: only the texts tell its pair.
        QTest::newRow("two boxes, a third passed, unrelated")
            << QList<QList<int>>{{1, 2}} << LinkPairs{} << QList<bool>{true};
        QTest::newRow("two boxes, a third passed, related")
            << QList<QList<int>>{{0, 2}} << LinkPairs{{0, 2}} << QList<bool>{true};
    }
    void linksOfLines()
    {
        QFETCH(QList<QList<int>>, lines);
        QFETCH(LinkPairs, links);
        QFETCH(QList<bool>, passing);
        const auto related = [](int a, int b, const QList<int>&) {
            return (a == 0 && b == 2) || (a == 1 && b == 3) || (a == 0 && b == 3);
        };
        LinkPairs got;
        for (const RecognizedLink& link : ::linksOfLines(lines, related, passing))
            got.append({link.from, link.to});
        QCOMPARE(got, links);
    }

    // Of lines run together, which box a column names: the one whose table name it spells or holds,
    // the longest winning, the schema left out.
    void columnNamesBox_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("named");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("keyType");
        const auto row = [](const char* name, const QStringList& titles, const char* column, int named,
                            const char* type = "int", const char* keyType = "") {
            QTest::newRow(name) << titles << QString::fromLatin1(column) << named << QString::fromLatin1(type)
                                << QString::fromLatin1(keyType);
        };
        row("the same stem", {"Sales.Order", "Sales.Customer"}, "CustomerID", 1);
        row("a letter misread", {"x", "staff"}, "stoff_id", 1);
        row("the name inside the column", {"x", "PART"}, "PS_PARTKEY", 1);
        row("a schema shared is no name", {"x", "Production.ProductModel"}, "ProductID", -1);
        row("the longest name held", {"x", "Production.Product", "Production.ProductModel"}, "ProductModelID",
            2);
        row("a name the column only begins", {"x", "ProductModel"}, "ProductID", -1);
        row("a schema in brackets", {"x", "[pay].[employee]"}, "emp_employee_id", 1);
        row("names of three letters name nothing", {"x", "tax"}, "tax_id", -1);
        // A name stands in a column as its words: from a word's start to a word's end or a key's ending.
        row("a name inside a word", {"x", "Sales.Orders"}, "Border", -1, "geography");
        row("a name that begins a longer word", {"x", "Sales.Orders"}, "OrderedOuters", -1);
        row("a name ending in the middle of a word", {"x", "Sales.Orders"}, "ReorderLevel", -1);
        row("a name as a word before the key's", {"x", "Sales.Orders"}, "BackorderOrderID", 1);
        row("a name between separators before a surrogate key", {"x", "customer"}, "cs_bill_customer_sk", 1);
        row("a plural name as a word", {"x", "order"}, "parent_orders_ref", 1);
        // Words after the name that are no key's ending qualify what the column holds.
        row("a name qualifying another table's key", {"x", "relationship", "concept"},
            "relationship_concept_id", 2);
        row("a count of a table's rows", {"x", "condition_occurrence"}, "condition_occurrence_count", -1);
        row("a key's ending read amiss", {"x", "circuit"}, "circuitIa", 1);
        row("a plural in -ies", {"x", "Purchasing.Suppliers", "Purchasing.SupplierCategories"},
            "SupplierCategoryID", 2);
        row("the own table's key names no other", {"Purchasing.PurchaseOrders", "Sales.Orders"},
            "PurchaseOrderID", -1);
        // A first word several titles share names their group, as a schema does.
        row("a group's word left out of the name",
            {"dbo.FactInternetSales", "dbo.DimDepartmentGroup", "~dbo.DimCustomer", "~dbo.DimDate"},
            "DepartmentGroupKey", 1);
        row("a group's word in brackets and words apart",
            {"x", "[dim_sales_territory]", "~dim_date", "~dim_customer"}, "sales_territory_key", 1);
        row("a first word two titles share is part of the name", {"x", "OrderLine", "~OrderStatus"}, "LineID",
            -1);
        row("a first word that is a table's name names it",
            {"x", "ProductModel", "~Product", "~ProductPhoto"}, "ModelID", -1);
        row("a table spelled outright before a group's",
            {"x", "DimProduct", "Product", "~DimDate", "~DimCustomer"}, "ProductKey", 2);
        row("the rest of a group's title bare is a value",
            {"store", "sales_order", "~sales_invoice", "~sales_shipment"}, "sort_order", -1);
        row("a group's word leaving too short a name", {"x", "DimTax", "~DimDate", "~DimCustomer"}, "TaxKey",
            -1);
        // "title:key" gives a box its first column; "~" puts a box off the line.
        row("the key of a third box on the line is not told",
            {"x", "Person.BusinessEntity:BusinessEntityID", "Sales.SalesPerson:BusinessEntityID"},
            "BusinessEntityID", -1);
        row("the key of a box off the line is no third",
            {"x", "Person.BusinessEntity", "~Person.Person:BusinessEntityID"}, "BusinessEntityID", 1);
        row("a key shared by a chain of tables names none of them",
            {"x", "Person.BusinessEntity:BusinessEntityID", "~HumanResources.Employee:BusinessEntityID",
             "~Person.Person:BusinessEntityID"},
            "BusinessEntityID", -1);
        row("a key that begins other keys names its table",
            {"x", "River:Name", "~geo_Source:River", "~geo_Estuary:River"}, "River", 1);
        row("a table spelled off the line names none on it",
            {"x", "Production.Product", "~Production.ProductModel"}, "ProductModelID", -1);
        // A table names its references one way: beside a reference with a key's ending, a table's bare name
        // is a value of that name.
        row("a bare name beside a reference with a key's ending",
            {"wiki_content_versions:page_id", "versions", "~pages"}, "version", -1);
        row("a bare name beside a key's ending that names no table",
            {"wiki_content_versions:author_id", "versions"}, "version", 1);
        row("a bare name beside bare references", {"artist_credit_name:artist", "artist_credit", "~artist"},
            "artist_credit", 1);
        row("a key's ending beside a reference with one",
            {"wiki_content_versions:page_id", "versions", "~pages"}, "version_id", 1);
        // A foreign key has its key's type.
        row("a text names no table keyed by a number", {"x", "currency"}, "salary_currency", -1,
            "varchar(60)", "int");
        row("a text names a table keyed by a text", {"x", "currency"}, "base_currency", 1, "char(3)",
            "char(3)");
        row("whole numbers of any size agree", {"x", "currency"}, "currency_id", 1, "bigint", "INT");
        row("a type misread rules nothing out", {"x", "currency"}, "salary_currency", 1, "varcnar", "int");
        row("a flag names nothing", {"x", "employee"}, "requires_employee", -1, "boolean", "int");
    }
    void columnNamesBox()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, column);
        QFETCH(int, named);
        QFETCH(QString, type);
        QFETCH(QString, keyType);
        QList<RecognizedBox> boxes;
        QList<int> line;
        for (QString title : titles) {
            RecognizedBox box;
            if (!title.startsWith(QLatin1Char('~')))
                line.append(int(boxes.size()));
            title.remove(QLatin1Char('~'));
            box.title = title.section(QLatin1Char(':'), 0, 0);
            if (title.contains(QLatin1Char(':')))
                box.attributes.append({title.section(QLatin1Char(':'), 1), QStringLiteral("int")});
            // The key, and a text column after it that is no key ("iso_code"): only the key is judged.
            else if (!keyType.isEmpty() && !boxes.isEmpty())
                box.attributes.append({{box.title + QStringLiteral("_key"), keyType},
                                       {QStringLiteral("iso_code"), QStringLiteral("char(3)")}});
            boxes.append(box);
        }
        boxes[0].attributes.append({column, type});
        for (int other : std::as_const(line)) {
            if (other != 0)
                QCOMPARE(::columnNamesBox(boxes, 0, other, line), other == named);
        }
    }

    // A column that comes with its siblings from another table's key of several columns names that table,
    // not the one its own name spells: "located" holds City, Province and Country for a city keyed on Name,
    // Country and Province. Boxes are "title: columns", the first the one judged, all on one line; `named`
    // lists the boxes its columns name.
    void columnOfAKeyTaken_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("a city's key names the city only")
            << QStringList{"located: City, Province, Country, River",
                           "City: Name, Country, Province, Population", "Country: Name, Code, Capital",
                           "Province: Name, Country, Area", "River: Name, Length"}
            << QStringList{"City", "River"};
        QTest::newRow("a province's key of two columns")
            << QStringList{"geo_Lake: Lake, Country, Province", "Province: Name, Country, Area",
                           "Country: Name, Code, Capital, Province", "Lake: Name, Area"}
            << QStringList{"Province", "Lake"};
        QTest::newRow("a key of its own beside another table's later row")
            << QStringList{"Orders: OrderID, CustomerID, EmployeeID",
                           "Customer: CustomerID, CompanyName, EmployeeID", "Employee: EmployeeID, LastName"}
            << QStringList{"Customer", "Employee"};
        QTest::newRow("a table keyed on its own id is keyed by it alone")
            << QStringList{"JournalLine: JournalID, PeriodID, Amount", "Journal: JournalID, PeriodID, Memo",
                           "Period: PeriodID, Starts"}
            << QStringList{"Journal", "Period"};
        QTest::newRow("tables holding each other tell no key")
            << QStringList{"islandIn: Island, Lake, River", "Lake: Name, River, Area",
                           "River: Name, River, Lake", "Island: Name, Area"}
            << QStringList{"Island", "Lake", "River"};
        // In a view zoomed out the engine loses a key's name, bold and underlined, and reads the row as its
        // type alone (a row "VARCHAR2(4)"); the box's one row of that type is the key's row.
        QTest::newRow("a key row read as its type")
            << QStringList{"geo_Lake: Lake=VARCHAR2(50), Ceuntry=VARCHARD(4), Province=VARCHAR2(50)",
                           "Province: Name=VARCHAR2(50), WARCHAR2(4), Area=NUMBER",
                           "Country: Name=VARCHAR2(50), Code=VARCHAR2(4), Capital=VARCHAR2(50)",
                           "Lake: Name=VARCHAR2(50), Area=NUMBER"}
            << QStringList{"Province", "Lake"};
        QTest::newRow("a key row read as its type, the type shared")
            << QStringList{"Airport: IATACode=VARCHAR2(3), Country=VARCHAR2(4), City=VARCHAR2(50), "
                           "Province=VARCHAR2(50)",
                           "City: VARCHAR2(50), Country=VARCHAR2(4), VARCHAR2(50), Population=NUMBER",
                           "Province: Name=VARCHAR2(50), Country=VARCHAR2(4), Area=NUMBER",
                           "Country: Name=VARCHAR2(50), Code=VARCHAR2(4)"}
            << QStringList{"City"};
        // A name the engine misread by a letter ("Cowntry") still holds the key's row.
        QTest::newRow("a key row misread by a letter")
            << QStringList{"Airport: IATACode=VARCHAR2(3), Cowntry=VARCHAR(4), City=VARCHAR2(50), "
                           "Province=VARCHAR2(50)",
                           "City: Name=VARCHAR2(50), Country=VARCHAR2(4), Province=VARCHAR2(50)",
                           "Province: Name=VARCHAR2(50), Country=VARCHAR2(4), Area=NUMBER",
                           "Country: Name=VARCHAR2(50), Code=VARCHAR2(4)"}
            << QStringList{"City"};
    }
    void columnOfAKeyTaken()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, named);
        QList<RecognizedBox> recognized;
        QList<int> line;
        for (const QString& text : std::as_const(boxes)) {
            RecognizedBox box;
            box.title = text.section(QLatin1Char(':'), 0, 0);
            // "name=type", or a name alone of type varchar(50).
            for (const QString& column : text.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
                const QString type = column.section(QLatin1Char('='), 1).trimmed();
                box.attributes.append({column.section(QLatin1Char('='), 0, 0).trimmed(),
                                       type.isEmpty() ? QStringLiteral("varchar(50)") : type});
            }
            line.append(int(recognized.size()));
            recognized.append(box);
        }
        for (int other = 1; other < recognized.size(); ++other) {
            const QString title = recognized.at(other).title;
            QVERIFY2(::columnNamesBox(recognized, 0, other, line) == named.contains(title),
                     qPrintable(title));
        }
    }

    void merge_data()
    {
        QTest::addColumn<QList<QRectF>>("candidates");
        QTest::addColumn<QList<QRectF>>("boxes");
        using R = QList<QRectF>;
        QTest::newRow("35 wide dropped") << R{QRectF(0, 0, 35, 40)} << R();
        QTest::newRow("21 high dropped") << R{QRectF(0, 0, 60, 21)} << R();
        QTest::newRow("36 x 22 kept") << R{QRectF(0, 0, 36, 22)} << R{QRectF(0, 0, 36, 22)};
        QTest::newRow("too flat") << R{QRectF(0, 0, 400, 39)} << R();
        // A table of 95 columns at the least width stands on end; a sliver far taller is no table.
        QTest::newRow("table of 95 rows kept") << R{QRectF(0, 0, 140, 1743)} << R{QRectF(0, 0, 140, 1743)};
        QTest::newRow("too narrow") << R{QRectF(0, 0, 40, 4000)} << R();
        // Intersection over union 0.8: one box covering both.
        QTest::newRow("overlap 0.8 merged")
            << R{QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 80)} << R{QRectF(0, 0, 100, 100)};
        QTest::newRow("overlap 0.7 nested")
            << R{QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 70)} << R{QRectF(0, 0, 100, 100)};
        QTest::newRow("overlap 0.7 side by side")
            << R{QRectF(0, 0, 100, 100), QRectF(0, 15, 100, 70).translated(0, 30)}
            << R{QRectF(0, 0, 100, 100), QRectF(0, 45, 100, 70)};
        QTest::newRow("stacked 10 apart joined")
            << R{QRectF(0, 0, 100, 30), QRectF(0, 40, 100, 60)} << R{QRectF(0, 0, 100, 100)};
        QTest::newRow("stacked 15 apart kept") << R{QRectF(0, 0, 100, 30), QRectF(0, 45, 100, 60)}
                                               << R{QRectF(0, 45, 100, 60), QRectF(0, 0, 100, 30)};
        // The title bar of a wide box, 324 × 27, is too flat alone but joins its body.
        QTest::newRow("flat title bar joins its body")
            << R{QRectF(10, 10, 324, 27), QRectF(10, 38, 324, 250)} << R{QRectF(10, 10, 324, 278)};
        // A diagram reduced to the working bitmap's side draws its title bars lower than a box.
        QTest::newRow("low title bar joins its body")
            << R{QRectF(10, 10, 190, 18), QRectF(10, 30, 190, 250)} << R{QRectF(10, 10, 190, 270)};
        QTest::newRow("a sliver lower than a title bar stays out")
            << R{QRectF(10, 21, 190, 8), QRectF(10, 30, 190, 250)} << R{QRectF(10, 30, 190, 250)};
        QTest::newRow("flat title bar below a box stays out")
            << R{QRectF(10, 38, 324, 250), QRectF(10, 289, 324, 27)} << R{QRectF(10, 38, 324, 250)};
        QTest::newRow("frame of two dropped")
            << R{QRectF(0, 0, 500, 300), QRectF(20, 20, 100, 60), QRectF(300, 20, 100, 60)}
            << R{QRectF(20, 20, 100, 60), QRectF(300, 20, 100, 60)};
        QTest::newRow("frame piece covering two dropped")
            << R{QRectF(0, 40, 500, 120), QRectF(20, 20, 100, 60), QRectF(300, 20, 100, 60)}
            << R{QRectF(20, 20, 100, 60), QRectF(300, 20, 100, 60)};
        // Two tables laid out 11 apart, each found as its title bar and its body: the lower one's bar lies
        // nearer its own body than the upper table, and two boxes that each took a bar are two tables.
        QTest::newRow("two tables stacked apart") << R{QRectF(0, 0, 200, 30), QRectF(0, 30, 200, 200),
                                                       QRectF(0, 241, 200, 30), QRectF(0, 271, 200, 150)}
                                                  << R{QRectF(0, 0, 200, 230), QRectF(0, 241, 200, 180)};
        QTest::newRow("frame of one still swallows it")
            << R{QRectF(0, 0, 300, 200), QRectF(20, 20, 100, 60)} << R{QRectF(0, 0, 300, 200)};
        QTest::newRow("empty") << R() << R();
    }
    void merge()
    {
        QFETCH(QList<QRectF>, candidates);
        QFETCH(QList<QRectF>, boxes);
        QCOMPARE(mergeBoxes(candidates), boxes);
    }

    // Candidates that hold their own title (drawn with their header rule) join no other such one; a bar
    // without one still joins them.
    void mergeTitled_data()
    {
        QTest::addColumn<QList<QRectF>>("candidates");
        QTest::addColumn<QList<bool>>("titled");
        QTest::addColumn<QList<QRectF>>("boxes");
        using R = QList<QRectF>;
        using T = QList<bool>;
        const R stacked{QRectF(0, 0, 200, 120), QRectF(0, 131, 200, 100)};
        QTest::newRow("both titled stay two") << stacked << T{true, true} << stacked;
        QTest::newRow("one titled joins") << stacked << T{true, false} << R{QRectF(0, 0, 200, 231)};
        QTest::newRow("no flags join") << stacked << T() << R{QRectF(0, 0, 200, 231)};
        QTest::newRow("bar joins a titled body") << R{QRectF(0, 0, 200, 30), QRectF(0, 40, 200, 100)}
                                                 << T{false, true} << R{QRectF(0, 0, 200, 140)};
    }
    void mergeTitled()
    {
        QFETCH(QList<QRectF>, candidates);
        QFETCH(QList<bool>, titled);
        QFETCH(QList<QRectF>, boxes);
        QCOMPARE(mergeBoxes(candidates, titled), boxes);
    }

    // Frames, nesting and title bars together: the boxes these candidates gave when every candidate
    // was compared with every other and the joins were sought again from the first pair after each.
    void mergeMixed_data()
    {
        QTest::addColumn<QList<QRectF>>("candidates");
        QTest::addColumn<QList<QRectF>>("boxes");
        using R = QList<QRectF>;
        QTest::newRow("nested rectangles: the outermost")
            << nestedRectangles(12) << R{QRectF(0, 0, 172, 172)};
        // A frame with two nested stacks inside: the frame goes, each stack gives its outermost.
        R stacks{QRectF(0, 0, 800, 400)};
        for (int i = 0; i < 4; ++i) {
            stacks.append(QRectF(20 + 4 * i, 20 + 4 * i, 300 - 8 * i, 200 - 8 * i));
            stacks.append(QRectF(420 + 4 * i, 20 + 4 * i, 300 - 8 * i, 200 - 8 * i));
        }
        QTest::newRow("frame around two nested stacks")
            << stacks << R{QRectF(20, 20, 300, 200), QRectF(420, 20, 300, 200)};
        QTest::newRow("grid of title bars on bodies")
            << titleBarsOnBodies(4)
            << R{QRectF(0, 0, 120, 140), QRectF(200, 0, 120, 140), QRectF(400, 0, 120, 140),
                 QRectF(600, 0, 120, 140)};
        // A bar on a bar on a body: the first join makes a box that takes the third.
        QTest::newRow("three stacked")
            << R{QRectF(0, 0, 200, 30), QRectF(0, 40, 200, 30), QRectF(0, 80, 200, 200)}
            << R{QRectF(0, 0, 200, 280)};
        QTest::newRow("title bars on bodies in a frame")
            << (R{QRectF(-20, -20, 400, 220)} + titleBarsOnBodies(2))
            << R{QRectF(0, 0, 120, 140), QRectF(200, 0, 120, 140)};
        // Bars 10 above and 10 below one body: both join it.
        QTest::newRow("bars above and below one body")
            << R{QRectF(0, 40, 200, 100), QRectF(0, 0, 200, 30), QRectF(0, 150, 200, 30)}
            << R{QRectF(0, 0, 200, 180)};
        QTest::newRow("nested pair inside a frame of three")
            << R{QRectF(0, 0, 900, 300), QRectF(20, 20, 200, 200), QRectF(24, 24, 192, 192),
                 QRectF(300, 20, 200, 200), QRectF(600, 20, 200, 200)}
            << R{QRectF(20, 20, 200, 200), QRectF(300, 20, 200, 200), QRectF(600, 20, 200, 200)};
    }
    void mergeMixed()
    {
        QFETCH(QList<QRectF>, candidates);
        QFETCH(QList<QRectF>, boxes);
        QCOMPARE(mergeBoxes(candidates), boxes);
    }

    // Thousands of nested rectangles, and of title bars on their bodies, against a generous budget: ten
    // times as long as as many boxes that neither nest nor join (and a floor for a busy machine). Each
    // candidate was once compared with every pair of others, and the joins started again from the
    // first pair after each.
    void largeMergesStayNearLinear_data()
    {
        QTest::addColumn<QList<QRectF>>("candidates");
        QTest::addColumn<int>("boxes");
        QTest::newRow("3,000 nested rectangles") << nestedRectangles(3000) << 1;
        QTest::newRow("2,000 title bars on their bodies") << titleBarsOnBodies(2000) << 2000;
    }
    void largeMergesStayNearLinear()
    {
        QFETCH(QList<QRectF>, candidates);
        QFETCH(int, boxes);
        QList<QRectF> apart;
        const qint64 linear = mergeMs(titleBarsOnBodies(int(candidates.size()), false), &apart);
        QCOMPARE(apart.size(), candidates.size());
        QList<QRectF> merged;
        const qint64 took = mergeMs(candidates, &merged);
        QVERIFY2(took <= 10 * linear + 2000,
                 qPrintable(QStringLiteral("%1 ms, %2 ms for boxes apart").arg(took).arg(linear)));
        QCOMPARE(merged.size(), boxes);
    }

    // Paper reachable from the border through its four neighbours, whatever way it winds.
    void outsidePaper_data()
    {
        QTest::addColumn<QStringList>("bitmap");
        QTest::addColumn<QStringList>("outside");
        QTest::newRow("closed box") << QStringList{"......", ".####.", ".#..#.", ".####.", "......"}
                                    << QStringList{"oooooo", "o....o", "o....o", "o....o", "oooooo"};
        // The way in runs down, right, up, right and down again: each turn needs the row above or below.
        QTest::newRow("winding way in")
            << QStringList{".#######", ".#.....#", ".#.###.#", ".#.#.#.#", ".#.#.#.#", "...#...#", "########"}
            << QStringList{"o.......", "o.ooooo.", "o.o...o.", "o.o.o.o.",
                           "o.o.o.o.", "ooo.ooo.", "........"};
        QTest::newRow("opening at the bottom")
            << QStringList{"#######", "#.....#", "#.###.#", "#.#.#.#", "#.#.#.#", "###.###"}
            << QStringList{".......", ".......", ".......", "...o...", "...o...", "...o..."};
        QTest::newRow("a diagonal step between ink does not let paper through")
            << QStringList{".....", ".#...", "#.#..", ".#...", "....."}
            << QStringList{"ooooo", "o.ooo", "...oo", "o.ooo", "ooooo"};
        QTest::newRow("all ink") << QStringList{"###", "###"} << QStringList{"...", "..."};
        QTest::newRow("one pixel") << QStringList{"."} << QStringList{"o"};
        QTest::newRow("a way in under an overhang")
            << QStringList{"..........", ".########.", ".#......#.", ".#.####.#.",
                           ".#.#..#.#.", ".#.#....#.", ".#.######.", ".........."}
            << QStringList{"oooooooooo", "o........o", "o.oooooo.o", "o.o....o.o",
                           "o.o.oo.o.o", "o.o.oooo.o", "o.o......o", "oooooooooo"};
        QTest::newRow("a pocket closed all round")
            << QStringList{"..........", ".########.", ".#......#.", ".#.####.#.",
                           ".#.#..#.#.", ".#.####.#.", ".#......#.", ".########."}
            << QStringList{"oooooooooo", "o........o", "o........o", "o........o",
                           "o........o", "o........o", "o........o", "o........o"};
    }
    void outsidePaper()
    {
        QFETCH(QStringList, bitmap);
        QFETCH(QStringList, outside);
        QCOMPARE(maskRows(outsidePaperMask(bitmapOf(bitmap))), outside);
    }
};

TESSVAR_TEST(BitmapAnalysisTest)
#include "BitmapAnalysisTest.moc"
