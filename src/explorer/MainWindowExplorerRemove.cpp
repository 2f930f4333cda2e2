// Removing from the explorer: models, diagrams, tables, views and relationships leave the project, the
// scene and the stored diagrams; and a relationship whose foreign key the panel removed.
#include "app/MainWindow.h"

#include "details/TableDetailsController.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ExplorerFilterProxy.h"
#include "explorer/ProjectTreeModel.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "ui_MainWindow.h"

#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTreeView>

// Takes the selected tree items out of the project, together with what refers to them on the scene
// and in the stored diagrams. removeExplorerSelection collects ids, asks once, removes models
// before their contents and rebuilds the tree at the end. The helpers first let go of current
// pointers or live scene items, and remove the model object after that, so nothing shown outlives
// its data. onRelationshipConstraintRemoved is a second entry, for a relationship whose foreign
// key is already gone. m_suppressModelSync is raised while the scene is emptied or a
// relationship's edge is deleted.
void MainWindow::emptySceneQuietly()
{
    if (!m_scene)
        return;
    const QScopedValueRollback<bool> guard(m_suppressModelSync, true);
    if (m_details)
        m_details->clear();
    m_scene->releaseSelectionQuietly();
    m_scene->clearScene();
}

void MainWindow::removeExplorerSelection()
{
    if (!m_project || !ui || !ui->treeViewProject || !ui->treeViewProject->selectionModel())
        return;
    // Holds copied ids instead of indexes or pointers, so the entries stay usable while the
    // removals destroy objects.
    struct Entry {
        QString kind;
        QString id;
        QString modelId;
    };
    QList<Entry> entries;
    QSet<QString> removedModels;
    const QModelIndexList rows = ui->treeViewProject->selectionModel()->selectedRows(0);
    for (const QModelIndex& row : rows) {
        // Selected rows may belong to the filter proxy; they are mapped to the source model before
        // the owning model is looked up.
        const QModelIndex index =
            (m_filterProxy && row.model() == m_filterProxy) ? m_filterProxy->mapToSource(row) : row;
        const QString kind = index.data(KindRole).toString();
        const QString id = index.data(IdRole).toString();
        if (id.isEmpty())
            continue;
        if (kind == ExplorerKind::Model) {
            removedModels.insert(id);
            entries.append({kind, id, id});
        } else if (kind == ExplorerKind::Diagram || kind == ExplorerKind::Table || kind == ExplorerKind::View
                   || kind == ExplorerKind::Relationship) {
            // The owner is taken from the place in the tree, because the item may belong to a
            // model that isn't current.
            const ModelItem* model = modelForTreeIndex(index);
            entries.append({kind, id, model ? model->id() : QString()});
        }
    }
    if (entries.isEmpty())
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Remove"),
                    QStringLiteral("Remove the selected items from the model?\n"
                                   "Tables and views are also removed from every diagram."),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    if (runModal(box) != QMessageBox::Yes)
        return;

    // Models go first and take their contents with them. If a model and one of its tables are both
    // selected, the second loop skips the table through removedModels.
    for (const Entry& entry : std::as_const(entries)) {
        if (entry.kind == ExplorerKind::Model)
            removeExplorerModel(entry.id);
    }
    for (const Entry& entry : std::as_const(entries)) {
        if (entry.kind == ExplorerKind::Model || removedModels.contains(entry.modelId) || !m_project)
            continue;
        // Looked up again for each entry, so that no pointer is kept from one removal to the next.
        ModelItem* model = m_project->model(entry.modelId);
        if (!model)
            continue;
        if (entry.kind == ExplorerKind::Diagram)
            removeExplorerDiagram(model, entry.id);
        else if (entry.kind == ExplorerKind::Relationship)
            removeExplorerRelationship(model, entry.id);
        else
            removeExplorerEntity(model, entry.id);
    }
    rebuildProjectTree();
}

