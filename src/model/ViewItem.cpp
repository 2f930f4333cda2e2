#include "model/ViewItem.h"

#include "model/ModelJson.h"

ViewItem::ViewItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QJsonObject ViewItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("schema"), schema_);
    obj.insert(QStringLiteral("definition"), definition_);
    obj.insert(QStringLiteral("comment"), comment_);
    return obj;
}

void ViewItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    schema_ = jsonString(obj, QStringLiteral("schema"));
    definition_ = jsonString(obj, QStringLiteral("definition"));
    comment_ = jsonString(obj, QStringLiteral("comment"));
}
