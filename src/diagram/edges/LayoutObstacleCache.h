#pragma once

#include "diagram/routing/ObstacleSnapshot.h"
#include "diagram/routing/RoutingSession.h"

#include <QList>
#include <QRectF>

#include <optional>

class QGraphicsItem;
class QGraphicsScene;

// While an instance lives, the scene's routing session answers for the boxes of its entities from a
// snapshot of them as they were when it was made, instead of querying the scene. The layout's tidy-up
// asks thousands of times while no entity moves. Instances nest; the newest one wins.
class LayoutObstacleCache {
public:
    explicit LayoutObstacleCache(QGraphicsScene* scene);
    ~LayoutObstacleCache();

    LayoutObstacleCache(const LayoutObstacleCache&) = delete;
    LayoutObstacleCache& operator=(const LayoutObstacleCache&) = delete;

    // Every item of the scene, topmost first, whichever item index the scene uses: without an index,
    // QGraphicsScene::items() gives the order of insertion, and a layout that took its items in that
    // order would come out differently.
    static QList<QGraphicsItem*> itemsTopmostFirst(const QGraphicsScene* scene);

    // The snapshot of the entity boxes, topmost first, keyed by their items.
    static QList<ObstacleSnapshot::Box> entityBoxes(const QGraphicsScene* scene);

private:
    std::optional<ObstacleSnapshot> m_snapshot;
    std::optional<RoutingSession::SnapshotInUse> m_inUse;
};

// The inset scene rectangles of the scene's entities other than the two ends, all of them or those whose
// boxes meet `region`; none without a scene. From the session's snapshot while one is in use.
QList<QRectF> entityObstacles(QGraphicsScene* scene, const QGraphicsItem* fromEnd, const QGraphicsItem* toEnd,
                              const QRectF* region = nullptr);
