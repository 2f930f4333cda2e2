#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// A diagram document as the scene reads it and the importers write it: the format's version and type with
// the entities and edges given. Callers add what else they carry (dialect, annotations).
QJsonObject diagramDocument(const QJsonArray& entities, const QJsonArray& edges);

// One row of an entity in that document with the keys every row has; a caller adds the row's foreign-key
// edge or column id where it has one.
QJsonObject diagramAttributeRow(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                                bool foreignKey);
