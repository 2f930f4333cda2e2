// The candidate router: the right-angled route between two boxes' slots from a fixed list of candidate
// shapes, and, where every candidate crosses another box, the route search's route.
#include "diagram/routing/CandidateRouter.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RectGrid.h"
#include "diagram/routing/RouteGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Route = QList<QPointF>;

// Everything a candidate is judged by: the two ends, their stubs and what lies around them.
struct RouteContext {
    QRectF fromRect;
    QRectF toRect;
    SlotSide fromSide;
    SlotSide toSide;
    QPointF fromPort;
    QPointF toPort;
    double stub = 0.0;
    QPointF fromStub;
    QPointF toStub;
    QList<QRectF> endRects;
    QList<QRectF> obstacles;
    const RectGrid* grid = nullptr; // for hit counts over obstacles, or null

    RouteContext(const QRectF& fRect, const QRectF& tRect, SlotSide fSide, SlotSide tSide, QPointF fPort,
                 QPointF tPort, const QList<QRectF>& others, const RectGrid* othersGrid)
        : fromRect(fRect), toRect(tRect), fromSide(fSide), toSide(tSide), fromPort(fPort), toPort(tPort),
          stub(stubLength(fSide, tSide, fRect, tRect)), fromStub(fPort + sideDirection(fSide) * stub),
          toStub(tPort + sideDirection(tSide) * stub), endRects({insetRect(fRect), insetRect(tRect)}),
          obstacles(others), grid(othersGrid)
    {
    }

    Route assemble(const Route& middle) const
    {
        return assembleRoute(fromPort, fromStub, middle, toStub, toPort);
    }

    // Ends leave and enter their sides properly and the route does not turn back through its own boxes.
    bool endsAreSound(const Route& r) const
    {
        return hasProperEnds(r, fromSide, toSide, fromStub, toStub) &&
               !routeLeavesThroughEntity(fromSide, fromStub, r, fromRect) &&
               !routeArrivesThroughEntity(toSide, toStub, r, toRect);
    }

    // Above `limit` the count stops: it is then merely above it.
    int hitsOf(const Route& r, int limit = INT_MAX) const
    {
        return routeHitCount(r, obstacles, endRects, limit, grid);
    }

    // The connector test: sound ends and no entity touched at all.
    bool connects(const Route& r) const { return endsAreSound(r) && hitsOf(r, 0) == 0; }
};

// A candidate that passed the shape test. Its hits are counted afterwards, and only while the
// candidate can still win: testing every segment against every obstacle is the router's main cost.
struct Measured {
    Route route;
    int hits = 0;
    int bends = 0;
    double length = 0.0;
};

bool measureShape(const RouteContext& ctx, const Route& candidate, Measured* out)
{
    Route r = simplifyRoute(candidate);
    if (r.size() < 2 || !isAxisParallelRoute(r) || !ctx.endsAreSound(r))
        return false;
    out->bends = bendCount(r);
    out->length = routeLength(r);
    out->route = std::move(r);
    return true;
}

double detourPenalty(const RouteContext& ctx, const Route& r)
{
    return sameSideDetourPenalty(r, ctx.fromSide, ctx.toSide, ctx.fromPort, ctx.toPort, ctx.fromRect,
                                 ctx.toRect);
}

// Keeps the lowest score seen; a later candidate must beat it by more than 0.01, so ties keep the earlier.
struct BestRoute {
    Route route;
    double score = std::numeric_limits<double>::infinity();

    bool offer(Route r, double s)
    {
        if (score - s > 0.01) {
            route = std::move(r);
            score = s;
            return true;
        }
        return false;
    }

    // Whether a candidate scoring at least `floor` could still replace the kept route.
    bool mayTake(double floor) const { return score - floor > 0.01; }

    // The most hits with which a candidate whose score grows with its hits as `scoreWith` gives could
    // still replace the kept route: 0 and up, the caller having checked 0.
    template <typename ScoreWith> int mostHitsToWin(ScoreWith scoreWith) const
    {
        if (!std::isfinite(score))
            return INT_MAX;
        // A guess from the score per hit, then the exact test on either side of it.
        const double guess = std::floor((score - scoreWith(0)) / (scoreWith(1) - scoreWith(0)));
        int hits = guess > 0 ? int(std::min(guess, 1.0e9)) : 0;
        while (hits > 0 && !mayTake(scoreWith(hits)))
            --hits;
        while (hits < INT_MAX - 1 && mayTake(scoreWith(hits + 1)))
            ++hits;
        return hits;
    }
};

