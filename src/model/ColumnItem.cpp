#include "model/ColumnItem.h"

#include "model/ClassificationItem.h"
#include "model/DataTypeText.h"
#include "model/ModelJson.h"

ColumnItem::ColumnItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

void ColumnItem::setDataType(const QString& text)
{
    const ParsedDataType parsed = parseDataType(text);
    if (parsed.hasArgs) {
        // A size suffix brings its own sizes; those of the other kind no longer apply.
        dataType_ = parsed.base;
        if (isNumericType(parsed.base)) {
            precision_ = parsed.precision;
            scale_ = parsed.scale;
            length_ = -1;
        } else {
            length_ = parsed.length;
            precision_ = -1;
            scale_ = -1;
        }
        return;
    }
    // No suffix taken: keep the sizes unless the type changes between numeric and non-numeric.
    const QString newType = parsed.base;
    if (!newType.isEmpty()) {
        const bool wasNumeric = isNumericType(dataType_);
        const bool isNumeric = isNumericType(newType);
        if (isNumeric && !wasNumeric) {
            length_ = -1;
        } else if (!isNumeric && wasNumeric) {
            precision_ = -1;
            scale_ = -1;
        }
    }
    dataType_ = newType;
}

QString ColumnItem::displayType() const
{
    return formatDataType(dataType_, length_, precision_, scale_);
}

QJsonObject ColumnItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("dataType"), dataType_);
    obj.insert(QStringLiteral("nullable"), nullable_);
    obj.insert(QStringLiteral("comment"), comment_);
    obj.insert(QStringLiteral("defaultValue"), defaultValue_);
    obj.insert(QStringLiteral("personal"), personal_);
    obj.insert(QStringLiteral("sensible"), sensible_);
    obj.insert(QStringLiteral("classification"), classification_);
    if (precision_ >= 0)
        obj.insert(QStringLiteral("precision"), precision_);
    if (scale_ >= 0)
        obj.insert(QStringLiteral("scale"), scale_);
    if (length_ >= 0)
        obj.insert(QStringLiteral("length"), length_);
    obj.insert(QStringLiteral("classifications"), listToJsonArray(classifications_));
    return obj;
}

void ColumnItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    dataType_ = jsonString(obj, QStringLiteral("dataType"));
    nullable_ = jsonBool(obj, QStringLiteral("nullable"), true);
    comment_ = jsonString(obj, QStringLiteral("comment"));
    defaultValue_ = jsonString(obj, QStringLiteral("defaultValue"));
    personal_ = jsonBool(obj, QStringLiteral("personal"), false);
    sensible_ = jsonBool(obj, QStringLiteral("sensible"), false);

    const bool hasLabelKey = obj.contains(QStringLiteral("classification"));
    classification_ = jsonString(obj, QStringLiteral("classification"));

    precision_ = jsonInt(obj, QStringLiteral("precision"), -1);
    scale_ = jsonInt(obj, QStringLiteral("scale"), -1);
    length_ = jsonInt(obj, QStringLiteral("length"), -1);

    // Files from before the split kept the sizes in the type text; a suffix wins over the keys.
    setDataType(dataType_);

    readChildList(classifications_, this, obj, QStringLiteral("classifications"));

    // Older files carried only the objects; their first name serves as the label.
    if (!hasLabelKey && !classifications_.isEmpty())
        classification_ = classifications_.first()->name();
}
