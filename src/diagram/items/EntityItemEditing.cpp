// In-place editing of the title and the rows; adding and removing rows.
#include "diagram/items/EntityItem.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItemInternal.h"
#include "diagram/items/SingleLineTextItem.h"
#include "model/Log.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QSet>

using namespace entity_detail;

namespace {

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

SingleLineTextItem* EntityItem::createRowCell(const QString& text, bool typeCell)
{
    auto* cell = new SingleLineTextItem(this);
    // Laid out once its owner has set it up (appendRow).
    cell->pauseLayout();
    cell->setPlainText(text);
    cell->setFont(QFont(fontFamily(), kCellPointSize));
    cell->setDefaultTextColor(currentTextColor());
    cell->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (typeCell)
        cell->setAlignment(Qt::AlignRight);
    cell->placeholderText = typeCell ? QStringLiteral("type") : QStringLiteral("column_name");
    cell->rowDragEnabled = true;
    cell->completionEnabled = typeCell;

    connect(cell, &SingleLineTextItem::dragStarted, this, &EntityItem::onAttributeDragStarted);
    connect(cell, &SingleLineTextItem::newAttributeRequested, this, &EntityItem::onNewAttributeRequested);
    connect(cell, &SingleLineTextItem::editingFinished, this, &EntityItem::onAttributeEditingFinished);
    return cell;
}

void EntityItem::takeRowAt(int index)
{
    if (index < 0 || index >= m_attributes.size())
        return;
    if (index == m_editedRow)
        clearEditedRow();
    else if (index < m_editedRow)
        --m_editedRow;

    m_attributes.removeAt(index);
    for (QList<QPointer<SingleLineTextItem>>* cells : {&m_nameCells, &m_typeCells}) {
        if (index >= cells->size())
            continue;
        SingleLineTextItem* cell = cells->takeAt(index).data();
        if (!cell)
            continue;
        if (cell == m_draggedCell)
            m_draggedCell = nullptr;
        // The cell may be the very one whose signal is being handled further up the stack: cut it off
        // and hide it now, free it once control is back in the event loop.
        disconnect(cell, nullptr, this, nullptr);
        cell->hide();
        cell->deleteLater();
    }
}

void EntityItem::addAttribute(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                              bool foreignKey, bool inherited)
{
    const QString trimmed = rightTrimmed(name);

    for (int i = 0; i < m_attributes.size(); ++i) {
        EntityAttribute& row = m_attributes[i];
        if (row.name != trimmed)
            continue;
        row.type = type;
        if (foreignKey && !primaryKey && !uniqueKey) {
            row.isForeignKey = true;
        } else {
            row.isPrimaryKey = primaryKey;
            row.isUniqueKey = uniqueKey;
            row.isForeignKey = foreignKey;
        }
        if (SingleLineTextItem* cell = nameCell(i))
            cell->setPlainText(trimmed);
        if (SingleLineTextItem* cell = typeCell(i))
            cell->setPlainText(type);
        styleAttributeRow(i);
        refreshTextColors();
        updateSize();
        update();
        emit structureChanged();
        return;
    }

    appendRow(trimmed, type, primaryKey, uniqueKey, foreignKey, inherited);
    emit structureChanged();
}

int EntityItem::appendRow(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                          bool foreignKey, bool inherited)
{
    EntityAttribute row;
    row.name = name;
    row.type = type;
    row.isPrimaryKey = primaryKey;
    row.isUniqueKey = uniqueKey;
    row.isForeignKey = foreignKey;
    row.inherited = m_kind == EntityKind::EntityView && inherited;
    m_attributes.append(row);

    SingleLineTextItem* nameItem = createRowCell(name, false);
    SingleLineTextItem* typeItem = createRowCell(type, true);
    m_nameCells.append(nameItem);
    m_typeCells.append(typeItem);

    const int index = m_attributes.size() - 1;
    styleAttributeRow(index);
    // The new cells were laid out neither for their text nor for each font and format: once now.
    nameItem->resumeLayout();
    typeItem->resumeLayout();
    // Each of these walks every row: a reader adding rows in bulk runs them once at the end.
    if (!m_readingRows) {
        updateLastRowFlags();
        refreshTextColors();
        updateSize();
        update();
    }
    return index;
}

void EntityItem::commitTypeCell(int row)
{
    SingleLineTextItem* cell = typeCell(row);
    const QString text = cell ? cell->toPlainText() : QString();
    const QString type = isBlank(text) ? referencedAttributeType(row) : text;
    m_attributes[row].type = type;
    if (cell && cell->toPlainText() != type)
        cell->setPlainText(type);
}

QStringList EntityItem::rowNamesExcept(int skip) const
{
    QStringList names;
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (i != skip)
            names.append(m_attributes.at(i).name);
    }
    return names;
}

