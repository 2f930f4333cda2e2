/*
 * Checks the import of Mermaid ER text into diagram JSON at four entry points: text, raw bytes, a
 * file on disk, and lists of entities and relationships built by hand. The text tests cover
 * placement on the grid, the ids that join edges to entities, and the choice of the child row that
 * carries a relationship's foreign key. The byte and file tests cover encodings, damaged input,
 * size limits and the messages handed back. Ids are not compared with fixed values; the tests look
 * them up in the entities and edges of the same result.
 */
#include "ChildProcess.h"
#include "PeakMemory.h"
#include "TestRegistry.h"

#include "exchange/MermaidImport.h"
#include "model/EntityBoxGeometry.h"

#include <QFile>
#include <QJsonArray>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Puts the erDiagram header in front, so test bodies hold statements only. A failed conversion
// logs its reason and returns an empty object, which the caller's comparisons then report.
QJsonObject convert(const QString& body)
{
    QString error;
    const QJsonObject diagram = mermaidTextToDiagramJson(QStringLiteral("erDiagram\n") + body, &error);
    if (diagram.isEmpty())
        qWarning() << "conversion failed:" << error;
    return diagram;
}

// Returns the first entity with exactly this title. If there is none, the empty object makes later
// lookups yield empty values.
QJsonObject entityTitled(const QJsonObject& diagram, const QString& title)
{
    for (const QJsonValue& v : diagram.value("entities").toArray()) {
        if (v.toObject().value("title").toString() == title)
            return v.toObject();
    }
    return QJsonObject();
}

// Names of the rows that carry an fkEdgeId, joined by ",".
QString linkedRows(const QJsonObject& entity)
{
    QStringList out;
    for (const QJsonValue& v : entity.value("attributes").toArray()) {
        if (v.toObject().contains("fkEdgeId"))
            out << v.toObject().value("name").toString();
    }
    return out.join(QLatin1Char(','));
}

} // namespace

class MermaidImportTest : public QObject {
    Q_OBJECT
private slots:
    void oneRelationship();
    void skippedLinesNotice_data();
    void skippedLinesNotice();
    void grid_data();
    void grid();
    void foreignKeyChoice_data();
    void foreignKeyChoice();
    void labelledRowChosenOnce();
    void gridMakesRoomForLargeBoxes();
    void byteOrderMarks_data();
    void byteOrderMarks();
    void badSequences_data();
    void badSequences();
    void childOfTwoParents();
    void twoKeysToOneTable();
    void primaryKeyPromotion();
    void selfRelationship();
    void equalTitlesResolveByIndex();
    void unresolvedEndsGiveNoEdge();
    void nameStem_data();
    void nameStem();
    void fileReasons_data();
    void fileReasons();
    void fileSuccessLeavesErrorAlone();
    void paddedPastTheCap();
};

void MermaidImportTest::oneRelationship()
{
    // None of the four entities has a block of its own: being named in a relationship is enough to
    // create one, in order of first mention.
    const QJsonObject d = convert("CUSTOMER ||--o{ ORDER : places\nA ||--o{ B\n");
    // QJsonObject returns its keys sorted, so this list is alphabetical, and it also proves that
    // no other top-level key is written.
    QCOMPARE(d.keys(), QStringList({"edges", "entities", "type", "version"}));
    QCOMPARE(d.value("version").toString(), QStringLiteral("1.0"));
    QCOMPARE(d.value("type").toString(), QStringLiteral("er-diagram"));
    const QJsonArray entities = d.value("entities").toArray();
    QCOMPARE(entities.size(), 4);
    const QJsonObject customer = entities.at(0).toObject();
    const QJsonObject order = entities.at(1).toObject();
    QCOMPARE(customer.value("title").toString(), QStringLiteral("CUSTOMER"));
    QCOMPARE(customer.value("x").toDouble(), 60.0);
    QCOMPARE(customer.value("y").toDouble(), 60.0);
    // The second column starts at 380: the left margin of 60, a column width of 260 and a gap of
    // 60.
    QCOMPARE(order.value("x").toDouble(), 380.0);
    QCOMPARE(order.value("attributes").toArray().size(), 0);
    QVERIFY(!customer.contains("kind"));
    // 36 characters is the length of a UUID written with hyphens and without braces.
    QCOMPARE(customer.value("id").toString().size(), 36);
    const QJsonArray edges = d.value("edges").toArray();
    QCOMPARE(edges.size(), 2);
    const QJsonObject edge = edges.at(0).toObject();
    QCOMPARE(edge.value("from").toString(), customer.value("id").toString());
    QCOMPARE(edge.value("to").toString(), order.value("id").toString());
    // The "||" end is stored as 0 and the "o{" end as 3.
    QCOMPARE(edge.value("startCard").toInt(), 0);
    QCOMPARE(edge.value("endCard").toInt(), 3);
    QCOMPARE(edge.value("label").toString(), QStringLiteral("places"));
    QCOMPARE(edge.value("id").toString().size(), 36);
    // A relationship without a label leaves the key out instead of storing an empty string.
    QVERIFY(!edges.at(1).toObject().contains("label"));
}

