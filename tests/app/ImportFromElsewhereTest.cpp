/*
 * Runs small hand-built Mermaid and draw.io texts through a real window. Each data row is written
 * to a temporary file, imported, compared as sorted text summaries with the expected tables and
 * relationships, then exported to both formats and read again. One group of helpers builds the
 * draw.io XML out of cells, another flattens diagram JSON or parser output into string lists that
 * compare directly. The scene JSON taken after the import is what the parser's reading is measured
 * against. The import must run first, then the Mermaid export, then the draw.io export, because
 * the prepared file answers are listed in that order.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "ImportCommandsSupport.h"

#include "exchange/DrawioFileImport.h"
#include "exchange/MermaidWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mainb_test;
using namespace import_test;

// Files in the shapes that other people's Mermaid and draw.io files take, read through the window's
// import commands, then written back by its export commands: the Mermaid text is read by the real
// Mermaid parser (when Node.js and the pinned package are there) and the draw.io file by our import.
namespace {

// Every cardinality word and connector word, and "1" before and after the line.
const char* const kCardinalityWords = "erDiagram\n"
                                      "    CUSTOMER 1--1 PROFILE : has\n"
                                      "    CUSTOMER 1--o{ ORDERS : places\n"
                                      "    ORDERS only one to one or more LINE_ITEM : contains\n"
                                      "    PRODUCT 1 optionally to zero or many LINE_ITEM : \"is sold in\"\n"
                                      "    LINE_ITEM many(1) to 1 SHIPMENT : ships\n"
                                      "    T5 many optionally to one T6 : test\n"
                                      "    T7 one or many..zero or one T8 : x\n"
                                      "    T9 1+ to many(0) T10 : y\n"
                                      "    T11 0+ to only one T12 : z\n"
                                      "    T13 one or zero to zero or more T14 : w\n"
                                      "    CUSTOMER {\n"
                                      "        int id PK\n"
                                      "        string name\n"
                                      "    }\n"
                                      "    ORDERS {\n"
                                      "        int id PK\n"
                                      "        int customer_id FK\n"
                                      "    }\n";

const char* const kSkippedLines = "erDiagram\n"
                                  "    A ||--o{ B : x\n"
                                  "    A ?? B\n"
                                  "    this is prose\n"
                                  "    B {\n"
                                  "        int id PK\n"
                                  "    }\n";

// Cell 0 is the root and cell 1 the layer that holds the drawing, so top-level shapes and
// connectors name "1" as their parent. `cells` has to be a run of complete mxCell elements, since
// it is pasted in unchanged.
QByteArray drawioPage(const QByteArray& cells)
{
    return "<mxfile host=\"test\"><diagram id=\"p\" name=\"Page-1\"><mxGraphModel><root><mxCell id=\"0\"/>"
           "<mxCell id=\"1\" parent=\"0\"/>" +
           cells + "</root></mxGraphModel></diagram></mxfile>";
}

// Arguments go into the XML attributes unescaped, so `value` must already be escaped: HTML labels
// arrive with `&lt;` and `&quot;`, and a raw quote would end the attribute early. `geometry` is
// itself attribute text, such as `x="0" y="0"`, and may leave out what a case does not need.
QByteArray vertex(const QByteArray& id, const QByteArray& parent, const QByteArray& value,
                  const QByteArray& style, const QByteArray& geometry)
{
    return "<mxCell id=\"" + id + "\" parent=\"" + parent + "\" value=\"" + value + "\" style=\"" + style +
           "\" vertex=\"1\"><mxGeometry " + geometry + " as=\"geometry\"/></mxCell>";
}

// `source` and `target` may be ids of whole boxes or of single table rows; the cases use both. The
// source end carries ERmandOne and the target end ERmany, which the expected lists show as 0/3, so
// the parent table always goes in as the source.
QByteArray connector(const QByteArray& id, const QByteArray& source, const QByteArray& target)
{
    return "<mxCell id=\"" + id + "\" parent=\"1\" source=\"" + source + "\" target=\"" + target +
           "\" style=\"endArrow=ERmany;startArrow=ERmandOne;\" edge=\"1\"><mxGeometry relative=\"1\" "
           "as=\"geometry\"/></mxCell>";
}

// A box whose label is a title and an HTML table, as the database shapes draw one.
QByteArray htmlTableBox(const QByteArray& id, const QByteArray& title, const QList<QByteArray>& rows, int x)
{
    // The label is HTML inside an XML attribute, hence the escaped markup. The title sits in its
    // own div before the table, so the import has to tell it apart from the rows.
    QByteArray html =
        "&lt;div&gt;&lt;b&gt;" + title + "&lt;/b&gt;&lt;/div&gt;&lt;table style=&quot;width:100%&quot;&gt;";
    for (const QByteArray& row : rows) {
        html += "&lt;tr&gt;";
        // Cells are separated by `|`, and split() keeps empty parts: "|opened|date" gives "",
        // "opened" and "date". The empty first cell holds the key column's place, so the name
        // stays in the second column in every row.
        for (const QByteArray& cell : row.split('|'))
            html += "&lt;td&gt;" + cell + "&lt;/td&gt;";
        html += "&lt;/tr&gt;";
    }
    html += "&lt;/table&gt;";
    return vertex(id, "1", html, "verticalAlign=top;align=left;overflow=fill;html=1;",
                  "x=\"" + QByteArray::number(x) + "\" y=\"0\" width=\"180\" height=\"100\"");
}

QByteArray htmlTables()
{
    // The connector joins the two boxes, not their rows, so the file itself does not say which
    // Account row is the foreign key of the relationship. "FK1" is a numbered key mark that must
    // still count as a plain foreign key.
    return drawioPage(
        htmlTableBox("a", "Account", {"PK|account_id|int", "FK1|owner_id|int", "|opened|date"}, 0) +
        htmlTableBox("o", "Owner", {"PK|owner_id|int", "|name|varchar(40)"}, 300) + connector("e", "o", "a"));
}

// A table whose rows are the lines of one text cell, as the entity shapes draw one.
QByteArray oneCellTable()
{
    // Lines are parted in two ways: every third one is wrapped in a div, the others after the
    // first follow a br. The text starts as +A1, br, +A2, div +A3, then br, +A4. A br right after
    // a closing div must not produce an empty row, since exactly nine rows are expected.
    QByteArray lines;
    for (int i = 1; i <= 9; ++i)
        lines += (i == 1       ? ""
                  : i % 3 == 0 ? "&lt;div&gt;"
                               : "&lt;br&gt;") +
                 QByteArray("+A") + QByteArray::number(i) + (i % 3 == 0 ? "&lt;/div&gt;" : "");
    return drawioPage(vertex("t", "1", "Entity", "swimlane;childLayout=stackLayout;fontStyle=0;",
                             "x=\"20\" y=\"20\" width=\"160\" height=\"200\"") +
                      vertex("b", "t", lines, "text;html=1;align=left;verticalAlign=top;",
                             "y=\"26\" width=\"160\" height=\"174\""));
}

// Each row becomes a child cell whose id is the table's id plus its index from 0, so row 1 of
// table "c" is "c1". Connectors depend on these ids, which means that reordering `rows` changes
// what they point at. Rows are 30 high and start at y 30 below the title, so row 2 lies at 90.
QByteArray tableShape(const QByteArray& id, const QByteArray& title, const QList<QByteArray>& rows, int x)
{
    QByteArray out = vertex(id, "1", title, "shape=table;", "x=\"" + QByteArray::number(x) + "\" y=\"0\"");
    for (int i = 0; i < rows.size(); ++i)
        out += vertex(id + QByteArray::number(i), id, rows.at(i), "shape=tableRow;",
                      "y=\"" + QByteArray::number(30 + 30 * i) + "\" width=\"180\" height=\"30\"");
    return out;
}

// Parent P with the key (a, b) and O with the key (id), child C (id, p_a, q_id, p_b); P.a to C.p_a and
// O.id to C.q_id, in either order.
QByteArray compositeKey(bool compositeFirst)
{
    // P has a two-part key, but only its first part gets a connector; p_b must be found by the
    // import. q_id stands between p_a and p_b, so simply taking the next foreign-key row after p_a
    // would pick the wrong one.
    const QByteArray tables =
        tableShape("p", "P", {"a int PK", "b int PK"}, 0) + tableShape("o", "O", {"id int PK"}, 250) +
        tableShape("c", "C", {"id int PK", "p_a int FK", "q_id int FK", "p_b int FK"}, 500);
    // By the row ids, p0 is P.a, c1 is C.p_a, o0 is O.id and c2 is C.q_id. No connector touches p1
    // or c3.
    const QByteArray toP = connector("e1", "p0", "c1");
    const QByteArray toO = connector("e2", "o0", "c2");
    return drawioPage(tables + (compositeFirst ? toP + toO : toO + toP));
}

// "Title: name:type:flags, ..." per entity, sorted; flags from P, F and U.
QStringList tablesOf(const QJsonObject& diagram)
{
    // Rows keep their order within a table, so a reordered column is a difference, while the
    // tables are sorted, so their order in the JSON is not. A table without rows still gives "T5:
    // ", with the trailing space that the expected lists contain.
    QStringList out;
    for (const QJsonValue& value : diagram.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        QStringList rows;
        for (const QJsonValue& r : entity.value(QLatin1String("attributes")).toArray()) {
            const QJsonObject row = r.toObject();
            QString flags;
            if (row.value(QLatin1String("isPrimaryKey")).toBool())
                flags += QLatin1Char('P');
            if (row.value(QLatin1String("isForeignKey")).toBool())
                flags += QLatin1Char('F');
            if (row.value(QLatin1String("isUniqueKey")).toBool())
                flags += QLatin1Char('U');
            rows << row.value(QLatin1String("name")).toString() + QLatin1Char(':') +
                        row.value(QLatin1String("type")).toString() + QLatin1Char(':') + flags;
        }
        out << entity.value(QLatin1String("title")).toString() + QStringLiteral(": ") +
                   rows.join(QStringLiteral(", "));
    }
    out.sort();
    return out;
}

// "From->To start/end [Child.row, ...]" per edge, sorted.
QStringList relationshipsOf(const QJsonObject& diagram)
{
    // Edges hold only entity ids, and the link to a foreign key is stored on the row as
    // `fkEdgeId`. The first loop therefore collects titles by entity id and rows by edge id, so
    // that the second can print both. Several rows may name one edge, as with a composite key:
    // "P->C 0/3 [C.p_a, C.p_b]".
    QHash<QString, QString> titles;
    QHash<QString, QStringList> rows;
    for (const QJsonValue& value : diagram.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        const QString title = entity.value(QLatin1String("title")).toString();
        titles.insert(entity.value(QLatin1String("id")).toString(), title);
        for (const QJsonValue& r : entity.value(QLatin1String("attributes")).toArray()) {
            const QString edge = r.toObject().value(QLatin1String("fkEdgeId")).toString();
            if (!edge.isEmpty())
                rows[edge] << title + QLatin1Char('.') + r.toObject().value(QLatin1String("name")).toString();
        }
    }
    QStringList out;
    for (const QJsonValue& value : diagram.value(QLatin1String("edges")).toArray()) {
        const QJsonObject edge = value.toObject();
        // The default of -1 keeps a missing cardinality visible, because 0 is a real value here,
        // namely One. An edge without foreign-key rows ends in "[]".
        out << QStringLiteral("%1->%2 %3/%4 [%5]")
                   .arg(titles.value(edge.value(QLatin1String("from")).toString()),
                        titles.value(edge.value(QLatin1String("to")).toString()))
                   .arg(edge.value(QLatin1String("startCard")).toInt(-1))
                   .arg(edge.value(QLatin1String("endCard")).toInt(-1))
                   .arg(rows.value(edge.value(QLatin1String("id")).toString()).join(QStringLiteral(", ")));
    }
    out.sort();
    return out;
}

// Built from the source directory that the build passes in, so the result does not depend on the
// directory the test is started from.
QString conformanceDir()
{
    return QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR)).absoluteFilePath(QStringLiteral("conformance"));
}

// The real Mermaid parser's structure of `text`; an empty object when it cannot run here.
QJsonObject mermaidStructure(const QString& text)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // Node.js alone is not enough: the script needs the installed mermaid package. Either one
    // missing gives an empty object, which the caller turns into a skip instead of a failure.
    if (node.isEmpty() ||
        !QFileInfo::exists(conformanceDir() + QStringLiteral("/node_modules/mermaid/package.json")))
        return QJsonObject();
    QProcess run;
    run.setWorkingDirectory(conformanceDir());
    run.start(node, {QStringLiteral("mermaid-structure.mjs")});
    if (!run.waitForStarted(30000))
        return QJsonObject();
    // The script takes a JSON array of texts and answers with an array of results, so a single
    // text is wrapped on the way in and the first result unwrapped on the way out.
    run.write(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    // Closing the channel gives the script its end of input; a reader that waits for it would
    // otherwise hang until the timeout.
    run.closeWriteChannel();
    // Once the process has started, a timeout or a non-zero exit is a real failure. The object is
    // filled with ok = false and the error output, so that the caller does not mistake it for an
    // absent parser and skip.
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return QJsonObject{{"ok", false}, {"error", QString::fromUtf8(run.readAllStandardError())}};
    return QJsonDocument::fromJson(run.readAllStandardOutput()).array().first().toObject();
}

// The array order must follow the numbers used for startCard and endCard: 0 One, 1 Many, 2
// ZeroOrOne, 3 ZeroOrMany. Anything outside 0 to 3 becomes "Many" instead of reading past the
// array.
QString cardinalityName(int card)
{
    static const char* const names[] = {"One", "Many", "ZeroOrOne", "ZeroOrMany"};
    return QLatin1String(card >= 0 && card < 4 ? names[card] : "Many");
}

// What the parser holds, in the forms of tablesOf and relationshipsOf (names as the writer shapes them,
// no foreign-key rows per edge); the diagram's own, shaped alike.
QStringList parsedSummary(const QJsonObject& parsed)
{
    // Tables and relationships share one list and are sorted together, so a single comparison
    // covers both. diagramSummary must build its strings in the same way, down to the separators.
    QStringList out;
    QHash<QString, QString> titles;
    for (const QJsonValue& value : parsed.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        const QString alias = entity.value(QLatin1String("alias")).toString();
        // Relationships refer to an entity by its name, while the diagram knows it by its title.
        // The map leads from name to alias, or to the name itself where there is no alias, so both
        // summaries show the same title.
        const QString title = alias.isEmpty() ? entity.value(QLatin1String("name")).toString() : alias;
        titles.insert(entity.value(QLatin1String("name")).toString(), title);
        QStringList rows;
        for (const QJsonValue& r : entity.value(QLatin1String("attributes")).toArray()) {
            const QJsonObject row = r.toObject();
            QStringList keys;
            for (const QJsonValue& k : row.value(QLatin1String("keys")).toArray())
                keys << k.toString().toUpper();
            rows << row.value(QLatin1String("name")).toString() + QLatin1Char(':') +
                        row.value(QLatin1String("type")).toString() + QLatin1Char(':') +
                        keys.join(QLatin1Char(','));
        }
        out << title + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
    }
    for (const QJsonValue& value : parsed.value(QLatin1String("relationships")).toArray()) {
        const QJsonObject r = value.toObject();
        out << titles.value(r.value(QLatin1String("entityA")).toString()) + QStringLiteral("->") +
                   titles.value(r.value(QLatin1String("entityB")).toString()) + QLatin1Char(' ') +
                   r.value(QLatin1String("cardAtA")).toString() + QLatin1Char('/') +
                   r.value(QLatin1String("cardAtB")).toString();
    }
    out.sort();
    return out;
}

// Names and types pass through the writer's own functions, because the parser only sees the text
// after the writer has shaped it; a type such as varchar(40) is thus compared in its written form.
// Titles are taken as they are. Keys are added in the order PK, FK, UK and joined by commas, so
// the parser's list has to come in that order too.
QStringList diagramSummary(const QJsonObject& diagram)
{
    QStringList out;
    QHash<QString, QString> titles;
    for (const QJsonValue& value : diagram.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        const QString title = entity.value(QLatin1String("title")).toString();
        titles.insert(entity.value(QLatin1String("id")).toString(), title);
        QStringList rows;
        for (const QJsonValue& r : entity.value(QLatin1String("attributes")).toArray()) {
            const QJsonObject row = r.toObject();
            QStringList keys;
            if (row.value(QLatin1String("isPrimaryKey")).toBool())
                keys << QStringLiteral("PK");
            if (row.value(QLatin1String("isForeignKey")).toBool())
                keys << QStringLiteral("FK");
            if (row.value(QLatin1String("isUniqueKey")).toBool())
                keys << QStringLiteral("UK");
            rows << mermaidAttributeName(row.value(QLatin1String("name")).toString()) + QLatin1Char(':') +
                        mermaidTypeName(row.value(QLatin1String("type")).toString()) + QLatin1Char(':') +
                        keys.join(QLatin1Char(','));
        }
        out << title + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
    }
    for (const QJsonValue& value : diagram.value(QLatin1String("edges")).toArray()) {
        const QJsonObject edge = value.toObject();
        // A missing cardinality counts as 1, Many, in contrast to relationshipsOf, where it shows
        // as -1. That agrees with the fallback in cardinalityName.
        out << titles.value(edge.value(QLatin1String("from")).toString()) + QStringLiteral("->") +
                   titles.value(edge.value(QLatin1String("to")).toString()) + QLatin1Char(' ') +
                   cardinalityName(edge.value(QLatin1String("startCard")).toInt(1)) + QLatin1Char('/') +
                   cardinalityName(edge.value(QLatin1String("endCard")).toInt(1));
    }
    out.sort();
    return out;
}

} // namespace

// One data-driven test: importAndExport runs once for each row that importAndExport_data adds,
// each time with a new window and a new temporary directory, so no row sees the diagram of
// another.
class ImportFromElsewhereTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    // Values in a row must follow the order and types of the columns. Bytes are wrapped in
    // QByteArray because a bare string literal would be stored as a QString. An empty `notice`
    // means that no message box may appear, and an empty `drawioBack` that the draw.io file must
    // give the same relationships as the import. Expected lists are written in sorted order, since
    // only the actual ones get sorted: T10 comes before T5.
    void importAndExport_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("relationships");
        QTest::addColumn<QString>("notice");
        // The draw.io export draws each edge onto its foreign-key row: read back, the row names the edge.
        QTest::addColumn<QStringList>("drawioBack");

        // Edges come out with the "one" side first, so some statements are turned round:
        // `LINE_ITEM many(1) to 1 SHIPMENT` becomes SHIPMENT->LINE_ITEM 0/1, and T7, one or many,
        // with T8, zero or one, becomes T8->T7 2/1. Where both ends are many, as in T9->T10 1/3,
        // the written order stays. customer_id is the only foreign-key row, and it is tied to the
        // CUSTOMER edge.
        QTest::newRow("cardinality words") << "mermaid"
                                           << "words.mmd" << QByteArray(kCardinalityWords)
                                           << QStringList{"CUSTOMER: id:int:P, name:string:",
                                                          "LINE_ITEM: ",
                                                          "ORDERS: id:int:P, customer_id:int:F",
                                                          "PRODUCT: ",
                                                          "PROFILE: ",
                                                          "SHIPMENT: ",
                                                          "T10: ",
                                                          "T11: ",
                                                          "T12: ",
                                                          "T13: ",
                                                          "T14: ",
                                                          "T5: ",
                                                          "T6: ",
                                                          "T7: ",
                                                          "T8: ",
                                                          "T9: "}
                                           << QStringList{"CUSTOMER->ORDERS 0/3 [ORDERS.customer_id]",
                                                          "CUSTOMER->PROFILE 0/0 []",
                                                          "ORDERS->LINE_ITEM 0/1 []",
                                                          "PRODUCT->LINE_ITEM 0/3 []",
                                                          "SHIPMENT->LINE_ITEM 0/1 []",
                                                          "T12->T11 0/3 []",
                                                          "T13->T14 2/3 []",
                                                          "T6->T5 0/3 []",
                                                          "T8->T7 2/1 []",
                                                          "T9->T10 1/3 []"}
                                           << QString() << QStringList();
        // B has no foreign-key row, so its edge stays without one; the import must not invent a
        // row or take the primary key.
        QTest::newRow("skipped lines") << "mermaid"
                                       << "skipped.mmd" << QByteArray(kSkippedLines)
                                       << QStringList{"A: ", "B: id:int:P"} << QStringList{"A->B 0/3 []"}
                                       << "Import from Mermaid | 2 lines could not be read as Mermaid "
                                          "erDiagram statements and were skipped."
                                       << QStringList();
        // After the import the edge has no row, as the connector joined whole boxes. The export
        // draws it to owner_id, so the second reading finds Account.owner_id and the two expected
        // lists differ.
        QTest::newRow("HTML tables") << "drawio"
                                     << "database.drawio" << htmlTables()
                                     << QStringList{"Account: account_id:int:P, owner_id:int:F, opened:date:",
                                                    "Owner: owner_id:int:P, name:varchar(40):"}
                                     << QStringList{"Owner->Account 0/3 []"} << QString()
                                     << QStringList{"Owner->Account 0/3 [Account.owner_id]"};
        // Each entry is a name with empty type and flags, such as "+A1::"; the plus sign stays
        // part of the name.
        QStringList nine;
        for (int i = 1; i <= 9; ++i)
            nine << QStringLiteral("+A%1::").arg(i);
        QTest::newRow("one-cell table")
            << "drawio"
            << "entity.drawio" << oneCellTable() << QStringList{"Entity: " + nine.join(QStringLiteral(", "))}
            << QStringList() << QString() << QStringList();
        // Both composite-key cases share these lists, because the order of the connectors in the
        // file must not change the result.
        const QStringList keyTables{"C: id:int:P, p_a:int:F, q_id:int:F, p_b:int:F", "O: id:int:P",
                                    "P: a:int:P, b:int:P"};
        const QStringList keyLinks{"O->C 0/3 [C.q_id]", "P->C 0/3 [C.p_a, C.p_b]"};
        // Here P's connector is read while q_id is still without an edge, so a loose search for
        // the second key column could claim it. It has to remain free for O.
        QTest::newRow("composite key, then another connector")
            << "drawio"
            << "key-first.drawio" << compositeKey(true) << keyTables << keyLinks << QString()
            << QStringList();
        // Now q_id already belongs to O's edge when P's connector comes, and p_b must still join
        // P's edge beside p_a.
        QTest::newRow("another connector, then the composite key")
            << "drawio"
            << "key-second.drawio" << compositeKey(false) << keyTables << keyLinks << QString()
            << QStringList();
    }

    void importAndExport()
    {
        QFETCH(QString, command);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, relationships);
        QFETCH(QString, notice);
        QFETCH(QStringList, drawioBack);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        {
            // The inner block closes the file, which flushes its bytes to disk before the import
            // opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        MainWindow w;
        w.show();
        ModalAnswerer modals;
        QStringList messages;
        // Only message boxes are answered. Returning false declines any other dialog, and the
        // later checks of unexpected() require that none was left over.
        modals.then([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            messages << box->windowTitle() + QStringLiteral(" | ") + box->text();
            // A warning or error box adds a second entry, so the comparison with the single
            // expected notice fails even when its text is right.
            if (box->icon() != QMessageBox::Information)
                messages << QStringLiteral("not an information box");
            // The box is closed by its own button; without an answer a modal dialog would hold up
            // the test.
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        const QString mermaidOut = dir.filePath(QStringLiteral("back.mmd"));
        const QString drawioOut = dir.filePath(QStringLiteral("back.drawio"));
        // One path for each file question, in the order of the triggers below: the file to import,
        // the Mermaid target, the draw.io target. Moving an export or adding another file command
        // means changing this list.
        FileAnswers files({path, mermaidOut, drawioOut});
        (command == QLatin1String("mermaid") ? w.form()->actionImport_from_Mermaid
                                             : w.form()->actionImport_from_Drawio)
            ->trigger();
        QVERIFY(waitIdle(w));
        // The notice may come up after the window has gone idle, so it gets up to 5 seconds.
        // Without an expected notice there is nothing to wait for, and the flush below lets
        // pending events run before the list is compared.
        if (!notice.isEmpty())
            QVERIFY(waitUntil([&] { return !messages.isEmpty(); }, 5000));
        tessvar_test::flushEvents();
        QCOMPARE(messages, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(modals.unexpected(), QStringList());
        // The import fills the current project without taking over the file's name.
        QCOMPARE(w.project()->name(), QStringLiteral("Untitled Project"));

        // Taken before the exports run, so it shows what the import alone produced.
        const QJsonObject shown = w.scene()->toJson();
        QCOMPARE(tablesOf(shown), tables);
        QCOMPARE(relationshipsOf(shown), relationships);

        // Written back through the window's exports.
        w.form()->actionExport_to_Mermaid->trigger();
        // The first export has to finish before the second is triggered, and both before the files
        // are read back.
        QVERIFY(waitIdle(w));
        w.form()->actionExport_to_Drawio->trigger();
        QVERIFY(waitIdle(w));
        tessvar_test::flushEvents();
        QCOMPARE(modals.unexpected(), QStringList());

        QString error;
        // Reads the exported file with the import function directly, without the window, so a
        // difference here lies in the written file or its reading. An empty result fails with the
        // reader's own error text.
        const QJsonObject back = drawioFileToDiagramJson(drawioOut, &error);
        QVERIFY2(!back.isEmpty(), qPrintable(error));
        QCOMPARE(tablesOf(back), tables);
        QCOMPARE(relationshipsOf(back), drawioBack.isEmpty() ? relationships : drawioBack);

        QFile written(mermaidOut);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        const QJsonObject parsed = mermaidStructure(text);
        // The skip stands after the import and draw.io checks, so those still run, and can fail,
        // on a machine without the parser.
        if (parsed.isEmpty())
            QSKIP("the real Mermaid parser is not installed (npm ci in tests/conformance)");
        // The failure message carries the exported text as well, since a parser error is hard to
        // place without the lines it refers to.
        QVERIFY2(parsed.value(QLatin1String("ok")).toBool(),
                 qPrintable(parsed.value(QLatin1String("error")).toString() + QLatin1Char('\n') + text));
        // Compared with the imported scene, not with the expected lists, because those hold names
        // and types before the writer shapes them.
        QCOMPARE(parsedSummary(parsed), diagramSummary(shown));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output must be included here, after the
// class definition; without it the meta-object code would be missing at link time.
TESSVAR_TEST(ImportFromElsewhereTest)
#include "ImportFromElsewhereTest.moc"
