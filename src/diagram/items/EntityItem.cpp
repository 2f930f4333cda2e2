// Structure, layout, colours and painting of the entity box.
#include "diagram/items/EntityItem.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItemInternal.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/scene/ERScene.h"
#include "model/DialectCatalogue.h"
#include "model/EntityBoxGeometry.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPainter>
#include <QStringView>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <algorithm>

using namespace entity_detail;

const QString& entity_detail::fontFamily()
{
    return entityFontFamily();
}

// Unset means invalid or exactly #00000000. The whole rgba value is compared, so a transparent
// colour with another channel set, such as #00ff0000, counts as a real one.
bool entity_detail::isUnsetColor(const QColor& color)
{
    return !color.isValid() || color.rgba() == QColor(Qt::transparent).rgba();
}

// `size` is only a starting rectangle: updateSize() below replaces it with the size computed from
// the title and the rows. The title's font and text are set before that, since its measured width
// enters the result.
EntityItem::EntityItem(const QString& title, const QSizeF& size)
    : QGraphicsObject(nullptr), m_rect(QPointF(0, 0), size), m_title(title)
{
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);

    m_bgLight = QColor(Qt::transparent);
    m_fgLight = QColor(Qt::black);
    m_bgDark = QColor(Qt::transparent);
    m_fgDark = QColor(Qt::lightGray);
    m_hdrLight = QColor(Qt::transparent);
    m_hdrDark = QColor(Qt::transparent);
    m_txtLight = QColor(Qt::transparent);
    m_txtDark = QColor(Qt::transparent);

    QFont titleFont(fontFamily(), kCellPointSize);
    titleFont.setWeight(QFont::Bold);
    m_titleCell.setFont(titleFont);
    m_titleCell.setText(title);
    m_titleCell.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_titleCell.setColor(ThemeManager::instance().colors().text);

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &EntityItem::refreshColors);

    layoutRows();
    updateSize();
    update();
}

EntityItem::~EntityItem()
{
    // An edge may outlive its entity (a flow that deletes entities should delete their edges first);
    // the slots die with this box, so no edge may keep pointing at them.
    for (EdgeItem* edge : std::as_const(m_edges)) {
        if (edge)
            edge->forgetSlotsOf(this);
    }
    // The editor outlives this part of the object while the graphics base deletes its children; nothing
    // it emits may reach the entity any more.
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
}

// The fallback is this object's address as a decimal number, so it holds only for the object's
// lifetime and may differ in the next run.
QString EntityItem::id() const
{
    if (!m_id.isEmpty())
        return m_id;
    return QString::number(reinterpret_cast<quintptr>(this));
}

namespace {

// Never destroyed: its font must not outlive the application's font cache at exit.
const EntityCell& noCell()
{
    static const EntityCell* const none = [] {
        auto* cell = new EntityCell;
        cell->setVisible(false);
        return cell;
    }();
    return *none;
}

} // namespace

// An index outside the list yields the shared hidden, empty cell, so callers can read text, width
// or visibility without checking the range.
const EntityCell& EntityItem::nameCell(int index) const
{
    return index >= 0 && index < m_nameCells.size() ? m_nameCells.at(index) : noCell();
}

const EntityCell& EntityItem::typeCell(int index) const
{
    return index >= 0 && index < m_typeCells.size() ? m_typeCells.at(index) : noCell();
}

const EntityCell& EntityItem::cell(const CellRef& ref) const
{
    switch (ref.column) {
    case CellRef::Title:
        return m_titleCell;
    case CellRef::Name:
        return nameCell(ref.row);
    case CellRef::Type:
        return typeCell(ref.row);
    }
    return noCell();
}

// The writable counterpart of cell(). A row out of range gives null rather than the shared empty
// cell, so nothing can be written into that one. The pointer reaches into the list and may go
// stale when rows are added or removed.
EntityCell* EntityItem::mutableCell(const CellRef& ref)
{
    QList<EntityCell>* cells = nullptr;
    switch (ref.column) {
    case CellRef::Title:
        return &m_titleCell;
    case CellRef::Name:
        cells = &m_nameCells;
        break;
    case CellRef::Type:
        cells = &m_typeCells;
        break;
    }
    return cells && ref.row >= 0 && ref.row < cells->size() ? &(*cells)[ref.row] : nullptr;
}

