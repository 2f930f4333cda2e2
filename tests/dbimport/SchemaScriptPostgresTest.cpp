/*
 * Starts a PostgreSQL server, fills it with the schema below, runs the inspection script on it
 * through the importer and compares the results with fixed texts. initTestCase must come first: it
 * makes the server and keeps the result of one run in m_shop, which schemaJson, diagram and
 * loadedIntoScene read without connecting again. connectionFailures and noTables do their own runs
 * against the same server, with a wrong password or a schema without tables. The helpers in the
 * unnamed namespace turn JSON into sorted or ordered text lines, so that a comparison covers a
 * whole result at once.
 */
#include "TestRegistry.h"

#include "DbImportTestSupport.h"
#include "PostgresTestServer.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

using dbimport_test::describeDiagram;
using dbimport_test::foreignKeyRowMismatch;
using dbimport_test::runInspector;

namespace {

// Composite primary and foreign keys (key order unlike column order), a self-reference, one key name on
// two tables, UNIQUE, a view, a partitioned table with a partition, a dropped column, a key into a
// second schema, a quoted mixed-case name, and tables of the second schema that must not show.
const char* const ShopSchema = R"sql(
CREATE SCHEMA shop;
CREATE SCHEMA other;
CREATE SCHEMA empty;
CREATE TABLE other.region (code text PRIMARY KEY);
CREATE TABLE shop.customer (
  id integer CONSTRAINT customer_pkey PRIMARY KEY,
  email varchar(120) NOT NULL CONSTRAINT customer_email_key UNIQUE,
  region_code text CONSTRAINT customer_region_fk REFERENCES other.region (code),
  referrer_id integer CONSTRAINT customer_referrer_fk REFERENCES shop.customer (id));
CREATE TABLE shop.orders (
  order_no integer, branch smallint, customer_id integer, placed timestamp without time zone,
  total numeric(10,2),
  CONSTRAINT orders_pkey PRIMARY KEY (branch, order_no),
  CONSTRAINT fk_customer FOREIGN KEY (customer_id) REFERENCES shop.customer (id));
CREATE TABLE shop.invoice (
  id bigint CONSTRAINT invoice_pkey PRIMARY KEY, legacy text, customer_id integer,
  CONSTRAINT fk_customer FOREIGN KEY (customer_id) REFERENCES shop.customer (id));
ALTER TABLE shop.invoice DROP COLUMN legacy;
CREATE TABLE shop."OrderLine" (
  "LineNo" integer, order_no integer, branch smallint, qty integer DEFAULT 1,
  CONSTRAINT "OrderLine_pkey" PRIMARY KEY (branch, order_no, "LineNo"),
  CONSTRAINT "OrderLine_order_fk" FOREIGN KEY (branch, order_no) REFERENCES shop.orders (branch, order_no));
CREATE TABLE shop.events (
  id integer, at date NOT NULL, note text,
  customer_id integer CONSTRAINT events_customer_fk REFERENCES shop.customer (id)) PARTITION BY RANGE (at);
CREATE TABLE shop.events_2026 PARTITION OF shop.events FOR VALUES FROM ('2026-01-01') TO ('2027-01-01');
CREATE VIEW shop.big_orders AS SELECT * FROM shop.orders WHERE total > 100;
CREATE TABLE other.audit (id integer PRIMARY KEY, customer_id integer REFERENCES shop.customer (id));
)sql";

// One line per constraint, such as "FOREIGN KEY customer customer_region_fk [region_code] ->
// other.region". The columns stay in the order of the JSON, so a composite key with its columns
// swapped gives a different line.
QStringList constraintLines(const QJsonObject& schema)
{
    QStringList lines;
    for (const QJsonValue& value : schema.value("constraints").toArray()) {
        const QJsonObject c = value.toObject();
        QStringList columns;
        for (const QJsonValue& column : c.value("columns").toArray())
            columns.append(column.toString());
        QString line = c.value("type").toString() + ' ' + c.value("table").toString() + ' ' +
                       c.value("name").toString() + " [" + columns.join(',') + ']';
        // Keys that refer to no table, primary and unique, lack this member and end at the
        // bracket.
        if (c.contains("ref_table"))
            line += " -> " + c.value("ref_table").toString();
        lines.append(line);
    }
    // Makes the result independent of the order in which the script lists constraints. The
    // comparison goes by character code, so "OrderLine" comes before "customer" in the expected
    // lists.
    lines.sort();
    return lines;
}

