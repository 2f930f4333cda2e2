#include "exchange/DrawioChildIndex.h"

DrawioChildIndex::DrawioChildIndex(const QList<DrawioCell>& cells)
    : m_cells(cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (!cells.at(i).edge)
            m_children[cells.at(i).parent].append(i);
    }
}
