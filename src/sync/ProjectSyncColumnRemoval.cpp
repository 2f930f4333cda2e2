// Column removal: hide a column on the current diagram, or delete it from the model and every diagram.
#include "sync/ProjectSync.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "model/ColumnItem.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"

#include <QJsonArray>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

// The foreign-key rows' column ids that each edge of the entity gives its child entity.
struct EdgeRows {
    // After the row is removed this pointer may refer to a deleted edge, so it is only compared by
    // address.
    EdgeItem* edge;
    // Becomes null if the child is destroyed in the meantime, which the caller tests before using
    // it.
    QPointer<EntityItem> child;
    QSet<QString> columnIds;
};

// Takes a snapshot of the edges while they still exist; once an edge is deleted, its child and its
// rows can no longer be asked for. Rows without a column id are left out, as there is no column to
// protect.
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

void ProjectSync::removeRowWithItsEdges(EntityItem* entity, int row)
{
    // EntityItem::removeAttribute deletes the relationship lines tied to the row; the foreign-key rows
    // leaving other entities with them are not rows the user deleted there, so their columns stay.
    const QList<EdgeRows> before = edgeRowsOf(entity);
    entity->removeAttribute(entity->attributeName(row));
    const QList<EdgeItem*> after = entity->edges();
    // An edge in the first list but not in the second went away with the row. If it had given a
    // child the column x, x leaves the child's remembered ids, and the next synchronisation of
    // that child keeps column x in its table.
    for (const EdgeRows& entry : before) {
        if (!after.contains(entry.edge) && entry.child)
            forgetEntityColumns(entry.child, entry.columnIds);
    }
}

// Finds the row that shows the column, then either hides the column on this diagram only, or
// deletes it from the table, its references and the model's other stored diagrams. Table, column
// and entity may each be null; the steps needing them are then skipped.
void ProjectSync::removeTableColumn(ModelItem* model, TableItem* table, ColumnItem* column,
                                    EntityItem* entity, int attributeIndex, const QString& displayedName,
                                    ColumnRemoval removal)
{
    const QString columnId = column ? column->id() : QString();
    int row = -1;
    if (entity) {
        // The column id decides first, then the displayed name regardless of case, and the given
        // index only as a last resort. An id match therefore wins even when the row has moved or
        // been renamed since the index was taken.
        for (int i = 0; !columnId.isEmpty() && i < entity->attributeCount(); ++i) {
            if (entity->attributeColumnId(i) == columnId) {
                row = i;
                break;
            }
        }
        for (int i = 0; row < 0 && i < entity->attributeCount(); ++i) {
            if (entity->attributeName(i).compare(displayedName, Qt::CaseInsensitive) == 0)
                row = i;
        }
        if (row < 0 && attributeIndex >= 0)
            row = attributeIndex;
    }

    if (removal == ColumnRemoval::FromDiagram) {
        if (entity) {
            if (column)
                entity->addHiddenColumn(columnId);
            // The row may come straight from the caller's index, so its range is checked before
            // use.
            if (row >= 0 && row < entity->attributeCount())
                entity->removeAttributeAt(row);
        }
        return;
    }
    // Without a table the entity's own id stands in for the table id; stableEntityId gives the
    // entity one if it has none.
    const QString tableId = table ? table->id() : (entity ? stableEntityId(entity) : QString());
    if (!table && !entity)
        return;
    {
        // Keeps syncTableColumnsFromEntity and propagateTableColumns from running while rows and
        // columns are half removed. The block ends before the final synchronisation, which would
        // otherwise return at once too.
        const QScopedValueRollback<bool> guard(m_propagatingColumns, true);
        if (entity) {
            if (!columnId.isEmpty()) {
                QStringList hidden = entity->hiddenColumns();
                hidden.removeAll(columnId);
                entity->setHiddenColumns(hidden);
            }
            if (row >= 0 && row < entity->attributeCount())
                removeRowWithItsEdges(entity, row);
        }
        if (table && column) {
            // Mappings, constraints and indexes drop the id first, so none of them still names the
            // column once it is gone.
            forgetColumnReferences(columnId);
            table->removeColumn(columnId);
        }
        if (model)
            stripColumnFromDiagrams(model, tableId, columnId, displayedName);
    }
    if (table && entity)
        syncTableColumnsFromEntity(entity);
}

void ProjectSync::stripColumnFromDiagrams(ModelItem* model, const QString& tableId, const QString& columnId,
                                          const QString& columnName)
{
    if (!model || tableId.isEmpty())
        return;
    editOtherStoredDiagrams(model, [&](QJsonObject& stored) {
        return editStoredEntities(stored, [&](QJsonObject& entity) {
            if (entity.value(QStringLiteral("id")).toString() != tableId)
                return false;
            bool removed = false;
            QJsonArray attributes;
            const QJsonArray storedAttributes = entity.value(QStringLiteral("attributes")).toArray();
            for (const QJsonValue& value : storedAttributes) {
                const QJsonObject attribute = value.toObject();
                const bool hasColumnId = attribute.contains(QStringLiteral("columnId"));
                const QString attributeColumn = attribute.value(QStringLiteral("columnId")).toString();
                const bool byId = !columnId.isEmpty() && attributeColumn == columnId;
                // The name counts only for rows stored without a column id. When c7 named Email is
                // removed, a row called email with no id goes, while a row Email with id c9
                // belongs to another column and stays.
                const bool byName = !hasColumnId && !columnName.isEmpty() &&
                                    attribute.value(QStringLiteral("name"))
                                            .toString()
                                            .compare(columnName, Qt::CaseInsensitive) == 0;
                if (byId || byName) {
                    removed = true;
                    continue;
                }
                attributes.append(value);
            }
            QJsonArray hidden;
            const QJsonArray storedHidden = entity.value(QStringLiteral("hiddenColumns")).toArray();
            for (const QJsonValue& value : storedHidden) {
                if (!columnId.isEmpty() && value.toString() == columnId) {
                    removed = true;
                    continue;
                }
                hidden.append(value);
            }
            // A column found only in the hidden list also counts as a change; otherwise false
            // reports the entity as untouched.
            if (!removed)
                return false;
            entity.insert(QStringLiteral("attributes"), attributes);
            if (hidden.isEmpty())
                entity.remove(QStringLiteral("hiddenColumns"));
            else
                entity.insert(QStringLiteral("hiddenColumns"), hidden);
            return true;
        });
    });
}
