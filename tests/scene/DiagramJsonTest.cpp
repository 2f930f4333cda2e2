/*
 * Checks how a scene is written to JSON and read back. Most tests build or hand-write a document,
 * load it into a fresh scene, then compare either the rewritten bytes or the resulting items. A
 * shared helper builds one diagram varied enough that a lost or reordered detail shows up as a
 * difference between two saves. Other tests feed in sparse, odd or conflicting input, and the last
 * one starts a second load while the first is still running. Scenes are local to each test, but
 * the update switches on EdgeItem are static and have to be reset between tests.
 */
#include "ERSceneTestSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The press has to land on the segment to be moved, since that is where the drag starts. The
// release repeats the last move position, so it adds no further displacement.
void dragSegment(QGraphicsScene& scene, EdgeItem* edge, QPointF from, QPointF to)
{
    sendLeftMouse(scene, edge, QEvent::GraphicsSceneMousePress, from);
    sendLeftMouse(scene, edge, QEvent::GraphicsSceneMouseMove, to);
    sendLeftMouse(scene, edge, QEvent::GraphicsSceneMouseRelease, to);
}

// QJsonObject keeps its keys sorted, so equal objects give equal bytes whatever order they were
// filled in. Array order still counts, which makes a byte comparison sensitive to item order too.
QByteArray compact(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// A diagram with tables, a view, every cardinality, a self-relationship, a hand-dragged route, a text
// item and a group.
void buildRichDiagram(ERScene& scene)
{
    scene.setDialect(QStringLiteral("PostgreSQL"));
    // Creation order matters: the generated titles are numbered by it, and the lookups below find
    // the items by those titles.
    scene.createEntityAt(QPointF(0, 0));     // table_1
    scene.createEntityAt(QPointF(420, 240)); // table_2
    scene.createEntityAt(QPointF(0, 480));   // table_3
    scene.createViewAt(QPointF(840, 0));     // view_1
    scene.createTextAt(QPointF(-200, -150));
    scene.createGroupAt(QPointF(-60, -60));
    EntityItem* t1 = entityTitled(scene, "table_1");
    EntityItem* t2 = entityTitled(scene, "table_2");
    EntityItem* t3 = entityTitled(scene, "table_3");
    EntityItem* v1 = entityTitled(scene, "view_1");

    // The two ends of each edge get different values, so a load or save that swapped start and end
    // would be noticed.
    EdgeItem* e12 = scene.createEdge(t1, t2, true);
    e12->setStartCard(0);
    e12->setEndCard(1);
    EdgeItem* e23 = scene.createEdge(t2, t3, true);
    e23->setStartCard(2);
    e23->setEndCard(3);
    EdgeItem* loop = scene.createEdge(t3, t3, true);
    loop->setStartCard(3);
    loop->setEndCard(0);
    // No cardinality is set here. This is the one edge that touches a view, and the tests expect
    // it to be written with its own kind.
    scene.createEdge(v1, t1, true);

    // The user drags the middle segment of the first edge sideways.
    const QPointF f = e12->fromSlot()->anchorScenePos();
    const QPointF t = e12->toSlot()->anchorScenePos();
    // A fixed route puts the vertical middle segment at x = 300, so the press point is known:
    // halfway between the two anchor heights. Dragging to 330 moves the second and third points to
    // x = 330, the value checked after loading.
    e12->setRoutePoints({f, QPointF(300, f.y()), QPointF(300, t.y()), t});
    dragSegment(scene, e12, QPointF(300, (f.y() + t.y()) / 2), QPointF(330, (f.y() + t.y()) / 2));
}

} // namespace

class DiagramJsonTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, also after a failed one. Both switches are
    // static, so a value left behind would change how edges update in later tests.
    void cleanup()
    {
        EdgeItem::setUpdatesSuspended(false);
        EdgeItem::setBatchedUpdates(false);
    }

    void writesTheDocumentKeys()
    {
        ERScene scene;
        buildRichDiagram(scene);
        const QJsonObject doc = scene.toJson();
        QCOMPARE(doc.value("version").toString(), QStringLiteral("1.0"));
        QCOMPARE(doc.value("type").toString(), QStringLiteral("er-diagram"));
        QCOMPARE(doc.value("dialect").toString(), QStringLiteral("PostgreSQL"));
        QCOMPARE(doc.value("entities").toArray().size(), 4);
        QCOMPARE(doc.value("annotations").toArray().size(), 2);
        const QJsonArray edges = doc.value("edges").toArray();
        // Three relationships, the loop included, plus the edge from the view.
        QCOMPARE(edges.size(), 4);
        int viewEdges = 0;
        for (const QJsonValue& e : edges) {
            if (e.toObject().value("kind").toString() == QLatin1String("entity-view-edge"))
                ++viewEdges;
            else
                QVERIFY(!e.toObject().contains("kind"));
        }
        QCOMPARE(viewEdges, 1);
        // Annotations: the text item (z 1000) above the group (z -1000).
        const QJsonArray annotations = doc.value("annotations").toArray();
        QCOMPARE(annotations.at(0).toObject().value("kind").toString(), QStringLiteral("text-item"));
        QCOMPARE(annotations.at(1).toObject().value("kind").toString(), QStringLiteral("group-item"));
    }

    void roundTripWritesTheSameDocument()
    {
        ERScene original;
        buildRichDiagram(original);
        const QByteArray first = compact(original.toJson());

        ERScene copy;
        // The spies must be attached before the load, because they only count signals emitted from
        // then on.
        QSignalSpy entities(&copy, &ERScene::entityAdded);
        QSignalSpy edges(&copy, &ERScene::edgeAdded);
        QVERIFY(copy.loadFromJson(QJsonDocument::fromJson(first).object()));
        QCOMPARE(entities.count(), 4);
        QCOMPARE(edges.count(), 4);
        const QByteArray second = compact(copy.toJson());
        // QCOMPARE leaves the function on a mismatch, so both documents have to be printed before
        // it.
        if (second != first) {
            qWarning().noquote() << "first: " << first;
            qWarning().noquote() << "second:" << second;
        }
        QCOMPARE(second, first);

        // And once more through a third scene, which must not drift either.
        ERScene third;
        // This load takes the object straight from toJson(), without the detour through text that
        // the first copy made.
        third.loadFromJson(copy.toJson());
        QCOMPARE(compact(third.toJson()), first);
    }

    void loadedDiagramKeepsItsDetails()
    {
        ERScene original;
        buildRichDiagram(original);
        ERScene copy;
        copy.loadFromJson(original.toJson());

        EntityItem* t3 = entityTitled(copy, "table_3");
        QVERIFY(t3);
        EdgeItem* loop = nullptr;
        EdgeItem* dragged = nullptr;
        const QList<EdgeItem*> edges = itemsOfType<EdgeItem>(copy);
        for (EdgeItem* e : edges) {
            if (e->fromEntity() == t3 && e->toEntity() == t3)
                loop = e;
            // Of the edges in this diagram, only the dragged one starts at table_1: the view edge
            // ends there, and the others start at table_2 and table_3.
            if (e->fromEntity()->title() == QLatin1String("table_1") && !e->isEntityViewEdge())
                dragged = e;
        }
        QVERIFY(loop && dragged);
        QCOMPARE(loop->startCard(), 3);
        QCOMPARE(loop->endCard(), 0);
        // A self-relationship is listed once for each of its ends, so the same edge appears twice
        // in the table's list.
        QCOMPARE(t3->edges().count(loop), 2);
        QCOMPARE(dragged->startCard(), 0);
        QCOMPARE(dragged->route().size(), 4);
        // Point 0 is the anchor and point 1 the first bend, so this shows that the stored route
        // was kept and not replaced by a newly computed one.
        QCOMPARE(dragged->route().at(1).x(), 330.0);
        QCOMPARE(copy.dialect(), QStringLiteral("PostgreSQL"));
        QVERIFY(!EdgeItem::updatesSuspended());
    }

    // Items with the same z value are stacked by insertion order, so the document must list them
    // in an order that rebuilds the same stack. The second reload catches an order that only
    // changes when a loaded scene is saved again.
    void equalStackedItemsKeepTheirOrder()
    {
        ERScene original;
        original.createTextAt(QPointF(0, 0));
        original.createTextAt(QPointF(0, 0));
        original.createTextAt(QPointF(0, 0));
        original.createEntityAt(QPointF(300, 0));
        original.createEntityAt(QPointF(300, 0));
        // Collects ids from the topmost item down at two points, one inside the stacked texts and
        // one inside the stacked tables. Filtering on type() skips other items under the point and
        // must precede the static_cast, which checks nothing itself.
        auto topmostIds = [](const ERScene& scene) {
            QStringList ids;
            const QList<QGraphicsItem*> atText =
                scene.items(QPointF(5, 5), Qt::IntersectsItemShape, Qt::DescendingOrder);
            for (QGraphicsItem* item : atText) {
                if (item->type() == TextItem::Type)
                    ids << static_cast<TextItem*>(item)->id();
            }
            const QList<QGraphicsItem*> atEntity =
                scene.items(QPointF(310, 10), Qt::IntersectsItemShape, Qt::DescendingOrder);
            for (QGraphicsItem* item : atEntity) {
                if (item->type() == EntityItem::Type)
                    ids << static_cast<EntityItem*>(item)->id();
            }
            return ids;
        };
        const QStringList before = topmostIds(original);
        // Three texts and two tables. Without this check, a probe point that missed the items
        // would compare two empty lists and pass.
        QCOMPARE(before.size(), 5);

        ERScene copy;
        copy.loadFromJson(original.toJson());
        QCOMPARE(topmostIds(copy), before);
        ERScene again;
        again.loadFromJson(copy.toJson());
        QCOMPARE(topmostIds(again), before);
    }

    void emptyDocumentGivesAnEmptyScene()
    {
        ERScene scene;
        scene.createEntityAt(QPointF(0, 0));
        // An empty object counts as a valid document: the load succeeds and replaces the table
        // created above instead of adding to it.
        QVERIFY(scene.loadFromJson(QJsonObject()));
        QCOMPARE(scene.items().size(), 0);
        QCOMPARE(scene.dialect(), QString());
        const QJsonObject doc = scene.toJson();
        QCOMPARE(doc.value("entities").toArray().size(), 0);
        // toArray() also returns an empty array for a missing key, so isArray() is needed to prove
        // that the key is written.
        QVERIFY(doc.value("edges").isArray());
        QVERIFY(doc.value("annotations").isArray());
    }

    void tolerantReading()
    {
        // Each list mixes usable and odd entries: a table without a title, a bare number among the
        // entities, an edge to an unknown id and an annotation of an unknown kind.
        const QJsonObject doc{
            {"version", "9.9"},
            {"type", "something"},
            {"entities", QJsonArray{QJsonObject{{"id", "a"}, {"x", 0}, {"y", 0}},
                                    QJsonObject{{"id", "b"}, {"title", "B"}, {"x", 400}, {"y", 0}}, 42}},
            {"edges", QJsonArray{QJsonObject{{"from", "a"}, {"to", "missing"}, {"id", "lost"}},
                                 QJsonObject{{"from", "a"}, {"to", "b"}, {"id", "kept"}}}},
            {"annotations",
             QJsonArray{QJsonObject{{"kind", "note"}},
                        QJsonObject{{"kind", "group-item"}, {"title", "G"}, {"x", 10}, {"y", 10}}}},
        };
        ERScene scene;
        // Must be registered before the load. The test also fails if the warning never comes, so
        // this checks that the dropped edge is reported.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Edge references unknown entity:.*a.*->.*missing"));
        QVERIFY(scene.loadFromJson(doc));
        QCOMPARE(scene.dialect(), QString());
        // Tables a and b, plus one for the number 42, which is read as an entity with nothing but
        // defaults.
        QCOMPARE(itemsOfType<EntityItem>(scene).size(), 3);
        QVERIFY(entityTitled(scene, "Entity"));
        QVERIFY(entityTitled(scene, "B"));
        const QList<EdgeItem*> edges = itemsOfType<EdgeItem>(scene);
        QCOMPARE(edges.size(), 1);
        QCOMPARE(edges.at(0)->id(), QStringLiteral("kept"));
        // Stored without points: routed at the end of loading.
        QVERIFY(edges.at(0)->route().size() >= 2);
        const QList<GroupItem*> groups = itemsOfType<GroupItem>(scene);
        QCOMPARE(groups.size(), 1);
        // The document gives the group no size, so this is the default one.
        QCOMPARE(groups.at(0)->size(), QSizeF(240, 160));
        // The annotation of kind "note" is skipped, not turned into a text item.
        QCOMPARE(itemsOfType<TextItem>(scene).size(), 0);

        // Version and type are not carried over from the source: "9.9" and "something" are
        // replaced by the writer's own values.
        const QJsonObject written = scene.toJson();
        QCOMPARE(written.value("version").toString(), QStringLiteral("1.0"));
        QCOMPARE(written.value("type").toString(), QStringLiteral("er-diagram"));
    }

    // The source edge has no kind. The mark comes from the entity it is attached to, here the view
    // at its from end.
    void viewEdgesAreMarkedWhateverTheSourceSaid()
    {
        const QJsonObject doc{
            {"entities", QJsonArray{QJsonObject{{"id", "v"}, {"title", "V"}, {"kind", "entity-view"}},
                                    QJsonObject{{"id", "t"}, {"title", "T"}, {"x", 400}}}},
            {"edges", QJsonArray{QJsonObject{{"from", "v"}, {"to", "t"}, {"id", "e"}}}},
        };
        ERScene scene;
        scene.loadFromJson(doc);
        const QJsonArray edges = scene.toJson().value("edges").toArray();
        QCOMPARE(edges.size(), 1);
        QCOMPARE(edges.at(0).toObject().value("kind").toString(), QStringLiteral("entity-view-edge"));
    }

    // When two entities share an id, both are loaded but the later one takes over the id for edge
    // lookup, so the edge starts at "second".
    void duplicateEntityIdsAttachEdgesToTheLaterOne()
    {
        const QJsonObject doc{
            {"entities", QJsonArray{QJsonObject{{"id", "x"}, {"title", "first"}},
                                    QJsonObject{{"id", "x"}, {"title", "second"}, {"x", 300}},
                                    QJsonObject{{"id", "y"}, {"title", "other"}, {"x", 600}}}},
            {"edges", QJsonArray{QJsonObject{{"from", "x"}, {"to", "y"}}}},
        };
        ERScene scene;
        scene.loadFromJson(doc);
        const QList<EdgeItem*> edges = itemsOfType<EdgeItem>(scene);
        QCOMPARE(edges.size(), 1);
        QCOMPARE(edges.at(0)->fromEntity()->title(), QStringLiteral("second"));
        // The source edge has no id, so one is generated; 36 characters is the length of a UUID
        // without braces (32 hex digits and 4 hyphens).
        QCOMPARE(edges.at(0)->id().size(), 36);
    }

    void nestedLoadIsRefused()
    {
        ERScene scene;
        QJsonArray entities;
        for (int i = 0; i < 40; ++i)
            entities.append(
                QJsonObject{{"id", QString::number(i)}, {"title", QString("e%1").arg(i)}, {"x", i * 200}});
        bool nestedResult = true;
        bool ranNested = false;
        // A zero timer fires only when the event loop is next served. Nothing here does that
        // before the outer load, so the lambda runs inside that load, while the locals it captures
        // by reference are still alive.
        QTimer::singleShot(0, &scene, [&]() {
            ranNested = true;
            nestedResult = scene.loadFromJson(QJsonObject());
        });
        // Slow enough that the event loop is served at least once during the load.
        QElapsedTimer clock;
        clock.start();
        // The clock is started once, so the wait is about 60 ms in total, not per table: the first
        // signal uses it up and later ones return at once.
        connect(&scene, &ERScene::entityAdded, this, [&clock]() {
            while (clock.elapsed() < 60) {
            }
        });
        QTest::ignoreMessage(QtWarningMsg, "loadFromJson: a diagram is already being loaded");
        QVERIFY(scene.loadFromJson(QJsonObject{{"entities", entities}}));
        QVERIFY(ranNested);
        QVERIFY(!nestedResult);
        // The refused load was given an empty document, which would have cleared the scene, so all
        // 40 tables must still be there.
        QCOMPARE(itemsOfType<EntityItem>(scene).size(), 40);
    }
};

TESSVAR_TEST(DiagramJsonTest)
#include "DiagramJsonTest.moc"
