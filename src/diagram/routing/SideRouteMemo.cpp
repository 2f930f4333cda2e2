/*
 * Looks a route up by the bytes of both boxes, then by side pair, and runs the router where
 * nothing is kept. One entry serves one obstacle list and grid flag at a time. Entries are never
 * evicted, so the table grows with every new pair of boxes.
 */
#include "diagram/routing/SideRouteMemo.h"

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/RectGrid.h"

#include <QHashFunctions>

namespace {

bool sameBits(const QList<QRectF>& a, const QList<QRectF>& b)
{
    // Lists sharing one buffer match without a scan; others compare bytewise, since QRectF's own
    // == is fuzzy and would accept nearly equal boxes.
    return a.size() == b.size() &&
           (a.constData() == b.constData() || a.isEmpty() ||
            std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QRectF)) == 0);
}

} // namespace

std::size_t SideRouteMemo::KeyHash::operator()(const Key& key) const
{
    return qHashBits(key.bytes.data(), key.bytes.size());
}

QList<QPointF> SideRouteMemo::route(const QRectF& fromRect, const QRectF& toRect, SlotSide fromSide,
                                    SlotSide toSide, const QList<QRectF>& obstacles, const RectGrid* grid)
{
    // Right (1) to Top (2) gives 1 * 4 + 2 = 6.
    const int pair = int(fromSide) * 4 + int(toSide);
    // Sides beyond the four are not kept.
    if (int(fromSide) < 0 || int(fromSide) > 3 || int(toSide) < 0 || int(toSide) > 3)
        return bestRouteForSides(fromRect, toRect, fromSide, toSide, obstacles, nullptr, nullptr, grid);
    Key key;
    std::memcpy(key.bytes.data(), &fromRect, sizeof(QRectF));
    std::memcpy(key.bytes.data() + sizeof(QRectF), &toRect, sizeof(QRectF));
    // The grid changes no answer, only how fast hits are counted; kept apart all the same.
    const bool gridServes = grid && grid->servesHitCountsOf(obstacles);
    Entry& entry = m_entries[key];
    if (!sameBits(entry.obstacles, obstacles) || entry.gridServes != gridServes) {
        entry = Entry();
        entry.obstacles = obstacles;
        entry.gridServes = gridServes;
    }
    std::optional<QList<QPointF>>& kept = entry.routes[std::size_t(pair)];
    // An empty route is kept too: only an unset optional means not yet asked.
    if (!kept)
        kept = bestRouteForSides(fromRect, toRect, fromSide, toSide, obstacles, nullptr, nullptr, grid);
    return *kept;
}
