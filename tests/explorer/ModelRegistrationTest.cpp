/*
 * Checks how the window's sync object carries scene items into the model: entities become tables
 * or views, their rows become columns and key constraints, and edges become relationships with
 * foreign keys. The tests build entities from short row texts, then register them one by one or
 * all at once with syncModelFromScene. When they register one by one, both entities go before the
 * edge that joins them, since its foreign key refers to columns of both tables. Results are
 * compared by column name, because the model links columns by id.
 */
#include "ExplorerTestSupport.h"
#include "TestRegistry.h"

#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"

#include <QUuid>
#include <QtTest>

using namespace explorer_test;

namespace {

// Quiet the scene's own diagnostics (createEdge logs every call).
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // An installed handler takes the place of the earlier one, so whatever is not dropped here has
    // to be printed below, or warnings would vanish too.
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// A table entity on the window's scene; rows "name" or "name:TYPE", with "+pk" and "+uk" markers.
EntityItem* addEntity(MainWindow& w, const QString& id, const QString& title, const QStringList& rows,
                      EntityKind kind = EntityKind::Table)
{
    auto* entity = new EntityItem(title, QSizeF(150, 70));
    // An empty id is not set, which lets a test see which id the entity ends up with by itself.
    if (!id.isEmpty())
        entity->setId(id);
    // The scene owns the entity from here on. Deleting the entity takes it out of the scene again,
    // which the tests with several steps make use of.
    w.scene()->addItem(entity);
    if (kind == EntityKind::EntityView)
        entity->setKind(kind);
    // Takes each row by value, since the markers are cut out of it in place.
    for (QString row : rows) {
        const bool pk = row.contains("+pk");
        const bool uk = row.contains("+uk");
        // The markers go before the split at the colon, or they would end up in the type.
        // "id:BIGINT+pk" gives the name "id", the type "BIGINT" and a primary key, while "id+pk"
        // has no colon and gets the type "TEXT".
        row.remove("+pk").remove("+uk");
        const QString name = row.section(':', 0, 0);
        const QString type = row.contains(':') ? row.section(':', 1) : QStringLiteral("TEXT");
        entity->addAttribute(name, type, pk, uk, false, false);
    }
    return entity;
}

// Translates column ids to names and keeps their order. An id the table does not know becomes "?"
// followed by the id, so a broken link shows up in the failed comparison and does not crash the
// test.
QStringList columnNames(const TableItem* table, const QStringList& ids)
{
    QStringList names;
    for (const QString& id : ids) {
        const ColumnItem* column = table->columnById(id);
        names.append(column ? column->name() : QStringLiteral("?") + id);
    }
    return names;
}

// "PrimaryKey pk_t [id,code]" per constraint, in order.
QStringList describeConstraints(const TableItem* table)
{
    // Indexed by type(), so the order must match the numbers of the constraint types, from 0 for
    // the primary key to 3 for the check.
    static const char* const types[] = {"PrimaryKey", "ForeignKey", "Unique", "Check"};
    QStringList out;
    const QList<ConstraintItem*> constraints = table->constraints();
    for (const ConstraintItem* c : constraints)
        out.append(QStringLiteral("%1 %2 [%3]")
                       .arg(QString::fromLatin1(types[c->type()]), c->name(),
                            columnNames(table, c->columns()).join(',')));
    return out;
}

} // namespace

class ModelRegistrationTest : public QObject {
    Q_OBJECT

private slots:
    // Set once for the whole class. The earlier handler is kept so that cleanupTestCase can put it
    // back and the muting ends with this class.
    void initTestCase() { m_previousHandler = qInstallMessageHandler(dropDebugMessages); }
    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    void init()
    {
        m_window = new MainWindow;
        // No fixture is loaded here: the tests use the model that a new window has as its current
        // one.
        m_model = m_window->currentModel();
        QVERIFY(m_model);
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        QVERIFY(noTopLevelWindowsLeft());
    }

