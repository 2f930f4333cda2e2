/*
 * Makes object ids and reads single JSON values leniently: a missing key or wrong type gives a
 * default instead of an error.
 */
#include "model/ModelJson.h"

#include <QUuid>

QString newObjectId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString jsonString(const QJsonObject& obj, const QString& key)
{
    return obj.value(key).toString();
}

void readJsonId(const QJsonObject& obj, QString& id)
{
    const QJsonValue value = obj.value(QStringLiteral("id"));
    // Without a string the caller's id stays, so an object keeps the one its constructor made.
    if (value.isString())
        id = value.toString();
}

bool jsonBool(const QJsonObject& obj, const QString& key, bool fallback)
{
    return obj.value(key).toBool(fallback);
}

int jsonInt(const QJsonObject& obj, const QString& key, int fallback)
{
    // toInt takes only whole numbers within int range, whether stored as integer or double.
    return obj.value(key).toInt(fallback);
}

qint64 jsonInt64(const QJsonObject& obj, const QString& key, qint64 fallback)
{
    // 9007199254740993 stored as an integer comes back exactly, where a double would round it to
    // 9007199254740992.
    return obj.value(key).toInteger(fallback);
}

QStringList jsonIdList(const QJsonObject& obj, const QString& key)
{
    QStringList ids;
    const QJsonArray array = obj.value(key).toArray();
    ids.reserve(array.size());
    for (const QJsonValue& element : array)
        ids.append(element.toString());
    return ids;
}

QJsonArray idListToJsonArray(const QStringList& ids)
{
    return QJsonArray::fromStringList(ids);
}
