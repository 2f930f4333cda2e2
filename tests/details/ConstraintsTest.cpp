// Constraints tab: generated names, the add menu, kind changes, foreign-key rows, check expressions and
// the removals, with the question for a relationship's foreign key.
#include "DetailsTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>

using namespace detailstest;

namespace {

// T renamed "orders", and a parent table P (columns x, y, z) in the same model.
struct ForeignKeyFixture : PanelFixture {
    // Null until the constructor body runs. Tests then compare against the ids of these columns,
    // since a constraint holds column ids, not names.
    TableItem* parent = nullptr;
    ColumnItem* x = nullptr;
    ColumnItem* y = nullptr;
    ColumnItem* z = nullptr;
    ConstraintItem* fk = nullptr;

    // The base constructor has already built model, table and panel, but the panel shows nothing
    // until showTable(). Tests can therefore shape fk first and then bind a finished state.
    ForeignKeyFixture()
    {
        table->setName(QStringLiteral("orders"));
        parent = model->addTable();
        parent->setName(QStringLiteral("P"));
        // Differs from the "public" of the child table, so a row text such as "public, orders, id,
        // ref, P, x" shows which side each cell came from.
        parent->setSchema(QStringLiteral("ref"));
        x = addColumn(parent, QStringLiteral("x"), QStringLiteral("BIGINT"));
        y = addColumn(parent, QStringLiteral("y"), QStringLiteral("BIGINT"));
        z = addColumn(parent, QStringLiteral("z"), QStringLiteral("BIGINT"));
        // Starts without columns and without a referenced table; each test sets the parts it
        // needs.
        fk = table->addConstraint();
        fk->setName(QStringLiteral("fk_orders"));
        fk->setType(ConstraintItem::ForeignKey);
    }

    // Ties fk to a relationship from parent P to child "orders". The constraint id is the link
    // that makes the panel refuse a kind change and ask before a removal. Tests call it before
    // showTable().
    RelationshipItem* bind()
    {
        RelationshipItem* rel = model->addRelationship();
        rel->setName(QStringLiteral("P_orders"));
        rel->setFromTableId(parent->id());
        rel->setToTableId(table->id());
        rel->setConstraintId(fk->id());
        return rel;
    }

