#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

class QGraphicsScene;

// One connected component of the entity graph, laid out on its own and then packed beside the others.
struct PackedComponent {
    QList<int> members; // diagram-wide node indices, in the order the component search found them
    QRectF bounds;      // bounding rectangle after the component's own layout, in its own coordinates
    QPointF offset;     // translation chosen by packComponents
};

// Sorts the components tallest first (equal heights keep their order) and packs them into rows of
// about 1.2 times the square root of their total area, 150 apart.
void packComponents(QList<PackedComponent>& components);

// Wall-clock nanoseconds of the three expensive phases, for the benchmark.
struct AutoLayoutTimings {
    qint64 componentNs = 0; // graph, component layouts, packing and recentring
    qint64 tidyNs = 0;      // the edge tidy-up
    qint64 flushNs = 0;     // the refreshes of the edge-update batch
};

// Lays out every entity of the scene and re-routes all edges; views are frozen meanwhile. Text items
// and groups stay where they are. The result does not depend on the scene's item index.
void autoLayoutScene(QGraphicsScene* scene, AutoLayoutTimings* timings = nullptr);

// Whether the layout switches the scene's item index off and gives every edge its path once at the end
// (the default), or keeps the index and sets each path as it goes; the benchmark compares the two (with
// the hit grids of the scene's routing session switched alike), the result is the same.
void setAutoLayoutSpeedups(bool on);
