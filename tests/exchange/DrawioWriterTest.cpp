/*
 * Checks how diagram JSON becomes draw.io XML, from single rules up to a complete file. Small JSON
 * diagrams go through diagramJsonToDrawio, and the helpers read the resulting text back as cells
 * or attributes, so most checks do not depend on XML layout. The golden comparison and the file
 * export do depend on it, because they compare the whole output with a stored sample. The round
 * trip adds the importer and shows what survives both directions, and the last tests cover writing
 * to disk and its failures.
 */
#include "TestRegistry.h"

#include "DrawioTestSupport.h"
#include "exchange/DrawioCellReader.h"
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioLabels.h"
#include "exchange/DrawioWriter.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <climits>

using namespace drawio_test;

namespace {

// Malformed JSON yields an empty object rather than an error, so a typo in a literal shows up as a
// diagram with nothing in it. The literals use the json delimiter because text such as "char(3)"
// contains the two characters that would end a plain raw string.
QJsonObject fromJson(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The base diagram for the golden, edge-end and export tests. Its foreign-key row names the edge
// through fkEdgeId and would also match by name, so tests remove or change one property at a time
// to see which rule applies. Any change here also calls for a new worked-example.drawio.
QJsonObject workedExample()
{
    return fromJson(R"json({"entities": [
        {"id": "customer", "title": "Customer", "x": 40, "y": 40, "attributes": [
            {"name": "id", "type": "integer", "isPrimaryKey": true}, {"name": "name", "type": "text"}]},
        {"id": "orders", "title": "Orders", "x": 400, "y": 40, "attributes": [
            {"name": "id", "type": "integer", "isPrimaryKey": true},
            {"name": "customer_id", "type": "integer", "isForeignKey": true, "fkEdgeId": "rel1"}]}],
        "edges": [{"id": "rel1", "from": "customer", "to": "orders", "startCard": 0, "endCard": 3}]})json");
}

// Uses the importer's cell parser, so tests see ids, styles and geometry after XML unescaping.
QList<DrawioCell> cellsOf(const QString& text)
{
    QList<DrawioCell> cells;
    parseDrawioXml(text.toUtf8(), cells);
    return cells;
}

// An unknown id gives a default cell, so a test can prove that a cell is absent by checking for an
// empty id.
DrawioCell cellById(const QList<DrawioCell>& cells, const QString& id)
{
    for (const DrawioCell& cell : cells) {
        if (cell.id == id)
            return cell;
    }
    return DrawioCell();
}

// Lists edges in file order as "id:source->target". An end may be a table id or the id of one of
// its rows, as in "rel1:customer_r0->orders_r1".
QStringList writtenEdgeEnds(const QString& text)
{
    QStringList out;
    for (const DrawioCell& cell : cellsOf(text)) {
        if (cell.edge)
            out.append(cell.id + ':' + cell.source + "->" + cell.target);
    }
    return out;
}

QString attributeOf(const QString& text, const QString& element, const QString& name)
{
    QXmlStreamReader reader(text);
    // The first element with the name wins. atEnd() is also true after an XML error, so the loop
    // stops on broken text and an empty string is returned.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            return reader.attributes().value(name).toString();
    }
    return QString();
}

// Returns a changed copy, with the caller's diagram left as it was, which lets several data rows
// start from the same base. An undefined value removes the key. Both indexes must exist, because
// replace() requires a valid position.
QJsonObject withAttribute(QJsonObject diagram, int entity, int row, const QString& key, const QJsonValue& value)
{
    // Qt's JSON containers hand out copies, so the edited row has to be put back level by level,
    // from the row out to the diagram.
    QJsonArray entities = diagram.value("entities").toArray();
    QJsonObject e = entities.at(entity).toObject();
    QJsonArray rows = e.value("attributes").toArray();
    QJsonObject r = rows.at(row).toObject();
    if (value.isUndefined())
        r.remove(key);
    else
        r.insert(key, value);
    rows.replace(row, r);
    e.insert("attributes", rows);
    entities.replace(entity, e);
    diagram.insert("entities", entities);
    return diagram;
}

} // namespace

