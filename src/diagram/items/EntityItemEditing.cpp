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

// Turns finished text edits into changed rows or titles and keeps the row data, the name cells and
// the type cells in step by index. One shared text editor lies over a cell at a time; when it
// finishes, its text is committed, blank text is replaced by a generated name or a derived type,
// changes are announced, and Tab moves on to the next cell. Signals and edge deletion can change
// the rows in the middle of a method, so code that continues afterwards finds its row again by the
// key stored in the name cell. Index-based state such as the edited row and the editor's cell is
// shifted when a row is taken out.
const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

EntityCell EntityItem::makeRowCell(const QString& text, bool typeCell) const
{
    EntityCell cell;
    cell.setFont(QFont(fontFamily(), kCellPointSize));
    cell.setText(text);
    cell.setColor(currentTextColor());
    if (typeCell)
        cell.setAlignment(Qt::AlignRight);
    cell.setPlaceholder(typeCell ? QStringLiteral("type") : QStringLiteral("column_name"));
    return cell;
}

// Takes one row out of the three parallel lists and mends the state that refers to rows by index.
// It leaves the last-row flags and the box size alone, so callers run updateLastRowFlags and a
// resize afterwards, once even for several rows.
void EntityItem::takeRowAt(int index)
{
    if (index < 0 || index >= m_attributes.size())
        return;
    // With row 4 framed, taking row 2 makes the frame index 3; taking row 4 itself clears the
    // frame.
    if (index == m_editedRow)
        clearEditedRow();
    else if (index < m_editedRow)
        --m_editedRow;
    // The title cell belongs to no row, so its row number must not be compared or shifted.
    if (m_editor && m_editorCell.column != CellRef::Title) {
        if (m_editorCell.row == index)
            closeEditor();
        else if (m_editorCell.row > index)
            --m_editorCell.row;
    }
    // Has to run before the name cell is removed, since the key is read from that cell. A zero key
    // makes a running drag end without moving a row.
    if (index < m_nameCells.size() && m_nameCells.at(index).key() == m_draggedRowKey)
        m_draggedRowKey = 0;

    m_attributes.removeAt(index);
    for (QList<EntityCell>* cells : {&m_nameCells, &m_typeCells}) {
        if (index < cells->size())
            cells->removeAt(index);
    }
    update();
}

