// The candidate router: the right-angled route between two boxes' slots from a fixed list of candidate
// shapes, and, where every candidate crosses another box, the route search's route.
#include "diagram/routing/CandidateRouter.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RectGrid.h"
#include "diagram/routing/RouteGeometry.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Route = QList<QPointF>;

// The middle points of a candidate: at most three.
struct Middle {
    std::array<QPointF, 3> points;
    int size = 0;

    Middle() = default;
    Middle(std::initializer_list<QPointF> list) : size(int(list.size()))
    {
        std::copy(list.begin(), list.end(), points.begin());
    }
};

// A candidate route, on the stack: the router weighs dozens per side pair and thousands per layout, and a
// list for each cost more than weighing it. The ports, the stubs and a middle: at most seven points.
struct Candidate {
    std::array<QPointF, 8> points;
    int size = 0; // 0: no route
    // Simplified already, with no point to drop: simplifyRoute gives it back as it is.
    bool settled = false;

    RoutePoints view() const { return RoutePoints::of(points.data(), size); }
    Route toList() const { return Route(points.begin(), points.begin() + size); }
};

Candidate simplified(const Candidate& c)
{
    if (c.settled)
        return c;
    Candidate out;
    out.size = simplifyRoute(c.view(), out.points.data());
    // The same points again: a second simplification would go through them alike.
    out.settled = out.size == c.size;
    return out;
}

// Whether two points are further apart than `limit`: std::hypot only where the coordinates leave it open,
// with its answer (the distance is at least the larger difference, and 0 for the same point).
bool fartherThan(QPointF a, QPointF b, double limit)
{
    const double dx = std::abs(a.x() - b.x());
    const double dy = std::abs(a.y() - b.y());
    if (dx > limit || dy > limit)
        return true;
    if (dx == 0.0 && dy == 0.0)
        return 0.0 > limit;
    return std::hypot(a.x() - b.x(), a.y() - b.y()) > limit;
}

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

    // assembleRoute of the ports, the stubs and the middle.
    Candidate assemble(const Middle& middle) const
    {
        Candidate c;
        QPointF* p = c.points.data();
        int n = 0;
        p[n++] = fromPort;
        p[n++] = fromStub;
        for (int i = 0; i < middle.size; ++i) {
            if (fartherThan(middle.points[std::size_t(i)], p[n - 1], 0.01))
                p[n++] = middle.points[std::size_t(i)];
        }
        if (fartherThan(toStub, p[n - 1], 0.01))
            p[n++] = toStub;
        if (fartherThan(toPort, p[n - 1], 0.01))
            p[n++] = toPort;
        c.size = n;
        return simplified(c);
    }

    // Ends leave and enter their sides properly and the route does not turn back through its own boxes.
    bool endsAreSound(RoutePoints r) const
    {
        return hasProperEnds(r, fromSide, toSide, fromStub, toStub) &&
               !routeLeavesThroughEntity(fromSide, fromStub, r, fromRect) &&
               !routeArrivesThroughEntity(toSide, toStub, r, toRect);
    }

    // Above `limit` the count stops: it is then merely above it. The count of routeHitCount.
    int hitsOf(RoutePoints r, int limit = INT_MAX) const
    {
        const int outside = countRectHits(r, obstacles, limit, grid);
        if (outside > limit || r.size() < 4)
            return outside;
        return outside + countInteriorRectHits(r, endRects, limit - outside);
    }

    // The connector test: sound ends and no entity touched at all.
    bool connects(RoutePoints r) const { return endsAreSound(r) && hitsOf(r, 0) == 0; }

    // How far the route runs along boxes it does not join (within kBoxClearance).
    double nearOf(RoutePoints r) const { return lengthNearRects(r, obstacles); }
};

// A candidate that passed the shape test. Its hits are counted afterwards, and only while the
// candidate can still win: testing every segment against every obstacle is the router's main cost.
struct Measured {
    Candidate route;
    int hits = 0;
    int bends = 0;
    double length = 0.0;
    double near = 0.0; // along other boxes
};

