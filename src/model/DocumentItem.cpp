/*
 * Saves and loads a document's record through one key table, so that writing and reading cover the
 * same keys.
 */
#include "model/DocumentItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

DocumentItem::DocumentItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

const JsonFields<DocumentItem>& DocumentItem::jsonFields()
{
    static const JsonFields<DocumentItem> fields(&DocumentItem::id_,
                                                 {{"fileName", &DocumentItem::fileName_},
                                                  {"fileType", &DocumentItem::fileType_},
                                                  {"description", &DocumentItem::description_}});
    return fields;
}

QJsonObject DocumentItem::toJson() const
{
    return jsonFields().write(*this);
}

void DocumentItem::fromJson(const QJsonObject& obj)
{
    // A missing or non-string id keeps the one from the constructor, while the other fields become
    // empty.
    jsonFields().read(*this, obj);
}
