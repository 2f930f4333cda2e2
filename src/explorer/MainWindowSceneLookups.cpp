// Scene lookups of MainWindow: from an id to the entity or edge on the current scene, and the
// permanent id of an entity.
#include "app/MainWindow.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"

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
        auto* candidate = static_cast<Item*>(item);
        if (idOf(candidate) != id)
            continue;
        found = candidate;
        if (++matches > 1)
            break;
    }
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

} // namespace

QString MainWindow::stableEntityId(EntityItem* entity)
{
    if (!entity)
        return QString();
    if (!hasNoId(entity))
        return entity->id();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entity->setId(id);
    return id;
}

EntityItem* MainWindow::findEntityOnScene(const QString& id) const
{
    return topmostItemWithId<EntityItem>(m_scene, EntityItem::Type, id,
                                         [](const EntityItem* e) { return e->id(); });
}

EdgeItem* MainWindow::findEdgeOnScene(const QString& id) const
{
    return topmostItemWithId<EdgeItem>(m_scene, EdgeItem::Type, id, [](const EdgeItem* e) { return e->id(); });
}

EntityItem* MainWindow::resolveEntityById(const QString& id) const
{
    return findEntityOnScene(id);
}

EntityItem* MainWindow::selectedEntityItem() const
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
