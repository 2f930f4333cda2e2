#include "model/ClassificationItem.h"

#include "model/ModelJson.h"

ClassificationItem::ClassificationItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QJsonObject ClassificationItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("regulation"), regulation_);
    obj.insert(QStringLiteral("description"), description_);
    return obj;
}

void ClassificationItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    regulation_ = jsonString(obj, QStringLiteral("regulation"));
    description_ = jsonString(obj, QStringLiteral("description"));
}
