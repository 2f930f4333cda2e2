/*
 * Puts whole ERScenes through damaging input and checks that the items left in them stay
 * consistent. The cases are an entity deleted while its edge lives on, positions near the limit of
 * a double, bad coordinates in diagram JSON, and two edges sharing one id. Scenes are filled from
 * JSON or item by item, then laid out, edited or written back. The helpers at the top find
 * entities, edges and rows again by id or name, so the checks don't depend on item order.
 */
#include "ERSceneTestSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/LayoutScene.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Malformed text gives an empty object here, not an error, because the parse error is not
// requested.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

EntityItem* entityWithId(const QGraphicsScene& scene, const QString& id)
{
    for (EntityItem* entity : itemsOfType<EntityItem>(scene)) {
        if (entity->id() == id)
            return entity;
    }
    return nullptr;
}

// Direction counts: an edge from b to a is not found as a to b. Edges missing an end are skipped
// before their ids are read, so an edge whose entity was deleted can no longer be looked up this
// way.
EdgeItem* edgeBetween(const QGraphicsScene& scene, const QString& from, const QString& to)
{
    for (EdgeItem* edge : itemsOfType<EdgeItem>(scene)) {
        if (edge->fromEntity() && edge->toEntity() && edge->fromEntity()->id() == from &&
            edge->toEntity()->id() == to)
            return edge;
    }
    return nullptr;
}

// Both edges meet at b, so deleting a cuts ab and leaves bc with its two ends as the edge to
// compare against.
const char* const kThreeInALine =
    "{\"entities\":[{\"id\":\"a\"},{\"id\":\"b\",\"x\":400},{\"id\":\"c\",\"x\":0,\"y\":300}],"
    "\"edges\":[{\"id\":\"ab\",\"from\":\"a\",\"to\":\"b\"},{\"id\":\"bc\",\"from\":\"b\",\"to\":\"c\"}]}";

// Gives the index of the first row with that name, or -1, which callers must rule out before using
// it as an index.
int rowNamed(const EntityItem* entity, const QString& name)
{
    for (int i = 0; i < entity->attributeCount(); ++i) {
        if (entity->attributeName(i) == name)
            return i;
    }
    return -1;
}

} // namespace

