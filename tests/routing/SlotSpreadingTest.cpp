#include "TestRegistry.h"

#include "diagram/routing/RouteEdges.h"
#include "diagram/routing/RouteSlots.h"
#include "diagram/routing/RoutingRules.h"
#include "diagram/routing/SlotSpreading.h"

#include <QtTest>

#include <algorithm>

using S = SlotSide;
using Targets = QList<double>;

namespace {

// A box of `size` whose coordinates start at `origin`, as an entity's scene bounding rectangle reaches 3
// past its rectangle.
RouteSlots::Frame frameAt(QPointF origin, QSizeF size)
{
    const QRectF rect(QPointF(0, 0), size);
    return {rect, rect.adjusted(-3, -3, 3, 3), origin};
}

QRectF sceneBox(const RouteSlots::Frame& frame)
{
    return frame.bounds.translated(frame.origin);
}

// A line from box 0 to `to`.
EdgeRoute lineTo(int to)
{
    EdgeRoute e;
    e.fromBox = 0;
    e.toBox = to;
    return e;
}

QList<QRectF> none(const QRectF&)
{
    return {};
}

} // namespace

// Where the slots of a box's side go, on plain boxes and slots: along the side in the order of the boxes
// their lines lead to, off the stretch another box covers, off each other.
class SlotSpreadingTest : public QObject {
    Q_OBJECT

private slots:
    void slotTargets_data()
    {
        QTest::addColumn<Targets>("wanted");
        QTest::addColumn<Targets>("expected");

        // A side 100 long: the range runs from 12 to 88.
        QTest::newRow("one slot inside the range") << Targets{40} << Targets{40};
        QTest::newRow("one slot past the end") << Targets{200} << Targets{88};
        QTest::newRow("five before the start")
            << Targets{-50, -50, -50, -50, -50} << Targets{12, 28, 44, 60, 76};
        QTest::newRow("five at the middle") << Targets{50, 50, 50, 50, 50} << Targets{12, 31, 50, 69, 88};
        QTest::newRow("six never fit")
            << Targets{0, 20, 40, 60, 80, 100} << Targets{12, 27.2, 42.4, 57.6, 72.8, 88};
        QTest::newRow("far enough apart") << Targets{20, 60} << Targets{20, 60};
        QTest::newRow("too close") << Targets{20, 30} << Targets{20, 36};
    }
    void slotTargets()
    {
        QFETCH(Targets, wanted);
        QFETCH(Targets, expected);
        const Targets targets = spreadSlotTargets(wanted, 12, 88);
        QCOMPARE(targets.size(), expected.size());
        for (int i = 0; i < targets.size(); ++i)
            QVERIFY2(qAbs(targets[i] - expected[i]) < 1e-9,
                     qPrintable(QStringLiteral("slot %1 at %2").arg(i).arg(targets[i])));
    }

    // Slots a file placed stay; the others keep 16 off them, walking down from the end of the side when
    // walking up leaves no room.
    void slotTargetsAroundFixed_data()
    {
        QTest::addColumn<Targets>("wanted");
        QTest::addColumn<Targets>("fixed");
        QTest::addColumn<Targets>("expected");
        QTest::newRow("clear of the fixed one") << Targets{60} << Targets{20} << Targets{60};
        QTest::newRow("on the fixed one") << Targets{20} << Targets{20} << Targets{36};
        QTest::newRow("two past a fixed one") << Targets{20, 20} << Targets{30} << Targets{46, 62};
        QTest::newRow("no room above, walks down") << Targets{88, 88} << Targets{80} << Targets{48, 64};
    }
    void slotTargetsAroundFixed()
    {
        QFETCH(Targets, wanted);
        QFETCH(Targets, fixed);
        QFETCH(Targets, expected);
        const Targets targets = spreadSlotTargetsAround(wanted, 12, 88, fixed);
        QCOMPARE(targets.size(), expected.size());
        for (int i = 0; i < targets.size(); ++i)
            QVERIFY2(qAbs(targets[i] - expected[i]) < 1e-9,
                     qPrintable(QStringLiteral("slot %1 at %2").arg(i).arg(targets[i])));
    }