    // Reads one row of the columns grid as text, as wide as the grid currently is. A missing item
    // reads as an empty string, so a comparison can't tell it from a blank cell.
    QStringList row(int r) const
    {
        QStringList texts;
        QStandardItemModel* grid = grids().constraintColumns();
        for (int c = 0; c < grid->columnCount(); ++c)
            texts << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return texts;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data feeds its rows to the slot
// of the same name. Every test builds its own fixture, so no project or panel state passes from
// one to the next.
class DetailsConstraintsTest : public QObject {
    Q_OBJECT

private slots:
    // Expected names are a prefix for the kind plus the table name, with a number from 2 upwards
    // when that is taken. Primary and unique keys also start with the first column of the table;
    // foreign keys and checks start empty.
    void generatedNames_data()
    {
        // The kind travels as an int because the fixture's addConstraint() takes one.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("takesFirstColumn");
        QTest::newRow("primary key") << int(ConstraintItem::PrimaryKey) << QStringList{} << "pk_orders" << true;
        QTest::newRow("unique") << int(ConstraintItem::Unique) << QStringList{} << "uk_orders" << true;
        QTest::newRow("second unique") << int(ConstraintItem::Unique) << QStringList{"uk_orders"} << "uk_orders_2"
                                       << true;
        // uk_orders is taken, and uk_orders_2 counts as taken because of UK_ORDERS_2, so the first
        // free number is 3.
        QTest::newRow("third, case-insensitive")
            << int(ConstraintItem::Unique) << QStringList{"uk_orders", "UK_ORDERS_2"} << "uk_orders_3" << true;
        QTest::newRow("foreign key") << int(ConstraintItem::ForeignKey) << QStringList{} << "fk_orders" << false;
        QTest::newRow("check") << int(ConstraintItem::Check) << QStringList{"CK_ORDERS"} << "ck_orders_2" << false;
    }

    void generatedNames()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QFETCH(bool, takesFirstColumn);
        PanelFixture f;
        // Must come before the constraint is added, as the generated name ends in the table name
        // of that moment.
        f.table->setName(QStringLiteral("orders"));
        for (const QString& name : existing) {
            ConstraintItem* c = f.table->addConstraint();
            c->setName(name);
            // The existing constraints are all checks, whatever their names say. A check called
            // uk_orders still pushes a new unique key to uk_orders_2, so names are compared across
            // kinds.
            c->setType(ConstraintItem::Check);
        }
        f.showTable();
        f.addConstraint(kind);
        // A new constraint goes to the end of the list, after those made from the existing names.
        ConstraintItem* added = f.table->constraints().last();
        QCOMPARE(added->name(), expected);
        QCOMPARE(added->type(), kind);
        QCOMPARE(added->columns(), takesFirstColumn ? QStringList{f.id->id()} : QStringList{});
        QVERIFY(added->referencedTableId().isEmpty());
        // The new row is selected and its columns shown.
        QCOMPARE(f.ui.tableViewConstraints->currentIndex().siblingAtColumn(0).data(Qt::UserRole + 1).toString(),
                 added->id());
        QCOMPARE(f.grids().constraintColumns()->rowCount(), takesFirstColumn ? 1 : 0);
    }

    // The menu answer has to be set up before the click, because the menu opens and is answered
    // while click() runs. The result can then be checked at once.
    void addMenuOffersTheFourKinds()
    {
        PanelFixture f;
        f.table->setName(QStringLiteral("orders"));
        f.showTable();
        pickNextMenuAction(QStringLiteral("Check"));
        f.ui.toolButtonAddConstraint->click();
        QCOMPARE(f.table->constraints().size(), 1);
        QCOMPARE(f.table->constraints().at(0)->name(), QStringLiteral("ck_orders"));
        // In the constraints grid, column 0 is the name, column 1 the kind and column 2 the check
        // expression.
        QCOMPARE(f.grids().constraints()->item(0, 1)->text(), QStringLiteral("Check"));
        // Dismissing the menu adds nothing.
        answerNextModal([](QWidget* w) { w->close(); });
        f.ui.toolButtonAddConstraint->click();
        QCOMPARE(f.table->constraints().size(), 1);
    }

    void secondPrimaryKeySelectsTheFirst()
    {
        PanelFixture f;
        f.showTable();
        f.addConstraint(ConstraintItem::PrimaryKey);
        f.addConstraint(ConstraintItem::Unique);
        // The unique key in row 1 is current here, so the later move to row 0 can only come from
        // the refused second primary key.
        QCOMPARE(f.ui.tableViewConstraints->currentIndex().row(), 1);
        f.addConstraint(ConstraintItem::PrimaryKey);
        QCOMPARE(f.table->constraints().size(), 2);
        QCOMPARE(f.ui.tableViewConstraints->currentIndex().row(), 0);

        // A table without columns gets a primary key without columns.
        TableItem* empty = f.model->addTable();
        // The null entity shows a table that has no box on a scene.
        f.panel->setTable(f.model, empty, nullptr);
        f.addConstraint(ConstraintItem::PrimaryKey);
        QVERIFY(empty->constraints().at(0)->columns().isEmpty());
        QVERIFY(!f.ui.toolButtonAddConstraintColumn->isEnabled());
    }

    // Each row gives the starting kind, the text typed into the kind cell and the kind expected
    // after it. A refusal is a row where both kinds are equal. The last value tells whether the
    // constraint ends up with the first column of the table.
    void kindChanges_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("otherPrimary");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("expectFirstColumn");
        const int fk = ConstraintItem::ForeignKey;
        QTest::newRow("bound fk to unique refused") << fk << true << false << "Unique" << fk << false;
        QTest::newRow("bound fk to check refused") << fk << true << false << "Check" << fk << false;
        QTest::newRow("bound fk to primary refused") << fk << true << false << "Primary Key" << fk << false;
        QTest::newRow("unbound fk to primary takes first column")
            << fk << false << false << "Primary Key" << int(ConstraintItem::PrimaryKey) << true;
        // The lower-case text shows that kind names match without regard to case.
        QTest::newRow("unbound fk to check") << fk << false << false << "check" << int(ConstraintItem::Check) << false;
        QTest::newRow("second primary refused")
            << int(ConstraintItem::Unique) << false << true << "Primary Key" << int(ConstraintItem::Unique) << false;
        // Unrecognised text is not refused: the check becomes a unique key and, having no columns,
        // takes the first one.
        QTest::newRow("unknown text means unique")
            << int(ConstraintItem::Check) << false << false << "Whatever" << int(ConstraintItem::Unique) << true;
        QTest::newRow("json name") << int(ConstraintItem::Unique) << false << false << "foreignKey" << fk << false;
    }

