#pragma once

#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// The slots of a diagram's boxes on plain geometry: each box's pool of slots, in the order the box took
// them, each slot on one side at a point in the box's own coordinates, held by a line or free. The passes
// that choose sides and spread slots work on it; the items take the slots back afterwards.
class RouteSlots {
public:
    // One box as its slots see it.
    struct Frame {
        QRectF rect;    // the box in its own coordinates, at (0, 0): slots snap to its sides
        QRectF bounds;  // its bounding rectangle in its own coordinates: placed slots aim from it
        QPointF origin; // where its coordinates' origin lies in the scene
    };

    struct Slot {
        int box = -1;
        SlotSide side = SlotSide::Right;
        QPointF at;    // in the box's coordinates
        int line = -1; // the line that holds it; -1: free
    };

    // Adds a box; gives its index, which must be the box's index in RouteBoxes.
    int addBox(const Frame& frame);
    // Adds a slot to the end of its box's pool, as it stands (no snapping); gives its index.
    int addSlot(const Slot& slot);

    int boxCount() const { return int(m_frames.size()); }
    const Frame& frame(int box) const { return m_frames[box]; }
    // The box's slots in pool order; empty for a box out of range.
    QList<int> pool(int box) const { return m_pools.value(box); }
    const Slot& slot(int index) const { return m_slots[index]; }
    int slotCount() const { return int(m_slots.size()); }

    // The first free slot of the box's pool, else a new one at its end, now on `side` at `local`, snapped
    // to that side and held by `line`.
    int acquireAt(int box, SlotSide side, QPointF local, int line);
    // The slot is free again; -1 is ignored.
    void release(int index);
    // Moves the slot to `local` and snaps it to its side.
    void moveTo(int index, QPointF local);
    // Sets the slot's side and snaps it there.
    void setSide(int index, SlotSide side);
    // The slot now held by `line` (-1: free), where it is.
    void setLine(int index, int line) { m_slots[index].line = line; }

    // The slot's point in the scene.
    QPointF anchor(int index) const;
    // A scene point in the box's coordinates.
    QPointF toLocal(int box, QPointF scenePoint) const;

private:
    void snap(Slot& slot) const;

    QList<Frame> m_frames;
    QList<QList<int>> m_pools;
    QList<Slot> m_slots;
};
