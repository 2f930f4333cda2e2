/*
 * Runs the draw.io style, label, geometry and attribute helpers on small hand-made cells and
 * compares each result with a fixed expectation. Where a slot has a partner ending in _data, Qt
 * Test calls the partner first to fill a table, then runs the slot once per row, and QFETCH reads
 * the columns by name. The helpers at the top build cells, key them by id and turn an attribute's
 * key flags into a short string. The slots share no fixture state, so they can run in any order or
 * alone.
 */
#include "TestRegistry.h"

#include "exchange/DrawioClassify.h"
#include "exchange/DrawioLabels.h"
#include "exchange/DrawioLimits.h"

#include <QtTest>

namespace {

// Every cell built here is a vertex; a test that needs an edge has to clear vertex and set edge
// itself, as rowCells does. Passing {} for the geometry gives an empty rectangle at the origin,
// not the 180 by 40 default.
DrawioCell cell(const QString& id, const QString& parent, const QRectF& geometry = QRectF(0, 0, 180, 40),
                const QString& value = QString(), const QString& style = QString())
{
    DrawioCell c;
    c.id = id;
    c.parent = parent;
    c.geometry = geometry;
    c.value = value;
    c.style = style;
    c.vertex = true;
    return c;
}

// Insert replaces an earlier entry, so of two cells with one id the later one stays. List order is
// lost, so tests that depend on order pass the list itself.
QHash<QString, DrawioCell> byId(const QList<DrawioCell>& cells)
{
    QHash<QString, DrawioCell> map;
    for (const DrawioCell& c : cells)
        map.insert(c.id, c);
    return map;
}

// The letters come out in the fixed order P, F, U, whatever order the keys had in the text.
// Expected values must follow it: a primary and foreign key is "PF", and "FP" would fail.
QString flagsOf(const DrawioAttribute& a)
{
    return QString(a.isPrimaryKey ? "P" : "") + (a.isForeignKey ? "F" : "") + (a.isUniqueKey ? "U" : "");
}

} // namespace

// Test functions must stand under private slots, since Qt Test finds them through the meta-object.
// Because the Q_OBJECT class lives in a .cpp file, its .moc file has to be included after the
// class.
class DrawioClassifyTest : public QObject {
    Q_OBJECT
private slots:
    void styleValue_data();
    void styleValue();
    void shapeTests_data();
    void shapeTests();
    void rowCells();
    void htmlText_data();
    void htmlText();
    void lineTexts();
    void descendantTexts();
    void descendantWalksEnd();
    void absolutePosition_data();
    void absolutePosition();
    void owningTable_data();
    void owningTable();
    void registry();
    void arrows_data();
    void arrows();
    void rowText_data();
    void rowText();
    void addAttribute_data();
    void addAttribute();
};

void DrawioClassifyTest::styleValue_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Values are streamed in the order of the addColumn calls above, which must come before the
    // first row. A new column needs a new parameter here and a value in each row.
    const auto row = [](const char* name, const QString& style, const QString& key, const QString& value) {
        QTest::newRow(name) << style << key << value;
    };
    row("last pair wins", "shape=table;shape=list", "shape", "list");
    row("bare words are not keys", "swimlane;fontStyle=1", "shape", "");
    row("spaces around key and value", "shape = tableRow ;", "shape", "tableRow");
    row("case of the key counts", "shape=table", "Shape", "");
    // The split is at the first equals sign, so the key is "a" and the rest, "b=c", stays whole as
    // the value.
    row("value with equals sign", "a=b=c", "a", "b=c");
    // A part with nothing before the equals sign defines no key: asking for the empty key must not
    // return "x".
    row("leading equals sign", "=x;k=v", "", "");
    row("empty parts", ";;k=v;;", "k", "v");
    // A key with an empty value and a missing key give equal results, as QCOMPARE treats null and
    // empty strings alike.
    row("empty value", "k=;", "k", "");
    row("empty style", "", "shape", "");
}

