// Mappings tab: naming after the ends, the blank row, edits by name, add and remove, stale rows.
#include "DetailsTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>

using namespace detailstest;

namespace {

// Model "M" holds orders (id, name, amount); model "N" holds items (id, order_id).
struct MappingFixture : PanelFixture {
    // The constructor body fills these pointers, because the PanelFixture base has to exist first:
    // it supplies the project, model and table they are built on.
    ModelItem* second = nullptr;
    TableItem* items = nullptr;
    ColumnItem* itemId = nullptr;
    ColumnItem* orderId = nullptr;

    // Renames the base's table to "orders" and builds the second model through the project. The
    // base has already given that table its columns, so just its name changes here; the names
    // "orders", "items" and "order_id" reappear in the mapping names and row texts the tests
    // expect.
    MappingFixture()
    {
        table->setName(QStringLiteral("orders"));
        second = project->addModel();
        second->setName(QStringLiteral("N"));
        items = second->addTable();
        items->setName(QStringLiteral("items"));
        itemId = addColumn(items, QStringLiteral("id"), QStringLiteral("BIGINT"));
        orderId = addColumn(items, QStringLiteral("order_id"), QStringLiteral("BIGINT"));
    }

    // Sets all six ends by id and hands the same pointer back, so the call can wrap addMapping()
    // of either the model or the project. It sets no name on purpose of the tests: a name such as
    // "orders.id -> items.order_id" found later must have come from the panel.
    MappingItem* ordersToItems(MappingItem* mapping)
    {
        mapping->setSourceModelId(model->id());
        mapping->setSourceTableId(table->id());
        mapping->setSourceColumnId(id->id());
        mapping->setTargetModelId(second->id());
        mapping->setTargetTableId(items->id());
        mapping->setTargetColumnId(orderId->id());
        return mapping;
    }

    // Reads the six cells from left to right: source model, table and column, then the same three
    // for the target. A cell without an item reads as an empty text, and so does a row past the
    // end, so comparing with kBlank alone does not prove that a row exists; check rowCount() as
    // well where that matters.
    QStringList row(int r) const
    {
        QStringList texts;
        QStandardItemModel* tree = grids().mappings();
        for (int c = 0; c < 6; ++c)
            texts << (tree->item(r, c) ? tree->item(r, c)->text() : QString());
        return texts;
    }
};

// One empty text for each of the six columns, as row() returns for a row with nothing filled in.
const QStringList kBlank{"", "", "", "", "", ""};

} // namespace

