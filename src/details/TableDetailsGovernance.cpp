// Governance tab: the personal and sensitive marks and the classification label of every column.
#include "details/TableDetailsController.h"

#include "details/TableDetailsInternal.h"
#include "model/ColumnItem.h"
#include "model/TableItem.h"

#include <QStandardItemModel>

using namespace tabledetails;

void TableDetailsController::populateGovernance()
{
    m_governanceModel->clear();
    m_governanceModel->setColumnCount(4);
    // "Sensible" is the header the tab has always shown.
    m_governanceModel->setHorizontalHeaderLabels({QStringLiteral("Column"), QStringLiteral("Personal"),
                                                  QStringLiteral("Sensible"), QStringLiteral("Classification")});
    if (!m_table)
        return;
    const QList<ColumnItem*> columns = m_table->columns();
    for (const ColumnItem* column : columns) {
        if (!column)
            continue;
        QStandardItem* name = makeReadOnlyItem(column->name());
        name->setData(column->id(), RowKeyRole);
        m_governanceModel->appendRow({name, makeCheckItem(column->isPersonal()), makeCheckItem(column->isSensible()),
                                      makeEditableItem(column->classification())});
    }
}

void TableDetailsController::onGovernanceItemChanged(QStandardItem* item)
{
    if (m_updating || !m_table || !item)
        return;
    const QStandardItem* first = m_governanceModel->item(item->row(), 0);
    ColumnItem* column = first ? m_table->columnById(first->data(RowKeyRole).toString()) : nullptr;
    if (!column)
        return;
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
