/*
 * Draws the edge's line, then a cardinality symbol over each end of it. The symbols are built
 * around the origin, then moved and turned onto the first and last stretches of the path.
 */
#include "diagram/edges/EdgeItem.h"
#include "diagram/routing/RoutingRules.h"

#include "diagram/style/ThemeManager.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTransform>
#include <QtMath>

#include <cmath>

namespace {

constexpr double kSymbolSize = kEndSymbolSize;

// The symbol of one end: placed `inset` along the line from its end point, +x pointing to the entity.
QPainterPath placedSymbol(int card, QPointF end, QPointF inner)
{
    const QPointF d = inner - end;
    const double length = std::hypot(d.x(), d.y());
    // The symbol's origin sits kSymbolSize short of the end, so a foot, which reaches x = size,
    // touches the end point. Coincident points leave it on the end, unrotated.
    const QPointF anchor = length > 0.0 ? end + d * (kSymbolSize / length) : end;
    const double angle = qRadiansToDegrees(std::atan2(end.y() - inner.y(), end.x() - inner.x()));
    QTransform t;
    t.translate(anchor.x(), anchor.y());
    t.rotate(angle);
    return t.map(cardinalitySymbolPath(card, kSymbolSize));
}

} // namespace

QPainterPath cardinalitySymbolPath(int card, double size)
{
    // With size 10, a is 3.5: the circle spans x from -9.1 to -2.1, clear of the bar at 0. A card
    // outside the four cases gives an empty path.
    const double a = 0.35 * size;
    QPainterPath path;
    auto line = [&path](QPointF from, QPointF to) {
        path.moveTo(from);
        path.lineTo(to);
    };
    auto circle = [&path, a]() { path.addEllipse(QRectF(-2.6 * a, -a, 2 * a, 2 * a)); };
    auto bar = [&line, a]() { line({0, -a}, {0, a}); };
    auto foot = [&line, a, size]() {
        line({0, 0}, {size, 0});
        line({0, 0}, {size, -a});
        line({0, 0}, {size, a});
    };

    switch (static_cast<Cardinality>(card)) {
    case Cardinality::One:
        bar();
        line({a, -a}, {a, a});
        break;
    case Cardinality::Many:
        bar();
        foot();
        break;
    case Cardinality::ZeroOrOne:
        circle();
        bar();
        break;
    case Cardinality::ZeroOrMany:
        circle();
        foot();
        break;
    }
    return path;
}

void EdgeItem::paintLine(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Cleared on a copy: QGraphicsPathItem would otherwise draw its own dashed selection outline,
    // and paint() still needs the real state.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsPathItem::paint(painter, &plain, widget);
}

void EdgeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    paintLine(painter, option, widget);
    const QPainterPath p = path();
    const int n = p.elementCount();
    if (n <= 1)
        return;

    // With rounded corners, elements 1 and n - 2 still lie on the straight end segments, so the
    // symbols follow those, not the curve.
    const QPainterPath start = placedSymbol(m_startCard, p.elementAt(0), p.elementAt(1));
    const QPainterPath end = placedSymbol(m_endCard, p.elementAt(n - 1), p.elementAt(n - 2));

    const ThemeColors& colors = ThemeManager::instance().colors();
    const bool highlighted = option->state.testFlag(QStyle::State_Selected) || m_slotDragPreview;
    const QColor colour = highlighted ? colors.selection : colors.itemBorder;

    painter->save();
    painter->setPen(QPen(QBrush(colour), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The fill keeps the line from showing through the circle.
    painter->setBrush(QBrush(colors.background));
    painter->drawPath(start);
    painter->drawPath(end);
    painter->restore();
}
