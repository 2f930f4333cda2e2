// Removal of entities, edges and foreign-key rows from a stored diagram.
#include "sync/DiagramJsonStrip.h"

#include <QJsonArray>

void stripIdsFromDiagramJson(QJsonObject& diagram, const QSet<QString>& entityIds,
                             const QSet<QString>& edgeIds)
{
    if (diagram.isEmpty() || (entityIds.isEmpty() && edgeIds.isEmpty()))
        return;
    const QString attributesKey = QStringLiteral("attributes");
    QJsonArray entities;
    const QJsonArray storedEntities = diagram.value(QStringLiteral("entities")).toArray();
    for (const QJsonValue& value : storedEntities) {
        QJsonObject entity = value.toObject();
        // The whole entity goes, its rows included, so this comes before the row filter.
        if (entityIds.contains(entity.value(QStringLiteral("id")).toString()))
            continue;
        // Without the key check, an entity stored without rows would gain an empty "attributes"
        // array.
        if (!edgeIds.isEmpty() && entity.contains(attributesKey)) {
            QJsonArray kept;
            const QJsonArray attributes = entity.value(attributesKey).toArray();
            for (const QJsonValue& attribute : attributes) {
                // Only `edgeIds` decides here. An edge dropped below because it touches a removed
                // entity does not take its rows along unless its own id is in that set too.
                if (!edgeIds.contains(attribute.toObject().value(QStringLiteral("fkEdgeId")).toString()))
                    kept.append(attribute);
            }
            entity.insert(attributesKey, kept);
        }
        entities.append(entity);
    }
    // The arrays read from the diagram are copies, so the filtered one has to be put back.
    diagram.insert(QStringLiteral("entities"), entities);

    QJsonArray edges;
    const QJsonArray storedEdges = diagram.value(QStringLiteral("edges")).toArray();
    for (const QJsonValue& value : storedEdges) {
        const QJsonObject edge = value.toObject();
        // Removing entity A also drops an edge from A to B, which would otherwise point at an
        // entity no longer stored.
        if (edgeIds.contains(edge.value(QStringLiteral("id")).toString()) ||
            entityIds.contains(edge.value(QStringLiteral("from")).toString()) ||
            entityIds.contains(edge.value(QStringLiteral("to")).toString()))
            continue;
        edges.append(value);
    }
    diagram.insert(QStringLiteral("edges"), edges);
}
