#include "TestRegistry.h"

#include "imageimport/CanvasTitleReader.h"
#include "model/EntityBoxGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtTest>

namespace {

// Where a key's underline is drawn: as our exports draw it (the glyphs as paths, the rule at the font's
// underline position) or as the screen's text layout draws it.
enum class KeyRule { Exported, OnScreen };

// Rows drawn as the canvas draws them at 100 %: each text's outline filled in `font`, a key's name bold and
// underlined, one row below the other. `words` gets each text's ink box, as the engine gives a word, with
// the reading `read` (the drawn text where none is given).
QImage drawnRows(const QStringList& drawn, const QStringList& read, const QFont& font, QList<OcrWord>* words,
                 const QList<bool>& keys = {}, KeyRule rule = KeyRule::Exported, bool foreignKeys = false)
{
    constexpr double kRow = 20;
    QImage image(360, int(kRow * drawn.size()) + 20, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < drawn.size(); ++i) {
        const bool key = keys.value(i);
        QFont rowFont = font;
        if (key)
            rowFont.setWeight(QFont::Bold);
        // A key that is a foreign key too: bold italic.
        if (key && foreignKeys)
            rowFont.setItalic(true);
        const QFontMetricsF metrics(rowFont);
        const QPointF pen(12.3, 10 + i * kRow + metrics.ascent());
        QPainterPath path;
        path.addText(pen, rowFont, drawn.at(i));
        if (key && rule == KeyRule::OnScreen) {
            QTextLayout layout(drawn.at(i), rowFont);
            QTextLayout::FormatRange range;
            range.start = 0;
            range.length = int(drawn.at(i).size());
            range.format.setFontUnderline(true);
            layout.setFormats({range});
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            layout.draw(&painter, QPointF(pen.x(), pen.y() - metrics.ascent()));
        } else {
            painter.fillPath(path, Qt::black);
        }
        if (key && rule == KeyRule::Exported) {
            painter.setPen(QPen(Qt::black, std::max(metrics.lineWidth(), 1.0)));
            const double y = pen.y() + metrics.underlinePos();
            painter.drawLine(QPointF(pen.x(), y),
                             QPointF(pen.x() + metrics.horizontalAdvance(drawn.at(i)), y));
        }
        // The engine's word box: the ink of the row, the underline left out as its reader cuts it out; on
        // screen, where the rule lies a pixel lower, the box seen to reach it.
        QRectF ink = path.boundingRect();
        if (key && rule == KeyRule::OnScreen) {
            const int top = int(pen.y() - metrics.ascent());
            const int bottom = int(std::ceil(pen.y() + metrics.descent())) + 1;
            for (int y = top; y <= bottom; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y).lightness() < 128)
                        ink = ink.united(QRectF(x, y, 1, 1));
                }
            }
        }
        words->append(OcrWord{ink, read.value(i, drawn.at(i))});
    }
    return image;
}

// A box of rows as the canvas draws it at 100 %: its outline, each row's name at the left and its type set
// flush right. `words` gets the ink box of each type and of each name not in `dropped`, as the engine
// gives them.
QImage drawnBox(const QStringList& names, const QStringList& types, const QStringList& dropped,
                QList<OcrWord>* words)
{
    constexpr double kRow = 18;
    constexpr double kLeft = 20;
    constexpr double kRight = 230;
    const QFont font = entityRowFont(false, false);
    QImage image(260, int(kRow * names.size()) + 40, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawRect(QRectF(kLeft - 8, 10, kRight - kLeft + 16, kRow * names.size() + 16));
    const QFontMetricsF metrics(font);
    for (int i = 0; i < names.size(); ++i) {
        const double baseline = 20 + i * kRow + metrics.ascent();
        QPainterPath name;
        name.addText(QPointF(kLeft + 0.3, baseline), font, names.at(i));
        QPainterPath type;
        type.addText(QPointF(kRight - metrics.horizontalAdvance(types.at(i)), baseline), font, types.at(i));
        painter.fillPath(name, Qt::black);
        painter.fillPath(type, Qt::black);
        if (!dropped.contains(names.at(i)))
            words->append(OcrWord{name.boundingRect(), names.at(i)});
        words->append(OcrWord{type.boundingRect(), types.at(i)});
    }
    return image;
}

QStringList textsOf(const QList<OcrWord>& words)
{
    QStringList texts;
    for (const OcrWord& word : words)
        texts.append(word.text);
    return texts;
}

} // namespace

