// Indexes and Governance tabs.
#include "DetailsTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>

using namespace detailstest;

// Checks that edits in the index, index-column and governance grids reach the table's items, and
// that refused input reverts. Buttons act on the current row and take effect before click()
// returns, whereas cell edits that need a rebuild are followed by settle(). Items are found by ids
// kept in user roles: UserRole + 1 for an index, UserRole + 4 for a column of an index. Governance
// marks differ from the other cells in that they are stored without rebuilding their grid.
class DetailsIndexesGovernanceTest : public QObject {
    Q_OBJECT

private slots:
    void generatedIndexNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << QStringList{} << "ix_orders";
        QTest::newRow("second") << QStringList{"ix_orders"} << "ix_orders_2";
        // Names are compared ignoring case, so IX_ORDERS_2 uses up the suffix 2 and the next free
        // one is 3.
        QTest::newRow("case-insensitive") << QStringList{"ix_orders", "IX_ORDERS_2"} << "ix_orders_3";
    }

    // Fills the table with the existing names, adds one index through the button and checks its
    // name, its defaults and that it became the current row.
    void generatedIndexNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        PanelFixture f;
        f.table->setName(QStringLiteral("orders"));
        for (const QString& name : existing)
            f.table->addIndex()->setName(name);
        f.showTable();
        f.ui.toolButtonAddIndex->click();
        IndexItem* added = f.table->indexes().last();
        QCOMPARE(added->name(), expected);
        QVERIFY(!added->isUnique());
        // A new index starts with the table's first column.
        QCOMPARE(added->columns(), QStringList{f.id->id()});
        QCOMPARE(f.ui.tableViewIndexes->currentIndex().siblingAtColumn(0).data(Qt::UserRole + 1).toString(),
                 added->id());
        // The lower grid follows the newly selected index without a settle().
        QCOMPARE(f.grids().indexColumns()->rowCount(), 1);
        QCOMPARE(f.grids().indexColumns()->item(0, 0)->text(), QStringLiteral("id"));
    }

    // With no columns to offer, the index is still created, but empty, and the button for adding
    // columns to it stays off.
    void indexOnATableWithoutColumns()
    {
        PanelFixture f;
        TableItem* empty = f.model->addTable();
        f.panel->setTable(f.model, empty, nullptr);
        f.ui.toolButtonAddIndex->click();
        QVERIFY(empty->indexes().at(0)->columns().isEmpty());
        QVERIFY(!f.ui.toolButtonAddIndexColumn->isEnabled());
    }

    void nameAndTypeCells()
    {
        PanelFixture f;
        f.showTable();
        f.ui.toolButtonAddIndex->click();
        IndexItem* index = f.table->indexes().at(0);
        QStandardItemModel* grid = f.grids().indexes();
        editCell(grid, 0, 1, QStringLiteral("Unique"));
        QVERIFY(index->isUnique());
        // The text is matched exactly: only "Unique" makes the index unique, so the lower-case
        // word turns it off.
        editCell(grid, 0, 1, QStringLiteral("unique"));
        QVERIFY(!index->isUnique());
        // Blanks are trimmed to an empty name, which is stored, unlike a blank table name, which
        // is refused.
        editCell(grid, 0, 0, QStringLiteral("   "));
        QCOMPARE(index->name(), QString());
        settle();
        f.panel->refresh();
        QCOMPARE(grid->item(0, 0)->text(), QString());
        // After the rebuild the cell shows the model's state in its own wording, not the word
        // typed before.
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Non-unique"));
    }

    void indexColumnPicks_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("another column") << 1 << "AMOUNT" << QStringList{"id", "amount"};
        QTest::newRow("the same column") << 1 << "name" << QStringList{"id", "name"};
        // The column id already stands at position 0. Taking it at position 1 too would list it
        // twice, so the pick is refused and name stays.
        QTest::newRow("listed at another position") << 1 << "id" << QStringList{"id", "name"};
        QTest::newRow("unknown column") << 0 << "nope" << QStringList{"id", "name"};
    }

    // Types a column name into one row of an index on id and name. A name found ignoring case
    // replaces that entry; an unknown or already listed one changes nothing.
    void indexColumnPicks()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        PanelFixture f;
        IndexItem* index = f.table->addIndex();
        index->setColumns({f.id->id(), f.name->id()});
        f.showTable();
        QStandardItemModel* grid = f.grids().indexColumns();
        QCOMPARE(grid->item(1, 0)->data(Qt::UserRole + 4).toString(), f.name->id());
        editCell(grid, row, 0, typed);
        settle();
        // The index stores column ids, which exist only once the fixture is built, so they are
        // turned back into names for comparison with the data rows.
        QStringList names;
        for (const QString& id : index->columns())
            names << f.table->columnById(id)->name();
        QCOMPARE(names, expected);
        // A stored pick is shown as stored at the next refresh; a refused one has reverted already.
        f.panel->refresh();
        QCOMPARE(grid->item(row, 0)->text(), expected.at(row));
    }

    void indexColumnButtons()
    {
        PanelFixture f;
        IndexItem* index = f.table->addIndex();
        index->setColumns({f.id->id()});
        f.showTable();
        f.ui.toolButtonAddIndexColumn->click();
        // Each click adds the next column that is not in the index yet, in table order: first
        // name, then amount.
        f.ui.toolButtonAddIndexColumn->click();
        QCOMPARE(index->columns(), (QStringList{f.id->id(), f.name->id(), f.amount->id()}));
        // Every column is in the index: the button does nothing.
        f.ui.toolButtonAddIndexColumn->click();
        QCOMPARE(index->columns().size(), 3);
        f.ui.tableViewIndColumns->setCurrentIndex(f.grids().indexColumns()->index(1, 0));
        f.ui.toolButtonRemoveIndexColumn->click();
        QCOMPARE(index->columns(), (QStringList{f.id->id(), f.amount->id()}));
        // Two columns are left and each removal shortens the list, so row 0 is selected anew and
        // removed twice.
        for (int i = 0; i < 2; ++i) {
            f.ui.tableViewIndColumns->setCurrentIndex(f.grids().indexColumns()->index(0, 0));
            f.ui.toolButtonRemoveIndexColumn->click();
        }
        // An index without columns stays.
        QVERIFY(index->columns().isEmpty());
        QCOMPARE(f.table->indexes().size(), 1);
        // The emptied index is still the current row, so the remove button acts on it.
        f.ui.toolButtonRemoveIndex->click();
        QVERIFY(f.table->indexes().isEmpty());
        QCOMPARE(f.grids().indexes()->rowCount(), 0);
    }

    void governanceMarksAreStoredAtOnce()
    {
        PanelFixture f;
        f.showTable();
        QStandardItemModel* grid = f.grids().governance();
        QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Sensible"));
        QCOMPARE(grid->rowCount(), 3);
        QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
        f.ui.tableViewGovernance->setCurrentIndex(grid->index(1, 0));
        // Counts rebuilds of the governance grid from here on, after the bind has already filled
        // it.
        QSignalSpy resets(grid, &QAbstractItemModel::modelReset);
        setCheck(grid, 1, 1, true);
        QVERIFY(f.name->isPersonal());
        setCheck(grid, 1, 2, true);
        QVERIFY(f.name->isSensible());
        setCheck(grid, 1, 1, false);
        QVERIFY(!f.name->isPersonal());
        editCell(grid, 1, 3, QStringLiteral(" internal "));
        QCOMPARE(f.name->classification(), QStringLiteral(" internal "));
        settle();
        // No reset even after settle(): the marks are stored without a rebuild, so the current row
        // stays where the user was working.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(f.ui.tableViewGovernance->currentIndex().row(), 1);
        QVERIFY(!f.id->isSensible());

        ViewItem* view = f.model->addView();
        f.panel->setView(f.model, view, nullptr);
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(!f.ui.tableViewGovernance->isEnabled());
        TableItem* empty = f.model->addTable();
        f.panel->setTable(f.model, empty, nullptr);
        QCOMPARE(grid->rowCount(), 0);
        // The headers survive an empty table: no rows, but still four columns.
        QCOMPARE(grid->columnCount(), 4);
    }
};

TESSVAR_TEST(DetailsIndexesGovernanceTest)
#include "IndexesGovernanceTest.moc"