void EntityItem::onAttributeEditingFinished(SingleLineTextItem* item, bool viaTab, bool viaBacktab)
{
    qCDebug(lcTessvar) << "onAttributeEditingFinished, viaTab:" << boolText(viaTab)
                       << "viaBacktab:" << boolText(viaBacktab);

    // Handlers of attributeEdited may rebuild the rows; the cell is only used again when it survived.
    QPointer<SingleLineTextItem> finished(item);

    int row = -1;
    bool nameEdit = false;
    for (int i = 0; item && i < m_nameCells.size(); ++i) {
        if (m_nameCells.at(i).data() == item) {
            if (i < m_attributes.size()) {
                row = i;
                nameEdit = true;
            }
            break;
        }
    }
    if (row < 0) {
        for (int i = 0; item && i < m_typeCells.size(); ++i) {
            if (m_typeCells.at(i).data() == item) {
                if (i < m_attributes.size())
                    row = i;
                break;
            }
        }
    }

    if (row >= 0) {
        const QString oldName = m_attributes.at(row).name;
        const QString oldType = m_attributes.at(row).type;

        if (!nameEdit) {
            commitTypeCell(row);
        } else {
            const QString raw = item->toPlainText();
            bool soleRow = false;
            QString newName;
            if (!isBlank(raw)) {
                newName = rightTrimmed(raw);
            } else {
                const int count = m_attributes.size();
                int keys = 0;
                for (const EntityAttribute& a : std::as_const(m_attributes)) {
                    if (a.isPrimaryKey)
                        ++keys;
                }
                const QStringList others = rowNamesExcept(row);
                if (m_kind == EntityKind::Table && (count == 1 || m_attributes.at(row).isPrimaryKey)) {
                    QString base = m_title + QStringLiteral("_id");
                    if (count != 1 && keys > 1)
                        base += QStringLiteral("_") + QString::number(row + 1);
                    newName = base;
                    for (int n = 2; others.contains(newName); ++n)
                        newName = base + QStringLiteral("_") + QString::number(n);
                    if (count == 1) {
                        soleRow = true;
                        m_attributes[row].isPrimaryKey = true;
                        const QString keyType = defaultIntegerTypeForScene(scene());
                        m_attributes[row].type = keyType;
                        if (SingleLineTextItem* cell = typeCell(row))
                            cell->setPlainText(keyType);
                    }
                } else {
                    newName = uniqueName(QStringLiteral("column_"), count + 1, others);
                }
            }
            m_attributes[row].name = newName;
            if (item->toPlainText() != newName)
                item->setPlainText(newName);
            if (!soleRow)
                commitTypeCell(row);
        }

        styleAttributeRow(row);
        if (m_attributes.at(row).isPrimaryKey)
            propagateKeyType(row);
        if (row < m_attributes.size()) {
            const EntityAttribute& changed = m_attributes.at(row);
            if (changed.name != oldName || changed.type != oldType)
                emit attributeEdited(row, oldName, changed.name, changed.type);
        }
    }

    updateSize();

    if (!finished || (!viaTab && !viaBacktab))
        return;

    if (viaBacktab) {
        const int typeRow = rowOfCell(finished, true);
        if (typeRow < 0 || typeRow >= m_attributes.size())
            return;
        if (typeCell(typeRow) == finished) {
            if (isAttributeVisible(typeRow))
                startEditingCell(nameCell(typeRow));
            return;
        }
        for (int i = typeRow - 1; i >= 0; --i) {
            if (isAttributeVisible(i)) {
                startEditingCell(typeCell(i));
                return;
            }
        }
        return;
    }

    const int tabRow = rowOfCell(finished, false);
    if (tabRow < 0 || tabRow >= m_attributes.size())
        return;
    if (nameCell(tabRow) == finished) {
        if (isAttributeVisible(tabRow))
            startEditingCell(typeCell(tabRow));
        return;
    }
    for (int i = tabRow + 1; i < m_attributes.size(); ++i) {
        if (isAttributeVisible(i)) {
            startEditingCell(nameCell(i));
            return;
        }
    }
    onNewAttributeRequested();
}

void EntityItem::startEditingCell(SingleLineTextItem* cell)
{
    if (cell)
        cell->startEditing();
}

void EntityItem::onNewAttributeRequested()
{
    qCDebug(lcTessvar) << "onNewAttributeRequested called";
    if (m_perspective != EntityPerspective::Full) {
        m_perspective = EntityPerspective::Full;
        updateSize();
        update();
    }
    const QString name = uniqueName(QStringLiteral("column_"), m_attributes.size() + 1, rowNamesExcept(-1));
    addAttribute(name, QStringLiteral("undefined"), false, false, false, false);
    if (!m_nameCells.isEmpty())
        startEditingCell(m_nameCells.last());
}

