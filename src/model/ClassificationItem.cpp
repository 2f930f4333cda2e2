/*
 * Models a classification as a QObject with an id and three texts, converted to and from JSON.
 * Both directions go through the one field table in jsonFields, so a key added there is handled by
 * toJson and fromJson alike.
 */
#include "model/ClassificationItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

ClassificationItem::ClassificationItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

const JsonFields<ClassificationItem>& ClassificationItem::jsonFields()
{
    // Built once, on the first call, and shared by all items; it holds member pointers, not
    // values, so the item is passed with each read or write.
    static const JsonFields<ClassificationItem> fields(&ClassificationItem::id_,
                                                       {{"name", &ClassificationItem::name_},
                                                        {"regulation", &ClassificationItem::regulation_},
                                                        {"description", &ClassificationItem::description_}});
    return fields;
}

QJsonObject ClassificationItem::toJson() const
{
    return jsonFields().write(*this);
}

void ClassificationItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);
}