// QtTest pairs each slot with the slot of the same name ending in _data and runs it once per data
// row. Column names and types there must match the QFETCH calls.
class DrawioWriterTest : public QObject {
    Q_OBJECT
private slots:
    void workedExampleGolden();
    void edgeEnds_data();
    void edgeEnds();
    void edgeCellIds();
    void skippedEdgesTakeNoId();
    void tableSizes();
    void pageSize_data();
    void pageSize();
    void cellIds_data();
    void cellIds();
    void colors_data();
    void colors();
    void cardinalityArrows_data();
    void cardinalityArrows();
    void nothingToWrite();
    void htmlValuesReadAsIntended();
    void roundTrip();
    void exportFile();
    void exportFailures();
};

void DrawioWriterTest::workedExampleGolden()
{
    const QByteArray golden = readSample("worked-example.drawio");
    // readSample returns empty bytes when the file cannot be read, so this separates a missing
    // sample from a real difference in the output.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(diagramJsonToDrawio(workedExample()), QString::fromUtf8(golden));
}

void DrawioWriterTest::edgeEnds_data()
{
    QTest::addColumn<QJsonObject>("diagram");
    QTest::addColumn<QString>("ends");
    // Without fkEdgeId the writer has to find the foreign-key row by name, which is what the rows
    // built on this base examine.
    const QJsonObject base = withAttribute(workedExample(), 1, 1, "fkEdgeId", QJsonValue::Undefined);
    QTest::newRow("row named for the edge") << workedExample() << "customer_r0->orders_r1";
    QTest::newRow("name is the label with _id") << base << "customer_r0->orders_r1";
    QTest::newRow("no matching foreign-key row")
        << withAttribute(base, 1, 1, "name", "buyer") << "customer_r0->orders";
    QTest::newRow("no primary key on the from table")
        << withAttribute(base, 0, 0, "isPrimaryKey", false) << "customer->orders_r1";
    // "CustomerId" matches the label "Customer" and "ID" below matches the key "id", so name
    // matching ignores case.
    QTest::newRow("name is the label with id") << withAttribute(base, 1, 1, "name", "CustomerId")
                                               << "customer_r0->orders_r1";
    QTest::newRow("name begins with the label and _") << withAttribute(base, 1, 1, "name", "customer_ref")
                                                      << "customer_r0->orders_r1";
    QTest::newRow("name is the primary key's") << withAttribute(base, 1, 1, "name", "ID") << "customer_r0->orders_r1";
    // The name still fits, but without the foreign-key flag it is not enough, and the edge ends at
    // the table.
    QTest::newRow("matching name that is no foreign key")
        << withAttribute(base, 1, 1, "isForeignKey", false) << "customer_r0->orders";
    // A row that names the edge settles the matter even on the from side. The edge starts at
    // customer_r1 instead of the primary key row, and customer_id in orders is not matched by
    // name, so the other end stays at the table.
    QTest::newRow("row named for the edge on the from table")
        << withAttribute(withAttribute(workedExample(), 1, 1, "fkEdgeId", QJsonValue::Undefined), 0, 1, "fkEdgeId",
                         "rel1")
        << "customer_r1->orders";
    // A row naming the edge in a table that is neither end still switches off the name match. The
    // same orders table without this third entity gives orders_r1, as the second data row shows,
    // but here the edge ends at orders.
    QJsonObject third = withAttribute(workedExample(), 1, 1, "fkEdgeId", QJsonValue::Undefined);
    QJsonArray entities = third.value("entities").toArray();
    entities.append(fromJson(R"json({"id": "other", "title": "Other", "attributes": [{"name": "x", "fkEdgeId": "rel1"}]})json"));
    third.insert("entities", entities);
    QTest::newRow("row named for the edge on a third table") << third << "customer_r0->orders";
}