// Expected corners step by 320 across and 240 down from (60, 60). Five entities use three columns,
// so index 3 starts the second row at (60, 300). Ten use four columns, so index 9 is the second
// column of the third row: 60 + 320 = 380 and 60 + 2 * 240 = 540.
void MermaidImportTest::grid_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("one entity") << 1 << 0 << 60 << 60;
    QTest::newRow("five: third") << 5 << 2 << 700 << 60;
    QTest::newRow("five: fourth wraps") << 5 << 3 << 60 << 300;
    QTest::newRow("five: fifth") << 5 << 4 << 380 << 300;
    QTest::newRow("ten: four columns") << 10 << 4 << 60 << 300;
    QTest::newRow("ten: last") << 10 << 9 << 380 << 540;
}

void MermaidImportTest::grid()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(int, x);
    QFETCH(int, y);
    // Entities without rows keep their boxes within the grid's cells, so the plain steps apply.
    // Boxes that outgrow a cell are tested in gridMakesRoomForLargeBoxes.
    QString body;
    for (int i = 0; i < count; ++i)
        body += QStringLiteral("E%1\n").arg(i);
    const QJsonObject e = convert(body).value("entities").toArray().at(index).toObject();
    QCOMPARE(e.value("x").toInt(), x);
    QCOMPARE(e.value("y").toInt(), y);
}

