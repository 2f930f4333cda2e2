#pragma once

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/ERScene.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Two tables in a diagram scene, the to table to the right of and below the from table, joined by an
// edge from `a` to `b` without foreign-key rows.
struct TwoTables {
    explicit TwoTables(QPointF bPos = QPointF(400, 200), QPointF aPos = QPointF(0, 0))
    {
        a = new EntityItem(QStringLiteral("A"), QSizeF(150, 70));
        a->setId(QStringLiteral("entity-a"));
        a->setPos(aPos);
        scene.addItem(a);
        b = new EntityItem(QStringLiteral("B"), QSizeF(150, 70));
        b->setId(QStringLiteral("entity-b"));
        b->setPos(bPos);
        scene.addItem(b);
        edge = scene.createEdge(a, b, false);
        edge->updatePath();
    }

    QPointF fromAnchor() const { return edge->fromSlot()->anchorScenePos(); }
    QPointF toAnchor() const { return edge->toSlot()->anchorScenePos(); }

    ERScene scene;
    EntityItem* a = nullptr;
    EntityItem* b = nullptr;
    EdgeItem* edge = nullptr;
};

// Sends a mouse event of `type` at a scene position straight to an item.
inline void sendSceneMouse(QGraphicsScene& scene, QGraphicsItem* item, QEvent::Type type, QPointF scenePos,
                           Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setPos(item->mapFromScene(scenePos));
    event.setScreenPos(QPoint(100, 100));
    event.setButton(button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
    event.setModifiers(modifiers);
    event.setAccepted(false);
    scene.sendEvent(item, &event);
}
