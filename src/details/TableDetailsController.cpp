// The properties panel's frame: the form it works on, the entity resolver and the empty state.
#include "details/TableDetailsController.h"

#include "diagram/items/EntityItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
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

void TableDetailsController::setProject(ProjectItem* project)
{
    m_project = project;
}

void TableDetailsController::setDefaultDialect(const QString& dialect)
{
    m_defaultDialect = dialect;
}

void TableDetailsController::setTable(ModelItem* model, TableItem* table, EntityItem* entity)
{
    m_model = model;
    m_table = table;
    m_view = nullptr;
    m_entity = entity;
}

void TableDetailsController::setView(ModelItem* model, ViewItem* view, EntityItem* entity)
{
    m_model = model;
    m_table = nullptr;
    m_view = view;
    m_entity = entity;
}

ProjectItem* TableDetailsController::project() const
{
    return m_project;
}

ModelItem* TableDetailsController::model() const
{
    return m_model;
}

TableItem* TableDetailsController::table() const
{
    return m_table;
}

ViewItem* TableDetailsController::view() const
{
    return m_view;
}

EntityItem* TableDetailsController::entity() const
{
    return m_entity;
}

void TableDetailsController::clear()
{
    m_model = nullptr;
    m_table = nullptr;
    m_view = nullptr;
    m_entity = nullptr;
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
