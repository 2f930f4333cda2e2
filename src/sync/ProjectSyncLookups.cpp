// Lookups: from an id to the entity or edge on the scene, the permanent id of an entity, and the model
// objects the properties panel binds, and the default names of new models and diagrams.
#include "sync/ProjectSync.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/ColumnItem.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"

#include <QSet>
#include <QUuid>

namespace {

// Qt's value for "no particular order" in item queries: the walk skips the sort by stacking order.
const auto UnsortedItems = static_cast<Qt::SortOrder>(-1);

// The item of that type and id that comes first in the scene's descending stacking order. One unsorted
// walk finds the candidates; only when several share the id does the stacking order decide, so the
// usual lookup costs no sort of all scene items.
template <typename Item, typename IdOf>
Item* topmostItemWithId(const QGraphicsScene* scene, int type, const QString& id, IdOf idOf)
{
    if (!scene || id.isEmpty())
        return nullptr;
    Item* found = nullptr;
    int matches = 0;
    const QList<QGraphicsItem*> all = scene->items(UnsortedItems);
    for (QGraphicsItem* item : all) {
        if (item->type() != type)
            continue;
        // The cast relies on the type test above, so the type passed in must be the one Item
        // reports.
        auto* candidate = static_cast<Item*>(item);
        if (idOf(candidate) != id)
            continue;
        // A second match is enough to know that stacking order must decide, so counting stops
        // there.
        found = candidate;
        if (++matches > 1)
            break;
    }
    // No match returns null and a single match needs no order; only duplicates go on to the sorted
    // walk.
    if (matches <= 1)
        return found;
    const QList<QGraphicsItem*> ordered = scene->items(Qt::DescendingOrder);
    for (QGraphicsItem* item : ordered) {
        if (item->type() == type && idOf(static_cast<Item*>(item)) == id)
            return static_cast<Item*>(item);
    }
    return nullptr;
}

// Whether the entity's id member is empty: EntityItem::id then answers with its address.
bool hasNoId(const EntityItem* entity)
{
    return entity->id() == QString::number(reinterpret_cast<quintptr>(entity));
}

// The object of that id: the current model first, then every model in name order.
template <typename Item, typename Lookup>
Item* findInProject(ProjectItem* project, ModelItem* current, const QString& id, ModelItem** model,
                    Lookup lookup)
{
    // Cleared before any early return, so a failed lookup leaves the caller with null rather than
    // an old model.
    if (model)
        *model = nullptr;
    if (id.isEmpty() || !project)
        return nullptr;
    // When an id exists in several models, the current one wins. Callers that do not need the
    // owner may pass null for model.
    if (current) {
        if (Item* found = lookup(current, id)) {
            if (model)
                *model = current;
            return found;
        }
    }
    const QList<ModelItem*> models = project->models();
    for (ModelItem* candidate : models) {
        if (!candidate)
            continue;
        if (Item* found = lookup(candidate, id)) {
            if (model)
                *model = candidate;
            return found;
        }
    }
    return nullptr;
}

} // namespace

// Gives an entity a lasting id the first time one is needed. The address that stands in for a
// missing id is only meaningful while the object lives, so it must not be used to link to a table.
// Later calls return the id set here; a null entity gives an empty string.
QString ProjectSync::stableEntityId(EntityItem* entity)
{
    if (!entity)
        return QString();
    if (!hasNoId(entity))
        return entity->id();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entity->setId(id);
    return id;
}

EntityItem* ProjectSync::findEntityOnScene(const QString& id) const
{
    return topmostItemWithId<EntityItem>(m_scene, EntityItem::Type, id,
                                         [](const EntityItem* e) { return e->id(); });
}

EdgeItem* ProjectSync::findEdgeOnScene(const QString& id) const
{
    return topmostItemWithId<EdgeItem>(m_scene, EdgeItem::Type, id,
                                       [](const EdgeItem* e) { return e->id(); });
}

EntityItem* ProjectSync::resolveEntityById(const QString& id) const
{
    return findEntityOnScene(id);
}

// Returns the first entity among the selected items and passes over edges and other items; null
// when there is no scene or no entity is selected.
EntityItem* ProjectSync::selectedEntityItem() const
{
    if (!m_scene)
        return nullptr;
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    for (QGraphicsItem* item : selected) {
        if (item->type() == EntityItem::Type)
            return static_cast<EntityItem*>(item);
    }
    return nullptr;
}

