/*
 * Checks how an edit of an entity on the open diagram reaches the model's table and the copies of
 * that entity stored in the other diagrams. Each test starts with a new MainWindow from init and
 * loads the fixture project. Most then change table T through its entity on the scene, and compare
 * the table's columns with the rows and hidden lists stored in B and C. Others change the model
 * directly, or ask sync() about column references and about columns shown elsewhere. The diagrams
 * that are not open can show a change only if the sync wrote it into their stored data.
 */
#include "DiagramSyncFixtures.h"
#include "TestRegistry.h"

#include "model/MappingItem.h"

#include <QtTest>

using namespace explorer_test;

namespace {

// Replaces the previous handler without calling it: debug messages are dropped, all others go to
// stderr in Qt's message format.
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The rows of T as B stores them before an edit, and A as well. kC is the same without email,
// which C hides. Expected values that should show no change compare with these.
const QStringList kB{"id|BIGINT|c_id|P", "name|TEXT|c_name|", "email|TEXT|c_email|"};
const QStringList kC{"id|BIGINT|c_id|P", "name|TEXT|c_name|"};

} // namespace

class DiagramSyncTest : public QObject {
    Q_OBJECT

private slots:
    // The message handler belongs to the whole process, so the previous one is kept and put back
    // in cleanupTestCase; otherwise this filter would stay on for tests that run later in the same
    // process.
    void initTestCase() { m_previousHandler = qInstallMessageHandler(dropDebugMessages); }
    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    void init()
    {
        m_window = new MainWindow;
        m_window->show();
    }

    void cleanup()
    {
        // Qt Test calls cleanup after a failed test too, so the window goes even when a QVERIFY
        // returned early. It has to be deleted before the check below, being a top-level window
        // itself.
        delete m_window;
        m_window = nullptr;
        QVERIFY(noTopLevelWindowsLeft());
    }

    void renameOnTheCanvasReachesModelAndStoredCopies()
    {
        QVERIFY(loadSyncFixture(*m_window));
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        QVERIFY(t);
        t->renameAttribute(rowIndex(t, "name"), QStringLiteral("full_name"));
        TableItem* table = m_window->currentModel()->table("T");
        QCOMPARE(columnNamesOf(table), (QStringList{"id", "full_name", "email"}));
        // The same id under the new name shows that the column was renamed, not deleted and added
        // again. References to c_name thus stay valid.
        QCOMPARE(table->columnByName("full_name")->id(), QStringLiteral("c_name"));
        ProjectItem* p = m_window->project();
        // B and C are not open, so their rows can have changed only in the stored data.
        QCOMPARE(storedRows(p->findDiagram("B"), "T"),
                 (QStringList{"id|BIGINT|c_id|P", "full_name|TEXT|c_name|", "email|TEXT|c_email|"}));
        QCOMPARE(storedRows(p->findDiagram("C"), "T"), (QStringList{"id|BIGINT|c_id|P", "full_name|TEXT|c_name|"}));
        // C's hidden list names columns by id, so renaming another column leaves it as it was.
        QCOMPARE(storedEntityObject(p->findDiagram("C"), "T").value("hiddenColumns").toArray(), QJsonArray{"c_email"});

        // Opening B builds its scene from the stored rows, which shows that the rewritten copy can
        // be loaded and not just compared.
        QVERIFY(m_window->files()->loadDiagramItem(p->findDiagram("B")));
        EntityItem* onB = m_window->sync()->findEntityOnScene("T");
        QVERIFY(onB);
        QCOMPARE(onB->attributeName(1), QStringLiteral("full_name"));
        // Opening a diagram must not change the model: the names are the same as before B was
        // opened.
        QCOMPARE(columnNamesOf(table), (QStringList{"id", "full_name", "email"}));
    }

