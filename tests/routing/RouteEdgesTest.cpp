#include "RouteSideBySide.h"
#include "TestRegistry.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteEdges.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RoutingSession.h"

#include <QtTest>

using S = SlotSide;
using Route = QList<QPointF>;
using Role = EdgeRoute::Role;

namespace {

EdgeRoute line(int from, int to, QPointF fromPort, S fromSide, QPointF toPort, S toSide)
{
    EdgeRoute e;
    e.fromBox = from;
    e.toBox = to;
    e.fromPort = fromPort;
    e.fromSide = fromSide;
    e.toPort = toPort;
    e.toSide = toSide;
    return e;
}

// The boxes a route touches other than its own two, or its own two between its first and last segment.
int hitsOf(const EdgeRoute& e, const RouteBoxes& boxes)
{
    QList<QRectF> others;
    for (int i = 0; i < boxes.rects.size(); ++i) {
        if (i != e.fromBox && i != e.toBox)
            others.append(insetRect(boxes.rects[i]));
    }
    return routeHitCount(e.points, others,
                         {insetRect(boxes.rects[e.fromBox]), insetRect(boxes.rects[e.toBox])});
}

// The longest stretch over which two routes run closer than `gap`, their ends left out.
double longestClose(const Route& a, const Route& b, double gap)
{
    double longest = 0.0;
    forEachParallelPair(a.mid(1, a.size() - 2), b.mid(1, b.size() - 2), [&](double distance, double overlap) {
        if (distance < gap)
            longest = std::max(longest, overlap);
    });
    return longest;
}

// Two tables with a tall third between them, and a fourth far off.
RouteBoxes wall()
{
    return {{QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60), QRectF(170, -60, 60, 180),
             QRectF(900, 900, 50, 50)}};
}

} // namespace

// The routing room on plain geometry: boxes, slots and points in, a polyline per line out, no scene.
class RouteEdgesTest : public QObject {
    Q_OBJECT

private slots:
    // Through the wall the candidates all cross it; the search finds a way round, unless the session
    // has it switched off.
    void routesRoundABoxWhereTheSessionSearches()
    {
        const RouteBoxes boxes = wall();
        QList<EdgeRoute> edges{line(0, 1, {100, 30}, S::Right, {300, 30}, S::Left)};
        RoutingSession session;
        routeEdges(edges, boxes, session);
        const Route clean = edges[0].points;
        QVERIFY(clean.size() >= 2);
        QCOMPARE(clean.first(), QPointF(100, 30));
        QCOMPARE(clean.last(), QPointF(300, 30));
        QVERIFY(isAxisParallelRoute(clean));
        QCOMPARE(hitsOf(edges[0], boxes), 0);
        // The session is left as it was: no lanes, no snapshot.
        QVERIFY(!session.takenLanes());
        QVERIFY(!session.snapshot());

        RoutingSession plain;
        plain.setSearchEnabled(false);
        QList<EdgeRoute> again{line(0, 1, {100, 30}, S::Right, {300, 30}, S::Left)};
        routeEdges(again, boxes, plain);
        QVERIFY(hitsOf(again[0], boxes) > 0);
        // Routing in one session changed nothing of the other.
        QList<EdgeRoute> third{line(0, 1, {100, 30}, S::Right, {300, 30}, S::Left)};
        routeEdges(third, boxes, session);
        QCOMPARE(third[0].points, clean);
    }

    // Two relationships between the same two tables round the wall: the second keeps off the first's
    // lane, and the spreading leaves them apart.
    void linesRoutedTogetherKeepApart()
    {
        const RouteBoxes boxes = wall();
        QList<EdgeRoute> edges{line(0, 1, {100, 10}, S::Right, {300, 10}, S::Left),
                               line(0, 1, {100, 22}, S::Right, {300, 22}, S::Left)};
        RoutingSession session;
        routeEdges(edges, boxes, session);
        for (const EdgeRoute& e : std::as_const(edges))
            QCOMPARE(hitsOf(e, boxes), 0);
        QVERIFY2(
            longestClose(edges[0].points, edges[1].points, kLeastLineGap) <= 24.0,
            qPrintable(QStringLiteral("%1 / %2").arg(edges[0].points.size()).arg(edges[1].points.size())));
    }

    // Kept and laid lines stay as they are, as do lines without two boxes; a laid loop keeps its points.
    void keptLinesStay_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("fromBox");
        QTest::newRow("kept") << int(Role::Keep) << 0;
        QTest::newRow("laid") << int(Role::Laid) << 0;
        QTest::newRow("no box") << int(Role::Route) << -1;
        QTest::newRow("box out of range") << int(Role::Route) << 17;
    }
    void keptLinesStay()
    {
        QFETCH(int, role);
        QFETCH(int, fromBox);
        const RouteBoxes boxes = wall();
        EdgeRoute e = line(fromBox, 1, {100, 30}, S::Right, {300, 30}, S::Left);
        e.role = Role(role);
        // Straight through the wall: a kept line is not judged.
        e.points = {{100, 30}, {200, 30}, {300, 30}};
        QList<EdgeRoute> edges{e};
        RoutingSession session;
        routeEdges(edges, boxes, session);
        QCOMPARE(edges[0].points, e.points);
    }

    // A kept line's lane is taken from the start: a route laid beside it moves off it.
    void routesKeepOffKeptLines()
    {
        const RouteBoxes boxes{{QRectF(0, 0, 100, 60), QRectF(300, 200, 100, 60)}};
        EdgeRoute kept = line(0, 1, {100, 40}, S::Right, {300, 240}, S::Left);
        kept.role = Role::Keep;
        kept.points = {{100, 40}, {200, 40}, {200, 240}, {300, 240}};
        QList<EdgeRoute> edges{line(0, 1, {100, 30}, S::Right, {300, 230}, S::Left), kept};
        RoutingSession session;
        routeEdges(edges, boxes, session);
        QCOMPARE(edges[1].points, kept.points);
        QVERIFY(longestClose(edges[0].points, kept.points, kLeastLineGap) <= 24.0);
    }

    // The same lines among the same boxes come out the same, in a fresh session or the same one.
    void sameInputSameRoutes()
    {
        RouteBoxes boxes;
        QList<EdgeRoute> edges;
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column)
                boxes.rects.append(QRectF(column * 220.0, row * 160.0, 120, 80));
        }
        for (int i = 0; i + 6 < boxes.rects.size(); ++i) {
            const QRectF a = boxes.rects[i];
            const QRectF b = boxes.rects[i + 6];
            edges.append(line(i, i + 6, QPointF(a.right(), a.center().y()), S::Right,
                              QPointF(b.left(), b.center().y()), S::Left));
            edges.append(line(i, i + 6, QPointF(a.center().x(), a.bottom()), S::Bottom,
                              QPointF(b.center().x(), b.top()), S::Top));
        }
        QList<EdgeRoute> first = edges;
        QList<EdgeRoute> second = edges;
        QList<EdgeRoute> third = edges;
        RoutingSession one;
        RoutingSession two;
        routeEdges(first, boxes, one);
        routeEdges(second, boxes, two);
        routeEdges(third, boxes, one);
        for (int i = 0; i < edges.size(); ++i) {
            QVERIFY(first[i].points.size() >= 2);
            QCOMPARE(second[i].points, first[i].points);
            QCOMPARE(third[i].points, first[i].points);
            QCOMPARE(hitsOf(first[i], boxes), 0);
        }
    }
};

TESSVAR_TEST(RouteEdgesTest)
#include "RouteEdgesTest.moc"
