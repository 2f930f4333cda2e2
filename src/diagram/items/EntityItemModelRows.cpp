// Row updates pushed in by the model synchronisation and the properties panel.
#include "diagram/items/EntityItem.h"

#include "diagram/items/SingleLineTextItem.h"

void EntityItem::updateAttribute(int index, const QString& columnId, const QString& name, const QString& type,
                                 bool primaryKey, bool uniqueKey, bool foreignKey)
{
    if (index < 0 || index >= attributes_.size())
        return;

    if (!columnId.isEmpty())
        attributes_[index].columnId = columnId;

    QString newName = name.trimmed();
    if (!newName.isEmpty() && newName != attributes_.at(index).name) {
        if (rowNamesExcept(index).contains(newName))
            newName = uniqueAttributeName(newName);
        attributes_[index].name = newName;
        if (SingleLineTextItem* cell = nameCell(index))
            cell->setPlainText(newName);
    }

    if (type != attributes_.at(index).type) {
        attributes_[index].type = type;
        if (SingleLineTextItem* cell = typeCell(index))
            cell->setPlainText(type);
    }

    EntityAttribute& row = attributes_[index];
    if (!foreignKey)
        foreignKey = !row.fkEdgeId.isEmpty();
    if (primaryKey != row.isPrimaryKey || uniqueKey != row.isUniqueKey || foreignKey != row.isForeignKey) {
        row.isPrimaryKey = primaryKey;
        row.isUniqueKey = uniqueKey;
        row.isForeignKey = foreignKey;
        styleAttributeRow(index);
    }

    updateSize();
    update();
}

void EntityItem::renameAttribute(int index, const QString& name)
{
    if (index < 0 || index >= attributes_.size())
        return;
    QString newName = rightTrimmed(name);
    if (newName.isEmpty() || newName == attributes_.at(index).name)
        return;
    if (rowNamesExcept(index).contains(newName))
        newName = uniqueAttributeName(newName);

    const QString oldName = attributes_.at(index).name;
    attributes_[index].name = newName;
    if (SingleLineTextItem* cell = nameCell(index))
        cell->setPlainText(newName);

    updateSize();
    update();
    emit attributeEdited(index, oldName, newName, attributes_.at(index).type);
}

void EntityItem::setAttributeType(int index, const QString& type)
{
    if (index < 0 || index >= attributes_.size())
        return;
    SingleLineTextItem* cell = typeCell(index);
    // Stopping here when nothing would change is what ends key-type propagation around a cycle.
    if (attributes_.at(index).type == type && cell && cell->toPlainText() == type)
        return;

    attributes_[index].type = type;
    if (cell)
        cell->setPlainText(type);
    styleAttributeRow(index);
    updateSize();

    const QString name = attributes_.at(index).name;
    emit attributeEdited(index, name, name, type);

    if (isAttributePrimaryKey(index) && attributeType(index) == type)
        propagateKeyType(index);
}

void EntityItem::removeAttributeAt(int index)
{
    if (index < 0 || index >= attributes_.size())
        return;
    takeRowAt(index);
    updateLastRowFlags();
    updateSize();
    update();
    emit structureChanged();
}

void EntityItem::setAttributeColumnId(int index, const QString& columnId)
{
    if (index < 0 || index >= attributes_.size())
        return;
    attributes_[index].columnId = columnId;
}

void EntityItem::addHiddenColumn(const QString& columnId)
{
    if (!columnId.isEmpty() && !hiddenColumns_.contains(columnId))
        hiddenColumns_.append(columnId);
}