// Each case holds a single relationship and the child rows expected to be linked to it. The cases
// run through the ways a row is picked: a label naming columns, a name that matches the parent's
// stem, then the first row marked FK. An empty expectation means that no row may be linked.
void MermaidImportTest::foreignKeyChoice_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("linked");
    const auto row = [](const char* name, const QString& body, const QString& linked) {
        QTest::newRow(name) << body << linked;
    };
    row("equal stem", "CUSTOMER {\nint id PK\n}\nORDER {\nint id PK\nint customer_id\n}\nCUSTOMER ||--o{ ORDER : places",
        "customer_id");
    row("plural parent", "Customers ||--o{ ORDER : x\nORDER {\nint id PK\nint customer_id\n}", "customer_id");
    // account_number begins with the parent's stem, "account", but that is seven letters, too
    // short for a match by prefix. With no row marked FK to fall back on, nothing is linked.
    row("prefix under eight is not enough", "ACCOUNT ||--o{ T : x\nT {\nint id PK\nint account_number\n}", "");
    row("contained stem", "ACCOUNT ||--o{ T : x\nT {\nint id PK\nint main_account\n}", "main_account");
    // No row resembles "account", so the first row marked FK is taken: owner, not the later b and
    // not the unmarked a.
    row("marked key as fallback", "ACCOUNT ||--o{ T : x\nT {\nint id PK\nint a\nint owner FK\nint b FK\n}", "owner");
    row("alias is stemmed", "CUST[Customer] ||--o{ ORDER : x\nORDER {\nint customer_id\n}", "customer_id");
    // A title qualified by its schema names its table too; the columns repeat the table's name.
    row("schema-qualified title",
        "A[\"Person.Address\"] ||--o{ H : has\nH {\nint id PK\nint CustomerID FK\nint BillToAddressID FK\n}",
        "BillToAddressID");
    // Both CurrencyRateDate and FromCurrencyCode contain the parent's name. The FK mark decides,
    // although the unmarked row comes first.
    row("a marked row wins a tie",
        "Currency ||--o{ R : has\nR {\nint id PK\nint CurrencyRateDate\nint FromCurrencyCode FK\n}",
        "FromCurrencyCode");
    row("child without rows", "A ||--o{ B : x", "");
    // The child is the end with many, here on the left of the statement.
    row("many to one picks the many end", "ORDER }o--|| CUSTOMER : x\nORDER {\nint customer_id\n}", "customer_id");
    const QString order = QStringLiteral("ORDER {\nint id PK\nint customer_id FK\nint billing_customer_id FK\n}\n");
    // By stem alone customer_id would be chosen, as the "label naming no column" case shows; the
    // label overrides that.
    row("label names the column before the stem", order + "CUSTOMER ||--o{ ORDER : billing_customer_id",
        "billing_customer_id");
    row("label in another letter case", order + "CUSTOMER ||--o{ ORDER : \"Billing_Customer_ID\"", "billing_customer_id");
    row("label naming no column leaves the stem", order + "CUSTOMER ||--o{ ORDER : bills", "customer_id");
    const QString line = QStringLiteral("LINEITEM {\nint L_ORDERKEY PK\nint L_PARTKEY FK\nint L_SUPPKEY FK\n}\n");
    // A label can name several columns of a composite key, and then all of them are linked to the
    // same edge.
    row("label naming two columns", line + "PARTSUPP ||--o{ LINEITEM : \"L_PARTKEY, L_SUPPKEY\"", "L_PARTKEY, L_SUPPKEY");
    row("two columns without a blank", line + "PARTSUPP ||--o{ LINEITEM : \"l_partkey,l_suppkey\"", "L_PARTKEY, L_SUPPKEY");
    // The expectation stays in row order because the test collects linked rows by walking the
    // entity, not the label.
    row("two columns named in the other order", line + "PARTSUPP ||--o{ LINEITEM : \"L_SUPPKEY, L_PARTKEY\"",
        "L_PARTKEY, L_SUPPKEY");
    // A label counts only as a whole. L_NONE is no column, so L_PARTKEY is not taken from the
    // label but by the fallback to the first row marked FK; L_SUPPKEY stays unlinked.
    row("one of two columns unknown leaves the rules", line + "PARTSUPP ||--o{ LINEITEM : \"L_PARTKEY, L_NONE\"",
        "L_PARTKEY");
    // Were the repeated name accepted, L_SUPPKEY would be linked. The expected L_PARTKEY shows
    // that the label was set aside.
    row("one column named twice leaves the rules", line + "PART ||--o{ LINEITEM : \"L_SUPPKEY, L_SUPPKEY\"", "L_PARTKEY");
}

void MermaidImportTest::foreignKeyChoice()
{
    QFETCH(QString, body);
    QFETCH(QString, linked);
    const QJsonObject d = convert(body);
    const QJsonArray edges = d.value("edges").toArray();
    QCOMPARE(edges.size(), 1);
    const QString edgeId = edges.at(0).toObject().value("id").toString();
    QStringList got;
    // Walks the rows of all entities, not just the child's, so a link placed on the parent by
    // mistake is caught as well.
    for (const QJsonValue& v : d.value("entities").toArray()) {
        for (const QJsonValue& r : v.toObject().value("attributes").toArray()) {
            const QJsonObject row = r.toObject();
            if (!row.contains("fkEdgeId"))
                continue;
            QCOMPARE(row.value("fkEdgeId").toString(), edgeId);
            // A linked row must be flagged as a foreign key even if the text did not mark it FK,
            // as in the "equal stem" case.
            QVERIFY(row.value("isForeignKey").toBool());
            // The edge must end at the entity that holds the linked row. For "ORDER }o--||
            // CUSTOMER" this means the edge runs from CUSTOMER to ORDER, against the order of the
            // statement.
            QCOMPARE(v.toObject().value("id").toString(), edges.at(0).toObject().value("to").toString());
            got += row.value("name").toString();
        }
    }
    QCOMPARE(got.join(", "), linked);
}

// A row a label chose once is not chosen again by the same label: the next relationship goes by the rules.
void MermaidImportTest::labelledRowChosenOnce()
{
    const QJsonObject d = convert("ORDER {\nint id PK\nint customer_id FK\nint seller_id FK\n}\n"
                                  "CUSTOMER ||--o{ ORDER : customer_id\nSELLER ||--o{ ORDER : \"customer_id\"\n");
    const QJsonArray edges = d.value("edges").toArray();
    QCOMPARE(edges.size(), 2);
    const QJsonArray rows = d.value("entities").toArray().at(0).toObject().value("attributes").toArray();
    QCOMPARE(rows.at(1).toObject().value("fkEdgeId").toString(), edges.at(0).toObject().value("id").toString());
    // The second label names customer_id too, but that row belongs to the first edge. The stem of
    // SELLER then leads to seller_id.
    QCOMPARE(rows.at(2).toObject().value("fkEdgeId").toString(), edges.at(1).toObject().value("id").toString());
}

