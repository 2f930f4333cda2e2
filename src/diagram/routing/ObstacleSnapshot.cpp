/*
 * Answers which boxes stand in a route's way, from a list copied once at construction. The
 * constructor insets each box and builds a grid over the raw ones, which region queries use to
 * avoid a full scan. The route search instead gets an index, built on its first request, and the
 * positions of the two ends to skip.
 */
#include "diagram/routing/ObstacleSnapshot.h"

#include "diagram/routing/RectGrid.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteObstacleIndex.h"

ObstacleSnapshot::ObstacleSnapshot(const QList<Box>& boxes) : m_boxes(boxes)
{
    QList<QRectF> rects;
    rects.reserve(boxes.size());
    m_entries.reserve(boxes.size());
    for (const Box& box : boxes) {
        // Entries and grid rectangles are appended in step, so a number the grid returns is a
        // position in m_entries.
        m_entries.append({box.key, box.box, insetRect(box.box)});
        rects.append(box.box);
    }
    m_grid = std::make_unique<RectGrid>(rects);
}

// Defined here because unique_ptr needs the complete RectGrid and RouteObstacleIndex to delete
// them.
ObstacleSnapshot::~ObstacleSnapshot() = default;

QList<ObstacleSnapshot::Box> ObstacleSnapshot::indexed(const QList<QRectF>& rects)
{
    QList<Box> keyed;
    keyed.reserve(rects.size());
    for (int i = 0; i < int(rects.size()); ++i)
        keyed.append({keyOfIndex(i), rects[i]});
    return keyed;
}

QList<QRectF> ObstacleSnapshot::obstacles(const void* fromEnd, const void* toEnd, const QRectF* region) const
{
    // The grid only narrows down which entries are tested: the answer is the scan's, in entry order. Its
    // buffer serves one query at a time, and nothing below asks another.
    QList<int>& candidates = m_grid->queryBuffer();
    const bool indexed = region && m_grid->candidates(*region, candidates);

    QList<QRectF> result;
    auto take = [&](const Entry& entry) {
        if (entry.key == fromEnd || entry.key == toEnd)
            return;
        // The raw box decides, though the inset one is returned; a box merely sharing an edge with
        // the region does not intersect it.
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

OrthogonalRouteSearch::IndexedObstacles ObstacleSnapshot::indexedObstacles(const void* fromEnd,
                                                                           const void* toEnd) const
{
    if (!m_index) {
        QList<QRectF> boxes;
        boxes.reserve(m_entries.size());
        for (int i = 0; i < int(m_entries.size()); ++i) {
            boxes.append(m_entries[i].box);
            m_entryOf.insert(m_entries[i].key, i);
        }
        m_index = std::make_unique<RouteObstacleIndex>(boxes);
    }
    // An end without an entry, such as a null key for a free end, gives -1.
    return {m_index.get(), m_entryOf.value(fromEnd, -1), m_entryOf.value(toEnd, -1)};
}