Route channel(double x, QPointF a, QPointF b)
{
    return {QPointF(x, a.y()), QPointF(x, b.y())};
}

Route band(double y, QPointF a, QPointF b)
{
    return {QPointF(a.x(), y), QPointF(b.x(), y)};
}

// A middle on the line at v: a vertical channel for an x, a horizontal band for a y.
Route through(double v, bool x, QPointF a, QPointF b)
{
    return x ? channel(v, a, b) : band(v, a, b);
}

// A box's edges and a point's coordinate on one axis: x when `x`, else y.
double lowEdge(const QRectF& r, bool x)
{
    return x ? r.left() : r.top();
}

double highEdge(const QRectF& r, bool x)
{
    return x ? r.right() : r.bottom();
}

double coordinate(QPointF p, bool x)
{
    return x ? p.x() : p.y();
}

// The middle of the gap between the boxes on one axis where they are apart on it, `to` beyond `from`
// first.
QList<double> gapMiddles(const QRectF& from, const QRectF& to, bool x)
{
    QList<double> middles;
    if (lowEdge(to, x) >= highEdge(from, x))
        middles << (lowEdge(to, x) + highEdge(from, x)) / 2;
    if (lowEdge(from, x) >= highEdge(to, x))
        middles << (lowEdge(from, x) + highEdge(to, x)) / 2;
    return middles;
}

Route findConnector(const RouteContext& ctx)
{
    using S = SlotSide;
    const QRectF& fr = ctx.fromRect;
    const QRectF& tr = ctx.toRect;
    const bool horizontalPair = (ctx.fromSide == S::Right && ctx.toSide == S::Left) ||
                                (ctx.fromSide == S::Left && ctx.toSide == S::Right);
    const bool verticalPair = (ctx.fromSide == S::Bottom && ctx.toSide == S::Top) ||
                              (ctx.fromSide == S::Top && ctx.toSide == S::Bottom);
    if (!horizontalPair && !verticalPair)
        return {};
    if (ctx.fromSide == S::Right && fr.center().x() > tr.center().x())
        return {};
    if (ctx.fromSide == S::Left && tr.center().x() > fr.center().x())
        return {};
    if (ctx.fromSide == S::Bottom && fr.center().y() > tr.center().y())
        return {};
    if (ctx.fromSide == S::Top && fr.center().y() < tr.center().y())
        return {};

    // Travel runs along x for a horizontal pair, along y otherwise.
    const bool h = horizontalPair;
    const double portGap = coordinate(ctx.fromPort, !h) - coordinate(ctx.toPort, !h);
    if (std::abs(portGap) <= 0.5) {
        const Route straight{ctx.fromPort, ctx.toPort};
        if (ctx.connects(straight))
            return straight;
        const Route stubs = ctx.assemble({});
        if (ctx.connects(stubs))
            return stubs;
    }

    // Middle segments across the direction of travel (a Z).
    const double fromAlong = coordinate(ctx.fromStub, h);
    const double toAlong = coordinate(ctx.toStub, h);
    QList<double> across = gapMiddles(fr, tr, h);
    across << fromAlong << toAlong << (fromAlong + toAlong) / 2;
    for (double v : across) {
        const Route r = ctx.assemble(through(v, h, ctx.fromStub, ctx.toStub));
        if (ctx.connects(r))
            return r;
    }

    // Channels around the boxes, parallel to the direction of travel.
    QList<double> around = gapMiddles(fr, tr, !h);
    around << highEdge(tr, !h) + kChannelOffset << lowEdge(tr, !h) - kChannelOffset
           << highEdge(fr, !h) + kChannelOffset << lowEdge(fr, !h) - kChannelOffset
           << coordinate(ctx.toStub, !h);
    const double own = coordinate(ctx.fromStub, !h);
    for (double v : around) {
        if (std::abs(v - own) <= 1.0)
            continue;
        const Route r = ctx.assemble(through(v, !h, ctx.fromStub, ctx.toStub));
        if (ctx.connects(r))
            return r;
    }
    return {};
}

