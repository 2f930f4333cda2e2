/*
 * Checks the route of an edge whose two ends sit on the same box, at two levels. The first test
 * hands bare points, sides and an index to selfLoopRoute and compares the bends with tables worked
 * out for one fixed box. The others build real EntityItem and EdgeItem objects and check how loops
 * on a box get their index, which slots they take, and that refreshing or moving keeps the shape.
 * In those tests the slot sides are reset first, then updatePath computes the route that the later
 * checks compare against.
 */
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/RouteGeometry.h"

#include "EdgeTestSupport.h"

#include <QGraphicsScene>
#include <QtTest>

#include <memory>

using Route = QList<QPointF>;
using S = SlotSide;

// A test data column needs a metatype for its element type; this declares one for SlotSide so that
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(SlotSide)

class SelfLoopTest : public QObject {
    Q_OBJECT

private slots:
    // The expected points follow two distances from the box. Slots on opposite sides give a loop
    // at 20 + 12 * index, which is 20 for index 0 and 44 for index 2. Slots on the same side or on
    // adjoining sides give 30 + 15 * index, which is 30, 60 and 90 for index 0, 2 and 4. A change
    // to either spacing in selfLoopRoute has to be carried into these rows.
    void loopShapes_data()
    {
        QTest::addColumn<QPointF>("pA");
        QTest::addColumn<SlotSide>("fromSide");
        QTest::addColumn<QPointF>("pB");
        QTest::addColumn<SlotSide>("toSide");
        QTest::addColumn<int>("index");
        QTest::addColumn<Route>("expected");
        // All on a 140 x 63 box at (0, 0).
        QTest::newRow("left to right, first loop")
            << QPointF(0, 38) << S::Left << QPointF(140, 58) << S::Right << 0
            << Route{{0, 38}, {-20, 38}, {-20, -20}, {160, -20}, {160, 58}, {140, 58}};
        // Index 2 gives 20 + 12 * 2 = 44, so the left leg lies at x -44, the top leg at y -44 and
        // the right leg at x 140 + 44 = 184.
        QTest::newRow("left to right, second loop")
            << QPointF(0, 38) << S::Left << QPointF(140, 58) << S::Right << 2
            << Route{{0, 38}, {-44, 38}, {-44, -44}, {184, -44}, {184, 58}, {140, 58}};
        QTest::newRow("both on the right") << QPointF(140, 20) << S::Right << QPointF(140, 50) << S::Right
                                           << 0 << Route{{140, 20}, {170, 20}, {170, 50}, {140, 50}};
        // The same-side distance for index 2 is 30 + 15 * 2 = 60, measured from the bottom edge:
        // 63 + 60 = 123.
        QTest::newRow("both on the bottom, second loop")
            << QPointF(30, 63) << S::Bottom << QPointF(90, 63) << S::Bottom << 2
            << Route{{30, 63}, {30, 123}, {90, 123}, {90, 63}};
        // Leaves rightwards, passes above the box and enters the left slot from the left.
        QTest::newRow("right to left")
            << QPointF(140, 20) << S::Right << QPointF(0, 40) << S::Left << 0
            << Route{{140, 20}, {160, 20}, {160, -20}, {-20, -20}, {-20, 40}, {0, 40}};
        // Opposite sides on the vertical axis are joined by a leg left of the box, at x -20,
        // whichever end comes first; the next row runs the same way upwards.
        QTest::newRow("top to bottom")
            << QPointF(70, 0) << S::Top << QPointF(70, 63) << S::Bottom << 0
            << Route{{70, 0}, {70, -20}, {-20, -20}, {-20, 83}, {70, 83}, {70, 63}};
        QTest::newRow("bottom to top")
            << QPointF(70, 63) << S::Bottom << QPointF(100, 0) << S::Top << 0
            << Route{{70, 63}, {70, 83}, {-20, 83}, {-20, -20}, {100, -20}, {100, 0}};
        // Adjoining sides need just one corner outside the box, here at (170, 93): 30 right of x
        // 140 and 30 below y 63.
        QTest::newRow("bottom to right") << QPointF(70, 63) << S::Bottom << QPointF(140, 30) << S::Right << 0
                                         << Route{{70, 63}, {70, 93}, {170, 93}, {170, 30}, {140, 30}};
        QTest::newRow("left to top, third loop") << QPointF(0, 30) << S::Left << QPointF(70, 0) << S::Top << 4
                                                 << Route{{0, 30}, {-90, 30}, {-90, -90}, {70, -90}, {70, 0}};
        QTest::newRow("top to left") << QPointF(70, 0) << S::Top << QPointF(0, 30) << S::Left << 0
                                     << Route{{70, 0}, {70, -30}, {-30, -30}, {-30, 30}, {0, 30}};
        QTest::newRow("both on the left") << QPointF(0, 20) << S::Left << QPointF(0, 40) << S::Left << 0
                                          << Route{{0, 20}, {-30, 20}, {-30, 40}, {0, 40}};
        QTest::newRow("both on the top") << QPointF(30, 0) << S::Top << QPointF(100, 0) << S::Top << 0
                                         << Route{{30, 0}, {30, -30}, {100, -30}, {100, 0}};
        QTest::newRow("top to right") << QPointF(70, 0) << S::Top << QPointF(140, 30) << S::Right << 0
                                      << Route{{70, 0}, {70, -30}, {170, -30}, {170, 30}, {140, 30}};
        QTest::newRow("right to top") << QPointF(140, 30) << S::Right << QPointF(70, 0) << S::Top << 0
                                      << Route{{140, 30}, {170, 30}, {170, -30}, {70, -30}, {70, 0}};
        QTest::newRow("right to bottom") << QPointF(140, 30) << S::Right << QPointF(70, 63) << S::Bottom << 0
                                         << Route{{140, 30}, {170, 30}, {170, 93}, {70, 93}, {70, 63}};
        QTest::newRow("bottom to left") << QPointF(70, 63) << S::Bottom << QPointF(0, 30) << S::Left << 0
                                        << Route{{70, 63}, {70, 93}, {-30, 93}, {-30, 30}, {0, 30}};
        QTest::newRow("left to bottom") << QPointF(0, 30) << S::Left << QPointF(70, 63) << S::Bottom << 0
                                        << Route{{0, 30}, {-30, 30}, {-30, 93}, {70, 93}, {70, 63}};
        // Same points as "both on the right" with index 0, so a negative index must not pull the
        // loop towards the box.
        QTest::newRow("negative index counts as 0")
            << QPointF(140, 20) << S::Right << QPointF(140, 50) << S::Right << -1
            << Route{{140, 20}, {170, 20}, {170, 50}, {140, 50}};
        // 5 is cast to a side that none of the cases handles; the answer is an empty route, not a
        // guessed shape.
        QTest::newRow("side out of range")
            << QPointF(140, 20) << static_cast<SlotSide>(5) << QPointF(140, 50) << S::Right << 0 << Route{};
    }
    void loopShapes()
    {
        QFETCH(QPointF, pA);
        QFETCH(SlotSide, fromSide);
        QFETCH(QPointF, pB);
        QFETCH(SlotSide, toSide);
        QFETCH(int, index);
        QFETCH(Route, expected);
        QCOMPARE(selfLoopRoute(pA, fromSide, pB, toSide, QRectF(0, 0, 140, 63), index), expected);
    }

