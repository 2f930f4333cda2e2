/*
 * Drives edge handles with synthetic mouse and hover events and compares their side, position,
 * opacity and flags with exact numbers. The first tests hang a bare SlotItem on a plain rectangle,
 * so snapping and clamping are measured without entity layout; the later ones let EntityItem hand
 * out slots and join them with EdgeItem. The state shared there is the slot's edge pointer: a slot
 * counts as free while it is null, so setting or clearing it decides what the pool hands out next.
 * Items are placed in a scene or under a parent, which then owns them, unless a test keeps them
 * itself.
 */
#include "EntityTestSupport.h"
#include "TestRegistry.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QtTest>

#include <memory>

using namespace entity_test;

// QTest stores data columns in QVariant, so the enum must be known to the meta-type system before
// addColumn and QFETCH use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SlotSide)

namespace {

// A left-button drag of the handle from its centre to a scene point.
void dragTo(QGraphicsScene& scene, SlotItem* slot, const QPointF& target)
{
    // The handle's rectangle is centred on its own origin, so its scene position is also its
    // centre. It is read once, before the press, because the move shifts it.
    const QPointF start = slot->scenePos();
    sendMouse(scene, slot, QEvent::GraphicsSceneMousePress, start, Qt::LeftButton, Qt::LeftButton);
    // A move event has no button that changed, only one that is held, so the button is NoButton
    // while the held buttons still name the left one.
    sendMouse(scene, slot, QEvent::GraphicsSceneMouseMove, target, Qt::NoButton, Qt::LeftButton);
    sendMouse(scene, slot, QEvent::GraphicsSceneMouseRelease, target, Qt::LeftButton, Qt::NoButton);
}

// Returns a parent owned by the scene; a slot placed under it is deleted along with it. It stays
// at the scene origin, so in these tests scene points and the slot's parent coordinates are the
// same numbers.
QGraphicsRectItem* plainParent(QGraphicsScene& scene, qreal width, qreal height)
{
    auto* parent = new QGraphicsRectItem(0, 0, width, height);
    // A pen would widen the bounding rectangle by half its width. Without one it equals the given
    // rectangle, and borders lie at exact values such as 200 and 100.
    parent->setPen(Qt::NoPen);
    scene.addItem(parent);
    return parent;
}

} // namespace

