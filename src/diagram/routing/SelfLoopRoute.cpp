#include "diagram/routing/SelfLoopRoute.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The loop `distance` outside the box; a loop between opposite sides goes round `via`.
QList<QPointF> loopAt(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide, const QRectF& r,
                      double distance, SlotSide via)
{
    // A point taken out to the line `d` outside `side`, and the corner where two such lines meet.
    auto out = [&r](QPointF p, SlotSide side, double d) {
        const double line = lineOutside(r, side, d);
        return isHorizontalSide(side) ? QPointF(line, p.y()) : QPointF(p.x(), line);
    };
    auto corner = [&r](SlotSide one, SlotSide other, double d) {
        const double lineOne = lineOutside(r, one, d);
        const double lineOther = lineOutside(r, other, d);
        return isHorizontalSide(one) ? QPointF(lineOne, lineOther) : QPointF(lineOther, lineOne);
    };

    QList<QPointF> corners;
    if (fromSide == toSide) {
        corners = {out(pA, fromSide, distance), out(pB, toSide, distance)};
    } else if (isHorizontalSide(fromSide) != isHorizontalSide(toSide)) {
        corners = {out(pA, fromSide, distance), corner(fromSide, toSide, distance),
                   out(pB, toSide, distance)};
    } else {
        corners = {out(pA, fromSide, distance), corner(fromSide, via, distance),
                   corner(toSide, via, distance), out(pB, toSide, distance)};
    }
    QList<QPointF> route;
    route.reserve(corners.size() + 2);
    route.append(pA);
    route.append(corners);
    route.append(pB);
    return route;
}

// The length of the route's segments that lie inside `zone`.
double lengthInside(const QList<QPointF>& route, const QRectF& zone)
{
    double total = 0.0;
    for (qsizetype i = 0; i + 1 < route.size(); ++i) {
        const QRectF seg = QRectF(route[i], route[i + 1]).normalized();
        const double w = std::min(seg.right(), zone.right()) - std::max(seg.left(), zone.left());
        const double h = std::min(seg.bottom(), zone.bottom()) - std::max(seg.top(), zone.top());
        if (w >= 0.0 && h >= 0.0)
            total += std::max(w, h);
    }
    return total;
}

// The length over which parallel segments of the two routes run closer than `gap`.
double lengthBeside(const QList<QPointF>& a, const QList<QPointF>& b, double gap = kLineGap)
{
    double total = 0.0;
    for (qsizetype i = 0; i + 1 < a.size(); ++i) {
        const bool across = std::abs(a[i].y() - a[i + 1].y()) < 0.5;
        for (qsizetype j = 0; j + 1 < b.size(); ++j) {
            if (across != (std::abs(b[j].y() - b[j + 1].y()) < 0.5))
                continue;
            const double axisA = across ? a[i].y() : a[i].x();
            const double axisB = across ? b[j].y() : b[j].x();
            if (std::abs(axisA - axisB) >= gap)
                continue;
            auto along = [across](QPointF p) { return across ? p.x() : p.y(); };
            const double lo =
                std::max(std::min(along(a[i]), along(a[i + 1])), std::min(along(b[j]), along(b[j + 1])));
            const double hi =
                std::min(std::max(along(a[i]), along(a[i + 1])), std::max(along(b[j]), along(b[j + 1])));
            total += std::max(0.0, hi - lo);
        }
    }
    return total;
}

// A fixed list of tables asked by region.
LoopObstacleQuery queryOf(const QList<QRectF>& list)
{
    return [&list](const QRectF& region) {
        QList<QRectF> meeting;
        for (const QRectF& o : list) {
            if (o.intersects(region))
                meeting.append(o);
        }
        return meeting;
    };
}

} // namespace

QList<QPointF> selfLoopRoute(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide, const QRectF& r,
                             int index)
{
    const int a = static_cast<int>(fromSide);
    const int b = static_cast<int>(toSide);
    if (a < 0 || a > 3 || b < 0 || b > 3)
        return {};
    // Opposite sides: over the top, or for top and bottom around the left.
    const SlotSide via = isHorizontalSide(fromSide) ? SlotSide::Top : SlotSide::Left;
    return loopAt(pA, fromSide, pB, toSide, r, selfLoopDistance(fromSide, toSide, index), via);
}

