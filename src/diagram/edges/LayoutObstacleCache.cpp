#include "diagram/edges/LayoutObstacleCache.h"

#include "diagram/edges/RouteGeometry.h"
#include "diagram/items/EntityItem.h"

#include <QGraphicsScene>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

LayoutObstacleCache* innermost = nullptr;

// A box spanning more cells than this along one axis is checked by every query instead.
constexpr int kMaxCellSpan = 64;
// Cell indices stay far inside int.
constexpr double kMaxCellIndex = 1.0e8;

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
    // Cells about twice the size of a typical box: a route's search area then covers a handful.
    if (!m_entries.isEmpty()) {
        double extent = 0.0;
        int counted = 0;
        for (const Entry& entry : std::as_const(m_entries)) {
            const double size = std::max(std::abs(entry.box.width()), std::abs(entry.box.height()));
            if (std::isfinite(size)) {
                extent += size;
                ++counted;
            }
        }
        if (counted > 0)
            m_cellSize = std::max(64.0, 2.0 * extent / counted);
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        if (!cellRange(m_entries[i].box, x0, y0, x1, y1) || x1 - x0 >= kMaxCellSpan || y1 - y0 >= kMaxCellSpan) {
            m_everywhere.append(i);
            continue;
        }
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y)
                m_grid[cellKey(x, y)].append(i);
        }
    }
    m_stamp.fill(-1, m_entries.size());
    innermost = this;
}

bool LayoutObstacleCache::cellRange(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const
{
    const QRectF r = box.normalized();
    const double left = std::floor(r.left() / m_cellSize);
    const double top = std::floor(r.top() / m_cellSize);
    const double right = std::floor(r.right() / m_cellSize);
    const double bottom = std::floor(r.bottom() / m_cellSize);
    for (double v : {left, top, right, bottom}) {
        if (!std::isfinite(v) || std::abs(v) > kMaxCellIndex)
            return false;
    }
    x0 = int(left);
    y0 = int(top);
    x1 = int(right);
    y1 = int(bottom);
    return true;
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
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    const bool indexed = region && cellRange(*region, x0, y0, x1, y1) &&
                         (qint64(x1 - x0 + 1) * qint64(y1 - y0 + 1) <= qint64(m_entries.size()));
    if (indexed) {
        ++m_query;
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                const auto cell = m_grid.constFind(cellKey(x, y));
                if (cell == m_grid.constEnd())
                    continue;
                for (int i : cell.value()) {
                    if (m_stamp[i] != m_query) {
                        m_stamp[i] = m_query;
                        candidates.append(i);
                    }
                }
            }
        }
        candidates.append(m_everywhere);
        std::sort(candidates.begin(), candidates.end());
    }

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
