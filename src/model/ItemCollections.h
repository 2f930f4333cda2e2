#pragma once

#include "model/ModelJson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <algorithm>

// Operations on the id-keyed child collections of a model or a project. The hash holds
// non-owning pointers; the owner's QObject parentage owns the children.

// The child under `id`, or a new one created with `owner` as parent and given that id.
template <typename T> T* ensureItemIn(QHash<QString, T*>& items, QObject* owner, const QString& id)
{
    if (T* existing = items.value(id))
        return existing;
    T* item = new T(owner);
    item->setId(id);
    items.insert(id, item);
    return item;
}

// Takes the child out of the collection and deletes it on return to the event loop.
template <typename T> void removeItemFrom(QHash<QString, T*>& items, const QString& id)
{
    if (T* item = items.take(id))
        item->deleteLater();
}

// Every child ordered by name (locale-aware); equal names are ordered by id so that
// "the first" of a list never depends on hash order.
template <typename T> QList<T*> sortedByName(const QHash<QString, T*>& items)
{
    QList<T*> list = items.values();
    std::sort(list.begin(), list.end(), [](const T* a, const T* b) {
        const int c = a->name().localeAwareCompare(b->name());
        return c != 0 ? c < 0 : a->id() < b->id();
    });
    return list;
}

// Inserts `item` under its current id. A child already stored under that id is unreachable
// from then on, so it is deleted at once rather than left to the owner's destruction.
template <typename T> void insertReplacing(QHash<QString, T*>& items, T* item)
{
    T* previous = items.value(item->id());
    items.insert(item->id(), item);
    if (previous && previous != item)
        delete previous;
}

// A new child with the fresh id it is born with, created with `owner` as parent.
template <typename T> T* addNewItemTo(QHash<QString, T*>& items, QObject* owner)
{
    T* item = new T(owner);
    insertReplacing(items, item);
    return item;
}

// Deletes every child at once and empties the collection.
template <typename T> void deleteAllIn(QHash<QString, T*>& items)
{
    const QList<T*> old = items.values();
    items.clear();
    qDeleteAll(old);
}

// Replaces the collection by the children read from the array under `key`; each child is
// stored under the id it has after reading, a later duplicate replacing the earlier one.
template <typename T>
void readItemsInto(QHash<QString, T*>& items, QObject* owner, const QJsonObject& obj, const QString& key)
{
    const QJsonArray array = obj.value(key).toArray();
    deleteAllIn(items);
    for (const QJsonValue& element : array) {
        T* item = new T(owner);
        item->fromJson(element.toObject());
        insertReplacing(items, item);
    }
}
