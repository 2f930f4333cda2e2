/*
 * Holds the text, font and colours of an annotation and puts a child editor in place while it is
 * edited. startEditing creates the editor, whose editingFinished signal leads to finishEditing,
 * which hands the typed text to setText. A set m_editor is the mark of an edit in progress, and
 * the font and colour setters pass their values on to it. New text or a new font can enlarge the
 * box through growToNaturalSize.
 */
#include "diagram/items/TextItem.h"

#include "diagram/scene/ERScene.h"
#include "diagram/style/TextItemStyle.h"
#include "diagram/style/ThemeManager.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainterPath>

#include <algorithm>

TextItem::TextItem(const QString& text, QGraphicsItem* parent) : ResizableBoxItem(1000, parent), m_text(text)
{
    const TextItemStyle style = defaultTextItemStyle();
    m_font = style.font;
    m_colorLight = style.colorLight;
    m_colorDark = style.colorDark;
    // Has to follow the font, which naturalSize measures with.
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

// The 8 covers the 4 that paint leaves on each side: text 50 wide and 14 high needs 58 x 20, while
// text 10 wide gets the minimum width of 24.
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

// Each dimension grows on its own: a box of 100 x 16 with a natural size of 60 x 20 becomes 100 x
// 20.
void TextItem::growToNaturalSize()
{
    const QSizeF natural = naturalSize();
    if (natural.width() > m_size.width() || natural.height() > m_size.height()) {
        // The scene must hear of the change before m_size takes its new value, or its index keeps
        // outdated bounds.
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
    // The corner of the text rectangle that paint uses.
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

    // Cleared and disconnected before hiding: hiding can take the focus away, and a second
    // editingFinished would otherwise lead back in here.
    m_editor.clear();
    QObject::disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    editor->setParentItem(nullptr);
    // Deferred: the editor's own signal is being handled right now.
    editor->deleteLater();

    update();
    setText(newText);
}

QPainterPath TextItem::shape() const
{
    QPainterPath path;
    // A selected item can be hit in its whole bounding rectangle, not only in the box.
    path.addRect(isSelected() ? boundingRect() : box());
    return path;
}

void TextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    startEditing();
    event->accept();
}

QSizeF TextItem::minimumBoxSize() const
{
    const QSizeF natural = naturalSize();
    return QSizeF(std::max(natural.width(), 16.0), std::max(natural.height(), 12.0));
}

void TextItem::requestStyleDialog(ERScene* scene)
{
    emit scene->textStyleDialogRequested();
}
