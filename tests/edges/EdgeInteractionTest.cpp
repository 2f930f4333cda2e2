/*
 * Sends synthetic mouse, hover and menu input to an edge between two entities and checks the
 * route, selection, cursor and cardinalities that result. The dragging cases set a known route,
 * send press, move and release through sendSceneMouse, then read the edge back. Menus and dialogs
 * run inside the press or the openEditDialog call, so the callback that answers them has to be
 * armed before that call, and what it captured is compared after the call returns. Functions
 * ending in _data supply the rows for the test of the same name.
 */
#include "EdgeJsonTestSupport.h"
#include "EventFlush.h"
#include "ModalAnswerer.h"
#include "TestRegistry.h"

#include "diagram/edges/EntityViewEdgeItem.h"
#include "diagram/style/ThemeManager.h"
#include "dialogs/EdgeEditDialog.h"

#include <QGraphicsView>
#include <QPen>

namespace {

// A route with three inner segments: vertical at x 20, horizontal at y 50, vertical at x 60.
const QList<QPointF> StairRoute{QPointF(0, 0),   QPointF(20, 0),   QPointF(20, 50),
                                QPointF(60, 50), QPointF(60, 100), QPointF(100, 100)};

// A four-point route between the two tables' slots whose middle segment is vertical at x 250.
QList<QPointF> zRoute(const TwoTables& t)
{
    // The ends are read from the slots at call time, so the route stays attached to both tables
    // wherever the fixture puts them. Of its three segments only the middle one, index 1, is an
    // inner segment and can be dragged.
    const QPointF f = t.fromAnchor();
    const QPointF to = t.toAnchor();
    return {f, QPointF(250, f.y()), QPointF(250, to.y()), to};
}

// Looks the label up by object name among all descendants of the dialog. A missing label gives a
// marker text, so the caller's comparison fails with a readable message instead of a null pointer
// being followed.
QString dialogLabelText(QWidget* dialog)
{
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("labelRelationshipName"));
    return label ? label->text() : QStringLiteral("<no label>");
}

} // namespace

// The class has no fields: each test builds its scene and items as locals, so no item or selection
// carries over from one test to the next.
class EdgeInteractionTest : public QObject {
    Q_OBJECT

private slots:
    // Expected values are indexes into the segments of StairRoute, where segment i runs from point
    // i to point i + 1. Indexes 1 to 3 are the inner segments, and -1 means that none is in reach.
    void segmentAtFindsTheNearestInnerSegment_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("expected");

