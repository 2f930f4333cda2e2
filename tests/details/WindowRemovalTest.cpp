// Removals the panel hands to the main window: a table column through the window's question, and a
// foreign key that a relationship uses, whose relationship and lines go with it.
#include "DetailsWindowSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"

#include <QSignalSpy>

using namespace detailstest;

namespace {

// Looks in the stored JSON of a diagram, not on the scene. A diagram without an "edges" array
// reads as an empty one and gives false.
bool hasEdge(const QJsonObject& diagram, const QString& id)
{
    const QJsonArray edges = diagram.value("edges").toArray();
    for (const QJsonValue& e : edges) {
        if (e.toObject().value("id").toString() == id)
            return true;
    }
    return false;
}

// Counts the rows of one stored entity that belong to the given line; each comparison adds 0 or 1.
// A row without "fkEdgeId" reads as an empty text, so the edge id passed in must not be empty or
// such rows would count too.
int rowsNamingEdge(const QJsonObject& diagram, const QString& entityId, const QString& edgeId)
{
    int n = 0;
    const QJsonArray entities = diagram.value("entities").toArray();
    for (const QJsonValue& value : entities) {
        const QJsonObject entity = value.toObject();
        if (entity.value("id").toString() != entityId)
            continue;
        const QJsonArray attributes = entity.value("attributes").toArray();
        for (const QJsonValue& a : attributes)
            n += a.toObject().value("fkEdgeId").toString() == edgeId;
    }
    return n;
}

// The counterpart of hasEdge() for the live scene. The type is compared before the cast, since the
// scene also holds items of other classes; null means that no line has this id.
EdgeItem* edgeOnScene(MainWindow& w, const QString& id)
{
    const QList<QGraphicsItem*> items = w.scene()->items();
    for (QGraphicsItem* item : items) {
        if (item->type() == EdgeItem::Type && static_cast<EdgeItem*>(item)->id() == id)
            return static_cast<EdgeItem*>(item);
    }
    return nullptr;
}

} // namespace

// Both tests click a remove button in the panel and follow the outcome through the model, the
// scene and the stored diagrams. Their data rows cover cancelling as well, where nothing may
// change.
class DetailsWindowRemovalTest : public QObject {
    Q_OBJECT

private slots:
    void removeColumnButtonGoesThroughTheWindow_data()
    {
        // The texts are the labels of the buttons in the question, and the test branches on them
        // too, so they must match the dialog's wording exactly.
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancel") << "Cancel";
        QTest::newRow("from diagram") << "Remove from diagram";
        QTest::newRow("from model") << "Remove from model";
    }

    void removeColumnButtonGoesThroughTheWindow()
    {
        QFETCH(QString, answer);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(openWindowFixture(w));
        Ui::TablePropertiesPanel* ui = panelForm(w);
        TableDetailsController* panel = w.details();
        TableItem* t = panel->table();
        EntityItem* entity = entityOnScene(w, QStringLiteral("T"));
        DiagramItem* b = w.project()->findDiagram(QStringLiteral("B"));
        QStandardItemModel* grid = PanelGrids(ui).columns();
        // The remove button works on the current row, found here by column id.
        ui->tableViewColumns->setCurrentIndex(grid->index(rowOfKey(grid, QStringLiteral("c_email")), 0));

        auto seen = std::make_shared<SeenBox>();
        // Prepared before the click, because the question opens and is answered while click() is
        // still running; the check right after it does not wait.
        answerNextMessageBox(seen, answer);
        ui->toolButtonRemoveTableColumn->click();
        QVERIFY(seen->shown);
        QCOMPARE(seen->title, QStringLiteral("Remove column"));
        QCOMPARE(seen->text, QStringLiteral("Remove column \"email\"?"));
        settle();

        // Three places are read: the model, the entity on the current diagram and the stored copy
        // in diagram "B". Stored rows are compared as name, type and column id, for example
        // "email|TEXT|c_email".
        const bool inModel = t->columnById(QStringLiteral("c_email"));
        const bool onA = entityRow(entity, QStringLiteral("email")) >= 0;
        const bool onB = storedRows(b, QStringLiteral("T")).contains(QStringLiteral("email|TEXT|c_email"));
        if (answer == QLatin1String("Cancel")) {
            QVERIFY(inModel && onA && onB);
        } else if (answer == QLatin1String("Remove from diagram")) {
            QVERIFY(inModel && !onA && onB);
            // The column is hidden on this entity by its id, while the model and diagram "B" keep
            // it.
            QCOMPARE(entity->hiddenColumns(), QStringList{QStringLiteral("c_email")});
        } else {
            QVERIFY(!inModel && !onA && !onB);
        }
        // The panel is bound again and shows what is left.
        QCOMPARE(panel->table(), t);
        // The grid follows the model and not the diagram: after "Remove from diagram" the column
        // still has its row here.
        QCOMPARE(rowOfKey(grid, QStringLiteral("c_email")) >= 0, inModel);
    }

