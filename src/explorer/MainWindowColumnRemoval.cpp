// Column removal: hide a column on the current diagram, or delete it from the model and every diagram.
#include "app/MainWindow.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "model/ColumnItem.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"

#include <QJsonArray>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

// The foreign-key rows' column ids that each edge of the entity gives its child entity.
struct EdgeRows {
    // May dangle once the row is removed, so it is only compared with the remaining edges
    // afterwards, never dereferenced.
    EdgeItem* edge;
    // Becomes null if the child is destroyed in the meantime, which removeRowWithItsEdges checks.
    QPointer<EntityItem> child;
    QSet<QString> columnIds;
};

// Takes a snapshot that must be made before the removal, because a deleted edge can no longer be
// asked for its child or id. Rows without a column id are left out, and an edge without a child
// gets an empty set.
QList<EdgeRows> edgeRowsOf(const EntityItem* entity)
{
    QList<EdgeRows> rows;
    const QList<EdgeItem*> edges = entity->edges();
    for (EdgeItem* edge : edges) {
        EdgeRows entry{edge, edge->toEntity(), {}};
        if (EntityItem* child = edge->toEntity()) {
            for (int i = 0; i < child->attributeCount(); ++i) {
                if (child->attributeFkEdgeId(i) == edge->id() && !child->attributeColumnId(i).isEmpty())
                    entry.columnIds.insert(child->attributeColumnId(i));
            }
        }
        rows.append(entry);
    }
    return rows;
}

} // namespace

void MainWindow::removeRowWithItsEdges(EntityItem* entity, int row)
{
    // EntityItem::removeAttribute deletes the relationship lines tied to the row; the foreign-key rows
    // leaving other entities with them are not rows the user deleted there, so their columns stay.
    const QList<EdgeRows> before = edgeRowsOf(entity);
    entity->removeAttribute(entity->attributeName(row));
    const QList<EdgeItem*> after = entity->edges();
    for (const EdgeRows& entry : before) {
        // An edge missing from the new list went with the row. If edge e1 gave a child the column
        // c7 and e1 is gone, c7 is forgotten for that child; edges that remain change nothing.
        if (!after.contains(entry.edge) && entry.child)
            forgetEntityColumns(entry.child, entry.columnIds);
    }
}

