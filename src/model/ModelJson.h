#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>

// JSON conventions shared by every model object: lenient readers that never fail
// and writers whose output depends only on the content, never on hash order.

// A fresh object id: a random UUID in its 36-character form without braces.
QString newObjectId();

// The value of `key` when it is a string, else the empty string.
QString jsonString(const QJsonObject& obj, const QString& key);

// Replaces `id` with the value of "id" only when that is a string (an empty one included).
void readJsonId(const QJsonObject& obj, QString& id);

// The value of `key` when it is a boolean, else `fallback`.
bool jsonBool(const QJsonObject& obj, const QString& key, bool fallback);

// The value of `key` when it is a whole number that fits an int, else `fallback`.
int jsonInt(const QJsonObject& obj, const QString& key, int fallback);

// The value of `key` when it is a whole number that fits a 64-bit integer, else `fallback`;
// integers are taken exactly, without a detour through double.
qint64 jsonInt64(const QJsonObject& obj, const QString& key, qint64 fallback);

// An id list: one entry per array element, non-strings as empty ids; absent or non-array: empty.
QStringList jsonIdList(const QJsonObject& obj, const QString& key);

QJsonArray idListToJsonArray(const QStringList& ids);

// Ordered child list as a JSON array, in list order; null entries are skipped.
template <typename T> QJsonArray listToJsonArray(const QList<T*>& items)
{
    QJsonArray out;
    for (const T* item : items) {
        if (item)
            out.append(item->toJson());
    }
    return out;
}

// Replaces an ordered child list by the children read from the array under `key`.
// The old children are deleted at once; a non-object element reads as an empty object.
template <typename T>
void readChildList(QList<T*>& list, QObject* parent, const QJsonObject& obj, const QString& key)
{
    qDeleteAll(list);
    list.clear();
    const QJsonArray array = obj.value(key).toArray();
    for (const QJsonValue& element : array) {
        T* child = new T(parent);
        child->fromJson(element.toObject());
        list.append(child);
    }
}

// Id-keyed children as a JSON array ordered by id without regard to letter case; ids that
// differ only in case fall back to an exact comparison so that the output is always the same.
template <typename T> QJsonArray sortedItemsToJsonArray(const QHash<QString, T*>& items)
{
    QStringList ids = items.keys();
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QJsonArray out;
    for (const QString& id : ids) {
        if (const T* item = items.value(id))
            out.append(item->toJson());
    }
    return out;
}
