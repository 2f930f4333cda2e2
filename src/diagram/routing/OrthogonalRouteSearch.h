#pragma once

#include "diagram/routing/RoutingRules.h"
#include "diagram/routing/SlotSide.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class RouteObstacleIndex;
class RectGrid;

// A right-angled route between two slots that touches no other entity, for the edges whose candidate
// routes all cross one. The search runs A* (length plus a cost per bend, with a slightly inflated
// estimate) over an orthogonal grid whose lines run along the obstacles at a lane's distance, through the
// middle of narrow gaps and through the two stub ends. It looks only at the region around the two boxes
// and the obstacles near them, and widens that region when it finds nothing there. It expands at most
// kSearchExpansionBudget states per route; past that it gives up and the caller keeps its own route.
class OrthogonalRouteSearch {
public:
    // The other entities' rectangles as the router sees them (scene bounding rectangles inset by 2) that
    // meet the region; the order does not matter.
    using ObstacleQuery = std::function<QList<QRectF>(const QRectF& region)>;

    class TakenLanes;

    // A place a slot may take instead of its port: the offset from the port along its side (along x on a
    // top or bottom side, along y on a left or right one) and what taking it costs besides the route, in
    // the search's units of length.
    struct Shift {
        double offset = 0.0;
        double cost = 0.0;
    };

    // The two ends: scene bounding rectangles of the entities, slot anchors and slot sides.
    struct Ends {
        QRectF fromRect;
        QRectF toRect;
        QPointF fromPort;
        QPointF toPort;
        SlotSide fromSide = SlotSide::Left;
        SlotSide toSide = SlotSide::Left;
        // The routes laid before, whose lanes the route leaves (see TakenLanes::apart); null: none.
        const TakenLanes* lanes = nullptr;
        // The two boxes the route joins, whose other routes' lanes it may share (see TakenLanes::Pair).
        const void* fromEnd = nullptr;
        const void* toEnd = nullptr;
        // The places each slot may take, its port's own (offset 0) among them, all weighed in one search
        // (findSliding); empty: the port alone. A place whose stub has no room is left out.
        QList<Shift> fromShifts{};
        QList<Shift> toShifts{};
        // The states the search may expand, over all its regions: at most kSearchExpansionBudget.
        long long mostStates = kSearchExpansionBudget;
        // Where set, a step along another box (within kBoxClearance) or on another pair's lane is no step
        // at all, not merely a dearer one: the route keeps clear of both, on lanes a line gap beside the
        // taken ones where need be, or there is none.
        bool keepsClear = false;
    };

    // Cost of a bend, in units of length.
    static constexpr double kBendCost = kSearchCosts.bend;
    // Distance of the preferred lanes from the obstacles.
    static constexpr double kLane = ::kLane;

    // What a run of searches reuses from one to the next: the buffers of the grids (sized for the largest
    // so far) and the other boxes' share of the last region. A search uses the one it is given; hold one
    // for a run of searches (a load, a layout, a drag), since a fresh one pays for its buffers again. One
    // search at a time per instance.
    class Scratch {
    public:
        Scratch();
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;

        struct Buffers;
        Buffers& buffers() { return *m_buffers; }

        // The states the last search in these buffers expanded, over all the regions it tried: at most
        // kSearchExpansionBudget.
        long long lastExpansions() const;

    private:
        std::unique_ptr<Buffers> m_buffers;
    };

    // The route from fromPort to toPort, leaving and entering along the sides' normals, touching no
    // obstacle and running through neither end box; empty when none exists within the widest region
    // (an end enclosed by boxes, a slot covered by another box). Without `scratch`, in fresh buffers.
    static QList<QPointF> find(const Ends& ends, const ObstacleQuery& query, Scratch& scratch);
    static QList<QPointF> find(const Ends& ends, const ObstacleQuery& query);

    // The other entities as the entries of an index over boxes that stay where they are, without the
    // two ends' entries (-1: none).
    struct IndexedObstacles {
        const RouteObstacleIndex* index = nullptr;
        int skipA = -1;
        int skipB = -1;
    };

