/*
 * Pins the exact Mermaid text the writer makes from diagram JSON, and the files it saves. Most
 * cases are tables: a data slot lists inputs with the expected line, and the slot of the same name
 * builds a tiny diagram around them with entity() and diagram() and compares the output. Entities
 * are declared first and relationships follow, so a change in indentation, order or quoting shows
 * up at once. The last cases write real files and check fences, error messages and what remains
 * after a failed write.
 */
#include "TestRegistry.h"
#include "FileSizeLimit.h"

#include "exchange/MermaidWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Leaves "attributes" out when there are no rows, which gives a bare declaration without braces.
QJsonObject entity(const QString& id, const QString& title, const QJsonArray& rows = {})
{
    QJsonObject e{{"id", id}, {"title", title}};
    if (!rows.isEmpty())
        e.insert("attributes", rows);
    return e;
}

QJsonObject diagram(const QJsonArray& entities, const QJsonArray& edges = {})
{
    return QJsonObject{{"entities", entities}, {"edges", edges}};
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that can't be opened apart from an empty one, so a comparison fails
    // with a telling value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

using tessvar_test::FileSizeLimit;

} // namespace

// Qt Test runs each private slot as a test and, before it, the slot of the same name with _data.
// The names in QFETCH must match those given to addColumn, and the types too, or the test aborts
// at run time.
class MermaidWriterTest : public QObject {
    Q_OBJECT
private slots:
    void emptyDiagram();
    void declarations_data();
    void declarations();
    void rows_data();
    void rows();
    void keys();
    void cardinalities_data();
    void cardinalities();
    void skippedEdges();
    void labelsFromForeignKeyRows_data();
    void labelsFromForeignKeyRows();
    void sharedId();
    void identifiers_data();
    void identifiers();
    void quoting_data();
    void quoting();
    void uniqueNames();
    void exportFence_data();
    void exportFence();
    void exportReasons();
    void failedWriteKeepsOldFile();
};

void MermaidWriterTest::emptyDiagram()
{
    QCOMPARE(diagramJsonToMermaid(QJsonObject()), QStringLiteral("erDiagram\n"));
    // Values of the wrong JSON type count as empty lists, so the header is still written.
    QCOMPARE(diagramJsonToMermaid(QJsonObject{{"entities", 5}, {"edges", "x"}}), QStringLiteral("erDiagram\n"));
}

void MermaidWriterTest::declarations_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("declaration");
    QTest::newRow("trimmed title") << "e1" << "  Customer  " << "Customer";
    QTest::newRow("empty title takes a valid id") << "cust" << "" << "cust";
    // The blank title gives way to the id, which is no identifier itself: e goes before the
    // leading digit and the blank becomes an underscore, hence e1-a_b. The quoted part keeps the
    // text as it was.
    QTest::newRow("empty title, id not valid") << "1-a b" << " " << "e1-a_b[\"1-a b\"]";
    // A whole reserved word is rescued by a trailing underscore, but one before a dash, as in
    // "to-do" below, would still be read as the keyword, so there the name is replaced by Entity.
    QTest::newRow("reserved word") << "e" << "class" << "class_[\"class\"]";
    QTest::newRow("number") << "e" << "123" << "e123[\"123\"]";
    QTest::newRow("leading dashes") << "e" << "--x" << "x[\"--x\"]";
    QTest::newRow("nothing usable") << "e" << "!!!" << "Entity[\"!!!\"]";
    QTest::newRow("spaces") << "e" << "Order Item" << "Order_Item[\"Order Item\"]";
    QTest::newRow("reserved before a dash") << "e" << "to-do" << "Entity[\"to-do\"]";
    QTest::newRow("u before a dash") << "e" << "U-turn" << "Entity[\"U-turn\"]";
    QTest::newRow("keyword before a letter beyond ASCII") << "e" << QString::fromUtf8("end\u00e9")
                                                          << QString::fromUtf8("Entity[\"end\u00e9\"]");
    // Only a name that ends in "direction" needs the underscore, as a following word could
    // complete a direction statement; "directions" stays as it is.
    QTest::newRow("ends with direction") << "e" << "sort_direction" << "sort_direction_[\"sort_direction\"]";
    QTest::newRow("begins with direction") << "e" << "directions" << "directions";
    QTest::newRow("accessibility keyword") << "e" << "accTitle" << "accTitle_[\"accTitle\"]";
    QTest::newRow("brackets dropped") << "e" << "(a)[b]" << "ab[\"(a)[b]\"]";
    QTest::newRow("non-ASCII letters kept") << "e" << QString::fromUtf8("Gr\u00f6\u00dfe")
                                            << QString::fromUtf8("Gr\u00f6\u00dfe");
    // The quote is dropped from the identifier but encoded in the label, so the title can be read
    // back in full.
    QTest::newRow("quote in title") << "e" << "a\"b" << "ab[\"a#quot;b\"]";
}