// Adds a row, or updates the first row that already has this name once trailing blanks are cut.
// Callers that need a new row must therefore pass a name not yet taken, as onNewAttributeRequested
// does through uniqueName.
void EntityItem::addAttribute(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                              bool foreignKey, bool inherited)
{
    const QString trimmed = rightTrimmed(name);

    for (int i = 0; i < m_attributes.size(); ++i) {
        EntityAttribute& row = m_attributes[i];
        if (row.name != trimmed)
            continue;
        row.type = type;
        // A call that asks for a foreign key alone adds that flag and keeps the others: a primary
        // key row stays primary and becomes foreign as well. Any other combination overwrites the
        // three flags.
        if (foreignKey && !primaryKey && !uniqueKey) {
            row.isForeignKey = true;
        } else {
            row.isPrimaryKey = primaryKey;
            row.isUniqueKey = uniqueKey;
            row.isForeignKey = foreignKey;
        }
        if (i < m_nameCells.size())
            m_nameCells[i].setText(trimmed);
        if (i < m_typeCells.size())
            m_typeCells[i].setText(type);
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

// Appends to the attributes and to both cell lists together, so one index addresses the same row
// in each. It emits nothing; addAttribute announces the change. The returned index holds only
// until rows are moved or removed.
int EntityItem::appendRow(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                          bool foreignKey, bool inherited)
{
    EntityAttribute row;
    row.name = name;
    row.type = type;
    row.isPrimaryKey = primaryKey;
    row.isUniqueKey = uniqueKey;
    row.isForeignKey = foreignKey;
    // The inherited mark is dropped for anything but a view, whatever the caller passes.
    row.inherited = m_kind == EntityKind::EntityView && inherited;
    m_attributes.append(row);

    EntityCell nameCellValue = makeRowCell(name, false);
    // The key travels with the name cell when rows move, so rowOfKey can find the row after its
    // index has changed. The counter only goes up here, so a removed row's key is not handed to a
    // later row.
    nameCellValue.setKey(m_nextRowKey++);
    m_nameCells.append(std::move(nameCellValue));
    m_typeCells.append(makeRowCell(type, true));

    const int index = m_attributes.size() - 1;
    styleAttributeRow(index);
    // Each of these walks every row: a reader adding rows in bulk runs them once at the end.
    if (!m_readingRows) {
        updateLastRowFlags();
        refreshTextColors();
        updateSize();
        update();
    }
    return index;
}

// Stores the type of a row and fills in a blank one through referencedAttributeType: the
// referenced key's type for a foreign key, the default integer type for a primary key, otherwise
// "undefined". It also runs after a name edit, when the editor lies over the name cell and the
// type cell's own text is used. The row must be a valid index.
void EntityItem::commitTypeCell(int row)
{
    // The editor's text when it lies over this type cell, else the cell's own.
    const bool edited = m_editor && m_editorCell == CellRef::type(row);
    const QString text = edited ? m_editor->toPlainText() : typeCell(row).text();
    const QString type = isBlank(text) ? referencedAttributeType(row) : text;
    m_attributes[row].type = type;
    if (row < m_typeCells.size())
        m_typeCells[row].setText(type);
    if (edited && m_editor->toPlainText() != type)
        m_editor->setPlainText(type);
}

// Passing -1 skips nothing, as no row has that index.
QStringList EntityItem::rowNamesExcept(int skip) const
{
    QStringList names;
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (i != skip)
            names.append(m_attributes.at(i).name);
    }
    return names;
}

// Commits the cell the editor lay over, announces the change, then moves the editor on for Tab or
// Backtab. Title edits and an item that is not over a valid cell skip the commit and the
// navigation, but still get the resize and the settling.
void EntityItem::onAttributeEditingFinished(SingleLineTextItem* item, bool viaTab, bool viaBacktab)
{
    qCDebug(lcTessvar) << "onAttributeEditingFinished, viaTab:" << boolText(viaTab)
                       << "viaBacktab:" << boolText(viaBacktab);

    // Handlers of attributeEdited may rebuild the rows; the editor is only used again when it survived
    // over the same row.
    const std::optional<CellRef> finishedCell = cellOfEditor(item);
    int row = -1;
    bool nameEdit = false;
    if (finishedCell && finishedCell->column != CellRef::Title && finishedCell->row < m_attributes.size()) {
        row = finishedCell->row;
        nameEdit = finishedCell->column == CellRef::Name;
    }
    const quint64 finishedKey = row >= 0 ? m_nameCells.value(row).key() : 0;

    if (row >= 0) {
        // Copies, not references: the row is overwritten below, and the old values decide at the
        // end whether attributeEdited is emitted.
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
                // A blank name in a table becomes a key name when the row is the only one or a
                // primary key. In "orders" that gives "orders_id"; with several primary keys the
                // row at index 1 gets "orders_id_2", and if that is taken, "orders_id_2_2".
                if (m_kind == EntityKind::Table && (count == 1 || m_attributes.at(row).isPrimaryKey)) {
                    QString base = m_title + QStringLiteral("_id");
                    if (count != 1 && keys > 1)
                        base += QStringLiteral("_") + QString::number(row + 1);
                    newName = base;
                    for (int n = 2; others.contains(newName); ++n)
                        newName = base + QStringLiteral("_") + QString::number(n);
                    // The only row of a table becomes its primary key with the default integer
                    // type. The flag then skips commitTypeCell, as the type is already set.
                    if (count == 1) {
                        soleRow = true;
                        m_attributes[row].isPrimaryKey = true;
                        const QString keyType = defaultIntegerTypeForScene(scene());
                        m_attributes[row].type = keyType;
                        if (row < m_typeCells.size())
                            m_typeCells[row].setText(keyType);
                    }
                } else {
                    // With three rows the search starts at "column_4" and goes on to "column_5" if
                    // another row has that name.
                    newName = uniqueName(QStringLiteral("column_"), count + 1, others);
                }
            }
            m_attributes[row].name = newName;
            m_nameCells[row].setText(newName);
            if (item->toPlainText() != newName)
                item->setPlainText(newName);
            if (!soleRow)
                commitTypeCell(row);
        }

        // Restyled after the commit, because a sole row may just have become a primary key.
        styleAttributeRow(row);
        // Rows that reference this key take its type before attributeEdited goes out. That runs
        // listeners of other changes, so the row index is checked again below.
        if (m_attributes.at(row).isPrimaryKey)
            propagateKeyType(row);
        if (row < m_attributes.size()) {
            const EntityAttribute& changed = m_attributes.at(row);
            if (changed.name != oldName || changed.type != oldType)
                emit attributeEdited(row, oldName, changed.name, changed.type);
        }
    }

    updateSize();
    // An editor left without focus or editing goes once the focus has settled.
    scheduleSettle();

    if (!finishedCell || finishedCell->column == CellRef::Title || (!viaTab && !viaBacktab))
        return;
    // The row the edit ended in, found again by its key: handlers may have moved or removed it.
    const int at = rowOfKey(finishedKey);
    if (at < 0 || at >= m_attributes.size())
        return;

    // Backtab goes from a type to the name in the same row, and from a name to the type of the
    // nearest visible row above. On the first visible row it opens nothing.
    if (viaBacktab) {
        if (!nameEdit) {
            if (isAttributeVisible(at))
                startEditingCell(CellRef::name(at));
            return;
        }
        for (int i = at - 1; i >= 0; --i) {
            if (isAttributeVisible(i)) {
                startEditingCell(CellRef::type(i));
                return;
            }
        }
        return;
    }

    // Tab goes from a name to its type, and from a type to the name of the next visible row. After
    // the last visible row it asks for a new one.
    if (nameEdit) {
        if (isAttributeVisible(at))
            startEditingCell(CellRef::type(at));
        return;
    }
    for (int i = at + 1; i < m_attributes.size(); ++i) {
        if (isAttributeVisible(i)) {
            startEditingCell(CellRef::name(i));
            return;
        }
    }
    onNewAttributeRequested();
}

