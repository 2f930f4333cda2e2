// Entity rows from model tables: MainWindow refreshes a table entity's title, rows and hidden columns
// from its table.
#include "app/MainWindow.h"

#include "diagram/items/EntityItem.h"
#include "explorer/TableAttributeRows.h"
#include "model/TableItem.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>

// Rows already on the entity are matched to the table's columns first; columns without a row are
// added only when revealHidden is set. View entities are left as they are.
void MainWindow::applyModelColumns(EntityItem* entity, TableItem* table, bool revealHidden)
{
    if (!entity || !table || entity->kind() == EntityKind::EntityView)
        return;
    const QList<AttributeSpec> specs = buildAttributesFromTable(table);
    QSet<QString> columnIds;
    for (const AttributeSpec& spec : specs)
        columnIds.insert(spec.columnId);

    // Revealing empties the hidden list. Otherwise only ids the table no longer has are dropped
    // from it.
    QStringList hidden = revealHidden ? QStringList() : entity->hiddenColumns();
    hidden.erase(std::remove_if(hidden.begin(), hidden.end(),
                                [&columnIds](const QString& id) { return !columnIds.contains(id); }),
                 hidden.end());
    entity->setHiddenColumns(hidden);

    const QSignalBlocker blocker(entity);
    if (!table->name().isEmpty() && table->name() != entity->title()) {
        const QScopedValueRollback<bool> updating(m_updatingTree, true);
        entity->setTitle(table->name());
    }

    QSet<int> used;
    // The index moves on only when a row stays. After a removal the next row slides into place:
    // with rows A, B, C, removing B at 1 puts C at 1, and a step forward would skip it.
    for (int i = 0; i < entity->attributeCount();) {
        const QString rowColumnId = entity->attributeColumnId(i);
        // The used set keeps two rows from claiming the same column.
        const int k = findAttributeIndexForColumn(specs, rowColumnId, entity->attributeName(i), used);
        if (k >= 0) {
            used.insert(k);
            const AttributeSpec& spec = specs.at(k);
            entity->updateAttribute(i, spec.columnId, spec.name, spec.type, spec.isPrimaryKey, spec.isUniqueKey,
                                    spec.isForeignKey);
            ++i;
        } else if (rowColumnId.isEmpty()) {
            // Typed on the canvas and not in the model yet: it stays.
            ++i;
        } else {
            entity->removeAttributeAt(i);
        }
    }
    if (!revealHidden)
        return;
    for (int k = 0; k < specs.size(); ++k) {
        if (used.contains(k))
            continue;
        const AttributeSpec& spec = specs.at(k);
        entity->addAttribute(spec.name, spec.type, spec.isPrimaryKey, spec.isUniqueKey, spec.isForeignKey, false);
        // addAttribute takes no column id, so the new row is found again by name and given its id.
        // Searching from the end finds the latest row when names repeat.
        for (int row = entity->attributeCount() - 1; row >= 0; --row) {
            if (entity->attributeName(row).compare(spec.name, Qt::CaseInsensitive) != 0)
                continue;
            entity->setAttributeColumnId(row, spec.columnId);
            entity->updateAttribute(row, spec.columnId, spec.name, spec.type, spec.isPrimaryKey, spec.isUniqueKey,
                                    spec.isForeignKey);
            break;
        }
    }
}