// Boxes keep the grid where they fit; a wide box pushes the next column right and a tall one the next
// row down, 60 past its edge.
void MermaidImportTest::gridMakesRoomForLargeBoxes()
{
    // The long title and the 14 rows make the first box outgrow its cell both ways. Together with
    // B, C and D there are four entities, laid out in two columns and two rows.
    QString tall = QStringLiteral("A_table_with_a_rather_long_title_indeed {\n");
    for (int i = 0; i < 14; ++i)
        tall += QStringLiteral("varchar(255) a_long_column_name_%1\n").arg(i);
    tall += QStringLiteral("}\nB\nC\nD\n");
    const QJsonArray entities = convert(tall).value("entities").toArray();
    const QSizeF big = entityBoxSizeOfJson(entities.at(0).toObject());
    // If the box fitted into 260 by 180, the positions below would be those of the plain grid and
    // would prove nothing about making room.
    QVERIFY(big.width() > 260 && big.height() > 180);
    QCOMPARE(entities.at(0).toObject().value("x").toDouble(), 60.0);
    QCOMPARE(entities.at(1).toObject().value("x").toDouble(), 60 + big.width() + 60);
    QCOMPARE(entities.at(1).toObject().value("y").toDouble(), 60.0);
    QCOMPARE(entities.at(2).toObject().value("x").toDouble(), 60.0);
    QCOMPARE(entities.at(2).toObject().value("y").toDouble(), 60 + big.height() + 60);
    // D sits diagonally from the large box, yet moves both ways: a column's start and a row's
    // start are shared by all boxes in them, not set box by box.
    QCOMPARE(entities.at(3).toObject().value("x").toDouble(), 60 + big.width() + 60);
    QCOMPARE(entities.at(3).toObject().value("y").toDouble(), 60 + big.height() + 60);
}

void MermaidImportTest::byteOrderMarks_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("UTF-8") << int(QStringConverter::Utf8);
    QTest::newRow("UTF-16 little-endian") << int(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 big-endian") << int(QStringConverter::Utf16BE);
    QTest::newRow("UTF-32 little-endian") << int(QStringConverter::Utf32LE);
}

