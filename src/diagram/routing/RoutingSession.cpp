/*
 * Hands a router a bundle of the session's current state, while the scoped guards change that
 * state on construction and undo it on destruction. Two guards remember the pointer they replaced,
 * so nested ones must end in reverse order, and a context must not outlive the guard whose lanes
 * it points to.
 */
#include "diagram/routing/RoutingSession.h"

#include "diagram/routing/ObstacleSnapshot.h"

RoutingSession::RoutingSession() = default;

RoutingSession::~RoutingSession() = default;

RoutingContext RoutingSession::context(const void* fromEnd, const void* toEnd)
{
    RoutingContext context;
    context.search = searchActive();
    context.lanes = m_lanes;
    context.hitGrids = m_hitGrids;
    context.scratch = &m_scratch;
    // Without an active search the snapshot is not asked, so indexed keeps its default.
    if (context.search && m_snapshot)
        context.indexed = m_snapshot->indexedObstacles(fromEnd, toEnd);
    return context;
}

RoutingSession::Suspension::Suspension(RoutingSession& session) : m_session(session)
{
    ++m_session.m_suspended;
}

RoutingSession::Suspension::~Suspension()
{
    --m_session.m_suspended;
}

RoutingSession::LaidLanes::LaidLanes(RoutingSession& session) : m_session(session), m_outer(session.m_lanes)
{
    m_session.m_lanes = &m_lanes;
}

RoutingSession::LaidLanes::~LaidLanes()
{
    m_session.m_lanes = m_outer;
}

RoutingSession::SnapshotInUse::SnapshotInUse(RoutingSession& session, const ObstacleSnapshot& snapshot)
    : m_session(session), m_outer(session.m_snapshot)
{
    m_session.m_snapshot = &snapshot;
}

RoutingSession::SnapshotInUse::~SnapshotInUse()
{
    m_session.m_snapshot = m_outer;
}
