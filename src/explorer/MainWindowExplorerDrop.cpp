// Dropping explorer tables and views onto the diagram: entities from the model or another diagram's
// copy, and the model's relationships drawn between them.
#include "app/MainWindow.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ProjectTreeModel.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "sync/ProjectSync.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopedValueRollback>

#include <cmath>

// Turns a drop payload of table and view ids into entities on the scene, then draws the current
// model's relationships between them. The drop handler makes sure a model and a diagram are
// current, parses the JSON, places the entities, links them and captures the diagram. The two
// hashes filled here are shared through the drop: placing adds new entities, linking looks up both
// ends and adds new edges. Scene and model objects meet by id, so a placed entity carries the id
// of its table or view. Linking has to follow placing, because an edge needs both ends on the
// scene.
void MainWindow::indexSceneItems(QHash<QString, EntityItem*>& entities, QHash<QString, EdgeItem*>& edges) const
{
    // One walk in stacking order: the first hit of an id is the one findEntityOnScene and findEdgeOnScene
    // answer with.
    const QList<QGraphicsItem*> items = m_scene->items(Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        if (item->type() == EntityItem::Type) {
            auto* entity = static_cast<EntityItem*>(item);
            // QHash::insert would replace an earlier entry, so this check is what keeps the
            // topmost item when an id occurs twice.
            if (!entities.contains(entity->id()))
                entities.insert(entity->id(), entity);
        } else if (item->type() == EdgeItem::Type) {
            auto* edge = static_cast<EdgeItem*>(item);
            // Edges without an id stay out; they would otherwise share the one empty key.
            if (!edge->id().isEmpty() && !edges.contains(edge->id()))
                edges.insert(edge->id(), edge);
        }
    }
}

void MainWindow::onExplorerDropRequested(const QByteArray& payload, const QPointF& scenePos)
{
    if (!m_scene || payload.isEmpty())
        return;
    // A project without a current model ends the drop. A new project is created just when there is
    // none at all, and the model is checked again afterwards.
    if (!currentModel()) {
        if (project())
            return;
        createEmptyProject();
        if (!currentModel())
            return;
    }
    // The entity needs a diagram to land on: the model's first one is taken, or a new one is
    // added, and an empty name is filled in.
    if (!currentDiagram()) {
        const QList<DiagramItem*> diagrams = currentModel()->diagrams();
        m_sync->setCurrentDiagram(diagrams.isEmpty() ? currentModel()->addDiagram() : diagrams.first());
        if (currentDiagram()->name().isEmpty())
            currentDiagram()->setName(uniqueDiagramName(currentModel()));
    }
    // Malformed JSON gives a null document, which the isObject check below turns away.
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    if (!document.isObject())
        return;
    const QJsonArray items = document.object().value(QStringLiteral("items")).toArray();
    if (items.isEmpty())
        return;

    // Also takes the ids of entities that were already on the diagram, so their relationships are
    // completed too and the capture at the end still runs.
    QStringList placedIds;
    {
        // Lives to the end of this block: it covers placing and linking, and is gone before the
        // diagram is captured and the tree selection is synced.
        const ProjectSync::Quiet guard(*m_sync);
        m_scene->clearSelection();
        // Users drop many tables at once: the scene is indexed once for the whole drop.
        QHash<QString, EntityItem*> entities;
        QHash<QString, EdgeItem*> edges;
        indexSceneItems(entities, edges);
        const QList<RelationshipItem*> relationships = currentModel()->relationships();
        // Points the member at the local list for the length of this block, so the helpers reuse
        // one list. Being declared after the list, the rollback runs before the list is destroyed
        // and leaves no dangling pointer.
        const QScopedValueRollback<const QList<RelationshipItem*>*> sorted(m_dropRelationships, &relationships);
        int placed = 0;
        // Snaps to a grid of 20 units: x = 47 gives 2.35, rounds to 2 and lands on 40, while x =
        // 50 gives 2.5, rounds away from zero to 3 and lands on 60.
        const double snappedX = 20.0 * std::round(scenePos.x() / 20.0);
        const double snappedY = 20.0 * std::round(scenePos.y() / 20.0);
        for (const QJsonValue& value : items) {
            const QJsonObject item = value.toObject();
            const QString kind = item.value(QStringLiteral("kind")).toString();
            const QString id = item.value(QStringLiteral("id")).toString();
            if (id.isEmpty())
                continue;
            // The id must name a table or view of the current model; an item of another kind or
            // with an unknown id is skipped without ending the drop.
            if (kind == ExplorerKind::Table) {
                if (!currentModel()->table(id))
                    continue;
            } else if (kind == ExplorerKind::View) {
                if (!currentModel()->view(id))
                    continue;
            } else {
                continue;
            }
            // An entity already on the diagram is selected where it stands. An id repeated in the
            // payload ends here as well, since placing adds it to the hash.
            if (EntityItem* present = entities.value(id)) {
                present->setSelected(true);
                if (!placedIds.contains(id))
                    placedIds.append(id);
                continue;
            }
            // New entities cascade by 40 units each way, so the third one sits 80 right of and 80
            // below the first. Skipped and already present items don't advance the counter and
            // leave no gap.
            const QPointF at(snappedX + 40.0 * placed, snappedY + 40.0 * placed);
            if (EntityItem* entity = placeModelEntityOnDiagram(kind, id, at)) {
                entities.insert(id, entity);
                entity->setSelected(true);
                placedIds.append(id);
                ++placed;
            }
        }
        connectRelationshipsForDroppedEntities(placedIds, entities, edges);
    }
    if (placedIds.isEmpty())
        return;
    // The scene rectangle only grows here, to hold the items with a margin of 100 on each side.
    const QRectF rect = m_scene->itemsBoundingRect().adjusted(-100, -100, 100, 100);
    if (!m_scene->sceneRect().contains(rect))
        m_scene->setSceneRect(m_scene->sceneRect().united(rect));
    m_sync->captureCurrentDiagram();
    syncTreeSelectionFromScene();
}