void EntityItem::startEditingCell(const CellRef& ref)
{
    beginEditingCell(ref);
}

void EntityItem::onNewAttributeRequested()
{
    qCDebug(lcTessvar) << "onNewAttributeRequested called";
    // The new row has no key flag, and the reduced perspectives are offered for names and key
    // columns, so the full one is set before editing starts.
    if (m_perspective != EntityPerspective::Full) {
        m_perspective = EntityPerspective::Full;
        updateSize();
        update();
    }
    // An unused name is required: with a taken one addAttribute would update that row, and the
    // last row edited below would not be the new one.
    const QString name = uniqueName(QStringLiteral("column_"), m_attributes.size() + 1, rowNamesExcept(-1));
    addAttribute(name, QStringLiteral("undefined"), false, false, false, false);
    if (!m_nameCells.isEmpty())
        startEditingCell(CellRef::name(m_nameCells.size() - 1));
}

void EntityItem::requestNewAttribute()
{
    onNewAttributeRequested();
}

// Opens the name of the lowest visible row. Without rows it adds one; with rows but none visible
// it switches to the full perspective and edits the last.
void EntityItem::editLastVisibleAttribute()
{
    if (m_nameCells.isEmpty()) {
        onNewAttributeRequested();
        return;
    }
    for (int i = m_nameCells.size() - 1; i >= 0; --i) {
        if (isAttributeVisible(i)) {
            startEditingCell(CellRef::name(i));
            return;
        }
    }
    if (m_perspective != EntityPerspective::Full) {
        m_perspective = EntityPerspective::Full;
        updateSize();
        update();
    }
    startEditingCell(CellRef::name(m_nameCells.size() - 1));
}

