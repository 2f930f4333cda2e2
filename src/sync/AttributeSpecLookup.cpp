/*
 * Maps column ids and case-folded names to ascending positions in the list. A search by id that
 * finds nothing free falls through to the name, and taking a position hides it from both.
 */
#include "sync/AttributeSpecLookup.h"

AttributeSpecLookup::AttributeSpecLookup(const QList<AttributeSpec>& specs)
{
    for (int i = 0; i < specs.size(); ++i) {
        m_byId[specs.at(i).columnId].append(i);
        // Simple case folding is the rule of a case-insensitive compare.
        m_byFoldedName[specs.at(i).name.toCaseFolded()].append(i);
    }
}

int AttributeSpecLookup::find(const QString& columnId, const QString& name)
{
    if (!columnId.isEmpty()) {
        const int byId = firstFree(m_byId, columnId);
        if (byId >= 0)
            return byId;
    }
    return name.isEmpty() ? -1 : firstFree(m_byFoldedName, name.toCaseFolded());
}

int AttributeSpecLookup::firstFree(QHash<QString, QList<int>>& positions, const QString& key)
{
    const auto it = positions.find(key);
    if (it == positions.end())
        return -1;
    // A taken position behind a free one stays listed until it reaches the front.
    while (!it->isEmpty() && m_taken.contains(it->first()))
        it->removeFirst();
    return it->isEmpty() ? -1 : it->first();
}
