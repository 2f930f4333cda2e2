/*
 * Picks the lines that run longest on other pairs' lanes and routes them again one at a time,
 * against lanes that are kept up to date as lines move. The loop in run is general: the callbacks
 * in its terms decide which line still needs a search and whether a found route wins.
 * offOtherPairsLines fills those terms for lines with fixed slots, files every line's lane first
 * and passes the ranked list on. Because each accepted route is filed before the next line's turn,
 * the result depends on the order.
 */
#include "diagram/routing/SearchAgain.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/ObstacleSnapshot.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RoutingSession.h"

#include <algorithm>
#include <tuple>
#include <utility>

SearchAgain::Lanes::Pair SearchAgain::pairOf(const EdgeRoute& e)
{
    // For a loop the edge's own address stands in for the second box, so the pair holds only while
    // the edge stays at that place in memory.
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
        // Both lengths are negated so that an ascending sort puts the longest first, with the
        // index settling ties. A line overlapping strictly for 40 gives (-40, -40), one that only
        // touches for 90 gives (0, -90), and the first is searched first although its run is
        // shorter.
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
    // The values follow the field order of Ends. It keeps the address of lanes, which must
    // therefore outlive the search.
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
        // The budget is tested between searches, so the last one may carry the sum past it.
        if (states >= terms.mostStates)
            break;
        if (!terms.needs(i))
            continue;
        EdgeRoute& e = edges[i];
        Lanes& lanes = terms.lanes();
        // The line's own lane is emptied so that neither the search nor the comparison in better
        // counts its old route as taken. Each way out of this turn has to file it again.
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
        // The ports are read at each call, so the same test serves before a slide and after it. It
        // takes the first and last point, so found must not be empty.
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
        // The order matters: the size check guards the access to the end points, and sliding comes
        // last because it changes the slots. With sliding, the ports are compared only after they
        // have moved, since the route may end away from the old ones.
        if (found.size() >= 2 && isAxisParallelRoute(found) && (slides || endsOnPorts()) &&
            terms.better(i, found) && (!slides || slidOnto())) {
            e.points = found;
            moved = true;
        }
        // Filed whether or not the route changed, so the lines after this one keep off where it
        // now runs.
        lanes.set(&e, e.points, terms.pairOf(e));
    }
    return moved;
}

bool SearchAgain::offOtherPairsLines(QList<EdgeRoute>& edges, const RouteBoxes& boxes,
                                     const ObstacleSnapshot& snapshot, RoutingSession& session,
                                     const std::function<bool(int)>& searches)
{
    constexpr int kMostBendsMore = 4;
    constexpr double kMostLengthMore = 0.25;
    // The lines this step is left with are those every other step left on top, most of them long and in
    // crowded corridors, whose searches run longest: twice the states of the steps before it.
    constexpr long long kMostStates = 2 * kMostStatesRoutedAgain;
    if (!session.searchActive())
        return false;
    Lanes lanes;
    for (const EdgeRoute& e : std::as_const(edges))
        lanes.set(&e, e.points, pairOf(e));
    Terms terms;
    // End segments do not count in choosing the lines, but better counts them when it judges a new
    // route.
    terms.order = longestOnTop(edges, lanes, searches, false, kMostRoutedAgain);
    if (terms.order.empty())
        return false;
    terms.needs = [&](int i) {
        return lanes.runOnLanes(edges[i].points, pairOf(edges[i]), kOnTopDistance) > kLongestRunTogether;
    };
    terms.better = [&](int i, const QList<QPointF>& found) {
        const EdgeRoute& e = edges[i];
        const Lanes::Pair pair = pairOf(e);
        // The area spans both routes, so old and new are measured against the same boxes.
        const QRectF area = routeBounds(found, kLineGap) | routeBounds(e.points, kLineGap);
        const QList<QRectF> obstacles = snapshot.obstacles(ObstacleSnapshot::keyOfIndex(e.fromBox),
                                                           ObstacleSnapshot::keyOfIndex(e.toBox), &area);
        const QList<QRectF> endRects{insetRect(boxes.rects[e.fromBox]), insetRect(boxes.rects[e.toBox])};
        // The line's own lane is out of lanes by now, so both routes are measured against the
        // other lines alone. An old route with 2 bends and length 400 admits a new one with up to
        // 6 bends and length 500.
        return lanes.runOnLanes(found, pair, kOnTopDistance, true) <= kLongestRunTogether &&
               lanes.runOnLanes(found, pair, kLeastLineGap, true) <=
                   lanes.runOnLanes(e.points, pair, kLeastLineGap, true) &&
               lengthNearRects(found, obstacles) <= lengthNearRects(e.points, obstacles) + 1e-6 &&
               bendCount(found) <= bendCount(e.points) + kMostBendsMore &&
               routeLength(found) <= (1.0 + kMostLengthMore) * routeLength(e.points) &&
               routeHitCount(found, obstacles, endRects, 0) == 0;
    };
    terms.lanes = [&]() -> Lanes& { return lanes; };
    terms.pairOf = pairOf;
    // The step goes on while its searches have expanded no more than kMostStates.
    terms.mostStates = kMostStates + 1;
    // With slidePlaces left unset, run searches from the slots as they are and never calls slide.
    // The callbacks refer to locals here, so terms must not be kept beyond this call.
    return run(edges, boxes, snapshot, session, terms);
}
