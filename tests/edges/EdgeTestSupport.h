#pragma once

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/style/ThemeManager.h"

#include <QGraphicsScene>

// Helpers shared by the edge tests.
namespace edgetest {

// Puts the theme back as it was when the test started.
struct ThemeGuard {
    ThemeColors colors = ThemeManager::instance().colors();
    ThemeKind kind = ThemeManager::instance().kind();
    ~ThemeGuard() { ThemeManager::instance().restoreColors(colors, kind); }
};

inline EntityItem* addEntity(QGraphicsScene& scene, const QString& title, QPointF pos)
{
    auto* entity = new EntityItem(title, QSizeF(140, 63));
    scene.addItem(entity);
    entity->setPos(pos);
    return entity;
}

// Two entities in a scene, "a" at the origin and "b" at `bPos`, joined by an edge from a to b that is in
// the scene but not routed yet.
struct JoinedBoxes {
    QGraphicsScene scene;
    EntityItem* a = nullptr;
    EntityItem* b = nullptr;
    EdgeItem* edge = nullptr;

    explicit JoinedBoxes(QPointF bPos, bool createFKs = false)
    {
        a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        b = addEntity(scene, QStringLiteral("b"), bPos);
        edge = new EdgeItem(a, b, createFKs);
        scene.addItem(edge);
    }
    ~JoinedBoxes() { delete edge; } // edges go before their entities
};

// One entity with a self-relationship, both in a scene; the loop is not routed yet.
struct LoopedBox {
    QGraphicsScene scene;
    EntityItem* entity = nullptr;
    EdgeItem* edge = nullptr;

    LoopedBox()
    {
        entity = addEntity(scene, QStringLiteral("node"), QPointF(0, 0));
        edge = new EdgeItem(entity, entity, false);
        scene.addItem(edge);
    }
    ~LoopedBox() { delete edge; }
};

} // namespace edgetest
