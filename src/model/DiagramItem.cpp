#include "model/DiagramItem.h"

#include "model/ModelJson.h"

DiagramItem::DiagramItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QJsonObject DiagramItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("modelId"), modelId_);
    return obj;
}

void DiagramItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    modelId_ = jsonString(obj, QStringLiteral("modelId"));
}
