// Indexes tab: the indexes grid and the columns of the current index.
#include "details/TableDetailsController.h"

#include "details/TableDetailsInternal.h"
#include "model/ColumnItem.h"
#include "model/IndexItem.h"
#include "model/TableItem.h"
#include "ui_TablePropertiesPanel.h"

#include <QStandardItemModel>

using namespace tabledetails;

void TableDetailsController::populateIndexes()
{
    resetGrid(m_indexesModel, {QStringLiteral("Name"), QStringLiteral("Type")});
    if (!m_table)
        return;
    appendRows(m_indexesModel, m_table->indexes(), [](const IndexItem* index) -> QList<QStandardItem*> {
        return {
            withRowKey(makeEditableItem(index->name()), index->id()),
            makeEditableItem(index->isUnique() ? QStringLiteral("Unique") : QStringLiteral("Non-unique"))};
    });
}

// Rows follow the order of the index's column list, so the row number doubles as the position in
// that list; onIndexColumnItemChanged and onRemoveIndexColumnClicked rely on it. The row key is
// the index's id, while the column's own id sits under ColumnIdRole.
void TableDetailsController::populateIndexColumns()
{
    resetGrid(m_indexColumnsModel, {QStringLiteral("Column")});
    IndexItem* index = currentIndexItem();
    if (!m_table || !index)
        return;
    const QStringList ids = index->columns();
    for (const QString& id : ids) {
        QStandardItem* item = withRowKey(makeEditableItem(columnNameById(m_table, id)), index->id());
        item->setData(id, ColumnIdRole);
        m_indexColumnsModel->appendRow(item);
    }
}

void TableDetailsController::onIndexItemChanged(QStandardItem* item)
{
    if (m_updating || !m_table || !item)
        return;
    IndexItem* index = m_table->indexById(rowKey(m_indexesModel, item->row()));
    if (!index)
        return;
    // The comparison is exact: any text other than "Unique" makes the index non-unique.
    if (item->column() == 0)
        index->setName(item->text().trimmed());
    else if (item->column() == 1)
        index->setUnique(item->text() == QLatin1String("Unique"));
}

// An edited cell names a column, which replaces the id at the same position of the index's list.
// The index is found through the key stored on the cell, so the edit reaches the index the row was
// built for. An unknown column name is reverted.
void TableDetailsController::onIndexColumnItemChanged(QStandardItem* item)
{
    if (m_updating || !m_table || !item)
        return;
    IndexItem* index = m_table->indexById(item->data(RowKeyRole).toString());
    const ColumnItem* column = m_table->columnByName(item->text().trimmed());
    if (!index || !column) {
        revert();
        return;
    }
    // The list may have become shorter than the grid, so the row is checked before it serves as a
    // position.
    const int row = item->row();
    QStringList ids = index->columns();
    if (row < 0 || row >= ids.size())
        return;
    if (ids.at(row) == column->id())
        return;
    // Refused when another position already holds this column, which keeps the index free of
    // duplicates.
    if (!placeColumnId(ids, row, column->id())) {
        revert();
        return;
    }
    index->setColumns(ids);
}

void TableDetailsController::onAddIndexClicked()
{
    if (!m_table || m_updating || m_refreshing)
        return;
    // The names are collected before the new index exists, so its own initial name cannot count as
    // taken.
    const QStringList names = namesOf(m_table->indexes());
    IndexItem* index = m_table->addIndex();
    const QString base = QStringLiteral("ix_") + m_table->name();
    QString candidate = base;
    // Numbering starts at 2 and ignores case: for a table "orders" that has ix_orders and
    // IX_ORDERS_2, the candidates ix_orders and ix_orders_2 are taken and ix_orders_3 is used.
    for (int n = 2; names.contains(candidate, Qt::CaseInsensitive); ++n)
        candidate = base + QStringLiteral("_") + QString::number(n);
    index->setName(candidate);
    // Nothing is used yet, so this is the table's first column with an id. In a table without
    // columns the index is left as it was created.
    const QString first = firstUnusedColumnId(m_table, QStringList());
    if (!first.isEmpty())
        index->setColumns({first});
    m_selectIndexId = index->id();
    refresh();
}

void TableDetailsController::onRemoveIndexClicked()
{
    IndexItem* index = editableIndex();
    if (!index)
        return;
    m_table->removeIndex(index->id());
    refresh();
}

void TableDetailsController::onAddIndexColumnClicked()
{
    IndexItem* index = editableIndex();
    if (!index || !addUnusedColumn(m_table, index))
        return;
    m_selectIndexId = index->id();
    refresh();
}

void TableDetailsController::onRemoveIndexColumnClicked()
{
    IndexItem* index = editableIndex();
    if (!index)
        return;
    // Without a current cell the row is -1, which the range check below turns away.
    const int row = m_ui->tableViewIndColumns->currentIndex().row();
    QStringList ids = index->columns();
    if (row < 0 || row >= ids.size())
        return;
    ids.removeAt(row);
    index->setColumns(ids);
    m_selectIndexId = index->id();
    refresh();
}

// These texts must match the ones populateIndexes shows and onIndexItemChanged compares; another
// spelling of the first would be read as non-unique.
QStringList TableDetailsController::indexTypeChoices(const QModelIndex& index) const
{
    Q_UNUSED(index);
    return {QStringLiteral("Unique"), QStringLiteral("Non-unique")};
}

// Columns the index already has are offered too; onIndexColumnItemChanged refuses one that sits in
// another row.
QStringList TableDetailsController::indexColumnChoices(const QModelIndex& index) const
{
    Q_UNUSED(index);
    return columnNames(m_table);
}
