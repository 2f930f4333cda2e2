// Selection mirroring between the explorer tree and the canvas, and navigation in the tree.
#include "app/MainWindow.h"

#include "details/TableDetailsController.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ExplorerFilterProxy.h"
#include "explorer/ProjectTreeModel.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "sync/ProjectSync.h"
#include "ui_MainWindow.h"

#include <QHash>
#include <QItemSelection>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItem>
#include <QTreeView>

namespace {

// The line break keeps the two parts apart: kind "ab" with id "c" and kind "a" with id "bc" give
// different keys. syncTreeSelectionFromScene and collectTreeItems must both build keys here, or
// their lookups stop matching.
QString treeKey(const QString& kind, const QString& id)
{
    return kind + QLatin1Char('\n') + id;
}

// One walk of the tree for many lookups: the first item (pre-order) of each wanted kind and id.
void collectTreeItems(QStandardItem* parent, const QSet<QString>& wanted, QHash<QString, QStandardItem*>& found)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row, 0);
        if (!child)
            continue;
        const QString key = treeKey(child->data(KindRole).toString(), child->data(IdRole).toString());
        // If two rows carry the same key, the first one met stays, because a later insert would
        // replace it.
        if (wanted.contains(key) && !found.contains(key))
            found.insert(key, child);
        // Stops the walk once all wanted keys are found. Callers up the recursion reach the same
        // test at their next child and return too.
        if (found.size() == wanted.size())
            return;
        collectTreeItems(child, wanted, found);
    }
}

} // namespace

