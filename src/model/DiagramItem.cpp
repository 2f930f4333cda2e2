/*
 * Keeps a diagram's identity, name and model id together with its canvas data, and converts it to
 * and from JSON.
 */
#include "model/DiagramItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

DiagramItem::DiagramItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

const JsonFields<DiagramItem>& DiagramItem::jsonFields()
{
    // sceneData_ has no entry, which keeps it out of this table's reach.
    static const JsonFields<DiagramItem> fields(
        &DiagramItem::id_, {{"name", &DiagramItem::name_}, {"modelId", &DiagramItem::modelId_}});
    return fields;
}

QJsonObject DiagramItem::toJson() const
{
    return jsonFields().write(*this);
}

void DiagramItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);
}
