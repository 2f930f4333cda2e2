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

// Runs `act` on the first popup menu or modal dialog that opens after this call, polling the event loop
// that the menu or dialog runs; gives up after about two seconds, or when `owner` (which lives on the
// test's stack) goes away.
inline void actOnNextPopup(QObject* owner, std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer(owner);
    auto tries = std::make_shared<int>(0);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act]() {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (w) {
            poll->stop();
            poll->deleteLater();
            act(w);
            return;
        }
        if (++*tries > 200) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

// Chooses the entry with this text in the next popup menu (closes it when there is none).
inline void chooseMenuEntrySoon(QObject* owner, const QString& text)
{
    actOnNextPopup(owner, [text](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu) {
            w->close();
            return;
        }
        const QList<QAction*> actions = menu->actions();
        for (QAction* action : actions) {
            if (action->text() == text) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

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
