#include "model/MappingItem.h"

#include "model/ModelJson.h"

MappingItem::MappingItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QJsonObject MappingItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("sourceModelId"), sourceModelId_);
    obj.insert(QStringLiteral("sourceTableId"), sourceTableId_);
    obj.insert(QStringLiteral("sourceColumnId"), sourceColumnId_);
    obj.insert(QStringLiteral("targetModelId"), targetModelId_);
    obj.insert(QStringLiteral("targetTableId"), targetTableId_);
    obj.insert(QStringLiteral("targetColumnId"), targetColumnId_);
    obj.insert(QStringLiteral("description"), description_);
    return obj;
}

void MappingItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    sourceModelId_ = jsonString(obj, QStringLiteral("sourceModelId"));
    sourceTableId_ = jsonString(obj, QStringLiteral("sourceTableId"));
    sourceColumnId_ = jsonString(obj, QStringLiteral("sourceColumnId"));
    targetModelId_ = jsonString(obj, QStringLiteral("targetModelId"));
    targetTableId_ = jsonString(obj, QStringLiteral("targetTableId"));
    targetColumnId_ = jsonString(obj, QStringLiteral("targetColumnId"));
    description_ = jsonString(obj, QStringLiteral("description"));
}
