#include "TestRegistry.h"

#include "DrawioTestSupport.h"
#include "exchange/DrawioCellReader.h"
#include "exchange/DrawioImport.h"

#include <QElapsedTimer>
#include <QUuid>
#include <QtTest>

using namespace drawio_test;

namespace {

QJsonObject importXml(const QByteArray& xml)
{
    QList<DrawioCell> cells;
    parseDrawioXml(xml, cells);
    return drawioModelToDiagramJson(cells);
}

QByteArray model(const QByteArray& cells)
{
    return "<mxGraphModel><root><mxCell id=\"0\"/><mxCell id=\"1\" parent=\"0\"/>" + cells + "</root></mxGraphModel>";
}

QByteArray vertex(const QByteArray& id, const QByteArray& parent, const QByteArray& value, const QByteArray& style,
                  const QByteArray& geometry = QByteArray())
{
    return "<mxCell id=\"" + id + "\" parent=\"" + parent + "\" value=\"" + value + "\" style=\"" + style
        + "\" vertex=\"1\"><mxGeometry " + geometry + " as=\"geometry\"/></mxCell>";
}

QByteArray connector(const QByteArray& id, const QByteArray& source, const QByteArray& target)
{
    return "<mxCell id=\"" + id + "\" parent=\"1\" source=\"" + source + "\" target=\"" + target +
           "\" style=\"endArrow=ERmany;startArrow=ERmandOne;\" edge=\"1\"><mxGeometry "
           "as=\"geometry\"/></mxCell>";
}

// A table shape at `x` with one table row per text, ids `id` + the row's number.
QByteArray table(const QByteArray& id, const QByteArray& title, const QList<QByteArray>& rows, int x)
{
    QByteArray out = vertex(id, "1", title, "shape=table;", "x=\"" + QByteArray::number(x) + "\" y=\"0\"");
    for (int i = 0; i < rows.size(); ++i)
        out += vertex(id + QByteArray::number(i), id, rows.at(i), "shape=tableRow;",
                      "y=\"" + QByteArray::number(30 + 30 * i) + "\"");
    return out;
}

// "edge label: Table.row, ..." per edge, by the edges' labels.
QStringList rowsByEdgeLabel(const QJsonObject& diagram)
{
    QHash<QString, QStringList> rows;
    for (const QJsonValue& value : diagram.value("entities").toArray()) {
        const QJsonObject entity = value.toObject();
        for (const QJsonValue& row : entity.value("attributes").toArray()) {
            const QString edgeId = row.toObject().value("fkEdgeId").toString();
            if (!edgeId.isEmpty())
                rows[edgeId].append(entity.value("title").toString() + "." +
                                    row.toObject().value("name").toString());
        }
    }
    QStringList out;
    for (const QJsonValue& value : diagram.value("edges").toArray()) {
        const QJsonObject edge = value.toObject();
        out.append(edge.value("label").toString() + ": " +
                   rows.value(edge.value("id").toString()).join(", "));
    }
    out.sort();
    return out;
}

} // namespace

class DrawioImportTest : public QObject {
    Q_OBJECT
private slots:
    void samples_data();
    void samples();
    void documentShape();
    void connectorEdges();
    void edgeEndsOnRows();
    void tableRecognition_data();
    void tableRecognition();
    void labelRowsWithoutTitleTest();
    void positionsStayFinite();
    void longParentChains();
    void rowsSharingAnId_data();
    void rowsSharingAnId();
    void manyRowsSharingAnId();
    void rowsOfOneLabel_data();
    void rowsOfOneLabel();
    void compositeKeyBesideOtherConnectors_data();
    void compositeKeyBesideOtherConnectors();
};

