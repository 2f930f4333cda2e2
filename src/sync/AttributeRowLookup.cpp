/*
 * Files each row's position under its column id and its case-folded name, in ascending order. A
 * search tries the id first, then the name, and discards taken positions only when it meets them.
 */
#include "sync/AttributeRowLookup.h"

AttributeRowLookup::AttributeRowLookup(const QList<AttributeSpec>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        m_byId[rows.at(i).columnId].append(i);
        // Simple case folding is the rule of a case-insensitive compare.
        m_byFoldedName[rows.at(i).name.toCaseFolded()].append(i);
    }
}

int AttributeRowLookup::find(const QString& columnId, const QString& name)
{
    if (!columnId.isEmpty()) {
        const int byId = firstFree(m_byId, columnId);
        if (byId >= 0)
            return byId;
    }
    return name.isEmpty() ? -1 : firstFree(m_byFoldedName, name.toCaseFolded());
}

int AttributeRowLookup::firstFree(QHash<QString, QList<int>>& positions, const QString& key)
{
    const auto it = positions.find(key);
    if (it == positions.end())
        return -1;
    // With positions 2 and 5 under a key and 2 taken, 2 is dropped and 5 returned.
    while (!it->isEmpty() && m_taken.contains(it->first()))
        it->removeFirst();
    return it->isEmpty() ? -1 : it->first();
}
