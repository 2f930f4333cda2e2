#include "diagram/items/GroupItem.h"

#include "diagram/items/TextItem.h"
#include "diagram/items/ThemeManager.h"
#include "diagram/scene/ERScene.h"
#include "dialogs/GroupItemStyle.h"
#include "model/ModelJson.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

constexpr qreal CornerRadius = 2;

const QColor& themeColor(const QColor& light, const QColor& dark)
{
    return ThemeManager::instance().kind() == ThemeKind::Dark ? dark : light;
}

} // namespace

GroupItem::GroupItem(const QString& title, const QSizeF& size, QGraphicsItem* parent)
    : QGraphicsObject(parent), id_(newObjectId()), title_(title),
      font_(QStringLiteral("JetBrains Mono"), 10, QFont::Bold), size_(size)
{
    const GroupItemStyle style = defaultGroupItemStyle();
    fillLight_ = style.fillLight;
    fillDark_ = style.fillDark;
    borderLight_ = style.borderLight;
    borderDark_ = style.borderDark;
    textColorLight_ = style.textColorLight;
    textColorDark_ = style.textColorDark;
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setZValue(-1000);
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        if (titleEditor_)
            titleEditor_->setDefaultTextColor(effectiveTextColor());
        update();
    });
}

GroupItem::~GroupItem()
{
    closeTitleEditor();
}

QColor GroupItem::effectiveFillColor() const
{
    const QColor& stored = themeColor(fillLight_, fillDark_);
    if (stored.isValid())
        return stored;
    QColor fill = ThemeManager::instance().colors().itemFill;
    fill.setAlpha(90);
    return fill;
}

QColor GroupItem::effectiveBorderColor() const
{
    const QColor& stored = themeColor(borderLight_, borderDark_);
    return stored.isValid() ? stored : ThemeManager::instance().colors().itemBorder;
}

QColor GroupItem::effectiveTextColor() const
{
    const QColor& stored = themeColor(textColorLight_, textColorDark_);
    return stored.isValid() ? stored : ThemeManager::instance().colors().text;
}

void GroupItem::setColors(const QColor& fillLight, const QColor& borderLight, const QColor& textColorLight,
                          const QColor& fillDark, const QColor& borderDark, const QColor& textColorDark)
{
    const auto store = [](QColor& member, const QColor& value) {
        if (value.isValid())
            member = value;
    };
    store(fillLight_, fillLight);
    store(borderLight_, borderLight);
    store(textColorLight_, textColorLight);
    store(fillDark_, fillDark);
    store(borderDark_, borderDark);
    store(textColorDark_, textColorDark);
    if (titleEditor_)
        titleEditor_->setDefaultTextColor(effectiveTextColor());
    update();
}

void GroupItem::setGeometry(const QRectF& rect)
{
    prepareGeometryChange();
    setPos(rect.topLeft());
    size_ = QSizeF(std::max(rect.width(), MinimumWidth), std::max(rect.height(), MinimumHeight));
    update();
}

QRectF GroupItem::titleRect() const
{
    const QFontMetricsF fm(font_);
    const QString measured = title_.isEmpty() ? QStringLiteral("Group") : title_;
    return QRectF(8, 4, std::max(fm.horizontalAdvance(measured) + 8, 40.0), std::max(fm.height() + 2, 16.0));
}

void GroupItem::startTitleEditing()
{
    QGraphicsScene* diagram = scene();
    if (titleEditor_ || !diagram)
        return;
    // A top-level item of its own, above the entities that the frame lies behind.
    auto* editor = new SingleLineTextItem(nullptr);
    editor->rowDragEnabled = false;
    editor->setFlag(ItemIsSelectable, false);
    editor->setZValue(1000);
    editor->setPlainText(title_);
    editor->setFont(font_);
    editor->setDefaultTextColor(effectiveTextColor());
    editor->setPos(mapToScene(titleRect().topLeft()));
    diagram->addItem(editor);
    titleEditor_ = editor;
    QObject::connect(editor, &SingleLineTextItem::editingFinished, this, [this] { finishTitleEditing(); });
    editor->startEditing();
    update();
}

void GroupItem::finishTitleEditing()
{
    if (!titleEditor_)
        return;
    const QString typed = titleEditor_->toPlainText();
    closeTitleEditor();
    title_ = typed.trimmed().isEmpty() ? QStringLiteral("Group") : typed;
    update();
}

void GroupItem::closeTitleEditor()
{
    SingleLineTextItem* editor = titleEditor_.data();
    titleEditor_.clear();
    if (!editor)
        return;
    QObject::disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    // Deferred: the editor's own signal may be being handled right now. Deleting it takes it off the scene.
    editor->deleteLater();
}

QRectF GroupItem::boundingRect() const
{
    return QRectF(-6, -6, size_.width() + 12, size_.height() + 12);
}

QPainterPath GroupItem::shape() const
{
    QPainterPath path;
    path.addRoundedRect(isSelected() ? boundingRect() : frame(), CornerRadius, CornerRadius);
    return path;
}

void GroupItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!painter)
        return;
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
    painter->drawRoundedRect(frame(), CornerRadius, CornerRadius);
    painter->restore();

    if (!titleEditor_ && !title_.isEmpty()) {
        if (onScreen) {
            painter->save();
            painter->setFont(font_);
            painter->setPen(effectiveTextColor());
            painter->drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, title_);
            painter->restore();
        } else {
            paintTextAsPath(painter, title_, font_, titleRect(), effectiveTextColor());
        }
    }

    if (selected)
        drawResizeHandles(painter, frame(), selection);
}

QVariant GroupItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedChange)
        prepareGeometryChange();
    else if (change == ItemSceneHasChanged)
        setZValue(-1000);
    return QGraphicsObject::itemChange(change, value);
}

void GroupItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    const QRectF title = titleRect();
    const QRectF hitArea(title.x() - 4, title.y() - 4, title.width() + 12, title.height() + 8);
    if (hitArea.contains(event->pos()))
        startTitleEditing();
    event->accept();
}

void GroupItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (beginResizeDrag(this, frame(), event, &resize_))
        return;
    QGraphicsObject::mousePressEvent(event);
}

void GroupItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (resize_.isActive()) {
        applyResize(event);
        return;
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void GroupItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (endResizeDrag(this, event, &resize_))
        return;
    QGraphicsObject::mouseReleaseEvent(event);
}

void GroupItem::applyResize(QGraphicsSceneMouseEvent* event)
{
    setGeometry(resizeDragRect(resize_, event, QSizeF(MinimumWidth, MinimumHeight)));
    event->accept();
}

void GroupItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    updateResizeCursor(this, frame(), event->pos());
    QGraphicsObject::hoverMoveEvent(event);
}

void GroupItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    unsetCursor();
    QGraphicsObject::hoverLeaveEvent(event);
}

void GroupItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (ERScene* diagram = execColorsAndFontsMenu(this, event->screenPos()))
        emit diagram->groupStyleDialogRequested();
    event->accept();
}
