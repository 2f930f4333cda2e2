/*
 * Builds diagram JSON for tests, with predictable ids, titles and positions: a count of 3 and a
 * spacing of 200 give e0, e1 and e2 at x 0, 200 and 400, each with one primary key row.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// A bare diagram document with `count` entity boxes spread `spacing` apart on a row.
inline QJsonObject diagramWithEntities(int count, double spacing, const QString& dialect = QString())
{
    QJsonArray entities;
    for (int i = 0; i < count; ++i) {
        QJsonObject attribute{{"name", "id"}, {"type", "INTEGER"}, {"isPrimaryKey", true}};
        entities.append(QJsonObject{{"id", QStringLiteral("e%1").arg(i)},
                                    {"x", i * spacing},
                                    {"y", 0.0},
                                    {"title", QStringLiteral("T%1").arg(i)},
                                    {"attributes", QJsonArray{attribute}}});
    }
    QJsonObject diagram{{"version", "1.0"}, {"type", "er-diagram"}, {"entities", entities},
                        {"edges", QJsonArray{}}, {"annotations", QJsonArray{}}};
    // Without a dialect the key is left out altogether, not stored as empty text.
    if (!dialect.isEmpty())
        diagram.insert("dialect", dialect);
    return diagram;
}