// The shape test, and `mayWin(bends, length)`: whether a candidate of that shape could still win. The
// cheap tests come first; a candidate that fails any of them is dropped, whichever it is.
template <typename MayWin>
bool measureShape(const RouteContext& ctx, const Candidate& candidate, Measured* out, MayWin mayWin)
{
    const Candidate r = simplified(candidate);
    if (r.size < 2 || !isAxisParallelRoute(r.view()))
        return false;
    out->bends = bendCount(r.view());
    out->length = routeLength(r.view());
    if (!mayWin(out->bends, out->length) || !ctx.endsAreSound(r.view()))
        return false;
    out->route = r;
    return true;
}

double detourPenalty(const RouteContext& ctx, RoutePoints r)
{
    return sameSideDetourPenalty(r, ctx.fromSide, ctx.toSide, ctx.fromPort, ctx.toPort, ctx.fromRect,
                                 ctx.toRect);
}

// Keeps the lowest score seen; a later candidate must beat it by more than 0.01, so ties keep the earlier.
struct BestRoute {
    Candidate route;
    double score = std::numeric_limits<double>::infinity();

    bool offer(const Candidate& r, double s)
    {
        if (score - s > 0.01) {
            route = r;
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

Middle channel(double x, QPointF a, QPointF b)
{
    return {QPointF(x, a.y()), QPointF(x, b.y())};
}

Middle band(double y, QPointF a, QPointF b)
{
    return {QPointF(a.x(), y), QPointF(b.x(), y)};
}

// A middle on the line at v: a vertical channel for an x, a horizontal band for a y.
Middle through(double v, bool x, QPointF a, QPointF b)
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

// A few values in order, on the stack.
struct Values {
    std::array<double, 8> v;
    int size = 0;

    Values& operator<<(double value)
    {
        v[std::size_t(size++)] = value;
        return *this;
    }
    const double* begin() const { return v.data(); }
    const double* end() const { return v.data() + size; }
};

// The middle of the gap between the boxes on one axis where they are apart on it, `to` beyond `from`
// first.
Values gapMiddles(const QRectF& from, const QRectF& to, bool x)
{
    Values middles;
    if (lowEdge(to, x) >= highEdge(from, x))
        middles << (lowEdge(to, x) + highEdge(from, x)) / 2;
    if (lowEdge(from, x) >= highEdge(to, x))
        middles << (lowEdge(from, x) + highEdge(to, x)) / 2;
    return middles;
}

Candidate findConnector(const RouteContext& ctx)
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

    // The first connecting route that keeps clear of the other boxes wins; else the one that runs along
    // them least, the earlier among equals.
    Candidate alongBoxes;
    double leastNear = std::numeric_limits<double>::infinity();
    auto take = [&](const Candidate& r) {
        if (!ctx.connects(r.view()))
            return false;
        const double near = ctx.nearOf(r.view());
        if (near <= 0.0)
            return true;
        if (near < leastNear) {
            leastNear = near;
            alongBoxes = r;
        }
        return false;
    };

    // Travel runs along x for a horizontal pair, along y otherwise.
    const bool h = horizontalPair;
    const double portGap = coordinate(ctx.fromPort, !h) - coordinate(ctx.toPort, !h);
    if (std::abs(portGap) <= 0.5) {
        Candidate straight;
        straight.points[0] = ctx.fromPort;
        straight.points[1] = ctx.toPort;
        straight.size = 2;
        if (take(straight))
            return straight;
        const Candidate stubs = ctx.assemble({});
        if (take(stubs))
            return stubs;
    }

    // Middle segments across the direction of travel (a Z).
    const double fromAlong = coordinate(ctx.fromStub, h);
    const double toAlong = coordinate(ctx.toStub, h);
    Values across = gapMiddles(fr, tr, h);
    across << fromAlong << toAlong << (fromAlong + toAlong) / 2;
    for (double v : across) {
        const Candidate r = ctx.assemble(through(v, h, ctx.fromStub, ctx.toStub));
        if (take(r))
            return r;
    }

    // Channels around the boxes, parallel to the direction of travel.
    Values around = gapMiddles(fr, tr, !h);
    around << highEdge(tr, !h) + kChannelOffset << lowEdge(tr, !h) - kChannelOffset
           << highEdge(fr, !h) + kChannelOffset << lowEdge(fr, !h) - kChannelOffset
           << coordinate(ctx.toStub, !h);
    const double own = coordinate(ctx.fromStub, !h);
    for (double v : around) {
        if (std::abs(v - own) <= 1.0)
            continue;
        const Candidate r = ctx.assemble(through(v, !h, ctx.fromStub, ctx.toStub));
        if (take(r))
            return r;
    }
    return alongBoxes;
}

// The fallback middles of a side pair handed to `visit` one by one, in the order that breaks ties.
template <typename Visit> void forEachFallbackMiddle(const RouteContext& ctx, Visit visit)
{
    const QRectF& fr = ctx.fromRect;
    const QRectF& tr = ctx.toRect;
    const QPointF fs = ctx.fromStub;
    const QPointF ts = ctx.toStub;
    const QRectF u = fr.united(tr);
    const bool vertSeparated = tr.top() - 4 >= fr.bottom() || fr.top() - 4 >= tr.bottom();
    const bool horzSeparated = tr.left() - 4 >= fr.right() || fr.left() - 4 >= tr.right();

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
        if (!(apartAcross && !apartAlong)) {
            visit(detour(highFirst ? high : low));
            visit(detour(highFirst ? low : high));
        }
        if (!(apartAlong && !apartAcross))
            visit(detour(ctx.fromSide));
    }

    // L shapes, then Z shapes through the middle of the stubs and of the gap between the boxes.
    visit(Middle{QPointF(ts.x(), fs.y())});
    visit(Middle{QPointF(fs.x(), ts.y())});
    visit(channel((fs.x() + ts.x()) / 2, fs, ts));
    visit(band((fs.y() + ts.y()) / 2, fs, ts));
    for (const bool x : {true, false}) {
        const Values gaps = gapMiddles(fr, tr, x);
        if (gaps.size > 0)
            visit(through(gaps.v[0], x, fs, ts));
    }

    // U shapes kDetourOffset outside each box.
    for (const QRectF& r : {fr, tr}) {
        visit(channel(r.left() - kDetourOffset, fs, ts));
        visit(channel(r.right() + kDetourOffset, fs, ts));
        visit(band(r.top() - kDetourOffset, fs, ts));
        visit(band(r.bottom() + kDetourOffset, fs, ts));
    }

    // Three-bend detours around a corner of each box.
    auto vh = [&](double y, double x) {
        return Middle{QPointF(fs.x(), y), QPointF(x, y), QPointF(x, ts.y())};
    };
    auto hv = [&](double x, double y) {
        return Middle{QPointF(x, fs.y()), QPointF(x, y), QPointF(ts.x(), y)};
    };
    const double d = kDetourOffset;
    visit(vh(fr.top() - d, tr.left() - d));
    visit(vh(fr.bottom() + d, tr.right() + d));
    visit(hv(fr.left() - d, tr.top() - d));
    visit(hv(fr.right() + d, tr.bottom() + d));
    visit(vh(fr.top() - d, tr.right() + d));
    visit(vh(fr.bottom() + d, tr.left() - d));
    visit(hv(fr.left() - d, tr.bottom() + d));
    visit(hv(fr.right() + d, tr.top() - d));
}

// The best route for the side pair, given its connector (findConnector's answer).
Candidate bestForSides(const RouteContext& ctx, const Candidate& connector)
{
    if (connector.size >= 2 && ctx.nearOf(connector.view()) <= 0.0)
        return connector;

    // A connector that runs along another box competes with the fallbacks, first among equals.
    BestRoute best;
    auto weigh = [&](const Candidate& candidate) {
        // Hits and the detour penalty only add to this part of the score.
        Measured m;
        if (!measureShape(ctx, candidate, &m, [&](int bends, double length) {
                return bends <= kMostBends && best.mayTake(kCandidateCosts.of(0, bends, length));
            }))
            return;
        // Beyond the hits with which it could still win, the count need not go on.
        const int mostHits =
            best.mostHitsToWin([&](int hits) { return kCandidateCosts.of(hits, m.bends, m.length); });
        m.hits = ctx.hitsOf(m.route.view(), mostHits);
        if (m.hits > mostHits)
            return;
        double score = kCandidateCosts.of(m.hits, m.bends, m.length);
        if (m.hits == 0) {
            score += detourPenalty(ctx, m.route.view());
            if (best.mayTake(score))
                score += kCandidateCosts.clearance * ctx.nearOf(m.route.view());
        }
        best.offer(m.route, score);
    };
    if (connector.size >= 2)
        weigh(connector);
    forEachFallbackMiddle(ctx, [&](const Middle& middle) { weigh(ctx.assemble(middle)); });
    return best.route;
}

Candidate bestForSides(const RouteContext& ctx)
{
    return bestForSides(ctx, findConnector(ctx));
}

// The score of the edge's own router: crossing an entity costs more than any clean route.
double routerScore(const RouteContext& ctx, const Measured& m)
{
    if (m.bends > kMostBends)
        return kTooManyBendsScore;
    if (m.hits > 0)
        return kCrossingScore + kCandidateCosts.hit * m.hits + m.length;
    return kCandidateCosts.of(0, m.bends, m.length, m.near) + detourPenalty(ctx, m.route.view());
}

// The least that routerScore can give for the candidate's bends and length, whatever its hits.
double routerScoreFloor(int bends, double length)
{
    return bends > kMostBends ? kTooManyBendsScore : length + kCandidateCosts.bend * bends;
}

// The hits beyond which routerScore's candidate cannot replace the best: all of them count while a
// route with one hit still could, else only whether there is any.
int routerHitLimit(const BestRoute& best, const Measured& m)
{
    return best.mayTake(kCrossingScore + kCandidateCosts.hit + m.length) ? INT_MAX : 0;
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
    return findConnector(ctx).toList();
}

QList<QPointF> bestRouteForSides(const QRectF& fromRect, const QRectF& toRect, SlotSide fromSide,
                                 SlotSide toSide, const QList<QRectF>& obstacles, const QPointF* fromPort,
                                 const QPointF* toPort, const RectGrid* grid)
{
    const QPointF fp = fromPort ? *fromPort : portPoint(fromRect, fromSide, toRect.center());
    const QPointF tp = toPort ? *toPort : portPoint(toRect, toSide, fromRect.center());
    return bestForSides(RouteContext(fromRect, toRect, fromSide, toSide, fp, tp, obstacles, grid)).toList();
}

QList<QPointF> routeBetweenRects(const QRectF& fromRect, const QRectF& toRect, QPointF fromPort,
                                 SlotSide fromSide, QPointF toPort, SlotSide toSide,
                                 const QList<QRectF>& obstacles, const RectGrid* grid)
{
    using S = SlotSide;
    const RouteContext ctx(fromRect, toRect, fromSide, toSide, fromPort, toPort, obstacles, grid);
    const QPointF fs = ctx.fromStub;
    const QPointF ts = ctx.toStub;

    // Phase one: the straight line, the connector, the best fallback and the two L shapes, each made only
    // when the ones before leave it a chance.
    const bool straightAcross = ((fromSide == S::Right && toSide == S::Left && toPort.x() >= fromPort.x()) ||
                                 (fromSide == S::Left && toSide == S::Right && fromPort.x() >= toPort.x())) &&
                                std::abs(fromPort.y() - toPort.y()) <= 0.5;
    const bool straightDown = ((fromSide == S::Bottom && toSide == S::Top && toPort.y() >= fromPort.y()) ||
                               (fromSide == S::Top && toSide == S::Bottom && fromPort.y() >= toPort.y())) &&
                              std::abs(fromPort.x() - toPort.x()) <= 0.5;
    const double goodEnough =
        2 * ctx.stub + std::hypot(fromPort.x() - toPort.x(), fromPort.y() - toPort.y()) + 8;
    BestRoute best;
    // Whether the candidate is good enough to end phase one.
    auto mayWin = [&](int bends, double length) { return best.mayTake(routerScoreFloor(bends, length)); };
    auto weigh = [&](const Candidate& candidate) {
        Measured m;
        if (!measureShape(ctx, candidate, &m, mayWin))
            return false;
        m.hits = ctx.hitsOf(m.route.view(), routerHitLimit(best, m));
        if (m.hits == 0)
            m.near = ctx.nearOf(m.route.view());
        return best.offer(m.route, routerScore(ctx, m)) && m.hits == 0 && m.bends <= 1 &&
               m.length <= goodEnough && m.near <= 0.0;
    };
    bool done = false;
    if (straightAcross || straightDown) {
        Candidate straight;
        straight.points[0] = fromPort;
        straight.points[1] = toPort;
        straight.size = 2;
        done = weigh(straight);
    }
    if (!done) {
        const Candidate connector = findConnector(ctx);
        done = weigh(connector) || weigh(bestForSides(ctx, connector)) ||
               weigh(ctx.assemble({QPointF(ts.x(), fs.y())})) ||
               weigh(ctx.assemble({QPointF(fs.x(), ts.y())}));
    }
    if (best.route.size >= 2)
        return best.route.toList();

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
    const Middle phaseTwo[] = {Middle{QPointF(ts.x(), fs.y())},
                               Middle{QPointF(fs.x(), ts.y())},
                               band(top, fs, ts),
                               band(bottom, fs, ts),
                               channel(rightFirst ? right : left, fs, ts),
                               channel(rightFirst ? left : right, fs, ts)};
    for (const Middle& middle : phaseTwo) {
        Measured m;
        if (!measureShape(ctx, ctx.assemble(middle), &m, mayWin))
            continue;
        m.hits = ctx.hitsOf(m.route.view(), routerHitLimit(best, m));
        if (m.hits == 0)
            m.near = ctx.nearOf(m.route.view());
        best.offer(m.route, routerScore(ctx, m));
    }
    if (best.route.size >= 2)
        return best.route.toList();

    // Last resort: over the top of both boxes, whatever it crosses.
    return ctx.assemble(band(top, fs, ts)).toList();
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
    // Where every candidate crosses an entity (a line under a box reads as a link to it), the whole
    // neighbourhood is searched for a route that crosses none, and the candidate kept only when there is
    // none.
    const QList<QRectF> endRects{insetRect(fromRect), insetRect(toRect)};
    auto clean = [&](const QList<QPointF>& r) {
        return isAxisParallelRoute(r) && routeHitCount(r, obstacles, endRects, 0, &grid) == 0;
    };
    const bool crosses = !clean(route);
    const OrthogonalRouteSearch::TakenLanes* taken = context.lanes;
    // A clean route first leaves the lanes of other pairs' routes where it can without coming to run along
    // a box.
    if (!crosses && taken) {
        route = taken->apartClearOf(route, obstacles, endRects, context.pair, &grid);
    }
    auto cost = [&](const QList<QPointF>& r) {
        return kSearchCosts.of(0, bendCount(r), routeLength(r), lengthNearRects(r, obstacles),
                               taken ? taken->runOnLanes(r, context.pair) : 0.0);
    };
    // Where it still runs along another box or another pair's lane for longer than reads apart, the
    // search is asked too, and its route taken when it costs less by the search's measure.
    if (!crosses && lengthNearRects(route, obstacles) <= kLongestRunTogether &&
        (!taken || taken->runOnLanes(route, context.pair) <= kLongestRunTogether))
        return route;
    const OrthogonalRouteSearch::Ends ends{fromRect, toRect,        fromPort,       toPort,        fromSide,
                                           toSide,   context.lanes, context.pair.a, context.pair.b};
    std::optional<OrthogonalRouteSearch::Scratch> fresh;
    OrthogonalRouteSearch::Scratch& scratch = context.scratch ? *context.scratch : fresh.emplace();
    const QList<QPointF> searched = context.indexed.index
                                        ? OrthogonalRouteSearch::find(ends, context.indexed, scratch)
                                        : OrthogonalRouteSearch::find(ends, query, scratch);
    if (searched.isEmpty() || (!crosses && cost(searched) >= cost(route)))
        return route;
    return searched;
}
