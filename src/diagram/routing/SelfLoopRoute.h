#pragma once

#include "diagram/routing/RoutingRules.h"
#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>

// The inset boxes of the tables other than a loop's own that meet `region`.
using LoopObstacleQuery = std::function<QList<QRectF>(const QRectF& region)>;

// The loop of a self-relationship from pA to pB around `rect` (the entity's scene rectangle); `index`
// nests later loops further out. Empty when a side is not one of the four.
QList<QPointF> selfLoopRoute(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide, const QRectF& rect,
                             int index);

// The distance of a loop's lanes from its box: nested loops (index 0, 2, 4, ...) lie further out.
double selfLoopDistance(SlotSide fromSide, SlotSide toSide, int index);

// selfLoopRoute where that keeps kLineGap off the other tables (`others`, inset boxes) and off the lanes
// of the entity's earlier loops (`taken`); else the loop a few steps further out or nearer, or round the
// other side of the box for opposite sides; where a table beside the box blocks every one of those, the
// loop with its lanes just past that table; else the one that runs least along them.
QList<QPointF> clearSelfLoopRoute(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide,
                                  const QRectF& rect, int index, const QList<QRectF>& others,
                                  const QList<QList<QPointF>>& taken);
// The same with the tables asked for by region: a loop stepped past a table may reach beyond
// selfLoopArea.
QList<QPointF> clearSelfLoopRouteAsking(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide,
                                        const QRectF& rect, int index, const LoopObstacleQuery& others,
                                        const QList<QList<QPointF>>& taken);

// The two slots of a loop: where they are and on which sides; `placed` is false for a loop without both.
struct LoopEnds {
    bool placed = false;
    QPointF fromPort;
    SlotSide fromSide = SlotSide::Left;
    QPointF toPort;
    SlotSide toSide = SlotSide::Right;
};

// The loop `own` of a box (`rect`, its scene rectangle) at `index`, keeping off the lanes of the box's
// loops just inside it and kLineGap off `others` (inset boxes). `earlier` are those loops in the order the
// box lists them, the last at index - 2, the one before at index - 4, ...: the last kMostCheckedLoops of
// them are laid as they would be, the ones farther in not at all. Empty when `own` is not placed.
QList<QPointF> selfLoopRouteAfter(const QList<LoopEnds>& earlier, const LoopEnds& own, const QRectF& rect,
                                  int index, const QList<QRectF>& others);
// The same with the tables asked for by region (see clearSelfLoopRouteAsking).
QList<QPointF> selfLoopRouteAfterAsking(const QList<LoopEnds>& earlier, const LoopEnds& own,
                                        const QRectF& rect, int index, const LoopObstacleQuery& others);

// The region in which other boxes can move a loop of `rect` at `index`.
QRectF selfLoopArea(const QRectF& rect, int index);