// Builds the entity for a model table or view and hands it to the scene, which owns it from
// addItem on. The content comes from the stored JSON if there is any, otherwise from the table's
// columns. Returns null when the kind or id matches nothing in the current model.
EntityItem* MainWindow::placeModelEntityOnDiagram(const QString& kind, const QString& id, const QPointF& scenePos)
{
    if (!m_scene || !currentModel() || id.isEmpty())
        return nullptr;
    QString name;
    TableItem* table = nullptr;
    if (kind == ExplorerKind::View) {
        const ViewItem* view = currentModel()->view(id);
        if (!view)
            return nullptr;
        name = view->name();
    } else if (kind == ExplorerKind::Table) {
        table = currentModel()->table(id);
        if (!table)
            return nullptr;
        name = table->name();
    } else {
        return nullptr;
    }
    const QString title = name.isEmpty() ? QStringLiteral("Entity") : name;
    auto* entity = new EntityItem(title, QSizeF(150, 70));
    if (kind == ExplorerKind::View)
        entity->setKind(EntityKind::EntityView);
    entity->setId(id);
    m_scene->addItem(entity);
    const QJsonObject stored = m_sync->storedEntityJson(id);
    // Without stored JSON a table gets its rows from the model and the scene's default colours if
    // that scheme is complete; a view starts without rows.
    if (stored.isEmpty()) {
        if (table)
            populateEntityFromTable(entity, table);
        const DualThemeColorScheme scheme = m_scene->defaultEntityColors();
        if (scheme.isComplete())
            entity->setColorScheme(scheme);
    } else {
        entity->fromJson(stored);
        // Set again after reading the JSON, so that the entity keeps the model object's id
        // whatever the JSON holds.
        entity->setId(id);
        // The entity's JSON reader also takes the stored title; the title is the model object's name.
        if (entity->title() != title)
            entity->setTitle(title);
    }
    // Comes after the JSON is read, so the drop point wins over any stored position.
    entity->setPos(scenePos);
    entity->updateSize();
    // Announced last, when id, rows, title and position are final.
    m_scene->notifyEntityAdded(entity);
    return entity;
}

