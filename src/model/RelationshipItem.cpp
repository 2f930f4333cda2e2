#include "model/RelationshipItem.h"

#include "model/ModelJson.h"

RelationshipItem::RelationshipItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QString RelationshipItem::displayName() const
{
    if (!name_.isEmpty())
        return name_;
    if (!fromTableId_.isEmpty() && !toTableId_.isEmpty())
        return fromTableId_.left(8) + QStringLiteral(" \u2192 ") + toTableId_.left(8);
    return QStringLiteral("Relationship");
}

QJsonObject RelationshipItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("description"), description_);
    obj.insert(QStringLiteral("constraintId"), constraintId_);
    obj.insert(QStringLiteral("fromTableId"), fromTableId_);
    obj.insert(QStringLiteral("toTableId"), toTableId_);
    return obj;
}

void RelationshipItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    description_ = jsonString(obj, QStringLiteral("description"));
    constraintId_ = jsonString(obj, QStringLiteral("constraintId"));
    fromTableId_ = jsonString(obj, QStringLiteral("fromTableId"));
    toTableId_ = jsonString(obj, QStringLiteral("toTableId"));
}