void DrawioWriterTest::edgeEnds()
{
    QFETCH(QJsonObject, diagram);
    QFETCH(QString, ends);
    QCOMPARE(writtenEdgeEnds(diagramJsonToDrawio(diagram)), QStringList({ "rel1:" + ends }));
}

// An edge without an id is named after its two ends, and a repeat gets a numeric suffix. Entities
// and edges share one set of ids, with the entities taking theirs first, so the edge called
// "orders" becomes "orders_2".
void DrawioWriterTest::edgeCellIds()
{
    const QJsonObject diagram = fromJson(R"json({"entities": [{"id": "customer", "title": "C"}, {"id": "orders"}],
        "edges": [{"from": "customer", "to": "orders"}, {"from": "customer", "to": "orders"},
                  {"id": "orders", "from": "orders", "to": "customer"}]})json");
    QCOMPARE(writtenEdgeEnds(diagramJsonToDrawio(diagram)),
             QStringList({ "customer_orders:customer->orders", "customer_orders_2:customer->orders",
                           "orders_2:orders->customer" }));
}

// All five edges claim the id "x". Four are dropped, for their kind or for an end that matches no
// entity, and the last keeps plain "x" instead of "x_2", which shows that a dropped edge reserves
// nothing. It is written because the kind comparison is case-sensitive.
void DrawioWriterTest::skippedEdgesTakeNoId()
{
    const QJsonObject diagram = fromJson(R"json({"entities": [{"id": "a"}, {"id": "b"}, {"title": "no id"}],
        "edges": [{"id": "x", "kind": "entity-view-edge", "from": "a", "to": "b"},
                  {"id": "x", "from": "a", "to": "nobody"}, {"id": "x", "from": "nobody", "to": "b"},
                  {"id": "x", "from": "a", "to": ""},
                  {"id": "x", "from": "a", "to": "b", "kind": "Entity-View-Edge"}]})json");
    QCOMPARE(writtenEdgeEnds(diagramJsonToDrawio(diagram)), QStringList({ "x:a->b" }));
}

void DrawioWriterTest::tableSizes()
{
    const QJsonObject diagram = fromJson(R"json({"entities": [
        {"id": "a-very-long-identifier-of-forty-characters", "title": "  "},
        {"id": "t25", "title": "abcdefghijklmnopqrstuvwxy"},
        {"id": "unnamed", "title": "U", "attributes": [{"name": " ", "type": "a type with thirty characters!"}, 7]},
        {"id": "rows", "title": "R", "attributes": [{"name": "  spaced  ", "type": " t ", "isPrimaryKey": 1}]}]})json");
    const QString text = diagramJsonToDrawio(diagram);
    const QList<DrawioCell> cells = cellsOf(text);
    const DrawioCell untitled = cellById(cells, "a-very-long-identifier-of-forty-characters");
    // A blank title falls back to the id for the text, but the long id does not widen the table,
    // which stays at 200.
    QCOMPARE(untitled.value, QString("a-very-long-identifier-of-forty-characters"));
    QCOMPARE(untitled.geometry, QRectF(0, 0, 200, 60));
    QCOMPARE(cellById(cells, "t25").geometry.width(), 240.0);
    // Unnamed rows are not written but count for the width: (1 + 30) × 7.5 + 72 + 16.
    const DrawioCell unnamed = cellById(cells, "unnamed");
    QCOMPARE(unnamed.geometry, QRectF(0, 0, 320.5, 60));
    QCOMPARE(cellPlainText(cellById(cells, "unnamed_r0_k")), QString());
    QCOMPARE(cellPlainText(cellById(cells, "unnamed_r0_c")), QString());
    // A table with no named row still gets one empty placeholder row, numbered 0, and no second
    // one. Its height of 60 equals that of the table without attributes above.
    QVERIFY(cellById(cells, "unnamed_r0").style.endsWith("bottom=1;"));
    QVERIFY(cellById(cells, "unnamed_r1").id.isEmpty());
    // Names and types trimmed; a flag counts only as JSON true.
    QCOMPARE(cellById(cells, "rows_r0_c").value, QString("spaced : t"));
    QCOMPARE(cellPlainText(cellById(cells, "rows_r0_k")), QString());
}

