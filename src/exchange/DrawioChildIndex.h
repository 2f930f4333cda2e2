#pragma once

#include "exchange/DrawioCell.h"

#include <QHash>
#include <QList>
#include <QString>

// Children of every cell of one list, built once: for a parent id, the positions in the list of the
// cells that name it as parent and are not edges, in list order. The list must outlive the index and
// stay unchanged.
class DrawioChildIndex {
public:
    explicit DrawioChildIndex(const QList<DrawioCell>& cells);

    const QList<DrawioCell>& cells() const { return m_cells; }
    // Empty for an id that no cell names as parent.
    QList<qsizetype> children(const QString& parentId) const { return m_children.value(parentId); }
    bool hasChildren(const QString& parentId) const { return m_children.contains(parentId); }

private:
    const QList<DrawioCell>& m_cells;
    QHash<QString, QList<qsizetype>> m_children;
};