// Asks first, then either hides the column on the open diagram or deletes it from the table and
// the model's diagrams. The pointers may be null: without a column only the row is handled, and
// without an entity only the table and the stored diagrams.
void MainWindow::removeTableColumnInteractively(ModelItem* model, TableItem* table, ColumnItem* column,
                                                EntityItem* entity, int attributeIndex)
{
    QString displayed = column ? column->name() : QString();
    if (!column && entity && attributeIndex >= 0)
        displayed = entity->attributeName(attributeIndex);
    if (displayed.isEmpty())
        displayed = QStringLiteral("column");

    QMessageBox box(QMessageBox::Question, QStringLiteral("Remove column"),
                    QStringLiteral("Remove column \"%1\"?").arg(displayed), QMessageBox::NoButton, this);
    box.setInformativeText(QStringLiteral("Remove from diagram hides the column on this diagram only.\n"
                                          "Remove from model deletes it from the table and from every diagram."));
    QPushButton* fromDiagram = box.addButton(QStringLiteral("Remove from diagram"), QMessageBox::AcceptRole);
    QPushButton* fromModel = box.addButton(QStringLiteral("Remove from model"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Enter nor Esc removes anything
    // by accident.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    runModal(box);
    QAbstractButton* clicked = box.clickedButton();
    if (clicked != fromDiagram && clicked != fromModel)
        return;

    // Copied now because the id is still needed after table->removeColumn, when the column must no
    // longer be touched.
    const QString columnId = column ? column->id() : QString();
    int row = -1;
    if (entity) {
        // The row is searched by column id first, as it stays right when the shown name differs.
        // With row ids c1, c2, c3 and column c2 this gives row 1.
        for (int i = 0; !columnId.isEmpty() && i < entity->attributeCount(); ++i) {
            if (entity->attributeColumnId(i) == columnId) {
                row = i;
                break;
            }
        }
        // Only if no id matched is the first row with the same name taken, ignoring case; the loop
        // condition ends the search once row is set.
        for (int i = 0; row < 0 && i < entity->attributeCount(); ++i) {
            if (entity->attributeName(i).compare(displayed, Qt::CaseInsensitive) == 0)
                row = i;
        }
        // The caller's index is the last resort and may be out of range, so row is checked again
        // before each removal.
        if (row < 0 && attributeIndex >= 0)
            row = attributeIndex;
    }

    if (clicked == fromDiagram) {
        if (entity) {
            // The id is put on the hidden list before the row goes, so whatever reacts to the
            // removal already finds the column hidden. A row without a column has no id to hide
            // and is just removed.
            if (column)
                entity->addHiddenColumn(columnId);
            if (row >= 0 && row < entity->attributeCount())
                entity->removeAttributeAt(row);
        }
    } else {
        // Without a table, the entity's stable id still identifies the stored copies in the other
        // diagrams.
        const QString tableId = table ? table->id() : (entity ? stableEntityId(entity) : QString());
        if (table || entity) {
            {
                // Keeps onEntityStructureChanged from synchronising a half-finished removal. The
                // inner block ends the guard before the one synchronisation that follows it.
                const QScopedValueRollback<bool> guard(m_propagatingColumns, true);
                if (entity) {
                    if (!columnId.isEmpty()) {
                        // A column about to leave the model must not stay listed as hidden on the
                        // entity.
                        QStringList hidden = entity->hiddenColumns();
                        hidden.removeAll(columnId);
                        entity->setHiddenColumns(hidden);
                    }
                    if (row >= 0 && row < entity->attributeCount())
                        removeRowWithItsEdges(entity, row);
                }
                if (table && column) {
                    // References to the column are dropped while it still exists, then the column
                    // itself; the pointer is not used after this.
                    forgetColumnReferences(columnId);
                    table->removeColumn(columnId);
                }
                if (model)
                    stripColumnFromDiagrams(model, tableId, columnId, displayed);
            }
            // Runs once, after the row, the column and the stored copies are all gone.
            if (table && entity)
                syncTableColumnsFromEntity(entity);
        }
    }
    // Both choices end here: the diagram is captured with the row already removed, then the panel
    // and the tree selection follow.
    captureCurrentDiagram();
    refreshTableDetails();
    syncTreeSelectionFromScene();
}

// Searches the project's models for the table that owns the column and stops at the first hit. The
// entity is looked up on the current scene only, and -1 says that no row index is known.
void MainWindow::onColumnRemovalRequested(const QString& columnId)
{
    if (!m_project || columnId.isEmpty())
        return;
    const QList<ModelItem*> models = m_project->models();
    for (ModelItem* model : models) {
        if (!model)
            continue;
        const QList<TableItem*> tables = model->tables();
        for (TableItem* table : tables) {
            if (!table)
                continue;
            if (ColumnItem* column = table->columnById(columnId)) {
                removeTableColumnInteractively(model, table, column, findEntityOnScene(table->id()), -1);
                return;
            }
        }
    }
}

// Edits the stored JSON of the model's other diagrams; the open one is skipped because the caller
// changes its live entity and captures it afterwards.
void MainWindow::stripColumnFromDiagrams(ModelItem* model, const QString& tableId, const QString& columnId,
                                         const QString& columnName)
{
    if (!model || tableId.isEmpty())
        return;
    const QList<DiagramItem*> diagrams = model->diagrams();
    for (DiagramItem* diagram : diagrams) {
        if (!diagram || diagram == m_currentDiagram)
            continue;
        QJsonObject stored = diagram->sceneData();
        QJsonArray entities = stored.value(QStringLiteral("entities")).toArray();
        bool changed = false;
        for (int i = 0; i < entities.size(); ++i) {
            QJsonObject entity = entities.at(i).toObject();
            if (entity.value(QStringLiteral("id")).toString() != tableId)
                continue;
            bool removed = false;
            QJsonArray attributes;
            const QJsonArray storedAttributes = entity.value(QStringLiteral("attributes")).toArray();
            for (const QJsonValue& value : storedAttributes) {
                const QJsonObject attribute = value.toObject();
                const bool hasColumnId = attribute.contains(QStringLiteral("columnId"));
                const QString attributeColumn = attribute.value(QStringLiteral("columnId")).toString();
                const bool byId = !columnId.isEmpty() && attributeColumn == columnId;
                // The name decides only for attributes stored without a "columnId" key, so a row
                // bound to another column survives. When removing c2 named "Email", a stored
                // "email" without the key goes, but an "email" with columnId c9 stays.
                const bool byName = !hasColumnId && !columnName.isEmpty()
                    && attribute.value(QStringLiteral("name")).toString().compare(columnName, Qt::CaseInsensitive) == 0;
                if (byId || byName) {
                    removed = true;
                    continue;
                }
                attributes.append(value);
            }
            QJsonArray hidden;
            const QJsonArray storedHidden = entity.value(QStringLiteral("hiddenColumns")).toArray();
            for (const QJsonValue& value : storedHidden) {
                // A diagram that merely hid the column is changed too, so no id of a deleted
                // column remains in its list.
                if (!columnId.isEmpty() && value.toString() == columnId) {
                    removed = true;
                    continue;
                }
                hidden.append(value);
            }
            if (!removed)
                continue;
            entity.insert(QStringLiteral("attributes"), attributes);
            // An empty list is stored as no key at all.
            if (hidden.isEmpty())
                entity.remove(QStringLiteral("hiddenColumns"));
            else
                entity.insert(QStringLiteral("hiddenColumns"), hidden);
            // The entity read above is a copy, so it has to be put back into the array, and the
            // array into the stored object below, for the change to take effect.
            entities.replace(i, entity);
            changed = true;
        }
        // Diagrams that never held the column are not written again.
        if (changed) {
            stored.insert(QStringLiteral("entities"), entities);
            diagram->setSceneData(stored);
        }
    }
}
