// Column propagation: entity rows into their table, and the table into its entity on the scene and into
// the stored copies of the model's other diagrams.
#include "sync/ProjectSync.h"

#include "diagram/items/EntityItem.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/DiagramItem.h"
#include "model/IndexItem.h"
#include "model/MappingItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "sync/AttributeRowLookup.h"
#include "sync/TableAttributeRows.h"

#include <QHash>
#include <QJsonArray>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

const QString kEntities = QStringLiteral("entities");
const QString kAttributes = QStringLiteral("attributes");
const QString kHidden = QStringLiteral("hiddenColumns");
const QString kColumnId = QStringLiteral("columnId");
const QString kEntityView = QStringLiteral("entity-view");

// A stored entity without a kind reads as an empty string and so counts as a table; only the view
// kind is excluded.
bool isStoredTableEntity(const QJsonObject& entity, const QString& tableId)
{
    return entity.value(QStringLiteral("id")).toString() == tableId &&
           entity.value(QStringLiteral("kind")).toString() != kEntityView;
}

// Starts from the object passed in, so stored keys not set here, such as fkEdgeId, survive the
// rewrite. An empty object gives a new row.
QJsonObject attributeFromSpec(QJsonObject attribute, const AttributeSpec& spec, bool foreignKey)
{
    attribute.insert(kColumnId, spec.columnId);
    attribute.insert(QStringLiteral("name"), spec.name);
    attribute.insert(QStringLiteral("type"), spec.type);
    attribute.insert(QStringLiteral("isPrimaryKey"), spec.isPrimaryKey);
    attribute.insert(QStringLiteral("isUniqueKey"), spec.isUniqueKey);
    attribute.insert(QStringLiteral("isForeignKey"), foreignKey);
    return attribute;
}

// The stored entity object of a table rewritten from the table's descriptions.
QJsonObject rewriteStoredEntity(const QJsonObject& entity, const TableItem* table,
                                const QList<AttributeSpec>& specs, const QSet<QString>& columnIds,
                                const QSet<QString>& newColumns)
{
    // Hidden ids whose column has left the table are dropped here, so the list names only existing
    // columns.
    QStringList hidden;
    const QJsonArray storedHidden = entity.value(kHidden).toArray();
    for (const QJsonValue& value : storedHidden) {
        if (value.isString() && columnIds.contains(value.toString()))
            hidden.append(value.toString());
    }

    AttributeRowLookup lookup(specs);
    QJsonArray attributes;
    const QJsonArray stored = entity.value(kAttributes).toArray();
    for (const QJsonValue& value : stored) {
        const QJsonObject attribute = value.toObject();
        const QString columnId = attribute.value(kColumnId).toString();
        const QString name = attribute.value(QStringLiteral("name")).toString();
        // The row's column no longer exists in the table. A row without an id passes on and may
        // still be matched by its name.
        if (!columnId.isEmpty() && !columnIds.contains(columnId))
            continue;
        const int k = lookup.find(columnId, name);
        if (k < 0) {
            // Typed on that diagram and not in the model yet: it stays as it is.
            if (columnId.isEmpty())
                attributes.append(value);
            continue;
        }
        // A used description is marked, so the loop below does not add a second row for it.
        lookup.take(k);
        const AttributeSpec& spec = specs.at(k);
        // A row tied to an edge stays marked as a foreign key even when the table's description
        // does not say so.
        const bool foreignKey =
            spec.isForeignKey || !attribute.value(QStringLiteral("fkEdgeId")).toString().isEmpty();
        attributes.append(attributeFromSpec(attribute, spec, foreignKey));
    }
    // Adds columns this diagram has no row for, but only those the caller lists as new. With
    // columns a, b and c, a stored row for a, b hidden and both b and c new, just c is appended. A
    // column that is missing here but not new was left off this diagram and is not brought back.
    for (int k = 0; k < specs.size(); ++k) {
        const AttributeSpec& spec = specs.at(k);
        if (lookup.isTaken(k) || !newColumns.contains(spec.columnId) || hidden.contains(spec.columnId))
            continue;
        attributes.append(attributeFromSpec(QJsonObject(), spec, spec.isForeignKey));
    }

    QJsonObject copy = entity;
    copy.insert(kAttributes, attributes);
    // An unnamed table leaves the stored title as it was.
    if (!table->name().isEmpty())
        copy.insert(QStringLiteral("title"), table->name());
    if (hidden.isEmpty())
        copy.remove(kHidden);
    else
        copy.insert(kHidden, QJsonArray::fromStringList(hidden));
    return copy;
}

} // namespace

