#pragma once

#include "diagram/routing/SlotSide.h"

#include <QGraphicsRectItem>
#include <QPointF>

class EdgeItem;
class EntityItem;

// The small handle on an entity's border where one end of an edge attaches. A child of its entity,
// so it moves with the box; the user drags it along the outline.
class SlotItem : public QGraphicsRectItem {
public:
    enum { Type = QGraphicsItem::UserType + 102 };

    explicit SlotItem(EntityItem* entity);
    ~SlotItem() override;

    int type() const override { return Type; }

    // The rectangle the handle lives on, in the parent's coordinates.
    QRectF parentRect() const;

    void setShown(bool shown);
    void setActive(bool active);
    bool isShown() const { return shown_; }
    bool isActive() const { return active_; }

    void snapToSide();
    void clampIntoParent();
    QPointF anchorScenePos() const;

    // Read and written directly by the edge, the slot pool and the edge JSON.
    EdgeItem* edge = nullptr;
    SlotSide side = SlotSide::Right;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void applyOpacity();
    void applyLook();

    QPointF pressOffset_;
    bool shown_ = false;
    bool active_ = false;
};
