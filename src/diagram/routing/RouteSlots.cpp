/*
 * Keeps all slots in one list and, per box, a pool of indexes into it. Slots are never removed:
 * release() only clears the line and acquireAt() hands the slot out again, so an index stays
 * valid. Points are stored in box coordinates; anchor() adds the box's origin and toLocal() takes
 * it off.
 */
#include "diagram/routing/RouteSlots.h"

#include <QLineF>

#include <algorithm>

namespace {

// A slot nearer than this to where it would snap stays put, as a handle on the canvas does.
constexpr double kSnapTolerance = 0.01;

} // namespace

int RouteSlots::addBox(const Frame& frame)
{
    m_frames.append(frame);
    m_pools.append(QList<int>());
    return int(m_frames.size()) - 1;
}

int RouteSlots::addSlot(const Slot& slot)
{
    m_slots.append(slot);
    const int index = int(m_slots.size()) - 1;
    if (slot.box >= 0 && slot.box < m_pools.size())
        m_pools[slot.box].append(index);
    return index;
}

int RouteSlots::acquireAt(int box, SlotSide side, QPointF local, int line)
{
    int index = -1;
    for (int i : std::as_const(m_pools[box])) {
        if (m_slots[i].line < 0) {
            index = i;
            break;
        }
    }
    if (index < 0)
        index = addSlot({box, SlotSide::Right, QPointF(), -1});
    // Taken only now, since the append in addSlot() may reallocate the list and leave an earlier
    // reference dangling.
    Slot& s = m_slots[index];
    s.side = side;
    s.at = local;
    snap(s);
    s.line = line;
    return index;
}

void RouteSlots::release(int index)
{
    if (index >= 0 && index < m_slots.size())
        m_slots[index].line = -1;
}

void RouteSlots::moveTo(int index, QPointF local)
{
    Slot& s = m_slots[index];
    s.at = local;
    snap(s);
}

void RouteSlots::setSide(int index, SlotSide side)
{
    Slot& s = m_slots[index];
    s.side = side;
    snap(s);
}

QPointF RouteSlots::anchor(int index) const
{
    const Slot& s = m_slots[index];
    return m_frames[s.box].origin + s.at;
}

QPointF RouteSlots::toLocal(int box, QPointF scenePoint) const
{
    return scenePoint - m_frames[box].origin;
}

void RouteSlots::snap(Slot& s) const
{
    const QRectF& box = m_frames[s.box].rect;
    const QRectF r(0, 0, box.width(), box.height());
    // Null only when width and height are both zero: the slot then keeps its point.
    if (r.isNull())
        return;
    const QPointF current = s.at;
    const QPointF target = snappedToSide(current, r, s.side);
    // A point 0.005 from its target stays, one 0.02 away moves.
    if (QLineF(target, current).length() > kSnapTolerance)
        s.at = target;
}
