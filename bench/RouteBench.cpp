#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/LayoutSides.h"
#include "diagram/edges/OrthogonalRouteSearch.h"
#include "diagram/edges/RouteGeometry.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

#include <QGraphicsScene>
#include <QtTest>

#include <memory>

// The cost of routing one relationship in a large diagram: 500 other tables on a 25 x 20 grid, the edge
// running from a table at the top left to one at the bottom right, so that many candidate routes meet
// other tables. A second edge joins two small tables standing in the lanes between the grid's tables,
// in another grid of 500 tables, placed so that every candidate crosses a table and the route search has
// to find the way.
class RouteBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        EdgeItem::setUpdatesSuspended(true);
        scene_ = std::make_unique<QGraphicsScene>();
        for (int i = 0; i < 500; ++i) {
            auto* entity = new EntityItem(QStringLiteral("table_%1").arg(i), QSizeF(150, 70));
            entity->addAttribute(QStringLiteral("id"), QStringLiteral("BIGINT"), true, false, false, false);
            entity->addAttribute(QStringLiteral("name"), QStringLiteral("TEXT"), false, false, false, false);
            scene_->addItem(entity);
            entity->setPos(260.0 * (i % 25), 180.0 * (i / 25));
        }
        from_ = new EntityItem(QStringLiteral("from"), QSizeF(150, 70));
        to_ = new EntityItem(QStringLiteral("to"), QSizeF(150, 70));
        scene_->addItem(from_);
        scene_->addItem(to_);
        from_->setPos(1180, 1700);
        to_->setPos(2490, 2590);
        edge_ = new EdgeItem(from_, to_, false);
        scene_->addItem(edge_);
        // Rows of tables offset by half a column like bricks, so that no lane runs straight down: every
        // candidate of an edge between two tables rows apart crosses a table.
        brick_ = std::make_unique<QGraphicsScene>();
        QList<EntityItem*> bricks;
        for (int i = 0; i < 500; ++i) {
            auto* entity = new EntityItem(QStringLiteral("brick_%1").arg(i), QSizeF(150, 70));
            entity->addAttribute(QStringLiteral("id"), QStringLiteral("BIGINT"), true, false, false, false);
            brick_->addItem(entity);
            const int row = i / 25;
            entity->setPos(260.0 * (i % 25) + (row % 2 ? 130.0 : 0.0), 150.0 * row);
            bricks << entity;
        }
        laneFrom_ = bricks.at(4 * 25 + 5);
        laneTo_ = bricks.at(13 * 25 + 12);
        laneEdge_ = new EdgeItem(laneFrom_, laneTo_, false);
        brick_->addItem(laneEdge_);
        EdgeItem::setUpdatesSuspended(false);
    }

    void cleanupTestCase()
    {
        delete laneEdge_;
        brick_.reset();
        delete edge_;
        scene_.reset();
    }

    // The candidates of the lane edge all cross a table; the search runs on every query.
    void computeRouteWithSearch()
    {
        const QList<QRectF> all = entityObstacles(brick_.get(), laneFrom_, laneTo_);
        const QRectF a = laneFrom_->sceneBoundingRect();
        const QRectF b = laneTo_->sceneBoundingRect();
        const SlotItem* fs = laneEdge_->fromSlot();
        const SlotItem* ts = laneEdge_->toSlot();
        const QList<QPointF> candidates = ::routeBetweenRects(a, b, fs->anchorScenePos(), fs->side,
                                                              ts->anchorScenePos(), ts->side, all);
        QVERIFY2(routeHitCount(candidates, all, {insetRect(a), insetRect(b)}) > 0, "the candidates must cross");
        QList<QPointF> route;
        QBENCHMARK
        {
            route = laneEdge_->computeRoute();
        }
        QCOMPARE(routeHitCount(route, all, {insetRect(a), insetRect(b)}), 0);
        qInfo("%d points, %d bends, length %.0f", int(route.size()), bendCount(route), routeLength(route));
    }

    // The same inside a layout: obstacles come from the layout's grid instead of the scene's index.
    void computeRouteWithSearchInLayout()
    {
        const LayoutObstacleCache cache(brick_.get());
        QList<QPointF> route;
        QBENCHMARK
        {
            route = laneEdge_->computeRoute();
        }
        QVERIFY(route.size() >= 2);
    }

    // The search alone, with the obstacles of each region taken from a list.
    void searchAlone()
    {
        const QList<QRectF> all = entityObstacles(brick_.get(), laneFrom_, laneTo_);
        const OrthogonalRouteSearch::Ends ends{laneFrom_->sceneBoundingRect(), laneTo_->sceneBoundingRect(),
                                               laneEdge_->fromSlot()->anchorScenePos(),
                                               laneEdge_->toSlot()->anchorScenePos(), laneEdge_->fromSlot()->side,
                                               laneEdge_->toSlot()->side};
        auto query = [&](const QRectF& region) {
            QList<QRectF> near;
            for (const QRectF& r : all) {
                if (r.intersects(region))
                    near << r;
            }
            return near;
        };
        QList<QPointF> route;
        QBENCHMARK
        {
            route = OrthogonalRouteSearch::find(ends, query);
        }
        QVERIFY(!route.isEmpty());
    }

    // Gathering the other tables from the scene and routing around them.
    void computeRoute()
    {
        QList<QPointF> route;
        QBENCHMARK
        {
            route = edge_->computeRoute();
        }
        QVERIFY(route.size() >= 2);
    }

    // The router alone, with the obstacles already collected.
    void routeBetweenRects()
    {
        QList<QRectF> obstacles;
        for (QGraphicsItem* item : scene_->items()) {
            if (item->type() == EntityItem::Type && item != from_ && item != to_)
                obstacles.append(insetRect(item->sceneBoundingRect()));
        }
        QCOMPARE(obstacles.size(), 500);
        const SlotItem* a = edge_->fromSlot();
        const SlotItem* b = edge_->toSlot();
        QList<QPointF> route;
        QBENCHMARK
        {
            route =
                ::routeBetweenRects(from_->sceneBoundingRect(), to_->sceneBoundingRect(), a->anchorScenePos(),
                                    a->side, b->anchorScenePos(), b->side, obstacles);
        }
        QVERIFY(route.size() >= 2);
    }

private:
    std::unique_ptr<QGraphicsScene> scene_;
    std::unique_ptr<QGraphicsScene> brick_;
    EntityItem* from_ = nullptr;
    EntityItem* to_ = nullptr;
    EdgeItem* edge_ = nullptr;
    EntityItem* laneFrom_ = nullptr;
    EntityItem* laneTo_ = nullptr;
    EdgeItem* laneEdge_ = nullptr;
};

QTEST_MAIN(RouteBench)
#include "RouteBench.moc"