    void customerOrderRelationship()
    {
        EntityItem* customer = addEntity(*m_window, "C", "customer", {"id:BIGINT+pk", "name"});
        EntityItem* order = addEntity(*m_window, "O", "order", {"id:BIGINT+pk", "total:NUMERIC(10,2)"});
        // The edge is made before the entities are registered, because it adds the foreign-key row
        // to the child. Registering "order" afterwards turns that row into a column like the
        // others.
        EdgeItem* edge = m_window->scene()->createEdge(customer, order, true);
        QVERIFY(edge);
        m_window->sync()->registerEntityInModel(customer);
        m_window->sync()->registerEntityInModel(order);
        m_window->sync()->registerEdgeInModel(edge);

        RelationshipItem* rel = m_model->relationship(edge->id());
        QVERIFY(rel);
        QCOMPARE(rel->name(), QStringLiteral("customer_order"));
        QCOMPARE(rel->fromTableId(), QStringLiteral("C"));
        QCOMPARE(rel->toTableId(), QStringLiteral("O"));
        TableItem* orderTable = m_model->table("O");
        TableItem* customerTable = m_model->table("C");
        QVERIFY(orderTable && customerTable);
        ConstraintItem* fk = orderTable->constraintById(rel->constraintId());
        QVERIFY(fk);
        QCOMPARE(fk->type(), int(ConstraintItem::ForeignKey));
        QCOMPARE(fk->name(), QStringLiteral("fk_customer_order"));
        QCOMPARE(fk->referencedTableId(), QStringLiteral("C"));
        // The child's foreign-key rows are those the edge made; they were registered with the entity.
        QStringList fkRows;
        for (int i = 0; i < order->attributeCount(); ++i) {
            // Finds the row by the id of its edge and not by a name, so the test does not depend
            // on how the scene names such rows.
            if (order->attributeFkEdgeId(i) == edge->id())
                fkRows.append(order->attributeName(i));
        }
        QCOMPARE(fkRows.size(), 1);
        QCOMPARE(columnNames(orderTable, fk->columns()), fkRows);
        // The foreign key must refer to the same column ids as the parent's primary key; the next
        // check shows that they are the ids of "id".
        QCOMPARE(fk->referencedColumns(), customerTable->constraintByType(ConstraintItem::PrimaryKey)->columns());
        QCOMPARE(columnNames(customerTable, fk->referencedColumns()), QStringList{"id"});
        const ColumnItem* total = orderTable->columnByName("total");
        // The type text is taken apart: "NUMERIC(10,2)" becomes the type NUMERIC with precision 10
        // and scale 2.
        QCOMPARE(total->dataType(), QStringLiteral("NUMERIC"));
        QCOMPARE(total->precision(), 10);
        QCOMPARE(total->scale(), 2);
        // A key row makes its column not nullable, while a plain row leaves it nullable.
        QVERIFY(!orderTable->columnByName("id")->isNullable());
        QVERIFY(orderTable->columnByName("total")->isNullable());

        // Renamed in between, it is named again; its constraint keeps its first name.
        rel->setName(QStringLiteral("places"));
        customer->setTitle(QStringLiteral("client"));
        m_window->sync()->registerEntityInModel(customer);
        m_window->sync()->registerEdgeInModel(edge);
        QCOMPARE(rel->name(), QStringLiteral("client_order"));
        // Compares pointers: registering the edge again must find the constraint it made the first
        // time and not create another.
        QCOMPARE(orderTable->constraintById(rel->constraintId()), fk);
        QCOMPARE(fk->name(), QStringLiteral("fk_customer_order"));
        QCOMPARE(m_model->relationships().size(), 1);
        int foreignKeys = 0;
        // The comparison adds 1 for a foreign key and 0 for other constraints.
        for (const ConstraintItem* c : orderTable->constraints())
            foreignKeys += c->type() == ConstraintItem::ForeignKey;
        QCOMPARE(foreignKeys, 1);
    }