// Adds one row per column, with its key flags worked out beforehand from the constraints. The
// foreign hash maps a column id to the id of the relationship that its row is linked to.
void MainWindow::populateEntityFromTable(EntityItem* entity, TableItem* table)
{
    if (!entity || !table)
        return;
    QSet<QString> primary;
    if (const ConstraintItem* pk = table->constraintByType(ConstraintItem::PrimaryKey)) {
        const QStringList ids = pk->columns();
        primary = QSet<QString>(ids.cbegin(), ids.cend());
    }
    QSet<QString> unique;
    QHash<QString, QString> foreign;
    // The relationships in name order, sorted once per drop (or once here, at the first foreign key).
    QList<RelationshipItem*> ownList;
    const QList<RelationshipItem*>* relationshipsInOrder = m_dropRelationships;
    // Fetches the list at the first call if no drop has supplied one, then keeps answering with
    // the same list. A table without foreign keys never asks for it.
    const auto relationships = [&]() -> const QList<RelationshipItem*>& {
        if (!relationshipsInOrder) {
            ownList = currentModel()->relationships();
            relationshipsInOrder = &ownList;
        }
        return *relationshipsInOrder;
    };
    const QList<ConstraintItem*> constraints = table->constraints();
    for (const ConstraintItem* constraint : constraints) {
        if (!constraint)
            continue;
        if (constraint->type() == ConstraintItem::Unique) {
            const QStringList ids = constraint->columns();
            for (const QString& id : ids)
                unique.insert(id);
            continue;
        }
        if (constraint->type() != ConstraintItem::ForeignKey || !currentModel())
            continue;
        QString edgeId;
        // The relationship that names this constraint is the exact match and is tried first.
        if (!constraint->id().isEmpty()) {
            for (const RelationshipItem* rel : relationships()) {
                if (rel->constraintId() == constraint->id()) {
                    edgeId = rel->id();
                    break;
                }
            }
        }
        // Otherwise the first relationship that ends at this table is taken, provided it starts at
        // the referenced table. A constraint without a referenced table accepts any start.
        if (edgeId.isEmpty()) {
            for (const RelationshipItem* rel : relationships()) {
                if (rel->toTableId() == table->id()
                    && (constraint->referencedTableId().isEmpty() || rel->fromTableId() == constraint->referencedTableId())) {
                    edgeId = rel->id();
                    break;
                }
            }
        }
        // A foreign key without a matching relationship leaves its columns unmarked, as there is
        // no edge to link them to.
        if (edgeId.isEmpty())
            continue;
        const QStringList ids = constraint->columns();
        // A column in two foreign keys keeps the relationship of the later one, because insert
        // replaces the value.
        for (const QString& id : ids)
            foreign.insert(id, edgeId);
    }
    const QList<ColumnItem*> columns = table->columns();
    for (const ColumnItem* column : columns) {
        if (!column)
            continue;
        const QString id = column->id();
        const bool isForeign = foreign.contains(id);
        entity->addAttribute(column->name(), column->displayType(), primary.contains(id), unique.contains(id),
                             isForeign, false);
        if (!isForeign)
            continue;
        // Searches from the end, so that the last row with this name is linked and not an earlier
        // one of the same name. The name is trimmed for the comparison.
        for (int row = entity->attributeCount() - 1; row >= 0; --row) {
            if (entity->attributeName(row) == column->name().trimmed()) {
                entity->linkAttributeToEdge(row, foreign.value(id));
                break;
            }
        }
    }
}

// For callers without an index of their own: it builds both hashes from the scene and drops them
// afterwards.
void MainWindow::connectRelationshipsForDroppedEntities(const QStringList& placedIds)
{
    if (!m_scene)
        return;
    QHash<QString, EntityItem*> entities;
    QHash<QString, EdgeItem*> edges;
    indexSceneItems(entities, edges);
    connectRelationshipsForDroppedEntities(placedIds, entities, edges);
}

// Draws the relationships that touch a placed id, have both ends on the scene and have no edge
// there yet. The edges hash is updated on the way, so an id is not drawn twice in one run.
void MainWindow::connectRelationshipsForDroppedEntities(const QStringList& placedIds,
                                                        QHash<QString, EntityItem*>& entities,
                                                        QHash<QString, EdgeItem*>& edges)
{
    if (!m_scene || !currentModel() || placedIds.isEmpty())
        return;
    const QSet<QString> placed(placedIds.cbegin(), placedIds.cend());
    // Filled only outside a drop; the reference below then binds to whichever list applies.
    const QList<RelationshipItem*> ownList =
        m_dropRelationships ? QList<RelationshipItem*>() : currentModel()->relationships();
    const QList<RelationshipItem*>& relationships = m_dropRelationships ? *m_dropRelationships : ownList;
    for (RelationshipItem* rel : relationships) {
        // One placed end is enough: dropping a table beside one that is already there still draws
        // the relationship between them.
        if (!rel || (!placed.contains(rel->fromTableId()) && !placed.contains(rel->toTableId())))
            continue;
        if (!rel->id().isEmpty() && edges.contains(rel->id()))
            continue;
        EntityItem* from = rel->fromTableId().isEmpty() ? nullptr : entities.value(rel->fromTableId());
        EntityItem* to = rel->toTableId().isEmpty() ? nullptr : entities.value(rel->toTableId());
        if (!from || !to)
            continue;
        EdgeItem* edge = m_scene->createEdge(from, to, false);
        if (!edge)
            continue;
        if (!rel->id().isEmpty()) {
            // The edge has no id setter of its own: its JSON reader with only an "id" sets just that.
            edge->fromJson(QJsonObject{{QStringLiteral("id"), rel->id()}}, {});
            edges.insert(rel->id(), edge);
        }
        m_sync->applyStoredRelationshipNotation(edge, rel);
        if (edge->isEntityViewEdge()) {
            // If from is a view it is the end that inherits, even when to is a view as well.
            EntityItem* viewEnd = from->kind() == EntityKind::EntityView ? from : to;
            EntityItem* other = viewEnd == from ? to : from;
            viewEnd->inheritAttributesFrom(other, edge->id());
        }
        // Runs last, after the notation and any inherited rows are in place.
        edge->updatePath();
    }
}