void DrawioImportTest::samples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<QPointF>>("positions");
    QTest::newRow("table shapes with row, key and name cells")
        << "table-shapes.drawio" << QStringList({ "Customer", "Orders", "status" })
        << QStringList({ "id:int:P | name:text: | email:varchar(255):", "id:int:P | customer_id:int:PF",
                         "Status:varchar:" })
        << QList<QPointF>({ { 100, 200 }, { 420, 200 }, { 100, 500 } });
    QTest::newRow("swimlanes with stack layout and text lines")
        << "swimlane-stack.drawio" << QStringList({ "Product", "Entity" })
        << QStringList({ "id:int: | sku:& code text: | price:numeric(10,2):", "code:char(3):PU | created_at:timestamp:" })
        << QList<QPointF>({ { 40, 60 }, { 300, 60 } });
    QTest::newRow("top-level box with a multi-line label")
        << "box-label.drawio" << QStringList({ "Customer" }) << QStringList({ "id:int:P | name:text:" })
        << QList<QPointF>({ { 120, 80 } });
    QTest::newRow("object and UserObject wrappers")
        << "wrappers.drawio" << QStringList({ "Invoice (ledger) %id% %label% %missing%" })
        << QStringList({ "invoice_id:int:P | order_id:int:F | code::PU" }) << QList<QPointF>({ { 10, 20 } });
    QTest::newRow("connectors between tables")
        << "connectors.drawio" << QStringList({ "A", "B" }) << QStringList({ "id:int:P | b_id:int:F", "id:int:P" })
        << QList<QPointF>({ { 0, 0 }, { 300, 0 } });
}

void DrawioImportTest::samples()
{
    QFETCH(QString, file);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, rows);
    QFETCH(QList<QPointF>, positions);
    const QByteArray bytes = readSample(file);
    QVERIFY(!bytes.isEmpty());
    const QJsonObject diagram = importXml(bytes);
    QCOMPARE(drawio_test::titles(diagram), titles);
    const QJsonArray entities = diagram.value("entities").toArray();
    for (qsizetype i = 0; i < entities.size(); ++i) {
        const QJsonObject entity = entities.at(i).toObject();
        QCOMPARE(rowsOf(entity), rows.at(i));
        QCOMPARE(QPointF(entity.value("x").toDouble(), entity.value("y").toDouble()), positions.at(i));
        QVERIFY(!entity.contains("kind"));
    }
}

void DrawioImportTest::documentShape()
{
    const QJsonObject diagram = importXml(readSample("table-shapes.drawio"));
    QCOMPARE(diagram.value("version").toString(), QString("1.0"));
    QCOMPARE(diagram.value("type").toString(), QString("er-diagram"));
    QVERIFY(diagram.value("edges").isArray());
    QVERIFY(diagram.value("edges").toArray().isEmpty());
    QVERIFY(!diagram.contains("annotations"));
    QVERIFY(!diagram.contains("dialect"));
    QSet<QString> ids;
    for (const QJsonValue& value : diagram.value("entities").toArray()) {
        const QString id = value.toObject().value("id").toString();
        QCOMPARE(id.size(), 36);
        QVERIFY(!QUuid::fromString(id).isNull());
        ids.insert(id);
        QCOMPARE(QStringList(value.toObject().value("attributes").toArray().first().toObject().keys()),
                 QStringList({ "isForeignKey", "isPrimaryKey", "isUniqueKey", "name", "type" }));
    }
    QCOMPARE(ids.size(), 3);
}

void DrawioImportTest::connectorEdges()
{
    const QJsonObject diagram = importXml(readSample("connectors.drawio"));
    // Drawn direction kept; a connector within one table and one from a table to itself are
    // self-relationships; ends on a rhombus, a free text or nothing give no edge.
    QCOMPARE(edgesOf(diagram), QStringList({ "A->B 0/3 'places'", "B->A 0/0", "A->A 2/1", "B->B 0/3" }));
    QSet<QString> ids;
    for (const QJsonValue& value : diagram.value("edges").toArray())
        ids.insert(value.toObject().value("id").toString());
    QCOMPARE(ids.size(), 4);
}