// Tests the title first, then each row with its name ahead of its type, so a point where two cells
// overlap belongs to the name. A point on the box but on no cell gives nullopt.
std::optional<CellRef> EntityItem::cellAt(const QPointF& localPos) const
{
    if (m_titleCell.isVisible() && m_titleCell.rect().contains(localPos))
        return CellRef::title();
    const int rows = std::min(m_nameCells.size(), m_typeCells.size());
    for (int i = 0; i < rows; ++i) {
        const EntityCell& name = m_nameCells.at(i);
        // Rows lie one below the other: only the row whose band holds the point is measured.
        if (!name.isVisible() || localPos.y() < name.pos().y() - 2 ||
            localPos.y() > name.pos().y() + kRowPitch + 4)
            continue;
        if (name.rect().contains(localPos))
            return CellRef::name(i);
        if (m_typeCells.at(i).isVisible() && m_typeCells.at(i).rect().contains(localPos))
            return CellRef::type(i);
    }
    return std::nullopt;
}

int EntityItem::rowOfKey(quint64 key) const
{
    // Key 0 means "no key", so it is refused up front; otherwise it would match the first row
    // without one.
    for (int i = 0; key != 0 && i < m_nameCells.size(); ++i) {
        if (m_nameCells.at(i).key() == key)
            return i;
    }
    return -1;
}

// The result depends on m_rect and on where the visible placeholders lie, so a change to either
// needs prepareGeometryChange() before it, or the scene goes on using the old rectangle.
QRectF EntityItem::boundingRect() const
{
    QRectF bounds = m_rect.adjusted(-kBoundingMargin, -kBoundingMargin, kBoundingMargin, kBoundingMargin);
    // An empty cell shows its placeholder, which may reach past the box: an empty type cell starts at
    // the right edge.
    for (const QList<EntityCell>* cells : {&m_nameCells, &m_typeCells}) {
        for (const EntityCell& cell : *cells) {
            if (cell.isVisible() && cell.text().isEmpty() && !cell.placeholder().isEmpty())
                bounds |= cell.rect();
        }
    }
    return bounds;
}

// ---- row accessors ----

QString EntityItem::attributeName(int index) const
{
    return index >= 0 && index < m_attributes.size() ? m_attributes.at(index).name : QString();
}

QString EntityItem::attributeType(int index) const
{
    return index >= 0 && index < m_attributes.size() ? m_attributes.at(index).type : QString();
}

bool EntityItem::isAttributePrimaryKey(int index) const
{
    return index >= 0 && index < m_attributes.size() && m_attributes.at(index).isPrimaryKey;
}

bool EntityItem::isAttributeUniqueKey(int index) const
{
    return index >= 0 && index < m_attributes.size() && m_attributes.at(index).isUniqueKey;
}

QString EntityItem::attributeFkEdgeId(int index) const
{
    return index >= 0 && index < m_attributes.size() ? m_attributes.at(index).fkEdgeId : QString();
}

QString EntityItem::attributeColumnId(int index) const
{
    return index >= 0 && index < m_attributes.size() ? m_attributes.at(index).columnId : QString();
}

// Decides by perspective and key flags alone. A row that is a foreign key but not a primary key
// shows under Full and NamePrimaryForeign and is hidden under NamePrimary and NameOnly; a unique
// key has no influence.
bool EntityItem::isAttributeVisible(int index) const
{
    if (index < 0 || index >= m_attributes.size())
        return false;
    const EntityAttribute& row = m_attributes.at(index);
    switch (m_perspective) {
    case EntityPerspective::NamePrimaryForeign:
        return row.isPrimaryKey || row.isForeignKey;
    case EntityPerspective::NamePrimary:
        return row.isPrimaryKey;
    case EntityPerspective::NameOnly:
        return false;
    default:
        return true;
    }
}

int EntityItem::visibleAttributeCount() const
{
    int count = 0;
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (isAttributeVisible(i))
            ++count;
    }
    return count;
}

// The pointer is only compared with the current editor, so an editor already replaced gives
// nullopt instead of the cell it once covered.
std::optional<CellRef> EntityItem::cellOfEditor(const SingleLineTextItem* cell) const
{
    if (!cell || cell != m_editor.data())
        return std::nullopt;
    return m_editorCell;
}

int EntityItem::attributeIndexOfCell(const SingleLineTextItem* cell) const
{
    const std::optional<CellRef> ref = cellOfEditor(cell);
    if (!ref || ref->column == CellRef::Title)
        return -1;
    return ref->row >= 0 && ref->row < m_attributes.size() ? ref->row : -1;
}

// ---- layout ----

