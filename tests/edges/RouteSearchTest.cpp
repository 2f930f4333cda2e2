#include "RouteSideBySide.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteObstacleIndex.h"
#include "diagram/routing/RoutingSession.h"

#include <QCryptographicHash>
#include <QtTest>

#include <algorithm>
#include <cstdint>

using Route = QList<QPointF>;
using S = SlotSide;

Q_DECLARE_METATYPE(SlotSide)

namespace {

// The other entities as the router sees them: their scene bounding rectangles inset by 2.
QList<QRectF> inset(const QList<QRectF>& boxes)
{
    QList<QRectF> out;
    for (const QRectF& box : boxes)
        out << insetRect(box);
    return out;
}

OrthogonalRouteSearch::ObstacleQuery queryOf(const QList<QRectF>& obstacles)
{
    return [obstacles](const QRectF& region) {
        QList<QRectF> near;
        for (const QRectF& r : obstacles) {
            if (r.intersects(region))
                near << r;
        }
        return near;
    };
}

QPointF outward(S side)
{
    return sideDirection(side);
}

// The first segment leaves its side along the outward normal, the last one enters along it.
bool leavesAndEnters(const Route& r, S fromSide, S toSide)
{
    if (r.size() < 2)
        return false;
    const QPointF first = r[1] - r[0];
    const QPointF last = r[r.size() - 2] - r.last();
    auto along = [](QPointF v, QPointF n) {
        const double forward = v.x() * n.x() + v.y() * n.y();
        const double sideways = std::abs(v.x() * n.y() - v.y() * n.x());
        return forward > 0.5 && sideways < 0.01;
    };
    return along(first, outward(fromSide)) && along(last, outward(toSide));
}

// A field of boxes scattered over a square, some of them touching or overlapping, from a fixed seed.
QList<QRectF> scatteredBoxes(std::uint32_t seed, int count, double side)
{
    std::uint32_t state = seed;
    auto below = [&state](int bound) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(bound));
    };
    QList<QRectF> boxes;
    for (int i = 0; i < count; ++i)
        boxes << QRectF(below(int(side)), below(int(side)), 80 + below(140), 40 + 18 * below(8));
    return boxes;
}

// The box whose centre lies nearest to `corner`.
int nearestTo(const QList<QRectF>& boxes, QPointF corner)
{
    return int(std::min_element(boxes.cbegin(), boxes.cend(),
                                [&](const QRectF& a, const QRectF& b) {
                                    return QLineF(a.center(), corner).length() <
                                           QLineF(b.center(), corner).length();
                                }) -
               boxes.cbegin());
}

QString describe(const Route& route)
{
    QStringList points;
    for (const QPointF& p : route)
        points << QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
    return points.join(QLatin1Char(' '));
}

// How far segments of the two routes run on one lane or closer than two lines may be (6.5), summed.
double sharedRun(const Route& a, const Route& b)
{
    double run = 0.0;
    forEachParallelPair(a, b, [&run](double distance, double overlap) {
        if (distance < 6.5)
            run += std::max(0.0, overlap);
    });
    return run;
}

} // namespace

