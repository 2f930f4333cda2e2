// Governance tab: the personal and sensitive marks and the classification label of every column.
#include "details/TableDetailsController.h"

#include "details/TableDetailsInternal.h"
#include "model/ColumnItem.h"
#include "model/TableItem.h"

#include <QStandardItemModel>

using namespace tabledetails;

void TableDetailsController::populateGovernance()
{
    // "Sensible" is the header the tab has always shown.
    resetGrid(m_governanceModel, {QStringLiteral("Column"), QStringLiteral("Personal"),
                                  QStringLiteral("Sensible"), QStringLiteral("Classification")});
    if (!m_table)
        return;
    // Only the name cell carries the column id. The cells after it must stay in the order that
    // onGovernanceItemChanged switches on.
    appendRows(m_governanceModel, m_table->columns(), [](const ColumnItem* column) -> QList<QStandardItem*> {
        return {withRowKey(makeReadOnlyItem(column->name()), column->id()),
                makeCheckItem(column->isPersonal()), makeCheckItem(column->isSensible()),
                makeEditableItem(column->classification())};
    });
}

void TableDetailsController::onGovernanceItemChanged(QStandardItem* item)
{
    if (m_updating || !m_table || !item)
        return;
    // The id comes from column 0 of the edited row, so the handler works from any cell. An id the
    // table no longer knows changes nothing.
    ColumnItem* column = m_table->columnById(rowKey(m_governanceModel, item->row()));
    if (!column)
        return;
    // The numbers are the grid positions from populateGovernance. Column 0, the read-only name,
    // falls to the default branch.
    switch (item->column()) {
    case 1:
        column->setPersonal(item->checkState() == Qt::Checked);
        break;
    case 2:
        column->setSensible(item->checkState() == Qt::Checked);
        break;
    case 3:
        column->setClassification(item->text());
        break;
    default:
        break;
    }
}
