#pragma once

#include <QJsonArray>
#include <QJsonObject>

// A diagram document as the scene reads it and the importers write it: the format's version and type with
// the entities and edges given. Callers add what else they carry (dialect, annotations).
QJsonObject diagramDocument(const QJsonArray& entities, const QJsonArray& edges);
