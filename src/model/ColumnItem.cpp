/*
 * Holds one column's properties, keeps its type name and sizes consistent, and converts the column
 * to and from JSON. Type texts pass through setDataType, which splits them with parseDataType;
 * displayType joins the parts again with formatDataType. Name changes, whether from setName or
 * from loading, are reported to the parent table.
 */
#include "model/ColumnItem.h"

#include "model/ClassificationItem.h"
#include "model/DataTypeText.h"
#include "model/JsonFields.h"
#include "model/ModelJson.h"
#include "model/TableItem.h"

ColumnItem::ColumnItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

void ColumnItem::setName(const QString& name)
{
    if (name == name_)
        return;
    // Stored before the table is told, because a name index such as ColumnNameIndex takes the new
    // key from column->name().
    name_ = name;
    tellTableOfName();
}

void ColumnItem::tellTableOfName()
{
    // qobject_cast gives null for a missing parent or one of another class, so a column outside a
    // table can be renamed without any report.
    if (auto* table = qobject_cast<TableItem*>(parent()))
        table->columnRenamed(this);
}

void ColumnItem::setDataType(const QString& text)
{
    const ParsedDataType parsed = parseDataType(text);
    if (parsed.hasArgs) {
        // A size suffix brings its own sizes; those of the other kind no longer apply.
        dataType_ = parsed.base;
        if (isNumericType(parsed.base)) {
            // Both sizes are replaced, so "NUMBER(8)" after "NUMBER(10,2)" leaves precision 8 and
            // scale -1.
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
        // Must be worked out before dataType_ is overwritten below, as it describes the old type.
        const bool wasNumeric = isNumericType(dataType_);
        const bool isNumeric = isNumericType(newType);
        // From VARCHAR with length 20, "CHAR" keeps the 20 while "DECIMAL" drops it.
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

const JsonFields<ColumnItem>& ColumnItem::jsonFields()
{
    // The flags given with nullable, personal and sensible equal those members' initial values.
    static const JsonFields<ColumnItem> fields(&ColumnItem::id_,
                                               {{"name", &ColumnItem::name_},
                                                {"dataType", &ColumnItem::dataType_},
                                                {"nullable", &ColumnItem::nullable_, true},
                                                {"comment", &ColumnItem::comment_},
                                                {"defaultValue", &ColumnItem::defaultValue_},
                                                {"personal", &ColumnItem::personal_, false},
                                                {"sensible", &ColumnItem::sensible_, false},
                                                {"classification", &ColumnItem::classification_},
                                                {"precision", &ColumnItem::precision_},
                                                {"scale", &ColumnItem::scale_},
                                                {"length", &ColumnItem::length_},
                                                {"classifications", &ColumnItem::classifications_}});
    return fields;
}

QJsonObject ColumnItem::toJson() const
{
    return jsonFields().write(*this);
}

// The order matters: the sizes must be read before setDataType runs, so that a type text
// "NUMERIC(10,2)" replaces them while a plain "NUMERIC" leaves them as read.
void ColumnItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);
    // The field table writes name_ directly, bypassing setName, so the table has to be told here.
    tellTableOfName();

    // Files from before the split kept the sizes in the type text; a suffix wins over the keys.
    setDataType(dataType_);

    // Older files carried only the objects; their first name serves as the label.
    if (!obj.contains(QStringLiteral("classification")) && !classifications_.isEmpty())
        classification_ = classifications_.first()->name();
}
