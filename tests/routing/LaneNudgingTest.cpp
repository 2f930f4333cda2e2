#include "TestRegistry.h"

#include "diagram/routing/LaneNudging.h"
#include "diagram/routing/RouteGeometry.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using Route = QList<QPointF>;

Q_DECLARE_METATYPE(SpreadRoute)
Q_DECLARE_METATYPE(LaneTerms)

namespace {

// A route whose inner segments may move, between the pair of boxes `pair`.
SpreadRoute movable(const Route& points, quint64 pair)
{
    SpreadRoute r;
    r.points = points;
    r.movable = true;
    r.pair = pair;
    return r;
}

SpreadRoute kept(const Route& points, quint64 pair)
{
    SpreadRoute r = movable(points, pair);
    r.movable = false;
    return r;
}

// A kept route that may step aside for a movable one on top of it.
SpreadRoute yielding(const Route& points, quint64 pair)
{
    SpreadRoute r = kept(points, pair);
    r.yields = true;
    return r;
}

// A line from (0, y0) right to x, down or up to y1, and right again to 400: its middle segment is vertical
// at x.
Route zed(double y0, double x, double y1)
{
    return {{0, y0}, {x, y0}, {x, y1}, {400, y1}};
}

// How far two routes run within 3 of each other along parallel segments, a shared first or last point's
// stub's length left out.
double onTop(const Route& a, const Route& b)
{
    double total = 0.0;
    for (int i = 0; i + 1 < a.size(); ++i) {
        for (int j = 0; j + 1 < b.size(); ++j) {
            const QPointF p = a[i], q = a[i + 1], r = b[j], s = b[j + 1];
            const bool ha = std::abs(p.y() - q.y()) < 0.5, hb = std::abs(r.y() - s.y()) < 0.5;
            if (ha != hb)
                continue;
            const double axisA = ha ? p.y() : p.x(), axisB = hb ? r.y() : r.x();
            if (!drawnOnTop(std::abs(axisA - axisB)))
                continue;
            auto along = [ha](QPointF v) { return ha ? v.x() : v.y(); };
            double shared = std::min(std::max(along(p), along(q)), std::max(along(r), along(s))) -
                            std::max(std::min(along(p), along(q)), std::min(along(r), along(s)));
            const bool ends = (i == 0 || i + 2 == a.size()) && (j == 0 || j + 2 == b.size());
            const QPointF tipA = i == 0 ? p : q, tipB = j == 0 ? r : s;
            if (ends && QLineF(tipA, tipB).length() <= 0.5)
                shared -= kStubLength;
            total += std::max(0.0, shared);
        }
    }
    return total;
}

// The crossings between the routes' segments, each pair of routes counted once.
int crossings(const QList<SpreadRoute>& routes)
{
    int count = 0;
    for (int a = 0; a < routes.size(); ++a) {
        for (int b = a + 1; b < routes.size(); ++b) {
            const Route& r = routes[a].points;
            const Route& t = routes[b].points;
            for (int i = 0; i + 1 < r.size(); ++i) {
                for (int j = 0; j + 1 < t.size(); ++j) {
                    const QRectF one = QRectF(r[i], r[i + 1]).normalized();
                    const QRectF other = QRectF(t[j], t[j + 1]).normalized();
                    // One horizontal, one vertical, each strictly across the other.
                    const bool oneAcross = one.height() < 0.5 && other.width() < 0.5;
                    const bool otherAcross = one.width() < 0.5 && other.height() < 0.5;
                    if (oneAcross)
                        count += other.left() > one.left() && other.left() < one.right() &&
                                 one.top() > other.top() && one.top() < other.bottom();
                    else if (otherAcross)
                        count += one.left() > other.left() && one.left() < other.right() &&
                                 other.top() > one.top() && other.top() < one.bottom();
                }
            }
        }
    }
    return count;
}

// A crowd of seven kept lines a line gap apart (y = 100 to 148, from x = 200 on) with a box close under
// it, and a movable line from a box at the left to one at the right whose middle segment runs on the
// crowd's middle line (y = 124) from x = 200 to 600; drawn as stated or with x and y swapped.
struct CrowdOverBox {
    bool transposed;
    QRectF under;
    QList<SpreadRoute> routes;

