// Deleting the diagram selection: a focused attribute cell, or the selected items in the scope the user
// chooses (this diagram or the whole model).
#include "app/MainWindow.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ProjectExplorer.h"
#include "model/ColumnItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "sync/ProjectSync.h"
#include "ui/ModalSeam.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Appends `item` unless the list holds it already.
template <typename T> void addOnce(QList<T*>& list, T* item)
{
    // Null is dropped as well. The deletion below relies on single entries: an entity listed twice
    // would be deleted twice.
    if (item && !list.contains(item))
        list.append(item);
}

// Asks "Confirm delete" with `question`; true for Yes (No is the default).
bool confirmDelete(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm delete"), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    // Only an explicit Yes counts; any other way out of the box declines.
    return runModal(box) == QMessageBox::Yes;
}

} // namespace

// A cell being edited takes the column path and ends there. Otherwise the selection is sorted by
// kind, the user picks the scope, the ids are gathered while the items still exist, the items are
// destroyed, and the model is then edited through those ids. On the selection path nothing changes
// before the user has answered.
void MainWindow::deleteSelection()
{
    if (!m_scene)
        return;

    // A focused cell editor of an entity row decides alone.
    QGraphicsItem* focus = m_scene->focusItem();
    // Without a focus item the cast of null gives null, and the selection decides.
    if (auto* cell = dynamic_cast<SingleLineTextItem*>(focus)) {
        EntityItem* entity = nullptr;
        // Climbs to the nearest entity, however deep the cell sits. An editor with no entity above
        // it falls through to the selection.
        for (QGraphicsItem* up = cell->parentItem(); up && !entity; up = up->parentItem())
            entity = dynamic_cast<EntityItem*>(up);
        if (entity) {
            const int row = entity->attributeIndexOfCell(cell);
            // An editor inside an entity but on no attribute row ends the command; going on would
            // offer to delete the selected items while the user is editing text.
            if (row < 0)
                return;
            if (entity->kind() == EntityKind::EntityView) {
                if (!confirmDelete(this, QStringLiteral("Do you really want to delete the selected column?")))
                    return;
                // Details, tree and stored diagram are brought up to date only when the column
                // really went.
                if (entity->removeAttributeForCell(cell)) {
                    m_sync->setCurrentEntity(m_sync->selectedEntityItem());
                    m_explorer->syncTreeSelectionFromScene();
                    m_sync->captureCurrentDiagram();
                }
                return;
            }
            const QString id = m_sync->stableEntityId(entity);
            // The current model is asked first, then every model of the project. If none knows the
            // id, `model` stays the current one and `table` stays null.
            ModelItem* model = currentModel();
            TableItem* table = currentModel() ? currentModel()->table(id) : nullptr;
            if (!table && project()) {
                const QList<ModelItem*> models = project()->models();
                for (ModelItem* candidate : models) {
                    // The assignment inside the condition is intended: the loop stops with `table`
                    // set and `model` as its owner, so the two always belong together.
                    if (candidate && (table = candidate->table(id))) {
                        model = candidate;
                        break;
                    }
                }
            }
            ColumnItem* column = nullptr;
            if (table) {
                const QString columnId = entity->attributeColumnId(row);
                // The id comes first because it does not depend on what the column is called; the
                // name serves rows without an id or with one the table does not know.
                if (!columnId.isEmpty())
                    column = table->columnById(columnId);
                if (!column)
                    column = table->columnByName(entity->attributeName(row));
            }
            // Table and column may both be null here, so the entity and row are passed along to
            // identify the cell.
            m_explorer->removeTableColumnInteractively(model, table, column, entity, row);
            return;
        }
    }

    QList<EdgeItem*> edges;
    QList<EntityItem*> entities;
    QList<TextItem*> texts;
    QList<GroupItem*> groups;
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    for (QGraphicsItem* item : selected) {
        if (auto* edge = dynamic_cast<EdgeItem*>(item)) {
            addOnce(edges, edge);
            continue;
        }
        // The nearest match on the way up wins: a selected child of an entity counts as the
        // entity, even if a group stands further up.
        for (QGraphicsItem* at = item; at; at = at->parentItem()) {
            if (auto* entity = dynamic_cast<EntityItem*>(at)) {
                addOnce(entities, entity);
                break;
            }
            if (auto* text = dynamic_cast<TextItem*>(at)) {
                addOnce(texts, text);
                break;
            }
            if (auto* group = dynamic_cast<GroupItem*>(at)) {
                addOnce(groups, group);
                break;
            }
        }
    }

    // Stays false when only texts or groups are selected, so the model steps at the end are
    // skipped for them.
    bool fromModel = false;
    if (!entities.isEmpty() || !edges.isEmpty()) {
        QMessageBox box(
            QMessageBox::Question, QStringLiteral("Delete"),
            QStringLiteral("How do you want to delete the selected tables, views, and/or relationships?"),
            QMessageBox::NoButton, this);
        box.setInformativeText(QStringLiteral(
            "Delete from diagram removes them only from the current diagram.\n"
            "Delete from model also removes them from the Model Explorer and from every diagram.\n"
            "Cancel aborts the deletion."));
        QPushButton* diagramButton =
            box.addButton(QStringLiteral("Delete from diagram"), QMessageBox::AcceptRole);
        QPushButton* modelButton =
            box.addButton(QStringLiteral("Delete from model"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        runModal(box);
        // The buttons are custom ones, so the clicked button is compared instead of a standard
        // result. Cancel, or closing the box, leaves before anything is touched.
        if (box.clickedButton() == modelButton)
            fromModel = true;
        else if (box.clickedButton() != diagramButton)
            return;
    } else if (!texts.isEmpty() || !groups.isEmpty()) {
        if (!confirmDelete(this, QStringLiteral("Do you really want to delete the selected objects?")))
            return;
    } else {
        return;
    }

    // Edges attached to a doomed entity go with it even if they were not selected. They must be
    // collected while the entities still exist.
    for (EntityItem* entity : std::as_const(entities)) {
        const QList<EdgeItem*> attached = entity->edges();
        for (EdgeItem* edge : attached)
            addOnce(edges, edge);
    }
    // Ids are copied as strings because the items they come from are destroyed before the model is
    // edited.
    QStringList entityIds;
    for (EntityItem* entity : std::as_const(entities)) {
        if (!entity->id().isEmpty())
            entityIds.append(entity->id());
    }
    QStringList edgeIds;
    for (EdgeItem* edge : std::as_const(edges)) {
        if (!edge->id().isEmpty() && !edgeIds.contains(edge->id()))
            edgeIds.append(edge->id());
    }
    if (fromModel) {
        // The model may hold relationships that this diagram does not draw. With three at a table
        // and one drawn here, `edgeIds` grows from one to three.
        for (const QString& entityId : std::as_const(entityIds)) {
            const QStringList touching = ProjectSync::relationshipIdsAt(currentModel(), entityId);
            for (const QString& relId : touching) {
                if (!edgeIds.contains(relId))
                    edgeIds.append(relId);
            }
        }
    }

    // Edges go before entities, so that none is left attached to a destroyed one.
    for (EdgeItem* edge : std::as_const(edges)) {
        if (!fromModel)
            edge->setRemoveFksOnDestroy(false);
        m_sync->deleteEdgeKeepingColumns(edge);
    }
    for (EntityItem* entity : std::as_const(entities)) {
        // Cleared before the delete, or the sync would keep a pointer to a destroyed item.
        if (entity == m_sync->currentEntity())
            m_sync->setCurrentEntity(nullptr);
        delete entity;
    }
    // Texts go before groups: a graphics item deletes its children, so a text parented to a
    // selected group would otherwise be deleted twice.
    qDeleteAll(texts);
    qDeleteAll(groups);

    // Relationships leave the model before the tables they join; then the same ids are stripped
    // from the other diagrams.
    if (fromModel) {
        for (const QString& id : std::as_const(edgeIds))
            m_sync->removeRelationshipFromModel(id);
        for (const QString& id : std::as_const(entityIds))
            m_sync->removeEntityFromModel(id);
        m_sync->stripItemsFromOtherDiagrams(entityIds, edgeIds);
        m_explorer->rebuildProjectTree();
    }
    // Captured last, so that the stored diagram matches what is left on the canvas; the tree
    // selection follows after any rebuild.
    m_sync->captureCurrentDiagram();
    m_sync->setCurrentEntity(m_sync->selectedEntityItem());
    m_explorer->syncTreeSelectionFromScene();
}
