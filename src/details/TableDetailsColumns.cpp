// Columns tab: the table's columns (or a view's entity rows), their edits, add and remove, and the comment
// editor of the current column.
#include "details/TableDetailsController.h"

#include "details/TableDetailsInternal.h"
#include "diagram/items/EntityItem.h"
#include "model/ColumnItem.h"
#include "model/DataTypeText.h"
#include "model/DialectCatalogue.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "ui_TablePropertiesPanel.h"

#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTimer>

#include <climits>

using namespace tabledetails;

namespace {

// A negative size means "not set" and shows as an empty cell, while 0 is a real size and shows as
// "0". parseOptionalInt() does the reverse and turns an empty cell into -1.
QString sizeText(int value)
{
    return value < 0 ? QString() : QString::number(value);
}

} // namespace

// Each row carries a key that the edit, remove and comment code uses to find its source again: the
// column id for a table, the row's name for a view.
void TableDetailsController::populateColumns()
{
    resetGrid(m_columnsModel, {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Length"),
                               QStringLiteral("Precision"), QStringLiteral("Scale"),
                               QStringLiteral("Nullable"), QStringLiteral("Default")});
    if (m_table) {
        appendRows(m_columnsModel, m_table->columns(), [](ColumnItem* column) -> QList<QStandardItem*> {
            // A stored type that still carries its sizes is split once, the first time it is shown.
            if (parseDataType(column->dataType()).hasArgs)
                column->setDataType(column->dataType());
            return {withRowKey(makeEditableItem(column->name()), column->id()),
                    makeEditableItem(column->dataType()),
                    makeEditableItem(sizeText(column->length())),
                    makeEditableItem(sizeText(column->precision())),
                    makeEditableItem(sizeText(column->scale())),
                    makeCheckItem(column->isNullable()),
                    makeEditableItem(column->defaultValue())};
        });
    } else if (m_view && m_entity) {
        // A view's row has no model column behind it. The entity keeps the type as one text, so it
        // is split over the Type and size cells here and joined again by onColumnItemChanged().
        // Nullable and Default stay empty and read-only.
        for (int i = 0; i < m_entity->attributeCount(); ++i) {
            const QString rowName = m_entity->attributeName(i);
            const ParsedDataType parsed = parseDataType(m_entity->attributeType(i));
            m_columnsModel->appendRow(
                {withRowKey(makeEditableItem(rowName), rowName), makeEditableItem(parsed.base),
                 makeEditableItem(sizeText(parsed.length)), makeEditableItem(sizeText(parsed.precision)),
                 makeEditableItem(sizeText(parsed.scale)), makeReadOnlyItem(QString()),
                 makeReadOnlyItem(QString())});
        }
    }
}

void TableDetailsController::onColumnItemChanged(QStandardItem* item)
{
    // The flag is up while this class writes to the entity, so a cell change that such a write
    // sets off is not taken for an edit by the user.
    if (m_updating || !item)
        return;
    const int row = item->row();
    const int column = item->column();
    // The Name cell already holds the new text at this point, so the row is identified by its
    // stored key and not by what it shows.
    const QString key = rowKey(m_columnsModel, row);

    if (m_view) {
        if (!m_entity)
            return;
        const int idx = attributeIndexByName(m_entity, key);
        if (idx < 0)
            return;
        if (column == 0) {
            m_updating = true;
            m_entity->renameAttribute(idx, item->text());
            m_updating = false;
            revert();
        } else if (column >= 1 && column <= 4) {
            // The entity stores type and sizes as one text, so a change to any of these four cells
            // rebuilds it from all of them.
            QString type = cellText(m_columnsModel, row, 1).trimmed();
            bool okLength = false;
            bool okPrecision = false;
            bool okScale = false;
            int length = parseOptionalInt(cellText(m_columnsModel, row, 2), &okLength);
            int precision = parseOptionalInt(cellText(m_columnsModel, row, 3), &okPrecision);
            int scale = parseOptionalInt(cellText(m_columnsModel, row, 4), &okScale);
            const bool allOk = okLength && okPrecision && okScale;
            const ParsedDataType parsed = parseDataType(type);
            if (parsed.hasArgs) {
                // A size typed into Type wins over the size cells.
                type = parsed.base;
                length = parsed.length;
                precision = parsed.precision;
                scale = parsed.scale;
            } else if (!allOk) {
                // One size that is not a number, such as "abc" in Length, cancels the whole edit.
                // When the Type text brings its own sizes this branch is not reached, and the size
                // cells do not matter.
                revert();
                return;
            }
            const QString text = formatDataType(type, length, precision, scale);
            m_updating = true;
            m_entity->setAttributeType(idx, text);
            m_updating = false;
            revert();
        }
        return;
    }

    if (!m_table)
        return;
    ColumnItem* columnItem = m_table->columnById(key);
    // The grid has seven columns, 0 to 6. A key without a column in the table is ignored.
    if (!columnItem || column > 6)
        return;
    switch (column) {
    case 0:
        renameColumn(columnItem, item->text());
        break;
    case 1:
        // The model must be written first, because pushColumnTypeToEntity() builds the diagram's
        // text from the column's stored values.
        columnItem->setDataType(item->text().trimmed());
        pushColumnTypeToEntity(columnItem);
        revert();
        break;
    case 2:
    case 3:
    case 4: {
        bool ok = false;
        // An emptied cell parses as -1 with ok set, so clearing a size removes it. So does a
        // negative number: "-5" is stored as -1.
        const int value = parseOptionalInt(item->text(), &ok);
        if (ok) {
            if (column == 2)
                columnItem->setLength(value);
            else if (column == 3)
                columnItem->setPrecision(value);
            else
                columnItem->setScale(value);
            pushColumnTypeToEntity(columnItem);
        }
        // Also a text that is not a number: the refresh shows the stored value again.
        revert();
        break;
    }
    case 5:
        // Nullable and the default value go to the model alone; pushColumnTypeToEntity() is not
        // involved.
        columnItem->setNullable(item->checkState() == Qt::Checked);
        break;
    case 6:
        columnItem->setDefaultValue(item->text());
        break;
    default:
        break;
    }
}

