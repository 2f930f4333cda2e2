/*
 * Chooses which side of each of two boxes a connecting route leaves from and arrives at, and later
 * decides whether a placed route should be rerouted or moved to other sides. chooseSidePair starts
 * from the pair facing across the gap and looks at other pairs only when that route hits something
 * or bends more than twice; retrySidePair compares an existing route with fresh candidates, using
 * margins so that small gains change nothing. The two use separate scores, lower being better, and
 * each score has its own floor that lets hopeless pairs be skipped before a route is computed.
 * Boxes and routes are passed in; the only thing kept between calls is the caller's optional memo.
 */
#include "diagram/routing/LayoutSides.h"

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/RectGrid.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/SideRouteMemo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A box's extent on one axis: x when `x`, else y.
struct Span {
    // On either axis low is the left or top edge, since y grows downwards here.
    double low;
    double high;
};

Span span(const QRectF& r, bool x)
{
    return x ? Span{r.left(), r.right()} : Span{r.top(), r.bottom()};
}

// The sides that face each other on one axis, when the to box lies beyond the from box or before it.
SidePair facingOnAxis(bool x, bool toBeyond)
{
    if (x)
        return toBeyond ? SidePair{SlotSide::Right, SlotSide::Left}
                        : SidePair{SlotSide::Left, SlotSide::Right};
    return toBeyond ? SidePair{SlotSide::Bottom, SlotSide::Top} : SidePair{SlotSide::Top, SlotSide::Bottom};
}

// Boxes at least 6 apart on one axis that overlap by at least 12 on the other face each other across
// the gap.
bool faceAcrossGap(const QRectF& a, const QRectF& b, bool x, SidePair* pair)
{
    // The main axis must show the gap and the other axis the overlap. With a over x 0 to 100 and y
    // 0 to 50, and b starting at x 106 with y 38 to 90, the gap is 6 and the overlap 50 - 38 = 12,
    // so both limits are just met and the pair is Right to Left. On failure `pair` is left
    // untouched.
    const Span sa = span(a, x);
    const Span sb = span(b, x);
    const bool apart = sa.low >= sb.high + 6 || sb.low >= sa.high + 6;
    const Span ca = span(a, !x);
    const Span cb = span(b, !x);
    const bool overlap = std::min(ca.high, cb.high) - std::max(ca.low, cb.low) >= 12;
    if (!apart || !overlap)
        return false;
    *pair = facingOnAxis(x, sb.low >= sa.high + 6);
    return true;
}

// The router's route for the side pair from the default ports, kept in `memo` where there is one.
QList<QPointF> defaultPortRoute(const QRectF& a, const QRectF& b, SlotSide fromSide, SlotSide toSide,
                                const QList<QRectF>& obstacles, const RectGrid* grid, SideRouteMemo* memo)
{
    // Both branches must describe the same route, as callers mix memo and no memo freely. The two
    // null pointers in the direct call stand where retrySidePair passes its actual ports.
    if (memo)
        return memo->route(a, b, fromSide, toSide, obstacles, grid);
    return bestRouteForSides(a, b, fromSide, toSide, obstacles, nullptr, nullptr, grid);
}

} // namespace

QRectF routeSearchArea(const QRectF& fromRect, const QRectF& toRect)
{
    const double reach = kCandidateReach;
    return fromRect.united(toRect).adjusted(-reach, -reach, reach, reach);
}

// The margin widens the box on all four sides, so even a straight route gets an area with some
// width when the margin is positive. An empty route gives a null rectangle, whatever the margin.
QRectF routeBounds(const QList<QPointF>& route, double margin)
{
    if (route.isEmpty())
        return QRectF();
    double left = route.first().x();
    double right = left;
    double top = route.first().y();
    double bottom = top;
    for (const QPointF& p : route) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left - margin, top - margin), QPointF(right + margin, bottom + margin));
}

