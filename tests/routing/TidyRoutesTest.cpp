#include "TestRegistry.h"

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteEdges.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteSlots.h"
#include "diagram/routing/RoutingSession.h"
#include "diagram/routing/SelfLoopRoute.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using S = SlotSide;
using Route = QList<QPointF>;

Q_DECLARE_METATYPE(SlotSide)

namespace {

// The inset boxes of `rects` other than the two.
QList<QRectF> othersOf(const QList<QRectF>& rects, int a, int b)
{
    QList<QRectF> others;
    for (int i = 0; i < rects.size(); ++i) {
        if (i != a && i != b)
            others.append(insetRect(rects[i]));
    }
    return others;
}

// A diagram on plain geometry: each box's rectangle in the scene, its bounds 3 past it as an entity's are,
// and every line's two slots at the middle of the right sides, as a diagram loaded without routes has them.
struct Diagram {
    RouteBoxes boxes;
    RouteSlots board;
    QList<EdgeRoute> lines;

    explicit Diagram(const QList<QRectF>& rects)
    {
        for (const QRectF& r : rects) {
            boxes.rects.append(r.adjusted(-3, -3, 3, 3));
            const QRectF local(QPointF(0, 0), r.size());
            board.addBox({local, local.adjusted(-3, -3, 3, 3), r.topLeft()});
        }
    }

    void join(int from, int to)
    {
        EdgeRoute e;
        e.fromBox = from;
        e.toBox = to;
        e.tag = int(lines.size());
        e.spreads = false;
        const QRectF& a = board.frame(from).rect;
        const QRectF& b = board.frame(to).rect;
        e.fromSlot = board.addSlot({from, S::Right, QPointF(a.right(), a.center().y()), e.tag});
        e.toSlot = board.addSlot({to, S::Right, QPointF(b.right(), b.center().y()), e.tag});
        if (from == to) {
            int loops = 0;
            for (const EdgeRoute& other : std::as_const(lines))
                loops += other.fromBox == from && other.toBox == from ? 1 : 0;
            e.loopIndex = 2 * loops;
        }
        lines.append(e);
    }

    // Whether the line ends on its slots at right angles and touches no table.
    bool laidClear(const EdgeRoute& e) const
    {
        const QList<QRectF>& rects = boxes.rects;
        return isAxisParallelRoute(e.points) &&
               QLineF(e.points.first(), board.anchor(e.fromSlot)).length() < 0.5 &&
               QLineF(e.points.last(), board.anchor(e.toSlot)).length() < 0.5 &&
               routeHitCount(e.points, othersOf(rects, e.fromBox, e.toBox),
                             {insetRect(rects[e.fromBox]), insetRect(rects[e.toBox])}) == 0;
    }

    void tidy(RoutingSession& session)
    {
        RoutePasses passes;
        passes.plan = RoutePasses::Plan::Tidy;
        for (int i = 0; i < boxes.rects.size(); ++i)
            passes.spreadOrder.append(i);
        passes.board = &board;
        routeEdges(lines, boxes, session, passes);
    }

    // The last step after Auto layout and after a drag.
    void clear(RoutingSession& session)
    {
        RoutePasses passes;
        passes.plan = RoutePasses::Plan::Clear;
        passes.board = &board;
        routeEdges(lines, boxes, session, passes);
    }

    // The first line: from the middle of the bottom side of box 0 to that of box 1 (both 100 wide),
    // down to `y` and across.
    EdgeRoute bottomLine(double y)
    {
        EdgeRoute line;
        line.fromBox = 0;
        line.toBox = 1;
        line.fromSlot = board.addSlot({0, S::Bottom, QPointF(50, 100), 0});
        line.toSlot = board.addSlot({1, S::Bottom, QPointF(50, 100), 0});
        line.fromPort = board.anchor(line.fromSlot);
        line.toPort = board.anchor(line.toSlot);
        line.fromSide = S::Bottom;
        line.toSide = S::Bottom;
        line.points = {line.fromPort, QPointF(line.fromPort.x(), y), QPointF(line.toPort.x(), y),
                       line.toPort};
        line.tag = 0;
        return line;
    }
};

// Two tables and a tall one between them, a fourth below the first, a loop on the first.
Diagram walled()
{
    Diagram d({QRectF(0, 0, 100, 60), QRectF(400, 0, 100, 60), QRectF(220, -120, 50, 300),
               QRectF(0, 320, 120, 80)});
    d.join(0, 1);
    d.join(0, 3);
    d.join(0, 0);
    d.join(3, 1);
    d.join(1, 3);
    return d;
}

// Beside the `first` boxes of a diagram, `hemmed` pairs of tables facing across a gap of 200, each with a
// table 3 units above the lane between them and one 3 below, so that no slot has a place to slide to.
QList<QRectF> withHemmedTables(QList<QRectF> rects, int hemmed)
{
    for (int i = 0; i < hemmed; ++i) {
        const double y = 400 + 300 * i;
        rects << QRectF(0, y - 50, 100, 100) << QRectF(300, y - 50, 100, 100) << QRectF(120, y - 64, 160, 60)
              << QRectF(120, y + 4, 160, 60);
    }
    return rects;
}

// A line between each pair of hemmed tables from box `first` on (withHemmedTables), and one kept line on
// top of them all: each of them needs a slide, and each slide's search fails.
void joinHemmedTables(Diagram& d, int first, int hemmed)
{
    Route keptPoints;
    for (int i = 0; i < hemmed; ++i) {
        const int p = first + 4 * i;
        const double y = 400 + 300 * i;
        EdgeRoute line;
        line.fromBox = p;
        line.toBox = p + 1;
        line.tag = int(d.lines.size());
        line.fromSlot = d.board.addSlot({p, S::Right, QPointF(100, 50), line.tag});
        line.toSlot = d.board.addSlot({p + 1, S::Left, QPointF(0, 50), line.tag});
        line.fromPort = d.board.anchor(line.fromSlot);
        line.toPort = d.board.anchor(line.toSlot);
        line.fromSide = S::Right;
        line.toSide = S::Left;
        line.points = {line.fromPort, line.toPort};
        d.lines.append(line);
        keptPoints << QPointF(-60, y) << QPointF(460, y) << QPointF(460, y + 150) << QPointF(-60, y + 150);
    }
    if (hemmed == 0)
        return;
    keptPoints.removeLast();
    keptPoints.removeLast();
    EdgeRoute kept;
    kept.role = EdgeRoute::Role::Keep;
    kept.fromBox = first + 2;
    kept.toBox = first + 3;
    kept.tag = int(d.lines.size());
    kept.points = keptPoints;
    d.lines.append(kept);
}

} // namespace

