#include "diagram/routing/SelfLoopRoute.h"

#include "diagram/routing/RouteGeometry.h"

QList<QPointF> selfLoopRoute(QPointF pA, SlotSide fromSide, QPointF pB, SlotSide toSide, const QRectF& r,
                             int index)
{
    const int a = static_cast<int>(fromSide);
    const int b = static_cast<int>(toSide);
    if (a < 0 || a > 3 || b < 0 || b > 3)
        return {};

    const int k = qMax(0, index);
    const double u = 30.0 + 15.0 * k;  // equal or adjacent sides
    const double in = 20.0 + 12.0 * k; // opposite sides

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
        corners = {out(pA, fromSide, u), out(pB, toSide, u)};
    } else if (isHorizontalSide(fromSide) != isHorizontalSide(toSide)) {
        corners = {out(pA, fromSide, u), corner(fromSide, toSide, u), out(pB, toSide, u)};
    } else {
        // Opposite sides: over the top, or for top and bottom around the left.
        const SlotSide via = isHorizontalSide(fromSide) ? SlotSide::Top : SlotSide::Left;
        corners = {out(pA, fromSide, in), corner(fromSide, via, in), corner(toSide, via, in),
                   out(pB, toSide, in)};
    }

    QList<QPointF> route;
    route.reserve(corners.size() + 2);
    route.append(pA);
    route.append(corners);
    route.append(pB);
    return route;
}