    explicit CrowdOverBox(bool swapped) : transposed(swapped), under(box(200, 160, 560, 260))
    {
        SpreadRoute line =
            movable({at(100, 20), at(130, 20), at(130, 124), at(600, 124), at(600, 300), at(620, 300)}, 1);
        line.endRects = {box(0, 0, 100, 40), box(620, 250, 800, 350)};
        routes.append(line);
        for (int k = 0; k < 7; ++k)
            routes.append(kept({at(200, 100 + k * kLineGap), at(1000, 100 + k * kLineGap)}, quint64(10 + k)));
    }
    QPointF at(double x, double y) const { return transposed ? QPointF(y, x) : QPointF(x, y); }
    QRectF box(double x0, double y0, double x1, double y1) const
    {
        return QRectF(at(x0, y0), at(x1, y1)).normalized();
    }
    double axisOf(QPointF p) const { return transposed ? p.x() : p.y(); }

    // Nudges on stepped lanes; whether the movable line moved is what `middle` (its middle segment's axis
    // afterwards) says. It keeps its ends and shape, touches no box, and no other line moves.
    void nudgeTo(double middle)
    {
        const QList<SpreadRoute> before = routes;
        const QRectF below = under;
        const SpreadObstacles obstacles = [below](int, const QRectF& region) {
            return region.intersects(below) ? QList<QRectF>{below} : QList<QRectF>{};
        };
        QCOMPARE(nudgeOntoFreeLanes(routes, obstacles, true, LaneTerms::Stepped), middle != 124.0);
        const Route& r = routes[0].points;
        QCOMPARE(r.size(), 6);
        QCOMPARE(r.first(), before[0].points.first());
        QCOMPARE(r.last(), before[0].points.last());
        QVERIFY(isAxisParallelRoute(r));
        QCOMPARE(axisOf(r[2]), middle);
        QCOMPARE(axisOf(r[3]), middle);
        for (int j = 1; j < routes.size(); ++j)
            QCOMPARE(routes[j].points, before[j].points);
        QCOMPARE(countRectHits(r, {under}, 0), 0);
    }
};

} // namespace