    // The same route as find with a query that gives the same boxes, taken from the index: a diagram's
    // load routes every edge among the same boxes.
    static QList<QPointF> find(const Ends& ends, const IndexedObstacles& obstacles, Scratch& scratch);
    static QList<QPointF> find(const Ends& ends, const IndexedObstacles& obstacles);

    // A route and the offsets of the places it joins (see Shift).
    struct Slid {
        QList<QPointF> route;
        double fromOffset = 0.0;
        double toOffset = 0.0;
    };

    // find() from every place of the from slot to every place of the to slot at once: the route whose
    // length, bends, runs along boxes and taken lanes, stubs included, and places' costs add up least.
    // The stubs of all the places are blocks the route keeps off. An empty route where none is found.
    // One search: its states are those of a single route's search, give or take the extra stubs.
    static Slid findSliding(const Ends& ends, const IndexedObstacles& obstacles, Scratch& scratch);
    static Slid findSliding(const Ends& ends, const ObstacleQuery& query, Scratch& scratch);

    // The routes already laid: a route that the router finds clean of boxes, by the search or not, leaves
    // the lanes they take (see apart()) when it is given them (RoutingSession::LaidLanes).
    class TakenLanes {
    public:
        TakenLanes();
        ~TakenLanes();
        TakenLanes(const TakenLanes&) = delete;
        TakenLanes& operator=(const TakenLanes&) = delete;

        // The two boxes a route joins (identity only, either order). Routes between one pair may share a
        // lane where there is no room for each to have its own: each reads as the same link. A null pair
        // shares with none.
        struct Pair {
            const void* a;
            const void* b;
            Pair() : a(nullptr), b(nullptr) {}
            Pair(const void* one, const void* other) : a(std::min(one, other)), b(std::max(one, other)) {}
            bool operator==(const Pair& o) const { return a && a == o.a && b == o.b; }
        };

        // The route of `owner` (identity only) between `pair`, in place of the one it had; an empty route
        // removes it.
        void set(const void* owner, const QList<QPointF>& route, Pair pair = {});

        // Whether segments first to last of a route (segment i runs from point i to i + 1) touch no box.
        using SpanClean = std::function<bool(const QList<QPointF>& route, int first, int last)>;

        // How far the route's inner segments run on lanes taken by routes between other pairs than `pair`
        // (closer than `near`, by default closer than two lines may be, or drawn on top of them), summed;
        // where too many lanes lie near a segment to look at, that segment counts nothing. With
        // `near` = kOnTopDistance it is the run on top of other pairs' lines (drawnOnTop).
        // With `endsToo` the first and last segments count as well: two slots facing each other across a
        // corridor at one height send their end segments on top of one another.
        double runOnLanes(const QList<QPointF>& route, const Pair& pair, double near = kLeastLineGap,
                          bool endsToo = false) const;
        // The same, counting only lanes strictly closer than `near`: at kOnTopDistance, the part of the run
        // on top whose strokes overlap rather than touch, which orders the lines to route again.
        double runStrictlyOnLanes(const QList<QPointF>& route, const Pair& pair, double near,
                                  bool endsToo = false) const;

        // The taken segments of routes between other pairs than `pair` whose lane lies in `region` (a
        // rectangle per segment, of no width across its lane), for the search's lane term: at most a
        // bounded number, so a region crowded with lines costs no more than that; with `many`, four times
        // as many (a search that keeps clear of every lane it is given).
        QList<QRectF> lanesIn(const QRectF& region, const Pair& pair, bool many = false) const;

        // The route, clean and right-angled, with each inner segment that runs along taken lanes moved to
        // the nearest lane beside them where it runs along less, the three segments the move changes stay
        // `clean` and the segments on either side keep their directions (a stub its length, up to a least
        // one). Routes laid one after the other then lie side by side in a corridor instead of on the one
        // lane that leads through it. Only the changed segments are tested: the others were clean before.
        // Lanes taken by routes of the same pair do not count: those may share them.
        QList<QPointF> apart(QList<QPointF> route, const SpanClean& clean, Pair pair = {}) const;