// The fallback middles of a side pair, in the order that breaks ties.
QList<Route> fallbackMiddles(const RouteContext& ctx)
{
    const QRectF& fr = ctx.fromRect;
    const QRectF& tr = ctx.toRect;
    const QPointF fs = ctx.fromStub;
    const QPointF ts = ctx.toStub;
    const QRectF u = fr.united(tr);
    const bool vertSeparated = tr.top() - 4 >= fr.bottom() || fr.top() - 4 >= tr.bottom();
    const bool horzSeparated = tr.left() - 4 >= fr.right() || fr.left() - 4 >= tr.right();
    QList<Route> middles;

    if (ctx.fromSide == ctx.toSide) {
        // Detours beside the pair, the side nearer the ports first, then beyond the pair past the ports.
        const bool horizontal = isHorizontalSide(ctx.fromSide);
        const bool highFirst = horizontal ? (ctx.fromPort.y() + ctx.toPort.y()) / 2 >= u.center().y()
                                          : (ctx.fromPort.x() + ctx.toPort.x()) / 2 >= u.center().x();
        const SlotSide low = horizontal ? SlotSide::Top : SlotSide::Left;
        const SlotSide high = horizontal ? SlotSide::Bottom : SlotSide::Right;
        auto detour = [&](SlotSide side) {
            return through(detourLine(u, side, ctx.obstacles), isHorizontalSide(side), fs, ts);
        };
        // Boxes apart only across the ports' side leave no way beside them, apart only along it none beyond.
        const bool apartAcross = horizontal ? vertSeparated : horzSeparated;
        const bool apartAlong = horizontal ? horzSeparated : vertSeparated;
        if (!(apartAcross && !apartAlong))
            middles << detour(highFirst ? high : low) << detour(highFirst ? low : high);
        if (!(apartAlong && !apartAcross))
            middles << detour(ctx.fromSide);
    }

    // L shapes, then Z shapes through the middle of the stubs and of the gap between the boxes.
    middles << Route{QPointF(ts.x(), fs.y())} << Route{QPointF(fs.x(), ts.y())};
    middles << channel((fs.x() + ts.x()) / 2, fs, ts) << band((fs.y() + ts.y()) / 2, fs, ts);
    for (const bool x : {true, false}) {
        const QList<double> gaps = gapMiddles(fr, tr, x);
        if (!gaps.isEmpty())
            middles << through(gaps.first(), x, fs, ts);
    }

    // U shapes kDetourOffset outside each box.
    for (const QRectF& r : {fr, tr}) {
        middles << channel(r.left() - kDetourOffset, fs, ts) << channel(r.right() + kDetourOffset, fs, ts);
        middles << band(r.top() - kDetourOffset, fs, ts) << band(r.bottom() + kDetourOffset, fs, ts);
    }

    // Three-bend detours around a corner of each box.
    auto vh = [&](double y, double x) {
        return Route{QPointF(fs.x(), y), QPointF(x, y), QPointF(x, ts.y())};
    };
    auto hv = [&](double x, double y) {
        return Route{QPointF(x, fs.y()), QPointF(x, y), QPointF(ts.x(), y)};
    };
    const double d = kDetourOffset;
    middles << vh(fr.top() - d, tr.left() - d) << vh(fr.bottom() + d, tr.right() + d)
            << hv(fr.left() - d, tr.top() - d) << hv(fr.right() + d, tr.bottom() + d)
            << vh(fr.top() - d, tr.right() + d) << vh(fr.bottom() + d, tr.left() - d)
            << hv(fr.left() - d, tr.bottom() + d) << hv(fr.right() + d, tr.top() - d);
    return middles;
}

Route bestForSides(const RouteContext& ctx)
{
    Route connector = findConnector(ctx);
    if (connector.size() >= 2)
        return connector;

    BestRoute best;
    for (const Route& middle : fallbackMiddles(ctx)) {
        Measured m;
        if (!measureShape(ctx, ctx.assemble(middle), &m) || m.bends > kMostBends)
            continue;
        // Hits and the detour penalty only add to this part of the score.
        if (!best.mayTake(kCandidateCosts.of(0, m.bends, m.length)))
            continue;
        // Beyond the hits with which it could still win, the count need not go on.
        const int mostHits =
            best.mostHitsToWin([&](int hits) { return kCandidateCosts.of(hits, m.bends, m.length); });
        m.hits = ctx.hitsOf(m.route, mostHits);
        if (m.hits > mostHits)
            continue;
        double score = kCandidateCosts.of(m.hits, m.bends, m.length);
        if (m.hits == 0)
            score += detourPenalty(ctx, m.route);
        best.offer(std::move(m.route), score);
    }
    return best.route;
}