// One line per table, such as "invoice(id:bigint, customer_id:integer)". Nothing is sorted here,
// unlike in constraintLines, so the order of tables and columns is part of what is checked.
QStringList tableLines(const QJsonObject& schema)
{
    QStringList lines;
    for (const QJsonValue& value : schema.value("tables").toArray()) {
        QStringList columns;
        for (const QJsonValue& column : value.toObject().value("columns").toArray())
            columns.append(column.toObject().value("name").toString() + ':' +
                           column.toObject().value("type").toString());
        lines.append(value.toObject().value("name").toString() + '(' + columns.join(", ") + ')');
    }
    return lines;
}

// Entities by id (title and rows) and edges by id (ends), the parts of a diagram that a load into the
// scene and a write back must keep.
QString diagramFacts(const QJsonObject& diagram)
{
    QStringList facts;
    for (const QJsonValue& value : diagram.value("entities").toArray()) {
        const QJsonObject entity = value.toObject();
        QStringList rows;
        for (const QJsonValue& r : entity.value("attributes").toArray()) {
            // A row reads name:type:flags:edge, with the flags for primary, unique and foreign key
            // as three digits. For order_no of OrderLine, in both the primary and the foreign key,
            // that is "order_no:integer:101:" and the id of the edge to orders. Rows keep their
            // order within an entity.
            const QJsonObject row = r.toObject();
            rows.append(QStringLiteral("%1:%2:%3%4%5:%6")
                            .arg(row.value("name").toString(), row.value("type").toString())
                            .arg(int(row.value("isPrimaryKey").toBool()))
                            .arg(int(row.value("isUniqueKey").toBool()))
                            .arg(int(row.value("isForeignKey").toBool()))
                            .arg(row.value("fkEdgeId").toString()));
        }
        facts.append("entity " + entity.value("id").toString() + ' ' + entity.value("title").toString() +
                     " [" + rows.join(", ") + ']');
    }
    for (const QJsonValue& value : diagram.value("edges").toArray()) {
        const QJsonObject edge = value.toObject();
        facts.append("edge " + edge.value("id").toString() + ' ' + edge.value("from").toString() + '>' +
                     edge.value("to").toString());
    }
    // The order of entities and edges in the file does not count, since the scene may write them
    // in another one; the ids in the lines still tie rows to edges.
    facts.sort();
    return facts.join('\n');
}

} // namespace

class SchemaScriptPostgresTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void schemaJson();
    void diagram();
    void loadedIntoScene();
    void connectionFailures_data();
    void connectionFailures();
    void noTables_data();
    void noTables();

private:
    QStringList arguments(const QString& schema) const;
    // Null until initTestCase creates it; arguments() dereferences it, so it may be called only
    // after that.
    std::unique_ptr<PostgresTestServer> m_server;
    QString m_python;
    // Result of the one successful run on schema "shop". Tests that use it must not change it, or
    // the later ones would see the change.
    dbimport_test::InspectorRun m_shop;
};

// Checks for the server binaries and for a Python with the driver before it starts anything. The
// schema has to be in place before the script runs, because m_shop is filled just once.
void SchemaScriptPostgresTest::initTestCase()
{
    if (PostgresTestServer::binDirectory().isEmpty())
        TESSVAR_SKIP_OR_FAIL_MISSING("PostgreSQL server binaries not found (Debian package postgresql)");
    m_python = PostgresTestServer::pythonWithPsycopg2();
    if (m_python.isEmpty())
        TESSVAR_SKIP_OR_FAIL_MISSING("no Python with psycopg2 (Debian package python3-psycopg2)");
    m_server = std::make_unique<PostgresTestServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->runSql(QString::fromUtf8(ShopSchema), &error), qPrintable(error));
    m_shop = runInspector(m_python, arguments("shop"), m_server->password());
    // An import that worked has no failures and is marked finished; the failure tests further down
    // expect one failure and no finish.
    QCOMPARE(m_shop.failures, QStringList());
    QVERIFY(m_shop.finished);
}

void SchemaScriptPostgresTest::cleanupTestCase()
{
    // Destroys the server here instead of with the test object. Resetting a null pointer does
    // nothing, so this also holds if initTestCase ended before making a server.
    m_server.reset();
}

