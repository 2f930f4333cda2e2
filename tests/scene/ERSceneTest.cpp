/*
 * Drives ERScene through its public calls and reads the results back from the items it holds, the
 * signals it sends and the pixels it paints. Tests fill a scene with the create methods, or with
 * addTable where the title matters, then fetch items by class with itemsOfType, whose bottom-first
 * order matches the order of creation for items stacked alike. The glow for a new selection and
 * the growth of the scene rect arrive through the event loop, so those tests run or wait on it
 * before they look. The theme is shared through ThemeManager, and the test that switches it puts
 * it back.
 */
#include "ERSceneTestSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/style/ThemeManager.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Sorts the titles so a comparison does not depend on stacking order; the caller has to sort its
// expected list too. Duplicates are kept, so a repeated title shows up as an extra entry.
QStringList entityTitles(const ERScene& scene, EntityKind kind)
{
    QStringList titles;
    const QList<EntityItem*> entities = itemsOfType<EntityItem>(scene);
    for (EntityItem* entity : entities) {
        if (entity->kind() == kind)
            titles.append(entity->title());
    }
    titles.sort();
    return titles;
}

// Builds the item directly, so a test picks the title itself instead of taking the number
// createEntityAt would give. The id equals the title, so titles should differ within a scene. The
// scene owns the entity once it is added.
EntityItem* addTable(ERScene& scene, const QString& title, QPointF pos)
{
    // No kind is set here: the tests rely on a new EntityItem being a table, which is how
    // entityTitles finds these items under EntityKind::Table.
    auto* entity = new EntityItem(title, QSizeF(150, 70));
    entity->setId(title);
    entity->setPos(pos);
    scene.addItem(entity);
    return entity;
}

// A complete scheme, with all eight colours valid. No two are alike, so a mix-up between fields or
// between light and dark fails a comparison.
DualThemeColorScheme fullScheme()
{
    DualThemeColorScheme scheme;
    scheme.light =
        EntityColorScheme{QColor("#102030"), QColor("#203040"), QColor("#304050"), QColor("#405060")};
    scheme.dark =
        EntityColorScheme{QColor("#010203"), QColor("#020304"), QColor("#030405"), QColor("#040506")};
    return scheme;
}

} // namespace

// The test slots build their own scenes on the stack, so they do not depend on the order they run
// in. QtTest calls a slot ending in _data first, then runs the slot of the same name once for each
// row it added.
class ERSceneTest : public QObject {
    Q_OBJECT

private slots:
    // Pins the starting state that later tests build on: the rect that
    // sceneRectGrowsButNeverShrinks expects to keep its top left corner, and the visible grid and
    // theme background that the painting test sees first.
    void startsWithItsDefaults()
    {
        ERScene scene;
        QCOMPARE(scene.sceneRect(), QRectF(-2000, -2000, 4000, 4000));
        QCOMPARE(scene.dialect(), QStringLiteral("Conceptual ER"));
        QVERIFY(scene.showGrid());
        QVERIFY(!scene.useCustomBackground());
        QCOMPARE(scene.customBackgroundColor(), QColor(Qt::white));
        QVERIFY(!scene.hasDefaultTextStyle());
        QVERIFY(!scene.hasDefaultGroupStyle());
        QVERIFY(scene.filePath().isEmpty());
    }