// Counts hits on the other boxes first, then on the two end boxes with what is left of the limit.
// A result above `limit` only means "too many", because the end boxes may then not have been
// counted. Callers wanting a true total pass INT_MAX; a yes or no question passes 0.
int routeHitCount(const QList<QPointF>& route, const QList<QRectF>& obstacles, const QList<QRectF>& endRects,
                  int limit, const RectGrid* grid)
{
    const int outside = countRectHits(route, obstacles, limit, grid);
    // With fewer than four points there are at most two segments, each touching an end of the
    // route, so no segment lies between them to be tested against the end boxes.
    if (outside > limit || route.size() < 4)
        return outside;
    return outside + countInteriorRectHits(route, endRects, limit - outside);
}

// The order matters: it settles near ties, since a later pair must beat an earlier one by a margin
// to replace it.
const QList<SlotSide>& layoutSideOrder()
{
    static const QList<SlotSide> order{SlotSide::Left, SlotSide::Right, SlotSide::Top, SlotSide::Bottom};
    return order;
}

// The order of the two tests does not affect the result: boxes 6 apart on x cannot also overlap by
// 12 on x, so at most one of them succeeds. `pair` is read only after a success.
SidePair chooseFacingSides(const QRectF& a, const QRectF& b)
{
    SidePair pair;
    if (faceAcrossGap(a, b, true, &pair) || faceAcrossGap(a, b, false, &pair))
        return pair;
    // Otherwise by the centres, along the axis on which they are further apart.
    const double dx = b.center().x() - a.center().x();
    const double dy = b.center().y() - a.center().y();
    // Equal distances count as horizontal, and a zero distance counts as lying beyond, so boxes
    // with the same centre get Right to Left.
    const bool x = std::abs(dx) >= std::abs(dy);
    return facingOnAxis(x, (x ? dx : dy) >= 0);
}

// Looser than chooseFacingSides: it compares centres only, with no gap or overlap needed, so both
// a horizontal and a vertical pair can hold for boxes placed diagonally. Two equal sides or two
// sides at a right angle never face.
bool sidesFace(SlotSide fromSide, SlotSide toSide, const QRectF& a, const QRectF& b)
{
    const QPointF ca = a.center();
    const QPointF cb = b.center();
    if (fromSide == SlotSide::Right && toSide == SlotSide::Left)
        return cb.x() >= ca.x();
    if (fromSide == SlotSide::Left && toSide == SlotSide::Right)
        return ca.x() >= cb.x();
    if (fromSide == SlotSide::Bottom && toSide == SlotSide::Top)
        return cb.y() >= ca.y();
    if (fromSide == SlotSide::Top && toSide == SlotSide::Bottom)
        return ca.y() >= cb.y();
    return false;
}

// Adds up the distances of the route's points, not the length of line outside, so a long stretch
// outside counts only through its corners. A point 30 left of and 40 above the rectangle adds 50;
// points inside or on the edge add nothing.
double distanceOutsideRect(const QList<QPointF>& route, const QRectF& rect)
{
    double sum = 0.0;
    for (const QPointF& p : route) {
        if (rect.contains(p))
            continue;
        const double dx = std::max({rect.left() - p.x(), 0.0, p.x() - rect.right()});
        const double dy = std::max({rect.top() - p.y(), 0.0, p.y() - rect.bottom()});
        sum += std::hypot(dx, dy);
    }
    return sum;
}

// Charges 4000 for each end whose side points away from the other box's centre by more than 8.
// With b's centre 100 to the right of a's, leaving a by Left and entering b by Right costs 8000,
// while Top and Bottom cost nothing on that axis. Within 8 the boxes count as level and neither
// side is charged.
double facingAwayPenalty(SlotSide fromSide, SlotSide toSide, const QRectF& a, const QRectF& b)
{
    // Positive when the to box lies right of (below) the from box.
    const double dx = b.center().x() - a.center().x();
    const double dy = b.center().y() - a.center().y();
    auto turnsAway = [](SlotSide side, double towardX, double towardY) {
        switch (side) {
        case SlotSide::Left:
            return towardX > 8;
        case SlotSide::Right:
            return towardX < -8;
        case SlotSide::Top:
            return towardY > 8;
        case SlotSide::Bottom:
            return towardY < -8;
        }
        return false;
    };
    double penalty = 0.0;
    if (turnsAway(fromSide, dx, dy))
        penalty += 4000.0;
    // Seen from the to box the other box lies the opposite way, hence the changed signs.
    if (turnsAway(toSide, -dx, -dy))
        penalty += 4000.0;
    return penalty;
}