// The search for a route around the boxes, and the router's use of it: boxes are given as scene bounding
// rectangles, the from and to slots by their points and sides.
class RouteSearchTest : public QObject {
    Q_OBJECT

private:
    static void addColumns()
    {
        QTest::addColumn<QRectF>("fromRect");
        QTest::addColumn<QPointF>("fromPort");
        QTest::addColumn<SlotSide>("fromSide");
        QTest::addColumn<QRectF>("toRect");
        QTest::addColumn<QPointF>("toPort");
        QTest::addColumn<SlotSide>("toSide");
        QTest::addColumn<QList<QRectF>>("others");
    }

private slots:
    void findsARouteAroundTheBoxes_data()
    {
        addColumns();
        // A tall box between the two facing slots, reaching past every channel of the candidates.
        QTest::newRow("box between two facing slots")
            << QRectF(0, 0, 100, 60) << QPointF(100, 30) << S::Right << QRectF(300, 0, 100, 60) << QPointF(300, 30)
            << S::Left << QList<QRectF>{QRectF(170, -60, 60, 180)};
        // A wall from y -400 to 400 whose only gap, 40 high, lies at y 150.
        QTest::newRow("wall of boxes with one gap")
            << QRectF(0, 0, 100, 60) << QPointF(100, 30) << S::Right << QRectF(400, 0, 100, 60) << QPointF(400, 30)
            << S::Left << QList<QRectF>{QRectF(200, -400, 40, 550), QRectF(200, 190, 40, 210)};
        // The target sits in a U open at the bottom whose bar lies between it and the source above.
        QTest::newRow("U-shaped enclosure")
            << QRectF(0, -300, 100, 60) << QPointF(50, -240) << S::Bottom << QRectF(0, 0, 100, 60) << QPointF(50, 0)
            << S::Top
            << QList<QRectF>{QRectF(-60, -60, 20, 160), QRectF(140, -60, 20, 160), QRectF(-60, -60, 220, 20)};
        // Walls 20 away on the left, right and bottom; the slot faces the left wall, only the top is open.
        QTest::newRow("target boxed in on three sides")
            << QRectF(-300, 200, 100, 60) << QPointF(-200, 230) << S::Right << QRectF(0, 0, 100, 60) << QPointF(0, 30)
            << S::Left
            << QList<QRectF>{QRectF(-40, -40, 20, 140), QRectF(120, -40, 20, 140), QRectF(-40, 80, 180, 20)};
        // A tall neighbour 10 units in front of the from slot: the usual stub would end inside it.
        QTest::newRow("end slot facing a neighbour at 10 units")
            << QRectF(0, 0, 100, 60) << QPointF(100, 30) << S::Right << QRectF(400, 0, 100, 60) << QPointF(400, 30)
            << S::Left << QList<QRectF>{QRectF(110, -100, 60, 260)};
        QTest::newRow("neighbour at 10 units before the to slot, from above")
            << QRectF(300, -300, 100, 60) << QPointF(350, -240) << S::Bottom << QRectF(0, 0, 100, 60)
            << QPointF(100, 30) << S::Right << QList<QRectF>{QRectF(110, -100, 60, 260)};
    }

    // Every candidate of the router crosses a box; the search's route is right-angled, ends on the two
    // slots along their normals and touches no box, and the router takes it.
    void findsARouteAroundTheBoxes()
    {
        QFETCH(QRectF, fromRect);
        QFETCH(QPointF, fromPort);
        QFETCH(SlotSide, fromSide);
        QFETCH(QRectF, toRect);
        QFETCH(QPointF, toPort);
        QFETCH(SlotSide, toSide);
        QFETCH(QList<QRectF>, others);
        const QList<QRectF> obstacles = inset(others);
        const QList<QRectF> endRects{insetRect(fromRect), insetRect(toRect)};

        const Route candidates = routeBetweenRects(fromRect, toRect, fromPort, fromSide, toPort, toSide, obstacles);
        QVERIFY2(routeHitCount(candidates, obstacles, endRects) > 0, "the case must need the search");

        const Route route =
            OrthogonalRouteSearch::find({fromRect, toRect, fromPort, toPort, fromSide, toSide}, queryOf(obstacles));
        QVERIFY(!route.isEmpty());
        QCOMPARE(route.first(), fromPort);
        QCOMPARE(route.last(), toPort);
        QVERIFY(isAxisParallelRoute(route));
        QVERIFY(leavesAndEnters(route, fromSide, toSide));
        QCOMPARE(routeHitCount(route, obstacles, endRects), 0);
        // The test the router counts hits with, against each box on its own as well.
        for (const QRectF& box : obstacles)
            QCOMPARE(countRectHits(route, {box}), 0);

        QCOMPARE(
            routeAroundEntities(fromRect, toRect, fromPort, fromSide, toPort, toSide, queryOf(obstacles), {}),
            route);
        // Nothing depends on the order in which the boxes come.
        QList<QRectF> reversed = obstacles;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(OrthogonalRouteSearch::find({fromRect, toRect, fromPort, toPort, fromSide, toSide}, queryOf(reversed)),
                 route);
    }

