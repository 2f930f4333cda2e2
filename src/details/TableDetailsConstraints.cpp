// Constraints tab: the constraints grid and the columns of the current constraint, with the kind changes,
// the add menu, generated names and the removal of a relationship's foreign key.
#include "details/TableDetailsController.h"

#include "details/TableDetailsInternal.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "ui_TablePropertiesPanel.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>

using namespace tabledetails;

namespace {

// The kinds of constraint the panel offers, in the order of its menu and type list: the text it shows,
// the key a stored file uses (the type cell takes either) and the prefix of a new constraint's name.
struct ConstraintKind {
    int type;
    const char* text;
    const char* key;
    const char* namePrefix;
};

// The order matters beyond the menu: constraintKind() falls back on index 2, so Unique has to stay
// third.
constexpr ConstraintKind kConstraintKinds[] = {
    {ConstraintItem::PrimaryKey, "Primary Key", "primaryKey", "pk_"},
    {ConstraintItem::ForeignKey, "Foreign Key", "foreignKey", "fk_"},
    {ConstraintItem::Unique, "Unique", "unique", "uk_"},
    {ConstraintItem::Check, "Check", "check", "ck_"},
};

// The kind of that type; Unique for any other.
const ConstraintKind& constraintKind(int type)
{
    for (const ConstraintKind& kind : kConstraintKinds) {
        if (kind.type == type)
            return kind;
    }
    return kConstraintKinds[2];
}

// The type a type cell's text names; Unique for any other text.
int constraintTypeOfText(const QString& text)
{
    // The comparison is exact. "Primary Key" and "primaryKey" both match, but "primary key"
    // matches neither and ends up as Unique.
    for (const ConstraintKind& kind : kConstraintKinds) {
        if (text == QLatin1String(kind.text) || text == QLatin1String(kind.key))
            return kind.type;
    }
    return ConstraintItem::Unique;
}

// Gives a cell what onConstraintColumnItemChanged() needs to act without knowing the grid's
// layout: the constraint's id as row key and the part it shows, where 1 is the schema, 2 the table
// and 3 the column.
QStandardItem* constraintCell(const QString& text, bool editable, const QString& key, int part)
{
    QStandardItem* item = withRowKey(editable ? makeEditableItem(text) : makeReadOnlyItem(text), key);
    item->setData(part, PartRole);
    return item;
}

} // namespace