void EntityItem::removeAttribute(const QString& name)
{
    removeAttributeNamed(name, true);
}

// Removes the first row with this name, together with the relationships that depend on it. An
// unknown name changes nothing and emits nothing. The flag decides whether a table left empty gets
// a default key row.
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

    // A copy, since the flags and the edge id are still read after edge deletion may have removed
    // the row from the list.
    const EntityAttribute row = m_attributes.at(index);
    // Deleting edges below can take this very row through the edge's own clean-up, so the row is found
    // again by its key, never by its index or by its name.
    const quint64 rowKey = nameCell(index).key();

    if (row.isForeignKey) {
        if (!row.fkEdgeId.isEmpty())
            deleteEdgesById(row.fkEdgeId);
        else
            deleteEdgesMatchingRow(row.name, row.type);
    }
    if (row.isPrimaryKey) {
        // Edges that start here reference this table's key, so they go with it. They are collected
        // first so that no edge is deleted while m_edges is being walked.
        QList<EdgeItem*> outgoing;
        for (EdgeItem* edge : std::as_const(m_edges)) {
            // A self-relationship is listed twice; it must be deleted once.
            if (edge && edge->fromEntity() == this && !outgoing.contains(edge))
                outgoing.append(edge);
        }
        for (EdgeItem* edge : std::as_const(outgoing))
            delete edge;
    }

    // The row is already gone if an edge took it along; only a row still present is taken here.
    const int again = rowOfKey(rowKey);
    if (again >= 0)
        takeRowAt(again);

    updateLastRowFlags();
    updateSize();
    update();

    if (refillEmptyTable)
        addDefaultKeyRowIfEmpty();
    emit structureChanged();
}

// Keeps a table from staying without rows: an empty "orders" gets a primary key "orders_id". Views
// may stay empty.
void EntityItem::addDefaultKeyRowIfEmpty()
{
    if (m_kind == EntityKind::Table && m_attributes.isEmpty())
        addAttribute(m_title + QStringLiteral("_id"), defaultIntegerTypeForScene(scene()), true, false, false,
                     false);
}

// Takes out only the row the given cell belongs to and leaves edges alone, unlike
// removeAttributeNamed. Returns false if the cell belongs to no row.
bool EntityItem::removeAttributeForCell(const SingleLineTextItem* cell)
{
    const int row = attributeIndexOfCell(cell);
    if (row < 0)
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
    // Compared before the assignment, so that setting the same title again refreshes the box but
    // emits no titleChanged.
    const bool changed = title != m_title;
    m_title = title;
    m_titleCell.setText(title);
    if (m_editor && m_editorCell == CellRef::title() && m_editor->toPlainText() != title)
        m_editor->setPlainText(title);
    updateSize();
    update();
    if (changed)
        emit titleChanged(title);
}

// A blank title is replaced by a free generated one; other text is kept as typed, without the
// trimming that row names get.
void EntityItem::finishTitleEditing()
{
    QString text =
        m_editor && m_editorCell == CellRef::title() ? m_editor->toPlainText() : m_titleCell.text();
    if (isBlank(text))
        text = uniqueEntityName(this, scene(), m_kind == EntityKind::EntityView);
    setTitle(text);
    scheduleSettle();
}

// Returns the trimmed name if it is free, else the first free numbered one: with "id" and "id_2"
// taken, "id_3".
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

// Counts up from start, or from 1 if start is lower. The list of taken names is finite, so the
// loop ends.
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
            // The entity itself is counted but its title is not held as taken. With two tables in
            // the scene, itself included, the first candidate is "table_3"; without a scene it is
            // "table_1".
            ++count;
            if (entity != self)
                taken.append(entity->title());
        }
    }
    return uniqueName(prefix, count + 1, taken);
}
