// General tab: schema, name and comment of the shown table or view, and the table options of the dialect.
#include "details/TableDetailsController.h"

#include "details/TableDetailsInternal.h"
#include "model/DialectCatalogue.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "ui_TablePropertiesPanel.h"

#include <QStandardItemModel>

using namespace tabledetails;

// A table takes precedence over a view, and with neither the three strings stay empty, which
// blanks the fields. A field that has keyboard focus keeps its text, so a refresh does not
// overwrite what the user is typing.
void TableDetailsController::populateGeneral()
{
    if (!m_ui)
        return;
    QString schema;
    QString name;
    QString comment;
    if (m_table) {
        schema = m_table->schema();
        name = m_table->name();
        comment = m_table->comment();
    } else if (m_view) {
        schema = m_view->schema();
        name = m_view->name();
        comment = m_view->comment();
    }
    setLineEditTextIfIdle(m_ui->lineEditSchema, schema);
    setLineEditTextIfIdle(m_ui->lineEditTable, name);
    setPlainTextIfIdle(m_ui->plainTextEditTableComments, comment);
}

// The grid is emptied before the table check, so a view or an empty selection leaves only the
// headers. The rows follow the dialect's option descriptors, not the properties the table happens
// to hold.
void TableDetailsController::populateProperties()
{
    resetGrid(m_propertiesModel, {QStringLiteral("Name"), QStringLiteral("Value")});
    if (!m_table)
        return;
    const QList<TableOptionDescriptor> descriptors = tableOptionDescriptors(effectiveDialect());
    for (const TableOptionDescriptor& descriptor : descriptors) {
        // The value cell carries the key as well, because onPropertyItemChanged reads it from the
        // edited item and not from column 0.
        m_propertiesModel->appendRow(
            {withRowKey(makeReadOnlyItem(descriptor.label), descriptor.key),
             withRowKey(makeEditableItem(m_table->property(descriptor.key)), descriptor.key)});
    }
}

void TableDetailsController::onSchemaEditingFinished()
{
    if (m_updating || !m_ui)
        return;
    const QString text = m_ui->lineEditSchema->text();
    if (m_table) {
        // Unchanged text ends here, before the setter and before a refresh is scheduled.
        if (m_table->schema() == text)
            return;
        m_table->setSchema(text);
        // The constraint-columns grid shows the schema too.
        if (!m_refreshPending)
            scheduleRefresh();
    } else if (m_view) {
        if (m_view->schema() != text)
            m_view->setSchema(text);
    }
}

void TableDetailsController::onNameEditingFinished()
{
    if (m_updating || !m_ui || (!m_table && !m_view))
        return;
    QString kind;
    QString current;
    QString id;
    if (m_table) {
        kind = QStringLiteral("table");
        current = m_table->name();
        id = m_table->id();
    } else {
        kind = QStringLiteral("view");
        current = m_view->name();
        id = m_view->id();
    }
    // Blanks around the name are dropped before both checks, so "  orders " counts as unchanged
    // for a table named "orders".
    const QString name = m_ui->lineEditTable->text().trimmed();
    if (name.isEmpty()) {
        // An empty name is refused: the field goes back to the current name, unless it still has
        // keyboard focus.
        setLineEditTextIfIdle(m_ui->lineEditTable, current);
        return;
    }
    if (name == current)
        return;
    // The window renames the object everywhere; the refresh shows its result.
    m_updating = true;
    // The name is not set here; the receivers of the signal do that. While m_updating is set, the
    // edit handlers of this panel return at once, so changes that directly connected receivers
    // cause in its fields are not written back as user edits.
    emit objectRenameRequested(kind, id, name);
    m_updating = false;
    if (!m_refreshPending)
        scheduleRefresh();
}

void TableDetailsController::onCommentsChanged()
{
    if (m_updating || !m_ui)
        return;
    const QString text = m_ui->plainTextEditTableComments->toPlainText();
    if (m_table)
        m_table->setComment(text);
    else if (m_view)
        m_view->setComment(text);
}

// Column 1 holds the values; a change to the label column is ignored.
void TableDetailsController::onPropertyItemChanged(QStandardItem* item)
{
    if (m_updating || !m_table || !item || item->column() != 1)
        return;
    m_table->setProperty(item->data(RowKeyRole).toString(), item->text());
}