// The command line shared by the runs in this class, as pairs of option and value; only the schema
// varies. The password is not among them: callers hand it to runInspector separately.
QStringList SchemaScriptPostgresTest::arguments(const QString& schema) const
{
    return {"--dialect",      "postgresql",     "--host",
            m_server->host(), "--port",         QString::number(m_server->port()),
            "--user",         m_server->user(), "--schema",
            schema,           "--dbname",       m_server->database()};
}

void SchemaScriptPostgresTest::schemaJson()
{
    QCOMPARE(m_shop.schema.value("meta").toObject().value("dialect").toString(),
             QStringLiteral("postgresql"));
    // Base and partitioned tables, not views nor partitions; the server's type texts; dropped columns gone.
    QCOMPARE(tableLines(m_shop.schema),
             (QStringList{
                 "OrderLine(LineNo:integer, order_no:integer, branch:smallint, qty:integer)",
                 "customer(id:integer, email:character varying(120), region_code:text, referrer_id:integer)",
                 "events(id:integer, at:date, note:text, customer_id:integer)",
                 "invoice(id:bigint, customer_id:integer)",
                 "orders(order_no:integer, branch:smallint, customer_id:integer, placed:timestamp without "
                 "time zone, total:numeric(10,2))"}));
    // Columns in key order; a key out of the schema names its schema.
    QCOMPARE(constraintLines(m_shop.schema),
             (QStringList{"FOREIGN KEY OrderLine OrderLine_order_fk [branch,order_no] -> orders",
                          "FOREIGN KEY customer customer_referrer_fk [referrer_id] -> customer",
                          "FOREIGN KEY customer customer_region_fk [region_code] -> other.region",
                          "FOREIGN KEY events events_customer_fk [customer_id] -> customer",
                          "FOREIGN KEY invoice fk_customer [customer_id] -> customer",
                          "FOREIGN KEY orders fk_customer [customer_id] -> customer",
                          "PRIMARY KEY OrderLine OrderLine_pkey [branch,order_no,LineNo]",
                          "PRIMARY KEY customer customer_pkey [id]", "PRIMARY KEY invoice invoice_pkey [id]",
                          "PRIMARY KEY orders orders_pkey [branch,order_no]",
                          "UNIQUE customer customer_email_key [email]"}));
    // An empty list would let the loop below pass without checking anything. The loop makes sure
    // that no progress text shows the password.
    QVERIFY(!m_shop.progress.isEmpty());
    for (const QString& text : m_shop.progress)
        QVERIFY2(!text.contains(m_server->password()), qPrintable(text));
}

void SchemaScriptPostgresTest::diagram()
{
    // After the bar come the edges, from the referenced table to the one holding the key, and F#n
    // is the position of the row's edge in that list. Both order_no and branch of OrderLine carry
    // F#0, the edge orders>OrderLine, because one composite key makes one edge. region_code has
    // F#?, since other.region is outside the imported schema and there is no entity to draw an
    // edge to.
    QCOMPARE(describeDiagram(m_shop.erJson),
             QStringLiteral(
                 "OrderLine(LineNo:integer P, order_no:integer PF#0, branch:smallint PF#0, qty:integer) "
                 "customer(id:integer P, email:character varying(120) U, region_code:text F#?, "
                 "referrer_id:integer F#1) "
                 "events(id:integer, at:date, note:text, customer_id:integer F#2) "
                 "invoice(id:bigint P, customer_id:integer F#3) "
                 "orders(order_no:integer P, branch:smallint P, customer_id:integer F#4, "
                 "placed:timestamp without time zone, total:numeric(10,2)) | "
                 "orders>OrderLine customer>customer customer>events customer>invoice customer>orders"));
    QCOMPARE(m_shop.erJson.value("dialect").toString(), QStringLiteral("postgresql"));
    // An empty text means that no mismatch was found between foreign key rows and edges.
    QCOMPARE(foreignKeyRowMismatch(m_shop.erJson), QString());
}