double selfLoopDistance(SlotSide fromSide, SlotSide toSide, int index)
{
    const int k = qMax(0, index);
    const bool opposite = fromSide != toSide && isHorizontalSide(fromSide) == isHorizontalSide(toSide);
    return opposite ? 20.0 + 12.0 * k : 30.0 + 15.0 * k;
}

QList<QPointF> clearSelfLoopRoute(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide, const QRectF& r,
                                  int index, const QList<QRectF>& others, const QList<QList<QPointF>>& taken)
{
    return clearSelfLoopRouteAsking(pA, fromSide, pB, toSide, r, index, queryOf(others), taken);
}

QList<QPointF> clearSelfLoopRouteAsking(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide,
                                        const QRectF& r, int index, const LoopObstacleQuery& others,
                                        const QList<QList<QPointF>>& taken)
{
    const QList<QPointF> plain = selfLoopRoute(pA, fromSide, pB, toSide, r, index);
    if (plain.isEmpty())
        return plain;
    const bool opposite = fromSide != toSide && isHorizontalSide(fromSide) == isHorizontalSide(toSide);
    const SlotSide via = isHorizontalSide(fromSide) ? SlotSide::Top : SlotSide::Left;
    const SlotSide otherVia = isHorizontalSide(fromSide) ? SlotSide::Bottom : SlotSide::Right;
    const double base = selfLoopDistance(fromSide, toSide, index);
    const QRectF area = selfLoopArea(r, index);
    const QList<QRectF> near = others(area);

    // What makes a loop unreadable: running along (or through) another table, or beside an earlier loop.
    // Where no loop reads well, the one taken keeps off the tables first: the loops of one box may share
    // their lanes where there is no room for each, a line through a table is never read right. Then the
    // least of the two together.
    struct Cost {
        double alongTables = 0.0;
        double total = 0.0;
        bool operator<(const Cost& o) const
        {
            if (std::abs(alongTables - o.alongTables) > 0.01)
                return alongTables < o.alongTables;
            return total < o.total - 0.01;
        }
    };
    auto costOf = [&](const QList<QPointF>& loop, const QList<QRectF>& tables) {
        double along = 0.0;
        for (const QRectF& o : tables)
            along += lengthInside(loop, o.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap));
        double c = along;
        for (const QList<QPointF>& t : taken)
            c += lengthBeside(loop, t);
        return Cost{along > kLongestRunTogether ? along : 0.0, c};
    };
    // Among loops that read well, one that leaves a free lane beside the earlier loops: a line that
    // crosses the gap beside the box still finds a lane of its own there.
    auto crowding = [&](const QList<QPointF>& loop) {
        double c = 0.0;
        for (const QList<QPointF>& t : taken)
            c += lengthBeside(loop, t, 2 * kLineGap);
        return c;
    };
    Cost best = costOf(plain, near);
    if (best.total <= 0.0)
        return plain;
    QList<QPointF> chosen = plain;
    double bestCrowding = 0.0;
    bool clear = false;
    // Keeps `loop` when it reads well and leaves more room beside the earlier loops than the one chosen;
    // true when it leaves all of it (nothing better can come).
    auto takeClear = [&](const QList<QPointF>& loop) {
        const double crowd = crowding(loop);
        if (!clear || crowd < bestCrowding - 0.01) {
            clear = true;
            best = Cost();
            bestCrowding = crowd;
            chosen = loop;
        }
        return crowd <= 0.0;
    };
    // A loop that reads well goes to takeClear (true: nothing better can come); one that does not is kept
    // as the least bad while no loop reads well.
    auto weigh = [&](const QList<QPointF>& loop, const Cost& c) {
        if (c.total <= 0.0)
            return takeClear(loop);
        if (!clear && c < best) {
            best = c;
            chosen = loop;
        }
        return false;
    };
    QList<SlotSide> ways{via};
    if (opposite)
        ways.append(otherVia);
    // Nearer distances first, farther before nearer at one step, then the other way round the box.
    QList<double> distances{base};
    for (int step = 1; step <= kLoopInSteps; ++step) {
        if (step <= kLoopShiftSteps)
            distances.append(base + step * kLoopShiftStep);
        if (base - step * kLoopShiftStep >= kLoopLeastDistance)
            distances.append(base - step * kLoopShiftStep);
    }
    for (const SlotSide around : std::as_const(ways)) {
        for (double d : std::as_const(distances)) {
            const QList<QPointF> loop = loopAt(pA, fromSide, pB, toSide, r, d, around);
            if (weigh(loop, costOf(loop, near)))
                return chosen;
        }
    }
    if (clear)
        return chosen;

    // A table beside the box wider than those steps reach: the lanes just past its far or near side, a
    // few steps on to find a gap between the earlier loops, nearest the loop's own distance first.
    QList<double> past;
    for (const QRectF& o : near) {
        const QRectF z = o.adjusted(-kLineGap - 1.0, -kLineGap - 1.0, kLineGap + 1.0, kLineGap + 1.0);
        const double beyond[] = {r.left() - z.left(), z.right() - r.right(), r.top() - z.top(),
                                 z.bottom() - r.bottom()};
        const double before[] = {r.left() - z.right(), z.left() - r.right(), r.top() - z.bottom(),
                                 z.top() - r.bottom()};
        for (int side = 0; side < 4; ++side) {
            for (int step = 0; step <= kLoopShiftSteps; ++step) {
                past.append(beyond[side] + step * kLoopShiftStep);
                past.append(before[side] - step * kLoopShiftStep);
            }
        }
    }
    past.erase(std::remove_if(past.begin(), past.end(), [](double d) { return d < kLoopLeastDistance; }),
               past.end());
    std::sort(past.begin(), past.end(), [base](double x, double y) {
        return std::abs(x - base) < std::abs(y - base) || (std::abs(x - base) == std::abs(y - base) && x < y);
    });
    past.erase(std::unique(past.begin(), past.end()), past.end());
    for (double d : std::as_const(past)) {
        for (const SlotSide around : std::as_const(ways)) {
            const QList<QPointF> loop = loopAt(pA, fromSide, pB, toSide, r, d, around);
            // Past the area the tables asked for, the ones beside this loop.
            const QRectF reach = routeBounds(loop, kLineGap + 1.0);
            if (weigh(loop, costOf(loop, area.contains(reach) ? near : others(reach))))
                return chosen;
        }
    }
    return chosen;
}

