#include "TestRegistry.h"

#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/SelfLoopRoute.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using S = SlotSide;
using Route = QList<QPointF>;

namespace {

// The length of the route inside r.
double lengthInside(const Route& route, const QRectF& r)
{
    double total = 0.0;
    for (qsizetype i = 0; i + 1 < route.size(); ++i) {
        const QRectF seg = QRectF(route[i], route[i + 1]).normalized();
        const double w = std::min(seg.right(), r.right()) - std::max(seg.left(), r.left());
        const double h = std::min(seg.bottom(), r.bottom()) - std::max(seg.top(), r.top());
        if (w >= 0.0 && h >= 0.0)
            total += std::max(w, h);
    }
    return total;
}

// The smallest distance between parallel segments of the two routes that share some of their range.
double nearestParallel(const Route& a, const Route& b)
{
    double nearest = 1e9;
    for (qsizetype i = 0; i + 1 < a.size(); ++i) {
        for (qsizetype j = 0; j + 1 < b.size(); ++j) {
            const bool across = std::abs(a[i].y() - a[i + 1].y()) < 0.5;
            if (across != (std::abs(b[j].y() - b[j + 1].y()) < 0.5))
                continue;
            auto along = [across](QPointF p) { return across ? p.x() : p.y(); };
            const double lo =
                std::max(std::min(along(a[i]), along(a[i + 1])), std::min(along(b[j]), along(b[j + 1])));
            const double hi =
                std::min(std::max(along(a[i]), along(a[i + 1])), std::max(along(b[j]), along(b[j + 1])));
            if (hi - lo <= 0.5)
                continue;
            nearest =
                std::min(nearest, across ? std::abs(a[i].y() - b[j].y()) : std::abs(a[i].x() - b[j].x()));
        }
    }
    return nearest;
}

} // namespace

// A loop keeps the nested distance from its box where nothing is in its way, and otherwise moves its
// lanes off the tables beside it and off the lanes of the box's earlier loops.
class SelfLoopRouteTest : public QObject {
    Q_OBJECT

private slots:
    void clearLoopIsThePlainLoop()
    {
        const QRectF box(0, 0, 140, 900);
        const QRectF farAway(600, 0, 100, 100);
        for (int index : {0, 2, 4}) {
            const Route plain =
                selfLoopRoute(QPointF(0, 20), S::Left, QPointF(140, 20), S::Right, box, index);
            QCOMPARE(clearSelfLoopRoute(QPointF(0, 20), S::Left, QPointF(140, 20), S::Right, box, index,
                                        {farAway}, {}),
                     plain);
        }
    }