// The side choice and the tidy-up after a layout on plain boxes and slots, without a scene.
class TidyRoutesTest : public QObject {
    Q_OBJECT

private slots:
    // Boxes that face each other across a clear gap take the facing sides; where a box stands between them,
    // the pair chosen has a route that touches no box.
    void sidePairs_data()
    {
        QTest::addColumn<QRectF>("to");
        QTest::addColumn<QList<QRectF>>("obstacles");
        QTest::addColumn<int>("facing"); // 1 the facing pair, -1 either
        QTest::newRow("side by side") << QRectF(300, 0, 100, 60) << QList<QRectF>{} << 1;
        QTest::newRow("one below the other") << QRectF(0, 300, 100, 60) << QList<QRectF>{} << 1;
        QTest::newRow("a box between")
            << QRectF(300, 0, 100, 60) << QList<QRectF>{insetRect(QRectF(170, 10, 60, 40))} << -1;
    }
    void sidePairs()
    {
        QFETCH(QRectF, to);
        QFETCH(QList<QRectF>, obstacles);
        QFETCH(int, facing);
        const QRectF from(0, 0, 100, 60);
        const SidePair pair = chooseSidePair(from, to, obstacles);
        if (facing >= 0)
            QCOMPARE(pair == chooseFacingSides(from, to), facing == 1);
        const Route route = bestRouteForSides(from, to, pair.from, pair.to, obstacles, nullptr, nullptr);
        QVERIFY(route.size() >= 2);
        QCOMPARE(routeHitCount(route, obstacles, {insetRect(from), insetRect(to)}), 0);
        // The same answer with or without the grid for hit counts.
        QVERIFY(chooseSidePair(from, to, obstacles, false) == pair);
    }

    // A route straight through a box weighs the other pairs and leaves it; a clean straight route stays.
    void retryLeavesABoxItRunsThrough()
    {
        const QRectF from(0, 0, 100, 60);
        const QRectF to(300, 0, 100, 60);
        const SidePair facing{S::Right, S::Left};
        const Route straight{QPointF(103, 30), QPointF(297, 30)};
        QCOMPARE(retrySidePair(from, to, straight, facing, straight.first(), straight.last(), {}).outcome,
                 SideRetry::Outcome::Keep);

        const QList<QRectF> wall{insetRect(QRectF(170, 10, 60, 40))};
        const SideRetry retry =
            retrySidePair(from, to, straight, facing, straight.first(), straight.last(), wall);
        QVERIFY(retry.outcome != SideRetry::Outcome::Keep);
        const Route better =
            retry.outcome == SideRetry::Outcome::Reroute
                ? retry.route
                : bestRouteForSides(from, to, retry.pair.from, retry.pair.to, wall, nullptr, nullptr);
        QCOMPARE(routeHitCount(better, wall, {insetRect(from), insetRect(to)}), 0);
    }

