// Columns tab: size parsing, new names, size and type cells on table and view rows, renames with the
// duplicate-name refusal, add and remove, nullability, defaults and the comment editor.
#include "DetailsTestSupport.h"
#include "TestRegistry.h"

#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace detailstest;

namespace {

// Row names of the entity in display order. Together with tableNames() it gives before and after
// snapshots, since a column and its row on the diagram are stored apart and can differ.
QStringList entityNames(const EntityItem* entity)
{
    QStringList names;
    for (int i = 0; i < entity->attributeCount(); ++i)
        names << entity->attributeName(i);
    return names;
}

QStringList tableNames(TableItem* table)
{
    QStringList names;
    const QList<ColumnItem*> columns = table->columns();
    for (const ColumnItem* c : columns)
        names << c->name();
    return names;
}

} // namespace

// Drives the details panel through its grid and buttons, then looks at three places that must
// agree or differ in a known way: the model's column, the row on the entity and the cell shown.
// Grid cells are 0 name, 1 type, 2 length, 3 precision, 4 scale, 5 nullable and 6 default. The
// fixture's table T starts with the columns id, name and amount, and its entity has the same three
// rows, so row 1 of the entity is name.
class DetailsColumnsTest : public QObject {
    Q_OBJECT

private slots:
    // Three outcomes: blank text is valid and means no size, -1; a negative number is valid and
    // becomes -1 too; anything that does not fit an int or is no whole number fails with 0. The
    // range is checked before the sign, so -3 gives -1 but -2147483649 is refused.
    void parseOptionalInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << "" << -1 << true;
        QTest::newRow("blanks") << "  " << -1 << true;
        QTest::newRow("number") << "42" << 42 << true;
        QTest::newRow("padded") << " 7 " << 7 << true;
        QTest::newRow("zero") << "0" << 0 << true;
        QTest::newRow("negative") << "-3" << -1 << true;
        QTest::newRow("int max") << "2147483647" << 2147483647 << true;
        QTest::newRow("above int") << "2147483648" << 0 << false;
        QTest::newRow("below int") << "-2147483649" << 0 << false;
        QTest::newRow("huge") << "99999999999999999999999" << 0 << false;
        QTest::newRow("letters") << "abc" << 0 << false;
        QTest::newRow("trailing letters") << "12a" << 0 << false;
        QTest::newRow("decimal") << "1.5" << 0 << false;
    }

    void parseOptionalInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected result, so the test fails if the function leaves
        // the flag untouched.
        bool parsed = !ok;
        QCOMPARE(TableDetailsController::parseOptionalInt(text, &parsed), value);
        QCOMPARE(parsed, ok);
    }

    // The number tried first is the count of existing columns plus one, and it goes up while the
    // name is taken, ignoring letter case. With column_1 and COLUMN_3 the count is 2, so column_3
    // is tried, found taken, and column_4 chosen. Gaps below the count are not filled.
    void newColumnNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << "column_1";
        QTest::newRow("two others") << QStringList{"a", "b"} << "column_3";
        QTest::newRow("case-insensitive clash") << QStringList{"column_1", "COLUMN_3"} << "column_4";
        QTest::newRow("taken count") << QStringList{"column_2", "x"} << "column_3";
    }

    void newColumnNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        PanelFixture f;
        TableItem* table = f.model->addTable();
        table->setName(QStringLiteral("U"));
        EntityItem entity(QStringLiteral("U"), QSizeF(100, 60));
        // The entity made here carries the table's id, which ties it to that table as its picture
        // on the diagram.
        entity.setId(table->id());
        for (const QString& n : existing) {
            addColumn(table, n, QStringLiteral("TEXT"));
            entity.addAttribute(n, QStringLiteral("TEXT"), false, false, false, false);
        }
        f.panel->setTable(f.model, table, &entity);
        f.ui.toolButtonAddTableColumn->click();
        ColumnItem* added = table->columns().last();
        QCOMPARE(added->name(), expected);
        QCOMPARE(added->dataType(), QStringLiteral("undefined"));
        QVERIFY(added->isNullable());
        QCOMPARE(added->length(), -1);
        QCOMPARE(added->precision(), -1);
        QCOMPARE(entity.attributeName(entity.attributeCount() - 1), expected);
        QCOMPARE(entity.attributeType(entity.attributeCount() - 1), QStringLiteral("undefined"));
        const QModelIndex current = f.ui.tableViewColumns->currentIndex();
        // For a table, the name cell holds the column's id under Qt::UserRole + 1. The current row
        // is compared by that id, so the check does not depend on where the new row was placed.
        QCOMPARE(current.siblingAtColumn(0).data(Qt::UserRole + 1).toString(), added->id());
        // The entity is a local declared after the fixture and is destroyed before it. Clearing
        // the panel first keeps it from holding a pointer to a dead entity.
        f.panel->clear();
    }

    // With no entity given, the model gains a fourth column while the fixture's entity, which the
    // panel was not told about, keeps its three rows.
    void newColumnWithoutEntityChangesOnlyTheModel()
    {
        PanelFixture f;
        f.panel->setTable(f.model, f.table, nullptr);
        f.ui.toolButtonAddTableColumn->click();
        QCOMPARE(f.table->columns().size(), 4);
        QCOMPARE(f.entity->attributeCount(), 3);
    }

    // The rows start from VARCHAR(40) for name and NUMERIC(10,2) for amount. Text that cannot be
    // parsed leaves the old size in place, while empty or negative text removes it, so "-5" shows
    // an empty cell and gives plain VARCHAR.
    void sizeCellsOfTableRows_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("entityType");
        QTest::newRow("length") << "name" << 2 << "20" << "20" << "VARCHAR(20)";
        QTest::newRow("negative length clears") << "name" << 2 << "-5" << "" << "VARCHAR";
        QTest::newRow("letters keep the length") << "name" << 2 << "abc" << "40" << "VARCHAR(40)";
        QTest::newRow("out of range keeps it") << "name" << 2 << "99999999999" << "40" << "VARCHAR(40)";
        QTest::newRow("precision") << "amount" << 3 << "12" << "12" << "NUMERIC(12,2)";
        QTest::newRow("scale cleared") << "amount" << 4 << "" << "" << "NUMERIC(10)";
    }

    void sizeCellsOfTableRows()
    {
        QFETCH(QString, column);
        QFETCH(int, cell);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, entityType);
        PanelFixture f;
        f.showTable();
        ColumnItem* c = f.table->columnByName(column);
        QStandardItemModel* grid = f.grids().columns();
        // The stored type's suffix was split when the grid first showed it.
        QCOMPARE(grid->item(rowOfKey(grid, c->id()), 1)->text(), c->dataType());
        // The model keeps the bare type and its sizes apart; only the entity's text joins them
        // again, as in VARCHAR(20).
        QVERIFY(!c->dataType().contains(QLatin1Char('(')));
        editCell(grid, rowOfKey(grid, c->id()), cell, text);
        settle();
        // The row is looked up again by its key after settle(), because a refresh that ran in
        // between may have rebuilt the grid.
        QCOMPARE(grid->item(rowOfKey(grid, c->id()), cell)->text(), shown);
        QCOMPARE(f.entity->attributeType(entityRow(f.entity, column)), entityType);
    }

    // Each case starts from VARCHAR(12). A size written in the type cell replaces the old ones, so
    // CHAR(3) is taken whole, but a type without a suffix keeps them, and typing TEXT gives
    // TEXT(12).
    void sizeCellsOfViewRows_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entityType");
        QTest::newRow("length") << 2 << "30" << "VARCHAR(30)";
        QTest::newRow("length cleared") << 2 << "" << "VARCHAR";
        QTest::newRow("letters change nothing") << 2 << "x" << "VARCHAR(12)";
        QTest::newRow("suffix in type wins") << 1 << "CHAR(3)" << "CHAR(3)";
        QTest::newRow("plain type keeps sizes") << 1 << "TEXT" << "TEXT(12)";
    }

    // The rows of a view have no column in the model behind them, so the type text on the entity
    // is the only place where the sizes are kept, and each edit has to rewrite that text.
    void sizeCellsOfViewRows()
    {
        QFETCH(int, cell);
        QFETCH(QString, text);
        QFETCH(QString, entityType);
        PanelFixture f;
        ViewItem* view = f.model->addView();
        EntityItem entity(QStringLiteral("V"), QSizeF(100, 60));
        entity.setKind(EntityKind::EntityView);
        entity.addAttribute(QStringLiteral("code"), QStringLiteral("VARCHAR(12)"), false, false, false, false);
        f.panel->setView(f.model, view, &entity);
        QStandardItemModel* grid = f.grids().columns();
        // Here the key under Qt::UserRole + 1 is the attribute's name, where a table row has the
        // column's id.
        QCOMPARE(grid->item(0, 0)->data(Qt::UserRole + 1).toString(), QStringLiteral("code"));
        // Nullability and default have nowhere to be stored for a view, so their cells cannot be
        // edited.
        QVERIFY(!(grid->item(0, 5)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(grid->item(0, 6)->flags() & Qt::ItemIsEditable));
        editCell(grid, 0, cell, text);
        settle();
        QCOMPARE(entity.attributeType(0), entityType);
        f.panel->clear();
    }

    // Goes through real key presses and the cell's own editor, where the other tests set the cell
    // directly. This covers the path from the editor to the grid and on to the model.
    void typeTypedIntoTheCellEditor()
    {
        PanelFixture f;
        f.window.show();
        // Keyboard focus needs an active window; without it focusWidget() would not become the
        // editor.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.window.setCurrentWidget(f.ui.tabColumns);
        f.showTable();
        QTableView* view = f.ui.tableViewColumns;
        QStandardItemModel* grid = f.grids().columns();
        const int row = rowOfKey(grid, f.name->id());
        view->setFocus();
        view->setCurrentIndex(grid->index(row, 1));
        QTest::keyClick(view, Qt::Key_F2);
        // The focus may land on the combo box or on the line edit inside it, depending on how the
        // editor is built, so both are accepted.
        QTRY_VERIFY(qobject_cast<QComboBox*>(QApplication::focusWidget()->parentWidget())
                    || qobject_cast<QComboBox*>(QApplication::focusWidget()));
        QWidget* editor = QApplication::focusWidget();
        // Selects the old text so that the typed one replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("VARCHAR(20)"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The suffix typed along with the type is split off: 20 goes to the length and VARCHAR
        // alone stays as the type.
        QTRY_COMPARE(f.name->length(), 20);
        QCOMPARE(f.name->dataType(), QStringLiteral("VARCHAR"));
        settle();
        QCOMPARE(grid->item(rowOfKey(grid, f.name->id()), 1)->text(), QStringLiteral("VARCHAR"));
        QCOMPARE(grid->item(rowOfKey(grid, f.name->id()), 2)->text(), QStringLiteral("20"));
        QCOMPARE(f.entity->attributeType(entityRow(f.entity, QStringLiteral("name"))), QStringLiteral("VARCHAR(20)"));
    }

    // When the column has a row on an entity, the panel renames that row and leaves the model
    // alone. The name is trimmed first, so "  title " arrives as "title".
    void renameGoesThroughTheEntityRow()
    {
        PanelFixture f;
        f.showTable();
        bool updatingDuringEdit = false;
        QStringList edited;
        connect(f.entity, &EntityItem::attributeEdited, this, [&](int, const QString& oldName, const QString& name) {
            // Read inside the notification, since that is when listeners need to know that the
            // panel itself is behind the change. The list of names is also compared whole, which
            // shows that the entity announced the rename just once.
            updatingDuringEdit = f.panel->isUpdating();
            edited << oldName << name;
        });
        QStandardItemModel* grid = f.grids().columns();
        editCell(grid, rowOfKey(grid, f.name->id()), 0, QStringLiteral("  title "));
        QCOMPARE(edited, (QStringList{"name", "title"}));
        QVERIFY(updatingDuringEdit);
        QCOMPARE(f.entity->attributeName(1), QStringLiteral("title"));
        // The window renames the model column from the entity's notification.
        QCOMPARE(f.name->name(), QStringLiteral("name"));
    }

    // With no entity to pass the name on, the panel writes it to the model column itself, trimmed
    // in the same way.
    void renameWithoutEntityRowRenamesTheColumn()
    {
        PanelFixture f;
        f.panel->setTable(f.model, f.table, nullptr);
        QStandardItemModel* grid = f.grids().columns();
        editCell(grid, rowOfKey(grid, f.name->id()), 0, QStringLiteral(" title"));
        QCOMPARE(f.name->name(), QStringLiteral("title"));
        settle();
        QCOMPARE(grid->item(rowOfKey(grid, f.name->id()), 0)->text(), QStringLiteral("title"));
        // An empty name reverts.
        editCell(grid, rowOfKey(grid, f.name->id()), 0, QStringLiteral("   "));
        settle();
        QCOMPARE(f.name->name(), QStringLiteral("title"));
        QCOMPARE(grid->item(rowOfKey(grid, f.name->id()), 0)->text(), QStringLiteral("title"));
    }

    // The entity makes a name unique among its own rows by adding a number, and the panel's check
    // for duplicates looks at the name that results, not at the one typed. That is why typing
    // "amount" for id is accepted here: it settles on amount_2, which no column has.
    void entityUniquenessDecidesAgainstARowWithoutColumn()
    {
        PanelFixture f;
        f.entity->addAttribute(QStringLiteral("note"), QStringLiteral("TEXT"), false, false, false, false);
        f.showTable();
        QStandardItemModel* grid = f.grids().columns();
        editCell(grid, rowOfKey(grid, f.name->id()), 0, QStringLiteral("note"));
        QCOMPARE(f.entity->attributeName(1), QStringLiteral("note_2"));
        QCOMPARE(f.entity->attributeName(3), QStringLiteral("note"));
        // Also against the row of another column: the entity settles on a free name, which no column bears.
        editCell(grid, rowOfKey(grid, f.id->id()), 0, QStringLiteral("amount"));
        QCOMPARE(f.entity->attributeName(0), QStringLiteral("amount_2"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The clash is the existing column's name as it is spelled in the table, which the message
    // quotes, so AMOUNT reports amount. Without an entity the typed name is compared directly.
    // With one, the settled name counts: "note" is taken by a row, becomes note_2, and that is the
    // name of a hidden column.
    void duplicateNamesAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withEntity");
        QTest::addColumn<QString>("clash");
        QTest::newRow("same name") << "amount" << false << "amount";
        QTest::newRow("letter case only") << "AMOUNT" << true << "amount";
        QTest::newRow("hidden column") << "Secret" << true << "secret";
        QTest::newRow("without entity") << " ID " << false << "id";
        QTest::newRow("name the entity settles on") << "note" << true << "note_2";
    }

    void duplicateNamesAreRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withEntity);
        QFETCH(QString, clash);
        PanelFixture f;
        // "secret" and "note_2" are hidden on this diagram: in the table, not on the entity; the entity has a
        // row "note" without a column, so a column renamed "note" would become "note_2".
        addColumn(f.table, QStringLiteral("secret"), QStringLiteral("TEXT"));
        addColumn(f.table, QStringLiteral("note_2"), QStringLiteral("TEXT"));
        f.entity->addAttribute(QStringLiteral("note"), QStringLiteral("TEXT"), false, false, false, false);
        f.panel->setTable(f.model, f.table, withEntity ? f.entity : nullptr);
        // Both lists are taken after the setup and compared after the refusal, to show that
        // neither the model nor the entity was changed even for a moment that left a trace.
        const QStringList columnsBefore = tableNames(f.table);
        const QStringList rowsBefore = entityNames(f.entity);
        QStandardItemModel* grid = f.grids().columns();
        QSignalSpy edits(f.entity, &EntityItem::attributeEdited);

        // Shared with whatever answers the box later, so the record stays valid however long the
        // box takes to appear.
        auto seen = std::make_shared<SeenBox>();
        editCell(grid, rowOfKey(grid, f.name->id()), 0, typed);
        // Never inside the cell's commit.
        QVERIFY(!QApplication::activeModalWidget());
        // Has to be set up before the event loop runs again. The box is modal, and the wait below
        // would be stuck behind it if nothing were there to close it.
        answerNextMessageBox(seen);
        QTRY_VERIFY(seen->shown);
        QCOMPARE(seen->title, QStringLiteral("Rename column"));
        QCOMPARE(seen->text, QStringLiteral("Table T already has a column named %1.").arg(clash));
        // The message contains names that users choose, and plain text keeps markup in such a name
        // from being rendered.
        QCOMPARE(seen->format, Qt::PlainText);
        settle();
        QCOMPARE(tableNames(f.table), columnsBefore);
        QCOMPARE(entityNames(f.entity), rowsBefore);
        // A refusal comes before the entity is touched. Renaming the row and then renaming it back
        // would leave the names equal but would show up here as two edits.
        QCOMPARE(edits.count(), 0);
        // The cell held the refused text after the edit; the refresh puts the stored name back.
        QCOMPARE(grid->item(rowOfKey(grid, f.name->id()), 0)->text(), QStringLiteral("name"));
    }

    // The comparison ignores letter case, so it has to leave out the column being renamed, or name
    // could never become NAME. Both ways of renaming are tried, first through the entity and then
    // directly on the model.
    void ownNameInAnotherLetterCaseIsAllowed()
    {
        PanelFixture f;
        f.showTable();
        QStandardItemModel* grid = f.grids().columns();
        editCell(grid, rowOfKey(grid, f.name->id()), 0, QStringLiteral("NAME"));
        settle();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(f.entity->attributeName(1), QStringLiteral("NAME"));

        PanelFixture g;
        g.panel->setTable(g.model, g.table, nullptr);
        editCell(g.grids().columns(), rowOfKey(g.grids().columns(), g.name->id()), 0, QStringLiteral("Name"));
        QCOMPARE(g.name->name(), QStringLiteral("Name"));
    }

    void rowAlreadyBearingTheNameLetsTheColumnTakeIt()
    {
        // The entity's row differs from the column only in letter case: renaming the column to the row's
        // name changes no row, so the entity announces nothing and the column takes the name itself.
        PanelFixture f;
        f.name->setName(QStringLiteral("Name"));
        f.showTable();
        QStandardItemModel* grid = f.grids().columns();
        QSignalSpy edits(f.entity, &EntityItem::attributeEdited);
        editCell(grid, rowOfKey(grid, f.name->id()), 0, QStringLiteral("name"));
        // With no notification nobody else would rename the column, which would stay "Name" if the
        // panel relied on the entity's signal here.
        QCOMPARE(edits.count(), 0);
        QCOMPARE(f.name->name(), QStringLiteral("name"));
        QCOMPARE(f.entity->attributeName(1), QStringLiteral("name"));
        settle();
        QCOMPARE(grid->item(rowOfKey(grid, f.name->id()), 0)->text(), QStringLiteral("name"));
    }

    // For a table the button only asks: it emits the column's id and leaves both the model and the
    // entity at three. Whoever receives the signal carries out the removal.
    void removeButtonRequestsTheRemoval()
    {
        PanelFixture f;
        f.showTable();
        QSignalSpy requests(f.panel, &TableDetailsController::columnRemovalRequested);
        f.ui.tableViewColumns->setCurrentIndex(f.grids().columns()->index(1, 0));
        f.ui.toolButtonRemoveTableColumn->click();
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toString(), f.name->id());
        QCOMPARE(f.table->columns().size(), 3);
        QCOMPARE(f.entity->attributeCount(), 3);
    }

    // A view has no model columns to ask about, so the panel adds and removes the rows itself and
    // no removal request is sent. New names follow the same count rule as for tables: two rows
    // give column_3.
    void viewRowsAreAddedAndRemovedOnTheEntity()
    {
        PanelFixture f;
        ViewItem* view = f.model->addView();
        EntityItem entity(QStringLiteral("V"), QSizeF(100, 60));
        entity.setKind(EntityKind::EntityView);
        entity.addAttribute(QStringLiteral("a"), QStringLiteral("TEXT"), false, false, false, false);
        entity.addAttribute(QStringLiteral("b"), QStringLiteral("TEXT"), false, false, false, false);
        f.panel->setView(f.model, view, &entity);
        QSignalSpy requests(f.panel, &TableDetailsController::columnRemovalRequested);
        f.ui.toolButtonAddTableColumn->click();
        QCOMPARE(entityNames(&entity), (QStringList{"a", "b", "column_3"}));
        // The new row becomes the current one, so the row to remove has to be selected explicitly
        // afterwards.
        QCOMPARE(f.ui.tableViewColumns->currentIndex().row(), 2);
        f.ui.tableViewColumns->setCurrentIndex(f.grids().columns()->index(0, 0));
        f.ui.toolButtonRemoveTableColumn->click();
        QCOMPARE(entityNames(&entity), (QStringList{"b", "column_3"}));
        QCOMPARE(f.grids().columns()->rowCount(), 2);
        QCOMPARE(requests.count(), 0);
        f.panel->clear();
    }

    // These three values do not show in the entity's rows, so they go straight to the model and no
    // refresh is queued. That is also why the row number found at the start can be used to the
    // end.
    void nullableDefaultAndCommentAreStoredWithoutRefresh()
    {
        PanelFixture f;
        f.showTable();
        QStandardItemModel* grid = f.grids().columns();
        const int row = rowOfKey(grid, f.name->id());
        setCheck(grid, row, 5, false);
        QVERIFY(!f.name->isNullable());
        editCell(grid, row, 6, QStringLiteral(" 'x' "));
        // The default is stored exactly as typed, spaces included, unlike a column name, which is
        // trimmed.
        QCOMPARE(f.name->defaultValue(), QStringLiteral(" 'x' "));
        QVERIFY(!f.panel->isRefreshPending());

        f.ui.tableViewColumns->setCurrentIndex(grid->index(row, 0));
        QVERIFY(f.ui.plainTextEditColumnComment->isEnabled());
        // Setting the text fires the editor's change signal, which writes to the column of the
        // current row. The check on id shows that no other column receives it.
        f.ui.plainTextEditColumnComment->setPlainText(QStringLiteral("shown name"));
        QCOMPARE(f.name->comment(), QStringLiteral("shown name"));
        QCOMPARE(f.id->comment(), QString());
        // Moving to another row loads that column's comment into the editor. The text left over
        // from name must neither stay visible nor be written to id.
        f.ui.tableViewColumns->setCurrentIndex(grid->index(rowOfKey(grid, f.id->id()), 0));
        QCOMPARE(f.ui.plainTextEditColumnComment->toPlainText(), QString());
    }

    // The rule is applied by the refresh and not by the checkbox. Ticking the cell does make the
    // column nullable at first, and refresh() then sets it back and clears the tick, so the first
    // check has to come before the refresh.
    void primaryKeyColumnStaysNotNullable()
    {
        PanelFixture f;
        ConstraintItem* pk = f.table->addConstraint();
        pk->setType(ConstraintItem::PrimaryKey);
        pk->setColumns({f.id->id()});
        f.showTable();
        QStandardItemModel* grid = f.grids().columns();
        setCheck(grid, rowOfKey(grid, f.id->id()), 5, true);
        QVERIFY(f.id->isNullable());
        f.panel->refresh();
        QVERIFY(!f.id->isNullable());
        QCOMPARE(grid->item(rowOfKey(grid, f.id->id()), 5)->checkState(), Qt::Unchecked);

        // Without an entity the key's columns keep their nullability.
        f.panel->setTable(f.model, f.table, nullptr);
        // The grid model is the same object as before the panel was set again, but its rows may be
        // new, so the row is found by key once more.
        setCheck(grid, rowOfKey(grid, f.id->id()), 5, true);
        f.panel->refresh();
        QVERIFY(f.id->isNullable());
    }
};

TESSVAR_TEST(DetailsColumnsTest)
#include "ColumnsTest.moc"
