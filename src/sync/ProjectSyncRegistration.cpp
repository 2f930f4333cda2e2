// Model registration: what the diagram shows is written into the current model as tables with columns
// and key constraints, views, and relationships with their child's foreign key; and the way back, a table
// entity's rows from its table.
#include "sync/ProjectSync.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/ModelItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "sync/AttributeRowLookup.h"
#include "sync/TableAttributeRows.h"

#include <QSet>
#include <QSignalBlocker>

#include <algorithm>

// Rows find their columns by name, and a name without a column adds one. Columns that no row names
// are left in the table, so this only adds and updates. A view gets just its name: no columns and
// no constraints.
void ProjectSync::registerEntityInModel(EntityItem* entity)
{
    if (!m_currentModel || !entity)
        return;
    const QString id = stableEntityId(entity);
    if (entity->kind() == EntityKind::EntityView) {
        m_currentModel->ensureView(id)->setName(entity->title());
        return;
    }
    TableItem* table = m_currentModel->ensureTable(id);
    table->setName(entity->title());
    const int rows = entity->attributeCount();
    for (int i = 0; i < rows; ++i) {
        const QString name = entity->attributeName(i);
        ColumnItem* column = table->columnByName(name);
        if (!column) {
            column = table->addColumn();
            column->setName(name);
        }
        setColumnTypeFromText(column, entity->attributeType(i));
        // Only a key row touches nullability. A row that has lost its key flag leaves the column's
        // setting as it was.
        if (entity->isAttributePrimaryKey(i))
            column->setNullable(false);
    }
    // Both calls look the columns up by row name, so they must follow the loop that creates them.
    syncPrimaryKeyConstraint(table, entity);
    syncUniqueConstraints(table, entity);
}

// Makes the primary key match the flagged rows, in row order: created when missing, given the new
// column list when present, removed when no row is flagged. On table "orders" a new one is called
// "pk_orders"; an existing one keeps its name, even after the table is renamed.
void ProjectSync::syncPrimaryKeyConstraint(TableItem* table, EntityItem* entity)
{
    if (!table || !entity)
        return;
    QStringList keyIds;
    const int rows = entity->attributeCount();
    for (int i = 0; i < rows; ++i) {
        if (!entity->isAttributePrimaryKey(i))
            continue;
        if (const ColumnItem* column = table->columnByName(entity->attributeName(i)))
            keyIds.append(column->id());
    }
    ConstraintItem* pk = table->constraintByType(ConstraintItem::PrimaryKey);
    if (!keyIds.isEmpty()) {
        if (!pk) {
            pk = table->addConstraint();
            pk->setType(ConstraintItem::PrimaryKey);
            pk->setName(QStringLiteral("pk_") + table->name());
        }
        pk->setColumns(keyIds);
    } else if (pk) {
        table->removeConstraint(pk->id());
    }
}

// Compares the unique rows with what the table's unique constraints already hold and adds one
// constraint for the difference. With "email" already covered and the rows "email" and "code"
// flagged, the new one holds just the column of "code".
void ProjectSync::syncUniqueConstraints(TableItem* table, EntityItem* entity)
{
    if (!table || !entity)
        return;
    QStringList uniqueIds;
    // Two rows may find the same column by name; its id must enter the list once.
    QSet<QString> seen;
    const int rows = entity->attributeCount();
    for (int i = 0; i < rows; ++i) {
        if (!entity->isAttributeUniqueKey(i))
            continue;
        const ColumnItem* column = table->columnByName(entity->attributeName(i));
        if (column && !seen.contains(column->id())) {
            seen.insert(column->id());
            uniqueIds.append(column->id());
        }
    }
    // Merges the columns of every unique constraint, so one over (a, b) covers both a and b. This
    // mirrors buildAttributesFromTable, which flags each column of such a constraint as unique.
    QSet<QString> covered;
    const QList<ConstraintItem*> constraints = table->constraints();
    for (const ConstraintItem* constraint : constraints) {
        if (!constraint || constraint->type() != ConstraintItem::Unique)
            continue;
        const QStringList ids = constraint->columns();
        for (const QString& id : ids)
            covered.insert(id);
    }
    QStringList rest;
    for (const QString& id : std::as_const(uniqueIds)) {
        if (!covered.contains(id))
            rest.append(id);
    }
    // Only ever adds: a unique constraint is never changed or removed here.
    if (rest.isEmpty())
        return;
    ConstraintItem* unique = table->addConstraint();
    unique->setType(ConstraintItem::Unique);
    unique->setName(QStringLiteral("uk_") + table->name());
    unique->setColumns(rest);
}

