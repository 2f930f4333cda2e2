/*
 * Gives each new view a fresh id and moves its fields to and from JSON. Both directions go through
 * one shared field table, so a view is saved and loaded under the same keys.
 */
#include "model/ViewItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

ViewItem::ViewItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

const JsonFields<ViewItem>& ViewItem::jsonFields()
{
    // A function-local static: built on the first call, then shared by all views.
    static const JsonFields<ViewItem> fields(&ViewItem::id_, {{"name", &ViewItem::name_},
                                                              {"schema", &ViewItem::schema_},
                                                              {"definition", &ViewItem::definition_},
                                                              {"comment", &ViewItem::comment_}});
    return fields;
}

QJsonObject ViewItem::toJson() const
{
    return jsonFields().write(*this);
}

void ViewItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);
}