void EntityItem::updateRowVisibility()
{
    // Copes with cell lists and m_attributes of different lengths. A cell without a row behind it
    // is hidden: with 3 attributes and 4 name cells, the fourth is switched off.
    const int cellCount = std::max(m_nameCells.size(), m_typeCells.size());
    for (int i = 0; i < cellCount; ++i) {
        const bool shown = i < m_attributes.size() && isAttributeVisible(i);
        if (i < m_nameCells.size())
            m_nameCells[i].setVisible(shown);
        if (i < m_typeCells.size())
            m_typeCells[i].setVisible(shown);
    }
    updateLastRowFlags();
}

// Searches from the end for the last row the perspective shows: with rows 0 to 3 and row 3 hidden,
// row 2 carries the flag. When no row is shown, `last` stays -1 and the flags are cleared.
void EntityItem::updateLastRowFlags()
{
    int last = -1;
    const int limit = std::min<int>(m_nameCells.size(), m_attributes.size());
    for (int i = limit - 1; i >= 0; --i) {
        if (isAttributeVisible(i)) {
            last = i;
            break;
        }
    }
    for (int i = 0; i < m_nameCells.size(); ++i) {
        m_nameCells[i].setLastRow(i == last);
        if (i < m_typeCells.size())
            m_typeCells[i].setLastRow(i == last);
    }
    if (m_editor && m_editorCell.column != CellRef::Title)
        m_editor->isLastRow = m_editorCell.row == last;
}

void EntityItem::updateSize()
{
    updateSizeSkippingEdge(QString());
}

// The order matters: visibility, widths of the visible rows, box size, then rows, slots and edges,
// each step building on the one before.
void EntityItem::updateSizeSkippingEdge(const QString& skippedEdgeId)
{
    updateRowVisibility();

    const int shown = visibleAttributeCount();
    qreal maxName = 0.0;
    qreal maxType = 0.0;
    const int cellRows = std::min(m_nameCells.size(), m_typeCells.size());
    for (int i = 0; i < cellRows; ++i) {
        if (!isAttributeVisible(i))
            continue;
        maxName = std::max(maxName, m_nameCells.at(i).naturalWidth());
        maxType = std::max(maxType, m_typeCells.at(i).naturalWidth());
    }
    const qreal titleWidth = m_titleCell.boundingWidth();

    // Importers space their boxes by the same size.
    const QSizeF size = entityBoxSize(titleWidth, maxName, maxType, shown);
    const qreal width = size.width();
    const qreal height = size.height();

    // The same size does not mean the same contents: a renamed row may leave the box as it is and
    // still move its type cell, so rows and slots are brought up to date here too.
    if (qFuzzyCompare(width, m_rect.width()) && qFuzzyCompare(height, m_rect.height())) {
        layoutRows();
        snapSlotsAndUpdateEdges(skippedEdgeId);
        return;
    }

    // The scene has to hear of the change while boundingRect() still returns the old rectangle, so
    // this comes before m_rect is assigned.
    prepareGeometryChange();
    m_rect = QRectF(0, 0, width, height);
    layoutRows();
    snapSlotsAndUpdateEdges(skippedEdgeId);
    update();
}

// While edge updates are suspended, nothing is snapped or requested here, so whoever suspends them
// has to see to slots and edges afterwards. Otherwise the slots move to the new sides first, and
// the edges that use them follow.
void EntityItem::snapSlotsAndUpdateEdges(const QString& skippedEdgeId)
{
    if (EdgeItem::updatesSuspended())
        return;
    for (SlotItem* slot : std::as_const(m_slotPool)) {
        if (slot)
            slot->snapToSide();
    }
    requestEdgeUpdates(skippedEdgeId);
}

