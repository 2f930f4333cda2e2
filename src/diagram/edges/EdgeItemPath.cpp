/*
 * Keeps an edge's slots, route and drawn path in step with its two entities. A new route normally
 * passes through applyRoute, which checks it, and setRoutePoints, which stores it and resets the
 * edge's state, to setPathFromRoute, which rounds its corners. Slot sides are chosen from the
 * vector between the entity centres, and the centres last seen are stored to tell when that choice
 * changes. An edge whose ends are the same entity takes a loop route instead.
 */
#include "diagram/edges/EdgeItem.h"
#include "diagram/routing/RouteGeometry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

#include <QGraphicsScene>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCornerRadius = 10.0;

QPointF sceneCentre(const EntityItem* entity)
{
    return entity->sceneBoundingRect().center();
}

// The slot, now held by `edge`; null stays null.
SlotItem* heldBy(SlotItem* slot, EdgeItem* edge)
{
    if (slot)
        slot->edge = edge;
    return slot;
}

// r along each axis in which the segment moves, signed like the movement.
QPointF cornerOffset(QPointF from, QPointF to, double r)
{
    // Movement below the threshold counts as none, so an axis-parallel segment gives an offset on
    // one axis: from (0, 0) to (0, -40) with r = 10 gives (0, -10).
    auto axis = [r](double d) { return std::abs(d) > 1e-12 ? (d > 0 ? r : -r) : 0.0; };
    return {axis(to.x() - from.x()), axis(to.y() - from.y())};
}

// The to-end and from-end classes of a centre-to-centre vector; they differ only for coincident centres.
SlotSide toEndClass(QPointF v)
{
    if (std::abs(v.x()) > std::abs(v.y()))
        return v.x() > 0 ? SlotSide::Left : SlotSide::Right;
    // Equal distances count as vertical, so (30, 30) gives Top here and Bottom in fromEndClass. A
    // zero vector gives Top in both.
    return v.y() < 0 ? SlotSide::Bottom : SlotSide::Top;
}

SlotSide fromEndClass(QPointF v)
{
    if (std::abs(v.x()) > std::abs(v.y()))
        return v.x() > 0 ? SlotSide::Right : SlotSide::Left;
    return v.y() > 0 ? SlotSide::Bottom : SlotSide::Top;
}

} // namespace

void EdgeItem::updatePath()
{
    if (!m_from || !m_to)
        return;
    if (m_from == m_to) {
        const QList<QPointF> loop = computeSelfLoopRoute();
        // Without both slots the loop comes back empty, and the edge keeps the route it has.
        if (loop.size() >= 2)
            applyRoute(loop);
        return;
    }
    applyRoute(computeRoute());
}

void EdgeItem::applyRoute(const QList<QPointF>& route)
{
    if (route.size() < 2)
        return;
    QList<QPointF> r = simplifyRoute(route);
    if (m_from && m_to && m_fromSlot && m_toSlot && m_from != m_to) {
        const QPointF fromPort = m_fromSlot->anchorScenePos();
        const QPointF toPort = m_toSlot->anchorScenePos();
        // A route between two entities must start and end on the slots' anchors and run along the
        // axes; one laid before a slot moved fails this and is computed anew. Loops skip the test.
        const bool fits =
            r.size() >= 2 && near(r.first(), fromPort) && near(r.last(), toPort) && isAxisParallelRoute(r);
        if (!fits)
            r = computeRoute();
    }
    setRoutePoints(r);
}

void EdgeItem::setRoutePoints(const QList<QPointF>& points)
{
    // Stores the points unchecked, so callers must pass a finished route. It also ends a slot drag
    // preview and makes the route an automatic one again.
    m_route = points;
    m_slotDragPreview = false;
    m_manualRoute = false;
    for (SlotItem* slot : {m_fromSlot, m_toSlot}) {
        if (!slot)
            continue;
        slot->setActive(false);
        slot->setShown(isSelected());
    }
    setPathFromRoute();
}

void EdgeItem::setPathFromRoute()
{
    // While paths are deferred, m_route is already new but path() still holds the earlier shape.
    if (pathsDeferred()) {
        deferPath(this);
        return;
    }
    setPath(buildRoundedPath(m_route, kCornerRadius));
    updatePen();
}

QPainterPath EdgeItem::buildRoundedPath(const QList<QPointF>& points, double radius) const
{
    QPainterPath path;
    const int n = int(points.size());
    if (n < 2)
        return path;
    path.moveTo(points.first());
    for (int i = 1; i + 1 < n; ++i) {
        const QPointF a = points.at(i - 1);
        const QPointF b = points.at(i);
        const QPointF c = points.at(i + 1);
        const double ab = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double bc = std::hypot(c.x() - b.x(), c.y() - b.y());
        // Half the shorter neighbour is the limit, so two corners sharing a segment cannot
        // overlap: with a radius of 10, a segment of 12 between them gives each at most 6, and the
        // curves meet in its middle.
        const double r = std::min(radius, std::min(ab, bc) / 2.0);
        if (r <= 0.1) {
            path.lineTo(b);
            continue;
        }
        path.lineTo(b - cornerOffset(a, b, r));
        path.quadTo(b, b + cornerOffset(b, c, r));
    }
    path.lineTo(points.last());
    return path;
}

