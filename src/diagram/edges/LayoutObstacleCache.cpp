#include "diagram/edges/LayoutObstacleCache.h"

#include "diagram/edges/RouteGeometry.h"
#include "diagram/items/EntityItem.h"

#include <QGraphicsScene>

namespace {

LayoutObstacleCache* innermost = nullptr;

} // namespace

LayoutObstacleCache::LayoutObstacleCache(QGraphicsScene* scene) : m_scene(scene), m_outer(innermost)
{
    if (scene) {
        const QList<QGraphicsItem*> items = scene->items(Qt::DescendingOrder);
        for (const QGraphicsItem* item : items) {
            if (item->type() == EntityItem::Type) {
                const QRectF box = item->sceneBoundingRect();
                m_entries.append({item, box, insetRect(box)});
            }
        }
    }
    innermost = this;
}

LayoutObstacleCache::~LayoutObstacleCache()
{
    // Instances are scoped, so the innermost one is always the one going away.
    innermost = m_outer;
}

const LayoutObstacleCache* LayoutObstacleCache::active(const QGraphicsScene* scene)
{
    for (const LayoutObstacleCache* cache = innermost; cache; cache = cache->m_outer) {
        if (scene && cache->m_scene == scene)
            return cache;
    }
    return nullptr;
}

QList<QRectF> LayoutObstacleCache::obstacles(const QGraphicsItem* fromEnd, const QGraphicsItem* toEnd,
                                             const QRectF* region) const
{
    QList<QRectF> result;
    for (const Entry& entry : m_entries) {
        if (entry.item == fromEnd || entry.item == toEnd)
            continue;
        if (region && !region->intersects(entry.box))
            continue;
        result.append(entry.inset);
    }
    return result;
}