void DrawioWriterTest::pageSize_data()
{
    QTest::addColumn<QJsonObject>("diagram");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("smallest page") << fromJson(R"json({"entities": [{"id": "a"}]})json") << "850" << "1100";
    // The page reaches 80 past the table: 900.25 + 200 + 80 = 1180.25, rounded up to 1181. For the
    // height, the three nameless rows add 60 to the 140 that a table without rows needs, giving
    // 1000 + 200 = 1200.
    QTest::newRow("room right and below")
        << fromJson(R"json({"entities": [{"id": "a", "x": 900.25, "y": 1000, "attributes": [{}, {}, {}]}]})json") << "1181"
        << "1200";
    // The second entity gets no cell but still stretches the page: 2000 + 200 + 80 = 2280 and 3000
    // + 60 + 80 = 3140.
    QTest::newRow("entities without id count")
        << fromJson(R"json({"entities": [{"id": "a"}, {"x": 2000, "y": 3000}]})json") << "2280" << "3140";
    // Converting a double beyond the int range is undefined behaviour in C++, so the limit has to
    // be applied before the conversion.
    QTest::newRow("beyond the int range is clamped")
        << fromJson(R"json({"entities": [{"id": "a", "x": 1e12, "y": 1e300}]})json") << QString::number(INT_MAX)
        << QString::number(INT_MAX);
}

void DrawioWriterTest::pageSize()
{
    QFETCH(QJsonObject, diagram);
    QFETCH(QString, width);
    QFETCH(QString, height);
    const QString text = diagramJsonToDrawio(diagram);
    QCOMPARE(attributeOf(text, "mxGraphModel", "pageWidth"), width);
    QCOMPARE(attributeOf(text, "mxGraphModel", "pageHeight"), height);
}

void DrawioWriterTest::cellIds_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QString>("id");
    // Takes the name as const char* because newRow does, and keeps each case on one line.
    const auto row = [](const char* name, const QString& base, const QStringList& used, const QString& id) {
        QTest::newRow(name) << base << used << id;
    };
    row("leading digit", "9lives", {}, "n9lives");
    row("space and punctuation", "Order Item!", {}, "Order_Item_");
    row("leading minus", "-x", {}, "n-x");
    // The prefix for a leading digit is added before the clash check, so "0" becomes "n0" and
    // never meets the reserved root ids.
    row("root ids", "0", { "0", "1" }, "n0");
    row("empty", "", {}, "n");
    // Letters and digits outside ASCII are kept, while the euro sign is replaced by an underscore.
    // A digit from another script counts as a leading digit and gets the prefix too.
    row("letters beyond ASCII", QString::fromUtf8("Straße"), {}, QString::fromUtf8("Straße"));
    row("symbol beyond ASCII", QString::fromUtf8("a€b"), {}, "a_b");
    row("other decimal digit first", QString::fromUtf8("٣x"), {}, QString::fromUtf8("n٣x"));
    row("taken", "a", { "a" }, "a_2");
    row("taken twice", "a", { "a", "a_2" }, "a_3");
    row("case counts", "A", { "a" }, "A");
}

void DrawioWriterTest::cellIds()
{
    QFETCH(QString, base);
    QFETCH(QStringList, used);
    QFETCH(QString, id);
    QSet<QString> set(used.cbegin(), used.cend());
    QCOMPARE(uniqueCellId(base, set), id);
    // The function adds the id it returns to the set, and nothing else. Callers rely on this to
    // keep later ids distinct.
    QVERIFY(set.contains(id));
    QCOMPARE(set.size(), used.size() + 1);
}

