#include "TestRegistry.h"

#include "imageimport/CanvasTitleReader.h"
#include "model/EntityBoxGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

namespace {

// Rows drawn as the canvas draws them at 100 %: each text's outline filled in `font`, a key's name bold and
// underlined, one row below the other. `words` gets each text's ink box, as the engine gives a word, with
// the reading `read` (the drawn text where none is given).
QImage drawnRows(const QStringList& drawn, const QStringList& read, const QFont& font, QList<OcrWord>* words,
                 const QList<bool>& keys = {})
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
        const QFontMetricsF metrics(rowFont);
        const QPointF pen(12.3, 10 + i * kRow + metrics.ascent());
        QPainterPath path;
        path.addText(pen, rowFont, drawn.at(i));
        painter.fillPath(path, Qt::black);
        if (key) {
            painter.setPen(QPen(Qt::black, std::max(metrics.lineWidth(), 1.0)));
            const double y = pen.y() + metrics.underlinePos();
            painter.drawLine(QPointF(pen.x(), y),
                             QPointF(pen.x() + metrics.horizontalAdvance(drawn.at(i)), y));
        }
        // The engine's word box: the ink of the row, the underline left out as its reader cuts it out.
        const QRectF ink = path.boundingRect();
        words->append(OcrWord{ink, read.value(i, drawn.at(i))});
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
        const auto row = [](const char* name, const char* drawn, const char* read, bool key,
                            const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(drawn) << QString::fromUtf8(read) << key
                                << QString::fromLatin1(expected);
        };
        row("1 before a digit read as i", "ch12_mv", "chi2_mv", false, "ch12_mv");
        row("two 1s read as i and l", "ch11_mv", "chil_mv", false, "ch11_mv");
        row("1 at a name's end read as i", "localtax1_value", "localtaxi_value", false, "localtax1_value");
        row("6 read as é", "idprof6", "idprofé", false, "idprof6");
        row("1 and 6 and a c misread", "crc16", "erclé", false, "crc16");
        row("a key's 1, bold and underlined", "s_dist_10", "s_dist_i0", true, "s_dist_10");
        row("a letter read twice", "scheduled_arrival", "schedulled_arrival", false, "scheduled_arrival");
        row("a capital O read as 0 in camelCase", "quantityOrdered", "quantity0rdered", false,
            "quantityOrdered");
        row("a capital L read as l in camelCase", "addressLine1", "addressline1", false, "addressLine1");
        row("a footed l read as L", "lastName", "LastName", false, "lastName");
        row("a 0 between letters drawn as 0 stays", "h0st_name", "h0st_name", false, "h0st_name");
        row("a capital L drawn as L stays", "contactLastName", "contactLastName", false, "contactLastName");
        row("a word read right stays", "mobile_billing", "mobile_billing", false, "mobile_billing");
        row("an l read right stays", "fill_level", "fill_level", false, "fill_level");
    }
    void mendsLookAlikes()
    {
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFETCH(bool, key);
        QFETCH(QString, expected);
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
        const QImage picture = drawnRows(names, readings, entityRowFont(false, false), &words, {key});
        const QList<OcrWord> mended = mendWordsInCanvasFont(picture, words);
        QCOMPARE(mended.size(), words.size());
        QCOMPARE(mended.first().text, expected);
        QCOMPARE(textsOf(mended).mid(1), names.mid(1));
        QCOMPARE(mended.first().rect, words.first().rect);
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
        QCOMPARE(textsOf(mendWordsInCanvasFont(picture, words)), names);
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
