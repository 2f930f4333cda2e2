#pragma once

#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// The right-angled route between two entities' slots; `obstacles` are the other entities' rectangles,
// already inset. Never empty.
QList<QPointF> routeBetweenRects(const QRectF& fromRect, const QRectF& toRect, QPointF fromPort,
                                 SlotSide fromSide, QPointF toPort, SlotSide toSide,
                                 const QList<QRectF>& obstacles);

// The route of an edge between two different entities: routeBetweenRects with the obstacles that `query`
// gives for the region around the two boxes, or, where that route touches an entity and the route search
// is active, the search's route when it finds one. The search takes its obstacles from `indexed` when
// it has an index over the same boxes as `query` answers from.
QList<QPointF> routeAroundEntities(const QRectF& fromRect, const QRectF& toRect, QPointF fromPort,
                                   SlotSide fromSide, QPointF toPort, SlotSide toSide,
                                   const OrthogonalRouteSearch::ObstacleQuery& query,
                                   const OrthogonalRouteSearch::IndexedObstacles& indexed = {});

// The first acceptable connector for a pair of facing sides, or an empty list.
QList<QPointF> findStubConnector(QPointF fromPort, QPointF toPort, QPointF fromStub, QPointF toStub,
                                 SlotSide fromSide, SlotSide toSide, const QRectF& fromRect,
                                 const QRectF& toRect, const QList<QRectF>& endRects,
                                 const QList<QRectF>& obstacles);

// The connector for the side pair, else the best fallback candidate, else an empty list. A null port
// means the attachment point of that side towards the other rectangle's centre.
QList<QPointF> bestRouteForSides(const QRectF& fromRect, const QRectF& toRect, SlotSide fromSide,
                                 SlotSide toSide, const QList<QRectF>& obstacles, const QPointF* fromPort,
                                 const QPointF* toPort);
