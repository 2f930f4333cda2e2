#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/SceneRoutingSession.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RectGrid.h"
#include "diagram/routing/RouteGeometry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Route = QList<QPointF>;

// Whether the scene's session counts hits through grids (on unless a benchmark switched it off).
bool hitGridsOf(const QGraphicsScene* scene)
{
    const RoutingSession* session = SceneRoutingSession::find(scene);
    return !session || session->hitGrids();
}

// Moves `slot` along its side to the nearest place at least 16 (else 8) from the entity's other used
// slots on that side, within the side's margins: a slot placed toward the other box may land on one that
// is there already, and the two lines would leave as one. Stays where no such place is.
void keepClearOfOtherSlots(EntityItem* entity, SlotItem* slot)
{
    if (!entity || !slot)
        return;
    const bool alongY = sideRunsAlongY(slot->side);
    auto along = [alongY](const SlotItem* s) { return alongY ? s->pos().y() : s->pos().x(); };
    QList<double> others;
    for (const SlotItem* other : entity->slotPool()) {
        if (other != slot && other->edge && other->side == slot->side)
            others.append(along(other));
    }
    const std::pair<double, double> range = slotRangeOnSide(entity->rect(), slot->side);
    const double lo = range.first;
    const double hi = range.second;
    const double at = along(slot);
    for (const double gap : {kSlotSpacing, kLeastSlotSpacing}) {
        auto clear = [&](double c) {
            return std::none_of(others.cbegin(), others.cend(),
                                [&](double o) { return std::abs(c - o) < gap - 1e-9; });
        };
        if (clear(at))
            return;
        std::optional<double> best;
        auto consider = [&](double c) {
            if (c >= lo && c <= hi && clear(c) && (!best || std::abs(c - at) < std::abs(*best - at)))
                best = c;
        };
        consider(lo);
        consider(hi);
        for (double o : std::as_const(others)) {
            consider(o - gap);
            consider(o + gap);
        }
        if (best) {
            slot->setPos(alongY ? QPointF(slot->pos().x(), *best) : QPointF(*best, slot->pos().y()));
            slot->snapToSide();
            return;
        }
    }
}

} // namespace

void EdgeItem::chooseBestSides()
{
    if (!m_from || !m_to)
        return;
    if (m_from == m_to) {
        resetLoopSlotSides();
        return;
    }
    const QRectF a = m_from->sceneBoundingRect();
    const QRectF b = m_to->sceneBoundingRect();
    const SidePair facing = chooseFacingSides(a, b);
    const QRectF area = routeSearchArea(a, b);
    const QList<QRectF> obstacles = entityObstacles(scene(), m_from, m_to, &area);
    // Every candidate of every side pair counts its hits on this list.
    const RectGrid grid(obstacles, hitGridsOf(scene()));

    const Route r0 = bestRouteForSides(a, b, facing.from, facing.to, obstacles, nullptr, nullptr, &grid);
    const SidePairScore facingScore = scoreSidePairRoute(r0, a, b, obstacles, facing.from, facing.to, &grid);

    SidePair chosen = facing;
    // A clean facing route with at most two bends is taken without looking at the other pairs.
    if (facingScore.hits != 0 || r0.size() < 2 || bendCount(r0) > 2) {
        double chosenScore = facingScore.score;
        bool valid = facingScore.hits < 1000000;
        const QList<SidePair> pairs = sidePairsByPreference(facing);
        for (int i = 1; i < pairs.size(); ++i) {
            // A pair that cannot win needs no route.
            if (valid && chosenScore - sidePairScoreFloor(pairs[i].from, pairs[i].to, a, b) <= 0.01)
                continue;
            const SidePairScore s = scoreSidePair(a, b, obstacles, pairs[i].from, pairs[i].to, &grid);
            if (!s.found)
                continue;
            if (!valid || chosenScore - s.score > 0.01) {
                chosen = pairs[i];
                chosenScore = s.score;
                valid = true;
            }
        }
    }

    m_from->releaseSlot(m_fromSlot);
    m_fromSlot = nullptr;
    placeSlots(chosen.from, chosen.to);
}