// Places the title and the visible rows inside the current rectangle. It can widen the box but
// never narrows it; shrinking is left to updateSizeSkippingEdge(), which sets m_rect before
// calling this.
void EntityItem::layoutRows()
{
    updateRowVisibility();

    const int cellRows = std::min(m_nameCells.size(), m_typeCells.size());
    qreal needed = m_titleCell.boundingWidth();
    if (cellRows > 0) {
        qreal maxName = 0.0;
        qreal maxType = 0.0;
        for (int i = 0; i < cellRows; ++i) {
            if (!isAttributeVisible(i))
                continue;
            maxName = std::max(maxName, m_nameCells.at(i).naturalWidth());
            maxType = std::max(maxType, m_typeCells.at(i).naturalWidth());
        }
        if (maxName > 0.0 || maxType > 0.0)
            needed = std::max(needed, maxName + 12.0 + maxType);
    }

    // Names 80 wide and types 60 wide need 80 + 12 + 60 = 152, so the box gets at least 172, or
    // more if the title is wider.
    if (m_rect.width() < needed + 20.0) {
        prepareGeometryChange();
        m_rect.setWidth(needed + 20.0);
    }
    const qreal width = m_rect.width();
    const qreal right = width - kTextInset;

    // A placeholder may reach past the box: the box's rectangle follows it.
    for (const QList<EntityCell>* cells : {&m_nameCells, &m_typeCells}) {
        if (std::any_of(cells->cbegin(), cells->cend(), [](const EntityCell& cell) {
                return cell.isVisible() && cell.text().isEmpty() && !cell.placeholder().isEmpty();
            })) {
            prepareGeometryChange();
            break;
        }
    }
    // Only a cell that moves repaints the box.
    bool moved = false;
    auto place = [&moved](EntityCell& cell, const QPointF& pos) {
        if (cell.pos() != pos) {
            cell.setPos(pos);
            moved = true;
        }
    };
    {
        const QFontMetricsF metrics(m_titleCell.font());
        const qreal x = std::max(kTextInset, (width - m_titleCell.naturalWidth()) / 2.0);
        const qreal y = std::max(2.0, (kHeaderHeight - metrics.height()) / 2.0);
        place(m_titleCell, QPointF(x, y));
    }

    // `y` advances for visible rows alone, so hidden rows leave no gap.
    qreal y = kFirstRowY;
    for (int i = 0; i < cellRows; ++i) {
        if (!isAttributeVisible(i))
            continue;
        EntityCell& name = m_nameCells[i];
        EntityCell& type = m_typeCells[i];
        place(name, QPointF(kTextInset, y));
        // Types end at the right inset unless the name is in the way. With `right` at 190 and a
        // type 60 wide, a name 80 wide gives max(102, 130) = 130, while a name 120 wide pushes the
        // cell to 142.
        place(type, QPointF(std::max(name.naturalWidth() + 22.0, right - type.naturalWidth()), y));
        y += kRowPitch;
    }
    syncEditor();
    if (moved)
        update();
}

// ---- painting ----

void EntityItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Theme colours are read on each paint, so border and fill need just a repaint after a theme
    // switch. The cells store their text colour, which refreshTextColors() has to renew.
    const ThemeColors colors = ThemeManager::instance().colors();
    const bool dark = ThemeManager::instance().kind() == ThemeKind::Dark;

    QColor border;
    if (option && (option->state & QStyle::State_Selected)) {
        border = colors.selection;
    } else {
        border = dark ? m_fgDark : m_fgLight;
        // A colour that failed to parse is no colour at all: draw the theme's border instead.
        if (!border.isValid())
            border = colors.itemBorder;
    }
    QPen pen(border, 2.0, Qt::SolidLine);
    painter->setPen(pen);

    QColor fill = dark ? m_bgDark : m_bgLight;
    if (isUnsetColor(fill))
        fill = colors.itemFill;
    painter->setBrush(fill);

    const qreal radius =
        m_kind == EntityKind::EntityView ? 2 * entity_box::kCornerRadius : entity_box::kCornerRadius;
    painter->drawRoundedRect(m_rect, radius, radius, Qt::AbsoluteSize);
    painter->drawLine(QPointF(m_rect.x(), m_rect.y() + kHeaderHeight),
                      QPointF(m_rect.x() + m_rect.width(), m_rect.y() + kHeaderHeight));

    if (m_dragActive && m_dropIndex >= 0) {
        painter->save();
        // m_dropIndex counts all rows, but the line is placed by the visible ones. Index 3 with
        // row 1 hidden gives `before` = 2, so the line lies two row pitches below kFirstRowY.
        int before = 0;
        for (int i = 0; i < m_dropIndex && i < m_attributes.size(); ++i) {
            if (isAttributeVisible(i))
                ++before;
        }
        const qreal y = kFirstRowY + kRowPitch * before;
        QPen indicator(colors.selection, 2.0, Qt::SolidLine, Qt::RoundCap);
        painter->setPen(indicator);
        painter->drawLine(QPointF(kTextInset, y), QPointF(m_rect.width() - kTextInset, y));
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.selection);
        painter->drawEllipse(QPointF(kTextInset, y), 3.5, 3.5);
        painter->drawEllipse(QPointF(m_rect.width() - kTextInset, y), 3.5, 3.5);
        painter->restore();
    }

    // The cells, over the box; the one under the editor is the editor's.
    const bool onScreen = widget != nullptr;
    const QColor frameColor = colors.edgeSelection;
    // A vector drawing writes out every state the painter is saved in or restored to. There each cell is
    // drawn as the scene draws a child item, so that the file comes out as it did when cells were items:
    // back to the state the scene saved for the box, the cell's transform, a save (popped by the next
    // cell, the last one by the scene), the opacity.
    const QPaintEngine* engine = painter->paintEngine();
    const bool replayItemStates = engine && engine->type() != QPaintEngine::Raster;
    // Both are read ahead of the first restore() below, which may discard the values the cells are
    // placed and faded against.
    const QTransform boxTransform = painter->worldTransform();
    const qreal boxOpacity = painter->opacity();
    auto paintCell = [&](const EntityCell& cell, const CellRef& ref) {
        if (!cell.isVisible() || (isEditorOver(ref) && m_editor->isVisible()))
            return;
        if (!replayItemStates) {
            cell.paint(painter, onScreen, frameColor, m_highlightsShown);
            return;
        }
        // This restore() pops the save made by the scene or by the previous cell, and the save()
        // below replaces it. The two must stay paired, or the painter's state stack is out of step
        // when the scene takes over again.
        painter->restore();
        painter->setWorldTransform(QTransform::fromTranslate(cell.pos().x(), cell.pos().y()) * boxTransform);
        painter->save();
        painter->setOpacity(boxOpacity * cell.opacity());
        cell.paintContents(painter, onScreen, frameColor, m_highlightsShown);
    };
    paintCell(m_titleCell, CellRef::title());
    const int rows = std::min(m_nameCells.size(), m_typeCells.size());
    for (int i = 0; i < rows; ++i) {
        paintCell(m_nameCells.at(i), CellRef::name(i));
        paintCell(m_typeCells.at(i), CellRef::type(i));
    }
}

