/*
 * Drives a complete MainWindow, loaded with a fixture project, and checks that selection and names
 * stay in step between the project tree, the canvas, the details panel, the name editors and the
 * diagrams' stored JSON. Each test starts from a fresh window with diagram A of model M1 shown. A
 * test makes one change in one of these places, then reads the others, often with signal spies to
 * show that the change did not echo back. The last test covers how a relationship's stored end
 * marks are applied to a new edge.
 */
#include "DiagramSyncFixtures.h"
#include "TestRegistry.h"

#include "diagram/items/TextItem.h"
#include "model/ViewItem.h"

#include <QSignalSpy>
#include <QtTest>

using namespace explorer_test;

namespace {

// Returning early drops debug output; every other level goes to stderr in the usual message
// format.
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Gives the selected rows as "kind:id", for example "table:T". The list is sorted, so tests
// compare what is selected and not the order in which it was selected.
QStringList selectedTreeIds(MainWindow& w)
{
    QStringList ids;
    const QModelIndexList rows = treeView(w)->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        ids.append(index.data(KindRole).toString() + ":" + index.data(IdRole).toString());
    ids.sort();
    return ids;
}

} // namespace

class SelectionNamingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_previousHandler = qInstallMessageHandler(dropDebugMessages); }
    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    // Qt Test runs this before each test function and again for each data row, so a rename made by
    // one row can't leak into the next.
    void init()
    {
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(loadSyncFixture(*m_window));
    }

    // The window is deleted before the check, which then fails if a test left a dialog or another
    // top-level window behind.
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        QVERIFY(noTopLevelWindowsLeft());
    }

    void treeSelectsExactlyTheEntity()
    {
        ERScene* scene = m_window->scene();
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        EntityItem* o = m_window->sync()->findEntityOnScene("O");
        auto* text = new TextItem(QStringLiteral("note"));
        scene->addItem(text);
        // O and the note are selected first, so the test shows that choosing T in the tree clears
        // entities and other items alike. The spy is created afterwards and doesn't count these
        // two changes.
        o->setSelected(true);
        text->setSelected(true);
        QSignalSpy sceneSelection(scene, &QGraphicsScene::selectionChanged);
        m_window->explorer()->selectExplorerItem("table", "T");
        QVERIFY(t->isSelected());
        QVERIFY(!o->isSelected());
        QVERIFY(!text->isSelected());
        // The scene's signals were blocked while the tree drove it: no feedback into the tree.
        QCOMPARE(sceneSelection.count(), 0);
        QCOMPARE(selectedTreeIds(*m_window), QStringList{"table:T"});
        QCOMPARE(m_window->sync()->currentEntity(), t);
        QCOMPARE(m_window->details()->table(), m_window->currentModel()->table("T"));
        QCOMPARE(m_window->details()->entity(), t);
    }

    void sceneSelectsTreeRowsOnce()
    {
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        EntityItem* o = m_window->sync()->findEntityOnScene("O");
        QSignalSpy treeSelection(treeView(*m_window)->selectionModel(), &QItemSelectionModel::selectionChanged);
        QSignalSpy sceneSelection(m_window->scene(), &QGraphicsScene::selectionChanged);
        // Two separate selections give two scene signals, and each must cause exactly one change
        // in the tree. An echo from the tree to the scene, or a clear followed by a select, would
        // push a count above 2.
        t->setSelected(true);
        o->setSelected(true);
        QCOMPARE(selectedTreeIds(*m_window), (QStringList{"table:O", "table:T"}));
        QCOMPARE(sceneSelection.count(), 2);
        QCOMPARE(treeSelection.count(), 2);
        // The tree's answer did not come back to the scene.
        QVERIFY(t->isSelected() && o->isSelected());
        m_window->scene()->clearSelection();
        QCOMPARE(selectedTreeIds(*m_window), QStringList{});
        QVERIFY(!m_window->sync()->currentEntity());
    }

    void filteredRowsAreSkipped()
    {
        // With table rows filtered out, the tree has no visible row to select. The entity must
        // still become the sync's current one, so that state can't depend on the tree.
        m_window->explorer()->filterProxy()->setHiddenKinds({"table"});
        m_window->sync()->findEntityOnScene("T")->setSelected(true);
        QCOMPARE(selectedTreeIds(*m_window), QStringList{});
        QVERIFY(m_window->sync()->currentEntity());
    }

    void diagramWithTablesLoadsTheDiagramOnly()
    {
        EntityItem* o = m_window->sync()->findEntityOnScene("O");
        o->setSelected(true);
        ProjectTreeModel* model = m_window->explorer()->treeModel();
        ExplorerFilterProxy* proxy = m_window->explorer()->filterProxy();
        QItemSelection selection;
        for (const auto& [kind, id] : {std::pair<QString, QString>{"table", "T"}, {"diagram", "B"}}) {
            // The view shows the filter proxy, so its selection model needs proxy indexes, while
            // findItem returns an item of the source model.
            const QModelIndex index = proxy->mapFromSource(findItem(model->invisibleRootItem(), kind, id)->index());
            selection.select(index, index);
        }
        // Both rows go into a single select call, so the explorer sees the table and the diagram
        // together. Selecting them one after the other would test two separate changes instead.
        treeView(*m_window)->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(m_window->currentDiagram(), m_window->project()->findDiagram("B"));
        // B shows T, but nothing was selected on it.
        QVERIFY(m_window->scene()->selectedItems().isEmpty());
        // A kept what the scene showed.
        QCOMPARE(storedEntityObject(m_window->project()->findDiagram("A"), "O").value("title").toString(),
                 QStringLiteral("O"));
    }

    void currentDiagramAgainChangesNothing()
    {
        EntityItem* o = m_window->sync()->findEntityOnScene("O");
        // The selection on O serves as a marker: reloading A would replace the scene's content and
        // lose it.
        o->setSelected(true);
        m_window->explorer()->selectExplorerItem("diagram", "A");
        QCOMPARE(m_window->currentDiagram()->id(), QStringLiteral("A"));
        QVERIFY(o->isSelected());
    }

    void modelSelection_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("diagram");
        QTest::newRow("model with diagrams loads its first") << "M2" << "X";
        QTest::newRow("the shown diagram's own model keeps it") << "M1" << "A";
        QTest::newRow("model without diagrams empties the canvas") << "M3" << "";
    }

    void modelSelection()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, diagram);
        EntityItem* o = m_window->sync()->findEntityOnScene("O");
        // The move exists only on the canvas at this point. Finding x = 123 in A's stored data
        // later proves that the scene was saved before it was emptied.
        o->setPos(123, 45);
        m_window->explorer()->selectExplorerItem("model", modelId);
        QCOMPARE(m_window->currentModel()->id(), modelId);
        // Without a current diagram the comparison uses an empty string, which is what the M3 row
        // expects.
        QCOMPARE(m_window->currentDiagram() ? m_window->currentDiagram()->id() : QString(), diagram);
        if (diagram.isEmpty()) {
            // The current model is always the shown diagram's: A was stored, the canvas emptied.
            QVERIFY(m_window->scene()->items().isEmpty());
            QCOMPARE(storedEntityObject(m_window->project()->findDiagram("A"), "O").value("x").toDouble(), 123.0);
            // A save now registers nothing of A into the empty model.
            m_window->sync()->syncModelFromScene();
            QVERIFY(m_window->currentModel()->tables().isEmpty());
        }
    }

    void navigation()
    {
        ProjectTreeModel* model = m_window->explorer()->treeModel();
        ExplorerFilterProxy* proxy = m_window->explorer()->filterProxy();
        // findTreeItem returns a source item, but modelForTreeIndex expects a proxy index, hence
        // the mapping. The item is used without a null check, so the kind and id passed in must
        // exist in the tree.
        const auto modelOf = [&](const QString& kind, const QString& id) {
            QStandardItem* item = m_window->explorer()->findTreeItem(kind, id);
            ModelItem* m = m_window->explorer()->modelForTreeIndex(proxy->mapFromSource(item->index()));
            return m ? m->id() : QString();
        };
        QCOMPARE(modelOf("table", "U"), QStringLiteral("M2"));
        QCOMPARE(modelOf("diagram", "B"), QStringLiteral("M1"));
        // A folder search with an empty id finds the first model's folder ("Empty" sorts first).
        QCOMPARE(modelOf("tables", ""), QStringLiteral("M3"));
        // Neither the project row nor an invalid index lies under a model. Both answer with M1,
        // the model that is current here.
        QCOMPARE(modelOf("project", "P"), QStringLiteral("M1"));
        QCOMPARE(m_window->explorer()->modelForTreeIndex(QModelIndex())->id(), QStringLiteral("M1"));
        // Setting the text a row already has must emit nothing; only the real change from "T" to
        // "T2" counts as one itemChanged.
        QSignalSpy changed(model, &QStandardItemModel::itemChanged);
        m_window->explorer()->updateTreeItemText("table", "T", "T");
        QCOMPARE(changed.count(), 0);
        m_window->explorer()->updateTreeItemText("table", "T", "T2");
        QCOMPARE(changed.count(), 1);
        // The program's own text change is not taken as a rename.
        QCOMPARE(m_window->currentModel()->table("T")->name(), QStringLiteral("T"));
    }

    void tableRename_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Makes eight rows: padded and unchanged for all three sources, blank only for the tree
        // and the panel. "  Client  " must be trimmed to "Client", and a blank name must leave
        // "T".
        for (const char* source : {"tree", "panel", "canvas"}) {
            QTest::addRow("%s, padded", source) << source << "  Client  " << "Client";
            QTest::addRow("%s, unchanged", source) << source << "T" << "T";
            if (QByteArray(source) != "canvas")
                QTest::addRow("%s, blank", source) << source << "   " << "T";
        }
    }

    // The same rename enters by one of three routes and must end in the same state everywhere:
    // model, tree, canvas title and the stored copies on A, B and C. A is the shown diagram, yet
    // its stored copy has to carry the new name too.
    void tableRename()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        if (source == "tree")
            m_window->explorer()->findTreeItem("table", "T")->setText(name);
        else if (source == "panel")
            emit m_window->details()->objectRenameRequested("table", "T", name);
        else
            t->setTitle(name);
        ProjectItem* p = m_window->project();
        QCOMPARE(m_window->currentModel()->table("T")->name(), expected);
        QCOMPARE(m_window->explorer()->findTreeItem("table", "T")->text(), expected);
        QCOMPARE(t->title(), expected);
        for (const char* d : {"A", "B", "C"})
            QCOMPARE(storedEntityObject(p->findDiagram(d), "T").value("title").toString(), expected);
        // Still two tables: the rename changed T itself and did not register a new table under the
        // new name.
        QCOMPARE(m_window->currentModel()->tables().size(), 2);
    }

    void secondModelTableIsRenamedInItsOwnDiagrams()
    {
        // U belongs to M2 while M1 is current, so the rename has to find the table's own model and
        // must not switch the current one.
        emit m_window->details()->objectRenameRequested("table", "U", " Users ");
        ProjectItem* p = m_window->project();
        QCOMPARE(p->model("M2")->table("U")->name(), QStringLiteral("Users"));
        QCOMPARE(storedEntityObject(p->findDiagram("X"), "U").value("title").toString(), QStringLiteral("Users"));
        QCOMPARE(m_window->currentModel()->id(), QStringLiteral("M1"));
        // Shown and saved later, the diagram keeps the new name.
        QVERIFY(m_window->files()->loadDiagramItem(p->findDiagram("X")));
        // Writes the loaded scene back into the model. Had X kept the old title in its stored
        // copy, this step would bring the old name back.
        m_window->sync()->syncModelFromScene();
        QCOMPARE(p->model("M2")->table("U")->name(), QStringLiteral("Users"));
    }

    // Padded names are trimmed, and blank ones are refused in favour of the name already stored. A
    // model's tree text also shows its dialect, so "Core" appears there as "Core (PostgreSQL)"
    // while the model stores only "Core".
    void modelAndDiagramEditors_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("treeText");
        QTest::newRow("model padded") << "model" << " Core " << "Core" << "Core (PostgreSQL)";
        QTest::newRow("model blank") << "model" << "  " << "Main" << "Main (PostgreSQL)";
        QTest::newRow("model unchanged") << "model" << "Main" << "Main" << "Main (PostgreSQL)";
        QTest::newRow("diagram padded") << "diagram" << " First " << "First" << "First";
        QTest::newRow("diagram blank") << "diagram" << "" << "A" << "A";
        QTest::newRow("project padded") << "project" << " Work " << "Work" << "Work";
    }

    void modelAndDiagramEditors()
    {
        QFETCH(QString, target);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, treeText);
        QLineEdit* editor = target == "model"     ? m_window->form()->editModelName
                            : target == "diagram" ? m_window->form()->editDiagramName
                                                  : m_window->form()->editProjectName;
        editor->setText(name);
        // QLineEdit::setText does not emit editingFinished, so the signal that ends a user's edit
        // is sent by hand.
        emit editor->editingFinished();
        const QString id = target == "model" ? "M1" : target == "diagram" ? "A" : "P";
        const QString actual = target == "model"     ? m_window->currentModel()->name()
                               : target == "diagram" ? m_window->currentDiagram()->name()
                                                     : m_window->project()->name();
        QCOMPARE(actual, stored);
        // The editor itself must show the accepted name, so padding disappears from it and a
        // refused blank is replaced by the old name.
        QCOMPARE(editor->text(), stored);
        QStandardItem* item = m_window->explorer()->findTreeItem(target, id);
        QCOMPARE(item->index().data(Qt::DisplayRole).toString(), treeText);
    }

    // "Model" is only the text displayed for a model without a name. Clearing the tree item brings
    // that text back, and the model's own name must stay empty and not become "Model".
    void emptiedModelItemShowsItsStoredName()
    {
        ModelItem* model = m_window->project()->model("M1");
        model->setName(QString());
        m_window->explorer()->rebuildProjectTree();
        m_window->explorer()->findTreeItem("model", "M1")->setText(QString());
        QCOMPARE(m_window->explorer()->findTreeItem("model", "M1")->text(), QStringLiteral("Model"));
        QCOMPARE(model->name(), QString());
    }

    // Each row stores an edge R on B, on A or on neither, and gives the marks the new edge must
    // end up with. An empty object means that no copy is written to that diagram.
    void storedNotation_data()
    {
        QTest::addColumn<QJsonObject>("storedOnB");
        QTest::addColumn<QJsonObject>("storedOnA");
        QTest::addColumn<bool>("self");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const QJsonObject none;
        QTest::newRow("no stored copy: One to Many") << none << none << false << 0 << 1;
        // An absent endCard falls back to 1, as in the row without any copy, while the startCard
        // of 2 that is present is kept.
        QTest::newRow("missing end card") << QJsonObject{{"startCard", 2}} << none << false << 2 << 1;
        // Both diagrams hold a copy, 3/3 on B and 2/2 on A, the shown one. B's copy wins.
        QTest::newRow("other diagram preferred")
            << QJsonObject{{"startCard", 3}, {"endCard", 3}} << QJsonObject{{"startCard", 2}, {"endCard", 2}} << false
            << 3 << 3;
        QTest::newRow("current diagram's copy when alone")
            << none << QJsonObject{{"startCard", 2}, {"endCard", 0}} << false << 2 << 0;
        // The copy runs from O to T, the relationship from T to O. The stored 0 belongs to O and
        // the 3 to T, so the new edge starts with 3 and ends with 0.
        QTest::newRow("reversed copy is exchanged")
            << QJsonObject{{"from", "O"}, {"to", "T"}, {"startCard", 0}, {"endCard", 3}} << none << false << 3 << 0;
        // Both ends are T, so direction can't be told from the ids, and the stored 0 and 3 stay in
        // their places.
        QTest::newRow("self-relationship never exchanged")
            << QJsonObject{{"from", "T"}, {"to", "T"}, {"startCard", 0}, {"endCard", 3}} << none << true << 0 << 3;
        // A value that is present but not a whole number gives 0 at either end, unlike an absent
        // endCard, which gives 1.
        QTest::newRow("not a whole number reads 0")
            << QJsonObject{{"startCard", 1.5}, {"endCard", "x"}} << none << false << 0 << 0;
    }

    void storedNotation()
    {
        QFETCH(QJsonObject, storedOnB);
        QFETCH(QJsonObject, storedOnA);
        QFETCH(bool, self);
        QFETCH(int, start);
        QFETCH(int, end);
        ProjectItem* p = m_window->project();
        // Takes the edge by value, since it adds the id that ties the copy to the relationship.
        // The new array replaces all edges stored on that diagram, leaving R as the only one; the
        // rest of its scene data is written back unchanged.
        const auto storeEdge = [&](const char* diagramId, QJsonObject edge) {
            if (edge.isEmpty())
                return;
            edge.insert("id", "R");
            DiagramItem* d = p->findDiagram(diagramId);
            QJsonObject data = d->sceneData();
            data.insert("edges", QJsonArray{edge});
            d->setSceneData(data);
        };
        storeEdge("B", storedOnB);
        storeEdge("A", storedOnA);
        EntityItem* t = m_window->sync()->findEntityOnScene("T");
        EntityItem* o = m_window->sync()->findEntityOnScene("O");
        EdgeItem* edge = m_window->scene()->createEdge(self ? t : t, self ? t : o, false);
        // The relationship is a local object that is never added to the project. Its id R selects
        // the stored copies, and its two table ids decide whether a copy counts as reversed.
        RelationshipItem rel;
        rel.setId("R");
        rel.setFromTableId("T");
        rel.setToTableId(self ? "T" : "O");
        m_window->sync()->applyStoredRelationshipNotation(edge, &rel);
        QCOMPARE(edge->startCard(), start);
        QCOMPARE(edge->endCard(), end);
    }

private:
    // Set by init and reset to null by cleanup, so it is valid only while a test function runs.
    MainWindow* m_window = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};

TESSVAR_TEST(SelectionNamingTest)
#include "SelectionNamingTest.moc"
