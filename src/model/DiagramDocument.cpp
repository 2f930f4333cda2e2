/*
 * Builds the JSON skeleton of an ER diagram document and of its attribute rows, so that the code
 * using them shares one spelling of the keys.
 */
#include "model/DiagramDocument.h"

QJsonObject diagramDocument(const QJsonArray& entities, const QJsonArray& edges)
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("type"), QStringLiteral("er-diagram")},
                       {QStringLiteral("entities"), entities},
                       {QStringLiteral("edges"), edges}};
}

QJsonObject diagramAttributeRow(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                                bool foreignKey)
{
    // All three key flags are written even when false, so a reader finds every one of them in each
    // row.
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("isPrimaryKey"), primaryKey},
                       {QStringLiteral("isUniqueKey"), uniqueKey},
                       {QStringLiteral("isForeignKey"), foreignKey}};
}
