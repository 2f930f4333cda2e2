#pragma once

#include "sync/TableAttributeRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// findAttributeIndexForColumn over one list of descriptions for a caller that asks once per row: the
// positions are found by hash instead of a scan per row, and the positions passed to take() are
// skipped. The list must outlive the lookup unchanged.
class AttributeSpecLookup {
public:
    explicit AttributeSpecLookup(const QList<AttributeSpec>& specs);

    // As findAttributeIndexForColumn with the taken positions as `used`.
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
