#include "model/IndexItem.h"

#include "model/ModelJson.h"

IndexItem::IndexItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QJsonObject IndexItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("unique"), unique_);
    obj.insert(QStringLiteral("columns"), idListToJsonArray(columns_));
    obj.insert(QStringLiteral("description"), description_);
    return obj;
}

void IndexItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    unique_ = jsonBool(obj, QStringLiteral("unique"), false);
    columns_ = jsonIdList(obj, QStringLiteral("columns"));
    description_ = jsonString(obj, QStringLiteral("description"));
}