// The score of the edge's own router: crossing an entity costs more than any clean route.
double routerScore(const RouteContext& ctx, const Measured& m)
{
    if (m.bends > kMostBends)
        return kTooManyBendsScore;
    if (m.hits > 0)
        return kCrossingScore + kCandidateCosts.hit * m.hits + m.length;
    return m.length + kCandidateCosts.bend * m.bends + detourPenalty(ctx, m.route);
}

// The least that routerScore can give for the candidate's bends and length, whatever its hits.
double routerScoreFloor(const Measured& m)
{
    return m.bends > kMostBends ? kTooManyBendsScore : m.length + kCandidateCosts.bend * m.bends;
}

} // namespace

QList<QPointF> findStubConnector(QPointF fromPort, QPointF toPort, QPointF fromStub, QPointF toStub,
                                 SlotSide fromSide, SlotSide toSide, const QRectF& fromRect,
                                 const QRectF& toRect, const QList<QRectF>& endRects,
                                 const QList<QRectF>& obstacles, const RectGrid* grid)
{
    RouteContext ctx(fromRect, toRect, fromSide, toSide, fromPort, toPort, obstacles, grid);
    ctx.fromStub = fromStub;
    ctx.toStub = toStub;
    ctx.endRects = endRects;
    return findConnector(ctx);
}

QList<QPointF> bestRouteForSides(const QRectF& fromRect, const QRectF& toRect, SlotSide fromSide,
                                 SlotSide toSide, const QList<QRectF>& obstacles, const QPointF* fromPort,
                                 const QPointF* toPort, const RectGrid* grid)
{
    const QPointF fp = fromPort ? *fromPort : portPoint(fromRect, fromSide, toRect.center());
    const QPointF tp = toPort ? *toPort : portPoint(toRect, toSide, fromRect.center());
    return bestForSides(RouteContext(fromRect, toRect, fromSide, toSide, fp, tp, obstacles, grid));
}

QList<QPointF> routeBetweenRects(const QRectF& fromRect, const QRectF& toRect, QPointF fromPort,
                                 SlotSide fromSide, QPointF toPort, SlotSide toSide,
                                 const QList<QRectF>& obstacles, const RectGrid* grid)
{
    using S = SlotSide;
    const RouteContext ctx(fromRect, toRect, fromSide, toSide, fromPort, toPort, obstacles, grid);
    const QPointF fs = ctx.fromStub;
    const QPointF ts = ctx.toStub;

    // Phase one: the straight line, the connector, the best fallback and the two L shapes.
    QList<Route> phaseOne;
    const bool straightAcross = ((fromSide == S::Right && toSide == S::Left && toPort.x() >= fromPort.x()) ||
                                 (fromSide == S::Left && toSide == S::Right && fromPort.x() >= toPort.x())) &&
                                std::abs(fromPort.y() - toPort.y()) <= 0.5;
    const bool straightDown = ((fromSide == S::Bottom && toSide == S::Top && toPort.y() >= fromPort.y()) ||
                               (fromSide == S::Top && toSide == S::Bottom && fromPort.y() >= toPort.y())) &&
                              std::abs(fromPort.x() - toPort.x()) <= 0.5;
    if (straightAcross || straightDown)
        phaseOne << Route{fromPort, toPort};
    phaseOne << findConnector(ctx);
    phaseOne << bestForSides(ctx);
    phaseOne << ctx.assemble({QPointF(ts.x(), fs.y())}) << ctx.assemble({QPointF(fs.x(), ts.y())});

    const double goodEnough =
        2 * ctx.stub + std::hypot(fromPort.x() - toPort.x(), fromPort.y() - toPort.y()) + 8;
    BestRoute best;
    for (const Route& candidate : phaseOne) {
        Measured m;
        if (!measureShape(ctx, candidate, &m) || !best.mayTake(routerScoreFloor(m)))
            continue;
        m.hits = ctx.hitsOf(m.route);
        const Measured kept = m;
        if (best.offer(std::move(m.route), routerScore(ctx, kept)) && kept.hits == 0 && kept.bends <= 1 &&
            kept.length <= goodEnough)
            break;
    }
    if (best.route.size() >= 2)
        return best.route;

    // Phase two: wide channels around both boxes together.
    const double margin = std::max(kLane, ctx.stub);
    const double top = std::min(fromRect.top(), toRect.top()) - margin;
    const double bottom = std::max(fromRect.bottom(), toRect.bottom()) + margin;
    const double left = std::min(fromRect.left(), toRect.left()) - margin;
    const double right = std::max(fromRect.right(), toRect.right()) + margin;
    const QRectF u = fromRect.united(toRect);
    bool rightFirst = false;
    if (fromSide == toSide) {
        rightFirst = isHorizontalSide(fromSide) ? (fromPort.y() + toPort.y()) / 2 >= u.center().y()
                                                : (fromPort.x() + toPort.x()) / 2 >= u.center().x();
    }
    const QList<Route> phaseTwo{Route{QPointF(ts.x(), fs.y())},
                                Route{QPointF(fs.x(), ts.y())},
                                band(top, fs, ts),
                                band(bottom, fs, ts),
                                channel(rightFirst ? right : left, fs, ts),
                                channel(rightFirst ? left : right, fs, ts)};
    for (const Route& middle : phaseTwo) {
        Measured m;
        if (!measureShape(ctx, ctx.assemble(middle), &m) || !best.mayTake(routerScoreFloor(m)))
            continue;
        m.hits = ctx.hitsOf(m.route);
        const double score = routerScore(ctx, m);
        best.offer(std::move(m.route), score);
    }
    if (best.route.size() >= 2)
        return best.route;

    // Last resort: over the top of both boxes, whatever it crosses.
    return ctx.assemble(band(top, fs, ts));
}