// Words of a picture of our canvas's rows read again in the rows' fonts: a character the engine took for a
// look-alike (a 1 among small letters for i or l, a 6 for é) is read as drawn, a character read twice goes,
// and a word read right, or a picture in another font, keeps the engine's reading.
class CanvasWordsTest : public QObject {
    Q_OBJECT
private slots:
    void mendsLookAlikes_data()
    {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("rule");
        QTest::addColumn<bool>("foreignKey");
        const auto row = [](const char* name, const char* drawn, const char* read, bool key,
                            const char* expected, KeyRule rule = KeyRule::Exported, bool foreignKey = false) {
            QTest::newRow(name) << QString::fromLatin1(drawn) << QString::fromUtf8(read) << key
                                << QString::fromLatin1(expected) << int(rule) << foreignKey;
        };
        row("1 before a digit read as i", "ch12_mv", "chi2_mv", false, "ch12_mv");
        row("two 1s read as i and l", "ch11_mv", "chil_mv", false, "ch11_mv");
        row("1 at a name's end read as i", "localtax1_value", "localtaxi_value", false, "localtax1_value");
        row("6 read as é", "idprof6", "idprofé", false, "idprof6");
        row("1 and 6 and a c misread", "crc16", "erclé", false, "crc16");
        row("a key's 1, bold and underlined", "s_dist_10", "s_dist_i0", true, "s_dist_10");
        row("a letter read twice", "scheduled_arrival", "schedulled_arrival", false, "scheduled_arrival");
        row("a key's underscore read twice", "i_id", "i_lid", true, "i_id");
        row("a foreign key's underscore read as l", "i_id", "ilid", true, "i_id", KeyRule::Exported, true);
        row("a foreign key's underscore read twice", "i_id", "i_lid", true, "i_id", KeyRule::Exported, true);
        row("a key's underscore read as l", "i_id", "ilid", true, "i_id");
        row("an l read right stays", "ilid", "ilid", false, "ilid");
        row("a capital O read as 0 in camelCase", "quantityOrdered", "quantity0rdered", false,
            "quantityOrdered");
        row("a capital L read as l in camelCase", "addressLine1", "addressline1", false, "addressLine1");
        row("a footed l read as L", "lastName", "LastName", false, "lastName");
        row("a g read as q", "language_id", "lanquage_id", false, "language_id");
        // An l before a closing d is an Id's I only where the shapes say so.
        row("the I of an Id read as l", "PostTypeId", "PostTypeld", false, "PostTypeId");
        row("the l of a field stays", "custom_field", "custom_field", false, "custom_field");
        row("an l before a capital stays", "fieldName", "fieldName", false, "fieldName");
        row("an o read right stays", "stock_code", "stock_code", false, "stock_code");
        row("a 0 between letters drawn as 0 stays", "h0st_name", "h0st_name", false, "h0st_name");
        row("a capital L drawn as L stays", "contactLastName", "contactLastName", false, "contactLastName");
        row("a word read right stays", "mobile_billing", "mobile_billing", false, "mobile_billing");
        row("an l read right stays", "fill_level", "fill_level", false, "fill_level");
        // Short names, where a capital's shape is the whole word's.
        row("a capital alone read small", "W", "w", false, "W");
        row("short capitals read small", "CS", "cs", false, "CS");
        row("a capital read as a digit", "GS", "6S", false, "GS");
        row("a D read as O", "DP", "OP", false, "DP");
        row("one capital read twice", "L", "LL", false, "L");
        row("a key's I read as 1 on screen", "ID", "1D", true, "ID", KeyRule::OnScreen);
        row("a key's I read as 1 in an export", "ID", "1D", true, "ID");
        row("a key read right on screen stays", "ID", "ID", true, "ID", KeyRule::OnScreen);
        row("a short name read right stays", "id", "id", false, "id");
        row("short capitals read right stay", "AB", "AB", false, "AB");
    }
    void mendsLookAlikes()
    {
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFETCH(bool, key);
        QFETCH(QString, expected);
        QFETCH(int, rule);
        QFETCH(bool, foreignKey);
        // Beside the word, rows of plain names, on which the zoom is fitted.
        const QStringList names = {drawn,
                                   QStringLiteral("station_name"),
                                   QStringLiteral("parent_station_id"),
                                   QStringLiteral("model_code"),
                                   QStringLiteral("taken_at"),
                                   QStringLiteral("VARCHAR")};
        QStringList readings = names;
        readings[0] = read;
        QList<OcrWord> words;
        const QImage picture =
            drawnRows(names, readings, entityRowFont(false, false), &words, {key}, KeyRule(rule), foreignKey);
        const QList<OcrWord> mended = mendWordsInCanvasFont(picture, words);
        QCOMPARE(mended.size(), words.size());
        QCOMPARE(mended.first().text, expected);
        QCOMPARE(textsOf(mended).mid(1), names.mid(1));
        QCOMPARE(mended.first().rect, words.first().rect);
        // Read in the canvas's font, where l and I differ: no rule for other fonts may undo an l judged so.
        for (const OcrWord& word : mended)
            QVERIFY2(word.canvasFont, qPrintable(word.text));
    }