    // Three lines leave the right side of a box 200 tall for boxes above, level with and below it, listed
    // bottom first: they spread top to bottom in the order of their far ends, a slot spacing apart at
    // least, and a loop of the box takes the top of the side before all of them.
    void sideSpreadsInTheOrderOfTheFarEnds()
    {
        RouteSlots board;
        const RouteSlots::Frame own = frameAt({0, 0}, {100, 200});
        board.addBox(own);
        QList<QRectF> boxes{sceneBox(own)};
        for (const double y : {600.0, 80.0, -500.0}) {
            const RouteSlots::Frame far = frameAt({400, y}, {60, 40});
            board.addBox(far);
            boxes.append(sceneBox(far));
        }
        QList<EdgeRoute> lines{lineTo(1), lineTo(2), lineTo(3), lineTo(0)};
        lines[3].loopIndex = 0;
        QList<int> placed;
        for (int line = 0; line < lines.size(); ++line)
            placed.append(board.addSlot({0, S::Right, {100, 100}, line}));

        spreadBoxSlots(board, 0, lines, boxes, none);

        const double loop = board.slot(placed[3]).at.y();
        const double up = board.slot(placed[2]).at.y();
        const double level = board.slot(placed[1]).at.y();
        const double down = board.slot(placed[0]).at.y();
        QVERIFY2(loop < up && up < level && level < down,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(loop).arg(up).arg(level).arg(down)));
        QVERIFY(up - loop >= kSlotSpacing - 1e-9 && level - up >= kSlotSpacing - 1e-9);
        for (int slot : std::as_const(placed)) {
            QCOMPARE(board.slot(slot).at.x(), 100.0);
            QCOMPARE(board.slot(slot).side, S::Right);
        }
        // The slots' scene points follow the box's origin.
        QCOMPARE(board.anchor(placed[1]), board.slot(placed[1]).at + own.origin);
    }

    // A slot the file placed stays where it is, and a lone slot on its side moves only when asked to
    // spread every side.
    void keptAndLoneSlots()
    {
        RouteSlots board;
        const RouteSlots::Frame own = frameAt({0, 0}, {100, 200});
        const RouteSlots::Frame far = frameAt({400, 0}, {60, 200});
        board.addBox(own);
        board.addBox(far);
        const QList<QRectF> boxes{sceneBox(own), sceneBox(far)};
        const QList<EdgeRoute> lines{lineTo(1), lineTo(1), lineTo(1)};
        const int kept = board.addSlot({0, S::Right, {100, 100}, 0});
        const int moved = board.addSlot({0, S::Right, {100, 100}, 1});
        const int lone = board.addSlot({0, S::Bottom, {30, 200}, 2});

        spreadBoxSlots(board, 0, lines, boxes, none, true, {kept});
        QCOMPARE(board.slot(kept).at, QPointF(100, 100));
        QVERIFY(std::abs(board.slot(moved).at.y() - 100) >= kSlotSpacing - 1e-9);
        QCOMPARE(board.slot(lone).at, QPointF(30, 200));

        spreadBoxSlots(board, 0, lines, boxes, none);
        QVERIFY(board.slot(lone).at != QPointF(30, 200));
    }

    // Where another box stands close in front of part of a side, a line from there would touch it: the
    // slots keep to the free stretch, unless it cannot hold them.
    void freeStretchBesideABoxInFront_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("narrowed");
        QTest::newRow("two slots fit beside it") << 2 << true;
        QTest::newRow("too many for the free stretch") << 20 << false;
    }
    void freeStretchBesideABoxInFront()
    {
        QFETCH(int, count);
        QFETCH(bool, narrowed);
        // The right side of a box 200 tall at x 100; another (inset) box 3 in front of its lower half.
        const QRectF rect(0, 0, 100, 200);
        const QRectF inFront(103, 100, 80, 140);
        const SlotObstacleQuery others = [&](const QRectF& region) {
            return region.intersects(inFront) ? QList<QRectF>{inFront} : QList<QRectF>{};
        };
        const auto [lo, hi] =
            freeSlotRange(rect, rect.adjusted(-3, -3, 3, 3), QPointF(0, 0), S::Right, 12, 188, count, others);
        QCOMPARE(lo, 12.0);
        if (narrowed)
            QVERIFY2(hi < inFront.top(), qPrintable(QString::number(hi)));
        else
            QCOMPARE(hi, 188.0);
        // Nothing in front: the whole stretch.
        const auto whole =
            freeSlotRange(rect, rect.adjusted(-3, -3, 3, 3), QPointF(0, 0), S::Right, 12, 188, count, none);
        QCOMPARE(whole, (std::pair<double, double>(12, 188)));
    }

    // A slot placed on another moves to the nearest place a slot spacing off it; one already clear stays.
    void slotMovesOffAnother()
    {
        RouteSlots board;
        board.addBox(frameAt({50, 50}, {100, 200}));
        const int first = board.addSlot({0, S::Left, {0, 100}, 0});
        const int second = board.addSlot({0, S::Left, {0, 104}, 1});
        const int free = board.addSlot({0, S::Left, {0, 100}, -1});
        keepClearOfOtherSlots(board, second);
        QCOMPARE(board.slot(first).at, QPointF(0, 100));
        QCOMPARE(board.slot(second).at, QPointF(0, 100 + kSlotSpacing));
        // A free slot counts for nothing.
        QCOMPARE(board.slot(free).at, QPointF(0, 100));
        keepClearOfOtherSlots(board, first);
        QCOMPARE(board.slot(first).at, QPointF(0, 100));
    }

    // Among held slots listed in any order, a slot too close to one moves to the nearest place a slot
    // spacing off every one of them.
    void slotTakesTheNearestClearPlace_data()
    {
        QTest::addColumn<QList<double>>("others");
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("expected");
        QTest::newRow("clear between two") << QList<double>{140, 100} << 120.0 << 120.0;
        QTest::newRow("just past the nearer") << QList<double>{140, 100} << 110.0 << 116.0;
        QTest::newRow("past a row of three") << QList<double>{132, 100, 116} << 118.0 << 148.0;
        QTest::newRow("before a row of three") << QList<double>{116, 132, 100} << 112.0 << 84.0;
        // Two places equally near: the one beside the slot listed first.
        QTest::newRow("a tie, the lower listed first") << QList<double>{112, 128} << 120.0 << 96.0;
        QTest::newRow("a tie, the upper listed first") << QList<double>{128, 112} << 120.0 << 144.0;
        // A side full at the slot spacing (12 .. 188 on this box): the least spacing.
        QList<double> full;
        for (double y = 12; y <= 188; y += kSlotSpacing)
            full << y;
        QTest::newRow("a full side") << full << 97.0 << 100.0;
        std::reverse(full.begin(), full.end());
        QTest::newRow("a full side, listed downwards") << full << 97.0 << 100.0;
    }

    void slotTakesTheNearestClearPlace()
    {
        QFETCH(QList<double>, others);
        QFETCH(double, at);
        QFETCH(double, expected);
        RouteSlots board;
        board.addBox(frameAt({50, 50}, {100, 200}));
        for (int k = 0; k < others.size(); ++k)
            board.addSlot({0, S::Left, {0, others[k]}, k});
        const int moved = board.addSlot({0, S::Left, {0, at}, int(others.size())});
        keepClearOfOtherSlots(board, moved);
        QCOMPARE(board.slot(moved).at, QPointF(0, expected));
        for (int k = 0; k < others.size(); ++k)
            QCOMPARE(board.slot(k).at, QPointF(0, others[k]));
    }

    // A slot acquired takes the first free one of its box's pool, snapped onto its side.
    void acquireReusesTheFirstFreeSlot()
    {
        RouteSlots board;
        board.addBox(frameAt({0, 0}, {100, 60}));
        const int held = board.addSlot({0, S::Right, {100, 30}, 0});
        const int free = board.addSlot({0, S::Right, {100, 40}, -1});
        QCOMPARE(board.acquireAt(0, S::Top, {40, 20}, 1), free);
        QCOMPARE(board.slot(free).at, QPointF(40, 0));
        QCOMPARE(board.slot(free).line, 1);
        const int grown = board.acquireAt(0, S::Bottom, {250, 20}, 2);
        QCOMPARE(board.pool(0), (QList<int>{held, free, grown}));
        QCOMPARE(board.slot(grown).at, QPointF(100, 60));
    }
};

TESSVAR_TEST(SlotSpreadingTest)
#include "SlotSpreadingTest.moc"