    // After the tidy-up every line ends on its own slots at right angles and touches no box it does not
    // join, the loop keeps the left and right sides of its box and goes round it, the lines come longest
    // first, and the same diagram gives the same routes and slots again.
    void tidyLaysEveryLineClear()
    {
        Diagram d = walled();
        RoutingSession session;
        d.tidy(session);
        QCOMPARE(d.lines.size(), 5);
        double previous = 1e300;
        for (const EdgeRoute& e : std::as_const(d.lines)) {
            const QString name = QStringLiteral("line %1").arg(e.tag);
            QVERIFY2(e.points.size() >= 2, qPrintable(name));
            QVERIFY2(isAxisParallelRoute(e.points), qPrintable(name));
            QCOMPARE(e.points.first(), d.board.anchor(e.fromSlot));
            QCOMPARE(e.points.last(), d.board.anchor(e.toSlot));
            QCOMPARE(e.fromSide, d.board.slot(e.fromSlot).side);
            QCOMPARE(d.board.slot(e.fromSlot).line, int(&e - d.lines.constData()));
            const QList<QRectF> others = othersOf(d.boxes.rects, e.fromBox, e.toBox);
            if (e.fromBox == e.toBox) {
                QCOMPARE(e.fromSide, S::Left);
                QCOMPARE(e.toSide, S::Right);
                // From the left side round to the right one.
                const QRectF around = routeBounds(e.points, 0);
                QVERIFY(around.left() < d.boxes.rects[e.fromBox].left());
                QVERIFY(around.right() > d.boxes.rects[e.fromBox].right());
                QCOMPARE(countRectHits(e.points, others), 0);
                continue;
            }
            QVERIFY2(
                routeHitCount(e.points, others,
                              {insetRect(d.boxes.rects[e.fromBox]), insetRect(d.boxes.rects[e.toBox])}) == 0,
                qPrintable(name));
            const QPointF gap = d.boxes.rects[e.fromBox].center() - d.boxes.rects[e.toBox].center();
            const double length = std::hypot(gap.x(), gap.y());
            QVERIFY2(length <= previous + 1e-9, "longest first");
            previous = length;
        }
        // Slots of one side of a box keep apart.
        for (int box = 0; box < d.board.boxCount(); ++box) {
            const QList<int> pool = d.board.pool(box);
            for (int i : pool) {
                for (int j : pool) {
                    const RouteSlots::Slot& a = d.board.slot(i);
                    const RouteSlots::Slot& b = d.board.slot(j);
                    if (i < j && a.line >= 0 && b.line >= 0 && a.side == b.side)
                        QVERIFY2(QLineF(a.at, b.at).length() >= kLeastSlotSpacing - 1e-9,
                                 qPrintable(QStringLiteral("box %1").arg(box)));
                }
            }
        }

        Diagram again = walled();
        RoutingSession other;
        again.tidy(other);
        for (int i = 0; i < d.lines.size(); ++i) {
            QCOMPARE(again.lines[i].tag, d.lines[i].tag);
            QCOMPARE(again.lines[i].points, d.lines[i].points);
        }
    }