// The same diagram is encoded in several ways, each with a byte-order mark, and must give the same
// two titles. The non-ASCII names show that the text was decoded properly and not just recognised
// by its ASCII parts.
void MermaidImportTest::byteOrderMarks()
{
    QFETCH(int, encoding);
    QStringEncoder encode(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encode.encode(QString::fromUtf8("erDiagram\n  Gr\u00f6\u00dfe ||--o{ \u8868 : \"r\"\n"));
    // In the wider encodings ASCII letters carry zero bytes. Finding one proves that the encoder
    // did not simply produce UTF-8.
    QVERIFY(encoding == int(QStringConverter::Utf8) || bytes.contains('\0'));
    QString error;
    const QJsonArray entities = mermaidBytesToDiagramJson(bytes, &error).value("entities").toArray();
    QCOMPARE(entities.size(), 2);
    QCOMPARE(entities.at(0).toObject().value("title").toString(), QString::fromUtf8("Gr\u00f6\u00dfe"));
    QCOMPARE(entities.at(1).toObject().value("title").toString(), QString::fromUtf8("\u8868"));
}

void MermaidImportTest::badSequences_data()
{
    // A bad sequence anywhere in a text with a byte-order mark becomes a replacement character: the rest
    // of the diagram is read. An unpaired surrogate once hid the whole diagram.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("second"); // the title of the second entity
    // The text is kept in halves, so a test can put a name, or a name broken by raw bytes, where
    // the second entity stands.
    const QString shop = QString::fromUtf8("erDiagram\n  Gr\u00f6\u00dfe ||--o{ ");
    const QString tail = QStringLiteral(" : \"r\"\n");
    const QString bad = QString(QChar::ReplacementCharacter);
    // The pieces encoded, the first with a byte-order mark, joined by the raw bytes `raw`.
    const auto encoded = [](QStringConverter::Encoding encoding, const QStringList& pieces,
                            const QByteArray& raw) {
        QByteArray out;
        for (const QString& piece : pieces) {
            // Only the first piece gets the byte-order mark. A mark before a later piece would put
            // a stray character into the middle of the text.
            QStringEncoder encode(encoding, out.isEmpty() ? QStringConverter::Flag::WriteBom
                                                          : QStringConverter::Flag::Default);
            // The raw bytes go in front of each piece after the first. An empty last piece
            // therefore leaves them at the very end of the input.
            out += (out.isEmpty() ? QByteArray() : raw) + QByteArray(encode.encode(piece));
        }
        return out;
    };
    const struct {
        const char* name;
        QStringConverter::Encoding encoding;
        QByteArray highSurrogate;
        int replacements; // UTF-8 replaces each byte of the sequence
    } encodings[] = {
        {"UTF-8", QStringConverter::Utf8, "\xed\xa0\x80", 3},
        {"UTF-16LE", QStringConverter::Utf16LE, QByteArray("\x00\xd8", 2), 1},
        {"UTF-16BE", QStringConverter::Utf16BE, QByteArray("\xd8\x00", 2), 1},
        {"UTF-32LE", QStringConverter::Utf32LE, QByteArray("\x00\xd8\x00\x00", 4), 1},
        {"UTF-32BE", QStringConverter::Utf32BE, QByteArray("\x00\x00\xd8\x00", 4), 1},
    };
    for (const auto& e : encodings) {
        const QByteArray name(e.name);
        const auto row = [&](const char* where, const QByteArray& bytes, const QString& second) {
            QTest::newRow((name + ": " + where).constData()) << bytes << second;
        };
        // The damage sits in the last bytes of the input, where a decoder is still waiting for the
        // second half of the pair.
        row("unpaired high surrogate ending a comment",
            encoded(e.encoding, {shop + "T" + tail + "%% note ", ""}, e.highSurrogate), "T");
        // mid(10) cuts off "erDiagram" and its line break, as the first piece already has them.
        // The diagram itself follows the damage, so decoding has to resume after it.
        row("unpaired high surrogate in a comment line",
            encoded(e.encoding, {"erDiagram\n%% note ", "\n" + shop.mid(10) + "T" + tail}, e.highSurrogate),
            "T");
        // Here the damage shows in the title. In UTF-8 the three bytes give "A", three replacement
        // characters and "B"; in the other encodings there is one replacement character.
        row("unpaired high surrogate inside a name",
            encoded(e.encoding, {shop + "A", "B" + tail}, e.highSurrogate),
            "A" + bad.repeated(e.replacements) + "B");
    }
    QTest::newRow("UTF-16LE: unpaired low surrogate inside a name")
        << encoded(QStringConverter::Utf16LE, {shop + "A", "B" + tail}, QByteArray("\x00\xdc", 2))
        << "A" + bad + "B";
    // Neither surrogate completes the other, so the two are replaced one by one and "B" survives.
    // Pairing them would swallow a character.
    QTest::newRow("UTF-16LE: high surrogate before a high surrogate")
        << encoded(QStringConverter::Utf16LE, {shop + "A", "B" + tail}, QByteArray("\x00\xd8\x00\xd8", 4))
        << "A" + bad + bad + "B";
    // A single byte cannot form a UTF-16 unit. It lies in the closing comment, so the title stays
    // "T".
    QTest::newRow("UTF-16LE: odd byte at the end")
        << encoded(QStringConverter::Utf16LE, {shop + "T" + tail + "%% note ", ""}, "x") << "T";
    // The four bytes are 0x00110000 in little-endian order, one past U+10FFFF, the last code point
    // of Unicode. Two replacement characters are expected for this one unit.
    QTest::newRow("UTF-32LE: past the last code point inside a name")
        << encoded(QStringConverter::Utf32LE, {shop + "A", "B" + tail}, QByteArray("\x00\x00\x11\x00", 4))
        << "A" + bad + bad + "B";
    QTest::newRow("UTF-8: stray byte inside a name")
        << encoded(QStringConverter::Utf8, {shop + "A", "B" + tail}, "\xff") << "A" + bad + "B";
}

void MermaidImportTest::badSequences()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, second);
    QString error;
    const QJsonArray entities = mermaidBytesToDiagramJson(bytes, &error).value("entities").toArray();
    // Both entities must be there before their titles are read; the import's reason is shown if
    // they are not.
    QVERIFY2(entities.size() == 2, qPrintable(error));
    QCOMPARE(entities.at(0).toObject().value("title").toString(), QString::fromUtf8("Gr\u00f6\u00dfe"));
    QCOMPARE(entities.at(1).toObject().value("title").toString(), second);
}