void EdgeItem::refreshRoute()
{
    if (!m_from || !m_to || !m_fromSlot || !m_toSlot || m_route.size() < 2)
        return;
    prepareGeometryChange();
    const QPointF a = m_fromSlot->anchorScenePos();
    const QPointF b = m_toSlot->anchorScenePos();
    const bool alignedX = std::abs(a.x() - b.x()) < 0.5;
    const bool alignedY = std::abs(a.y() - b.y()) < 0.5;

    // A self-relationship always keeps its loop: a straight line between its slots would cross the box.
    if (m_from && m_from == m_to) {
        const QList<QPointF> loop = computeSelfLoopRoute();
        if (loop.size() >= 2)
            applyRoute(loop);
        return;
    }

    if (scene() && (alignedX || alignedY)) {
        // The rectangle of a straight line has next to no width, so it is widened to find the
        // items around it.
        const QRectF search = QRectF(a, b).normalized().adjusted(-2, -2, 2, 2);
        bool blocked = false;
        const QList<QGraphicsItem*> found = scene()->items(search, Qt::IntersectsItemBoundingRect);
        for (QGraphicsItem* item : found) {
            if (item->type() != EntityItem::Type || item == m_from || item == m_to)
                continue;
            // The margin keeps the line off a border it would nearly touch: a box starting at x =
            // 101 counts from 99 and blocks a vertical line at x = 100 if their heights overlap.
            const QRectF r = item->sceneBoundingRect().adjusted(-2, -2, 2, 2);
            if (alignedX) {
                blocked = r.left() <= a.x() && a.x() <= r.right() && r.top() <= std::max(a.y(), b.y()) &&
                          r.bottom() >= std::min(a.y(), b.y());
            } else {
                blocked = r.top() <= a.y() && a.y() <= r.bottom() && r.left() <= std::max(a.x(), b.x()) &&
                          r.right() >= std::min(a.x(), b.x());
            }
            if (blocked)
                break;
        }
        if (!blocked) {
            // Set directly, not through setRoutePoints, so the manual flag and the slots' shown
            // state stay as they are.
            m_route = {a, b};
            setPathFromRoute();
            return;
        }
    }
    applyRoute(computeRoute());
}

void EdgeItem::updateAfterMove()
{
    if (m_manualRoute)
        refreshRoute();
    else
        updatePath();
}

void EdgeItem::updateSlotSides()
{
    if (!m_from || !m_to)
        return;
    if (m_from == m_to) {
        resetLoopSlotSides();
        updatePath();
        return;
    }
    const QPointF cA = sceneCentre(m_from);
    const QPointF cB = sceneCentre(m_to);
    const QPointF oldV = m_lastToCentre - m_lastFromCentre;
    const QPointF newV = cB - cA;

    bool changed = false;
    // For any nonzero vector the two classes are opposite sides, so both slots change together.
    // Going from (200, 50) to (40, 120) turns Left into Top here and Right into Bottom below.
    if (toEndClass(newV) != toEndClass(oldV)) {
        m_from->releaseSlot(m_fromSlot);
        m_fromSlot = heldBy(m_from->acquireSlotToward(cB), this);
        changed = true;
    }
    if (fromEndClass(newV) != fromEndClass(oldV)) {
        m_to->releaseSlot(m_toSlot);
        m_toSlot = heldBy(m_to->acquireSlotToward(cA), this);
        changed = true;
    }
    // Stored even when no side changed, so the next call compares with this position. The route is
    // then left alone, and following a plain move is up to updateAfterMove.
    m_lastFromCentre = cA;
    m_lastToCentre = cB;
    if (changed)
        updatePath();
}

void EdgeItem::placeSlots(SlotSide fromSide, SlotSide toSide)
{
    if (!m_from || !m_to)
        return;
    if (m_toSlot) {
        m_to->releaseSlot(m_toSlot);
        m_toSlot = nullptr;
    }
    // Each point is found in its own entity's coordinates, as boundingRect() is local, hence the
    // mapping of the other centre.
    const QPointF fromTarget = m_from->mapFromScene(sceneCentre(m_to));
    const QPointF toTarget = m_to->mapFromScene(sceneCentre(m_from));
    const QPointF fromPoint = pointOnSide(m_from->boundingRect(), fromSide, fromTarget, 5.0, 14.0);
    const QPointF toPoint = pointOnSide(m_to->boundingRect(), toSide, toTarget, 5.0, 14.0);

    m_fromSlot = heldBy(m_from->acquireSlotAt(fromSide, fromPoint), this);
    m_toSlot = heldBy(m_to->acquireSlotAt(toSide, toPoint), this);

    // Recording the centres makes updateSlotSides keep these sides until the direction between the
    // entities changes class. No route is laid here; the caller has to do that.
    m_lastFromCentre = sceneCentre(m_from);
    m_lastToCentre = sceneCentre(m_to);
}

void EdgeItem::resetLoopSlotSides()
{
    if (!m_from || !m_to)
        return;
    if (m_fromSlot) {
        // The side must be set before snapToSide. The slots themselves are kept, and the caller
        // lays the loop afterwards.
        m_fromSlot->side = SlotSide::Left;
        m_fromSlot->snapToSide();
    }
    if (m_toSlot) {
        m_toSlot->side = SlotSide::Right;
        m_toSlot->snapToSide();
    }
    m_lastFromCentre = sceneCentre(m_from);
    m_lastToCentre = sceneCentre(m_to);
}