// The last pass of the spreading on plain geometry: a line still on top of another pair's line moves to a
// free lane beside it, where one exists, and never into a box.
class LaneNudgingTest : public QObject {
    Q_OBJECT

private slots:
    // Which line moves, and where to.
    void movesOffAnotherPairsLine_data()
    {
        QTest::addColumn<QList<SpreadRoute>>("routes");
        QTest::addColumn<QList<QRectF>>("boxes");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<double>("leastGap"); // between the middle segments of routes 0 and 1 afterwards
        // Whether the yielding routes step aside; else they keep their points like the kept ones.
        QTest::addColumn<bool>("yielded");
        auto row = [](const char* name, const QList<SpreadRoute>& routes, const QList<QRectF>& boxes,
                      bool moves, double leastGap, bool yielded = false) {
            QTest::newRow(name) << routes << boxes << moves << leastGap << yielded;
        };
        row("open space: one takes the lane beside",
            {movable(zed(0, 200, 300), 1), movable(zed(10, 201, 290), 2)}, {}, true, kLineGap);
        row("a kept line stays, the other leaves it",
            {kept(zed(0, 200, 300), 1), movable(zed(10, 201, 290), 2)}, {}, true, kLineGap);
        row("lines of one pair may share a lane",
            {movable(zed(0, 200, 300), 1), movable(zed(10, 201, 290), 1)}, {}, false, 0.0);
        row("neither may move", {kept(zed(0, 200, 300), 1), kept(zed(10, 201, 290), 2)}, {}, false, 0.0);
        // Boxes hem the two lines in on both sides: no lane keeps off them.
        row("no room between boxes", {movable(zed(0, 200, 300), 1), movable(zed(10, 201, 290), 2)},
            {QRectF(150, 40, 40, 200), QRectF(211, 40, 40, 200)}, false, 0.0);
        // A line of a third pair 7 to the right, its ends off to the right, and a box close on the left:
        // the nearest free lane lies past the third line, where the line would cross both its ends; the
        // third line moves on a gap to make room instead.
        row("the line in the way is pushed aside",
            {movable(zed(0, 200, 300), 1), movable(zed(10, 201, 290), 2),
             movable({{400, 20}, {208, 20}, {208, 280}, {400, 280}}, 3)},
            {QRectF(140, 40, 50, 200)}, true, kLeastLineGap);
        // As above, with a fourth line 7 past the third, sharing 30 of its range at its lower end: both lie
        // within a gap of the new lane, but the fourth moves on a gap past the third, not onto its lane.
        row("two lines in the way keep their lanes apart",
            {movable(zed(0, 200, 300), 1), movable(zed(10, 201, 290), 2),
             movable({{400, 20}, {208, 20}, {208, 280}, {400, 280}}, 3),
             movable({{400, 250}, {215, 250}, {215, 320}, {400, 320}}, 4)},
            {QRectF(140, 40, 50, 200)}, true, kLeastLineGap);
        // As the row before last, the third line reaching further up, beside a fourth line that comes from
        // the left and lies between the two at the left and the third, above them: the third is pushed away
        // from it, and it stays where it is (were it pushed past the third, it would cross it).
        row("a line the push leaves behind stays",
            {movable(zed(0, 200, 300), 1), movable(zed(10, 201, 290), 2),
             movable({{400, -200}, {208, -200}, {208, 280}, {400, 280}}, 3),
             movable({{0, -150}, {204, -150}, {204, -50}, {0, -50}}, 4)},
            {QRectF(140, 40, 50, 200)}, true, kLeastLineGap);
        row("a yielding line stays where the other finds a lane",
            {yielding(zed(0, 200, 300), 1), movable(zed(10, 201, 290), 2)}, {}, true, kLineGap);
        // Two boxes close on both sides of the movable line's lower end: any lane beside it runs along
        // them. The yielding line above them steps aside instead.
        row("a yielding line steps aside for one hemmed in",
            {movable(zed(0, 200, 300), 1), yielding(zed(100, 201, 200), 2)},
            {QRectF(150, 250, 40, 40), QRectF(211, 250, 40, 40)}, true, kLineGap, true);
        row("a yielding line does not move for a kept one",
            {kept(zed(0, 200, 300), 1), yielding(zed(10, 201, 290), 2)}, {}, false, 0.0);
    }
    void movesOffAnotherPairsLine()
    {
        QFETCH(QList<SpreadRoute>, routes);
        QFETCH(QList<QRectF>, boxes);
        QFETCH(bool, moves);
        QFETCH(double, leastGap);
        QFETCH(bool, yielded);
        const QList<SpreadRoute> before = routes;
        const SpreadObstacles obstacles = [&](int, const QRectF& region) {
            QList<QRectF> near;
            for (const QRectF& box : std::as_const(boxes)) {
                if (box.intersects(region))
                    near << box;
            }
            return near;
        };
        QCOMPARE(nudgeOntoFreeLanes(routes, obstacles), moves);
        if (!moves) {
            for (int i = 0; i < routes.size(); ++i)
                QCOMPARE(routes[i].points, before[i].points);
            return;
        }
        for (int i = 0; i < routes.size(); ++i) {
            const Route& r = routes[i].points;
            QCOMPARE(r.size(), before[i].points.size());
            QCOMPARE(r.first(), before[i].points.first());
            QCOMPARE(r.last(), before[i].points.last());
            QVERIFY(isAxisParallelRoute(r));
            QCOMPARE(countRectHits(r, boxes, 0), 0);
            if (!before[i].movable && (!before[i].yields || !yielded))
                QCOMPARE(r, before[i].points);
            if (before[i].movable && yielded)
                QCOMPARE(r, before[i].points);
            for (int j = i + 1; j < routes.size(); ++j)
                QVERIFY2(onTop(r, routes[j].points) <= kLongestRunTogether, qPrintable(QString::number(j)));
        }
        QVERIFY(std::abs(routes[0].points[1].x() - routes[1].points[1].x()) >= leastGap - 1e-9);
        // No crossing added.
        QVERIFY(crossings(routes) <= crossings(before));
    }