// Removes a model and, if it was the current one, moves on to the first model that is left. If
// none is left, the current pointers stay null and the scene stays empty.
void MainWindow::removeExplorerModel(const QString& id)
{
    if (!m_project || id.isEmpty())
        return;
    // The shown diagram belonging to the removed model counts as current too: the current diagram must
    // never point into a model that is about to be destroyed.
    const bool current = (m_currentModel && m_currentModel->id() == id)
        || (m_currentDiagram && m_currentDiagram->modelId() == id);
    if (!current) {
        m_project->removeModel(id);
        return;
    }
    // The pointers are cleared and the scene is emptied before removeModel, so nothing still
    // points into the model when it goes.
    m_currentEntity = nullptr;
    m_currentModel = nullptr;
    m_currentDiagram = nullptr;
    emptySceneQuietly();
    m_project->removeModel(id);
    const QList<ModelItem*> models = m_project->models();
    if (models.isEmpty())
        return;
    // The first diagram of the next model is loaded; without one the model just becomes current,
    // over an empty scene.
    ModelItem* next = models.first();
    const QList<DiagramItem*> diagrams = next->diagrams();
    if (!diagrams.isEmpty())
        loadDiagramItem(diagrams.first());
    else
        m_currentModel = next;
}

void MainWindow::removeExplorerDiagram(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    if (m_currentDiagram && m_currentDiagram->id() == id) {
        // Cleared before the diagram is removed, so the pointer never refers to a removed object.
        m_currentDiagram = nullptr;
        model->removeDiagram(id);
        m_currentEntity = nullptr;
        // Read after the removal: with diagrams A, B and C and B shown, removing B loads A.
        const QList<DiagramItem*> diagrams = model->diagrams();
        if (!diagrams.isEmpty())
            loadDiagramItem(diagrams.first());
        else
            emptySceneQuietly();
        return;
    }
    model->removeDiagram(id);
}

void MainWindow::removeExplorerEntity(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    // The ids are collected before anything is removed, since the removals below change the
    // model's relationships.
    QStringList relationshipIds;
    const QList<RelationshipItem*> relationships = model->relationships();
    for (const RelationshipItem* rel : relationships) {
        if (rel && (rel->fromTableId() == id || rel->toTableId() == id))
            relationshipIds.append(rel->id());
    }
    // The entity leaves the live scene first; the capture then stores the shown diagram without
    // it.
    if (model == m_currentModel) {
        removeLiveEntity(id);
        captureCurrentDiagram();
    }
    // Stored diagrams are cleaned first, then the relationships go, and the table or view itself
    // comes last, when no relationship refers to it any more.
    stripFromModelDiagrams(model, {id}, QSet<QString>(relationshipIds.cbegin(), relationshipIds.cend()));
    for (const QString& relId : std::as_const(relationshipIds))
        removeRelationshipFrom(model, relId);
    // The method isn't told which kind the id is, so both removals are called.
    model->removeTable(id);
    model->removeView(id);
}

void MainWindow::removeExplorerRelationship(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    if (model == m_currentModel) {
        if (EdgeItem* edge = findEdgeOnScene(id)) {
            // Ends with this block, so the capture below runs with the earlier value restored.
            const QScopedValueRollback<bool> guard(m_suppressModelSync, true);
            deleteEdgeKeepingColumns(edge);
        }
        captureCurrentDiagram();
    }
    stripFromModelDiagrams(model, {}, {id});
    removeRelationshipFrom(model, id);
}

// Cleans up after a foreign key was removed: the edge on the scene, the relationship and its
// traces in the stored diagrams.
void MainWindow::onRelationshipConstraintRemoved(const QString& relationshipId)
{
    if (relationshipId.isEmpty())
        return;
    // The model that holds the relationship: the panel also shows tables of models that are not current.
    ModelItem* model = (m_currentModel && m_currentModel->relationship(relationshipId)) ? m_currentModel : nullptr;
    if (!model && m_project) {
        const QList<ModelItem*> models = m_project->models();
        for (ModelItem* candidate : models) {
            if (candidate && candidate->relationship(relationshipId)) {
                model = candidate;
                break;
            }
        }
    }
    // If no model holds the relationship any more, the current one is used, so that a leftover
    // edge and stored copies are still cleared.
    if (!model)
        model = m_currentModel;
    const bool current = model && model == m_currentModel;
    if (current) {
        if (EdgeItem* edge = findEdgeOnScene(relationshipId)) {
            // Has to be set before the delete, as the destructor can't be told afterwards.
            // Deleting the item also takes it off the scene.
            edge->setRemoveFksOnDestroy(false);
            delete edge;
        }
    }
    removeRelationshipFrom(model, relationshipId);
    // For the current model the other diagrams are stripped here, and the shown one is stored anew
    // from the scene by the capture below. Another model has nothing on the scene, so its stored
    // diagrams are stripped directly.
    if (current)
        stripItemsFromOtherDiagrams({}, {relationshipId});
    else
        stripFromModelDiagrams(model, {}, {relationshipId});
    if (current)
        captureCurrentDiagram();
    rebuildProjectTree();
}
