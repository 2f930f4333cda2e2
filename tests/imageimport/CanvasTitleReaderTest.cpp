#include "TestRegistry.h"

#include "imageimport/BitmapAnalysis.h"
#include "imageimport/CanvasTitleReader.h"
#include "imageimport/RecognitionPipeline.h"
#include "imageimport/WindowsOcr.h"
#include "model/EntityBoxGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <algorithm>

namespace {

// Box headers drawn as the canvas draws them at `zoom`, one below the other: the header's grey, the
// outline and the header rule, the title's outline filled in `font`, centred, the whole shifted by a
// sub-pixel `offset`. `bands` gets each header band in the picture's pixels, as the analysis finds it in
// the cleaned bitmap: from just inside the outline to the top of the rule, grown by the cleaning.
// With `blend`, the first title is drawn at `blendShare` of its ink and `blend` over it at the rest: a
// glyph between two characters, as half size draws an o and an e a pixel's shade apart. With `rounded`,
// the outline is the canvas's own: two units wide, its corners rounded.
QImage drawnHeaders(const QStringList& titles, const QFont& font, double zoom, QPointF offset, int ink,
                    int ground, QList<QRectF>* bands, const QString& blend = QString(), double blendShare = 1,
                    bool rounded = false)
{
    const QFontMetricsF metrics(font);
    double boxWidth = 140;
    for (const QString& title : titles)
        boxWidth = std::max(boxWidth, metrics.horizontalAdvance(title) + 40);
    constexpr double kHeader = entity_box::kHeaderHeight;
    constexpr double kBox = 60;
    QImage image(int((boxWidth + 20) * zoom) + 8, int((kBox + 10) * titles.size() * zoom) + 8,
                 QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(4 + offset.x(), 4 + offset.y());
    painter.scale(zoom, zoom);
    for (int i = 0; i < titles.size(); ++i) {
        const QPointF origin(0, i * (kBox + 10));
        painter.fillRect(QRectF(origin, QSizeF(boxWidth, kHeader)), QColor(ground, ground, ground));
        painter.setPen(QPen(QColor(ink, ink, ink), rounded ? 2 : 1));
        if (rounded)
            painter.drawRoundedRect(QRectF(origin, QSizeF(boxWidth, kBox)), entity_box::kCornerRadius,
                                    entity_box::kCornerRadius);
        else
            painter.drawRect(QRectF(origin, QSizeF(boxWidth, kBox)));
        painter.drawLine(origin + QPointF(0, kHeader), origin + QPointF(boxWidth, kHeader));
        QPainterPath path;
        path.addText((boxWidth - metrics.horizontalAdvance(titles.at(i))) / 2,
                     std::max(2.0, (kHeader - metrics.height()) / 2) + metrics.ascent(), font, titles.at(i));
        if (i == 0 && !blend.isEmpty()) {
            QPainterPath other;
            other.addText((boxWidth - metrics.horizontalAdvance(blend)) / 2,
                          std::max(2.0, (kHeader - metrics.height()) / 2) + metrics.ascent(), font, blend);
            painter.setOpacity(blendShare);
            painter.fillPath(path.translated(origin), QColor(ink, ink, ink));
            painter.setOpacity(1 - blendShare);
            painter.fillPath(other.translated(origin), QColor(ink, ink, ink));
            painter.setOpacity(1);
        } else {
            painter.fillPath(path.translated(origin), QColor(ink, ink, ink));
        }
        bands->append(QRectF(4 + offset.x() - 1, 4 + offset.y() + origin.y() * zoom + 0.5,
                             boxWidth * zoom + 2, kHeader * zoom - 1.75));
    }
    return image;
}

// Whole boxes as the canvas draws them at half size, side by side on a white ground: the header's grey
// with the title, the rows' names and types below the header rule, a one-pixel outline. A box with
// `openTop` lacks the outline along its top, as where a grid line joins its header to the ground, and is
// found as its body alone.
struct DrawnBox {
    QString title;
    bool openTop = false;
};
QImage drawnBoxes(const QList<DrawnBox>& boxes, QList<QRect>* bodies)
{
    constexpr double kZoom = 0.5;
    constexpr double kWidth = 220;
    constexpr double kHeader = entity_box::kHeaderHeight;
    const QStringList rows = {QStringLiteral("film_id SMALLINT"), QStringLiteral("category_id TINYINT"),
                              QStringLiteral("last_update TIMESTAMP"), QStringLiteral("description TEXT")};
    const double height = 33 + rows.size() * 18;
    QImage image(int((boxes.size() * (kWidth + 60) + 60) * kZoom), int((height + 120) * kZoom),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(kZoom, kZoom);
    const QFont title = entityTitleFont();
    const QFont row = entityRowFont(false, false);
    for (int i = 0; i < boxes.size(); ++i) {
        const QPointF origin(60 + i * (kWidth + 60), 60);
        const QRectF box(origin, QSizeF(kWidth, height));
        painter.fillRect(QRectF(origin, QSizeF(kWidth, kHeader)), QColor(215, 215, 215));
        painter.setPen(QPen(Qt::black, 0));
        if (!boxes.at(i).openTop)
            painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.drawLine(box.topRight(), box.bottomRight());
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(origin + QPointF(0, kHeader), origin + QPointF(kWidth, kHeader));
        const QFontMetricsF metrics(title);
        QPainterPath path;
        path.addText(origin + QPointF((kWidth - metrics.horizontalAdvance(boxes.at(i).title)) / 2,
                                      (kHeader - metrics.height()) / 2 + metrics.ascent()),
                     title, boxes.at(i).title);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows.at(r).split(QLatin1Char(' '));
            const QPointF baseline = origin + QPointF(10, 33 + r * 18 + QFontMetricsF(row).ascent());
            path.addText(baseline, row, cells.at(0));
            path.addText(baseline +
                             QPointF(kWidth - 20 - QFontMetricsF(row).horizontalAdvance(cells.at(1)), 0),
                         row, cells.at(1));
        }
        painter.fillPath(path, QColor(30, 30, 30));
        bodies->append(QRectF(box.x() * kZoom, (box.y() + kHeader) * kZoom, box.width() * kZoom,
                              (box.height() - kHeader) * kZoom)
                           .toRect());
    }
    return image;
}

QFont otherBoldFont(const char* family)
{
    QFont font(QString::fromLatin1(family), 10);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

// Titles that our canvas draws in its monospaced bold font, too small for the OCR engine in a view zoomed
// out, read cell by cell against the font's own characters.
class CanvasTitleReaderTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setOcrWordSourceForTesting({}); }

    void readsSmallCanvasTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("ink");
        QTest::addColumn<int>("ground");
        const auto row = [](const char* name, const char* title, double zoom, QPointF offset, int ink,
                            int ground) {
            QTest::newRow(name) << QString::fromLatin1(title) << zoom << offset << ink << ground;
        };
        // Titles the engine misread at half size ("Cestoser", "Smippers", "file", "statt", "Preducts").
        row("half size, on the pixel grid", "Customer", 0.5, QPointF(0, 0), 40, 215);
        row("m and n side by side", "Shippers", 0.5, QPointF(0.5, 0.5), 40, 215);
        row("lower case, short", "film", 0.5, QPointF(0.25, 0.75), 40, 215);
        row("f beside f", "staff", 0.5, QPointF(0.75, 0.25), 40, 215);
        row("underscore", "film_actor", 0.5, QPointF(0.4, 0.1), 40, 215);
        row("long", "EmployeeTerritories", 0.5, QPointF(0.1, 0.4), 40, 215);
        row("two words", "Order Details", 0.5, QPointF(0.6, 0.3), 40, 215);
        row("capitals and digits", "LINEITEM2", 0.5, QPointF(0, 0.5), 40, 215);
        row("smaller still", "Products", 0.42, QPointF(0.3, 0.3), 40, 215);
        row("between half and whole", "payment", 0.62, QPointF(0.8, 0.6), 40, 215);
        // A dark theme's picture inverted: light grey text on a darker band becomes grey on lighter grey.
        row("dark theme inverted", "inventory", 0.5, QPointF(0.2, 0.9), 90, 200);
    }
    void readsSmallCanvasTitles()
    {
        QFETCH(QString, title);
        QFETCH(double, zoom);
        QFETCH(QPointF, offset);
        QFETCH(int, ink);
        QFETCH(int, ground);
        QList<QRectF> bands;
        const QImage picture = drawnHeaders({title}, entityTitleFont(), zoom, offset, ink, ground, &bands);
        // The engine's misreading of the same length is replaced; its correct reading scores as high.
        QString misread = title;
        misread[1] = misread.at(1) == QLatin1Char('e') ? QLatin1Char('o') : QLatin1Char('e');
        const QList<CanvasTitleReading> readings = readCanvasTitles(picture, bands, {misread});
        QCOMPARE(readings.size(), 1);
        QCOMPARE(readings.first().text, title);
        QVERIFY2(canvasReadingWins(readings.first()), qPrintable(QString::number(readings.first().score)));
        const QList<CanvasTitleReading> right = readCanvasTitles(picture, bands, {title});
        QCOMPARE(right.first().givenScore, right.first().score);
    }