    // The conceptual dialect has no concrete integer type to offer, so its key column carries the
    // word "undefined".
    void newTableHasAKeyRowOfTheDialectsIntegerType_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("type");
        QTest::newRow("conceptual") << QStringLiteral("Conceptual ER") << QStringLiteral("undefined");
        QTest::newRow("postgres") << QStringLiteral("PostgreSQL") << QStringLiteral("BIGINT");
    }

    void newTableHasAKeyRowOfTheDialectsIntegerType()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, type);
        ERScene scene;
        scene.setDialect(dialect);
        QSignalSpy added(&scene, &ERScene::entityAdded);
        // A spy is read after the call has returned, so it cannot tell whether the entity was in
        // the scene when the signal went out. This slot runs during the signal and stays null if
        // the entity was announced before it was added.
        EntityItem* seenInScene = nullptr;
        connect(&scene, &ERScene::entityAdded, this,
                [&](EntityItem* e) { seenInScene = e->scene() == &scene ? e : nullptr; });
        scene.createEntityAt(QPointF(30, 40));

        QCOMPARE(added.count(), 1);
        auto* entity = added.at(0).at(0).value<EntityItem*>();
        QCOMPARE(seenInScene, entity);
        QCOMPARE(entity->title(), QStringLiteral("table_1"));
        QCOMPARE(entity->pos(), QPointF(30, 40));
        QCOMPARE(entity->attributeCount(), 1);
        // The key column is named after the table: "table_1" gives "table_1_id".
        QCOMPARE(entity->attributeName(0), QStringLiteral("table_1_id"));
        QCOMPARE(entity->attributeType(0), type);
        QVERIFY(entity->isAttributePrimaryKey(0));
        QCOMPARE(entity->id().size(), 36);
        QVERIFY(!entity->isSelected());
    }

    // The rows fit a search that starts at the number of tables plus one and steps up while the
    // title is taken. For "gap", two tables start it at 3, table_3 exists, so the result is
    // table_4 and the hole at 2 stays. For "renamed", two tables give 3, which is free. "TABLE_2"
    // does not block table_2, so the match is case-sensitive.
    void newTablesNeverRepeatATitle_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringList{} << QStringLiteral("table_1");
        QTest::newRow("gap") << QStringList{"table_1", "table_3"} << QStringLiteral("table_4");
        QTest::newRow("renamed") << QStringList{"orders", "table_2"} << QStringLiteral("table_3");
        QTest::newRow("other case") << QStringList{"TABLE_2"} << QStringLiteral("table_2");
    }

    void newTablesNeverRepeatATitle()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        ERScene scene;
        for (int i = 0; i < present.size(); ++i)
            addTable(scene, present.at(i), QPointF(200 * i, 0));
        scene.createEntityAt(QPointF(0, 300));
        // Comparing the whole list, and not just the new title, also proves that the tables
        // already present kept theirs.
        QStringList all = present;
        all.append(expected);
        all.sort();
        QCOMPARE(entityTitles(scene, EntityKind::Table), all);
    }

    // The number taken is the first free one above the count, not the lowest unused: 1 is free in
    // the last two rows and still passed over. With 2 and 5 present the search starts at 3 and
    // stops there; with 2 and 3 present it starts at 3, finds it taken and ends at 4.
    void newViewsAndGroupsTakeTheFirstFreeNumber_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected"); // suffix number
        QTest::newRow("none") << QStringList{} << QStringLiteral("1");
        QTest::newRow("2 and 5") << QStringList{"2", "5"} << QStringLiteral("3");
        QTest::newRow("2 and 3") << QStringList{"2", "3"} << QStringLiteral("4");
    }

    void newViewsAndGroupsTakeTheFirstFreeNumber()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        ERScene scene;
        // One view and one group per number put both series in the same state, so a single
        // expected suffix serves for both.
        for (const QString& n : present) {
            auto* view = new EntityItem(QStringLiteral("view_") + n, QSizeF(150, 70));
            view->setKind(EntityKind::EntityView);
            scene.addItem(view);
            scene.addItem(new GroupItem(QStringLiteral("group_") + n, QSizeF(240, 160)));
        }
        // Created after the setup, so it counts just the two calls below. One signal for the two
        // of them means that the view is announced as an entity and the group is not.
        QSignalSpy added(&scene, &ERScene::entityAdded);
        scene.createViewAt(QPointF(0, 0));
        scene.createGroupAt(QPointF(10, 20));

        QCOMPARE(added.count(), 1);
        auto* view = added.at(0).at(0).value<EntityItem*>();
        QCOMPARE(view->title(), QStringLiteral("view_") + expected);
        QCOMPARE(view->kind(), EntityKind::EntityView);
        // Unlike a new table, a new view starts without a key row.
        QCOMPARE(view->attributeCount(), 0);
        QStringList groups;
        const QList<GroupItem*> all = itemsOfType<GroupItem>(scene);
        for (GroupItem* g : all)
            groups.append(g->title());
        QVERIFY(groups.contains(QStringLiteral("group_") + expected));
        QCOMPARE(groups.size(), present.size() + 1);
    }

    void newGroupHasItsSizeAndDefaultColours()
    {
        ERScene scene;
        QSignalSpy added(&scene, &ERScene::entityAdded);
        // Six different colours, so that a swapped argument shows. The checks below sample the
        // second, the light border, and the last, the dark text.
        scene.setDefaultGroupStyle(QColor("#111111"), QColor("#222222"), QColor("#333333"), QColor("#444444"),
                                   QColor("#555555"), QColor("#666666"));
        scene.createGroupAt(QPointF(10, 20));
        const QList<GroupItem*> groups = itemsOfType<GroupItem>(scene);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.at(0)->size(), QSizeF(240, 160));
        QCOMPARE(groups.at(0)->pos(), QPointF(10, 20));
        QCOMPARE(groups.at(0)->borderLight(), QColor("#222222"));
        QCOMPARE(groups.at(0)->textColorDark(), QColor("#666666"));
        QCOMPARE(added.count(), 0);
    }

    // The first text is made before a default style exists and the second after, so the test shows
    // both that the default is used and that setting it leaves existing texts alone.
    void newTextTakesTheDefaultStyle()
    {
        ERScene scene;
        QSignalSpy added(&scene, &ERScene::entityAdded);
        scene.createTextAt(QPointF(5, 6));
        QFont font(QStringLiteral("JetBrains Mono"), 20);
        scene.setDefaultTextStyle(font, QColor("#aa0000"), QColor());
        scene.createTextAt(QPointF(50, 60));
        const QList<TextItem*> texts = itemsOfType<TextItem>(scene);
        QCOMPARE(texts.size(), 2);
        // Never added to a scene; it shows what a TextItem looks like untouched, so the test need
        // not repeat the item's own font and colours.
        const TextItem plain(QStringLiteral("Text"));
        QCOMPARE(texts.at(0)->text(), QStringLiteral("Text"));
        QCOMPARE(texts.at(0)->pos(), QPointF(5, 6));
        QCOMPARE(texts.at(0)->font(), plain.font());
        QCOMPARE(texts.at(0)->colorLight(), plain.colorLight());
        QCOMPARE(texts.at(1)->font().pointSize(), 20);
        QCOMPARE(texts.at(1)->colorLight(), QColor("#aa0000"));
        // An invalid default leaves that theme's colour as the item had it.
        QCOMPARE(texts.at(1)->colorDark(), plain.colorDark());
        QCOMPARE(added.count(), 0);
    }

    // The default scheme counts as a whole: one invalid colour out of eight is enough for a new
    // entity to ignore the other seven.
    void defaultEntityColoursApplyOnlyWhenComplete()
    {
        ERScene scene;
        DualThemeColorScheme partial = fullScheme();
        partial.dark.text = QColor();
        scene.setDefaultEntityColors(partial);
        scene.createEntityAt(QPointF(0, 0));
        scene.setDefaultEntityColors(fullScheme());
        scene.createViewAt(QPointF(300, 0));

        const QList<EntityItem*> entities = itemsOfType<EntityItem>(scene);
        QCOMPARE(entities.size(), 2);
        // The colours of an entity without its own scheme are left out of its JSON, so a missing
        // "bgLight" shows that nothing of the partial scheme was applied.
        QVERIFY(!entities.at(0)->toJson().contains(QStringLiteral("bgLight")));
        // Entity 1 is the view, so this also shows that views take the default entity colours just
        // as tables do.
        QCOMPARE(entities.at(1)->dualColorScheme(), fullScheme());
    }

    void countersTellKindsApart()
    {
        ERScene scene;
        scene.createEntityAt(QPointF(0, 0));
        scene.createEntityAt(QPointF(300, 0));
        scene.createViewAt(QPointF(600, 0));
        // Fetched in creation order, so 0 and 1 are the two tables and the edge does not touch the
        // view.
        const QList<EntityItem*> entities = itemsOfType<EntityItem>(scene);
        scene.createEdge(entities.at(0), entities.at(1), false);
        QCOMPARE(scene.tableCount(), 2);
        QCOMPARE(scene.viewCount(), 1);
        QCOMPARE(scene.edgeCount(), 1);
    }

    // A refused edge has to leave no trace: null is returned, nothing is announced and the valid
    // entity keeps an empty edge list. The bad entity is passed once as the first argument and
    // twice as the second, so both ends are checked.
    void createEdgeRefusesMissingOrForeignEntities()
    {
        ERScene scene;
        EntityItem* a = addTable(scene, "a", QPointF(0, 0));
        auto* loose = new EntityItem(QStringLiteral("loose"), QSizeF(150, 70));
        ERScene other;
        EntityItem* foreign = addTable(other, "foreign", QPointF(0, 0));
        QSignalSpy edges(&scene, &ERScene::edgeAdded);

        // Has to come before the call that warns, once per expected warning. It also makes the
        // warning compulsory, since QtTest fails a test whose ignored message never arrives.
        QTest::ignoreMessage(QtWarningMsg, "createEdge: null entity!");
        QVERIFY(!scene.createEdge(a, nullptr, true));
        QTest::ignoreMessage(QtWarningMsg, "createEdge: entity not in this scene!");
        QVERIFY(!scene.createEdge(a, loose, true));
        QTest::ignoreMessage(QtWarningMsg, "createEdge: entity not in this scene!");
        QVERIFY(!scene.createEdge(foreign, a, true));
        QCOMPARE(edges.count(), 0);
        QVERIFY(a->edges().isEmpty());
        // It was never added to a scene, so no scene deletes it; foreign, in contrast, goes with
        // the scene named other.
        delete loose;
    }

    // With true as the last argument the second entity gains a foreign key row tied to the edge by
    // id, and the edge comes back routed. With false neither happens.
    void createEdgeWithKeysRoutesAndAnnounces()
    {
        ERScene scene;
        scene.createEntityAt(QPointF(0, 0));
        scene.createEntityAt(QPointF(400, 0));
        const QList<EntityItem*> entities = itemsOfType<EntityItem>(scene);
        QList<EdgeItem*> announced;
        connect(&scene, &ERScene::edgeAdded, this, [&](EdgeItem* e) {
            // On failure QCOMPARE returns from this lambda alone, so the edge is not recorded and
            // the comparison of announced below fails as well.
            QCOMPARE(e->scene(), &scene);
            announced.append(e);
        });
        EdgeItem* edge = scene.createEdge(entities.at(0), entities.at(1), true);
        QVERIFY(edge);
        QCOMPARE(announced, QList<EdgeItem*>{edge});
        QVERIFY(!edge->isEntityViewEdge());
        // Two points, a start and an end, are the least that make a line.
        QVERIFY(edge->route().size() >= 2);
        QCOMPARE(entities.at(1)->attributeCount(), 2);
        QCOMPARE(entities.at(1)->attributeFkEdgeId(1), edge->id());

        // The ends are swapped, so a key row would land on entity 0. Its count staying at 1, the
        // row it was created with, proves that none was added.
        EdgeItem* plain = scene.createEdge(entities.at(1), entities.at(0), false);
        QVERIFY(plain->route().isEmpty());
        QCOMPARE(entities.at(0)->attributeCount(), 1);
    }

    void viewEdgesInheritInsteadOfAddingKeys_data()
    {
        QTest::addColumn<bool>("viewFirst");
        QTest::newRow("view to table") << true;
        QTest::newRow("table to view") << false;
    }

    // Whichever end the view is on, it takes over the table's column and the table gains nothing.
    // The inherited row keeps the name table_1_id and carries the id of the edge it came through.
    void viewEdgesInheritInsteadOfAddingKeys()
    {
        QFETCH(bool, viewFirst);
        ERScene scene;
        scene.createEntityAt(QPointF(0, 0));
        scene.createViewAt(QPointF(400, 0));
        EntityItem* table = nullptr;
        EntityItem* view = nullptr;
        const QList<EntityItem*> entities = itemsOfType<EntityItem>(scene);
        // Sorts the two by kind, so the test does not rely on their stacking order.
        for (EntityItem* e : entities)
            (e->kind() == EntityKind::EntityView ? view : table) = e;

        EdgeItem* edge =
            viewFirst ? scene.createEdge(view, table, true) : scene.createEdge(table, view, true);
        QVERIFY(edge && edge->isEntityViewEdge());
        QCOMPARE(table->attributeCount(), 1);
        QCOMPARE(view->attributeCount(), 1);
        QCOMPARE(view->attributeName(0), QStringLiteral("table_1_id"));
        QCOMPARE(view->attributeFkEdgeId(0), edge->id());
        QVERIFY(edge->route().size() >= 2);
    }

    // With the same view at both ends there is nothing to take over, so it has to stay without
    // rows and still get a drawable route.
    void viewEdgeToItselfIsRoutedWithoutInheriting()
    {
        ERScene scene;
        scene.createViewAt(QPointF(0, 0));
        EntityItem* view = itemsOfType<EntityItem>(scene).at(0);
        EdgeItem* edge = scene.createEdge(view, view, true);
        QVERIFY(edge && edge->isEntityViewEdge());
        QCOMPARE(view->attributeCount(), 0);
        QVERIFY(edge->route().size() >= 2);
    }

    // Clearing must not send signals about items that are going away, neither during the call nor
    // later from the event loop. The scene holds tables, a text, a group, a normal edge and an
    // edge from a table to itself, with an edge and a table selected.
    void clearSceneDeletesEverythingQuietly()
    {
        ERScene scene;
        scene.createEntityAt(QPointF(0, 0));
        scene.createEntityAt(QPointF(400, 0));
        scene.createTextAt(QPointF(0, 300));
        scene.createGroupAt(QPointF(-300, -300));
        const QList<EntityItem*> entities = itemsOfType<EntityItem>(scene);
        EdgeItem* edge = scene.createEdge(entities.at(0), entities.at(1), true);
        scene.createEdge(entities.at(1), entities.at(1), true);
        edge->setSelected(true);
        entities.at(0)->setSelected(true);
        // Lets the work queued by the setup finish, so the spies and the rect below start from a
        // settled scene.
        QCoreApplication::processEvents();
        const QRectF rect = scene.sceneRect();

        int structureChanges = 0;
        for (EntityItem* e : entities)
            connect(e, &EntityItem::structureChanged, this, [&structureChanges]() { ++structureChanges; });
        QSignalSpy selection(&scene, &QGraphicsScene::selectionChanged);
        QSignalSpy changed(&scene, &QGraphicsScene::changed);

        scene.clearScene();
        // From here on entities and edge must not be used, as their items belonged to the cleared
        // scene.
        QCOMPARE(scene.items().size(), 0);
        QCOMPARE(scene.sceneRect(), rect);
        QCOMPARE(selection.count(), 0);
        QCOMPARE(structureChanges, 0);
        QVERIFY(!scene.isClearing());
        // A second look after the event loop has run catches a selection signal or a rect change
        // that was queued rather than sent during clearScene.
        QCoreApplication::processEvents();
        QCOMPARE(selection.count(), 0);
        QCOMPARE(scene.sceneRect(), rect);

        // A cleared scene keeps working.
        scene.createEntityAt(QPointF(0, 0));
        // Numbering looks at the tables now present, so it starts again at 1.
        QCOMPARE(itemsOfType<EntityItem>(scene).at(0)->title(), QStringLiteral("table_1"));
    }

    void sceneRectGrowsButNeverShrinks()
    {
        ERScene scene;
        EntityItem* far = addTable(scene, "far", QPointF(3000, 2500));
        // The entity sits at x 3000 while the default rect ends at 2000, so the rect has to grow
        // to hold the entity and a margin of 300 on each side.
        const QRectF wanted = far->sceneBoundingRect().adjusted(-300, -300, 300, 300);
        QTRY_VERIFY(scene.sceneRect().contains(wanted));
        const QRectF grown = scene.sceneRect();
        // The rect grows towards the item and keeps the area it already had, so the corner away
        // from the item does not move.
        QCOMPARE(grown.topLeft(), QPointF(-2000, -2000));
        scene.clearScene();
        QCoreApplication::processEvents();
        QCOMPARE(scene.sceneRect(), grown);
    }

    // Follows one glow from its queued start through a full pulse to its removal, with an entity
    // and an edge selected together to tell their settings apart.
    void selectionGlowsWithItsKindsColourAndBlur()
    {
        ERScene scene;
        EntityItem* a = addTable(scene, "a", QPointF(0, 0));
        EntityItem* b = addTable(scene, "b", QPointF(400, 0));
        EdgeItem* edge = scene.createEdge(a, b, false);
        // An edge made without keys comes back without a route, so the test has it work out its
        // path before selecting it.
        edge->updatePath();
        a->setSelected(true);
        edge->setSelected(true);
        // Selecting just queues the update; the effect appears when the event loop runs.
        QVERIFY(!a->graphicsEffect());
        QCoreApplication::processEvents();

        auto* entityGlow = qobject_cast<QGraphicsDropShadowEffect*>(a->graphicsEffect());
        auto* edgeGlow = qobject_cast<QGraphicsDropShadowEffect*>(edge->graphicsEffect());
        QVERIFY(entityGlow && edgeGlow);
        QCOMPARE(entityGlow->blurRadius(), 20.0);
        QCOMPARE(edgeGlow->blurRadius(), 14.0);
        QCOMPARE(entityGlow->offset(), QPointF(0, 0));
        const ThemeColors& colors = ThemeManager::instance().colors();
        // rgb() leaves out the alpha, which keeps changing with the pulse.
        QCOMPARE(entityGlow->color().rgb(), colors.selection.rgb());
        QCOMPARE(edgeGlow->color().rgb(), colors.edgeSelection.rgb());

        // Over a whole cycle (50 pulses, each a change but near the ends) the alpha stays within 70 to 200
        // and reaches both ends.
        int lowest = 255;
        int highest = 0;
        int changes = 0;
        // The slot below holds references to the three counters. As the connection's context,
        // declared after them, sampler is destroyed first and ends the connection before they go.
        QObject sampler;
        connect(entityGlow, &QGraphicsDropShadowEffect::colorChanged, &sampler, [&](const QColor& color) {
            ++changes;
            lowest = std::min(lowest, color.alpha());
            highest = std::max(highest, color.alpha());
        });
        // Waits for enough changes and for both ends of the range to come near, with up to a
        // minute for slow machines. It stops on loose marks; the hard limits are checked next, so
        // a stray alpha of 60 would pass here and fail there.
        QTRY_VERIFY_WITH_TIMEOUT(changes >= 50 && lowest < 90 && highest > 180, 60000);
        QVERIFY2(lowest >= 70 && lowest < 90, qPrintable(QString::number(lowest)));
        QVERIFY2(highest <= 200 && highest > 180, qPrintable(QString::number(highest)));
        // The pulse recolours the same effect instead of replacing it, which is also what kept the
        // connection above alive.
        QCOMPARE(qobject_cast<QGraphicsDropShadowEffect*>(a->graphicsEffect()), entityGlow);

        a->setSelected(false);
        QCoreApplication::processEvents();
        QVERIFY(!a->graphicsEffect());
        QVERIFY(edge->graphicsEffect());
    }

    void themeSwitchRecoloursTheGlowAtOnce()
    {
        ThemeManager& theme = ThemeManager::instance();
        // The theme outlives this test, so it is remembered here and restored on the last line for
        // the tests that follow.
        const ThemeKind before = theme.kind();
        ERScene scene;
        EntityItem* a = addTable(scene, "a", QPointF(0, 0));
        a->setSelected(true);
        QCoreApplication::processEvents();
        const ThemeKind other = before == ThemeKind::Light ? ThemeKind::Dark : ThemeKind::Light;
        theme.setTheme(other);
        // No events are processed between the switch and this check, so the new colour has to be
        // set within setTheme and not at the next pulse.
        auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(a->graphicsEffect());
        QVERIFY(glow);
        QCOMPARE(glow->color().rgb(), theme.colors().selection.rgb());
        theme.setTheme(before);
    }

    // Four changes are made before the event loop runs once. The glows have to follow the
    // selection as it stands then, so a, selected and dropped again, gets none.
    void burstOfSelectionChangesEndsInTheFinalState()
    {
        ERScene scene;
        EntityItem* a = addTable(scene, "a", QPointF(0, 0));
        EntityItem* b = addTable(scene, "b", QPointF(300, 0));
        EntityItem* c = addTable(scene, "c", QPointF(600, 0));
        a->setSelected(true);
        b->setSelected(true);
        c->setSelected(true);
        a->setSelected(false);
        QCoreApplication::processEvents();
        QVERIFY(!a->graphicsEffect());
        QVERIFY(b->graphicsEffect());
        QVERIFY(c->graphicsEffect());
    }

    void selectionResetCancelsAQueuedUpdateAndDropsEffects()
    {
        ERScene scene;
        EntityItem* a = addTable(scene, "a", QPointF(0, 0));
        a->setSelected(true);
        QCoreApplication::processEvents();
        QVERIFY(a->graphicsEffect());

        QSignalSpy selection(&scene, &QGraphicsScene::selectionChanged);
        // Takes effect during the call: the selection and the glow are both gone before events
        // run, and no selectionChanged is sent.
        scene.releaseSelectionQuietly();
        QVERIFY(!a->isSelected());
        QVERIFY(!a->graphicsEffect());
        QCOMPARE(selection.count(), 0);

        // This selection queues an update, and clearSelectionState runs before the event loop can
        // deliver it. No glow may appear once it does.
        a->setSelected(true);
        scene.clearSelectionState();
        QCoreApplication::processEvents();
        QVERIFY(!a->graphicsEffect());
    }

    void backgroundFillsWithThemeOrCustomColourAndGrid()
    {
        ERScene scene;
        QImage image(40, 40, QImage::Format_ARGB32);
        auto render = [&]() {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // Source and target have the same size, so nothing is scaled, and the source starts at
            // (1, 1): image column x shows scene x + 1. Pixel (5, 5) is scene point (6, 6), clear
            // of the grid line.
            scene.render(&painter, QRectF(0, 0, 40, 40), QRectF(1, 1, 40, 40));
        };
        const ThemeColors& colors = ThemeManager::instance().colors();
        render();
        QCOMPARE(image.pixelColor(5, 5).rgb(), colors.background.rgb());
        // The grid line at scene x 20 lies at image column 19.
        QCOMPARE(image.pixelColor(19, 5).rgb(), colors.grid.rgb());

        scene.setShowGrid(false);
        scene.setUseCustomBackground(true);
        scene.setCustomBackgroundColor(QColor("#123456"));
        render();
        QCOMPARE(image.pixelColor(5, 5).rgb(), QColor("#123456").rgb());
        // The column that held the grid line now has the plain background, so switching the grid
        // off works together with the custom colour.
        QCOMPARE(image.pixelColor(19, 5).rgb(), QColor("#123456").rgb());
    }
};

TESSVAR_TEST(ERSceneTest)
#include "ERSceneTest.moc"
