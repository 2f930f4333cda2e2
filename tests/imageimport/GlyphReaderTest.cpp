/*
 * Checks how drawn or hand-filled pictures turn into text, from single glyph cells up to whole
 * regions. Small synthetic bitmaps pin the limits on either side of which a result changes: gap
 * width, box width, ink threshold, rectangle size. Drawn Arial words go through both ways in:
 * readTextBlocks takes a two-level bitmap with regions, while readTextInRect takes the grey
 * picture and a context of pointers to the picture, its frame and a template set kept by the
 * caller. The last test only measures and logs, so its share of characters cannot fail the run.
 */
#include "TestRegistry.h"

#include "ImageImportTestSupport.h"

#include "imageimport/GlyphReader.h"

#include <QFontDatabase>
#include <QtTest>

#include <limits>

using namespace imageimport_test;

namespace {

// The size is set in pixels, not points, so glyph heights do not change with the screen's
// resolution. Where Arial is not installed Qt substitutes another font, and the drawn shapes
// differ.
QFont arialBold(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setWeight(QFont::Bold);
    return font;
}

// Reads the full width of the bitmap but only its top `height` rows, with templates built for that
// same height. The callers make their bitmaps exactly that high.
QString readLineOf(const QImage& bitmap, int height = 20)
{
    return readTextLine(bitmap, QRect(0, 0, bitmap.width(), height), buildGlyphTemplates(height));
}

} // namespace

class GlyphReaderTest : public QObject {
    Q_OBJECT
private slots:
    void templateSet()
    {
        // The templates hold the character set three times over, 3 × 67 = 201. Index 67 is
        // therefore 'a' again, and 200 is the last character of the third run.
        QCOMPARE(glyphCharacterSet().size(), 67);
        const QList<GlyphTemplate> templates = buildGlyphTemplates(40);
        QCOMPARE(templates.size(), 201);
        QCOMPARE(templates.at(0).character, QLatin1Char('a'));
        QCOMPARE(templates.at(67).character, QLatin1Char('a'));
        QCOMPARE(templates.at(200).character, QLatin1Char(')'));
        // Clamped to 28: the same cached set as for 28.
        QCOMPARE(templates.at(5).image, buildGlyphTemplates(28).at(5).image);
        // Each template read as a glyph matches its own cell exactly.
        double score = 0;
        // The indexes touch all three runs: 0 and 30 lie in the first (0 to 66), 100 in the second
        // (67 to 133), 150 in the third (134 to 200). Only the score is compared, not which
        // character won.
        for (int i : {0, 30, 100, 150}) {
            const QChar c = classifyGlyph(templates.at(i).image, templates, &score);
            QVERIFY(!c.isNull());
            QCOMPARE(score, 1.0);
        }
    }

    void cropAndNormalize()
    {
        QImage image = blankTwoLevel(30, 30);
        QVERIFY(cropToInk(image).isNull());
        const QImage white = normalizeGlyph(image);
        QCOMPARE(white.size(), QSize(16, 24));
        QCOMPARE(white.pixelColor(8, 12).red(), 255);
        // Value 127 is the lightest that counts as ink. The single pixel of 128 below is left out;
        // were it ink, the crop would run from x 5 to 20 and y 3 to 17, 16 × 15 instead of 4 × 8.
        fillRect(image, QRect(5, 10, 4, 8), 127);
        fillRect(image, QRect(20, 3, 1, 1), 128); // not ink
        QCOMPARE(cropToInk(image).size(), QSize(4, 8));
        // 4 × 8 scaled into 14 × 22 keeps its aspect: 11 × 22, centred at x (16 − 11) / 2 = 2.
        const QImage cell = normalizeGlyph(image);
        // The scaled ink covers columns 2 to 12 and rows 1 to 22 of the 16 × 24 cell, so (1, 12)
        // lies just left of it and (7, 0) just above. The bounds 200 and 140 leave room for
        // blending at the edges and for ink that keeps its grey of 127.
        QVERIFY(cell.pixelColor(1, 12).red() > 200);
        QVERIFY(cell.pixelColor(7, 12).red() < 140);
        QVERIFY(cell.pixelColor(7, 0).red() > 200);
    }

    void classifyWithoutInkOrTemplates()
    {
        // Starts at a value no result here has, so the comparison with 0 proves that the score is
        // written even when there is nothing to classify.
        double score = 5;
        QVERIFY(classifyGlyph(blankTwoLevel(10, 10), buildGlyphTemplates(20), &score).isNull());
        QCOMPARE(score, 0.0);
        QImage glyph = blankTwoLevel(10, 10);
        fillRect(glyph, QRect(2, 2, 5, 5));
        score = 5;
        QVERIFY(classifyGlyph(glyph, {}, &score).isNull());
        QCOMPARE(score, 0.0);
    }