void DrawioWriterTest::colors_data()
{
    QTest::addColumn<QJsonObject>("entity");
    QTest::addColumn<bool>("isView");
    QTest::addColumn<QStringList>("colors");
    QTest::newRow("table defaults") << QJsonObject() << false
                                    << QStringList({ "#dae8fc", "#ffffff", "#6c8ebf", "#000000" });
    QTest::newRow("view defaults") << QJsonObject() << true
                                   << QStringList({ "#d5e8d4", "#ffffff", "#82b366", "#000000" });
    // "#ff336699" loses its alpha and becomes "#336699". The light background has alpha 00, so the
    // dark one is used and gives "#202020". Neither the unknown colour name nor the number 12 is
    // usable, so that colour keeps its default, while "red" is written as "#ff0000".
    QTest::newRow("alpha dropped, transparent light gives way to dark, names")
        << fromJson(R"json({"hdrLight": "#ff336699", "bgLight": "#00ffffff", "bgDark": "#ff202020", "txtLight": "red",
                        "fgLight": "nonsense", "fgDark": 12})json")
        << false << QStringList({ "#336699", "#202020", "#6c8ebf", "#ff0000" });
    // Colours come out in lower case, whatever the case of the input.
    QTest::newRow("dark when light is absent")
        << fromJson(R"json({"hdrDark": "#ABCDEF", "fgLight": ""})json") << true
        << QStringList({ "#abcdef", "#ffffff", "#82b366", "#000000" });
}

void DrawioWriterTest::colors()
{
    QFETCH(QJsonObject, entity);
    QFETCH(bool, isView);
    QFETCH(QStringList, colors);
    const DrawioColors c = entityDrawioColors(entity, isView);
    QCOMPARE(QStringList({ c.fill, c.swimlaneFill, c.stroke, c.font }), colors);
    // The style must carry the four colours in this order, directly followed by the kind marker
    // that tells a view from a table.
    QVERIFY(drawioTableStyle(isView, c).contains("fillColor=" + c.fill + ";swimlaneFillColor=" + c.swimlaneFill
                                                 + ";strokeColor=" + c.stroke + ";fontColor=" + c.font + ";vortaKind="
                                                 + (isView ? "entity-view;" : "table;")));
}

void DrawioWriterTest::cardinalityArrows_data()
{
    QTest::addColumn<QJsonValue>("card");
    QTest::addColumn<QString>("arrow");
    QTest::newRow("one") << QJsonValue(0) << "ERmandOne";
    QTest::newRow("many") << QJsonValue(1) << "ERoneToMany";
    QTest::newRow("zero or one") << QJsonValue(2) << "ERzeroToOne";
    // A whole number stored as a double counts as an integer, whereas 1.5 below falls back to
    // many.
    QTest::newRow("zero or many") << QJsonValue(3.0) << "ERzeroToMany";
    QTest::newRow("seven") << QJsonValue(7) << "ERoneToMany";
    QTest::newRow("minus one") << QJsonValue(-1) << "ERoneToMany";
    QTest::newRow("fraction") << QJsonValue(1.5) << "ERoneToMany";
    QTest::newRow("text") << QJsonValue("2") << "ERoneToMany";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "ERoneToMany";
}

void DrawioWriterTest::cardinalityArrows()
{
    QFETCH(QJsonValue, card);
    QFETCH(QString, arrow);
    QJsonObject edge = fromJson(R"json({"id": "e", "from": "a", "to": "b", "endCard": 2})json");
    // The undefined value stands for a missing key, so nothing is inserted for it.
    if (!card.isUndefined())
        edge.insert("startCard", card);
    QJsonObject diagram = fromJson(R"json({"entities": [{"id": "a"}, {"id": "b"}]})json");
    diagram.insert("edges", QJsonArray({ edge }));
    const DrawioCell cell = cellById(cellsOf(diagramJsonToDrawio(diagram)), "e");
    QCOMPARE(cell.style, "edgeStyle=entityRelationEdgeStyle;html=1;rounded=0;startArrow=" + arrow
                             + ";endArrow=ERzeroToOne;startFill=0;endFill=0;jumpStyle=none;");
    // The function's own fallback differs from the writer's. Called directly with 99 it gives
    // ERmandOne, while an out-of-range value in the edge JSON, such as 7, ends as ERoneToMany.
    // Changing either default must not disturb the other.
    QCOMPARE(cardinalityToDrawioArrow(99), QString("ERmandOne"));
}

