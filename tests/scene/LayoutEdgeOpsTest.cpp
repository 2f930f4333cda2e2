#include "TestRegistry.h"

#include "LayoutSceneFixtures.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/scene/ERScene.h"

#include <QtTest>

using S = SlotSide;
using Route = QList<QPointF>;

using namespace layoutfixture;

namespace {

// Boxes a and b 400 apart, a box right under each.
std::pair<EntityItem*, EntityItem*> twoBoxesOnFloors(ERScene& scene)
{
    EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
    EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(400, 0));
    for (EntityItem* above : {a, b}) {
        EntityItem* floor = addEntity(scene, QStringLiteral("floor_") + above->id(), QPointF());
        floor->setPos(above->pos() + QPointF(-20, above->sceneBoundingRect().height() + 8));
    }
    return {a, b};
}

} // namespace

// The edge operations that the automatic layout's tidy-up uses, on real entities in a scene.
class LayoutEdgeOpsTest : public QObject {
    Q_OBJECT

private slots:
    void facingPairIsKeptWhenClear()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(a->boundingRect().width() + 100, 0));
        EdgeItem* edge = addEdge(scene, a, b);
        setSides(edge, S::Top, S::Top);

        edge->chooseBestSides();
        QCOMPARE(edge->fromSlot()->side, S::Right);
        QCOMPARE(edge->toSlot()->side, S::Left);
        // The slots face the other box's centre; the route is left to the caller.
        QCOMPARE(edge->fromSlot()->anchorScenePos().y(), a->sceneBoundingRect().center().y());
        QCOMPARE(edge->fromSlot()->edge, edge);
        QCOMPARE(edge->toSlot()->edge, edge);
    }

    // A box right next to the from box's right side catches every route that leaves that side; the
    // chosen pair leaves another side and touches no entity.
    void blockedFacingPairGivesWay()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        const QRectF ra = a->sceneBoundingRect();
        EntityItem* wall = addEntity(scene, QStringLiteral("wall"), QPointF());
        addRows(wall, 6);
        wall->setPos(ra.right() + 10, ra.top() - 40);
        QVERIFY(wall->sceneBoundingRect().bottom() > ra.bottom());
        EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(ra.right() + 400, ra.bottom() + 250));
        EdgeItem* edge = addEdge(scene, a, b);

        const QRectF rb = b->sceneBoundingRect();
        const QList<QRectF> obstacles{insetRect(wall->sceneBoundingRect())};
        QCOMPARE(chooseFacingSides(ra, rb).from, S::Right);
        QVERIFY(scoreSidePair(ra, rb, obstacles, S::Right, S::Left).hits > 0);

        edge->chooseBestSides();
        const SlotSide from = edge->fromSlot()->side;
        const SlotSide to = edge->toSlot()->side;
        QVERIFY(from != S::Right);
        QCOMPARE(scoreSidePair(ra, rb, obstacles, from, to).hits, 0);
    }

    void selfRelationshipSlotsGoBackToLeftAndRight()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EdgeItem* loop = addEdge(scene, a, a);
        setSides(loop, S::Top, S::Bottom);
        loop->chooseBestSides();
        QCOMPARE(loop->fromSlot()->side, S::Left);
        QCOMPARE(loop->toSlot()->side, S::Right);
    }

    void rerouteKeepsAGoodRoute()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(400, 0));
        EdgeItem* edge = addEdge(scene, a, b);
        edge->chooseBestSides();
        edge->recomputeRoute();
        const Route before = edge->route();
        SlotItem* fromSlot = edge->fromSlot();
        SlotItem* toSlot = edge->toSlot();

        QVERIFY(!edge->rerouteAvoidingEntities());
        QCOMPARE(edge->route(), before);
        QCOMPARE(edge->fromSlot(), fromSlot);
        QCOMPARE(edge->toSlot(), toSlot);
    }

    // Both slots on the bottom sides, a box right under each: every route of that pair runs through
    // them, the facing pair does not. The sides change; the old route stays until re-routed.
    void rerouteMovesSlotsWhenItsSidesCannotAvoidAnEntity()
    {
        ERScene scene;
        const auto [a, b] = twoBoxesOnFloors(scene);

        EdgeItem* edge = addEdge(scene, a, b);
        setSides(edge, S::Bottom, S::Bottom);
        {
            // The route search would squeeze between the boxes; the side retry is about the candidates.
            const RoutingSession::Suspension candidatesOnly(scene.routingSession());
            edge->updatePath();
        }
        QVERIFY(edge->crossesOtherEntities());
        const Route before = edge->route();

        QVERIFY(edge->rerouteAvoidingEntities());
        QCOMPARE(edge->fromSlot()->side, S::Right);
        QCOMPARE(edge->toSlot()->side, S::Left);
        QCOMPARE(edge->route(), before);
        edge->recomputeRoute();
        QVERIFY(!edge->crossesOtherEntities());
    }

    // As above, with a second relationship between the two already on the facing sides: the moved slots
    // keep off its slots instead of taking the very points it leaves from, where the two lines would run
    // as one.
    void rerouteKeepsTheNewSlotsOffOthers()
    {
        ERScene scene;
        const auto [a, b] = twoBoxesOnFloors(scene);
        EdgeItem* facing = addEdge(scene, a, b);
        setSides(facing, S::Right, S::Left);
        facing->updatePath();
        EdgeItem* edge = addEdge(scene, a, b);
        setSides(edge, S::Bottom, S::Bottom);
        {
            const RoutingSession::Suspension candidatesOnly(scene.routingSession());
            edge->updatePath();
        }
        QVERIFY(edge->crossesOtherEntities());

        QVERIFY(edge->rerouteAvoidingEntities());
        QCOMPARE(edge->fromSlot()->side, S::Right);
        QCOMPARE(edge->toSlot()->side, S::Left);
        // The sides are 40 high: room for 8 between the two, not 16.
        QVERIFY(std::abs(edge->fromSlot()->pos().y() - facing->fromSlot()->pos().y()) >= 8);
        QVERIFY(std::abs(edge->toSlot()->pos().y() - facing->toSlot()->pos().y()) >= 8);
        edge->recomputeRoute();
        QVERIFY(!edge->crossesOtherEntities());
    }

    void rerouteNeedsTwoEntitiesInAScene()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EdgeItem* loop = addEdge(scene, a, a);
        const Route before = loop->route();
        QVERIFY(!loop->rerouteAvoidingEntities());
        QCOMPARE(loop->route(), before);
    }

    void recomputeLeavesSelfRelationshipAlone()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EdgeItem* loop = addEdge(scene, a, a);
        const Route custom{{0, 0}, {-40, 0}, {-40, 30}};
        loop->setRoutePoints(custom);
        loop->recomputeRoute();
        QCOMPARE(loop->route(), custom);
    }

    void recomputeTakesTheComputedRoute()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(300, 200));
        EdgeItem* edge = addEdge(scene, a, b);
        edge->setRoutePoints({{0, 0}, {1, 1}});
        edge->recomputeRoute();
        QCOMPARE(edge->route(), simplifyRoute(edge->computeRoute()));
    }

    void crossingNeedsAScene()
    {
        auto* a = new EntityItem(QStringLiteral("a"), QSizeF(150, 70));
        auto* b = new EntityItem(QStringLiteral("b"), QSizeF(150, 70));
        auto* c = new EntityItem(QStringLiteral("c"), QSizeF(150, 70));
        b->setPos(400, 0);
        c->setPos(200, 0);
        auto* edge = new EdgeItem(a, b, false);
        edge->setRoutePoints({{150, 30}, {400, 30}});
        QVERIFY(!edge->crossesOtherEntities());
        delete edge;
        delete c;
        delete b;
        delete a;
    }

    void crossingCountsOnlyOtherEntities()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(400, 0));
        EdgeItem* edge = addEdge(scene, a, b);
        const QPointF f = edge->fromSlot()->anchorScenePos();
        const QPointF t = edge->toSlot()->anchorScenePos();
        // Through both of its own boxes, but nothing else.
        edge->setRoutePoints({f, a->sceneBoundingRect().center(), b->sceneBoundingRect().center(), t});
        QVERIFY(!edge->crossesOtherEntities());
        EntityItem* c = addEntity(scene, QStringLiteral("c"), QPointF(220, 0));
        c->setPos(220, a->sceneBoundingRect().center().y() - c->boundingRect().height() / 2);
        QVERIFY(edge->crossesOtherEntities());
    }
};

TESSVAR_TEST(LayoutEdgeOpsTest)
#include "LayoutEdgeOpsTest.moc"
