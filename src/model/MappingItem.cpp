/*
 * Gives a mapping its starting id and its JSON form. Both directions run through one table that
 * pairs each key with a member, so toJson and fromJson cannot drift apart in the keys they use.
 * The constructor's id stands until a read supplies another.
 */
#include "model/MappingItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

MappingItem::MappingItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

const JsonFields<MappingItem>& MappingItem::jsonFields()
{
    // Built once on first use and shared by every mapping; a new stored field needs its entry
    // here.
    static const JsonFields<MappingItem> fields(&MappingItem::id_,
                                                {{"name", &MappingItem::name_},
                                                 {"sourceModelId", &MappingItem::sourceModelId_},
                                                 {"sourceTableId", &MappingItem::sourceTableId_},
                                                 {"sourceColumnId", &MappingItem::sourceColumnId_},
                                                 {"targetModelId", &MappingItem::targetModelId_},
                                                 {"targetTableId", &MappingItem::targetTableId_},
                                                 {"targetColumnId", &MappingItem::targetColumnId_},
                                                 {"description", &MappingItem::description_}});
    return fields;
}

QJsonObject MappingItem::toJson() const
{
    return jsonFields().write(*this);
}

void MappingItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);
}