void TableDetailsController::populateConstraints()
{
    resetGrid(m_constraintsModel, {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Check")});
    if (!m_table)
        return;
    appendRows(m_constraintsModel, m_table->constraints(), [](const ConstraintItem* constraint) {
        // Only a check constraint has an expression to edit; for the other kinds the cell is empty
        // and read-only.
        const bool check = constraint->type() == ConstraintItem::Check;
        return QList<QStandardItem*>{withRowKey(makeEditableItem(constraint->name()), constraint->id()),
                                     makeEditableItem(QLatin1String(constraintKind(constraint->type()).text)),
                                     check ? makeEditableItem(constraint->expression())
                                           : makeReadOnlyItem(QString())};
    });
}

// The layout follows the kind of the current constraint: six columns for a foreign key, which
// pairs own and referenced columns, and three for the rest. The headers are set before the early
// return, so they are there without a constraint too.
void TableDetailsController::populateConstraintColumns()
{
    ConstraintItem* constraint = currentConstraint();
    const bool foreign = constraint && constraint->type() == ConstraintItem::ForeignKey;
    if (foreign) {
        resetGrid(m_constraintColumnsModel,
                  {QStringLiteral("FK Schema"), QStringLiteral("FK Table"), QStringLiteral("FK Column"),
                   QStringLiteral("PK Schema"), QStringLiteral("PK Table"), QStringLiteral("PK Column")});
    } else {
        resetGrid(m_constraintColumnsModel,
                  {QStringLiteral("Schema"), QStringLiteral("Table"), QStringLiteral("Column")});
    }
    if (!m_table || !constraint)
        return;
    const QString key = constraint->id();
    const QStringList columns = constraint->columns();
    if (!foreign) {
        for (const QString& id : columns) {
            // The cell shows the column's name but also keeps its id. Side 0 stands for the
            // constraint's own table and side 1 for the referenced one.
            QStandardItem* column = constraintCell(columnNameById(m_table, id), true, key, 3);
            column->setData(id, ColumnIdRole);
            column->setData(0, SideRole);
            m_constraintColumnsModel->appendRow({constraintCell(m_table->schema(), false, key, 1),
                                                 constraintCell(m_table->name(), false, key, 2), column});
        }
        return;
    }
    TableItem* referenced = findTableInProject(m_project, constraint->referencedTableId());
    const QStringList referencedColumns = constraint->referencedColumns();
    // The two lists may differ in length. With two own columns and one referenced column there are
    // two rows, the second with an empty PK Column that can still be filled in.
    const int rows = std::max(columns.size(), referencedColumns.size());
    for (int i = 0; i < rows; ++i) {
        const QString ownId = i < columns.size() ? columns.at(i) : QString();
        const QString refId = i < referencedColumns.size() ? referencedColumns.at(i) : QString();
        QStandardItem* fkColumn = constraintCell(columnNameById(m_table, ownId), true, key, 3);
        fkColumn->setData(ownId, ColumnIdRole);
        fkColumn->setData(0, SideRole);
        QStandardItem* pkSchema = constraintCell(referenced ? referenced->schema() : QString(), false, key, 1);
        pkSchema->setData(1, SideRole);
        // Editable on each row, although the constraint has a single referenced table: a new name
        // in one row changes the table for all of them. The schema beside it is read-only and
        // follows the table.
        QStandardItem* pkTable = constraintCell(referenced ? referenced->name() : QString(), true, key, 2);
        pkTable->setData(1, SideRole);
        QStandardItem* pkColumn = constraintCell(columnNameById(referenced, refId), true, key, 3);
        pkColumn->setData(refId, ColumnIdRole);
        pkColumn->setData(1, SideRole);
        m_constraintColumnsModel->appendRow({constraintCell(m_table->schema(), false, key, 1),
                                             constraintCell(m_table->name(), false, key, 2), fkColumn, pkSchema,
                                             pkTable, pkColumn});
    }
}

// Handles the three cells of the constraints grid: name and check expression are stored directly,
// while a change of type has to pass the checks below first.
void TableDetailsController::onConstraintItemChanged(QStandardItem* item)
{
    if (m_updating || !m_table || !item)
        return;
    ConstraintItem* constraint = m_table->constraintById(rowKey(m_constraintsModel, item->row()));
    if (!constraint)
        return;

    if (item->column() == 0) {
        const QString name = item->text().trimmed();
        // A constraint keeps its name when the cell is emptied; the refresh brings the old text
        // back.
        if (name.isEmpty()) {
            revert();
            return;
        }
        constraint->setName(name);
        return;
    }
    if (item->column() == 2) {
        if (constraint->type() == ConstraintItem::Check)
            constraint->setExpression(item->text());
        return;
    }
    if (item->column() != 1)
        return;

    const int wanted = constraintTypeOfText(item->text());
    if (constraint->type() == wanted)
        return;

    // A foreign key that belongs to a relationship has to stay a foreign key, so both branches
    // below refuse to change it. One without a relationship may become another kind.
    const bool boundForeignKey = constraint->type() == ConstraintItem::ForeignKey
                                 && !relationshipIdForConstraint(constraint).isEmpty();
    if (wanted == ConstraintItem::PrimaryKey) {
        ConstraintItem* primary = m_table->constraintByType(ConstraintItem::PrimaryKey);
        // Refused when another constraint is already the table's primary key, since there can be
        // only one.
        if ((primary && primary != constraint) || boundForeignKey) {
            revert();
            return;
        }
    } else if (wanted != ConstraintItem::ForeignKey && boundForeignKey) {
        revert();
        return;
    }
    // Type and columns are stored before the markers are synced, so those calls see the finished
    // constraint.
    constraint->setType(wanted);
    // Primary key and unique constraints start with one column if they have none. Columns already
    // chosen are kept, and on a table without columns the list stays empty.
    if ((wanted == ConstraintItem::PrimaryKey || wanted == ConstraintItem::Unique) && constraint->columns().isEmpty()) {
        const QString firstColumn = firstUnusedColumnId(m_table, QStringList());
        if (!firstColumn.isEmpty())
            constraint->setColumns({firstColumn});
    }
    syncKeyMarkers();
    syncForeignKeyMarkers();
    revert();
}

// Part and side, read from the edited cell, decide what the edit means. Part 2 on the referenced
// side picks another table, part 3 picks a column on either side, and anything else is put back.
void TableDetailsController::onConstraintColumnItemChanged(QStandardItem* item)
{
    if (m_updating || !m_table || !item)
        return;
    ConstraintItem* constraint = m_table->constraintById(item->data(RowKeyRole).toString());
    if (!constraint) {
        revert();
        return;
    }
    const int part = item->data(PartRole).toInt();
    const bool referencedSide = item->data(SideRole).toInt() != 0;
    if (part == 2 && referencedSide) {
        TableItem* target = findTableByName(m_model, item->text().trimmed());
        if (!target) {
            revert();
            return;
        }
        constraint->setReferencedTableId(target->id());
        // Ids that do not belong to the new table are blanked, not removed, because own and
        // referenced columns are paired by position. If only the second of two ids exists in the
        // target, the list becomes an empty entry followed by that id.
        QStringList referenced = constraint->referencedColumns();
        for (QString& id : referenced) {
            if (!target->columnById(id))
                id.clear();
        }
        constraint->setReferencedColumns(referenced);
        revert();
        return;
    }
    if (part == 3) {
        if (setConstraintColumnByName(constraint, item->row(), referencedSide, item->text())) {
            syncKeyMarkers();
            syncForeignKeyMarkers();
        }
        // Needed after success and failure alike: a refused name gives way to the stored one, and
        // an accepted one is shown as the column spells it.
        revert();
        return;
    }
    revert();
}

// Puts the named column at the given row of the own or the referenced list. False means the
// constraint is unchanged: no target table, no column of that name, or a place that
// placeColumnId() refuses.
bool TableDetailsController::setConstraintColumnByName(ConstraintItem* constraint, int row, bool referencedSide,
                                                       const QString& name)
{
    if (!constraint || !m_table || row < 0)
        return false;
    TableItem* target = referencedSide ? findTableInProject(m_project, constraint->referencedTableId())
                                       : m_table.data();
    if (!target)
        return false;
    const ColumnItem* column = target->columnByName(name.trimmed());
    if (!column)
        return false;
    QStringList list = referencedSide ? constraint->referencedColumns() : constraint->columns();
    // A row may lie past the end of the shorter list of a foreign key. Writing to row 2 of a list
    // with one entry first pads it to three, with empty ids for the gaps.
    while (list.size() <= row)
        list.append(QString());
    // Typing the name that is already there counts as success, but nothing is written.
    if (list.at(row) == column->id())
        return true;
    // The list is a local copy, so a refusal here leaves the constraint as it was.
    if (!placeColumnId(list, row, column->id()))
        return false;
    if (referencedSide)
        constraint->setReferencedColumns(list);
    else
        constraint->setColumns(list);
    return true;
}

void TableDetailsController::onAddConstraintClicked()
{
    if (!m_table || !m_ui)
        return;
    QMenu menu;
    for (const ConstraintKind& kind : kConstraintKinds)
        menu.addAction(QLatin1String(kind.text))->setData(kind.type);
    QToolButton* button = m_ui->toolButtonAddConstraint;
    // The menu opens at the button's lower left corner, and exec() returns null when it is closed
    // without a choice. It runs an event loop meanwhile, so addConstraint() checks the table
    // again.
    if (QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height()))))
        addConstraint(chosen->data().toInt());
}

