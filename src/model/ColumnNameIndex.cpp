#include "model/ColumnNameIndex.h"

#include "model/ColumnItem.h"

namespace {

// Simple case folding, code point by code point: the very rule of a case-insensitive compare.
QString keyOf(const QString& name)
{
    return name.toCaseFolded();
}

} // namespace

ColumnItem* ColumnNameIndex::find(const QList<ColumnItem*>& columns, const QString& name)
{
    if (!m_valid)
        rebuild(columns);
    const auto it = m_byKey.constFind(keyOf(name));
    return it == m_byKey.constEnd() ? nullptr : it->first;
}

void ColumnNameIndex::appended(ColumnItem* column)
{
    if (!m_valid || !column)
        return;
    const QString key = keyOf(column->name());
    m_keyOf.insert(column, key);
    // Last in the list: it wins only where no other column has the name.
    Entry& entry = m_byKey[key];
    if (entry.count++ == 0)
        entry.first = column;
}

void ColumnNameIndex::renamed(ColumnItem* column)
{
    if (!m_valid)
        return;
    const auto it = m_keyOf.find(column);
    if (it == m_keyOf.end())
        return;
    const QString key = keyOf(column->name());
    if (key == *it)
        return;
    // A name that another column has too: which one comes first is known only from the list.
    if (!release(*it, column) || m_byKey.contains(key)) {
        m_valid = false;
        return;
    }
    *it = key;
    m_byKey.insert(key, {column, 1});
}

void ColumnNameIndex::removed(ColumnItem* column)
{
    if (!m_valid)
        return;
    const auto it = m_keyOf.constFind(column);
    if (it == m_keyOf.constEnd())
        return;
    if (!release(*it, column)) {
        m_valid = false;
        return;
    }
    m_keyOf.erase(it);
}

void ColumnNameIndex::rebuild(const QList<ColumnItem*>& columns)
{
    m_byKey.clear();
    m_keyOf.clear();
    m_byKey.reserve(columns.size());
    m_keyOf.reserve(columns.size());
    m_valid = true;
    for (ColumnItem* column : columns)
        appended(column);
}

bool ColumnNameIndex::release(const QString& key, const ColumnItem* column)
{
    const auto it = m_byKey.find(key);
    if (it == m_byKey.end())
        return false;
    if (--it->count == 0) {
        m_byKey.erase(it);
        return true;
    }
    // The next column of that name in the list is not known here.
    return it->first != column;
}