    // A name of one glyph alone on its row, which the engine leaves out, is read from its ink; nothing is
    // read from the box's outline, nor where every name was read.
    void readsLoneNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("dropped");
        const QStringList names = {QStringLiteral("playerID"), QStringLiteral("W"),
                                   QStringLiteral("L"),        QStringLiteral("yearID"),
                                   QStringLiteral("H"),        QStringLiteral("stint"),
                                   QStringLiteral("x"),        QStringLiteral("teamID")};
        QTest::newRow("capitals alone")
            << names << QStringList{QStringLiteral("W"), QStringLiteral("L"), QStringLiteral("H")};
        QTest::newRow("a small letter alone") << names << QStringList{QStringLiteral("x")};
        QTest::newRow("every name read") << names << QStringList();
    }
    void readsLoneNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, dropped);
        QStringList types;
        for (const QString& name : names)
            types.append(name.endsWith(QLatin1String("ID")) ? QStringLiteral("varchar(9)")
                                                            : QStringLiteral("smallint"));
        QList<OcrWord> words;
        const QImage picture = drawnBox(names, types, dropped, &words);
        const QList<OcrWord> mended = mendWordsInCanvasFont(picture, words);
        QCOMPARE(textsOf(mended.mid(0, words.size())), textsOf(words));
        QStringList found = textsOf(mended.mid(words.size()));
        found.sort();
        QStringList expected = dropped;
        expected.sort();
        QCOMPARE(found, expected);
        // Each on its own row (rows 18 pixels apart from 20 down), at the row's left.
        for (const OcrWord& word : mended.mid(words.size())) {
            const double row = double(names.indexOf(word.text));
            QVERIFY2(word.rect.left() > 15 && word.rect.right() < 40, qPrintable(word.text));
            QVERIFY2(word.rect.center().y() > 20 + 18 * row && word.rect.center().y() < 20 + 18 * (row + 1),
                     qPrintable(word.text));
        }
    }

    // In a view zoomed out to half, where an o and an a, a p and a g differ by a pixel's shade, a word of a
    // row misread in one cell takes its spelling in two other rows of the picture where it then fits the
    // font better; a word spelt so in one other row only, or read right, stays.
    void rowWordsSpeltAsInOtherRows_data()
    {
        QTest::addColumn<QStringList>("drawn");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("spelt in two other rows")
            << QStringList{"shape_id", "shape_pt_lat", "shape_dist", "trip_headsign", "service_id"}
            << QStringList{"shape_id", "shape_pt_lat", "shage_dist", "trip_headsign", "service_id"}
            << QStringList{"shape_id", "shape_pt_lat", "shape_dist", "trip_headsign", "service_id"};
        QTest::newRow("spelt in one other row")
            << QStringList{"shape_id", "route_id", "shape_dist", "trip_headsign", "service_id"}
            << QStringList{"shape_id", "route_id", "shage_dist", "trip_headsign", "service_id"}
            << QStringList{"shape_id", "route_id", "shage_dist", "trip_headsign", "service_id"};
        QTest::newRow("read right")
            << QStringList{"data_id", "date_from", "date_until", "trip_headsign", "service_id"}
            << QStringList{"data_id", "date_from", "date_until", "trip_headsign", "service_id"}
            << QStringList{"data_id", "date_from", "date_until", "trip_headsign", "service_id"};
    }
    void rowWordsSpeltAsInOtherRows()
    {
        QFETCH(QStringList, drawn);
        QFETCH(QStringList, read);
        QFETCH(QStringList, expected);
        QFont half = entityRowFont(false, false);
        half.setPointSizeF(half.pointSizeF() * 0.5);
        QList<OcrWord> words;
        const QImage picture = drawnRows(drawn, read, half, &words);
        QCOMPARE(textsOf(mendWordsInCanvasFont(picture, words)), expected);
    }

    // A picture in another font fits the canvas's fonts poorly: every word stays as the engine read it.
    void keepsWordsOfAnotherFont()
    {
        QFont serif(QStringLiteral("DejaVu Serif"));
        serif.setPixelSize(13);
        const QStringList names = {QStringLiteral("chi2_mv"),           QStringLiteral("station_name"),
                                   QStringLiteral("parent_station_id"), QStringLiteral("model_code"),
                                   QStringLiteral("taken_at"),          QStringLiteral("fill_level")};
        QList<OcrWord> words;
        const QImage picture = drawnRows(names, names, serif, &words);
        const QList<OcrWord> mended = mendWordsInCanvasFont(picture, words);
        QCOMPARE(textsOf(mended), names);
        QVERIFY(std::none_of(mended.cbegin(), mended.cend(), [](const OcrWord& w) { return w.canvasFont; }));
    }

    void emptyCases()
    {
        QVERIFY(mendWordsInCanvasFont(QImage(), {}).isEmpty());
        const QList<OcrWord> words = {OcrWord{QRectF(0, 0, 40, 10), QStringLiteral("chi2_mv")}};
        QCOMPARE(textsOf(mendWordsInCanvasFont(QImage(), words)), textsOf(words));
        // Too few words to fit the zoom on: the words stay.
        QImage blank(200, 40, QImage::Format_Grayscale8);
        blank.fill(255);
        QCOMPARE(textsOf(mendWordsInCanvasFont(blank, words)), textsOf(words));
    }
};

TESSVAR_TEST(CanvasWordsTest)
#include "CanvasWordsTest.moc"
