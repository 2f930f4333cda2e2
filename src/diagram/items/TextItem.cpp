#include "diagram/items/TextItem.h"

#include "diagram/items/ThemeManager.h"
#include "diagram/scene/ERScene.h"
#include "dialogs/TextItemStyle.h"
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
    : QGraphicsObject(parent), id_(newObjectId()), text_(text)
{
    const TextItemStyle style = defaultTextItemStyle();
    font_ = style.font;
    colorLight_ = style.colorLight;
    colorDark_ = style.colorDark;
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setZValue(1000);
    size_ = naturalSize();
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        if (editor_)
            editor_->setDefaultTextColor(effectiveColor());
        update();
    });
}

TextItem::~TextItem()
{
    // The editor is a child item: the base destructor deletes it right after this. Cut it off first so that
    // the focus loss of its deletion reports nothing back to a half-destroyed item.
    if (SingleLineTextItem* editor = editor_.data()) {
        editor_.clear();
        QObject::disconnect(editor, nullptr, this, nullptr);
        editor->hide();
    }
}

QSizeF TextItem::naturalSize() const
{
    const QFontMetricsF fm(font_);
    const QString measured = text_.isEmpty() ? QStringLiteral("Text") : text_;
    return QSizeF(std::max(fm.horizontalAdvance(measured) + 8, 24.0), std::max(fm.height() + 6, 16.0));
}

QColor TextItem::effectiveColor() const
{
    const ThemeManager& theme = ThemeManager::instance();
    const QColor& stored = theme.kind() == ThemeKind::Dark ? colorDark_ : colorLight_;
    return stored.isValid() ? stored : theme.colors().text;
}

void TextItem::growToNaturalSize()
{
    const QSizeF natural = naturalSize();
    if (natural.width() > size_.width() || natural.height() > size_.height()) {
        prepareGeometryChange();
        size_ = size_.expandedTo(natural);
    }
}

void TextItem::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    growToNaturalSize();
    update();
}

void TextItem::setFont(const QFont& font)
{
    font_ = font;
    growToNaturalSize();
    if (editor_)
        editor_->setFont(font_);
    update();
}

void TextItem::setColors(const QColor& light, const QColor& dark)
{
    if (light.isValid())
        colorLight_ = light;
    if (dark.isValid())
        colorDark_ = dark;
    if (editor_)
        editor_->setDefaultTextColor(effectiveColor());
    update();
}

void TextItem::startEditing()
{
    if (editor_ || !scene())
        return;
    auto* editor = new SingleLineTextItem(this);
    editor->rowDragEnabled = false;
    editor->setFlag(ItemIsSelectable, false);
    editor->setPlainText(text_);
    editor->setFont(font_);
    editor->setDefaultTextColor(effectiveColor());
    editor->setPos(4, 2);
    editor_ = editor;
    QObject::connect(editor, &SingleLineTextItem::editingFinished, this, [this] { finishEditing(); });
    editor->startEditing();
    update();
}

void TextItem::finishEditing()
{
    SingleLineTextItem* editor = editor_.data();
    if (!editor)
        return;
    const QString typed = editor->toPlainText();
    const QString newText = typed.trimmed().isEmpty() ? QStringLiteral("Text") : typed;

    editor_.clear();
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
    return QRectF(-6, -6, size_.width() + 12, size_.height() + 12);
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
    if (beginResizeDrag(this, box(), event, &resize_))
        return;
    QGraphicsObject::mousePressEvent(event);
}

void TextItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (resize_.isActive()) {
        applyResize(event);
        return;
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void TextItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (endResizeDrag(this, event, &resize_))
        return;
    QGraphicsObject::mouseReleaseEvent(event);
}

void TextItem::applyResize(QGraphicsSceneMouseEvent* event)
{
    const QSizeF natural = naturalSize();
    const QSizeF minimum(std::max(natural.width(), 16.0), std::max(natural.height(), 12.0));
    const QRectF rect = resizeDragRect(resize_, event, minimum);
    prepareGeometryChange();
    setPos(rect.topLeft());
    size_ = rect.size();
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