// ---- colours ----

EntityColorScheme EntityItem::effectiveColorScheme(ThemeKind kind) const
{
    // Resolves the colours for the theme asked for rather than the one in use; dualColorScheme()
    // relies on that to get both.
    const bool dark = kind == ThemeKind::Dark;
    const ThemeColors theme = dark ? ThemeManager::darkColors() : ThemeManager::lightColors();
    auto orTheme = [](const QColor& own, const QColor& fallback) {
        return isUnsetColor(own) ? fallback : own;
    };

    EntityColorScheme scheme;
    scheme.background = orTheme(dark ? m_bgDark : m_bgLight, theme.itemFill);
    scheme.header = orTheme(dark ? m_hdrDark : m_hdrLight, theme.itemHeader);
    const QColor border = dark ? m_fgDark : m_fgLight;
    // Unlike the other colours, a fully transparent border is kept as a choice, and only an
    // invalid one gives way to the theme, as in paint().
    scheme.border = border.isValid() ? border : theme.itemBorder;
    scheme.text = orTheme(dark ? m_txtDark : m_txtLight, theme.text);
    return scheme;
}

DualThemeColorScheme EntityItem::dualColorScheme() const
{
    DualThemeColorScheme scheme;
    scheme.light = effectiveColorScheme(ThemeKind::Light);
    scheme.dark = effectiveColorScheme(ThemeKind::Dark);
    return scheme;
}

// Takes the values as they are, so unset ones keep following the theme. Passing in the result of
// dualColorScheme() instead fixes the theme's present colours as the box's own, since that result
// is already resolved.
void EntityItem::setColorScheme(const DualThemeColorScheme& scheme)
{
    m_bgLight = scheme.light.background;
    m_hdrLight = scheme.light.header;
    m_fgLight = scheme.light.border;
    m_txtLight = scheme.light.text;
    m_bgDark = scheme.dark.background;
    m_hdrDark = scheme.dark.header;
    m_fgDark = scheme.dark.border;
    m_txtDark = scheme.dark.text;
    refreshTextColors();
    update();
}

QColor EntityItem::currentTextColor() const
{
    const bool dark = ThemeManager::instance().kind() == ThemeKind::Dark;
    const QColor own = dark ? m_txtDark : m_txtLight;
    return isUnsetColor(own) ? ThemeManager::instance().colors().text : own;
}

// Pushes the colour into the cells, since they draw with a stored colour and do not ask the theme,
// and into the open editor, which holds a copy of its own.
void EntityItem::refreshTextColors()
{
    const QColor color = currentTextColor();
    m_titleCell.setColor(color);
    for (EntityCell& cell : m_nameCells)
        cell.setColor(color);
    for (EntityCell& cell : m_typeCells)
        cell.setColor(color);
    if (m_editor && m_editor->defaultTextColor() != color) {
        m_editor->setDefaultTextColor(color);
        // Setting the text again makes the whole of it take the new colour; an editor being edited keeps
        // its cursor and selection.
        if (!m_editor->isEditing())
            m_editor->setPlainText(m_editor->toPlainText());
    }
    update();
}