void DrawioClassifyTest::styleValue()
{
    QFETCH(QString, style);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(drawioStyleValue(style, key), value);
}

void DrawioClassifyTest::shapeTests_data()
{
    QTest::addColumn<QString>("style");
    // The string names every test that accepts the style, so a style taken by two tests fails as
    // surely as one taken by none.
    QTest::addColumn<QString>("expected"); // T table, R row, P partial rectangle, S relationship, L edge label
    const auto row = [](const char* name, const QString& style, const QString& expected) {
        QTest::newRow(name) << style << expected;
    };
    row("table shape", "shape=table;html=1;", "T");
    row("list in capitals", "shape=LIST", "T");
    row("er entity", "shape=mxgraph.er.entity;", "T");
    row("er table named anywhere", "fillColor=red;icon=mxgraph.er.table", "T");
    row("swimlane with stack layout", "swimlane;fontStyle=0;childLayout=stackLayout;", "T");
    // The word alone does not make a table: it needs a stack layout, as in the row above, or to be
    // the value of shape, as in the row below.
    row("bare swimlane", "swimlane", "");
    row("shape swimlane", "shape=swimlane", "T");
    // Case is ignored here for the key as well, while a plain drawioStyleValue lookup tells
    // "Shape" from "shape".
    row("table layout any case", "CHILDLAYOUT=TABLELAYOUT", "T");
    row("table row", "shape=tableRow;horizontal=0;", "R");
    row("list item", "shape = listItem", "R");
    row("partial rectangle", "shape=partialRectangle;connectable=0;", "P");
    row("rhombus shape", "shape=rhombus;html=1;", "S");
    row("bare rhombus word", "rhombus;whiteSpace=wrap;html=1;", "");
    row("er relationship", "shape=mxgraph.er.relationship;", "S");
    row("free text", "text;html=1;", "L");
    row("edge label", "edgeLabel;resizable=0;", "L");
    row("plain rectangle", "rounded=0;whiteSpace=wrap;html=1;", "");
}

void DrawioClassifyTest::shapeTests()
{
    QFETCH(QString, style);
    QFETCH(QString, expected);
    QString found;
    if (isDrawioTableStyle(style))
        found += 'T';
    if (isDrawioRowStyle(style))
        found += 'R';
    if (isPartialRectangleStyle(style))
        found += 'P';
    if (isRelationshipShapeStyle(style))
        found += 'S';
    if (isEdgeLabelStyle(style))
        found += 'L';
    QCOMPARE(found, expected);
}

void DrawioClassifyTest::rowCells()
{
    // A partial rectangle is a row when it holds a vertex: "holder" has "inside", "lonely" has no
    // child, and "edged" gets just an edge below. "styled" has no child either but is a row by its
    // style.
    QList<DrawioCell> cells { cell("holder", "t", {}, {}, "shape=partialRectangle"),
                              cell("inside", "holder"),
                              cell("lonely", "t", {}, {}, "shape=partialRectangle"),
                              cell("edged", "t", {}, {}, "shape=partialRectangle"),
                              cell("styled", "t", {}, {}, "shape=tableRow") };
    DrawioCell edge = cell("e", "edged");
    edge.vertex = false;
    edge.edge = true;
    cells.append(edge);
    // Built after the edge is appended, so the list and index overloads judge the same six cells
    // and must agree on each. The expected list runs parallel to the cells and has to grow with
    // them.
    const DrawioChildIndex index(cells);
    const QList<bool> expected { true, false, false, false, true, false };
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QCOMPARE(isDrawioRowCell(cells.at(i), cells), expected.at(i));
        QCOMPARE(isDrawioRowCell(cells.at(i), index), expected.at(i));
    }
}

