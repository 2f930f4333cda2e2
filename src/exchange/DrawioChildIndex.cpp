/*
 * Answers which cells of a list have a given parent, from tables filled by the constructor. Looked
 * up by parent id, all cells naming that id come together; looked up by position, a child belongs
 * to one cell only, even when ids repeat. The tables hold positions in the caller's list, not
 * cells, so changing that list makes them wrong. Plain texts are the exception: they are filled in
 * later, inside a const call.
 */
#include "exchange/DrawioChildIndex.h"

#include "exchange/DrawioLabels.h"

#include <algorithm>
#include <functional>

namespace {

const QList<qsizetype>& emptyPositions()
{
    static const QList<qsizetype> empty;
    return empty;
}

} // namespace

DrawioChildIndex::DrawioChildIndex(const QList<DrawioCell>& cells)
    : m_cells(cells)
{
    const size_t count = size_t(cells.size());
    // Runs backwards because insert replaces: the first cell with an id is written last and stays.
    for (qsizetype i = cells.size() - 1; i >= 0; --i)
        m_firstById.insert(cells.at(i).id, i);
    m_ownChildren.resize(count);
    QHash<QString, qsizetype> lastBefore;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const DrawioCell& cell = cells.at(i);
        if (!cell.edge) {
            auto slot = m_slotByParent.constFind(cell.parent);
            if (slot == m_slotByParent.constEnd()) {
                slot = m_slotByParent.insert(cell.parent, int(m_slots.size()));
                m_slots.emplace_back();
            }
            m_slots[size_t(*slot)].listOrder.append(i);
            const auto before = lastBefore.constFind(cell.parent);
            // With id "a" at positions 0 and 2, a child of "a" at 1 goes to 0 and one at 3 goes to
            // 2.
            const qsizetype owner =
                before != lastBefore.constEnd() ? *before : m_firstById.value(cell.parent, -1);
            if (owner >= 0)
                m_ownChildren[size_t(owner)].append(i);
        }
        lastBefore.insert(cell.id, i);
    }
    const auto inDrawingOrder = [&cells](QList<qsizetype>& positions) {
        // The coordinates must be finite: a NaN would break the ordering that the sort relies on.
        std::stable_sort(positions.begin(), positions.end(), [&cells](qsizetype a, qsizetype b) {
            const QRectF& ga = cells.at(a).geometry;
            const QRectF& gb = cells.at(b).geometry;
            if (ga.y() != gb.y())
                return ga.y() < gb.y();
            return ga.x() < gb.x();
        });
    };
    for (Slot& slot : m_slots) {
        slot.drawingOrder = slot.listOrder;
        inDrawingOrder(slot.drawingOrder);
    }
    for (QList<qsizetype>& children : m_ownChildren)
        inDrawingOrder(children);
    m_plainTexts.resize(count);
    m_plainTextDone.resize(count, false);
}

QList<qsizetype> DrawioChildIndex::children(const QString& parentId) const
{
    const int slot = m_slotByParent.value(parentId, -1);
    return slot < 0 ? QList<qsizetype>() : m_slots.at(size_t(slot)).listOrder;
}

const QList<qsizetype>& DrawioChildIndex::childrenInDrawingOrder(qsizetype position) const
{
    return m_ownChildren.at(size_t(position));
}

const QList<qsizetype>& DrawioChildIndex::childrenInDrawingOrder(const QString& parentId) const
{
    const int slot = m_slotByParent.value(parentId, -1);
    return slot < 0 ? emptyPositions() : m_slots.at(size_t(slot)).drawingOrder;
}

qsizetype DrawioChildIndex::positionOf(const DrawioCell& cell) const
{
    const DrawioCell* first = m_cells.constData();
    const DrawioCell* end = first + m_cells.size();
    // The std comparisons order pointers even when `cell` is outside the list, where the plain
    // operators promise nothing.
    if (std::greater_equal<const DrawioCell*>()(&cell, first) && std::less<const DrawioCell*>()(&cell, end))
        return qsizetype(&cell - first);
    return m_firstById.value(cell.id, -1);
}

const QString& DrawioChildIndex::plainText(qsizetype position) const
{
    const size_t at = size_t(position);
    if (!m_plainTextDone[at]) {
        m_plainTexts[at] = cellPlainText(m_cells.at(position));
        m_plainTextDone[at] = true;
    }
    // The reference stays valid because the vector is not resized after construction.
    return m_plainTexts[at];
}