void EntityItem::refreshColors()
{
    refreshTextColors();
    update();
}

// ---- kind, keys and row style ----

void EntityItem::setKind(EntityKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    // A view has no keys: flags and edge ids are erased, not hidden, so going back to Table does
    // not bring them back. The rows are restyled at once because bold, italic and underline derive
    // from the flags.
    if (m_kind == EntityKind::EntityView) {
        for (int i = 0; i < m_attributes.size(); ++i) {
            EntityAttribute& row = m_attributes[i];
            row.isPrimaryKey = false;
            row.isUniqueKey = false;
            row.isForeignKey = false;
            row.fkEdgeId.clear();
            styleAttributeRow(i);
        }
    }
    update();
}

void EntityItem::setAttributeKeyFlags(int index, bool primaryKey, bool uniqueKey)
{
    // value() copies the row, or gives a default one for a bad index, which takeRowKeys() then
    // refuses. Starting from the copy keeps the foreign-key flag and the edge id as they were.
    EntityAttribute keys = m_attributes.value(index);
    keys.isPrimaryKey = primaryKey;
    keys.isUniqueKey = uniqueKey;
    if (takeRowKeys(index, keys))
        update();
}

// Takes over just the key fields of `keys`; its name, type and the rest are ignored. The result is
// true only when something changed, so the caller knows whether to repaint. Views refuse keys
// altogether.
bool EntityItem::takeRowKeys(int index, const EntityAttribute& keys)
{
    if (m_kind == EntityKind::EntityView || index < 0 || index >= m_attributes.size())
        return false;
    EntityAttribute& row = m_attributes[index];
    if (row.isPrimaryKey == keys.isPrimaryKey && row.isUniqueKey == keys.isUniqueKey &&
        row.isForeignKey == keys.isForeignKey && row.fkEdgeId == keys.fkEdgeId)
        return false;
    row.isPrimaryKey = keys.isPrimaryKey;
    row.isUniqueKey = keys.isUniqueKey;
    row.isForeignKey = keys.isForeignKey;
    row.fkEdgeId = keys.fkEdgeId;
    styleAttributeRow(index);
    return true;
}

// Derives the style afresh from the flags, so a second call changes nothing. In a table, a primary
// key that is also foreign becomes bold italic with its name underlined, and a unique key is bold
// without the line. An inherited row of a view is italic whatever its flags.
void EntityItem::styleAttributeRow(int index)
{
    if (index < 0 || index >= m_attributes.size())
        return;
    const EntityAttribute& row = m_attributes.at(index);
    const bool italicOnly = row.inherited && m_kind == EntityKind::EntityView;

    auto restyle = [&](EntityCell& cell) {
        QFont font = cell.font();
        font.setWeight(QFont::Normal);
        // The cell draws the underline itself, over the text without its trailing white space, so
        // the font must not carry one.
        font.setUnderline(false);
        font.setStyle(QFont::StyleNormal);
        if (italicOnly) {
            font.setItalic(true);
        } else {
            if (row.isPrimaryKey || row.isUniqueKey)
                font.setWeight(QFont::Bold);
            if (row.isForeignKey)
                font.setItalic(true);
        }
        cell.setFont(font);
    };
    if (index < m_nameCells.size()) {
        restyle(m_nameCells[index]);
        m_nameCells[index].setUnderlined(row.isPrimaryKey && m_kind == EntityKind::Table);
    }
    if (index < m_typeCells.size()) {
        restyle(m_typeCells[index]);
        m_typeCells[index].setUnderlined(false);
    }
    if (m_editorCell.row == index)
        syncEditor();
    update();
}

// ---- edited row ----

