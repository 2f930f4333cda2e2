#pragma once

#include "diagram/items/EntityItem.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

namespace entitydrag {

// Drags `entity` with the left button by its header, as the user does, by `offset`: a press, one move
// and the release there.
inline void dragBy(QGraphicsScene& scene, EntityItem* entity, QPointF offset)
{
    const QPointF grip = entity->mapToScene(QPointF(4, 5));
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setPos(entity->mapFromScene(at));
        event.setLastScenePos(type == QEvent::GraphicsSceneMouseMove ? grip : at);
        event.setButton(button);
        event.setButtons(buttons);
        event.setButtonDownScenePos(Qt::LeftButton, grip);
        event.setButtonDownPos(Qt::LeftButton, entity->mapFromScene(grip));
        scene.sendEvent(entity, &event);
    };
    send(QEvent::GraphicsSceneMousePress, grip, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, grip + offset, Qt::NoButton, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, grip + offset, Qt::LeftButton, Qt::NoButton);
}

} // namespace entitydrag