// A connector that ends on a foreign-key row (the row or a cell in it) names that row's column: the export
// draws each line onto the child's row. A key of two columns is drawn onto its first; a row names one line.
void DrawioImportTest::edgeEndsOnRows()
{
    const QJsonObject diagram = importXml(readSample("row-ends.drawio"));
    QHash<QString, QString> titleById;
    QHash<QString, QStringList> rowsByEdge;
    for (const QJsonValue& value : diagram.value("entities").toArray()) {
        const QJsonObject entity = value.toObject();
        titleById.insert(entity.value("id").toString(), entity.value("title").toString());
        for (const QJsonValue& row : entity.value("attributes").toArray()) {
            const QString edgeId = row.toObject().value("fkEdgeId").toString();
            if (!edgeId.isEmpty())
                rowsByEdge[edgeId].append(entity.value("title").toString() + "." +
                                          row.toObject().value("name").toString());
        }
    }
    QStringList edges;
    QStringList cards;
    for (const QJsonValue& value : diagram.value("edges").toArray()) {
        const QJsonObject edge = value.toObject();
        edges.append(titleById.value(edge.value("from").toString()) + "->" +
                     titleById.value(edge.value("to").toString()) + " [" +
                     rowsByEdge.value(edge.value("id").toString()).join(", ") + "]");
        cards.append(edge.value("startCard").toVariant().toString() + "/" +
                     edge.value("endCard").toVariant().toString());
    }
    // The connector drawn from the child keeps its symbols at their tables when it is turned round.
    QCOMPARE(cards.at(2), cards.at(0));
    QCOMPARE(edges,
             QStringList({"P->C [C.p_id, C.p_code]",
                          // A primary key drawn to a table names no row, though it is a foreign key too.
                          "Q->C []",
                          // Drawn from the child's row to the parent's: turned round, so that the
                          // row is on the edge's "to" entity.
                          "R->C [C.owner_id]", "R->C [C.reviewer_id]",
                          // The row names the line before.
                          "R->C []",
                          // No foreign key at either end.
                          "C->R []"}));
}

void DrawioImportTest::tableRecognition_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("isView");
    const auto row = [](const char* name, const QByteArray& cells, const QStringList& titles, bool isView) {
        QTest::newRow(name) << cells << titles << isView;
    };
    row("empty page", "", {}, false);
    row("free text and rhombus only",
        vertex("t", "1", "note", "text;html=1;") + vertex("r", "1", "rel", "shape=rhombus;"), {}, false);
    row("empty table label", vertex("t", "1", "", "shape=table;"), { "Entity" }, false);
    row("entity view from the custom key", vertex("v", "1", "V", "rounded=1;vortaKind=entity-view;"), { "V" }, true);
    row("custom key table", vertex("t", "1", "T", "vortaKind=table;"), { "T" }, false);
    row("custom key beginning with entity", vertex("t", "1", "T", "vortaKind=entityish;"), { "T" }, false);
    row("custom key in capitals is no table",
        vertex("t", "1", "T", "vortaKind=Table;") + vertex("u", "1", "U", "shape=table;"), { "U" }, false);
    row("a container of rows is a table",
        vertex("box", "1", "Box", "rounded=0;") + vertex("r", "box", "id int", "shape=tableRow;")
            + vertex("other", "1", "Other", "rounded=0;"),
        { "Box" }, false);
    row("boxes only when no table at all",
        vertex("a", "1", "A", "rounded=0;") + vertex("b", "1", "B", "") + vertex("c", "a", "C", ""), { "A", "B" }, false);
    row("a table row is never a table", vertex("r", "1", "R", "shape=tableRow;"), {}, false);
    row("edge-flagged vertex is no table",
        "<mxCell id=\"x\" value=\"X\" style=\"shape=table\" vertex=\"1\" edge=\"1\" parent=\"1\"/>", {}, false);
}

void DrawioImportTest::tableRecognition()
{
    QFETCH(QByteArray, cells);
    QFETCH(QStringList, titles);
    QFETCH(bool, isView);
    const QJsonObject diagram = importXml(model(cells));
    if (titles.isEmpty()) {
        QVERIFY(diagram.isEmpty());
        return;
    }
    QCOMPARE(drawio_test::titles(diagram), titles);
    const QJsonObject first = diagram.value("entities").toArray().first().toObject();
    QCOMPARE(first.value("kind").toString() == QLatin1String("entity-view"), isView);
}

void DrawioImportTest::labelRowsWithoutTitleTest()
{
    // Rows from the table's own label: the first line is the title, a row may repeat it.
    const QJsonObject diagram = importXml(
        model(vertex("t", "1", "status&lt;br&gt;Status int&lt;br&gt;&lt;br&gt;PK&lt;br&gt;tags array&amp;lt;int&amp;gt;",
                     "shape=table;")));
    QCOMPARE(rowsOf(entityTitled(diagram, "status")), QString("Status:int: | tags:array<int>:"));
}

