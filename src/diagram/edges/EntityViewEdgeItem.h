#pragma once

#include "diagram/edges/EdgeItem.h"

// An edge between an entity view and an entity it is built from: dashed, with an arrow head instead of
// cardinality symbols.
class EntityViewEdgeItem : public EdgeItem {
public:
    EntityViewEdgeItem(EntityItem* from, EntityItem* to, bool createFKs);

    bool isEntityViewEdge() const override { return true; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void updatePen() override;
    bool supportsCardinality() const override { return false; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};
