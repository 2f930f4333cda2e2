#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <functional>

// Spreading of relationship lines that run side by side so close that they read as one line.

// The farthest a segment moves: farther, the line would leave the corridor it was routed through.
constexpr double kSpreadReach = 48.0;

// One route for spreadRouteBundles: its corner points, whether its inner segments (neither the first nor
// the last) may move, and the inset boxes of its own two entities, which its inner segments must not touch.
struct SpreadRoute {
    QList<QPointF> points;
    bool movable = false;
    // Not movable, but the lanes pass (nudgeOntoFreeLanes) may move it aside for a movable route that lies
    // on top of it and finds no free lane of its own (its endRects given as for a movable one).
    bool yields = false;
    QList<QRectF> endRects;
    // The pair of boxes the route joins, as one key (0: none). Where a bundle has no room for every line
    // apart, only routes of one pair share a lane: each reads as the same link.
    quint64 pair = 0;
};

// The inset boxes of the entities other than route `route`'s own two that meet `region`.
using SpreadObstacles = std::function<QList<QRectF>(int route, const QRectF& region)>;

// Moves inner segments of the movable routes so that parallel segments of different routes sharing some of
// their range lie at least 8 apart (6.5 where the room allows no more): each bundle of close segments is
// re-spaced at once, centred where it was, within the room that the entities, the other lines near it and
// the stubs leave; where there is too little, lines of one pair of boxes share a lane and lines of
// different pairs never do. A stub keeps its slot and direction but may grow or shrink, not below 8 (or its
// length when shorter). A move that would make the route touch an entity is not made; what cannot move stays.
// A bundle too large to settle within a bounded amount of work per line stays as it is. Gives whether any
// route changed; adds to `candidates`, when given, the candidate segments its queries looked at.
// `last`: no pass routes lines again afterwards, so a crowded bundle's lanes put no line on top of another
// pair's line it was not on top of; otherwise such a line is left for that pass to route again.
bool spreadRouteBundles(QList<SpreadRoute>& routes, const SpreadObstacles& obstacles,
                        qint64* candidates = nullptr, bool last = false);
