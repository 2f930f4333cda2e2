/*
 * Drives the explorer's add, drop and column-removal commands through a real main window and
 * checks their effect on the model, on the live scene and on the scene data stored in the
 * diagrams. Each test starts from a new window with the commands fixture loaded, so short ids such
 * as P, C, R and c_pid refer to fixture objects, and a change made in one test does not reach the
 * next. Commands that open a message box, dialog or menu are given their answer before they are
 * called, because the call does not return until the modal closes. The tests often compare a
 * stored diagram with the scene, since the two can differ until the scene is stored.
 */
#include "ExplorerCommandsFixtures.h"
#include "TestRegistry.h"

#include "model/ViewItem.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QtTest>

using namespace explorer_test;

namespace {

// Debug messages are discarded; the other severities are formatted with the current message
// pattern and written to stderr. It is installed for the whole test class, not for a single test.
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Builds the drop data from keys of the form kind:id. The split is at the first colon, so
// "table:P" becomes {"kind":"table","id":"P"}, and any later colon stays part of the id.
QByteArray payload(const QStringList& keys)
{
    QJsonArray items;
    for (const QString& key : keys)
        items.append(QJsonObject{{"kind", key.section(':', 0, 0)}, {"id", key.section(':', 1)}});
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

// Accepts the next "Add relationship" dialog with the given parent and child texts.
void answerRelationshipDialog(const QString& parent, const QString& child, QStringList* choices = nullptr)
{
    // The lambda runs after this function has returned, so it captures by copy. For choices only
    // the pointer is copied, so the caller's list must live until the dialog has been answered.
    answerNextModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        auto* parentCombo = dialog->findChild<QComboBox*>("parentTable");
        auto* childCombo = dialog->findChild<QComboBox*>("childTable");
        // This must come before the combos are changed: the last entry records the preselected
        // pair as "parent/child", after one entry for each parent the dialog offers.
        if (choices) {
            for (int i = 0; i < parentCombo->count(); ++i)
                choices->append(parentCombo->itemText(i));
            choices->append(parentCombo->currentText() + "/" + childCombo->currentText());
        }
        // findText matches the whole text and its case. A text that is not offered gives -1, which
        // clears the combo instead of keeping the preselected entry.
        parentCombo->setCurrentIndex(parentCombo->findText(parent));
        childCombo->setCurrentIndex(childCombo->findText(child));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies rows for the
// slot it is named after, and init() and cleanup() run around each of those rows, so rows do not
// share a window either.
class ExplorerAddDropTest : public QObject {
    Q_OBJECT

private slots:
    // The previous handler is kept so that cleanupTestCase() can put it back.
    void initTestCase() { m_previousHandler = qInstallMessageHandler(dropDebugMessages); }
    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    void init()
    {
        m_window = new MainWindow;
        m_window->show();
        // If the fixture does not load, this failure keeps the test body from running against a
        // half-filled project.
        QVERIFY(loadCommandsFixture(*m_window));
    }

    void cleanup()
    {
        // The window is itself a top-level widget, so it has to be gone before the check for
        // leftovers; what remains would be a dialog or menu that a test left open.
        delete m_window;
        m_window = nullptr;
        QVERIFY(noTopLevelWindowsLeft());
    }

    // Hiding a column affects one diagram only: the column stays in the model, and diagram B keeps
    // both of its stored rows for C.
    void removeColumnFromDiagramStaysHidden()
    {
        ProjectItem* p = m_window->project();
        TableItem* child = p->model("M1")->table("C");
        // The second pass removes a column that is already hidden. The list must still hold c_id
        // once, not twice, and the question must still find the column's name.
        for (int i = 0; i < 2; ++i) {
            // Shared ownership lets the box handler write the question text here whenever the box
            // appears, independent of this scope.
            auto seen = std::make_shared<QString>();
            answerBox("Remove from diagram", seen);
            emit m_window->details()->columnRemovalRequested(QStringLiteral("c_id"));
            QCOMPARE(*seen, QStringLiteral("Remove column \"id\"?"));
        }
        EntityItem* entity = m_window->sync()->findEntityOnScene("C");
        QCOMPARE(entity->hiddenColumns(), QStringList{"c_id"});
        QCOMPARE(rowIndex(entity, "id"), -1);
        QVERIFY(child->columnById("c_id"));
        QCOMPARE(storedRows(p->findDiagram("B"), "C").size(), 2);
        // Saved and reopened, the column is still hidden on this diagram only.
        const QJsonObject document = p->toDocument();
        // The project is loaded again from its own document, so from here on objects are fetched
        // anew through m_window and not through p, child or the old entity pointer.
        QVERIFY(m_window->files()->loadProjectOrDiagram(document));
        QVERIFY(m_window->files()->loadDiagramItem(m_window->project()->findDiagram("A")));
        entity = m_window->sync()->findEntityOnScene("C");
        QCOMPARE(entity->hiddenColumns(), QStringList{"c_id"});
        QCOMPARE(rowIndex(entity, "id"), -1);
        // Selecting an entity with a hidden column must not cause that column to be dropped from
        // the model as if its row had been deleted.
        entity->setSelected(true);
        QVERIFY(m_window->project()->model("M1")->table("C")->columnById("c_id"));
    }

    // Removing a column from the model has to reach the table, the foreign key that uses it, the
    // live entity and each stored diagram that shows the table.
    void removeColumnFromModel()
    {
        ProjectItem* p = m_window->project();
        // A stored attribute that names the column under another column id stays.
        DiagramItem* b = p->findDiagram("B");
        // Qt's JSON values are copies, so each changed level is put back into its parent:
        // attributes into c, c into entities, entities into data, and data into the diagram. The
        // index 1 relies on the fixture storing C second on B.
        QJsonObject data = b->sceneData();
        QJsonArray entities = data.value("entities").toArray();
        QJsonObject c = entities.at(1).toObject();
        QJsonArray attributes = c.value("attributes").toArray();
        attributes.append(storedAttribute("PARENT_ID", "INT", "other"));
        c.insert("attributes", attributes);
        // One hidden id is the column being removed and the other is not, so the check below can
        // tell a precise removal from clearing the whole list.
        c.insert("hiddenColumns", QJsonArray{"c_pid", "c_id"});
        entities.replace(1, c);
        data.insert("entities", entities);
        b->setSceneData(data);

        answerBox("Remove from model");
        emit m_window->details()->columnRemovalRequested(QStringLiteral("c_pid"));
        TableItem* child = p->model("M1")->table("C");
        QVERIFY(!child->columnById("c_pid"));
        const ConstraintItem* fk = child->constraintById("fkC");
        QVERIFY(fk);
        // The constraint itself survives, but the column and its referenced partner are removed
        // together, so the two lists keep the same length.
        QVERIFY(fk->columns().isEmpty());
        QVERIFY(fk->referencedColumns().isEmpty());
        EntityItem* entity = m_window->sync()->findEntityOnScene("C");
        QCOMPARE(rowIndex(entity, "parent_id"), -1);
        // The strip keeps an attribute that carries another column id; the table's propagation that follows
        // drops it, as that id names no column of the table.
        QCOMPARE(storedRows(b, "C"), QStringList{"id|BIGINT|c_id|P"});
        QCOMPARE(storedEntityObject(b, "C").value("hiddenColumns").toArray(), QJsonArray{"c_id"});
        QCOMPARE(storedRows(p->findDiagram("A"), "C"), QStringList{"id|BIGINT|c_id|P"});
    }

    // Calls the strip step directly, without the table propagation that follows it in the full
    // command, so its own matching rule can be seen.
    void stripColumnKeepsOtherColumnIds()
    {
        ProjectItem* p = m_window->project();
        DiagramItem* b = p->findDiagram("B");
        // Three rows share the name when case is ignored. The one with id "other" stays because a
        // column id outranks the name; the one without an id goes by its name; the one with c_pid
        // goes by its id.
        QJsonObject c = storedEntity("C", "child",
                                     QJsonArray{storedAttribute("id", "BIGINT", "c_id", true),
                                                storedAttribute("PARENT_ID", "INT", "other"),
                                                storedAttribute("Parent_Id", "INT", QString()),
                                                fkAttribute("parent_id", "c_pid", "R")},
                                     {"c_pid"});
        b->setSceneData(diagramJson(QJsonArray{c}));
        const QJsonObject a = p->findDiagram("A")->sceneData();
        m_window->sync()->stripColumnFromDiagrams(p->model("M1"), "C", "c_pid", "parent_id");
        QCOMPARE(storedRows(b, "C"), (QStringList{"id|BIGINT|c_id|P", "PARENT_ID|INT|other|"}));
        // When the last hidden id is removed, the key disappears as well, so no empty list is left
        // behind.
        QVERIFY(!storedEntityObject(b, "C").contains("hiddenColumns"));
        // The current diagram is the caller's to store.
        QCOMPARE(p->findDiagram("A")->sceneData(), a);
    }

    // Uses the foreign-key column, where a removal that started before the answer was known would
    // show in both the table and the entity.
    void cancelledColumnRemovalChangesNothing()
    {
        answerBox("Cancel");
        emit m_window->details()->columnRemovalRequested(QStringLiteral("c_pid"));
        QVERIFY(m_window->currentModel()->table("C")->columnById("c_pid"));
        QVERIFY(rowIndex(m_window->sync()->findEntityOnScene("C"), "parent_id") >= 0);
    }

    // The tables are picked in the opposite direction to the fixture's R, so C is the parent and P
    // receives the foreign key. The result must appear in the model, as an edge, as a linked row
    // and in the stored diagram.
    void relationshipDrawnOnTheDiagram()
    {
        ModelItem* model = m_window->currentModel();
        answerRelationshipDialog("child", "parent");
        m_window->explorer()->addExplorerRelationship(model);
        EntityItem* parent = m_window->sync()->findEntityOnScene("P");
        QCOMPARE(model->relationships().size(), 2);
        RelationshipItem* drawn = nullptr;
        // With exactly two relationships present, the one that is not R must be the new one.
        for (RelationshipItem* rel : model->relationships()) {
            if (rel->id() != "R")
                drawn = rel;
        }
        QVERIFY(drawn);
        QCOMPARE(drawn->name(), QStringLiteral("child_parent"));
        QCOMPARE(drawn->fromTableId(), QStringLiteral("C"));
        QVERIFY(m_window->sync()->findEdgeOnScene(drawn->id()));
        // The constraint is looked up on P because a foreign key belongs to the child table.
        QVERIFY(model->table("P")->constraintById(drawn->constraintId()));
        bool linked = false;
        for (int i = 0; i < parent->attributeCount(); ++i)
            linked = linked || parent->attributeFkEdgeId(i) == drawn->id();
        QVERIFY(linked);
        QCOMPARE(storedEdgeIds(m_window->project()->findDiagram("A")).size(), 2);
    }

    void relationshipsMadeInTheModel()
    {
        ProjectItem* p = m_window->project();
        ModelItem* other = p->model("M2");
        // W already has id and u_id: the key "id" becomes u_id_2, then u_id_3, then u_id_4.
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            // The same pair is chosen each time. A repeated relationship is not merged with an
            // earlier one but gets its own column and its own constraint.
            answerRelationshipDialog("u", "w");
            m_window->explorer()->addExplorerRelationship(other);
        }
        TableItem* w = other->table("W");
        for (const ColumnItem* c : w->columns())
            names.append(c->name());
        QCOMPARE(names, (QStringList{"id", "u_id", "u_id_2", "u_id_3", "u_id_4"}));
        // Three new relationships plus RU from the fixture. Each foreign key refers to the same
        // key column u_id of U, however its own column in W is numbered.
        QCOMPARE(other->relationships().size(), 4);
        for (const RelationshipItem* rel : other->relationships()) {
            const ConstraintItem* fk = w->constraintById(rel->constraintId());
            QVERIFY(fk);
            QCOMPARE(fk->referencedColumns(), QStringList{"u_id"});
            QCOMPARE(fk->referencedTableId(), QStringLiteral("U"));
        }
        // The canvas and the stored diagrams of the model are not touched.
        QCOMPARE(storedEdgeIds(p->findDiagram("X")), QStringList{"RU"});
    }

    void relationshipFromTheNameColumnsCase()
    {
        // Parent customer (key id), child order with a column id: the new column is customer_id.
        ModelItem* model = m_window->project()->model("M2");
        TableItem* customer = model->addTable();
        customer->setName("customer");
        ColumnItem* key = customer->addColumn();
        key->setName("id");
        key->setDataType("NUMERIC(12,2)");
        ColumnItem* second = customer->addColumn();
        second->setName("region");
        second->setDataType("VARCHAR(4)");
        ConstraintItem* pk = customer->addConstraint();
        pk->setType(ConstraintItem::PrimaryKey);
        // The order of the key columns matters: the foreign key below must list its references in
        // this same order.
        pk->setColumns({key->id(), second->id()});
        TableItem* order = model->addTable();
        order->setName("order");
        order->addColumn()->setName("id");
        answerRelationshipDialog("customer", "order");
        m_window->explorer()->addExplorerRelationship(model);
        QStringList names;
        for (const ColumnItem* c : order->columns())
            names.append(c->name() + ":" + c->displayType());
        // Only a name that collides gets the parent's name in front: id is taken in order, so it
        // becomes customer_id, while region is free and stays. The existing id was given no type,
        // hence nothing after its colon.
        QCOMPARE(names, (QStringList{"id:", "customer_id:NUMERIC(12,2)", "region:VARCHAR(4)"}));
        const ConstraintItem* fk = order->constraintByType(ConstraintItem::ForeignKey);
        QCOMPARE(fk->referencedColumns(), (QStringList{key->id(), second->id()}));
        QCOMPARE(fk->columns().size(), 2);
        QCOMPARE(fk->name(), QStringLiteral("fk_customer_order"));
    }

    void relationshipOfATableWithItself()
    {
        ProjectItem* p = m_window->project();
        ModelItem* lonely = p->addModel();
        lonely->setName("Lonely");
        TableItem* t = lonely->addTable();
        // With an empty name the dialog falls back to "Table", and the generated names use it in
        // lower case: table_table for the relationship and table_id for the column.
        t->setName(QString());
        t->addColumn()->setName("id");
        QStringList choices;
        answerRelationshipDialog("Table", "Table", &choices);
        m_window->explorer()->addExplorerRelationship(lonely);
        // One parent is offered, and the same table is preselected on both sides.
        QCOMPARE(choices, (QStringList{"Table", "Table/Table"}));
        QCOMPARE(lonely->relationships().size(), 1);
        const RelationshipItem* rel = lonely->relationships().first();
        QCOMPARE(rel->name(), QStringLiteral("table_table"));
        QCOMPARE(rel->fromTableId(), rel->toTableId());
        // The table is parent and child at once, so the new column lands beside the key it refers
        // to, and it needs the prefix because id is already there.
        QCOMPARE(t->columns().size(), 2);
        QCOMPARE(t->columns().at(1)->name(), QStringLiteral("table_id"));
    }

    void childOnTheDiagramGetsLinkedRows()
    {
        // Only the child is on the diagram: rows are linked to the new relationship, no edge is drawn.
        ModelItem* model = m_window->currentModel();
        // zone gets no primary-key constraint, so the relationship has to work with its plain
        // column.
        TableItem* extra = model->addTable();
        extra->setName("zone");
        ColumnItem* key = extra->addColumn();
        key->setName("code");
        key->setDataType("TEXT");
        answerRelationshipDialog("zone", "child");
        m_window->explorer()->addExplorerRelationship(model);
        EntityItem* child = m_window->sync()->findEntityOnScene("C");
        const int row = rowIndex(child, "code");
        QVERIFY(row >= 0);
        const QString relId = child->attributeFkEdgeId(row);
        QVERIFY(model->relationship(relId));
        // An edge needs an entity at both ends, and zone is not on the scene. The row still
        // carries the relationship's id.
        QVERIFY(!m_window->sync()->findEdgeOnScene(relId));
        QVERIFY(model->table("C")->columnByName("code"));
    }

    void twoColumnKeyKeepsBothColumnsWhileRowsArrive()
    {
        // The child's rows are added one at a time; the second new column is not shown yet when the
        // first row's change synchronises the entity, and must survive it.
        ModelItem* model = m_window->currentModel();
        TableItem* region = model->addTable();
        region->setName("region");
        ColumnItem* a = region->addColumn();
        a->setName("country");
        a->setDataType("TEXT");
        ColumnItem* b = region->addColumn();
        b->setName("code");
        b->setDataType("TEXT");
        ConstraintItem* pk = region->addConstraint();
        pk->setType(ConstraintItem::PrimaryKey);
        pk->setColumns({a->id(), b->id()});
        answerRelationshipDialog("region", "child");
        m_window->explorer()->addExplorerRelationship(model);
        TableItem* child = model->table("C");
        QVERIFY(child->columnByName("country"));
        QVERIFY(child->columnByName("code"));
        EntityItem* entity = m_window->sync()->findEntityOnScene("C");
        QVERIFY(rowIndex(entity, "country") >= 0);
        QVERIFY(rowIndex(entity, "code") >= 0);
        // C already has the foreign key fkC, so finding one by type proves little. The loop
        // therefore looks for the constraint that refers to region and expects exactly one, with
        // both column pairs in it.
        const ConstraintItem* fk = child->constraintByType(ConstraintItem::ForeignKey);
        QVERIFY(fk);
        int pairs = 0;
        for (const ConstraintItem* c : child->constraints()) {
            if (c->type() == ConstraintItem::ForeignKey && c->referencedTableId() == region->id()) {
                QCOMPARE(c->columns().size(), 2);
                QCOMPARE(c->referencedColumns(), (QStringList{a->id(), b->id()}));
                ++pairs;
            }
        }
        QCOMPARE(pairs, 1);
    }

    void newModelStoresTheSceneFirst()
    {
        // The move exists only on the scene. Adding a model switches to a new, empty diagram, so
        // 321 reaches diagram A only if the scene is stored before the switch.
        m_window->sync()->findEntityOnScene("P")->setPos(321, 0);
        m_window->explorer()->addExplorerModel();
        QVERIFY(m_window->scene()->items().isEmpty());
        QCOMPARE(m_window->currentDiagram()->name(), QStringLiteral("Diagram 1"));
        QCOMPARE(m_window->currentModel()->name(), QStringLiteral("Model 1"));
        QCOMPARE(storedEntityObject(m_window->project()->findDiagram("A"), "P").value("x").toDouble(), 321.0);
    }

    // The number is the lowest free one counted from 1, and case is ignored: TABLE_2 blocks
    // table_2, but a gap at 1 is filled.
    void defaultNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("table_1 and TABLE_2 give table_3") << QStringList{"table_1", "TABLE_2"} << "table_" << "table_3";
        QTest::newRow("only table_2 gives table_1") << QStringList{"table_2"} << "table_" << "table_1";
        // The existing names are all created as tables, so here a table called view_1 must not
        // block the same name for a view.
        QTest::newRow("a table view_1 still gives view view_1") << QStringList{"view_1"} << "view_" << "view_1";
    }

    void defaultNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        ModelItem* model = m_window->project()->addModel();
        for (const QString& name : existing)
            model->addTable()->setName(name);
        QCOMPARE(ProjectExplorer::uniqueObjectName(model, prefix), expected);
    }