        // apart() for a route between two boxes among `obstacles` (already inset): a moved segment touches
        // no obstacle, an inner one neither of `endRects`, and the route runs no farther along the
        // obstacles than before. Only the moved segments are measured, so the work per move does not grow
        // with the route. `grid`, when given, is one built for hit counts over `obstacles`.
        QList<QPointF> apartClearOf(const QList<QPointF>& route, const QList<QRectF>& obstacles,
                                    const QList<QRectF>& endRects, Pair pair,
                                    const RectGrid* grid = nullptr) const;

        // The route with each inner segment that runs on top of lines between other pairs (closer than
        // kOnTopDistance, longer than kLongestRunTogether) cut short of them where its run along them is a
        // crossing of two corridors: the segment across either end moves along it to just outside the
        // other lines' range, so that the route turns into the crossing corridor before it meets them, or
        // after it has passed them. Kept where the three segments the move changes touch no obstacle (an
        // inner one neither of `endRects`), run along the obstacles no more than before, keep their
        // directions (a stub its length, up to a least one) and run on less of the other pairs' lanes.
        QList<QPointF> cornersOffClearOf(const QList<QPointF>& route, const QList<QRectF>& obstacles,
                                         const QList<QRectF>& endRects, Pair pair,
                                         const RectGrid* grid = nullptr) const;

        // The route with each inner segment that runs along obstacles (within kBoxClearance, longer than
        // kLongestRunTogether) moved across to the nearest axis clear of every obstacle beside its range,
        // or a lane or two beyond it where that one is taken, at most six lanes off: kept where the three
        // segments the move
        // changes touch no obstacle (an inner one neither of `endRects`), run along the obstacles less
        // than before, keep their directions (a stub its length, up to a least one) and run on no more of
        // the lanes taken by routes between other pairs than before.
        QList<QPointF> offBoxes(QList<QPointF> route, const QList<QRectF>& obstacles,
                                const QList<QRectF>& endRects, Pair pair,
                                const RectGrid* grid = nullptr) const;

    private:
        struct Segment {
            double axis = 0.0; // y of a horizontal segment, x of a vertical one
            double from = 0.0; // the range along it, from < to
            double to = 0.0;
        };
        struct Filed {
            Segment segment;
            const void* owner = nullptr; // null once removed
            Pair pair;
        };
        void remove(const void* owner);
        static long long band(double axis);
        // How far the segment from a to b runs along taken lanes (on their axis or closer than two lines
        // may be), summed over them; -1 where too many lanes lie near its axis to look at.
        double runAlong(QPointF a, QPointF b, const Pair& pair, double near = kLeastLineGap,
                        bool strictly = false) const;
        // The axes, sorted, of the taken segments of other pairs than `pair` in one orientation within
        // `reach` of `axis` that share some of the range from .. to; none where too many lie there.
        std::vector<double> laneAxesNear(bool horizontal, double axis, double reach, double from, double to,
                                         const Pair& pair) const;
        // The ranges along the segment from a to b (within it) of the taken lanes that runAlong counts;
        // false where too many lanes lie near its axis to look at.
        bool rangesAlong(QPointF a, QPointF b, const Pair& pair, double near,
                         std::vector<std::pair<double, double>>& ranges) const;
        // Calls visit(lo, hi) with the range along the segment from a to b of each taken lane of another pair
        // closer than `near` to its axis or drawn on top of it (`strictly`: only closer); false where too
        // many lanes lie there to look at.
        template <typename Visit>
        bool visitAlong(QPointF a, QPointF b, const Pair& pair, double near, bool strictly,
                        Visit&& visit) const;
        double runOf(const QList<QPointF>& route, const Pair& pair, double near, bool endsToo,
                     bool strictly) const;

        std::vector<Filed> m_segments[2]; // vertical, horizontal
        QHash<long long, std::vector<int>> m_bands[2];
        QHash<const void*, std::vector<std::pair<int, int>>> m_owned; // orientation, index
    };
};
