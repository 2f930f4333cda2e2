#include "diagram/items/TextItem.h"

#include "diagram/scene/ERScene.h"
#include "diagram/style/TextItemStyle.h"
#include "diagram/style/ThemeManager.h"
#include "model/ModelJson.h"

#include <QAction>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainterPath>

#include <algorithm>

ERScene* execColorsAndFontsMenu(QGraphicsObject* item, const QPoint& screenPos)
{
    if (!item)
        return nullptr;
    item->setSelected(true);
    // The menu runs its own event loop: the item may be deleted before it returns.
    QPointer<QGraphicsObject> guard(item);
    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("Colors and fonts\u2026"));
    QAction* chosen = menu.exec(screenPos);
    if (!guard || !chosen || chosen != action)
        return nullptr;
    return qobject_cast<ERScene*>(guard->scene());
}

TextItem::TextItem(const QString& text, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_id(newObjectId()), m_text(text)
{
    const TextItemStyle style = defaultTextItemStyle();
    m_font = style.font;
    m_colorLight = style.colorLight;
    m_colorDark = style.colorDark;
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setZValue(1000);
    m_size = naturalSize();
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        if (m_editor)
            m_editor->setDefaultTextColor(effectiveColor());
        update();
    });
}

TextItem::~TextItem()
{
    // The editor is a child item: the base destructor deletes it right after this. Cut it off first so that
    // the focus loss of its deletion reports nothing back to a half-destroyed item.
    if (SingleLineTextItem* editor = m_editor.data()) {
        m_editor.clear();
        QObject::disconnect(editor, nullptr, this, nullptr);
        editor->hide();
    }
}

QSizeF TextItem::naturalSize() const
{
    const QFontMetricsF fm(m_font);
    const QString measured = m_text.isEmpty() ? QStringLiteral("Text") : m_text;
    return QSizeF(std::max(fm.horizontalAdvance(measured) + 8, 24.0), std::max(fm.height() + 6, 16.0));
}

QColor TextItem::effectiveColor() const
{
    const ThemeManager& theme = ThemeManager::instance();
    const QColor& stored = theme.kind() == ThemeKind::Dark ? m_colorDark : m_colorLight;
    return stored.isValid() ? stored : theme.colors().text;
}

void TextItem::growToNaturalSize()
{
    const QSizeF natural = naturalSize();
    if (natural.width() > m_size.width() || natural.height() > m_size.height()) {
        prepareGeometryChange();
        m_size = m_size.expandedTo(natural);
    }
}

void TextItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    growToNaturalSize();
    update();
}

void TextItem::setFont(const QFont& font)
{
    m_font = font;
    growToNaturalSize();
    if (m_editor)
        m_editor->setFont(m_font);
    update();
}

void TextItem::setColors(const QColor& light, const QColor& dark)
{
    if (light.isValid())
        m_colorLight = light;
    if (dark.isValid())
        m_colorDark = dark;
    if (m_editor)
        m_editor->setDefaultTextColor(effectiveColor());
    update();
}

void TextItem::startEditing()
{
    if (m_editor || !scene())
        return;
    auto* editor = new SingleLineTextItem(this);
    editor->rowDragEnabled = false;
    editor->setFlag(ItemIsSelectable, false);
    editor->setPlainText(m_text);
    editor->setFont(m_font);
    editor->setDefaultTextColor(effectiveColor());
    editor->setPos(4, 2);
    m_editor = editor;
    QObject::connect(editor, &SingleLineTextItem::editingFinished, this, [this] { finishEditing(); });
    editor->startEditing();
    update();
}

void TextItem::finishEditing()
{
    SingleLineTextItem* editor = m_editor.data();
    if (!editor)
        return;
    const QString typed = editor->toPlainText();
    const QString newText = typed.trimmed().isEmpty() ? QStringLiteral("Text") : typed;

    m_editor.clear();
    QObject::disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    editor->setParentItem(nullptr);
    // Deferred: the editor's own signal is being handled right now.
    editor->deleteLater();

    update();
    setText(newText);
}

QRectF TextItem::boundingRect() const
{
    return QRectF(-6, -6, m_size.width() + 12, m_size.height() + 12);
}

QPainterPath TextItem::shape() const
{
    QPainterPath path;
    path.addRect(isSelected() ? boundingRect() : box());
    return path;
}

QVariant TextItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedChange)
        prepareGeometryChange();
    else if (change == ItemSceneHasChanged)
        setZValue(1000);
    return QGraphicsObject::itemChange(change, value);
}

void TextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    startEditing();
    event->accept();
}

void TextItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (beginResizeDrag(this, box(), event, &m_resize))
        return;
    QGraphicsObject::mousePressEvent(event);
}

void TextItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_resize.isActive()) {
        applyResize(event);
        return;
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void TextItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (endResizeDrag(this, event, &m_resize))
        return;
    QGraphicsObject::mouseReleaseEvent(event);
}

void TextItem::applyResize(QGraphicsSceneMouseEvent* event)
{
    const QSizeF natural = naturalSize();
    const QSizeF minimum(std::max(natural.width(), 16.0), std::max(natural.height(), 12.0));
    const QRectF rect = resizeDragRect(m_resize, event, minimum);
    prepareGeometryChange();
    setPos(rect.topLeft());
    m_size = rect.size();
    update();
    event->accept();
}

void TextItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    updateResizeCursor(this, box(), event->pos());
    QGraphicsObject::hoverMoveEvent(event);
}

void TextItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    unsetCursor();
    QGraphicsObject::hoverLeaveEvent(event);
}

void TextItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (ERScene* diagram = execColorsAndFontsMenu(this, event->screenPos()))
        emit diagram->textStyleDialogRequested();
    event->accept();
}