SidePairScore scoreSidePairRoute(const QList<QPointF>& route, const QRectF& a, const QRectF& b,
                                 const QList<QRectF>& obstacles, SlotSide fromSide, SlotSide toSide,
                                 const RectGrid* grid)
{
    SidePairScore result;
    if (route.size() < 2) {
        // Marks a pair without a route. chooseSidePair tests for this hit count to tell whether
        // the facing pair gave anything to compare with.
        result.hits = 1000000;
        result.score = std::numeric_limits<double>::max();
        return result;
    }
    result.found = true;
    result.hits = routeHitCount(route, obstacles, {insetRect(a), insetRect(b)}, INT_MAX, grid);
    // Going up to 48 around the two boxes is free; beyond that every point costs 8 per unit of
    // distance, which holds back wide detours.
    const QRectF around = a.united(b).adjusted(-48, -48, 48, 48);
    double score = kSideChoiceCosts.hit * result.hits + routeLength(route) +
                   kSideChoiceCosts.bend * bendCount(route) + 8.0 * distanceOutsideRect(route, around);
    // The two bonuses exclude each other here, so 160 is the most a pair can gain, and
    // sidePairScoreFloor relies on that. Raising either bonus means changing the floor too.
    if (SidePair{fromSide, toSide} == chooseFacingSides(a, b))
        score -= 160.0;
    else if (sidesFace(fromSide, toSide, a, b))
        score -= 40.0;
    result.score = score + facingAwayPenalty(fromSide, toSide, a, b);
    return result;
}

SidePairScore scoreSidePair(const QRectF& a, const QRectF& b, const QList<QRectF>& obstacles,
                            SlotSide fromSide, SlotSide toSide, const RectGrid* grid, SideRouteMemo* memo)
{
    const QList<QPointF> route = defaultPortRoute(a, b, fromSide, toSide, obstacles, grid, memo);
    return scoreSidePairRoute(route, a, b, obstacles, fromSide, toSide, grid);
}

// Scores a route in tiers: too many bends and passing through an own box give flat scores, a route
// with hits is compared by hits and length alone, and only a route past all of these gets bend
// costs, bonuses and penalties. The route must not be empty, as its first and last points are
// read; retrySidePair checks for two points before calling.
double scoreRouteForSides(const QList<QPointF>& route, SlotSide fromSide, SlotSide toSide, const QRectF& a,
                          const QRectF& b, const QList<QRectF>& obstacles, const QList<QRectF>& endRects,
                          const RectGrid* grid)
{
    const int bends = bendCount(route);
    if (bends > kMostBends)
        return kTooManyBendsScore;
    const double stub = stubLength(fromSide, toSide, a, b);
    // The points where the stubs end, a stub's length straight out from each port; the own-box
    // tests take them along with the route.
    const QPointF s0 = route.first() + sideDirection(fromSide) * stub;
    const QPointF s1 = route.last() + sideDirection(toSide) * stub;
    if (routeLeavesThroughEntity(fromSide, s0, route, a) || routeArrivesThroughEntity(toSide, s1, route, b))
        return kThroughOwnBoxScore;
    const int hits = routeHitCount(route, obstacles, endRects, INT_MAX, grid);
    if (hits > 0)
        return kCrossingScore + kCandidateCosts.hit * hits + routeLength(route);
    double score = routeLength(route) + kCandidateCosts.bend * bends +
                   sameSideDetourPenalty(route, fromSide, toSide, route.first(), route.last(), a, b);
    // Unlike in scoreSidePairRoute the bonuses add up: a pair that meets both conditions gains 14
    // + 48 = 62, the figure routeScoreFloor subtracts.
    if (sidesFace(fromSide, toSide, a, b))
        score -= 14.0;
    if (SidePair{fromSide, toSide} == chooseFacingSides(a, b))
        score -= 48.0;
    return score + facingAwayPenalty(fromSide, toSide, a, b);
}

