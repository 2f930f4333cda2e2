/*
 * Checks the conversion of a database schema, given as JSON, into the JSON of an ER diagram.
 * Table-driven cases feed a schema to schemaToDiagramJson(), flatten the result to one line of
 * text with describeDiagram() and compare that line with the expected one; foreignKeyRowMismatch()
 * then checks the links between key rows and edges separately. Other cases look at what the flat
 * text leaves out: exact object keys, colours, ids and grid positions. One case loads the result
 * into an ERScene and saves it again, so that the links are also checked after a round trip.
 */
#include "TestRegistry.h"

#include "DbImportTestSupport.h"
#include "dbimport/SchemaToDiagramJson.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using dbimport_test::describeDiagram;
using dbimport_test::foreignKeyRowMismatch;
using dbimport_test::json;

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name and is run before it. Renaming one of a pair without the other cuts
// the test off from its rows. Q_OBJECT in a .cpp file is also why the .moc file is included at the
// end.
class SchemaToDiagramJsonTest : public QObject {
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void emptySchema();
    void entityObject();
    void gridPositions_data();
    void gridPositions();
    void freshIdsEveryCall();
    void sameNamedKeysLoadIntoScene();
    void hostileSchema_data();
    void hostileSchema();
};

// Expected text reads "entities | edges". An entity is name(column:type flags), where P is
// primary, U unique and F#n a foreign key whose row names edge n, counted from 0 in the diagram's
// edge list; F#? names no edge in the list. An edge is referenced>referencing, so "P>C" means that
// C holds the key. With no edges the text still ends in "| ", trailing space included.
void SchemaToDiagramJsonTest::convert_data()
{
    QTest::addColumn<QJsonObject>("schema");
    QTest::addColumn<QString>("expected");
    // Takes the schema as text with single-quoted strings, which json() accepts, so the rows need
    // no escaped double quotes.
    const auto row = [](const char* name, const char* schema, const char* expected) {
        QTest::newRow(name) << json(schema) << QString::fromUtf8(expected);
    };
    // Code units put every capital before the small letters: A is 65, B is 66 and a is 97, hence
    // A, B, a. A locale-aware or case-folding sort would put a next to A.
    row("order by code unit, no case folding", "{'tables':[{'name':'B'},{'name':'a'},{'name':'A'}]}",
        "A() B() a() | ");
    row("prefix sorts first", "{'tables':[{'name':'ab'},{'name':'a'}]}", "a() ab() | ");
    // Tables are keyed by name, so the second T replaces the columns of the first instead of
    // adding to them: x is gone and only y is left.
    row("same name twice keeps the later columns",
        "{'tables':[{'name':'T','columns':[{'name':'x','type':'int'}]},{'name':'T','columns':[{'name':'y','"
        "type':'text'}]}]}",
        "T(y:text) | ");
    // All three elements end up with the empty name and so collapse into one entity. The last of
    // them has no columns, which is why the x of the first does not appear.
    row("nameless and non-object tables are one entity",
        "{'tables':[{'columns':[{'name':'x','type':'int'}]},5,{'name':''}]}", "() | ");
    // The element 7 is not skipped: it holds its place as a row with an empty name and type, so
    // the number of rows still matches the length of the column list.
    row("non-object column gives an empty row", "{'tables':[{'name':'T','columns':[7,{'name':'x'}]}]}",
        "T(:, x:) | ");
    row("table without columns", "{'tables':[{'name':'T'}]}", "T() | ");
    row("primary and unique flags",
        "{'tables':[{'name':'T','columns':[{'name':'id','type':'int'},{'name':'code','type':'text'}]}],"
        "'constraints':[{'type':'PRIMARY "
        "KEY','table':'T','columns':['id']},{'type':'UNIQUE','table':'T','columns':['code']}]}",
        "T(id:int P, code:text U) | ");
    row("constraint type in any case",
        "{'tables':[{'name':'T','columns':[{'name':'id'},{'name':'p'}]},{'name':'P','columns':[{'name':'id'}]"
        "}],"
        "'constraints':[{'type':'primary key','table':'T','columns':['id']},"
        "{'type':'Foreign Key','table':'T','columns':['p'],'ref_table':'P','name':'f'}]}",
        "P(id:) T(id: P, p: F#0) | P>T");
    // Folding letter case is the only leniency in the type text. The leading space in ' PRIMARY
    // KEY' is enough to make the constraint unknown, and an unknown constraint sets no flag.
    row("abbreviated, underscored or padded types are ignored",
        "{'tables':[{'name':'T','columns':[{'name':'a'},{'name':'b'},{'name':'c'}]}],"
        "'constraints':[{'type':'PK','table':'T','columns':['a']},{'type':'PRIMARY_KEY','table':'T','columns'"
        ":['b']},"
        "{'type':' PRIMARY KEY','table':'T','columns':['c']}]}",
        "T(a:, b:, c:) | ");
    row("names match case-sensitively",
        "{'tables':[{'name':'T','columns':[{'name':'id'}]}],'constraints':[{'type':'PRIMARY "
        "KEY','table':'T','columns':['ID']}]}",
        "T(id:) | ");
    row("names are not trimmed",
        "{'tables':[{'name':'T','columns':[{'name':'id'}]}],'constraints':[{'type':'PRIMARY KEY','table':'T "
        "','columns':['id']}]}",
        "T(id:) | ");
    // The flags add up on one row: PF#0 is a primary key column that also refers to edge 0.
    row("primary and foreign key on one column",
        "{'tables':[{'name':'P','columns':[{'name':'id'}]},{'name':'C','columns':[{'name':'id'}]}],"
        "'constraints':[{'type':'PRIMARY KEY','table':'C','columns':['id']},"
        "{'type':'FOREIGN KEY','table':'C','columns':['id'],'ref_table':'P','name':'c_p'}]}",
        "C(id: PF#0) P(id:) | P>C");
    // Both keys get their edge, k1 as number 0 and k2 as number 1, but a row has room for a single
    // fkEdgeId. The later constraint overwrites the earlier, so x ends with F#1 and no row names
    // edge 0.
    row("column in two keys carries the later one",
        "{'tables':[{'name':'A'},{'name':'B'},{'name':'C','columns':[{'name':'x'}]}],"
        "'constraints':[{'type':'FOREIGN KEY','table':'C','columns':['x'],'ref_table':'A','name':'k1'},"
        "{'type':'FOREIGN KEY','table':'C','columns':['x'],'ref_table':'B','name':'k2'}]}",
        "A() B() C(x: F#1) | A>C B>C");
    row("composite key in one entry",
        "{'tables':[{'name':'P'},{'name':'C','columns':[{'name':'a'},{'name':'b'}]}],"
        "'constraints':[{'type':'FOREIGN KEY','table':'C','columns':['a','b'],'ref_table':'P','name':'k'}]}",
        "C(a: F#0, b: F#0) P() | P>C");
    // Entries that share both constraint name and table are one key, so a and b point at the same
    // edge. The first entry decides the referenced table: the edge starts at P, and Q gets none
    // even though the second entry names it.
    row("composite key as entries of one name",
        "{'tables':[{'name':'P'},{'name':'Q'},{'name':'C','columns':[{'name':'a'},{'name':'b'}]}],"
        "'constraints':[{'type':'FOREIGN KEY','table':'C','columns':['a'],'ref_table':'P','name':'k'},"
        "{'type':'FOREIGN KEY','table':'C','columns':['b'],'ref_table':'Q','name':'k'}]}",
        "C(a: F#0, b: F#0) P() Q() | P>C");
    row("self reference",
        "{'tables':[{'name':'E','columns':[{'name':'id'},{'name':'boss'}]}],"
        "'constraints':[{'type':'FOREIGN "
        "KEY','table':'E','columns':['boss'],'ref_table':'E','name':'boss_fk'}]}",
        "E(id:, boss: F#0) | E>E");
    // The row keeps its foreign-key flag although no edge can be drawn to a table that is absent,
    // and the description shows this as F#?.
    row("referenced table missing",
        "{'tables':[{'name':'C','columns':[{'name':'p'}]}],"
        "'constraints':[{'type':'FOREIGN KEY','table':'C','columns':['p'],'ref_table':'gone','name':'k'}]}",
        "C(p: F#?) | ");
    row("referencing table missing",
        "{'tables':[{'name':'P','columns':[{'name':'id'}]}],"
        "'constraints':[{'type':'FOREIGN KEY','table':'gone','columns':['id'],'ref_table':'P','name':'k'}]}",
        "P(id:) | ");
    row("keys of a missing table change nothing",
        "{'tables':[{'name':'T','columns':[{'name':'id'}]}],"
        "'constraints':[{'type':'PRIMARY "
        "KEY','table':'X','columns':['id']},{'type':'UNIQUE','table':'X','columns':['id']}]}",
        "T(id:) | ");
    // The number 3 reads as an empty string, which matches the column whose name is empty and
    // marks it unique. Column x shows that the match goes by name and not by position.
    row("non-text constraint column counts as the empty name",
        "{'tables':[{'name':'T','columns':[{'name':''},{'name':'x'}]}],'constraints':[{'type':'UNIQUE','"
        "table':'T','columns':[3]}]}",
        "T(: U, x:) | ");
    // One constraint name on two tables (PostgreSQL allows it): two relationships, each row its own.
    row("same-named keys on two tables",
        "{'tables':[{'name':'customer','columns':[{'name':'id'}]},{'name':'orders','columns':[{'name':'cid'}]"
        "},"
        "{'name':'invoice','columns':[{'name':'cid'}]}],"
        "'constraints':[{'type':'FOREIGN "
        "KEY','table':'orders','columns':['cid'],'ref_table':'customer','name':'fk_customer'},"
        "{'type':'FOREIGN "
        "KEY','table':'invoice','columns':['cid'],'ref_table':'customer','name':'fk_customer'}]}",
        "customer(id:) invoice(cid: F#0) orders(cid: F#1) | customer>invoice customer>orders");
    // Without a name both keys share the empty one, so the table has to tell them apart. It also
    // sets the order: A's edge is number 0 although B's constraint comes first in the list.
    row("unnamed keys on two tables",
        "{'tables':[{'name':'P'},{'name':'A','columns':[{'name':'p'}]},{'name':'B','columns':[{'name':'p'}]}]"
        ","
        "'constraints':[{'type':'FOREIGN KEY','table':'B','columns':['p'],'ref_table':'P'},"
        "{'type':'FOREIGN KEY','table':'A','columns':['p'],'ref_table':'P'}]}",
        "A(p: F#0) B(p: F#1) P() | P>A P>B");
    // Sorted by name and then table, the keys are k on A, k on B and z on B, which become edges 0,
    // 1 and 2. So in B the row p, with key z, shows F#2, while q, with key k, shows F#1. The order
    // of the constraints in the input plays no part.
    row("edges in order of name, then table",
        "{'tables':[{'name':'P'},{'name':'A','columns':[{'name':'p'}]},{'name':'B','columns':[{'name':'p'},{'"
        "name':'q'}]}],"
        "'constraints':[{'type':'FOREIGN KEY','table':'B','columns':['p'],'ref_table':'P','name':'z'},"
        "{'type':'FOREIGN KEY','table':'B','columns':['q'],'ref_table':'A','name':'k'},"
        "{'type':'FOREIGN KEY','table':'A','columns':['p'],'ref_table':'P','name':'k'}]}",
        "A(p: F#0) B(p: F#2, q: F#1) P() | P>A A>B P>B");
}

