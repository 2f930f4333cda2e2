// Row updates pushed in by the model synchronisation and the properties panel.
#include "diagram/items/EntityItem.h"

#include "diagram/items/SingleLineTextItem.h"

void EntityItem::setCellText(const CellRef& ref, const QString& text)
{
    if (EntityCell* target = mutableCell(ref))
        target->setText(text);
    // The model's text replaces what an editor over the cell shows, as it replaced the text of the cell
    // item itself.
    if (isEditorOver(ref) && m_editor->toPlainText() != text)
        m_editor->setPlainText(text);
}

void EntityItem::updateAttribute(int index, const QString& columnId, const QString& name, const QString& type,
                                 bool primaryKey, bool uniqueKey, bool foreignKey)
{
    if (index < 0 || index >= m_attributes.size())
        return;

    if (!columnId.isEmpty())
        m_attributes[index].columnId = columnId;

    // A row that shows nothing new is not laid out again: the sync updates every row of a table in turn,
    // and laying out all rows for each made a wide table quadratic.
    bool shown = false;
    QString newName = name.trimmed();
    if (!newName.isEmpty() && newName != m_attributes.at(index).name) {
        shown = true;
        if (rowNamesExcept(index).contains(newName))
            newName = uniqueAttributeName(newName);
        m_attributes[index].name = newName;
        setCellText(CellRef::name(index), newName);
    }

    if (type != m_attributes.at(index).type) {
        shown = true;
        m_attributes[index].type = type;
        setCellText(CellRef::type(index), type);
    }

    EntityAttribute& row = m_attributes[index];
    if (!foreignKey)
        foreignKey = !row.fkEdgeId.isEmpty();
    if (primaryKey != row.isPrimaryKey || uniqueKey != row.isUniqueKey || foreignKey != row.isForeignKey) {
        row.isPrimaryKey = primaryKey;
        row.isUniqueKey = uniqueKey;
        row.isForeignKey = foreignKey;
        styleAttributeRow(index);
        shown = true;
    }

    if (!shown)
        return;
    updateSize();
    update();
}

void EntityItem::renameAttribute(int index, const QString& name)
{
    if (index < 0 || index >= m_attributes.size())
        return;
    QString newName = rightTrimmed(name);
    if (newName.isEmpty() || newName == m_attributes.at(index).name)
        return;
    if (rowNamesExcept(index).contains(newName))
        newName = uniqueAttributeName(newName);

    const QString oldName = m_attributes.at(index).name;
    m_attributes[index].name = newName;
    setCellText(CellRef::name(index), newName);

    updateSize();
    update();
    emit attributeEdited(index, oldName, newName, m_attributes.at(index).type);
}

void EntityItem::setAttributeType(int index, const QString& type)
{
    if (index < 0 || index >= m_attributes.size())
        return;
    // Stopping here when nothing would change is what ends key-type propagation around a cycle.
    const bool editorDiffers = isEditorOver(CellRef::type(index)) && m_editor->toPlainText() != type;
    if (m_attributes.at(index).type == type && typeCell(index).text() == type && !editorDiffers)
        return;

    m_attributes[index].type = type;
    setCellText(CellRef::type(index), type);
    styleAttributeRow(index);
    updateSize();

    const QString name = m_attributes.at(index).name;
    emit attributeEdited(index, name, name, type);

    if (isAttributePrimaryKey(index) && attributeType(index) == type)
        propagateKeyType(index);
}

void EntityItem::removeAttributeAt(int index)
{
    if (index < 0 || index >= m_attributes.size())
        return;
    takeRowAt(index);
    updateLastRowFlags();
    updateSize();
    update();
    emit structureChanged();
}

void EntityItem::setAttributeColumnId(int index, const QString& columnId)
{
    if (index < 0 || index >= m_attributes.size())
        return;
    m_attributes[index].columnId = columnId;
}

void EntityItem::addHiddenColumn(const QString& columnId)
{
    if (!columnId.isEmpty() && !m_hiddenColumns.contains(columnId))
        m_hiddenColumns.append(columnId);
}
