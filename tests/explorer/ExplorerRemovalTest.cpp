/*
 * Removes tables, models, diagrams, relationships and columns by three routes, the explorer tree,
 * the delete key on the canvas and the details panel's signal, and checks that all places holding
 * them agree afterwards. Those places are the model, the scene of the shown diagram, the stored
 * JSON of every diagram, the tree and the window's current model and diagram. Each test starts
 * from the two-model fixture with diagram A open, arms the answer to the coming question and then
 * triggers the removal. Where objects may be deleted later, the deferred deletes are delivered
 * before the checks.
 */
#include "ExplorerCommandsFixtures.h"
#include "TestRegistry.h"

#include "diagram/items/GroupItem.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/items/TextItem.h"
#include "sync/DiagramJsonStrip.h"

#include <QtTest>

using namespace explorer_test;

namespace {

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only debug output is swallowed. Warnings still reach stderr, among them the one answerBox
    // prints when a box lacks the expected button.
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

class ExplorerRemovalTest : public QObject {
    Q_OBJECT

private slots:
    // The message handler applies to the whole process, so the previous one is kept here and put
    // back after the last test.
    void initTestCase() { m_previousHandler = qInstallMessageHandler(dropDebugMessages); }
    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    void init()
    {
        // A new window is built for each data row as well, since every removal changes the project
        // for good.
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(loadCommandsFixture(*m_window));
    }

    void cleanup()
    {
        // Deleting the window before the check means that a dialog still found there was left open
        // by the test.
        delete m_window;
        m_window = nullptr;
        QVERIFY(noTopLevelWindowsLeft());
    }

