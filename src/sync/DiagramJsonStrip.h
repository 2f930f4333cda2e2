#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

// Takes out of a stored diagram the entities named by `entityIds`, the edges named by `edgeIds` or
// touching a removed entity, and the foreign-key rows whose "fkEdgeId" is in `edgeIds`. Nothing changes
// for an empty diagram object or when both sets are empty.
void stripIdsFromDiagramJson(QJsonObject& diagram, const QSet<QString>& entityIds,
                             const QSet<QString>& edgeIds);