        QTest::newRow("on the first inner segment") << QPointF(20, 25) << 1;
        QTest::newRow("7.99 away") << QPointF(27.99, 25) << 1;
        // Across the segment the distance has to be below 8: x 28 is 28 - 20 = 8 away and misses,
        // while 27.99 in the row above still hits.
        QTest::newRow("exactly 8 away") << QPointF(28, 10) << -1;
        // Along the segment the limit is inclusive. The segment starts at y 0, so y -8 is exactly
        // 8 beyond its end and hits, while -8.5 misses.
        QTest::newRow("8 beyond its end") << QPointF(20, -8) << 1;
        QTest::newRow("more than 8 beyond its end") << QPointF(20, -8.5) << -1;
        QTest::newRow("nearer to the horizontal one") << QPointF(40, 45) << 2;
        // The point is 24 - 20 = 4 from vertical segment 1 and 50 - 46 = 4 from horizontal segment
        // 2, so a later segment must be strictly nearer to win.
        QTest::newRow("tie goes to the lower index") << QPointF(24, 46) << 1;
        QTest::newRow("the last inner segment") << QPointF(63, 80) << 3;
        // The first and last segments end on the slots and are not candidates. This point lies on
        // segment 0 but is 15 away from segment 1, so nothing is found.
        QTest::newRow("on the first segment only") << QPointF(5, 0) << -1;
        QTest::newRow("on the last segment only") << QPointF(90, 100) << -1;
    }

    void segmentAtFindsTheNearestInnerSegment()
    {
        QFETCH(QPointF, pos);
        QFETCH(int, expected);
        TwoTables t;
        t.edge->setRoutePoints(StairRoute);
        QCOMPARE(t.edge->segmentAt(pos), expected);
        // The overload taking two coordinates has to agree with the one taking a point.
        QCOMPARE(t.edge->segmentAt(pos.x(), pos.y()), expected);
    }

    // Three points make two segments, the first and the last, so there is no inner one to grab. A
    // press on the line must still select the edge, but the 30-unit move after it must leave the
    // route alone and not mark it as manual.
    void threePointRouteHasNoDraggableSegment()
    {
        TwoTables t;
        const QList<QPointF> corner{QPointF(0, 0), QPointF(50, 0), QPointF(50, 50)};
        t.edge->setRoutePoints(corner);
        QCOMPARE(t.edge->segmentAt(QPointF(50, 25)), -1);

        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMousePress, QPointF(50, 25), Qt::LeftButton);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMouseMove, QPointF(80, 25), Qt::LeftButton);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMouseRelease, QPointF(80, 25), Qt::LeftButton);
        QVERIFY(t.edge->isSelected());
        QCOMPARE(t.edge->route(), corner);
        QVERIFY(!t.edge->isManualRoute());
    }

    // The segment is shifted by the pointer's distance from the press along x only. Its two points
    // move together, the neighbouring horizontal segments stretch to follow, and the end points
    // stay on the slots.
    void draggingAnInnerSegmentMovesOnlyItsPoints()
    {
        TwoTables t;
        const QList<QPointF> route = zRoute(t);
        t.edge->setRoutePoints(route);
        // Another item is selected first, to show that a press without a modifier drops the
        // existing selection.
        t.a->setSelected(true);
        const double midY = (route.at(1).y() + route.at(2).y()) / 2;

        // The press is 2 to the right of the line at x 250. The offset matters below: the segment
        // must keep it rather than jump to the pointer.
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMousePress, QPointF(252, midY), Qt::LeftButton);
        QVERIFY(t.edge->isSelected());
        QVERIFY(!t.a->isSelected());
        QCOMPARE(t.edge->cursor().shape(), Qt::SizeHorCursor);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMouseMove, QPointF(262, midY + 30),
                       Qt::LeftButton);
        // The shift counts from the press, not from the previous move: 277 - 252 = 25, which puts
        // the segment at x 275. The changes in y, first down and then up, must have no effect on a
        // vertical segment.
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMouseMove, QPointF(277, midY - 10),
                       Qt::LeftButton);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMouseRelease, QPointF(277, midY),
                       Qt::LeftButton);

        const QList<QPointF> moved = t.edge->route();
        QCOMPARE(moved.size(), 4);
        QCOMPARE(moved.at(0), route.at(0));
        QCOMPARE(moved.at(1), route.at(1) + QPointF(25, 0));
        QCOMPARE(moved.at(2), route.at(2) + QPointF(25, 0));
        QCOMPARE(moved.at(3), route.at(3));
        QVERIFY(t.edge->isManualRoute());
        // The release resets the cursor even though the pointer, at x 277, is still within reach
        // of the segment at x 275.
        QCOMPARE(t.edge->cursor().shape(), Qt::ArrowCursor);
        // The painted path follows the moved segment.
        QVERIFY(t.edge->path().contains(QPointF(275, midY)) ||
                t.edge->path().intersects(QRectF(274, midY - 1, 2, 2)));
    }

    // Same drag on segment 2 of StairRoute. The pointer goes from (40, 52) to (45, 62), so y
    // changes by 10 and the segment moves from y 50 to y 60, while the 5 units in x are dropped.
    void draggingAHorizontalSegmentMovesAlongY()
    {
        TwoTables t;
        t.edge->setRoutePoints(StairRoute);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMousePress, QPointF(40, 52), Qt::LeftButton);
        QCOMPARE(t.edge->cursor().shape(), Qt::SizeVerCursor);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMouseMove, QPointF(45, 62), Qt::LeftButton);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMouseRelease, QPointF(45, 62), Qt::LeftButton);
        QCOMPARE(t.edge->route().at(2), QPointF(20, 60));
        QCOMPARE(t.edge->route().at(3), QPointF(60, 60));
        // The point before the segment stays put, so the vertical segment next to it grows from 50
        // to 60 long and the route stays right-angled.
        QCOMPARE(t.edge->route().at(1), QPointF(20, 0));
    }

    // With Control held, the press adds the edge to the selection instead of replacing it, even
    // when it lands on a draggable segment.
    void controlPressKeepsTheOtherSelection()
    {
        TwoTables t;
        t.edge->setRoutePoints(zRoute(t));
        t.a->setSelected(true);
        const double midY = (t.edge->route().at(1).y() + t.edge->route().at(2).y()) / 2;
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMousePress, QPointF(250, midY), Qt::LeftButton,
                       Qt::ControlModifier);
        QVERIFY(t.a->isSelected());
        QVERIFY(t.edge->isSelected());
        // Ends the press at the point where it began, so the segment is not moved.
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMouseRelease, QPointF(250, midY),
                       Qt::LeftButton);
    }

    // Both cardinalities start at 1, so in each row the end that still has 1 is the one the menu
    // must not touch.
    void cardinalityMenuSetsTheNearerEnd_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<double>("where"); // 0 at the from slot, 1 at the to slot
        QTest::addColumn<int>("startCard");
        QTest::addColumn<int>("endCard");

        QTest::newRow("zero or many near from") << QStringLiteral("Zero or Many") << 0.1 << 3 << 1;
        QTest::newRow("one near to") << QStringLiteral("One") << 0.9 << 1 << 0;
        // Exactly halfway counts as the to end: the 2 goes to the end cardinality and the start
        // keeps its 1.
        QTest::newRow("zero or one halfway") << QStringLiteral("Zero or One") << 0.5 << 1 << 2;
    }

    void cardinalityMenuSetsTheNearerEnd()
    {
        QObject guard;
        QFETCH(QString, entry);
        QFETCH(double, where);
        QFETCH(int, startCard);
        QFETCH(int, endCard);

        TwoTables t;
        const QPointF f = t.fromAnchor();
        const QPointF to = t.toAnchor();
        // Interpolates between the anchors: with 0.1 the press is a tenth of the way from the from
        // slot, with 0.9 a tenth short of the to slot.
        const QPointF at = f + (to - f) * where;
        // Has to come before the press, because the menu opens and is answered while the press is
        // being delivered.
        tessvar_test::answerNextMenu(entry, &guard);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMousePress, at, Qt::RightButton);
        QCOMPARE(t.edge->startCard(), startCard);
        QCOMPARE(t.edge->endCard(), endCard);
        QVERIFY(t.edge->isSelected());
    }

    void cardinalityMenuHasItsEntriesInOrder()
    {
        QObject guard;
        TwoTables t;
        QStringList texts;
        QVariantList data;
        // The callback copies the entries while the menu is open and then closes it without a
        // choice. It closes the widget even if it is not a menu. The lists then stay empty and the
        // comparison below fails instead of the test hanging.
        tessvar_test::answerNextModal(
            [&](QWidget* w) {
                auto* menu = qobject_cast<QMenu*>(w);
                if (menu) {
                    const QList<QAction*> actions = menu->actions();
                    for (QAction* action : actions) {
                        // A separator gets a placeholder here and its data is appended too, so
                        // both lists keep the same indexes and the data of Edit is found at 5.
                        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                        data << action->data();
                    }
                }
                w->close();
            },
            2000, &guard);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMousePress, t.fromAnchor(), Qt::RightButton);
        // The extra parentheses keep the commas of the list from splitting the macro's arguments.
        // A mismatch returns from the test here, so the fixed indexes below are read only when all
        // six entries exist.
        QCOMPARE(texts, (QStringList{"One", "Zero or One", "Many", "Zero or Many", "-", "Edit"}));
        // The stored values do not follow the order of the entries: One is 0, Zero or One is 2,
        // Many is 1 and Zero or Many is 3.
        QCOMPARE(data.at(0).toInt(), 0);
        QCOMPARE(data.at(1).toInt(), 2);
        QCOMPARE(data.at(2).toInt(), 1);
        QCOMPARE(data.at(3).toInt(), 3);
        QCOMPARE(data.at(5).toString(), QStringLiteral("edit"));
        // Closing without a choice changes nothing.
        QCOMPARE(t.edge->startCard(), 1);
        QCOMPARE(t.edge->endCard(), 1);
    }

    // The modifier works for the right button as it does for the left: the other table stays
    // selected. The menu still opens and has to be closed for the press to return.
    void controlRightPressAddsToTheSelection()
    {
        QObject guard;
        TwoTables t;
        t.b->setSelected(true);
        tessvar_test::answerNextModal([](QWidget* w) { w->close(); }, 2000, &guard);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMousePress, t.fromAnchor(), Qt::RightButton,
                       Qt::ControlModifier);
        QVERIFY(t.b->isSelected());
        QVERIFY(t.edge->isSelected());
    }

    // An edge made from an entity of kind EntityView has no cardinality to choose. The right press
    // still makes it the sole selection, but no menu may follow.
    void viewEdgeRightPressShowsNoMenu()
    {
        QObject guard;
        ERScene scene;
        auto* view = new EntityItem(QStringLiteral("V"), QSizeF(150, 70));
        view->setKind(EntityKind::EntityView);
        scene.addItem(view);
        auto* table = new EntityItem(QStringLiteral("T"), QSizeF(150, 70));
        table->setPos(400, 0);
        scene.addItem(table);
        EdgeItem* edge = scene.createEdge(view, table, false);
        QVERIFY(edge->isEntityViewEdge());
        table->setSelected(true);
        bool popupSeen = false;
        // Closes a popup if one does appear, so a regression shows up as a failed check and not as
        // a blocked test.
        tessvar_test::answerNextModal(
            [&](QWidget* w) {
                popupSeen = true;
                w->close();
            },
            2000, &guard);
        sendSceneMouse(scene, edge, QEvent::GraphicsSceneMousePress, QPointF(200, 30), Qt::RightButton);
        QVERIFY(edge->isSelected());
        QVERIFY(!table->isSelected());
        // Lets queued events run before the flag is checked, so a popup opened with a delay would
        // be caught as well.
        tessvar_test::flushEvents();
        QVERIFY(!popupSeen);
        QCOMPARE(edge->startCard(), 1);
    }

    void editDialogNamesBothEntities_data()
    {
        QTest::addColumn<QString>("fromTitle");
        QTest::addColumn<QString>("toTitle");
        QTest::addColumn<QString>("label");

        QTest::newRow("both") << "A"
                              << "B" << QStringLiteral("Relationship: A \u2014 B");
        // One empty title leaves the dash and the space after it in place. Only when both are
        // empty does the fixed word take the place of the pair, as the next row shows.
        QTest::newRow("empty to") << "A"
                                  << "" << QStringLiteral("Relationship: A \u2014 ");
        QTest::newRow("neither") << ""
                                 << "" << QStringLiteral("Relationship: Relationship");
    }

    void editDialogNamesBothEntities()
    {
        QObject guard;
        QFETCH(QString, fromTitle);
        QFETCH(QString, toTitle);
        QFETCH(QString, label);

        ERScene scene;
        // The edge does not open the dialog by itself: the scene emits a signal and whoever is
        // connected runs the dialog. The connection ends with the local scene.
        connect(&scene, &ERScene::edgeEditDialogRequested, this, &EdgeEditDialog::runFor);
        auto* a = new EntityItem(fromTitle, QSizeF(150, 70));
        scene.addItem(a);
        auto* b = new EntityItem(toTitle, QSizeF(150, 70));
        b->setPos(300, 0);
        scene.addItem(b);
        if (a->title() != fromTitle || b->title() != toTitle)
            QSKIP("the entity replaces an empty title");
        EdgeItem* edge = scene.createEdge(a, b, false);
        // Differs from the default of 1, so the check at the end shows that rejecting the dialog
        // neither resets nor overwrites the cardinality.
        edge->setStartCard(2);

        QString shown;
        QString windowTitle;
        tessvar_test::answerNextModal(
            [&](QWidget* w) {
                shown = dialogLabelText(w);
                windowTitle = w->windowTitle();
                static_cast<QDialog*>(w)->reject();
            },
            2000, &guard);
        edge->openEditDialog();
        QCOMPARE(shown, label);
        QCOMPARE(windowTitle, QStringLiteral("Edit Relationship"));
        QCOMPARE(edge->startCard(), 2);
    }

    // Walks the whole chain: the right press opens the menu, its Edit entry emits the scene's
    // signal, and the connected function opens the dialog with the scene's view as parent.
    void menuEditOpensTheDialogParentedToTheView()
    {
        QObject guard;
        TwoTables t;
        connect(&t.scene, &ERScene::edgeEditDialogRequested, this, &EdgeEditDialog::runFor);
        // Gives the scene a view that can serve as the dialog's parent. It is declared after the
        // fixture and so is destroyed before the scene it shows.
        QGraphicsView view(&t.scene);
        QWidget* parent = nullptr;
        QString shown;
        tessvar_test::answerNextModal(
            [&](QWidget* w) {
                auto* menu = qobject_cast<QMenu*>(w);
                QAction* edit = nullptr;
                if (menu) {
                    const QList<QAction*> actions = menu->actions();
                    for (QAction* action : actions) {
                        if (action->text() == QStringLiteral("Edit"))
                            edit = action;
                    }
                }
                // Without an Edit entry the widget is closed at once. The captured values then
                // stay empty and the comparisons fail.
                if (!edit) {
                    w->close();
                    return;
                }
                // The second callback is armed from inside the first and before the key click,
                // because the dialog opens while the menu's choice is still being handled.
                tessvar_test::answerNextModal(
                    [&](QWidget* dialog) {
                        parent = dialog->parentWidget();
                        shown = dialogLabelText(dialog);
                        dialog->close();
                    },
                    2000, &guard);
                menu->setActiveAction(edit);
                QTest::keyClick(menu, Qt::Key_Return);
            },
            2000, &guard);
        sendSceneMouse(t.scene, t.edge, QEvent::GraphicsSceneMousePress, t.fromAnchor(), Qt::RightButton);
        QCOMPARE(parent, static_cast<QWidget*>(&view));
        QCOMPARE(shown, QStringLiteral("Relationship: A \u2014 B"));
        QCOMPARE(t.edge->startCard(), 1);
        QCOMPARE(t.edge->endCard(), 1);
    }

    // The preview changes only what is painted. The stored route keeps its four points while the
    // path shrinks to a move and a line from anchor to anchor.
    void slotDragPreviewShowsADashedStraightLine()
    {
        TwoTables t;
        const QList<QPointF> route = zRoute(t);
        t.edge->setRoutePoints(route);
        t.edge->showSlotDragPreview();

        QVERIFY(t.edge->isSlotDragPreview());
        QCOMPARE(t.edge->route(), route);
        const QPainterPath path = t.edge->path();
        QCOMPARE(path.elementCount(), 2);
        QCOMPARE(QPointF(path.elementAt(0)), t.fromAnchor());
        QCOMPARE(QPointF(path.elementAt(1)), t.toAnchor());
        QCOMPARE(t.edge->pen().style(), Qt::DashLine);
        // The pen takes the selection colour although this test never selects the edge.
        QCOMPARE(t.edge->pen().color(), ThemeManager::instance().colors().edgeSelection);
        QVERIFY(t.edge->fromSlot()->isShown() && t.edge->fromSlot()->isActive());
        QVERIFY(t.edge->toSlot()->isShown() && t.edge->toSlot()->isActive());

        // The release re-routes the edge, which ends the preview.
        t.edge->setRoutePoints(route);
        QVERIFY(!t.edge->isSlotDragPreview());
        QCOMPARE(t.edge->pen().style(), Qt::SolidLine);
    }

    // Sends hover events straight to the edge, so no view or real pointer is needed. Over a
    // vertical segment the cursor points sideways, over a horizontal one up and down, matching the
    // directions in which they can be dragged.
    void hoverCursorFollowsTheSegmentUnderTheMouse()
    {
        TwoTables t;
        t.edge->setRoutePoints(StairRoute);
        auto hover = [&](QEvent::Type type, QPointF pos) {
            QGraphicsSceneHoverEvent event(type);
            event.setScenePos(pos);
            // The item position is given the same value as the scene position, which holds as long
            // as the edge itself sits at the scene's origin.
            event.setPos(pos);
            t.scene.sendEvent(t.edge, &event);
        };
        hover(QEvent::GraphicsSceneHoverMove, QPointF(22, 25));
        QCOMPARE(t.edge->cursor().shape(), Qt::SizeHorCursor);
        hover(QEvent::GraphicsSceneHoverMove, QPointF(40, 48));
        QCOMPARE(t.edge->cursor().shape(), Qt::SizeVerCursor);
        hover(QEvent::GraphicsSceneHoverMove, QPointF(5, 0));
        QCOMPARE(t.edge->cursor().shape(), Qt::ArrowCursor);
        // Brings the resize cursor back first; otherwise the arrow would already be set and the
        // leave event would prove nothing.
        hover(QEvent::GraphicsSceneHoverMove, QPointF(22, 25));
        hover(QEvent::GraphicsSceneHoverLeave, QPointF(300, 300));
        QCOMPARE(t.edge->cursor().shape(), Qt::ArrowCursor);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// for its meta-object code to be built.
TESSVAR_TEST(EdgeInteractionTest)
#include "EdgeInteractionTest.moc"
