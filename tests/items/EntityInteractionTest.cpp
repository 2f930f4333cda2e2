/*
 * Drives entity boxes through mouse events, row drags and the context menu, including cases where
 * rows or a view vanish halfway. A row drag runs through start, move and finish; the drop position
 * is kept as a gap between rows until finishing turns it into a move. Menus and dialogs run inside
 * the call that opens them, so the helper that answers them has to be armed first. Expected
 * positions rest on rows 18 high, the first at y 33 in the box. The edge batch flag is static and
 * outlives a single test.
 */
#include "EntityTestSupport.h"
#include "ModalAnswerer.h"
#include "TestRegistry.h"

#include "dialogs/EntityEditDialog.h"

#include <QAction>
#include <QDialog>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace entity_test;

namespace {

// Texts of the perspective entries in menu order. Tests append the list to the entries expected
// before it, so wording and order both count.
const QStringList kPerspectives{"Full", "Entity name, primary columns and foreign columns",
                                "Entity name and primary columns", "Entity name"};

} // namespace

// Mouse handling, the context menu and dragging rows into a new order.
class EntityInteractionTest : public QObject {
    Q_OBJECT

private slots:
    void dropIndex_data()
    {
        QTest::addColumn<QString>("perspective");
        QTest::addColumn<qreal>("y");
        QTest::addColumn<int>("index");
        // Three rows at y 33, 51 and 69; in name-primary-foreign row 1 is hidden.
        QTest::newRow("first half of row 0") << "full" << 40.0 << 0;
        // A row's middle decides: row 0 starts at 33 and is 18 high, so 42 is its middle and
        // already gives the gap behind it. For row 2 the middle is 69 + 9 = 78.
        QTest::newRow("second half of row 0") << "full" << 42.0 << 1;
        QTest::newRow("just above row 2's middle") << "full" << 77.0 << 2;
        QTest::newRow("second half of row 2") << "full" << 78.0 << 3;
        QTest::newRow("below the rows") << "full" << 100.0 << 3;
        QTest::newRow("in the header") << "full" << 30.0 << 0;
        // With row 1 hidden, row 2 moves up to y 51 and has its middle at 60. So 45 means before
        // row 2, and the result is 2 and not 1, because hidden rows are counted too.
        QTest::newRow("hidden: first") << "name-primary-foreign" << 40.0 << 0;
        QTest::newRow("hidden: before row 2") << "name-primary-foreign" << 45.0 << 2;
        QTest::newRow("hidden: after all") << "name-primary-foreign" << 65.0 << 3;
        // No row is drawn to compare with, so the drop goes behind all three.
        QTest::newRow("none shown") << "name" << 40.0 << 3;
    }

    void dropIndex()
    {
        QFETCH(QString, perspective);
        QFETCH(qreal, y);
        QFETCH(int, index);
        // Made without a scene, so the unique_ptr owns the box. Row a is a key and c a foreign
        // key, which leaves b as the one hidden in name-primary-foreign.
        std::unique_ptr<EntityItem> entity(makeEntity(
            QStringLiteral("T"), {{"a", "INT", true}, {"b", "INT"}, {"c", "INT", false, false, true}}));
        setPerspective(*entity, perspective);
        QCOMPARE(entity->attributeDropIndexAt(QPointF(20, y)), index);

        // Without rows there is a single gap, 0, whatever y is.
        std::unique_ptr<EntityItem> empty(makeEntity(QStringLiteral("E")));
        QCOMPARE(empty->attributeDropIndexAt(QPointF(20, y)), 0);
    }

