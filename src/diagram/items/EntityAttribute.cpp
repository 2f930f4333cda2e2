/*
 * Builds the JSON object of one entity row from five values; fkEdgeId, inherited and columnId are
 * not written here, so a caller that stores them has to add them.
 */
#include "diagram/items/EntityAttribute.h"

#include <QJsonObject>

QJsonObject attributeRowJson(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                             bool foreignKey)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("isPrimaryKey"), primaryKey},
                       {QStringLiteral("isUniqueKey"), uniqueKey},
                       {QStringLiteral("isForeignKey"), foreignKey}};
}