void EntityItem::setEditedRow(SingleLineTextItem* cell)
{
    // An editor over the title, or one that is not this box's current editor, ends up as row -1
    // and takes the frame away instead of setting one.
    const std::optional<CellRef> ref = cellOfEditor(cell);
    const int row = ref && ref->column != CellRef::Title ? ref->row : -1;
    if (row < 0 || row >= m_nameCells.size()) {
        clearEditedRow();
        return;
    }
    // At most one entity of the scene shows the edit frame, so the others give theirs up first.
    if (QGraphicsScene* s = scene()) {
        const QList<QGraphicsItem*> items = s->items();
        for (QGraphicsItem* item : items) {
            if (item != this && item->type() == EntityItem::Type)
                static_cast<EntityItem*>(item)->clearEditedRow();
        }
    }
    // The old row is cleared before m_editedRow changes, because clearEditedRow() finds the frame
    // to remove through it.
    if (row != m_editedRow) {
        clearEditedRow();
        m_editedRow = row;
    }
    m_nameCells[row].setShowsEditFrame(true);
    if (row < m_typeCells.size())
        m_typeCells[row].setShowsEditFrame(true);
    syncEditor();
    update();
}

void EntityItem::clearEditedRow()
{
    if (m_editedRow < 0)
        return;
    const int old = m_editedRow;
    m_editedRow = -1;
    for (QList<EntityCell>* cells : {&m_nameCells, &m_typeCells}) {
        // The row may have been removed since it was framed, hence the check against each list.
        if (old < cells->size())
            (*cells)[old].setShowsEditFrame(false);
    }
    syncEditor();
    update();
}

void EntityItem::cellFocusChanged(SingleLineTextItem* cell, bool focused)
{
    if (focused) {
        setEditedRow(cell);
        return;
    }
    // Checked once the focus has settled, so Tab from name to type cell keeps the frame.
    if (cell == m_editor.data())
        scheduleSettle();
}

// Several focus changes in one pass of the event loop lead to a single settleEditor() call. With
// `this` as the timer's context, the call is dropped if the entity is deleted first.
void EntityItem::scheduleSettle()
{
    if (m_settleScheduled)
        return;
    m_settleScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        m_settleScheduled = false;
        settleEditor();
    });
}

// Closes an editor that has neither the focus nor an edit in progress, then removes the frame
// unless the focus is in the framed row. After Tab from name to type in row 2, the focused
// editor's row still equals m_editedRow, so the frame stays.
void EntityItem::settleEditor()
{
    SingleLineTextItem* editor = m_editor.data();
    // A scene that went inactive (a modal box, another window) keeps its focus item for its return.
    const bool sceneActive = !scene() || scene()->isActive();
    if (editor && sceneActive && !editor->hasFocus() && !editor->isEditing()) {
        closeEditor();
        editor = nullptr;
    }
    const bool focusInRow = editor && editor->hasFocus() && m_editorCell.column != CellRef::Title &&
                            m_editorCell.row == m_editedRow;
    if (m_editedRow >= 0 && !focusInRow)
        clearEditedRow();
}

// Carries state one way, from the cell to the editor over it. The text is held back during
// editing, as the cell still has its own value and would overwrite what is being typed; font,
// colour, place and frame are passed on regardless.
void EntityItem::syncEditor()
{
    SingleLineTextItem* editor = m_editor.data();
    const EntityCell* source = editor ? mutableCell(m_editorCell) : nullptr;
    if (!source)
        return;
    if (!editor->isEditing() && editor->toPlainText() != source->text())
        editor->setPlainText(source->text());
    if (editor->font() != source->font())
        editor->setFont(source->font());
    if (editor->defaultTextColor() != source->color())
        editor->setDefaultTextColor(source->color());
    if (editor->isUnderlined() != source->isUnderlined())
        editor->setUnderlined(source->isUnderlined());
    if (editor->pos() != source->pos())
        editor->setPos(source->pos());
    editor->setVisible(source->isVisible());
    editor->setOpacity(source->opacity());
    editor->isLastRow = source->isLastRow();
    const bool highlighted = source->isHighlighted() && m_highlightsShown;
    if (editor->highlighted != highlighted || editor->showEditFrame != source->showsEditFrame()) {
        editor->highlighted = highlighted;
        editor->showEditFrame = source->showsEditFrame();
        editor->update();
    }
}

void EntityItem::closeEditor()
{
    SingleLineTextItem* editor = m_editor.data();
    // Emptied before the editor is hidden, so a loss of focus caused by hide() no longer matches
    // the current editor in cellFocusChanged() and schedules nothing.
    m_editor.clear();
    m_editorCell = CellRef::title();
    if (!editor)
        return;
    // The editor may be the very sender whose signal is being handled further up the stack: cut it off
    // and hide it now, free it once control is back in the event loop.
    disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    editor->deleteLater();
    update();
}

