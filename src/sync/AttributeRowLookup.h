#pragma once

#include "sync/TableAttributeRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The position of a column's row in one list of row descriptions, for a caller that asks once per row:
// found by hash instead of a scan per row, the column's id first, else its name ignoring case, skipping
// the positions passed to take(). The list must outlive the lookup unchanged.
class AttributeRowLookup {
public:
    explicit AttributeRowLookup(const QList<AttributeSpec>& rows);

    // The first free position of the column `columnId`, else of a row named `name`; -1 for none.
    int find(const QString& columnId, const QString& name);
    void take(int position) { m_taken.insert(position); }
    bool isTaken(int position) const { return m_taken.contains(position); }

private:
    // The first position under `key` not taken; those taken are dropped from the front for good.
    int firstFree(QHash<QString, QList<int>>& positions, const QString& key);

    QHash<QString, QList<int>> m_byId;
    QHash<QString, QList<int>> m_byFoldedName;
    QSet<int> m_taken;
};