    void kindChanges()
    {
        QFETCH(int, from);
        QFETCH(bool, bound);
        QFETCH(bool, otherPrimary);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        QFETCH(bool, expectFirstColumn);
        ForeignKeyFixture f;
        // Set on the item itself, not through the panel, so even a unique key starts without
        // columns here. Any column found later was added by the kind change.
        f.fk->setType(from);
        if (bound)
            f.bind();
        if (otherPrimary) {
            ConstraintItem* pk = f.table->addConstraint();
            pk->setType(ConstraintItem::PrimaryKey);
            pk->setColumns({f.id->id()});
        }
        f.showTable();
        QStandardItemModel* grid = f.grids().constraints();
        const QString shownBefore = grid->item(rowOfKey(grid, f.fk->id()), 1)->text();
        editCell(grid, rowOfKey(grid, f.fk->id()), 1, typed);
        // The panel may finish or undo the edit from a queued call, so the checks wait for the
        // event loop.
        settle();
        QCOMPARE(f.fk->type(), expected);
        QCOMPARE(f.fk->columns(), expectFirstColumn ? QStringList{f.id->id()} : QStringList{});
        // After a refusal the cell must show the old kind again, not the typed text. The row is
        // looked up by key once more, in case the grid was refilled.
        if (expected == from)
            QCOMPARE(grid->item(rowOfKey(grid, f.fk->id()), 1)->text(), shownBefore);
    }

    void uniqueMadeForeignKeyKeepsItsColumns()
    {
        ForeignKeyFixture f;
        f.fk->setType(ConstraintItem::Unique);
        f.fk->setColumns({f.name->id()});
        f.showTable();
        editCell(f.grids().constraints(), 0, 1, QStringLiteral("Foreign Key"));
        settle();
        QCOMPARE(f.fk->columns(), QStringList{f.name->id()});
        // Choosing the foreign key kind brings the three parent columns into the grid. They stay
        // blank in the row below, as no parent table is chosen yet.
        QCOMPARE(f.grids().constraintColumns()->columnCount(), 6);
        QCOMPARE(f.row(0), (QStringList{"public", "orders", "name", "", "", ""}));
    }

    void foreignKeyRowsPairByPosition()
    {
        ForeignKeyFixture f;
        f.fk->setColumns({f.id->id(), f.name->id()});
        f.fk->setReferencedTableId(f.parent->id());
        // One referenced column for two key columns: id pairs with x, while name has no partner
        // and shows an empty PK Column.
        f.fk->setReferencedColumns({f.x->id()});
        f.showTable();
        QStandardItemModel* grid = f.grids().constraintColumns();
        QCOMPARE(grid->headerData(5, Qt::Horizontal).toString(), QStringLiteral("PK Column"));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(f.row(0), (QStringList{"public", "orders", "id", "ref", "P", "x"}));
        QCOMPARE(f.row(1), (QStringList{"public", "orders", "name", "ref", "P", ""}));
        // The parent's schema is read-only because it follows from the PK Table chosen in the next
        // cell.
        QVERIFY(!(grid->item(0, 3)->flags() & Qt::ItemIsEditable));
        QVERIFY(grid->item(0, 4)->flags() & Qt::ItemIsEditable);

        // The PK Column of the second row.
        editCell(grid, 1, 5, QStringLiteral("Y"));
        settle();
        // The typed "Y" found column y regardless of case, and its id landed at position 1, beside
        // name.
        QCOMPARE(f.fk->referencedColumns(), (QStringList{f.x->id(), f.y->id()}));
        // A column already in the key reverts the cell.
        editCell(grid, 1, 2, QStringLiteral("id"));
        settle();
        QCOMPARE(f.fk->columns(), (QStringList{f.id->id(), f.name->id()}));
        QCOMPARE(f.row(1).at(2), QStringLiteral("name"));
        // An unknown column reverts too.
        editCell(grid, 1, 5, QStringLiteral("nope"));
        settle();
        QCOMPARE(f.row(1).at(5), QStringLiteral("y"));

        // The same PK Table keeps the referenced columns.
        editCell(grid, 0, 4, QStringLiteral(" p "));
        settle();
        // " p " still means P once trimmed and compared without case, so the pairs survive.
        QCOMPARE(f.fk->referencedColumns(), (QStringList{f.x->id(), f.y->id()}));
        // Another table blanks the columns it lacks; the rows stay.
        TableItem* other = f.model->addTable();
        // Q gets no schema, which is why its schema cell is expected to be blank below.
        other->setName(QStringLiteral("Q"));
        addColumn(other, QStringLiteral("q"), QStringLiteral("BIGINT"));
        editCell(grid, 0, 4, QStringLiteral("Q"));
        settle();
        QCOMPARE(f.fk->referencedTableId(), other->id());
        // Two empty entries, not an empty list: the positions are kept, so each key column can be
        // paired again later.
        QCOMPARE(f.fk->referencedColumns(), (QStringList{QString(), QString()}));
        QCOMPARE(f.row(0), (QStringList{"public", "orders", "id", "", "Q", ""}));
        QCOMPARE(grid->rowCount(), 2);
        // A table the model lacks reverts.
        editCell(grid, 0, 4, QStringLiteral("Missing"));
        settle();
        QCOMPARE(f.fk->referencedTableId(), other->id());

        // The choices of the cells.
        QCOMPARE(f.panel->cellChoices(grid->index(0, 2)), (QStringList{"id", "name", "amount"}));
        QStringList tables = f.panel->cellChoices(grid->index(0, 4));
        // The order of the choices is not part of the check. Sorting puts capitals first, hence P
        // and Q before orders.
        tables.sort();
        QCOMPARE(tables, (QStringList{"P", "Q", "orders"}));
        // The choices follow the parent table now chosen, so P's columns are gone.
        QCOMPARE(f.panel->cellChoices(grid->index(0, 5)), QStringList{"q"});
        QCOMPARE(f.panel->cellChoices(grid->index(0, 0)), QStringList{});
    }