    // A title's word whose one cell the shapes leave in doubt (an o between o and e) takes the spelling of
    // that word in two other titles of the picture; the engine's text, which holds the same misreading,
    // gives way. With the word in one other title only, only where the shapes leave the cell in doubt to
    // within a pixel's shade, and that title is not the one mended. The engine's misreading of the same
    // word in another title, whose reading replaces it there, is no spelling of the picture. `share` is the
    // true title's part of the first title's ink, the misreading's the rest; `engine` what the engine read
    // of the other titles (empty: as drawn).
    void sharedWordsSpelledAlike_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("misread");
        QTest::addColumn<double>("share");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("engine");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("zoom");
        QTest::newRow("in two other titles")
            << QStringLiteral("store") << QStringLiteral("stere") << 0.42
            << QStringList{QStringLiteral("store_group"), QStringLiteral("store_website")} << QStringList()
            << QStringLiteral("store") << 0.5;
        QTest::newRow("in one other title")
            << QStringLiteral("store") << QStringLiteral("stere") << 0.42
            << QStringList{QStringLiteral("store_group"), QStringLiteral("sales_invoice")} << QStringList()
            << QStringLiteral("stere") << 0.5;
        QTest::newRow("in one other title, the shapes in doubt")
            << QStringLiteral("ProductPhoto") << QStringLiteral("ProductPhote") << 0.48
            << QStringList{QStringLiteral("Production.ProductPhoto"), QStringLiteral("Sales")}
            << QStringList() << QStringLiteral("ProductPhoto") << 0.5;
        QTest::newRow("misread alike by the engine in another title")
            << QStringLiteral("store") << QStringLiteral("stere") << 0.42
            << QStringList{QStringLiteral("store_group"), QStringLiteral("store_website")}
            << QStringList{QStringLiteral("stere_group"), QStringLiteral("store_website")}
            << QStringLiteral("store") << 0.5;
        // At 100 % a u is no o: a word one letter from two other titles' is spelt so by right.
        QTest::newRow("spelt so by right at 100 %")
            << QStringLiteral("privmsgs_rules") << QStringLiteral("privmsgs_rules") << 1.0
            << QStringList{QStringLiteral("acl_roles"), QStringLiteral("acl_roles_data")} << QStringList()
            << QStringLiteral("privmsgs_rules") << 1.0;
    }
    void sharedWordsSpelledAlike()
    {
        QFETCH(QString, title);
        QFETCH(QString, misread);
        QFETCH(double, share);
        QFETCH(QStringList, others);
        QFETCH(QStringList, engine);
        QFETCH(QString, expected);
        QFETCH(double, zoom);
        QList<QRectF> bands;
        const QStringList titles = QStringList{title} + others;
        const QImage picture =
            drawnHeaders(titles, entityTitleFont(), zoom, QPointF(0.3, 0.2), 40, 215, &bands, misread, share);
        QStringList given = QStringList{misread} + (engine.isEmpty() ? others : engine);
        const QList<CanvasTitleReading> readings = readCanvasTitles(picture, bands, given);
        const QString read = canvasReadingWins(readings.first()) ? readings.first().text : given.first();
        QCOMPARE(read, expected);
        for (int i = 1; i < titles.size(); ++i)
            QCOMPARE(readings.at(i).text, titles.at(i));
    }

    // At half size a 1 and an i differ by a pixel's shade: a digit read between two letters of a title's
    // word is the letter (names seldom break a run of letters), where the title fits as well with it.
    void lettersForDigitsBetweenLetters()
    {
        QList<QRectF> bands;
        const QStringList titles = {QStringLiteral("ProductIllustration"), QStringLiteral("ProductModel"),
                                    QStringLiteral("Sales")};
        const QImage picture = drawnHeaders(titles, entityTitleFont(), 0.5, QPointF(0.3, 0.2), 40, 215,
                                            &bands, QStringLiteral("ProductIllustrat1on"), 0.5);
        const QList<CanvasTitleReading> readings = readCanvasTitles(picture, bands);
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(readings.at(i).text, titles.at(i));
    }

    // A picture whose titles are all in small letters: a capital L read in one of them after a small letter
    // (bookLng) is the small i that half size draws a pixel's shade from it. The fixture is a dark theme's
    // screenshot at half size, in grey.
    void smallLettersWhereTitlesHaveNoCapitals()
    {
        const QImage picture(QFINDTESTDATA("imageimport/fixtures/lower_case_titles_half_size.png"));
        QVERIFY(!picture.isNull());
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
        RecognitionResult result;
        const bool found = analyzeRasterImage(picture, result);
        setOcrWordSourceForTesting({});
        QVERIFY(found);
        QStringList titles;
        for (const RecognizedBox& box : std::as_const(result.boxes))
            titles.append(box.title);
        titles.sort();
        QCOMPARE(titles, (QStringList{"airline", "airport", "app_user", "booking", "currency", "fare_rate",
                                      "flight", "follow", "message", "route"}));
    }

    // The scale is found once for all bands of a picture; a band without ink or without a rectangle reads
    // nothing.
    void severalBandsOnePicture()
    {
        QList<QRectF> bands;
        const QStringList titles = {QStringLiteral("Album"), QStringLiteral("PlaylistTrack"),
                                    QStringLiteral("x"), QStringLiteral("MediaType")};
        const QImage picture =
            drawnHeaders(titles, entityTitleFont(), 0.5, QPointF(0.3, 0.2), 40, 215, &bands);
        bands.append(QRectF());
        bands.append(bands.last().translated(0, 16));
        const QList<CanvasTitleReading> readings = readCanvasTitles(picture, bands);
        QCOMPARE(readings.size(), bands.size());
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(readings.at(i).text, titles.at(i));
        QCOMPARE(readings.at(0).givenScore, -1.0);
        for (int i : {4, 5}) {
            QVERIFY(readings.at(i).text.isEmpty());
            QVERIFY(!canvasReadingWins(readings.at(i)));
        }
    }

    // Long titles whose bands the cleaning grew a pixel or two (a dark theme's rule, a title drawn over a
    // grid line): the bands' height tells the scale a few per cent off, a cell or more over thirty cells;
    // the titles' widths tell it exactly, and a band that holds rows and no title does not pull it off.
    void longTitlesInTallBands_data()
    {
        QTest::addColumn<double>("grownBy");
        QTest::newRow("bands as found") << 0.0;
        QTest::newRow("bands two pixels taller") << 2.0;
    }
    void longTitlesInTallBands()
    {
        QFETCH(double, grownBy);
        const QStringList titles = {QStringLiteral("Shipping.ParcelCarrierAgreements"),
                                    QStringLiteral("Ledger.JournalEntryAdjustments"),
                                    QStringLiteral("Catalog.ProductVariantPrices"),
                                    QStringLiteral("Shipping.Parcels"),
                                    QStringLiteral("Billing.InvoiceLineTaxes"),
                                    QStringLiteral("Catalog.Brands"),
                                    QStringLiteral("Ledger.AccountingPeriods"),
                                    QStringLiteral("Billing.CustomerStatements")};
        QList<QRectF> bands;
        QImage picture = drawnHeaders(titles + QStringList{QString()}, entityTitleFont(), 0.5,
                                      QPointF(0.3, 0.2), 40, 215, &bands);
        for (QRectF& band : bands)
            band.setHeight(band.height() + grownBy);
        // A box whose header was not found: its band holds two rows of names, wider than any title.
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath rows;
            QFont font = entityRowFont(false, false);
            font.setPointSizeF(font.pointSizeF() * 0.5);
            const QFontMetricsF metrics(font);
            const QRectF& last = bands.last();
            rows.addText(last.left() + 3, last.top() + 2 + metrics.ascent(), font,
                         QStringLiteral("CustomerStatementLineNumber     int"));
            rows.addText(last.left() + 3, last.top() + 2 + metrics.ascent() + 6, font,
                         QStringLiteral("CustomerStatementLineAmount decimal"));
            painter.fillPath(rows, QColor(40, 40, 40));
            bands.last().setHeight(bands.last().height() + 2);
        }
        const QList<CanvasTitleReading> readings = readCanvasTitles(picture, bands);
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(readings.at(i).text, titles.at(i));
    }

    // Titles large enough for the engine are left to it, and a band of another height than the others is
    // no header of this picture.
    // The rounded corners of the outline reach into the band's ends below the outline; no glyph lies there
    // (read, the arcs were a stray dot after a title, or cells that put a short title off its place).
    void roundedCornersAreNoGlyphs_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("long titles at 100 %")
            << QStringList{QStringLiteral("Warehouse.VehicleTemperatures"), QStringLiteral("Sales.Orders"),
                           QStringLiteral("Warehouse.Colors")}
            << 1.0 << QPointF(0.3, 0.7);
        QTest::newRow("short titles at 100 %")
            << QStringList{QStringLiteral("c_country"), QStringLiteral("societe"),
                           QStringLiteral("usergroup"), QStringLiteral("c_typent")}
            << 1.0 << QPointF(0.8, 0.0);
        QTest::newRow("half size") << QStringList{QStringLiteral("Customer"), QStringLiteral("Invoice")}
                                   << 0.5 << QPointF(0.5, 0.5);
    }
    void roundedCornersAreNoGlyphs()
    {
        QFETCH(QStringList, titles);
        QFETCH(double, zoom);
        QFETCH(QPointF, offset);
        QList<QRectF> bands;
        const QImage picture =
            drawnHeaders(titles, entityTitleFont(), zoom, offset, 40, 250, &bands, QString(), 1, true);
        const QList<CanvasTitleReading> readings = readCanvasTitles(picture, bands, titles);
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(readings.at(i).text, titles.at(i));
            QCOMPARE(readings.at(i).givenScore, readings.at(i).score);
        }
    }

    void readsOnlyAtSmallScales()
    {
        QList<QRectF> bands;
        const QImage whole =
            drawnHeaders({QStringLiteral("Customer")}, entityTitleFont(), 1.2, QPointF(), 40, 215, &bands);
        QVERIFY(readCanvasTitles(whole, bands).first().text.isEmpty());
        bands.clear();
        const QImage half = drawnHeaders({QStringLiteral("Customer"), QStringLiteral("Invoice")},
                                         entityTitleFont(), 0.5, QPointF(), 40, 215, &bands);
        bands.append(QRectF(0, 0, half.width(), half.height()));
        const QList<CanvasTitleReading> readings = readCanvasTitles(half, bands);
        QCOMPARE(readings.at(0).text, QStringLiteral("Customer"));
        QVERIFY(readings.at(2).text.isEmpty());
    }

    // The import of a half-size picture of our canvas takes the titles so read over what the engine read
    // (here the built-in glyph reader, which cannot read letters this small), also for a box found as its
    // body alone, whose title lies above it, and for one whose title fills it.
    void smallCanvasTitlesInTheImport()
    {
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
        QList<QRect> bodies;
        // A title that fills its box: at half size its strokes merge across the box into rows that pass
        // for the header rule.
        const QList<DrawnBox> drawn = {{QStringLiteral("Customer")},
                                       {QStringLiteral("film_category"), true},
                                       {QStringLiteral("Shippers")},
                                       {QStringLiteral("inventory.StockTransferLine")}};
        const QImage picture = drawnBoxes(drawn, &bodies);
        RecognitionResult result;
        const bool found = analyzeRasterImage(picture, result);
        setOcrWordSourceForTesting({});
        QVERIFY(found);
        QCOMPARE(result.boxes.size(), drawn.size());
        std::sort(result.boxes.begin(), result.boxes.end(),
                  [](const RecognizedBox& a, const RecognizedBox& b) { return a.box.x() < b.box.x(); });
        for (int i = 0; i < drawn.size(); ++i) {
            QCOMPARE(result.boxes.at(i).title, drawn.at(i).title);
            // Each box holds its header, the open one too.
            QVERIFY2(result.boxes.at(i).box.top() < bodies.at(i).top() - 8,
                     qPrintable(QString::number(result.boxes.at(i).box.top())));
        }
    }

    // A picture of another program's diagram: titles in another font fit poorly, and the engine's text
    // stays, whatever it read.
    void otherFontsKeepTheEngineText_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("title");
        QTest::newRow("sans") << QStringLiteral("DejaVu Sans") << QStringLiteral("Customer");
        QTest::newRow("serif") << QStringLiteral("DejaVu Serif") << QStringLiteral("Products");
        QTest::newRow("narrow sans") << QStringLiteral("Liberation Sans Narrow")
                                     << QStringLiteral("film_actor");
    }
    void otherFontsKeepTheEngineText()
    {
        QFETCH(QString, family);
        QFETCH(QString, title);
        QList<QRectF> bands;
        const QImage picture =
            drawnHeaders({title}, otherBoldFont(qPrintable(family)), 0.5, QPointF(0.3, 0.3), 40, 215, &bands);
        const QList<CanvasTitleReading> readings = readCanvasTitles(picture, bands, {QStringLiteral("Cust")});
        QVERIFY2(!canvasReadingWins(readings.first()), qPrintable(readings.first().text + QLatin1Char(' ') +
                                                                  QString::number(readings.first().score)));
    }

    // The titles of an SVG picture are read again in the canvas font from its rendering brought to one
    // pixel a unit, and the engine's misreading gives way, also where the diagram is wider than the
    // working bitmap's side.
    void svgTitlesReadInTheCanvasFont_data()
    {
        QTest::addColumn<double>("frameWidth");
        QTest::newRow("narrower than the working bitmap") << 3000.0;
        QTest::newRow("wider than the working bitmap") << 4000.0;
    }
    void svgTitlesReadInTheCanvasFont()
    {
        QFETCH(double, frameWidth);
        constexpr double kScale = 2.0;
        QList<QRectF> bands;
        const QImage headers =
            drawnHeaders({QStringLiteral("Customer")}, entityTitleFont(), kScale, QPointF(), 40, 215, &bands);
        const QRectF frame(0, 0, frameWidth, 300);
        QImage rendering((frame.size() * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
        rendering.fill(Qt::white);
        const QPoint at(200, 100);
        {
            QPainter painter(&rendering);
            painter.drawImage(at, headers);
        }
        // drawnHeaders lays the box 4 pixels in, its band a pixel wider on each side.
        RecognizedBox box;
        box.box =
            QRectF((at.x() + 4) / kScale, (at.y() + 4) / kScale, (bands.first().width() - 2) / kScale, 60);
        box.header = QRectF(box.box.x() + 4, box.box.y() + 2, box.box.width() - 8, 18);
        RecognitionResult result;
        result.boxes.append(box);
        const QRectF misread(at.x() + 40, at.y() + 14, 120, 24);
        setOcrWordSourceForTesting([&misread](const QImage&) {
            return QList<OcrWord>{OcrWord{misread, QStringLiteral("Custorner")}};
        });
        readSvgBoxTexts(result, rendering, frame);
        QCOMPARE(result.boxes.first().title, QStringLiteral("Customer"));
    }
};

TESSVAR_TEST(CanvasTitleReaderTest)
#include "CanvasTitleReaderTest.moc"
