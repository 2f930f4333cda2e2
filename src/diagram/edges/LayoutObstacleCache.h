#pragma once

#include <QHash>
#include <QList>
#include <QRectF>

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

private:
    struct Entry {
        const QGraphicsItem* item = nullptr; // identity only, never dereferenced
        QRectF box;                          // scene bounding rectangle
        QRectF inset;
    };

    // The cells of a uniform grid that a box covers; false when it is too large or not finite to file.
    bool cellRange(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const;
    static quint64 cellKey(int x, int y) { return (quint64(quint32(x)) << 32) | quint64(quint32(y)); }

    const QGraphicsScene* m_scene;
    QList<Entry> m_entries;
    // Entry indices by grid cell, and the entries filed in no cell (checked by every query).
    QHash<quint64, QList<int>> m_grid;
    QList<int> m_everywhere;
    double m_cellSize = 256.0;
    mutable QList<int> m_stamp; // per entry: the last query that took it, so each is taken once
    mutable int m_query = 0;
    LayoutObstacleCache* m_outer;
};