void SchemaToDiagramJsonTest::convert()
{
    QFETCH(QJsonObject, schema);
    const QJsonObject diagram = schemaToDiagramJson(schema);
    // QTEST fetches the "expected" column by itself, which is why there is no QFETCH for it.
    QTEST(describeDiagram(diagram), "expected");
    // An empty result means that no mismatch was found. This runs for each row of the table,
    // including those whose foreign key leads to no edge.
    QCOMPARE(foreignKeyRowMismatch(diagram), QString());
}

// An empty schema still gives a complete diagram object with empty lists. The optional
// "annotations" key must be absent, not empty.
void SchemaToDiagramJsonTest::emptySchema()
{
    const QJsonObject diagram = schemaToDiagramJson(QJsonObject());
    QCOMPARE(diagram.value("version").toString(), QStringLiteral("1.0"));
    QCOMPARE(diagram.value("type").toString(), QStringLiteral("er-diagram"));
    // The type is checked first because toString() on a missing key also gives an empty string, so
    // the comparison alone would pass with no dialect at all. The isArray() checks below are there
    // for the same reason, as toArray() gives an empty array for a missing key.
    QVERIFY(diagram.value("dialect").isString());
    QCOMPARE(diagram.value("dialect").toString(), QString());
    QVERIFY(diagram.value("entities").isArray() && diagram.value("entities").toArray().isEmpty());
    QVERIFY(diagram.value("edges").isArray() && diagram.value("edges").toArray().isEmpty());
    QVERIFY(!diagram.contains("annotations"));
}