// Keeps the column and its diagram row under one name. An empty or unchanged name only restores
// the cell, a name that clashes with another column is refused with a message, and any other goes
// through the entity if it has a row for the column, or straight to the model if not.
void TableDetailsController::renameColumn(ColumnItem* column, const QString& name)
{
    if (!column)
        return;
    const QString newName = name.trimmed();
    // The comparison is exact, so a change of letter case alone, such as "id" to "ID", still
    // counts as a rename.
    if (newName.isEmpty() || newName == column->name()) {
        revert();
        return;
    }
    auto* table = qobject_cast<TableItem*>(column->parent());
    EntityItem* entity = table ? resolveEntity(table->id()) : nullptr;
    // Stays -1 when there is no entity or it has no row for this column; the entity is used below
    // only after a check of idx.
    const int idx = attributeIndexByName(entity, column->name());

    // The name the column would end with: the entity makes a name unique among its rows (exact
    // comparison) when another row bears it exactly.
    QString finalName = newName;
    if (idx >= 0) {
        for (int i = 0; i < entity->attributeCount(); ++i) {
            if (i != idx && entity->attributeName(i) == newName) {
                // Serves the clash check below only. The entity is later given newName and makes
                // it unique itself.
                finalName = entity->uniqueAttributeName(newName);
                break;
            }
        }
    }
    // The window matches rows to columns ignoring case, so two columns of one table must never share a
    // name in any letter case; hidden columns count as well.
    if (table) {
        const QList<ColumnItem*> columns = table->columns();
        for (const ColumnItem* other : columns) {
            // The column itself is skipped, or changing only its letter case would clash with its
            // own old name. With another column "Email", renaming "mail" to "email" is refused.
            if (!other || other == column || other->name().compare(finalName, Qt::CaseInsensitive) != 0)
                continue;
            revert();
            // The text is built now and captured by value, because the columns may have changed or
            // gone by the time the timer fires.
            const QString text = QStringLiteral("Table %1 already has a column named %2.").arg(table->name(),
                                                                                               other->name());
            // The pointer turns null if the window is destroyed before the timer fires; the box
            // then opens without a parent.
            QPointer<QWidget> parentWindow = m_ui ? m_ui->tableViewColumns->window() : nullptr;
            // Shown once the cell's edit has closed, never inside its commit.
            QTimer::singleShot(0, this, [parentWindow, text] {
                QMessageBox box(QMessageBox::Warning, QStringLiteral("Rename column"), text, QMessageBox::Ok,
                                parentWindow.data());
                // Table and column names are free text. Without this, a name with something like
                // "<b>" in it could be shown as formatted text.
                box.setTextFormat(Qt::PlainText);
                box.exec();
            });
            return;
        }
    }

    if (idx >= 0 && entity->attributeName(idx) != newName) {
        // The window renames the model column from the entity's notification, with the name the entity
        // settled on.
        m_updating = true;
        entity->renameAttribute(idx, newName);
        m_updating = false;
    } else {
        // No row, or the row already bears the name (differing from the column only in letter case):
        // the entity would announce nothing, so the column takes the name itself.
        column->setName(newName);
    }
    revert();
}

// Copies the type from model to diagram. The row is found by the column's current name, so both
// must bear the same name, apart from letter case, when this is called; without a matching row
// nothing happens.
void TableDetailsController::pushColumnTypeToEntity(ColumnItem* column)
{
    if (!column || !m_table)
        return;
    EntityItem* entity = resolveEntity(m_table->id());
    if (!entity)
        return;
    const int idx = attributeIndexByName(entity, column->name());
    if (idx < 0)
        return;
    const QString text = column->displayType();
    // An equal text is not written again, which spares the entity a change that changes nothing.
    if (text == entity->attributeType(idx))
        return;
    m_updating = true;
    entity->setAttributeType(idx, text);
    m_updating = false;
}