void DrawioImportTest::positionsStayFinite()
{
    const QJsonObject diagram = importXml(model(vertex("g", "1", "", "group;", "x=\"1e308\" y=\"-1e308\"")
                                                + vertex("t", "g", "T", "shape=table;", "x=\"1e308\" y=\"-1e308\"")));
    const QJsonObject entity = entityTitled(diagram, "T");
    QCOMPARE(entity.value("x").toDouble(), 0.0);
    QCOMPARE(entity.value("y").toDouble(), 0.0);
}

void DrawioImportTest::longParentChains()
{
    // A parent chain 100,000 cells long of plain boxes, and one 10,000 long of tables: the import ends in
    // time linear in the length and keeps what lies within the nesting bound.
    const QList<QPair<QByteArray, int>> chains { { "rounded=0;", 100000 }, { "shape=table;", 10000 } };
    for (const auto& [style, length] : chains) {
        QList<DrawioCell> cells;
        cells.reserve(length);
        for (int i = 0; i < length; ++i) {
            DrawioCell cell;
            cell.id = QString::number(i + 2);
            cell.parent = QString::number(i + 1);
            cell.value = QStringLiteral("c") + QString::number(i);
            cell.style = QString::fromLatin1(style);
            cell.vertex = true;
            cell.geometry = QRectF(0, 10, 10, 10);
            cells.append(cell);
        }
        DrawioCell edge;
        edge.id = QStringLiteral("e");
        edge.edge = true;
        edge.source = QString::number(length + 1);
        edge.target = QStringLiteral("2");
        cells.append(edge);
        QElapsedTimer timer;
        timer.start();
        const QJsonObject diagram = drawioModelToDiagramJson(cells);
        qInfo() << style << "chain converted in" << timer.elapsed() << "ms";
        const QJsonArray entities = diagram.value("entities").toArray();
        QVERIFY(!entities.isEmpty());
        QCOMPARE(entities.first().toObject().value("title").toString(), QString("c0"));
    }
}

namespace {

// A table row at `y` whose one child cell holds `text`.
QByteArray rowWithCell(const QByteArray& id, int y, const QByteArray& text)
{
    return vertex(id, "t", "", "shape=tableRow;",
                  "y=\"" + QByteArray::number(y) + "\" width=\"160\" height=\"30\"") +
           vertex(id + "-cell", id, text, "shape=partialRectangle;", "width=\"160\" height=\"30\"");
}

QByteArray table(const QByteArray& rows)
{
    return model(vertex("t", "1", "T", "shape=table;", "width=\"160\" height=\"200\"") + rows);
}

} // namespace

void DrawioImportTest::rowsSharingAnId_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("rows");
    // Each row keeps the cells listed after it, up to the next row of its id.
    QTest::newRow("three rows of one id")
        << table(rowWithCell("r", 30, "col0") + rowWithCell("r", 60, "col1") + rowWithCell("r", 90, "col2"))
        << "col0:: | col1:: | col2::";
    QTest::newRow("distinct ids beside shared ones")
        << table(rowWithCell("r", 30, "a") + rowWithCell("s", 60, "b") + rowWithCell("r", 90, "c"))
        << "a:: | b:: | c::";
    // A cell listed before any row of its parent's id belongs to the first of them.
    QTest::newRow("a cell before its row")
        << table(vertex("r-early", "r", "early", "shape=partialRectangle;", "x=\"80\"") +
                 rowWithCell("r", 30, "first") + rowWithCell("r", 60, "second"))
        << "first:early: | second::";
    // Cells inside one row that share an id are two cells with two texts.
    QTest::newRow("two cells of one id in a row")
        << table(vertex("r", "t", "", "shape=tableRow;", "y=\"30\"") +
                 vertex("k", "r", "PK", "shape=partialRectangle;", "width=\"40\"") +
                 vertex("k", "r", "id", "shape=partialRectangle;", "x=\"40\""))
        << "id::P";
}

