#pragma once

#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>

#include <functional>
#include <utility>

class RouteSlots;
struct EdgeRoute;

// Where the slots of a box's side go: spread along it in the order of the boxes their lines lead to, off
// the stretches where another box stands in front of it, and off each other.

// The inset boxes other than the one whose slots spread that meet a region of the scene.
using SlotObstacleQuery = std::function<QList<QRectF>(const QRectF& region)>;

// Slot positions along one side: `wanted` (in spreading order) limited to lo .. hi, at least kSlotSpacing
// apart, or spread evenly over lo .. hi when they do not fit.
QList<double> spreadSlotTargets(const QList<double>& wanted, double lo, double hi);

// Slot positions along one side as spreadSlotTargets gives them, kept at least kSlotSpacing from every
// position in `fixed` (sorted) where the side has room for that.
QList<double> spreadSlotTargetsAround(const QList<double>& wanted, double lo, double hi,
                                      const QList<double>& fixed);

// The stretch of [lo, hi] (along `side`, in the box's coordinates) from which a line can leave: where
// another box covers the side, or stands so close in front of it that a stub cannot end between the two,
// every route from a slot touches it. [lo, hi] itself where all of it is free, and where no free stretch
// holds `count` slots a least slot spacing apart; otherwise the longest free stretch. `rect` is the box in
// scene coordinates, `bounds` its scene bounding rectangle, `origin` where its coordinates start.
std::pair<double, double> freeSlotRange(const QRectF& rect, const QRectF& bounds, QPointF origin,
                                        SlotSide side, double lo, double hi, int count,
                                        const SlotObstacleQuery& others);

// Spreads the used slots of `box` along their sides in the order of the boxes their lines lead to
// (`lines` index the slots' lines, `boxes` the scene bounding rectangles of RouteSlots' boxes); loops keep
// to the start of a side. With `sharedSidesOnly`, only the sides that hold more than one slot; the slots
// in `kept` stay where they are and the others keep off them.
void spreadBoxSlots(RouteSlots& board, int box, const QList<EdgeRoute>& lines, const QList<QRectF>& boxes,
                    const SlotObstacleQuery& others, bool sharedSidesOnly = false,
                    const QSet<int>& kept = {});

// Moves the slot along its side to the nearest place at least kSlotSpacing (else kLeastSlotSpacing) from
// its box's other used slots on that side, within the side's margins: a slot placed toward the other box
// may land on one that is there already, and the two lines would leave as one. Stays where no such place
// is; -1 is ignored.
void keepClearOfOtherSlots(RouteSlots& board, int slot);
