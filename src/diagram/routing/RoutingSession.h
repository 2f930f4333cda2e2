#pragma once

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/OrthogonalRouteSearch.h"

class ObstacleSnapshot;

// What the routes of one diagram depend on besides their ends and the boxes: whether the route search
// runs, the lanes of the routes laid in the pass that is running, the snapshot of the boxes while none
// moves, and the buffers that one search after the other reuses. A diagram holds one; every pass that
// routes is handed it, and no route reads any of this from anywhere else. GUI thread only.
class RoutingSession {
public:
    RoutingSession();
    ~RoutingSession();

    RoutingSession(const RoutingSession&) = delete;
    RoutingSession& operator=(const RoutingSession&) = delete;

    // Whether the route search may run where every candidate crosses a box: on unless switched off (the
    // benchmarks compare both) or suspended by a live Suspension.
    bool searchActive() const { return m_searchEnabled && m_suspended == 0; }
    bool searchEnabled() const { return m_searchEnabled; }
    void setSearchEnabled(bool on) { m_searchEnabled = on; }

    // Whether hit counts over long lists of boxes go through a grid (the default); off, every box is
    // tested, as the benchmarks' reference does. The answers are the same.
    bool hitGrids() const { return m_hitGrids; }
    void setHitGrids(bool on) { m_hitGrids = on; }

    // The lanes of the routes laid in the running pass, or null.
    const OrthogonalRouteSearch::TakenLanes* takenLanes() const { return m_lanes; }
    // The boxes as they stand while none moves, or null: then the scene is asked.
    const ObstacleSnapshot* snapshot() const { return m_snapshot; }
    // The buffers of the searches, one after the other.
    OrthogonalRouteSearch::Scratch& searchScratch() { return m_scratch; }

    // What the router of one edge may use, its two ends named by the keys of the snapshot's boxes.
    RoutingContext context(const void* fromEnd, const void* toEnd);

    // While one lives, the session routes without the search. Instances nest.
    class Suspension {
    public:
        explicit Suspension(RoutingSession& session);
        ~Suspension();
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

    private:
        RoutingSession& m_session;
    };

    // While one lives, its lanes are the session's taken lanes: the routes of a pass leave the lanes of
    // those laid before them. Instances nest; the newest wins.
    class LaidLanes {
    public:
        explicit LaidLanes(RoutingSession& session);
        ~LaidLanes();
        LaidLanes(const LaidLanes&) = delete;
        LaidLanes& operator=(const LaidLanes&) = delete;

        OrthogonalRouteSearch::TakenLanes& lanes() { return m_lanes; }

    private:
        RoutingSession& m_session;
        OrthogonalRouteSearch::TakenLanes m_lanes;
        const OrthogonalRouteSearch::TakenLanes* m_outer;
    };

    // While one lives, the snapshot answers for the boxes. Instances nest; the newest wins.
    class SnapshotInUse {
    public:
        SnapshotInUse(RoutingSession& session, const ObstacleSnapshot& snapshot);
        ~SnapshotInUse();
        SnapshotInUse(const SnapshotInUse&) = delete;
        SnapshotInUse& operator=(const SnapshotInUse&) = delete;

    private:
        RoutingSession& m_session;
        const ObstacleSnapshot* m_outer;
    };

private:
    bool m_searchEnabled = true;
    int m_suspended = 0;
    bool m_hitGrids = true;
    const OrthogonalRouteSearch::TakenLanes* m_lanes = nullptr;
    const ObstacleSnapshot* m_snapshot = nullptr;
    OrthogonalRouteSearch::Scratch m_scratch;
};
