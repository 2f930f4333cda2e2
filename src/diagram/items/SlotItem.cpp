/*
 * Keeps a handle on its parent's outline and lets the user drag it along there. During a drag
 * mouseMoveEvent finds the border point nearest to the wanted position, derives the side from it
 * and leaves the final place to snapToSide. An attached edge shows a preview on each step and
 * updates its path on release. Positions are in the parent's coordinates. Visibility is a matter
 * of opacity alone: a shown, active or hovered handle is opaque, any other almost transparent.
 */
#include "diagram/items/SlotItem.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/style/ThemeManager.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPen>

#include <algorithm>

namespace {

constexpr qreal kHiddenOpacity = 0.01; // not 0: a fully transparent handle would get no hover events
constexpr qreal kMoveTolerance = 0.01;

bool farEnough(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length() > kMoveTolerance;
}

// Projects p on the line and clamps the result to the ends: between (0,0) and (10,0), the point
// (3,7) gives (3,0) and (14,2) gives (10,0). The early return for a segment without length avoids
// a division by zero.
QPointF nearestOnSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const qreal len2 = QPointF::dotProduct(ab, ab);
    if (len2 <= 0.0)
        return a;
    const qreal t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
    return a + ab * t;
}

} // namespace

// The rectangle is centred on the origin, so pos() is the middle of the handle and anchorScenePos
// needs no offset.
SlotItem::SlotItem(EntityItem* entity) : QGraphicsRectItem(-5, -5, 10, 10, entity)
{
    setZValue(11);
    setAcceptHoverEvents(true);
    setFlag(QGraphicsItem::ItemIsMovable, false);
    setFlag(QGraphicsItem::ItemIsSelectable, false);
    applyLook();
    setOpacity(kHiddenOpacity);
    snapToSide();
}

SlotItem::~SlotItem() = default;

// For an entity it starts at (0,0), wherever the entity's own rectangle starts. Without a parent
// it is null, and snapToSide and clampIntoParent then do nothing.
QRectF SlotItem::parentRect() const
{
    const QGraphicsItem* parent = parentItem();
    if (!parent)
        return QRectF(0, 0, 0, 0);
    if (parent->type() == EntityItem::Type) {
        const QRectF box = static_cast<const EntityItem*>(parent)->rect();
        return QRectF(0, 0, box.width(), box.height());
    }
    return parent->boundingRect();
}

void SlotItem::setShown(bool shown)
{
    shown_ = shown;
    applyOpacity();
}

void SlotItem::setActive(bool active)
{
    active_ = active;
    applyLook();
    applyOpacity();
    update();
}

void SlotItem::snapToSide()
{
    const QRectF r = parentRect();
    if (r.isNull())
        return;
    const QPointF current = pos();
    const QPointF target = snappedToSide(current, r, side);
    if (farEnough(target, current))
        setPos(target);
}

// Unlike snapToSide it only pulls the handle back into the rectangle: a position inside stays, on
// the border or not, and side is untouched.
void SlotItem::clampIntoParent()
{
    const QRectF r = parentRect();
    if (r.isNull())
        return;
    const QPointF current = pos();
    const QPointF target(std::clamp(current.x(), r.left(), r.left() + r.width()),
                         std::clamp(current.y(), r.top(), r.top() + r.height()));
    if (farEnough(target, current))
        setPos(target);
}

QPointF SlotItem::anchorScenePos() const
{
    return scenePos();
}

void SlotItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    setOpacity(1.0);
    QGraphicsRectItem::hoverEnterEvent(event);
}

void SlotItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    applyOpacity();
    QGraphicsRectItem::hoverLeaveEvent(event);
}

void SlotItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressOffset_ = event->pos();
        // Has to come before the base handler, which ignores a press on an item that is neither
        // movable nor selectable; the handle would then get no move events.
        setFlag(QGraphicsItem::ItemIsMovable, true);
        setOpacity(1.0);
        if (edge)
            edge->showSlotDragPreview();
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void SlotItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;

    // The position that keeps the grabbed point under the pointer, worked out before setPos
    // because mapToParent depends on the current position.
    const QPointF wanted = mapToParent(event->pos()) - pressOffset_;
    setPos(wanted);

    const QRectF r = parentRect();
    const qreal left = r.left();
    const qreal right = r.left() + r.width();
    const qreal top = r.top();
    const qreal bottom = r.top() + r.height();
    const QPointF topLeft(left, top), topRight(right, top), bottomLeft(left, bottom),
        bottomRight(right, bottom);

    QPointF best = topLeft;
    qreal bestDistance = QLineF(wanted, best).length();
    const QPointF segments[4][2] = {
        {topLeft, bottomLeft}, {topRight, bottomRight}, {topLeft, topRight}, {bottomLeft, bottomRight}};
    for (const auto& segment : segments) {
        const QPointF candidate = nearestOnSegment(wanted, segment[0], segment[1]);
        const qreal distance = QLineF(wanted, candidate).length();
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }

    // Ties go to the earlier side, so a corner belongs to the left or right side.
    const qreal distances[4] = {qAbs(best.x() - left), qAbs(best.x() - right), qAbs(best.y() - top),
                                qAbs(best.y() - bottom)};
    const SlotSide sides[4] = {SlotSide::Left, SlotSide::Right, SlotSide::Top, SlotSide::Bottom};
    // In a box of 100 by 60, (97,20) has its nearest border point at (100,20); the distances 100,
    // 0, 20 and 40 then choose the right side.
    int chosen = 0;
    for (int i = 1; i < 4; ++i) {
        if (distances[i] < distances[chosen])
            chosen = i;
    }
    side = sides[chosen];

    snapToSide();
    if (edge)
        edge->showSlotDragPreview();
}

void SlotItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    snapToSide();
    setFlag(QGraphicsItem::ItemIsMovable, false);
    if (edge)
        edge->updatePath();
    applyOpacity();
}

void SlotItem::applyOpacity()
{
    setOpacity((shown_ || active_ || isUnderMouse()) ? 1.0 : kHiddenOpacity);
}

void SlotItem::applyLook()
{
    if (active_) {
        const QColor colour = ThemeManager::instance().colors().edgeSelection;
        setBrush(QBrush(colour, Qt::SolidPattern));
        setPen(QPen(colour, 1.5, Qt::SolidLine));
    } else {
        setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
        setPen(QPen(Qt::black, 1.0, Qt::SolidLine));
    }
}
