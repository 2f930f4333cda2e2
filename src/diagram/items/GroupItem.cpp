/*
 * Draws a titled, coloured frame and lets its title be edited in place. Each colour is looked up
 * when needed: the stored one for the current theme if it is valid, otherwise the theme's own. A
 * double click near the title opens a separate top-level text editor in the scene, whose finished
 * signal brings the text back and closes it. While that editor exists, the frame leaves its own
 * title unpainted, and colour or theme changes are passed on to the editor too.
 */
#include "diagram/items/GroupItem.h"

#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/style/ThemeManager.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

constexpr qreal CornerRadius = 2;

// Returns a reference to one of its arguments, so both must outlive the use of the result; the
// callers here pass members of m_colors.
const QColor& themeColor(const QColor& light, const QColor& dark)
{
    return ThemeManager::instance().kind() == ThemeKind::Dark ? dark : light;
}

} // namespace

// The size is taken as given; the minimum is applied in setGeometry(), in resize drags and when
// reading JSON.
GroupItem::GroupItem(const QString& title, const QSizeF& size, QGraphicsItem* parent)
    : ResizableBoxItem(-1000, parent), m_title(title),
      m_font(QStringLiteral("JetBrains Mono"), 10, QFont::Bold), m_colors(defaultGroupItemStyle())
{
    m_size = size;
    // Passing this as the context ends the connection together with the group. An open editor
    // holds its own copy of the text colour and would otherwise keep the old theme's.
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        if (m_titleEditor)
            m_titleEditor->setDefaultTextColor(effectiveTextColor());
        update();
    });
}

GroupItem::~GroupItem()
{
    // The editor is a top-level scene item, not a child, so it would outlive the group if it were
    // not closed here.
    closeTitleEditor();
}

QColor GroupItem::effectiveFillColor() const
{
    const QColor& stored = themeColor(m_colors.fillLight, m_colors.fillDark);
    if (stored.isValid())
        return stored;
    // The theme's fill is made translucent, with alpha 90 of 255. A stored fill keeps the alpha it
    // was given.
    QColor fill = ThemeManager::instance().colors().itemFill;
    fill.setAlpha(90);
    return fill;
}

QColor GroupItem::effectiveBorderColor() const
{
    const QColor& stored = themeColor(m_colors.borderLight, m_colors.borderDark);
    return stored.isValid() ? stored : ThemeManager::instance().colors().itemBorder;
}

QColor GroupItem::effectiveTextColor() const
{
    const QColor& stored = themeColor(m_colors.textColorLight, m_colors.textColorDark);
    return stored.isValid() ? stored : ThemeManager::instance().colors().text;
}

// Works as a partial update: each valid colour replaces its stored counterpart and the others
// stay, so a stored colour cannot be unset through this call.
void GroupItem::setColors(const QColor& fillLight, const QColor& borderLight, const QColor& textColorLight,
                          const QColor& fillDark, const QColor& borderDark, const QColor& textColorDark)
{
    const GroupItemStyle given{fillLight, borderLight, textColorLight, fillDark, borderDark, textColorDark};
    for (const GroupItemStyleColor& entry : groupItemStyleColors()) {
        if ((given.*entry.member).isValid())
            m_colors.*entry.member = given.*entry.member;
    }
    if (m_titleEditor)
        m_titleEditor->setDefaultTextColor(effectiveTextColor());
    update();
}

void GroupItem::setGeometry(const QRectF& rect)
{
    // The scene must hear of the change before m_size is altered, because boundingRect() is
    // computed from it.
    prepareGeometryChange();
    setPos(rect.topLeft());
    // A rectangle that is too small grows to the right and downwards: 50 x 100 becomes 80 x 100
    // with the same top left corner.
    m_size = QSizeF(std::max(rect.width(), MinimumWidth), std::max(rect.height(), MinimumHeight));
    update();
}