// Pins the exact set of keys and the default colours of the objects. A key added to or dropped
// from the conversion has to be changed in these lists as well.
void SchemaToDiagramJsonTest::entityObject()
{
    const QJsonObject diagram = schemaToDiagramJson(json(
        "{'meta':{'dialect':'postgresql'},'tables':[{'name':'P','columns':[{'name':'id','type':'integer'}]},"
        "{'name':'C','columns':[{'name':'p','type':'integer','nullable':true}]}],"
        "'constraints':[{'type':'FOREIGN KEY','table':'C','columns':['p'],'ref_table':'P','name':'k'}]}"));
    QCOMPARE(diagram.value("dialect").toString(), QStringLiteral("postgresql"));
    // Entities come out sorted by name, so index 0 is C, the table with the foreign key, and index
    // 1 is P, although the schema lists P first.
    const QJsonObject child = diagram.value("entities").toArray().at(0).toObject();
    // QJsonObject::keys() returns its keys sorted, so this list and the two further down must be
    // in alphabetical order for the comparison to hold.
    const QStringList keys{"attributes", "bgDark", "bgLight", "fgDark",   "fgLight", "hdrDark", "hdrLight",
                           "id",         "title",  "txtDark", "txtLight", "x",       "y"};
    QCOMPARE(child.keys(), keys);
    QCOMPARE(child.value("bgLight").toString(), QStringLiteral("#F7F7F7"));
    QCOMPARE(child.value("bgDark").toString(), QStringLiteral("#2B2F36"));
    QCOMPARE(child.value("fgLight").toString(), QStringLiteral("#2E2E2E"));
    QCOMPARE(child.value("fgDark").toString(), QStringLiteral("#C7CED9"));
    QCOMPARE(child.value("hdrLight").toString(), QStringLiteral("#F7F7F7"));
    QCOMPARE(child.value("hdrDark").toString(), QStringLiteral("#2B2F36"));
    QCOMPARE(child.value("txtLight").toString(), QStringLiteral("#111111"));
    QCOMPARE(child.value("txtDark").toString(), QStringLiteral("#F8FAFC"));
    // Ids are UUIDs in lower case without the braces that QUuid::toString() adds by default.
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QVERIFY(uuid.match(child.value("id").toString()).hasMatch());

    const QJsonObject row = child.value("attributes").toArray().at(0).toObject();
    // The column's 'nullable' is not carried over to the diagram row.
    const QStringList rowKeys{"fkEdgeId", "isForeignKey", "isPrimaryKey", "isUniqueKey", "name", "type"};
    QCOMPARE(row.keys(), rowKeys);
    const QJsonObject parentRow =
        diagram.value("entities").toArray().at(1).toObject().value("attributes").toArray().at(0).toObject();
    // A row that is no foreign key has no fkEdgeId at all, instead of an empty one.
    QVERIFY(!parentRow.contains("fkEdgeId"));

    const QJsonObject edge = diagram.value("edges").toArray().at(0).toObject();
    const QStringList edgeKeys{"endCard", "from", "id", "startCard", "to"};
    QCOMPARE(edge.keys(), edgeKeys);
    QVERIFY(uuid.match(edge.value("id").toString()).hasMatch());
    // The default of -1 separates a missing key from a real 0, since toInt() without it gives 0
    // for both.
    QCOMPARE(edge.value("startCard").toInt(-1), 0);
    QCOMPARE(edge.value("endCard").toInt(-1), 1);
    QCOMPARE(row.value("fkEdgeId").toString(), edge.value("id").toString());
}

