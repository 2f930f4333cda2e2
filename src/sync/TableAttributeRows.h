#pragma once

#include <QList>
#include <QSet>
#include <QString>

class ColumnItem;
class TableItem;

// One entity row as its model table describes it.
struct AttributeSpec {
    QString columnId;
    QString name;
    // The column's display type: data type with its size arguments.
    QString type;
    bool isPrimaryKey = false;
    bool isUniqueKey = false;
    bool isForeignKey = false;
};

// One description per column of the table, in column order, with the key flags of its constraints;
// empty for a null table.
QList<AttributeSpec> buildAttributesFromTable(const TableItem* table);

// The position of the description that a row with that column id and name stands for, skipping the
// positions in `used`: by exact column id first, then by name ignoring case; -1 when none. Does not add
// to `used`.
int findAttributeIndexForColumn(const QList<AttributeSpec>& specs, const QString& columnId,
                                const QString& name, const QSet<int>& used);

// Sets the column's type from a row's type text: with a size suffix the sizes come from it, without one
// every size is reset. Nothing for a null column.
void setColumnTypeFromText(ColumnItem* column, const QString& text);
