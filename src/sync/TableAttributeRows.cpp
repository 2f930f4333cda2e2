// Entity rows from model tables: the row descriptions of a table and the pairing of rows with them.
#include "sync/TableAttributeRows.h"

#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/DataTypeText.h"
#include "model/TableItem.h"
#include "sync/AttributeRowLookup.h"

// Gathers the column ids of the key constraints into one set per kind, then asks the sets for each
// column. A column in both the primary key and a foreign key gets both flags, and each column of a
// composite key is flagged by itself.
QList<AttributeSpec> buildAttributesFromTable(const TableItem* table)
{
    QList<AttributeSpec> specs;
    if (!table)
        return specs;
    QSet<QString> primary;
    QSet<QString> unique;
    QSet<QString> foreign;
    const QList<ConstraintItem*> constraints = table->constraints();
    for (const ConstraintItem* constraint : constraints) {
        if (!constraint)
            continue;
        // Stays null for other constraint types, which set no flag on a row.
        QSet<QString>* target = nullptr;
        switch (constraint->type()) {
        case ConstraintItem::PrimaryKey:
            target = &primary;
            break;
        case ConstraintItem::Unique:
            target = &unique;
            break;
        case ConstraintItem::ForeignKey:
            target = &foreign;
            break;
        default:
            break;
        }
        if (!target)
            continue;
        const QStringList ids = constraint->columns();
        for (const QString& id : ids)
            target->insert(id);
    }
    const QList<ColumnItem*> columns = table->columns();
    specs.reserve(columns.size());
    for (const ColumnItem* column : columns) {
        // Skipped columns leave no gap, so a position in the result need not be the column's
        // position in the table.
        if (!column)
            continue;
        AttributeSpec spec;
        spec.columnId = column->id();
        spec.name = column->name();
        spec.type = column->displayType();
        spec.isPrimaryKey = primary.contains(spec.columnId);
        spec.isUniqueKey = unique.contains(spec.columnId);
        spec.isForeignKey = foreign.contains(spec.columnId);
        specs.append(spec);
    }
    return specs;
}

// Builds a new lookup and replays `used` into it on each call. For a whole run of rows, one
// AttributeRowLookup kept across them, as in applyModelColumns, saves that work.
int findAttributeIndexForColumn(const QList<AttributeSpec>& specs, const QString& columnId,
                                const QString& name, const QSet<int>& used)
{
    AttributeRowLookup lookup(specs);
    for (const int position : used)
        lookup.take(position);
    return lookup.find(columnId, name);
}

void setColumnTypeFromText(ColumnItem* column, const QString& text)
{
    if (!column)
        return;
    const ParsedDataType parsed = parseDataType(text);
    // "VARCHAR(50)" is passed on whole, with its size. Plain "VARCHAR" sets the base type and puts
    // -1 in all three sizes, so none from an earlier text lingers.
    if (parsed.hasArgs) {
        column->setDataType(text);
        return;
    }
    column->setDataType(parsed.base);
    column->setLength(-1);
    column->setPrecision(-1);
    column->setScale(-1);
}
