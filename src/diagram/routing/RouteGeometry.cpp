#include "diagram/routing/RouteGeometry.h"

#include "diagram/routing/RectGrid.h"

#include <QLineF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// Two coordinates closer than this count as one.
constexpr double kSame = 0.5;

// std::hypot's answer; for the points of one axis-parallel segment (most calls) without the call, which
// then gives the one difference exactly.
double distance(QPointF a, QPointF b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    if (dy == 0.0)
        return std::abs(dx);
    if (dx == 0.0)
        return std::abs(dy);
    return std::hypot(dx, dy);
}

// Half of a gap next to the box, kept between kLeastDetourOffset and kDetourOffset.
double channelOffset(double gap)
{
    return std::max(kLeastDetourOffset, std::min(kDetourOffset, gap / 2.0));
}

bool overlapsVerticalBand(const QRectF& box, const QRectF& o)
{
    return o.bottom() >= box.top() - kDetourBand && o.top() <= box.bottom() + kDetourBand;
}

bool overlapsHorizontalBand(const QRectF& box, const QRectF& o)
{
    return o.right() >= box.left() - kDetourBand && o.left() <= box.right() + kDetourBand;
}

// Whether p lies on the stub's line beyond the stub, back towards the entity of that side.
bool beyondStub(SlotSide side, QPointF p, QPointF stub)
{
    switch (side) {
    case SlotSide::Left:
        return p.x() > stub.x() + kSame;
    case SlotSide::Right:
        return p.x() < stub.x() - kSame;
    case SlotSide::Top:
        return p.y() > stub.y() + kSame;
    case SlotSide::Bottom:
        return p.y() < stub.y() - kSame;
    }
    return false;
}

bool inEntityBand(SlotSide side, QPointF p, const QRectF& rect)
{
    if (side == SlotSide::Left || side == SlotSide::Right)
        return p.y() >= rect.top() - 4.0 && p.y() <= rect.bottom() + 4.0;
    return p.x() >= rect.left() - 4.0 && p.x() <= rect.right() + 4.0;
}

// The first point from `from` that is not the stub end may not double back along the stub's line.
bool staysOutsideStub(SlotSide side, QPointF p, QPointF stub)
{
    switch (side) {
    case SlotSide::Top:
        return !(near(p.x(), stub.x()) && p.y() > stub.y() + kSame);
    case SlotSide::Bottom:
        return !(near(p.x(), stub.x()) && p.y() < stub.y() - kSame);
    case SlotSide::Left:
        return !(near(p.y(), stub.y()) && p.x() > stub.x() + kSame);
    case SlotSide::Right:
        return !(near(p.y(), stub.y()) && p.x() < stub.x() - kSame);
    }
    return true;
}

// Whether the segment a -> b leaves a point of `side` along its outward normal (or has zero length).
bool leavesAlongNormal(SlotSide side, QPointF a, QPointF b)
{
    switch (side) {
    case SlotSide::Left:
        return b.x() <= a.x() + kSame && near(b.y(), a.y());
    case SlotSide::Right:
        return b.x() >= a.x() - kSame && near(b.y(), a.y());
    case SlotSide::Top:
        return b.y() <= a.y() + kSame && near(b.x(), a.x());
    case SlotSide::Bottom:
        return b.y() >= a.y() - kSame && near(b.x(), a.x());
    }
    return false;
}

} // namespace

bool near(double a, double b)
{
    return std::abs(a - b) <= kSame;
}

bool near(QPointF a, QPointF b)
{
    return distance(a, b) <= kSame;
}

QPointF sideDirection(SlotSide side)
{
    switch (side) {
    case SlotSide::Left:
        return {-1.0, 0.0};
    case SlotSide::Right:
        return {1.0, 0.0};
    case SlotSide::Top:
        return {0.0, -1.0};
    case SlotSide::Bottom:
        return {0.0, 1.0};
    }
    return {1.0, 0.0};
}

QRectF insetRect(const QRectF& r)
{
    if (r.width() > 2 * kBoxInset && r.height() > 2 * kBoxInset)
        return r.adjusted(kBoxInset, kBoxInset, -kBoxInset, -kBoxInset);
    return r;
}