void MermaidWriterTest::declarations()
{
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, declaration);
    // Compares the whole text, so a stray brace or a second line would fail too.
    QCOMPARE(diagramJsonToMermaid(diagram({entity(id, title)})),
             QStringLiteral("erDiagram\n    ") + declaration + QLatin1Char('\n'));
}

void MermaidWriterTest::rows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("line"); // empty: the row is left out
    // The name's blank becomes an underscore, and the comma and blank between 10 and 2 become a
    // single one.
    QTest::newRow("spaces and comma") << "order id" << "decimal(10, 2)" << "decimal(10_2) order_id";
    QTest::newRow("no type") << "x" << "" << "string x";
    QTest::newRow("bracketed name") << "[x]" << "int" << "int _[x]";
    QTest::newRow("name of nothing usable") << "???" << "int" << "";
    QTest::newRow("digit first") << "1st" << "int" << "int _1st";
    // PK, FK and UK are key marks in a row, in any letter case, so a name that starts with one as
    // a whole word gets an underscore. "PKey" and "pk_x" go on with a letter or an underscore and
    // are left alone.
    QTest::newRow("name is a key word") << "pk" << "int" << "int _pk";
    QTest::newRow("key word before a dash") << "Fk-x" << "int" << "int _Fk-x";
    QTest::newRow("key word before a bracket") << "uk(a)" << "int" << "int _uk(a)";
    QTest::newRow("key word inside a word") << "PKey" << "int" << "int PKey";
    QTest::newRow("key word before underscore") << "pk_x" << "int" << "int pk_x";
    // Types are rescued with a leading t, not an underscore, because a type may not start with an
    // underscore either: "_t" becomes "t_t".
    QTest::newRow("type is a key word") << "x" << "PK" << "tPK x";
    QTest::newRow("type key word before a dash") << "x" << "fk-x" << "tfk-x x";
    QTest::newRow("type starts with underscore") << "x" << "_t" << "t_t x";
    QTest::newRow("type starts with a digit") << "x" << "1int" << "t1int x";
    QTest::newRow("superscript dropped") << QString::fromUtf8("x\u00b2") << QString::fromUtf8("\u00b5s") << "s x";
    QTest::newRow("underscores stay") << "a__b" << "t_x" << "t_x a__b";
    QTest::newRow("comma between digits") << "price" << "DECIMAL(7,2)" << "DECIMAL(7_2) price";
    QTest::newRow("comma and blank between digits") << "p" << "NUMERIC(15, 2)" << "NUMERIC(15_2) p";
    // A comma turns into an underscore only between two digits, where dropping it would join the
    // numbers: 7,2 would read as 72. Elsewhere it just goes.
    QTest::newRow("comma between words goes") << "e" << "enum(a,b)" << "enum(ab) e";
    QTest::newRow("comma after a word") << "e" << "x(a,1)" << "x(a1) e";
}

void MermaidWriterTest::rows()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, line);
    const QString text = diagramJsonToMermaid(diagram({entity("e", "T", {QJsonObject{{"name", name}, {"type", type}}})}));
    // When the only row is left out, the entity still gets its pair of braces.
    const QString body = line.isEmpty() ? QString() : QStringLiteral("        ") + line + QLatin1Char('\n');
    QCOMPARE(text, QStringLiteral("erDiagram\n    T {\n") + body + QStringLiteral("    }\n"));
}

void MermaidWriterTest::keys()
{
    // The marks come out in the fixed order PK, FK, UK. Row b has the number 1 where a boolean
    // belongs, which counts as false, so it gets no mark.
    const QJsonArray rows{QJsonObject{{"name", "a"}, {"type", "int"}, {"isPrimaryKey", true}, {"isUniqueKey", true}},
                          QJsonObject{{"name", "b"}, {"type", "int"}, {"isPrimaryKey", 1}},
                          QJsonObject{{"name", "c"}, {"type", "int"}, {"isForeignKey", true}, {"isPrimaryKey", true},
                                      {"isUniqueKey", true}}};
    QCOMPARE(diagramJsonToMermaid(diagram({entity("e", "T", rows)})),
             QStringLiteral("erDiagram\n    T {\n        int a PK, UK\n        int b\n        int c PK, FK, UK\n    }\n"));
}

