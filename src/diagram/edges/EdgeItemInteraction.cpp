/*
 * Lets the user reshape and edit an edge with the mouse: a left drag shifts an inner segment of
 * the route, a right click sets the cardinality of the nearer end or asks for the edit dialog. A
 * press finds the segment and records its index, axis and position; each move hands the distance
 * across that axis to moveSegment, and the release ends the drag. Hovering uses the same lookup to
 * pick the cursor. Scene positions are compared directly with the route points that also form the
 * item's path, so the item has to stay at the scene origin.
 */
#include "diagram/edges/EdgeItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/ERScene.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double SegmentReach = 8.0;

// Only x is compared, so two equal points count as vertical too.
bool isVerticalSegment(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 0.01;
}

double squaredDistance(QPointF a, QPointF b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

} // namespace

// Returns the index i of the nearest inner segment, from point i to i + 1, or -1. The first and
// last segments hold the route's ends and are never offered: with 5 points only 1 and 2 are
// candidates.
int EdgeItem::segmentAt(double x, double y) const
{
    if (m_route.size() < 4)
        return -1;
    // Starting from the reach makes it an exclusive limit: a distance of exactly 8 finds nothing.
    // Of two equally near segments the earlier one wins.
    double best = SegmentReach;
    int result = -1;
    for (int i = 1; i <= m_route.size() - 3; ++i) {
        const QPointF a = m_route.at(i);
        const QPointF b = m_route.at(i + 1);
        double d = 0.0;
        if (isVerticalSegment(a, b)) {
            // The reach also extends the segment lengthwise: one from y 100 to 200 can be hit from
            // y 92 to 208.
            if (y < std::min(a.y(), b.y()) - SegmentReach || y > std::max(a.y(), b.y()) + SegmentReach)
                continue;
            d = std::abs(x - a.x());
        } else if (std::abs(a.y() - b.y()) < 0.01) {
            if (x < std::min(a.x(), b.x()) - SegmentReach || x > std::max(a.x(), b.x()) + SegmentReach)
                continue;
            d = std::abs(y - a.y());
        } else {
            continue;
        }
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

int EdgeItem::segmentAt(QPointF pos) const
{
    if (m_route.size() < 4)
        return -1;
    return segmentAt(pos.x(), pos.y());
}

void EdgeItem::moveSegment(double delta)
{
    const int s = m_draggedSegment;
    // Both points of the segment must be inner ones, so the route's ends stay where they are: with
    // 4 points only s = 1 passes. The -1 of no drag is refused here as well.
    if (s <= 0 || s + 1 >= m_route.size() - 1 || std::abs(delta) < 0.001)
        return;
    // The axis is the direction of the segment, not of the movement: a vertical segment shifts in
    // x. Both points get the same delta, so it stays straight while perpendicular neighbours grow
    // or shrink.
    if (m_dragAxis == Qt::Vertical) {
        m_route[s].rx() += delta;
        m_route[s + 1].rx() += delta;
    } else {
        m_route[s].ry() += delta;
        m_route[s + 1].ry() += delta;
    }
    setPath(buildRoundedPath(m_route, 10.0));
    updatePen();
}

void EdgeItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const bool additive = event->modifiers().testFlag(Qt::ControlModifier);

    if (event->button() == Qt::LeftButton) {
        const QPointF p = event->scenePos();
        const int s = m_route.size() >= 4 ? segmentAt(p) : -1;
        if (s >= 0) {
            // Without Ctrl the rest of the selection goes first; the edge itself is selected
            // afterwards in either case.
            if (!additive && scene())
                scene()->clearSelection();
            m_draggedSegment = s;
            m_draggingSegment = true;
            const bool vertical = isVerticalSegment(m_route.at(s), m_route.at(s + 1));
            m_dragAxis = vertical ? Qt::Vertical : Qt::Horizontal;
            m_lastDragPos = p;
            setSelected(true);
            setCursor(vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
            // An accepted press makes the edge the mouse grabber, so the moves and the release of
            // the drag arrive here.
            event->accept();
            return;
        }
    } else if (event->button() == Qt::RightButton) {
        if (!additive && scene())
            scene()->clearSelection();
        setSelected(true);
        if (!supportsCardinality()) {
            event->accept();
            return;
        }
        if (!m_cardinalityMenu) {
            m_cardinalityMenu = new QMenu();
            m_cardinalityMenu->addAction(QStringLiteral("One"))->setData(static_cast<int>(Cardinality::One));
            m_cardinalityMenu->addAction(QStringLiteral("Zero or One"))
                ->setData(static_cast<int>(Cardinality::ZeroOrOne));
            m_cardinalityMenu->addAction(QStringLiteral("Many"))
                ->setData(static_cast<int>(Cardinality::Many));
            m_cardinalityMenu->addAction(QStringLiteral("Zero or Many"))
                ->setData(static_cast<int>(Cardinality::ZeroOrMany));
            m_cardinalityMenu->addSeparator();
            m_cardinalityMenu->addAction(QObject::tr("Edit"))->setData(QStringLiteral("edit"));
        }
        // The menu and the dialog run event loops of their own, in which the edge may be deleted.
        QPointer<QObject> alive(this);
        QAction* chosen = m_cardinalityMenu->exec(event->screenPos());
        if (!alive)
            return;
        if (chosen) {
            // The cardinality entries carry numbers, whose text is never "edit", so the data alone
            // tells the two kinds of entry apart.
            if (chosen->data().toString() == QLatin1String("edit")) {
                openEditDialog();
                if (!alive)
                    return;
            } else if (m_fromSlot && m_toSlot) {
                const int value = chosen->data().toInt();
                const QPointF f = m_fromSlot->anchorScenePos();
                const QPointF t = m_toSlot->anchorScenePos();
                const QPointF m = event->scenePos();
                // With f at (0, 0), t at (100, 0) and a click at (30, 0), 4900 > 900 picks f and
                // the start changes. A tie picks t.
                const QPointF nearer = squaredDistance(m, t) > squaredDistance(m, f) ? f : t;
                if (nearer == f) // QPointF compares fuzzily
                    m_startCard = value;
                else
                    m_endCard = value;
                update();
            }
        }
        event->accept();
        update();
        return;
    }

    update();
    QGraphicsPathItem::mousePressEvent(event);
}

void EdgeItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_draggingSegment) {
        QGraphicsPathItem::mouseMoveEvent(event);
        return;
    }
    const QPointF p = event->scenePos();
    const double delta = m_dragAxis == Qt::Vertical ? p.x() - m_lastDragPos.x() : p.y() - m_lastDragPos.y();
    moveSegment(delta);
    // The delta counts from the previous event, not from the press, because moveSegment has
    // already shifted the points.
    m_lastDragPos = p;
    // Set on a move, not on the press, so a plain click on a segment does not mark the route as
    // manual.
    m_manualRoute = true;
    event->accept();
}

void EdgeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Releasing another button leaves the drag running.
    if (m_draggingSegment && event->button() == Qt::LeftButton) {
        m_draggingSegment = false;
        m_draggedSegment = -1;
        setCursor(Qt::ArrowCursor);
        event->accept();
        return;
    }
    QGraphicsPathItem::mouseReleaseEvent(event);
}

void EdgeItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_draggingSegment) {
        event->accept();
        return;
    }
    const int s = m_route.size() >= 4 ? segmentAt(event->scenePos()) : -1;
    if (s >= 0)
        setCursor(isVerticalSegment(m_route.at(s), m_route.at(s + 1)) ? Qt::SizeHorCursor
                                                                      : Qt::SizeVerCursor);
    else
        setCursor(Qt::ArrowCursor);
    QGraphicsPathItem::hoverMoveEvent(event);
}

void EdgeItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (!m_draggingSegment)
        setCursor(Qt::ArrowCursor);
    QGraphicsPathItem::hoverLeaveEvent(event);
}

void EdgeItem::openEditDialog()
{
    // An edge without a scene, or in a scene of another class, casts to null and the request is
    // dropped.
    if (auto* diagram = qobject_cast<ERScene*>(scene()))
        emit diagram->edgeEditDialogRequested(this);
}

void EdgeItem::showSlotDragPreview()
{
    if (!m_fromSlot || !m_toSlot)
        return;
    prepareGeometryChange();
    // Only the item's path becomes the straight line; m_route keeps its points, so the two differ
    // during the preview.
    QPainterPath line(m_fromSlot->anchorScenePos());
    line.lineTo(m_toSlot->anchorScenePos());
    setPath(line);
    m_slotDragPreview = true;
    m_fromSlot->setShown(true);
    m_toSlot->setShown(true);
    m_fromSlot->setActive(true);
    m_toSlot->setActive(true);
    updatePen();
}