QList<QPointF> routeAroundEntities(const QRectF& fromRect, const QRectF& toRect, QPointF fromPort,
                                   SlotSide fromSide, QPointF toPort, SlotSide toSide,
                                   const OrthogonalRouteSearch::ObstacleQuery& query,
                                   const RoutingContext& context)
{
    // Entities beyond kCandidateReach cannot change the route.
    const QRectF boxes = fromRect.united(toRect);
    const double margin = kCandidateReach;
    const QRectF reach(QPointF(std::min({boxes.left(), fromPort.x(), toPort.x()}) - margin,
                               std::min({boxes.top(), fromPort.y(), toPort.y()}) - margin),
                       QPointF(std::max({boxes.right(), fromPort.x(), toPort.x()}) + margin,
                               std::max({boxes.bottom(), fromPort.y(), toPort.y()}) + margin));
    const QList<QRectF> obstacles = query(reach);
    const RectGrid grid(obstacles, context.hitGrids);
    QList<QPointF> route =
        routeBetweenRects(fromRect, toRect, fromPort, fromSide, toPort, toSide, obstacles, &grid);
    if (!context.search)
        return route;
    // Every candidate crosses an entity: a line under a box reads as a link to it, so search the whole
    // neighbourhood for one that crosses none, and keep the candidate only when there is none.
    const QList<QRectF> endRects{insetRect(fromRect), insetRect(toRect)};
    if (routeHitCount(route, obstacles, endRects, 0, &grid) == 0) {
        if (const OrthogonalRouteSearch::TakenLanes* taken = context.lanes) {
            const int n = int(route.size());
            route = taken->apart(route, [&](const QList<QPointF>& r, int first, int last) {
                return countSegmentRectHits(r, first, last, obstacles, 0, &grid) == 0 &&
                       countSegmentRectHits(r, std::max(first, 1), std::min(last, n - 3), endRects, 0) == 0;
            });
        }
        return route;
    }
    const OrthogonalRouteSearch::Ends ends{fromRect, toRect, fromPort,     toPort,
                                           fromSide, toSide, context.lanes};
    std::optional<OrthogonalRouteSearch::Scratch> fresh;
    OrthogonalRouteSearch::Scratch& scratch = context.scratch ? *context.scratch : fresh.emplace();
    const QList<QPointF> clean = context.indexed.index
                                     ? OrthogonalRouteSearch::find(ends, context.indexed, scratch)
                                     : OrthogonalRouteSearch::find(ends, query, scratch);
    return clean.isEmpty() ? route : clean;
}
