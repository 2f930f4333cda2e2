#pragma once

#include "diagram/routing/OrthogonalRouteSearch.h"

#include <QHash>
#include <QList>
#include <QRectF>

#include <memory>

class RectGrid;
class RouteObstacleIndex;

// The boxes of a diagram in which none moves while the snapshot lives, each under the key of what it
// shows (identity only, never dereferenced). A load, a layout's tidy-up and a drag's release ask for the
// boxes near a route thousands of times while nothing moves.
class ObstacleSnapshot {
public:
    struct Box {
        const void* key = nullptr;
        QRectF box; // as the scene bounds it
    };

    explicit ObstacleSnapshot(const QList<Box>& boxes);

    // The key of the box at `index` of a plain list of boxes; none (null) for -1.
    static const void* keyOfIndex(int index) { return reinterpret_cast<const void*>(quintptr(index + 1)); }
    // The boxes of a plain list, each under keyOfIndex of its place.
    static QList<Box> indexed(const QList<QRectF>& rects);
    ~ObstacleSnapshot();

    ObstacleSnapshot(const ObstacleSnapshot&) = delete;
    ObstacleSnapshot& operator=(const ObstacleSnapshot&) = delete;

    // The boxes as given.
    const QList<Box>& boxes() const { return m_boxes; }

    // The inset boxes other than the two ends', all or those meeting `region`, in the order given.
    QList<QRectF> obstacles(const void* fromEnd, const void* toEnd, const QRectF* region) const;

    // The boxes other than the two ends' for the route search, from an index made on first use.
    OrthogonalRouteSearch::IndexedObstacles indexedObstacles(const void* fromEnd, const void* toEnd) const;

private:
    struct Entry {
        const void* key = nullptr;
        QRectF box;
        QRectF inset;
    };

    QList<Box> m_boxes;
    QList<Entry> m_entries;
    std::unique_ptr<RectGrid> m_grid;                    // over the entries' boxes
    mutable std::unique_ptr<RouteObstacleIndex> m_index; // over the entries' boxes, for the route search
    mutable QHash<const void*, int> m_entryOf;
};