    void addingColumnsToAForeignKeyGrowsBothLists()
    {
        ForeignKeyFixture f;
        f.fk->setReferencedTableId(f.parent->id());
        f.fk->setColumns({f.id->id()});
        f.fk->setReferencedColumns({});
        f.showTable();
        f.ui.toolButtonAddConstraintColumn->click();
        QCOMPARE(f.fk->columns(), (QStringList{f.id->id(), f.name->id()}));
        // Each click appends the next unused column on each side. The parent list was empty, so x
        // lands at position 0 and pairs with id, not with the name column just added.
        QCOMPARE(f.fk->referencedColumns(), QStringList{f.x->id()});
        f.ui.toolButtonAddConstraintColumn->click();
        f.ui.toolButtonAddConstraintColumn->click();
        // Every column is in the key: nothing more.
        QCOMPARE(f.fk->columns().size(), 3);
        // The second click added amount and y. The third found no free key column, so z was not
        // added on the parent side either.
        QCOMPARE(f.fk->referencedColumns(), (QStringList{f.x->id(), f.y->id()}));
    }

    void namesAndCheckExpressions()
    {
        PanelFixture f;
        f.showTable();
        f.addConstraint(ConstraintItem::Check);
        f.addConstraint(ConstraintItem::Unique);
        ConstraintItem* check = f.table->constraints().at(0);
        ConstraintItem* unique = f.table->constraints().at(1);
        QStandardItemModel* grid = f.grids().constraints();
        QVERIFY(grid->item(0, 2)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(grid->item(1, 2)->flags() & Qt::ItemIsEditable));
        editCell(grid, 0, 2, QStringLiteral(" amount > 0 "));
        // The expression is kept with its outer spaces, whereas a name is trimmed.
        QCOMPARE(check->expression(), QStringLiteral(" amount > 0 "));
        // Setting the text in code bypasses the read-only flag, which only stops editing in a
        // view. The panel itself has to ignore an expression for a unique key.
        editCell(grid, 1, 2, QStringLiteral("ignored"));
        QVERIFY(unique->expression().isEmpty());
        editCell(grid, 1, 0, QStringLiteral("  uk_name "));
        QCOMPARE(unique->name(), QStringLiteral("uk_name"));
        // Names are stored unchecked, also a duplicate.
        editCell(grid, 1, 0, QStringLiteral("ck_t"));
        QCOMPARE(unique->name(), QStringLiteral("ck_t"));
        // A blank name reverts.
        editCell(grid, 1, 0, QStringLiteral("  "));
        settle();
        QCOMPARE(unique->name(), QStringLiteral("ck_t"));
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("ck_t"));
        // Reverting the blank name leaves the expression in the other row as it was.
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral(" amount > 0 "));
    }

    // The two kinds differ when their last column goes: a unique key stays with an empty list, but
    // a primary key is removed and the entity loses its key mark.
    void removingTheLastColumnOfKeys()
    {
        PanelFixture f;
        f.showTable();
        f.addConstraint(ConstraintItem::Unique);
        f.addConstraint(ConstraintItem::PrimaryKey);
        ConstraintItem* unique = f.table->constraints().at(0);
        ConstraintItem* pk = f.table->constraints().at(1);
        QSignalSpy removed(f.panel, &TableDetailsController::relationshipConstraintRemoved);

        // The constraint has to be made current first, since that fills the columns grid from
        // which the next line picks its row.
        f.ui.tableViewConstraints->setCurrentIndex(f.grids().constraints()->index(0, 0));
        f.ui.tableViewConsColumns->setCurrentIndex(f.grids().constraintColumns()->index(0, 2));
        f.ui.toolButtonRemoveConstraintColumn->click();
        QVERIFY(unique->columns().isEmpty());
        QVERIFY(f.table->constraintById(unique->id()));

        f.ui.tableViewConstraints->setCurrentIndex(f.grids().constraints()->index(1, 0));
        QVERIFY(f.entity->isAttributePrimaryKey(0));
        f.ui.tableViewConsColumns->setCurrentIndex(f.grids().constraintColumns()->index(0, 2));
        f.ui.toolButtonRemoveConstraintColumn->click();
        QVERIFY(!f.table->constraintByType(ConstraintItem::PrimaryKey));
        QVERIFY(!f.entity->isAttributePrimaryKey(0));
        // Neither key belongs to a relationship, so the signal must stay silent.
        QCOMPARE(removed.count(), 0);
        QCOMPARE(f.grids().constraints()->rowCount(), 1);
        Q_UNUSED(pk);
    }

    void removeWithoutCurrentRowTakesTheFirst()
    {
        PanelFixture f;
        f.showTable();
        f.addConstraint(ConstraintItem::Unique);
        f.addConstraint(ConstraintItem::Check);
        // The id is copied beforehand because the constraint is looked up after its removal.
        const QString first = f.table->constraints().at(0)->id();
        // Leaves the grid with rows but no current one; the remove button must still be enabled
        // and act on row 0.
        f.ui.tableViewConstraints->selectionModel()->clearCurrentIndex();
        QVERIFY(f.ui.toolButtonRemoveConstraint->isEnabled());
        f.ui.toolButtonRemoveConstraint->click();
        QCOMPARE(f.table->constraints().size(), 1);
        QVERIFY(!f.table->constraintById(first));
    }

    void removingARelationshipsForeignKeyAsksFirst()
    {
        ForeignKeyFixture f;
        f.fk->setColumns({f.name->id()});
        f.fk->setReferencedTableId(f.parent->id());
        f.fk->setReferencedColumns({f.x->id()});
        RelationshipItem* rel = f.bind();
        f.showTable();
        QSignalSpy removed(f.panel, &TableDetailsController::relationshipConstraintRemoved);
        // Created after showTable(), so the resets of the first fill are not counted.
        QSignalSpy resets(f.grids().constraints(), &QAbstractItemModel::modelReset);

        // Shared with the callback that answers the box, which fills it in while click() runs.
        auto seen = std::make_shared<SeenBox>();
        answerNextMessageBox(seen, QStringLiteral("Cancel"));
        f.ui.toolButtonRemoveConstraint->click();
        QVERIFY(seen->shown);
        QCOMPARE(seen->title, QStringLiteral("Remove constraint"));
        QCOMPARE(seen->text, QStringLiteral("This foreign key belongs to a relationship. Removing it also removes "
                                            "the relationship."));
        QVERIFY(f.table->constraintById(f.fk->id()));
        QCOMPARE(removed.count(), 0);

        // A fresh box, so that shown is false again and proves that the question came up a second
        // time.
        seen = std::make_shared<SeenBox>();
        answerNextMessageBox(seen, QStringLiteral("Remove"));
        // Copied before the click, as f.fk must not be read once the constraint is removed.
        const QString fkId = f.fk->id();
        f.ui.toolButtonRemoveConstraint->click();
        QVERIFY(seen->shown);
        QVERIFY(!f.table->constraintById(fkId));
        QCOMPARE(removed.count(), 1);
        // The signal carries the id of the relationship, not that of the foreign key, so the
        // receiver knows which one to remove.
        QCOMPARE(removed.at(0).at(0).toString(), rel->id());
        // The window completes the removal and binds the panel again: no refresh of its own.
        QCOMPARE(resets.count(), 0);
        // The columns stay.
        QCOMPARE(f.table->columns().size(), 3);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output is included below, after
// the declaration it needs.
TESSVAR_TEST(DetailsConstraintsTest)
#include "ConstraintsTest.moc"