void MermaidWriterTest::cardinalities_data()
{
    QTest::addColumn<QJsonValue>("start");
    QTest::addColumn<QJsonValue>("end");
    QTest::addColumn<QString>("symbols");
    // The symbols mirror each other around the line: code 3 is }o at the start and o{ at the end,
    // code 2 is |o and o|.
    QTest::newRow("one to zero or many") << QJsonValue(0) << QJsonValue(3) << "||--o{";
    QTest::newRow("zero or one to one") << QJsonValue(2) << QJsonValue(0) << "|o--||";
    QTest::newRow("zero or many to zero or one") << QJsonValue(3) << QJsonValue(2) << "}o--o|";
    // Whatever is not the number 0, 2 or 3 falls back to one or many. That covers numbers out of
    // range, fractions, text and a missing key; even the string "2" isn't taken as the number 2.
    QTest::newRow("seven") << QJsonValue(7) << QJsonValue(1) << "}|--|{";
    QTest::newRow("minus one") << QJsonValue(-1) << QJsonValue(0) << "}|--||";
    QTest::newRow("fraction") << QJsonValue(1.5) << QJsonValue(0) << "}|--||";
    QTest::newRow("text") << QJsonValue("2") << QJsonValue(0) << "}|--||";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QJsonValue(0) << "}|--||";
}

void MermaidWriterTest::cardinalities()
{
    QFETCH(QJsonValue, start);
    QFETCH(QJsonValue, end);
    QFETCH(QString, symbols);
    QJsonObject edge{{"from", "a"}, {"to", "b"}, {"endCard", end}};
    // An undefined start stands for the case in which the key is absent, so it is not inserted at
    // all.
    if (!start.isUndefined())
        edge.insert("startCard", start);
    const QString text = diagramJsonToMermaid(diagram({entity("a", "A"), entity("b", "B")}, {edge}));
    QCOMPARE(text, QStringLiteral("erDiagram\n    A\n    B\n    A ") + symbols + QStringLiteral(" B : \"\"\n"));
}

void MermaidWriterTest::skippedEdges()
{
    // The entity with an empty id is left out of the text, and an edge can't refer to it.
    const QJsonArray entities{entity("a", "A"), entity("", "NoId"), entity("b", "B")};
    // Of the four edges only the last is written. The first is a view edge, the second has an
    // empty end and the third names an unknown id. The kind is compared with its letter case, so
    // "Entity-View-Edge" is an ordinary relationship, and without cardinalities it gets one or
    // many at both ends.
    const QJsonArray edges{QJsonObject{{"from", "a"}, {"to", "b"}, {"kind", "entity-view-edge"}},
                           QJsonObject{{"from", "a"}, {"to", ""}},
                           QJsonObject{{"from", "a"}, {"to", "zzz"}},
                           QJsonObject{{"from", "a"}, {"to", "b"}, {"kind", "Entity-View-Edge"}, {"label", "say \"x\""}}};
    QCOMPARE(diagramJsonToMermaid(diagram(entities, edges)),
             QStringLiteral("erDiagram\n    A\n    B\n    A }|--|{ B : \"say #quot;x#quot;\"\n"));
}

void MermaidWriterTest::labelsFromForeignKeyRows_data()
{
    QTest::addColumn<QJsonObject>("edge");
    QTest::addColumn<QString>("line");
    // The base edge has the id e1, which the foreign-key rows refer to. The variants below are
    // copies that change one thing each: the label, the id, or the direction.
    const QJsonObject plainEdge{{"id", "e1"}, {"from", "p"}, {"to", "c"}, {"startCard", 0}, {"endCard", 3}};
    QJsonObject labelled = plainEdge;
    labelled.insert("label", "places");
    QJsonObject other = plainEdge;
    other.insert("id", "e2");
    QJsonObject noId = plainEdge;
    noId.remove("id");
    QJsonObject reversed = plainEdge;
    reversed.insert("from", "c");
    reversed.insert("to", "p");
    QTest::newRow("rows of the edge in row order") << plainEdge << "P ||--o{ C : \"order_id, b\"";
    QTest::newRow("a label of its own stays") << labelled << "P ||--o{ C : \"places\"";
    QTest::newRow("edge without rows") << other << "P ||--o{ C : \"\"";
    QTest::newRow("edge without id") << noId << "P ||--o{ C : \"\"";
    // The rows live on the edge's "to" entity; the parent's row with that id is none of its rows.
    QTest::newRow("rows of the other end") << reversed << "C ||--o{ P : \"x\"";
}