// Adds a column to the table and a row to its entity under the same name, or only a row for a
// view. A view without an entity has nowhere to put it.
void TableDetailsController::onAddColumnClicked()
{
    if (!m_table && !(m_view && m_entity))
        return;
    if (m_updating || m_refreshing)
        return;
    QStringList names;
    if (m_table) {
        names = columnNames(m_table);
    } else {
        for (int i = 0; i < m_entity->attributeCount(); ++i)
            names.append(m_entity->attributeName(i));
    }
    // Counting starts one past the number of names and goes up until a name is free in any letter
    // case. With "id", "column_3" and "total" the first try is column_4; with "id" and "column_3"
    // it is column_3, which is taken, so column_4 results.
    int n = names.size() + 1;
    QString name = QStringLiteral("column_") + QString::number(n);
    while (names.contains(name, Qt::CaseInsensitive))
        name = QStringLiteral("column_") + QString::number(++n);

    if (m_table) {
        ColumnItem* column = m_table->addColumn();
        column->setName(name);
        column->setDataType(QStringLiteral("undefined"));
        // Must hold the same key that populateColumns() gives the new row, so it is the id for a
        // table and the name for a view, and it is set before refresh().
        m_selectColumnId = column->id();
    } else {
        m_selectColumnId = name;
    }
    // A table may have no entity at hand; then only the model gets the column.
    if (m_entity) {
        m_updating = true;
        m_entity->addAttribute(name, QStringLiteral("undefined"), false, false, false, false);
        m_updating = false;
    }
    refresh();
}

// A table's column is only announced for removal here, and nothing is changed yet. A view's row is
// removed from the entity directly.
void TableDetailsController::onRemoveColumnClicked()
{
    if (m_updating || m_refreshing || !m_ui)
        return;
    const QString key = currentRowKey(m_ui->tableViewColumns);
    if (key.isEmpty())
        return;
    if (m_table) {
        // The window asks for the scope and removes the column from the model and the diagrams.
        if (ColumnItem* column = m_table->columnById(key))
            emit columnRemovalRequested(column->id());
        return;
    }
    if (!m_entity)
        return;
    const int idx = attributeIndexByName(m_entity, key);
    if (idx < 0)
        return;
    m_updating = true;
    // The index may have been found ignoring case, so the name is passed as the entity spells it,
    // not as the key does.
    m_entity->removeAttribute(m_entity->attributeName(idx));
    m_updating = false;
    refresh();
}

// Does nothing while the editor has the focus, or a refresh would replace the text the user is
// typing.
void TableDetailsController::updateColumnCommentEditor()
{
    if (!m_ui || m_ui->plainTextEditColumnComment->hasFocus())
        return;
    QString comment;
    bool found = false;
    if (m_table) {
        if (const ColumnItem* column = m_table->columnById(currentRowKey(m_ui->tableViewColumns))) {
            comment = column->comment();
            found = true;
        }
    }
    // Without a current table column, and for a view in every case, the editor is disabled and
    // given an empty text.
    m_ui->plainTextEditColumnComment->setEnabled(found);
    setPlainTextIfIdle(m_ui->plainTextEditColumnComment, comment);
}

QStringList TableDetailsController::columnTypeChoices(const QModelIndex& index) const
{
    Q_UNUSED(index);
    return dataTypesForDialect(effectiveDialect());
}

// The text goes to whichever column is current in the grid at that moment. If the lookup finds
// none, it is not stored.
void TableDetailsController::onColumnCommentChanged()
{
    if (m_updating || !m_table || !m_ui)
        return;
    if (ColumnItem* column = m_table->columnById(currentRowKey(m_ui->tableViewColumns)))
        column->setComment(m_ui->plainTextEditColumnComment->toPlainText());
}

// Returns -1 for a missing entity, an empty name or no match. An exact match wins over one that
// ignores case: with rows "ID" and "id", the name "id" gives 1, where a single pass ignoring case
// would give 0.
int TableDetailsController::attributeIndexByName(EntityItem* entity, const QString& name)
{
    if (!entity || name.isEmpty() || entity->attributeCount() == 0)
        return -1;
    for (int i = 0; i < entity->attributeCount(); ++i) {
        if (entity->attributeName(i) == name)
            return i;
    }
    for (int i = 0; i < entity->attributeCount(); ++i) {
        if (entity->attributeName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Reads a size cell. Empty text is valid and gives -1, " 12 " gives 12, "-5" gives -1, and "1.5"
// fails with 0. Callers must look at ok, since 0 is also a valid size.
int TableDetailsController::parseOptionalInt(const QString& text, bool* ok)
{
    bool parsed = false;
    const QString trimmed = text.trimmed();
    int result = 0;
    if (trimmed.isEmpty()) {
        parsed = true;
        result = -1;
    } else {
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (digits.match(trimmed).hasMatch()) {
            bool fits = false;
            const qlonglong value = trimmed.toLongLong(&fits, 10);
            // The value is read as 64 bits and checked before the cast, so 3000000000 is refused
            // instead of being cut to a wrong int.
            if (fits && value >= INT_MIN && value <= INT_MAX) {
                parsed = true;
                result = value < 0 ? -1 : static_cast<int>(value);
            }
        }
    }
    if (ok)
        *ok = parsed;
    return result;
}
