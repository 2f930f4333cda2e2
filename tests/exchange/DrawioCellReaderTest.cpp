/*
 * Checks how parseDrawioXml turns draw.io XML into a flat list of DrawioCell values, and how
 * parseDrawioBool reads flag texts. The tests feed small XML fragments, mostly wrapped in a
 * standard document by model(), and look cells up by id with cellById(). They pin down which
 * source wins when a value, id or parent can come from several places, the order of nested cells,
 * and what remains after broken XML. The table-driven tests have a _data slot whose rows Qt Test
 * passes one at a time to the slot of the same name.
 */
#include "TestRegistry.h"

#include "exchange/DrawioCellReader.h"

#include <QtTest>

namespace {

// The wrapper brings two cells of its own, "0" and "1" with parent "0", so lists parsed from it
// are two longer than the cells passed in.
QByteArray model(const QByteArray& cells)
{
    return "<mxGraphModel><root><mxCell id=\"0\"/><mxCell id=\"1\" parent=\"0\"/>" + cells + "</root></mxGraphModel>";
}

// Returns the first cell with that id, or null if there is none. The pointer leads into the list,
// so it holds only while the list exists and is not changed.
const DrawioCell* cellById(const QList<DrawioCell>& cells, const QString& id)
{
    for (const DrawioCell& cell : cells) {
        if (cell.id == id)
            return &cell;
    }
    return nullptr;
}

} // namespace

class DrawioCellReaderTest : public QObject {
    Q_OBJECT
private slots:
    void parseBool_data();
    void parseBool();
    void cellFields();
    void cellValue_data();
    void cellValue();
    void nestedCellsComeFirst();
    void wrapperForms_data();
    void wrapperForms();
    void wrapperParents();
    void placeholdersFilledOnce();
    void documents_data();
    void documents();
    void xmlErrorKeepsEarlierCells();
    void geometryNumbers_data();
    void geometryNumbers();
    void deepNestingIsRead();
};

// The accepted texts are 1, true and yes in either case, compared without trimming; other texts,
// the empty one included, give false.
void DrawioCellReaderTest::parseBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    const auto row = [](const char* name, const QString& text, bool expected) { QTest::newRow(name) << text << expected; };
    row("one", "1", true);
    row("true", "true", true);
    row("TRUE", "TRUE", true);
    row("Yes", "Yes", true);
    row("zero", "0", false);
    row("empty", "", false);
    row("padded is not trimmed", " 1", false);
    row("on", "on", false);
    row("y", "y", false);
}

void DrawioCellReaderTest::parseBool()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(parseDrawioBool(text), expected);
}

void DrawioCellReaderTest::cellFields()
{
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml(model("<mxCell id=\"a\" value=\"A\" style=\"shape=table\" vertex=\"1\" parent=\"1\">"
                                 "<mxGeometry x=\"10\" y=\"20\" width=\"30\" height=\"40\" as=\"geometry\"/></mxCell>"
                                 "<mxCell id=\"e\" edge=\"1\" source=\"a\" target=\"b\" parent=\"1\"/>"
                                 "<mxCell value=\"no id\" vertex=\"1\"/>"
                                 "<mxCell id=\"t\" vertex=\"true\"/>"),
                           cells));
    // Five cells are "0" and "1" from model() plus a, e and t. The cell without an id is dropped.
    QCOMPARE(cells.size(), 5);
    const DrawioCell* a = cellById(cells, "a");
    QVERIFY(a);
    QCOMPARE(a->value, QString("A"));
    QCOMPARE(a->style, QString("shape=table"));
    QCOMPARE(a->parent, QString("1"));
    QVERIFY(a->vertex);
    QVERIFY(!a->edge);
    QCOMPARE(a->geometry, QRectF(10, 20, 30, 40));
    const DrawioCell* e = cellById(cells, "e");
    QVERIFY(e && e->edge && !e->vertex);
    QCOMPARE(e->source, QString("a"));
    QCOMPARE(e->target, QString("b"));
    // A cell without mxGeometry gets the default rectangle: position 0, 0 and size 180 x 40.
    QCOMPARE(e->geometry, QRectF(0, 0, 180, 40));
    // The vertex attribute is stricter than the key flags of a wrapper, which also accept texts
    // such as "true" and "yes".
    const DrawioCell* t = cellById(cells, "t");
    QVERIFY(t);
    QVERIFY2(!t->vertex, "only the exact text 1 makes a vertex");
}

