/*
 * Gives a relationship its id, its display text and its JSON form, with one field table serving
 * both directions. Nothing here looks up the tables or the constraint; their ids are only stored
 * and shown.
 */
#include "model/RelationshipItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

RelationshipItem::RelationshipItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QString RelationshipItem::displayName() const
{
    if (!name_.isEmpty())
        return name_;
    // Both ends are needed; with one missing the generic text below is used. For ids made by
    // newObjectId, eight characters are the first UUID group, so an id starting 1b4e28ba-2fa1
    // shows as 1b4e28ba.
    if (!fromTableId_.isEmpty() && !toTableId_.isEmpty())
        return fromTableId_.left(8) + QStringLiteral(" \u2192 ") + toTableId_.left(8);
    return QStringLiteral("Relationship");
}

const JsonFields<RelationshipItem>& RelationshipItem::jsonFields()
{
    static const JsonFields<RelationshipItem> fields(&RelationshipItem::id_,
                                                     {{"name", &RelationshipItem::name_},
                                                      {"description", &RelationshipItem::description_},
                                                      {"constraintId", &RelationshipItem::constraintId_},
                                                      {"fromTableId", &RelationshipItem::fromTableId_},
                                                      {"toTableId", &RelationshipItem::toTableId_}});
    return fields;
}

QJsonObject RelationshipItem::toJson() const
{
    return jsonFields().write(*this);
}

void RelationshipItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);
}
