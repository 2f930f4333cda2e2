/*
 * Draws the line between an entity view and another entity: dashed, with a filled arrow head at
 * one end. The dashes are laid over whatever pen the base class sets, and the head is worked out
 * from the path's end points at each paint. A change of selection is passed on to the view, which
 * marks its rows for this edge.
 */
#include "diagram/edges/EntityViewEdgeItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/style/ThemeManager.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QTransform>
#include <QtMath>

#include <cmath>

namespace {

// The tip stops this far short of the line's end.
constexpr double kTipInset = 4.2;

// The arrow head with its tip at `end`'s side of the line, pointing from `inner` to `end`.
QPolygonF placedArrow(QPointF end, QPointF inner)
{
    const QPointF d = end - inner;
    const double length = std::hypot(d.x(), d.y());
    // Two equal points give no direction: the tip then stays on `end`, and the division by zero is
    // avoided. Otherwise, a line from (0, 0) to (100, 0) puts the tip at (95.8, 0).
    const QPointF tip = length > 0.0 ? end - d * (kTipInset / length) : end;
    const double angle = qRadiansToDegrees(std::atan2(d.y(), d.x()));
    QTransform t;
    // The head is turned about its tip at the origin first and moved afterwards, as QTransform
    // applies the last call first.
    t.translate(tip.x(), tip.y());
    t.rotate(angle);
    const QPolygonF head({QPointF(0, 0), QPointF(-12, 5.04), QPointF(-8.64, 0), QPointF(-12, -5.04)});
    return t.map(head);
}

} // namespace

EntityViewEdgeItem::EntityViewEdgeItem(EntityItem* from, EntityItem* to, bool createFKs)
    : EdgeItem(from, to, createFKs)
{
    // Virtual calls made while the base constructor runs do not reach this override, so the dashes
    // are set here.
    EntityViewEdgeItem::updatePen();
}

void EntityViewEdgeItem::updatePen()
{
    EdgeItem::updatePen();
    QPen p = pen();
    p.setStyle(Qt::DashLine);
    // Counted in pen widths: a pen 2 wide draws 12 and skips 8.
    p.setDashPattern({6, 4});
    setPen(p);
}

QVariant EntityViewEdgeItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    const QVariant result = EdgeItem::itemChange(change, value);
    if (change == QGraphicsItem::ItemSelectedHasChanged) {
        const bool selected = value.toBool();
        // Runs from the event loop, after the selection change is through. By then the edge may
        // have left its scene or lost an end, hence the checks; if the edge is destroyed first,
        // `this` as context drops the call.
        QTimer::singleShot(0, this, [this, selected]() {
            if (!scene() || !m_from || !m_to)
                return;
            EntityItem* view = m_from->kind() == EntityKind::EntityView ? m_from
                               : m_to->kind() == EntityKind::EntityView ? m_to
                                                                        : nullptr;
            if (view && view->scene())
                view->highlightFkRows(this, selected);
        });
    }
    return result;
}

void EntityViewEdgeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    paintLine(painter, option, widget);
    const QPainterPath p = path();
    const int n = p.elementCount();
    // The direction of the head takes two path elements.
    if (n <= 1 || !m_from || !m_to)
        return;

    QPolygonF arrow;
    // The head goes on the path's last point when `m_from` is the view, even if both ends are
    // views, and on its first when only `m_to` is.
    if (m_from->kind() == EntityKind::EntityView)
        arrow = placedArrow(p.elementAt(n - 1), p.elementAt(n - 2));
    else if (m_to->kind() == EntityKind::EntityView)
        arrow = placedArrow(p.elementAt(0), p.elementAt(1));
    else
        return;

    const ThemeColors& colors = ThemeManager::instance().colors();
    const bool selected = isSelected() || option->state.testFlag(QStyle::State_Selected);
    const QColor colour = selected ? colors.edgeSelection : colors.edgeLine;

    painter->save();
    painter->setPen(QPen(QBrush(colour), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(QBrush(colour));
    painter->drawPolygon(arrow);
    painter->restore();
}
