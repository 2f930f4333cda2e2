#pragma once

// Small scenes for the tests of the layout's edge handling.

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

#include <QGraphicsScene>

namespace layoutfixture {

inline EntityItem* addEntity(QGraphicsScene& scene, const QString& id, QPointF pos)
{
    auto* entity = new EntityItem(id, QSizeF(150, 70));
    entity->setId(id);
    entity->setPos(pos);
    scene.addItem(entity);
    return entity;
}

// Makes the entity taller by `rows` columns.
inline void addRows(EntityItem* entity, int rows)
{
    for (int i = 0; i < rows; ++i)
        entity->addAttribute(QStringLiteral("c%1").arg(i), QStringLiteral("INTEGER"), false, false, false,
                             false);
}

inline EdgeItem* addEdge(QGraphicsScene& scene, EntityItem* from, EntityItem* to)
{
    auto* edge = new EdgeItem(from, to, false);
    scene.addItem(edge);
    edge->updatePath();
    return edge;
}

// Puts the edge's slots on the given sides without routing it again.
inline void setSides(EdgeItem* edge, SlotSide from, SlotSide to)
{
    edge->fromSlot()->side = from;
    edge->fromSlot()->snapToSide();
    edge->toSlot()->side = to;
    edge->toSlot()->snapToSide();
}

inline EdgeItem* addEdge(QGraphicsScene& scene, EntityItem* from, EntityItem* to, SlotSide fromSide,
                         SlotSide toSide)
{
    EdgeItem* edge = addEdge(scene, from, to);
    setSides(edge, fromSide, toSide);
    return edge;
}

} // namespace layoutfixture