void EntityItem::requestNewAttribute()
{
    onNewAttributeRequested();
}

void EntityItem::editLastVisibleAttribute()
{
    if (m_nameCells.isEmpty()) {
        onNewAttributeRequested();
        return;
    }
    for (int i = m_nameCells.size() - 1; i >= 0; --i) {
        if (isAttributeVisible(i)) {
            startEditingCell(nameCell(i));
            return;
        }
    }
    if (m_perspective != EntityPerspective::Full) {
        m_perspective = EntityPerspective::Full;
        updateSize();
        update();
    }
    startEditingCell(m_nameCells.last());
}

void EntityItem::removeAttribute(const QString& name)
{
    removeAttributeNamed(name, true);
}

void EntityItem::removeAttributeNamed(const QString& name, bool refillEmptyTable)
{
    int index = -1;
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes.at(i).name == name) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;

    const EntityAttribute row = m_attributes.at(index);
    // Deleting edges below can take this very row (and its cells) through the edge's own clean-up, so
    // the row is found again by its cell, never by a pointer that may dangle or by its name.
    const QPointer<SingleLineTextItem> rowCell = nameCell(index);

    if (row.isForeignKey) {
        if (!row.fkEdgeId.isEmpty())
            deleteEdgesById(row.fkEdgeId);
        else
            deleteEdgesMatchingRow(row.name, row.type);
    }
    if (row.isPrimaryKey) {
        QList<EdgeItem*> outgoing;
        for (EdgeItem* edge : std::as_const(m_edges)) {
            // A self-relationship is listed twice; it must be deleted once.
            if (edge && edge->fromEntity() == this && !outgoing.contains(edge))
                outgoing.append(edge);
        }
        for (EdgeItem* edge : std::as_const(outgoing))
            delete edge;
    }

    if (rowCell) {
        const int again = rowOfCell(rowCell);
        if (again >= 0 && nameCell(again) == rowCell)
            takeRowAt(again);
    }

    updateLastRowFlags();
    updateSize();
    update();

    if (refillEmptyTable)
        addDefaultKeyRowIfEmpty();
    emit structureChanged();
}

void EntityItem::addDefaultKeyRowIfEmpty()
{
    if (m_kind == EntityKind::Table && m_attributes.isEmpty())
        addAttribute(m_title + QStringLiteral("_id"), defaultIntegerTypeForScene(scene()), true, false, false,
                     false);
}

bool EntityItem::removeAttributeForCell(const SingleLineTextItem* cell)
{
    const int row = rowOfCell(cell);
    if (row < 0 || row >= m_attributes.size())
        return false;
    takeRowAt(row);
    addDefaultKeyRowIfEmpty();
    updateLastRowFlags();
    updateSize();
    update();
    return true;
}

void EntityItem::setTitle(const QString& title)
{
    const bool changed = title != m_title;
    m_title = title;
    if (m_titleText) {
        m_titleText->setPlainText(title);
        QFont font(fontFamily(), kCellPointSize);
        font.setWeight(QFont::Bold);
        m_titleText->setFont(font);
        m_titleText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    updateSize();
    update();
    if (changed)
        emit titleChanged(title);
}

void EntityItem::finishTitleEditing()
{
    QString text = m_titleText ? m_titleText->toPlainText() : QString();
    if (isBlank(text))
        text = uniqueEntityName(this, scene(), m_kind == EntityKind::EntityView);
    setTitle(text);
}

QString EntityItem::uniqueAttributeName(const QString& base) const
{
    const QString trimmed = rightTrimmed(base);
    const QStringList names = rowNamesExcept(-1);
    if (!names.contains(trimmed))
        return trimmed;
    for (int n = 2;; ++n) {
        const QString candidate = trimmed + QStringLiteral("_") + QString::number(n);
        if (!names.contains(candidate))
            return candidate;
    }
}

QString uniqueName(const QString& prefix, int start, const QStringList& taken)
{
    for (int n = std::max(start, 1);; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

QString uniqueEntityName(const EntityItem* self, QGraphicsScene* scene, bool view)
{
    const QString prefix = view ? QStringLiteral("view_") : QStringLiteral("table_");
    const EntityKind wanted = view ? EntityKind::EntityView : EntityKind::Table;
    int count = 0;
    QStringList taken;
    if (scene) {
        const QList<QGraphicsItem*> items = scene->items();
        for (QGraphicsItem* item : items) {
            if (item->type() != EntityItem::Type)
                continue;
            const auto* entity = static_cast<const EntityItem*>(item);
            if (entity->kind() != wanted)
                continue;
            ++count;
            if (entity != self)
                taken.append(entity->title());
        }
    }
    return uniqueName(prefix, count + 1, taken);
}