    // Lines without two boxes or without slots, and lines kept as they are, come back unchanged.
    void tidyLeavesWhatItCannotRoute()
    {
        Diagram d({QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60)});
        d.join(0, 1);
        EdgeRoute dangling;
        dangling.fromBox = 0;
        dangling.tag = 1;
        dangling.points = {QPointF(1, 2), QPointF(1, 50)};
        d.lines.append(dangling);
        EdgeRoute kept;
        kept.role = EdgeRoute::Role::Keep;
        kept.fromBox = 0;
        kept.toBox = 1;
        kept.tag = 2;
        kept.points = {QPointF(100, 10), QPointF(300, 10)};
        d.lines.append(kept);
        RoutingSession session;
        d.tidy(session);
        QCOMPARE(d.lines.size(), 3);
        QCOMPARE(d.lines[0].tag, 0);
        QVERIFY(d.lines[0].points.size() >= 2);
        for (const EdgeRoute& e : std::as_const(d.lines)) {
            if (e.tag == 1)
                QCOMPARE(e.points, dangling.points);
            if (e.tag == 2)
                QCOMPARE(e.points, kept.points);
        }
        // Without a board the plan does nothing.
        QList<EdgeRoute> lines = d.lines;
        RoutePasses passes;
        passes.plan = RoutePasses::Plan::Tidy;
        routeEdges(lines, d.boxes, session, passes);
        QCOMPARE(lines.size(), d.lines.size());
    }

    // A line whose right-hand slot faces a box right beside its own cannot leave that side clear: it
    // moves to other sides with a route that touches no box. A clean line and a kept one stay as they are.
    void mendMovesALineThroughABoxToCleanSides()
    {
        Diagram d({QRectF(0, 0, 100, 60), QRectF(400, 0, 100, 60), QRectF(101, -40, 20, 140),
                   QRectF(400, 300, 100, 60)});
        d.join(0, 1);
        d.join(1, 3);
        const QPointF a = d.board.anchor(d.lines[0].fromSlot);
        const QPointF b = d.board.anchor(d.lines[0].toSlot);
        d.lines[0].fromPort = a;
        d.lines[0].toPort = b;
        d.lines[0].fromSide = d.lines[0].toSide = S::Right;
        d.lines[0].points = {a, QPointF(530, a.y()), QPointF(530, b.y()), b};
        RoutingSession session;
        RoutePasses lay;
        lay.plan = RoutePasses::Plan::Follow;
        QList<EdgeRoute> clean{d.lines[1]};
        clean[0].fromPort = d.board.anchor(clean[0].fromSlot);
        clean[0].toPort = d.board.anchor(clean[0].toSlot);
        clean[0].fromSide = clean[0].toSide = S::Right;
        routeEdges(clean, d.boxes, session, lay);
        d.lines[1] = clean[0];
        EdgeRoute kept;
        kept.role = EdgeRoute::Role::Keep;
        kept.fromBox = 0;
        kept.toBox = 2;
        kept.tag = 2;
        kept.points = {QPointF(50, 63), QPointF(50, 200), QPointF(111, 200)};
        d.lines.append(kept);
        const QList<EdgeRoute> before = d.lines;
        const QList<QRectF> others = othersOf(d.boxes.rects, 0, 1);
        QVERIFY(routeHitCount(before[0].points, others,
                              {insetRect(d.boxes.rects[0]), insetRect(d.boxes.rects[1])}) > 0);
        QVERIFY(!before[1].points.isEmpty());

        RoutePasses passes;
        passes.plan = RoutePasses::Plan::Mend;
        passes.board = &d.board;
        routeEdges(d.lines, d.boxes, session, passes);

        const EdgeRoute& mended = d.lines[0];
        QVERIFY(mended.points.size() >= 2);
        QVERIFY(d.laidClear(mended));
        QVERIFY(d.board.slot(mended.fromSlot).side != S::Right);
        QCOMPARE(d.lines[1].points, before[1].points);
        QCOMPARE(d.board.slot(d.lines[1].fromSlot).at, d.board.slot(before[1].fromSlot).at);
        QCOMPARE(d.lines[2].points, kept.points);
    }

    // Two tables side by side, their facing slots at one height, and a kept line between two tables below
    // whose top segment runs through the gap at that height: the straight line lies on top of it for 100
    // units. A slide moves one slot a line gap or more along its side, so that the line clears the other
    // one; a slot the file placed stays, and without slides nothing moves. Where the kept line comes up
    // right beside the left table's side and runs through the whole gap, a slide of one slot still leaves
    // the other slot's stub on top of it: after a load both slots slide at once, so that the line keeps
    // clear of it.
    void slideTakesALineOffAnother_data()
    {
        QTest::addColumn<int>("plan");
        QTest::addColumn<bool>("slides");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<bool>("hemmed");
        const int mend = int(RoutePasses::Plan::Mend);
        const int slide = int(RoutePasses::Plan::Slide);
        QTest::newRow("after a layout") << mend << true << false << true << false;
        QTest::newRow("after a layout, no slides") << mend << false << false << false << false;
        QTest::newRow("after a load") << slide << true << false << true << false;
        QTest::newRow("after a load, slots placed by the file") << slide << true << true << false << false;
        QTest::newRow("after a load, both slots hemmed in") << slide << false << false << true << true;
        QTest::newRow("after a load, both slots hemmed in, slots placed by the file")
            << slide << false << true << false << true;
    }
    void slideTakesALineOffAnother()
    {
        QFETCH(int, plan);
        QFETCH(bool, slides);
        QFETCH(bool, pinned);
        QFETCH(bool, moves);
        QFETCH(bool, hemmed);
        // Hemmed in, the kept line comes up right beside the left table's side and runs through the gap.
        const double keptLeft = hemmed ? 101 : 150;
        const double keptRight = hemmed ? 299 : 250;
        Diagram d({QRectF(0, 0, 100, 100), QRectF(300, 0, 100, 100), QRectF(keptLeft - 50, 300, 100, 60),
                   QRectF(keptRight - 50, 300, 100, 60)});
        EdgeRoute line;
        line.fromBox = 0;
        line.toBox = 1;
        line.fromSlot = d.board.addSlot({0, S::Right, QPointF(100, 50), 0});
        line.toSlot = d.board.addSlot({1, S::Left, QPointF(0, 50), 0});
        line.fromPort = d.board.anchor(line.fromSlot);
        line.toPort = d.board.anchor(line.toSlot);
        line.fromSide = S::Right;
        line.toSide = S::Left;
        line.points = {line.fromPort, line.toPort};
        line.tag = 0;
        EdgeRoute kept;
        kept.role = EdgeRoute::Role::Keep;
        kept.fromBox = 2;
        kept.toBox = 3;
        kept.tag = 1;
        kept.points = {QPointF(keptLeft, 297), QPointF(keptLeft, 50), QPointF(keptRight, 50),
                       QPointF(keptRight, 297)};
        d.lines = {line, kept};
        QCOMPARE(QLineF(line.fromPort, QPointF(100, 50)).length(), 0.0);

        RoutingSession session;
        RoutePasses passes;
        passes.plan = RoutePasses::Plan(plan);
        passes.board = &d.board;
        passes.slideSlots = slides;
        if (pinned)
            passes.pinnedSlots = {line.fromSlot, line.toSlot};
        routeEdges(d.lines, d.boxes, session, passes);

        const EdgeRoute& slid = d.lines[0];
        QCOMPARE(d.lines[1].points, kept.points);
        const bool moved = d.board.anchor(slid.fromSlot) != QPointF(100, 50) ||
                           d.board.anchor(slid.toSlot) != QPointF(300, 50);
        QCOMPARE(moved, moves);
        if (!moves) {
            QCOMPARE(slid.points, line.points);
            return;
        }
        // The line ends on its slots at right angles, touches no table and keeps off the other.
        QVERIFY(d.laidClear(slid));
        OrthogonalRouteSearch::TakenLanes lanes;
        lanes.set(&d.lines[1], kept.points);
        QVERIFY2(lanes.runOnLanes(slid.points, {}, kLeastLineGap, true) <= kLongestRunTogether,
                 qPrintable(QString::number(lanes.runOnLanes(slid.points, {}, kLeastLineGap, true))));
        // A slot moved a line gap or more along its own side, and no farther than three.
        for (const int slot : {slid.fromSlot, slid.toSlot}) {
            const double shift = std::abs(d.board.anchor(slot).y() - 50);
            QVERIFY(shift == 0 || (shift >= kLineGap - 0.01 && shift <= 3 * kLineGap + 0.01));
        }
    }

    // A line whose end segment leaves its slot on a table's top level with the right side of a table
    // beside it runs along that table. The slots of two other lines beside the slot leave no place a line
    // gap or more along the side: the slot slides the few units that take the end segment just clear of
    // the table beside it.
    void endSegmentLevelWithASideSlidesClear()
    {
        Diagram d({QRectF(0, 0, 100, 60), QRectF(300, 300, 100, 60), QRectF(200, 100, 147, 150),
                   QRectF(600, 200, 50, 50)});
        EdgeRoute line;
        line.fromBox = 0;
        line.toBox = 1;
        line.fromSlot = d.board.addSlot({0, S::Right, QPointF(100, 30), 0});
        line.toSlot = d.board.addSlot({1, S::Top, QPointF(50, 0), 0});
        line.fromPort = d.board.anchor(line.fromSlot);
        line.toPort = d.board.anchor(line.toSlot);
        line.fromSide = S::Right;
        line.toSide = S::Top;
        line.points = {line.fromPort, QPointF(350, 30), line.toPort};
        line.tag = 0;
        d.lines = {line};
        // Two kept lines on slots of the same side, 14 and 22 past the slot.
        for (const double x : {64.0, 72.0}) {
            EdgeRoute kept;
            kept.role = EdgeRoute::Role::Keep;
            kept.fromBox = 1;
            kept.toBox = 3;
            kept.tag = int(d.lines.size());
            kept.fromSlot = d.board.addSlot({1, S::Top, QPointF(x, 0), kept.tag});
            kept.points = {QPointF(300 + x, 300), QPointF(300 + x, 280 - x), QPointF(600, 280 - x)};
            d.lines.append(kept);
        }
        const QList<QRectF> others = othersOf(d.boxes.rects, 0, 1);
        QVERIFY(lengthNearRects(line.points, others) > kLongestRunTogether);

        RoutingSession session;
        RoutePasses passes;
        passes.plan = RoutePasses::Plan::Mend;
        passes.board = &d.board;
        passes.slideSlots = true;
        routeEdges(d.lines, d.boxes, session, passes);

        const EdgeRoute& slid = d.lines[0];
        const double shift = d.board.anchor(slid.toSlot).x() - 350;
        QVERIFY2(shift > 0 && shift < kLineGap, qPrintable(QString::number(shift)));
        QVERIFY(isAxisParallelRoute(slid.points));
        QVERIFY(QLineF(slid.points.last(), d.board.anchor(slid.toSlot)).length() < 0.5);
        QCOMPARE(
            routeHitCount(slid.points, others, {insetRect(d.boxes.rects[0]), insetRect(d.boxes.rects[1])}),
            0);
        QVERIFY(lengthNearRects(slid.points, others) <= kLongestRunTogether);
        QCOMPARE(d.lines[1].points, (Route{QPointF(364, 300), QPointF(364, 216), QPointF(600, 216)}));
    }

    // A loop leaves its table's right side and turns 47 units out, 13 short of a table across a gap of 60;
    // a line from a third table comes down right beside the first and enters the facing side at the
    // loop's height: the two end segments lie on one lane for 37 units. After a load the line's slot
    // slides off the loop's lane. Where lines earlier in the list, hemmed
    // in between two tables with a kept line on top of them, spend the slides' searches first, the end
    // still parts from the loop; a slot the file placed stays.
    void facingEndsPartAfterALoad_data()
    {
        QTest::addColumn<int>("hemmed");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("alone") << 0 << false;
        QTest::newRow("after lines that spend the searches") << 40 << false;
        QTest::newRow("after lines that spend the searches, slot placed by the file") << 40 << true;
    }
    void facingEndsPartAfterALoad()
    {
        QFETCH(int, hemmed);
        QFETCH(bool, pinned);
        Diagram d(withHemmedTables(
            {QRectF(0, 0, 300, 200), QRectF(360, 0, 200, 150), QRectF(600, -300, 150, 80)}, hemmed));
        joinHemmedTables(d, 3, hemmed);
        EdgeRoute loop;
        loop.role = EdgeRoute::Role::Keep;
        loop.fromBox = 0;
        loop.toBox = 0;
        loop.loopIndex = 0;
        loop.tag = int(d.lines.size());
        loop.points = {QPointF(0, 60),    QPointF(-26, 60), QPointF(-26, -30),
                       QPointF(347, -30), QPointF(347, 20), QPointF(300, 20)};
        d.lines.append(loop);
        EdgeRoute line;
        line.fromBox = 2;
        line.toBox = 1;
        line.tag = int(d.lines.size());
        line.fromSlot = d.board.addSlot({2, S::Left, QPointF(0, 40), line.tag});
        line.toSlot = d.board.addSlot({1, S::Left, QPointF(0, 20), line.tag});
        line.fromPort = d.board.anchor(line.fromSlot);
        line.toPort = d.board.anchor(line.toSlot);
        line.fromSide = S::Left;
        line.toSide = S::Left;
        line.points = {line.fromPort, QPointF(310, -260), QPointF(310, 20), line.toPort};
        d.lines.append(line);
        QCOMPARE(line.toPort, QPointF(360, 20));
        OrthogonalRouteSearch::TakenLanes loopLane;
        loopLane.set(&loop, loop.points);
        QVERIFY(loopLane.runOnLanes(line.points, {}, kOnTopDistance, true) > kLongestRunTogether);

        RoutingSession session;
        RoutePasses passes;
        passes.plan = RoutePasses::Plan::Slide;
        passes.board = &d.board;
        if (pinned)
            passes.pinnedSlots = {line.fromSlot, line.toSlot};
        routeEdges(d.lines, d.boxes, session, passes);

        const EdgeRoute& slid = d.lines.last();
        QCOMPARE(d.lines[d.lines.size() - 2].points, loop.points);
        if (pinned) {
            QCOMPARE(d.board.anchor(slid.toSlot), QPointF(360, 20));
            QCOMPARE(slid.points, line.points);
            return;
        }
        QVERIFY(d.laidClear(slid));
        const double run = loopLane.runOnLanes(slid.points, {}, kOnTopDistance, true);
        QVERIFY2(run <= kLongestRunTogether, qPrintable(QString::number(run)));
    }

    // Two tables facing across a gap of 165, a slot 12 below the top of each facing side, and two lines that
    // turn once: one comes down from a table above and runs 157 units left into the first table, the
    // other comes up from a table below and runs 103 units right into the second, 1.7 units lower. Their
    // end segments lie on top of each other for 95 units. After a layout a slot slides them apart; where
    // lines earlier in the list spend the slides' searches first, an end segment alone still slides,
    // however long.
    void facingEndsPartAfterALayout_data()
    {
        QTest::addColumn<int>("hemmed");
        QTest::newRow("alone") << 0;
        QTest::newRow("after lines that spend the searches") << 40;
    }
    void facingEndsPartAfterALayout()
    {
        QFETCH(int, hemmed);
        Diagram d(withHemmedTables({QRectF(0, 0, 100, 100), QRectF(265, 0, 100, 100),
                                    QRectF(207, -300, 100, 60), QRectF(112, 300, 100, 60)},
                                   hemmed));
        joinHemmedTables(d, 4, hemmed);
        const auto turnOnce = [&](int from, int to, S fromSide, QPointF fromAt, S toSide, QPointF toAt) {
            EdgeRoute line;
            line.fromBox = from;
            line.toBox = to;
            line.tag = int(d.lines.size());
            line.fromSlot = d.board.addSlot({from, fromSide, fromAt, line.tag});
            line.toSlot = d.board.addSlot({to, toSide, toAt, line.tag});
            line.fromPort = d.board.anchor(line.fromSlot);
            line.toPort = d.board.anchor(line.toSlot);
            line.fromSide = fromSide;
            line.toSide = toSide;
            line.points = {line.fromPort, QPointF(line.fromPort.x(), line.toPort.y()), line.toPort};
            d.lines.append(line);
        };
        turnOnce(2, 0, S::Bottom, QPointF(50, 60), S::Right, QPointF(100, 12));
        turnOnce(3, 1, S::Top, QPointF(50, 0), S::Left, QPointF(0, 13.7));
        const EdgeRoute first = d.lines[d.lines.size() - 2];
        const EdgeRoute second = d.lines.last();
        QCOMPARE(first.points, (Route{QPointF(257, -240), QPointF(257, 12), QPointF(100, 12)}));
        QCOMPARE(second.points, (Route{QPointF(162, 300), QPointF(162, 13.7), QPointF(265, 13.7)}));

        RoutingSession session;
        RoutePasses passes;
        passes.plan = RoutePasses::Plan::Mend;
        passes.board = &d.board;
        passes.slideSlots = true;
        routeEdges(d.lines, d.boxes, session, passes);

        const EdgeRoute& a = d.lines[d.lines.size() - 2];
        const EdgeRoute& b = d.lines.last();
        QVERIFY(d.laidClear(a));
        QVERIFY(d.laidClear(b));
        OrthogonalRouteSearch::TakenLanes lanes;
        lanes.set(&a, a.points);
        const double run = lanes.runOnLanes(b.points, {}, kOnTopDistance, true);
        QVERIFY2(run <= kLongestRunTogether, qPrintable(QString::number(run)));
    }

    // Two tables side by side, both slots on their bottom sides, and a wide table between them a little
    // lower, too close to them for a line to pass above it: the line runs under it, 6 units off its
    // bottom side for its whole width. Where the corridor below has
    // room, the line takes a route clear of the table, a line gap off a kept line that lies in the lane
    // it would take first; where a wide table closes the corridor below, only a long detour would clear
    // it, and the line stays; without the search nothing moves.
    void lineAlongATableSearchesClearOfIt_data()
    {
        QTest::addColumn<bool>("keptBelow");
        QTest::addColumn<bool>("closedBelow");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("clears");
        QTest::newRow("open corridor") << false << false << true << true;
        QTest::newRow("a kept line in the lane below") << true << false << true << true;
        QTest::newRow("no room below") << false << true << true << false;
        QTest::newRow("search off") << false << false << false << false;
    }
    void lineAlongATableSearchesClearOfIt()
    {
        QFETCH(bool, keptBelow);
        QFETCH(bool, closedBelow);
        QFETCH(bool, search);
        QFETCH(bool, clears);
        QList<QRectF> rects{QRectF(0, 0, 100, 100), QRectF(600, 0, 100, 100), QRectF(110, 108, 480, 72),
                            QRectF(-300, 600, 100, 60), QRectF(900, 600, 100, 60)};
        if (closedBelow)
            rects << QRectF(-100, 192, 900, 300);
        Diagram d(rects);
        const EdgeRoute line = d.bottomLine(186);
        d.lines = {line};
        EdgeRoute kept;
        kept.role = EdgeRoute::Role::Keep;
        kept.fromBox = 3;
        kept.toBox = 4;
        kept.tag = 1;
        // Where the lane 16 off the middle table runs.
        kept.points = {QPointF(-200, 630), QPointF(-100, 630), QPointF(-100, 199),
                       QPointF(800, 199),  QPointF(800, 630),  QPointF(900, 630)};
        if (keptBelow)
            d.lines.append(kept);
        const QList<QRectF> others = othersOf(d.boxes.rects, 0, 1);
        QVERIFY(lengthNearRects(line.points, others) > kLongestRunTogether);

        RoutingSession session;
        session.setSearchEnabled(search);
        d.clear(session);

        const EdgeRoute& cleared = d.lines[0];
        QCOMPARE(d.board.anchor(cleared.fromSlot), line.fromPort);
        QCOMPARE(d.board.anchor(cleared.toSlot), line.toPort);
        if (keptBelow)
            QCOMPARE(d.lines[1].points, kept.points);
        if (!clears) {
            QCOMPARE(cleared.points, line.points);
            return;
        }
        // Ends on its slots at right angles, touches no table, runs along none and keeps off the kept line.
        QVERIFY(isAxisParallelRoute(cleared.points));
        QVERIFY(QLineF(cleared.points.first(), line.fromPort).length() < 0.5);
        QVERIFY(QLineF(cleared.points.last(), line.toPort).length() < 0.5);
        QCOMPARE(
            routeHitCount(cleared.points, others, {insetRect(d.boxes.rects[0]), insetRect(d.boxes.rects[1])}),
            0);
        QVERIFY(lengthNearRects(cleared.points, others) <= kLongestRunTogether);
        QVERIFY(routeLength(cleared.points) < 1.25 * routeLength(line.points));
        OrthogonalRouteSearch::TakenLanes lanes;
        lanes.set(&kept, kept.points);
        const double beside = lanes.runOnLanes(cleared.points, {}, kLeastLineGap, true);
        // The lane below the table is the one the line takes where it is free.
        QCOMPARE(beside <= kLongestRunTogether, keptBelow);
    }

    // A line laid on top of a kept line of another pair for 600 units, in an open corridor, as a pass
    // that moved lines one by one may leave it: the last step searches it off the other line. A kept line
    // between the same two tables may share its lane, and without the search nothing moves.
    void lineOnAnotherPairsLineSearchesOffIt_data()
    {
        QTest::addColumn<bool>("samePair");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("another pair's line") << false << true << true;
        QTest::newRow("a line of the same pair") << true << true << false;
        QTest::newRow("search off") << false << false << false;
    }
    void lineOnAnotherPairsLineSearchesOffIt()
    {
        QFETCH(bool, samePair);
        QFETCH(bool, search);
        QFETCH(bool, leaves);
        Diagram d({QRectF(0, 0, 100, 100), QRectF(600, 0, 100, 100), QRectF(-300, 600, 100, 60),
                   QRectF(900, 600, 100, 60)});
        const EdgeRoute line = d.bottomLine(200);
        EdgeRoute kept;
        kept.role = EdgeRoute::Role::Keep;
        kept.fromBox = samePair ? 0 : 2;
        kept.toBox = samePair ? 1 : 3;
        kept.tag = 1;
        kept.points = {QPointF(-200, 630), QPointF(-100, 630), QPointF(-100, 200),
                       QPointF(800, 200),  QPointF(800, 630),  QPointF(900, 630)};
        d.lines = {line, kept};
        OrthogonalRouteSearch::TakenLanes lanes;
        lanes.set(&kept, kept.points);
        QVERIFY(lanes.runOnLanes(line.points, {}, kOnTopDistance) > kLongestRunTogether);

        RoutingSession session;
        session.setSearchEnabled(search);
        d.clear(session);

        const EdgeRoute& moved = d.lines[0];
        QCOMPARE(d.lines[1].points, kept.points);
        QCOMPARE(d.board.anchor(moved.fromSlot), line.fromPort);
        QCOMPARE(d.board.anchor(moved.toSlot), line.toPort);
        if (!leaves) {
            QCOMPARE(moved.points, line.points);
            return;
        }
        // Ends on its slots at right angles, touches no table, keeps a line gap off the kept line and is
        // not much longer.
        QVERIFY(d.laidClear(moved));
        const double beside = lanes.runOnLanes(moved.points, {}, kLeastLineGap, true);
        QVERIFY2(beside <= kLongestRunTogether, qPrintable(QString::number(beside)));
        QVERIFY(routeLength(moved.points) < 1.25 * routeLength(line.points));
    }

    // Each loop keeps off the loops of its own box just inside it, however the list mixes the loops of
    // two boxes, and after the longest-first order has moved every loop one place along the list. The
    // table above the first box sends its outer loops round past it, where they meet the ones before.
    void loopKeepsOffItsOwnBoxsLoopsJustInside_data()
    {
        QTest::addColumn<bool>("lineFirst");
        QTest::newRow("loops of two boxes interleaved") << false;
        QTest::newRow("loops after a line that goes before them") << true;
    }
    void loopKeepsOffItsOwnBoxsLoopsJustInside()
    {
        QFETCH(bool, lineFirst);
        Diagram d({QRectF(0, 0, 100, 60), QRectF(-40, -140, 180, 50), QRectF(3000, 0, 100, 60),
                   QRectF(3000, 900, 100, 60)});
        for (int i = 0; i < 22; ++i) {
            d.join(0, 0);
            if (i % 3 == 0)
                d.join(1, 1);
        }
        if (lineFirst)
            d.join(2, 3);
        RoutingSession session;
        d.tidy(session);

        auto endsOf = [](const EdgeRoute& e) {
            return LoopEnds{e.fromSlot >= 0 && e.toSlot >= 0, e.fromPort, e.fromSide, e.toPort, e.toSide};
        };
        int steppedOut = 0;
        for (const EdgeRoute& e : std::as_const(d.lines)) {
            if (e.fromBox != e.toBox)
                continue;
            const int box = e.fromBox;
            QList<const EdgeRoute*> inside;
            for (const EdgeRoute& o : std::as_const(d.lines)) {
                if (o.fromBox == box && o.toBox == box && o.loopIndex < e.loopIndex &&
                    o.loopIndex >= e.loopIndex - 2 * kMostCheckedLoops)
                    inside.append(&o);
            }
            std::sort(inside.begin(), inside.end(),
                      [](const EdgeRoute* x, const EdgeRoute* y) { return x->loopIndex < y->loopIndex; });
            QList<LoopEnds> earlier;
            for (const EdgeRoute* o : std::as_const(inside))
                earlier.append(endsOf(*o));
            const QList<QRectF>& rects = d.boxes.rects;
            const Route expected = simplifyRoute(selfLoopRouteAfterAsking(
                earlier, endsOf(e), rects[box], e.loopIndex, [&rects, box](const QRectF& region) {
                    QList<QRectF> meeting;
                    for (int i = 0; i < rects.size(); ++i) {
                        if (i != box && region.intersects(rects[i]))
                            meeting.append(insetRect(rects[i]));
                    }
                    return meeting;
                }));
            const QString name = QStringLiteral("loop %1 of box %2").arg(e.loopIndex).arg(box);
            QVERIFY2(e.points == expected, qPrintable(name));
            const Route plain = simplifyRoute(
                selfLoopRoute(e.fromPort, e.fromSide, e.toPort, e.toSide, rects[box], e.loopIndex));
            steppedOut += e.points != plain ? 1 : 0;
        }
        // The fixture shows a fault only where the loops do not all lie where their index puts them.
        QVERIFY(steppedOut > 0);
    }

    // The slide's search weighs every place of a slot at once: where the slot's own place sends the line
    // on top of a taken lane, a place beside it wins; where nothing is taken, the slot's own place.
    void slideSearchWeighsEveryPlace_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("a taken lane at the slots' height") << true;
        QTest::newRow("nothing taken") << false;
    }
    void slideSearchWeighsEveryPlace()
    {
        QFETCH(bool, taken);
        OrthogonalRouteSearch::TakenLanes lanes;
        const int other = 0;
        if (taken)
            lanes.set(&other, {QPointF(150, 300), QPointF(150, 50), QPointF(250, 50), QPointF(250, 300)});
        OrthogonalRouteSearch::Ends ends{QRectF(-3, -3, 106, 106),
                                         QRectF(297, -3, 106, 106),
                                         QPointF(100, 50),
                                         QPointF(300, 50),
                                         S::Right,
                                         S::Left,
                                         &lanes};
        for (const double offset : {0.0, -8.0, 8.0, -16.0, 16.0})
            ends.toShifts.append({offset, std::abs(offset)});
        OrthogonalRouteSearch::Scratch scratch;
        const OrthogonalRouteSearch::Slid slid = OrthogonalRouteSearch::findSliding(
            ends, [](const QRectF&) { return QList<QRectF>(); }, scratch);
        QVERIFY(slid.route.size() >= 2);
        QCOMPARE(slid.fromOffset, 0.0);
        QCOMPARE(slid.route.first(), QPointF(100, 50));
        QCOMPARE(slid.route.last(), QPointF(300, 50 + slid.toOffset));
        QCOMPARE(slid.toOffset != 0.0, taken);
        QVERIFY(!taken || lanes.runOnLanes(slid.route, {}, kOnTopDistance, true) <= kLongestRunTogether);
    }
};

TESSVAR_TEST(TidyRoutesTest)
#include "TidyRoutesTest.moc"
