#include "diagram/edges/EdgeItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SceneCoordinates.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/RouteGeometry.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QtDebug>

#include <cmath>

namespace {

bool isKnownSide(int side)
{
    return side >= static_cast<int>(SlotSide::Left) && side <= static_cast<int>(SlotSide::Bottom);
}

// A cardinality read from a file: a value that is not a whole number reads as 0 (One), as it always has;
// a whole number outside the four becomes Many, the cardinality of a new edge, so that every end draws a
// known symbol.
int cardinalityFromJson(const QJsonValue& value)
{
    const int card = value.toInt(0);
    if (card < static_cast<int>(Cardinality::One) || card > static_cast<int>(Cardinality::ZeroOrMany))
        return static_cast<int>(Cardinality::Many);
    return card;
}

QJsonObject slotToJson(const SlotItem* slot)
{
    QJsonObject object;
    object.insert(QStringLiteral("side"), static_cast<int>(slot->side));
    object.insert(QStringLiteral("x"), slot->pos().x());
    object.insert(QStringLiteral("y"), slot->pos().y());
    return object;
}

// Moves a stub point that lies more than 0.5 inside the slot's entity to 12 units straight out of it.
QPointF keepOutsideEntity(QPointF stub, QPointF slot, SlotSide side)
{
    switch (side) {
    case SlotSide::Left:
        return stub.x() > slot.x() + 0.5 ? QPointF(slot.x() - 12.0, slot.y()) : stub;
    case SlotSide::Right:
        return stub.x() < slot.x() - 0.5 ? QPointF(slot.x() + 12.0, slot.y()) : stub;
    case SlotSide::Top:
        return stub.y() > slot.y() + 0.5 ? QPointF(slot.x(), slot.y() - 12.0) : stub;
    case SlotSide::Bottom:
        return stub.y() < slot.y() - 0.5 ? QPointF(slot.x(), slot.y() + 12.0) : stub;
    }
    return stub;
}

// Pins one end of a stored route to its slot: `end` moves onto the slot, `next` follows along the axis of
// the stored end segment, and is pushed back out when it lies inside the entity.
void pinRouteEnd(QPointF& end, QPointF& next, QPointF slot, SlotSide side)
{
    const double dx = std::abs(end.x() - next.x());
    const double dy = std::abs(end.y() - next.y());
    end = slot;
    if (dy <= dx)
        next.setY(slot.y());
    else
        next.setX(slot.x());
    next = keepOutsideEntity(next, slot, side);
}

// Reads one slot object into a slot. A side outside the four keeps the side the edge gave the slot, so the
// handle is always snapped back onto its entity's border.
void readSlotJson(SlotItem* slot, const QJsonObject& json)
{
    if (!slot)
        return;
    if (json.contains(QStringLiteral("side"))) {
        const int side = json.value(QStringLiteral("side")).toInt(0);
        if (isKnownSide(side))
            slot->side = static_cast<SlotSide>(side);
    }
    if (json.contains(QStringLiteral("x")) && json.contains(QStringLiteral("y")))
        slot->setPos(sceneCoordinateFromJson(json.value(QStringLiteral("x")), 0.0),
                     sceneCoordinateFromJson(json.value(QStringLiteral("y")), 0.0));
    slot->snapToSide();
}

} // namespace

QJsonObject EdgeItem::toJson() const
{
    if (!m_from || !m_to) {
        qWarning() << "EdgeItem::toJson() called with null entities";
        return {};
    }
    QJsonObject json;
    json.insert(QStringLiteral("from"), m_from->id());
    json.insert(QStringLiteral("to"), m_to->id());
    json.insert(QStringLiteral("startCard"), m_startCard);
    json.insert(QStringLiteral("endCard"), m_endCard);
    json.insert(QStringLiteral("id"), m_id);
    if (m_fromSlot)
        json.insert(QStringLiteral("fromSlot"), slotToJson(m_fromSlot));
    if (m_toSlot)
        json.insert(QStringLiteral("toSlot"), slotToJson(m_toSlot));
    if (m_route.size() > 1) {
        QJsonArray points;
        for (const QPointF& p : m_route)
            points.append(QJsonObject{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
        json.insert(QStringLiteral("points"), points);
    }
    return json;
}

void EdgeItem::fromJson(const QJsonObject& json, const QHash<QString, EntityItem*>& entities)
{
    Q_UNUSED(entities)

    // An edge without a usable id would share it with every other such edge, and with the foreign-key
    // rows of all of them: it keeps the fresh id of its construction instead.
    const QString id = json.value(QStringLiteral("id")).toString();
    if (!id.isEmpty())
        m_id = id;

    if (json.contains(QStringLiteral("startCard")))
        m_startCard = cardinalityFromJson(json.value(QStringLiteral("startCard")));
    if (json.contains(QStringLiteral("endCard")))
        m_endCard = cardinalityFromJson(json.value(QStringLiteral("endCard")));

    if (json.contains(QStringLiteral("fromSlot")))
        readSlotJson(m_fromSlot, json.value(QStringLiteral("fromSlot")).toObject());
    if (json.contains(QStringLiteral("toSlot")))
        readSlotJson(m_toSlot, json.value(QStringLiteral("toSlot")).toObject());

    if (json.contains(QStringLiteral("points"))) {
        QList<QPointF> points;
        const QJsonArray array = json.value(QStringLiteral("points")).toArray();
        for (const QJsonValue& value : array) {
            const QJsonObject p = value.toObject();
            points.append(QPointF(sceneCoordinateFromJson(p.value(QStringLiteral("x")), 0.0),
                                  sceneCoordinateFromJson(p.value(QStringLiteral("y")), 0.0)));
        }
        if (points.size() > 1)
            adoptLoadedRoute(points);
    }
}

void EdgeItem::adoptLoadedRoute(const QList<QPointF>& points)
{
    QList<QPointF> r = simplifyRoute(points);
    if (!m_fromSlot || !m_toSlot) {
        setRoutePoints(r);
        return;
    }
    const QPointF f = m_fromSlot->anchorScenePos();
    const QPointF t = m_toSlot->anchorScenePos();
    const int n = r.size();
    if (n == 2) {
        r = {f, t};
    } else if (n == 3) {
        const double dx = std::abs(r[0].x() - r[1].x());
        const double dy = std::abs(r[0].y() - r[1].y());
        r = {f, dy <= dx ? QPointF(t.x(), f.y()) : QPointF(f.x(), t.y()), t};
    } else if (n > 3) {
        pinRouteEnd(r[0], r[1], f, m_fromSlot->side);
        pinRouteEnd(r[n - 1], r[n - 2], t, m_toSlot->side);
    }
    if (n >= 3)
        r = simplifyRoute(r);
    setRoutePoints(r);
}
