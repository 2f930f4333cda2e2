#pragma once

#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteEdges.h"

#include <QList>
#include <QPointF>

#include <functional>
#include <vector>

class ObstacleSnapshot;
class RoutingSession;

// The last steps of the load, of Auto layout and of a drag: a bounded number of lines search their route
// again from their slots, kept off the other lines' lanes and the boxes' margins, and take the new route
// only where it ends on its slots at right angles and is better by every measure the step names. The
// steps differ only in which lines they search, whether the slots may slide, and what they measure.
class SearchAgain {
public:
    using Lanes = OrthogonalRouteSearch::TakenLanes;

    // A step routes at most this many lines again, those that run longest on other pairs' lines first,
    // and stops once its searches have expanded this many states (a route that takes no search counts the
    // last search's states again): each costs a search, and the work of a step stays bounded however many
    // lines a large diagram crowds together (on the samples a step takes a few thousand states).
    static constexpr int kMostRoutedAgain = 32;
    static constexpr long long kMostStatesRoutedAgain = 4 * kSearchExpansionBudget;

    // The pair a line's lane is filed under: its two boxes (keyOfIndex), so that lines of one pair may
    // share a lane. A loop shares with none but itself: two loops of one box on one lane read as one loop.
    static Lanes::Pair pairOf(const EdgeRoute& e);

    // The lines `searches` names (by place) that run on top of other pairs' lines in `lanes` for longer
    // than reads apart (their end segments too with `endsToo`), longest run strictly closer than
    // kOnTopDistance first, then longest run on top, at most `most`.
    static std::vector<int> longestOnTop(const QList<EdgeRoute>& edges, const Lanes& lanes,
                                         const std::function<bool(int)>& searches, bool endsToo, int most);

    // The search's ends for a line from its slots as they are, among `lanes`.
    static OrthogonalRouteSearch::Ends endsOf(const EdgeRoute& e, const RouteBoxes& boxes,
                                              const Lanes& lanes);

    struct Terms {
        // The lines that may search, in the order they do. Each is asked right before its turn whether it
        // still needs to (`needs`): a line searched before it may have cleared it.
        std::vector<int> order;
        std::function<bool(int)> needs;
        // Whether the route found for a line is better than its own by every measure.
        std::function<bool(int, const QList<QPointF>&)> better;
        // The lanes of every line, laid when first asked for, and the pair a line's lane is filed under.
        std::function<Lanes&()> lanes;
        std::function<Lanes::Pair(const EdgeRoute&)> pairOf;
        // The step stops once its searches have expanded this many states, each search counting
        // `setUpStates` more for its grid; one search expands at most `mostStatesPerSearch`.
        long long mostStates = 0;
        long long setUpStates = 0;
        long long mostStatesPerSearch = kSearchExpansionBudget;
        // Where set, both slots of a line may slide along their sides, every place weighed in one search:
        // `slidePlaces` gives the places each slot may take, its own among them (the ends' fromShifts and
        // toShifts), false where neither has room to slide; `slide` moves the line's slots by the offsets
        // of the route found, and its ports with them, and gives what puts them back, should the route not
        // end on the ports so moved.
        std::function<bool(int, OrthogonalRouteSearch::Ends&)> slidePlaces;
        std::function<std::function<void()>(int, double, double)> slide;
    };

    // Gives whether any line moved.
    static bool run(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                    RoutingSession& session, const Terms& terms);

    // The lines `searches` names (by place; each ends on its ports, between two different boxes) that
    // still run on top of another pair's line after every other pass, longest run first (longestOnTop, at
    // most kMostRoutedAgain, within twice kMostStatesRoutedAgain states), search their way again among the
    // lanes of all the lines. The new route is taken only where it leaves every other pair's line
    // (kOnTopDistance, kLongestRunTogether), runs close beside other pairs' lines and along boxes no longer
    // than before, touches no box and ends on its ports, with at most four bends more (a step round the
    // other line's end and back) and a quarter longer: a detour past that reads worse than the shared lane.
    // Gives whether any line moved.
    static bool offOtherPairsLines(QList<EdgeRoute>& edges, const RouteBoxes& boxes,
                                   const ObstacleSnapshot& snapshot, RoutingSession& session,
                                   const std::function<bool(int)>& searches);
};