    void keepsTheCandidateWhereNoRouteExists_data()
    {
        addColumns();
        // The target walled in on all four sides, 20 units off.
        const QList<QRectF> walls{QRectF(-40, -40, 20, 140), QRectF(120, -40, 20, 140), QRectF(-40, -40, 180, 20),
                                  QRectF(-40, 80, 180, 20)};
        QTest::newRow("target fully enclosed") << QRectF(-300, 200, 100, 60) << QPointF(-200, 230) << S::Right
                                               << QRectF(0, 0, 100, 60) << QPointF(0, 30) << S::Left << walls;
        QTest::newRow("source fully enclosed") << QRectF(0, 0, 100, 60) << QPointF(100, 30) << S::Right
                                               << QRectF(300, 300, 100, 60) << QPointF(300, 330) << S::Left << walls;
        // A long bar beside the source stretches the region far out: the search goes through every
        // state, with estimates far beyond the start's.
        QTest::newRow("target fully enclosed, long bar beside the source")
            << QRectF(-300, 200, 100, 60) << QPointF(-200, 230) << S::Right << QRectF(0, 0, 100, 60)
            << QPointF(0, 30) << S::Left << walls + QList<QRectF>{QRectF(-200000, 300, 199650, 10)};
        // A box lies right on the from slot.
        QTest::newRow("slot covered by another box")
            << QRectF(0, 0, 100, 60) << QPointF(100, 30) << S::Right << QRectF(400, 0, 100, 60) << QPointF(400, 30)
            << S::Left << QList<QRectF>{QRectF(90, 10, 60, 40), QRectF(200, -300, 40, 700)};
    }

    // No route avoids every box: the search finds nothing and the router keeps its own route.
    void keepsTheCandidateWhereNoRouteExists()
    {
        QFETCH(QRectF, fromRect);
        QFETCH(QPointF, fromPort);
        QFETCH(SlotSide, fromSide);
        QFETCH(QRectF, toRect);
        QFETCH(QPointF, toPort);
        QFETCH(SlotSide, toSide);
        QFETCH(QList<QRectF>, others);
        const QList<QRectF> obstacles = inset(others);
        QVERIFY(OrthogonalRouteSearch::find({fromRect, toRect, fromPort, toPort, fromSide, toSide}, queryOf(obstacles))
                    .isEmpty());
        const Route candidates = routeBetweenRects(fromRect, toRect, fromPort, fromSide, toPort, toSide, obstacles);
        QCOMPARE(
            routeAroundEntities(fromRect, toRect, fromPort, fromSide, toPort, toSide, queryOf(obstacles), {}),
            candidates);
    }

