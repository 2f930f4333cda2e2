#include "TestRegistry.h"

#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/items/EntityItem.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/scene/ERScene.h"

#include <QRandomGenerator>
#include <QtTest>

// The search structures of the layout give exactly what a plain scan gives.
class LayoutIndexTest : public QObject {
    Q_OBJECT

private slots:
    void obstacleCacheMatchesScan()
    {
        // Boxes of all sizes, some huge and some far off, queried through many regions: the cache gives
        // the same rectangles in the same order as going through its entries one by one.
        ERScene scene;
        QRandomGenerator random(11);
        QList<EntityItem*> entities;
        for (int i = 0; i < 400; ++i) {
            auto* entity = new EntityItem(QStringLiteral("t%1").arg(i), QSizeF(150, 70));
            scene.addItem(entity);
            if (i % 50 == 7)
                entity->setTitle(QString(400, QLatin1Char('w'))); // far wider than a grid cell
            entity->setPos(double(random.bounded(6000)) - 3000, double(random.bounded(6000)) - 3000);
            entities.append(entity);
        }
        entities[3]->setPos(1e12, -1e12);

        QList<QRectF> boxes;
        const QList<QGraphicsItem*> items = scene.items(Qt::DescendingOrder);
        QList<const QGraphicsItem*> order;
        for (const QGraphicsItem* item : items) {
            if (item->type() == EntityItem::Type) {
                order.append(item);
                boxes.append(item->sceneBoundingRect());
            }
        }

        const ObstacleSnapshot cache(LayoutObstacleCache::entityBoxes(&scene));
        for (int q = 0; q < 300; ++q) {
            const QRectF region(double(random.bounded(7000)) - 3500, double(random.bounded(7000)) - 3500,
                                double(random.bounded(1500)), double(random.bounded(1500)));
            const QGraphicsItem* from = entities[q % entities.size()];
            const QGraphicsItem* to = entities[(q * 7) % entities.size()];
            QList<QRectF> expected;
            for (int i = 0; i < order.size(); ++i) {
                if (order[i] != from && order[i] != to && region.intersects(boxes[i]))
                    expected.append(insetRect(boxes[i]));
            }
            QCOMPARE(cache.obstacles(from, to, &region), expected);
        }
        // The whole plane and no region at all.
        const QRectF everything(-1e300, -1e300, 2e300, 2e300);
        QCOMPARE(cache.obstacles(nullptr, nullptr, &everything).size(), cache.obstacles(nullptr, nullptr, nullptr).size());
    }
};

TESSVAR_TEST(LayoutIndexTest)
#include "LayoutIndexTest.moc"