bool EdgeItem::rerouteAvoidingEntities()
{
    if (!m_from || !m_to || m_from == m_to || !m_fromSlot || !m_toSlot || !scene())
        return false;
    const QRectF a = m_from->sceneBoundingRect();
    const QRectF b = m_to->sceneBoundingRect();
    // The current route is judged too, wherever it runs.
    const QRectF area = routeSearchArea(a, b) | routeBounds(m_route, 2.0);
    const QList<QRectF> obstacles = entityObstacles(scene(), m_from, m_to, &area);
    const RectGrid grid(obstacles, hitGridsOf(scene()));
    const QList<QRectF> endRects{insetRect(a), insetRect(b)};
    auto score = [&](const Route& r, SidePair pair) {
        return scoreRouteForSides(r, pair.from, pair.to, a, b, obstacles, endRects, &grid);
    };
    auto clean = [&](const Route& r) {
        return r.size() >= 2 && routeHitCount(r, obstacles, endRects, 0, &grid) == 0;
    };

    const SidePair current{m_fromSlot->side, m_toSlot->side};
    const double h = m_route.size() < 2 ? 1e15 : score(m_route, current);
    Route best = m_route;
    SidePair bestPair = current;
    double m = h;

    // The same sides from the slots where they are now.
    const QPointF fromPort = m_fromSlot->anchorScenePos();
    const QPointF toPort = m_toSlot->anchorScenePos();
    // Pairs whose best conceivable score cannot pass their margin get no route.
    auto hopeless = [&](SidePair pair, double margin, double against) {
        return routeScoreFloor(pair.from, pair.to, a, b) + margin >= against;
    };
    const Route c1 = hopeless(current, 0.01, h) ? Route()
                                                : bestRouteForSides(a, b, current.from, current.to, obstacles,
                                                                    &fromPort, &toPort, &grid);
    if (clean(c1)) {
        const double s = score(c1, current);
        if (h > s + 0.01) {
            best = c1;
            m = s;
        }
    }

    // Other side pairs must win by a margin: the facing pair by 8, the rest by 12.
    const SidePair facing = chooseFacingSides(a, b);
    if (facing != current && !hopeless(facing, 8, m)) {
        const Route c2 = bestRouteForSides(a, b, facing.from, facing.to, obstacles, nullptr, nullptr, &grid);
        if (clean(c2)) {
            const double s = score(c2, facing);
            if (m > s + 8) {
                best = c2;
                bestPair = facing;
                m = s;
            }
        }
    }
    for (SlotSide fromSide : layoutSideOrder()) {
        for (SlotSide toSide : layoutSideOrder()) {
            const SidePair pair{fromSide, toSide};
            if (pair == current || pair == facing || hopeless(pair, 12, m))
                continue;
            const Route c = bestRouteForSides(a, b, fromSide, toSide, obstacles, nullptr, nullptr, &grid);
            if (!clean(c))
                continue;
            const double s = score(c, pair);
            if (m > s + 12) {
                best = c;
                bestPair = pair;
                m = s;
            }
        }
    }

    if (best.size() < 2 || h <= m + 12)
        return false;
    if (bestPair == current) {
        applyRoute(best);
        return false;
    }
    m_from->releaseSlot(m_fromSlot);
    m_fromSlot = nullptr;
    placeSlots(bestPair.from, bestPair.to);
    keepClearOfOtherSlots(m_from, m_fromSlot);
    keepClearOfOtherSlots(m_to, m_toSlot);
    return true;
}

void EdgeItem::recomputeRoute()
{
    if (!m_from || !m_to || m_from == m_to || !m_fromSlot || !m_toSlot)
        return;
    applyRoute(computeRoute());
}

bool EdgeItem::crossesOtherEntities() const
{
    if (!scene() || m_route.size() < 2)
        return false;
    const QRectF area = routeBounds(m_route, 2.0);
    return countRectHits(m_route, entityObstacles(scene(), m_from, m_to, &area), 0) > 0;
}

bool EdgeItem::moveToSidesWithCleanRoute()
{
    if (!m_from || !m_to || m_from == m_to || !m_fromSlot || !m_toSlot || !scene())
        return false;
    const QRectF a = m_from->sceneBoundingRect();
    const QRectF b = m_to->sceneBoundingRect();
    QGraphicsScene* const itemScene = scene();
    auto query = [&](const QRectF& region) { return entityObstacles(itemScene, m_from, m_to, &region); };
    RoutingSession& session = SceneRoutingSession::of(itemScene);
    const ObstacleSnapshot* const snapshot = session.snapshot();
    const QGraphicsItem* const fromEnd = m_from;
    const QGraphicsItem* const toEnd = m_to;
    auto clean = [&](const Route& r) {
        const QRectF area = routeBounds(r, 2.0);
        return r.size() >= 2 && routeHitCount(r, query(area), {insetRect(a), insetRect(b)}, 0) == 0;
    };
    const SidePair current{m_fromSlot->side, m_toSlot->side};
    const QPointF fromAt = m_fromSlot->pos();
    const QPointF toAt = m_toSlot->pos();
    const Route before = m_route;
    for (const SidePair& pair : sidePairsByPreference(chooseFacingSides(a, b))) {
        if (pair == current)
            continue;
        // Where placeSlots puts the two slots.
        const QPointF fromPort = pointOnSide(a, pair.from, b.center(), kLeastSlotInset, kMostSlotInset);
        const QPointF toPort = pointOnSide(b, pair.to, a.center(), kLeastSlotInset, kMostSlotInset);
        const OrthogonalRouteSearch::Ends ends{a, b, fromPort, toPort, pair.from, pair.to};
        if ((snapshot ? OrthogonalRouteSearch::find(ends, snapshot->indexedObstacles(fromEnd, toEnd),
                                                    session.searchScratch())
                      : OrthogonalRouteSearch::find(ends, query, session.searchScratch()))
                .isEmpty())
            continue;
        m_from->releaseSlot(m_fromSlot);
        m_fromSlot = nullptr;
        placeSlots(pair.from, pair.to);
        const QPointF fromPlaced = m_fromSlot ? m_fromSlot->pos() : QPointF();
        const QPointF toPlaced = m_toSlot ? m_toSlot->pos() : QPointF();
        keepClearOfOtherSlots(m_from, m_fromSlot);
        keepClearOfOtherSlots(m_to, m_toSlot);
        recomputeRoute();
        if (clean(m_route))
            return true;
        // Off the other slots the route runs into a box: where the search found it, then.
        if ((m_fromSlot && m_fromSlot->pos() != fromPlaced) || (m_toSlot && m_toSlot->pos() != toPlaced)) {
            for (auto [slot, at] : {std::pair{m_fromSlot, fromPlaced}, std::pair{m_toSlot, toPlaced}}) {
                if (slot) {
                    slot->setPos(at);
                    slot->snapToSide();
                }
            }
            recomputeRoute();
            if (clean(m_route))
                return true;
        }
    }
    // Nothing clean: the slots and the route as they were.
    if (m_fromSlot)
        m_from->releaseSlot(m_fromSlot);
    m_fromSlot = nullptr;
    placeSlots(current.from, current.to);
    for (auto [slot, at] : {std::pair{m_fromSlot, fromAt}, std::pair{m_toSlot, toAt}}) {
        if (slot) {
            slot->setPos(at);
            slot->snapToSide();
        }
    }
    setRoutePoints(before);
    return false;
}