    void rowDrag_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<qreal>("dropY");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("editedBefore");
        QTest::addColumn<int>("editedAfter");
        // y 45 is past the middle of row 0 and gives gap 1, directly behind the dragged row, so
        // nothing moves.
        QTest::newRow("onto its own place") << 0 << 45.0 << QStringList{"a", "b", "c"} << 0 << 0;
        // y 90 gives gap 3; once the row has left index 0, that gap is index 2, and the edited row
        // follows it there.
        QTest::newRow("first to the end") << 0 << 90.0 << QStringList{"b", "c", "a"} << 0 << 2;
        QTest::newRow("last to the top") << 2 << 35.0 << QStringList{"c", "a", "b"} << 0 << 1;
        // Gap 3 puts b at index 2, and the edited row c slides from 2 up to 1.
        QTest::newRow("middle down") << 1 << 80.0 << QStringList{"a", "c", "b"} << 2 << 1;
        QTest::newRow("middle up") << 1 << 34.0 << QStringList{"b", "a", "c"} << 1 << 0;
    }

    void rowDrag()
    {
        QFETCH(int, from);
        QFETCH(qreal, dropY);
        QFETCH(QStringList, order);
        QFETCH(int, editedBefore);
        QFETCH(int, editedAfter);
        ERScene scene;
        EntityItem* entity =
            makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}, {"c", "INT"}}, &scene);
        // Away from the origin, scene and box coordinates differ. The drag starts with a scene
        // position but moves in box coordinates: y 90 taken as a scene position would be 40 in the
        // box and give gap 0 instead of 3.
        entity->setPos(50, 50);
        activate(scene);
        entity->focusCell(CellRef::name(editedBefore));

        entity->onAttributeDragStarted(from, cellScenePos(*entity, CellRef::type(from)));
        QVERIFY(entity->isAttributeDragActive());
        QCOMPARE(entity->nameCell(from).opacity(), 0.35);
        QCOMPARE(entity->cursor().shape(), Qt::ClosedHandCursor);
        entity->onAttributeDragMoved(QPointF(20, dropY));

        // Created after the drag has begun, to count the signals of the drop alone: one for a real
        // move, none if the order stays.
        QSignalSpy structure(entity, &EntityItem::structureChanged);
        entity->finishAttributeDrag();
        QCOMPARE(rowNames(*entity), order);
        QCOMPARE(structure.count(), order == (QStringList{"a", "b", "c"}) ? 0 : 1);
        QCOMPARE(entity->editedRow(), editedAfter);
        QVERIFY(entity->nameCell(editedAfter).showsEditFrame());
        QVERIFY(!entity->isAttributeDragActive());
        QCOMPARE(entity->attributeDropIndex(), -1);
        // The drop lays the cells out afresh, at y 33, 51 and 69, and makes the faded row opaque
        // again.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(entity->nameCell(i).opacity(), 1.0);
            QCOMPARE(entity->nameCell(i).text(), order.at(i));
            QCOMPARE(entity->nameCell(i).pos().y(), 33.0 + 18 * i);
        }
        // Being last belongs to the place and not to the row, so the mark has to be right for
        // whichever cell is now at index 2.
        QVERIFY(entity->nameCell(2).isLastRow());
        QVERIFY(!entity->hasCursor());
    }

    void rowRemovedDuringDrag_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("order");
        // The model removes a row above the dragged one; the drop still moves the dragged row.
        QTest::newRow("row above") << 0 << QStringList{"c", "b", "d"};
        QTest::newRow("row below") << 3 << QStringList{"c", "a", "b"};
        // The dragged row itself goes: nothing moves.
        QTest::newRow("dragged row") << 2 << QStringList{"a", "b", "d"};
    }

    void rowRemovedDuringDrag()
    {
        QFETCH(int, removed);
        QFETCH(QStringList, order);
        ERScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"),
                                        {{"a", "INT"}, {"b", "INT"}, {"c", "INT"}, {"d", "INT"}}, &scene);
        entity->onAttributeDragStarted(2, cellScenePos(*entity, CellRef::name(2)));
        // y 20 lies above the rows and gives gap 0, so c is headed for the top. When a is removed,
        // c slides from index 2 to 1; a drag still holding 2 would move d instead.
        entity->onAttributeDragMoved(QPointF(20, 20));
        entity->removeAttributeAt(removed);
        entity->finishAttributeDrag();
        QCOMPARE(rowNames(*entity), order);
        QVERIFY(!entity->isAttributeDragActive());
    }

    // The view that parents the edit dialog is deleted while the dialog runs: the dialog goes with it,
    // once, and the entity carries on.
    void viewDeletedWhileEditDialogRuns()
    {
        ERScene scene;
        // The entity's request goes out as a signal of the scene, and this connection is what
        // opens a dialog for it.
        connect(&scene, &ERScene::entityEditDialogRequested, this, &EntityEditDialog::runFor);
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"a", "INT"}}, &scene);
        // A QGraphicsView isn't owned by its scene, so the callback below has to delete it.
        auto* view = new QGraphicsView(&scene);
        view->show();
        bool deleted = false;
        QObject guard;
        // Armed before openEditDialog, which runs the dialog before it returns. The callback
        // deletes the view while the dialog's event loop is still on the stack.
        tessvar_test::answerNextModal(
            [&deleted, view](QWidget*) {
                deleted = true;
                delete view;
            },
            10000, &guard);
        entity->openEditDialog();
        QVERIFY(deleted);
        QVERIFY(!QApplication::activeModalWidget());
        // The entity belongs to the scene and not to the view, so it must still be usable here.
        QCOMPARE(entity->title(), QStringLiteral("T"));
    }

    void rowDragThroughTheMouse()
    {
        ERScene scene;
        EntityItem* entity =
            makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}, {"c", "INT"}}, &scene);
        // Puts the shared flag into a known state before the press.
        EdgeItem::setBatchedUpdates(false);
        entity->onAttributeDragStarted(0, cellScenePos(*entity, CellRef::name(0)));
        // While a row drag runs, the box's own press, moves and release serve the drag.
        sendMouse(scene, entity, QEvent::GraphicsSceneMousePress, QPointF(20, 40), Qt::LeftButton,
                  Qt::LeftButton);
        // As in Qt's own move events, no button caused the move; the held one is in the last
        // argument.
        sendMouse(scene, entity, QEvent::GraphicsSceneMouseMove, QPointF(20, 85), Qt::NoButton,
                  Qt::LeftButton);
        // 85 is past the middle of row 2 at 78, hence gap 3. The box has to stay at the origin,
        // since outside a row drag such a move would shift the whole box.
        QCOMPARE(entity->attributeDropIndex(), 3);
        QCOMPARE(entity->pos(), QPointF(0, 0));
        sendMouse(scene, entity, QEvent::GraphicsSceneMouseRelease, QPointF(20, 85), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(rowNames(*entity), (QStringList{"b", "c", "a"}));
        QVERIFY(!entity->isAttributeDragActive());
    }

    // Unlike a drop gap, the target is the index the row has afterwards: b from 1 to 3 turns a, b,
    // c, d into a, c, d, b. The rows in between shift by one, and an edited row among them shifts
    // too.
    void moveAttribute_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("edited");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("editedAfter");
        const QStringList same{"a", "b", "c", "d"};
        QTest::newRow("edited row moves") << 1 << 3 << 1 << QStringList{"a", "c", "d", "b"} << 3;
        QTest::newRow("row after it moves up") << 1 << 3 << 2 << QStringList{"a", "c", "d", "b"} << 1;
        QTest::newRow("target row moves up") << 1 << 3 << 3 << QStringList{"a", "c", "d", "b"} << 2;
        // Moving up shifts the others down: d goes to 1, so the edited b goes from 1 to 2.
        QTest::newRow("row before target moves down") << 3 << 1 << 1 << QStringList{"a", "d", "b", "c"} << 2;
        QTest::newRow("row before source moves down") << 3 << 0 << 2 << QStringList{"d", "a", "b", "c"} << 3;
        QTest::newRow("outside stays") << 1 << 2 << 0 << QStringList{"a", "c", "b", "d"} << 0;
        QTest::newRow("no edited row") << 0 << 3 << -1 << QStringList{"b", "c", "d", "a"} << -1;
        QTest::newRow("same index") << 2 << 2 << 2 << same << 2;
        // Four rows allow 0 to 3; an index outside that changes neither the order nor the edited
        // row.
        QTest::newRow("out of range") << 0 << 4 << 0 << same << 0;
        QTest::newRow("negative") << -1 << 2 << 0 << same << 0;
    }

    void moveAttribute()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, edited);
        QFETCH(QStringList, order);
        QFETCH(int, editedAfter);
        ERScene scene;
        EntityItem* entity = makeEntity(
            QStringLiteral("T"), {{"a", "INT", true}, {"b", "INT"}, {"c", "INT"}, {"d", "INT"}}, &scene);
        activate(scene);
        // -1 stands for no edited row, so no cell is given focus.
        if (edited >= 0)
            entity->focusCell(CellRef::name(edited));
        entity->moveAttribute(from, to);
        QCOMPARE(rowNames(*entity), order);
        QCOMPARE(entity->editedRow(), editedAfter);
        // The key styling moves with its row.
        const int keyRow = order.indexOf(QStringLiteral("a"));
        // Row a is the only key, so its place in the expected order is where the underline and the
        // key flag must be.
        QVERIFY(entity->nameCell(keyRow).isUnderlined());
        QVERIFY(entity->isAttributePrimaryKey(keyRow));
    }

    void contextMenuChoosesPerspectiveForTheSelection()
    {
        ERScene scene;
        EntityItem* a = makeEntity(QStringLiteral("A"), {{"id", "INT", true}, {"x", "INT"}}, &scene);
        EntityItem* b = makeEntity(QStringLiteral("B"), {{"id", "INT", true}}, &scene);
        EntityItem* c = makeEntity(QStringLiteral("C"), {{"id", "INT", true}}, &scene);
        setPerspective(*c, QStringLiteral("name"));
        a->setSelected(true);
        b->setSelected(true);

        // An unselected entity right-clicked without Ctrl is selected alone.
        auto menu = tessvar_test::answerNextMenu(QString());
        // The menu has run by the time this returns, so texts and checked can be read right after
        // it.
        c->showContextMenu(QPoint(10, 10), Qt::NoModifier);
        QCOMPARE(selectedEntities(&scene), QList<EntityItem*>{c});
        QCOMPARE(menu->texts, (QStringList{"Edit", "-", "Refresh from model", "-"} + kPerspectives));
        QCOMPARE(menu->checked, QStringList{"Entity name"});

        // With Ctrl it joins the selection; differing perspectives show no check; a choice sets all.
        c->setSelected(false);
        // The first click left c alone selected. With c cleared and a picked, the Ctrl click makes
        // the selection a and c, so b keeps its full perspective.
        a->setSelected(true);
        menu = tessvar_test::answerNextMenu(QStringLiteral("Entity name and primary columns"));
        QSignalSpy structure(a, &EntityItem::structureChanged);
        c->showContextMenu(QPoint(10, 10), Qt::ControlModifier);
        QCOMPARE(selectedEntities(&scene).size(), 2);
        QVERIFY(menu->checked.isEmpty());
        QCOMPARE(a->perspective(), EntityPerspective::NamePrimary);
        QCOMPARE(c->perspective(), EntityPerspective::NamePrimary);
        QCOMPARE(b->perspective(), EntityPerspective::Full);
        // Hiding x leaves one row: 33 above it, 18 for the row and 12 below.
        QCOMPARE(a->rect().height(), 63.0);
        // A perspective changes what is shown and not which rows exist, so structureChanged stays
        // silent.
        QCOMPARE(structure.count(), 0);
    }

    void contextMenuRefreshAsksTablesOnly()
    {
        ERScene scene;
        EntityItem* view = makeEntity(QStringLiteral("V"), {}, &scene);
        view->setKind(EntityKind::EntityView);
        auto menu = tessvar_test::answerNextMenu(QString());
        view->showContextMenu(QPoint(10, 10), Qt::NoModifier);
        QCOMPARE(menu->texts, (QStringList{"Edit", "-"} + kPerspectives));

        EntityItem* table = makeEntity(QStringLiteral("T"), {{"id", "INT", true}}, &scene);
        // The view is still selected from the first click, so both are selected now. Clicking the
        // view keeps that selection, and the table in it brings the refresh entry back, though
        // only the table is asked.
        table->setSelected(true);
        QSignalSpy tableAsks(table, &EntityItem::refreshFromModelRequested);
        QSignalSpy viewAsks(view, &EntityItem::refreshFromModelRequested);
        menu = tessvar_test::answerNextMenu(QStringLiteral("Refresh from model"));
        view->showContextMenu(QPoint(10, 10), Qt::NoModifier);
        QCOMPARE(menu->texts.at(2), QStringLiteral("Refresh from model"));
        QCOMPARE(tableAsks.count(), 1);
        QCOMPARE(viewAsks.count(), 0);
    }

    void refreshThatRebuildsRowsUnderARightClickedCell()
    {
        ERScene scene;
        EntityItem* table = makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}}, &scene);
        // Replaces every row while the press that opened the menu is still being handled, so the
        // cell under the mouse goes away in the middle of its own event.
        connect(table, &EntityItem::refreshFromModelRequested, this, [table]() {
            while (table->attributeCount() > 0)
                table->removeAttributeAt(0);
            table->addAttribute(QStringLiteral("fresh"), QStringLiteral("INT"), true, false, false, false);
        });
        auto menu = tessvar_test::answerNextMenu(QStringLiteral("Refresh from model"));
        sendMouse(scene, table, QEvent::GraphicsSceneMousePress,
                  cellScenePos(*table, CellRef::name(1)) + QPointF(2, 2), Qt::RightButton, Qt::RightButton);
        QCOMPARE(rowNames(*table), QStringList{"fresh"});
        // Runs deletions put off with deleteLater, which would otherwise wait for the event loop.
        // The cell of the new row must be untouched by them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(table->nameCell(0).text(), QStringLiteral("fresh"));
    }

    void contextMenuEditOpensTheDialog()
    {
        ERScene scene;
        connect(&scene, &ERScene::entityEditDialogRequested, this, &EntityEditDialog::runFor);
        EntityItem* table = makeEntity(QStringLiteral("Orders"), {{"id", "INT", true}}, &scene);
        QString seenTitle;
        QObject guard;
        // Both answers are armed before the click, because choosing Edit runs the dialog inside
        // showContextMenu.
        tessvar_test::answerNextDialog(
            [&](QDialog* dialog) {
                seenTitle = dialog->windowTitle();
                // After a rejected dialog the title and rows have to be as before, which the last
                // two checks confirm.
                dialog->reject();
            },
            10000, &guard);
        auto menu = tessvar_test::answerNextMenu(QStringLiteral("Edit"));
        table->showContextMenu(QPoint(10, 10), Qt::NoModifier);
        QCOMPARE(seenTitle, QStringLiteral("Edit Entity"));
        QCOMPARE(rowNames(*table), QStringList{"id"});
        QCOMPARE(table->title(), QStringLiteral("Orders"));
    }

    void selectionHasAttachedEdges_data()
    {
        QTest::addColumn<QList<int>>("entities");
        QTest::addColumn<QList<int>>("edges");
        QTest::addColumn<bool>("attached");
        // Entities 0, 1, 2; edges 0 (0 -> 1) and 1 (loop on 0).
        QTest::newRow("nothing") << QList<int>{} << QList<int>{} << false;
        QTest::newRow("two entities, no edge") << QList<int>{0, 1} << QList<int>{} << false;
        // Entity 1 isn't selected, yet the edge 0 -> 1 counts: with two boxes selected, one
        // selected end is enough here.
        QTest::newRow("two entities and an edge") << QList<int>{0, 2} << QList<int>{0} << true;
        QTest::newRow("one entity and its loop") << QList<int>{0} << QList<int>{1} << true;
        // For a single box its loop counts, but an ordinary edge selected along with it makes the
        // answer false.
        QTest::newRow("one entity, loop and edge") << QList<int>{0} << QList<int>{0, 1} << false;
        QTest::newRow("one entity and an edge") << QList<int>{1} << QList<int>{0} << false;
        QTest::newRow("only an edge") << QList<int>{} << QList<int>{0} << false;
    }

    void selectionHasAttachedEdges()
    {
        QFETCH(QList<int>, entities);
        QFETCH(QList<int>, edges);
        QFETCH(bool, attached);
        ERScene scene;
        QList<EntityItem*> boxes;
        for (int i = 0; i < 3; ++i)
            boxes.append(makeEntity(QStringLiteral("E%1").arg(i), {{"id", "INT", true}}, &scene));
        // The edges have no owner until addItem hands them to the scene, which then deletes them.
        QList<EdgeItem*> lines{new EdgeItem(boxes.at(0), boxes.at(1), false),
                               new EdgeItem(boxes.at(0), boxes.at(0), false)};
        for (EdgeItem* line : lines)
            scene.addItem(line);
        for (int i : entities)
            boxes.at(i)->setSelected(true);
        for (int i : edges)
            lines.at(i)->setSelected(true);
        // The leading :: is needed because this test method has the same name and would hide the
        // free function.
        QCOMPARE(::selectionHasAttachedEdges(&scene), attached);
        // A null scene counts as one with nothing selected.
        QVERIFY(!::selectionHasAttachedEdges(nullptr));
        QVERIFY(::selectedEntities(nullptr).isEmpty());
    }

    void releaseChoosesSlotSidesAgain()
    {
        ERScene scene;
        // B starts 400 to the right, so the edge leaves A on its right side.
        auto [a, b, edge] = joinedPair(scene, QPointF(400, 0));
        Q_UNUSED(a);
        QCOMPARE(edge->fromSlot()->side, SlotSide::Right);

        // Drag B below A with the mouse, gripping the header beside its title text.
        const QPointF grip = b->mapToScene(QPointF(4, 5));
        // Confirms that the grip hits no cell, so the press takes hold of the box itself.
        QVERIFY(!b->cellAt(b->mapFromScene(grip)));
        sendMouse(scene, b, QEvent::GraphicsSceneMousePress, grip, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(b->isSelected());
        // The press turns batching on and the release turns it off again.
        QVERIFY(EdgeItem::batchedUpdates());
        // Built by hand because QGraphicsItem works out a drag from the place where the button
        // went down, which has to be set along with the current position.
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        // From (400, 0), a shift by (-400, 300) brings B to (0, 300), below A.
        move.setScenePos(grip + QPointF(-400, 300));
        move.setLastScenePos(grip);
        move.setButtons(Qt::LeftButton);
        move.setButtonDownScenePos(Qt::LeftButton, grip);
        // Converted before the event is sent, while B is still in its old place.
        move.setPos(b->mapFromScene(move.scenePos()));
        scene.sendEvent(b, &move);
        QCOMPARE(b->pos(), QPointF(0, 300));
        sendMouse(scene, b, QEvent::GraphicsSceneMouseRelease, move.scenePos(), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!EdgeItem::batchedUpdates());
        // The sides follow the new places: the edge now leaves A at the bottom and enters B at the
        // top.
        QCOMPARE(edge->fromSlot()->side, SlotSide::Bottom);
        QCOMPARE(edge->toSlot()->side, SlotSide::Top);
        // The route has to end exactly at the newly chosen slot; one kept from before the release
        // could still point to the old side.
        QCOMPARE(edge->route().last(), edge->toSlot()->anchorScenePos());
    }
};

// The moc output comes last because it needs the class declared above it.
TESSVAR_TEST(EntityInteractionTest)
#include "EntityInteractionTest.moc"