    // Rows whose names differ only in letter case keep a column each: the first one not yet paired.
    void rowsDifferingInCaseKeepTheirOwnColumns()
    {
        QVERIFY(loadSyncFixture(*m_window));
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        QVERIFY(t);
        // The new row has no column id, and its name equals email when case is ignored. Row 2
        // already holds c_email, so EMAIL has to get a fourth column instead of sharing that one.
        t->addAttribute(QStringLiteral("EMAIL"), QStringLiteral("TEXT"), false, false, false, false);
        TableItem* table = m_window->currentModel()->table("T");
        QCOMPARE(columnNamesOf(table), (QStringList{"id", "name", "email", "EMAIL"}));
        QCOMPARE(t->attributeColumnId(2), QStringLiteral("c_email"));
        QCOMPARE(t->attributeColumnId(3), table->columns().at(3)->id());
        // Row 2 is tied to c_email by id, so the rename has to reach that column and leave EMAIL
        // alone.
        t->renameAttribute(2, QStringLiteral("mail"));
        QCOMPARE(columnNamesOf(table), (QStringList{"id", "name", "mail", "EMAIL"}));
        // With email now called mail, the lookup by name ignores case and finds EMAIL at position
        // 3.
        QCOMPARE(table->columnByName("email"), table->columns().at(3));
    }

