/*
 * Gives a boxed item its moving, resizing, hover cursor, context menu and JSON geometry. A press
 * is first offered to the resize code; if it hits a handle, the moves that follow set position and
 * size until the release, and otherwise the events go to the base class and move or select the
 * item. Subclasses supply the smallest size and the style dialog request. m_size determines the
 * bounding rectangle, so each change of it here is announced to the scene beforehand.
 */
#include "diagram/items/ResizableBoxItem.h"

#include "diagram/items/SceneCoordinates.h"
#include "diagram/scene/ERScene.h"
#include "model/ModelJson.h"

#include <QAction>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QJsonObject>
#include <QJsonValue>
#include <QMenu>
#include <QPointer>

ERScene* execColorsAndFontsMenu(QGraphicsObject* item, const QPoint& screenPos)
{
    if (!item)
        return nullptr;
    // Selects the item in addition to what is already selected; the rest of the selection stays.
    item->setSelected(true);
    // The menu runs its own event loop: the item may be deleted before it returns.
    QPointer<QGraphicsObject> guard(item);
    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("Colors and fonts\u2026"));
    QAction* chosen = menu.exec(screenPos);
    // The guard is tested before the item is touched again. A dismissed menu returns a null
    // action.
    if (!guard || !chosen || chosen != action)
        return nullptr;
    return qobject_cast<ERScene*>(guard->scene());
}

ResizableBoxItem::ResizableBoxItem(qreal layer, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_id(newObjectId()), m_layer(layer)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setZValue(m_layer);
}

QRectF ResizableBoxItem::boundingRect() const
{
    // The margin of 6 is half the 12 x 12 hit square of a handle, so handles centred on the border
    // fit inside: an 80 x 40 box gives 92 x 52 starting at (-6, -6).
    return QRectF(-6, -6, m_size.width() + 12, m_size.height() + 12);
}

void ResizableBoxItem::writeBoxJson(QJsonObject& json, const QString& kind) const
{
    json.insert(QStringLiteral("kind"), kind);
    json.insert(QStringLiteral("id"), m_id);
    json.insert(QStringLiteral("x"), pos().x());
    json.insert(QStringLiteral("y"), pos().y());
    json.insert(QStringLiteral("width"), m_size.width());
    json.insert(QStringLiteral("height"), m_size.height());
}

void ResizableBoxItem::readIdAndPosition(const QJsonObject& json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (id.isString())
        m_id = id.toString();
    // A coordinate that is missing or no number keeps the current one.
    setPos(sceneCoordinateFromJson(json.value(QStringLiteral("x")), pos().x()),
           sceneCoordinateFromJson(json.value(QStringLiteral("y")), pos().y()));
}

void ResizableBoxItem::finishReading(const QSizeF& size)
{
    prepareGeometryChange();
    m_size = size;
    setZValue(m_layer);
    update();
}

QVariant ResizableBoxItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // A subclass's shape may depend on the selection, as the group frame's does, so the scene is
    // told before the state flips.
    if (change == ItemSelectedChange)
        prepareGeometryChange();
    else if (change == ItemSceneHasChanged)
        setZValue(m_layer);
    return QGraphicsObject::itemChange(change, value);
}

void ResizableBoxItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (beginResizeDrag(this, box(), event, &m_resize))
        return;
    QGraphicsObject::mousePressEvent(event);
}

void ResizableBoxItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_resize.isActive()) {
        QGraphicsObject::mouseMoveEvent(event);
        return;
    }
    // Computed from the state at the press rather than from the previous move, so steps do not add
    // up.
    const QRectF rect = resizeDragRect(m_resize, event, minimumBoxSize());
    prepareGeometryChange();
    setPos(rect.topLeft());
    m_size = rect.size();
    update();
    event->accept();
}

void ResizableBoxItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (endResizeDrag(this, event, &m_resize))
        return;
    QGraphicsObject::mouseReleaseEvent(event);
}

void ResizableBoxItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    updateResizeCursor(this, box(), event->pos());
    QGraphicsObject::hoverMoveEvent(event);
}

void ResizableBoxItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    unsetCursor();
    QGraphicsObject::hoverLeaveEvent(event);
}

void ResizableBoxItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // A non-null scene also means that the item survived the menu, so the virtual call is valid.
    // Accepting afterwards touches nothing but the event.
    if (ERScene* diagram = execColorsAndFontsMenu(this, event->screenPos()))
        requestStyleDialog(diagram);
    event->accept();
}
