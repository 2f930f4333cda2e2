#pragma once

#include <QHash>
#include <QList>
#include <QString>

class ColumnItem;

// The columns of one table by name without regard to letter case, as QString::compare with
// Qt::CaseInsensitive matches them; of columns whose names match, the first in the table's order wins.
// The table reports each change of its list or of a column's name: an append, a rename and a removal
// keep the index as it is in the common case, anything else (a reorder, a new list, a duplicate name
// gained or lost ahead of others) only marks it stale, and the next lookup rebuilds it from the list.
class ColumnNameIndex {
public:
    // The first column of `columns` (the table's list) named `name`; null when none is.
    ColumnItem* find(const QList<ColumnItem*>& columns, const QString& name);

    // `column` was appended to the list.
    void appended(ColumnItem* column);
    // `column`, in the list or not, may have a new name.
    void renamed(ColumnItem* column);
    // `column` left the list.
    void removed(ColumnItem* column);
    void invalidate() { m_valid = false; }

private:
    struct Entry {
        ColumnItem* first = nullptr;
        int count = 0;
    };

    void rebuild(const QList<ColumnItem*>& columns);
    // Takes `column` out of the entry of `key`; false when the index must be rebuilt.
    bool release(const QString& key, const ColumnItem* column);

    QHash<QString, Entry> m_byKey;
    // The key under which each column of the list is counted.
    QHash<const ColumnItem*, QString> m_keyOf;
    bool m_valid = false;
};