    // The index moves in steps of 2 per loop on the box, so the first three loops get 0, 2 and 4.
    void loopsNestOutwards()
    {
        QGraphicsScene scene;
        auto* entity = new EntityItem(QStringLiteral("node"), QSizeF(140, 63));
        scene.addItem(entity);
        auto* other = new EntityItem(QStringLiteral("other"), QSizeF(140, 63));
        scene.addItem(other);
        other->setPos(400, 0);

        // The edges are declared after the scene and so are destroyed before it, while the boxes
        // they refer to still exist.
        std::unique_ptr<EdgeItem> first(new EdgeItem(entity, entity, false));
        // An ordinary edge placed between two loops must not use up an index: the second loop
        // still gets 2, and this edge itself reports -1.
        std::unique_ptr<EdgeItem> plain(new EdgeItem(entity, other, false));
        std::unique_ptr<EdgeItem> second(new EdgeItem(entity, entity, false));
        QCOMPARE(second->selfLoopIndex(), 2);
        // A loop added after the others were placed comes outside them.
        std::unique_ptr<EdgeItem> third(new EdgeItem(entity, entity, false));

        QCOMPARE(first->selfLoopIndex(), 0);
        QCOMPARE(second->selfLoopIndex(), 2);
        QCOMPARE(third->selfLoopIndex(), 4);
        QCOMPARE(plain->selfLoopIndex(), -1);

        // Once the first loop is gone the others move in.
        first.reset();
        // The index reflects the loops present at the time of the call: nothing is called on the
        // remaining edges between the reset and these checks.
        QCOMPARE(second->selfLoopIndex(), 0);
        QCOMPARE(third->selfLoopIndex(), 2);
    }

