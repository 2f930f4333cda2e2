#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/RouteGeometry.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

#include <QGraphicsScene>
#include <QtTest>

#include <memory>

// The cost of routing one relationship in a large diagram: 500 other tables on a 25 x 20 grid, the edge
// running from a table at the top left to one at the bottom right, so that many candidate routes meet
// other tables.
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
        EdgeItem::setUpdatesSuspended(false);
    }

    void cleanupTestCase()
    {
        delete edge_;
        scene_.reset();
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
    EntityItem* from_ = nullptr;
    EntityItem* to_ = nullptr;
    EdgeItem* edge_ = nullptr;
};

QTEST_MAIN(RouteBench)
#include "RouteBench.moc"
