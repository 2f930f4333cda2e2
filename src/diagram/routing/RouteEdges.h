#pragma once

#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class RoutingSession;

// The boxes of a diagram as its lines see them: the entities' scene bounding rectangles, topmost first.
struct RouteBoxes {
    QList<QRectF> rects;
};

// One relationship line for routeEdges: its two boxes (indices into RouteBoxes, equal for a loop), its
// slots, what becomes of it, and its points.
struct EdgeRoute {
    enum class Role {
        Route, // routed here, then moved apart from the lines close beside it
        Keep,  // its points stay (stored, drawn by hand); every route keeps off it
        Laid,  // its points stay, laid by the caller (a loop): the routes after it keep off it
    };

    int fromBox = -1;
    int toBox = -1;
    QPointF fromPort;
    SlotSide fromSide = SlotSide::Left;
    QPointF toPort;
    SlotSide toSide = SlotSide::Left;
    Role role = Role::Route;
    // Whether the spreading may move its inner segments (a line between two different boxes with an
    // inner segment).
    bool spreads = true;
    QList<QPointF> points;
};

// Gives each line to route its polyline, one after the other in list order: the candidate router, then,
// where that route still touches a box and the session lets the search run, the search's route; a clean
// route leaves the lanes of the lines before it (and of every kept one) where the search runs. Then the
// lines that may spread and run close side by side move apart. A route is kept as an edge shows it:
// simplified, ending on its slots at right angles. Lines without two boxes keep their points.
void routeEdges(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session);

// The spreading step of routeEdges alone, over lines already routed.
void spreadEdgeRoutes(QList<EdgeRoute>& edges, const RouteBoxes& boxes, RoutingSession& session);
