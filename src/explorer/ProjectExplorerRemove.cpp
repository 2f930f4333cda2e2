// Removing from the explorer: models, diagrams, tables, views and relationships leave the project, the
// scene and the stored diagrams; and a relationship whose foreign key the panel removed.
#include "explorer/ProjectExplorer.h"

#include "diagram/edges/EdgeItem.h"
#include "explorer/ExplorerFilterProxy.h"
#include "explorer/ProjectTreeModel.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "sync/ProjectSync.h"
#include "ui/ModalSeam.h"
#include "ui_ProjectExplorer.h"

#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTreeView>

// Takes objects out of the project and out of the places that show them: the live scene, the
// stored diagrams and the tree. The selection is first reduced to kinds and ids, then confirmed,
// then removed with whole models ahead of single objects, and the tree is rebuilt once at the end.
// For entities and relationships of the current model the scene is changed first and captured into
// the current diagram; the stored diagrams are stripped after that, and the object leaves the
// model last. Where the current model or diagram goes, the pointers to it are cleared before it is
// removed, and a remaining one takes its place.
void ProjectExplorer::removeExplorerSelection()
{
    if (!project() || !m_ui->treeViewProject || !m_ui->treeViewProject->selectionModel())
        return;
    struct Entry {
        QString kind;
        QString id;
        QString modelId;
    };
    // Strings, not indexes or pointers, are kept: an earlier removal may destroy what a later
    // entry belongs to, so the model is looked up again by its id for each entry.
    QList<Entry> entries;
    QSet<QString> removedModels;
    const QModelIndexList rows = m_ui->treeViewProject->selectionModel()->selectedRows(0);
    for (const QModelIndex& row : rows) {
        // The view runs on the filter proxy, so its selected rows are mapped to the source model
        // before their kind and model are read.
        const QModelIndex index =
            (m_filterProxy && row.model() == m_filterProxy) ? m_filterProxy->mapToSource(row) : row;
        const QString kind = index.data(KindRole).toString();
        const QString id = index.data(IdRole).toString();
        // Folder rows are made without an id and drop out here: selecting "Tables" removes no
        // table.
        if (id.isEmpty())
            continue;
        if (kind == ExplorerKind::Model) {
            removedModels.insert(id);
            entries.append({kind, id, id});
        } else if (kind == ExplorerKind::Diagram || kind == ExplorerKind::Table ||
                   kind == ExplorerKind::View || kind == ExplorerKind::Relationship) {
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
    // No is the default, so pressing Enter in the question removes nothing.
    box.setDefaultButton(QMessageBox::No);
    if (runModal(box) != QMessageBox::Yes)
        return;

    for (const Entry& entry : std::as_const(entries)) {
        if (entry.kind == ExplorerKind::Model)
            removeExplorerModel(entry.id);
    }
    // With a model and one of its tables both selected, the table's modelId is in removedModels
    // and the entry is skipped, as the table went with its model.
    for (const Entry& entry : std::as_const(entries)) {
        if (entry.kind == ExplorerKind::Model || removedModels.contains(entry.modelId) || !project())
            continue;
        ModelItem* model = project()->model(entry.modelId);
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

void ProjectExplorer::removeExplorerModel(const QString& id)
{
    if (!project() || id.isEmpty())
        return;
    // The shown diagram belonging to the removed model counts as current too: the current diagram must
    // never point into a model that is about to be destroyed.
    const bool current = (currentModel() && currentModel()->id() == id) ||
                         (currentDiagram() && currentDiagram()->modelId() == id);
    if (!current) {
        project()->removeModel(id);
        return;
    }
    // The order matters: the current pointers are cleared and the scene emptied while the model
    // still exists, so nothing is left pointing into it once it is removed.
    m_sync->setCurrentEntity(nullptr);
    m_sync->setCurrentModel(nullptr);
    m_sync->setCurrentDiagram(nullptr);
    emptySceneQuietly();
    project()->removeModel(id);
    const QList<ModelItem*> models = project()->models();
    if (models.isEmpty())
        return;
    // The first remaining model takes over: its first diagram is requested for loading, or, where
    // it has none, the model alone becomes current.
    ModelItem* next = models.first();
    const QList<DiagramItem*> diagrams = next->diagrams();
    if (!diagrams.isEmpty())
        emit diagramLoadRequested(diagrams.first());
    else
        m_sync->setCurrentModel(next);
}

void ProjectExplorer::removeExplorerDiagram(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    // The shown diagram is replaced by the first one left in the same model, or by an empty scene;
    // its pointer is cleared before the diagram is removed.
    if (currentDiagram() && currentDiagram()->id() == id) {
        m_sync->setCurrentDiagram(nullptr);
        model->removeDiagram(id);
        m_sync->setCurrentEntity(nullptr);
        const QList<DiagramItem*> diagrams = model->diagrams();
        if (!diagrams.isEmpty())
            emit diagramLoadRequested(diagrams.first());
        else
            emptySceneQuietly();
        return;
    }
    model->removeDiagram(id);
}

void ProjectExplorer::removeExplorerEntity(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    // Collected before anything is removed, while the model still holds the relationships that end
    // at the entity; the stored diagrams are stripped of them together with the entity.
    const QStringList relationshipIds = ProjectSync::relationshipIdsAt(model, id);
    if (model == currentModel()) {
        m_sync->removeLiveEntity(id);
        // The capture must follow the removal from the scene, or the current diagram would be
        // stored with the entity still in it.
        m_sync->captureCurrentDiagram();
    }
    m_sync->stripFromModelDiagrams(model, {id},
                                   QSet<QString>(relationshipIds.cbegin(), relationshipIds.cend()));
    m_sync->removeEntityFrom(model, id);
}

void ProjectExplorer::removeExplorerRelationship(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    if (model == currentModel()) {
        if (EdgeItem* edge = m_sync->findEdgeOnScene(id)) {
            // The guard covers the deletion of the edge and ends with this block, before the
            // diagram is captured.
            const ProjectSync::Quiet guard(*m_sync);
            m_sync->deleteEdgeKeepingColumns(edge);
        }
        m_sync->captureCurrentDiagram();
    }
    m_sync->stripFromModelDiagrams(model, {}, {id});
    m_sync->removeRelationshipFrom(model, id);
}

void ProjectExplorer::onRelationshipConstraintRemoved(const QString& relationshipId)
{
    if (!m_sync || relationshipId.isEmpty())
        return;
    // The model that holds the relationship: the panel also shows tables of models that are not current.
    ModelItem* model =
        (currentModel() && currentModel()->relationship(relationshipId)) ? currentModel() : nullptr;
    if (!model && project()) {
        const QList<ModelItem*> models = project()->models();
        for (ModelItem* candidate : models) {
            if (candidate && candidate->relationship(relationshipId)) {
                model = candidate;
                break;
            }
        }
    }
    // Where no model holds the relationship any more, the current one is used, so that its scene
    // and diagrams still lose the edge.
    if (!model)
        model = currentModel();
    const bool current = model && model == currentModel();
    if (current) {
        if (EdgeItem* edge = m_sync->findEdgeOnScene(relationshipId)) {
            // The foreign key is already gone through the panel, so the edge is told not to remove
            // any itself; this has to be set before the delete.
            edge->setRemoveFksOnDestroy(false);
            delete edge;
        }
    }
    m_sync->removeRelationshipFrom(model, relationshipId);
    // For the current model the other diagrams are stripped here, and the shown one is stored
    // afterwards from the scene that has lost its edge. Another model has nothing on the scene, so
    // its diagrams are stripped directly.
    if (current)
        m_sync->stripItemsFromOtherDiagrams({}, {relationshipId});
    else
        m_sync->stripFromModelDiagrams(model, {}, {relationshipId});
    if (current)
        m_sync->captureCurrentDiagram();
    rebuildProjectTree();
}