    // A route the candidates find without touching a box is the router's route, unchanged; with the
    // search switched off or suspended the candidates' crossing route stays as well.
    void leavesCleanCandidatesAndTheSwitchAlone()
    {
        const QRectF from(0, 0, 100, 60);
        const QRectF to(300, 0, 100, 60);
        const QList<QRectF> aside = inset({QRectF(170, 200, 60, 60)});
        const Route plain = routeBetweenRects(from, to, {100, 30}, S::Right, {300, 45}, S::Left, aside);
        QCOMPARE(routeAroundEntities(from, to, {100, 30}, S::Right, {300, 45}, S::Left, queryOf(aside), {}),
                 plain);

        const QList<QRectF> between = inset({QRectF(170, -60, 60, 180)});
        const Route crossing = routeBetweenRects(from, to, {100, 30}, S::Right, {300, 30}, S::Left, between);
        QVERIFY(routeHitCount(crossing, between, {}) > 0);
        RoutingContext noSearch;
        noSearch.search = false;
        QCOMPARE(routeAroundEntities(from, to, {100, 30}, S::Right, {300, 30}, S::Left, queryOf(between),
                                     noSearch),
                 crossing);
        QCOMPARE(routeHitCount(routeAroundEntities(from, to, {100, 30}, S::Right, {300, 30}, S::Left,
                                                   queryOf(between), {}),
                               between, {}),
                 0);
        // The session's switch: off, or suspended while a Suspension lives.
        RoutingSession session;
        QVERIFY(session.searchActive());
        {
            const RoutingSession::Suspension suspended(session);
            QVERIFY(!session.searchActive());
            QCOMPARE(routeAroundEntities(from, to, {100, 30}, S::Right, {300, 30}, S::Left, queryOf(between),
                                         session.context(nullptr, nullptr)),
                     crossing);
        }
        QVERIFY(session.searchActive());
        session.setSearchEnabled(false);
        QVERIFY(!session.searchActive());
        // The router's answer depends on what it is given, not on another session's switch.
        QCOMPARE(routeHitCount(routeAroundEntities(from, to, {100, 30}, S::Right, {300, 30}, S::Left,
                                                   queryOf(between), {}),
                               between, {}),
                 0);
    }

    // A slot whose box has another box close in front of it: the stub ends halfway across the gap, clear of
    // both boxes, and the route runs out sideways through the gap. The boxes are scene bounding
    // rectangles (a margin of 3 around the drawn box), the ports on the drawn boxes.
    void leavesThroughANarrowGapInFrontOfTheSlot_data()
    {
        QTest::addColumn<double>("gap");
        QTest::newRow("8 between the drawn boxes") << 8.0;
        QTest::newRow("11 between the drawn boxes") << 11.2;
        QTest::newRow("20 between the drawn boxes") << 20.0;
        QTest::newRow("40 between the drawn boxes") << 40.0;
    }
    void leavesThroughANarrowGapInFrontOfTheSlot()
    {
        QFETCH(double, gap);
        const QRectF from(0, 0, 106, 66);
        const QRectF to(0, -500, 106, 66);
        // Wider than the slot's box, so the route cannot rise straight past it.
        const QList<QRectF> cover{QRectF(-100, 3 - gap - 63, 306, 66)};
        const QList<QRectF> obstacles = inset(cover);
        const QPointF fromPort(53, 3);
        const QPointF toPort(53, -500 + 63);
        const Route route =
            OrthogonalRouteSearch::find({from, to, fromPort, toPort, S::Top, S::Bottom}, queryOf(obstacles));
        QVERIFY(!route.isEmpty());
        QVERIFY(leavesAndEnters(route, S::Top, S::Bottom));
        QCOMPARE(routeHitCount(route, obstacles, {insetRect(from), insetRect(to)}), 0);
        QCOMPARE(route.first(), fromPort);
        QCOMPARE(route.last(), toPort);
    }