TableItem* ProjectSync::findTableForDetails(const QString& id, ModelItem** model) const
{
    return findInProject<TableItem>(m_project, m_currentModel, id, model,
                                    [](ModelItem* m, const QString& i) { return m->table(i); });
}

ViewItem* ProjectSync::findViewForDetails(const QString& id, ModelItem** model) const
{
    return findInProject<ViewItem>(m_project, m_currentModel, id, model,
                                   [](ModelItem* m, const QString& i) { return m->view(i); });
}

// The id is settled first, because both synchronisation and lookup depend on it. The rows are then
// synchronised, so the table returned already reflects them. That step may itself register a
// missing table; the branch below covers the cases where it returned early. Unlike
// findTableForDetails, this needs a non-null model pointer, as the fallback writes through it.
TableItem* ProjectSync::tableForEntity(EntityItem* entity, ModelItem** model)
{
    const QString id = stableEntityId(entity);
    syncTableColumnsFromEntity(entity);
    TableItem* table = findTableForDetails(id, model);
    if (!table && m_currentModel) {
        registerEntityInModel(entity);
        table = m_currentModel->table(id);
        *model = m_currentModel;
    }
    return table;
}

// Works like tableForEntity but without a column synchronisation, which does nothing for views.
// The model pointer must not be null here either.
ViewItem* ProjectSync::viewForEntity(EntityItem* entity, ModelItem** model)
{
    const QString id = stableEntityId(entity);
    ViewItem* view = findViewForDetails(id, model);
    if (!view && m_currentModel) {
        registerEntityInModel(entity);
        view = m_currentModel->view(id);
        *model = m_currentModel;
    }
    return view;
}

// Calls visit for each table, model by model, until it returns true. The result tells whether a
// visit stopped the walk, so false means that all tables were seen or there was no project.
bool ProjectSync::visitTables(const ProjectItem* project,
                              const std::function<bool(ModelItem*, TableItem*)>& visit)
{
    if (!project)
        return false;
    const QList<ModelItem*> models = project->models();
    for (ModelItem* model : models) {
        if (!model)
            continue;
        const QList<TableItem*> tables = model->tables();
        for (TableItem* table : tables) {
            if (table && visit(model, table))
                return true;
        }
    }
    return false;
}

// Searches every table in the project, since the id alone does not tell the owner. Model and table
// are written only when the column is found, so callers must check the result before reading them,
// and neither pointer may be null.
ColumnItem* ProjectSync::findColumn(const QString& columnId, ModelItem** model, TableItem** table) const
{
    if (columnId.isEmpty())
        return nullptr;
    ColumnItem* found = nullptr;
    visitTables(m_project, [&](ModelItem* candidate, TableItem* owner) {
        found = owner->columnById(columnId);
        if (!found)
            return false;
        *model = candidate;
        *table = owner;
        return true;
    });
    return found;
}

QString ProjectSync::uniqueModelName() const
{
    QSet<QString> taken;
    // Without a project nothing is taken, and the first name offered is Model 1.
    if (project()) {
        const QList<ModelItem*> models = project()->models();
        for (const ModelItem* model : models)
            taken.insert(model->name());
    }
    return firstFreeName(QStringLiteral("Model "), taken, Qt::CaseSensitive);
}

// Names need to be unique only within the given model, so two models can each have a Diagram 1.
QString ProjectSync::uniqueDiagramName(const ModelItem* model) const
{
    QSet<QString> taken;
    if (model) {
        const QList<DiagramItem*> diagrams = model->diagrams();
        for (const DiagramItem* diagram : diagrams)
            taken.insert(diagram->name());
    }
    return firstFreeName(QStringLiteral("Diagram "), taken, Qt::CaseSensitive);
}

// Counts up from 1 and fills gaps: with Model 1 and Model 3 taken, the result is Model 2. The loop
// ends because the taken set is finite.
QString ProjectSync::firstFreeName(const QString& prefix, const QSet<QString>& taken,
                                   Qt::CaseSensitivity sensitivity)
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        // Only the candidate is lower-cased, so for a case-insensitive search the caller must
        // supply the taken names in lower case already.
        if (!taken.contains(sensitivity == Qt::CaseSensitive ? name : name.toLower()))
            return name;
    }
}