// The edge handles on an entity's border and the entity's slot pool.
class SlotItemTest : public QObject {
    Q_OBJECT

private slots:
    void newSlotSitsTopRight()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"id", "INT", true}}));
        QCOMPARE(entity->rect().size(), QSizeF(140, 63));
        // Declared after the entity, the stack slot is destroyed first, so the entity never tries
        // to delete it as a child, even when a check returns early.
        SlotItem slot(entity.get());
        QCOMPARE(slot.pos(), QPointF(140, 0));
        QCOMPARE(slot.side, SlotSide::Right);
        // The value is QGraphicsItem::UserType, 65536, plus 102.
        QCOMPARE(slot.type(), 65638);
        QCOMPARE(slot.zValue(), 11.0);
        QCOMPARE(slot.rect(), QRectF(-5, -5, 10, 10));
        // Almost invisible but not zero: Qt leaves fully transparent items out of its hit testing,
        // so at 0 the handle could not be found by the pointer.
        QCOMPARE(slot.opacity(), 0.01);
        QVERIFY(!(slot.flags() & QGraphicsItem::ItemIsMovable));
        QVERIFY(!(slot.flags() & QGraphicsItem::ItemIsSelectable));
        slot.setParentItem(nullptr);
    }

    void parentRectangles()
    {
        QGraphicsScene scene;
        QGraphicsRectItem* parent = plainParent(scene, 50, 30);
        auto* slot = new SlotItem(nullptr);
        slot->setParentItem(parent);
        QCOMPARE(slot->parentRect(), QRectF(0, 0, 50, 30));
        slot->side = SlotSide::Bottom;
        // Snapping to the bottom sets y to 30 and also limits x along that side, from 70 to the
        // width of 50.
        slot->setPos(70, 10);
        slot->snapToSide();
        QCOMPARE(slot->pos(), QPointF(50, 30));

        SlotItem orphan(nullptr);
        QCOMPARE(orphan.parentRect(), QRectF(0, 0, 0, 0));
        // Without a parent the rectangle is empty, and clamping into it would give (0, 0). The
        // unchanged position shows that both calls do nothing in that case.
        orphan.setPos(-40, 7);
        orphan.snapToSide();
        orphan.clampIntoParent();
        QCOMPARE(orphan.pos(), QPointF(-40, 7));

        // A side outside the four leaves the handle where it is.
        slot->side = static_cast<SlotSide>(9);
        slot->setPos(20, 20);
        slot->snapToSide();
        QCOMPARE(slot->pos(), QPointF(20, 20));
        slot->clampIntoParent();
        QCOMPARE(slot->pos(), QPointF(20, 20));
    }

    void snapIgnoresTinyMoves()
    {
        QGraphicsScene scene;
        auto* slot = new SlotItem(nullptr);
        slot->setParentItem(plainParent(scene, 200, 100));
        slot->side = SlotSide::Right;
        // An offset of 0.005 from the border is left alone while 0.02 is corrected, so the
        // tolerance lies between the two.
        slot->setPos(200.005, 50);
        slot->snapToSide();
        QCOMPARE(slot->pos(), QPointF(200.005, 50));
        slot->setPos(200.02, 50);
        slot->snapToSide();
        QCOMPARE(slot->pos(), QPointF(200, 50));
        // Clamping limits both axes on its own, whatever the side: 230 becomes 200 and 120 becomes
        // 100.
        slot->setPos(230, 120);
        slot->clampIntoParent();
        QCOMPARE(slot->pos(), QPointF(200, 100));
    }

    void dragAlongTheOutline_data()
    {
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<SlotSide>("side");
        QTest::addColumn<QPointF>("position");
        QTest::newRow("above the top") << QPointF(150, -40) << SlotSide::Top << QPointF(150, 0);
        QTest::newRow("past the corner") << QPointF(230, -40) << SlotSide::Right << QPointF(200, 0);
        // The point is 30 from the left and 30 from the top; the tie goes to the left side.
        QTest::newRow("as near left as top") << QPointF(30, 30) << SlotSide::Left << QPointF(0, 30);
        QTest::newRow("outside left") << QPointF(-20, 50) << SlotSide::Left << QPointF(0, 50);
        QTest::newRow("below") << QPointF(100, 130) << SlotSide::Bottom << QPointF(100, 100);
        // One unit from the bottom against five from the right, so the bottom wins although the
        // point is close to a corner.
        QTest::newRow("inside near bottom") << QPointF(195, 99) << SlotSide::Bottom << QPointF(195, 100);
        QTest::newRow("inside near right") << QPointF(195, 60) << SlotSide::Right << QPointF(200, 60);
        QTest::newRow("bottom-left corner") << QPointF(-10, 120) << SlotSide::Left << QPointF(0, 100);
    }

    void dragAlongTheOutline()
    {
        QFETCH(QPointF, target);
        QFETCH(SlotSide, side);
        QFETCH(QPointF, position);
        QGraphicsScene scene;
        auto* slot = new SlotItem(nullptr);
        slot->setParentItem(plainParent(scene, 200, 100));
        slot->snapToSide();
        dragTo(scene, slot, target);
        QCOMPARE(slot->side, side);
        QCOMPARE(slot->pos(), position);
        // A finished drag must leave the handle as it was at rest, not movable and faded again.
        QVERIFY(!(slot->flags() & QGraphicsItem::ItemIsMovable));
        QCOMPARE(slot->opacity(), 0.01);
    }

    void otherButtonsDoNotDrag()
    {
        QGraphicsScene scene;
        auto* slot = new SlotItem(nullptr);
        slot->setParentItem(plainParent(scene, 200, 100));
        slot->snapToSide();
        // The parent coordinates can serve as a scene point here only because the parent sits at
        // the scene origin.
        const QPointF start = slot->pos();
        sendMouse(scene, slot, QEvent::GraphicsSceneMousePress, start, Qt::RightButton, Qt::RightButton);
        QVERIFY(!(slot->flags() & QGraphicsItem::ItemIsMovable));
        sendMouse(scene, slot, QEvent::GraphicsSceneMouseMove, QPointF(50, 130), Qt::NoButton,
                  Qt::RightButton);
        QCOMPARE(slot->pos(), start);
        QCOMPARE(slot->side, SlotSide::Right);
    }

    void opacityRule()
    {
        QGraphicsScene scene;
        auto* slot = new SlotItem(nullptr);
        slot->setParentItem(plainParent(scene, 200, 100));
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        // The event goes straight to the item, so the test does not depend on a view, a cursor or
        // the scene's own hover tracking.
        scene.sendEvent(slot, &enter);
        QCOMPARE(slot->opacity(), 1.0);
        QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
        scene.sendEvent(slot, &leave);
        QCOMPARE(slot->opacity(), 0.01);

        slot->setShown(true);
        QCOMPARE(slot->opacity(), 1.0);
        // Leaving fades the handle only if nothing else keeps it visible; here the shown state
        // still does.
        scene.sendEvent(slot, &leave);
        QCOMPARE(slot->opacity(), 1.0);
        slot->setShown(false);
        QCOMPARE(slot->opacity(), 0.01);

        slot->setActive(true);
        QCOMPARE(slot->opacity(), 1.0);
        // The active colour is read from the current theme, so the check holds under any theme.
        // The resting colours below are fixed.
        QCOMPARE(slot->brush().color(), ThemeManager::instance().colors().edgeSelection);
        QCOMPARE(slot->pen().widthF(), 1.5);
        slot->setActive(false);
        QCOMPARE(slot->opacity(), 0.01);
        QCOMPARE(slot->brush().color(), QColor(Qt::lightGray));
        QCOMPARE(slot->pen().color(), QColor(Qt::black));
    }

    void draggingASlotPreviewsAndReroutesItsEdge()
    {
        ERScene scene;
        auto [a, b, edge] = joinedPair(scene, QPointF(400, 0));
        Q_UNUSED(b);
        SlotItem* slot = edge->fromSlot();
        QVERIFY(slot);
        QCOMPARE(slot->side, SlotSide::Right);

        sendMouse(scene, slot, QEvent::GraphicsSceneMousePress, slot->scenePos(), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(edge->isSlotDragPreview());
        // The point is below the entity's box, so the handle changes from the right side to the
        // bottom in mid-drag, keeping x at 70. The edge stays in preview until the release.
        sendMouse(scene, slot, QEvent::GraphicsSceneMouseMove, QPointF(70, 100), Qt::NoButton,
                  Qt::LeftButton);
        QCOMPARE(slot->side, SlotSide::Bottom);
        QCOMPARE(slot->pos(), QPointF(70, a->rect().height()));
        QVERIFY(edge->isSlotDragPreview());
        sendMouse(scene, slot, QEvent::GraphicsSceneMouseRelease, QPointF(70, 100), Qt::LeftButton,
                  Qt::NoButton);
        QVERIFY(!edge->isSlotDragPreview());
        // Releasing ends the preview and must also reroute the edge, so that its first point lies
        // on the handle's new anchor.
        QCOMPARE(edge->route().first(), slot->anchorScenePos());
    }

    void slotTowardAPoint_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<SlotSide>("side");
        QTest::addColumn<QPointF>("position");
        // The box is 140 x 63 at (100, 100); its centre is (170, 131.5).
        QTest::newRow("right") << QPointF(500, 140) << SlotSide::Right << QPointF(140, 31.5);
        QTest::newRow("left") << QPointF(-500, 100) << SlotSide::Left << QPointF(0, 31.5);
        QTest::newRow("below") << QPointF(180, 900) << SlotSide::Bottom << QPointF(70, 63);
        QTest::newRow("above") << QPointF(180, -900) << SlotSide::Top << QPointF(70, 0);
        // Both offsets from the centre are 100, and the bottom is expected rather than the right.
        // At the exact centre both are 0 and the top is the fallback.
        QTest::newRow("diagonal below") << QPointF(270, 231.5) << SlotSide::Bottom << QPointF(70, 63);
        QTest::newRow("diagonal above") << QPointF(70, 31.5) << SlotSide::Top << QPointF(70, 0);
        QTest::newRow("centre") << QPointF(170, 131.5) << SlotSide::Top << QPointF(70, 0);
    }

    void slotTowardAPoint()
    {
        QFETCH(QPointF, point);
        QFETCH(SlotSide, side);
        QFETCH(QPointF, position);
        ERScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"id", "INT", true}}, &scene);
        entity->setPos(100, 100);
        // The point is given in scene coordinates, but the slot's position is relative to the
        // entity: the middle of the chosen side, such as (140, 31.5) on the right.
        SlotItem* slot = entity->acquireSlotToward(point);
        QCOMPARE(slot->side, side);
        QCOMPARE(slot->pos(), position);
        QCOMPARE(entity->slotPool(), QList<SlotItem*>{slot});
        // Acquiring does not reserve the slot. It stays free until the caller sets its edge.
        QVERIFY(!slot->edge);
    }

    void poolHandsOutAndTakesBack()
    {
        ERScene scene;
        EntityItem* entity =
            makeEntity(QStringLiteral("T"),
                       {{"a", "INT"}, {"b", "INT"}, {"c", "INT"}, {"d", "INT"}, {"e", "INT"}}, &scene);
        EntityItem* other = makeEntity(QStringLiteral("U"), {{"a", "INT"}}, &scene);
        QList<SlotItem*> handed;
        for (int i = 0; i < 3; ++i) {
            SlotItem* slot = entity->acquireSlot();
            handed.append(slot);
            // Held slots are not handed out again.
            slot->edge = reinterpret_cast<EdgeItem*>(quintptr(1));
        }
        // Default places run down the left at x 8, 20 apart: 38, 58, 78.
        QCOMPARE(handed.at(0)->pos(), QPointF(8, 38));
        QCOMPARE(handed.at(1)->pos(), QPointF(8, 58));
        QCOMPARE(handed.at(2)->pos(), QPointF(8, 78));

        // A slot of another pool is ignored; a released slot stays in the pool and comes back as it is.
        SlotItem* foreign = other->acquireSlot();
        foreign->edge = reinterpret_cast<EdgeItem*>(quintptr(1));
        entity->releaseSlot(foreign);
        QVERIFY(foreign->edge);
        foreign->edge = nullptr;
        entity->releaseSlot(nullptr);

        handed.at(1)->setShown(true);
        // Releasing clears the edge and also the shown state, so the next user does not inherit a
        // visible handle.
        entity->releaseSlot(handed.at(1));
        QVERIFY(!handed.at(1)->edge);
        QCOMPARE(handed.at(1)->opacity(), 0.01);
        QCOMPARE(entity->acquireSlot(), handed.at(1));
        QCOMPARE(handed.at(1)->pos(), QPointF(8, 58));

        // The slot acquired just above was never given an edge, so it is still the only free one
        // and is handed out again, this time moved. The y of 500 is replaced by the box height.
        SlotItem* placed = entity->acquireSlotAt(SlotSide::Bottom, QPointF(30, 500));
        QCOMPARE(placed, handed.at(1));
        QCOMPARE(placed->side, SlotSide::Bottom);
        QCOMPARE(placed->pos(), QPointF(30, entity->rect().height()));

        // A new slot beyond the box is clamped into it.
        std::unique_ptr<EntityItem> small(makeEntity(QStringLiteral("S")));
        for (int i = 0; i < 2; ++i)
            small->acquireSlot()->edge = reinterpret_cast<EdgeItem*>(quintptr(1));
        // The second default place would be y 58, beyond this box without rows, so it is brought
        // back to 40.
        QCOMPARE(small->slotPool().at(1)->pos(), QPointF(8, 40));

        // The value 1 only marks a slot as held and points to no edge. It must be gone before the
        // scene and the small entity are destroyed, as code following it would crash.
        for (SlotItem* slot : entity->slotPool())
            slot->edge = nullptr;
        for (SlotItem* slot : small->slotPool())
            slot->edge = nullptr;
    }

    void edgesReuseFreedSlots()
    {
        ERScene scene;
        auto [a, b, first] = joinedPair(scene, QPointF(300, 0), false);
        SlotItem* used = first->toSlot();
        QCOMPARE(used->edge, first);
        QCOMPARE(a->edges(), QList<EdgeItem*>{first});
        // Deleting an edge removes it from both entities and frees its slots. The slot itself
        // belongs to the entity, so the pointer kept above stays valid.
        delete first;
        QVERIFY(a->edges().isEmpty() && b->edges().isEmpty());
        QVERIFY(!used->edge);

        EdgeItem* second = connectEntities(scene, a, b, false);
        QCOMPARE(second->toSlot(), used);
        // Each pool still holds one slot, so reconnecting reused the freed ones instead of adding
        // more.
        QCOMPARE(b->slotPool().size(), 1);
        QCOMPARE(a->slotPool().size(), 1);
    }

    void deleteEdgesByIdOnlyAtItsEnd()
    {
        ERScene scene;
        auto [a, b, edge] = joinedPair(scene, QPointF(0, 200));
        // This entity is at the edge's from end, where the call has no effect. On the entity at
        // the to end it deletes the edge, after which the edge pointer must not be used.
        a->deleteEdgesById(edge->id());
        a->deleteEdgesById(QString());
        QCOMPARE(a->edges(), QList<EdgeItem*>{edge});
        b->deleteEdgesById(edge->id());
        QVERIFY(a->edges().isEmpty());
        QCOMPARE(rowNames(*b), QStringList{"x"});
    }

    void foreignKeyRowWithoutIdFindsItsEdgeByKey()
    {
        ERScene scene;
        auto [a, b, edge] = joinedPair(scene, QPointF(0, 200), false);
        Q_UNUSED(edge);
        // No edge id is passed with this row, so its removal has to find the edge through the
        // row's own data.
        b->addAttribute(QStringLiteral("id"), QStringLiteral("INT"), false, false, true, false);
        b->removeAttribute(QStringLiteral("id"));
        QVERIFY(a->edges().isEmpty());
        QCOMPARE(rowNames(*b), QStringList{"x"});
    }

    void selfLoopRowRemovalDeletesTheEdgeOnce()
    {
        ERScene scene;
        EntityItem* a = makeEntity(QStringLiteral("A"), {{"id", "INT", true}}, &scene);
        connectEntities(scene, a, a);
        // One connection gives two entries, one for each end. Code that deletes while walking this
        // list must not delete the same edge twice.
        QCOMPARE(a->edges().size(), 2);
        QCOMPARE(rowNames(*a), (QStringList{"id", "id_2"}));
        a->removeAttribute(QStringLiteral("id_2"));
        QVERIFY(a->edges().isEmpty());
        QCOMPARE(rowNames(*a), QStringList{"id"});
    }

    void suspendedUpdatesLeaveEdgesAlone()
    {
        ERScene scene;
        auto [a, b, edge] = joinedPair(scene, QPointF(400, 0));
        Q_UNUSED(b);
        edge->updatePath();
        const QList<QPointF> before = edge->route();

        EdgeItem::setUpdatesSuspended(true);
        a->setPos(0, 300);
        a->addAttribute(QStringLiteral("more"), QStringLiteral("INT"), false, false, false, false);
        // The switch is static and so shared by all edges. It is reset before the first check
        // because a failing QCOMPARE returns at once and would leave updates off for later tests.
        EdgeItem::setUpdatesSuspended(false);
        QCOMPARE(edge->route(), before);

        // Lifting the suspension does not reroute by itself; the next move does.
        a->setPos(0, 200);
        QVERIFY(edge->route() != before);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included at the
// end, after the class definition.
TESSVAR_TEST(SlotItemTest)
#include "SlotItemTest.moc"