QRectF GroupItem::titleRect() const
{
    const QFontMetricsF fm(m_font);
    const QString measured = m_title.isEmpty() ? QStringLiteral("Group") : m_title;
    return QRectF(8, 4, std::max(fm.horizontalAdvance(measured) + 8, 40.0), std::max(fm.height() + 2, 16.0));
}

void GroupItem::startTitleEditing()
{
    QGraphicsScene* diagram = scene();
    if (m_titleEditor || !diagram)
        return;
    // A top-level item of its own, above the entities that the frame lies behind.
    auto* editor = new SingleLineTextItem(nullptr);
    // The editor has no entity above it whose rows could be dragged.
    editor->rowDragEnabled = false;
    editor->setFlag(ItemIsSelectable, false);
    editor->setZValue(1000);
    editor->setPlainText(m_title);
    editor->setFont(m_font);
    editor->setDefaultTextColor(effectiveTextColor());
    // Without a parent, the editor's position is a scene position.
    editor->setPos(mapToScene(titleRect().topLeft()));
    diagram->addItem(editor);
    m_titleEditor = editor;
    // Both the pointer and this connection are in place before editing starts, so an early end of
    // editing is handled as well.
    QObject::connect(editor, &SingleLineTextItem::editingFinished, this, [this] { finishTitleEditing(); });
    editor->startEditing();
    update();
}

void GroupItem::finishTitleEditing()
{
    if (!m_titleEditor)
        return;
    // The text has to be read first, as closing clears the pointer. Blank input becomes "Group";
    // other text is kept with its outer spaces, since trimming serves only the test.
    const QString typed = m_titleEditor->toPlainText();
    closeTitleEditor();
    m_title = typed.trimmed().isEmpty() ? QStringLiteral("Group") : typed;
    update();
}

// The pointer is cleared and the signals are cut before hiding, because hiding a focused item
// takes its focus away and the editor would then report the end of editing back to this group.
void GroupItem::closeTitleEditor()
{
    SingleLineTextItem* editor = m_titleEditor.data();
    m_titleEditor.clear();
    if (!editor)
        return;
    QObject::disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    // Deferred: the editor's own signal may be being handled right now. Deleting it takes it off the scene.
    editor->deleteLater();
}

QPainterPath GroupItem::shape() const
{
    QPainterPath path;
    // A selected frame also answers in the margin around the box, where the outer halves of the
    // resize handles lie.
    path.addRoundedRect(isSelected() ? boundingRect() : box(), CornerRadius, CornerRadius);
    return path;
}

void GroupItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!painter)
        return;
    // Without a widget the frame is being rendered to something other than a view: selection
    // colour and handles are left out and the title is painted as outlines.
    const bool onScreen = widget != nullptr;
    const bool selected = onScreen && option && option->state.testFlag(QStyle::State_Selected);
    const QColor selection = ThemeManager::instance().colors().selection;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (selected)
        painter->setPen(QPen(selection, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    else
        painter->setPen(QPen(effectiveBorderColor(), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(effectiveFillColor());
    painter->drawRoundedRect(box(), CornerRadius, CornerRadius);
    painter->restore();

    if (!m_titleEditor && !m_title.isEmpty()) {
        if (onScreen) {
            painter->save();
            painter->setFont(m_font);
            painter->setPen(effectiveTextColor());
            painter->drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, m_title);
            painter->restore();
        } else {
            paintTextAsPath(painter, m_title, m_font, titleRect(), effectiveTextColor());
        }
    }

    if (selected)
        drawResizeHandles(painter, box(), selection);
}

void GroupItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    const QRectF title = titleRect();
    // The target reaches 4 beyond the title on the left, top and bottom and 8 on the right. A 40 x
    // 16 title at (8, 4) is hit from (4, 0) to (56, 24).
    const QRectF hitArea(title.x() - 4, title.y() - 4, title.width() + 12, title.height() + 8);
    if (hitArea.contains(event->pos()))
        startTitleEditing();
    event->accept();
}

void GroupItem::requestStyleDialog(ERScene* scene)
{
    emit scene->groupStyleDialogRequested();
}
