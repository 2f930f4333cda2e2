#include "TestRegistry.h"

#include "LayoutSceneFixtures.h"

#include "diagram/edges/SceneRoutingSession.h"
#include "diagram/scene/ERScene.h"

#include <QtTest>

using namespace layoutfixture;
using S = SlotSide;

namespace {

// Two tables with a tall one standing between them, joined by one edge from the first to the second.
EdgeItem* wallBetween(QGraphicsScene& scene)
{
    EntityItem* a = addEntity(scene, QStringLiteral("a"), {0, 0});
    EntityItem* b = addEntity(scene, QStringLiteral("b"), {420, 0});
    EntityItem* wall = addEntity(scene, QStringLiteral("wall"), {210, -150});
    addRows(wall, 14);
    EdgeItem* edge = addEdge(scene, a, b, S::Right, S::Left);
    edge->updatePath();
    return edge;
}

} // namespace

// Each scene routes its edges through its own session: what one diagram switches, suspends or lays
// changes no route of another.
class SceneRoutingSessionTest : public QObject {
    Q_OBJECT

private slots:
    void scenesRouteWithTheirOwnSessions()
    {
        ERScene plain;
        ERScene searching;
        plain.routingSession().setSearchEnabled(false);
        EdgeItem* crossing = wallBetween(plain);
        EdgeItem* clean = wallBetween(searching);
        QVERIFY(crossing->crossesOtherEntities());
        QVERIFY(!clean->crossesOtherEntities());
        const QList<QPointF> cleanRoute = clean->route();

        // The other scene's suspension, lanes and snapshot are not this scene's.
        ERScene other;
        EdgeItem* third = wallBetween(other);
        {
            const RoutingSession::Suspension suspended(searching.routingSession());
            RoutingSession::LaidLanes lanes(plain.routingSession());
            lanes.lanes().set(&cleanRoute, cleanRoute);
            third->updatePath();
            QCOMPARE(third->route(), cleanRoute);
            searching.routingSession().setSearchEnabled(true);
            clean->updatePath();
            QVERIFY(clean->crossesOtherEntities());
        }
        clean->updatePath();
        QCOMPARE(clean->route(), cleanRoute);
        plain.routingSession().setSearchEnabled(true);
        crossing->updatePath();
        QCOMPARE(crossing->route(), cleanRoute);
    }

    // A scene that is no diagram scene gets a session of its own on first use, which goes with it.
    void plainSceneGetsItsOwnSession()
    {
        ERScene diagram;
        QVERIFY(SceneRoutingSession::find(&diagram) == &diagram.routingSession());
        QPointer<QGraphicsScene> bare = new QGraphicsScene;
        QVERIFY(!SceneRoutingSession::find(bare));
        RoutingSession& session = SceneRoutingSession::of(bare);
        QVERIFY(&SceneRoutingSession::of(bare) == &session);
        QVERIFY(&session != &diagram.routingSession());
        session.setSearchEnabled(false);
        EdgeItem* crossing = wallBetween(*bare);
        QVERIFY(crossing->crossesOtherEntities());
        QVERIFY(diagram.routingSession().searchEnabled());
        delete bare.data();
        QVERIFY(!SceneRoutingSession::find(nullptr));
    }
};

TESSVAR_TEST(SceneRoutingSessionTest)
#include "SceneRoutingSessionTest.moc"
