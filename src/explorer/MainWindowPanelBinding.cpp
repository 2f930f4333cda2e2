// Properties-panel binding: which table or view the panel shows, and the panel's mapping notifications.
#include "app/MainWindow.h"

#include "details/TableDetailsController.h"
#include "diagram/items/EntityItem.h"
#include "explorer/ProjectTreeModel.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QTreeView>

namespace {

// The object of that id: the current model first, then every model in name order.
template <typename Item, typename Lookup>
Item* findInProject(ProjectItem* project, ModelItem* current, const QString& id, ModelItem** model, Lookup lookup)
{
    if (model)
        *model = nullptr;
    if (id.isEmpty() || !project)
        return nullptr;
    if (current) {
        if (Item* found = lookup(current, id)) {
            if (model)
                *model = current;
            return found;
        }
    }
    const QList<ModelItem*> models = project->models();
    for (ModelItem* candidate : models) {
        if (!candidate)
            continue;
        if (Item* found = lookup(candidate, id)) {
            if (model)
                *model = candidate;
            return found;
        }
    }
    return nullptr;
}

} // namespace

TableItem* MainWindow::findTableForDetails(const QString& id, ModelItem** model) const
{
    return findInProject<TableItem>(m_project, m_currentModel, id, model,
                                    [](ModelItem* m, const QString& i) { return m->table(i); });
}

ViewItem* MainWindow::findViewForDetails(const QString& id, ModelItem** model) const
{
    return findInProject<ViewItem>(m_project, m_currentModel, id, model,
                                   [](ModelItem* m, const QString& i) { return m->view(i); });
}

void MainWindow::refreshTableDetails()
{
    if (m_suppressModelSync || !m_details || m_details->isUpdating())
        return;
    m_details->setProject(m_project);
    m_details->setDefaultDialect(m_dialectCombo ? m_dialectCombo->currentText() : QString());

    if (EntityItem* entity = m_currentEntity) {
        const QString id = stableEntityId(entity);
        ModelItem* model = nullptr;
        if (entity->kind() == EntityKind::EntityView) {
            ViewItem* view = findViewForDetails(id, &model);
            if (!view && m_currentModel) {
                registerEntityInModel(entity);
                view = m_currentModel->view(id);
                model = m_currentModel;
            }
            m_details->setView(model, view, entity);
            return;
        }
        syncTableColumnsFromEntity(entity);
        TableItem* table = findTableForDetails(id, &model);
        if (!table && m_currentModel) {
            registerEntityInModel(entity);
            table = m_currentModel->table(id);
            model = m_currentModel;
        }
        m_details->setTable(model, table, entity);
        return;
    }

    QTreeView* tree = ui ? ui->treeViewProject : nullptr;
    if (!tree || !tree->selectionModel()) {
        m_details->clear();
        return;
    }
    const QModelIndex current = tree->currentIndex();
    const QString kind = current.data(KindRole).toString();
    const QString id = current.data(IdRole).toString();
    ModelItem* model = nullptr;
    if (current.isValid() && kind == ExplorerKind::Table) {
        if (EntityItem* entity = findEntityOnScene(id))
            syncTableColumnsFromEntity(entity);
        TableItem* table = findTableForDetails(id, &model);
        m_details->setTable(model, table, findEntityOnScene(id));
    } else if (current.isValid() && kind == ExplorerKind::View) {
        ViewItem* view = findViewForDetails(id, &model);
        m_details->setView(model, view, findEntityOnScene(id));
    } else {
        m_details->clear();
    }
}

void MainWindow::onMappingsChanged()
{
    if (m_details && !m_details->isUpdating())
        rebuildProjectTree();
}