    void removingARelationshipsForeignKey_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel") << false;
        QTest::newRow("remove") << true;
    }

    void removingARelationshipsForeignKey()
    {
        QFETCH(bool, confirm);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(openWindowFixture(w));
        Ui::TablePropertiesPanel* ui = panelForm(w);
        TableDetailsController* panel = w.details();
        ModelItem* model = w.currentModel();
        TableItem* t = panel->table();
        EntityItem* o = entityOnScene(w, QStringLiteral("O"));
        EntityItem* te = entityOnScene(w, QStringLiteral("T"));
        // Drawing the line from O to T also creates the relationship and a foreign key on T, which
        // the next lines look up.
        EdgeItem* edge = w.scene()->createEdge(o, te, true);
        QVERIFY(edge);
        RelationshipItem* rel = model->relationships().at(0);
        // Both ids are copied as text, since the relationship and the constraint are gone by the
        // time the final checks use them.
        const QString relId = rel->id();
        const QString fkId = rel->constraintId();
        QVERIFY(t->constraintById(fkId));
        const int rowsBefore = te->attributeCount();
        QVERIFY(rowsBefore > 3); // the foreign-key row the edge gave T

        // B shows the same relationship: O and the line join T there.
        w.sync()->captureCurrentDiagram();
        DiagramItem* a = w.currentDiagram();
        DiagramItem* b = w.project()->findDiagram(QStringLiteral("B"));
        b->setSceneData(a->sceneData());
        QVERIFY(hasEdge(b->sceneData(), relId));
        QVERIFY(rowsNamingEdge(b->sceneData(), QStringLiteral("T"), relId) > 0);

        // The panel follows the scene's selection, so T alone is selected again after the line was
        // drawn.
        w.scene()->clearSelection();
        te->setSelected(true);
        QCOMPARE(panel->table(), t);
        const PanelGrids access(ui);
        ui->tableViewConstraints->setCurrentIndex(access.constraints()->index(rowOfKey(access.constraints(), fkId), 0));
        QSignalSpy removed(panel, &TableDetailsController::relationshipConstraintRemoved);
        auto seen = std::make_shared<SeenBox>();
        answerNextMessageBox(seen, confirm ? QStringLiteral("Remove") : QStringLiteral("Cancel"));
        ui->toolButtonRemoveConstraint->click();
        QVERIFY(seen->shown);
        settle();

        if (!confirm) {
            // Cancelling sends no signal and leaves the constraint, the relationship, the line on
            // the scene and the line stored in "B".
            QCOMPARE(removed.count(), 0);
            QVERIFY(t->constraintById(fkId));
            QVERIFY(model->relationship(relId));
            QVERIFY(edgeOnScene(w, relId));
            QVERIFY(hasEdge(b->sceneData(), relId));
            return;
        }
        QCOMPARE(removed.count(), 1);
        // The signal carries the relationship's id, not that of the constraint the user removed.
        QCOMPARE(removed.at(0).at(0).toString(), relId);
        QVERIFY(!t->constraintById(fkId));
        QVERIFY(!model->relationship(relId));
        QVERIFY(!edgeOnScene(w, relId));
        // The child entity on the scene keeps its rows; the stored diagrams lose the line and its rows.
        QCOMPARE(te->attributeCount(), rowsBefore);
        // No new capture is made here, so the removal itself must have updated the stored data of
        // the current diagram as well as that of "B".
        QVERIFY(!hasEdge(a->sceneData(), relId));
        QVERIFY(!hasEdge(b->sceneData(), relId));
        QCOMPARE(rowsNamingEdge(b->sceneData(), QStringLiteral("T"), relId), 0);
        // The columns stay in the model, and the panel shows the table again.
        QCOMPARE(t->columns().size() >= 3, true);
        QCOMPARE(panel->table(), t);
        // rowOfKey() gives -1 when no row carries the key.
        QCOMPARE(rowOfKey(access.constraints(), fkId), -1);
    }
};

TESSVAR_TEST(DetailsWindowRemovalTest)
#include "WindowRemovalTest.moc"