// Gives the keyboard focus to a cell, laying an editor over it if none is there yet. Returns null
// when the cell does not exist, or when ending the previous edit removes it or this entity.
SingleLineTextItem* EntityItem::focusCell(const CellRef& ref)
{
    EntityCell* source = mutableCell(ref);
    if (!source)
        return nullptr;
    if (!isEditorOver(ref)) {
        // One editor at a time: the one over another cell ends its editing (kept, as on loss of focus)
        // and goes.
        if (SingleLineTextItem* previous = m_editor.data()) {
            // Ending an edit runs the connected slots, which may rebuild the rows or delete this
            // entity. Hence the guard, and the second mutableCell() below, as the first pointer
            // may be stale by then.
            const QPointer<EntityItem> self(this);
            if (previous->isEditing())
                previous->finishEditing();
            if (!self)
                return nullptr;
            closeEditor();
            source = mutableCell(ref);
            if (!source)
                return nullptr;
        }
        auto* editor = new SingleLineTextItem(this);
        editor->pauseLayout();
        editor->setPlainText(source->text());
        editor->setFont(source->font());
        editor->setDefaultTextColor(source->color());
        editor->setAlignment(source->alignment());
        editor->placeholderText = source->placeholder();
        editor->completionEnabled = ref.column == CellRef::Type;
        editor->setUnderlined(source->isUnderlined());
        editor->resumeLayout();
        // Clicks on the editor reach the box until editing starts: the box starts row drags and edits.
        editor->setAcceptedMouseButtons(Qt::NoButton);
        // Both members are set before syncEditor() runs, as it finds the editor and its source
        // cell through them.
        m_editor = editor;
        m_editorCell = ref;
        if (ref.column == CellRef::Title) {
            connect(editor, &SingleLineTextItem::editingFinished, this, &EntityItem::finishTitleEditing);
        } else {
            connect(editor, &SingleLineTextItem::newAttributeRequested, this,
                    &EntityItem::onNewAttributeRequested);
            connect(editor, &SingleLineTextItem::editingFinished, this,
                    &EntityItem::onAttributeEditingFinished);
        }
        syncEditor();
        update();
    }
    SingleLineTextItem* editor = m_editor.data();
    if (!editor->hasFocus())
        editor->setFocus(Qt::MouseFocusReason);
    // Read again from the member, because handling the focus may have closed the editor; the
    // result is then null.
    return m_editor.data();
}

// Adds to focusCell() the step that starts the text edit. The mouse buttons are handed back first,
// so clicks go to the editor instead of the box. The guarded pointer makes an editor deleted
// during startEditing() come back as null.
SingleLineTextItem* EntityItem::beginEditingCell(const CellRef& ref)
{
    const QPointer<SingleLineTextItem> editor = focusCell(ref);
    if (!editor)
        return nullptr;
    editor->setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    editor->startEditing();
    return editor.data();
}

// Switches row highlights for the whole box. The cells keep their own flags, so turning it on
// again brings the same rows back.
void EntityItem::setRowHighlightsShown(bool shown)
{
    if (shown == m_highlightsShown)
        return;
    m_highlightsShown = shown;
    syncEditor();
    update();
}

// Undoes what a row drag leaves on the box: faded cells, the dragged key, the drop line and the
// cursor. The editor has an opacity of its own, so syncEditor() has to come after the loops.
void EntityItem::resetAttributeDrag()
{
    for (EntityCell& cell : m_nameCells)
        cell.setOpacity(1.0);
    for (EntityCell& cell : m_typeCells)
        cell.setOpacity(1.0);
    syncEditor();
    m_dragActive = false;
    m_draggedRowKey = 0;
    m_dropIndex = -1;
    unsetCursor();
    update();
}

// ---- file-level helpers ----

bool isBlank(const QString& text)
{
    // Works on code points, so a character stored as a surrogate pair is judged whole. A tab
    // followed by a zero-width space is blank, as is an empty text; one visible letter makes the
    // result false.
    const QList<uint> codePoints = text.toUcs4();
    for (uint ch : codePoints) {
        if (QChar::isPrint(ch) && !QChar::isSpace(ch) && QChar::category(ch) != QChar::Other_Format)
            return false;
    }
    return true;
}

// Leading white space stays: "  id  " becomes "  id". A text of white space alone runs `end` down
// to 0 and comes back empty.
QString rightTrimmed(const QString& text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// qobject_cast turns a null scene, or one of another class, into null; either way the default
// integer type is looked up with an empty dialect name.
QString defaultIntegerTypeForScene(QGraphicsScene* scene)
{
    const ERScene* erScene = qobject_cast<ERScene*>(scene);
    return defaultIntegerType(erScene ? erScene->dialect() : QString());
}