// The rows give the order of the sources: a non-empty value attribute first, then label, then the
// character data of the cell.
void DrawioCellReaderTest::cellValue_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("value");
    const auto row = [](const char* name, const QByteArray& xml, const QString& value) {
        QTest::newRow(name) << xml << value;
    };
    row("value attribute", "<mxCell id=\"c\" value=\"v\" label=\"l\"/>", "v");
    row("label when value is empty", "<mxCell id=\"c\" value=\"\" label=\"l\"/>", "l");
    row("character data", "<mxCell id=\"c\">text inside</mxCell>", "text inside");
    // The text before the first child element is taken as it stands, even a single space, and the
    // text after the child does not replace it or add to it.
    row("character data keeps white space", "<mxCell id=\"c\"> <mxGeometry/>later</mxCell>", " ");
    row("attribute wins over character data", "<mxCell id=\"c\" value=\"v\">text</mxCell>", "v");
    // The XML reader turns &amp;lt; into &lt; and the value must stay like that; decoding it a
    // second time would give a bare < instead.
    row("entities decoded once by XML", "<mxCell id=\"c\" value=\"a &amp;lt; b\"/>", "a &lt; b");
}

void DrawioCellReaderTest::cellValue()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, value);
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml(model(xml), cells));
    const DrawioCell* cell = cellById(cells, "c");
    QVERIFY(cell);
    QCOMPARE(cell->value, value);
}

// A cell is added to the list when its end tag is reached, so inner cells come before the one
// around them. Code that looks for a parent by walking the list cannot expect to have met it
// already.
void DrawioCellReaderTest::nestedCellsComeFirst()
{
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml(model("<mxCell id=\"outer\" parent=\"1\"><mxGeometry x=\"1\"/>"
                                 "<mxCell id=\"inner\"><mxCell id=\"innermost\" parent=\"x\"/></mxCell>"
                                 "<object id=\"w\" label=\"W\"><mxCell vertex=\"1\"/></object>"
                                 "<mxGeometry x=\"5\" y=\"6\"/><ignored><mxCell id=\"skipped\"/></ignored>"
                                 "</mxCell><mxCell id=\"after\"/>"),
                           cells));
    QStringList order;
    for (const DrawioCell& cell : cells)
        order.append(cell.id + QLatin1Char('<') + cell.parent);
    // Each entry reads id<parent. inner has no parent attribute and takes the id of the enclosing
    // cell, innermost keeps its own "x", and after has neither. The cell inside the unknown
    // element is left out.
    QCOMPARE(order, QStringList({ "0<", "1<0", "innermost<x", "inner<outer", "w<outer", "outer<1", "after<" }));
    // The second mxGeometry replaces the first as a whole: x is 5, not 1, and the missing size
    // falls back to 180 x 40.
    QCOMPARE(cellById(cells, "outer")->geometry, QRectF(5, 6, 180, 40));
    QCOMPARE(cellById(cells, "w")->value, QString("W"));
}

// An object or UserObject around an mxCell supplies what the cell itself lacks: id, label and key
// flags. Without a usable label the text is built as name, then " : " and type, then PK, FK and
// UK. In the flags column P, F and U stand for primary key, foreign key and unique, in that order.
void DrawioCellReaderTest::wrapperForms_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("flags");
    const auto row = [](const char* name, const QByteArray& xml, const QString& value, const QString& flags) {
        QTest::newRow(name) << xml << value << flags;
    };
    row("placeholders of name and kind", "<object id=\"c\" label=\"%name% is %kind%\" name=\"orders\" kind=\"fact\">"
        "<mxCell vertex=\"1\"/></object>", "orders is fact", "");
    // %id% and %label% are not filled in although both attributes exist, and a name with no
    // matching attribute stays visible in the text.
    row("id and label placeholders stay", "<object id=\"c\" label=\"%id%/%label%/%nope%\"><mxCell/></object>",
        "%id%/%label%/%nope%", "");
    row("placeholders are case-sensitive", "<object id=\"c\" label=\"%Name%\" name=\"x\"><mxCell/></object>", "%Name%",
        "");
    // The first % must not pair with the one that opens %name%, or the text between them would be
    // taken for a name and the real placeholder missed.
    row("stray percent before a placeholder", "<object id=\"c\" label=\"50% %name%\" name=\"x\"><mxCell/></object>",
        "50% x", "");
    row("pk Yes", "<UserObject id=\"c\" label=\"k\" pk=\"Yes\"><mxCell/></UserObject>", "k", "P");
    // The short attribute is still consulted when the long one is present but false, so either of
    // them can set the flag.
    row("short flag when long is false", "<object id=\"c\" label=\"k\" primaryKey=\"0\" pk=\"1\"><mxCell/></object>", "k",
        "P");
    // The name is trimmed before it is used: " order_id " becomes order_id.
    row("name type and fk", "<object id=\"c\" name=\" order_id \" type=\"int\" fk=\"1\"><mxCell/></object>",
        "order_id : int FK", "F");
    row("dataType and all flags", "<object id=\"c\" name=\"code\" dataType=\"char\" primaryKey=\"true\" "
        "foreignKey=\"yes\" unique=\"1\"><mxCell/></object>", "code : char PK FK UK", "PFU");
    row("blank label gives the name form", "<object id=\"c\" label=\"  \" name=\"n\"><mxCell/></object>", "n", "");
    row("cell value wins over wrapper", "<object id=\"c\" label=\"w\"><mxCell value=\"own\"/></object>", "own", "");
    row("cell id wins over wrapper", "<object id=\"w\" label=\"w\"><mxCell id=\"c\"/></object>", "w", "");
}