void DrawioImportTest::rowsSharingAnId()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, rows);
    QCOMPARE(rowsOf(entityTitled(importXml(xml), "T")), rows);
}

void DrawioImportTest::manyRowsSharingAnId()
{
    // 20,000 rows of one id, each with its own cell, against a generous budget: ten times the same
    // table with distinct ids (and a floor for a busy machine). Every row once took every cell's text.
    constexpr int Rows = 20000;
    const auto rowsOfIds = [](bool shared) {
        QList<DrawioCell> cells;
        DrawioCell table;
        table.id = QStringLiteral("t");
        table.parent = QStringLiteral("1");
        table.value = QStringLiteral("T");
        table.style = QStringLiteral("shape=table;");
        table.vertex = true;
        cells.append(table);
        for (int i = 0; i < Rows; ++i) {
            DrawioCell row;
            row.id = shared ? QStringLiteral("r") : QStringLiteral("r%1").arg(i);
            row.parent = QStringLiteral("t");
            row.style = QStringLiteral("shape=tableRow;");
            row.vertex = true;
            row.geometry = QRectF(0, 30 * i, 160, 30);
            DrawioCell cell;
            cell.id = row.id + QStringLiteral("-cell");
            cell.parent = row.id;
            cell.value = QStringLiteral("c%1").arg(i);
            cell.style = QStringLiteral("shape=partialRectangle;");
            cell.vertex = true;
            cells.append(row);
            cells.append(cell);
        }
        return cells;
    };
    const QList<DrawioCell> distinct = rowsOfIds(false);
    const QList<DrawioCell> shared = rowsOfIds(true);
    QElapsedTimer timer;
    timer.start();
    const QJsonObject linear = drawioModelToDiagramJson(distinct);
    const qint64 budget = 10 * timer.elapsed() + 2000;
    timer.restart();
    const QJsonObject diagram = drawioModelToDiagramJson(shared);
    const qint64 took = timer.elapsed();
    QVERIFY2(took <= budget, qPrintable(QStringLiteral("%1 ms, budget %2 ms").arg(took).arg(budget)));
    const QJsonArray attributes = entityTitled(diagram, "T").value("attributes").toArray();
    QCOMPARE(attributes.size(), Rows);
    for (int i = 0; i < Rows; i += 997)
        QCOMPARE(attributes.at(i).toObject().value("name").toString(), QStringLiteral("c%1").arg(i));
    QCOMPARE(rowsOf(entityTitled(diagram, "T")), rowsOf(entityTitled(linear, "T")));
}

TESSVAR_TEST(DrawioImportTest)
#include "DrawioImportTest.moc"

