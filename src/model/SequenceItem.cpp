/*
 * Creates a sequence with a fresh id and moves its fields to and from JSON. toJson and fromJson
 * share one table of keys and members, so a field listed there is covered in both directions.
 */
#include "model/SequenceItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

SequenceItem::SequenceItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

const JsonFields<SequenceItem>& SequenceItem::jsonFields()
{
    // The values beside startValue, increment and cycle repeat the member initialisers in the
    // header, so change both together. The two bounds are strings and can be empty, so an absent
    // bound needs no reserved number.
    static const JsonFields<SequenceItem> fields(&SequenceItem::id_,
                                                 {{"name", &SequenceItem::name_},
                                                  {"tableId", &SequenceItem::tableId_},
                                                  {"columnId", &SequenceItem::columnId_},
                                                  {"startValue", &SequenceItem::startValue_, 1},
                                                  {"increment", &SequenceItem::increment_, 1},
                                                  {"minValue", &SequenceItem::minValue_},
                                                  {"maxValue", &SequenceItem::maxValue_},
                                                  {"cycle", &SequenceItem::cycle_, false},
                                                  {"comment", &SequenceItem::comment_}});
    return fields;
}

QJsonObject SequenceItem::toJson() const
{
    return jsonFields().write(*this);
}

void SequenceItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);
}
