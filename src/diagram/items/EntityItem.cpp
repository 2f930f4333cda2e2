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

bool entity_detail::isUnsetColor(const QColor& color)
{
    return !color.isValid() || color.rgba() == QColor(Qt::transparent).rgba();
}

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

    m_titleText = new SingleLineTextItem(this);
    m_titleText->setPlainText(title);
    QFont titleFont(fontFamily(), kCellPointSize);
    titleFont.setWeight(QFont::Bold);
    m_titleText->setFont(titleFont);
    m_titleText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_titleText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_titleText->setDefaultTextColor(ThemeManager::instance().colors().text);
    m_titleText->setFlag(QGraphicsItem::ItemIsFocusable, true);

    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &EntityItem::refreshColors);
    connect(m_titleText, &SingleLineTextItem::editingFinished, this, &EntityItem::finishTitleEditing);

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
    // The cells outlive this part of the object while the graphics base deletes its children; nothing
    // they emit may reach the entity any more.
    if (m_titleText)
        disconnect(m_titleText, nullptr, this, nullptr);
    for (const auto& cell : std::as_const(m_nameCells)) {
        if (cell)
            disconnect(cell, nullptr, this, nullptr);
    }
    for (const auto& cell : std::as_const(m_typeCells)) {
        if (cell)
            disconnect(cell, nullptr, this, nullptr);
    }
}

QString EntityItem::id() const
{
    if (!m_id.isEmpty())
        return m_id;
    return QString::number(reinterpret_cast<quintptr>(this));
}

SingleLineTextItem* EntityItem::nameCell(int index) const
{
    return index >= 0 && index < m_nameCells.size() ? m_nameCells.at(index).data() : nullptr;
}

SingleLineTextItem* EntityItem::typeCell(int index) const
{
    return index >= 0 && index < m_typeCells.size() ? m_typeCells.at(index).data() : nullptr;
}

QRectF EntityItem::boundingRect() const
{
    return m_rect.adjusted(-kBoundingMargin, -kBoundingMargin, kBoundingMargin, kBoundingMargin);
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

int EntityItem::rowOfCell(const SingleLineTextItem* cell, bool typeCellsFirst) const
{
    if (!cell)
        return -1;
    auto indexIn = [cell](const QList<QPointer<SingleLineTextItem>>& cells) {
        for (int i = 0; i < cells.size(); ++i) {
            if (cells.at(i).data() == cell)
                return i;
        }
        return -1;
    };
    const int first = indexIn(typeCellsFirst ? m_typeCells : m_nameCells);
    return first >= 0 ? first : indexIn(typeCellsFirst ? m_nameCells : m_typeCells);
}

int EntityItem::attributeIndexOfCell(const SingleLineTextItem* cell) const
{
    const int row = rowOfCell(cell);
    return row < m_attributes.size() ? row : -1;
}

// ---- layout ----

void EntityItem::updateRowVisibility()
{
    const int cellCount = std::max(m_nameCells.size(), m_typeCells.size());
    for (int i = 0; i < cellCount; ++i) {
        const bool shown = i < m_attributes.size() && isAttributeVisible(i);
        if (SingleLineTextItem* cell = nameCell(i))
            cell->setVisible(shown);
        if (SingleLineTextItem* cell = typeCell(i))
            cell->setVisible(shown);
    }
    updateLastRowFlags();
}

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
        if (SingleLineTextItem* cell = nameCell(i))
            cell->isLastRow = (i == last);
        if (SingleLineTextItem* cell = typeCell(i))
            cell->isLastRow = (i == last);
    }
}

void EntityItem::updateSize()
{
    updateSizeSkippingEdge(QString());
}

void EntityItem::updateSizeSkippingEdge(const QString& skippedEdgeId)
{
    updateRowVisibility();

    // Natural width, no wrapping; a cell already there is left alone so that nothing repaints.
    auto unwrap = [](SingleLineTextItem* cell) {
        if (cell && cell->textWidth() != -1)
            cell->setTextWidth(-1);
    };
    for (const auto& cell : std::as_const(m_nameCells))
        unwrap(cell);
    for (const auto& cell : std::as_const(m_typeCells))
        unwrap(cell);
    unwrap(m_titleText);

    const int shown = visibleAttributeCount();
    qreal maxName = 0.0;
    qreal maxType = 0.0;
    const int cellRows = std::min(m_nameCells.size(), m_typeCells.size());
    for (int i = 0; i < cellRows; ++i) {
        if (!isAttributeVisible(i))
            continue;
        if (SingleLineTextItem* cell = nameCell(i))
            maxName = std::max(maxName, cell->naturalWidth());
        if (SingleLineTextItem* cell = typeCell(i))
            maxType = std::max(maxType, cell->naturalWidth());
    }
    const qreal titleWidth = m_titleText ? m_titleText->boundingRect().width() : 0.0;

    // Importers space their boxes by the same size.
    const QSizeF size = entityBoxSize(titleWidth, maxName, maxType, shown);
    const qreal width = size.width();
    const qreal height = size.height();

    if (qFuzzyCompare(width, m_rect.width()) && qFuzzyCompare(height, m_rect.height())) {
        layoutRows();
        snapSlotsAndUpdateEdges(skippedEdgeId);
        return;
    }

    prepareGeometryChange();
    m_rect = QRectF(0, 0, width, height);
    layoutRows();
    snapSlotsAndUpdateEdges(skippedEdgeId);
    update();
}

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