bool isAxisParallelRoute(const QList<QPointF>& route)
{
    return isAxisParallelRoute(RoutePoints(route));
}

bool isAxisParallelRoute(RoutePoints route)
{
    for (int i = 0; i + 1 < route.size(); ++i) {
        const QPointF d = route.at(i + 1) - route.at(i);
        if (std::abs(d.x()) > kSame && std::abs(d.y()) > kSame)
            return false;
    }
    return true;
}

int bendCount(const QList<QPointF>& route)
{
    return bendCount(RoutePoints(route));
}

int bendCount(RoutePoints route)
{
    if (route.size() < 3)
        return 0;
    int bends = 0;
    bool previousHorizontal = std::abs(route.at(1).y() - route.at(0).y()) < kSame;
    for (int i = 1; i + 1 < route.size(); ++i) {
        const bool horizontal = std::abs(route.at(i + 1).y() - route.at(i).y()) < kSame;
        if (horizontal != previousHorizontal)
            ++bends;
        previousHorizontal = horizontal;
    }
    return bends;
}

double routeLength(const QList<QPointF>& route)
{
    return routeLength(RoutePoints(route));
}

double routeLength(RoutePoints route)
{
    double length = 0.0;
    for (int i = 0; i + 1 < route.size(); ++i)
        length += distance(route.at(i), route.at(i + 1));
    return length;
}

double stubLength(SlotSide fromSide, SlotSide toSide, const QRectF& fromRect, const QRectF& toRect)
{
    using S = SlotSide;
    bool facing = false;
    double gap = 0.0;
    if (fromSide == S::Left && toSide == S::Right && fromRect.left() >= toRect.right()) {
        facing = true;
        gap = fromRect.left() - toRect.right();
    } else if (fromSide == S::Right && toSide == S::Left && toRect.left() >= fromRect.right()) {
        facing = true;
        gap = toRect.left() - fromRect.right();
    } else if (fromSide == S::Top && toSide == S::Bottom && fromRect.top() >= toRect.bottom()) {
        facing = true;
        gap = fromRect.top() - toRect.bottom();
    } else if (fromSide == S::Bottom && toSide == S::Top && toRect.top() >= fromRect.bottom()) {
        facing = true;
        gap = toRect.top() - fromRect.bottom();
    }
    if (facing && gap > 0.0 && gap < kFacingStubGap)
        return std::max(kShortestStub, kFacingStubShare * gap);
    return kStubLength;
}

QPointF pointOnSide(const QRectF& rect, SlotSide side, QPointF toward, double minInset, double maxInset)
{
    auto inset = [minInset, maxInset](double length) {
        const double v = kSlotCornerShare * length;
        return v <= minInset ? minInset : std::min(maxInset, v);
    };
    const double insetV = inset(rect.height());
    const double insetH = inset(rect.width());
    // The minimum before the maximum: on a short side the point stays at the first inset.
    const double y = std::max(std::min(rect.bottom() - insetV, toward.y()), rect.top() + insetV);
    const double x = std::max(std::min(rect.right() - insetH, toward.x()), rect.left() + insetH);
    switch (side) {
    case SlotSide::Left:
        return {rect.left(), y};
    case SlotSide::Right:
        return {rect.right(), y};
    case SlotSide::Top:
        return {x, rect.top()};
    case SlotSide::Bottom:
        return {x, rect.bottom()};
    }
    return rect.center();
}

QPointF portPoint(const QRectF& rect, SlotSide side, QPointF toward)
{
    return pointOnSide(rect, side, toward, kLeastPortInset, kMostPortInset);
}