void DrawioClassifyTest::htmlText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, const QString& html, const QString& text) {
        QTest::newRow(name) << html << text;
    };
    row("bold, nbsp and br", "<b>id</b>&nbsp;int<br>name", "id int\nname");
    row("two divisions", "<div>a</div><div>b</div>", "a\nb");
    row("empty", "", "");
    row("self-closing br and hr", "a<BR/>b<hr />c", "a\nb\nc");
    row("headings and list items", "<h2>T</h2><ul><li>x</li><li>y</li></ul>", "T\nx\ny");
    row("entities", "a &lt;b&gt; &quot;c&quot; &amp; d", "a <b> \"c\" & d");
    // One pass turns "&amp;lt;" into "&lt;" and must stop there; a second pass would give "<" and
    // change text the user typed.
    row("escaped entity decoded once", "&amp;lt;int&amp;gt;", "&lt;int&gt;");
    // Tags have to be removed before entities are decoded. In the other order "&lt;int&gt;" would
    // become "<int>" and be dropped as a tag, leaving "array".
    row("decoded angle brackets are not tags", "array&lt;int&gt;", "array<int>");
    row("line feed entities", "a&#xA;b&#10;c", "a\nb\nc");
    row("other entities stay", "&copy; &#65;", "&copy; &#65;");
    row("no-break space", QString("a") + QChar(0x00A0) + "b", "a b");
    row("unclosed tag stays", "a <b", "a <b");
    row("empty brackets stay", "a <> b", "a <> b");
    // The stray bracket goes with the tag: everything from the first "<" to the ">" is removed.
    row("tag over a stray bracket", "x<<b>y", "xy");
    row("trimmed", "  <p> x </p>  ", "x");
    // A block that opens starts a line, as draw.io shows it; one line break where a block both ends and
    // opens.
    row("division after text", "+A1<br>+A2<div>+A3</div><div>+A4</div>", "+A1\n+A2\n+A3\n+A4");
    row("paragraph after text", "Title<p style=\"margin:0\">x</p>y", "Title\nx\ny");
    row("division after a break", "a<br><div>b</div>", "a\nb");
    // Tag names are compared whole; a test for a leading "p" would take pre for a paragraph and
    // break the line.
    row("pre is no paragraph", "a<pre>b</pre>", "ab");
    // Table cells stay separate words; each table row is a line.
    row("HTML table",
        "<div>T</div><table><tr><td>PK</td><td>id</td></tr>\n <tr><th>FK</th><td>x</td></tr></table>",
        "T\n PK  id \n\n  FK  x");
    row("cells without their ends", "<table><tr><td>a<td>b<tr><td>c</table>", "a b\n c");
}

void DrawioClassifyTest::htmlText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(htmlLabelToText(html), text);
}

void DrawioClassifyTest::lineTexts()
{
    QCOMPARE(firstLineText("Customer<br>id int"), QString("Customer"));
    QCOMPARE(firstLineText("  a   b  "), QString("a b"));
    // Unlike htmlLabelToText, which would keep the break between the divisions, this joins the
    // lines and squeezes runs of spaces into one.
    QCOMPARE(cellPlainText(cell("c", "1", {}, "<div>a</div><div>b  c</div>")), QString("a b c"));
}

void DrawioClassifyTest::descendantTexts()
{
    // Children sorted by y then x, each before its own descendants; edges and empty texts left out.
    const QList<DrawioCell> cells { cell("t", "1", {}, "Table"),
                                    cell("low", "t", QRectF(0, 60, 10, 10), "third"),
                                    cell("right", "t", QRectF(50, 30, 10, 10), "second"),
                                    cell("left", "t", QRectF(0, 30, 10, 10), "first"),
                                    cell("left-child", "left", QRectF(0, 0, 10, 10), "first.1"),
                                    cell("blank", "t", QRectF(0, 40, 10, 10), "<br>"),
                                    cell("blank-child", "blank", QRectF(0, 0, 10, 10), "under blank") };
    // The list starts filled to show that collectChildTexts appends to what the caller passes and
    // does not clear it.
    QStringList out { "kept" };
    collectChildTexts(cells.first(), cells, out);
    QCOMPARE(out, QStringList({ "kept", "first", "first.1", "second", "under blank", "third" }));
    // This call puts the cell's own text first, which collectChildTexts leaves out. The blank cell
    // adds neither a word nor an extra space, yet its child is still read.
    QCOMPARE(cellTextWithDescendants(cells.first(), cells), QString("Table first first.1 second under blank third"));
    QCOMPARE(cellTextWithDescendants(cells.at(3), DrawioChildIndex(cells)), QString("first first.1"));
}

