/*
 * Checks how recognised text is distributed over the boxes of a diagram: which line becomes a
 * title, which become attributes, and how each splits into name and type. One group passes
 * TextBlock items to assignTextBlocksToBoxes; the other passes OcrWord items to
 * assignOcrWordsToBoxes, which first maps picture pixels onto a target rectangle. Further tests
 * take nearestBoxIndex, mendNamesFromOtherBoxes and fillBoxFromOcrWords on their own. The usual
 * path is to put boxes into a RecognitionResult, hand over the text once and compare the title and
 * the name/type pairs. The order of the items passed in must not matter, as the code under test
 * sorts them into reading order itself.
 */
#include "TestRegistry.h"

#include "imageimport/TextAssignment.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Takes the vertical centre instead of the top, because lines are grouped by their centres. Centre
// 25 with height 10 gives a rectangle from y 20 to 30.
TextBlock block(double x, double centreY, double height, const QString& text, double width = 40)
{
    return TextBlock {QRectF(x, centreY - height / 2, width, height), text, false};
}

// Header and rows stay unset, so the code under test has to work out the zones from the box alone.
// ocrGivenRowsAndEmptyInputs() is the test that sets them.
RecognizedBox boxOf(const QRectF& r, const QString& title = QString())
{
    RecognizedBox box;
    box.box = r;
    box.title = title;
    return box;
}

// Unlike block(), this takes the top edge, and in pixels of the picture. They equal diagram units
// where a test passes a picture size equal to the target's.
OcrWord word(double x, double y, double width, double height, const QString& text)
{
    return OcrWord {QRectF(x, y, width, height), text};
}

// A word read in a picture drawn in the canvas's font.
OcrWord canvasWord(double x, double y, double width, double height, const QString& text)
{
    // Differs from word() just in the last member, which tells the code that an l can be trusted
    // as read.
    return OcrWord{QRectF(x, y, width, height), text, true};
}

} // namespace