void MermaidImportTest::childOfTwoParents()
{
    const QJsonObject d = convert("CUSTOMER ||--o{ ORDER : a\nSHOP ||--o{ ORDER : b\n"
                                  "ORDER {\nint id PK\nint shop_id\nint customer_id\n}");
    // The links follow the parents' names, not the order of the relationships: CUSTOMER is
    // declared first but takes the last row. Both relationships also stand before the ORDER block,
    // so rows have to be matched after the whole text is read.
    QCOMPARE(linkedRows(entityTitled(d, "ORDER")), QStringLiteral("shop_id,customer_id"));
}

void MermaidImportTest::twoKeysToOneTable()
{
    // Neither label is a column name. Both rows contain the stem "language", so the first edge
    // takes language_id, and the second must go on to original_language_id instead of claiming the
    // same row again.
    const QJsonObject d = convert("language ||--o{ film : language\nlanguage ||--o{ film : original\n"
                                  "film {\nint film_id PK\nint language_id FK\nint original_language_id FK\n}");
    const QJsonArray edges = d.value("edges").toArray();
    QCOMPARE(edges.size(), 2);
    const QJsonArray rows = entityTitled(d, "film").value("attributes").toArray();
    QCOMPARE(rows.at(1).toObject().value("fkEdgeId").toString(), edges.at(0).toObject().value("id").toString());
    QCOMPARE(rows.at(2).toObject().value("fkEdgeId").toString(), edges.at(1).toObject().value("id").toString());
}

// A table without a marked primary key gets its first row as the key. In B the mark on the second
// row stands, and the first is left alone.
void MermaidImportTest::primaryKeyPromotion()
{
    const QJsonObject d = convert("A {\nint a\nint b\n}\nB {\nint a\nint b PK\n}");
    const QJsonArray a = entityTitled(d, "A").value("attributes").toArray();
    QVERIFY(a.at(0).toObject().value("isPrimaryKey").toBool());
    QVERIFY(!a.at(1).toObject().value("isPrimaryKey").toBool());
    const QJsonArray b = entityTitled(d, "B").value("attributes").toArray();
    QVERIFY(!b.at(0).toObject().value("isPrimaryKey").toBool());
    QVERIFY(b.at(1).toObject().value("isPrimaryKey").toBool());
    // An unlinked row has no fkEdgeId key at all, which is what the helpers that search for linked
    // rows rely on.
    QCOMPARE(a.at(0).toObject().keys(), QStringList({"isForeignKey", "isPrimaryKey", "isUniqueKey", "name", "type"}));
}

// Parent and child are one entity here, so both ends carry the same id and the foreign key is
// looked for among the parent's own rows. employee_id is chosen by its stem, not the primary key.
void MermaidImportTest::selfRelationship()
{
    const QJsonObject d = convert("EMPLOYEE ||--o{ EMPLOYEE : manages\nEMPLOYEE {\nint id PK\nint employee_id\n}");
    const QJsonObject edge = d.value("edges").toArray().at(0).toObject();
    const QJsonObject e = entityTitled(d, "EMPLOYEE");
    QCOMPARE(edge.value("from").toString(), e.value("id").toString());
    QCOMPARE(edge.value("to").toString(), e.value("id").toString());
    QCOMPARE(linkedRows(e), QStringLiteral("employee_id"));
}

void MermaidImportTest::equalTitlesResolveByIndex()
{
    // The first two entities have titles that differ only in letter case. Finding an edge's start
    // by title could attach both edges to the first; the entities' own positions keep them apart.
    const QJsonObject d = convert("Customer\nCUSTOMER_2[\"CUSTOMER\"]\nOrder\n"
                                  "Customer ||--o{ Order : a\nCUSTOMER_2 ||--o{ Order : b\n");
    const QJsonArray entities = d.value("entities").toArray();
    QCOMPARE(entities.size(), 3);
    const QJsonArray edges = d.value("edges").toArray();
    QCOMPARE(edges.size(), 2);
    QCOMPARE(edges.at(0).toObject().value("from").toString(), entities.at(0).toObject().value("id").toString());
    QCOMPARE(edges.at(1).toObject().value("from").toString(), entities.at(1).toObject().value("id").toString());
}