void DrawioClassifyTest::descendantWalksEnd()
{
    // Parent loops end; a chain of any length stays within the nesting bound.
    const QList<DrawioCell> loop { cell("a", "b", {}, "A"), cell("b", "a", {}, "B") };
    // Each cell is the other's parent, so the walk from "a" reaches "b" and then "a" again; each
    // text must appear once.
    QCOMPARE(cellTextWithDescendants(loop.first(), loop), QString("A B"));

    QList<DrawioCell> chain;
    constexpr int length = 100000;
    chain.reserve(length);
    // Each cell's parent is the one before it, and the first names "-1", which does not exist.
    // That puts 99,999 cells below the first, one per level.
    for (int i = 0; i < length; ++i)
        chain.append(cell(QString::number(i), QString::number(i - 1), {}, "x"));
    QStringList out;
    collectChildTexts(chain.first(), chain, out);
    // Each level adds one text, so the count shows the depth reached. It must equal the bound
    // exactly, which also requires the bound to be below the length of the chain.
    QCOMPARE(out.size(), kDrawioMaxNesting);
}

void DrawioClassifyTest::absolutePosition_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QPointF>("position");
    QTest::newRow("row in a table") << "row" << QPointF(100, 230);
    // The offsets add up along the parents: x is 10 + 0 + 100 = 110 and y is 5 + 30 + 200 = 235.
    QTest::newRow("cell in a row") << "key" << QPointF(110, 235);
    QTest::newRow("on the layer") << "table" << QPointF(100, 200);
    QTest::newRow("unknown parent ends the sum") << "orphan" << QPointF(1, 1);
    // The starting cell is counted again before the walk stops: 5 for loopA, 5 for loopB and 5 for
    // loopA once more make 15.
    QTest::newRow("parent loop") << "loopA" << QPointF(15, 0);
}

void DrawioClassifyTest::absolutePosition()
{
    QFETCH(QString, id);
    QFETCH(QPointF, position);
    // The layer "1" is given a position of 1000, 1000 so that adding it by mistake would show in
    // every result that reaches it.
    const QList<DrawioCell> cells { cell("1", "0", QRectF(1000, 1000, 1, 1)), cell("table", "1", QRectF(100, 200, 180, 90)),
                                    cell("row", "table", QRectF(0, 30, 180, 30)), cell("key", "row", QRectF(10, 5, 30, 30)),
                                    cell("orphan", "gone", QRectF(1, 1, 1, 1)), cell("loopA", "loopB", QRectF(5, 0, 1, 1)),
                                    cell("loopB", "loopA", QRectF(5, 0, 1, 1)) };
    const QHash<QString, DrawioCell> map = byId(cells);
    const QRectF rect = absoluteCellGeometry(map.value(id), map);
    QCOMPARE(rect.topLeft(), position);
    QCOMPARE(rect.size(), map.value(id).geometry.size());
}

void DrawioClassifyTest::owningTable_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("owner");
    QTest::newRow("cell in a row in a table") << "key" << "table";
    // The search starts at the id itself, not at its parent, so a table owns itself.
    QTest::newRow("table itself") << "table" << "table";
    QTest::newRow("unknown id") << "nothing" << "";
    QTest::newRow("empty id") << "" << "";
    QTest::newRow("free shape") << "free" << "";
    QTest::newRow("parent loop") << "loopA" << "";
}

void DrawioClassifyTest::owningTable()
{
    QFETCH(QString, id);
    QFETCH(QString, owner);
    const QList<DrawioCell> cells { cell("table", "1"), cell("row", "table"), cell("key", "row"), cell("free", "1"),
                                    cell("loopA", "loopB"), cell("loopB", "loopA") };
    // A cell counts as a table because its id is in the set passed here; these cells carry no
    // style at all.
    QCOMPARE(resolveOwningTable(id, byId(cells), { "table" }), owner);
}

