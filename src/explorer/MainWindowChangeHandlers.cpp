// Diagram change handlers: new entities and edges are registered in the model, and entity title and row
// edits reach the model, the other diagrams, the explorer and the properties panel.
#include "app/MainWindow.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "explorer/TableAttributeRows.h"
#include "explorer/ProjectTreeModel.h"
#include "model/ColumnItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"

// The entity is watched even while m_suppressModelSync is set, so later edits on it are still
// reported; only the registration in the model and the tree rebuild are skipped then.
void MainWindow::onEntityAdded(EntityItem* entity)
{
    if (entity)
        watchEntityTitle(entity);
    if (m_suppressModelSync)
        return;
    registerEntityInModel(entity);
    rebuildProjectTree();
}

void MainWindow::watchEntityTitle(EntityItem* entity)
{
    if (!entity)
        return;
    // Qt::UniqueConnection keeps a second call for the same entity from running this slot twice
    // per change.
    connect(entity, &EntityItem::titleChanged, this, &MainWindow::onEntityTitleChanged, Qt::UniqueConnection);
    connect(entity, &EntityItem::attributeEdited, this, &MainWindow::onEntityAttributeEdited, Qt::UniqueConnection);
    connect(entity, &EntityItem::structureChanged, this, &MainWindow::onEntityStructureChanged,
            Qt::UniqueConnection);
    connect(entity, &EntityItem::refreshFromModelRequested, this, &MainWindow::onRefreshFromModelRequested);
    // What its rows show now is what a later row deletion on it may take out of the model.
    rememberEntityColumns(entity);
}

void MainWindow::onEdgeAdded(EdgeItem* edge)
{
    if (m_suppressModelSync)
        return;
    registerEdgeInModel(edge);
    rebuildProjectTree();
}

void MainWindow::onEntityTitleChanged(const QString& title)
{
    // A title change that arrives while the tree is being updated is not sent back to the model
    // and the tree.
    if (m_suppressModelSync || m_updatingTree)
        return;
    // The entity comes from sender(), so this slot does nothing when it is called directly rather
    // than through a signal.
    auto* entity = qobject_cast<EntityItem*>(sender());
    if (!entity)
        return;
    const QString id = stableEntityId(entity);
    if (id.isEmpty())
        return;
    const QString kind = entity->kind() == EntityKind::EntityView ? ExplorerKind::View : ExplorerKind::Table;
    // An empty title in the signal falls back to the title the entity itself reports.
    applyModelObjectName(kind, id, title.isEmpty() ? entity->title() : title, entity);
    refreshTableDetails();
}

void MainWindow::onEntityAttributeEdited(int index, const QString& oldName, const QString& name, const QString& type)
{
    if (m_suppressModelSync)
        return;
    auto* entity = qobject_cast<EntityItem*>(sender());
    if (!entity)
        return;
    // A view has no table columns to update here, so at most the panel is refreshed.
    if (entity->kind() == EntityKind::EntityView) {
        if (entity == m_currentEntity)
            refreshTableDetails();
        return;
    }
    if (!m_currentModel && !m_project)
        return;
    const QString id = stableEntityId(entity);
    if (id.isEmpty())
        return;
    ModelItem* model = nullptr;
    TableItem* table = findTableForDetails(id, &model);
    // Without a project the table can still be found in the current model.
    if (!table && !m_project && m_currentModel)
        table = m_currentModel->table(id);
    // With no table behind the entity there is no single column to edit, so the entity is
    // registered instead and the edit ends here.
    if (!table) {
        if (m_currentModel)
            registerEntityInModel(entity);
        refreshTableDetails();
        return;
    }
    // The old name is tried first so that a rename keeps the same column: for "id" changed to
    // "user_id", the column "id" is found and renamed below. Only if that fails is the new name
    // looked up, which reuses an existing column instead of adding a second one.
    ColumnItem* column = oldName.isEmpty() ? nullptr : table->columnByName(oldName);
    if (!column && !name.isEmpty())
        column = table->columnByName(name);
    if (!column) {
        column = table->addColumn();
        // Only a column created here takes its nullability from the key flag; an existing column
        // keeps its own.
        if (entity->isAttributePrimaryKey(index))
            column->setNullable(false);
    }
    // An empty name leaves the column's name as it is, while the type below is still applied.
    if (!name.isEmpty())
        column->setName(name);
    setColumnTypeFromText(column, type);
    syncTableColumnsFromEntity(entity);
    if (entity == m_currentEntity)
        refreshTableDetails();
}

void MainWindow::onEntityStructureChanged()
{
    // Row changes made while columns are being propagated are ignored, otherwise each would start
    // another synchronisation.
    if (m_suppressModelSync || m_propagatingColumns)
        return;
    auto* entity = qobject_cast<EntityItem*>(sender());
    if (!entity)
        return;
    if (entity->kind() != EntityKind::EntityView)
        syncTableColumnsFromEntity(entity);
    if (entity == m_currentEntity)
        refreshTableDetails();
}

void MainWindow::onRefreshFromModelRequested()
{
    refreshEntityFromModel(qobject_cast<EntityItem*>(sender()));
}

// Rebuilds the entity's rows from its table, with no column left hidden. Views, and entities
// without a table, are left unchanged.
void MainWindow::refreshEntityFromModel(EntityItem* entity)
{
    if (!entity || entity->kind() == EntityKind::EntityView || m_suppressModelSync || m_propagatingColumns)
        return;
    ModelItem* model = nullptr;
    TableItem* table = findTableForDetails(stableEntityId(entity), &model);
    if (!table)
        return;
    entity->setHiddenColumns(QStringList());
    // While this is set, onEntityStructureChanged ignores the row changes that applyModelColumns
    // makes.
    m_propagatingColumns = true;
    applyModelColumns(entity, table, true);
    m_propagatingColumns = false;
    // No column reaches the other diagrams through the refresh: the panel binding below synchronises the
    // entity once more, so the check stays off until it is done.
    m_checkColumnsOnOtherDiagrams = false;
    syncTableColumnsFromEntity(entity);
    captureCurrentDiagram();
    // Set before the panel refresh, so that the details shown belong to the refreshed entity.
    m_currentEntity = entity;
    refreshTableDetails();
    m_checkColumnsOnOtherDiagrams = true;
    syncTreeSelectionFromScene();
}