// Cells start at 60,60 and are 320 apart across and 260 down. The expected values fit a column
// count of the square root of the table count, rounded up: five and nine tables give 3 columns,
// ten give 4. With ten, index 9 falls in column 1 of row 2, which is x = 60 + 320 = 380 and y = 60
// + 2 * 260 = 580.
void SchemaToDiagramJsonTest::gridPositions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("position");
    QTest::newRow("one") << 1 << 0 << QPointF(60, 60);
    QTest::newRow("two, second") << 2 << 1 << QPointF(380, 60);
    QTest::newRow("five, third") << 5 << 2 << QPointF(700, 60);
    QTest::newRow("five, fourth wraps") << 5 << 3 << QPointF(60, 320);
    QTest::newRow("five, fifth") << 5 << 4 << QPointF(380, 320);
    QTest::newRow("nine in three columns") << 9 << 8 << QPointF(700, 580);
    QTest::newRow("ten in four columns") << 10 << 9 << QPointF(380, 580);
}

void SchemaToDiagramJsonTest::gridPositions()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QPointF, position);
    QJsonArray tables;
    // The names t0 to t9 sort in the order of their numbers, so the entity at an index is the
    // table made with that number. With more than ten tables t10 would sort before t2 and the
    // title check below would fail.
    for (int i = 0; i < count; ++i)
        tables.append(QJsonObject{{"name", QStringLiteral("t%1").arg(i)}});
    const QJsonObject entity =
        schemaToDiagramJson(QJsonObject{{"tables", tables}}).value("entities").toArray().at(index).toObject();
    QCOMPARE(entity.value("title").toString(), QStringLiteral("t%1").arg(index));
    QVERIFY(entity.value("x").isDouble());
    QCOMPARE(QPointF(entity.value("x").toDouble(), entity.value("y").toDouble()), position);
}

