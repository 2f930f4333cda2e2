#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"

#include <QGraphicsScene>
#include <QtTest>

#include <memory>

// The cost of routing one relationship in a large diagram: 500 other tables on a 25 x 20 grid, the edge
// running from a table at the top left to one at the bottom right, so that many candidate routes meet
// other tables. Two more edges join tables of another grid of 500, laid like bricks, where every candidate
// crosses a table and the route search has to find the way.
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
        // Two rows apart, the usual case in a laid-out diagram, and nine rows apart with many bends.
        for (int to : {6 * 25 + 7, 13 * 25 + 12}) {
            auto* edge = new EdgeItem(bricks.at(4 * 25 + 5), bricks.at(to), false);
            brick_->addItem(edge);
            laneEdges_ << edge;
        }
        EdgeItem::setUpdatesSuspended(false);
    }

    void cleanupTestCase()
    {
        qDeleteAll(laneEdges_);
        brick_.reset();
        delete edge_;
        scene_.reset();
    }

    static void laneEdgeRows()
    {
        QTest::addColumn<int>("edge");
        QTest::newRow("two rows apart") << 0;
        QTest::newRow("nine rows apart") << 1;
    }

    void computeRouteWithSearch_data() { laneEdgeRows(); }

    // The candidates of the lane edges all cross a table; the search runs on every query.
    void computeRouteWithSearch()
    {
        QFETCH(int, edge);
        const EdgeItem* e = laneEdges_.at(edge);
        const QList<QRectF> all = entityObstacles(brick_.get(), e->fromEntity(), e->toEntity());
        const QRectF a = e->fromEntity()->sceneBoundingRect();
        const QRectF b = e->toEntity()->sceneBoundingRect();
        const SlotItem* fs = e->fromSlot();
        const SlotItem* ts = e->toSlot();
        const QList<QPointF> candidates = ::routeBetweenRects(a, b, fs->anchorScenePos(), fs->side,
                                                              ts->anchorScenePos(), ts->side, all);
        QVERIFY2(routeHitCount(candidates, all, {insetRect(a), insetRect(b)}) > 0, "the candidates must cross");
        QList<QPointF> route;
        QBENCHMARK
        {
            route = e->computeRoute();
        }
        QCOMPARE(routeHitCount(route, all, {insetRect(a), insetRect(b)}), 0);
    }

    void computeRouteWithSearchInLayout_data() { laneEdgeRows(); }

    // The same inside a layout: obstacles come from the layout's grid instead of the scene's index.
    void computeRouteWithSearchInLayout()
    {
        QFETCH(int, edge);
        const LayoutObstacleCache cache(brick_.get());
        QList<QPointF> route;
        QBENCHMARK
        {
            route = laneEdges_.at(edge)->computeRoute();
        }
        QVERIFY(route.size() >= 2);
    }

    void searchAlone_data() { laneEdgeRows(); }

    // The search alone, with the obstacles of each region taken from a list.
    void searchAlone()
    {
        QFETCH(int, edge);
        const EdgeItem* e = laneEdges_.at(edge);
        const QList<QRectF> all = entityObstacles(brick_.get(), e->fromEntity(), e->toEntity());
        const OrthogonalRouteSearch::Ends ends{e->fromEntity()->sceneBoundingRect(), e->toEntity()->sceneBoundingRect(),
                                               e->fromSlot()->anchorScenePos(), e->toSlot()->anchorScenePos(),
                                               e->fromSlot()->side, e->toSlot()->side};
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
    QList<EdgeItem*> laneEdges_;
};

QTEST_MAIN(RouteBench)
#include "RouteBench.moc"