    // Lines that run on top of one another and leave their shared run on opposite sides at its two ends
    // cross there, unseen: parting them shows that crossing, which is taken; lines that leave on one side
    // part without one. Lines of one pair on top of each other move off a third line together where one
    // alone would cross the other.
    void partsLinesThatCross_data()
    {
        QTest::addColumn<QList<SpreadRoute>>("routes");
        QTest::addColumn<QList<QRectF>>("boxes");
        QTest::addColumn<int>("crossingsAfter");
        const Route downRight{{0, -100}, {0, 0}, {300, 0}, {300, 200}};
        QTest::newRow("one comes from above, the other leaves below")
            << QList<SpreadRoute>{movable(downRight, 1),
                                  movable({{400, -100}, {400, 0}, {250, 0}, {250, 200}}, 2)}
            << QList<QRectF>{} << 1;
        QTest::newRow("both come from the same side")
            << QList<SpreadRoute>{movable(downRight, 1),
                                  movable({{400, 100}, {400, 0}, {250, 0}, {250, -100}}, 2)}
            << QList<QRectF>{} << 0;
        // A box close below the run: only the lane above is left, where the first line alone would cross
        // its partner's first segment.
        QTest::newRow("a pair moves off together")
            << QList<SpreadRoute>{movable(downRight, 1),
                                  movable({{40, -100}, {40, 0}, {300, 0}, {300, 200}}, 1),
                                  kept({{400, -100}, {400, 0}, {250, 0}, {250, 200}}, 2)}
            << QList<QRectF>{QRectF(60, 4, 180, 36)} << 2;
        // Boxes hem in the left of the long middle segment; the other line lies along its right end only.
        QTest::newRow("the end of a hemmed-in line moves alone")
            << QList<SpreadRoute>{movable({{0, -100}, {0, 0}, {400, 0}, {400, 100}}, 1),
                                  kept({{340, -100}, {340, 0}, {600, 0}, {600, 100}}, 2)}
            << QList<QRectF>{QRectF(50, -40, 200, 35), QRectF(50, 5, 200, 40)} << 0;
        // The last segment of the first line runs up the first segment of the other, which leaves its slot
        // below; a box beside the run keeps the segment across from moving nearer the slot above. The far
        // end of the last segment steps aside, its slot's stub left where it was.
        QTest::newRow("the far end of a last segment moves alone")
            << QList<SpreadRoute>{movable({{786, 777}, {786, 751}, {410, 751}, {410, 267}}, 1),
                                  kept({{410, 777}, {410, 640}, {200, 640}, {200, 591}}, 2)}
            << QList<QRectF>{QRectF(450, 300, 300, 440)} << 0;
    }
    void partsLinesThatCross()
    {
        QFETCH(QList<SpreadRoute>, routes);
        QFETCH(QList<QRectF>, boxes);
        QFETCH(int, crossingsAfter);
        const QList<SpreadRoute> before = routes;
        const SpreadObstacles obstacles = [&](int, const QRectF& region) {
            QList<QRectF> near;
            for (const QRectF& box : std::as_const(boxes)) {
                if (box.intersects(region))
                    near << box;
            }
            return near;
        };
        QVERIFY(nudgeOntoFreeLanes(routes, obstacles));
        for (int i = 0; i < routes.size(); ++i) {
            const Route& r = routes[i].points;
            QCOMPARE(r.first(), before[i].points.first());
            QCOMPARE(r.last(), before[i].points.last());
            QVERIFY(isAxisParallelRoute(r));
            QCOMPARE(countRectHits(r, boxes, 0), 0);
            if (!before[i].movable)
                QCOMPARE(r, before[i].points);
            for (int j = i + 1; j < routes.size(); ++j) {
                if (routes[i].pair != routes[j].pair)
                    QVERIFY2(onTop(r, routes[j].points) <= kLongestRunTogether,
                             qPrintable(QString::number(j)));
            }
        }
        QCOMPARE(crossings(routes), crossingsAfter);
    }