void SchemaToDiagramJsonTest::freshIdsEveryCall()
{
    const QJsonObject schema = json(
        "{'tables':[{'name':'P'},{'name':'C','columns':[{'name':'p'}]}],"
        "'constraints':[{'type':'FOREIGN KEY','table':'C','columns':['p'],'ref_table':'P','name':'k'}]}");
    const QJsonObject first = schemaToDiagramJson(schema);
    const QJsonObject second = schemaToDiagramJson(schema);
    QSet<QString> ids;
    for (const QJsonObject& diagram : {first, second}) {
        for (const QJsonValue& e : diagram.value("entities").toArray())
            ids.insert(e.toObject().value("id").toString());
        for (const QJsonValue& e : diagram.value("edges").toArray())
            ids.insert(e.toObject().value("id").toString());
    }
    // Each call makes two entities and one edge, so two calls give 3 + 3 = 6 ids. A smaller set
    // means that an id was repeated, within one diagram or between the two.
    QCOMPARE(ids.size(), 6);
}

// The scene keeps what the conversion made: each same-named key's rows stay on the entity its own edge
// ends at.
void SchemaToDiagramJsonTest::sameNamedKeysLoadIntoScene()
{
    const QJsonObject diagram = schemaToDiagramJson(
        json("{'tables':[{'name':'customer','columns':[{'name':'id','type':'int'}]},"
             "{'name':'orders','columns':[{'name':'cid','type':'int'}]},{'name':'invoice','columns':[{'name':"
             "'cid','type':'int'}]}],"
             "'constraints':[{'type':'PRIMARY KEY','table':'customer','columns':['id']},"
             "{'type':'FOREIGN "
             "KEY','table':'orders','columns':['cid'],'ref_table':'customer','name':'fk_customer'},"
             "{'type':'FOREIGN "
             "KEY','table':'invoice','columns':['cid'],'ref_table':'customer','name':'fk_customer'}]}"));
    ERScene scene;
    QVERIFY(scene.loadFromJson(diagram));
    QCOMPARE(scene.tableCount(), 3);
    QCOMPARE(scene.edgeCount(), 2);
    const QJsonObject again = scene.toJson();
    // The same check as on a fresh conversion, here on what the scene saved, so a link lost or
    // swapped while loading or saving shows up.
    QCOMPARE(foreignKeyRowMismatch(again), QString());
    int linkedRows = 0;
    for (QGraphicsItem* item : scene.items()) {
        // The scene returns items of every kind, and the static_cast below is valid only after
        // this check of type().
        if (item->type() != EntityItem::Type)
            continue;
        auto* entity = static_cast<EntityItem*>(item);
        for (int i = 0; i < entity->attributeCount(); ++i) {
            if (entity->attributeFkEdgeId(i).isEmpty())
                continue;
            ++linkedRows;
            bool endsHere = false;
            for (EdgeItem* edge : entity->edges())
                endsHere = endsHere || edge->id() == entity->attributeFkEdgeId(i);
            QVERIFY2(endsHere, qPrintable(entity->title()));
        }
    }
    // Guards the loop above, which would pass without checking anything if the scene had lost its
    // links. The two rows are the cid columns of orders and invoice.
    QCOMPARE(linkedRows, 2);
}