bool segmentTouchesRect(QPointF p, QPointF q, const QRectF& r)
{
    // Quick rejection: a segment whose extent misses the closed rectangle can touch none of it.
    if (std::max(p.x(), q.x()) < r.left() || std::min(p.x(), q.x()) > r.right() ||
        std::max(p.y(), q.y()) < r.top() || std::min(p.y(), q.y()) > r.bottom())
        return false;
    if (r.contains(p) || r.contains(q))
        return true;
    const QLineF segment(p, q);
    const QLineF edges[4] = {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                             QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())};
    for (const QLineF& edge : edges) {
        if (segment.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

namespace {

int countHits(RoutePoints route, int firstSegment, int lastSegment, const QList<QRectF>& rects, int limit,
              const RectGrid* over)
{
    if (firstSegment > lastSegment)
        return 0;
    // The extent of the counted segments: a rectangle that misses it (closed comparison, as in
    // segmentTouchesRect's own rejection) misses every segment, so most obstacles cost four comparisons.
    double left = route.at(firstSegment).x();
    double right = left;
    double top = route.at(firstSegment).y();
    double bottom = top;
    bool finite = true;
    for (int i = firstSegment; i <= lastSegment + 1; ++i) {
        const QPointF p = route.at(i);
        finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    int hits = 0;
    auto count = [&](const QRectF& rect, int from, int to) {
        const QRectF r = routeHitZone(rect);
        // A route with a non-finite point has no meaningful extent: every rectangle takes the full test.
        if (finite && (right < r.left() || left > r.right() || bottom < r.top() || top > r.bottom()))
            return;
        for (int i = from; i <= to; ++i) {
            // segmentTouchesRect's own first rejection, without the call for the many that it rejects.
            const QPointF p = route.at(i);
            const QPointF q = route.at(i + 1);
            if (std::max(p.x(), q.x()) < r.left() || std::min(p.x(), q.x()) > r.right() ||
                std::max(p.y(), q.y()) < r.top() || std::min(p.y(), q.y()) > r.bottom())
                continue;
            if (segmentTouchesRect(p, q, r) && ++hits > limit)
                return;
        }
    };
    // With a grid over the list, each segment meets only the rectangles filed in the cells that it, grown
    // as the hit zones are, runs through: a rectangle whose zone it touches shares a point with it, and
    // so a cell. The sum is the same, and an L-shaped route no longer tests every box in the rectangle
    // its corners span.
    if (const RectGrid* grid = finite && over && over->servesHitCountsOf(rects) ? over : nullptr) {
        // The grid's own, reused from call to call: counting runs for every candidate route.
        QList<int>& nearby = grid->queryBuffer();
        for (int i = firstSegment; i <= lastSegment; ++i) {
            const QRectF reach =
                QRectF(route.at(i), route.at(i + 1))
                    .normalized()
                    .adjusted(-kRouteHalfStroke, -kRouteHalfStroke, kRouteHalfStroke, kRouteHalfStroke);
            if (grid->candidates(reach, nearby, false)) {
                for (int k : std::as_const(nearby)) {
                    count(rects.at(k), i, i);
                    if (hits > limit)
                        return hits;
                }
            } else {
                for (const QRectF& rect : rects) {
                    count(rect, i, i);
                    if (hits > limit)
                        return hits;
                }
            }
        }
        return hits;
    }
    if (finite) {
        // Which rectangles of a block may meet the extent at all, without a branch (most do not, in an
        // order no branch predictor guesses), then the full count on those, in the list's order.
        constexpr int kBlock = 64;
        int meeting[kBlock];
        const QRectF* const data = rects.constData();
        const int n = int(rects.size());
        for (int start = 0; start < n; start += kBlock) {
            const int end = std::min(n, start + kBlock);
            int found = 0;
            for (int k = start; k < end; ++k) {
                const QRectF r = routeHitZone(data[k]);
                meeting[found] = k;
                found +=
                    int(!((right < r.left()) | (left > r.right()) | (bottom < r.top()) | (top > r.bottom())));
            }
            for (int f = 0; f < found; ++f) {
                count(data[meeting[f]], firstSegment, lastSegment);
                if (hits > limit)
                    return hits;
            }
        }
        return hits;
    }
    for (const QRectF& rect : rects) {
        count(rect, firstSegment, lastSegment);
        if (hits > limit)
            break;
    }
    return hits;
}

} // namespace

int countRectHits(const QList<QPointF>& route, const QList<QRectF>& rects, int limit, const RectGrid* grid)
{
    return countHits(route, 0, int(route.size()) - 2, rects, limit, grid);
}

int countRectHits(RoutePoints route, const QList<QRectF>& rects, int limit, const RectGrid* grid)
{
    return countHits(route, 0, route.size() - 2, rects, limit, grid);
}

int countInteriorRectHits(const QList<QPointF>& route, const QList<QRectF>& rects, int limit)
{
    return countInteriorRectHits(RoutePoints(route), rects, limit);
}

int countInteriorRectHits(RoutePoints route, const QList<QRectF>& rects, int limit)
{
    if (route.size() < 4)
        return 0;
    return countHits(route, 1, int(route.size()) - 3, rects, limit, nullptr);
}

int countSegmentRectHits(const QList<QPointF>& route, int firstSegment, int lastSegment,
                         const QList<QRectF>& rects, int limit, const RectGrid* over)
{
    return countHits(route, std::max(firstSegment, 0), std::min(lastSegment, int(route.size()) - 2), rects,
                     limit, over);
}

double lengthNearRects(const QList<QPointF>& route, const QList<QRectF>& rects, double clearance,
                       const RectGrid* grid)
{
    return lengthNearRects(RoutePoints(route), rects, clearance, grid);
}

double lengthNearRects(RoutePoints route, const QList<QRectF>& rects, double clearance, const RectGrid* grid)
{
    double total = 0.0;
    auto add = [&](const QRectF& rect, QPointF p, QPointF q) {
        const QRectF z = rect.adjusted(-clearance, -clearance, clearance, clearance);
        if (std::max(p.x(), q.x()) < z.left() || std::min(p.x(), q.x()) > z.right() ||
            std::max(p.y(), q.y()) < z.top() || std::min(p.y(), q.y()) > z.bottom())
            return;
        if (p.y() == q.y())
            total += std::min(z.right(), std::max(p.x(), q.x())) - std::max(z.left(), std::min(p.x(), q.x()));
        else if (p.x() == q.x())
            total += std::min(z.bottom(), std::max(p.y(), q.y())) - std::max(z.top(), std::min(p.y(), q.y()));
    };
    for (int i = 0; i + 1 < route.size(); ++i) {
        const QPointF p = route.at(i);
        const QPointF q = route.at(i + 1);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(q.x()) || !std::isfinite(q.y()))
            continue;
        if (grid) {
            QList<int>& nearby = grid->queryBuffer();
            const QRectF reach =
                QRectF(p, q).normalized().adjusted(-clearance, -clearance, clearance, clearance);
            if (grid->candidates(reach, nearby, false)) {
                for (int k : std::as_const(nearby))
                    add(rects.at(k), p, q);
                continue;
            }
        }
        for (const QRectF& rect : rects)
            add(rect, p, q);
    }
    return total;
}

bool comesAlongRects(const QList<QPointF>& was, const QList<QPointF>& moved, const QList<QRectF>& rects)
{
    // Most moved lines run along no box at all: one look at all of them answers.
    if (moved.isEmpty() || lengthNearRects(moved, rects) <= kLongestRunTogether)
        return false;
    double left = moved.first().x(), right = left, top = moved.first().y(), bottom = top;
    for (const QPointF& p : moved) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    for (const QRectF& rect : rects) {
        if (rect.right() + kBoxClearance < left || rect.left() - kBoxClearance > right ||
            rect.bottom() + kBoxClearance < top || rect.top() - kBoxClearance > bottom)
            continue;
        const QList<QRectF> one{rect};
        if (lengthNearRects(moved, one) > kLongestRunTogether &&
            lengthNearRects(was, one) <= kLongestRunTogether)
            return true;
    }
    return false;
}

bool isHorizontalSide(SlotSide side)
{
    return side == SlotSide::Left || side == SlotSide::Right;
}

double lineOutside(const QRectF& rect, SlotSide side, double distance)
{
    switch (side) {
    case SlotSide::Left:
        return rect.left() - distance;
    case SlotSide::Right:
        return rect.right() + distance;
    case SlotSide::Top:
        return rect.top() - distance;
    default:
        return rect.bottom() + distance;
    }
}

namespace {

// How far `o` lies beyond `side` of `box`; negative where it reaches back past that side.
double gapBeyond(const QRectF& box, SlotSide side, const QRectF& o)
{
    switch (side) {
    case SlotSide::Left:
        return box.left() - o.right();
    case SlotSide::Right:
        return o.left() - box.right();
    case SlotSide::Top:
        return box.top() - o.bottom();
    default:
        return o.top() - box.bottom();
    }
}

} // namespace

// kDetourOffset outside the side, or halfway into a narrower gap (at least kLeastDetourOffset) towards an
// obstacle in the band beside that side.
double detourLine(const QRectF& box, SlotSide side, const QList<QRectF>& obstacles)
{
    const bool horizontal = isHorizontalSide(side);
    double offset = kDetourOffset;
    for (const QRectF& o : obstacles) {
        const bool inBand = horizontal ? overlapsVerticalBand(box, o) : overlapsHorizontalBand(box, o);
        const double gap = gapBeyond(box, side, o);
        if (inBand && gap > kNarrowestDetourGap)
            offset = std::min(offset, channelOffset(gap));
    }
    return lineOutside(box, side, offset);
}

bool hasProperEnds(const QList<QPointF>& route, SlotSide fromSide, SlotSide toSide, QPointF fromStub,
                   QPointF toStub)
{
    return hasProperEnds(RoutePoints(route), fromSide, toSide, fromStub, toStub);
}

bool hasProperEnds(RoutePoints route, SlotSide fromSide, SlotSide toSide, QPointF fromStub, QPointF toStub)
{
    const int n = route.size();
    if (n < 2 || !isAxisParallelRoute(route))
        return false;
    if (!leavesAlongNormal(fromSide, route.at(0), route.at(1)))
        return false;
    // Arriving against the normal of toSide is leaving it along the normal, walked backwards.
    if (!leavesAlongNormal(toSide, route.at(n - 1), route.at(n - 2)))
        return false;
    for (int i = 1; i < n; ++i) {
        if (distance(route.at(i), fromStub) > kSame) {
            if (!staysOutsideStub(fromSide, route.at(i), fromStub))
                return false;
            break;
        }
    }
    for (int i = n - 2; i >= 0; --i) {
        if (distance(route.at(i), toStub) > kSame) {
            if (!staysOutsideStub(toSide, route.at(i), toStub))
                return false;
            break;
        }
    }
    return true;
}

namespace {

// The index of the first point at the stub, or `fallback` when none is.
int stubIndex(RoutePoints route, QPointF stub, int fallback)
{
    for (int i = 0; i < route.size(); ++i) {
        if (distance(route.at(i), stub) <= kSame)
            return i;
    }
    return fallback;
}

// Walking the route from `first` by `step`: whether it passes beyond the stub before it leaves the band of
// the entity.
bool walksBackThroughEntity(SlotSide side, QPointF stub, RoutePoints route, const QRectF& rect, int first,
                            int step)
{
    for (int i = first; i >= 0 && i < route.size(); i += step) {
        const QPointF p = route.at(i);
        if (!inEntityBand(side, p, rect))
            return false;
        if (beyondStub(side, p, stub))
            return true;
    }
    return false;
}

} // namespace

bool routeLeavesThroughEntity(SlotSide side, QPointF stub, const QList<QPointF>& route, const QRectF& rect)
{
    return routeLeavesThroughEntity(side, stub, RoutePoints(route), rect);
}

bool routeLeavesThroughEntity(SlotSide side, QPointF stub, RoutePoints route, const QRectF& rect)
{
    return walksBackThroughEntity(side, stub, route, rect, stubIndex(route, stub, 1) + 1, 1);
}

bool routeArrivesThroughEntity(SlotSide side, QPointF stub, const QList<QPointF>& route, const QRectF& rect)
{
    return routeArrivesThroughEntity(side, stub, RoutePoints(route), rect);
}

bool routeArrivesThroughEntity(SlotSide side, QPointF stub, RoutePoints route, const QRectF& rect)
{
    const int b = stubIndex(route, stub, route.size() - 2);
    if (b <= 0)
        return false;
    return walksBackThroughEntity(side, stub, route, rect, b - 1, -1);
}

double sameSideDetourPenalty(const QList<QPointF>& route, SlotSide fromSide, SlotSide toSide,
                             QPointF fromPort, QPointF toPort, const QRectF& fromRect, const QRectF& toRect)
{
    return sameSideDetourPenalty(RoutePoints(route), fromSide, toSide, fromPort, toPort, fromRect, toRect);
}

double sameSideDetourPenalty(RoutePoints route, SlotSide fromSide, SlotSide toSide, QPointF fromPort,
                             QPointF toPort, const QRectF& fromRect, const QRectF& toRect)
{
    if (fromSide != toSide || route.size() < 2)
        return 0.0;
    const QRectF u = fromRect.united(toRect);
    const bool vertSeparated =
        toRect.top() - 4.0 >= fromRect.bottom() || fromRect.top() - 4.0 >= toRect.bottom();
    const bool horzSeparated =
        toRect.left() - 4.0 >= fromRect.right() || fromRect.left() - 4.0 >= toRect.right();

    double minX = route.first().x(), maxX = minX, minY = route.first().y(), maxY = minY;
    for (const QPointF& p : route) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }

    // Loops between top or bottom ends go around the left or the right of the pair, others above or
    // below it; boxes apart only that way leave nothing to penalise.
    const bool aroundX = fromSide == SlotSide::Top || fromSide == SlotSide::Bottom;
    if (aroundX ? horzSeparated && !vertSeparated : vertSeparated && !horzSeparated)
        return 0.0;
    const double beforePair = aroundX ? u.left() - minX : u.top() - minY;
    const double beyondPair = aroundX ? maxX - u.right() : maxY - u.bottom();
    const bool portsBeyond = aroundX ? (fromPort.x() + toPort.x()) / 2.0 >= u.center().x()
                                     : (fromPort.y() + toPort.y()) / 2.0 >= u.center().y();
    if (beyondPair > beforePair + 2.0)
        return portsBeyond ? 0.0 : 1600.0;
    if (beforePair > beyondPair + 2.0)
        return portsBeyond ? 1600.0 : 0.0;
    return 0.0;
}

QList<QPointF> simplifyRoute(const QList<QPointF>& route)
{
    const int n = int(route.size());
    if (n <= 2)
        return route;
    QList<QPointF> result(n);
    result.resize(simplifyRoute(RoutePoints(route), result.data()));
    return result;
}

int simplifyRoute(RoutePoints route, QPointF* out)
{
    const int n = route.size();
    if (n <= 2) {
        for (int i = 0; i < n; ++i)
            out[i] = route.at(i);
        return n;
    }
    const QPointF last = route.last();
    int kept = 0;
    out[kept++] = route.first();
    for (int i = 1; i <= n - 2; ++i) {
        const QPointF k = out[kept - 1];
        const QPointF p = route.at(i);
        const QPointF next = route.at(i + 1);
        const bool sameX = qFuzzyCompare(k.x(), p.x()) && qFuzzyCompare(p.x(), next.x());
        const bool sameY = qFuzzyCompare(k.y(), p.y()) && qFuzzyCompare(p.y(), next.y());
        if (!sameX && !sameY)
            out[kept++] = p;
    }
    out[kept++] = last;
    return kept;
}

QList<QPointF> assembleRoute(QPointF fromPort, QPointF fromStub, const QList<QPointF>& middle, QPointF toStub,
                             QPointF toPort)
{
    QList<QPointF> route;
    route.reserve(middle.size() + 4);
    route.append(fromPort);
    route.append(fromStub);
    for (const QPointF& p : middle) {
        if (distance(p, route.last()) > 0.01)
            route.append(p);
    }
    if (distance(toStub, route.last()) > 0.01)
        route.append(toStub);
    if (distance(toPort, route.last()) > 0.01)
        route.append(toPort);
    return simplifyRoute(route);
}
