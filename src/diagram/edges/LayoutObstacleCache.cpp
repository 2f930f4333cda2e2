#include "diagram/edges/LayoutObstacleCache.h"

#include "diagram/edges/EdgeItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/routing/RectGrid.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteObstacleIndex.h"

#include <QGraphicsScene>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

LayoutObstacleCache* innermost = nullptr;

} // namespace

LayoutObstacleCache::LayoutObstacleCache(QGraphicsScene* scene) : m_scene(scene), m_outer(innermost)
{
    if (scene) {
        const QList<QGraphicsItem*> items = itemsTopmostFirst(scene);
        for (const QGraphicsItem* item : items) {
            if (item->type() == EntityItem::Type) {
                const QRectF box = item->sceneBoundingRect();
                m_entries.append({item, box, insetRect(box)});
            }
        }
    }
    QList<QRectF> boxes;
    for (const Entry& entry : std::as_const(m_entries))
        boxes.append(entry.box);
    m_grid = std::make_unique<RectGrid>(boxes);
    innermost = this;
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
    // The grid only narrows down which entries are tested: the answer is the scan's, in entry order.
    QList<int> candidates;
    const bool indexed = region && m_grid->candidates(*region, candidates);

    QList<QRectF> result;
    auto take = [&](const Entry& entry) {
        if (entry.item == fromEnd || entry.item == toEnd)
            return;
        if (region && !region->intersects(entry.box))
            return;
        result.append(entry.inset);
    };
    if (indexed) {
        for (int i : std::as_const(candidates))
            take(m_entries[i]);
    } else {
        for (const Entry& entry : m_entries)
            take(entry);
    }
    return result;
}

OrthogonalRouteSearch::IndexedObstacles
LayoutObstacleCache::indexedObstacles(const QGraphicsItem* fromEnd, const QGraphicsItem* toEnd) const
{
    if (!m_index) {
        QList<QRectF> boxes;
        boxes.reserve(m_entries.size());
        for (int i = 0; i < int(m_entries.size()); ++i) {
            boxes.append(m_entries[i].box);
            m_entryOf.insert(m_entries[i].item, i);
        }
        m_index = std::make_unique<RouteObstacleIndex>(boxes);
    }
    return {m_index.get(), m_entryOf.value(fromEnd, -1), m_entryOf.value(toEnd, -1)};
}

QList<QRectF> entityObstacles(QGraphicsScene* scene, const QGraphicsItem* fromEnd, const QGraphicsItem* toEnd,
                              const QRectF* region)
{
    if (!scene)
        return {};
    if (const LayoutObstacleCache* cache = LayoutObstacleCache::active(scene))
        return cache->obstacles(fromEnd, toEnd, region);
    return entityObstacleRects(scene, fromEnd, toEnd, region);
}