// Either the id or the name is enough, and names compare without regard to case. Empty values
// never match, so a column without a name is judged by its id alone.
bool ProjectSync::OtherDiagramColumns::contains(const QString& columnId, const QString& columnName) const
{
    return (!columnId.isEmpty() && ids.contains(columnId)) ||
           (!columnName.isEmpty() && foldedNames.contains(columnName.toCaseFolded()));
}

ProjectSync::OtherDiagramColumns ProjectSync::columnsOnOtherDiagrams(ModelItem* model,
                                                                     const QString& tableId) const
{
    OtherDiagramColumns known;
    if (!model || tableId.isEmpty())
        return known;
    const QList<DiagramItem*> diagrams = model->diagrams();
    for (const DiagramItem* diagram : diagrams) {
        // The current diagram is skipped: the question is what the other ones show.
        if (!diagram || diagram == m_currentDiagram)
            continue;
        const QJsonArray entities = diagram->sceneData().value(kEntities).toArray();
        for (const QJsonValue& value : entities) {
            const QJsonObject entity = value.toObject();
            if (!isStoredTableEntity(entity, tableId))
                continue;
            // A column hidden on another diagram counts as known there, so it is neither deleted
            // for lack of a row nor treated as new.
            const QJsonArray hidden = entity.value(kHidden).toArray();
            for (const QJsonValue& id : hidden) {
                if (!id.toString().isEmpty())
                    known.ids.insert(id.toString());
            }
            const QJsonArray attributes = entity.value(kAttributes).toArray();
            for (const QJsonValue& attributeValue : attributes) {
                const QJsonObject attribute = attributeValue.toObject();
                const QString columnId = attribute.value(kColumnId).toString();
                const QString name = attribute.value(QStringLiteral("name")).toString();
                if (!columnId.isEmpty())
                    known.ids.insert(columnId);
                // Names are recorded for rows with an id as well, so a column also counts as known
                // when only its name matches.
                if (!name.isEmpty())
                    known.foldedNames.insert(name.toCaseFolded());
            }
        }
    }
    return known;
}

bool ProjectSync::columnAppearsOnOtherDiagrams(ModelItem* model, const QString& tableId,
                                               const QString& columnId, const QString& columnName) const
{
    return columnsOnOtherDiagrams(model, tableId).contains(columnId, columnName);
}

// Replaces the remembered ids with those the rows carry now. syncTableColumnsFromEntity later
// compares the rows with this set to tell a deleted row from a column the entity never showed.
void ProjectSync::rememberEntityColumns(EntityItem* entity)
{
    if (!entity)
        return;
    QSet<QString> ids;
    for (int i = 0; i < entity->attributeCount(); ++i) {
        const QString id = entity->attributeColumnId(i);
        if (!id.isEmpty())
            ids.insert(id);
    }
    // Connects only when there is no entry yet, so repeated calls do not pile up connections. The
    // captured pointer serves purely as a map key, because the entity is already being torn down
    // when the signal arrives.
    if (!m_entityRowColumns.contains(entity)) {
        const EntityItem* key = entity;
        connect(entity, &QObject::destroyed, this, [this, key] { m_entityRowColumns.remove(key); });
    }
    m_entityRowColumns.insert(entity, ids);
}

// Takes ids out of the remembered set, so missing rows for them no longer count as deletions. An
// entity that was never remembered has nothing to forget, and no entry is created for it.
void ProjectSync::forgetEntityColumns(EntityItem* entity, const QSet<QString>& columnIds)
{
    auto it = m_entityRowColumns.find(entity);
    if (it == m_entityRowColumns.end())
        return;
    for (const QString& id : columnIds)
        it->remove(id);
}