void DrawioWriterTest::nothingToWrite()
{
    QCOMPARE(diagramJsonToDrawio(QJsonObject()), QString());
    QCOMPARE(diagramJsonToDrawio(fromJson(R"json({"entities": []})json")), QString());
    // An object where the array belongs reads as an empty array, so it is treated like a diagram
    // without entities.
    QCOMPARE(diagramJsonToDrawio(fromJson(R"json({"entities": {"id": "a"}})json")), QString());
    // Entities without id still give the page with its two root cells.
    const QList<DrawioCell> cells = cellsOf(diagramJsonToDrawio(fromJson(R"json({"entities": [{"title": "T"}, 3]})json")));
    QCOMPARE(cells.size(), 2);
}

// Cell values are HTML inside an XML attribute, so text is escaped for both layers. The parser
// undoes the XML layer and QTextDocument the HTML layer, after which "array<int>" must not have
// vanished as a tag and a literal "&amp;" must still read as five characters.
void DrawioWriterTest::htmlValuesReadAsIntended()
{
    const QJsonObject diagram = fromJson(R"json({"entities": [
        {"id": "a", "title": "R&D <core> \"q\" &amp;", "attributes": [
            {"name": "tags", "type": "array<int>", "isUniqueKey": true}, {"name": "m", "type": "map<string,int>"},
            {"name": "x&y", "type": ""}]},
        {"id": "b", "title": "B"}],
        "edges": [{"id": "e", "from": "a", "to": "b", "label": "a < b & c > \"d\""}]})json");
    const QString text = diagramJsonToDrawio(diagram);
    const QHash<QString, QString> intended {
        { "a", "R&D <core> \"q\" &amp;" }, { "a_r0_c", "tags : array<int>" }, { "a_r0_k", "UK" },
        { "a_r1_c", "m : map<string,int>" }, { "a_r2_c", "x&y" }, { "e", "a < b & c > \"d\"" }, { "b", "B" },
    };
    int checked = 0;
    for (const DrawioCell& cell : cellsOf(text)) {
        // Cells without html=1 hold plain text, so reading them as HTML would prove nothing.
        if (!cell.style.contains("html=1"))
            continue;
        QTextDocument document;
        document.setHtml(cell.value);
        if (intended.contains(cell.id)) {
            QCOMPARE(document.toPlainText(), intended.value(cell.id));
            ++checked;
        }
    }
    // Without this count, a missing cell or one that lost html=1 would be skipped and the test
    // would still pass.
    QCOMPARE(checked, intended.size());
}

