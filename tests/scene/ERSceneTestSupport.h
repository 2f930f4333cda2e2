#pragma once

#include "diagram/items/EntityItem.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QList>

// The scene's items of one item class, bottom first.
template <typename T> QList<T*> itemsOfType(const QGraphicsScene& scene)
{
    QList<T*> result;
    const QList<QGraphicsItem*> all = scene.items(Qt::AscendingOrder);
    for (QGraphicsItem* item : all) {
        if (item->type() == T::Type)
            result.append(static_cast<T*>(item));
    }
    return result;
}

// The first entity with this title, or null.
inline EntityItem* entityTitled(const QGraphicsScene& scene, const QString& title)
{
    const QList<EntityItem*> entities = itemsOfType<EntityItem>(scene);
    for (EntityItem* e : entities) {
        if (e->title() == title)
            return e;
    }
    return nullptr;
}

// A left-button mouse event of `type` at a scene position, sent straight to an item.
inline void sendLeftMouse(QGraphicsScene& scene, QGraphicsItem* item, QEvent::Type type, QPointF scenePos)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setPos(item->mapFromScene(scenePos));
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    scene.sendEvent(item, &event);
}