// Carries a tree selection over to the canvas. A chosen diagram is loaded and ends the work. A
// chosen model may switch the diagram first and then falls through to the pass that selects the
// matching canvas items.
void MainWindow::onProjectTreeSelectionChanged()
{
    // m_syncingSelection is set while the canvas is driving the tree or the tree is being rebuilt.
    // Reacting then would send the selection back to where it came from.
    if (m_syncingSelection || m_sync->isSuppressed() || !project() || !m_scene || m_scene->isClearing())
        return;
    QSet<QString> tableIds;
    QSet<QString> viewIds;
    QSet<QString> relationshipIds;
    QString diagramId;
    QString modelId;
    bool diagramChosen = false;
    bool modelChosen = false;
    if (QItemSelectionModel* selection = ui->treeViewProject->selectionModel()) {
        const QModelIndexList rows = selection->selectedRows(0);
        for (const QModelIndex& index : rows) {
            const QString kind = index.data(KindRole).toString();
            const QString id = index.data(IdRole).toString();
            if (kind == ExplorerKind::Table)
                tableIds.insert(id);
            else if (kind == ExplorerKind::View)
                viewIds.insert(id);
            else if (kind == ExplorerKind::Relationship)
                relationshipIds.insert(id);
            else if (kind == ExplorerKind::Diagram) {
                // With several diagram rows selected, the last one in the list wins; the same
                // holds for models below.
                diagramId = id;
                diagramChosen = true;
            } else if (kind == ExplorerKind::Model) {
                modelId = id;
                modelChosen = true;
            }
        }
    }

    // A diagram row takes precedence over all other selected rows, so tables selected along with
    // it are not mirrored. Choosing the diagram already shown does not load it again.
    if (diagramChosen) {
        DiagramItem* diagram = project()->findDiagram(diagramId);
        if (diagram && diagram != currentDiagram())
            loadDiagramItem(diagram);
        return;
    }

    if (modelChosen) {
        if (ModelItem* model = project()->model(modelId)) {
            // With no current diagram this is false, so choosing a model then opens its first
            // diagram, if it has one.
            const bool diagramIsItsOwn = currentDiagram() && currentDiagram()->modelId() == model->id();
            if (!diagramIsItsOwn) {
                const QList<DiagramItem*> diagrams = model->diagrams();
                if (!diagrams.isEmpty()) {
                    m_sync->setCurrentModel(model);
                    loadDiagramItem(diagrams.first());
                } else {
                    // The current model is always the shown diagram's: store the scene into its own
                    // diagram and empty the canvas, as removing a model's last diagram does, so that
                    // canvas edits and saves never reach this model under another model's diagram.
                    m_sync->captureCurrentDiagram();
                    m_sync->setCurrentDiagram(nullptr);
                    m_sync->setCurrentEntity(nullptr);
                    {
                        // The inner block ends the guard's life before the model is switched and
                        // the markers are refreshed. The capture above has to come first, while
                        // the scene still holds its items.
                        const ProjectSync::Quiet guard(*m_sync);
                        if (m_details)
                            m_details->clear();
                        m_scene->releaseSelectionQuietly();
                        m_scene->clearScene();
                    }
                    m_sync->setCurrentModel(model);
                    updateTreeCurrentMarkers();
                    refreshNameEditors();
                }
            } else {
                m_sync->setCurrentModel(model);
            }
        }
    }

    // Selecting items one by one would make the scene signal for each change. Its signals are
    // blocked for the loop, and the current entity and the panel are brought up to date once
    // afterwards.
    m_syncingSelection = true;
    const bool wasBlocked = m_scene->blockSignals(true);
    const QList<QGraphicsItem*> items = m_scene->items();
    for (QGraphicsItem* item : items) {
        // Only top-level items are matched; child items keep the selection state they have.
        if (!item || item->parentItem())
            continue;
        const int type = item->type();
        // Starting from the present state leaves item types not handled below untouched.
        bool wanted = item->isSelected();
        if (type == EntityItem::Type) {
            const auto* entity = static_cast<EntityItem*>(item);
            // Tables and views are looked up in separate sets, so a view is never selected because
            // a table has the same id.
            wanted = entity->kind() == EntityKind::EntityView ? viewIds.contains(entity->id())
                                                              : tableIds.contains(entity->id());
        } else if (type == EdgeItem::Type) {
            const auto* edge = static_cast<EdgeItem*>(item);
            // An edge with an end missing or off the scene keeps its present state.
            if (edge->fromEntity() && edge->toEntity() && edge->fromEntity()->scene() && edge->toEntity()->scene())
                wanted = relationshipIds.contains(edge->id());
        } else if (type == TextItem::Type || type == GroupItem::Type) {
            // Texts and groups are matched to no tree row, so a tree selection deselects them.
            wanted = false;
        }
        if (item->isSelected() != wanted)
            item->setSelected(wanted);
    }
    m_syncingSelection = false;
    m_sync->setCurrentEntity(m_sync->selectedEntityItem());
    refreshTableDetails();
    // Puts back the earlier blocking state instead of switching signals on, so a caller that had
    // blocked the scene keeps it blocked.
    m_scene->blockSignals(wasBlocked);
}

// Carries the canvas selection over to the tree, the reverse of onProjectTreeSelectionChanged.
void MainWindow::syncTreeSelectionFromScene()
{
    if (m_syncingSelection || m_sync->isSuppressed() || !m_treeModel || !ui || !ui->treeViewProject ||
        !m_scene || m_scene->isClearing())
        return;
    // The select call below makes the tree's selection model signal, and
    // onProjectTreeSelectionChanged returns at once while this flag is set. The rollback restores
    // the old value when the method ends.
    const QScopedValueRollback<bool> guard(m_syncingSelection, true);
    QStringList keys;
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    for (QGraphicsItem* item : selected) {
        if (item->type() == EntityItem::Type) {
            const auto* entity = static_cast<EntityItem*>(item);
            keys.append(treeKey(entity->kind() == EntityKind::EntityView ? ExplorerKind::View : ExplorerKind::Table,
                                entity->id()));
        } else if (item->type() == EdgeItem::Type) {
            keys.append(treeKey(ExplorerKind::Relationship, static_cast<EdgeItem*>(item)->id()));
        }
    }
    // One walk of the tree for the whole selection, not one per selected item.
    QHash<QString, QStandardItem*> found;
    // The set drops repeated keys, which matters because collectTreeItems stops when the number
    // found equals the number wanted.
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    if (!wanted.isEmpty())
        collectTreeItems(m_treeModel->invisibleRootItem(), wanted, found);
    QItemSelection selection;
    for (const QString& key : std::as_const(keys)) {
        QStandardItem* item = found.value(key);
        if (!item)
            continue;
        // A row hidden by the filter maps to an invalid index and is left out. Its canvas item
        // stays selected.
        const QModelIndex index = m_filterProxy ? m_filterProxy->mapFromSource(item->index()) : item->index();
        if (index.isValid())
            selection.select(index, index);
    }
    QTreeView* tree = ui->treeViewProject;
    // An empty selection still goes through and clears the tree, so deselecting everything on the
    // canvas does the same here. The tree's current index does not move.
    if (QItemSelectionModel* model = tree->selectionModel())
        model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.indexes().isEmpty())
        tree->scrollTo(selection.indexes().first(), QAbstractItemView::EnsureVisible);
}