    // setup changes what B and C store before the project is loaded, action is the edit made on A,
    // and columns lists the table's names afterwards. A * stands for a column id that is created
    // during the test and cannot be known here.
    void propagationCases_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expectedB");
        QTest::addColumn<QStringList>("expectedC");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("add a row") << "" << "add phone" << (kB + QStringList{"phone|TEXT|*|"})
                                   << (kC + QStringList{"phone|TEXT|*|"})
                                   << QStringList{"id", "name", "email", "phone"};
        // B still shows email, so taking the row off A deletes no column, and nothing stored
        // changes.
        QTest::newRow("delete a row shown elsewhere") << "" << "remove email" << kB << kC
                                                      << QStringList{"id", "name", "email"};
        // NOTE has neither an id nor a column of that name, so it stays as typed. C's row NAME has
        // no id either but matches the column name, so it comes back with the column's spelling,
        // type and id.
        QTest::newRow("attribute without columnId")
            << "loose" << "retype name"
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|", "email|TEXT|c_email|", "NOTE|INT||"}
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|"} << QStringList{"id", "name", "email"};
        // Table T has no foreign key in the model and the stored flag is false, so the F can come
        // only from the row's fkEdgeId.
        QTest::newRow("fkEdgeId row keeps its foreign-key flag")
            << "fk" << "retype name"
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|", "email|TEXT|c_email|F"}
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|"} << QStringList{"id", "name", "email"};
        QTest::newRow("entity-view object is left alone")
            << "view" << "retype name"
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|", "email|TEXT|c_email|"}
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|"} << QStringList{"id", "name", "email"};
        // The table's name is emptied after loading. The retype still has to reach B and C, but
        // the empty name must not replace the title T.
        QTest::newRow("empty table name keeps stored titles")
            << "noname" << "retype name"
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|", "email|TEXT|c_email|"}
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|"} << QStringList{"id", "name", "email"};
        // Unlike NOTE above, this row carries a column id, c_gone, that the table does not have.
        // It is taken for a leftover of a deleted column and removed.
        QTest::newRow("attribute of a deleted column drops")
            << "ghost" << "retype name"
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|", "email|TEXT|c_email|"}
            << QStringList{"id|BIGINT|c_id|P", "name|VARCHAR(80)|c_name|"} << QStringList{"id", "name", "email"};
    }

    void propagationCases()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QStringList, expectedB);
        QFETCH(QStringList, expectedC);
        QFETCH(QStringList, columns);
        QJsonObject b = defaultB();
        QJsonObject c = defaultC();
        QJsonObject viewObject;
        // The other setups, the empty one and noname, load the default diagrams as they are.
        if (setup == "loose" || setup == "fk" || setup == "view" || setup == "ghost") {
            QJsonArray bAttributes = tAttributes();
            QJsonArray cAttributes = tAttributes(false);
            if (setup == "loose") {
                bAttributes.append(storedAttribute("NOTE", "INT", QString()));
                // C's name row was typed there: it pairs with the column by name.
                cAttributes.replace(1, storedAttribute("NAME", "TEXT", QString()));
            } else if (setup == "fk") {
                QJsonObject email = bAttributes.at(2).toObject();
                email.insert("fkEdgeId", "e1");
                // at() gave a copy of the row, so the changed object has to be put back.
                bAttributes.replace(2, email);
            } else if (setup == "ghost") {
                bAttributes.append(storedAttribute("gone", "TEXT", "c_gone"));
            }
            QJsonArray bEntities{storedEntity("T", "T", bAttributes)};
            if (setup == "view") {
                viewObject = storedEntity("T", "T as view", QJsonArray{storedAttribute("x", "INT", "c_x")});
                viewObject.insert("kind", "entity-view");
                // The view goes in front of the table entity and has the same id, so code that
                // takes the first match by id would rewrite the wrong object.
                bEntities.prepend(viewObject);
            }
            b = diagramJson(bEntities);
            c = diagramJson(QJsonArray{storedEntity("T", "T", cAttributes, {"c_email"})});
        }
        QVERIFY(loadSyncFixture(*m_window, defaultA(), b, c));
        ModelItem* model = m_window->currentModel();
        TableItem* table = model->table("T");
        // Done after loading and before the edit, so that the propagation started by the edit
        // meets the empty name.
        if (setup == "noname")
            table->setName(QString());
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        QVERIFY(t);
        if (action == "add phone")
            t->addAttribute("phone", "TEXT", false, false, false, false);
        else if (action == "remove email")
            t->removeAttribute("email");
        else if (action == "retype name")
            t->setAttributeType(rowIndex(t, "name"), "VARCHAR(80)");

        ProjectItem* p = m_window->project();
        // Replaces the id of the phone row by *, so "phone|TEXT|<new id>|" equals the expected
        // "phone|TEXT|*|". An empty id is left as it is, so a row that never got its column still
        // fails.
        const auto masked = [](QStringList rows) {
            for (QString& row : rows) {
                QStringList parts = row.split('|');
                if (parts.at(0) == "phone" && !parts.at(2).isEmpty())
                    parts[2] = "*";
                row = parts.join('|');
            }
            return rows;
        };
        QCOMPARE(masked(storedRows(p->findDiagram("B"), "T")), expectedB);
        QCOMPARE(masked(storedRows(p->findDiagram("C"), "T")), expectedC);
        QCOMPARE(columnNamesOf(table), columns);
        const QString expectedTitle = QStringLiteral("T");
        QCOMPARE(storedEntityObject(p->findDiagram("B"), "T").value("title").toString(), expectedTitle);
        if (setup == "view") {
            const QJsonArray entities = p->findDiagram("B")->sceneData().value("entities").toArray();
            // Compares the whole object, so a change to a single key of the view, or to its place
            // in the list, is noticed.
            QCOMPARE(entities.first().toObject(), viewObject);
        }
        // The current diagram's stored copy is never rewritten by propagation.
        QCOMPARE(storedRows(p->findDiagram("A"), "T"), kB);
    }

    void columnAddedInTheModelSurvivesSelection()
    {
        QVERIFY(loadSyncFixture(*m_window));
        TableItem* table = m_window->currentModel()->table("T");
        // The column is added to the model alone and no row on A shows it. The sync must not take
        // the missing row for a deletion when the entity is selected.
        ColumnItem* extra = table->addColumn();
        extra->setName(QStringLiteral("extra"));
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        t->setSelected(true);
        QCOMPARE(m_window->sync()->currentEntity(), t);
        QCOMPARE(m_window->details()->table(), table);
        QVERIFY(table->columnById(extra->id()));
        // Another edit of the entity does not take it either.
        t->setAttributeType(rowIndex(t, "name"), "VARCHAR(10)");
        QVERIFY(table->columnById(extra->id()));
    }

    // Deleting a row deletes the column only when no other diagram refers to it. Here c_only is on
    // A alone, while c_email is also on B.
    void rowOnlyThisDiagramShowsDeletesItsColumn()
    {
        QJsonArray aAttributes = tAttributes();
        aAttributes.append(storedAttribute("only_a", "TEXT", "c_only"));
        QJsonObject a = diagramJson(QJsonArray{storedEntity("T", "T", aAttributes)});
        QJsonObject document = syncFixtureDocument(a, defaultB(), defaultC());
        // JSON values are copies, so each level is taken out, changed, and put back from the
        // inside outwards. Without one of these inserts the new column would not be in the
        // document that gets loaded.
        QJsonObject data = document.value("data").toObject();
        QJsonArray models = data.value("models").toArray();
        QJsonObject main = models.at(0).toObject();
        QJsonArray tables = main.value("tables").toArray();
        QJsonObject t = tables.at(0).toObject();
        QJsonArray cols = t.value("columns").toArray();
        cols.append(QJsonObject{{"id", "c_only"}, {"name", "only_a"}, {"dataType", "TEXT"}});
        t.insert("columns", cols);
        tables.replace(0, t);
        main.insert("tables", tables);
        models.replace(0, main);
        data.insert("models", models);
        document.insert("data", data);
        // Loads by hand instead of through loadSyncFixture, which would build a document of its
        // own without c_only.
        QVERIFY(m_window->files()->loadProjectOrDiagram(document));
        QVERIFY(m_window->files()->loadDiagramItem(m_window->project()->findDiagram("A")));
        TableItem* table = m_window->currentModel()->table("T");
        QVERIFY(table->columnById("c_only"));
        EntityItem* entity = m_window->sync()->findEntityOnScene("T");
        entity->removeAttribute("only_a");
        // The removal reaches the model within the call, as no event loop runs between the edit
        // and this check.
        QVERIFY(!table->columnById("c_only"));
        // email is shown on B: removing it here keeps the column.
        entity->removeAttribute("email");
        QVERIFY(table->columnById("c_email"));
    }

    void foreignKeyKeepsItsPairs()
    {
        QVERIFY(loadSyncFixture(*m_window));
        ModelItem* model = m_window->currentModel();
        TableItem* child = model->table("O");
        ConstraintItem* fk = child->addConstraint();
        fk->setType(ConstraintItem::ForeignKey);
        // The ids need not be columns of O, whose one column is o_id; the test is about the lists.
        // Entries pair by position: o_a with c_id, o_b with c_name, o_c with c_email.
        fk->setColumns({"o_a", "o_b", "o_c"});
        fk->setReferencedTableId("T");
        fk->setReferencedColumns({"c_id", "c_name", "c_email"});
        ConstraintItem* unique = child->addConstraint();
        unique->setColumns({"o_b", "x"});
        unique->setReferencedColumns({"c_name"});
        MappingItem* mapping = model->addMapping();
        // Both ends name the same column, so one call has to clear both of them.
        mapping->setSourceColumnId("c_name");
        mapping->setTargetColumnId("c_name");
        m_window->sync()->forgetColumnReferences("c_name");
        // c_name was at position 1 of the referenced columns, so o_b at position 1 goes with it.
        // Removing just c_name would shift the rest and pair o_b with c_email.
        QCOMPARE(fk->columns(), (QStringList{"o_a", "o_c"}));
        QCOMPARE(fk->referencedColumns(), (QStringList{"c_id", "c_email"}));
        QCOMPARE(unique->referencedColumns(), QStringList());
        QCOMPARE(mapping->sourceColumnId(), QString());
        QCOMPARE(mapping->targetColumnId(), QString());
        // The child's own column goes with its pair too.
        m_window->sync()->forgetColumnReferences("o_c");
        QCOMPARE(fk->columns(), QStringList{"o_a"});
        // o_c was now at position 1 beside c_email, so both go and the pair o_a with c_id is left.
        QCOMPARE(fk->referencedColumns(), QStringList{"c_id"});
    }

    // Asks whether a diagram other than the open one, A, refers to a column, by id or else by
    // name.
    void columnAppearsOnOtherDiagrams_data()
    {
        QTest::addColumn<QString>("columnId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        QTest::newRow("shown on B") << "c_email" << "" << true;
        // c_hidden has no row on any diagram; C's hidden list is the one place that names it.
        QTest::newRow("hidden on C only counts too") << "c_hidden" << "" << true;
        QTest::newRow("name without id, other case") << "" << "EMAIL" << true;
        // O is shown on A alone, and A is the current diagram, so it does not count.
        QTest::newRow("only on the current diagram") << "o_id" << "" << false;
        QTest::newRow("unknown") << "c_zzz" << "zzz" << false;
        // An empty id and an empty name must not match a row or a hidden entry.
        QTest::newRow("nothing") << "" << "" << false;
    }

    void columnAppearsOnOtherDiagrams()
    {
        QFETCH(QString, columnId);
        QFETCH(QString, name);
        QFETCH(bool, known);
        // C hides c_hidden instead of the usual c_email, so c_email is found only through B's row.
        QJsonObject c = diagramJson(QJsonArray{storedEntity("T", "T", tAttributes(false), {"c_hidden"})});
        QVERIFY(loadSyncFixture(*m_window, defaultA(), defaultB(), c));
        ModelItem* model = m_window->currentModel();
        // The prefix tells the table: o_id belongs to O, while the rest, an empty id included, are
        // asked about T.
        const QString table = columnId.startsWith("o_") ? QStringLiteral("O") : QStringLiteral("T");
        QCOMPARE(m_window->sync()->columnAppearsOnOtherDiagrams(model, table, columnId, name), known);
    }

    void refreshFromModelRevealsHiddenAndAddsNoneElsewhere()
    {
        QVERIFY(loadSyncFixture(*m_window));
        ProjectItem* p = m_window->project();
        QVERIFY(m_window->files()->loadDiagramItem(p->findDiagram("C")));
        TableItem* table = m_window->currentModel()->table("T");
        // The table now has four columns while C shows two of them and hides a third.
        table->addColumn()->setName(QStringLiteral("extra"));
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        QCOMPARE(t->hiddenColumns(), QStringList{"c_email"});
        // The signal is emitted from outside the entity to start the refresh, and its results are
        // read right after, so the connected code has to run within the emit.
        emit t->refreshFromModelRequested();
        // The two rows shown before, then email, which was hidden, and extra, which had no row.
        QCOMPARE(t->attributeCount(), 4);
        QVERIFY(t->hiddenColumns().isEmpty());
        QCOMPARE(t->attributeName(3), QStringLiteral("extra"));
        // The refresh belongs to the open diagram: neither B nor A gets a row for extra, though
        // the model has the column.
        QCOMPARE(storedRows(p->findDiagram("B"), "T"), kB);
        QCOMPARE(storedRows(p->findDiagram("A"), "T"), kB);
        // The same object is still the current entity, so the refresh changed its rows without
        // replacing it.
        QCOMPARE(m_window->sync()->currentEntity(), t);
        // The scene was stored into C.
        QCOMPARE(storedRows(p->findDiagram("C"), "T").size(), 4);
        QCOMPARE(columnNamesOf(table), (QStringList{"id", "name", "email", "extra"}));
    }

private:
    // Owned by this class: made in init and deleted in cleanup, so no test sees a project that
    // another one changed.
    MainWindow* m_window = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};

TESSVAR_TEST(DiagramSyncTest)
#include "DiagramSyncTest.moc"