void MermaidImportTest::unresolvedEndsGiveNoEdge()
{
    // Lists made by hand carry no entity indexes: their ends are resolved by label.
    QList<MermaidEntity> entities{{"a", "A", {}}, {"b", "Bee", {}}};
    MermaidRelationship byName;
    byName.from = "a";
    // "BEE" has to find "Bee", so letter case does not count when an end is resolved by label.
    byName.to = "BEE";
    MermaidRelationship unknown;
    unknown.from = "A";
    unknown.to = "nobody";
    const QJsonObject d = mermaidModelToDiagramJson(entities, {byName, unknown});
    const QJsonArray edges = d.value("edges").toArray();
    // The relationship to "nobody" is dropped, and no entity is made up for it. The one edge left
    // is the one ending at the second entity.
    QCOMPARE(edges.size(), 1);
    QCOMPARE(edges.at(0).toObject().value("to").toString(),
             d.value("entities").toArray().at(1).toObject().value("id").toString());
}

// A stem is the lower-case name without a trailing id part and without a plural "s". "id" alone is
// kept, as it would otherwise become empty, and "bus" is too short to lose its "s". "address"
// turns into "addres", which does no harm because "address_id" gives the same, so table and column
// still match.
void MermaidImportTest::nameStem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::newRow("snake id") << "customer_id" << "customer";
    QTest::newRow("camel ID") << "CustomerID" << "customer";
    QTest::newRow("plural") << "customers" << "customer";
    QTest::newRow("capital plural") << "Customers" << "customer";
    QTest::newRow("id alone") << "id" << "id";
    QTest::newRow("short plural stays") << "bus" << "bus";
    QTest::newRow("address") << "address" << "addres";
    QTest::newRow("address id") << "address_id" << "addres";
    QTest::newRow("unicode letters") << QString::fromUtf8("Gr\u00f6\u00dfe-ID") << QString::fromUtf8("gr\u00f6\u00dfe");
}

void MermaidImportTest::nameStem()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QCOMPARE(mermaidNameStem(name), stem);
}

// The reasons are compared word for word. A change to a message in the importer has to be made
// here too.
void MermaidImportTest::fileReasons_data()
{
    QTest::addColumn<QString>("content"); // "<dir>" for a directory, "<none>" for a missing file
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "<none>" << "Could not open the Mermaid file.";
    QTest::newRow("directory") << "<dir>" << "Could not open the Mermaid file.";
    QTest::newRow("empty file") << "" << "No Mermaid erDiagram was found in the file.";
    QTest::newRow("no keyword") << "flowchart LR\nA --> B\n" << "No Mermaid erDiagram was found in the file.";
    QTest::newRow("no entities") << "erDiagram\n%% none\n" << "The Mermaid file does not define any ER entities.";
    // Hostile files: each ends in good time with a reason that names the problem.
    QTest::newRow("binary bytes") << QString::fromLatin1("\x01\x02\xff\xfe\x00\x7f PK", 10)
                                  << "No Mermaid erDiagram was found in the file.";
    // 1 << 20 is 1,048,576 braces on a single line, after a valid header: the keyword is found, so
    // the reason is the lack of entities.
    QTest::newRow("a megabyte line of braces") << "erDiagram\n" + QString(1 << 20, QLatin1Char('{'))
                                               << "The Mermaid file does not define any ER entities.";
    QTest::newRow("past the size cap") << "<past the cap>"
                                       << "The Mermaid file is too large to import.";
    QTest::newRow("nothing but comments") << "erDiagram\n" + QString("%% x\n").repeated(200000)
                                          << "The Mermaid file does not define any ER entities.";
}

void MermaidImportTest::fileReasons()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath("d.mmd");
    if (content == "<dir>") {
        path = dir.path();
    } else if (content == "<past the cap>") {
        // A valid diagram, then a hole to one byte past the cap (a sparse file: nothing is written to disk).
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These bytes alone would import well, so only the size can be the reason for refusal.
        f.write("erDiagram\nA ||--o{ B : r\n%% ");
        // One byte over the limit tests the exact boundary.
        QVERIFY(f.resize(kMermaidMaxFileBytes + 1));
    } else if (content != "<none>") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file object ends with this block, which flushes and closes the file before the
        // import opens it.
        f.write(content.toUtf8());
    }
    QString error;
    QVERIFY(mermaidFileToDiagramJson(path, &error).isEmpty());
    QCOMPARE(error, reason);
    // The error pointer is optional: failing without one must still return an empty object.
    QVERIFY(mermaidFileToDiagramJson(path, nullptr).isEmpty());
}