    // A line of another pair at x = 200 and a box close on the right of the movable line (at x = 201):
    // every lane a gap from the other line shortens the stubs below the room for an end symbol and a bend.
    // The stepped lanes take the nearest whole number of gaps that leaves a stub the end symbol's room.
    void stepsOntoALaneWhereNoneIsFree_data()
    {
        QTest::addColumn<LaneTerms>("terms");
        QTest::addColumn<double>("slotX");   // of both ends of the movable line, left of it
        QTest::addColumn<double>("middleX"); // of its middle segment afterwards
        QTest::newRow("free lanes only: it stays") << LaneTerms::Free << 170.0 << 201.0;
        QTest::newRow("stepped: a gap to the left") << LaneTerms::Stepped << 170.0 << 201.0 - kLineGap;
        // Less than the end symbol's room is left to the left.
        QTest::newRow("stepped, but the stubs too short") << LaneTerms::Stepped << 190.0 << 201.0;
    }
    void stepsOntoALaneWhereNoneIsFree()
    {
        QFETCH(LaneTerms, terms);
        QFETCH(double, slotX);
        QFETCH(double, middleX);
        const QRectF box(206, -50, 100, 400);
        QList<SpreadRoute> routes{movable({{slotX, 0}, {201, 0}, {201, 300}, {slotX, 300}}, 1),
                                  kept({{400, -100}, {200, -100}, {200, 400}, {400, 400}}, 2)};
        const QList<SpreadRoute> before = routes;
        const SpreadObstacles obstacles = [&](int, const QRectF& region) {
            return region.intersects(box) ? QList<QRectF>{box} : QList<QRectF>{};
        };
        QCOMPARE(nudgeOntoFreeLanes(routes, obstacles, true, terms), middleX != 201.0);
        const Route& r = routes[0].points;
        QCOMPARE(r.size(), 4);
        QCOMPARE(r.first(), before[0].points.first());
        QCOMPARE(r.last(), before[0].points.last());
        QCOMPARE(r[1].x(), middleX);
        QCOMPARE(r[2].x(), middleX);
        QCOMPARE(routes[1].points, before[1].points);
        QCOMPARE(countRectHits(r, {box}, 0), 0);
        if (middleX != 201.0) {
            QVERIFY(onTop(r, routes[1].points) <= kLongestRunTogether);
            QVERIFY(r[1].x() - slotX >= kShortestStub);
        }
    }

    // A crowd of seven kept lines a line gap apart (y = 100 to 148, from x = 200 on) with a box close
    // under it; the movable line runs on the middle one from x = 200 to 600, and the segment across at
    // x = 600 already runs on top of a kept line's (from y = 180). The free lane over the crowd (y = 92)
    // crosses more lines and the crowd cannot be pushed: the line steps past the crowd there all the same,
    // the segment across staying on top of that one line only. Where the segment across would then run on
    // top of another line it did not meet before (x = 600, y = 60 to 120), the line stays.
    void stepsPastACrowdItCannotPush_data()
    {
        QTest::addColumn<bool>("transposed");
        QTest::addColumn<bool>("lineAbove");
        QTest::addColumn<double>("middle"); // the axis of the movable line's middle segment afterwards
        QTest::newRow("past the crowd") << false << false << 92.0;
        QTest::newRow("past the crowd, transposed") << true << false << 92.0;
        QTest::newRow("another line across there: it stays") << false << true << 124.0;
        QTest::newRow("another line across there, transposed: it stays") << true << true << 124.0;
    }
    void stepsPastACrowdItCannotPush()
    {
        QFETCH(bool, transposed);
        QFETCH(bool, lineAbove);
        QFETCH(double, middle);
        CrowdOverBox d(transposed);
        const Route across{d.at(700, 180), d.at(600, 180), d.at(600, 400), d.at(650, 400)};
        d.routes.insert(1, kept(across, 2));
        if (lineAbove)
            d.routes.append(kept({d.at(650, 60), d.at(600, 60), d.at(600, 120)}, 3));
        const Route was = d.routes[0].points;
        d.nudgeTo(middle);
        if (QTest::currentTestFailed() || middle == 124.0)
            return;
        const Route& r = d.routes[0].points;
        for (int j = 2; j < d.routes.size(); ++j)
            QVERIFY2(onTop(r, d.routes[j].points) <= kLongestRunTogether, qPrintable(QString::number(j)));
        QVERIFY(onTop(r, d.routes[1].points) <= onTop(was, d.routes[1].points) + 1e-9);
    }