void DrawioCellReaderTest::wrapperForms()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, value);
    QFETCH(QString, flags);
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml(model(xml), cells));
    const DrawioCell* cell = cellById(cells, "c");
    QVERIFY(cell);
    QCOMPARE(cell->value, value);
    // The flags are joined in the fixed order P, F, U, so one comparison shows both missing and
    // unexpected ones.
    QString found;
    if (cell->primaryKey)
        found += 'P';
    if (cell->foreignKey)
        found += 'F';
    if (cell->unique)
        found += 'U';
    QCOMPARE(found, flags);
}

// The parent is looked for from the inside out: the cell's own attribute, then the wrapper's, then
// the id of the enclosing cell or wrapper.
void DrawioCellReaderTest::wrapperParents()
{
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml(model("<object id=\"a\" parent=\"p\"><mxCell/></object>"
                                 "<object id=\"b\"><mxCell parent=\"own\"/></object>"
                                 "<mxCell id=\"host\"><object id=\"c\"><mxCell/></object></mxCell>"
                                 "<object id=\"outer\"><UserObject id=\"d\"><mxCell/></UserObject></object>"
                                 "<object><object id=\"e\"><mxCell/></object></object>"),
                           cells));
    QCOMPARE(cellById(cells, "a")->parent, QString("p"));
    QCOMPARE(cellById(cells, "b")->parent, QString("own"));
    QCOMPARE(cellById(cells, "c")->parent, QString("host"));
    QCOMPARE(cellById(cells, "d")->parent, QString("outer"));
    // The outer wrapper has no id to pass on, so the parent stays empty.
    QCOMPARE(cellById(cells, "e")->parent, QString());
}

void DrawioCellReaderTest::placeholdersFilledOnce()
{
    // Filled one after the other, each value doubling the label, 40 attributes would need 2^40 characters.
    QByteArray attributes;
    // Builds a0="%a1%%a1%", a1="%a2%%a2%" and so on up to a39, so each value refers twice to the
    // next attribute.
    for (int i = 0; i < 40; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"%a" + QByteArray::number(i + 1) + "%%a"
            + QByteArray::number(i + 1) + "%\"";
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml(model("<object id=\"c\" label=\"%a0%\"" + attributes + "><mxCell/></object>"), cells));
    // %a0% is replaced by its value once, and the placeholders that come in with that value are
    // not looked at again.
    QCOMPARE(cellById(cells, "c")->value, QString("%a1%%a1%"));
}

// The result is true only if at least one cell with an id was read from a root element; the
// elements around root do not matter.
void DrawioCellReaderTest::documents_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("ids");
    const auto row = [](const char* name, const QByteArray& xml, bool result, const QStringList& ids) {
        QTest::newRow(name) << xml << result << ids;
    };
    row("mxfile", "<mxfile><diagram><mxGraphModel><root><mxCell id=\"a\"/></root></mxGraphModel></diagram></mxfile>",
        true, { "a" });
    row("bare model", "<mxGraphModel><root><mxCell id=\"a\"/></root></mxGraphModel>", true, { "a" });
    row("bare root", "<root><mxCell id=\"a\"/></root>", true, { "a" });
    // Reading ends with the first root, so the cells of a second one are not mixed into the list.
    row("first root only", "<m><root><mxCell id=\"a\"/></root><root><mxCell id=\"b\"/></root></m>", true, { "a" });
    // Directly under root an unknown element is looked into, whereas nestedCellsComeFirst shows
    // one inside a cell being skipped with its content.
    row("cell inside an unknown element", "<root><group><mxCell id=\"a\"/></group></root>", true, { "a" });
    // Elements are matched by local name, so a namespace prefix makes no difference.
    row("namespaced names", "<x:root xmlns:x=\"u\"><x:mxCell id=\"a\"/></x:root>", true, { "a" });
    row("no root", "<mxGraphModel><mxCell id=\"a\"/></mxGraphModel>", false, {});
    row("empty root", "<root/>", false, {});
    row("only cells without id", "<root><mxCell value=\"x\"/></root>", false, {});
    row("not XML", "just text", false, {});
    row("empty", "", false, {});
}

