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

    // A kept line's lane is taken from the start: a route of another pair laid beside it moves off it.
    void routesKeepOffKeptLines()
    {
        const RouteBoxes boxes{{QRectF(0, 0, 100, 60), QRectF(300, 200, 100, 60), QRectF(300, 300, 100, 60)}};
        EdgeRoute kept = line(0, 2, {100, 40}, S::Right, {300, 330}, S::Left);
        kept.role = Role::Keep;
        kept.points = {{100, 40}, {200, 40}, {200, 330}, {300, 330}};
        QList<EdgeRoute> edges{line(0, 1, {100, 30}, S::Right, {300, 230}, S::Left), kept};
        RoutingSession session;
        routeEdges(edges, boxes, session);
        QCOMPARE(edges[1].points, kept.points);
        QVERIFY(longestClose(edges[0].points, kept.points, kLeastLineGap) <= 24.0);
    }

    // A line's inner segment on the lane of a kept line of another pair takes the lane beside it; a line
    // of the same pair may share it; a kept line or one that may not spread stays.
    void lanesPassMovesOffOtherPairsLanes_data()
    {
        QTest::addColumn<int>("keptTo");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("spreads");
        QTest::addColumn<bool>("moves");
        auto row = [](const char* name, int keptTo, Role role, bool spreads, bool moves) {
            QTest::newRow(name) << keptTo << int(role) << spreads << moves;
        };
        row("another pair's lane", 2, Role::Route, true, true);
        row("a laid line leaves it too", 2, Role::Laid, true, true);
        row("the same pair's lane", 1, Role::Route, true, false);
        row("a kept line stays", 2, Role::Keep, true, false);
        row("a line that may not spread stays", 2, Role::Route, false, false);
    }
    void lanesPassMovesOffOtherPairsLanes()
    {
        QFETCH(int, keptTo);
        QFETCH(int, role);
        QFETCH(bool, spreads);
        QFETCH(bool, moves);
        const RouteBoxes boxes{{QRectF(0, 0, 100, 60), QRectF(300, 200, 100, 60), QRectF(300, 300, 100, 60)}};
        const double keptEnd = keptTo == 2 ? 330 : 240;
        EdgeRoute kept = line(0, keptTo, {100, 40}, S::Right, {300, keptEnd}, S::Left);
        kept.role = Role::Keep;
        kept.points = {{100, 40}, {200, 40}, {200, keptEnd}, {300, keptEnd}};
        EdgeRoute e = line(0, 1, {100, 30}, S::Right, {300, 230}, S::Left);
        e.role = Role(role);
        e.spreads = spreads;
        e.points = {{100, 30}, {200, 30}, {200, 230}, {300, 230}};
        QList<EdgeRoute> edges{kept, e};
        RoutingSession session;
        QCOMPARE(keepEdgeRoutesApart(edges, boxes, session), moves);
        QCOMPARE(edges[0].points, kept.points);
        if (!moves) {
            QCOMPARE(edges[1].points, e.points);
            return;
        }
        const Route& moved = edges[1].points;
        QCOMPARE(moved.first(), e.points.first());
        QCOMPARE(moved.last(), e.points.last());
        QVERIFY(isAxisParallelRoute(moved));
        QCOMPARE(hitsOf(edges[1], boxes), 0);
        QVERIFY(longestClose(moved, kept.points, kLeastLineGap) <= 24.0);
    }

    // A line 3 below a table, three lines of other pairs `gap` apart below it and a second table under
    // them: no lane of its own clears the table, so the line moves down the step it needs and each line
    // below it as far as it must to stay the middle line gap off the one above (or as far off as it was),
    // where the table below leaves room; where it does not, every line stays.
    void bundleHemmedInMovesOffATable_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("below"); // the top of the table under the bundle
        QTest::addColumn<bool>("moves");
        QTest::newRow("a line gap apart, room under the bundle") << kLineGap << 100.0 << true;
        QTest::newRow("a line gap apart, the gaps narrow") << kLineGap << 94.0 << true;
        QTest::newRow("the least gap apart, room under the bundle") << kLeastLineGap << 94.0 << true;
        QTest::newRow("the least gap apart, no room under it") << kLeastLineGap << 89.0 << false;
    }
    void bundleHemmedInMovesOffATable()
    {
        QFETCH(double, gap);
        QFETCH(double, below);
        QFETCH(bool, moves);
        RouteBoxes boxes{{QRectF(100, 0, 200, 60), QRectF(100, below, 200, 60)}};
        QList<EdgeRoute> edges;
        const QList<double> axes{63, 63 + gap, 63 + 2 * gap, 63 + 3 * gap};
        for (int i = 0; i < axes.size(); ++i) {
            const int from = int(boxes.rects.size());
            const double left = 30 - 100 * i;
            const double right = 390 + 100 * i;
            boxes.rects << QRectF(left - 30, -100, 60, 60) << QRectF(right - 30, 200 + 50 * i, 60, 60);
            EdgeRoute e = line(from, from + 1, {left, -40}, S::Bottom, {right, 200.0 + 50 * i}, S::Top);
            e.points = {{left, -40}, {left, axes[i]}, {right, axes[i]}, {right, 200.0 + 50 * i}};
            edges << e;
        }
        const QList<EdgeRoute> before = edges;
        const QList<QRectF> table{insetRect(boxes.rects[0])};
        QVERIFY(lengthNearRects(edges[0].points, table) > kLongestRunTogether);
        RoutingSession session;
        QCOMPARE(keepEdgeRoutesApart(edges, boxes, session), moves);
        if (!moves) {
            for (int i = 0; i < edges.size(); ++i)
                QCOMPARE(edges[i].points, before[i].points);
            return;
        }
        QCOMPARE(lengthNearRects(edges[0].points, table), 0.0);
        const double step = edges[0].points[1].y() - axes[0];
        QVERIFY(step > 0 && step < kLineGap);
        for (int i = 0; i < edges.size(); ++i) {
            const Route& r = edges[i].points;
            QCOMPARE(r.size(), 4);
            QCOMPARE(r.first(), before[i].points.first());
            QCOMPARE(r.last(), before[i].points.last());
            // Each moves no further than the one above it, and just far enough.
            const double moved = r[1].y() - axes[i];
            QVERIFY(moved >= 0.0 && moved <= step);
            if (i > 0) {
                const double apart = r[1].y() - edges[i - 1].points[1].y();
                QVERIFY(moved <= edges[i - 1].points[1].y() - axes[i - 1] + 1e-9);
                QVERIFY(apart >= std::min(gap, kMiddleLineGap) - 1e-9);
                QVERIFY(moved == 0.0 || qAbs(apart - std::min(gap, kMiddleLineGap)) < 1e-9);
            }
            QCOMPARE(hitsOf(edges[i], boxes), 0);
            QCOMPARE(lengthNearRects(r, {insetRect(boxes.rects[1])}), 0.0);
        }
    }

    // As above, with the line beside the one along the table leaving a slot on the right, and no lane free
    // below the three: its end segment cannot move, its slot holds it. It keeps its slot's height for a
    // stub's length and steps across there, and the line along the table moves clear of it.
    void bundleWithAnEndSegmentMovesOffATable()
    {
        RouteBoxes boxes{{QRectF(100, 0, 200, 60), QRectF(100, 90, 200, 60), QRectF(30, -100, 60, 60),
                          QRectF(330, 200, 60, 60), QRectF(420, 40, 60, 60), QRectF(-100, 200, 60, 60),
                          QRectF(-100, -100, 60, 60), QRectF(380, 300, 60, 60)}};
        EdgeRoute along = line(2, 3, {60, -40}, S::Bottom, {360, 200}, S::Top);
        along.points = {{60, -40}, {60, 63}, {360, 63}, {360, 200}};
        // From the left side of the box on the right, 6.5 below the line along the table.
        EdgeRoute ending = line(4, 5, {420, 69.5}, S::Left, {-40, 230}, S::Right);
        ending.points = {{420, 69.5}, {-10, 69.5}, {-10, 230}, {-40, 230}};
        EdgeRoute below = line(6, 7, {-70, -40}, S::Bottom, {410, 300}, S::Top);
        below.points = {{-70, -40}, {-70, 77.5}, {410, 77.5}, {410, 300}};
        QList<EdgeRoute> edges{along, ending, below};
        for (EdgeRoute& e : edges) {
            e.role = Role::Route;
            e.spreads = true;
        }
        const QList<QRectF> table{insetRect(boxes.rects[0])};
        QVERIFY(lengthNearRects(edges[0].points, table) > kLongestRunTogether);
        RoutingSession session;
        QVERIFY(keepEdgeRoutesApart(edges, boxes, session));
        QCOMPARE(lengthNearRects(edges[0].points, table), 0.0);
        const Route& stepped = edges[1].points;
        QCOMPARE(stepped.first(), ending.points.first());
        QCOMPARE(stepped.last(), ending.points.last());
        QVERIFY(isAxisParallelRoute(stepped));
        QCOMPARE(stepped[1], QPointF(420 - kLongestRunTogether, 69.5));
        QVERIFY(stepped[2].y() > 69.5);
        for (int i = 0; i < edges.size(); ++i) {
            QCOMPARE(hitsOf(edges[i], boxes), 0);
            for (int j = i + 1; j < edges.size(); ++j)
                QVERIFY(longestClose(edges[i].points, edges[j].points, kLeastLineGap) <= kLongestRunTogether);
        }
    }

    // A line's inner segment on the lane of a kept line of another pair (4 off it, not on top of it),
    // beside a table on its left, with the next lane to its right taken too: the lane two over takes it where
    // that one is clear of the table on the right, and never where it would run along that table instead.
    void lanesPassKeepsOffATableItWasClearOf_data()
    {
        QTest::addColumn<double>("rightTable"); // the left side of the table on the right
        QTest::addColumn<bool>("twoOver");
        QTest::newRow("room two lanes over") << 240.0 << true;
        QTest::newRow("two lanes over runs along the table") << 219.0 << false;
    }
    void lanesPassKeepsOffATableItWasClearOf()
    {
        QFETCH(double, rightTable);
        QFETCH(bool, twoOver);
        const QRectF rightBox(rightTable, 100, 50, 200);
        const RouteBoxes boxes{{QRectF(0, 0, 100, 60), QRectF(300, 400, 100, 60), QRectF(120, 100, 77, 200),
                                rightBox, QRectF(184, -150, 40, 40), QRectF(184, 540, 40, 40),
                                QRectF(188, -300, 40, 40), QRectF(188, 640, 40, 40)}};
        EdgeRoute keptOn = line(4, 5, {204, -110}, S::Bottom, {204, 540}, S::Top);
        keptOn.role = Role::Keep;
        keptOn.points = {{204, -110}, {204, 540}};
        EdgeRoute keptBeside = line(6, 7, {208, -260}, S::Bottom, {208, 640}, S::Top);
        keptBeside.role = Role::Keep;
        keptBeside.points = {{208, -260}, {208, 640}};
        EdgeRoute e = line(0, 1, {100, 30}, S::Right, {300, 430}, S::Left);
        e.role = Role::Route;
        e.spreads = true;
        e.points = {{100, 30}, {200, 30}, {200, 430}, {300, 430}};
        const QList<QRectF> right{insetRect(rightBox)};
        QCOMPARE(lengthNearRects(e.points, right), 0.0);
        QList<EdgeRoute> edges{keptOn, keptBeside, e};
        RoutingSession session;
        keepEdgeRoutesApart(edges, boxes, session);
        const Route& moved = edges[2].points;
        QCOMPARE(moved.first(), e.points.first());
        QCOMPARE(moved.last(), e.points.last());
        QVERIFY(isAxisParallelRoute(moved));
        QCOMPARE(hitsOf(edges[2], boxes), 0);
        QVERIFY(lengthNearRects(moved, right) <= kLongestRunTogether);
        if (twoOver) {
            QCOMPARE(moved.size(), 4);
            QCOMPARE(moved[1].x(), 216.0);
        }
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
