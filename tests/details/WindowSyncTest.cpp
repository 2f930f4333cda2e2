// The panel inside the main window: edits through the cells reach the model column, the entity on the
// current diagram and the stored copy of another diagram.
#include "DetailsWindowSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>

using namespace detailstest;

// Each test opens the same fixture: table T bound in the panel, its entity on the current diagram
// and a stored copy in diagram "B". An edit has to end up the same in the grid, the model, the
// entity and the copy, or leave all of them alone.
class DetailsWindowSyncTest : public QObject {
    Q_OBJECT

private slots:
    void renameAndTypeTypedIntoTheGridReachEveryDiagram()
    {
        MainWindow w;
        w.resize(1400, 900);
        w.show();
        // Typing needs the keyboard focus, so the test waits for an active window and not merely
        // an exposed one.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(openWindowFixture(w));
        Ui::TablePropertiesPanel* ui = panelForm(w);
        TableDetailsController* panel = w.details();
        TableItem* t = panel->table();
        QCOMPARE(t->id(), QStringLiteral("T"));
        ColumnItem* name = t->columnById(QStringLiteral("c_name"));
        EntityItem* entity = entityOnScene(w, QStringLiteral("T"));
        DiagramItem* b = w.project()->findDiagram(QStringLiteral("B"));
        // The cell editor opens in the columns view, so its tab has to be in front before anything
        // is typed.
        propertiesPanel(w)->setCurrentWidget(ui->tabColumns);
        QStandardItemModel* grid = PanelGrids(ui).columns();

        // The row is looked up by column id each time, which still works after the name has
        // changed and the grid was rebuilt.
        typeIntoCell(ui->tableViewColumns, grid->index(rowOfKey(grid, name->id()), 0), QStringLiteral("title"));
        settle();
        QCOMPARE(name->name(), QStringLiteral("title"));
        QCOMPARE(entity->attributeName(1), QStringLiteral("title"));
        QCOMPARE(grid->item(rowOfKey(grid, name->id()), 0)->text(), QStringLiteral("title"));
        // "B" is not the current diagram, so its stored rows must be rewritten without it being
        // opened. On failure the message lists the rows found.
        QVERIFY2(storedRows(b, QStringLiteral("T")).contains(QStringLiteral("title|TEXT|c_name")),
                 qPrintable(storedRows(b, QStringLiteral("T")).join(QLatin1Char(';'))));

        // The typed text is taken apart: "VARCHAR(20)" becomes type "VARCHAR" and length 20, shown
        // in grid columns 1 and 2. The entity and the stored copy show both together again as
        // "VARCHAR(20)".
        typeIntoCell(ui->tableViewColumns, grid->index(rowOfKey(grid, name->id()), 1), QStringLiteral("VARCHAR(20)"));
        settle();
        QCOMPARE(name->dataType(), QStringLiteral("VARCHAR"));
        QCOMPARE(name->length(), 20);
        QCOMPARE(entity->attributeType(1), QStringLiteral("VARCHAR(20)"));
        QCOMPARE(grid->item(rowOfKey(grid, name->id()), 1)->text(), QStringLiteral("VARCHAR"));
        QCOMPARE(grid->item(rowOfKey(grid, name->id()), 2)->text(), QStringLiteral("20"));
        QVERIFY2(storedRows(b, QStringLiteral("T")).contains(QStringLiteral("title|VARCHAR(20)|c_name")),
                 qPrintable(storedRows(b, QStringLiteral("T")).join(QLatin1Char(';'))));
        // The key column was not touched: a rename breaks no key.
        QCOMPARE(t->constraintByType(ConstraintItem::PrimaryKey)->columns(), QStringList{QStringLiteral("c_id")});
    }

    void duplicateNameTypedIntoTheGridIsRefused()
    {
        MainWindow w;
        w.resize(1400, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(openWindowFixture(w));
        Ui::TablePropertiesPanel* ui = panelForm(w);
        TableDetailsController* panel = w.details();
        TableItem* t = panel->table();
        EntityItem* entity = entityOnScene(w, QStringLiteral("T"));
        DiagramItem* b = w.project()->findDiagram(QStringLiteral("B"));
        // Taken before the edit, so that the stored copy can be compared as a whole afterwards.
        const QStringList storedBefore = storedRows(b, QStringLiteral("T"));
        propertiesPanel(w)->setCurrentWidget(ui->tabColumns);
        QStandardItemModel* grid = PanelGrids(ui).columns();

        auto seen = std::make_shared<SeenBox>();
        answerNextMessageBox(seen);
        // Differs from the existing "email" only in case, which already counts as a duplicate. The
        // message names the column in its existing spelling.
        typeIntoCell(ui->tableViewColumns, grid->index(rowOfKey(grid, QStringLiteral("c_name")), 0),
                     QStringLiteral("EMAIL"));
        // Waits for the message, which may appear only after the typing has returned.
        QTRY_VERIFY(seen->shown);
        QCOMPARE(seen->text, QStringLiteral("Table T already has a column named email."));
        settle();
        // The refused name must leave no trace: both model columns, the entity's rows and the
        // stored copy are unchanged, and the cell shows "name" again.
        QCOMPARE(t->columnById(QStringLiteral("c_name"))->name(), QStringLiteral("name"));
        QCOMPARE(t->columnById(QStringLiteral("c_email"))->name(), QStringLiteral("email"));
        QCOMPARE(entityRows(entity), (QStringList{"id|BIGINT", "name|TEXT", "email|TEXT"}));
        QCOMPARE(storedRows(b, QStringLiteral("T")), storedBefore);
        QCOMPARE(grid->item(rowOfKey(grid, QStringLiteral("c_name")), 0)->text(), QStringLiteral("name"));
    }

    void addButtonAddsTheEntityRow()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(openWindowFixture(w));
        Ui::TablePropertiesPanel* ui = panelForm(w);
        TableDetailsController* panel = w.details();
        TableItem* t = panel->table();
        EntityItem* entity = entityOnScene(w, QStringLiteral("T"));
        ui->toolButtonAddTableColumn->click();
        settle();
        // T starts with three columns, so the new one is the fourth and is named "column_4". Its
        // entity row sits at index 3 and shows "undefined" as the type.
        QCOMPARE(t->columns().size(), 4);
        QCOMPARE(t->columns().last()->name(), QStringLiteral("column_4"));
        QCOMPARE(entity->attributeCount(), 4);
        QCOMPARE(entity->attributeName(3), QStringLiteral("column_4"));
        QCOMPARE(entity->attributeType(3), QStringLiteral("undefined"));
        // Still one model column of that name after the window's own synchronisation.
        int named = 0;
        for (const ColumnItem* c : t->columns())
            named += c->name() == QLatin1String("column_4");
        // A count of 2 would mean that the entity's new row had been turned into a second model
        // column.
        QCOMPARE(named, 1);
        QCOMPARE(panel->table(), t);
    }
};

TESSVAR_TEST(DetailsWindowSyncTest)
#include "WindowSyncTest.moc"