void MainWindow::onSceneSelectionChanged()
{
    // While the scene is being cleared or sync is suppressed, the current entity is dropped
    // instead of being read from the selection, and tree and panel are left alone.
    if (!m_sync->isSuppressed() && (!m_scene || !m_scene->isClearing())) {
        m_sync->setCurrentEntity(m_sync->selectedEntityItem());
        if (!m_syncingSelection)
            syncTreeSelectionFromScene();
        refreshTableDetails();
    } else {
        m_sync->setCurrentEntity(nullptr);
    }
}

QStandardItem* MainWindow::findTreeItem(QStandardItem* parent, const QString& kind, const QString& id) const
{
    if (!parent)
        return nullptr;
    // The invisible root is no real row, so it is never returned as a hit, only searched below.
    if (m_treeModel && parent != m_treeModel->invisibleRootItem() && parent->data(KindRole).toString() == kind
        && parent->data(IdRole).toString() == id)
        return parent;
    for (int row = 0; row < parent->rowCount(); ++row) {
        if (QStandardItem* hit = findTreeItem(parent->child(row, 0), kind, id))
            return hit;
    }
    return nullptr;
}

QStandardItem* MainWindow::findTreeItem(const QString& kind, const QString& id) const
{
    if (!m_treeModel)
        return nullptr;
    return findTreeItem(m_treeModel->invisibleRootItem(), kind, id);
}

// Unlike syncTreeSelectionFromScene this leaves m_syncingSelection alone, so a changed selection
// reaches onProjectTreeSelectionChanged. Selecting a diagram this way therefore also loads it.
void MainWindow::selectExplorerItem(const QString& kind, const QString& id)
{
    QStandardItem* item = findTreeItem(kind, id);
    if (!item || !ui || !ui->treeViewProject)
        return;
    const QModelIndex index = m_filterProxy ? m_filterProxy->mapFromSource(item->index()) : item->index();
    if (!index.isValid())
        return;
    ui->treeViewProject->setCurrentIndex(index);
    ui->treeViewProject->scrollTo(index, QAbstractItemView::EnsureVisible);
}

ModelItem* MainWindow::modelForTreeIndex(const QModelIndex& index) const
{
    if (!project())
        return nullptr;
    QModelIndex source = index;
    // Accepts indexes of the filter proxy and of the source model; only the former need mapping.
    if (m_filterProxy && index.model() == m_filterProxy)
        source = m_filterProxy->mapToSource(index);
    // Climbs from the row to the model above it, for example from a table through its "Tables"
    // folder to the model. The project row and an invalid index have no model above them and give
    // the current model.
    for (QModelIndex at = source; at.isValid(); at = at.parent()) {
        if (at.data(KindRole).toString() == ExplorerKind::Model)
            return project()->model(at.data(IdRole).toString());
    }
    return currentModel();
}

void MainWindow::updateTreeItemText(const QString& kind, const QString& id, const QString& text)
{
    QStandardItem* item = findTreeItem(kind, id);
    if (!item || item->text() == text)
        return;
    // setText makes the model emit itemChanged, which is connected to onProjectTreeItemChanged.
    // The flag is set during that call to mark the change as coming from code.
    const QScopedValueRollback<bool> guard(m_updatingTree, true);
    item->setText(text);
}
