#include "TestRegistry.h"

#include "LayoutSceneFixtures.h"

#include "AutoLayoutTestScenes.h"

#include "diagram/items/GroupItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/LayoutScene.h"

#include <QGraphicsView>
#include <QGuiApplication>
#include <QHashSeed>
#include <QTimer>
#include <QtTest>

using namespace autolayouttest;

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

using namespace layoutfixture;

namespace {

QList<PackedComponent> componentsOfSizes(const Sizes& sizes)
{
    QList<PackedComponent> components;
    for (int i = 0; i < sizes.size(); ++i)
        components.append({{i}, QRectF(QPointF(-10, 5), sizes[i]), QPointF()});
    return components;
}

// Top-left corners of the packed components, by their first member.
Points packedCorners(const Sizes& sizes)
{
    QList<PackedComponent> components = componentsOfSizes(sizes);
    packComponents(components);
    Points corners(sizes.size());
    for (const PackedComponent& c : components)
        corners[c.members.first()] = c.bounds.topLeft() + c.offset;
    return corners;
}

// Equal within the routes' tolerance of 0.5 in each coordinate.
bool samePoint(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) < 0.5;
}

bool viewIsLive(const QGraphicsView& view)
{
    return view.updatesEnabled() && view.isInteractive() &&
           view.viewportUpdateMode() == QGraphicsView::MinimalViewportUpdate;
}

} // namespace

