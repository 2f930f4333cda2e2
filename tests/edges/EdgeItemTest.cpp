/*
 * Checks the edge item on its own, without mouse input: how it takes and returns slots on its two
 * entities, owns foreign-key rows, chooses its pen, builds its path and hit area, and finds or
 * keeps a route. Tests place entities in a scene, create an edge between them and call its routing
 * methods directly. setRoutePoints takes points as given, applyRoute checks them first,
 * computeRoute returns a fresh route, and refreshRoute and updateAfterMove choose between a
 * straight line and a new route. Where a test needs a move without its automatic update, it
 * suspends updates around the move and calls the method under test itself.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/EntityViewEdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/style/ThemeManager.h"

#include "EdgeTestSupport.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPen>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using Route = QList<QPointF>;
using S = SlotSide;

using namespace edgetest;

namespace {

// Tests the route against the inset rectangle, the same form in which entities are given to the
// router as obstacles further down.
bool routeTouches(const Route& route, const QRectF& entityRect)
{
    return countRectHits(route, {insetRect(entityRect)}) > 0;
}

// An edge whose route can be marked as dragged by hand, as a segment drag does.
struct HandRoutedEdge : EdgeItem {
    using EdgeItem::EdgeItem;
    // Sets the flag and nothing else, so the dragged points have to be put in place separately
    // with setRoutePoints.
    void markManual() { m_manualRoute = true; }
};

} // namespace

class EdgeItemTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The suspension is a static setting, and a check
    // that fails between switching it on and off returns early, which would leave it on for the
    // tests that follow.
    void init() { EdgeItem::setUpdatesSuspended(false); }

    // The edge is never added to the scene, so the pointer owns it. It is declared after the scene
    // and therefore destroyed first, while both entities still exist to take their slots back.
    void newEdgeDefaults()
    {
        QGraphicsScene scene;
        EntityItem* a = addEntity(scene, "a", {0, 0});
        EntityItem* b = addEntity(scene, "b", {400, 0});
        std::unique_ptr<EdgeItem> edge(new EdgeItem(a, b, false));

        // Qt reserves the types from QGraphicsItem::UserType, 65536, for custom items, so this is
        // UserType + 101.
        QCOMPARE(edge->type(), 65637);
        QCOMPARE(edge->startCard(), 1);
        QCOMPARE(edge->endCard(), 1);
        // 36 characters is a UUID in text form, 32 hex digits and 4 hyphens. With braces it would
        // be 38.
        QCOMPARE(edge->id().size(), 36);
        QVERIFY(!edge->id().contains('{'));
        // Below the default z value of 0, so items left at the default are painted over the edge.
        QCOMPARE(edge->zValue(), -1.0);
        QVERIFY(edge->flags().testFlag(QGraphicsItem::ItemIsSelectable));
        QVERIFY(!edge->flags().testFlag(QGraphicsItem::ItemIsMovable));
        QVERIFY(edge->acceptHoverEvents());
        QVERIFY(!edge->isEntityViewEdge());
        QVERIFY(edge->supportsCardinality());
        QVERIFY(edge->route().isEmpty()); // routed by its creator when made without foreign keys

        // Each entity takes a slot on the side facing the other.
        QCOMPARE(edge->fromSlot()->side, S::Right);
        QCOMPARE(edge->toSlot()->side, S::Left);
        QCOMPARE(edge->fromSlot()->edge, edge.get());
        QCOMPARE(edge->toSlot()->edge, edge.get());
        QCOMPARE(a->edges(), QList<EdgeItem*>{edge.get()});
        QCOMPARE(b->edges(), QList<EdgeItem*>{edge.get()});
    }

    // While paths are deferred a new route leaves the path alone; ending the deferral builds the paths of
    // the edges still alive, and an edge destroyed meanwhile is forgotten.
    void deferredPathsAreBuiltOnceAtTheEnd()
    {
        edgetest::JoinedBoxes kept(QPointF(400, 0));
        // Kept on the heap so that it can be destroyed in the middle of the deferral, while its
        // edge is waiting for a path.
        auto* gone = new edgetest::JoinedBoxes(QPointF(0, 300));
        kept.edge->updatePath();
        const QPainterPath before = kept.edge->path();
        const QList<QPointF> route{QPointF(140, 20), QPointF(270, 20), QPointF(270, 40), QPointF(400, 40)};

        EdgeItem::setPathsDeferred(true);
        kept.edge->setRoutePoints(route);
        // Setting the route again makes the same edge ask for a path twice during one deferral.
        kept.edge->setRoutePoints(route);
        gone->edge->setRoutePoints({QPointF(70, 63), QPointF(70, 300)});
        delete gone;
        QCOMPARE(kept.edge->route(), route);
        QCOMPARE(kept.edge->path(), before);
        EdgeItem::setPathsDeferred(false);

        // A second pair in the same position gets the route without any deferral. Its path is the
        // reference that the late-built one has to equal.
        edgetest::JoinedBoxes direct(QPointF(400, 0));
        direct.edge->setRoutePoints(route);
        QCOMPARE(kept.edge->path(), direct.edge->path());
        // Guards against an empty success: the route must really differ from the first one, or an
        // edge that was never rebuilt would pass too.
        QVERIFY(kept.edge->path() != before);
    }

    // The slot belongs to the entity and outlives the edge. That is why the test may still read
    // fromSlot after deleting the edge, and why its edge pointer has to be cleared by then.
    void destructionReturnsSlotsAndLeavesEdgeLists()
    {
        QGraphicsScene scene;
        EntityItem* a = addEntity(scene, "a", {0, 0});
        EntityItem* b = addEntity(scene, "b", {0, 300});
        auto* edge = new EdgeItem(a, b, false);
        SlotItem* fromSlot = edge->fromSlot();
        QCOMPARE(fromSlot->side, S::Bottom);
        delete edge;
        QVERIFY(a->edges().isEmpty());
        QVERIFY(b->edges().isEmpty());
        QVERIFY(!fromSlot->edge);

        // The next edge reuses the returned slot.
        std::unique_ptr<EdgeItem> again(new EdgeItem(a, b, false));
        QCOMPARE(again->fromSlot(), fromSlot);
        // Still one slot after two edges in turn, so the returned slot was taken again and no
        // second one was created.
        QCOMPARE(a->slotPool().size(), 1);
    }

    // A plain scene deletes its items in any order; edges outliving their entities must not touch them.
    void sceneDestroyedWithEdgesInside()
    {
        auto scene = std::make_unique<QGraphicsScene>();
        EntityItem* a = addEntity(*scene, "a", {0, 0});
        EntityItem* b = addEntity(*scene, "b", {400, 0});
        // Gives the second edge below a key to copy, so one of the edges also owns a foreign-key
        // row in the entity that is deleted first.
        b->addAttribute("id", "INT", true, false, false, false);
        for (EdgeItem* edge :
             {new EdgeItem(a, b, false), new EdgeItem(b, a, true), new EdgeItem(a, a, false)}) {
            // The scene takes ownership of the edges, including one that joins an entity to
            // itself.
            scene->addItem(edge);
            edge->updatePath();
        }
        // All three edges touch this entity, so each of them now has at least one end that is
        // gone. There is nothing to compare afterwards: the test passes by reaching its end
        // without a crash.
        delete a; // an entity removed before its edges
        scene.reset();
    }

    void nullEndsGiveAnInertEdge()
    {
        // Has to be registered before the constructor runs. It also makes the warning mandatory,
        // since Qt Test fails the test if the message never appears.
        QTest::ignoreMessage(QtWarningMsg, "EdgeItem: null entity");
        // Without entities the edge has no slots, so each call below has to return early and leave
        // the route empty.
        EdgeItem edge(nullptr, nullptr, true);
        QVERIFY(!edge.fromSlot());
        QVERIFY(edge.computeRoute().isEmpty());
        edge.updatePath();
        edge.refreshRoute();
        edge.updateSlotSides();
        QVERIFY(edge.route().isEmpty());
    }

    void foreignKeyRowsBelongToTheEdge_data()
    {
        QTest::addColumn<bool>("removeOnDestroy");
        QTest::newRow("removed with the edge") << true;
        QTest::newRow("kept when told so") << false;
    }
    // Creating the edge with foreign keys copies the parent's key rows into the child, and
    // destroying it removes them again unless told otherwise. Rows are tied to the edge by its id,
    // so the child's own rows are never mistaken for them.
    void foreignKeyRowsBelongToTheEdge()
    {
        QFETCH(bool, removeOnDestroy);
        QGraphicsScene scene;
        EntityItem* parent = addEntity(scene, "parent", {0, 0});
        EntityItem* child = addEntity(scene, "child", {400, 0});
        parent->addAttribute("id", "INT", true, false, false, false);
        parent->addAttribute("code", "VARCHAR(8)", true, false, false, false);
        // The third argument is false here, so this row is not part of the key and must not be
        // copied: the child gains two rows, not three.
        parent->addAttribute("label", "TEXT", false, false, false, false);
        // Shares its name with a key row of the parent, which forces the copied row to get another
        // name. The other key, code, has no clash and keeps its name.
        child->addAttribute("id", "BIGINT", true, false, false, false);
        // The copied rows are appended, so this count is also the index of the first one. With one
        // row of its own, the child's copies sit at 1 and 2.
        const int before = child->attributeCount();

        auto* edge = new EdgeItem(parent, child, true);
        QCOMPARE(child->attributeCount(), before + 2);
        // Same types, in key order, names made unique by the child, carrying the edge's id.
        QCOMPARE(child->attributeType(before), QStringLiteral("INT"));
        QVERIFY(child->attributeName(before) != QStringLiteral("id"));
        QCOMPARE(child->attributeName(before + 1), QStringLiteral("code"));
        QCOMPARE(child->attributeType(before + 1), QStringLiteral("VARCHAR(8)"));
        QCOMPARE(child->attributeFkEdgeId(before), edge->id());
        QCOMPARE(child->attributeFkEdgeId(before + 1), edge->id());
        // Made with foreign keys, the edge routes itself at once.
        QVERIFY(edge->route().size() >= 2);
        QCOMPARE(edge->route().first(), edge->fromSlot()->anchorScenePos());
        QCOMPARE(edge->route().last(), edge->toSlot()->anchorScenePos());

        edge->setRemoveFksOnDestroy(removeOnDestroy);
        delete edge;
        // With the one row of its own, the child ends with 1 row in the first case and 3 in the
        // second.
        QCOMPARE(child->attributeCount(), removeOnDestroy ? before : before + 2);
        QCOMPARE(child->attributeName(0), QStringLiteral("id"));
    }

    void penFollowsSelectionAndTheme()
    {
        ThemeGuard guard;
        ThemeManager::instance().setTheme(ThemeKind::Light);
        JoinedBoxes pair({400, 0});
        pair.edge->updatePath();

        QPen pen = pair.edge->pen();
        QCOMPARE(pen.color(), ThemeManager::lightColors().edgeLine);
        QCOMPARE(pen.widthF(), 2.0);
        QCOMPARE(pen.style(), Qt::SolidLine);
        QCOMPARE(pen.capStyle(), Qt::RoundCap);
        QCOMPARE(pen.joinStyle(), Qt::RoundJoin);

        // Two colours that differ clearly from each other, so that the line and selection roles
        // cannot be confused below.
        ThemeColors custom = ThemeManager::darkColors();
        custom.edgeLine = QColor(10, 200, 30);
        custom.edgeSelection = QColor(200, 10, 30);
        ThemeManager::instance().restoreColors(custom, ThemeKind::Dark);
        // Compared at once and without waiting: a change of theme colours has to reach the pen
        // before restoreColors returns.
        QCOMPARE(pair.edge->pen().color(), custom.edgeLine);

        pair.edge->setSelected(true);
        // The selection look is applied by a zero-delay step, so the event loop has to run first.
        // QTRY_COMPARE does that, and the slot checks after it rely on the same step having
        // finished.
        QTRY_COMPARE(pair.edge->pen().color(), custom.edgeSelection);
        QVERIFY(pair.edge->fromSlot()->isShown());
        QVERIFY(pair.edge->toSlot()->isShown());
        pair.edge->setSelected(false);
        QTRY_COMPARE(pair.edge->pen().color(), custom.edgeLine);
        QVERIFY(!pair.edge->fromSlot()->isShown());
    }

    // Selecting the edge highlights only the child rows that carry its id. Row 0 is the child's
    // own and stays plain, while row 1 was added by the edge.
    void selectionHighlightsTheEdgesRows()
    {
        QGraphicsScene scene;
        EntityItem* parent = addEntity(scene, "parent", {0, 0});
        EntityItem* child = addEntity(scene, "child", {400, 0});
        parent->addAttribute("id", "INT", true, false, false, false);
        child->addAttribute("name", "TEXT", false, false, false, false);
        auto* edge = new EdgeItem(parent, child, true);
        scene.addItem(edge);
        QCOMPARE(child->attributeCount(), 2);

        edge->setSelected(true);
        QTRY_VERIFY(child->nameCell(1).isHighlighted());
        QVERIFY(child->typeCell(1).isHighlighted());
        QVERIFY(!child->nameCell(0).isHighlighted());
        edge->setSelected(false);
        QTRY_VERIFY(!child->nameCell(1).isHighlighted());
    }

    // The zero-delay selection step must not run on an edge that is gone.
    void selectionStepOfADeletedEdgeNeverRuns()
    {
        JoinedBoxes pair({400, 0});
        pair.edge->setSelected(true);
        delete pair.edge;
        // Leaves no dangling pointer in the fixture after the edge has been deleted by hand.
        pair.edge = nullptr;
        // Gives the step queued by setSelected its chance to run. If it were still pending it
        // would now work on a destroyed edge.
        tessvar_test::flushEvents();
        QVERIFY(pair.a->edges().isEmpty());
    }

    // The dash pattern replaces the usual pen style for good: neither the slot drag preview, which
    // gives a plain edge Qt::DashLine, nor setting the theme again may change it.
    void entityViewEdgeIsAlwaysDashed()
    {
        QGraphicsScene scene;
        EntityItem* table = addEntity(scene, "t", {0, 0});
        EntityItem* view = addEntity(scene, "v", {400, 0});
        view->setKind(EntityKind::EntityView);
        table->addAttribute("id", "INT", true, false, false, false);
        auto* edge = new EntityViewEdgeItem(view, table, true);
        scene.addItem(edge);
        QVERIFY(edge->isEntityViewEdge());
        QVERIFY(!edge->supportsCardinality());
        // The same number as a plain edge, so type() cannot tell the two apart. isEntityViewEdge
        // has to be asked instead.
        QCOMPARE(edge->type(), 65637);
        // Qt measures dash patterns in pen widths, so with a width of 2 the dashes are 12 long and
        // the gaps 8.
        QCOMPARE(edge->pen().dashPattern(), (QList<qreal>{6, 4}));
        QCOMPARE(edge->pen().widthF(), 2.0);
        QCOMPARE(view->attributeCount(), 0); // a view gets no foreign-key rows

        edge->showSlotDragPreview();
        QCOMPARE(edge->pen().dashPattern(), (QList<qreal>{6, 4}));
        ThemeManager::instance().setTheme(ThemeManager::instance().kind());
        QCOMPARE(edge->pen().dashPattern(), (QList<qreal>{6, 4}));
    }

    void boundsAndHitArea()
    {
        QGraphicsScene scene;
        EntityItem* a = addEntity(scene, "a", {0, 0});
        EntityItem* b = addEntity(scene, "b", {400, 0});
        std::unique_ptr<EdgeItem> edge(new EdgeItem(a, b, false));

        // Builds a plain path item with the edge's current path and pen and takes its bounding
        // rectangle as the base. It is evaluated anew on each call, so it follows each route set
        // below.
        auto baseRect = [&edge]() {
            QGraphicsPathItem plain(edge->path());
            plain.setPen(edge->pen());
            return plain.boundingRect();
        };

        edge->setRoutePoints({{0, 0}, {100, 0}, {100, 80}});
        // The margin is 20 on each side; this route is neither flat nor upright, so it gets no
        // extra.
        QCOMPARE(edge->boundingRect(), baseRect().adjusted(-20, -20, 20, 20));

        // A straight horizontal line gets 2.5 more above and below before the margin.
        edge->setRoutePoints({{0, 0}, {100, 0}});
        QCOMPARE(edge->boundingRect(), baseRect().adjusted(-20, -22.5, 20, 22.5));
        // The vertical line mirrors the case above: the extra 2.5 goes to the left and right, 20 +
        // 2.5 = 22.5, while top and bottom keep 20.
        edge->setRoutePoints({{0, 0}, {0, 100}});
        QCOMPARE(edge->boundingRect(), baseRect().adjusted(-22.5, -20, 22.5, 20));

        // The hit area reaches (2 + 20) / 2 = 11 to either side and beyond the ends.
        edge->setRoutePoints({{0, 0}, {100, 0}});
        const QPainterPath hit = edge->shape();
        // Probes half a unit to either side of the limit of 11, first across the line and then
        // past its end at x 100.
        QVERIFY(hit.contains(QPointF(50, 10.5)));
        QVERIFY(!hit.contains(QPointF(50, 11.5)));
        QVERIFY(hit.contains(QPointF(110.5, 0)));
        QVERIFY(!hit.contains(QPointF(111.5, 0)));
    }

    // buildRoundedPath works only on the points and radius passed in, so the edge, here one that
    // joins an entity to itself, merely serves to call it.
    void roundedCorners()
    {
        QGraphicsScene scene;
        EntityItem* a = addEntity(scene, "a", {0, 0});
        std::unique_ptr<EdgeItem> edge(new EdgeItem(a, a, false));

        // A single point gives an empty path, and two points have no corner, so the radius plays
        // no part in the next case.
        QVERIFY(edge->buildRoundedPath({{5, 5}}, 10).isEmpty());
        const QPainterPath two = edge->buildRoundedPath({{0, 0}, {50, 0}}, 10);
        QCOMPARE(two.elementCount(), 2);
        QCOMPARE(QPointF(two.elementAt(1)), QPointF(50, 0));

        // Line to (90, 0), quadratic curve with control (100, 0) to (100, 10), line to (100, 100).
        QPainterPath expected(QPointF(0, 0));
        expected.lineTo(90, 0);
        expected.quadTo(QPointF(100, 0), QPointF(100, 10));
        expected.lineTo(100, 100);
        QCOMPARE(edge->buildRoundedPath({{0, 0}, {100, 0}, {100, 100}}, 10), expected);

        // A 10-long middle segment halves the radius to 5.
        QPainterPath shortLeg(QPointF(0, 0));
        shortLeg.lineTo(95, 0);
        shortLeg.quadTo(QPointF(100, 0), QPointF(100, 5));
        shortLeg.lineTo(100, 5);
        shortLeg.quadTo(QPointF(100, 10), QPointF(105, 10));
        shortLeg.lineTo(200, 10);
        QCOMPARE(edge->buildRoundedPath({{0, 0}, {100, 0}, {100, 10}, {200, 10}}, 10), shortLeg);

        // Segments of 0.2 or less give sharp corners.
        QPainterPath sharp(QPointF(0, 0));
        sharp.lineTo(100, 0);
        sharp.lineTo(100, 0.15);
        sharp.lineTo(200, 0.15);
        QCOMPARE(edge->buildRoundedPath({{0, 0}, {100, 0}, {100, 0.15}, {200, 0.15}}, 10), sharp);
    }

    // A route from outside is kept only if it is right-angled and starts and ends on the current
    // slots. Otherwise the edge computes its own, so a stale route cannot leave the line hanging
    // beside an entity.
    void applyRouteKeepsOnlyRoutesOnTheSlots()
    {
        JoinedBoxes pair({400, 200});
        const QPointF f = pair.edge->fromSlot()->anchorScenePos();
        const QPointF t = pair.edge->toSlot()->anchorScenePos();

        // Right-angled and on both slots: shown as given (simplified), whatever its shape.
        const Route given{f,
                          {f.x() + 60, f.y()},
                          {f.x() + 60, f.y() - 100},
                          {f.x() + 150, f.y() - 100},
                          {f.x() + 150, t.y()},
                          {f.x() + 150, t.y()},
                          t};
        // The given route holds one point twice in a row, so comparing with the simplified form
        // shows that applyRoute cleans the list before storing it.
        pair.edge->applyRoute(given);
        QCOMPARE(pair.edge->route(), simplifyRoute(given));

        // One unit off the to slot: replaced by a fresh route.
        pair.edge->applyRoute({f, {t.x() - 1, f.y()}, {t.x() - 1, t.y()}});
        QCOMPARE(pair.edge->route(), pair.edge->computeRoute());
        QCOMPARE(pair.edge->route().last(), t);

        // A slanted route is replaced as well; a one-point route is ignored.
        pair.edge->applyRoute({f, t});
        QCOMPARE(pair.edge->route(), pair.edge->computeRoute());
        const Route kept = pair.edge->route();
        pair.edge->applyRoute({f});
        QCOMPARE(pair.edge->route(), kept);
    }

    void setRoutePointsResetsTheSlots_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("not selected") << false;
        QTest::newRow("selected") << true;
    }
    // A new route ends the preview. The slots lose their active look in either case, but stay
    // visible only if the edge is selected.
    void setRoutePointsResetsTheSlots()
    {
        QFETCH(bool, selected);
        JoinedBoxes pair({400, 0});
        pair.edge->setSelected(selected);
        // Lets the delayed selection step finish first, so the state seen after the preview comes
        // from setRoutePoints and not from a step still waiting.
        QCoreApplication::processEvents();
        pair.edge->showSlotDragPreview();
        QVERIFY(pair.edge->isSlotDragPreview());
        QVERIFY(pair.edge->fromSlot()->isActive());

        pair.edge->setRoutePoints({{0, 0}, {50, 0}});
        QVERIFY(!pair.edge->isSlotDragPreview());
        QVERIFY(!pair.edge->isManualRoute());
        for (SlotItem* slot : {pair.edge->fromSlot(), pair.edge->toSlot()}) {
            QVERIFY(!slot->isActive());
            QCOMPARE(slot->isShown(), selected);
        }
        QCOMPARE(pair.edge->pen().style(), Qt::SolidLine);
        // These points lie nowhere near the slots on purpose: unlike applyRoute, setRoutePoints
        // stores what it is given.
        QCOMPARE(pair.edge->route(), (Route{{0, 0}, {50, 0}}));
    }

    // Lined-up slots with nothing between them give the straight line and nothing else changes; a box
    // on that line sends the edge through the router (which resets the slots' look).
    void refreshRouteStraightensOnlyWhenNothingIsInTheWay()
    {
        JoinedBoxes pair({500, 0});
        pair.edge->updatePath();
        const QPointF f = pair.edge->fromSlot()->anchorScenePos();
        const QPointF t = pair.edge->toSlot()->anchorScenePos();
        QCOMPARE(f.y(), t.y());

        // A detour 50 units above the straight line, so that straightening it makes a visible
        // difference.
        pair.edge->setRoutePoints({f,
                                   {f.x() + 30, f.y()},
                                   {f.x() + 30, f.y() - 50},
                                   {t.x() - 30, f.y() - 50},
                                   {t.x() - 30, t.y()},
                                   t});
        // Serves as a marker: taking the straight line leaves the slots alone, while going through
        // the router clears the flag. The two checks below use it to tell which way refreshRoute
        // went.
        pair.edge->fromSlot()->setActive(true);
        pair.edge->refreshRoute();
        QCOMPARE(pair.edge->route(), (Route{f, t}));
        QVERIFY(pair.edge->fromSlot()->isActive());

        EntityItem* blocker = addEntity(pair.scene, "c", {0, 0});
        // Centred on the line between the slots, so the slots are still lined up but the straight
        // way is blocked.
        blocker->setPos(250, f.y() - blocker->rect().height() / 2);
        pair.edge->refreshRoute();
        QVERIFY(!pair.edge->fromSlot()->isActive());
        QCOMPARE(pair.edge->route(), pair.edge->computeRoute());

        // Slots no longer lined up: routed as well.
        EdgeItem::setUpdatesSuspended(true);
        pair.b->setPos(500, 200);
        EdgeItem::setUpdatesSuspended(false);
        pair.edge->refreshRoute();
        QCOMPARE(pair.edge->route(), pair.edge->computeRoute());
        QCOMPARE(pair.edge->route().last(), pair.edge->toSlot()->anchorScenePos());
    }

    // After a hand-dragged route, a move that lines the slots up with nothing between them gives the
    // straight line and keeps the manual flag; with an entity in between the edge is routed afresh and
    // loses it.
    void handRouteAfterAMove()
    {
        QGraphicsScene scene;
        EntityItem* a = addEntity(scene, "a", {0, 0});
        EntityItem* b = addEntity(scene, "b", {500, 0});
        // Also in the scene, yet owned here: the edge is destroyed before the scene, and a
        // graphics item takes itself out of its scene when it is destroyed, so it is not deleted
        // twice.
        std::unique_ptr<HandRoutedEdge> edge(new HandRoutedEdge(a, b, false));
        scene.addItem(edge.get());
        edge->updatePath();
        const QPointF f = edge->fromSlot()->anchorScenePos();
        QPointF t = edge->toSlot()->anchorScenePos();
        QCOMPARE(f.y(), t.y());

        // A detour 90 units below the line, with six points, so neither the straight line nor the
        // original route can be mistaken for it.
        const Route dragged{
            f, {f.x() + 40, f.y()}, {f.x() + 40, f.y() + 90}, {t.x() - 40, f.y() + 90}, {t.x() - 40, t.y()},
            t};
        edge->setRoutePoints(dragged);
        edge->markManual();
        EdgeItem::setUpdatesSuspended(true);
        // Only x changes, so both slots keep the same y and the straight line stays possible.
        b->moveBy(30, 0);
        EdgeItem::setUpdatesSuspended(false);
        // Read again because the slot moved along with its entity.
        t = edge->toSlot()->anchorScenePos();
        edge->updateAfterMove();
        QCOMPARE(edge->route(), (Route{f, t}));
        QVERIFY(edge->isManualRoute());

        edge->setRoutePoints(dragged);
        edge->markManual();
        EntityItem* between = addEntity(scene, "c", {0, 0});
        // Halfway between the slots and centred on their height, so it covers the middle of the
        // straight line.
        between->setPos((f.x() + t.x()) / 2 - between->rect().width() / 2,
                        f.y() - between->rect().height() / 2);
        edge->updateAfterMove();
        QVERIFY(!edge->isManualRoute());
        QVERIFY(edge->route() != dragged);
        QCOMPARE(edge->route(), edge->computeRoute());
    }

    void computeRouteAvoidsOtherEntities()
    {
        JoinedBoxes pair({400, 200});
        pair.edge->updatePath();
        const Route free = pair.edge->route();
        QVERIFY(free.size() >= 2);

        // A third entity on the free route: the new route goes around it.
        const QPointF corner = free.at(free.size() / 2);
        EntityItem* c = addEntity(pair.scene, "c", corner - QPointF(40, 30));
        QVERIFY(routeTouches(free, c->sceneBoundingRect()));
        const Route around = pair.edge->computeRoute();
        QCOMPARE(around.first(), pair.edge->fromSlot()->anchorScenePos());
        QCOMPARE(around.last(), pair.edge->toSlot()->anchorScenePos());
        QVERIFY(isAxisParallelRoute(around));
        QVERIFY(!routeTouches(around, c->sceneBoundingRect()));
        // Getting around a single entity must not cost more than three corners.
        QVERIFY(bendCount(around) <= 3);
    }

    // The router only looks at entities near the edge; far ones must not change any route. Where every
    // candidate crosses an entity, the search's route replaces it, and the search too gives the same
    // route whether it queries the scene by region or is handed every entity.
    void computeRouteMatchesRoutingAgainstEveryEntity()
    {
        QGraphicsScene scene;
        QList<EntityItem*> all;
        // A grid of 10 columns by 6 rows. Entity 37, for example, is in column 7 and row 3, at
        // (1330, 360).
        for (int i = 0; i < 60; ++i)
            all << addEntity(scene, QStringLiteral("e%1").arg(i), {190.0 * (i % 10), 120.0 * (i / 10)});
        // The fixed seed gives the same pairs on each run, so a failure can be repeated.
        QRandomGenerator rng(7);
        for (int k = 0; k < 40; ++k) {
            EntityItem* a = all.at(rng.bounded(all.size()));
            EntityItem* b = all.at(rng.bounded(all.size()));
            if (a == b)
                continue;
            // Lives for one round only, so its slots go back before the next pair is drawn and do
            // not shift later anchors.
            std::unique_ptr<EdgeItem> edge(new EdgeItem(a, b, false));
            scene.addItem(edge.get());
            QList<QRectF> obstacles;
            for (EntityItem* e : all) {
                // The two ends are left out of the obstacles, since the route has to touch them.
                // They are passed on their own when hits are counted.
                if (e != a && e != b)
                    obstacles << insetRect(e->sceneBoundingRect());
            }
            Route expected = routeBetweenRects(
                a->sceneBoundingRect(), b->sceneBoundingRect(), edge->fromSlot()->anchorScenePos(),
                edge->fromSlot()->side, edge->toSlot()->anchorScenePos(), edge->toSlot()->side, obstacles);
            const QList<QRectF> endRects{insetRect(a->sceneBoundingRect()), insetRect(b->sceneBoundingRect())};
            // The search is the second choice: it is consulted only when the best simple route
            // still hits something, and if it finds nothing that route stands.
            if (routeHitCount(expected, obstacles, endRects) > 0) {
                const OrthogonalRouteSearch::Ends ends{a->sceneBoundingRect(), b->sceneBoundingRect(),
                                                       edge->fromSlot()->anchorScenePos(),
                                                       edge->toSlot()->anchorScenePos(), edge->fromSlot()->side,
                                                       edge->toSlot()->side};
                // The callback ignores the region it is asked about and returns each obstacle,
                // which makes this the unrestricted counterpart of the edge's own search.
                const Route clean = OrthogonalRouteSearch::find(ends, [&](const QRectF&) { return obstacles; });
                if (!clean.isEmpty())
                    expected = clean;
            }
            QCOMPARE(edge->computeRoute(), expected);
        }
    }

    // The sides depend on where the other entity mainly lies. A move that keeps the direction must
    // not disturb slots or route, while one that changes it moves both slots and routes the edge
    // again.
    void slotSidesFollowTheDominantDirection()
    {
        JoinedBoxes pair({400, 0});
        pair.edge->updatePath();
        QCOMPARE(pair.edge->fromSlot()->side, S::Right);

        // Still to the right: slots stay, the route is left to updateAfterMove.
        EdgeItem::setUpdatesSuspended(true);
        // 400 across against 60 down, so the direction is still mainly to the right.
        pair.b->setPos(400, 60);
        EdgeItem::setUpdatesSuspended(false);
        const Route before = pair.edge->route();
        pair.edge->updateSlotSides();
        QCOMPARE(pair.edge->fromSlot()->side, S::Right);
        QCOMPARE(pair.edge->toSlot()->side, S::Left);
        QCOMPARE(pair.edge->route(), before);

        // Now below: both slots move to the facing sides and the pair.edge is re-routed.
        EdgeItem::setUpdatesSuspended(true);
        pair.b->setPos(0, 400);
        EdgeItem::setUpdatesSuspended(false);
        pair.edge->updateSlotSides();
        QCOMPARE(pair.edge->fromSlot()->side, S::Bottom);
        QCOMPARE(pair.edge->toSlot()->side, S::Top);
        QCOMPARE(pair.edge->route().first(), pair.edge->fromSlot()->anchorScenePos());
        QCOMPARE(pair.edge->route().last(), pair.edge->toSlot()->anchorScenePos());
        // The slot was moved to the new side rather than a second one being taken, so the entity
        // still has just one.
        QCOMPARE(pair.a->slotPool().size(), 1);
    }

    // The sides are taken as given, even where the position of the entities would suggest others.
    void placeSlotsPutsBothEndsOnTheGivenSides()
    {
        JoinedBoxes pair({400, 300});
        SlotItem* old = pair.edge->fromSlot();
        // The from slot is handed back beforehand while the to slot is still held, so placeSlots
        // has to cope with one end of each kind.
        pair.a->releaseSlot(old);
        pair.edge->placeSlots(S::Bottom, S::Left);
        QCOMPARE(pair.edge->fromSlot()->side, S::Bottom);
        QCOMPARE(pair.edge->toSlot()->side, S::Left);
        QCOMPARE(pair.edge->fromSlot()->edge, pair.edge);
        QCOMPARE(pair.edge->toSlot()->edge, pair.edge);
        // The from slot sits on the bottom border, the to slot on the left border.
        QCOMPARE(pair.edge->fromSlot()->pos().y(), pair.a->rect().height());
        // Slot positions are in the entity's own coordinates, so x 0 is its left border and, in
        // the line above, y equal to the height is its bottom border.
        QCOMPARE(pair.edge->toSlot()->pos().x(), 0.0);
    }
};

TESSVAR_TEST(EdgeItemTest)
#include "EdgeItemTest.moc"