void DrawioClassifyTest::registry()
{
    const QHash<QString, DrawioCell> map = byId({ cell("0", ""), cell("1", "0"), cell("a", "1"), cell("b", "1") });
    DrawioTableRegistry registry(map);
    // "b" and "a" come twice and must be stored once, in order of first arrival. The empty id, the
    // root "0", the layer "1" and an id that is not in the map are all turned away.
    for (const char* id : { "b", "", "0", "1", "a", "b", "unknown" })
        addNonRootCellId(registry, QString::fromLatin1(id));
    QCOMPARE(registry.order, QStringList({ "b", "a" }));
    QCOMPARE(registry.ids, QSet<QString>({ "a", "b" }));
}

void DrawioClassifyTest::arrows_data()
{
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<int>("cardinality");
    const auto row = [](const char* name, const QString& arrow, int cardinality) {
        QTest::newRow(name) << arrow << cardinality;
    };
    row("zero to many", "ERzeroToMany", 3);
    row("many with spaces and case", "  ermany ", 3);
    // The name also ends in "Many", yet the result is 1 and not 3, so one-to-many has to be told
    // apart before a general match on "many".
    row("one to many", "ERoneToMany", 1);
    row("mandatory one to many", "ERmandOneToMany", 1);
    row("zero to one", "ERzeroToOne", 2);
    row("mandatory one", "ERmandOne", 0);
    row("one", "ERone", 0);
    // An end without an arrow gives the same 0 as "ERone", so the number alone does not tell the
    // two apart.
    row("none", "none", 0);
    row("empty", "", 0);
}

void DrawioClassifyTest::arrows()
{
    QFETCH(QString, arrow);
    QFETCH(int, cardinality);
    QCOMPARE(drawioArrowToCardinality(arrow), cardinality);
}

void DrawioClassifyTest::rowText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("flags");
    const auto row = [](const char* name, const QString& text, const QString& column, const QString& type,
                        const QString& flags) { QTest::newRow(name) << text << column << type << flags; };
    row("key word after", "id int PK", "id", "int", "P");
    row("key words before, colon form", "PK, FK customer_id : uuid", "customer_id", "uuid", "PF");
    row("numbered foreign key in brackets", "(FK1) order_id integer", "order_id", "integer", "F");
    row("FK12", "FK12 a b", "a", "b", "F");
    // Only digits may follow FK in a numbered key: FK1 and FK12 are marks, while FKX and FK1x are
    // column names.
    row("FKX is a name", "FKX col", "FKX", "col", "");
    row("FK1x is a name", "FK1x col", "FK1x", "col", "");
    row("name only", "email", "email", "", "");
    row("key word alone", "pk", "", "", "P");
    row("PKEY, UQ and UK", "pkey code uq text UK", "code", "text", "PU");
    row("several words of type", "order_date timestamp not null", "order_date", "timestamp not null", "");
    row("leading colon", ": int", "", "int", "");
    row("line breaks and spaces", " id \n  int ", "id", "int", "");
    row("keys joined by a comma", "PK,FK id int", "id", "int", "PF");
    row("keys in brackets joined by a comma", "(PK,UK) code char(3)", "code", "char(3)", "PU");
    row("comma after a key", "PK, FK id", "id", "", "PF");
    row("comma in a type stays", "price numeric(10,2)", "price", "numeric(10,2)", "");
    row("comma in a template type", "m : map<string,int>", "m", "map<string,int>", "");
    // A comma splits a word only if every part is a key word. "PK,FK" gives two flags, but "id" is
    // none, so "PK,id" stays whole as the name and sets no flag.
    row("key and name joined by a comma stay text", "PK,id int", "PK,id", "int", "");
    row("lone comma stays", "a , b", "a", ", b", "");
    row("decoded text is not decoded again", "a array&lt;int&gt;", "a", "array&lt;int&gt;", "");
    row("angle brackets are not tags", "tags array<int>", "tags", "array<int>", "");
    // With a colon, the last word before it is the name even if it reads like a key mark. Without
    // one, "pk" alone is a flag and leaves the name empty.
    row("a column named like a key mark", "fk : INTEGER", "fk", "INTEGER", "");
    row("a marked column named like a key mark", "PK, FK pk : int", "pk", "int", "PF");
    row("empty", "", "", "", "");
}

