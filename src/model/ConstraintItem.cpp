#include "model/ConstraintItem.h"

#include "model/ModelJson.h"

#include <algorithm>

ConstraintItem::ConstraintItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QString ConstraintItem::typeToString(int type)
{
    switch (type) {
    case PrimaryKey:
        return QStringLiteral("primaryKey");
    case ForeignKey:
        return QStringLiteral("foreignKey");
    case Check:
        return QStringLiteral("check");
    default:
        return QStringLiteral("unique");
    }
}

int ConstraintItem::typeFromString(const QString& text)
{
    if (text == QLatin1String("primaryKey"))
        return PrimaryKey;
    if (text == QLatin1String("foreignKey"))
        return ForeignKey;
    if (text == QLatin1String("check"))
        return Check;
    return Unique;
}

QJsonObject ConstraintItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("type"), typeToString(type_));
    obj.insert(QStringLiteral("columns"), idListToJsonArray(columns_));
    obj.insert(QStringLiteral("referencedTableId"), referencedTableId_);
    obj.insert(QStringLiteral("referencedColumns"), idListToJsonArray(referencedColumns_));
    obj.insert(QStringLiteral("expression"), expression_);
    obj.insert(QStringLiteral("description"), description_);
    return obj;
}

void ConstraintItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    type_ = typeFromString(jsonString(obj, QStringLiteral("type")));
    columns_ = jsonIdList(obj, QStringLiteral("columns"));
    referencedTableId_ = jsonString(obj, QStringLiteral("referencedTableId"));
    referencedColumns_ = jsonIdList(obj, QStringLiteral("referencedColumns"));
    expression_ = jsonString(obj, QStringLiteral("expression"));
    description_ = jsonString(obj, QStringLiteral("description"));
}

void ConstraintItem::removeColumnPairs(const QString& id)
{
    for (qsizetype i = std::max(columns_.size(), referencedColumns_.size()) - 1; i >= 0; --i) {
        const bool hit = (i < columns_.size() && columns_.at(i) == id) ||
                         (i < referencedColumns_.size() && referencedColumns_.at(i) == id);
        if (!hit)
            continue;
        if (i < columns_.size())
            columns_.removeAt(i);
        if (i < referencedColumns_.size())
            referencedColumns_.removeAt(i);
    }
}