// Tables and tests come in pairs, name_data and name. Since the _data slot runs first and the test
// then once for each row, a result built in the test never carries over to the next row.
class TextAssignmentTest : public QObject {
    Q_OBJECT
private slots:
    // Distance is measured to the nearest point of the box, is 0 inside it, and has to be smaller
    // than the radius.
    void nearestBox_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("expected");
        // Boxes (0, 0, 100, 50) and (200, 0, 100, 50).
        QTest::newRow("inside") << QPointF(50, 25) << 18.0 << 0;
        // A point on the border has distance 0 and belongs to the box.
        QTest::newRow("on the border") << QPointF(100, 25) << 18.0 << 0;
        QTest::newRow("17.9 away") << QPointF(117.9, 25) << 18.0 << 0;
        // Exactly 18 is already too far, while 17.9 in the row above is still near enough: the
        // comparison is strict.
        QTest::newRow("18.0 away") << QPointF(118, 25) << 18.0 << -1;
        // x 150 is 50 from the right side of box 0 and 50 from the left side of box 1. On a tie
        // the lower index is returned.
        QTest::newRow("equally near, first wins") << QPointF(150, 25) << 60.0 << 0;
        // x 210 lies within box 1, from 200 to 300, so the distance is just the 10 below its
        // bottom edge at 50. The radius 10.5 reaches it, and 10.0 in the next row doesn't.
        QTest::newRow("diagonal distance") << QPointF(210, 60) << 10.5 << 1;
        QTest::newRow("diagonal too far") << QPointF(210, 60) << 10.0 << -1;
    }
    void nearestBox()
    {
        QFETCH(QPointF, point);
        QFETCH(double, radius);
        QFETCH(int, expected);
        const QList<QRectF> boxes {QRectF(0, 0, 100, 50), QRectF(200, 0, 100, 50)};
        QCOMPARE(nearestBoxIndex(boxes, point, radius), expected);
        // With no boxes there is nothing to find, whatever the point or radius. The same -1 is
        // used as for a point too far away.
        QCOMPARE(nearestBoxIndex({}, point, radius), -1);
    }

    // The same limit of 18 as in nearestBox(), seen through the public call: what counts is the
    // centre of the block, not its edge.
    void blockCapture_data()
    {
        QTest::addColumn<double>("centreX");
        QTest::addColumn<bool>("captured");
        QTest::newRow("17.9 from the box") << 117.9 << true;
        QTest::newRow("18.0 from the box") << 118.0 << false;
        QTest::newRow("inside the grown box") << 103.9 << true;
    }
    // The title serves as the probe: a captured single line replaces "old", a block left outside
    // doesn't touch it.
    void blockCapture()
    {
        QFETCH(double, centreX);
        QFETCH(bool, captured);
        RecognitionResult result;
        result.boxes.append(boxOf(QRectF(0, 0, 100, 50), QStringLiteral("old")));
        // The block is 10 wide and starts at centreX - 5, which puts its centre on centreX. For
        // 118 its left edge at 113 would be within reach, but its centre isn't.
        result.assignTextBlocksToBoxes({block(centreX - 5, 25, 10, QStringLiteral("orders"), 10)});
        QCOMPARE(result.boxes.first().title, captured ? QStringLiteral("orders") : QStringLiteral("old"));
    }

    // The centre (80,70) lies in both boxes. The outer one comes first in the list, so taking the
    // first match would give the wrong box: the inner one has to win.
    void nestedBoxTakesTheBlock()
    {
        RecognitionResult result;
        result.boxes.append(boxOf(QRectF(0, 0, 400, 300)));
        result.boxes.append(boxOf(QRectF(50, 50, 100, 60)));
        result.assignTextBlocksToBoxes({block(60, 70, 12, QStringLiteral("inner"))});
        QCOMPARE(result.boxes.at(0).title, QString());
        QCOMPARE(result.boxes.at(1).title, QStringLiteral("inner"));
    }

    // Blocks of one box are grouped into lines. The first line is the title and each later one an
    // attribute, written here as name/type.
    void linesOfABox_data()
    {
        QTest::addColumn<QList<double>>("centres");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("attributes"); // "name/type"
        // With a single line there is a title and no attribute, even when the box has room below.
        QTest::newRow("one line is the title")
            << QList<double> {20} << QStringList {QStringLiteral("customer")} << QStringLiteral("customer") << QStringList();
        // A line splits into name and type at the blank. A name without a type gets "undefined",
        // so the type is never left empty here.
        QTest::newRow("title and two columns")
            << QList<double> {20, 40, 60} << QStringList {QStringLiteral("customer"), QStringLiteral("id int"), QStringLiteral("name")}
            << QStringLiteral("customer") << QStringList {QStringLiteral("id/int"), QStringLiteral("name/undefined")};
        // Steps of 6 stay within max(5.5, 7) although the first and the last differ by 12.
        QTest::newRow("chained centres make one line")
            << QList<double> {100, 106, 112, 120} << QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("customer_id")}
            << QStringLiteral("a b c") << QStringList {QStringLiteral("customer_id/uuid")};
    }
    // The box is 400 by 200, large enough to hold each block of the table, so capture plays no
    // part in these rows.
    void linesOfABox()
    {
        QFETCH(QList<double>, centres);
        QFETCH(QStringList, texts);
        QFETCH(QString, title);
        QFETCH(QStringList, attributes);
        RecognitionResult result;
        result.boxes.append(boxOf(QRectF(0, 0, 400, 200)));
        QList<TextBlock> blocks;
        // Prepending hands the blocks over from bottom to top, so the expected title comes out on
        // top only if they are sorted first. Each block starts 50 further right than the one above
        // it. In the chained row the last step from 112 to 120 is 8, over the limit of 7, and
        // opens a new line.
        for (int i = 0; i < centres.size(); ++i)
            blocks.prepend(block(10 + 50 * i, centres.at(i), 10, texts.at(i)));
        result.assignTextBlocksToBoxes(blocks);
        QCOMPARE(result.boxes.first().title, title);
        QStringList got;
        for (const RecognizedAttribute& a : result.boxes.first().attributes)
            got.append(a.name + QLatin1Char('/') + a.type);
        QCOMPARE(got, attributes);
    }

    // A title already present is replaced, while attributes already present stay and the new ones
    // go behind them.
    void existingAttributesStayInFront()
    {
        RecognitionResult result;
        RecognizedBox box = boxOf(QRectF(0, 0, 200, 100), QStringLiteral("old"));
        box.attributes.append({QStringLiteral("kept"), QStringLiteral("int")});
        result.boxes.append(box);
        // The block of blanks adds neither a line nor an empty attribute, so the count checked
        // below is 2 and not 3.
        result.assignTextBlocksToBoxes({block(10, 20, 10, QStringLiteral("orders")), block(10, 40, 10, QStringLiteral("total")),
                                        block(10, 60, 10, QStringLiteral("   "))});
        QCOMPARE(result.boxes.first().title, QStringLiteral("orders"));
        QCOMPARE(result.boxes.first().attributes.size(), 2);
        QCOMPARE(result.boxes.first().attributes.at(0).name, QStringLiteral("kept"));
        QCOMPARE(result.boxes.first().attributes.at(1).name, QStringLiteral("total"));
    }

    // Quotes the engine reads at a title's edge go, as at a name's.
    void titleWithoutEdgeQuotes()
    {
        // The word starts with a left single quotation mark read by the engine. The two rows below
        // it are there to give the box a body, and only the title is checked.
        RecognitionResult result;
        result.boxes.append(boxOf(QRectF(0, 0, 200, 100)));
        assignOcrWordsToBoxes(&result,
                              {word(60, 4, 80, 12, QString::fromUtf8("\u2018language")),
                               word(10, 40, 40, 10, QStringLiteral("name")),
                               word(10, 60, 40, 10, QStringLiteral("Name"))},
                              QSize(200, 100), QRectF(0, 0, 200, 100));
        QCOMPARE(result.boxes.first().title, QStringLiteral("language"));
    }

    // Each row gives the words of one box and the expected name/type pairs. Words are positioned
    // so that gaps and edges decide, which means that their x and width matter as much as their
    // text.
    void ocrRows_data()
    {
        QTest::addColumn<QList<OcrWord>>("words");
        QTest::addColumn<QStringList>("attributes");
        // Box (0, 0, 200, 100): centre x 100, name–type gap 16.
        QTest::newRow("email and varchar apart")
            << QList<OcrWord> {word(10, 40, 40, 10, QStringLiteral("email")), word(120, 40, 50, 10, QStringLiteral("varchar"))}
            << QStringList {QStringLiteral("email/varchar")};
        // email ends at 90 and varchar starts at 100. The gap of 10 is below 16, so the words are
        // taken as pieces of one name and joined without a blank.
        QTest::newRow("email and varchar close")
            << QList<OcrWord> {word(50, 40, 40, 10, QStringLiteral("email")), word(100, 40, 50, 10, QStringLiteral("varchar"))}
            << QStringList {QStringLiteral("emailvarchar/undefined")};
        // The gap of 120 - 50 = 70 is wide enough for a type, but "name" isn't a known one. The
        // word is added to the name instead of being lost.
        QTest::newRow("type that is no type joins the name")
            << QList<OcrWord> {word(10, 40, 40, 10, QStringLiteral("first")), word(120, 40, 40, 10, QStringLiteral("name"))}
            << QStringList {QStringLiteral("firstname/undefined")};
        // The comparison ignores case, yet the type is handed on as it was read, in capitals.
        QTest::newRow("uuid in any case is a type")
            << QList<OcrWord> {word(10, 40, 40, 10, QStringLiteral("owner")), word(120, 40, 40, 10, QStringLiteral("UUID"))}
            << QStringList {QStringLiteral("owner/UUID")};
        // With no type in the line, the ending _id makes it uuid. A name without such an ending
        // gets "undefined", as "total" does in the next row.
        QTest::newRow("id-like name without type")
            << QList<OcrWord> {word(10, 40, 70, 10, QStringLiteral("customer_id"))} << QStringList {QStringLiteral("customer_id/uuid")};
        QTest::newRow("noise row dropped")
            << QList<OcrWord> {word(10, 40, 70, 10, QStringLiteral("IIII")), word(10, 60, 40, 10, QStringLiteral("total"))}
            << QStringList {QStringLiteral("total/undefined")};
        // Types set flush right at x 190: a line whose last word ends there splits at its widest gap,
        // whatever the words read and however close name and type stand.
        QTest::newRow("type cell flush right, close and unknown to the rules")
            << QList<OcrWord> {word(10, 20, 60, 10, QStringLiteral("customer")), word(76, 20, 14, 10, QStringLiteral("id")),
                               word(98, 20, 92, 10, QStringLiteral("SMALLINT_UNSIGNED")),
                               word(10, 40, 80, 10, QStringLiteral("Description")), word(150, 40, 40, 10, QStringLiteral("ntext")),
                               word(10, 60, 84, 10, QStringLiteral("release_year")), word(160, 60, 30, 10, QStringLiteral("YEAR"))}
            << QStringList {QStringLiteral("customerid/SMALLINT_UNSIGNED"), QStringLiteral("Description/ntext"),
                            QStringLiteral("release_year/YEAR")};
        // Here the types don't end at one x: 84 + 100 = 184 against 84 + 30 = 114. They start at
        // the same x of 84 in both lines, and that marks the column, even with a gap of just 4
        // after inventory_id.
        QTest::newRow("type cells in a column of their own")
            << QList<OcrWord> {word(10, 20, 70, 10, QStringLiteral("inventory_id")), word(84, 20, 100, 10, QStringLiteral("MEDIUMINT")),
                               word(10, 40, 30, 10, QStringLiteral("rating")), word(84, 40, 30, 10, QStringLiteral("ENUM"))}
            << QStringList {QStringLiteral("inventory_id/MEDIUMINT"), QStringLiteral("rating/ENUM")};
        // One line can't show a column, so the plain gap rule applies: 76 - 70 = 6 is less than
        // 16, and both words make one name.
        QTest::newRow("a lone line keeps the rules")
            << QList<OcrWord> {word(10, 40, 60, 10, QStringLiteral("release")), word(76, 40, 30, 10, QStringLiteral("year"))}
            << QStringList {QStringLiteral("releaseyear/undefined")};
        // A foot on the font's l reads as a capital L: mended where the box's names are lower case.
        QTest::newRow("L for l in a lower-case box")
            << QList<OcrWord> {word(10, 20, 80, 10, QStringLiteral("Last_update")), word(10, 40, 80, 10, QString::fromUtf8("\u2018lLast_name")),
                               word(10, 60, 40, 10, QStringLiteral("email")), word(10, 80, 40, 10, QStringLiteral("phone"))}
            << QStringList {QStringLiteral("last_update/undefined"), QStringLiteral("last_name/undefined"),
                            QStringLiteral("email/undefined"), QStringLiteral("phone/undefined")};
        // A capital inside a name is normal here, as officeCode shows, so addressLine1 must not
        // become addressline1.
        QTest::newRow("capital L kept in a box that writes names in camelCase")
            << QList<OcrWord>{word(10, 20, 80, 10, QStringLiteral("officeCode")),
                              word(10, 40, 80, 10, QStringLiteral("addressLine1")),
                              word(10, 60, 40, 10, QStringLiteral("city")),
                              word(10, 80, 40, 10, QStringLiteral("phone"))}
            << QStringList{QStringLiteral("officeCode/undefined"), QStringLiteral("addressLine1/undefined"),
                           QStringLiteral("city/undefined"), QStringLiteral("phone/undefined")};
        // The same foot before a type's first l reads as a quote and a capital.
        QTest::newRow("quote and L for l in a lower-case type")
            << QList<OcrWord>{word(10, 20, 40, 10, QStringLiteral("url")),
                              word(120, 20, 70, 10, QString::fromUtf8("\u2018Longvarchar")),
                              word(10, 40, 40, 10, QStringLiteral("hidden")),
                              word(120, 40, 70, 10, QStringLiteral("integer")),
                              word(10, 60, 40, 10, QStringLiteral("guid")),
                              word(120, 60, 70, 10, QStringLiteral("smalLint")),
                              word(10, 80, 40, 10, QStringLiteral("title")),
                              word(120, 80, 70, 10, QStringLiteral("text"))}
            << QStringList{QStringLiteral("url/longvarchar"), QStringLiteral("hidden/integer"),
                           QStringLiteral("guid/smallint"), QStringLiteral("title/text")};
        // Longtext written in capitals throughout is left as it is. The mending of the row before
        // is meant for types otherwise written in small letters.
        QTest::newRow("capital L kept in types written in capitals")
            << QList<OcrWord>{word(10, 20, 40, 10, QStringLiteral("body")),
                              word(120, 20, 70, 10, QStringLiteral("LONGTEXT")),
                              word(10, 40, 40, 10, QStringLiteral("size")),
                              word(120, 40, 70, 10, QStringLiteral("BIGINT")),
                              word(10, 60, 40, 10, QStringLiteral("flag")),
                              word(120, 60, 70, 10, QStringLiteral("BOOL"))}
            << QStringList{QStringLiteral("body/LONGTEXT"), QStringLiteral("size/BIGINT"),
                           QStringLiteral("flag/BOOL")};
        // LastName and Length start with a capital that belongs there. With capitals in the other
        // names too, nothing marks the L as a misread l.
        QTest::newRow("capital L kept among capitals")
            << QList<OcrWord> {word(10, 20, 80, 10, QStringLiteral("LastName")), word(10, 40, 80, 10, QStringLiteral("Length")),
                               word(10, 60, 40, 10, QStringLiteral("L_TAX"))}
            << QStringList {QStringLiteral("LastName/undefined"), QStringLiteral("Length/undefined"), QStringLiteral("L_TAX/undefined")};
        // Columns sharing a prefix: the key column's lost underscore and O read as zero come back.
        QTest::newRow("shared prefix restored")
            << QList<OcrWord> {word(10, 20, 80, 10, QStringLiteral("RREGIONKEY")), word(10, 40, 60, 10, QStringLiteral("R_NAME")),
                               word(10, 60, 60, 10, QStringLiteral("R_COMMENT"))}
            << QStringList {QStringLiteral("R_REGIONKEY/undefined"), QStringLiteral("R_NAME/undefined"), QStringLiteral("R_COMMENT/undefined")};
        // Two names start with O_, so the first one is brought into line: its leading 0 becomes O
        // and the underscore is put in behind it.
        QTest::newRow("shared prefix, O read as zero")
            << QList<OcrWord> {word(10, 20, 80, 10, QStringLiteral("0ORDERKEY")), word(10, 40, 60, 10, QStringLiteral("O_CUSTKEY")),
                               word(10, 60, 60, 10, QStringLiteral("O_CLERK"))}
            << QStringList {QStringLiteral("O_ORDERKEY/undefined"), QStringLiteral("O_CUSTKEY/undefined"), QStringLiteral("O_CLERK/undefined")};
        // Three of four names start with ship_, and shipper_id starts with the same letters. It
        // has an underscore already, so it isn't cut into ship_per_id.
        QTest::newRow("a name with its own underscore keeps it")
            << QList<OcrWord> {word(10, 20, 80, 10, QStringLiteral("shipper_id")), word(10, 40, 60, 10, QStringLiteral("ship_name")),
                               word(10, 60, 60, 10, QStringLiteral("ship_city")), word(10, 80, 60, 10, QStringLiteral("ship_zip"))}
            << QStringList {QStringLiteral("shipper_id/uuid"), QStringLiteral("ship_name/undefined"), QStringLiteral("ship_city/undefined"),
                            QStringLiteral("ship_zip/undefined")};
        // address_id alone doesn't establish address_ as a prefix. Otherwise "addresses" would
        // turn into address_es.
        QTest::newRow("prefix of a few names is none")
            << QList<OcrWord> {word(10, 20, 80, 10, QStringLiteral("address_id")), word(10, 40, 60, 10, QStringLiteral("addresses")),
                               word(10, 60, 60, 10, QStringLiteral("district"))}
            << QStringList {QStringLiteral("address_id/uuid"), QStringLiteral("addresses/undefined"), QStringLiteral("district/undefined")};
        // A piece of a line or an end marker beside the rows, read as two letters, is no column.
        QTest::newRow("a scrap beside typed rows")
            << QList<OcrWord>{word(10, 20, 60, 10, QStringLiteral("store_id")),
                              word(130, 20, 60, 10, QStringLiteral("TINYINT")),
                              word(10, 40, 40, 10, QStringLiteral("email")),
                              word(130, 40, 60, 10, QStringLiteral("VARCHAR")),
                              word(176, 58, 12, 8, QStringLiteral("pe"))}
            << QStringList{QStringLiteral("store_id/TINYINT"), QStringLiteral("email/VARCHAR")};
        // The rim of a key's underline read as letters: a "word" a tenth or a quarter of the letters' height.
        QTest::newRow("an underline read as letters is no row")
            << QList<OcrWord>{word(10, 40, 60, 10, QStringLiteral("order_id")),
                              word(150, 40, 40, 10, QStringLiteral("int(11)")),
                              word(10, 51, 36, 1.2, QStringLiteral("orger")),
                              word(40, 50, 18, 2.9, QStringLiteral("20")),
                              word(10, 58, 70, 10, QStringLiteral("invoice_no")),
                              word(150, 58, 40, 10, QStringLiteral("int(11)"))}
            << QStringList{QStringLiteral("order_id/int(11)"), QStringLiteral("invoice_no/int(11)")};
        // Height alone must not drop a word too quickly: 6 against 12 is half, which small letters
        // without ascenders can have, while the underline pieces of the row before reach about a
        // tenth and a quarter.
        QTest::newRow("a short word of small letters is a row")
            << QList<OcrWord>{word(10, 40, 60, 12, QStringLiteral("store_id")),
                              word(10, 60, 24, 6, QStringLiteral("ean"))}
            << QStringList{QStringLiteral("store_id/uuid"), QStringLiteral("ean/undefined")};
        // An l read where the font tells it from I stays an l; elsewhere "ld" at a name's end is "Id".
        QTest::newRow("an l read in the canvas's font")
            << QList<OcrWord>{canvasWord(10, 40, 90, 10, QStringLiteral("custom_field")),
                              canvasWord(150, 40, 30, 10, QStringLiteral("text"))}
            << QStringList{QStringLiteral("custom_field/text")};
        // The same letters as a true "ld" would have, but from word() and not canvasWord(), so the
        // end is read as Id. The type in the line keeps the name from getting uuid.
        QTest::newRow("an l read in another font")
            << QList<OcrWord>{word(10, 40, 80, 10, QStringLiteral("Customerld")),
                              word(150, 40, 30, 10, QStringLiteral("text"))}
            << QStringList{QStringLiteral("CustomerId/text")};
        // In a view zoomed out the engine reads a key's name with its underline as a word taller than the
        // row, which stretches the row's area over the next row: that row is still read once.
        QTest::newRow("a tall word reaching into the next row")
            << QList<OcrWord>{word(10, 20, 44, 8, QStringLiteral("domain")),
                              word(56, 20, 12, 14.3, QStringLiteral("id")),
                              word(130, 20, 51, 8, QStringLiteral("varchar(20)")),
                              word(10, 31.5, 52, 7, QStringLiteral("domain_name")),
                              word(130, 31.5, 51, 7, QStringLiteral("varchar(255)")),
                              word(10, 43, 65, 7, QStringLiteral("domain_concept_id")),
                              word(150, 43, 35, 7, QStringLiteral("integer"))}
            << QStringList{QStringLiteral("domain_id/varchar(20)"),
                           QStringLiteral("domain_name/varchar(255)"),
                           QStringLiteral("domain_concept_id/integer")};
        // The lower row comes first in the input. The output follows the height in the picture,
        // not the order in which the engine delivered the words.
        QTest::newRow("two rows in reading order")
            << QList<OcrWord> {word(10, 60, 40, 10, QStringLiteral("total")), word(10, 40, 40, 10, QStringLiteral("id"))}
            << QStringList {QStringLiteral("id/uuid"), QStringLiteral("total/undefined")};
    }
    // The picture size equals the target rectangle, so positions pass through unscaled and the
    // table can be read in box coordinates.
    void ocrRows()
    {
        QFETCH(QList<OcrWord>, words);
        QFETCH(QStringList, attributes);
        RecognitionResult result;
        result.boxes.append(boxOf(QRectF(0, 0, 200, 100), QStringLiteral("old")));
        assignOcrWordsToBoxes(&result, words, QSize(200, 100), QRectF(0, 0, 200, 100));
        QStringList got;
        for (const RecognizedAttribute& a : result.boxes.first().attributes)
            got.append(a.name + QLatin1Char('/') + a.type);
        QCOMPARE(got, attributes);
        // The highest words of the table start at y 20, below the title zone. The old title has to
        // survive, which also shows that no row was taken for a title.
        QCOMPARE(result.boxes.first().title, QStringLiteral("old"));
    }

    // Each box's names joined by "|", boxes by " / ".
    void namesFromOtherBoxes_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("mended");
        // Takes plain literals and converts them, so that the notation of boxes and names stays
        // readable in the table.
        const auto row = [](const char* name, const char* read, const char* mended) {
            QTest::newRow(name) << QString::fromLatin1(read) << QString::fromLatin1(mended);
        };
        // emp_n is one letter short of emp_no in the other box and is completed. dept_no has no
        // longer relative and stays.
        row("last letter under the underline", "emp_no|birth_date / emp_n|dept_no",
            "emp_no|birth_date / emp_no|dept_no");
        // Taking the underscore out of from_date gives exactly fromdate, so the form with the
        // underscore is used in both boxes.
        row("underscore lost", "from_date / fromdate|salary", "from_date / from_date|salary");
        // Being read the same way twice doesn't make the short form right: one box with the whole
        // name is enough to mend both others.
        row("read so in two boxes, whole in a third", "dept_n / dept_n / dept_no",
            "dept_no / dept_no / dept_no");
        // Box 0 has order_no and order_n side by side. Both must then be real names, since mending
        // would give the box the same column twice.
        row("a box holding both keeps both", "order_no|order_n / order_no", "order_no|order_n / order_no");
        // Singular and plural of a word look like a lost last letter. Without an underscore in the
        // name, here and in the next row, nothing is changed.
        row("short names stay", "codes / code", "codes / code");
        row("names without an underscore stay", "customers / customer", "customers / customer");
        // item_n fits item_no and item_na equally well. With two candidates the name stays as
        // read, because a wrong guess is worse than a short name.
        row("two names it could be", "item_no|item_na / item_n", "item_no|item_na / item_n");
        // One letter may be missing at each end at the same time: mp_n lies inside emp_no with the
        // e in front and the o behind.
        row("both ends lost", "emp_no / mp_n|salary", "emp_no / emp_no|salary");
        // Losing the p in the middle means em_n isn't a continuous part of emp_no, so it isn't
        // taken for a cut-off form of it.
        row("two letters lost inside stay", "emp_no / em_n", "emp_no / em_n");
        // P_PARTKEY is PS_PARTKEY without its S, but it is the table's own prefix, as P_NAME
        // beside it shows. Mending it would merge columns of different tables.
        row("a letter lost inside stays", "PS_PARTKEY|PS_SUPPKEY / P_PARTKEY|P_NAME / S_SUPPKEY|S_NAME",
            "PS_PARTKEY|PS_SUPPKEY / P_PARTKEY|P_NAME / S_SUPPKEY|S_NAME");
    }
    // Turns the text notation into boxes, mends them in place and writes them back in the same
    // notation, so a failure shows all boxes at once.
    void namesFromOtherBoxes()
    {
        QFETCH(QString, read);
        QFETCH(QString, mended);
        QList<RecognizedBox> boxes;
        // Attributes are added before the box goes into the list, since append() stores a copy.
        // The type is INT throughout, so just the names can make a difference.
        for (const QString& names : read.split(QStringLiteral(" / "))) {
            RecognizedBox box;
            for (const QString& name : names.split(QLatin1Char('|')))
                box.attributes.append({name, QStringLiteral("INT")});
            boxes.append(box);
        }
        mendNamesFromOtherBoxes(boxes);
        QStringList got;
        // std::as_const keeps the loop from detaching the list: a range-based for over a non-const
        // Qt container would call the non-const begin().
        for (const RecognizedBox& box : std::as_const(boxes)) {
            QStringList names;
            for (const RecognizedAttribute& a : box.attributes)
                names.append(a.name);
            got.append(names.join(QLatin1Char('|')));
        }
        QCOMPARE(got.join(QStringLiteral(" / ")), mended);
    }

    // Where no rule marks the header off, the title zone is a fixed height from the box's top: in a picture
    // drawn small (rows 11 apart) it reaches over two rows, and a title is one line.
    void titleZoneHoldsOneLine_data()
    {
        // The expected title is the whole first line, including a type that stands in it. The
        // names column then shows that the following rows were not swallowed.
        QTest::addColumn<QList<OcrWord>>("words");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("rows drawn small")
            << QList<OcrWord>{word(10, 3, 60, 7, QStringLiteral("source_code")),
                              word(150, 3, 40, 7, QStringLiteral("varchar")),
                              word(10, 14, 90, 7, QStringLiteral("source_concept_id")),
                              word(150, 14, 40, 7, QStringLiteral("integer")),
                              word(10, 25, 90, 7, QStringLiteral("valid_end_date"))}
            << QStringLiteral("source_code varchar")
            << QStringList{QStringLiteral("source_concept_id"), QStringLiteral("valid_end_date")};
        // The centres are 4 + 6 = 10 and 5 + 6 = 11, close enough for one line. Taking just the
        // topmost word would lose "Details".
        QTest::newRow("a title of two words a pixel apart in height")
            << QList<OcrWord>{word(40, 4, 40, 12, QStringLiteral("Order")),
                              word(90, 5, 60, 12, QStringLiteral("Details")),
                              word(10, 30, 40, 10, QStringLiteral("order_id"))}
            << QStringLiteral("Order Details") << QStringList{QStringLiteral("order_id")};
    }
    // The box has neither a title nor a header rectangle, so the zone comes from its top edge
    // alone.
    void titleZoneHoldsOneLine()
    {
        QFETCH(QList<OcrWord>, words);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        RecognitionResult result;
        result.boxes.append(boxOf(QRectF(0, 0, 200, 100)));
        assignOcrWordsToBoxes(&result, words, QSize(200, 100), QRectF(0, 0, 200, 100));
        QCOMPARE(result.boxes.first().title, title);
        QStringList got;
        for (const RecognizedAttribute& a : result.boxes.first().attributes)
            got.append(a.name);
        // If the second row went into the title, it would be missing here. A first row used twice
        // would show up as an extra name.
        QCOMPARE(got, names);
    }

    // The text column uses its own notation for gaps between words, turned into positions by
    // ocrTitle().
    void ocrTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Titles get the same mending as names: "ld" at the end is read as Id.
        QTest::newRow("read") << QStringLiteral("customerld") << QStringLiteral("customerId");
        // A title that reads as mere noise is treated as not read, so the one already there is
        // better than the new one.
        QTest::newRow("noise keeps the old title") << QStringLiteral("IIII") << QStringLiteral("old");
        QTest::newRow("words a space apart keep it") << QStringLiteral("Order|Details") << QStringLiteral("Order Details");
        QTest::newRow("pieces of a word are joined") << QStringLiteral("order+_items") << QStringLiteral("order_items");
    }
    // Builds a title line from the notation, then checks that the attributes stay as they were
    // when there are no words below the title.
    void ocrTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        RecognitionResult result;
        RecognizedBox box = boxOf(QRectF(0, 0, 200, 100), QStringLiteral("old"));
        box.attributes.append({QStringLiteral("kept"), QStringLiteral("int")});
        result.boxes.append(box);
        // Words of the title: "a|b" is two words a space apart (8 for words 12 high), "a+b" 2 apart.
        QList<OcrWord> words;
        // Left edge of the next word. Its start value of 10 doubles as the sign that no word has
        // been placed yet.
        double x = 10;
        // The lookahead splits in front of each mark without consuming it, so a part still starts
        // with the mark that tells its gap. "Order|Details" becomes "Order" and "|Details".
        for (const QString& part : text.split(QRegularExpression(QStringLiteral("(?=[|+])")))) {
            const bool apart = part.startsWith(QLatin1Char('|'));
            // Only the first character is cut off, and only when it is a mark, so the underscore
            // in "+_items" stays.
            const QString t = part.startsWith(QLatin1Char('|')) || part.startsWith(QLatin1Char('+')) ? part.mid(1) : part;
            if (x > 10)
                x += apart ? 8 : 2;
            // Letters are 8 wide. "Order" covers 10 to 50, so "Details" starts at 58 after a gap
            // of 8, while "_items" after "order" starts at 52.
            words.append(word(x, 4, 8.0 * t.size(), 12, t));
            x += 8.0 * t.size();
        }
        assignOcrWordsToBoxes(&result, words, QSize(200, 100), QRectF(0, 0, 200, 100));
        QCOMPARE(result.boxes.first().title, title);
        QCOMPARE(result.boxes.first().attributes.size(), 1);
        QCOMPARE(result.boxes.first().attributes.first().name, QStringLiteral("kept"));
    }

    // The one test in which picture and target differ in size: 400 / 800 and 300 / 600 both give a
    // factor of 0.5.
    void ocrWordsScaledIntoTarget()
    {
        // 800 × 600 pixels onto (0, 0, 400, 300): the title word at (20, 8) lands at (10, 4) in the
        // box at (0, 0, 200, 100); without halving its centre would lie outside the box.
        RecognitionResult result;
        result.boxes.append(boxOf(QRectF(0, 0, 200, 100)));
        result.boxes.append(boxOf(QRectF(300, 200, 100, 100), QStringLiteral("far")));
        // Halved, "total" lies at (10, 50) and "decimal" at (150, 50), so they form one row with a
        // gap of 80. Unscaled, the centre of "total" would be at (80, 110), below the bottom edge
        // of the box at 100.
        assignOcrWordsToBoxes(&result,
                              {word(20, 8, 160, 24, QStringLiteral("orders")), word(20, 100, 120, 20, QStringLiteral("total")),
                               word(300, 100, 120, 20, QStringLiteral("decimal"))},
                              QSize(800, 600), QRectF(0, 0, 400, 300));
        QCOMPARE(result.boxes.at(0).title, QStringLiteral("orders"));
        QCOMPARE(result.boxes.at(0).attributes.size(), 1);
        QCOMPARE(result.boxes.at(0).attributes.first().name, QStringLiteral("total"));
        QCOMPARE(result.boxes.at(0).attributes.first().type, QStringLiteral("decimal"));
        // No word falls near the second box, so its title has to stay untouched.
        QCOMPARE(result.boxes.at(1).title, QStringLiteral("far"));
    }

    // Two parts on one result: first three calls that must change nothing, then a real one that
    // uses the given header and rows.
    void ocrGivenRowsAndEmptyInputs()
    {
        RecognitionResult result;
        RecognizedBox box = boxOf(QRectF(0, 0, 200, 100), QStringLiteral("old"));
        box.header = QRectF(0, 0, 200, 20);
        // Two adjoining rows, from y 25 to 39 and from 39 to 53. The rest of the box down to 100
        // has no row.
        box.rows = {QRectF(5, 25, 190, 14), QRectF(5, 39, 190, 14)};
        result.boxes.append(box);
        // No words, a picture 0 wide and a null result in turn. A width of 0 gives no scale to the
        // target, and a null result leaves nowhere to write, so each call has to return without
        // effect.
        assignOcrWordsToBoxes(&result, {}, QSize(200, 100), QRectF(0, 0, 200, 100));
        assignOcrWordsToBoxes(&result, {word(10, 27, 30, 10, QStringLiteral("id"))}, QSize(0, 100), QRectF(0, 0, 200, 100));
        assignOcrWordsToBoxes(nullptr, {word(10, 27, 30, 10, QStringLiteral("id"))}, QSize(200, 100), QRectF(0, 0, 200, 100));
        QCOMPARE(result.boxes.first().title, QStringLiteral("old"));
        QVERIFY(result.boxes.first().attributes.isEmpty());

        // A word outside every row zone is a leftover line of its own.
        assignOcrWordsToBoxes(&result,
                              {word(10, 27, 30, 10, QStringLiteral("id")), word(10, 41, 40, 10, QStringLiteral("name")),
                               word(10, 80, 40, 10, QStringLiteral("note"))},
                              QSize(200, 100), QRectF(0, 0, 200, 100));
        // The centres of "id" and "name", 32 and 46, fall into the two given rows. That of "note"
        // is 85, outside both, yet it must be kept and come last.
        QStringList got;
        for (const RecognizedAttribute& a : result.boxes.first().attributes)
            got.append(a.name);
        QCOMPARE(got, (QStringList {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note")}));
    }

    // Stress test for the sorting. With heights of 10 the tolerance is 7, so centres 200 and 206
    // count as one line, as do 206 and 212, but 200 and 212 don't. The fixed seed makes each run
    // use the same positions, so a failure can be repeated.
    void readingOrderSortStress()
    {
        // Many blocks whose centres lie within the tolerance of each other in chains: the comparison is
        // not transitive. Every block must survive, the sort must end, and nothing may read out of bounds.
        QRandomGenerator random(7);
        RecognitionResult result;
        result.boxes.append(boxOf(QRectF(0, 0, 4000, 400)));
        QList<TextBlock> blocks;
        // 600 blocks with centres between 200 and 224, a band a few tolerances high, so that long
        // chains are certain to occur. Each has its own number in its text to be found by later.
        for (int i = 0; i < 600; ++i)
            blocks.append(block(random.bounded(3000.0), 200 + random.bounded(24.0), 10,
                                QStringLiteral("w%1").arg(i), 10));
        result.assignTextBlocksToBoxes(blocks);
        // A block may end up in the title, a name or a type, depending on the line it falls into.
        // All three are collected, since the test asks for survival and not for a place.
        QString all = result.boxes.first().title;
        for (const RecognizedAttribute& a : result.boxes.first().attributes)
            all += QLatin1Char(' ') + a.name + QLatin1Char(' ') + a.type;
        // The word boundaries are needed because w1 is also the start of w10 and w100. Without
        // them a lost block could pass unnoticed.
        for (int i = 0; i < 600; ++i)
            QVERIFY2(all.contains(QRegularExpression(QStringLiteral("\\bw%1\\b").arg(i))), qPrintable(QString::number(i)));

        QList<OcrWord> words;
        // Here the b closes the number: names are joined without blanks, so a word boundary
        // wouldn't work, but a1b can't be found inside a10b.
        for (int i = 0; i < 600; ++i)
            words.append(word(random.bounded(3000.0), 200 + random.bounded(12.0), 10, 10, QStringLiteral("a%1b").arg(i)));
        QList<RecognizedAttribute> attributes;
        // Called directly with the box and an empty list, without title zone or scaling in
        // between, so just the grouping and sorting of words is under load.
        fillBoxFromOcrWords(boxOf(QRectF(0, 0, 4000, 400)), attributes, words);
        QString names;
        for (const RecognizedAttribute& a : attributes)
            names += a.name + QLatin1Char(' ');
        // Only names are searched, so a word that was put into a type would count as lost and fail
        // here.
        for (int i = 0; i < 600; ++i)
            QVERIFY2(names.contains(QStringLiteral("a%1b").arg(i)), qPrintable(QString::number(i)));
    }
};

// As the class is defined in a .cpp file, its moc output has to be included below it, where the
// compiler already knows the class.
TESSVAR_TEST(TextAssignmentTest)
#include "TextAssignmentTest.moc"