void EntityItem::layoutRows()
{
    updateRowVisibility();

    const int cellRows = std::min(m_nameCells.size(), m_typeCells.size());
    qreal needed = m_titleText ? m_titleText->boundingRect().width() : 0.0;
    if (cellRows > 0) {
        qreal maxName = 0.0;
        qreal maxType = 0.0;
        for (int i = 0; i < cellRows; ++i) {
            SingleLineTextItem* nameItem = nameCell(i);
            SingleLineTextItem* typeItem = typeCell(i);
            if (!nameItem || !typeItem || !isAttributeVisible(i))
                continue;
            maxName = std::max(maxName, nameItem->naturalWidth());
            maxType = std::max(maxType, typeItem->naturalWidth());
        }
        if (maxName > 0.0 || maxType > 0.0)
            needed = std::max(needed, maxName + 12.0 + maxType);
    }

    if (m_rect.width() < needed + 20.0) {
        prepareGeometryChange();
        m_rect.setWidth(needed + 20.0);
    }
    const qreal width = m_rect.width();
    const qreal right = width - kTextInset;

    if (m_titleText) {
        const QFontMetricsF metrics(m_titleText->font());
        const qreal x = std::max(kTextInset, (width - m_titleText->naturalWidth()) / 2.0);
        const qreal y = std::max(2.0, (kHeaderHeight - metrics.height()) / 2.0);
        m_titleText->setPos(x, y);
    }

    qreal y = kFirstRowY;
    for (int i = 0; i < cellRows; ++i) {
        SingleLineTextItem* nameItem = nameCell(i);
        SingleLineTextItem* typeItem = typeCell(i);
        if (!nameItem || !typeItem || !isAttributeVisible(i))
            continue;
        const qreal nameWidth = nameItem->naturalWidth();
        const qreal typeWidth = typeItem->naturalWidth();
        nameItem->setPos(kTextInset, y);
        typeItem->setPos(std::max(nameWidth + 22.0, right - typeWidth), y);
        y += kRowPitch;
    }
}

// ---- painting ----

void EntityItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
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

    const qreal radius = m_kind == EntityKind::EntityView ? 12.0 : 6.0;
    painter->drawRoundedRect(m_rect, radius, radius, Qt::AbsoluteSize);
    painter->drawLine(QPointF(m_rect.x(), m_rect.y() + kHeaderHeight),
                      QPointF(m_rect.x() + m_rect.width(), m_rect.y() + kHeaderHeight));

    if (m_dragActive && m_dropIndex >= 0) {
        painter->save();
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
}

// ---- colours ----

