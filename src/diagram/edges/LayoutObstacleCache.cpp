#include "diagram/edges/LayoutObstacleCache.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/SceneRoutingSession.h"

#include "diagram/items/EntityItem.h"

#include <QGraphicsScene>
#include <QSet>

LayoutObstacleCache::LayoutObstacleCache(QGraphicsScene* scene)
{
    if (!scene)
        return;
    m_snapshot.emplace(entityBoxes(scene));
    m_inUse.emplace(SceneRoutingSession::of(scene), *m_snapshot);
}

LayoutObstacleCache::~LayoutObstacleCache()
{
    // The snapshot leaves the session before it goes.
    m_inUse.reset();
}

QList<ObstacleSnapshot::Box> LayoutObstacleCache::entityBoxes(const QGraphicsScene* scene)
{
    QList<ObstacleSnapshot::Box> boxes;
    for (const QGraphicsItem* item : itemsTopmostFirst(scene)) {
        if (item->type() == EntityItem::Type)
            boxes.append({item, item->sceneBoundingRect()});
    }
    return boxes;
}

QList<QGraphicsItem*> LayoutObstacleCache::itemsTopmostFirst(const QGraphicsScene* scene)
{
    if (!scene)
        return {};
    // A rectangle query walks the item tree in stacking order with or without an index.
    constexpr double kFar = 1.0e300;
    QList<QGraphicsItem*> ordered =
        scene->items(QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    // Hidden, fully transparent or not finitely placed items escape the query: they follow in the
    // scene's own order.
    const QList<QGraphicsItem*> all = scene->items(Qt::DescendingOrder);
    if (all.size() != ordered.size()) {
        const QSet<QGraphicsItem*> found(ordered.cbegin(), ordered.cend());
        for (QGraphicsItem* item : all) {
            if (!found.contains(item))
                ordered.append(item);
        }
    }
    return ordered;
}

QList<QRectF> entityObstacles(QGraphicsScene* scene, const QGraphicsItem* fromEnd, const QGraphicsItem* toEnd,
                              const QRectF* region)
{
    if (!scene)
        return {};
    const RoutingSession* session = SceneRoutingSession::find(scene);
    if (const ObstacleSnapshot* snapshot = session ? session->snapshot() : nullptr)
        return snapshot->obstacles(fromEnd, toEnd, region);
    return entityObstacleRects(scene, fromEnd, toEnd, region);
}