void DrawioCellReaderTest::documents()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, result);
    QFETCH(QStringList, ids);
    // The list starts with one leftover cell to show that parseDrawioXml empties it, also when it
    // returns false.
    QList<DrawioCell> cells { DrawioCell() };
    QCOMPARE(parseDrawioXml(xml, cells), result);
    QStringList found;
    for (const DrawioCell& cell : cells)
        found.append(cell.id);
    QCOMPARE(found, ids);
}

// Broken XML does not discard what was read. The cell that is open at the error is kept too: b is
// listed although its end tag does not match, while c, after the error, is lost.
void DrawioCellReaderTest::xmlErrorKeepsEarlierCells()
{
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml("<root><mxCell id=\"a\"/><mxCell id=\"b\" value=\"x\"><oops></mxCell><mxCell id=\"c\"/></root>",
                           cells));
    QStringList found;
    for (const DrawioCell& cell : cells)
        found.append(cell.id);
    QCOMPARE(found, QStringList({ "a", "b" }));

    // The text simply stops inside b, which is kept with the geometry read so far. The list still
    // holds two cells from the call above, so a size of 2 also shows that it is replaced, not
    // extended.
    QVERIFY(parseDrawioXml("<root><mxCell id=\"a\"/><mxCell id=\"b\"><mxGeometry x=\"4\"/>", cells));
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells.at(1).geometry.x(), 4.0);
}

// The defaults 180 and 40 apply only to missing attributes; one that is present but unusable
// counts as 0.
void DrawioCellReaderTest::geometryNumbers_data()
{
    QTest::addColumn<QByteArray>("geometry");
    QTest::addColumn<QRectF>("rect");
    const auto row = [](const char* name, const QByteArray& geometry, const QRectF& rect) {
        QTest::newRow(name) << geometry << rect;
    };
    row("defaults", "<mxGeometry as=\"geometry\"/>", QRectF(0, 0, 180, 40));
    row("decimals in the C locale", "<mxGeometry x=\"1.5\" y=\"-2.25\" width=\"1e2\" height=\"7\"/>",
        QRectF(1.5, -2.25, 100, 7));
    // "1,5" is not accepted as 1.5, because the decimal sign is a point whatever the locale. The
    // width is present but unreadable and becomes 0, while the missing height keeps 40.
    row("not a number", "<mxGeometry x=\"abc\" y=\"1,5\" width=\"wide\"/>", QRectF(0, 0, 0, 40));
    // Values that are not finite become 0, also 1e999, which is too large for a double, so no
    // infinity or NaN reaches the rectangle.
    row("not finite", "<mxGeometry x=\"nan\" y=\"inf\" width=\"-inf\" height=\"1e999\"/>", QRectF(0, 0, 0, 0));
    row("points are not read", "<mxGeometry x=\"3\"><mxPoint x=\"99\" as=\"sourcePoint\"/></mxGeometry>",
        QRectF(3, 0, 180, 40));
}

void DrawioCellReaderTest::geometryNumbers()
{
    QFETCH(QByteArray, geometry);
    QFETCH(QRectF, rect);
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml(model("<mxCell id=\"c\">" + geometry + "</mxCell>"), cells));
    QCOMPARE(cellById(cells, "c")->geometry, rect);
}

void DrawioCellReaderTest::deepNestingIsRead()
{
    // Cells and wrappers nested 100,000 deep are read without recursion.
    constexpr int depth = 100000;
    QByteArray xml = "<root>";
    // A level takes at most 20 characters to open and 9 to close its cell, plus 17 for a wrapper
    // on every second level: 37.5 on average, so 40 per level avoids regrowing the buffer.
    xml.reserve(depth * 40);
    // Odd levels are wrapped in an object and even ones are not, so both kinds of nesting get
    // deep.
    for (int i = 0; i < depth; ++i)
        xml += (i % 2 ? "<object>" : "") + QByteArray("<mxCell id=\"c") + QByteArray::number(i) + "\">";
    // Runs backwards and closes the cell before its wrapper, the reverse of the opening order, to
    // keep the XML well formed.
    for (int i = depth - 1; i >= 0; --i)
        xml += QByteArray("</mxCell>") + (i % 2 ? "</object>" : "");
    xml += "</root>";
    QList<DrawioCell> cells;
    QVERIFY(parseDrawioXml(xml, cells));
    // The document is built without model(), so there are no extra cells "0" and "1" to count.
    QCOMPARE(cells.size(), depth);
    // The innermost cell ends first and leads the list. Its parent c99998 is found through a
    // wrapper that has no id itself.
    QCOMPARE(cells.first().id, QString("c99999"));
    QCOMPARE(cells.first().parent, QString("c99998"));
    QCOMPARE(cells.last().id, QString("c0"));
}

TESSVAR_TEST(DrawioCellReaderTest)
#include "DrawioCellReaderTest.moc"
