// Model and stored-diagram clean-up: the removal operations every delete flow is built from.
#include "app/MainWindow.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/DiagramJsonStrip.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"

#include <QScopedValueRollback>

// Removes the relationship together with the constraint it names on the table at its "to" end. An
// unknown id changes nothing.
void MainWindow::removeRelationshipFrom(ModelItem* model, const QString& id)
{
    if (!model || id.isEmpty())
        return;
    RelationshipItem* rel = model->relationship(id);
    if (!rel)
        return;
    // The child table and constraint id are read while the relationship still exists. If the table
    // is gone, the relationship is removed all the same.
    TableItem* child = model->table(rel->toTableId());
    if (child && !rel->constraintId().isEmpty())
        child->removeConstraint(rel->constraintId());
    model->removeRelationship(id);
}

void MainWindow::removeRelationshipFromModel(const QString& id)
{
    removeRelationshipFrom(m_currentModel, id);
}

void MainWindow::removeEntityFromModel(const QString& id)
{
    if (!m_currentModel || id.isEmpty())
        return;
    // Ids are collected first, so no relationship pointer is used after removals have begun. A
    // relationship from the table to itself satisfies both comparisons but is added once.
    QStringList relationshipIds;
    const QList<RelationshipItem*> relationships = m_currentModel->relationships();
    for (const RelationshipItem* rel : relationships) {
        if (rel && (rel->fromTableId() == id || rel->toTableId() == id))
            relationshipIds.append(rel->id());
    }
    // Relationships go before the table, while their child tables can still be looked up to drop
    // the constraints.
    for (const QString& relId : std::as_const(relationshipIds))
        removeRelationshipFromModel(relId);
    // The id does not tell a table from a view, so removal is asked of both.
    m_currentModel->removeTable(id);
    m_currentModel->removeView(id);
}

void MainWindow::stripFromModelDiagrams(ModelItem* model, const QSet<QString>& entityIds, const QSet<QString>& edgeIds)
{
    if (!model)
        return;
    const QList<DiagramItem*> diagrams = model->diagrams();
    for (DiagramItem* diagram : diagrams) {
        // The open diagram's stored data is not edited here.
        if (!diagram || diagram == m_currentDiagram)
            continue;
        QJsonObject stored = diagram->sceneData();
        stripIdsFromDiagramJson(stored, entityIds, edgeIds);
        diagram->setSceneData(stored);
    }
}

// Does the same for the current model only, and leaves diagrams that have no stored data
// unwritten.
void MainWindow::stripItemsFromOtherDiagrams(const QStringList& entityIds, const QStringList& edgeIds)
{
    if (!m_currentModel || (entityIds.isEmpty() && edgeIds.isEmpty()))
        return;
    const QSet<QString> entities(entityIds.cbegin(), entityIds.cend());
    const QSet<QString> edges(edgeIds.cbegin(), edgeIds.cend());
    const QList<DiagramItem*> diagrams = m_currentModel->diagrams();
    for (DiagramItem* diagram : diagrams) {
        if (!diagram || diagram == m_currentDiagram)
            continue;
        QJsonObject stored = diagram->sceneData();
        if (stored.isEmpty())
            continue;
        stripIdsFromDiagramJson(stored, entities, edges);
        diagram->setSceneData(stored);
    }
}

void MainWindow::deleteEdgeKeepingColumns(EdgeItem* edge)
{
    if (!edge)
        return;
    // Deleting such an edge takes its foreign-key rows off the child. Their columns are forgotten
    // beforehand, so that the loss of the rows is not taken for a deletion of the columns. With
    // rows c5 and c6 tied to this edge and one tied row without a column id, the set is {c5, c6}.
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

void MainWindow::removeLiveEntity(const QString& id)
{
    EntityItem* entity = findEntityOnScene(id);
    if (!entity)
        return;
    // Cleared before the delete below, which would leave the pointer dangling.
    if (entity == m_currentEntity)
        m_currentEntity = nullptr;
    // Holds model synchronisation off for all the deletions below and restores the earlier value
    // on return.
    const QScopedValueRollback<bool> guard(m_suppressModelSync, true);
    const QList<EdgeItem*> edges = entity->edges();
    // An edge that the entity lists twice must be deleted only once.
    QList<EdgeItem*> distinct;
    for (EdgeItem* edge : edges) {
        if (edge && !distinct.contains(edge))
            distinct.append(edge);
    }
    // Edges go first, since deleteEdgeKeepingColumns still reads the rows of the child, which may
    // be this entity.
    for (EdgeItem* edge : std::as_const(distinct))
        deleteEdgeKeepingColumns(edge);
    delete entity;
}