    // The same crowd of seven kept lines (y = 100 to 148, from x = 200 on) over a box, and two more kept
    // lines above it at y = 88 and `upper`, both from x = 0. Every whole number of line gaps from the
    // movable line's middle segment (y = 124) lands on a line or close beside one, and a lane a line gap
    // from the others crosses more lines; between y = 88 and 74 lies a gap with room for a lane clear of
    // both: the line takes its middle. Where the gap is too narrow for that (76), no lane is clear of both
    // lines anywhere: it takes the nearest a least line gap below y = 88, close beside the crowd's first
    // line only.
    void takesTheMiddleOfAGapOffTheSteps_data()
    {
        QTest::addColumn<bool>("transposed");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("middle"); // the axis of the movable line's middle segment afterwards
        QTest::newRow("the middle of the gap") << false << 74.0 << 81.0;
        QTest::newRow("the middle of the gap, transposed") << true << 74.0 << 81.0;
        QTest::newRow("a gap too narrow: a least gap off one line") << false << 76.0 << 94.5;
        QTest::newRow("a gap too narrow, transposed: a least gap off one line") << true << 76.0 << 94.5;
    }
    void takesTheMiddleOfAGapOffTheSteps()
    {
        QFETCH(bool, transposed);
        QFETCH(double, upper);
        QFETCH(double, middle);
        CrowdOverBox d(transposed);
        d.routes.append(kept({d.at(0, 88), d.at(1000, 88)}, 3));
        d.routes.append(kept({d.at(0, upper), d.at(1000, upper)}, 4));
        d.nudgeTo(middle);
        if (QTest::currentTestFailed())
            return;
        for (int j = 1; j < d.routes.size(); ++j)
            QVERIFY2(onTop(d.routes[0].points, d.routes[j].points) <= kLongestRunTogether,
                     qPrintable(QString::number(j)));
        // Clear of both lines of its gap where it has room for that, not merely off them.
        if (88.0 - upper >= 2 * kLeastLineGap)
            QVERIFY(middle - upper >= kLeastLineGap && 88.0 - middle >= kLeastLineGap);
    }

    // A movable line's middle segment (x = 100) runs on top of a kept line of another pair in a crowd of
    // kept lines 5 apart, from x = 0 to 204 (beyond the farthest lane it looks at), with one gap of 10
    // between x = 109 and 119: every whole gap steps onto a line, and no lane lies a least line gap from
    // both lines of the gap. On stepped lanes it takes the nearest lane a least line gap off one of them,
    // on top of no line; on free lanes only it stays.
    void takesALaneBesideOneLineInAFullCorridor_data()
    {
        QTest::addColumn<LaneTerms>("terms");
        QTest::addColumn<double>("middle"); // the axis of the movable line's middle segment afterwards
        QTest::newRow("free lanes only: it stays") << LaneTerms::Free << 100.0;
        QTest::newRow("stepped: a least gap off the gap's right line")
            << LaneTerms::Stepped << 119.0 - kLeastLineGap;
    }
    void takesALaneBesideOneLineInAFullCorridor()
    {
        QFETCH(LaneTerms, terms);
        QFETCH(double, middle);
        QList<SpreadRoute> routes{movable({{-200, 0}, {100, 0}, {100, 300}, {-200, 300}}, 1)};
        QList<double> crowd;
        for (double x = 0; x <= 105; x += 5)
            crowd << x;
        for (double x = 109; x <= 204; x += x < 119 ? 10 : 5)
            crowd << x;
        for (int k = 0; k < crowd.size(); ++k)
            routes.append(kept({{crowd[k], -50}, {crowd[k], 350}}, quint64(10 + k)));
        const QList<SpreadRoute> before = routes;
        const SpreadObstacles none = [](int, const QRectF&) { return QList<QRectF>{}; };
        QCOMPARE(nudgeOntoFreeLanes(routes, none, true, terms), middle != 100.0);
        const Route& r = routes[0].points;
        QCOMPARE(r.size(), 4);
        QCOMPARE(r.first(), before[0].points.first());
        QCOMPARE(r.last(), before[0].points.last());
        QCOMPARE(r[1].x(), middle);
        QCOMPARE(r[2].x(), middle);
        for (int j = 1; j < routes.size(); ++j)
            QCOMPARE(routes[j].points, before[j].points);
        if (middle == 100.0)
            return;
        for (int j = 1; j < routes.size(); ++j)
            QVERIFY2(onTop(r, routes[j].points) <= kLongestRunTogether, qPrintable(QString::number(j)));
    }