void DrawioImportTest::rowsOfOneLabel_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("rows");
    // A box whose label is a title and an HTML table, one row per <tr>, as draw.io's database shapes
    // draw a table.
    const QByteArray htmlTable =
        "&lt;div style=&quot;padding:2px;&quot;&gt;&lt;b&gt;Account&lt;/b&gt;&lt;/div&gt;"
        "&lt;table style=&quot;width:100%&quot;&gt;"
        "&lt;tr&gt;&lt;td&gt;PK&lt;/td&gt;&lt;td&gt;account_id&lt;/td&gt;&lt;td&gt;int&lt;/td&gt;&lt;/tr&gt;"
        "&lt;tr&gt;&lt;td&gt;FK1&lt;/td&gt;&lt;td&gt;owner_id&lt;/td&gt;&lt;td&gt;int&lt;/td&gt;&lt;/tr&gt;"
        "&lt;tr&gt;&lt;td&gt;&lt;/td&gt;&lt;td&gt;opened&lt;/td&gt;&lt;td&gt;date&lt;/td&gt;&lt;/tr&gt;"
        "&lt;/table&gt;";
    QTest::newRow("HTML table in a box")
        << vertex("t", "1", htmlTable, "verticalAlign=top;align=left;html=1;") << "Account"
        << "account_id:int:P | owner_id:int:F | opened:date:";
    QTest::newRow("HTML table with header cells")
        << vertex("t", "1",
                  "Tag&lt;table&gt;&lt;tr&gt;&lt;th&gt;PK&lt;/th&gt;&lt;th&gt;tag_id&lt;/th&gt;&lt;/tr&gt;"
                  "&lt;tr&gt;&lt;td&gt;UK&lt;/td&gt;&lt;td&gt;label&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;",
                  "html=1;")
        << "Tag"
        << "tag_id::P | label::U";
    // A container whose rows are the lines of one text cell, as draw.io's entity shapes draw them.
    QTest::newRow("lines of one text cell")
        << vertex("t", "1", "Entity", "swimlane;childLayout=stackLayout;fontStyle=0;",
                  "x=\"10\" y=\"10\" width=\"160\" height=\"120\"") +
               vertex("b", "t",
                      "+A1&lt;br&gt;+A2&lt;div&gt;+A3&lt;/div&gt;&lt;div&gt;+A4&lt;/div&gt;&lt;p&gt;+A5&lt;/"
                      "p&gt;+A6&#xa;+A7",
                      "text;html=1;fontStyle=4;", "y=\"26\" width=\"160\" height=\"94\"")
        << "Entity"
        << "+A1:: | +A2:: | +A3:: | +A4:: | +A5:: | +A6:: | +A7::";
    QTest::newRow("lines of a text cell between other texts")
        << vertex("t", "1", "T", "swimlane;childLayout=stackLayout;") +
               vertex("a", "t", "id int PK", "text;", "y=\"26\" height=\"20\"") +
               vertex("b", "t", "name text&lt;br&gt;born date", "text;html=1;", "y=\"50\" height=\"40\"") +
               vertex("c", "t", "email text", "text;", "y=\"96\" height=\"20\"")
        << "T"
        << "id:int:P | name:text: | born:date: | email:text:";
}

void DrawioImportTest::rowsOfOneLabel()
{
    QFETCH(QByteArray, cells);
    QFETCH(QString, title);
    QFETCH(QString, rows);
    const QJsonObject diagram = importXml(model(cells));
    QCOMPARE(drawio_test::titles(diagram), QStringList{title});
    QCOMPARE(rowsOf(entityTitled(diagram, title)), rows);
}

void DrawioImportTest::compositeKeyBesideOtherConnectors_data()
{
    // P's key (a, b) and O's key (id) in the child C (id, p_a, q_id, p_b): the composite key takes the row
    // that names its other column, never the row another connector ends on, whichever comes first.
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QStringList>("links");
    const QByteArray tables = table("p", "P", {"a int PK", "b int PK"}, 0) +
                              table("o", "O", {"id int PK"}, 200) +
                              table("c", "C", {"id int PK", "p_a int FK", "q_id int FK", "p_b int FK"}, 400);
    const QByteArray toP = connector("e1", "p0", "c1").replace("edge=", "value=\"p\" edge=");
    const QByteArray toO = connector("e2", "o0", "c2").replace("edge=", "value=\"q\" edge=");
    const QStringList links{"p: C.p_a, C.p_b", "q: C.q_id"};
    QTest::newRow("composite key first") << tables + toP + toO << links;
    QTest::newRow("composite key second") << tables + toO + toP << links;
    // Without names to go by, the free foreign-key rows below the end row in order.
    const QByteArray unnamed = table("p", "P", {"a int PK", "b int PK"}, 0) +
                               table("o", "O", {"id int PK"}, 200) +
                               table("c", "C", {"id int PK", "x int FK", "q_id int FK", "y int FK"}, 400);
    const QByteArray toX = connector("e1", "p0", "c1").replace("edge=", "value=\"p\" edge=");
    QTest::newRow("by order, skipping the other connector's row")
        << unnamed + toX + toO << QStringList{"p: C.x, C.y", "q: C.q_id"};
    // Drawn onto the key's second column: the first is found by its name above it.
    const QByteArray toPb = connector("e1", "p1", "c3").replace("edge=", "value=\"p\" edge=");
    QTest::newRow("drawn onto the second column") << tables + toO + toPb << links;
}

void DrawioImportTest::compositeKeyBesideOtherConnectors()
{
    QFETCH(QByteArray, cells);
    QFETCH(QStringList, links);
    QCOMPARE(rowsByEdgeLabel(importXml(model(cells))), links);
}
