#pragma once

#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// The loop of a self-relationship from pA to pB around `rect` (the entity's scene rectangle); `index`
// nests later loops further out. Empty when a side is not one of the four.
QList<QPointF> selfLoopRoute(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide, const QRectF& rect,
                             int index);