// Hostile sequences on a whole scene: items deleted under edges that still point at them.
class SceneRobustnessTest : public QObject {
    Q_OBJECT

private slots:
    // Each string picks a branch in the test below. The last branch takes whatever the earlier
    // ones don't match, so a new row needs a branch of its own.
    void edgeOutlivingItsEntityNeverTouchesItsSlots_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("auto layout") << QStringLiteral("layout");
        QTest::newRow("route points") << QStringLiteral("route");
        QTest::newRow("slot drag preview") << QStringLiteral("preview");
        QTest::newRow("loaded route") << QStringLiteral("adopt");
    }

    // Deletes the entity at the start of ab, runs one action with ab still in the scene, then
    // checks that bc and the edge list of b are unharmed.
    void edgeOutlivingItsEntityNeverTouchesItsSlots()
    {
        QFETCH(QString, action);
        ERScene scene;
        QVERIFY(scene.loadFromJson(parse(kThreeInALine)));
        // The pointer is taken before the deletion, since edgeBetween needs both ends to find an
        // edge.
        EdgeItem* ab = edgeBetween(scene, "a", "b");
        QVERIFY(ab);
        EntityItem* a = entityWithId(scene, "a");
        // removeItem hands ownership back to the caller, so the entity has to be deleted here.
        scene.removeItem(a);
        delete a;

        // Only the lost end is cleared: the source entity and slot become null, while the slot on
        // b stays.
        QCOMPARE(ab->fromEntity(), nullptr);
        QCOMPARE(ab->fromSlot(), nullptr);
        QVERIFY(ab->toSlot());
        // A stepped route: right to x = 200, down 40, then right again to x = 400.
        const QList<QPointF> points{QPointF(0, 0), QPointF(200, 0), QPointF(200, 40), QPointF(400, 40)};
        if (action == "layout")
            autoLayoutScene(&scene);
        else if (action == "route")
            ab->setRoutePoints(points);
        else if (action == "preview")
            ab->showSlotDragPreview();
        else
            ab->adoptLoadedRoute(points);

        // The edge between the two survivors still runs from slot to slot.
        EdgeItem* bc = edgeBetween(scene, "b", "c");
        QVERIFY(bc);
        QVERIFY(bc->route().size() >= 2);
        QVERIFY(qAbs(bc->route().first().x() - bc->fromSlot()->anchorScenePos().x()) < 0.5);
        QVERIFY(qAbs(bc->route().last().y() - bc->toSlot()->anchorScenePos().y()) < 0.5);
        // Two edges touched b. Deleting ab directly must also take it off b's list, leaving bc as
        // the single entry.
        delete ab;
        QCOMPARE(entityWithId(scene, "b")->edges().size(), 1);
    }

    void layoutOfAbsurdPositionsKeepsThemApart_data()
    {
        QTest::addColumn<QList<QPointF>>("positions");
        // Next to 1e200 an offset of a few hundred is lost to rounding, so 1e200 + 300 equals
        // 1e200 and boxes shifted by such a centre would land on one spot.
        QTest::newRow("around 1e200") << QList<QPointF>{{1e200, 0}, {1e200, 300}, {0, 1e200}, {300, 0}};
        // Differences between these positions reach 2e308, which overflows to infinity.
        QTest::newRow("plus and minus 1e308")
            << QList<QPointF>{{1e308, 1e308}, {-1e308, -1e308}, {1e308, -1e308}, {-1e308, 1e308}};
    }

    // The recentring shift must not swamp the layout's offsets nor turn positions infinite.
    void layoutOfAbsurdPositionsKeepsThemApart()
    {
        QFETCH(QList<QPointF>, positions);
        ERScene scene;
        QList<EntityItem*> entities;
        for (int i = 0; i < positions.size(); ++i) {
            auto* entity = new EntityItem(QStringLiteral("t%1").arg(i), QSizeF(150, 70));
            entity->setId(QStringLiteral("t%1").arg(i));
            scene.addItem(entity);
            entity->setPos(positions[i]);
            entities.append(entity);
        }
        // Links the first entity to each of the others, so the layout gets one connected star and
        // not four loose tables.
        for (int i = 1; i < entities.size(); ++i)
            scene.createEdge(entities[0], entities[i], false);
        autoLayoutScene(&scene);

        QList<QRectF> boxes;
        for (EntityItem* entity : entities) {
            QVERIFY(std::isfinite(entity->pos().x()) && std::isfinite(entity->pos().y()));
            QVERIFY(std::abs(entity->pos().x()) <= 2e7 && std::abs(entity->pos().y()) <= 2e7);
            boxes.append(entity->sceneBoundingRect());
        }
        // Starting j at i + 1 compares each pair once, six pairs for four boxes, and never a box
        // with itself.
        for (int i = 0; i < boxes.size(); ++i) {
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
        const QJsonObject written = scene.toJson();
        for (const QJsonValue& entity : written.value("entities").toArray())
            QVERIFY(entity.toObject().value("x").isDouble() && entity.toObject().value("y").isDouble());
    }

    // Finite numbers are held within plus and minus 1e7, so 1e308 becomes 1e7. Infinity, NaN and
    // text fall back to 0, and the text "12" is not converted to a number.
    void fileCoordinatesAreClamped_data()
    {
        QTest::addColumn<QJsonValue>("x");
        QTest::addColumn<double>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("ordinary") << QJsonValue(120.5) << 120.5;
        QTest::newRow("1e308") << QJsonValue(1e308) << 1e7;
        QTest::newRow("-1e200") << QJsonValue(-1e200) << -1e7;
        // JSON text has no way to write infinity or NaN, so the diagram is built as objects in
        // memory and not parsed from a string.
        QTest::newRow("infinite") << QJsonValue(inf) << 0.0;
        QTest::newRow("not a number") << QJsonValue(std::numeric_limits<double>::quiet_NaN()) << 0.0;
        QTest::newRow("text") << QJsonValue(QStringLiteral("12")) << 0.0;
    }

    // Every coordinate of the diagram JSON: entity, text and group positions, slot positions, route points.
    void fileCoordinatesAreClamped()
    {
        QFETCH(QJsonValue, x);
        QFETCH(double, expected);
        const QJsonObject point{{"x", x}, {"y", 40}};
        // The tested value goes into every x of the diagram except that of b, and into the group's
        // width as well, so one load covers all the readers.
        const QJsonObject diagram{
            {"entities", QJsonArray{QJsonObject{{"id", "a"}, {"x", x}, {"y", 0}},
                                    QJsonObject{{"id", "b"}, {"x", 400}, {"y", 0}}}},
            {"edges", QJsonArray{QJsonObject{{"id", "ab"}, {"from", "a"}, {"to", "b"},
                                             {"points", QJsonArray{point, point, point, point}}}}},
            {"annotations",
             QJsonArray{QJsonObject{{"kind", "text-item"}, {"id", "t"}, {"text", "note"}, {"x", x}, {"y", 0}},
                        QJsonObject{{"kind", "group-item"}, {"id", "g"}, {"title", "G"}, {"x", x}, {"y", 0},
                                    {"width", x}}}}};
        ERScene scene;
        QVERIFY(scene.loadFromJson(diagram));
        QCOMPARE(entityWithId(scene, "a")->pos().x(), expected);
        const QJsonObject written = scene.toJson();
        const QJsonArray annotations = written.value("annotations").toArray();
        // Both annotations must survive the load even when their coordinates are unusable.
        QCOMPARE(annotations.size(), 2);
        for (const QJsonValue& annotation : annotations) {
            QCOMPARE(annotation.toObject().value("x").toDouble(), expected);
            // Only an upper limit is checked, since the tested value may be negative or not a
            // number; a width absent from the object reads as 0 and passes.
            QVERIFY(annotation.toObject().value("width").toDouble() <= 1e7);
        }
        for (const QJsonValue& p : written.value("edges").toArray().at(0).toObject().value("points").toArray()) {
            QVERIFY(std::isfinite(p.toObject().value("x").toDouble()));
            // The extra 1000 leaves room for route points beyond an entity's own position, such as
            // a slot on the right side of a table placed at x = 1e7.
            QVERIFY(std::abs(p.toObject().value("x").toDouble()) <= 1e7 + 1000);
        }
    }

    // With a shared child, both rows that name edge r sit in c, so the id alone can't tell which
    // relationship they belong to. With another child they are split between c and d.
    void repeatedEdgeIdIsRenewed_data()
    {
        QTest::addColumn<QString>("secondChild");
        QTest::newRow("shared child") << QStringLiteral("c");
        QTest::newRow("other child") << QStringLiteral("d");
    }

    // Two edges that share an id in the file: the later one gets a new id and its foreign-key rows follow
    // it, so removing one relationship leaves the other whole.
    void repeatedEdgeIdIsRenewed()
    {
        QFETCH(QString, secondChild);
        // Builds one attribute row. A null edge leaves out both foreign-key fields, so the row is
        // a plain column.
        auto row = [](const char* name, bool key, const char* edge) {
            QJsonObject object{{"name", name}, {"type", "INT"}, {"isPrimaryKey", key}};
            if (edge)
                object.insert("fkEdgeId", edge), object.insert("isForeignKey", true);
            return object;
        };
        QJsonArray cRows{row("c_id", true, nullptr), row("a_id", false, "r")};
        QJsonArray dRows{row("d_id", true, nullptr)};
        (secondChild == "c" ? cRows : dRows).append(row("b_id", false, "r"));
        // Both edges are written with id r, and their order matters: a to c comes first and keeps
        // the id.
        const QJsonObject diagram{
            {"entities", QJsonArray{QJsonObject{{"id", "a"}, {"attributes", QJsonArray{row("a_id", true, nullptr)}}},
                                    QJsonObject{{"id", "b"}, {"x", 300}, {"attributes", QJsonArray{row("b_id", true, nullptr)}}},
                                    QJsonObject{{"id", "c"}, {"y", 300}, {"attributes", cRows}},
                                    QJsonObject{{"id", "d"}, {"x", 300}, {"y", 300}, {"attributes", dRows}}}},
            {"edges", QJsonArray{QJsonObject{{"id", "r"}, {"from", "a"}, {"to", "c"}},
                                 QJsonObject{{"id", "r"}, {"from", "b"}, {"to", secondChild}}}}};
        ERScene scene;
        QVERIFY(scene.loadFromJson(diagram));
        // The edges are looked up by their ends because the id can't tell them apart in the file.
        EdgeItem* first = edgeBetween(scene, "a", "c");
        EdgeItem* second = edgeBetween(scene, "b", secondChild);
        QVERIFY(first && second);
        QCOMPARE(first->id(), QStringLiteral("r"));
        QVERIFY(second->id() != QStringLiteral("r") && !second->id().isEmpty());

        EntityItem* child = entityWithId(scene, secondChild);
        const int bRow = rowNamed(child, "b_id");
        QVERIFY(bRow >= 0);
        // This row was loaded with r, so matching the second edge's id shows that it was rewritten
        // along with the edge.
        QCOMPARE(child->attributeFkEdgeId(bRow), second->id());
        EntityItem* c = entityWithId(scene, "c");
        QCOMPARE(c->attributeFkEdgeId(rowNamed(c, "a_id")), QStringLiteral("r"));

        // The user removes the first relationship: the second one and its row stay.
        c->deleteEdgesById(QStringLiteral("r"));
        // The call is made on c, yet the count covers the whole scene: of two edges only the one
        // still called r may go.
        QCOMPARE(scene.edgeCount(), 1);
        QCOMPARE(edgeBetween(scene, "b", secondChild), second);
        // The row is searched for again because removing the other relationship may shift the
        // indices, which makes the earlier bRow unreliable.
        QCOMPARE(child->attributeFkEdgeId(rowNamed(child, "b_id")), second->id());
    }
};

TESSVAR_TEST(SceneRobustnessTest)
#include "SceneRobustnessTest.moc"
