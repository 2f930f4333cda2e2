#include "TestRegistry.h"

#include "imageimport/BitmapAnalysis.h"
#include "imageimport/BoxSheets.h"
#include "imageimport/RecognitionPipeline.h"
#include "imageimport/WindowsOcr.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>

namespace {

// A grey picture whose pixels tell their place: no two areas hold the same pixels.
QImage patterned(QSize size)
{
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = uchar((x * 7 + y * 13) % 251);
    }
    return image;
}

// The rectangle of the dark grey mark (20, where the outlines are black) in a picture; null without one.
QRect darkArea(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QRect found;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const uchar v = grey.constScanLine(y)[x];
            if (v > 10 && v < 40)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

} // namespace

// The boxes of a large picture read by the OCR engine at the picture's own size, laid on sheets.
class BoxSheetsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setOcrWordSourceForTesting({}); }

    // Each tile holds its area's pixels unchanged, apart from the others by the gap at least, on sheets no
    // larger than their side; an area larger than a sheet gets one of its own, and one off the picture none.
    void tilesHoldTheirAreasApart()
    {
        const QImage picture = patterned(QSize(2800, 1300));
        QList<QRect> areas;
        for (int i = 0; i < 12; ++i)
            areas.append(QRect(50 + 220 * i, 50 + 40 * (i % 4), 200, 900));
        areas.append(QRect(50, 1000, 2500, 250)); // wider than a sheet
        areas.append(QRect(7000, 100, 300, 300)); // off the picture
        const int gap = 40;
        const QList<BoxSheet> sheets = layBoxSheets(picture, areas, gap);
        QVERIFY(sheets.size() >= 2);
        int tiles = 0;
        for (const BoxSheet& sheet : sheets) {
            QCOMPARE(sheet.image.format(), QImage::Format_Grayscale8);
            const bool wide = std::any_of(sheet.tiles.cbegin(), sheet.tiles.cend(),
                                          [](const SheetTile& t) { return t.source.width() > kSheetSide; });
            if (!wide)
                QVERIFY2(
                    sheet.image.width() <= kSheetSide + 2 * gap &&
                        sheet.image.height() <= kSheetSide + 2 * gap,
                    qPrintable(QStringLiteral("%1 x %2").arg(sheet.image.width()).arg(sheet.image.height())));
            for (int i = 0; i < sheet.tiles.size(); ++i) {
                const SheetTile& tile = sheet.tiles.at(i);
                QCOMPARE(tile.placed.size(), tile.source.size());
                QVERIFY(sheet.image.copy(tile.placed) == picture.copy(tile.source));
                for (int j = 0; j < i; ++j)
                    QVERIFY(!tile.placed.adjusted(-gap + 1, -gap + 1, gap - 1, gap - 1)
                                 .intersects(sheet.tiles.at(j).placed));
            }
            tiles += int(sheet.tiles.size());
        }
        QCOMPARE(tiles, 13);
    }

    // A word goes back to the picture from the tile its centre lies on; one in the white between tiles,
    // where no box's text lies, is dropped.
    void wordsGoBackToTheirArea_data()
    {
        QTest::addColumn<QRectF>("onSheet");
        QTest::addColumn<QRectF>("onPicture");
        const auto row = [](const char* name, QRectF onSheet, QRectF onPicture) {
            QTest::newRow(name) << onSheet << onPicture;
        };
        // Tiles: (500, 200, 300 × 400) at (40, 40); (2000, 900, 200 × 100) below it at (40, 480).
        row("on the first tile", QRectF(50, 60, 80, 12), QRectF(510, 220, 80, 12));
        row("on the second tile", QRectF(60, 500, 40, 10), QRectF(2020, 920, 40, 10));
        row("in the gap", QRectF(40, 445, 60, 10), QRectF());
        row("past the sheet's tiles", QRectF(400, 60, 40, 10), QRectF());
    }
    void wordsGoBackToTheirArea()
    {
        QFETCH(QRectF, onSheet);
        QFETCH(QRectF, onPicture);
        const QImage picture = patterned(QSize(4000, 2000));
        const QList<BoxSheet> sheets =
            layBoxSheets(picture, {QRect(500, 200, 300, 400), QRect(2000, 900, 200, 100)}, 40);
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.first().tiles.at(1).placed, QRect(40, 480, 200, 100));
        const QList<OcrWord> words =
            wordsOnPicture(sheets.first(), {OcrWord{onSheet, QStringLiteral("orders")}});
        if (onPicture.isNull()) {
            QVERIFY(words.isEmpty());
        } else {
            QCOMPARE(words.size(), 1);
            QCOMPARE(words.first().rect, onPicture);
        }
    }

    // Tiles past the whole budget are laid reduced, and their words still come back in the picture's pixels.
    void tilesPastTheBudgetAreReduced()
    {
        const QImage picture = patterned(QSize(2000, 2000));
        QList<QRect> areas;
        for (int i = 0; i < 64; ++i)
            areas.append(QRect(150 * (i % 8), 150 * (i / 8), 800, 800));
        const QList<BoxSheet> sheets = layBoxSheets(picture, areas, 40);
        double pixels = 0;
        for (const BoxSheet& sheet : sheets) {
            for (const SheetTile& tile : sheet.tiles)
                pixels += double(tile.placed.width()) * tile.placed.height();
        }
        QVERIFY(pixels <= kMostTilePixels * 1.01);
        const SheetTile& tile = sheets.first().tiles.first();
        QVERIFY(tile.placed.width() < 800);
        const QRectF word(tile.placed.x(), tile.placed.y(), tile.placed.width() / 2.0,
                          tile.placed.height() / 2.0);
        const QList<OcrWord> back = wordsOnPicture(sheets.first(), {OcrWord{word, QStringLiteral("x")}});
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().rect, QRectF(tile.source.x(), tile.source.y(), 400, 400));
    }

    // A picture past the working bitmap's side is analysed reduced, but the engine is handed its boxes at
    // the picture's own size, and what it reads lands in the boxes of the reduced frame.
    void largePictureReadAtItsOwnSize()
    {
        const QSize size(2 * kMaxBitmapSide, 1200);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QRect box(200, 200, 400, 300);
        const QRect mark(box.x() + 30, box.y() + 6, 60, 16);
        {
            QPainter painter(&picture);
            // Strokes that stay strokes in the picture reduced by half.
            painter.setPen(QPen(Qt::black, 4));
            painter.drawRect(box);
            painter.drawRect(QRect(5000, 300, 400, 300));
            painter.fillRect(mark, QColor(20, 20, 20));
        }
        QList<QSize> handed;
        QList<QRect> marks;
        setOcrWordSourceForTesting([&](const QImage& sheet) {
            handed.append(sheet.size());
            const QRect dark = darkArea(sheet);
            marks.append(dark);
            if (dark.isNull())
                return QList<OcrWord>();
            return QList<OcrWord>{OcrWord{QRectF(dark), QStringLiteral("orders")}};
        });
        RecognitionResult result;
        QVERIFY(analyzeRasterImage(picture, result));
        QCOMPARE(result.boxes.size(), 2);
        QVERIFY(!handed.isEmpty());
        for (const QSize& s : std::as_const(handed))
            QVERIFY(s.width() < size.width());
        QCOMPARE(marks.first().size(), mark.size());
        const int read = result.boxes.at(0).title == QLatin1String("orders") ? 0 : 1;
        QCOMPARE(result.boxes.at(read).title, QStringLiteral("orders"));
        QVERIFY(result.boxes.at(read).box.contains(QRectF(mark).center() * 0.5));
    }

    // The rendering of a large SVG is one the engine would read with its letters reduced: its boxes are
    // handed at the rendering's own size, and what is read lands in the boxes of the SVG's own frame. A
    // smaller one is read whole. Letters 11 units high need (18 / 11)² pixels a unit at the engine's best
    // height, whatever the rendering's scale.
    void svgRenderingReadAtItsOwnSize_data()
    {
        QTest::addColumn<QSizeF>("frameSize");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("onSheets");
        QTest::newRow("past the budget") << QSizeF(3600, 1600) << 1.2 << true;
        QTest::newRow("past the budget, rendered smaller") << QSizeF(3600, 1600) << 0.8 << true;
        QTest::newRow("within the budget, rendered larger") << QSizeF(3000, 1000) << 2.0 << false;
    }
    void svgRenderingReadAtItsOwnSize()
    {
        QFETCH(QSizeF, frameSize);
        QFETCH(double, scale);
        QFETCH(bool, onSheets);
        QImage rendering((frameSize * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        rendering.fill(Qt::white);
        const QRectF frame(QPointF(-40, -40), frameSize);
        RecognitionResult result;
        for (const QRectF& r : {QRectF(100, 100, 200, 150), QRectF(2500, 150, 200, 150)}) {
            RecognizedBox box;
            box.box = r;
            box.header = QRectF(r.x() + 4, r.y() + 2, r.width() - 8, 18);
            result.boxes.append(box);
        }
        const QRectF markInFrame(115, 103, 30, 8);
        const QRect mark = QRectF(markInFrame.topLeft() * scale, markInFrame.size() * scale)
                               .translated(40 * scale, 40 * scale)
                               .toRect();
        {
            QPainter painter(&rendering);
            painter.setPen(QPen(Qt::black, 2));
            for (const RecognizedBox& box : std::as_const(result.boxes))
                painter.drawRect(QRectF(box.box.topLeft() * scale, box.box.size() * scale)
                                     .translated(40 * scale, 40 * scale));
            painter.fillRect(mark, QColor(20, 20, 20));
        }
        QList<QSize> handed;
        QList<QRect> marks;
        setOcrWordSourceForTesting([&](const QImage& sheet) {
            handed.append(sheet.size());
            const QRect dark = darkArea(sheet);
            marks.append(dark);
            if (dark.isNull())
                return QList<OcrWord>();
            return QList<OcrWord>{OcrWord{QRectF(dark), QStringLiteral("orders")}};
        });
        readSvgBoxTexts(result, rendering, frame);
        QVERIFY(!handed.isEmpty());
        if (onSheets) {
            for (const QSize& s : std::as_const(handed))
                QVERIFY(s.width() < rendering.width());
        } else {
            QCOMPARE(handed, QList<QSize>{rendering.size()});
        }
        QCOMPARE(marks.first().size(), mark.size());
        QCOMPARE(result.boxes.at(0).title, QStringLiteral("orders"));
        QVERIFY(result.boxes.at(1).title.isEmpty());
    }
};

TESSVAR_TEST(BoxSheetsTest)
#include "BoxSheetsTest.moc"
