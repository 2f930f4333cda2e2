// Any bytes as the schema script's output: a JSON object becomes a diagram document of one entity per
// table name whose edges join its own entities.
#include "dbimport/SchemaToDiagramJson.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QJsonObject diagram = schemaToDiagramJson(document.object());
    QSet<QString> entityIds;
    QSet<QString> titles;
    const QJsonArray entities = diagram.value(QStringLiteral("entities")).toArray();
    for (const QJsonValue& value : entities) {
        const QJsonObject entity = value.toObject();
        const QString id = entity.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || entityIds.contains(id))
            std::abort();
        entityIds.insert(id);
        // One entity per distinct table name.
        const QString title = entity.value(QStringLiteral("title")).toString();
        if (titles.contains(title))
            std::abort();
        titles.insert(title);
    }
    for (const QJsonValue& value : diagram.value(QStringLiteral("edges")).toArray()) {
        const QJsonObject edge = value.toObject();
        if (!entityIds.contains(edge.value(QStringLiteral("from")).toString()) ||
            !entityIds.contains(edge.value(QStringLiteral("to")).toString()))
            std::abort();
    }
    return 0;
}
