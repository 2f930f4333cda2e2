#include "model/DocumentItem.h"

#include "model/ModelJson.h"

DocumentItem::DocumentItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QJsonObject DocumentItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("fileName"), fileName_);
    obj.insert(QStringLiteral("fileType"), fileType_);
    obj.insert(QStringLiteral("description"), description_);
    return obj;
}

void DocumentItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    fileName_ = jsonString(obj, QStringLiteral("fileName"));
    fileType_ = jsonString(obj, QStringLiteral("fileType"));
    description_ = jsonString(obj, QStringLiteral("description"));
}