    void identifiersReadBack_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("text");
        // Both sizes must read the same words, since glyphs are compared in cells of one fixed
        // size.
        for (int pixels : {24, 28}) {
            // Underscores and hyphens of these fonts are at most 3 pixels high and are passed over as
            // noise; size-free cells confuse u/U, c/C, s/S and the like, which these words avoid.
            for (const char* text : {"date", "ref", "key", "qty", "deptName", "rank", "Badge", "width"})
                QTest::addRow("%s at %d px", text, pixels) << pixels << QString::fromLatin1(text);
        }
    }
    void identifiersReadBack()
    {
        QFETCH(int, pixels);
        QFETCH(QString, text);
        // The text starts at x 20, and the extra 40 leaves about as much white after it, so no
        // glyph touches the picture's edge.
        const int width = QFontMetrics(arialBold(pixels)).horizontalAdvance(text) + 40;
        const QImage picture = drawnText(text, arialBold(pixels), QSize(width, 60), QPoint(20, 38));
        const QList<TextBlock> blocks = readTextBlocks(twoLevel(picture), {QRectF(0, 0, width, 60)});
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().text, text);
        // The flag stays unset although the words are drawn in a bold font.
        QVERIFY(!blocks.first().bold);

        // One frame unit is two pixels here, so the rectangle read below, 2.5 from the left and 20
        // high, becomes 5 pixels from the left and 40 high.
        const QRectF frame(0, 0, width / 2.0, 30); // the picture at half scale
        // The height and the list belong to the caller and are written through the context's
        // pointers, so they must outlive it. The start value -1 matches no real template height.
        int templateHeight = -1;
        QList<GlyphTemplate> templates;
        const GlyphReaderContext context {&picture, &frame, &templateHeight, &templates};
        QCOMPARE(readTextInRect(context, QRectF(2.5, 4, width / 2.0 - 5, 20)), text);
        // The crop is at least 40 pixels high, but template heights stop at 28.
        QCOMPARE(templateHeight, 28);
    }

    void dotJoinedToItsStem()
    {
        // The dot and the stem are separate patches of ink; read apart they would give two
        // characters instead of one.
        const QImage picture = twoLevel(drawnText(QStringLiteral("i"), arialBold(28), QSize(40, 40), QPoint(10, 32)));
        QCOMPARE(readTextLine(picture, picture.rect(), buildGlyphTemplates(28)), QStringLiteral("i"));
    }

    // At height 20 a space begins at a gap of 10, half the height. At height 10 half would be 5,
    // yet a gap of 5 is still no space and 6 is.
    void spacesBetweenGlyphs_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("space");
        QTest::newRow("height 20, gap 9") << 20 << 9 << false;
        QTest::newRow("height 20, gap 10") << 20 << 10 << true;
        QTest::newRow("height 10, gap 5") << 10 << 5 << false;
        QTest::newRow("height 10, gap 6") << 10 << 6 << true;
    }
    void spacesBetweenGlyphs()
    {
        QFETCH(int, height);
        QFETCH(int, gap);
        QFETCH(bool, space);
        QImage line = blankTwoLevel(80, height);
        fillRect(line, QRect(2, 1, 3, height - 2)); // right edge 4
        // The gap counts from the first bar's last column to the second bar's first, so a gap of
        // 10 leaves 9 white columns.
        fillRect(line, QRect(4 + gap, 1, 3, height - 2));
        const QString text = readLineOf(line, height);
        // Two bars give two characters, and a space between them makes three. Which characters the
        // bars are taken for does not matter.
        QCOMPARE(text.size(), space ? 3 : 2);
        QCOMPARE(text.contains(QLatin1Char(' ')), space);
    }

    void wideBoxSplit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("characters");
        QTest::newRow("29 wide, whole") << 29 << 1;
        QTest::newRow("30 wide, two halves") << 30 << 2;
    }
    void wideBoxSplit()
    {
        QFETCH(int, width);
        QFETCH(int, characters);
        QImage line = blankTwoLevel(60, 20);
        // One solid block stands for glyphs that touch. It is 14 high in a line of 20, and from 30
        // wide it is cut and read as two characters.
        fillRect(line, QRect(3, 3, width, 14));
        QCOMPARE(readLineOf(line).size(), characters);
    }

    void smallComponents()
    {
        QImage line = blankTwoLevel(60, 20);
        fillRect(line, QRect(2, 2, 3, 16));
        fillRect(line, QRect(12, 10, 3, 1)); // 3 pixels: noise
        // Its 4 pixels get it past the noise limit that drops the 3-pixel dash, so its height
        // alone keeps it out of the text.
        fillRect(line, QRect(24, 10, 2, 2)); // a component, but only 2 high
        QCOMPARE(readLineOf(line).size(), 1);
        // Line rectangles 3 wide or 4 high read as empty, though both still hold part of the bar.
        QCOMPARE(readTextLine(line, QRect(0, 0, 3, 20), buildGlyphTemplates(20)), QString());
        QCOMPARE(readTextLine(line, QRect(0, 0, 60, 4), buildGlyphTemplates(20)), QString());
    }

    void rectTooSmall_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("read");
        QTest::newRow("5 × 40 pixels") << 5 << false;
        QTest::newRow("6 × 40 pixels") << 6 << true;
    }
    void rectTooSmall()
    {
        QFETCH(int, height);
        QFETCH(bool, read);
        QImage picture = blankTwoLevel(100, 100);
        // The ink is 4 rows high and lies inside both rectangles, so only the rectangle's own
        // height decides whether it is read.
        fillRect(picture, QRect(10, 10, 40, 4));
        fillRect(picture, QRect(10, 10, 4, 4));
        fillRect(picture, QRect(30, 10, 4, 4));
        const QRectF frame(0, 0, 100, 100);
        int templateHeight = -1;
        QList<GlyphTemplate> templates;
        const GlyphReaderContext context {&picture, &frame, &templateHeight, &templates};
        QCOMPARE(!readTextInRect(context, QRectF(10, 10, 40, height)).isEmpty(), read);
    }

    void thresholdOfTheCrop_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("dark");
        QTest::addColumn<int>("probe");
        QTest::addColumn<bool>("probeIsInk");
        // Dark peak 20 and light peak 241 give 130.
        QTest::newRow("129 under 130") << 241 << 20 << 129 << true;
        // The probes are themselves 128 or lighter, but they cover 54 pixels against more than
        // 1800 of background, so the light peak stays at 241.
        QTest::newRow("130 at 130") << 241 << 20 << 130 << false;
        // No pixel below 128: 140.
        QTest::newRow("all light, 139") << 255 << 200 << 139 << true;
        QTest::newRow("all light, 140") << 255 << 200 << 140 << false;
    }
    void thresholdOfTheCrop()
    {
        QFETCH(int, background);
        QFETCH(int, dark);
        QFETCH(int, probe);
        QFETCH(bool, probeIsInk);
        QImage picture = blankTwoLevel(80, 24, uchar(background));
        fillRect(picture, QRect(4, 3, 3, 18), uchar(dark));
        fillRect(picture, QRect(30, 3, 3, 18), uchar(probe));
        const QRectF frame(0, 0, 80, 24);
        int templateHeight = -1;
        QList<GlyphTemplate> templates;
        const GlyphReaderContext context {&picture, &frame, &templateHeight, &templates};
        QString text = readTextInRect(context, frame);
        // The wide gap between the bars reads as a space, which is removed before counting. The
        // first bar counts only when dark: at 200 it is above the threshold of 140 and vanishes.
        QCOMPARE(text.remove(QLatin1Char(' ')).size(), (dark < 128 ? 1 : 0) + (probeIsInk ? 1 : 0));
        QCOMPARE(templateHeight, 24);
    }

    void pixelRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QRect>("expected");
        // Picture 100 × 100.
        QTest::newRow("same frame") << QRectF(10, 20, 30, 40) << QRectF(0, 0, 100, 100) << 0 << QRect(10, 20, 30, 40);
        // Across, 0.5 and 0.3 are taken as shares of the 100 pixels, giving 50 and 30. Down, the
        // frame height of 200 still halves 20 and 40 to 10 and 20.
        QTest::newRow("frame width 0 scales by the picture width")
            << QRectF(0.5, 20, 0.3, 40) << QRectF(0, 0, 0, 200) << 0 << QRect(50, 10, 30, 20);
        // The margin widens the rectangle to x -13 to 43 and y 87 to 113 first; clipping to the
        // picture then leaves 43 × 13.
        QTest::newRow("margin and clip") << QRectF(-10, 90, 50, 20) << QRectF(0, 0, 100, 100) << 3 << QRect(0, 87, 43, 13);
        QTest::newRow("halves round away") << QRectF(10.5, 10.5, 10, 10) << QRectF(0, 0, 100, 100) << 0 << QRect(11, 11, 10, 10);
        // Numbers from a hostile file lie far outside int: they are clipped, never converted whole.
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("past int, margin")
            << QRectF(0, 0, 5e9, 5e9) << QRectF(0, 0, 100, 100) << 3 << QRect(0, 0, 100, 100);
        // The far edges, -5e9 + 5e9 + 20 = 20 and likewise 30, must survive: clipping the start
        // without shortening the size would cover the whole picture.
        QTest::newRow("starts before int")
            << QRectF(-5e9, -5e9, 5e9 + 20, 5e9 + 30) << QRectF(0, 0, 100, 100) << 0 << QRect(0, 0, 20, 30);
        QTest::newRow("scaled by 1e300")
            << QRectF(1e302, 1e302, 1e302, 1e302) << QRectF(0, 0, 100, 100) << 3 << QRect();
        QTest::newRow("infinite width")
            << QRectF(0, 0, inf, 10) << QRectF(0, 0, 100, 100) << 0 << QRect(0, 0, 100, 10);
        // Where no usable rectangle comes out, the result must equal a default QRect, as the
        // comparison is exact.
        QTest::newRow("not a number") << QRectF(nan, 0, 10, 10) << QRectF(0, 0, 100, 100) << 3 << QRect();
        QTest::newRow("infinite frame") << QRectF(0, 0, 10, 10) << QRectF(-inf, 0, inf, 100) << 3 << QRect();
    }
    void pixelRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(QRectF, frame);
        QFETCH(int, margin);
        QFETCH(QRect, expected);
        QCOMPARE(diagramRectToPixelRect(rect, blankTwoLevel(100, 100), frame, margin), expected);
    }

    void textRowRuns_data()
    {
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QList<int>>("requests");
        QTest::newRow("run of 5 rows") << QList<int> {5} << 0 << QList<int>();
        // A run needs 6 rows to become a block. Its template height is raised to 10, while 12 is
        // asked for as it is and 30 is lowered to 28.
        QTest::newRow("run of 6 rows") << QList<int> {6} << 1 << QList<int> {10};
        QTest::newRow("heights 12 and 30") << QList<int> {12, 30} << 2 << QList<int> {12, 28};
    }
    void textRowRuns()
    {
        QFETCH(QList<int>, heights);
        QFETCH(int, blocks);
        QFETCH(QList<int>, requests);
        QImage bitmap = blankTwoLevel(100, 100);
        int top = 10;
        for (int h : heights) {
            // At least 6 wide, so the block of 5 rows can fail by its height only. The 10 white
            // rows added below keep the next block a separate run.
            fillRect(bitmap, QRect(20, top, std::max(h, 6), h));
            top += h + 10;
        }
        // The record of requests outlives a single call, so entries from earlier reads must go
        // before this one is compared.
        clearGlyphTemplateRequestsForTesting();
        const QList<TextBlock> found = readTextBlocks(bitmap, {QRectF(0, 0, 100, 100)});
        QCOMPARE(found.size(), blocks);
        QCOMPARE(glyphTemplateRequestsForTesting(), requests);
    }

    void regionTooSmall()
    {
        QImage bitmap = blankTwoLevel(100, 100);
        // The ink reaches into both inner rectangles, so the empty results come from their size: a
        // region 19 wide shrinks to 9, and one 15 high to 7.
        fillRect(bitmap, QRect(10, 10, 8, 20));
        // Inner rectangles 9 wide and 7 high are passed over.
        QVERIFY(readTextBlocks(bitmap, {QRectF(5, 5, 19, 40)}).isEmpty());
        QVERIFY(readTextBlocks(bitmap, {QRectF(5, 5, 40, 15)}).isEmpty());
    }

    void entityFontShare()
    {
        // The entity rows as the scene draws them: "JetBrains Mono" 10 points at 100 %. This is measured
        // and reported, not a target: size-free cells confuse many monospaced letters.
        QFont font(QStringLiteral("JetBrains Mono"));
        font.setPointSize(10);
        const QStringList rows {QStringLiteral("customer_id   varchar(40)"), QStringLiteral("order_date   timestamp"),
                                QStringLiteral("total_amount   numeric(12)"), QStringLiteral("shipping_address   text"),
                                QStringLiteral("product_name   varchar(255)"), QStringLiteral("quantity   integer")};
        double sum = 0;
        for (const QString& row : rows) {
            const QImage picture = twoLevel(drawnText(row, font, QSize(320, 30), QPoint(8, 19)));
            const QList<TextBlock> blocks = readTextBlocks(picture, {QRectF(0, 0, 320, 30)});
            const QString read = blocks.isEmpty() ? QString() : blocks.first().text;
            // The reader puts a single space into a gap however wide it is, so the three spaces
            // between name and type are folded into one before comparing.
            const QString expected = QString(row).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
            // A row without a block is compared as an empty text and still counts in the mean over
            // the rows.
            sum += shareReadExactly(expected, read);
            qInfo("entity font: %s -> %s", qPrintable(row), qPrintable(read));
        }
        qInfo("entity font: share of characters read exactly %.2f", sum / rows.size());
    }
};

TESSVAR_TEST(GlyphReaderTest)
#include "GlyphReaderTest.moc"