// The "from" end is the parent and the "to" end the child, whose table holds the foreign key. The
// relationship is found by the edge's id, so registering again updates it. An edge with an end
// missing registers nothing.
void ProjectSync::registerEdgeInModel(EdgeItem* edge)
{
    if (!m_currentModel || !edge || !edge->fromEntity() || !edge->toEntity())
        return;
    EntityItem* from = edge->fromEntity();
    EntityItem* to = edge->toEntity();
    const QString fromId = stableEntityId(from);
    const QString toId = stableEntityId(to);
    RelationshipItem* rel = m_currentModel->ensureRelationship(edge->id());
    rel->setFromTableId(fromId);
    rel->setToTableId(toId);
    // Named again on every registration; the foreign key below keeps its first name.
    rel->setName(from->title() + QLatin1Char('_') + to->title());
    // For such an edge the relationship is recorded, but no foreign key is made.
    if (edge->isEntityViewEdge())
        return;
    TableItem* child = m_currentModel->table(toId);
    TableItem* parent = m_currentModel->table(fromId);
    if (!child)
        return;
    // The relationship remembers the id of its constraint, which keeps repeated registrations on
    // the same foreign key. When the child has no constraint with that id, a new one is added and
    // its id takes the old one's place.
    ConstraintItem* fk = child->constraintById(rel->constraintId());
    if (!fk) {
        fk = child->addConstraint();
        fk->setType(ConstraintItem::ForeignKey);
        fk->setName(QStringLiteral("fk_") + rel->name());
        rel->setConstraintId(fk->id());
    }
    fk->setReferencedTableId(fromId);
    QStringList columns;
    const int rows = to->attributeCount();
    for (int i = 0; i < rows; ++i) {
        // Each child row names the edge it belongs to, which keeps several foreign keys of one
        // table apart: with "customer_id" on edge e1 and "product_id" on e2, registering e1
        // collects just the column of "customer_id".
        if (to->attributeFkEdgeId(i) != edge->id())
            continue;
        if (const ColumnItem* column = child->columnByName(to->attributeName(i)))
            columns.append(column->id());
    }
    fk->setColumns(columns);
    QStringList referenced;
    // Reads the parent's key as it stands in the model, so the parent must have been registered
    // before. Without a parent table or a primary key the referenced columns become an empty list,
    // while the referenced table id stays set.
    if (parent) {
        if (const ConstraintItem* pk = parent->constraintByType(ConstraintItem::PrimaryKey))
            referenced = pk->columns();
    }
    fk->setReferencedColumns(referenced);
}

// Visits what is in the scene and nothing else: a table, view or relationship whose item has left
// the scene is not removed by this pass.
void ProjectSync::syncModelFromScene()
{
    if (!m_currentModel || !m_scene)
        return;
    // Descending stacking order puts every entity (z 0) before any edge (z -1), so the child tables exist
    // with their columns when the edges are registered.
    const QList<QGraphicsItem*> items = m_scene->items(Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        if (item->type() == EntityItem::Type)
            registerEntityInModel(static_cast<EntityItem*>(item));
        else if (item->type() == EdgeItem::Type)
            registerEdgeInModel(static_cast<EdgeItem*>(item));
    }
}

// Works in two passes: the existing rows are updated, kept or removed against the table, then,
// with revealHidden, the columns no row has claimed get new rows. For columns id and email and
// rows id and old, where old carries the id of a dropped column, id is updated, old goes, and
// email appears just with revealHidden.
void ProjectSync::applyModelColumns(EntityItem* entity, TableItem* table, bool revealHidden)
{
    if (!entity || !table || entity->kind() == EntityKind::EntityView)
        return;
    const QList<AttributeSpec> specs = buildAttributesFromTable(table);
    QSet<QString> columnIds;
    for (const AttributeSpec& spec : specs)
        columnIds.insert(spec.columnId);

    // Ids of columns the table no longer has are dropped from the hidden list; revealing clears it
    // altogether.
    QStringList hidden = revealHidden ? QStringList() : entity->hiddenColumns();
    hidden.erase(std::remove_if(hidden.begin(), hidden.end(),
                                [&columnIds](const QString& id) { return !columnIds.contains(id); }),
                 hidden.end());
    entity->setHiddenColumns(hidden);

    // Holds back the entity's own signals until the method returns, so the title and row changes
    // below are not announced. The hidden columns were set before it and are not covered.
    const QSignalBlocker blocker(entity);
    if (!table->name().isEmpty() && table->name() != entity->title())
        entity->setTitle(table->name());

    AttributeRowLookup lookup(specs);
    // The index moves on just for rows that stay: a removal shifts the next row into place i, and
    // stepping on would skip it.
    for (int i = 0; i < entity->attributeCount();) {
        const QString rowColumnId = entity->attributeColumnId(i);
        const int k = lookup.find(rowColumnId, entity->attributeName(i));
        if (k >= 0) {
            // A taken description cannot be paired with a second row, and those left untaken are
            // what the last loop adds.
            lookup.take(k);
            const AttributeSpec& spec = specs.at(k);
            entity->updateAttribute(i, spec.columnId, spec.name, spec.type, spec.isPrimaryKey,
                                    spec.isUniqueKey, spec.isForeignKey);
            ++i;
        } else if (rowColumnId.isEmpty()) {
            // Typed on the canvas and not in the model yet: it stays.
            ++i;
        } else {
            entity->removeAttributeAt(i);
        }
    }
    // Once for the hidden columns and every row: a row updated without change is not laid out again.
    entity->updateSize();
    entity->update();
    if (!revealHidden)
        return;
    for (int k = 0; k < specs.size(); ++k) {
        if (lookup.isTaken(k))
            continue;
        const AttributeSpec& spec = specs.at(k);
        entity->addAttribute(spec.name, spec.type, spec.isPrimaryKey, spec.isUniqueKey, spec.isForeignKey,
                             false);
        // addAttribute is given no column id, so the new row is looked up by name and gets it
        // here. The search runs from the last row up: among rows of equal name the lowest one is
        // taken.
        for (int row = entity->attributeCount() - 1; row >= 0; --row) {
            if (entity->attributeName(row).compare(spec.name, Qt::CaseInsensitive) != 0)
                continue;
            entity->setAttributeColumnId(row, spec.columnId);
            entity->updateAttribute(row, spec.columnId, spec.name, spec.type, spec.isPrimaryKey,
                                    spec.isUniqueKey, spec.isForeignKey);
            break;
        }
    }
}