void SchemaScriptPostgresTest::loadedIntoScene()
{
    ERScene scene;
    QVERIFY(scene.loadFromJson(m_shop.erJson));
    // Five tables, and five edges for six foreign keys: customer_region_fk leads out of the schema
    // and gets none.
    QCOMPARE(scene.tableCount(), 5);
    QCOMPARE(scene.edgeCount(), 5);
    EntityItem* line = nullptr;
    // items() returns graphics items of all kinds, so the type has to be tested before the cast
    // that reads the title. The scene keeps ownership of the entity that is found.
    for (QGraphicsItem* item : scene.items())
        if (item->type() == EntityItem::Type &&
            static_cast<EntityItem*>(item)->title() == QLatin1String("OrderLine"))
            line = static_cast<EntityItem*>(item);
    QVERIFY(line);
    QCOMPARE(line->attributeCount(), 4);
    // A foreign key over two columns still makes a single edge; the next checks find its id on
    // both rows.
    QCOMPARE(line->edges().size(), 1);
    const EdgeItem* toOrders = line->edges().first();
    // Rows count from 0 in column order: LineNo, order_no, branch, qty. Rows 1 and 2 form the
    // foreign key, while LineNo belongs to the primary key only and so has no edge id.
    QCOMPARE(line->attributeFkEdgeId(1), toOrders->id());
    QCOMPARE(line->attributeFkEdgeId(2), toOrders->id());
    QCOMPARE(line->attributeFkEdgeId(0), QString());
    QCOMPARE(line->primaryKeyAttributes().size(), 3);

    // Written again by the scene: the same entities, rows and edges.
    QCOMPARE(diagramFacts(scene.toJson()), diagramFacts(m_shop.erJson));
}

void SchemaScriptPostgresTest::connectionFailures_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << "Wr0ng-Secret-9"
                                    << "password authentication failed for user \"tessvar_test\"";
    // This text has an inner space and both kinds of quotes, but no blanks at its ends. It must be
    // refused just like an unrelated password.
    QTest::newRow("password trimmed is wrong") << "pa ss'wo\"rd"
                                               << "password authentication failed";
    // The client library gives this reason itself when the server asks for a password and it has
    // none to send, so the wording differs from a refused login.
    QTest::newRow("no password") << ""
                                 << "no password supplied";
}

void SchemaScriptPostgresTest::connectionFailures()
{
    QFETCH(QString, password);
    QFETCH(QString, reason);
    // The arguments are those of the successful run in initTestCase, so only the password can
    // account for the failure.
    const auto run = runInspector(m_python, arguments("shop"), password);
    QVERIFY(!run.finished);
    QCOMPARE(run.failures.size(), 1);
    const QString message = run.failures.first();
    // The reason is the last line of what the script wrote on standard error, after its progress.
    QVERIFY2(message.startsWith(QLatin1String("Python exited with code 1.\n")), qPrintable(message));
    // Progress lines may stand between the exit code and the reason, hence the last line is taken.
    // Only part of the reason is compared, because the client library can put connection details
    // around it.
    const QString last = message.section('\n', -1);
    QVERIFY2(last.startsWith(QLatin1String("Could not connect to PostgreSQL: ")) && last.contains(reason),
             qPrintable(message));
    // Every string contains the empty string, so without this condition the checks below would
    // fail for an empty password.
    if (!password.isEmpty()) {
        QVERIFY(!message.contains(password));
        for (const QString& text : run.progress)
            QVERIFY(!text.contains(password));
    }
}

// No tables: exit 2 with a reason, so an empty import never replaces the open project.
void SchemaScriptPostgresTest::noTables_data()
{
    QTest::addColumn<QString>("schema");
    // This schema exists in the server but holds no tables, while the one in the next row was
    // never created. Both must end in the same message.
    QTest::newRow("schema without tables") << "empty";
    QTest::newRow("missing schema") << "nowhere";
    QTest::newRow("name like an option") << "-x";
    QTest::newRow("empty name") << "";
}

void SchemaScriptPostgresTest::noTables()
{
    QFETCH(QString, schema);
    // The right password is used, so the run gets past connecting and fails on the lookup. That
    // gives exit code 2, where a failed connection gives 1.
    const auto run = runInspector(m_python, arguments(schema), m_server->password());
    QVERIFY(!run.finished);
    QCOMPARE(run.failures.size(), 1);
    QVERIFY(run.failures.first().startsWith(QLatin1String("Python exited with code 2.\n")));
    // The name must come back unchanged: "-x" has to be read as the value of --schema, giving: No
    // tables found in schema "-x".
    QCOMPARE(run.failures.first().section('\n', -1),
             QStringLiteral("No tables found in schema \"%1\".").arg(schema));
}

// The .moc include after this line is needed because a class with Q_OBJECT is declared in a source
// file; without it the class's meta-object code would be missing at link time.
TESSVAR_TEST(SchemaScriptPostgresTest)
#include "SchemaScriptPostgresTest.moc"