    // Two relationships between the same two tables round a tall box between them: the search gives both
    // the one lane over the box. With the first one laid, the second runs a line's width beside it.
    void laidRoutesKeepTheirLanes()
    {
        const QRectF from(0, 0, 100, 60);
        const QRectF to(400, 0, 100, 60);
        const QList<QRectF> obstacles = inset({QRectF(220, -100, 60, 260)});
        const OrthogonalRouteSearch::Ends first{from, to, {100, 10}, {400, 10}, S::Right, S::Left};
        const OrthogonalRouteSearch::Ends second{from, to, {100, 22}, {400, 22}, S::Right, S::Left};
        const Route a = OrthogonalRouteSearch::find(first, queryOf(obstacles));
        const Route alone = OrthogonalRouteSearch::find(second, queryOf(obstacles));
        QVERIFY(!a.isEmpty() && !alone.isEmpty());
        QVERIFY2(sharedRun(a, alone) > 100,
                 qPrintable(describe(a) + QStringLiteral(" / ") + describe(alone)));

        OrthogonalRouteSearch::TakenLanes lanes;
        lanes.set(&first, a);
        // Lanes that live elsewhere change nothing; the search leaves those it is given.
        QCOMPARE(OrthogonalRouteSearch::find(second, queryOf(obstacles)), alone);
        OrthogonalRouteSearch::Ends secondAmongLaid = second;
        secondAmongLaid.lanes = &lanes;
        const Route b = OrthogonalRouteSearch::find(secondAmongLaid, queryOf(obstacles));
        QVERIFY2(sharedRun(a, b) <= 16, qPrintable(describe(a) + QStringLiteral(" / ") + describe(b)));
        QVERIFY(leavesAndEnters(b, S::Right, S::Left));
        QCOMPARE(b.first(), second.fromPort);
        QCOMPARE(b.last(), second.toPort);
        QCOMPARE(routeHitCount(b, obstacles, {insetRect(from), insetRect(to)}), 0);
        // A removed route frees its lane.
        lanes.set(&first, {});
        QCOMPARE(OrthogonalRouteSearch::find(secondAmongLaid, queryOf(obstacles)), alone);
    }

    // A route the router's candidates find clean leaves a laid route's lane for the nearest lane beside it
    // that keeps clear of the boxes (8, 16 or 24 off, this side first), and stays where none does.
    void cleanCandidatesLeaveTakenLanes_data()
    {
        QTest::addColumn<QList<QRectF>>("others");
        QTest::addColumn<double>("moved");
        QTest::newRow("free on both sides") << QList<QRectF>() << 8.0;
        QTest::newRow("a box on one side") << QList<QRectF>{QRectF(203, 100, 40, 60)} << -8.0;
        QTest::newRow("boxes on both sides")
            << QList<QRectF>{QRectF(203, 100, 40, 60), QRectF(157, 100, 40, 60)} << 0.0;
    }
    void cleanCandidatesLeaveTakenLanes()
    {
        QFETCH(QList<QRectF>, others);
        QFETCH(double, moved);
        const QRectF from(0, 0, 100, 60);
        const QRectF to(300, 200, 100, 60);
        const QList<QRectF> obstacles = inset(others);
        auto route = [&](const OrthogonalRouteSearch::TakenLanes* lanes) {
            RoutingContext context;
            context.lanes = lanes;
            return routeAroundEntities(from, to, {100, 30}, S::Right, {300, 230}, S::Left, queryOf(obstacles),
                                       context);
        };
        const Route plain = route(nullptr);
        QCOMPARE(plain, (Route{{100, 30}, {200, 30}, {200, 230}, {300, 230}}));
        const Route other{{200, -100}, {200, 400}};
        OrthogonalRouteSearch::TakenLanes lanes;
        lanes.set(&other, other);
        // Lanes alive up the stack change no route they are not given to.
        QCOMPARE(route(nullptr), plain);
        const Route apart = route(&lanes);
        QCOMPARE(apart, (Route{{100, 30}, {200 + moved, 30}, {200 + moved, 230}, {300, 230}}));
        QCOMPARE(routeHitCount(apart, obstacles, {insetRect(from), insetRect(to)}), 0);
    }