// An edge from the scene has no label: the names of its foreign-key rows (as written) become one, so two
// edges between one pair stay two and our import links the same rows again.
void MermaidWriterTest::labelsFromForeignKeyRows()
{
    QFETCH(QJsonObject, edge);
    QFETCH(QString, line);
    const QJsonArray parentRows{QJsonObject{{"name", "x"}, {"isForeignKey", true}, {"fkEdgeId", "e1"}}};
    const QJsonArray childRows{
        QJsonObject{{"name", "order id"}, {"type", "int"}, {"isForeignKey", true}, {"fkEdgeId", "e1"}},
        QJsonObject{{"name", "a"}, {"isForeignKey", false}, {"fkEdgeId", "e1"}},
        QJsonObject{{"name", "???"}, {"isForeignKey", true}, {"fkEdgeId", "e1"}},
        QJsonObject{{"name", "other"}, {"isForeignKey", true}, {"fkEdgeId", "e9"}},
        QJsonObject{{"name", "b"}, {"isForeignKey", true}, {"fkEdgeId", "e1"}}};
    const QString text =
        diagramJsonToMermaid(diagram({entity("p", "P", parentRows), entity("c", "C", childRows)}, {edge}));
    // The relationship comes last in the text, so looking at the end is enough and the row lines
    // need not be spelled out here.
    QVERIFY2(text.endsWith("    " + line + "\n"), qPrintable(text));
}

void MermaidWriterTest::sharedId()
{
    // Two elements with one id: both written, under the declaration recorded last.
    const QString text = diagramJsonToMermaid(diagram({entity("a", "First"), entity("a", "Second")},
                                                      {QJsonObject{{"from", "a"}, {"to", "a"}}}));
    QCOMPARE(text, QStringLiteral("erDiagram\n    Second\n    Second\n    Second }|--|{ Second : \"\"\n"));
}

// Tells which names may stand bare, without a quoted title. Keywords are refused in any letter
// case, alone or before a dash.
void MermaidWriterTest::identifiers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Customer" << true;
    QTest::newRow("underscore first") << "_x" << true;
    QTest::newRow("dash inside") << "a-b" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("digit first") << "1a" << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("dot") << "a.b" << false;
    QTest::newRow("erDiagram any case") << "ERDIAGRAM" << false;
    QTest::newRow("end") << "End" << false;
    QTest::newRow("one") << "one" << false;
    QTest::newRow("many") << "MANY" << false;
    QTest::newRow("to") << "to" << false;
    QTest::newRow("subgraph") << "subgraph" << false;
    QTest::newRow("to-do") << "to-do" << false;
    QTest::newRow("u-x") << "u-x" << false;
    // The letter u is a problem only at the start with a dash after it: "u" and "x-u" are both
    // fine.
    QTest::newRow("u alone") << "u" << true;
    QTest::newRow("x-u") << "x-u" << true;
    QTest::newRow("class-x") << "class-x" << false;
    // An underscore or a letter continues the word, so "to_do" and "endx" are no longer keywords.
    QTest::newRow("to_do") << "to_do" << true;
    QTest::newRow("endx") << "endx" << true;
    QTest::newRow("ends with direction") << "xDirection" << false;
    QTest::newRow("non-ASCII letter first") << QString::fromUtf8("\u00e9t\u00e9") << true;
    // Entity names may contain the superscript, whereas the row test above sees it dropped from an
    // attribute name.
    QTest::newRow("superscript") << QString::fromUtf8("x\u00b2") << true;
}

void MermaidWriterTest::identifiers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidMermaidIdentifier(text), valid);
}

void MermaidWriterTest::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain word") << "places" << "\"places\"";
    QTest::newRow("empty") << "" << "\"\"";
    // Special characters become # plus the decimal character code and a semicolon, so a backslash
    // is #92;. The double quote is the exception and uses the name #quot;.
    QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a#quot;b#92;c\"";
    QTest::newRow("percent hash star backtick") << "%#*`" << "\"#37;#35;#42;#96;\"";
    QTest::newRow("line feed and tab") << "a\nb\tc" << "\"a#10;b#9;c\"";
    // Only blanks after the word are encoded, each on its own, so two blanks give #32;#32;. The
    // blank before it stays, and so does the word when nothing follows.
    QTest::newRow("direction and a space") << "x direction LR" << "\"x direction#32;LR\"";
    QTest::newRow("direction and spaces, any case") << "DIRECTION  tb" << "\"DIRECTION#32;#32;tb\"";
    QTest::newRow("direction at the end") << "direction" << "\"direction\"";
    QTest::newRow("space before direction stays") << "a direction" << "\"a direction\"";
    // U+FEFF is 65279 in decimal. It can't be seen in an editor, so a failure here is easiest to
    // read from the code.
    QTest::newRow("byte-order mark") << QString::fromUtf8("a\ufeffb") << "\"a#65279;b\"";
    QTest::newRow("other characters pass") << "a;b:c{d}|e[f]" << "\"a;b:c{d}|e[f]\"";
}

