// The properties panel's frame: the form it works on, the entity resolver and the empty state.
#include "details/TableDetailsController.h"

#include "ui_MainWindow.h"

#include <utility>

TableDetailsController::TableDetailsController(Ui::MainWindow* ui, QObject* parent)
    : QObject(parent)
    , m_ui(ui)
{
    clear();
}

void TableDetailsController::setEntityResolver(EntityResolver resolver)
{
    m_entityResolver = std::move(resolver);
}

void TableDetailsController::clear()
{
    if (!m_ui)
        return;
    m_ui->lineEditSchema->clear();
    m_ui->lineEditTable->clear();
    m_ui->plainTextEditTableComments->clear();
    m_ui->plainTextEdit->clear();
    QWidget* const widgets[] = {
        m_ui->lineEditSchema, m_ui->lineEditTable, m_ui->plainTextEditTableComments,
        m_ui->tableViewPhysical, m_ui->tableViewColumns, m_ui->plainTextEdit,
        m_ui->tableViewConstraints, m_ui->tableViewConsColumns, m_ui->tableViewIndexes,
        m_ui->tableViewIndColumns, m_ui->tableView, m_ui->treeView,
        m_ui->toolButtonAddTableColumn, m_ui->toolButtonRemoveTableColumn, m_ui->toolButtonAddConstraint,
        m_ui->toolButtonRemoveConstraint, m_ui->toolButtonAddConstraintColumn,
        m_ui->toolButtonRemoveConstraintColumn, m_ui->toolButtonAddIndex, m_ui->toolButtonRemoveIndex,
        m_ui->toolButtonAddIndexColumn, m_ui->toolButtonRemoveIndexColumn, m_ui->toolButtonAddMapping,
        m_ui->toolButtonRemoveMapping,
    };
    for (QWidget* w : widgets)
        w->setEnabled(false);
}