    // The first segment of a line runs on top of a yielding line (y = 1, x = 100 to 290) and of a kept one
    // (y = -1, from x = 270); a box below it keeps the segment across from coming nearer its slot than past
    // the yielding line. Turning before the kept line only shortens the run on the yielding one: the line
    // goes on to leave it, or the yielding line steps aside.
    void shortenedRunStillOnTopMovesOn()
    {
        QList<SpreadRoute> routes{movable({{0, 0}, {300, 0}, {300, 100}, {400, 100}}, 1),
                                  yielding({{100, -100}, {100, 1}, {290, 1}, {290, -100}}, 2),
                                  kept({{270, -100}, {270, -1}, {400, -1}, {400, -100}}, 3)};
        const QRectF box(20, 5, 230, 55);
        const SpreadObstacles obstacles = [&](int, const QRectF& region) {
            return region.intersects(box) ? QList<QRectF>{box} : QList<QRectF>{};
        };
        QVERIFY(nudgeOntoFreeLanes(routes, obstacles));
        const Route& r = routes[0].points;
        QCOMPARE(r.first(), QPointF(0, 0));
        QCOMPARE(r.last(), QPointF(400, 100));
        for (const SpreadRoute& route : std::as_const(routes)) {
            QVERIFY(isAxisParallelRoute(route.points));
            QCOMPARE(countRectHits(route.points, {box}, 0), 0);
        }
        QCOMPARE(routes[2].points, Route({{270, -100}, {270, -1}, {400, -1}, {400, -100}}));
        for (int j = 1; j < routes.size(); ++j)
            QVERIFY2(onTop(r, routes[j].points) <= kLongestRunTogether, qPrintable(QString::number(j)));
    }

    // Two lines that leave one slot together run on top of each other for their whole first segment: the
    // one whose next segment may move turns off sooner, its first segment no shorter than a stub.
    void sharedStubIsCutShort()
    {
        QList<SpreadRoute> routes{movable({{0, 0}, {120, 0}, {120, 80}, {300, 80}}, 1),
                                  movable({{0, 0}, {110, 0}, {110, -60}, {300, -60}}, 2)};
        const SpreadObstacles none = [](int, const QRectF&) { return QList<QRectF>(); };
        QVERIFY(nudgeOntoFreeLanes(routes, none));
        QVERIFY(onTop(routes[0].points, routes[1].points) <= kLongestRunTogether);
        for (const SpreadRoute& r : std::as_const(routes)) {
            QCOMPARE(r.points.first(), QPointF(0, 0));
            QVERIFY(isAxisParallelRoute(r.points));
            QVERIFY(QLineF(r.points[0], r.points[1]).length() >= kStubLength - 1e-9);
        }
    }

    // A line's first segment runs on top of another pair's line (y = 1, from x = 150); two boxes leave the
    // segment across it no lane that ends the run, but for the lane of a line at x = 100 between them. A
    // line of its own pair may share that lane, so the segment across joins it there; another pair's line
    // keeps it off.
    void endSegmentJoinsItsOwnPairsLane_data()
    {
        QTest::addColumn<quint64>("pairOnLane");
        QTest::addColumn<bool>("joins");
        QTest::newRow("its own pair's line") << quint64(1) << true;
        QTest::newRow("another pair's line") << quint64(3) << false;
    }
    void endSegmentJoinsItsOwnPairsLane()
    {
        QFETCH(quint64, pairOnLane);
        QFETCH(bool, joins);
        QList<SpreadRoute> routes{movable({{0, 0}, {300, 0}, {300, 120}, {400, 120}}, 1),
                                  kept({{150, -100}, {150, 1}, {500, 1}, {500, -100}}, 2),
                                  kept({{100, -80}, {100, 200}, {400, 200}}, pairOnLane)};
        const QList<QRectF> boxes{QRectF(20, 10, 70, 100), QRectF(110, 10, 180, 100)};
        const SpreadObstacles obstacles = [&](int, const QRectF& region) {
            QList<QRectF> near;
            for (const QRectF& box : boxes) {
                if (box.intersects(region))
                    near << box;
            }
            return near;
        };
        nudgeOntoFreeLanes(routes, obstacles);
        const Route& r = routes[0].points;
        QCOMPARE(r.first(), QPointF(0, 0));
        QCOMPARE(r.last(), QPointF(400, 120));
        QVERIFY(isAxisParallelRoute(r));
        QCOMPARE(countRectHits(r, boxes, 0), 0);
        if (joins)
            QCOMPARE(r, Route({{0, 0}, {100, 0}, {100, 120}, {400, 120}}));
        else
            QVERIFY(onTop(r, routes[2].points) <= kLongestRunTogether);
    }
};

TESSVAR_TEST(LaneNudgingTest)
#include "LaneNudgingTest.moc"
