// Model and stored-diagram clean-up: the removal operations every delete flow is built from.
#include "sync/ProjectSync.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "sync/DiagramJsonStrip.h"

#include <QScopedValueRollback>

// Removes relationships, tables and views from a model, and edges and entities from the scene; the
// model half and the scene half work separately and do not call each other here. Removing an
// entity from a model first removes each relationship touching its id, together with the
// constraint on the child table, then the table or view. Removing it from the scene deletes its
// edges first, and forgets the foreign-key columns those edges gave, so a later synchronisation
// does not read the lost rows as deleted columns.
void ProjectSync::removeRelationshipFrom(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    RelationshipItem* rel = model->relationship(id);
    if (!rel)
        return;
    TableItem* child = model->table(rel->toTableId());
    if (child && !rel->constraintId().isEmpty())
        child->removeConstraint(rel->constraintId());
    model->removeRelationship(id);
}

void ProjectSync::removeRelationshipFromModel(const QString& id)
{
    removeRelationshipFrom(m_currentModel, id);
}

QStringList ProjectSync::relationshipIdsAt(const ModelItem* model, const QString& tableId)
{
    QStringList ids;
    if (!model)
        return ids;
    const QList<RelationshipItem*> relationships = model->relationships();
    for (const RelationshipItem* rel : relationships) {
        if (rel && (rel->fromTableId() == tableId || rel->toTableId() == tableId))
            ids.append(rel->id());
    }
    return ids;
}

void ProjectSync::removeEntityFrom(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    // The ids are collected before any removal, because each removal changes the relationship list
    // they come from.
    const QStringList relationshipIds = relationshipIdsAt(model, id);
    for (const QString& relId : relationshipIds)
        removeRelationshipFrom(model, relId);
    model->removeTable(id);
    model->removeView(id);
}

void ProjectSync::removeEntityFromModel(const QString& id)
{
    removeEntityFrom(m_currentModel, id);
}

void ProjectSync::stripFromModelDiagrams(ModelItem* model, const QSet<QString>& entityIds,
                                         const QSet<QString>& edgeIds)
{
    // True is returned for each diagram visited, even when no id was found in it.
    editOtherStoredDiagrams(model, [&](QJsonObject& stored) {
        stripIdsFromDiagramJson(stored, entityIds, edgeIds);
        return true;
    });
}

void ProjectSync::stripItemsFromOtherDiagrams(const QStringList& entityIds, const QStringList& edgeIds)
{
    if (!m_currentModel || (entityIds.isEmpty() && edgeIds.isEmpty()))
        return;
    stripFromModelDiagrams(m_currentModel, QSet<QString>(entityIds.cbegin(), entityIds.cend()),
                           QSet<QString>(edgeIds.cbegin(), edgeIds.cend()));
}

void ProjectSync::deleteEdgeKeepingColumns(EdgeItem* edge)
{
    if (!edge)
        return;
    // With rows remembered as {a, b, c} and b tied to this edge, {a, c} remains, so b's column
    // survives the next synchronisation.
    if (EntityItem* child = edge->toEntity(); child && edge->removesFksOnDestroy() && !edge->id().isEmpty()) {
        QSet<QString> leaving;
        for (int i = 0; i < child->attributeCount(); ++i) {
            if (child->attributeFkEdgeId(i) == edge->id() && !child->attributeColumnId(i).isEmpty())
                leaving.insert(child->attributeColumnId(i));
        }
        forgetEntityColumns(child, leaving);
    }
    delete edge;
}

void ProjectSync::removeLiveEntity(const QString& id)
{
    EntityItem* entity = findEntityOnScene(id);
    if (!entity)
        return;
    if (entity == m_currentEntity)
        m_currentEntity = nullptr;
    // While this flag is set, syncTableColumnsFromEntity returns at once, so rows vanishing with
    // the edges do not reach the model.
    const QScopedValueRollback<bool> guard(m_suppressModelSync, true);
    const QList<EdgeItem*> edges = entity->edges();
    QList<EdgeItem*> distinct;
    // An edge listed twice must be deleted only once.
    for (EdgeItem* edge : edges) {
        if (edge && !distinct.contains(edge))
            distinct.append(edge);
    }
    // Edges go before the entity, since deleteEdgeKeepingColumns reads their child, which may be
    // this entity.
    for (EdgeItem* edge : std::as_const(distinct))
        deleteEdgeKeepingColumns(edge);
    delete entity;
}
