#include "TestRegistry.h"

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/ObstacleSnapshot.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RoutingSession.h"

#include <QtTest>

using S = SlotSide;
using Route = QList<QPointF>;

namespace {

QList<QRectF> inset(const QList<QRectF>& boxes)
{
    QList<QRectF> out;
    for (const QRectF& box : boxes)
        out.append(insetRect(box));
    return out;
}

OrthogonalRouteSearch::ObstacleQuery queryOf(const QList<QRectF>& obstacles)
{
    return [obstacles](const QRectF& region) {
        QList<QRectF> out;
        for (const QRectF& o : obstacles) {
            if (o.intersects(region))
                out.append(o);
        }
        return out;
    };
}

// Two tables side by side with a tall one between them: every candidate crosses it.
const QRectF kFrom(0, 0, 100, 60);
const QRectF kTo(300, 0, 100, 60);
const QRectF kBetween(170, -60, 60, 180);

Route routeAcross(RoutingSession& session)
{
    return routeAroundEntities(kFrom, kTo, {100, 30}, S::Right, {300, 30}, S::Left,
                               queryOf(inset({kBetween})), session.context(nullptr, nullptr));
}

// An L between two tables with nothing in the way, and a line already laid along its vertical lane.
const QRectF kLowTo(300, 200, 100, 60);
const Route kPlainL{{100, 30}, {200, 30}, {200, 230}, {300, 230}};
const Route kOther{{200, -100}, {200, 400}};

Route routeL(RoutingSession& session)
{
    return routeAroundEntities(kFrom, kLowTo, {100, 30}, S::Right, {300, 230}, S::Left, queryOf({}),
                               session.context(nullptr, nullptr));
}

} // namespace

// What one session holds (the search's switch, the lanes laid, the boxes' snapshot) decides the routes
// handed it and no others: two diagrams routing side by side never see each other's state.
class RoutingSessionTest : public QObject {
    Q_OBJECT

private slots:
    void switchesBelongToTheirSession()
    {
        RoutingSession plain;
        RoutingSession searching;
        plain.setSearchEnabled(false);
        const Route crossing = routeAcross(plain);
        const Route clean = routeAcross(searching);
        const QList<QRectF> obstacles = inset({kBetween});
        const QList<QRectF> ends = inset({kFrom, kTo});
        QVERIFY(routeHitCount(crossing, obstacles, ends) > 0);
        QCOMPARE(routeHitCount(clean, obstacles, ends), 0);

        // A suspension of one session leaves the other searching, and ends with its scope.
        {
            const RoutingSession::Suspension suspended(searching);
            QVERIFY(!searching.searchActive());
            QCOMPARE(routeAcross(searching), crossing);
            RoutingSession other;
            QCOMPARE(routeAcross(other), clean);
        }
        QCOMPARE(routeAcross(searching), clean);
        // Suspensions nest; the switch and a suspension are apart.
        {
            const RoutingSession::Suspension outer(searching);
            {
                const RoutingSession::Suspension inner(searching);
            }
            QVERIFY(!searching.searchActive());
        }
        QVERIFY(searching.searchActive());
        plain.setSearchEnabled(true);
        QCOMPARE(routeAcross(plain), clean);
        searching.setSearchEnabled(false);
        QCOMPARE(routeAcross(plain), clean);
        QCOMPARE(routeAcross(searching), crossing);
    }

    // A session's laid lanes move the clean routes it is handed off them, while they live; another
    // session's routes do not see them.
    void laidLanesServeOnlyTheirSession()
    {
        RoutingSession laying;
        RoutingSession other;
        QCOMPARE(routeL(laying), kPlainL);
        const Route apart{{100, 30}, {208, 30}, {208, 230}, {300, 230}};
        {
            RoutingSession::LaidLanes lanes(laying);
            lanes.lanes().set(&kOther, kOther);
            QVERIFY(laying.takenLanes() == &lanes.lanes());
            QCOMPARE(routeL(laying), apart);
            QCOMPARE(routeL(other), kPlainL);
            QVERIFY(!other.takenLanes());
            {
                // The newest lanes win while they live.
                RoutingSession::LaidLanes fresh(laying);
                QCOMPARE(routeL(laying), kPlainL);
            }
            QCOMPARE(routeL(laying), apart);
            // Without the search the router does not look at lanes.
            laying.setSearchEnabled(false);
            QCOMPARE(routeL(laying), kPlainL);
            laying.setSearchEnabled(true);
        }
        QVERIFY(!laying.takenLanes());
        QCOMPARE(routeL(laying), kPlainL);
    }

    // A snapshot in use gives the search its boxes from an index; the routes are those the query gives.
    void snapshotAnswersLikeTheQuery()
    {
        const QList<QRectF> boxes{kFrom, kTo, kBetween, QRectF(170, 140, 60, 60)};
        QList<ObstacleSnapshot::Box> keyed;
        for (const QRectF& box : boxes)
            keyed.append({&box, box});
        const ObstacleSnapshot snapshot(keyed);
        QCOMPARE(snapshot.obstacles(&boxes[0], &boxes[1], nullptr), inset({boxes[2], boxes[3]}));
        const QRectF region(160, -50, 20, 20);
        QCOMPARE(snapshot.obstacles(&boxes[0], &boxes[1], &region), inset({boxes[2]}));

        RoutingSession session;
        QVERIFY(!session.context(&boxes[0], &boxes[1]).indexed.index);
        const Route queried =
            routeAroundEntities(kFrom, kTo, {100, 30}, S::Right, {300, 30}, S::Left,
                                queryOf(inset({boxes[2], boxes[3]})), session.context({}, {}));
        {
            const RoutingSession::SnapshotInUse inUse(session, snapshot);
            const RoutingContext context = session.context(&boxes[0], &boxes[1]);
            QVERIFY(context.indexed.index);
            QCOMPARE(context.indexed.skipA, 0);
            QCOMPARE(context.indexed.skipB, 1);
            QCOMPARE(routeAroundEntities(kFrom, kTo, {100, 30}, S::Right, {300, 30}, S::Left,
                                         queryOf(inset({boxes[2], boxes[3]})), context),
                     queried);
            // Suspended, the session hands out no index.
            const RoutingSession::Suspension suspended(session);
            QVERIFY(!session.context(&boxes[0], &boxes[1]).indexed.index);
        }
        QVERIFY(!session.snapshot());
    }
};

TESSVAR_TEST(RoutingSessionTest)
#include "RoutingSessionTest.moc"