// Script output as a broken or hostile script might write it: the conversion keeps what is valid, drops
// the rest, and every foreign-key row names an edge of its own table pair.
void SchemaToDiagramJsonTest::hostileSchema_data()
{
    QTest::addColumn<QJsonObject>("schema");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const QJsonObject& schema, const char* expected) {
        QTest::newRow(name) << schema << QString::fromUtf8(expected);
    };
    row("lists of the wrong types", json("{'tables':'T','constraints':{'a':1}}"), " | ");
    // The first six elements all count as nameless, including the bare string 'T', which is not
    // taken for a table name, so they share the one entity with the empty name.
    row("table elements of every type",
        json("{'tables':[1,'T',null,[],{'name':5},{'name':''},{'name':'A'}]}"), "() A() | ");
    row("column elements of every type",
        json("{'tables':[{'name':'A','columns':[1,'c',null,{'name':7},{'name':'id','data_type':[]}]}]}"),
        "A(:, :, :, :, id:) | ");
    // Only the flag on p survives. 'nope' matches no column, the key of 'Gone' has no entity to
    // belong to, and the primary key gives its columns as a plain string instead of a list, so it
    // marks nothing.
    row("keys to missing tables and columns",
        json("{'tables':[{'name':'A','columns':[{'name':'p'}]}],'constraints':[{'type':'FOREIGN "
             "KEY','table':'A',"
             "'columns':['p','nope'],'ref_table':'Missing'},{'type':'FOREIGN "
             "KEY','table':'Gone','columns':['p'],"
             "'ref_table':'A'},{'type':'PRIMARY KEY','table':'A','columns':'p'}]}"),
        "A(p: F#?) | ");
    row("a key to its own table",
        json("{'tables':[{'name':'A','columns':[{'name':'id'},{'name':'parent'}]}],'constraints':[{'type':'"
             "FOREIGN KEY',"
             "'table':'A','columns':['parent'],'ref_table':'A'}]}"),
        "A(id:, parent: F#0) | A>A");
    QJsonArray columns;
    for (int i = 0; i < 20000; ++i)
        columns.append(QJsonObject{{"name", QStringLiteral("c%1").arg(i)}});
    const QJsonObject wide{{"tables", QJsonArray{QJsonObject{{"name", QString(100000, QLatin1Char('n'))},
                                                             {"columns", columns}}}}};
    // The number is the length of the full description: 100000 for the table name, 108890 for the
    // column names, 20000 colons, 39998 for the separators between columns, 2 parentheses and 3
    // for " | ", which makes 268893.
    row("a megabyte of names over 20,000 columns", wide, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn268893");
}

void SchemaToDiagramJsonTest::hostileSchema()
{
    QFETCH(QJsonObject, schema);
    const QJsonObject diagram = schemaToDiagramJson(schema);
    const QString description = describeDiagram(diagram);
    // Long descriptions are cut to their first 40 characters followed by their total length, so
    // the expected text stays short while a lost or altered column still tends to change the
    // number.
    QTEST(description.size() > 200 ? description.left(40) + QString::number(description.size()) : description,
          "expected");
    QCOMPARE(foreignKeyRowMismatch(diagram), QString());
}

TESSVAR_TEST(SchemaToDiagramJsonTest)
#include "SchemaToDiagramJsonTest.moc"