EntityColorScheme EntityItem::effectiveColorScheme(ThemeKind kind) const
{
    const bool dark = kind == ThemeKind::Dark;
    const ThemeColors theme = dark ? ThemeManager::darkColors() : ThemeManager::lightColors();
    auto orTheme = [](const QColor& own, const QColor& fallback) {
        return isUnsetColor(own) ? fallback : own;
    };

    EntityColorScheme scheme;
    scheme.background = orTheme(dark ? m_bgDark : m_bgLight, theme.itemFill);
    scheme.header = orTheme(dark ? m_hdrDark : m_hdrLight, theme.itemHeader);
    const QColor border = dark ? m_fgDark : m_fgLight;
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

void EntityItem::refreshTextColors()
{
    const QColor color = currentTextColor();
    auto recolour = [&color](SingleLineTextItem* cell) {
        if (!cell)
            return;
        const bool changed = cell->defaultTextColor() != color;
        cell->setDefaultTextColor(color);
        // Setting the text again makes the whole of it take the new colour. Skipped when the colour stays
        // (rows are added one by one while a diagram loads) and for a cell being edited, which keeps its
        // cursor and selection.
        if (changed && !cell->isEditing())
            cell->setPlainText(cell->toPlainText());
    };
    recolour(m_titleText);
    for (const auto& cell : std::as_const(m_nameCells))
        recolour(cell);
    for (const auto& cell : std::as_const(m_typeCells))
        recolour(cell);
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
    if (m_kind == EntityKind::EntityView || index < 0 || index >= m_attributes.size())
        return;
    EntityAttribute& row = m_attributes[index];
    if (row.isPrimaryKey == primaryKey && row.isUniqueKey == uniqueKey)
        return;
    row.isPrimaryKey = primaryKey;
    row.isUniqueKey = uniqueKey;
    styleAttributeRow(index);
    update();
}

void EntityItem::styleAttributeRow(int index)
{
    if (index < 0 || index >= m_attributes.size())
        return;
    const EntityAttribute& row = m_attributes.at(index);
    const bool italicOnly = row.inherited && m_kind == EntityKind::EntityView;

    auto restyle = [&](SingleLineTextItem* cell) {
        if (!cell)
            return;
        QFont font = cell->font();
        font.setWeight(QFont::Normal);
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
        cell->setFont(font);
    };
    SingleLineTextItem* nameItem = nameCell(index);
    SingleLineTextItem* typeItem = typeCell(index);
    restyle(nameItem);
    restyle(typeItem);
    if (nameItem)
        nameItem->setUnderlined(row.isPrimaryKey && m_kind == EntityKind::Table);
    if (typeItem)
        typeItem->setUnderlined(false);
    update();
}

// ---- edited row ----

void EntityItem::setEditedRow(SingleLineTextItem* cell)
{
    const int row = rowOfCell(cell);
    if (row < 0) {
        clearEditedRow();
        return;
    }
    if (QGraphicsScene* s = scene()) {
        const QList<QGraphicsItem*> items = s->items();
        for (QGraphicsItem* item : items) {
            if (item != this && item->type() == EntityItem::Type)
                static_cast<EntityItem*>(item)->clearEditedRow();
        }
    }
    if (row != m_editedRow) {
        clearEditedRow();
        m_editedRow = row;
    }
    for (SingleLineTextItem* frameCell : {nameCell(row), typeCell(row)}) {
        if (frameCell) {
            frameCell->showEditFrame = true;
            frameCell->update();
        }
    }
}

void EntityItem::clearEditedRow()
{
    if (m_editedRow < 0)
        return;
    const int old = m_editedRow;
    m_editedRow = -1;
    for (SingleLineTextItem* frameCell : {nameCell(old), typeCell(old)}) {
        if (frameCell) {
            frameCell->showEditFrame = false;
            frameCell->update();
        }
    }
}

void EntityItem::cellFocusChanged(SingleLineTextItem* cell, bool focused)
{
    if (focused) {
        setEditedRow(cell);
        return;
    }
    // Checked once the focus has settled, so Tab from name to type cell keeps the frame.
    QPointer<SingleLineTextItem> guarded(cell);
    QTimer::singleShot(0, this, [this, guarded]() {
        if (!guarded)
            return;
        const int row = rowOfCell(guarded);
        if (row < 0 || row != m_editedRow)
            return;
        SingleLineTextItem* nameItem = nameCell(row);
        SingleLineTextItem* typeItem = typeCell(row);
        const bool focusInRow = (nameItem && nameItem->hasFocus()) || (typeItem && typeItem->hasFocus());
        if (!focusInRow)
            clearEditedRow();
    });
}

void EntityItem::resetAttributeDrag()
{
    for (const auto& cell : std::as_const(m_nameCells)) {
        if (cell)
            cell->setOpacity(1.0);
    }
    for (const auto& cell : std::as_const(m_typeCells)) {
        if (cell)
            cell->setOpacity(1.0);
    }
    m_dragActive = false;
    m_draggedCell = nullptr;
    m_dropIndex = -1;
    unsetCursor();
    update();
}

// ---- file-level helpers ----

bool isBlank(const QString& text)
{
    const QList<uint> codePoints = text.toUcs4();
    for (uint ch : codePoints) {
        if (QChar::isPrint(ch) && !QChar::isSpace(ch) && QChar::category(ch) != QChar::Other_Format)
            return false;
    }
    return true;
}

QString rightTrimmed(const QString& text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString defaultIntegerTypeForScene(QGraphicsScene* scene)
{
    const ERScene* erScene = qobject_cast<ERScene*>(scene);
    return defaultIntegerType(erScene ? erScene->dialect() : QString());
}
