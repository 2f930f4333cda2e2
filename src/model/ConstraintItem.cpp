/*
 * Stores a constraint as lists of column ids plus descriptive texts, and converts it to and from
 * JSON. The field table uses the two type conversion functions to keep the type as a word in JSON
 * and as an int in memory. removeColumnPairs edits both id lists together, since only position
 * ties them.
 */
#include "model/ConstraintItem.h"

#include "model/JsonFields.h"
#include "model/ModelJson.h"

#include <algorithm>

ConstraintItem::ConstraintItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

QString ConstraintItem::typeToString(int type)
{
    switch (type) {
    case PrimaryKey:
        return QStringLiteral("primaryKey");
    case ForeignKey:
        return QStringLiteral("foreignKey");
    case Check:
        return QStringLiteral("check");
    // Covers Unique and also an int outside the enum, which setType does not reject.
    default:
        return QStringLiteral("unique");
    }
}

int ConstraintItem::typeFromString(const QString& text)
{
    if (text == QLatin1String("primaryKey"))
        return PrimaryKey;
    if (text == QLatin1String("foreignKey"))
        return ForeignKey;
    if (text == QLatin1String("check"))
        return Check;
    // Matching is exact and case-sensitive, so an empty, unknown or differently cased word also
    // becomes Unique.
    return Unique;
}

const JsonFields<ConstraintItem>& ConstraintItem::jsonFields()
{
    static const JsonFields<ConstraintItem> fields(
        &ConstraintItem::id_,
        {{"name", &ConstraintItem::name_},
         {"type", &ConstraintItem::type_, &ConstraintItem::typeToString, &ConstraintItem::typeFromString},
         {"columns", &ConstraintItem::columns_},
         {"referencedTableId", &ConstraintItem::referencedTableId_},
         {"referencedColumns", &ConstraintItem::referencedColumns_},
         {"expression", &ConstraintItem::expression_},
         {"description", &ConstraintItem::description_}});
    return fields;
}

QJsonObject ConstraintItem::toJson() const
{
    return jsonFields().write(*this);
}

void ConstraintItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);
}

void ConstraintItem::removeColumnPairs(const QString& id)
{
    // Runs backwards so that a removal does not shift positions still to be visited. With columns
    // [a,b,a], referenced [x,y,z] and id a, positions 2 and 0 go, leaving [b] and [y]. Two empty
    // lists start at -1 and skip the loop.
    for (qsizetype i = std::max(columns_.size(), referencedColumns_.size()) - 1; i >= 0; --i) {
        const bool hit = (i < columns_.size() && columns_.at(i) == id) ||
                         (i < referencedColumns_.size() && referencedColumns_.at(i) == id);
        if (!hit)
            continue;
        // Each list is checked against its own size, as one may be shorter than the other.
        if (i < columns_.size())
            columns_.removeAt(i);
        if (i < referencedColumns_.size())
            referencedColumns_.removeAt(i);
    }
}