    void keyConstraintEvolution_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("constraints");
        // Each step registers an entity "T" anew: "title=...;" then its rows.
        QTest::newRow("key row gives pk and not-null column")
            << QStringList{"title=t;id+pk,Name"} << QStringList{"PrimaryKey pk_t [id]"};
        QTest::newRow("renamed row in other letter case keeps its column")
            << QStringList{"title=t;id+pk,Name", "title=t;id+pk,NAME"} << QStringList{"PrimaryKey pk_t [id]"};
        // The title changes as well, yet the key stays "pk_t": a constraint gets its name when it
        // is made and keeps it while it exists.
        QTest::newRow("second key row joins the existing key")
            << QStringList{"title=t;id+pk", "title=t2;id+pk,code+pk"} << QStringList{"PrimaryKey pk_t [id,code]"};
        QTest::newRow("no key rows remove the key")
            << QStringList{"title=t;id+pk", "title=t;id"} << QStringList{};
        // The second step removes the key, so the third has to make a new one, and that takes the
        // title of that moment, "t2".
        QTest::newRow("a new key is named from the current name")
            << QStringList{"title=t;id+pk", "title=t;id", "title=t2;id+pk"} << QStringList{"PrimaryKey pk_t2 [id]"};
        QTest::newRow("unique row gives a unique constraint")
            << QStringList{"title=t;a+uk"} << QStringList{"Unique uk_t [a]"};
        // Column "a" already has its constraint in the second step, so only "b" needs one. It gets
        // a constraint of its own with the same name, as the name comes from the title alone.
        QTest::newRow("a later unique row adds a second constraint")
            << QStringList{"title=t;a+uk", "title=t;a+uk,b+uk"} << QStringList{"Unique uk_t [a]", "Unique uk_t [b]"};
        QTest::newRow("a row no longer unique removes nothing")
            << QStringList{"title=t;a+uk", "title=t;a+uk,b+uk", "title=t;a,b+uk"}
            << QStringList{"Unique uk_t [a]", "Unique uk_t [b]"};
        // Here both columns are new in the same step and go into one constraint, unlike the case
        // above where "b" came later.
        QTest::newRow("two unique rows at once share one constraint")
            << QStringList{"title=t;a+uk,b+uk"} << QStringList{"Unique uk_t [a,b]"};
        QTest::newRow("key and unique together")
            << QStringList{"title=t;id+pk,a+uk"} << QStringList{"PrimaryKey pk_t [id]", "Unique uk_t [a]"};
    }

    // Plays the steps in order against one model and checks only the final state, so a case shows
    // what is left of earlier registrations.
    void keyConstraintEvolution()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, constraints);
        for (const QString& step : steps) {
            // For "title=t;id+pk,Name" this gives the title "t", and the next line gives the rows
            // "id+pk" and "Name".
            const QString title = step.section(';', 0, 0).section('=', 1);
            // Rows are split at commas, so a type with a comma inside, such as NUMERIC(10,2),
            // cannot be used in these steps.
            const QStringList rows = step.section(';', 1).split(',', Qt::SkipEmptyParts);
            // Each step makes a new entity with the same id. The id is what leads back to the
            // table, so a changed title must not produce a second one.
            EntityItem* entity = addEntity(*m_window, "T", title, rows);
            m_window->sync()->registerEntityInModel(entity);
            delete entity;
        }
        TableItem* table = m_model->table("T");
        QVERIFY(table);
        QCOMPARE(describeConstraints(table), constraints);
        QCOMPARE(m_model->tables().size(), 1);
        if (ColumnItem* id = table->columnByName("id")) {
            // This holds even for the case whose second step drops the key: the column stays not
            // nullable after its primary key is gone.
            if (steps.first().contains("id+pk"))
                QVERIFY(!id->isNullable());
        }
        QStringList names;
        for (const ColumnItem* column : table->columns())
            names.append(column->name());
        // Matching ignores letter case: a row renamed to NAME keeps the one column Name.
        if (steps.last().contains("NAME"))
            QCOMPARE(names, (QStringList{"id", "Name"}));
    }

    void columnsAreNeverRemovedNorTypesKeptStale()
    {
        EntityItem* first = addEntity(*m_window, "T", "t", {"id:BIGINT+pk", "label:VARCHAR(20)"});
        m_window->sync()->registerEntityInModel(first);
        delete first;
        EntityItem* second = addEntity(*m_window, "T", "t", {"id:BIGINT+pk", "LABEL:TEXT"});
        m_window->sync()->registerEntityInModel(second);
        TableItem* table = m_model->table("T");
        // "LABEL" matches the existing "label" without regard to case, so there is no third
        // column.
        QCOMPARE(table->columns().size(), 2);
        const ColumnItem* label = table->columnByName("label");
        QCOMPARE(label->name(), QStringLiteral("label"));
        QCOMPARE(label->dataType(), QStringLiteral("TEXT"));
        // -1 stands for no length. The 20 of VARCHAR(20) must not outlive the change to TEXT.
        QCOMPARE(label->length(), -1);
    }

    // An edge to a view still gives a relationship with a name made of both titles, but no
    // constraint, as the empty constraint id and the search through the parent's constraints show.
    void entityViewEdgeRegistersOnlyTheRelationship()
    {
        EntityItem* table = addEntity(*m_window, "T", "t", {"id:BIGINT+pk"});
        EntityItem* view = addEntity(*m_window, "V", "v", {}, EntityKind::EntityView);
        EdgeItem* edge = m_window->scene()->createEdge(table, view, true);
        QVERIFY(edge && edge->isEntityViewEdge());
        // Registers the entities and the edge in one call; the view has to land among the views
        // and not among the tables.
        m_window->sync()->syncModelFromScene();
        QVERIFY(m_model->view("V"));
        QCOMPARE(m_model->view("V")->name(), QStringLiteral("v"));
        QVERIFY(!m_model->table("V"));
        RelationshipItem* rel = m_model->relationship(edge->id());
        QVERIFY(rel);
        QCOMPARE(rel->name(), QStringLiteral("t_v"));
        QVERIFY(rel->constraintId().isEmpty());
        for (const ConstraintItem* c : m_model->table("T")->constraints())
            QVERIFY(c->type() != ConstraintItem::ForeignKey);
    }

    void syncCreatesTheChildTableBeforeItsEdge()
    {
        EntityItem* parent = addEntity(*m_window, "P", "parent", {"id:BIGINT+pk"});
        EntityItem* child = addEntity(*m_window, "K", "child", {"id:BIGINT+pk"});
        EdgeItem* edge = m_window->scene()->createEdge(parent, child, true);
        QVERIFY(edge);
        // Building entities and an edge on the scene leaves the model untouched until the sync
        // runs.
        QVERIFY(!m_model->table("K"));
        m_window->sync()->syncModelFromScene();
        TableItem* childTable = m_model->table("K");
        QVERIFY(childTable);
        RelationshipItem* rel = m_model->relationship(edge->id());
        QVERIFY(rel);
        // The constraint belongs to the child's table, so it can be found here only if the sync
        // had made that table by the time it came to the edge.
        ConstraintItem* fk = childTable->constraintById(rel->constraintId());
        QVERIFY(fk);
        QCOMPARE(fk->columns().size(), 1);
        // Looks the id up in the table, since a column count of 1 would also be met by an id that
        // leads nowhere.
        QVERIFY(childTable->columnById(fk->columns().first()));
        QCOMPARE(fk->referencedColumns().size(), 1);
        // The tree is not rebuilt by the sync.
        QVERIFY(!findItem(m_window->explorer()->treeModel()->invisibleRootItem(), "table", "K"));
    }

    void syncWithoutCurrentModelDoesNothing()
    {
        addEntity(*m_window, "P", "parent", {"id+pk"});
        // Only the model is cleared and the diagram stays current, so the missing model alone is
        // what stops the sync. The test still reaches the old model through m_model.
        explorer_test::setCurrent(*m_window, nullptr, m_window->currentDiagram());
        m_window->sync()->syncModelFromScene();
        QVERIFY(!m_model->table("P"));
    }

    void entityWithoutIdKeepsItsUuid()
    {
        EntityItem* entity = addEntity(*m_window, QString(), "anon", {"id+pk"});
        m_window->sync()->registerEntityInModel(entity);
        const QString id = entity->id();
        // 36 characters are a UUID without braces: 32 hex digits and 4 hyphens. With braces it
        // would be 38.
        QCOMPARE(id.size(), 36);
        QVERIFY(!QUuid::fromString(id).isNull());
        QVERIFY(m_model->table(id));
        QCOMPARE(m_window->sync()->stableEntityId(entity), id);
        // A second registration must find the table by the same id; a new id would leave two
        // tables for one entity.
        m_window->sync()->registerEntityInModel(entity);
        QCOMPARE(m_model->tables().size(), 1);
        QCOMPARE(entity->id(), id);
    }

    void dialectChange_data()
    {
        QTest::addColumn<bool>("suppressed");
        QTest::newRow("model follows") << false;
        QTest::newRow("suppressed: only the scene") << true;
    }

    void dialectChange()
    {
        QFETCH(bool, suppressed);
        m_model->setDialect(QStringLiteral("PostgreSQL"));
        m_window->sync()->setSuppressed(suppressed);
        // Emits the signal directly, so the text reaches the connected slots whether or not the
        // combo box lists it.
        emit m_window->form()->comboBoxDatabase->currentTextChanged(QStringLiteral("SQLite"));
        // Lifted before the checks, so that a failed check cannot leave the sync suppressed.
        m_window->sync()->setSuppressed(false);
        QCOMPARE(m_window->scene()->dialect(), QStringLiteral("SQLite"));
        // The scene takes the new dialect in both cases, but a suppressed sync leaves the model at
        // PostgreSQL.
        QCOMPARE(m_model->dialect(), suppressed ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
        QStandardItem* item =
            findItem(m_window->explorer()->treeModel()->invisibleRootItem(), "model", m_model->id());
        QVERIFY(item);
        // The test calls no rebuild, so the row's text has to follow the model's dialect by
        // itself.
        if (!suppressed)
            QCOMPARE(item->index().data().toString(), m_model->name() + QStringLiteral(" (SQLite)"));
    }

private:
    MainWindow* m_window = nullptr;
    // Borrowed from the window by init, and to be used only while that window exists.
    ModelItem* m_model = nullptr;
    // The handler that was active before this class; it must be put back once the tests are done.
    QtMessageHandler m_previousHandler = nullptr;
};

TESSVAR_TEST(ModelRegistrationTest)
#include "ModelRegistrationTest.moc"
