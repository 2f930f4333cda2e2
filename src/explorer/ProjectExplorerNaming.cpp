// Naming from the explorer: in-place renames of tree items, the names the window's editors apply and the
// renames of tables and views from the panel and the canvas.
#include "explorer/ProjectExplorer.h"

#include "diagram/items/EntityItem.h"
#include "explorer/ProjectTreeModel.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "sync/ProjectSync.h"

#include <QScopedValueRollback>
#include <QStandardItem>

// Turns a name typed in the tree, in an editor, in the panel or on the canvas into a rename of the
// object behind it. Projects, models and diagrams pass through applyName; tables and views pass
// through applyModelObjectName, which also carries the name to the scene and the stored diagrams.
// An edit of a tree row arrives in onProjectTreeItemChanged and is sent on by its kind. Both paths
// share m_updatingTree: it is set while a new name is written, so that the tree's own change
// signal does not come back as another rename.
template <typename Item>
void ProjectExplorer::applyName(const QString& kind, Item* item, const QString& blankShown,
                                const QString& name)
{
    if (m_updatingTree || !item)
        return;
    const QString trimmed = name.trimmed();
    // A blank name renames nothing: the row gets the stored name back, or blankShown where that is
    // empty too, so clearing the row of an unnamed model shows "Model".
    if (trimmed.isEmpty()) {
        emit currentNamesChanged();
        const QScopedValueRollback<bool> guard(m_updatingTree, true);
        updateTreeItemText(kind, item->id(), item->name().isEmpty() ? blankShown : item->name());
        return;
    }
    if (trimmed == item->name()) {
        emit currentNamesChanged();
        return;
    }
    // Held to the end of the method, so it also covers the signal: a listener that calls back into
    // applyName returns at once.
    const QScopedValueRollback<bool> guard(m_updatingTree, true);
    item->setName(trimmed);
    updateTreeItemText(kind, item->id(), trimmed);
    emit currentNamesChanged();
}

void ProjectExplorer::applyProjectName(const QString& name)
{
    applyName(ExplorerKind::Project, project(), QString(), name);
}

void ProjectExplorer::applyModelName(const QString& modelId, const QString& name)
{
    // An empty id, or one the project does not hold, falls back to the current model; if there is
    // none either, applyName returns on the null item.
    ModelItem* model = (project() && !modelId.isEmpty()) ? project()->model(modelId) : nullptr;
    applyName(ExplorerKind::Model, model ? model : currentModel(), QStringLiteral("Model"), name);
}

void ProjectExplorer::applyDiagramName(const QString& diagramId, const QString& name)
{
    DiagramItem* diagram = (project() && !diagramId.isEmpty()) ? project()->findDiagram(diagramId) : nullptr;
    applyName(ExplorerKind::Diagram, diagram ? diagram : currentDiagram(), QString(), name);
}

void ProjectExplorer::onProjectTreeItemChanged(QStandardItem* item)
{
    // itemChanged reports any change of an item's data, the bold font of the current row included;
    // without the two flags, such changes would be taken for renames.
    if (m_updatingTree || m_syncingSelection || !item)
        return;
    const QString kind = item->data(KindRole).toString();
    const QString id = item->data(IdRole).toString();
    // This is the item's own text, without the dialect that ProjectTreeModel::data adds for
    // display: a row shown as "Sales (mysql)" yields "Sales".
    const QString text = item->text();
    if (kind == ExplorerKind::Project)
        applyProjectName(text);
    else if (kind == ExplorerKind::Model)
        applyModelName(id, text);
    else if (kind == ExplorerKind::Diagram)
        applyDiagramName(id, text);
    else if (kind == ExplorerKind::Table || kind == ExplorerKind::View)
        applyModelObjectName(kind, id, text);
}

void ProjectExplorer::onObjectRenameRequested(const QString& kind, const QString& id, const QString& name)
{
    if (m_sync)
        applyModelObjectName(kind, id, name, m_sync->findEntityOnScene(id));
}

void ProjectExplorer::applyModelObjectName(const QString& kind, const QString& id, const QString& name,
                                           EntityItem* sourceEntity)
{
    if (m_updatingTree || !m_sync || m_sync->isSuppressed() || id.isEmpty())
        return;
    const bool isTable = kind == ExplorerKind::Table;
    if (!isTable && kind != ExplorerKind::View)
        return;

    // The object and the model that holds it: the current model first, then the others by name.
    const auto findIn = [&](ModelItem* model) -> QObject* {
        if (!model)
            return nullptr;
        // The casts give both branches one return type; the casts back further down rely on the
        // same isTable flag.
        return isTable ? static_cast<QObject*>(model->table(id)) : static_cast<QObject*>(model->view(id));
    };
    ModelItem* owner = nullptr;
    QObject* object = findIn(currentModel());
    if (object)
        owner = currentModel();
    if (!object && project()) {
        const QList<ModelItem*> models = project()->models();
        for (ModelItem* model : models) {
            if ((object = findIn(model))) {
                owner = model;
                break;
            }
        }
    }
    // An entity on the scene may have no object in a model yet: it is registered in the current
    // model and looked up again, and the rename is dropped if that finds nothing.
    if (!object && sourceEntity && currentModel()) {
        m_sync->registerEntityInModel(sourceEntity);
        object = findIn(currentModel());
        owner = currentModel();
    }
    if (!object)
        return;

    auto* table = isTable ? static_cast<TableItem*>(object) : nullptr;
    auto* view = isTable ? nullptr : static_cast<ViewItem*>(object);
    const QString oldName = table ? table->name() : view->name();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        updateTreeItemText(kind, id, oldName);
        return;
    }
    EntityItem* entity = sourceEntity ? sourceEntity : m_sync->findEntityOnScene(id);
    // The stored name is already right, but the title on the canvas may differ from it, so the
    // title and the row are still brought into line.
    if (trimmed == oldName) {
        if (entity && entity->title() != trimmed) {
            const QScopedValueRollback<bool> guard(m_updatingTree, true);
            entity->setTitle(trimmed);
        }
        updateTreeItemText(kind, id, trimmed);
        return;
    }
    const QScopedValueRollback<bool> guard(m_updatingTree, true);
    if (table)
        table->setName(trimmed);
    else
        view->setName(trimmed);
    if (entity && entity->title() != trimmed)
        entity->setTitle(trimmed);
    updateTreeItemText(kind, id, trimmed);
    // The stored diagrams of the model that holds the object, also when it is not the current model.
    m_sync->renameStoredEntityTitle(id, trimmed, owner);
}