// Each slot builds its own MappingFixture, so no mapping or selection carries over from one test
// to the next. Where the panel finishes its work later, a test calls settle() before it reads
// names, signal counts or rebuilt rows.
class DetailsMappingsTest : public QObject {
    Q_OBJECT

private slots:
    void mappingIsNamedAfterItsEnds()
    {
        MappingFixture f;
        MappingItem* mapping = f.ordersToItems(f.model->addMapping());
        // The spy starts after the mapping has its ends and before the table is shown, so it
        // counts just what showing the table causes.
        QSignalSpy changed(f.panel, &TableDetailsController::mappingsChanged);
        f.showTable();
        QCOMPARE(mapping->name(), QStringLiteral("orders.id -> items.order_id"));
        QCOMPARE(changed.count(), 0); // deferred until the refresh has finished
        settle();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.row(0), (QStringList{"M", "orders", "id", "N", "items", "order_id"}));
        QCOMPARE(f.row(1), kBlank);
        // One row for the mapping and one blank row for typing a new one.
        QCOMPARE(f.grids().mappings()->rowCount(), 2);
        // The name already matches the ends by now, so neither another refresh nor clearing the
        // panel may report a change again.
        f.panel->refresh();
        f.panel->clear();
        settle();
        QCOMPARE(changed.count(), 1);
        // The tree follows the project also without a table.
        QCOMPARE(f.grids().mappings()->rowCount(), 2);
    }

    void mappingWithAMissingEndKeepsItsName()
    {
        MappingFixture f;
        MappingItem* mapping = f.ordersToItems(f.project->addMapping());
        mapping->setName(QStringLiteral("kept"));
        // The id matches no column, so five ends resolve and the sixth does not. The panel then
        // leaves the sixth cell empty, keeps the given name and reports no change, instead of
        // building a name with a gap in it.
        mapping->setTargetColumnId(QStringLiteral("gone"));
        QSignalSpy changed(f.panel, &TableDetailsController::mappingsChanged);
        f.showTable();
        settle();
        QCOMPARE(mapping->name(), QStringLiteral("kept"));
        QCOMPARE(f.row(0), (QStringList{"M", "orders", "id", "N", "items", ""}));
        QCOMPARE(changed.count(), 0);
    }

    void blankRowCreatesAMappingOnlyWhenComplete()
    {
        MappingFixture f;
        f.showTable(); // a model is current: the new mapping is still a project-level one
        QSignalSpy changed(f.panel, &TableDetailsController::mappingsChanged);
        QStandardItemModel* tree = f.grids().mappings();
        // The texts differ from the real names in case and surrounding spaces: " m " has to find
        // model "M" and "ORDERS " the table "orders". The row check at the end expects the real
        // spelling back.
        const QStringList typed{" m ", "ORDERS ", "Id", "n", " Items", "ORDER_ID "};
        for (int c = 0; c < 6; ++c) {
            // Checked before each edit, so it covers a row with none up to five cells filled. The
            // sixth edit completes the row, and the mapping must exist right after the loop,
            // before settle().
            QCOMPARE(f.project->mappings().size(), 0);
            editCell(tree, 0, c, typed.at(c));
        }
        QCOMPARE(f.project->mappings().size(), 1);
        QVERIFY(f.model->mappings().isEmpty());
        settle();
        MappingItem* mapping = f.project->mappings().at(0);
        QCOMPARE(mapping->sourceColumnId(), f.id->id());
        QCOMPARE(mapping->targetTableId(), f.items->id());
        QCOMPARE(mapping->name(), QStringLiteral("orders.id -> items.order_id"));
        // Creating the mapping and naming it after its ends count as a single change.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.row(0), (QStringList{"M", "orders", "id", "N", "items", "order_id"}));
        QCOMPARE(f.row(1), kBlank);
    }

    void blankRowWithAnUnknownTableKeepsItsText()
    {
        MappingFixture f;
        f.showTable();
        QStandardItemModel* tree = f.grids().mappings();
        // All six cells are filled, yet model "M" has no table called "missing". No mapping is
        // created, and the row keeps the typed text so that one cell can be corrected without
        // typing the other five again.
        const QStringList typed{"M", "missing", "id", "N", "items", "order_id"};
        for (int c = 0; c < 6; ++c)
            editCell(tree, 0, c, typed.at(c));
        settle();
        QVERIFY(f.project->mappings().isEmpty());
        QCOMPARE(f.row(0), typed);
    }

    void editingAnEndMovesItOrReverts()
    {
        MappingFixture f;
        MappingItem* mapping = f.ordersToItems(f.model->addMapping());
        TableItem* archive = f.model->addTable();
        archive->setName(QStringLiteral("orders_archive"));
        // Spelled "ID" where orders has "id": when the source table changes, the column is looked
        // up again by name in the new table, ignoring case.
        ColumnItem* archiveId = addColumn(archive, QStringLiteral("ID"), QStringLiteral("BIGINT"));
        f.showTable();
        settle();
        QStandardItemModel* tree = f.grids().mappings();
        editCell(tree, 0, 1, QStringLiteral(" Orders_Archive "));
        // The ends move within the edit itself, so they are checked before settle(). The new
        // mapping name and the row's text are checked after it.
        QCOMPARE(mapping->sourceTableId(), archive->id());
        QCOMPARE(mapping->sourceColumnId(), archiveId->id());
        settle();
        QCOMPARE(mapping->name(), QStringLiteral("orders_archive.ID -> items.order_id"));
        QCOMPARE(f.row(0).at(1), QStringLiteral("orders_archive"));
        // A table the model lacks: both ends stay, the row reverts.
        editCell(tree, 0, 4, QStringLiteral("nope"));
        settle();
        QCOMPARE(mapping->targetTableId(), f.items->id());
        QCOMPARE(f.row(0), (QStringList{"M", "orders_archive", "ID", "N", "items", "order_id"}));
    }

    void addAndRemoveButtons()
    {
        MappingFixture f;
        f.showTable();
        QSignalSpy changed(f.panel, &TableDetailsController::mappingsChanged);
        // Showing the table made its model current, so the new mapping goes to that model. The
        // signal is expected during the click, without settle().
        f.ui.toolButtonAddMapping->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.model->mappings().size(), 1);
        MappingItem* modelMapping = f.model->mappings().at(0);
        // The first column carries the mapping's id under Qt::UserRole + 1, hence the step to
        // column 0. The check proves that the new row has become the current one.
        QCOMPARE(f.ui.treeViewMappings->currentIndex().siblingAtColumn(0).data(Qt::UserRole + 1).toString(),
                 modelMapping->id());
        // A mapping without ends looks just like the blank row. The enabled remove button is what
        // shows that a real mapping is selected.
        QCOMPARE(f.row(f.ui.treeViewMappings->currentIndex().row()), kBlank);
        QVERIFY(f.ui.toolButtonRemoveMapping->isEnabled());

        f.panel->clear(); // no model: the project gets it
        f.ui.toolButtonAddMapping->click();
        QCOMPARE(f.project->mappings().size(), 1);
        MappingItem* projectMapping = f.project->mappings().at(0);

        // Remove on the blank row does nothing.
        QStandardItemModel* tree = f.grids().mappings();
        // The blank row is the last one, after the rows of the model's and the project's mappings.
        f.ui.treeViewMappings->setCurrentIndex(tree->index(tree->rowCount() - 1, 0));
        QVERIFY(!f.ui.toolButtonRemoveMapping->isEnabled());
        f.ui.toolButtonRemoveMapping->click();
        QCOMPARE(f.model->mappings().size() + f.project->mappings().size(), 2);

        // Rows are found by mapping id, because removing a mapping shifts the rows and the test
        // assumes no order between model and project mappings.
        f.ui.treeViewMappings->setCurrentIndex(tree->index(rowOfKey(tree, modelMapping->id()), 0));
        f.ui.toolButtonRemoveMapping->click();
        QVERIFY(f.model->mappings().isEmpty());
        QCOMPARE(f.project->mappings().size(), 1);
        f.ui.treeViewMappings->setCurrentIndex(tree->index(rowOfKey(tree, projectMapping->id()), 0));
        f.ui.toolButtonRemoveMapping->click();
        QVERIFY(f.project->mappings().isEmpty());
        // Two additions and two removals; the click on the disabled button and the clearing of the
        // panel add nothing.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(tree->rowCount(), 1);
    }

    void staleRowChangesNothing()
    {
        MappingFixture f;
        MappingItem* old = f.ordersToItems(f.project->addMapping());
        // Copied, because the mapping itself must not be read once it has been removed.
        const QString oldId = old->id();
        f.showTable();
        settle();
        QStandardItemModel* tree = f.grids().mappings();
        f.ui.treeViewMappings->setCurrentIndex(tree->index(0, 0));
        // Removed elsewhere; a new mapping may take its place in memory.
        f.project->removeMapping(oldId);
        // Runs deletions posted with deleteLater() now, so that they are over before the next
        // mapping is allocated.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MappingItem* fresh = f.project->addMapping();
        fresh->setName(QStringLiteral("fresh"));
        // The tree has not been refreshed yet, so the row still shows the removed mapping.
        QCOMPARE(f.row(0), (QStringList{"M", "orders", "id", "N", "items", "order_id"}));
        {
            // What the row holds when the new mapping took the old one's address.
            const QSignalBlocker blocker(tree);
            // Puts the pointer to the new mapping into the old row. The blocker keeps the tree
            // from signalling this as a cell edit.
            tree->item(0, 0)->setData(QVariant::fromValue(fresh), Qt::UserRole + 5);
        }
        // The row still carries the old mapping's id, so a pointer to a live mapping is not enough
        // for the row to count as that mapping.
        QVERIFY(!f.panel->mappingAtRow(0));

        // "id" is a real column of items, so an edit that reached the new mapping would show up in
        // its target column.
        editCell(tree, 0, 5, QStringLiteral("id"));
        QCOMPARE(f.project->mappings().size(), 1);
        QVERIFY(fresh->sourceTableId().isEmpty());
        QVERIFY(fresh->targetColumnId().isEmpty());
        f.ui.toolButtonRemoveMapping->click();
        QCOMPARE(f.project->mappings().size(), 1);
        settle();
        QCOMPARE(fresh->name(), QStringLiteral("fresh"));
    }

    void choicesFollowTheRowsNames()
    {
        MappingFixture f;
        f.ordersToItems(f.project->addMapping());
        f.showTable();
        QStandardItemModel* tree = f.grids().mappings();
        QStringList models = f.panel->cellChoices(tree->index(0, 0));
        // Sorted, because the order in which the models are offered is not part of the check.
        models.sort();
        QCOMPARE(models, (QStringList{"M", "N"}));
        // Each list is narrowed by the cells to its left: the target table comes from model "N",
        // the target column from items and the source column from orders. Column lists keep the
        // order of the table.
        QCOMPARE(f.panel->cellChoices(tree->index(0, 4)), QStringList{"items"});
        QCOMPARE(f.panel->cellChoices(tree->index(0, 5)), (QStringList{"id", "order_id"}));
        QCOMPARE(f.panel->cellChoices(tree->index(0, 2)), (QStringList{"id", "name", "amount"}));
        // The blank row names no model yet.
        QCOMPARE(f.panel->cellChoices(tree->index(1, 1)), QStringList{});
    }
};

TESSVAR_TEST(DetailsMappingsTest)
#include "MappingsTest.moc"
