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
