// Key markers: the entity's primary-key, unique and foreign-key markers follow the table's constraints.
#include "details/TableDetailsController.h"

#include "diagram/items/EntityItem.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/ModelItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "sync/TableAttributeRows.h"

#include <QHash>
#include <QSet>

// Brings the entity's key flags in line with the rows built from the table. Rows and attributes
// are matched by name, so an attribute whose name is not among the key rows loses its flags.
void TableDetailsController::syncKeyMarkers()
{
    if (!m_table || !m_entity || m_entity->kind() != EntityKind::Table)
        return;
    QSet<QString> primaryNames;
    QSet<QString> uniqueNames;
    const QList<AttributeSpec> rows = buildAttributesFromTable(m_table);
    for (const AttributeSpec& row : rows) {
        if (row.isPrimaryKey) {
            primaryNames.insert(row.name);
            // A key column is never nullable.
            ColumnItem* column = m_table->columnById(row.columnId);
            // This writes to the table itself, not just to the diagram, and does not count towards
            // the change signal below.
            if (column && column->isNullable())
                column->setNullable(false);
        }
        if (row.isUniqueKey)
            uniqueNames.insert(row.name);
    }

    bool changed = false;
    for (int i = 0; i < m_entity->attributeCount(); ++i) {
        const QString name = m_entity->attributeName(i);
        const bool isPrimary = primaryNames.contains(name);
        const bool isUnique = uniqueNames.contains(name);
        // Flags are written only where they differ, so a second run over an unchanged table sets
        // nothing and emits nothing.
        if (m_entity->isAttributePrimaryKey(i) != isPrimary || m_entity->isAttributeUniqueKey(i) != isUnique) {
            m_entity->setAttributeKeyFlags(i, isPrimary, isUnique);
            changed = true;
        }
    }
    // During a refresh the markers are still updated, but the signal is held back.
    if (changed && !m_refreshing)
        emit columnPresentationChanged();
}

// Works in two passes: first it collects which relationship each foreign-key column belongs to,
// then it sets or clears the edge id of the entity's attributes by name.
void TableDetailsController::syncForeignKeyMarkers()
{
    if (!m_table || !m_entity || !m_model || m_entity->kind() != EntityKind::Table)
        return;
    QHash<QString, QString> relationshipByName;
    // Holds the relationships this table may clear markers for. An edge id outside this set is
    // left alone in the last loop.
    QSet<QString> tableRelationships;
    const QList<ConstraintItem*> constraints = m_table->constraints();
    for (ConstraintItem* constraint : constraints) {
        if (!constraint || constraint->type() != ConstraintItem::ForeignKey)
            continue;
        const QString relationshipId = relationshipIdForConstraint(constraint);
        if (relationshipId.isEmpty())
            continue;
        tableRelationships.insert(relationshipId);
        const QStringList ids = constraint->columns();
        // A later constraint replaces an earlier one: if a column is part of two foreign keys that
        // both have a relationship, it is marked with that of the second.
        for (const QString& id : ids) {
            if (const ColumnItem* column = m_table->columnById(id))
                relationshipByName.insert(column->name(), relationshipId);
        }
    }
    const QList<RelationshipItem*> relationships = m_model->relationships();
    for (const RelationshipItem* relationship : relationships) {
        // Relationships that end at this table count as well, even when no constraint leads to
        // them. A marker left behind by a removed constraint can so be cleared.
        if (relationship && relationship->toTableId() == m_table->id())
            tableRelationships.insert(relationship->id());
    }
    for (int i = 0; i < m_entity->attributeCount(); ++i) {
        const QString name = m_entity->attributeName(i);
        const auto found = relationshipByName.constFind(name);
        if (found != relationshipByName.constEnd()) {
            m_entity->setAttributeFkEdgeId(i, found.value());
            continue;
        }
        const QString fkEdgeId = m_entity->attributeFkEdgeId(i);
        // A row tied to an edge that is not one of this table's relationships keeps its marker.
        if (!fkEdgeId.isEmpty() && tableRelationships.contains(fkEdgeId))
            m_entity->setAttributeFkEdgeId(i, QString());
    }
}

QString TableDetailsController::relationshipIdForConstraint(ConstraintItem* constraint) const
{
    // An empty id is turned away first, since it would match any relationship that has no
    // constraint id.
    if (!m_model || !constraint || constraint->id().isEmpty())
        return QString();
    const QList<RelationshipItem*> relationships = m_model->relationships();
    for (const RelationshipItem* relationship : relationships) {
        if (relationship && relationship->constraintId() == constraint->id())
            return relationship->id();
    }
    return QString();
}
