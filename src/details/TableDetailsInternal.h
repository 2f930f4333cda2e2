#pragma once

// What the properties panel's sources share: the item roles of its grids, the item factories and the
// lookups over the project. Private to src/details/.

#include <QString>
#include <QStringList>
#include <Qt>

class ModelItem;
class ProjectItem;
class QLineEdit;
class QPlainTextEdit;
class QStandardItem;
class QStandardItemModel;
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
// The names of the table's columns in table order.
QStringList columnNames(TableItem* table);
// The name of the table's column with that id; empty for none.
QString columnNameById(TableItem* table, const QString& columnId);
// Puts the column id at `row` (within the list) unless another row holds it already; false when refused.
bool placeColumnId(QStringList& ids, int row, const QString& columnId);

} // namespace tabledetails
