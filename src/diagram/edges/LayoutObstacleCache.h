#pragma once

#include "diagram/routing/OrthogonalRouteSearch.h"

#include <QHash>
#include <QList>
#include <QRectF>

#include <memory>

class RectGrid;
class RouteObstacleIndex;

class QGraphicsItem;
class QGraphicsScene;

// While an instance lives, entityObstacles() answers for its scene from the entity boxes as they were
// when it was made, instead of querying the scene. The layout's tidy-up asks thousands of times while no
// entity moves. Instances nest; the newest one for a scene wins.
class LayoutObstacleCache {
public:
    explicit LayoutObstacleCache(QGraphicsScene* scene);
    ~LayoutObstacleCache();

    LayoutObstacleCache(const LayoutObstacleCache&) = delete;
    LayoutObstacleCache& operator=(const LayoutObstacleCache&) = delete;

    // The innermost live cache of the scene, or null.
    static const LayoutObstacleCache* active(const QGraphicsScene* scene);

    // Every item of the scene, topmost first, whichever item index the scene uses: without an index,
    // QGraphicsScene::items() gives the order of insertion, and a layout that took its items in that
    // order would come out differently.
    static QList<QGraphicsItem*> itemsTopmostFirst(const QGraphicsScene* scene);

    // The inset boxes of the entities other than the two ends, all or those meeting `region`.
    QList<QRectF> obstacles(const QGraphicsItem* fromEnd, const QGraphicsItem* toEnd,
                            const QRectF* region) const;

    // The entities other than the two ends for the route search, from an index over the same boxes,
    // made on first use.
    OrthogonalRouteSearch::IndexedObstacles indexedObstacles(const QGraphicsItem* fromEnd,
                                                             const QGraphicsItem* toEnd) const;

private:
    struct Entry {
        const QGraphicsItem* item = nullptr; // identity only, never dereferenced
        QRectF box;                          // scene bounding rectangle
        QRectF inset;
    };

    const QGraphicsScene* m_scene;
    QList<Entry> m_entries;
    std::unique_ptr<RectGrid> m_grid;                    // over the entries' boxes
    mutable std::unique_ptr<RouteObstacleIndex> m_index; // over the entries' boxes, for the route search
    mutable QHash<const QGraphicsItem*, int> m_entryOf;
    LayoutObstacleCache* m_outer;
};

// The inset scene rectangles of the scene's entities other than the two ends, all of them or those whose
// boxes meet `region`; none without a scene.
QList<QRectF> entityObstacles(QGraphicsScene* scene, const QGraphicsItem* fromEnd, const QGraphicsItem* toEnd,
                              const QRectF* region = nullptr);