// Writes a diagram and imports it again. Titles, row names, types, key flags, positions and
// cardinalities must survive, including a fractional and a negative coordinate, an empty type and
// an edge from a table to itself. Entities and edges must also keep their order, since the lists
// are compared unsorted.
void DrawioWriterTest::roundTrip()
{
    const QJsonObject diagram = fromJson(R"json({"entities": [
        {"id": "rd", "title": "R&D", "x": 10.5, "y": -20, "bgLight": "#ff112233", "attributes": [
            {"name": "id", "type": "int", "isPrimaryKey": true},
            {"name": "tags", "type": "array<int>"},
            {"name": "m", "type": "map<string,int>", "isForeignKey": true, "isUniqueKey": true, "fkEdgeId": "e1"},
            {"name": "r&d", "type": "text"}]},
        {"id": "v", "title": "Audit view", "kind": "entity-view", "x": 400, "y": 300, "attributes": [
            {"name": "code", "type": "char(3)", "isUniqueKey": true, "inherited": true}]},
        {"id": "status", "title": "status", "x": 0, "y": 500, "attributes": [
            {"name": "status", "type": "varchar"}, {"name": "note", "type": ""}]}],
        "edges": [
            {"id": "e1", "from": "status", "to": "rd", "startCard": 0, "endCard": 1},
            {"id": "e2", "from": "rd", "to": "status", "startCard": 2, "endCard": 3},
            {"id": "e3", "from": "rd", "to": "v", "startCard": 3, "endCard": 0},
            {"id": "e4", "from": "status", "to": "status", "startCard": 1, "endCard": 2}]})json");
    QString error;
    const QJsonObject back = drawioBytesToDiagramJson(diagramJsonToDrawio(diagram).toUtf8(), &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    QCOMPARE(titles(back), QStringList({ "R&D", "Audit view", "status" }));
    const QJsonArray entities = back.value("entities").toArray();
    const QStringList rows { "id:int:P | tags:array<int>: | m:map<string,int>:FU | r&d:text:", "code:char(3):U",
                             "status:varchar: | note::" };
    const QList<QPointF> positions { { 10.5, -20 }, { 400, 300 }, { 0, 500 } };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject entity = entities.at(i).toObject();
        QCOMPARE(rowsOf(entity), rows.at(i));
        QCOMPARE(QPointF(entity.value("x").toDouble(), entity.value("y").toDouble()), positions.at(i));
        // Just the second entity is a view. For a table the kind is absent or empty, and both read
        // as an empty string here.
        QCOMPARE(entity.value("kind").toString(), QString(i == 1 ? "entity-view" : ""));
        // The colour is written into the cell style, but the importer does not turn it back into a
        // diagram property.
        QVERIFY(!entity.contains("bgLight"));
    }
    QCOMPARE(edgesOf(back), QStringList({ "status->R&D 0/1", "R&D->status 2/3", "R&D->Audit view 3/0",
                                          "status->status 1/2" }));
}

void DrawioWriterTest::exportFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.drawio");
    QString error = "untouched";
    // The preset text shows that a successful export leaves the error string alone.
    QVERIFY(exportDiagramJsonToDrawioFile(workedExample(), path, &error));
    QCOMPARE(error, QString("untouched"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), readSample("worked-example.drawio"));
    // The path already exists by now, so this also covers replacing a file, with no error string
    // supplied.
    QVERIFY(exportDiagramJsonToDrawioFile(workedExample(), path, nullptr));
}

void DrawioWriterTest::exportFailures()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!exportDiagramJsonToDrawioFile(workedExample(), QString(), &error));
    QCOMPARE(error, QString("No destination file was specified."));

    const QString nothing = dir.filePath("nothing.drawio");
    QVERIFY(!exportDiagramJsonToDrawioFile(QJsonObject(), nothing, &error));
    QCOMPARE(error, QString("Could not generate a draw.io ER diagram."));
    // Generation must fail before the destination is touched, so no empty file is left behind.
    QVERIFY(!QFile::exists(nothing));

    QVERIFY(!exportDiagramJsonToDrawioFile(workedExample(), dir.filePath("missing/dir/x.drawio"), &error));
    // The middle of the message comes from the system and may hold further details, so just its
    // start and the reason are checked.
    QVERIFY2(error.startsWith(QString("Could not write the draw.io file. Could not open the file for writing: ")) &&
                 error.contains(QString("No such file or directory")),
             qPrintable(error));

    // A write cut short (a full disk) is a failure and leaves the earlier file as it was.
    const QString path = dir.filePath("kept.drawio");
    QVERIFY(writeBytes(path, "earlier"));
    // Clearing the string makes sure that the message checked below comes from this call and not
    // from an earlier failure.
    error.clear();
    {
        // The output has to be larger than this limit for the write to fail. The inner block ends
        // the limit object's lifetime before the file is read back.
        const FileSizeLimit limit(1024);
        QVERIFY(!exportDiagramJsonToDrawioFile(workedExample(), path, &error));
    }
    QCOMPARE(error, QString("Could not write the draw.io file. Could not write the file: File too large"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old bytes can only survive if the new text is not written straight over the existing
    // file.
    QCOMPARE(file.readAll(), QByteArray("earlier"));
    QVERIFY(!exportDiagramJsonToDrawioFile(workedExample(), QString(), nullptr));
}

TESSVAR_TEST(DrawioWriterTest)
#include "DrawioWriterTest.moc"
