#include "diagram/routing/SearchAgain.h"

#include "diagram/routing/ObstacleSnapshot.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RoutingSession.h"

#include <algorithm>
#include <tuple>
#include <utility>

SearchAgain::Lanes::Pair SearchAgain::pairOf(const EdgeRoute& e)
{
    if (e.fromBox == e.toBox)
        return {ObstacleSnapshot::keyOfIndex(e.fromBox), &e};
    return {ObstacleSnapshot::keyOfIndex(e.fromBox), ObstacleSnapshot::keyOfIndex(e.toBox)};
}

std::vector<int> SearchAgain::longestOnTop(const QList<EdgeRoute>& edges, const Lanes& lanes,
                                           const std::function<bool(int)>& searches, bool endsToo, int most)
{
    // Lines whose strokes only touch another's (exactly kOnTopDistance apart) come after every line whose
    // strokes overlap: a search seldom moves them, and the capped list and the states go to the others.
    std::vector<std::tuple<double, double, int>> onTop;
    for (int i = 0; i < edges.size(); ++i) {
        if (!searches(i))
            continue;
        const Lanes::Pair pair = pairOf(edges[i]);
        const double run = lanes.runOnLanes(edges[i].points, pair, kOnTopDistance, endsToo);
        if (run > kLongestRunTogether)
            onTop.emplace_back(-lanes.runStrictlyOnLanes(edges[i].points, pair, kOnTopDistance, endsToo),
                               -run, i);
    }
    std::sort(onTop.begin(), onTop.end());
    std::vector<int> out;
    for (std::size_t k = 0; k < onTop.size() && k < std::size_t(most); ++k)
        out.push_back(std::get<2>(onTop[k]));
    return out;
}

OrthogonalRouteSearch::Ends SearchAgain::endsOf(const EdgeRoute& e, const RouteBoxes& boxes,
                                                const Lanes& lanes)
{
    return {boxes.rects[e.fromBox],
            boxes.rects[e.toBox],
            e.fromPort,
            e.toPort,
            e.fromSide,
            e.toSide,
            &lanes,
            ObstacleSnapshot::keyOfIndex(e.fromBox),
            ObstacleSnapshot::keyOfIndex(e.toBox)};
}

bool SearchAgain::run(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                      RoutingSession& session, const Terms& terms)
{
    const bool slides = bool(terms.slidePlaces);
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
        OrthogonalRouteSearch::Ends ends = endsOf(e, boxes, lanes);
        ends.mostStates = terms.mostStatesPerSearch;
        ends.keepsClear = true;
        if (slides && !terms.slidePlaces(i, ends)) {
            lanes.set(&e, e.points, terms.pairOf(e));
            continue;
        }
        OrthogonalRouteSearch::Slid slid;
        if (slides)
            slid = OrthogonalRouteSearch::findSliding(ends, snapshot.indexedObstacles(from, to),
                                                      session.searchScratch());
        else
            slid.route = OrthogonalRouteSearch::find(ends, snapshot.indexedObstacles(from, to),
                                                     session.searchScratch());
        const QList<QPointF> found = simplifyRoute(slid.route);
        states += terms.setUpStates + session.searchScratch().lastExpansions();
        auto endsOnPorts = [&] { return near(found.first(), e.fromPort) && near(found.last(), e.toPort); };
        // The slots take the places the route joins; it must end on the ports they moved to, else they
        // move back.
        auto slidOnto = [&] {
            const std::function<void()> back = terms.slide(i, slid.fromOffset, slid.toOffset);
            if (endsOnPorts())
                return true;
            back();
            return false;
        };
        if (found.size() >= 2 && isAxisParallelRoute(found) && (slides || endsOnPorts()) &&
            terms.better(i, found) && (!slides || slidOnto())) {
            e.points = found;
            moved = true;
        }
        lanes.set(&e, e.points, terms.pairOf(e));
    }
    return moved;
}
