// The sync's state and its diagram change handlers: new entities and edges are registered in the model,
// and entity row edits reach the model, the other diagrams and the properties panel.
#include "sync/ProjectSync.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/ColumnItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "sync/TableAttributeRows.h"

ProjectSync::ProjectSync(ERScene* scene, QObject* parent) : QObject(parent), m_scene(scene)
{
    if (scene) {
        connect(scene, &ERScene::entityAdded, this, &ProjectSync::onEntityAdded);
        connect(scene, &ERScene::edgeAdded, this, &ProjectSync::onEdgeAdded);
    }
}

ERScene* ProjectSync::scene() const
{
    // Null once the scene has been destroyed, as the QPointer clears itself.
    return m_scene;
}

void ProjectSync::onEntityAdded(EntityItem* entity)
{
    // Comes before the suppression check, so an entity added during a load is still heard when the
    // user edits it later.
    if (entity)
        watchEntityTitle(entity);
    if (m_suppressModelSync)
        return;
    registerEntityInModel(entity);
    emit projectTreeChanged();
}

void ProjectSync::watchEntityTitle(EntityItem* entity)
{
    if (!entity)
        return;
    // Each entity is heard once, however often it is announced.
    if (!m_watchedEntities.contains(entity)) {
        m_watchedEntities.insert(entity);
        const EntityItem* key = entity;
        // By the time destroyed() is emitted the EntityItem part is already gone, so the pointer
        // serves only as a key. Removing it lets a new entity at the same address be watched.
        connect(entity, &QObject::destroyed, this, [this, key] { m_watchedEntities.remove(key); });
        connect(entity, &EntityItem::titleChanged, this,
                [this, entity](const QString& title) { onEntityTitleChanged(entity, title); });
        connect(entity, &EntityItem::attributeEdited, this,
                [this, entity](int index, const QString& oldName, const QString& name, const QString& type) {
                    onEntityAttributeEdited(entity, index, oldName, name, type);
                });
        connect(entity, &EntityItem::structureChanged, this,
                [this, entity] { onEntityStructureChanged(entity); });
        connect(entity, &EntityItem::refreshFromModelRequested, this,
                [this, entity] { refreshEntityFromModel(entity); });
    }
    // What its rows show now is what a later row deletion on it may take out of the model.
    rememberEntityColumns(entity);
}

void ProjectSync::onEdgeAdded(EdgeItem* edge)
{
    if (m_suppressModelSync)
        return;
    registerEdgeInModel(edge);
    emit projectTreeChanged();
}

void ProjectSync::onEntityTitleChanged(EntityItem* entity, const QString& title)
{
    if (m_suppressModelSync)
        return;
    // Nothing is renamed here; the receivers of the signal carry the title on.
    emit entityTitleEdited(entity, title);
}

void ProjectSync::onEntityAttributeEdited(EntityItem* entity, int index, const QString& oldName,
                                          const QString& name, const QString& type)
{
    if (m_suppressModelSync)
        return;
    // A view has no table columns to update, so its edit only refreshes the panel, and only when
    // the panel shows it.
    if (entity->kind() == EntityKind::EntityView) {
        if (entity == m_currentEntity)
            emit detailsRefreshRequested();
        return;
    }
    if (!m_currentModel && !m_project)
        return;
    const QString id = stableEntityId(entity);
    if (id.isEmpty())
        return;
    ModelItem* model = nullptr;
    TableItem* table = findTableForDetails(id, &model);
    // Without a project, the current model is asked directly.
    if (!table && !m_project && m_currentModel)
        table = m_currentModel->table(id);
    // No table has this id yet: the entity is registered and the handler stops, without applying
    // the edit to a column itself.
    if (!table) {
        if (m_currentModel)
            registerEntityInModel(entity);
        emit detailsRefreshRequested();
        return;
    }
    // The old name goes first so that a rename keeps its column: changing "id" to "code" finds
    // "id" and renames it instead of adding a second column. The new name is tried when the old
    // one is empty or unknown.
    ColumnItem* column = oldName.isEmpty() ? nullptr : table->columnByName(oldName);
    if (!column && !name.isEmpty())
        column = table->columnByName(name);
    if (!column) {
        column = table->addColumn();
        // Applies to a column just added; an existing one keeps its nullable setting.
        if (entity->isAttributePrimaryKey(index))
            column->setNullable(false);
    }
    // A row with its name cleared leaves the column's name as it was, while the type is still
    // applied.
    if (!name.isEmpty())
        column->setName(name);
    setColumnTypeFromText(column, type);
    syncTableColumnsFromEntity(entity);
    if (entity == m_currentEntity)
        emit detailsRefreshRequested();
}

void ProjectSync::onEntityStructureChanged(EntityItem* entity)
{
    // While rows are being rewritten from the model, their change signals must not be taken for
    // user edits and sent back to it.
    if (m_suppressModelSync || m_propagatingColumns)
        return;
    if (entity->kind() != EntityKind::EntityView)
        syncTableColumnsFromEntity(entity);
    if (entity == m_currentEntity)
        emit detailsRefreshRequested();
}

void ProjectSync::refreshEntityFromModel(EntityItem* entity)
{
    if (!entity || entity->kind() == EntityKind::EntityView || m_suppressModelSync || m_propagatingColumns)
        return;
    ModelItem* model = nullptr;
    TableItem* table = findTableForDetails(stableEntityId(entity), &model);
    if (!table)
        return;
    entity->setHiddenColumns(QStringList());
    // Set around the rewrite so that onEntityStructureChanged() ignores the signals it causes. The
    // flag must be cleared again before the synchronisation below, or later row edits would be
    // ignored as well.
    m_propagatingColumns = true;
    applyModelColumns(entity, table, true);
    m_propagatingColumns = false;
    // No column reaches the other diagrams through the refresh: the panel binding below synchronises the
    // entity once more, so the check stays off until it is done.
    m_checkColumnsOnOtherDiagrams = false;
    syncTableColumnsFromEntity(entity);
    captureCurrentDiagram();
    // Set before the signal, so that a receiver asking currentEntity() gets the refreshed entity.
    m_currentEntity = entity;
    emit detailsRefreshRequested();
    // Turned back on only after the emit has returned, which covers the work of directly connected
    // receivers.
    m_checkColumnsOnOtherDiagrams = true;
    emit treeSelectionRefreshRequested();
}
