#include "diagram/routing/SearchAgain.h"

#include "diagram/routing/ObstacleSnapshot.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RoutingSession.h"

bool SearchAgain::run(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                      RoutingSession& session, const Terms& terms)
{
    bool moved = false;
    long long states = 0;
    for (const int i : terms.order) {
        if (states >= terms.mostStates)
            break;
        if (!terms.needs(i))
            continue;
        EdgeRoute& e = edges[i];
        Lanes& lanes = terms.lanes();
        lanes.set(&e, {});
        const void* from = ObstacleSnapshot::keyOfIndex(e.fromBox);
        const void* to = ObstacleSnapshot::keyOfIndex(e.toBox);
        OrthogonalRouteSearch::Ends ends{boxes.rects[e.fromBox],
                                         boxes.rects[e.toBox],
                                         e.fromPort,
                                         e.toPort,
                                         e.fromSide,
                                         e.toSide,
                                         &lanes,
                                         from,
                                         to};
        ends.mostStates = terms.mostStatesPerSearch;
        ends.keepsClear = true;
        const QList<QPointF> found = simplifyRoute(
            OrthogonalRouteSearch::find(ends, snapshot.indexedObstacles(from, to), session.searchScratch()));
        states += terms.setUpStates + session.searchScratch().lastExpansions();
        if (found.size() >= 2 && isAxisParallelRoute(found) && near(found.first(), e.fromPort) &&
            near(found.last(), e.toPort) && terms.better(i, found)) {
            e.points = found;
            moved = true;
        }
        lanes.set(&e, e.points, terms.pairOf(e));
    }
    return moved;
}