    void selfRelationshipTakesLeftAndRightSlots()
    {
        edgetest::LoopedBox looped;
        EntityItem* entity = looped.entity;
        EdgeItem* edge = looped.edge;
        QVERIFY(edge->fromSlot() && edge->toSlot());
        QVERIFY(edge->fromSlot() != edge->toSlot());
        QCOMPARE(edge->fromSlot()->side, S::Left);
        QCOMPARE(edge->toSlot()->side, S::Right);
        // A loop is entered in the box's edge list once for each end, so code that walks this list
        // meets the same edge twice.
        QCOMPARE(entity->edges().count(edge), 2);

        // The sides are reset before the path is computed, because the expected points below
        // assume a left slot and a right slot.
        edge->resetLoopSlotSides();
        edge->updatePath();
        // The first loop of the box: out 20 from the left slot, over the top 20 above the box, down 20 right
        // of it into the right slot.
        const QPointF a = edge->fromSlot()->anchorScenePos();
        const QPointF b = edge->toSlot()->anchorScenePos();
        const QRectF r = entity->sceneBoundingRect();
        QCOMPARE(edge->route(), (Route{a,
                                       {r.left() - 20, a.y()},
                                       {r.left() - 20, r.top() - 20},
                                       {r.right() + 20, r.top() - 20},
                                       {r.right() + 20, b.y()},
                                       b}));

        delete edge;
        // The fixture still holds the pointer to the edge deleted here, so it is cleared before
        // the fixture goes out of scope.
        looped.edge = nullptr;
        // Both entries of the loop must be gone, not just one of them.
        QCOMPARE(entity->edges().count(), 0);
    }

    // Lined-up slots of a self-relationship must not collapse into a straight line through the box.
    void refreshKeepsTheLoopWhenSlotsLineUp()
    {
        edgetest::LoopedBox looped;
        EntityItem* entity = looped.entity;
        EdgeItem* edge = looped.edge;
        edge->resetLoopSlotSides();
        // Giving both slots the same y creates the case in question: left and right slot could now
        // be joined by one horizontal line.
        edge->toSlot()->setPos(edge->toSlot()->pos().x(), edge->fromSlot()->pos().y());
        edge->updatePath();
        const Route loop = edge->route();
        // A straight line has two points, so more than two shows that the starting route is a real
        // loop before it is compared.
        QVERIFY(loop.size() > 2);

        edge->refreshRoute();
        QCOMPARE(edge->route(), loop);
        // A line straight from the left slot to the right one has its midpoint in the middle of
        // the box, which is what this check catches. The box is shrunk by 1 on each side because
        // contains() also accepts points on the edge.
        const QRectF box = entity->sceneBoundingRect();
        for (int i = 0; i + 1 < edge->route().size(); ++i) {
            const QPointF mid = (edge->route().at(i) + edge->route().at(i + 1)) / 2;
            QVERIFY2(!box.adjusted(1, 1, -1, -1).contains(mid), "a loop segment runs through the box");
        }
    }

    void updateAfterMoveOnALoopFollowsTheBox()
    {
        edgetest::LoopedBox looped;
        EntityItem* entity = looped.entity;
        EdgeItem* edge = looped.edge;
        edge->resetLoopSlotSides();
        edge->updatePath();
        const Route before = edge->route();
        // The switch is static and so shared by all edges. It is on only during the move, which
        // leaves the new route to the explicit updateAfterMove call below, and it is turned off
        // again before that call.
        EdgeItem::setUpdatesSuspended(true);
        entity->moveBy(50, 30);
        EdgeItem::setUpdatesSuspended(false);
        edge->updateAfterMove();
        // The sizes are compared first, since a failed QCOMPARE leaves the test and so keeps the
        // loop below from indexing past the end of a shorter route.
        QCOMPARE(edge->route().size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(edge->route().at(i), before.at(i) + QPointF(50, 30));
    }
};

TESSVAR_TEST(SelfLoopTest)
#include "SelfLoopTest.moc"