// The gap on x plus the gap on y, each zero where the boxes overlap on that axis. A box 30 to the
// right and 40 below gives 70, which no path made of horizontal and vertical lines between the two
// boxes can undercut.
double gapDistance(const QRectF& a, const QRectF& b)
{
    const double gapX = std::max({0.0, b.left() - a.right(), a.left() - b.right()});
    const double gapY = std::max({0.0, b.top() - a.bottom(), a.top() - b.bottom()});
    return gapX + gapY;
}

// The 160 is subtracted for every pair, although only the facing pair can earn it. For the others
// the floor is lower than it need be, which may cost a needless route but never drops a pair that
// could win.
double sidePairScoreFloor(SlotSide fromSide, SlotSide toSide, const QRectF& a, const QRectF& b)
{
    // No hits, no bends, nothing outside the surroundings, and the largest bonus.
    return gapDistance(a, b) - 160.0 + facingAwayPenalty(fromSide, toSide, a, b);
}

double routeScoreFloor(SlotSide fromSide, SlotSide toSide, const QRectF& a, const QRectF& b)
{
    // A clean route without bends and with both bonuses; anything worse scores far higher.
    return gapDistance(a, b) - 62.0 + facingAwayPenalty(fromSide, toSide, a, b);
}

// Lists all 16 pairs once each: the facing pair first, then the six that keep one of its sides,
// then the nine that keep neither. For Right to Left it starts Right-Left, Left-Left, Right-Right,
// Right-Top, Top-Left. chooseSidePair relies on the facing pair being at index 0.
QList<SidePair> sidePairsByPreference(SidePair facing)
{
    const QList<SlotSide>& sides = layoutSideOrder();
    QList<SidePair> pairs{facing};
    for (SlotSide s : sides) {
        if (s != facing.to)
            pairs.append({facing.from, s});
        if (s != facing.from)
            pairs.append({s, facing.to});
    }
    for (SlotSide a : sides) {
        for (SlotSide b : sides) {
            if (a != facing.from && b != facing.to)
                pairs.append({a, b});
        }
    }
    return pairs;
}

bool sideRunsAlongY(SlotSide side)
{
    return side == SlotSide::Left || side == SlotSide::Right;
}

// Gives the lowest and highest coordinate for slots along the side, y for Left and Right, x
// otherwise. The inset at both corners grows with the side's length but is held between a least
// and a greatest value.
std::pair<double, double> slotRangeOnSide(const QRectF& rect, SlotSide side)
{
    const bool alongY = sideRunsAlongY(side);
    const double start = alongY ? rect.top() : rect.left();
    const double extent = alongY ? rect.height() : rect.width();
    const double margin = std::clamp(kSpreadCornerShare * extent, kLeastSpreadInset, kMostSpreadInset);
    return {start + margin, start + extent - margin};
}

SidePair chooseSidePair(const QRectF& a, const QRectF& b, const QList<QRectF>& obstacles, bool hitGrids,
                        SideRouteMemo* memo)
{
    const SidePair facing = chooseFacingSides(a, b);
    // Every candidate of every side pair counts its hits on this list.
    const RectGrid grid(obstacles, hitGrids);
    const QList<QPointF> r0 = defaultPortRoute(a, b, facing.from, facing.to, obstacles, &grid, memo);
    const SidePairScore facingScore = scoreSidePairRoute(r0, a, b, obstacles, facing.from, facing.to, &grid);
    // A clean facing route with at most two bends is taken without looking at the other pairs.
    if (facingScore.hits == 0 && r0.size() >= 2 && bendCount(r0) <= 2)
        return facing;
    SidePair chosen = facing;
    double chosenScore = facingScore.score;
    // When the facing pair has no route, the first pair with one is taken whatever its score. If
    // none has one, the facing pair is still returned.
    bool valid = facingScore.hits < 1000000;
    const QList<SidePair> pairs = sidePairsByPreference(facing);
    for (int i = 1; i < pairs.size(); ++i) {
        // A pair that cannot win needs no route.
        if (valid && chosenScore - sidePairScoreFloor(pairs[i].from, pairs[i].to, a, b) <= 0.01)
            continue;
        const SidePairScore s = scoreSidePair(a, b, obstacles, pairs[i].from, pairs[i].to, &grid, memo);
        if (!s.found)
            continue;
        // Needing more than 0.01 keeps the earlier, preferred pair on a tie and stops rounding
        // noise from deciding.
        if (!valid || chosenScore - s.score > 0.01) {
            chosen = pairs[i];
            chosenScore = s.score;
            valid = true;
        }
    }
    return chosen;
}

