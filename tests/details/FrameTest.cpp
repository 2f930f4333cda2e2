// The panel's frame on its own widget, shown as a window of its own: enabling, the deferred refresh, the
// nested refresh, selection memory, a table deleted elsewhere, the combo-box cell editor and focus.
#include "DetailsTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QStyledItemDelegate>

using namespace detailstest;

// Drives the details panel through its real widgets and grid models, checking what is enabled,
// when the grids are rebuilt and what survives a rebuild. Most cases build a PanelFixture, bind
// its table with showTable(), edit a cell or a widget and then read the grids or the model items.
// A rebuild asked for by a cell edit is left pending, so settle() has to run before the rebuilt
// grid is read. Spies on modelReset count the rebuilds of one grid. Each case makes its own panel,
// so no binding or selection passes from one to the next.
class DetailsFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Builds the panel by hand instead of through PanelFixture, so that the first checks see it
    // with no project, model or table bound.
    void constructedPanelIsEmptyAndDisabled()
    {
        TablePropertiesPanel window;
        Ui::TablePropertiesPanel& ui = *window.form();
        auto* panel = new TableDetailsController(&ui, &window);
        const PanelGrids access(&ui);
        // The headers are in place before anything is bound: no rows, but seven titled columns.
        QCOMPARE(access.columns()->rowCount(), 0);
        QCOMPARE(access.columns()->columnCount(), 7);
        QCOMPARE(access.columns()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
        QCOMPARE(access.mappings()->rowCount(), 0);
        QWidget* const off[] = {ui.lineEditSchema, ui.lineEditTable, ui.plainTextEditTableComments,
                                ui.tableViewPhysical, ui.tableViewColumns, ui.plainTextEditColumnComment,
                                ui.tableViewConstraints, ui.tableViewConsColumns, ui.tableViewIndexes,
                                ui.tableViewIndColumns, ui.tableViewGovernance, ui.treeViewMappings,
                                ui.toolButtonAddTableColumn, ui.toolButtonRemoveTableColumn,
                                ui.toolButtonAddConstraint, ui.toolButtonRemoveConstraint,
                                ui.toolButtonAddConstraintColumn, ui.toolButtonRemoveConstraintColumn,
                                ui.toolButtonAddIndex, ui.toolButtonRemoveIndex, ui.toolButtonAddIndexColumn,
                                ui.toolButtonRemoveIndexColumn, ui.toolButtonAddMapping,
                                ui.toolButtonRemoveMapping};
        // The object name is passed as the failure message, since a check inside a loop would
        // otherwise not tell which widget was enabled.
        for (QWidget* w : off)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));

        // The mappings tree follows the project alone.
        ProjectItem project;
        panel->setProject(&project);
        // clear() after setProject() shows that dropping the table or view leaves the project
        // bound.
        panel->clear();
        QVERIFY(ui.treeViewMappings->isEnabled());
        QVERIFY(ui.toolButtonAddMapping->isEnabled());
        QCOMPARE(access.mappings()->rowCount(), 1); // the blank row
        QVERIFY(!ui.tableViewColumns->isEnabled());
        // The project is declared after the window and so is destroyed before it. Deleting the
        // panel here ends it while the project it points to still exists.
        delete panel;
    }

    // Binds a table, then a view, on the same panel, so the second half also proves that widgets
    // enabled for the table are switched off again for the view.
    void tableAndViewEnableTheirWidgets()
    {
        PanelFixture f;
        f.showTable();
        QVERIFY(f.ui.tableViewPhysical->isEnabled());
        QVERIFY(f.ui.tableViewConstraints->isEnabled());
        QVERIFY(f.ui.plainTextEditColumnComment->isEnabled());
        QVERIFY(f.ui.toolButtonAddTableColumn->isEnabled());
        QVERIFY(f.ui.toolButtonRemoveTableColumn->isEnabled());
        // A remove button needs a row to act on. The fixture's table has columns but no constraint
        // yet, so only the column button is enabled.
        QVERIFY(!f.ui.toolButtonRemoveConstraint->isEnabled());

        ViewItem* view = f.model->addView();
        view->setName(QStringLiteral("V"));
        // The view's rows in the columns grid come from this entity's attributes: one attribute,
        // one row.
        EntityItem viewEntity(QStringLiteral("V"), QSizeF(100, 60));
        viewEntity.setKind(EntityKind::EntityView);
        viewEntity.addAttribute(QStringLiteral("a"), QStringLiteral("VARCHAR(12)"), false, false, false, false);
        f.panel->setView(f.model, view, &viewEntity);
        QVERIFY(f.ui.lineEditTable->isEnabled());
        QCOMPARE(f.ui.lineEditTable->text(), QStringLiteral("V"));
        QVERIFY(f.ui.tableViewColumns->isEnabled());
        QVERIFY(!f.ui.tableViewPhysical->isEnabled());
        QVERIFY(!f.ui.plainTextEditColumnComment->isEnabled());
        QVERIFY(!f.ui.tableViewConstraints->isEnabled());
        QVERIFY(!f.ui.tableViewGovernance->isEnabled());
        QVERIFY(f.ui.toolButtonAddTableColumn->isEnabled());
        QCOMPARE(f.grids().properties()->rowCount(), 0);
        QCOMPARE(f.grids().columns()->rowCount(), 1);
        // The type text is taken apart for display: from VARCHAR(12) the 12 lands in grid column
        // 2, the length.
        QCOMPARE(cellTextOf(f.grids().columns(), 0, 2), QStringLiteral("12"));
        // The entity is a local declared after the fixture and is destroyed first, so the panel is
        // unbound while its pointer is still valid.
        f.panel->clear();
    }

    // Three cell edits in one turn of the event loop share one pending refresh, which settle()
    // then lets run. The reset count goes from 0 to 1, not to 3.
    void severalEditsInOneTurnGiveOneRefresh()
    {
        PanelFixture f;
        f.showTable();
        QStandardItemModel* columns = f.grids().columns();
        QSignalSpy resets(columns, &QAbstractItemModel::modelReset);
        // Grid columns 1, 2 and 3 carry the type, the length and the precision. Each edit targets
        // another row, so an early rebuild between them would disturb rows that are still to be
        // edited.
        editCell(columns, 0, 1, QStringLiteral("INTEGER"));
        editCell(columns, 1, 2, QStringLiteral("60"));
        editCell(columns, 2, 3, QStringLiteral("12"));
        QVERIFY(f.panel->isRefreshPending());
        QCOMPARE(resets.count(), 0);
        settle();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(f.id->dataType(), QStringLiteral("INTEGER"));
        QCOMPARE(f.name->length(), 60);
        QCOMPARE(f.amount->precision(), 12);
        QVERIFY(!f.panel->isRefreshPending());
    }

    // Re-enters the panel from a slot that fires while a refresh is filling the grid, and checks
    // that the inner call comes back without starting a second rebuild.
    void nestedRefreshReturnsAtOnce()
    {
        PanelFixture f;
        QStandardItemModel* columns = f.grids().columns();
        // The grid model exists before a table is bound, so the spy and the connection can be in
        // place before the first refresh starts.
        QSignalSpy resets(columns, &QAbstractItemModel::modelReset);
        bool sawRefreshing = false;
        int nested = 0;
        // A notification arriving in the middle of a refresh asks for another one.
        const QMetaObject::Connection c = connect(columns, &QAbstractItemModel::rowsInserted, this, [&] {
            // Runs while rows are being put into the grid, so the outer refresh has not finished
            // when setTable() is called again with the same table.
            sawRefreshing = f.panel->isRefreshing();
            ++nested;
            f.panel->setTable(f.model, f.table, f.entity);
        });
        f.showTable();
        // The lambda refers to locals of this method, while its context object, the test itself,
        // outlives them. The connection therefore ends here.
        disconnect(c);
        // Proves that the slot ran at all; otherwise a refresh without any nested call would
        // satisfy the checks below.
        QVERIFY(nested >= 1);
        QVERIFY(sawRefreshing);
        // One reset and three rows mean that the inner call neither rebuilt the grid nor added its
        // rows a second time.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(columns->rowCount(), 3);
        // Both flags have to be down again after the outer refresh, even though a nested call
        // returned in between.
        QVERIFY(!f.panel->isRefreshing());
        QVERIFY(!f.panel->isUpdating());
    }

    // Rebinding the same table restores each grid's current row by the item's key, while binding a
    // different table starts at row 0.
    void bindingTheSameTableKeepsRowsByKey()
    {
        PanelFixture f;
        f.showTable();
        f.addConstraint(ConstraintItem::Unique);
        f.addConstraint(ConstraintItem::Unique);
        ConstraintItem* second = f.table->constraints().at(1);
        IndexItem* i1 = f.table->addIndex();
        i1->setName(QStringLiteral("ix_a"));
        IndexItem* i2 = f.table->addIndex();
        i2->setName(QStringLiteral("ix_b"));
        f.showTable();
        f.ui.tableViewColumns->setCurrentIndex(f.grids().columns()->index(2, 1));
        // Row 1 of two is chosen for constraints and indexes, so a kept selection can be told from
        // a fall back to the first row.
        f.ui.tableViewConstraints->setCurrentIndex(f.grids().constraints()->index(1, 0));
        f.ui.tableViewIndexes->setCurrentIndex(f.grids().indexes()->index(1, 0));

        // A column inserted before the selected one: the selection follows the key, not the row number.
        f.table->reorderColumns({f.amount->id()});
        f.panel->setTable(f.model, f.table, f.entity);
        QCOMPARE(f.ui.tableViewColumns->currentIndex().row(), 0);
        QCOMPARE(f.grids().columns()->index(0, 0).data().toString(), QStringLiteral("amount"));
        QCOMPARE(f.ui.tableViewConstraints->currentIndex().row(), 1);
        // Role UserRole + 1 holds the id of the owning constraint. It shows that the lower grid
        // was filled for the restored constraint and not for the first one.
        QCOMPARE(f.grids().constraintColumns()->item(0, 0)->data(Qt::UserRole + 1).toString(), second->id());
        QCOMPARE(f.ui.tableViewIndexes->currentIndex().row(), 1);

        // Another table selects its first rows.
        TableItem* other = f.model->addTable();
        other->setName(QStringLiteral("U"));
        addColumn(other, QStringLiteral("x"), QStringLiteral("TEXT"));
        addColumn(other, QStringLiteral("y"), QStringLiteral("TEXT"));
        f.panel->setTable(f.model, other, nullptr);
        QCOMPARE(f.ui.tableViewColumns->currentIndex().row(), 0);
        QCOMPARE(f.grids().columns()->index(0, 0).data().toString(), QStringLiteral("x"));
    }

    // Removes the bound table behind the panel's back. The next refresh has to notice that and
    // empty and disable what belonged to the table.
    void tableDeletedElsewhereDisablesItsWidgets()
    {
        PanelFixture f;
        f.showTable();
        QVERIFY(f.ui.tableViewColumns->isEnabled());
        f.model->removeTable(f.table->id());
        // Runs deletions posted with deleteLater() right away, so a table freed that way is really
        // destroyed before the refresh and not merely taken out of the model.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.panel->refresh();
        QVERIFY(!f.ui.tableViewColumns->isEnabled());
        QVERIFY(!f.ui.lineEditTable->isEnabled());
        QVERIFY(!f.ui.tableViewConstraints->isEnabled());
        QVERIFY(!f.ui.toolButtonAddTableColumn->isEnabled());
        QVERIFY(f.ui.lineEditTable->text().isEmpty());
        QCOMPARE(f.grids().columns()->rowCount(), 0);
        QCOMPARE(f.grids().governance()->rowCount(), 0);
        // The mappings depend on the project and not on the table, so they stay usable.
        QVERIFY(f.ui.treeViewMappings->isEnabled());
        QVERIFY(f.ui.toolButtonAddMapping->isEnabled());
        // Clicking the dead table's buttons does nothing.
        f.ui.toolButtonAddTableColumn->click();
        f.ui.toolButtonAddIndex->click();
        settle();
    }

    // Plays the view's part by hand, calling createEditor(), setEditorData() and setModelData() in
    // the order an edit session uses.
    void comboCellSetToItsOwnValueWritesNothing()
    {
        PanelFixture f;
        f.showTable();
        f.addConstraint(ConstraintItem::Unique);
        QStandardItemModel* constraints = f.grids().constraints();
        const QModelIndex typeCell = constraints->index(0, 1);
        QAbstractItemDelegate* delegate = f.ui.tableViewConstraints->itemDelegateForIndex(typeCell);
        QVERIFY(delegate);
        QStyleOptionViewItem option;
        // createEditor() hands the widget to its caller. No edit session exists to destroy it, so
        // the unique_ptr does, before the fixture's viewport goes.
        std::unique_ptr<QWidget> editor(delegate->createEditor(f.ui.tableViewConstraints->viewport(), option,
                                                               typeCell));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(combo);
        // The constraint kinds are a closed list of four, so free text is not accepted here,
        // unlike in the column type cell.
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 4);
        delegate->setEditorData(combo, typeCell);
        QCOMPARE(combo->currentText(), QStringLiteral("Unique"));
        QSignalSpy changed(constraints, &QStandardItemModel::itemChanged);
        // Writing back the same text must not raise itemChanged, because the panel takes that
        // signal as an edit.
        delegate->setModelData(combo, constraints, typeCell);
        QCOMPARE(changed.count(), 0);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Check")));
        delegate->setModelData(combo, constraints, typeCell);
        QCOMPARE(changed.count(), 1);
        // The new kind is in the constraint right after the cell change, without waiting for
        // settle().
        QCOMPARE(f.table->constraints().at(0)->type(), int(ConstraintItem::Check));
    }

    // A type missing from the combo's list must not be lost when the cell is opened: it is put at
    // position 0, ahead of the regular choices.
    void comboCellWithForeignTextOffersItFirst()
    {
        PanelFixture f;
        f.id->setDataType(QStringLiteral("MYTYPE"));
        f.showTable();
        const QModelIndex typeCell = f.grids().columns()->index(0, 1);
        QAbstractItemDelegate* delegate = f.ui.tableViewColumns->itemDelegateForIndex(typeCell);
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(delegate->createEditor(f.ui.tableViewColumns->viewport(), option, typeCell));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        // More than one entry shows that the foreign text was added to the list and did not
        // replace it.
        QVERIFY(combo->count() > 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("MYTYPE"));
        delegate->setEditorData(combo, typeCell);
        QCOMPARE(combo->currentIndex(), 0);
        // A text found ignoring case becomes the current choice.
        f.grids().columns()->item(1, 1)->setText(QStringLiteral("varchar"));
        settle();
        // The index is taken only after settle(), since the refresh resets the model and would
        // leave an earlier index stale.
        const QModelIndex second = f.grids().columns()->index(1, 1);
        std::unique_ptr<QWidget> editor2(delegate->createEditor(f.ui.tableViewColumns->viewport(), option, second));
        auto* combo2 = qobject_cast<QComboBox*>(editor2.get());
        delegate->setEditorData(combo2, second);
        // Compared in upper case, so the check holds for the list's spelling as well as for the
        // typed one.
        QCOMPARE(combo2->currentText().toUpper(), QStringLiteral("VARCHAR"));
    }

    // A refresh that arrives while the user is typing must leave the focused field alone but still
    // update the others.
    void focusedFieldKeepsWhatIsTyped()
    {
        PanelFixture f;
        f.window.show();
        // A widget has keyboard focus only in the active window, so the window is shown and
        // activated before setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.showTable();
        // A field on a hidden tab page cannot hold the focus, so the General page is made current
        // first.
        f.window.setCurrentWidget(f.ui.tabGeneral);
        f.ui.lineEditTable->setFocus();
        QTRY_VERIFY(f.ui.lineEditTable->hasFocus());
        f.ui.lineEditTable->selectAll();
        // Neither Enter nor a loss of focus follows, so the text is not committed. It differs from
        // the old and from the new table name, which makes any overwriting visible.
        QTest::keyClicks(f.ui.lineEditTable, QStringLiteral("Typing"));
        f.table->setSchema(QStringLiteral("sales"));
        f.table->setName(QStringLiteral("Renamed elsewhere"));
        f.panel->refresh();
        QCOMPARE(f.ui.lineEditTable->text(), QStringLiteral("Typing"));
        // The idle field follows the model.
        QCOMPARE(f.ui.lineEditSchema->text(), QStringLiteral("sales"));
    }

private:
    // Returns an empty text for a cell without an item, so a missing cell fails the comparison
    // instead of crashing. As it is not a slot, Qt Test does not run it as a test.
    static QString cellTextOf(QStandardItemModel* model, int row, int column)
    {
        const QStandardItem* item = model->item(row, column);
        return item ? item->text() : QString();
    }
};

TESSVAR_TEST(DetailsFrameTest)
#include "FrameTest.moc"
