#pragma once

#include "exchange/DrawioCell.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// The children of every cell of one list, built once per conversion so that no test scans the whole
// list for each cell: for a parent id, the positions of the cells that name it as parent and are not
// edges, in list order and in drawing order (y, then x, stable). Plain texts are computed once, on
// first use. The list must outlive the index and stay unchanged; one index serves one thread.
class DrawioChildIndex {
public:
    explicit DrawioChildIndex(const QList<DrawioCell>& cells);

    const QList<DrawioCell>& cells() const { return m_cells; }

    // Empty for an id that no cell names as parent.
    QList<qsizetype> children(const QString& parentId) const;
    bool hasChildren(const QString& parentId) const { return m_slotByParent.contains(parentId); }

    // The children of the cell at `position` (those naming its id as parent), in drawing order.
    const QList<qsizetype>& childrenInDrawingOrder(qsizetype position) const;
    const QList<qsizetype>& childrenInDrawingOrder(const QString& parentId) const;

    // A number per distinct id: cells with equal ids share it; -1 for an id that no cell has.
    int idNumber(qsizetype position) const { return m_idNumbers.at(size_t(position)); }
    int idNumber(const QString& id) const { return m_numberById.value(id, -1); }

    // cellPlainText of the cell at `position`.
    const QString& plainText(qsizetype position) const;

private:
    struct Slot {
        QList<qsizetype> listOrder;
        QList<qsizetype> drawingOrder;
    };

    const QList<DrawioCell>& m_cells;
    std::vector<Slot> m_slots;
    QHash<QString, int> m_slotByParent;
    std::vector<int> m_slotOfCell; // slot of the children of each cell, -1 for none
    QHash<QString, int> m_numberById;
    std::vector<int> m_idNumbers;
    mutable std::vector<QString> m_plainTexts;
    mutable std::vector<bool> m_plainTextDone;
};