    void stripIds_data()
    {
        QTest::addColumn<QByteArray>("diagram");
        QTest::addColumn<QStringList>("entities");
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<QByteArray>("expected");
        // The base has three edges: R from P to C, S from Q to C and T from C to Z. C's rows b and
        // c belong to R and S, row a to none. Q and Z are named by edges only and have no entity
        // here.
        const QByteArray base = R"({"dialect":"x","entities":[{"id":"P","x":1},
            {"id":"C","attributes":[{"name":"a"},{"name":"b","fkEdgeId":"R"},{"name":"c","fkEdgeId":"S"}]}],
            "edges":[{"id":"R","from":"P","to":"C"},{"id":"S","from":"Q","to":"C"},{"id":"T","from":"C","to":"Z"}]})";
        // An empty object has to stay empty, whereas one with any content gains both arrays, as
        // the case with missing keys shows.
        QTest::newRow("empty object stays empty") << QByteArray("{}") << QStringList{"P"} << QStringList{"R"}
                                                  << QByteArray("{}");
        QTest::newRow("two empty sets leave it") << base << QStringList{} << QStringList{} << base;
        // Entity P and edge R go, and with R the row b whose fkEdgeId is R. Row c refers to S,
        // which is not listed, and stays.
        QTest::newRow("entity with its edges, rows of listed edges only")
            << base << QStringList{"P"} << QStringList{"R"}
            << QByteArray(R"({"dialect":"x","entities":[{"id":"C","attributes":[{"name":"a"},{"name":"c","fkEdgeId":"S"}]}],
                 "edges":[{"id":"S","from":"Q","to":"C"},{"id":"T","from":"C","to":"Z"}]})");
        // Z is no stored entity, yet T ends at it and goes. Rows are removed only for edges listed
        // explicitly, so b and c stay.
        QTest::newRow("edge touching a removed entity goes, its rows stay")
            << base << QStringList{"Z"} << QStringList{}
            << QByteArray(R"({"dialect":"x","entities":[{"id":"P","x":1},
                 {"id":"C","attributes":[{"name":"a"},{"name":"b","fkEdgeId":"R"},{"name":"c","fkEdgeId":"S"}]}],
                 "edges":[{"id":"R","from":"P","to":"C"},{"id":"S","from":"Q","to":"C"}]})");
        QTest::newRow("missing keys gain empty arrays")
            << QByteArray(R"({"dialect":"x"})") << QStringList{"P"} << QStringList{}
            << QByteArray(R"({"dialect":"x","entities":[],"edges":[]})");
        // C has no "attributes" key and must not gain an empty one, while the missing "edges"
        // array is added at the top level.
        QTest::newRow("entity without attributes keeps none")
            << QByteArray(R"({"entities":[{"id":"C"}]})") << QStringList{} << QStringList{"R"}
            << QByteArray(R"({"entities":[{"id":"C"}],"edges":[]})");
    }

    void stripIds()
    {
        QFETCH(QByteArray, diagram);
        QFETCH(QStringList, entities);
        QFETCH(QStringList, edges);
        QFETCH(QByteArray, expected);
        // The function changes the object in place. Both sides are compared as parsed JSON, so key
        // order and spacing do not matter, but the order inside arrays does.
        QJsonObject object = jsonObject(diagram);
        stripIdsFromDiagramJson(object, QSet<QString>(entities.cbegin(), entities.cend()),
                                QSet<QString>(edges.cbegin(), edges.cend()));
        QCOMPARE(object, jsonObject(expected));
    }

    void removeParentTableFromTheExplorer()
    {
        ProjectItem* p = m_window->project();
        ModelItem* main = p->model("M1");
        selectTreeRows(*m_window, {"table:P"});
        answerBox("Yes");
        m_window->explorer()->removeExplorerSelection();
        // The test never returns to an event loop, so objects handed to deleteLater would outlive
        // the checks without this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main->table("P"));
        QVERIFY(!main->relationship("R"));
        TableItem* child = main->table("C");
        // The constraint that refers to the removed table goes, but the child's column c_pid
        // remains as an ordinary column.
        QVERIFY(!child->constraintById("fkC"));
        QVERIFY(child->columnById("c_pid"));
        QVERIFY(!m_window->sync()->findEntityOnScene("P"));
        QVERIFY(!m_window->sync()->findEdgeOnScene("R"));
        EntityItem* c = m_window->sync()->findEntityOnScene("C");
        // Of the two rows on the canvas only "id" is left. The row parent_id disappears from the
        // drawing although its column stays in the model.
        QCOMPARE(c->attributeCount(), 1);
        // A is the shown diagram, B a hidden one with the same edge, and D holds P alone. Together
        // they cover the scene's own copy and the copies only stored.
        for (const char* d : {"A", "B", "D"}) {
            DiagramItem* diagram = p->findDiagram(d);
            QVERIFY2(!storedEntityIds(diagram).contains("P"), d);
            QVERIFY2(storedEdgeIds(diagram).isEmpty(), d);
        }
        // The fields are name, type, column id and a key mark. The last P belongs to the key row
        // of C and is not the id of table P.
        QCOMPARE(storedRows(p->findDiagram("B"), "C"), QStringList{"id|BIGINT|c_id|P"});
        // The child's foreign-key column stays in the model, also once its entity is selected.
        c->setSelected(true);
        QVERIFY(child->columnById("c_pid"));
        QVERIFY(!findItem(m_window->explorer()->treeModel()->invisibleRootItem(), "table", "P"));
        // B shows what was stored.
        QVERIFY(m_window->files()->loadDiagramItem(p->findDiagram("B")));
        QCOMPARE(m_window->sync()->findEntityOnScene("C")->attributeCount(), 1);
        QVERIFY(!m_window->sync()->findEntityOnScene("P"));
    }

    void removeTableOfAnotherModel()
    {
        ProjectItem* p = m_window->project();
        // A belongs to the current model, so its stored scene and the number of items on the
        // canvas must be the same before and after a removal in M2.
        const QJsonObject before = p->findDiagram("A")->sceneData();
        const int items = m_window->scene()->items().size();
        selectTreeRows(*m_window, {"table:U"});
        answerBox("Yes");
        m_window->explorer()->removeExplorerSelection();
        QVERIFY(!p->model("M2")->table("U"));
        QVERIFY(!p->model("M2")->relationship("RU"));
        QCOMPARE(storedEntityIds(p->findDiagram("X")), QStringList{"W"});
        // The row u_id went with edge RU. The "id" row of W has no key mark, so its text ends with
        // an empty field.
        QCOMPARE(storedRows(p->findDiagram("X"), "W"), QStringList{"id|INT|w_id|"});
        QCOMPARE(m_window->scene()->items().size(), items);
        QCOMPARE(p->findDiagram("A")->sceneData(), before);
    }

    void whatBecomesCurrent_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("diagram");
        QTest::addColumn<bool>("sceneEmpty");
        QTest::newRow("a model that is not current") << QStringList{"model:M2"} << "M1" << "A" << false;
        // M1 is current at the start. With it gone the window moves to M2 and opens that model's
        // diagram X.
        QTest::newRow("the current model, another exists") << QStringList{"model:M1"} << "M2" << "X" << false;
        QTest::newRow("the last models") << QStringList{"model:M1", "model:M2"} << "" << "" << true;
        QTest::newRow("a diagram that is not current") << QStringList{"diagram:B"} << "M1" << "A" << false;
        // B and D both remain in M1, and B, the first of them, is expected to follow A.
        QTest::newRow("the current diagram, others remain") << QStringList{"diagram:A"} << "M1" << "B" << false;
        // The model stays current although it has no diagram left, so the diagram id is empty and
        // the scene has to be cleared.
        QTest::newRow("the model's last diagram")
            << QStringList{"diagram:A", "diagram:B", "diagram:D"} << "M1" << "" << true;
        // U lies inside M2, so both the model and one of its parts are selected. The removal must
        // cope with U disappearing together with its model.
        QTest::newRow("a model with its tables") << QStringList{"model:M2", "table:U"} << "M1" << "A" << false;
    }

    void whatBecomesCurrent()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, model);
        QFETCH(QString, diagram);
        QFETCH(bool, sceneEmpty);
        selectTreeRows(*m_window, rows);
        answerBox("Yes");
        m_window->explorer()->removeExplorerSelection();
        // The removed models and diagrams are destroyed before the current ones are read, so a
        // pointer still aimed at one of them would not go unnoticed behind a living object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No current model or diagram is written as an empty string, which lets the data rows
        // expect "none" without a column of their own.
        QCOMPARE(m_window->currentModel() ? m_window->currentModel()->id() : QString(), model);
        QCOMPARE(m_window->currentDiagram() ? m_window->currentDiagram()->id() : QString(), diagram);
        QCOMPARE(m_window->scene()->items().isEmpty(), sceneEmpty);
    }

    void shownDiagramOfARemovedModelIsLeft()
    {
        // The shown diagram's model is removed while another model is current (the tree may make that
        // happen): the current diagram must not point into the destroyed model.
        ProjectItem* p = m_window->project();
        // This sets up the mixed state directly: M2 is current while the shown diagram A belongs
        // to M1.
        explorer_test::setCurrent(*m_window, p->model("M2"), p->findDiagram("A"));
        m_window->explorer()->rebuildProjectTree();
        selectTreeRows(*m_window, {"model:M1"});
        answerBox("Yes");
        m_window->explorer()->removeExplorerSelection();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With M1 gone the window has to move on to X, the only diagram of the model that was
        // already current.
        QCOMPARE(m_window->currentDiagram()->id(), QStringLiteral("X"));
        QCOMPARE(m_window->currentModel()->id(), QStringLiteral("M2"));
    }

    void answeringNoOrFolderRowsChangeNothing()
    {
        selectTreeRows(*m_window, {"table:P"});
        answerBox("No");
        m_window->explorer()->removeExplorerSelection();
        QVERIFY(m_window->project()->model("M1")->table("P"));
        // Folder and project rows ask nothing at all.
        selectTreeRows(*m_window, {"tables:", "project:P0"});
        // "tables:" is a folder row and "project:P0" the root, so nothing removable is selected
        // and the command must return without a box.
        QVERIFY(!opensModal([this] { m_window->explorer()->removeExplorerSelection(); }));
        QVERIFY(m_window->project()->model("M1")->table("P"));
    }

    void deleteSelectionScopes_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("edgeInModel");
        QTest::addColumn<bool>("rowsOnChild");
        QTest::addColumn<QStringList>("edgesOnB");
        // Removing from the diagram touches only the shown one: R leaves the canvas of A, but the
        // model, the child's row and the copy on B stay.
        QTest::newRow("relationship from diagram") << "edge" << "Delete from diagram"
                                                   << "How do you want to delete the selected tables, views, and/or relationships?"
                                                   << true << true << QStringList{"R"};
        // Removing from the model reaches everything: the relationship, the child's row on the
        // canvas and the edge stored on B.
        QTest::newRow("relationship from model") << "edge" << "Delete from model"
                                                 << "How do you want to delete the selected tables, views, and/or relationships?"
                                                 << false << false << QStringList{};
        QTest::newRow("Escape deletes nothing") << "edge" << ""
                                                << "How do you want to delete the selected tables, views, and/or relationships?"
                                                << true << true << QStringList{"R"};
        // Texts and groups exist only on the diagram, so there is no scope to choose and the
        // question is a plain yes or no.
        QTest::newRow("texts and groups only") << "text" << "Yes"
                                               << "Do you really want to delete the selected objects?" << true << true
                                               << QStringList{"R"};
        // Only the table is selected here, yet R has to go with it, and with R the row parent_id
        // on C and the edge on B.
        QTest::newRow("parent from model") << "parent" << "Delete from model"
                                           << "How do you want to delete the selected tables, views, and/or relationships?"
                                           << false << false << QStringList{};
    }

    void deleteSelectionScopes()
    {
        QFETCH(QString, selection);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(bool, edgeInModel);
        QFETCH(bool, rowsOnChild);
        QFETCH(QStringList, edgesOnB);
        ERScene* scene = m_window->scene();
        // The text and the group are added in every case but selected in one only, so they also
        // show whether unselected objects are left alone. The scene takes ownership of both.
        auto* text = new TextItem(QStringLiteral("note"));
        auto* group = new GroupItem(QStringLiteral("g"), QSizeF(200, 120));
        scene->addItem(text);
        scene->addItem(group);
        if (selection == "edge") {
            m_window->sync()->findEdgeOnScene("R")->setSelected(true);
        } else if (selection == "text") {
            text->setSelected(true);
            group->setSelected(true);
        } else {
            m_window->sync()->findEntityOnScene("P")->setSelected(true);
        }
        auto seen = std::make_shared<QString>();
        // The answer has to be armed before the key press, which does not return until the box is
        // closed.
        answerBox(answer, seen);
        explorer_test::pressDelete(*m_window);
        QCOMPARE(*seen, question);
        ProjectItem* p = m_window->project();
        QCOMPARE(p->model("M1")->relationship("R") != nullptr, edgeInModel);
        EntityItem* child = m_window->sync()->findEntityOnScene("C");
        QCOMPARE(rowIndex(child, "parent_id") >= 0, rowsOnChild);
        QCOMPARE(storedEdgeIds(p->findDiagram("B")), edgesOnB);
        // An empty answer means Escape, so it is the only case in which nothing may be deleted.
        const bool deleted = !answer.isEmpty();
        // Both scopes take the line off the canvas; they differ only in the model and in the other
        // diagrams.
        if (selection == "edge")
            QCOMPARE(m_window->sync()->findEdgeOnScene("R") == nullptr, deleted);
        if (selection == "text") {
            // The text may already be destroyed here. The list is searched for its address only,
            // and the object itself is not read.
            QVERIFY(!scene->items().contains(static_cast<QGraphicsItem*>(text)));
        } else if (!deleted) {
            QVERIFY(scene->items().contains(static_cast<QGraphicsItem*>(text)));
        }
        // The current diagram's stored copy follows the scene.
        QCOMPARE(storedEdgeIds(p->findDiagram("A")).isEmpty(),
                 m_window->sync()->findEdgeOnScene("R") == nullptr);
        // The foreign-key column survives in the model in all five cases, even where the
        // relationship or the parent table is deleted from it.
        QVERIFY(p->model("M1")->table("C")->columnById("c_pid"));
    }

    void deleteKeyAsksAboutTheSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }

    void deleteKeyAsksAboutTheSelection()
    {
        QFETCH(int, key);
        auto* text = new TextItem(QStringLiteral("note"));
        m_window->scene()->addItem(text);
        text->setSelected(true);
        QWidget* view = m_window->findChild<QWidget*>(QStringLiteral("view"));
        // A real key event goes to the view here, so the window has to be active and the view
        // focused before the key is sent.
        m_window->activateWindow();
        view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto seen = std::make_shared<QString>();
        answerBox("Yes", seen);
        // The click returns only after the armed "Yes" has closed the box, so the question and the
        // selection can be checked directly below.
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(*seen, QStringLiteral("Do you really want to delete the selected objects?"));
        QVERIFY(m_window->scene()->selectedItems().isEmpty());
    }

    void focusedCellOfAView()
    {
        ERScene* scene = m_window->scene();
        // The view exists on the canvas only and has no counterpart in model M1, so the column
        // removal is seen on the entity and in the stored scene of A.
        auto* view = new EntityItem(QStringLiteral("v"), QSizeF(150, 70));
        view->setId("V");
        scene->addItem(view);
        view->setKind(EntityKind::EntityView);
        view->addAttribute("a", "INT", false, false, false, false);
        view->addAttribute("b", "INT", false, false, false, false);
        // Rows count from 0, so this focuses the name cell of "b".
        SingleLineTextItem* editor = view->focusCell(CellRef::name(1));
        QCOMPARE(scene->focusItem(), static_cast<QGraphicsItem*>(editor));
        auto seen = std::make_shared<QString>();
        answerBox("No", seen);
        explorer_test::pressDelete(*m_window);
        QCOMPARE(*seen, QStringLiteral("Do you really want to delete the selected column?"));
        QCOMPARE(view->attributeCount(), 2);
        // The cell is focused again for the second round, so the test does not depend on the focus
        // surviving the first box.
        view->focusCell(CellRef::name(1));
        answerBox("Yes");
        explorer_test::pressDelete(*m_window);
        QCOMPARE(view->attributeCount(), 1);
        const QJsonArray stored = m_window->project()->findDiagram("A")->sceneData().value("entities").toArray();
        // The value -1 tells a V missing from the stored scene apart from a V stored without rows.
        int rows = -1;
        for (const QJsonValue& e : stored) {
            if (e.toObject().value("id").toString() == "V")
                rows = e.toObject().value("attributes").toArray().size();
        }
        QCOMPARE(rows, 1);
    }

    void focusedCellOfATableAsksForItsScope()
    {
        ERScene* scene = m_window->scene();
        EntityItem* child = m_window->sync()->findEntityOnScene("C");
        // A focused type cell stands for its whole column, just as a name cell does: the question
        // names "id".
        child->focusCell(CellRef::type(rowIndex(child, "id")));
        auto seen = std::make_shared<QString>();
        answerBox("Remove from diagram", seen);
        explorer_test::pressDelete(*m_window);
        QCOMPARE(*seen, QStringLiteral("Remove column \"id\"?"));
        // Removing a column from the diagram only hides it: the entity remembers the column id
        // c_id, and the table in the model keeps the column.
        QCOMPARE(child->hiddenColumns(), QStringList{"c_id"});
        QVERIFY(m_window->currentModel()->table("C")->columnById("c_id"));
        // The title cell deletes nothing.
        child->focusCell(CellRef::title());
        QVERIFY(!opensModal([this] { explorer_test::pressDelete(*m_window); }));
        // Nothing selected and no cell focused: nothing is asked either.
        scene->clearFocus();
        scene->clearSelection();
        QVERIFY(!opensModal([this] { explorer_test::pressDelete(*m_window); }));
    }

    void severalEntitiesWhileThePanelShowsOne()
    {
        EntityItem* parent = m_window->sync()->findEntityOnScene("P");
        EntityItem* child = m_window->sync()->findEntityOnScene("C");
        child->setSelected(true);
        // The panel follows the child, which was selected alone at first. Once both tables are
        // deleted it must let go of that entity, as the checks below demand.
        QCOMPARE(m_window->details()->entity(), child);
        parent->setSelected(true);
        answerBox("Delete from model");
        explorer_test::pressDelete(*m_window);
        // The entities have to be truly destroyed before the current and the shown entity are
        // read, otherwise a stale pointer could still lead to a living object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window->scene()->items().isEmpty());
        QVERIFY(m_window->currentModel()->tables().isEmpty());
        QVERIFY(!m_window->sync()->currentEntity());
        QVERIFY(!m_window->details()->entity());
        QVERIFY(storedEntityIds(m_window->project()->findDiagram("B")).isEmpty());
        // D held the parent alone and was never shown, so its stored scene must end up without
        // entities as well.
        QVERIFY(storedEntityIds(m_window->project()->findDiagram("D")).isEmpty());
    }

    void panelRemovesRelationshipOfAnotherModel()
    {
        ProjectItem* p = m_window->project();
        // The signal is emitted directly, without working the panel itself. It carries just the
        // relationship's id, so the receiver has to find out that RU belongs to M2 and not to the
        // current model.
        emit m_window->details()->relationshipConstraintRemoved(QStringLiteral("RU"));
        QVERIFY(!p->model("M2")->relationship("RU"));
        QVERIFY(!p->model("M2")->table("W")->constraintById("fkW"));
        QVERIFY(storedEdgeIds(p->findDiagram("X")).isEmpty());
        QCOMPARE(storedRows(p->findDiagram("X"), "W"), QStringList{"id|INT|w_id|"});
        // The canvas of the current model is untouched.
        QVERIFY(m_window->sync()->findEdgeOnScene("R"));
        QVERIFY(p->model("M1")->relationship("R"));
    }

    void panelRemovesRelationshipOfTheCurrentModel()
    {
        ProjectItem* p = m_window->project();
        // This route differs from "Delete from model" on the canvas: there the child's row
        // parent_id goes with the line, here it has to stay.
        emit m_window->details()->relationshipConstraintRemoved(QStringLiteral("R"));
        QVERIFY(!m_window->sync()->findEdgeOnScene("R"));
        // The child on the canvas keeps its rows; the other diagrams lose them with the line.
        QVERIFY(rowIndex(m_window->sync()->findEntityOnScene("C"), "parent_id") >= 0);
        // The stored copy of C on B is reduced to its key row, although the same entity on the
        // canvas of A still has two.
        QCOMPARE(storedRows(p->findDiagram("B"), "C"), QStringList{"id|BIGINT|c_id|P"});
        QVERIFY(storedEdgeIds(p->findDiagram("B")).isEmpty());
        QVERIFY(!p->model("M1")->relationship("R"));
        QVERIFY(!findItem(m_window->explorer()->treeModel()->invisibleRootItem(), "relationship", "R"));
    }

private:
    // The window is created in init and deleted in cleanup, so the pointer is valid only while a
    // test runs.
    MainWindow* m_window = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};

// The moc code is included below because the Q_OBJECT class is defined in this .cpp file and not
// in a header.
TESSVAR_TEST(ExplorerRemovalTest)
#include "ExplorerRemovalTest.moc"
