#include "model/SequenceItem.h"

#include "model/ModelJson.h"

SequenceItem::SequenceItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QJsonObject SequenceItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("tableId"), tableId_);
    obj.insert(QStringLiteral("columnId"), columnId_);
    obj.insert(QStringLiteral("startValue"), startValue_);
    obj.insert(QStringLiteral("increment"), increment_);
    obj.insert(QStringLiteral("minValue"), minValue_);
    obj.insert(QStringLiteral("maxValue"), maxValue_);
    obj.insert(QStringLiteral("cycle"), cycle_);
    obj.insert(QStringLiteral("comment"), comment_);
    return obj;
}

void SequenceItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    tableId_ = jsonString(obj, QStringLiteral("tableId"));
    columnId_ = jsonString(obj, QStringLiteral("columnId"));
    // Read exactly: a detour through double would change values beyond 2^53, and converting an
    // out-of-range double is undefined. Anything but a whole number in range gives the default.
    startValue_ = jsonInt64(obj, QStringLiteral("startValue"), 1);
    increment_ = jsonInt64(obj, QStringLiteral("increment"), 1);
    minValue_ = jsonString(obj, QStringLiteral("minValue"));
    maxValue_ = jsonString(obj, QStringLiteral("maxValue"));
    cycle_ = jsonBool(obj, QStringLiteral("cycle"), false);
    comment_ = jsonString(obj, QStringLiteral("comment"));
}
