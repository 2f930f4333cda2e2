#include "EdgeTestSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/RouteGeometry.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <memory>

using edgetest::addEntity;
using Route = QList<QPointF>;

namespace {

// The router's answer when it is given every other entity of the scene that meets the region it asks
// about, as a scene that knows where each entity is now answers.
Route routeAgainstAll(const EdgeItem& edge, const QList<EntityItem*>& all)
{
    auto query = [&](const QRectF& region) {
        QList<QRectF> obstacles;
        for (EntityItem* e : all) {
            if (e != edge.fromEntity() && e != edge.toEntity() && e->sceneBoundingRect().intersects(region))
                obstacles << insetRect(e->sceneBoundingRect());
        }
        return obstacles;
    };
    RoutingContext context;
    return routeAroundEntities(edge.fromEntity()->sceneBoundingRect(), edge.toEntity()->sceneBoundingRect(),
                               edge.fromSlot()->anchorScenePos(), edge.fromSlot()->side,
                               edge.toSlot()->anchorScenePos(), edge.toSlot()->side, query, context);
}

bool crosses(const Route& route, const EntityItem* entity)
{
    return countRectHits(route, {insetRect(entity->sceneBoundingRect())}) > 0;
}

} // namespace

// The edge asks the scene for the entities near its two boxes without any particular order; the
// router must give the same route whatever order they come in, and must see entities that moved
// since the scene last indexed them.
class RouterQueryTest : public QObject {
    Q_OBJECT

private slots:
    void obstacleOrderDoesNotChangeTheRoute()
    {
        QRandomGenerator rng(11);
        for (int k = 0; k < 60; ++k) {
            const QRectF from(0, 0, 140, 60 + rng.bounded(60));
            const QRectF to(rng.bounded(-400, 400), rng.bounded(-300, 300), 140, 63);
            if (from.adjusted(-20, -20, 20, 20).intersects(to))
                continue;
            // Boxes around and between the pair, some in the detour channels beside them.
            QList<QRectF> obstacles;
            for (int i = 0; i < 8; ++i) {
                const QRectF box(rng.bounded(-500, 500), rng.bounded(-400, 400), 60 + rng.bounded(80), 40);
                if (!box.intersects(from) && !box.intersects(to))
                    obstacles << insetRect(box);
            }
            const SlotSide sides[] = {SlotSide::Left, SlotSide::Right, SlotSide::Top, SlotSide::Bottom};
            const SlotSide fromSide = sides[rng.bounded(4)];
            const SlotSide toSide = sides[rng.bounded(4)];
            const QPointF fromPort = portPoint(from, fromSide, to.center());
            const QPointF toPort = portPoint(to, toSide, from.center());
            const Route expected = routeBetweenRects(from, to, fromPort, fromSide, toPort, toSide, obstacles);

            QList<QRectF> reversed = obstacles;
            std::reverse(reversed.begin(), reversed.end());
            QCOMPARE(routeBetweenRects(from, to, fromPort, fromSide, toPort, toSide, reversed), expected);
            QList<QRectF> rotated = obstacles;
            if (!rotated.isEmpty())
                std::rotate(rotated.begin(), rotated.begin() + rotated.size() / 2, rotated.end());
            QCOMPARE(routeBetweenRects(from, to, fromPort, fromSide, toPort, toSide, rotated), expected);
            QCOMPARE(bestRouteForSides(from, to, fromSide, toSide, reversed, nullptr, nullptr),
                     bestRouteForSides(from, to, fromSide, toSide, obstacles, nullptr, nullptr));
        }
    }

    void entityMovedIntoTheWayIsAvoided_data()
    {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("item index on") << true;
        QTest::newRow("item index off") << false;
    }

    void entityMovedIntoTheWayIsAvoided()
    {
        QFETCH(bool, indexed);
        QGraphicsScene scene;
        if (!indexed)
            scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        QList<EntityItem*> all;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), {0, 0});
        EntityItem* b = addEntity(scene, QStringLiteral("b"), {400, 200});
        EntityItem* wanderer = addEntity(scene, QStringLiteral("w"), {3000, 3000});
        all << a << b << wanderer;
        // Entities stacked above and below each other near the pair, close enough to be asked for.
        for (int i = 0; i < 6; ++i) {
            EntityItem* e = addEntity(scene, QStringLiteral("s%1").arg(i), {100.0 * i, 330.0 + 20 * (i % 2)});
            e->setZValue(i % 3 - 1);
            all << e;
        }
        auto edge = std::make_unique<EdgeItem>(a, b, false);
        scene.addItem(edge.get());
        edge->updatePath();
        const Route free = edge->route();
        QVERIFY(free.size() >= 2);
        QCOMPARE(edge->computeRoute(), routeAgainstAll(*edge, all));

        // The far entity moves onto a corner of the route after the scene has answered a query.
        wanderer->setPos(free.at(free.size() / 2) - QPointF(40, 30));
        wanderer->setZValue(-5);
        QVERIFY(crosses(free, wanderer));
        const Route around = edge->computeRoute();
        QVERIFY(!crosses(around, wanderer));
        QCOMPARE(around, routeAgainstAll(*edge, all));
    }
};

TESSVAR_TEST(RouterQueryTest)
#include "RouterQueryTest.moc"