void DrawioClassifyTest::rowText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, flags);
    // A fractional order is used so that any rounding to a whole number on the way would show.
    const DrawioAttribute attribute = parseDrawioRowText(text, 2.5);
    QCOMPARE(attribute.name, name);
    QCOMPARE(attribute.type, type);
    QCOMPARE(flagsOf(attribute), flags);
    QCOMPARE(attribute.order, 2.5);
}

void DrawioClassifyTest::addAttribute_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("wrapperFlags");
    QTest::addColumn<bool>("titleTest");
    QTest::addColumn<QString>("added"); // "name:flags", empty when nothing is added
    const auto row = [](const char* name, const QString& text, const QString& style, const QString& wrapperFlags,
                        bool titleTest, const QString& added) {
        QTest::newRow(name) << text << style << wrapperFlags << titleTest << added;
    };
    row("plain", "id int", "", "", true, "id:");
    row("title in another case", "CUSTOMER", "", "", true, "");
    // The parsed name is compared with the title, not the whole text, so a type after it does not
    // save the row.
    row("name equal to the title", "customer text", "", "", true, "");
    row("row cell named like its table", "customer text", "", "", false, "customer:");
    // In draw.io's font style bits 5 is bold (1) plus underline (4), which marks a primary key;
    // italic (2) in the next row marks a foreign key.
    row("bold underlined font", "id int", "fontStyle=5", "", true, "id:P");
    row("italic font", "ref int", "fontStyle=2;", "", true, "ref:F");
    // The number does not fit a 32-bit int and must count as no font style, leaving the flags
    // unset.
    row("font style out of range", "id int", "fontStyle=99999999999", "", true, "id:");
    row("font style not a number", "id int", "fontStyle=bold", "", true, "id:");
    row("wrapper flags", "id", "", "PFU", true, "id:PFU");
    // Text, font style and wrapper flags are combined: a source that gives no key does not take
    // away one found elsewhere.
    row("flags never cleared", "id PK", "fontStyle=0", "", true, "id:P");
    row("empty text", "", "", "P", true, "");
    // The word is used up as a flag, which leaves no name, and an attribute without a name is not
    // added.
    row("key word only", "PK", "", "", true, "");
}

void DrawioClassifyTest::addAttribute()
{
    QFETCH(QString, text);
    QFETCH(QString, style);
    QFETCH(QString, wrapperFlags);
    QFETCH(bool, titleTest);
    QFETCH(QString, added);
    DrawioEntity entity;
    entity.title = QStringLiteral("Customer");
    DrawioCell source = cell("c", "t", {}, {}, style);
    source.primaryKey = wrapperFlags.contains('P');
    source.foreignKey = wrapperFlags.contains('F');
    source.unique = wrapperFlags.contains('U');
    addDrawioAttribute(entity, text, 7.0, source, titleTest);
    // An attribute without flags is expected as "id:", so an empty string can stand for nothing
    // added. The return is needed because first() below must not be called on an empty list.
    if (added.isEmpty()) {
        QVERIFY(entity.attributes.isEmpty());
        return;
    }
    QCOMPARE(entity.attributes.size(), 1);
    QCOMPARE(entity.attributes.first().name + ':' + flagsOf(entity.attributes.first()), added);
    QCOMPARE(entity.attributes.first().order, 7.0);
}

TESSVAR_TEST(DrawioClassifyTest)
#include "DrawioClassifyTest.moc"