// Makes the table follow the entity's rows: each named row is paired with a column or gets a new
// one, columns whose rows have gone are deleted where allowed, then order, keys and unique
// constraints are brought in line. The result is passed on to the other diagrams. It returns
// without work for views and while either guard flag is set, which stops changes made by the
// synchronisation itself from coming back in.
void ProjectSync::syncTableColumnsFromEntity(EntityItem* entity)
{
    if (!entity || entity->kind() == EntityKind::EntityView || m_suppressModelSync || m_propagatingColumns)
        return;
    const QString id = stableEntityId(entity);
    ModelItem* model = nullptr;
    TableItem* table = findTableForDetails(id, &model);
    // With no table under this id yet, the entity is registered in the current model instead, and
    // the rest is skipped for this call.
    if (!table) {
        if (m_currentModel)
            registerEntityInModel(entity);
        return;
    }

    // The ids this entity's rows carried at its last synchronisation: only their columns may be deleted
    // when the rows are gone. A column the entity never showed (added in the panel while the table was
    // off this diagram, or a key column added ahead of its row) stays, like a hidden one.
    const QSet<QString> carried = m_entityRowColumns.value(entity);

    QSet<QString> paired;
    QStringList order;
    for (int i = 0; i < entity->attributeCount(); ++i) {
        const QString rowName = entity->attributeName(i);
        // A row still without a name creates no column and is left out of the order.
        if (rowName.isEmpty())
            continue;
        const bool key = entity->isAttributePrimaryKey(i);
        // The first column of that name unless a row above took it: only then is the list scanned.
        ColumnItem* column = table->columnByName(rowName);
        // Two rows of the same name must not share a column. With two columns named code, the
        // first row takes the first and the second row takes the second; a third such row finds
        // none free and gets a new column.
        if (column && paired.contains(column->id())) {
            column = nullptr;
            const QList<ColumnItem*> columns = table->columns();
            for (ColumnItem* candidate : columns) {
                if (candidate && !paired.contains(candidate->id()) &&
                    candidate->name().compare(rowName, Qt::CaseInsensitive) == 0) {
                    column = candidate;
                    break;
                }
            }
        }
        if (!column) {
            column = table->addColumn();
            column->setName(rowName);
            if (key)
                column->setNullable(false);
        }
        setColumnTypeFromText(column, entity->attributeType(i));
        // A key row makes an existing column non-nullable too; clearing the key does not make it
        // nullable again here.
        if (key)
            column->setNullable(false);
        // Writing the id back ties the row to its column, which is what rememberEntityColumns
        // reads at the end.
        entity->setAttributeColumnId(i, column->id());
        order.append(column->id());
        paired.insert(column->id());
    }

    const QStringList hidden = entity->hiddenColumns();
    const QList<ColumnItem*> columns = table->columns();
    bool othersKnown = false;
    OtherDiagramColumns others;
    for (ColumnItem* column : columns) {
        if (!column)
            continue;
        const QString columnId = column->id();
        // With columns a, b, c and d, a row for a, b hidden and a and c carried before, only c can
        // be deleted: b is hidden, and d was never shown by this entity.
        if (paired.contains(columnId) || hidden.contains(columnId) || !carried.contains(columnId))
            continue;
        // One pass over the other diagrams answers for every column of the table.
        if (!othersKnown) {
            others = columnsOnOtherDiagrams(model, table->id());
            othersKnown = true;
        }
        // The column is still shown or hidden on another diagram, so losing its row here does not
        // delete it from the table.
        if (others.contains(columnId, column->name()))
            continue;
        forgetColumnReferences(columnId);
        table->removeColumn(columnId);
    }

    table->reorderColumns(order);
    syncPrimaryKeyConstraint(table, entity);
    syncUniqueConstraints(table, entity);
    // Must follow the pairing loop, since rows added by the user have their column ids only from
    // there. These ids are the ones the next call may treat as deleted when their rows are
    // missing.
    rememberEntityColumns(entity);
    propagateTableColumns(model, table);
}

