#pragma once

// What the properties panel's sources share: the item roles of its grids, the item factories and the
// lookups over the project. Private to src/details/.

#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <Qt>

class ModelItem;
class ProjectItem;
class QLineEdit;
class QPlainTextEdit;
class TableItem;

namespace tabledetails {

// Column 0 of each row that shows an object: the object's id (a view's columns grid: the row's name).
constexpr int RowKeyRole = Qt::UserRole + 1;
// Constraint-columns grid: 1 schema, 2 table, 3 column.
constexpr int PartRole = Qt::UserRole + 2;
// Constraint- and index-columns grids: the column id a cell shows.
constexpr int ColumnIdRole = Qt::UserRole + 4;
// Mappings tree, column 0: the MappingItem* of the row.
constexpr int MappingRole = Qt::UserRole + 5;
// Constraint-columns grid: 0 the constraint's own table, 1 the referenced table.
constexpr int SideRole = Qt::UserRole + 6;

// Selectable, editable, enabled.
QStandardItem* makeEditableItem(const QString& text);
// Selectable, enabled, not editable.
QStandardItem* makeReadOnlyItem(const QString& text);
// No text; selectable, user-checkable, enabled.
QStandardItem* makeCheckItem(bool checked);

// Sets the text unless the editor has keyboard focus or already shows it; no change signal.
void setLineEditTextIfIdle(QLineEdit* edit, const QString& text);
void setPlainTextIfIdle(QPlainTextEdit* edit, const QString& text);

// The text at (row, column); empty without model or item.
QString cellText(QStandardItemModel* model, int row, int column);
// The key of the row (column 0's RowKeyRole); empty without model or item.
QString rowKey(QStandardItemModel* model, int row);
// `item` with `key` as its RowKeyRole.
QStandardItem* withRowKey(QStandardItem* item, const QString& key);
// Empties the grid and gives it these column headers.
void resetGrid(QStandardItemModel* grid, const QStringList& headers);

// The table with that id in the first model (by name) that holds it; null for none.
TableItem* findTableInProject(ProjectItem* project, const QString& tableId);
// The first table of the model (by name) whose name equals `name` ignoring case.
TableItem* findTableByName(ModelItem* model, const QString& name);
// The first column id in table order that is not empty and not in usedIds.
QString firstUnusedColumnId(TableItem* table, const QStringList& usedIds);
// Appends the table's first column id not in `ids` to them; false when every column is there.
bool appendUnusedColumnId(TableItem* table, QStringList& ids);
// The names of the table's columns in table order.
QStringList columnNames(TableItem* table);
// The name of the table's column with that id; empty for none.
QString columnNameById(TableItem* table, const QString& columnId);
// Puts the column id at `row` (within the list) unless another row holds it already; false when refused.
bool placeColumnId(QStringList& ids, int row, const QString& columnId);

// Gives `item` (an index or a constraint) the table's first column it lacks; false when it has them all.
template <typename Item> bool addUnusedColumn(TableItem* table, Item* item)
{
    QStringList ids = item->columns();
    if (!appendUnusedColumnId(table, ids))
        return false;
    item->setColumns(ids);
    return true;
}

// A row per object of `objects` (nulls skipped), made by `rowOf`.
template <typename List, typename RowOf>
void appendRows(QStandardItemModel* grid, const List& objects, RowOf rowOf)
{
    for (auto* object : objects) {
        if (object)
            grid->appendRow(rowOf(object));
    }
}

// The names of `objects` in order (nulls skipped).
template <typename List> QStringList namesOf(const List& objects)
{
    QStringList names;
    for (const auto* object : objects) {
        if (object)
            names.append(object->name());
    }
    return names;
}

// The object whose id is `key`, else the first object; null when there is none.
template <typename Item> Item* withIdOrFirst(const QList<Item*>& objects, const QString& key)
{
    Item* first = nullptr;
    for (Item* object : objects) {
        if (!object)
            continue;
        if (object->id() == key)
            return object;
        if (!first)
            first = object;
    }
    return first;
}

} // namespace tabledetails
