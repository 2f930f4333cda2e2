#include "exchange/DrawioChildIndex.h"

#include "exchange/DrawioLabels.h"

#include <algorithm>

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
    m_idNumbers.reserve(count);
    for (const DrawioCell& cell : cells) {
        const auto found = m_numberById.constFind(cell.id);
        if (found != m_numberById.constEnd()) {
            m_idNumbers.push_back(*found);
        } else {
            const int number = int(m_numberById.size());
            m_numberById.insert(cell.id, number);
            m_idNumbers.push_back(number);
        }
    }
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const DrawioCell& cell = cells.at(i);
        if (cell.edge)
            continue;
        auto slot = m_slotByParent.constFind(cell.parent);
        if (slot == m_slotByParent.constEnd()) {
            slot = m_slotByParent.insert(cell.parent, int(m_slots.size()));
            m_slots.emplace_back();
        }
        m_slots[size_t(*slot)].listOrder.append(i);
    }
    for (Slot& slot : m_slots) {
        slot.drawingOrder = slot.listOrder;
        std::stable_sort(slot.drawingOrder.begin(), slot.drawingOrder.end(), [&cells](qsizetype a, qsizetype b) {
            const QRectF& ga = cells.at(a).geometry;
            const QRectF& gb = cells.at(b).geometry;
            if (ga.y() != gb.y())
                return ga.y() < gb.y();
            return ga.x() < gb.x();
        });
    }
    m_slotOfCell.reserve(count);
    for (const DrawioCell& cell : cells)
        m_slotOfCell.push_back(m_slotByParent.value(cell.id, -1));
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
    const int slot = m_slotOfCell.at(size_t(position));
    return slot < 0 ? emptyPositions() : m_slots.at(size_t(slot)).drawingOrder;
}

const QList<qsizetype>& DrawioChildIndex::childrenInDrawingOrder(const QString& parentId) const
{
    const int slot = m_slotByParent.value(parentId, -1);
    return slot < 0 ? emptyPositions() : m_slots.at(size_t(slot)).drawingOrder;
}

const QString& DrawioChildIndex::plainText(qsizetype position) const
{
    const size_t at = size_t(position);
    if (!m_plainTextDone[at]) {
        m_plainTexts[at] = cellPlainText(m_cells.at(position));
        m_plainTextDone[at] = true;
    }
    return m_plainTexts[at];
}
