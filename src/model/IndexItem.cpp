/*
 * Converts a table index to and from JSON by walking one shared key table in both directions.
 */
#include "model/IndexItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

IndexItem::IndexItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

const JsonFields<IndexItem>& IndexItem::jsonFields()
{
    // Built on first call and shared by all instances, since it holds member pointers and no
    // object.
    static const JsonFields<IndexItem> fields(&IndexItem::id_, {{"name", &IndexItem::name_},
                                                                {"unique", &IndexItem::unique_, false},
                                                                {"columns", &IndexItem::columns_},
                                                                {"description", &IndexItem::description_}});
    return fields;
}

QJsonObject IndexItem::toJson() const
{
    return jsonFields().write(*this);
}

void IndexItem::fromJson(const QJsonObject& obj)
{
    // A non-string name or description clears the old text; a non-string id changes nothing.
    jsonFields().read(*this, obj);
}