// Sends the table's columns outward, to its entity on the scene and to its stored copies in other
// diagrams. It does not read the rows back into the table.
void ProjectSync::propagateTableColumns(ModelItem* model, TableItem* table)
{
    if (!model || !table || m_suppressModelSync || m_propagatingColumns)
        return;
    // Rewriting the scene entity can lead back into the synchronisation, which returns early as
    // long as this is set.
    const QScopedValueRollback<bool> guard(m_propagatingColumns, true);
    const QList<AttributeSpec> specs = buildAttributesFromTable(table);
    QSet<QString> columnIds;
    // The name of each column id, the first description winning: asked once per row below.
    QHash<QString, QString> nameOfId;
    for (const AttributeSpec& spec : specs) {
        columnIds.insert(spec.columnId);
        if (!nameOfId.contains(spec.columnId))
            nameOfId.insert(spec.columnId, spec.name);
    }

    QStringList sceneColumns;
    if (EntityItem* entity = findEntityOnScene(table->id())) {
        applyModelColumns(entity, table, false);
        // Read only after the model columns were applied, so the ids are those the entity shows
        // now.
        for (int i = 0; i < entity->attributeCount(); ++i) {
            const QString id = entity->attributeColumnId(i);
            if (!id.isEmpty())
                sceneColumns.append(id);
        }
    }

    QSet<QString> newColumns;
    // A column is new when the scene shows it and no other diagram knows it by id or name. If the
    // scene shows a, b and c and the others know a and b, only c is new and gets a row in the
    // stored copies. When the flag is off or the entity is not on the scene, the set stays empty,
    // so stored rows are updated or dropped but none are added.
    if (m_checkColumnsOnOtherDiagrams && !sceneColumns.isEmpty()) {
        const OtherDiagramColumns others = columnsOnOtherDiagrams(model, table->id());
        for (const QString& id : std::as_const(sceneColumns)) {
            if (!others.contains(id, nameOfId.value(id)))
                newColumns.insert(id);
        }
    }

    editOtherStoredDiagrams(model, [&](QJsonObject& stored) {
        return editStoredEntities(stored, [&](QJsonObject& entity) {
            if (!isStoredTableEntity(entity, table->id()))
                return false;
            const QJsonObject copy = rewriteStoredEntity(entity, table, specs, columnIds, newColumns);
            // An identical copy is reported as unchanged, so the stored entity is not replaced.
            if (copy == entity)
                return false;
            entity = copy;
            return true;
        });
    });
}

// Clears a column id from the whole project, not just its own table, because mappings and foreign
// keys elsewhere may name it. It works from the id alone and does not delete the column itself.
void ProjectSync::forgetColumnReferences(const QString& columnId)
{
    if (!m_project || columnId.isEmpty())
        return;
    const QList<MappingItem*> mappings = m_project->allMappings();
    for (MappingItem* mapping : mappings) {
        if (!mapping)
            continue;
        // The two sides are tested separately, so a mapping that uses the column as both source
        // and target loses both.
        if (mapping->sourceColumnId() == columnId)
            mapping->setSourceColumnId(QString());
        if (mapping->targetColumnId() == columnId)
            mapping->setTargetColumnId(QString());
    }
    visitTables(m_project, [&columnId](ModelItem*, TableItem* table) {
        const QList<ConstraintItem*> constraints = table->constraints();
        for (ConstraintItem* constraint : constraints) {
            if (!constraint)
                continue;
            // A foreign key's two lists are paired by position: the pair goes as a whole.
            if (constraint->type() == ConstraintItem::ForeignKey) {
                constraint->removeColumnPairs(columnId);
                continue;
            }
            QStringList columns = constraint->columns();
            // The setter runs only when an id was really taken out, which leaves unrelated
            // constraints untouched.
            if (columns.removeAll(columnId) > 0)
                constraint->setColumns(columns);
            QStringList referenced = constraint->referencedColumns();
            if (referenced.removeAll(columnId) > 0)
                constraint->setReferencedColumns(referenced);
        }
        const QList<IndexItem*> indexes = table->indexes();
        for (IndexItem* index : indexes) {
            if (!index)
                continue;
            QStringList columns = index->columns();
            if (columns.removeAll(columnId) > 0)
                index->setColumns(columns);
        }
        // False tells visitTables to go on, so every table is reached.
        return false;
    });
}

// Redistributes the current entity's table to the diagrams after a change that did not come from
// its rows. Views have no table to send, and a call made during a running propagation is ignored.
void ProjectSync::onColumnPresentationChanged()
{
    if (m_propagatingColumns || m_suppressModelSync || !m_currentEntity ||
        m_currentEntity->kind() == EntityKind::EntityView)
        return;
    ModelItem* model = nullptr;
    TableItem* table = findTableForDetails(stableEntityId(m_currentEntity), &model);
    if (table)
        propagateTableColumns(model, table);
}