// Looks for a better route than the current one, first on the same sides from the present ports,
// then on other sides from the default ports. A candidate with any hit is dropped, so the result
// never trades one crossing for another. Where nothing wins clearly enough, the retry comes back
// as constructed.
SideRetry retrySidePair(const QRectF& a, const QRectF& b, const QList<QPointF>& route, SidePair current,
                        QPointF fromPort, QPointF toPort, const QList<QRectF>& obstacles, bool hitGrids,
                        SideRouteMemo* memo)
{
    using Route = QList<QPointF>;
    const RectGrid grid(obstacles, hitGrids);
    const QList<QRectF> endRects{insetRect(a), insetRect(b)};
    auto score = [&](const Route& r, SidePair pair) {
        return scoreRouteForSides(r, pair.from, pair.to, a, b, obstacles, endRects, &grid);
    };
    auto clean = [&](const Route& r) {
        return r.size() >= 2 && routeHitCount(r, obstacles, endRects, 0, &grid) == 0;
    };

    // A missing route scores so badly that any ordinary candidate beats it and no pair is ruled
    // out by its floor. `h` stays fixed as the score to beat, while `m` follows the best candidate
    // so far.
    const double h = route.size() < 2 ? 1e15 : score(route, current);
    Route best = route;
    SidePair bestPair = current;
    double m = h;

    // Pairs whose best conceivable score cannot pass their margin get no route.
    auto hopeless = [&](SidePair pair, double margin, double against) {
        // With the boxes 200 apart and no penalty the floor is 200 - 62 = 138; at a margin of 12
        // the pair is skipped once the score to beat is 150 or less.
        return routeScoreFloor(pair.from, pair.to, a, b) + margin >= against;
    };
    // The same sides from the slots where they are now.
    const Route c1 = hopeless(current, 0.01, h) ? Route()
                                                : bestRouteForSides(a, b, current.from, current.to, obstacles,
                                                                    &fromPort, &toPort, &grid);
    // A skipped candidate is an empty route, which fails this test for having fewer than two
    // points.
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
        const Route c2 = defaultPortRoute(a, b, facing.from, facing.to, obstacles, &grid, memo);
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
            // The current and facing pairs have had their turn above with smaller margins, so they
            // are left out here.
            if (pair == current || pair == facing || hopeless(pair, 12, m))
                continue;
            const Route c = defaultPortRoute(a, b, fromSide, toSide, obstacles, &grid, memo);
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

    SideRetry retry;
    // The total gain over the existing route must also exceed 12, whatever margins were passed on
    // the way. From 1000, a same-side route at 990 alone changes nothing; a facing route at 981
    // beats it by 9, more than 8, and the old route by 19, so the sides move.
    if (best.size() < 2 || h <= m + 12)
        return retry;
    if (bestPair == current) {
        retry.outcome = SideRetry::Outcome::Reroute;
        retry.route = best;
        return retry;
    }
    // Only the pair is handed back, not the route: it was drawn from the default ports, not from
    // slots assigned on the new sides.
    retry.outcome = SideRetry::Outcome::MoveSides;
    retry.pair = bestPair;
    return retry;
}