void MermaidWriterTest::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(quoteMermaidLabel(text), quoted);
}

void MermaidWriterTest::uniqueNames()
{
    QSet<QString> used;
    QCOMPARE(uniqueMermaidName("Customer", used), QStringLiteral("Customer"));
    QCOMPARE(uniqueMermaidName("CUSTOMER", used), QStringLiteral("CUSTOMER_2"));
    // Adds a name by hand to make a gap-free run. For "customer" the plain name is taken, 2 is
    // held by CUSTOMER_2 and 3 by this entry, so the search ends at 4. Letter case plays no part
    // in the lookup, but the result keeps the case that was asked for.
    used.insert("customer_3");
    QCOMPARE(uniqueMermaidName("customer", used), QStringLiteral("customer_4"));
    // The function records the name it returns, so callers don't insert it themselves.
    QVERIFY(used.contains("customer_4"));
    // The writer: equal titles in another letter case get their own names.
    QCOMPARE(diagramJsonToMermaid(diagram({entity("a", "Customer"), entity("b", "CUSTOMER")})),
             QStringLiteral("erDiagram\n    Customer\n    CUSTOMER_2[\"CUSTOMER\"]\n"));
}

// The last extension alone decides about the fence, in any letter case: "d.md.txt" is plain text
// although it contains ".md".
void MermaidWriterTest::exportFence_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("md upper case") << "d.MD" << QByteArray("```mermaid\nerDiagram\n```\n");
    QTest::newRow("markdown") << "d.markdown" << QByteArray("```mermaid\nerDiagram\n```\n");
    QTest::newRow("mmd") << "d.mmd" << QByteArray("erDiagram\n");
    QTest::newRow("md inside the name") << "d.md.txt" << QByteArray("erDiagram\n");
}

void MermaidWriterTest::exportFence()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    // A preset value shows that a successful export leaves the error string as it was; callers
    // must go by the return value.
    QString error = QStringLiteral("untouched");
    QVERIFY(exportDiagramJsonToMermaidFile(QJsonObject(), path, &error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(readFile(path), content);
}

void MermaidWriterTest::exportReasons()
{
    QString error;
    QVERIFY(!exportDiagramJsonToMermaidFile(QJsonObject(), QString(), &error));
    QCOMPARE(error, QStringLiteral("No destination file was specified."));
    QVERIFY(!exportDiagramJsonToMermaidFile(QJsonObject(), QString(), nullptr));
    QTemporaryDir dir;
    // The folder "missing" does not exist, and the export reports that instead of creating it.
    const QString path = dir.filePath("missing/d.mmd");
    QVERIFY(!exportDiagramJsonToMermaidFile(QJsonObject(), path, &error));
    // The message has three layers: what failed, at which step, and the system's own reason. The
    // last part is only searched for, not matched as a whole.
    QVERIFY2(error.startsWith(QStringLiteral("Could not write the Mermaid file. Could not open the file for writing: ")) &&
                 error.contains(QStringLiteral("No such file or directory")),
             qPrintable(error));
    QVERIFY(!exportDiagramJsonToMermaidFile(QJsonObject(), path, nullptr));
}

// A write that breaks off halfway must leave the earlier file untouched, byte for byte.
void MermaidWriterTest::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mmd");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content\n");
    }
    QJsonArray entities;
    // Each declaration takes at least 39 bytes, so 200 of them come to more than 7,800, far beyond
    // the limit of 512 set below. With much fewer entities the write would fit and nothing would
    // fail.
    for (int i = 0; i < 200; ++i)
        entities.append(entity(QString::number(i), QStringLiteral("Entity number %1").arg(i)));
    QString error;
    // Starts as true so that the check below passes only if the export really returned false.
    bool written = true;
    {
        // The limit lives in a block of its own around the export, so that the checks and the
        // reading of the file come after its end.
        const FileSizeLimit limit(512);
        written = exportDiagramJsonToMermaidFile(diagram(entities), path, &error);
    }
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("Could not write the Mermaid file. Could not write the file: File too large"));
    QCOMPARE(readFile(path), QByteArray("old content\n"));
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// after it; without that the test would not link.
TESSVAR_TEST(MermaidWriterTest)
#include "MermaidWriterTest.moc"
