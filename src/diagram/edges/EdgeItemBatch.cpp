#include "diagram/edges/EdgeItem.h"

#include <QList>
#include <QSet>
#include <QTimer>

#include <utility>

// Process-wide state of the deferred edge updates. The timer lives until the process ends; the sets
// hold plain pointers, which an edge's destructor takes out again.
namespace {

// Edges waiting for one step, each once, in the order they were first queued. A route depends on the
// routes laid before it, so the steps run in that order: a set's own order follows the edges' addresses,
// which differ from run to run.
struct PendingEdges {
    QList<EdgeItem*> order;
    QSet<EdgeItem*> members;

    void insert(EdgeItem* edge)
    {
        if (!members.contains(edge)) {
            members.insert(edge);
            order.append(edge);
        }
    }
    void remove(EdgeItem* edge)
    {
        if (members.remove(edge))
            order.removeOne(edge);
    }
    // One pass over the order, however many edges go.
    void removeAll(const QSet<EdgeItem*>& edges)
    {
        bool any = false;
        for (EdgeItem* edge : edges)
            any = members.remove(edge) || any;
        if (any)
            order.removeIf([&edges](EdgeItem* edge) { return edges.contains(edge); });
    }
    void clear()
    {
        order.clear();
        members.clear();
    }
};

QTimer* s_batchTimer = nullptr;
bool s_updatesSuspended = false;
bool s_batching = false;
bool s_skipFullUpdateOnFlush = false;
PendingEdges s_pendingRefreshes;
PendingEdges s_pendingFullUpdates;
bool s_pathsDeferred = false;
// In the order the routes first changed, so the paths are built in a fixed order.
QList<EdgeItem*> s_pendingPaths;

// The edges of the sets being flushed right now that have not had their turn (a flush can run inside
// another one through nested event loops).
QList<QSet<EdgeItem*>*> s_flushing;

// Takes one pending set out and runs `step` on each edge, in the order queued, that is still pending when
// its turn comes: a step may destroy a later edge of the same set, whose destructor then takes it out of
// `waiting` as well.
template <typename Step> void flushSet(PendingEdges& pending, Step step)
{
    const QList<EdgeItem*> order = std::exchange(pending.order, {});
    QSet<EdgeItem*> waiting = std::exchange(pending.members, {});
    s_flushing.append(&waiting);
    for (EdgeItem* edge : order) {
        if (waiting.remove(edge))
            step(edge);
    }
    s_flushing.removeLast();
}

} // namespace

bool EdgeItem::updatesSuspended()
{
    return s_updatesSuspended;
}

void EdgeItem::setUpdatesSuspended(bool suspended)
{
    s_updatesSuspended = suspended;
}

bool EdgeItem::batchedUpdates()
{
    return s_batching;
}

void EdgeItem::setSkipFullUpdateOnFlush(bool skip)
{
    s_skipFullUpdateOnFlush = skip;
}

void EdgeItem::requestDeferredUpdate(EdgeItem* edge)
{
    if (s_updatesSuspended || !edge)
        return;
    if (!s_batching) {
        edge->updatePath();
        return;
    }
    s_pendingFullUpdates.insert(edge);
    s_pendingRefreshes.insert(edge);
    if (!s_batchTimer) {
        s_batchTimer = new QTimer();
        s_batchTimer->setSingleShot(true);
        QObject::connect(s_batchTimer, &QTimer::timeout, &EdgeItem::flushPendingRefreshes);
    }
    if (!s_batchTimer->isActive())
        s_batchTimer->start(33);
}

const QTimer* EdgeItem::batchTimer()
{
    return s_batchTimer;
}

void EdgeItem::flushPendingRefreshes()
{
    flushSet(s_pendingRefreshes, [](EdgeItem* edge) { edge->refreshRoute(); });
}

void EdgeItem::flushPendingUpdates()
{
    flushSet(s_pendingFullUpdates, [](EdgeItem* edge) { edge->updatePath(); });
}

void EdgeItem::dropPendingSteps(const QList<EdgeItem*>& edges)
{
    const QSet<EdgeItem*> dropped(edges.cbegin(), edges.cend());
    s_pendingRefreshes.removeAll(dropped);
    s_pendingFullUpdates.removeAll(dropped);
}

void EdgeItem::setBatchedUpdates(bool on)
{
    s_batching = on;
    if (on)
        return;
    if (s_batchTimer) {
        s_batchTimer->stop();
        flushPendingRefreshes();
    }
    if (s_skipFullUpdateOnFlush)
        s_pendingFullUpdates.clear();
    else
        flushPendingUpdates();
    s_skipFullUpdateOnFlush = false;
}

bool EdgeItem::pathsDeferred()
{
    return s_pathsDeferred;
}

void EdgeItem::setPathsDeferred(bool deferred)
{
    s_pathsDeferred = deferred;
    if (deferred)
        return;
    // Building a path changes no route, so the list cannot grow meanwhile.
    const QList<EdgeItem*> pending = std::exchange(s_pendingPaths, {});
    for (EdgeItem* edge : pending) {
        edge->m_pathPending = false;
        edge->setPathFromRoute();
    }
}

void EdgeItem::deferPath(EdgeItem* edge)
{
    if (!edge->m_pathPending) {
        edge->m_pathPending = true;
        s_pendingPaths.append(edge);
    }
}

void EdgeItem::forgetPending(EdgeItem* edge)
{
    if (edge->m_pathPending) {
        s_pendingPaths.removeOne(edge);
        edge->m_pathPending = false;
    }
    s_pendingRefreshes.remove(edge);
    s_pendingFullUpdates.remove(edge);
    for (QSet<EdgeItem*>* waiting : std::as_const(s_flushing))
        waiting->remove(edge);
}
