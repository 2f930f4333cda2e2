#pragma once

#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteEdges.h"

#include <QList>
#include <QPointF>

#include <functional>
#include <vector>

class ObstacleSnapshot;
class RoutingSession;

// The last step of the load and of Auto layout: a bounded number of lines search their route again from
// their slots, kept off the other lines' lanes and the boxes' margins, and take the new route only where
// it ends on its slots at right angles and is better by every measure the step names. The two steps
// differ only in which lines they search and what they measure.
class SearchAgain {
public:
    using Lanes = OrthogonalRouteSearch::TakenLanes;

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
    };

    // Gives whether any line moved.
    static bool run(QList<EdgeRoute>& edges, const RouteBoxes& boxes, const ObstacleSnapshot& snapshot,
                    RoutingSession& session, const Terms& terms);
};