    // A gap far off the two boxes is found by widening the region: the wall between them is a column of
    // overlapping boxes from y -3000 to 3000 whose only gap, at y 1500, lies beyond the first regions.
    void widensTheRegionWhenNothingIsFoundNearby()
    {
        const QRectF from(0, 0, 100, 60);
        const QRectF to(400, 0, 100, 60);
        QList<QRectF> column;
        for (double y = -3000; y < 1500; y += 90)
            column << QRectF(200, y, 40, std::min(100.0, 1500 - y));
        for (double y = 1540; y < 3000; y += 90)
            column << QRectF(200, y, 40, 100);
        const QList<QRectF> wall = inset(column);
        const Route route = OrthogonalRouteSearch::find({from, to, {100, 30}, {400, 30}, S::Right, S::Left}, queryOf(wall));
        QVERIFY(!route.isEmpty());
        QCOMPARE(routeHitCount(route, wall, {insetRect(from), insetRect(to)}), 0);
        const auto lowest = std::max_element(route.cbegin(), route.cend(),
                                             [](QPointF a, QPointF b) { return a.y() < b.y(); });
        QVERIFY(lowest->y() > 1500 && lowest->y() < 1540);
    }
    // Routes through crowded random fields, every side pair between two far boxes, compared with the
    // routes recorded from the search (since routes keep half their stroke off the boxes): a faster search
    // must find the very same routes (the layout's results depend on them), not merely clean ones. The
    // dense fields hold routes that the careful search does not find within its share of the budget and
    // the hurried one then lays.
    void routesThroughRandomFieldsStayAsRecorded_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("side");
        QTest::addColumn<int>("found");
        QTest::addColumn<QByteArray>("fingerprint");
        QTest::newRow("sparse field") << 11 << 40 << 2000.0 << 16 << QByteArray("8b04287ef6a33ab2");
        QTest::newRow("dense field") << 12 << 160 << 2000.0 << 6 << QByteArray("7dabede4b2d8f14a");
        QTest::newRow("very dense field") << 13 << 300 << 1800.0 << 4 << QByteArray("31e1b52a57ccc529");
        QTest::newRow("wide field") << 14 << 200 << 3500.0 << 8 << QByteArray("2ff867c76865fc4b");
        QTest::newRow("dense field, other seed")
            << 15 << 160 << 2000.0 << 16 << QByteArray("74e53fef379bdac2");
        // Far ends, so that the search goes through many states it never takes.
        QTest::newRow("long field") << 16 << 90 << 5000.0 << 16 << QByteArray("f6941369544d4a93");
        // Ends far beyond the boxes' sizes: the states' estimates spread far wider than the band the
        // queue first keeps in order.
        QTest::newRow("far field") << 17 << 60 << 2.0e6 << 16 << QByteArray("d6f6b249e9c244e6");
    }

    void routesThroughRandomFieldsStayAsRecorded()
    {
        QFETCH(int, seed);
        QFETCH(int, count);
        QFETCH(double, side);
        QFETCH(int, found);
        QFETCH(QByteArray, fingerprint);
        QList<QRectF> boxes = scatteredBoxes(std::uint32_t(seed), count, side);
        // The two ends: the boxes nearest two opposite corners of the field.
        const QRectF fromRect = boxes.takeAt(nearestTo(boxes, QPointF(0, 0)));
        const QRectF toRect = boxes.takeAt(nearestTo(boxes, QPointF(side, side)));
        const QList<QRectF> obstacles = inset(boxes);

        QByteArray all;
        QStringList routes;
        int clean = 0;
        for (S fromSide : layoutSideOrder()) {
            for (S toSide : layoutSideOrder()) {
                const QPointF fromPort = portPoint(fromRect, fromSide, toRect.center());
                const QPointF toPort = portPoint(toRect, toSide, fromRect.center());
                const Route route = OrthogonalRouteSearch::find(
                    {fromRect, toRect, fromPort, toPort, fromSide, toSide}, queryOf(obstacles));
                if (!route.isEmpty()) {
                    ++clean;
                    QCOMPARE(routeHitCount(route, obstacles, {insetRect(fromRect), insetRect(toRect)}), 0);
                }
                routes << describe(route);
                all += routes.last().toUtf8() + ';';
            }
        }
        const QByteArray sum = QCryptographicHash::hash(all, QCryptographicHash::Sha1).toHex().left(16);
        QVERIFY2(clean == found && sum == fingerprint,
                 qPrintable(QStringLiteral("%1 routes found, fingerprint %2; routes:\n%3")
                                .arg(clean)
                                .arg(QString::fromLatin1(sum), routes.join(QLatin1Char('\n')))));
    }

    // The search from an index over the boxes (the load's and the layout's way) against the search from a
    // query that answers as a scene's snapshot does (the inset boxes of those meeting the region): the
    // same route for every side pair, over the random fields and over boxes without width, height or a
    // finite place, which neither way may take.
    void indexedObstaclesGiveTheQueriedRoutes_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("side");
        QTest::addColumn<QList<QRectF>>("odd");
        const QList<QRectF> odd{QRectF(500, 500, 0, 40), QRectF(700, 300, 60, 0), QRectF(qInf(), 100, 50, 50),
                                QRectF(300, qQNaN(), 50, 50), QRectF(900, 900, -120, -60)};
        QTest::newRow("sparse field") << 11 << 40 << 2000.0 << QList<QRectF>();
        QTest::newRow("dense field") << 12 << 160 << 2000.0 << QList<QRectF>();
        QTest::newRow("very dense field") << 13 << 300 << 1800.0 << QList<QRectF>();
        QTest::newRow("wide field") << 14 << 200 << 3500.0 << QList<QRectF>();
        QTest::newRow("far field") << 17 << 60 << 2.0e6 << QList<QRectF>();
        QTest::newRow("dense field with odd boxes") << 15 << 160 << 2000.0 << odd;
        // Boxes in rows and columns, as an imported schema's grid: many faces and lanes share a value.
        QTest::newRow("grid of boxes") << 0 << 0 << 0.0 << QList<QRectF>();
    }

    void indexedObstaclesGiveTheQueriedRoutes()
    {
        QFETCH(int, seed);
        QFETCH(int, count);
        QFETCH(double, side);
        QFETCH(QList<QRectF>, odd);
        QList<QRectF> boxes = scatteredBoxes(std::uint32_t(seed), count, side);
        if (boxes.isEmpty()) {
            for (int i = 0; i < 144; ++i)
                boxes << QRectF((i % 12) * 300.0, (i / 12) * 220.0, 150 + (i % 3) * 40, 70 + (i % 4) * 18);
            side = 12 * 300.0;
        }
        // The two ends as in the recorded fields: the boxes nearest two opposite corners.
        const int from = nearestTo(boxes, QPointF(0, 0));
        const int to = nearestTo(boxes, QPointF(side, side));
        boxes << odd;
        const RouteObstacleIndex index(boxes);
        auto snapshotQuery = [&](const QRectF& region) {
            QList<QRectF> near;
            for (int i = 0; i < boxes.size(); ++i) {
                if (i != from && i != to && region.intersects(boxes[i]))
                    near << insetRect(boxes[i]);
            }
            return near;
        };
        const QRectF fromRect = boxes[from];
        const QRectF toRect = boxes[to];
        int clean = 0;
        for (S fromSide : layoutSideOrder()) {
            for (S toSide : layoutSideOrder()) {
                const OrthogonalRouteSearch::Ends ends{fromRect,
                                                       toRect,
                                                       portPoint(fromRect, fromSide, toRect.center()),
                                                       portPoint(toRect, toSide, fromRect.center()),
                                                       fromSide,
                                                       toSide};
                const Route queried = OrthogonalRouteSearch::find(ends, snapshotQuery);
                QCOMPARE(OrthogonalRouteSearch::find(ends, {&index, from, to}), queried);
                clean += queried.isEmpty() ? 0 : 1;
            }
        }
        // The comparison means something only where routes are found.
        QVERIFY(clean > 0);
    }
};

TESSVAR_TEST(RouteSearchTest)
#include "RouteSearchTest.moc"
