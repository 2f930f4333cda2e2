/*
 * Manages a table's columns, constraints and indexes as ordered lists of child objects, along with
 * its free-form properties and JSON form. Additions create a child owned by the table and append
 * it; removals take it off its list at once but delete it later. Removing a column also strips its
 * id from the table's own constraints and indexes. Name lookups go through columnNames_, which
 * must hear of every change to columns_: an append, a removal, a reorder or a read.
 */
#include "model/TableItem.h"

#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/IndexItem.h"
#include "model/JsonFields.h"
#include "model/ModelJson.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Searches in list order, so of items sharing an id the first wins; entries must not be null.
template <typename T> T* firstWithId(const QList<T*>& list, const QString& id)
{
    for (T* item : list) {
        if (item->id() == id)
            return item;
    }
    return nullptr;
}

template <typename T> void takeAndDeleteLater(QList<T*>& list, const QString& id)
{
    // An id read from JSON can be empty, so an empty argument could otherwise remove an item.
    if (id.isEmpty())
        return;
    if (T* item = firstWithId(list, id)) {
        list.removeOne(item);
        // Deferred to the event loop, so pointers still in use by the current caller do not dangle
        // at once.
        item->deleteLater();
    }
}

template <typename T> T* appendNew(QList<T*>& list, QObject* owner)
{
    T* item = new T(owner);
    list.append(item);
    return item;
}

} // namespace

TableItem::TableItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QString TableItem::property(const QString& key) const
{
    return properties_.value(key).toString();
}

void TableItem::setProperty(const QString& key, const QString& value)
{
    if (key.isEmpty())
        return;
    properties_.insert(key, value);
}

ColumnItem* TableItem::columnByName(const QString& name) const
{
    return columnNames_.find(columns_, name);
}

ColumnItem* TableItem::columnById(const QString& id) const
{
    return firstWithId(columns_, id);
}

ConstraintItem* TableItem::constraintById(const QString& id) const
{
    return firstWithId(constraints_, id);
}

IndexItem* TableItem::indexById(const QString& id) const
{
    return firstWithId(indexes_, id);
}

ConstraintItem* TableItem::constraintByType(int type) const
{
    // With several of one type, such as foreign keys, only the first in list order is returned.
    for (ConstraintItem* constraint : constraints_) {
        if (constraint->type() == type)
            return constraint;
    }
    return nullptr;
}

ColumnItem* TableItem::addColumn()
{
    ColumnItem* column = appendNew(columns_, this);
    columnNames_.appended(column);
    return column;
}

ConstraintItem* TableItem::addConstraint()
{
    return appendNew(constraints_, this);
}

IndexItem* TableItem::addIndex()
{
    return appendNew(indexes_, this);
}

void TableItem::reorderColumns(const QStringList& ids)
{
    // By hash and set: a wide table reordered by a list of all its ids would otherwise search both lists
    // once per id.
    QHash<QString, ColumnItem*> byId;
    byId.reserve(columns_.size());
    // Backwards, so that of columns sharing an id the first wins, as columnById finds it.
    for (auto it = columns_.crbegin(); it != columns_.crend(); ++it)
        byId.insert((*it)->id(), *it);
    QList<ColumnItem*> ordered;
    ordered.reserve(columns_.size());
    QSet<const ColumnItem*> placed;
    // Unknown and repeated ids are skipped. With columns a, b, c, d and ids c, x, a, c this places
    // c, a and the loop below adds b, d.
    for (const QString& id : ids) {
        ColumnItem* column = byId.value(id);
        if (column && !placed.contains(column)) {
            placed.insert(column);
            ordered.append(column);
        }
    }
    // Columns not named keep their relative order at the end, so a partial list loses none; a
    // second column sharing an id also lands here.
    for (ColumnItem* column : std::as_const(columns_)) {
        if (!placed.contains(column))
            ordered.append(column);
    }
    columns_ = ordered;
    // Of two columns with the same name, another may now come first.
    columnNames_.invalidate();
}

void TableItem::removeColumn(const QString& id)
{
    if (id.isEmpty())
        return;
    ColumnItem* column = columnById(id);
    if (!column)
        return;
    columns_.removeOne(column);
    columnNames_.removed(column);

    for (ConstraintItem* constraint : std::as_const(constraints_)) {
        if (constraint->type() == ConstraintItem::ForeignKey) {
            // Own and referenced columns pair up by position, so both sides must go together:
            // dropping only a from a, b against x, y would leave b facing x.
            constraint->removeColumnPairs(id);
            continue;
        }
        QStringList columns = constraint->columns();
        QStringList referenced = constraint->referencedColumns();
        // Written back only when something was removed; a constraint left without columns stays in
        // the list.
        if (columns.removeAll(id) > 0)
            constraint->setColumns(columns);
        if (referenced.removeAll(id) > 0)
            constraint->setReferencedColumns(referenced);
    }
    for (IndexItem* index : std::as_const(indexes_)) {
        QStringList columns = index->columns();
        if (columns.removeAll(id) > 0)
            index->setColumns(columns);
    }
    column->deleteLater();
}

void TableItem::removeConstraint(const QString& id)
{
    takeAndDeleteLater(constraints_, id);
}

void TableItem::removeIndex(const QString& id)
{
    takeAndDeleteLater(indexes_, id);
}

const JsonFields<TableItem>& TableItem::jsonFields()
{
    static const JsonFields<TableItem> fields(&TableItem::id_, {{"name", &TableItem::name_},
                                                                {"schema", &TableItem::schema_},
                                                                {"comment", &TableItem::comment_},
                                                                {"properties", &TableItem::properties_},
                                                                {"columns", &TableItem::columns_},
                                                                {"constraints", &TableItem::constraints_},
                                                                {"indexes", &TableItem::indexes_}});
    return fields;
}

QJsonObject TableItem::toJson() const
{
    return jsonFields().write(*this);
}

void TableItem::fromJson(const QJsonObject& obj)
{
    // Before the read: the old columns go at once, and the new ones are named before they join the list.
    columnNames_.invalidate();
    jsonFields().read(*this, obj);
}