QRectF selfLoopArea(const QRectF& rect, int index)
{
    // Loops on one side or round a corner lie farther out than loops between opposite sides.
    const double reach = std::max(selfLoopDistance(SlotSide::Left, SlotSide::Left, std::max(0, index)),
                                  selfLoopDistance(SlotSide::Left, SlotSide::Right, std::max(0, index))) +
                         kLoopShiftSteps * kLoopShiftStep + kLineGap + 2.0;
    return rect.adjusted(-reach, -reach, reach, reach);
}

QList<QPointF> selfLoopRouteAfter(const QList<LoopEnds>& earlier, const LoopEnds& own, const QRectF& rect,
                                  int index, const QList<QRectF>& others)
{
    return selfLoopRouteAfterAsking(earlier, own, rect, index, queryOf(others));
}

QList<QPointF> selfLoopRouteAfterAsking(const QList<LoopEnds>& earlier, const LoopEnds& own,
                                        const QRectF& rect, int index, const LoopObstacleQuery& others)
{
    if (!own.placed)
        return {};
    // The tables round this loop's area asked once: the earlier loops' areas lie inside it.
    const QRectF area = selfLoopArea(rect, std::max(0, index));
    const QList<QRectF> near = others(area);
    const LoopObstacleQuery nearOnes = queryOf(near);
    const LoopObstacleQuery asked = [&](const QRectF& region) {
        return area.contains(region) ? nearOnes(region) : others(region);
    };
    // Loops farther in than the window lie more lanes away than a loop ever steps: laying them again
    // would make every loop's work grow with the loops before it.
    const qsizetype skipped = std::max<qsizetype>(0, earlier.size() - kMostCheckedLoops);
    QList<QList<QPointF>> taken;
    int earlierIndex = std::max(0, index) - 2 * int(earlier.size() - skipped);
    for (qsizetype i = skipped; i < earlier.size(); ++i) {
        const LoopEnds& loop = earlier[i];
        if (loop.placed) {
            taken.append(clearSelfLoopRouteAsking(loop.fromPort, loop.fromSide, loop.toPort, loop.toSide,
                                                  rect, std::max(0, earlierIndex), asked, taken));
        }
        earlierIndex += 2;
    }
    return clearSelfLoopRouteAsking(own.fromPort, own.fromSide, own.toPort, own.toSide, rect,
                                    std::max(0, index), asked, taken);
}
