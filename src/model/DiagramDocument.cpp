#include "model/DiagramDocument.h"

#include <QString>

QJsonObject diagramDocument(const QJsonArray& entities, const QJsonArray& edges)
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("type"), QStringLiteral("er-diagram")},
                       {QStringLiteral("entities"), entities},
                       {QStringLiteral("edges"), edges}};
}
