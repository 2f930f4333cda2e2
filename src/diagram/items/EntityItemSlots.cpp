// The slot pool on the border and the list of attached edges.
#include "diagram/items/EntityItem.h"

#include "diagram/edges/EdgeItem.h"

#include <QtGlobal>

namespace {

// A slot is free while its edge pointer is null, and the lowest index wins, so released slots are
// used again before the pool grows. Finding a slot does not reserve it: until the caller sets its
// edge, the next search returns the same one.
SlotItem* firstFree(const QList<SlotItem*>& pool)
{
    for (SlotItem* slot : pool) {
        if (slot && !slot->edge)
            return slot;
    }
    return nullptr;
}

} // namespace

// The larger of the two distances from the box centre picks the side, and the anchor is the middle
// of that side. For a 100 x 40 box centred on (0, 0), the point (30, -50) gives Top with anchor
// (0, -20). Equal distances go to Top or Bottom, and the centre itself gives Top.
SlotItem* EntityItem::acquireSlotToward(const QPointF& scenePoint)
{
    const QRectF box = mapRectToScene(m_rect);
    const QPointF centre = box.center();
    const qreal dx = scenePoint.x() - centre.x();
    const qreal dy = scenePoint.y() - centre.y();

    SlotSide side;
    QPointF anchor;
    if (qAbs(dx) > qAbs(dy)) {
        side = dx > 0 ? SlotSide::Right : SlotSide::Left;
        anchor = QPointF(dx > 0 ? box.right() : box.left(), centre.y());
    } else {
        side = dy > 0 ? SlotSide::Bottom : SlotSide::Top;
        anchor = QPointF(centre.x(), dy > 0 ? box.bottom() : box.top());
    }

    SlotItem* slot = firstFree(m_slotPool);
    if (!slot) {
        slot = new SlotItem(this);
        m_slotPool.append(slot);
    }
    // The anchor was worked out in scene coordinates, while a child item's position is relative to
    // its parent.
    slot->setPos(mapFromScene(anchor));
    slot->side = side;
    slot->snapToSide();
    return slot;
}

SlotItem* EntityItem::acquireSlot()
{
    if (SlotItem* slot = firstFree(m_slotPool))
        return slot;
    // The size is read before the append, so a slot added to a pool of three lands at y = 38 + 20
    // * 3 = 98.
    const int n = m_slotPool.size();
    auto* slot = new SlotItem(this);
    slot->setPos(8, 38 + 20 * n);
    slot->clampIntoParent();
    m_slotPool.append(slot);
    return slot;
}

SlotItem* EntityItem::acquireSlotAt(SlotSide side, const QPointF& localPos)
{
    SlotItem* slot = firstFree(m_slotPool);
    if (!slot) {
        slot = new SlotItem(this);
        m_slotPool.append(slot);
    }
    slot->side = side;
    slot->setPos(localPos);
    slot->snapToSide();
    return slot;
}

// Fills the gap up to the index: asking a pool of two for index 4 creates slots 2, 3 and 4. The
// index must not be negative, and the slot returned may already carry an edge.
SlotItem* EntityItem::poolSlot(int index)
{
    while (m_slotPool.size() <= index)
        m_slotPool.append(new SlotItem(this));
    return m_slotPool[index];
}

void EntityItem::releaseSlot(SlotItem* slot)
{
    if (!slot || !m_slotPool.contains(slot))
        return;
    // The slot stays in the pool; the null edge is what lets firstFree() hand it out again.
    slot->edge = nullptr;
    slot->setShown(false);
}

void EntityItem::addEdge(EdgeItem* edge)
{
    m_edges.append(edge);
    m_loopListing.reset();
}

void EntityItem::removeEdge(EdgeItem* edge)
{
    // An edge attached twice, as a self-loop can be, loses both entries in one call.
    m_edges.removeAll(edge);
    m_loopListing.reset();
}

// Built on first use and kept until addEdge() or removeEdge() resets it, which also ends the life
// of the returned reference. A loop L in the edge list [L, A, L] is listed twice, and firstAt
// holds 0 for it.
const EntityItem::LoopListing& EntityItem::loopListing() const
{
    if (m_loopListing)
        return *m_loopListing;
    LoopListing& listing = m_loopListing.emplace();
    for (const EdgeItem* edge : m_edges) {
        if (!edge || edge->fromEntity() != this || edge->toEntity() != this)
            continue;
        if (!listing.firstAt.contains(edge))
            listing.firstAt.insert(edge, int(listing.listed.size()));
        listing.listed.append(edge);
    }
    return listing;
}

void EntityItem::updateEdges()
{
    requestEdgeUpdates(QString());
}

void EntityItem::requestEdgeUpdates(const QString& skippedEdgeId)
{
    if (EdgeItem::updatesSuspended())
        return;
    // A deferred update may run an edge's route at once; iterate over a copy.
    const QList<EdgeItem*> edges = m_edges;
    for (EdgeItem* edge : edges) {
        if (edge && (skippedEdgeId.isEmpty() || edge->id() != skippedEdgeId))
            EdgeItem::requestDeferredUpdate(edge);
    }
}

void EntityItem::deleteEdgesById(const QString& edgeId)
{
    if (edgeId.isEmpty())
        return;
    QList<EdgeItem*> doomed;
    for (EdgeItem* edge : std::as_const(m_edges)) {
        // Only edges that end at this entity qualify. The duplicate check keeps an edge that is
        // attached twice from being deleted twice.
        if (edge && edge->id() == edgeId && edge->toEntity() == this && !doomed.contains(edge))
            doomed.append(edge);
    }
    for (EdgeItem* edge : std::as_const(doomed))
        delete edge;
}

// Compares the row with the primary keys of each incoming edge's source entity; name and type must
// both match. Deleting starts after the scan, so the list is not walked while edges are being
// destroyed.
void EntityItem::deleteEdgesMatchingRow(const QString& name, const QString& type)
{
    QList<EdgeItem*> doomed;
    for (EdgeItem* edge : std::as_const(m_edges)) {
        if (!edge || edge->toEntity() != this || doomed.contains(edge) || !edge->fromEntity())
            continue;
        const auto keys = edge->fromEntity()->primaryKeyAttributes();
        for (const auto& key : keys) {
            if (key.first == name && key.second == type) {
                doomed.append(edge);
                break;
            }
        }
    }
    for (EdgeItem* edge : std::as_const(doomed))
        delete edge;
}