    // A table above the box, 22 away: the loop over the top at 20 would run 2 below it.
    void keepsOffATableBeside()
    {
        const QRectF box(0, 100, 140, 900);
        const QRectF above(-20, 40, 200, 38);
        const Route plain = selfLoopRoute(QPointF(0, 120), S::Left, QPointF(140, 120), S::Right, box, 0);
        QVERIFY(lengthInside(plain, above.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap)) > 24);
        const Route clear =
            clearSelfLoopRoute(QPointF(0, 120), S::Left, QPointF(140, 120), S::Right, box, 0, {above}, {});
        QCOMPARE(clear.first(), QPointF(0, 120));
        QCOMPARE(clear.last(), QPointF(140, 120));
        QVERIFY(isAxisParallelRoute(clear));
        QCOMPARE(lengthInside(clear, above.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap)), 0.0);
        QCOMPARE(lengthInside(clear, box.adjusted(1, 1, -1, -1)), 0.0);
    }

    // A loop whose nested distance would put it on the lanes of an earlier one keeps a line gap off them.
    void keepsOffAnEarlierLoop()
    {
        const QRectF box(0, 0, 300, 1100);
        const Route first = selfLoopRoute(QPointF(0, 20), S::Left, QPointF(300, 20), S::Right, box, 0);
        // An earlier loop from lower slots on the lanes where this one would go.
        const Route earlier = selfLoopRoute(QPointF(0, 52), S::Left, QPointF(300, 52), S::Right, box, 2);
        const Route clear = clearSelfLoopRoute(QPointF(0, 36), S::Left, QPointF(300, 36), S::Right, box, 2,
                                               {}, {first, earlier});
        QVERIFY2(nearestParallel(clear, earlier) >= kLineGap,
                 qPrintable(QStringLiteral("%1 apart").arg(nearestParallel(clear, earlier))));
        QVERIFY(nearestParallel(clear, first) >= kLineGap);
    }

    // A box with tall tables close above and below it and two loops over its top: a loop nested far out
    // (index 8) would run inside the table above at any distance a few steps from its own; it takes the
    // free lane between the two nearer loops instead.
    void farLoopTakesTheLaneBetweenNearerOnes()
    {
        const QRectF box(0, 100, 300, 200);
        const QRectF above(-200, -1000, 700, 1040);
        const QRectF below(-200, 310, 700, 1000);
        const Route first = selfLoopRoute(QPointF(0, 180), S::Left, QPointF(300, 180), S::Right, box, 0);
        const Route second = selfLoopRoute(QPointF(0, 190), S::Left, QPointF(300, 190), S::Right, box, 2);
        const Route far = clearSelfLoopRoute(QPointF(0, 200), S::Left, QPointF(300, 200), S::Right, box, 8,
                                             {above, below}, {first, second});
        QCOMPARE(far.first(), QPointF(0, 200));
        QCOMPARE(far.last(), QPointF(300, 200));
        QVERIFY(isAxisParallelRoute(far));
        for (const QRectF& table : {above, below})
            QCOMPARE(lengthInside(far, table.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap)), 0.0);
        QVERIFY(nearestParallel(far, first) >= kLineGap);
        QVERIFY(nearestParallel(far, second) >= kLineGap);
        QVERIFY(selfLoopArea(box, 8).contains(QRectF(far.first(), far.last()) | QRectF(far[2], far[3])));
    }

    // A table stands in front of the box's right side, beside the loop's slot there, and another below
    // the box. The lanes between the box and the table in front are the earlier loops', a line gap
    // apart; every other lane to the slot runs through the table. The loop shares a lane with its box's
    // loops rather than cross the table.
    void loopSharesItsBoxsLanesRatherThanCrossATable()
    {
        const QRectF box(0, 0, 300, 1300);
        const QRectF inFront(360, 40, 200, 120);
        const QRectF below(-400, 1310, 1200, 600);
        QList<Route> earlier;
        for (int index : {0, 1, 2}) {
            const double y = 50 + 20 * index;
            earlier << selfLoopRoute(QPointF(0, y), S::Left, QPointF(300, y), S::Right, box, index);
        }
        for (const Route& loop : std::as_const(earlier))
            QCOMPARE(lengthInside(loop, inFront.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap)), 0.0);
        const Route loop = clearSelfLoopRoute(QPointF(0, 130), S::Left, QPointF(300, 130), S::Right, box, 12,
                                              {inFront, below}, earlier);
        QCOMPARE(loop.first(), QPointF(0, 130));
        QCOMPARE(loop.last(), QPointF(300, 130));
        QVERIFY(isAxisParallelRoute(loop));
        for (const QRectF& table : {inFront, below}) {
            const double along = lengthInside(loop, table.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap));
            QVERIFY2(along <= kLongestRunTogether, qPrintable(QString::number(along)));
        }
        QCOMPARE(lengthInside(loop, box.adjusted(1, 1, -1, -1)), 0.0);
    }

    // Two tables on the left of a tall box, one above and one below the loop's slots, each wider than
    // the steps a loop may move from its nested distance: every lane those steps reach runs through one
    // of them, over the top or round the bottom. The loop takes a lane past them instead, clear of a
    // table further out too, which lies beyond the area a loop's tables are asked for.
    void loopStepsPastAWideTableBeside_data()
    {
        QTest::addColumn<QList<QRectF>>("tables");
        const QRectF above(-330, 40, 150, 80);
        const QRectF below(-330, 390, 150, 80);
        QTest::newRow("beside it") << QList<QRectF>{above, below};
        QTest::newRow("and a tall one beyond") << QList<QRectF>{above, below, QRectF(-400, -100, 55, 700)};
    }

    void loopStepsPastAWideTableBeside()
    {
        QFETCH(QList<QRectF>, tables);
        const QRectF box(0, 0, 230, 520);
        const int index = 22;
        const Route plain = selfLoopRoute(QPointF(0, 190), S::Left, QPointF(230, 190), S::Right, box, index);
        QVERIFY(lengthInside(plain, tables[0].adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap)) > 24);
        LoopEnds own;
        own.placed = true;
        own.fromPort = QPointF(0, 190);
        own.fromSide = S::Left;
        own.toPort = QPointF(230, 190);
        own.toSide = S::Right;
        const Route loop = selfLoopRouteAfter({}, own, box, index, tables);
        QVERIFY(isAxisParallelRoute(loop));
        QCOMPARE(loop.first(), own.fromPort);
        QCOMPARE(loop.last(), own.toPort);
        QCOMPARE(lengthInside(loop, box.adjusted(1, 1, -1, -1)), 0.0);
        for (const QRectF& table : std::as_const(tables)) {
            const double along = lengthInside(loop, table.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap));
            QVERIFY2(along == 0.0, qPrintable(QStringLiteral("%1 units along a table").arg(along)));
        }
    }

    // A table close above a box with two loops over its top: the next loop fits between them a line gap
    // from each, but round the bottom it leaves a lane to spare beside them, where a line that crosses
    // the gap above still finds one of its own.
    void loopLeavesALaneToSpare()
    {
        const QRectF box(0, 100, 300, 200);
        const QRectF above(-200, -1000, 700, 1040);
        const Route first = selfLoopRoute(QPointF(0, 160), S::Left, QPointF(300, 160), S::Right, box, 0);
        const Route second = selfLoopRoute(QPointF(0, 180), S::Left, QPointF(300, 180), S::Right, box, 2);
        const Route next = clearSelfLoopRoute(QPointF(0, 200), S::Left, QPointF(300, 200), S::Right, box, 4,
                                              {above}, {first, second});
        QVERIFY(isAxisParallelRoute(next));
        QCOMPARE(lengthInside(next, above.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap)), 0.0);
        QVERIFY(nearestParallel(next, first) >= 2 * kLineGap);
        QVERIFY(nearestParallel(next, second) >= 2 * kLineGap);
    }

    // A box with more loops than are checked, from slots spread along its sides, with a table beside
    // it: every loop, the unchecked ones past the checked ones too, keeps a line gap off the lanes of
    // every other loop.
    void loopsPastTheCheckedOnesStayApart_data()
    {
        QTest::addColumn<int>("fromSide");
        QTest::addColumn<int>("toSide");
        QTest::newRow("right to right") << int(S::Right) << int(S::Right);
        QTest::newRow("left to right") << int(S::Left) << int(S::Right);
        QTest::newRow("top to right") << int(S::Top) << int(S::Right);
    }

    void loopsPastTheCheckedOnesStayApart()
    {
        QFETCH(int, fromSide);
        QFETCH(int, toSide);
        const QRectF box(0, 0, 600, 600);
        const QRectF beside(-300, -120, 200, 60);
        const int loops = kMostCheckedLoops + 6;
        // Slots 12 apart along a side, from 10 in.
        auto slotOn = [&box](S side, int k) {
            const double along = 10.0 + 12.0 * k;
            switch (side) {
            case S::Left:
                return QPointF(box.left(), box.top() + along);
            case S::Right:
                return QPointF(box.right(), box.top() + along);
            case S::Top:
                return QPointF(box.left() + along, box.top());
            default:
                return QPointF(box.left() + along, box.bottom());
            }
        };
        QList<LoopEnds> ends;
        for (int k = 0; k < loops; ++k) {
            LoopEnds e;
            e.placed = true;
            e.fromSide = S(fromSide);
            e.toSide = S(toSide);
            // The two ends of a loop on one side take neighbouring slots.
            e.fromPort = slotOn(e.fromSide, fromSide == toSide ? 2 * k : k);
            e.toPort = slotOn(e.toSide, fromSide == toSide ? 2 * k + 1 : k);
            ends.append(e);
        }
        QList<Route> routes;
        for (int k = 0; k < loops; ++k)
            routes.append(selfLoopRouteAfter(ends.mid(0, k), ends[k], box, 2 * k, {beside}));
        for (int k = 0; k < loops; ++k) {
            QVERIFY(isAxisParallelRoute(routes[k]));
            QCOMPARE(routes[k].first(), ends[k].fromPort);
            QCOMPARE(routes[k].last(), ends[k].toPort);
            QCOMPARE(lengthInside(routes[k], box.adjusted(1, 1, -1, -1)), 0.0);
            for (int j = 0; j < k; ++j)
                QVERIFY2(nearestParallel(routes[k], routes[j]) >= kLineGap,
                         qPrintable(QStringLiteral("loops %1 and %2 %3 apart")
                                        .arg(j)
                                        .arg(k)
                                        .arg(nearestParallel(routes[k], routes[j]))));
        }
    }

    // A loop with more loops inside it than are laid again for it still steps round a table its nested
    // lane would run through.
    void loopPastTheCheckedOnesStepsRoundATable()
    {
        const QRectF box(0, 0, 600, 600);
        const int k = kMostCheckedLoops + 1;
        QList<LoopEnds> ends;
        for (int i = 0; i <= k + 1; ++i) {
            LoopEnds e;
            e.placed = true;
            e.fromSide = S::Right;
            e.toSide = S::Right;
            e.fromPort = QPointF(box.right(), 10.0 + 24.0 * i);
            e.toPort = QPointF(box.right(), 22.0 + 24.0 * i);
            ends.append(e);
        }
        const Route plain = selfLoopRoute(ends[k].fromPort, S::Right, ends[k].toPort, S::Right, box, 2 * k);
        double far = box.right();
        for (const QPointF& p : plain)
            far = std::max(far, p.x());
        // A small table across the far end of the loop's two runs out, clear of the loops either side.
        const QRectF beside(far - 16, ends[k].fromPort.y() - 4, 10,
                            ends[k].toPort.y() - ends[k].fromPort.y() + 8);
        const QRectF clearance = beside.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap);
        QVERIFY(lengthInside(plain, clearance) > 0);
        const Route route = selfLoopRouteAfter(ends.mid(0, k), ends[k], box, 2 * k, {beside});
        QVERIFY(isAxisParallelRoute(route));
        QCOMPARE(route.first(), ends[k].fromPort);
        QCOMPARE(route.last(), ends[k].toPort);
        QCOMPARE(lengthInside(route, clearance), 0.0);
    }
};

TESSVAR_TEST(SelfLoopRouteTest)
#include "SelfLoopRouteTest.moc"