void MermaidImportTest::fileSuccessLeavesErrorAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.md");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The diagram sits in a fenced block of a Markdown file. The stray byte after the fence stands
    // in a text without a byte-order mark and must not make the import fail.
    f.write("# Title\n\n```mermaid\nerDiagram\n  A ||--o{ B : \"r\"\n```\n\xff invalid UTF-8 is no error\n");
    f.close();
    // A preset text shows whether the import writes to the string. On success it must leave the
    // string as it was, not clear it.
    QString error = QStringLiteral("untouched");
    const QJsonObject d = mermaidFileToDiagramJson(path, &error);
    QCOMPARE(d.value("entities").toArray().size(), 2);
    QCOMPARE(error, QStringLiteral("untouched"));
}

void MermaidImportTest::paddedPastTheCap()
{
    // A valid diagram padded to 1.2 GB inside a comment is refused before it is read: it was read whole and
    // decoded, at several gigabytes.
    QTemporaryDir dir;
    const QString path = dir.filePath("padded.mmd");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("erDiagram\nCUSTOMER ||--o{ ORDER : places\nORDER {\nint id PK\n}\n%% ");
        // 1200 << 20 is 1,258,291,200 bytes. The product needs qint64, since a shift that passes
        // 2^31 would not fit a 32-bit int in other such sizes. Growing the file by resize avoids
        // writing the padding out.
        QVERIFY(f.resize(qint64(1200) << 20));
    }
    // The import runs in a child process, so that its memory use can be told apart from that of
    // the other tests. The bound of 300 << 20 bytes is a quarter of the file's size, too little
    // for reading it whole. An empty result means success.
    const QString failure = tessvar_test::failureInChildWithin(
        [&path] {
            QString error;
            const bool refused = mermaidFileToDiagramJson(path, &error).isEmpty() &&
                                 error == QStringLiteral("The Mermaid file is too large to import.");
            // Logs the message actually received, since the returned flag alone does not tell a
            // wrong reason from an accepted file.
            if (!refused)
                qWarning("not refused: \"%s\"", qPrintable(error));
            return refused;
        },
        qint64(300) << 20, 120000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The preset "untouched" stands for no notice at all. One skipped line and several have different
// sentences, so both forms are covered.
void MermaidImportTest::skippedLinesNotice_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("entities");
    QTest::newRow("nothing skipped") << QByteArray("erDiagram\nA ||--o{ B : x\n") << QString("untouched")
                                     << 2;
    QTest::newRow("one line")
        << QByteArray("erDiagram\nA ||--o{ B : x\nA ?? B\n")
        << QString("1 line could not be read as a Mermaid erDiagram statement and was skipped.") << 2;
    QTest::newRow("three lines") << QByteArray("erDiagram\nA ||--o{ B : x\n}\nA ?? B\nC D E\n")
                                 << QString(
                                        "3 lines could not be read as Mermaid erDiagram statements and were "
                                        "skipped.")
                                 << 2;
}

void MermaidImportTest::skippedLinesNotice()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, notice);
    QFETCH(int, entities);
    QString got = QStringLiteral("untouched");
    QString error = QStringLiteral("untouched");
    const QJsonObject diagram = mermaidBytesToDiagramJson(bytes, &error, &got);
    // Skipped lines are reported through the notice only; the import still counts as a success and
    // leaves the error alone.
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(got, notice);
    QCOMPARE(diagram.value("entities").toArray().size(), entities);
    // A failed import says nothing of skipped lines.
    got = QStringLiteral("untouched");
    // The brace is a line that cannot be read, but no entity is left either, so the import fails
    // and the notice must stay as it was.
    QVERIFY(mermaidBytesToDiagramJson("erDiagram\n}\n", &error, &got).isEmpty());
    QCOMPARE(got, QStringLiteral("untouched"));
}

TESSVAR_TEST(MermaidImportTest)
#include "MermaidImportTest.moc"