    // Unlike table names, model names are compared with case: "Model 1" blocks the number 1, but
    // "model 2" does not block "Model 2".
    void modelNamesCompareExactly()
    {
        ProjectItem* p = m_window->project();
        p->model("M1")->setName("Model 1");
        p->model("M2")->setName("model 2");
        QCOMPARE(m_window->sync()->uniqueModelName(), QStringLiteral("Model 2"));
    }

    void newTableKeyPerDialect_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("type");
        QTest::newRow("PostgreSQL") << "PostgreSQL" << "BIGINT";
        QTest::newRow("Oracle") << "Oracle" << "NUMBER";
        // A dialect that is not recognised must still produce a table, with the literal type
        // "undefined" for its key column.
        QTest::newRow("unknown") << "Nonsense" << "undefined";
    }

    // A new table comes with one required key column named after the table and a primary key on
    // it. The model starts empty, so the generated name is table_1.
    void newTableKeyPerDialect()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, type);
        ModelItem* model = m_window->project()->addModel();
        model->setDialect(dialect);
        m_window->explorer()->addExplorerTable(model);
        QCOMPARE(model->tables().size(), 1);
        const TableItem* table = model->tables().first();
        QCOMPARE(table->name(), QStringLiteral("table_1"));
        QCOMPARE(table->columns().size(), 1);
        const ColumnItem* column = table->columns().first();
        QCOMPARE(column->name(), QStringLiteral("table_1_id"));
        QCOMPARE(column->dataType(), type);
        QVERIFY(!column->isNullable());
        const ConstraintItem* pk = table->constraintByType(ConstraintItem::PrimaryKey);
        QCOMPARE(pk->name(), QStringLiteral("pk_table_1"));
        QCOMPARE(pk->columns(), QStringList{column->id()});
        // The new table is selected in the tree.
        const QModelIndex current = treeView(*m_window)->currentIndex();
        QCOMPARE(current.data(IdRole).toString(), table->id());
    }

    void addMenuEntries_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("table of a model with tables") << "table:P" << QList<bool>{true, true, true, true, true};
        // The last flag is for "Relationship", which needs a table in the target model. The new
        // model's id is unknown when the rows are built, so "model:new" is replaced in the test.
        QTest::newRow("model without tables") << "model:new" << QList<bool>{true, true, true, true, false};
    }

    void addMenuEntries()
    {
        QFETCH(QString, row);
        QFETCH(QList<bool>, enabled);
        ModelItem* empty = m_window->project()->addModel();
        empty->setName("AAA");
        // The selection below looks up an item in the tree, so the tree must first contain the
        // added model under its new name.
        m_window->explorer()->rebuildProjectTree();
        QString key = row;
        if (row == "model:new")
            key = "model:" + empty->id();
        QStandardItem* item = findItem(m_window->explorer()->treeModel()->invisibleRootItem(),
                                       key.section(':', 0, 0), key.section(':', 1));
        QVERIFY(item);
        // The view shows the filter proxy, so the index of the source item has to be mapped before
        // it can become current.
        treeView(*m_window)->setCurrentIndex(
            m_window->explorer()->filterProxy()->mapFromSource(item->index()));
        QStringList texts;
        QList<bool> states;
        // Capturing by reference works because the menu runs inside showExplorerAddMenu(), while
        // these locals still exist. Texts and states are read before the key press closes the
        // menu.
        answerNextModal([&](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            for (QAction* a : menu->actions()) {
                texts.append(a->text());
                states.append(a->isEnabled());
            }
            // "View" adds a view to the target model.
            menu->setActiveAction(menu->actions().at(3));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        m_window->explorer()->showExplorerAddMenu();
        QCOMPARE(texts, (QStringList{"Model", "Diagram", "Table", "View", "Relationship"}));
        QCOMPARE(states, enabled);
        // A selected table stands for its model, so with P selected the view is added to M1.
        ModelItem* target = row == "model:new" ? empty : m_window->project()->model("M1");
        QCOMPARE(target->views().size(), 1);
    }

    void dropSnapsAndSelects_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QPointF>("first");
        // Positions snap to the nearest multiple of 20: 31 / 20 = 1.55 rounds to 2 and gives 40,
        // and 49 / 20 = 2.45 also rounds to 2 and gives 40. For 30 the quotient is exactly 1.5,
        // and it becomes 2, or -2 on the negative side.
        QTest::newRow("(31, 49)") << QPointF(31, 49) << QPointF(40, 40);
        QTest::newRow("(-31, -49)") << QPointF(-31, -49) << QPointF(-40, -40);
        QTest::newRow("(30, -30) halves away from zero") << QPointF(30, -30) << QPointF(40, -40);
    }

    void dropSnapsAndSelects()
    {
        QFETCH(QPointF, at);
        QFETCH(QPointF, first);
        ModelItem* model = m_window->currentModel();
        QStringList keys;
        for (int i = 0; i < 3; ++i) {
            TableItem* t = model->addTable();
            t->setName(QStringLiteral("new_%1").arg(i));
            t->addColumn()->setName("id");
            keys.append("table:" + t->id());
        }
        // The list is now new_0, P, new_1, new_2, U, which is why the loop below reads indexes 0,
        // 2 and 3.
        keys.insert(1, "table:P"); // already on the diagram: only selected, no offset
        keys.append("table:U");    // another model: ignored
        m_window->explorer()->onExplorerDropRequested(payload(keys), at);
        for (int i = 0; i < 3; ++i) {
            const QString id = keys.at(i == 0 ? 0 : i + 1).section(':', 1);
            EntityItem* e = m_window->sync()->findEntityOnScene(id);
            QVERIFY(e);
            // Only entities that are actually placed advance the offset. P stands between new_0
            // and new_1 but uses no step, so the three land at first, first + (40, 40) and first +
            // (80, 80).
            QCOMPARE(e->pos(), first + QPointF(40 * i, 40 * i));
            QVERIFY(e->isSelected());
        }
        QVERIFY(m_window->sync()->findEntityOnScene("P")->isSelected());
        QCOMPARE(m_window->sync()->findEntityOnScene("P")->pos(), QPointF(0, 0));
        QVERIFY(!m_window->sync()->findEntityOnScene("U"));
        // P and C from the fixture plus the three new tables; U is not among them.
        QCOMPARE(storedEntityIds(m_window->project()->findDiagram("A")).size(), 5);
        // Nothing was registered back into the model by the drop.
        QCOMPARE(model->tables().size(), 5);
    }

    // Neither key can be placed on the current diagram. The distant drop point makes it visible if
    // the scene rectangle were enlarged before the items are checked.
    void dropOfAnotherModelsTableChangesNothing()
    {
        const QJsonObject before = m_window->project()->findDiagram("A")->sceneData();
        const QRectF rect = m_window->scene()->sceneRect();
        m_window->explorer()->onExplorerDropRequested(payload({"table:U", "view:zzz"}), QPointF(5000, 5000));
        QCOMPARE(m_window->project()->findDiagram("A")->sceneData(), before);
        QCOMPARE(m_window->scene()->sceneRect(), rect);
    }

    void dropReusesAStoredCopyAndItsNotation()
    {
        // A table dropped on a new diagram takes its look from a diagram that already stores it,
        // while names and directions come from the model.
        ProjectItem* p = m_window->project();
        // B (first by name once A is emptied) shows P with a colour and an extra row, and stores R reversed
        // (from C to P) with cards 0 and 3.
        QJsonObject parent = storedEntity("P", "old title", QJsonArray{storedAttribute("id", "BIGINT", "p_id", true),
                                                                       storedAttribute("typed", "INT", QString())});
        parent.insert("bgLight", "#ff112233");
        DiagramItem* b = p->findDiagram("B");
        QJsonObject bData = b->sceneData();
        QJsonArray bEntities = bData.value("entities").toArray();
        bEntities.replace(0, parent);
        bData.insert("entities", bEntities);
        bData.insert("edges", QJsonArray{edgeJson("R", "C", "P", 0, 3)});
        b->setSceneData(bData);
        // An empty diagram of the model becomes current; both tables are dropped onto it.
        DiagramItem* fresh = p->model("M1")->addDiagram();
        fresh->setName("E");
        QVERIFY(m_window->files()->loadDiagramItem(fresh));
        p->findDiagram("A")->setSceneData(QJsonObject());
        m_window->explorer()->onExplorerDropRequested(payload({"table:P", "table:C"}), QPointF(0, 0));
        EntityItem* e = m_window->sync()->findEntityOnScene("P");
        QVERIFY(e);
        // The stored title is replaced by the model's name. The extra row without a column id and
        // the colour exist only in the stored copy, so they must be carried over.
        QCOMPARE(e->title(), QStringLiteral("parent"));
        QCOMPARE(e->attributeCount(), 2);
        QCOMPARE(e->attributeName(1), QStringLiteral("typed"));
        QCOMPARE(e->toJson().value("bgLight").toString(), QStringLiteral("#ff112233"));
        EdgeItem* edge = m_window->sync()->findEdgeOnScene("R");
        QVERIFY(edge);
        // The edge follows the model's direction, from P to C. The stored edge ran from C to P
        // with 0 at C and 3 at P, so the cards change places with the ends: it starts with 3 at P
        // and ends with 0 at C.
        QCOMPARE(edge->fromEntity(), e);
        QCOMPARE(edge->startCard(), 3);
        QCOMPARE(edge->endCard(), 0);
        // C was stored on B with its foreign-key row linked to R.
        EntityItem* c = m_window->sync()->findEntityOnScene("C");
        QCOMPARE(c->attributeFkEdgeId(rowIndex(c, "parent_id")), QStringLiteral("R"));
    }

    void dropBuildsRowsAndViewsInherit()
    {
        ProjectItem* p = m_window->project();
        ModelItem* model = p->model("M1");
        // Shown nowhere: its rows come from the columns.
        for (const char* id : {"A", "B", "D"})
            p->findDiagram(id)->setSceneData(QJsonObject());
        ViewItem* view = model->addView();
        view->setName("v_parent");
        // The view has no columns of its own; this relationship from P is what gives it the row
        // id.
        RelationshipItem* rv = model->addRelationship();
        rv->setFromTableId("P");
        rv->setToTableId(view->id());
        DiagramItem* fresh = model->addDiagram();
        fresh->setName("E");
        QVERIFY(m_window->files()->loadDiagramItem(fresh));
        // C comes before P on purpose: R can only be drawn once both tables are on the scene, so
        // the edge must not depend on the order of the keys.
        m_window->explorer()->onExplorerDropRequested(payload({"table:C", "table:P", "view:" + view->id()}),
                                                      QPointF(0, 0));
        EntityItem* c = m_window->sync()->findEntityOnScene("C");
        QCOMPARE(c->attributeCount(), 2);
        QVERIFY(c->isAttributePrimaryKey(0));
        // Rows built from columns must also carry the link to the relationship, here on the
        // foreign-key row that follows the key.
        QCOMPARE(c->attributeFkEdgeId(1), QStringLiteral("R"));
        QVERIFY(m_window->sync()->findEdgeOnScene("R"));
        EntityItem* v = m_window->sync()->findEntityOnScene(view->id());
        QCOMPARE(v->kind(), EntityKind::EntityView);
        QCOMPARE(v->attributeCount(), 1);
        QCOMPARE(v->attributeName(0), QStringLiteral("id"));
        EdgeItem* viewEdge = m_window->sync()->findEdgeOnScene(rv->id());
        QVERIFY(viewEdge && viewEdge->isEntityViewEdge());
    }

private:
    // Created in init() and deleted in cleanup(), so it is null between tests.
    MainWindow* m_window = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output is included here, after the class
// definition it depends on.
TESSVAR_TEST(ExplorerAddDropTest)
#include "ExplorerAddDropTest.moc"
