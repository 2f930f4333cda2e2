#pragma once

#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class RectGrid;

// The right-angled route between two entities' slots; `obstacles` are the other entities' rectangles,
// already inset. Never empty.
// `grid`, where given, is a grid for hit counts over `obstacles` (here and below).
QList<QPointF> routeBetweenRects(const QRectF& fromRect, const QRectF& toRect, QPointF fromPort,
                                 SlotSide fromSide, QPointF toPort, SlotSide toSide,
                                 const QList<QRectF>& obstacles, const RectGrid* grid = nullptr);

// What the router of an edge may use besides its two ends and the boxes that its query gives. The caller
// says it: a route depends on its arguments and on nothing that lives elsewhere.
struct RoutingContext {
    // Whether the route search runs where every candidate crosses a box.
    bool search = true;
    // The routes laid before, whose lanes a clean route leaves; null: none.
    const OrthogonalRouteSearch::TakenLanes* lanes = nullptr;
    // An index over the same boxes as the query answers from, for the search; none: the search queries.
    OrthogonalRouteSearch::IndexedObstacles indexed;
    // The buffers of a run of searches; null: the search takes fresh ones.
    OrthogonalRouteSearch::Scratch* scratch = nullptr;
    // Whether the hit counts over the boxes near the route go through a grid (the same answers).
    bool hitGrids = true;
};

// The route of an edge between two different entities: routeBetweenRects with the obstacles that `query`
// gives for the region around the two boxes, or, where that route touches an entity and the context lets
// the search run, the search's route when it finds one. A clean route leaves the context's taken lanes.
QList<QPointF> routeAroundEntities(const QRectF& fromRect, const QRectF& toRect, QPointF fromPort,
                                   SlotSide fromSide, QPointF toPort, SlotSide toSide,
                                   const OrthogonalRouteSearch::ObstacleQuery& query,
                                   const RoutingContext& context);

// The first acceptable connector for a pair of facing sides, or an empty list.
QList<QPointF> findStubConnector(QPointF fromPort, QPointF toPort, QPointF fromStub, QPointF toStub,
                                 SlotSide fromSide, SlotSide toSide, const QRectF& fromRect,
                                 const QRectF& toRect, const QList<QRectF>& endRects,
                                 const QList<QRectF>& obstacles, const RectGrid* grid = nullptr);

// The connector for the side pair, else the best fallback candidate, else an empty list. A null port
// means the attachment point of that side towards the other rectangle's centre.
QList<QPointF> bestRouteForSides(const QRectF& fromRect, const QRectF& toRect, SlotSide fromSide,
                                 SlotSide toSide, const QList<QRectF>& obstacles, const QPointF* fromPort,
                                 const QPointF* toPort, const RectGrid* grid = nullptr);