// Layout of whole diagrams: packing of the components, the frame around the run (views, cursor, scene
// rectangle) and the finished picture.
class AutoLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void packing_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<Points>("corners");

        const QSizeF box(146, 76);
        // Row width 1.2 * sqrt(2 * 146 * 76) = 178 is narrower than two boxes and the gap.
        QTest::newRow("two equal boxes") << Sizes{box, box} << Points{{0, 0}, {0, 226}};
        Points column;
        for (int i = 0; i < 9; ++i)
            column << QPointF(0, 226 * i);
        QTest::newRow("nine boxes form a column") << Sizes(9, box) << column;
        // Row width about 632: two boxes and a gap fit, three do not.
        Points rowsOfTwo;
        for (int i = 0; i < 25; ++i)
            rowsOfTwo << QPointF(296 * (i % 2), 226 * (i / 2));
        QTest::newRow("twenty-five boxes in rows of two") << Sizes(25, box) << rowsOfTwo;
        // Tallest first: the second component opens the first row.
        QTest::newRow("tallest first") << Sizes{QSizeF(100, 50), QSizeF(100, 300), QSizeF(100, 60)}
                                       << Points{{0, 300 + 150 + 60 + 150}, {0, 0}, {0, 450}};
        // The wide one is wider than the row, still starts at x 0, and the rest fill the next row.
        QTest::newRow("wider than the row") << Sizes{QSizeF(2000, 100), QSizeF(300, 90), QSizeF(300, 80)}
                                            << Points{{0, 0}, {0, 250}, {450, 250}};
    }
    void packing()
    {
        QFETCH(Sizes, sizes);
        QFETCH(Points, corners);
        const Points packed = packedCorners(sizes);
        for (int i = 0; i < sizes.size(); ++i)
            QVERIFY2(
                qAbs(packed[i].x() - corners[i].x()) < 1e-9 && qAbs(packed[i].y() - corners[i].y()) < 1e-9,
                qPrintable(
                    QStringLiteral("component %1 at (%2, %3)").arg(i).arg(packed[i].x()).arg(packed[i].y())));
    }

    void packingNothing()
    {
        QList<PackedComponent> none;
        packComponents(none);
        QVERIFY(none.isEmpty());
    }

    void oneEntityIsLeftAlone_data()
    {
        QTest::addColumn<int>("entities");
        QTest::newRow("empty") << 0;
        QTest::newRow("one entity") << 1;
    }
    void oneEntityIsLeftAlone()
    {
        QFETCH(int, entities);
        ERScene scene;
        scene.setSceneRect(-50, -50, 100, 100);
        QGraphicsView view(&scene);
        EntityItem* only = entities ? addEntity(scene, QStringLiteral("only"), QPointF(37, 41)) : nullptr;
        EdgeItem* loop = only ? addEdge(scene, only, only) : nullptr;
        const Points loopRoute = loop ? loop->route() : Points();

        autoLayoutScene(&scene);
        if (only) {
            QCOMPARE(only->pos(), QPointF(37, 41));
            QCOMPARE(loop->route(), loopRoute);
        }
        QCOMPARE(scene.sceneRect(), QRectF(-50, -50, 100, 100));
        QVERIFY(viewIsLive(view));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // While the layout runs, the events it serves see frozen views and the wait cursor; afterwards the
    // views are as they were, even a view that was not interactive before.
    void viewsAreFrozenMeanwhile()
    {
        ERScene scene;
        QGraphicsView live(&scene);
        QGraphicsView still(&scene);
        still.setInteractive(false);
        still.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        addEntity(scene, QStringLiteral("b"), QPointF(500, 300));

        bool checked = false;
        QTimer::singleShot(0, [&] {
            checked = true;
            QVERIFY(!live.updatesEnabled());
            QVERIFY(!live.isInteractive());
            QCOMPARE(live.viewportUpdateMode(), QGraphicsView::NoViewportUpdate);
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        });
        autoLayoutScene(&scene);
        QVERIFY(checked);
        QVERIFY(viewIsLive(live));
        QVERIFY(still.updatesEnabled());
        QVERIFY(!still.isInteractive());
        QCOMPARE(still.viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Two single boxes of one size: one above the other, 150 apart, centred where the items were; text
    // items and groups stay, and the scene rectangle is all items grown by 120.
    void twoUnconnectedEntities()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(900, 40));
        QCOMPARE(a->boundingRect().size(), b->boundingRect().size());
        auto* text = new TextItem(QStringLiteral("note"));
        text->setPos(-300, 500);
        scene.addItem(text);
        auto* group = new GroupItem(QStringLiteral("frame"), QSizeF(240, 160));
        group->setPos(400, -400);
        scene.addItem(group);
        const QPointF centre = scene.itemsBoundingRect().center();

        autoLayoutScene(&scene);
        const QRectF upper = std::min(a->sceneBoundingRect(), b->sceneBoundingRect(),
                                      [](const QRectF& l, const QRectF& r) { return l.top() < r.top(); });
        const QRectF lower = std::max(a->sceneBoundingRect(), b->sceneBoundingRect(),
                                      [](const QRectF& l, const QRectF& r) { return l.top() < r.top(); });
        QCOMPARE(upper.left(), lower.left());
        QCOMPARE(lower.top() - upper.bottom(), 150.0);
        const QPointF middle = (upper | lower).center();
        QVERIFY(qAbs(middle.x() - centre.x()) < 1e-6 && qAbs(middle.y() - centre.y()) < 1e-6);
        QCOMPARE(text->pos(), QPointF(-300, 500));
        QCOMPARE(group->pos(), QPointF(400, -400));
        QCOMPARE(scene.sceneRect(), scene.itemsBoundingRect().adjusted(-120, -120, 120, 120));
    }

    // Related boxes end up apart with routes from slot to slot; a self-relationship is routed around its
    // box's new place with its slots on the left and right.
    void relatedEntitiesAndALoop()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(10, 10));
        EntityItem* c = addEntity(scene, QStringLiteral("c"), QPointF(20, 20));
        const QList<EdgeItem*> edges{addEdge(scene, a, b), addEdge(scene, b, c), addEdge(scene, c, a)};
        EdgeItem* loop = addEdge(scene, b, b);

        autoLayoutScene(&scene);
        QCOMPARE(overlappingBoxes(scene), 0);
        QCOMPARE(crossingRoutes(scene), 0);
        for (EdgeItem* edge : edges) {
            QVERIFY(edge->route().size() >= 2);
            QCOMPARE(edge->route().first(), edge->fromSlot()->anchorScenePos());
            QCOMPARE(edge->route().last(), edge->toSlot()->anchorScenePos());
        }
        QCOMPARE(loop->fromSlot()->side, SlotSide::Left);
        QCOMPARE(loop->toSlot()->side, SlotSide::Right);
        QCOMPARE(loop->route().first(), loop->fromSlot()->anchorScenePos());
        QVERIFY(!EdgeItem::batchedUpdates());
    }

    // The tidy-up re-spreads the slots of entities whose edges changed sides; a self-relationship of
    // such an entity must follow its slots although the tidy-up routes only edges between two entities.
    void selfLoopEndsAtItsSlotsAfterLayout()
    {
        QGraphicsScene scene;
        EntityItem* hub = addEntity(scene, "hub", QPointF(300, 200));
        EdgeItem* loop = addEdge(scene, hub, hub);
        const QList<QPointF> others{{700, 300}, {1100, 400}, {900, 400}, {1000, 600}, {500, 0}};
        QList<EdgeItem*> edges{loop};
        for (int i = 0; i < others.size(); ++i)
            edges.append(addEdge(scene, hub, addEntity(scene, QStringLiteral("t%1").arg(i), others[i])));
        autoLayoutScene(&scene);
        for (EdgeItem* edge : edges) {
            QVERIFY(edge->route().size() >= 2);
            QVERIFY2(samePoint(edge->route().first(), edge->fromSlot()->anchorScenePos()),
                     qPrintable(QStringLiteral("%1 starts at (%2, %3), its slot is at (%4, %5)")
                                    .arg(edge->toEntity()->id())
                                    .arg(edge->route().first().x())
                                    .arg(edge->route().first().y())
                                    .arg(edge->fromSlot()->anchorScenePos().x())
                                    .arg(edge->fromSlot()->anchorScenePos().y())));
            QVERIFY(samePoint(edge->route().last(), edge->toSlot()->anchorScenePos()));
        }
    }

    // Each relationship of a table beyond its first four keeps 4 more of room around it (up to 48), so
    // that the lines along a busy table have lanes of their own: two boxes lie their two rooms apart
    // beyond a gap of 40 (the layout's own gap is wider).
    void busyTablesKeepRoomForTheirLines()
    {
        // Two fact tables of 24 rows joined to ten dimension tables of 8 rows each, four of them shared, and
        // to each other.
        auto table = [](const QString& id, int rows) {
            QJsonObject t = oneKeyTable(id, 0, 0);
            QJsonArray attributes = t.value(QStringLiteral("attributes")).toArray();
            for (int r = 1; r < rows; ++r)
                attributes << QJsonObject{{QStringLiteral("name"), QStringLiteral("c%1").arg(r)},
                                          {QStringLiteral("type"), QStringLiteral("INTEGER")}};
            t.insert(QStringLiteral("attributes"), attributes);
            return t;
        };
        QJsonArray entities{table(QStringLiteral("f0"), 24), table(QStringLiteral("f1"), 24)};
        QJsonArray edges{QJsonObject{{QStringLiteral("id"), QStringLiteral("ff")},
                                     {QStringLiteral("from"), QStringLiteral("f1")},
                                     {QStringLiteral("to"), QStringLiteral("f0")}}};
        for (int i = 0; i < 16; ++i) {
            const QString d = QStringLiteral("d%1").arg(i);
            entities << table(d, 8);
            for (int f = 0; f < 2; ++f) {
                if ((f == 0 && i < 10) || (f == 1 && i >= 6))
                    edges << QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1_%2").arg(f).arg(i)},
                                         {QStringLiteral("from"), QStringLiteral("f%1").arg(f)},
                                         {QStringLiteral("to"), d}};
            }
        }
        ERScene scene;
        loadQuietly(scene,
                    QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}});
        autoLayoutScene(&scene);
        QHash<const EntityItem*, int> lines;
        for (EdgeItem* edge : edgesOf(scene)) {
            if (edge->fromEntity() != edge->toEntity()) {
                ++lines[edge->fromEntity()];
                ++lines[edge->toEntity()];
            }
        }
        const QList<EntityItem*> boxes = entitiesOf(scene);
        auto room = [&lines](const EntityItem* e) {
            return std::min(48.0, 4.0 * std::max(0, lines.value(e) - 4));
        };
        int busy = 0;
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            busy += lines.value(boxes[i]) >= 6 ? 1 : 0;
            const QRectF a = boxes[i]->sceneBoundingRect();
            for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                const QRectF b = boxes[j]->sceneBoundingRect();
                const double apart = std::max(std::max(b.left() - a.right(), a.left() - b.right()),
                                              std::max(b.top() - a.bottom(), a.top() - b.bottom()));
                QVERIFY2(apart >= room(boxes[i]) + room(boxes[j]) + 40,
                         qPrintable(QStringLiteral("%1 and %2: %3 apart")
                                        .arg(boxes[i]->title(), boxes[j]->title())
                                        .arg(apart)));
            }
        }
        QVERIFY(busy > 0);
    }

    // The same generated diagram laid out twice, under two hash seeds, gives the same picture (no order of
    // a hash may leak into it); no boxes overlap, and no route crosses an entity where the re-routing
    // could avoid it.
    void generatedDiagramIsReproducible()
    {
        const QJsonObject diagram = generatedDiagram(300);
        QHashSeed::setDeterministicGlobalSeed();
        ERScene first;
        loadQuietly(first, diagram);
        autoLayoutScene(&first);
        const Snapshot once = snapshot(first);

        QHashSeed::resetRandomGlobalSeed();
        QVERIFY(size_t(QHashSeed::globalSeed()) != 0);
        ERScene second;
        loadQuietly(second, diagram);
        autoLayoutScene(&second);
        const Snapshot twice = snapshot(second);

        QCOMPARE(once.positions.size(), 300);
        QCOMPARE(twice.positions, once.positions);
        QCOMPARE(twice.routes, once.routes);
        QCOMPARE(overlappingBoxes(first), 0);
        QCOMPARE(avoidableCrossings(first), 0);
    }

    // The layout takes its items in stacking order whatever the scene's item index: without an index the
    // scene lists them in the order they were added, which once gave another picture. The reference is
    // the layout with the index kept on and each path set as it goes.
    void sameLayoutWithOrWithoutIndex_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<int>("index");
        QTest::newRow("index off during the layout") << true << int(QGraphicsScene::BspTreeIndex);
        QTest::newRow("scene without index") << true << int(QGraphicsScene::NoIndex);
        QTest::newRow("scene without index, paths as they go") << false << int(QGraphicsScene::NoIndex);
    }

    void sameLayoutWithOrWithoutIndex()
    {
        QFETCH(bool, quiet);
        QFETCH(int, index);
        const QJsonObject diagram = generatedDiagram(300);
        struct Restore {
            ~Restore() { setAutoLayoutSpeedups(true); }
        } restore;

        setAutoLayoutSpeedups(false);
        ERScene reference;
        reference.routingSession().setHitGrids(false);
        loadQuietly(reference, diagram);
        autoLayoutScene(&reference);
        const Snapshot expected = snapshot(reference);

        setAutoLayoutSpeedups(quiet);
        ERScene scene;
        scene.routingSession().setHitGrids(quiet);
        loadQuietly(scene, diagram);
        const auto method = QGraphicsScene::ItemIndexMethod(index);
        scene.setItemIndexMethod(method);
        autoLayoutScene(&scene);
        const Snapshot laidOut = snapshot(scene);

        QCOMPARE(scene.itemIndexMethod(), method);
        QCOMPARE(laidOut.positions.size(), 300);
        QCOMPARE(laidOut.positions, expected.positions);
        QCOMPARE(laidOut.routes, expected.routes);
        QCOMPARE(crossingRoutes(scene), crossingRoutes(reference));
        // Every path was built from the final route.
        for (EdgeItem* edge : edgesOf(scene)) {
            const QList<QPointF>& route = edge->route();
            QVERIFY(route.size() >= 2);
            QVERIFY(samePoint(edge->mapToScene(edge->path().pointAtPercent(0)), route.first()));
            QVERIFY(samePoint(edge->mapToScene(edge->path().currentPosition()), route.last()));
        }
        // The index is back and finds the moved items where they are now.
        EntityItem* entity = entitiesOf(scene).first();
        QVERIFY(scene.items(entity->sceneBoundingRect().center()).contains(entity));
    }
};

TESSVAR_TEST(AutoLayoutTest)
#include "AutoLayoutTest.moc"