// Creates a constraint of the given kind with a generated name and makes it the current one.
// Foreign key and check constraints start without columns.
void TableDetailsController::addConstraint(int kind)
{
    if (!m_table || m_updating || m_refreshing)
        return;
    if (kind == ConstraintItem::PrimaryKey) {
        // A table has at most one primary key: show the one it has.
        if (ConstraintItem* existing = m_table->constraintByType(ConstraintItem::PrimaryKey)) {
            m_selectConstraintId = existing->id();
            refresh();
            return;
        }
    }
    ConstraintItem* constraint = m_table->addConstraint();
    constraint->setType(kind);
    // The prefix comes from the kind and the rest from the table, so a primary key on "orders" is
    // named "pk_orders" if that is free.
    constraint->setName(uniqueConstraintName(QLatin1String(constraintKind(kind).namePrefix)));
    if (kind == ConstraintItem::PrimaryKey || kind == ConstraintItem::Unique) {
        const QString firstColumn = firstUnusedColumnId(m_table, QStringList());
        if (!firstColumn.isEmpty())
            constraint->setColumns({firstColumn});
    }
    // Set before refresh(), which rebuilds the grid, so that the new constraint is the one
    // selected there.
    m_selectConstraintId = constraint->id();
    refresh();
}

// Compares without regard to letter case, and only with the constraints of this table. For "uk_"
// on "orders" the tries are uk_orders, uk_orders_2, uk_orders_3 and so on.
QString TableDetailsController::uniqueConstraintName(const QString& prefix) const
{
    QSet<QString> taken;
    if (m_table) {
        const QList<ConstraintItem*> constraints = m_table->constraints();
        for (const ConstraintItem* constraint : constraints) {
            if (constraint)
                taken.insert(constraint->name().toLower());
        }
    }
    const QString base = m_table ? prefix + m_table->name() : prefix;
    if (!taken.contains(base.toLower()))
        return base;
    // The loop has no end condition because it needs none: the set of taken names is finite, so
    // some number is free.
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral("_") + QString::number(n);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

// A foreign key that belongs to a relationship is removed only after the user confirms, because
// the relationship goes with it. Other constraints are dropped at once.
void TableDetailsController::onRemoveConstraintClicked()
{
    QPointer<ConstraintItem> constraint = editableConstraint();
    if (!constraint)
        return;
    // Looked up while the constraint still exists; after the removal it could no longer be asked
    // for.
    const QString relationshipId = relationshipIdForConstraint(constraint);
    if (!relationshipId.isEmpty()) {
        QMessageBox box(m_ui->tableViewConstraints->window());
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Remove constraint"));
        box.setText(QStringLiteral("This foreign key belongs to a relationship. Removing it also removes the "
                                   "relationship."));
        box.setInformativeText(QStringLiteral("The columns stay on the table."));
        QPushButton* remove = box.addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        // Cancel is the default, so pressing Enter by habit does not remove anything.
        box.setDefaultButton(cancel);
        box.exec();
        if (box.clickedButton() != remove)
            return;
        // The box ran an event loop: the table or the constraint may be gone.
        if (!m_table || !constraint || m_table->constraintById(constraint->id()) != constraint)
            return;
    }
    dropConstraint(constraint, relationshipId);
}

// Both callers check table and constraint first; there is no check here. The constraint must not
// be used after the first line, which is why the relationship's id is passed in separately.
void TableDetailsController::dropConstraint(ConstraintItem* constraint, const QString& relationshipId)
{
    m_table->removeConstraint(constraint->id());
    syncKeyMarkers();
    syncForeignKeyMarkers();
    // With a relationship, the signal takes the place of the refresh and the receiver has to
    // remove the relationship. Otherwise the panel refreshes itself.
    if (!relationshipId.isEmpty())
        emit relationshipConstraintRemoved(relationshipId);
    else
        refresh();
}

// Adds one unused column to the current constraint. For a foreign key the referenced list grows by
// one entry as well, so that the new column gets a partner.
void TableDetailsController::onAddConstraintColumnClicked()
{
    ConstraintItem* constraint = editableConstraint();
    if (!constraint || !addUnusedColumn(m_table, constraint))
        return;
    if (constraint->type() == ConstraintItem::ForeignKey) {
        TableItem* referenced = findTableInProject(m_project, constraint->referencedTableId());
        QStringList referencedColumns = constraint->referencedColumns();
        // Without a referenced table an empty id is appended, which holds the place until the user
        // picks a column.
        referencedColumns.append(referenced ? firstUnusedColumnId(referenced, referencedColumns) : QString());
        constraint->setReferencedColumns(referencedColumns);
    }
    m_selectConstraintId = constraint->id();
    refresh();
}

void TableDetailsController::onRemoveConstraintColumnClicked()
{
    ConstraintItem* constraint = editableConstraint();
    if (!constraint)
        return;
    const int row = m_ui->tableViewConsColumns->currentIndex().row();
    // The row is -1 when the grid has no current cell.
    if (row < 0)
        return;
    QStringList columns = constraint->columns();
    // The same row index applies to both lists of a foreign key, but either may be shorter. With
    // one own and two referenced columns, removing row 1 touches the referenced list only.
    if (row < columns.size())
        columns.removeAt(row);
    constraint->setColumns(columns);
    if (constraint->type() == ConstraintItem::ForeignKey) {
        QStringList referenced = constraint->referencedColumns();
        if (row < referenced.size()) {
            referenced.removeAt(row);
            constraint->setReferencedColumns(referenced);
        }
    }
    // A primary key that loses its last column is dropped altogether, while other kinds stay with
    // an empty list. dropConstraint() does the refresh or sends the signal, so nothing may follow
    // it here.
    if (constraint->type() == ConstraintItem::PrimaryKey && constraint->columns().isEmpty()) {
        dropConstraint(constraint, relationshipIdForConstraint(constraint));
        return;
    }
    m_selectConstraintId = constraint->id();
    refresh();
}

// The texts are the same ones that constraintTypeOfText() compares with, so each choice is read
// back as its own kind.
QStringList TableDetailsController::constraintTypeChoices(const QModelIndex& index) const
{
    Q_UNUSED(index);
    QStringList texts;
    for (const ConstraintKind& kind : kConstraintKinds)
        texts.append(QLatin1String(kind.text));
    return texts;
}

// The column numbers must keep in step with the headers set in populateConstraintColumns(). A
// foreign key offers choices in 2, 4 and 5 (own column, referenced table, referenced column),
// other kinds in 2 only. The remaining cells are read-only and get an empty list.
QStringList TableDetailsController::constraintColumnChoices(const QModelIndex& index) const
{
    ConstraintItem* constraint = currentConstraint();
    if (!m_table || !constraint)
        return {};
    const int column = index.column();
    if (constraint->type() != ConstraintItem::ForeignKey)
        return column == 2 ? columnNames(m_table) : QStringList();
    if (column == 2)
        return columnNames(m_table);
    // Offers the tables of the same model in which onConstraintColumnItemChanged() looks up the
    // chosen name.
    if (column == 4)
        return m_model ? namesOf(m_model->tables()) : QStringList();
    if (column == 5)
        return columnNames(findTableInProject(m_project, constraint->referencedTableId()));
    return {};
}
