#pragma once

#include "exchange/DrawioCell.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// The children of every cell of one list, built once per conversion so that no test scans the whole
// list for each cell: for a parent id, the positions of the cells that name it as parent and are not
// edges, in list order and in drawing order (y, then x, stable). Cells that share an id are told apart
// by their place in the list: a child belongs to the last of them before it (to the first when none
// comes before), as a file lists a row and then its cells. Plain texts are computed once, on first
// use. The list must outlive the index and stay unchanged; one index serves one thread.
class DrawioChildIndex {
public:
    explicit DrawioChildIndex(const QList<DrawioCell>& cells);

    const QList<DrawioCell>& cells() const { return m_cells; }

    // Empty for an id that no cell names as parent.
    QList<qsizetype> children(const QString& parentId) const;
    bool hasChildren(const QString& parentId) const { return m_slotByParent.contains(parentId); }

    // The children of the cell at `position` (those naming its id as parent that belong to it by
    // place), in drawing order.
    const QList<qsizetype>& childrenInDrawingOrder(qsizetype position) const;
    // Every cell naming `parentId` as parent, in drawing order.
    const QList<qsizetype>& childrenInDrawingOrder(const QString& parentId) const;

    // The position of a cell of the list (given by reference into it); of a copy, the position of the
    // first cell with its id; -1 when no cell has its id.
    qsizetype positionOf(const DrawioCell& cell) const;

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
    std::vector<QList<qsizetype>> m_ownChildren; // by position, in drawing order
    QHash<QString, qsizetype> m_firstById;
    mutable std::vector<QString> m_plainTexts;
    mutable std::vector<bool> m_plainTextDone;
};
