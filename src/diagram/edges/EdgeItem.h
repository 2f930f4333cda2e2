#pragma once

#include "diagram/edges/Cardinality.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/SelfLoopRoute.h"

#include <QGraphicsPathItem>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

class QMenu;
class RoutingSession;
class QTimer;

// One relationship line of the diagram: a right-angled route between the slots of two entities, or a
// loop from an entity back to itself. The QObject base only receives the theme connection and hosts the
// edge's zero-delay timers; the item has no meta-object of its own.
class EdgeItem : public QObject, public QGraphicsPathItem {
public:
    enum { Type = QGraphicsItem::UserType + 101 };

    EdgeItem(EntityItem* from, EntityItem* to, bool createFKs);
    ~EdgeItem() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    virtual bool isEntityViewEdge() const { return false; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    virtual void updatePen();
    virtual bool supportsCardinality() const { return true; }

    // Plain accessors, without side effects.
    const QString& id() const { return m_id; }
    EntityItem* fromEntity() const { return m_from; }
    EntityItem* toEntity() const { return m_to; }
    SlotItem* fromSlot() const { return m_fromSlot; }
    SlotItem* toSlot() const { return m_toSlot; }
    const QList<QPointF>& route() const { return m_route; }
    int startCard() const { return m_startCard; }
    int endCard() const { return m_endCard; }
    bool isManualRoute() const { return m_manualRoute; }
    bool isSlotDragPreview() const { return m_slotDragPreview; }
    bool removesFksOnDestroy() const { return m_removeFksOnDestroy; }

    // Stored unchanged, without range check or repaint.
    void setStartCard(int card) { m_startCard = card; }
    void setEndCard(int card) { m_endCard = card; }
    void setRemoveFksOnDestroy(bool remove) { m_removeFksOnDestroy = remove; }

    // Routing between two different entities; empty when an entity or a slot is missing.
    QList<QPointF> computeRoute() const;
    // The same with what the given session says: whether the search runs, the lanes laid, the boxes.
    QList<QPointF> computeRoute(RoutingSession& session) const;

    // Self-relationship loops.
    int selfLoopIndex() const;
    QList<QPointF> computeSelfLoopRoute() const;

    // Applying routes and following the entities.
    void updatePath();
    void applyRoute(const QList<QPointF>& route);
    void setRoutePoints(const QList<QPointF>& points);
    QPainterPath buildRoundedPath(const QList<QPointF>& points, double radius) const;
    void refreshRoute();
    void updateAfterMove();
    void updateSlotSides();
    void placeSlots(SlotSide fromSide, SlotSide toSide);
    void resetLoopSlotSides();
    // Takes the slots the routing placed (either may be null), as placeSlots would leave them.
    void adoptSlots(SlotItem* fromSlot, SlotItem* toSlot);

    // Side choice and re-routing for the automatic layout (EdgeItemLayout.cpp).
    void chooseBestSides();
    bool rerouteAvoidingEntities();
    void recomputeRoute();
    bool crossesOtherEntities() const;

    // Called by a dying entity: the slots of that end die with it, so the edge lets go of them.
    void forgetSlotsOf(const EntityItem* entity);

    // The straight dashed line shown while one of the slots is dragged.
    void showSlotDragPreview();

    // The process-wide batch of deferred edge updates used while entities move.
    static bool updatesSuspended();
    static void setUpdatesSuspended(bool suspended);
    static bool batchedUpdates();
    static void setBatchedUpdates(bool on);
    static void setSkipFullUpdateOnFlush(bool skip);
    static void requestDeferredUpdate(EdgeItem* edge);
    static void flushPendingRefreshes();
    // The batch's single-shot timer; null before the first batched request. Tests drive it through this.
    static const QTimer* batchTimer();
    static void flushPendingUpdates();
    // Takes the edges' queued refreshes and full updates out of the batch, for a caller that lays them
    // anew right after the batch ends: each step would route them once more, for nothing.
    static void dropPendingSteps(const QList<EdgeItem*>& edges);
    // While deferred, setting a route keeps its points but leaves the item's path, and so the scene's
    // geometry bookkeeping, alone; ending the deferral gives every edge whose route changed its path
    // once. A layout that routes each edge several times defers.
    static bool pathsDeferred();
    static void setPathsDeferred(bool deferred);

    // Edge JSON and interaction on the canvas (EdgeItemJson.cpp, EdgeItemInteraction.cpp).
    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json, const QHash<QString, EntityItem*>& entities);
    void adoptLoadedRoute(const QList<QPointF>& points);
    int segmentAt(double x, double y) const;
    int segmentAt(QPointF pos) const;
    void moveSegment(double delta);
    void openEditDialog();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    // Draws the path with the item's pen but without Qt's selection rectangle.
    void paintLine(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget);

    QList<QPointF> m_route;
    // Guarded: a scene destroyed without clearing may delete an entity before its edges.
    QPointer<EntityItem> m_from;
    QPointer<EntityItem> m_to;
    SlotItem* m_fromSlot = nullptr;
    SlotItem* m_toSlot = nullptr;
    QPointF m_lastFromCentre;
    QPointF m_lastToCentre;
    int m_startCard = static_cast<int>(Cardinality::Many);
    int m_endCard = static_cast<int>(Cardinality::Many);
    bool m_slotDragPreview = false;
    bool m_manualRoute = false;
    bool m_draggingSegment = false;
    int m_draggedSegment = -1;
    int m_dragAxis = Qt::Vertical;
    QPointF m_lastDragPos;
    QString m_id;
    bool m_removeFksOnDestroy = true;
    QMenu* m_cardinalityMenu = nullptr;

private:
    void applySelectionHighlight(bool selected);

    // Builds the item's path from m_route now, or once when the deferral ends.
    void setPathFromRoute();
    static void deferPath(EdgeItem* edge);
    bool m_pathPending = false;

    // The stroke rectangle of the last path and pen width seen by boundingRect.
    mutable QPainterPath m_boundsPath;
    mutable double m_boundsPenWidth = -1.0;
    mutable QRectF m_boundsStroke;
    // Drops the edge from the pending batch sets, so a destroyed edge is never flushed.
    static void forgetPending(EdgeItem* edge);
};

// The crow's-foot symbol of a cardinality in its local frame: origin on the line, +x towards the entity.
// Empty for a value outside the four cardinalities.
QPainterPath cardinalitySymbolPath(int card, double size);

// The router's obstacles: the inset scene rectangles of the scene's entities other than the two ends, all
// of them or those whose boxes meet `region`; none without a scene. Their order is unspecified.
QList<QRectF> entityObstacleRects(const QGraphicsScene* scene, const QGraphicsItem* fromEnd,
                                  const QGraphicsItem* toEnd, const QRectF* region);
