/*
 * Draws a selectable line between two entities and ties its lifetime to both of them. On
 * construction the edge registers with each end, takes a slot there and, on request, adds
 * foreign-key rows to the target; the destructor gives all this back while the entities still
 * exist. The slots belong to the entities, so forgetSlotsOf drops the edge's pointers to them. A
 * selection change passes from itemChange through the event loop to applySelectionHighlight, which
 * updates the pen, the slots and the target's foreign-key rows together.
 */
#include "diagram/edges/EdgeItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/style/ThemeManager.h"
#include "model/ModelJson.h"

#include <QGraphicsScene>
#include <QMenu>
#include <QPainterPathStroker>
#include <QPen>
#include <QTimer>

#include <cmath>

namespace {

QPointF sceneCentre(const EntityItem* entity)
{
    return entity->sceneBoundingRect().center();
}

double effectivePenWidth(const QPen& pen)
{
    return pen.widthF() > 0.0 ? pen.widthF() : 1.0;
}

} // namespace

EdgeItem::EdgeItem(EntityItem* from, EntityItem* to, bool createFKs) : m_from(from), m_to(to)
{
    m_id = newObjectId();
    setZValue(-1);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setAcceptHoverEvents(true);
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this]() { updatePen(); });
    if (!m_from || !m_to) {
        // Callers check both ends first; an edge without them stays inert rather than crash.
        qWarning("EdgeItem: null entity");
        EdgeItem::updatePen();
        return;
    }

    m_from->addEdge(this);
    m_to->addEdge(this);

    const QPointF cF = sceneCentre(m_from);
    const QPointF cT = sceneCentre(m_to);

    // An edge from an entity to itself has no direction to aim a slot at, as both centres
    // coincide. Fixed sides, left and right, keep its two ends apart.
    if (m_from == m_to) {
        m_fromSlot = m_from->acquireSlot();
        if (m_fromSlot) {
            m_fromSlot->side = SlotSide::Left;
            m_fromSlot->edge = this;
        }
        m_toSlot = m_to->acquireSlot();
        if (m_toSlot) {
            m_toSlot->side = SlotSide::Right;
            m_toSlot->edge = this;
        }
    } else {
        m_fromSlot = m_from->acquireSlotToward(cT);
        m_toSlot = m_to->acquireSlotToward(cF);
        if (m_fromSlot)
            m_fromSlot->edge = this;
        if (m_toSlot)
            m_toSlot->edge = this;
    }

    m_lastFromCentre = cF;
    m_lastToCentre = cT;

    if (createFKs) {
        // Each row added to the target carries this edge's id, by which the destructor finds the
        // rows again. The path is computed after them because new rows can change the target's
        // size.
        const auto keys = m_from->primaryKeyAttributes();
        for (const auto& key : keys)
            m_to->addForeignKeyAttribute(key.first, key.second, m_id, QString());
        updatePath();
    }

    // Virtual dispatch still reaches EdgeItem's own pen here; a subclass sets its pen in its constructor.
    updatePen();
}

EdgeItem::~EdgeItem()
{
    forgetPending(this);

    if (m_removeFksOnDestroy && m_to && !m_id.isEmpty())
        m_to->removeForeignKeysOfEdge(m_id);
    // The slot is used only while its entity is alive, and its link back to this edge is cleared
    // before the entity takes it back.
    if (m_fromSlot && m_from) {
        m_fromSlot->edge = nullptr;
        m_from->releaseSlot(m_fromSlot);
    }
    if (m_toSlot && m_to) {
        m_toSlot->edge = nullptr;
        m_to->releaseSlot(m_toSlot);
    }
    if (m_from)
        m_from->removeEdge(this);
    if (m_to)
        m_to->removeEdge(this);
    // Removing rows above resizes the entities, which may have queued this edge again.
    forgetPending(this);

    delete m_cardinalityMenu;
    m_cardinalityMenu = nullptr;
}

void EdgeItem::forgetSlotsOf(const EntityItem* entity)
{
    if (!entity)
        return;
    // Both ends are tested separately, since an edge from an entity to itself must drop both
    // slots.
    if (m_from.data() == entity)
        m_fromSlot = nullptr;
    if (m_to.data() == entity)
        m_toSlot = nullptr;
}

void EdgeItem::updatePen()
{
    const ThemeColors& colors = ThemeManager::instance().colors();
    QPen p = pen();
    p.setColor(isSelected() || m_slotDragPreview ? colors.edgeSelection : colors.edgeLine);
    p.setWidthF(2.0);
    p.setStyle(m_slotDragPreview ? Qt::DashLine : Qt::SolidLine);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    setPen(p);
    update();
}

QPainterPath EdgeItem::shape() const
{
    QPainterPathStroker stroker;
    // The extra 20 makes a thin line easier to hit: a pen 2 wide gives a band of 22, so 11 on
    // either side of the line.
    stroker.setWidth(effectivePenWidth(pen()) + 20.0);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(path());
}

QRectF EdgeItem::boundingRect() const
{
    // The path item's own rectangle (its pen's stroke), not the wider hit shape of this class.
    const double w = effectivePenWidth(pen());
    // The stroke outline is computed again only when the path or the pen width has changed; other
    // calls reuse the stored rectangle.
    if (m_boundsPath != path() || m_boundsPenWidth != pen().widthF()) {
        m_boundsPath = path();
        m_boundsPenWidth = pen().widthF();
        m_boundsStroke = QGraphicsPathItem::shape().controlPointRect();
    }
    // For a horizontal line with a pen 2 wide, the height grows from 2 to 7 here and to 47 with
    // the margin of 20 on both sides.
    QRectF r = m_boundsStroke;
    // A horizontal or vertical line would otherwise have a box only as thick as its pen.
    if (std::abs(r.height() - w) < 0.01)
        r.adjust(0.0, -2.5, 0.0, 2.5);
    if (std::abs(r.width() - w) < 0.01)
        r.adjust(-2.5, 0.0, 2.5, 0.0);
    return r.adjusted(-20.0, -20.0, 20.0, 20.0);
}

QVariant EdgeItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == QGraphicsItem::ItemSelectedHasChanged) {
        const bool selected = value.toBool();
        // Runs once control is back in the event loop, not in the middle of the selection change.
        // With this edge as the timer's context, the call is dropped if the edge is destroyed
        // first.
        QTimer::singleShot(0, this, [this, selected]() { applySelectionHighlight(selected); });
    }
    return QGraphicsItem::itemChange(change, value);
}

void EdgeItem::applySelectionHighlight(bool selected)
{
    // The edge may have left its scene between the selection change and this delayed call.
    if (!scene())
        return;
    updatePen();
    if (m_fromSlot && m_from && m_from->scene())
        m_fromSlot->setShown(selected);
    if (m_toSlot) {
        if (!m_to)
            return;
        if (m_to->scene())
            m_toSlot->setShown(selected);
    }
    if (m_to && m_to->scene())
        m_to->highlightFkRows(this, selected);
}
