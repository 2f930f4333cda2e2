/*
 * Feeds the diagram reader documents that mix malformed parts with a small valid diagram, and
 * checks that the valid part comes through whole. Each data row is an in-memory JSON object that
 * starts from validCore() and mostly gets its bad parts through withExtra(). The test loads it
 * into a fresh ERScene, checks the core's table and relationship, writes the scene out, reads that
 * into a second scene and compares the two documents. Last it lays out and paints the first scene,
 * so that whatever odd items were kept pass through that code too.
 */
#include "ERSceneTestSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/LayoutScene.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// One valid table "keep" with a key row, and a valid relationship "rel" from it to table "child": every
// case adds its hostile parts to this, and none of it may be lost.
QJsonObject validCore()
{
    const QJsonObject key{{"name", "id"}, {"type", "INT"}, {"isPrimaryKey", true}, {"columnId", "c-1"}};
    return QJsonObject{
        {"entities", QJsonArray{QJsonObject{{"id", "keep"}, {"title", "orders"}, {"x", 10}, {"y", 20},
                                            {"attributes", QJsonArray{key}}},
                                QJsonObject{{"id", "child"}, {"title", "lines"}, {"x", 400}, {"y", 20}}}},
        {"edges", QJsonArray{QJsonObject{{"id", "rel"}, {"from", "keep"}, {"to", "child"}}}}};
}

// An array is added element by element behind the entries already under `key`; a key the core
// lacks, such as "annotations", starts from an empty list. Any other value replaces what is there,
// so a plain number under "entities" would wipe out the very tables the test looks for.
QJsonObject withExtra(const QString& key, const QJsonValue& extra)
{
    QJsonObject diagram = validCore();
    if (extra.isArray()) {
        QJsonArray array = diagram.value(key).toArray();
        for (const QJsonValue& value : extra.toArray())
            array.append(value);
        diagram.insert(key, array);
    } else {
        diagram.insert(key, extra);
    }
    return diagram;
}

// The x value swings between 100 and 150 while y grows by one: (100, 0), (150, 1), (100, 2) and so
// on. No two points coincide and no three in a row lie on one line.
QJsonArray hugePointList(int count)
{
    QJsonArray points;
    for (int i = 0; i < count; ++i)
        points.append(QJsonObject{{"x", 100 + (i % 2) * 50}, {"y", i}});
    return points;
}

// Gives null when no entity has the id, so callers check before use. Where ids repeat, the first
// one that itemsOfType() lists wins.
EntityItem* entityWithId(const QGraphicsScene& scene, const QString& id)
{
    for (EntityItem* entity : itemsOfType<EntityItem>(scene)) {
        if (entity->id() == id)
            return entity;
    }
    return nullptr;
}

} // namespace

// Diagram documents as a careless tool or a hostile person might write them: the reader neither
// crashes nor hangs, and keeps everything in them that is valid.
class HostileDiagramTest : public QObject {
    Q_OBJECT

private slots:
    // Filter rules hold for the whole process, which is why cleanupTestCase() sets them again
    // after the last row.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    // The rows are passed on as objects, not as JSON text, which has no notation for infinity or
    // NaN; this way both reach the reader as real doubles.
    void readerKeepsWhatIsValid_data()
    {
        QTest::addColumn<QJsonObject>("diagram");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();

        QTest::newRow("nothing hostile") << validCore();
        QTest::newRow("entity elements of every type")
            << withExtra("entities", QJsonArray{1, "text", QJsonValue(), true, QJsonArray{1, 2}});
        QTest::newRow("entity fields of the wrong types")
            << withExtra("entities", QJsonArray{QJsonObject{{"id", 5}, {"title", QJsonArray{}}, {"x", "far"},
                                                            {"y", true}, {"kind", 3}, {"perspective", "x"},
                                                            {"attributes", QJsonObject{{"a", 1}}},
                                                            {"hiddenColumns", "c-1"}, {"bgLight", 12}}});
        QTest::newRow("attribute rows of the wrong types")
            << withExtra("entities",
                         QJsonArray{QJsonObject{{"id", "odd"},
                                                {"attributes", QJsonArray{5, "row", QJsonObject{{"name", 7}},
                                                                          QJsonObject{{"badges", "PK"}}}}}});
        // 1e308 is a finite number, so a check for finiteness alone would let it pass; the limit
        // of 1e7 on the written coordinates is what covers this row.
        QTest::newRow("absurd and non-finite numbers")
            << withExtra("entities", QJsonArray{QJsonObject{{"id", "far"}, {"x", 1e308}, {"y", -1e308}},
                                                QJsonObject{{"id", "inf"}, {"x", inf}, {"y", nan}}});
        // One end unknown, one end absent, both ends of the wrong type, then two elements that are
        // no objects at all.
        QTest::newRow("edges to unknown ids")
            << withExtra("edges", QJsonArray{QJsonObject{{"id", "e1"}, {"from", "nobody"}, {"to", "keep"}},
                                             QJsonObject{{"id", "e2"}, {"from", "keep"}},
                                             QJsonObject{{"from", 5}, {"to", QJsonArray{}}}, 7, "edge"});
        // Both ends name real tables, so only the remaining fields can trip the reader.
        QTest::newRow("edge fields of the wrong types")
            << withExtra("edges", QJsonArray{QJsonObject{{"id", "e3"}, {"from", "child"}, {"to", "keep"},
                                                         {"startCard", "many"}, {"endCard", 1e300},
                                                         {"fromSlot", 5}, {"toSlot", QJsonObject{{"side", 99}}},
                                                         {"points", "none"}}});
        QTest::newRow("a huge point list")
            << withExtra("edges", QJsonArray{QJsonObject{{"id", "e4"}, {"from", "child"}, {"to", "keep"},
                                                         {"points", hugePointList(50000)}}});
        QTest::newRow("points of the wrong types")
            << withExtra("edges", QJsonArray{QJsonObject{{"id", "e5"}, {"from", "child"}, {"to", "keep"},
                                                         {"points", QJsonArray{1, "p", QJsonObject{{"x", inf}},
                                                                               QJsonObject{{"y", nan}}}}}});
        // The test never looks up a twin; the row matters for the round trip, where two entities
        // share one id.
        QTest::newRow("duplicate entity ids")
            << withExtra("entities", QJsonArray{QJsonObject{{"id", "twin"}}, QJsonObject{{"id", "twin"}}});
        QTest::newRow("annotations of the wrong types")
            << withExtra("annotations",
                         QJsonArray{5, QJsonObject{{"kind", "text-item"}, {"fontSize", "big"}, {"width", -5},
                                                   {"x", inf}},
                                    QJsonObject{{"kind", "group-item"}, {"width", 1e300}, {"height", nan}},
                                    QJsonObject{{"kind", "unknown"}}});
        QTest::newRow("top-level keys of the wrong types") << withExtra("annotations", QJsonValue(3));
        // The core has no "dialect", so the array branch of withExtra() starts an empty list and
        // the key ends up holding the array [1].
        QTest::newRow("dialect of the wrong type") << withExtra("dialect", QJsonArray{1});
    }

    void readerKeepsWhatIsValid()
    {
        QFETCH(QJsonObject, diagram);
        ERScene scene;
        // Loading has to succeed for every row: a bad part must not make the reader refuse the
        // whole document.
        QVERIFY(scene.loadFromJson(diagram));

        EntityItem* keep = entityWithId(scene, "keep");
        QVERIFY(keep);
        QCOMPARE(keep->title(), QStringLiteral("orders"));
        QCOMPARE(keep->pos(), QPointF(10, 20));
        QCOMPARE(keep->attributeCount(), 1);
        QCOMPARE(keep->attributeColumnId(0), QStringLiteral("c-1"));
        QVERIFY(entityWithId(scene, "child"));
        bool relationKept = false;
        for (EdgeItem* edge : itemsOfType<EdgeItem>(scene)) {
            // An edge that made it into the scene must have both its entities, so one with an
            // unknown end may not be left half connected.
            QVERIFY(edge->fromEntity() && edge->toEntity());
            if (edge->id() == "rel" && edge->fromEntity() == keep)
                relationKept = true;
        }
        QVERIFY(relationKept);

        // Every number written back is finite and sane, and the written document reads again the same.
        const QJsonObject written = scene.toJson();
        // The NaN default makes a coordinate that is absent or not a number fail the finiteness
        // check; the usual default of 0 would hide it.
        for (const QJsonValue& entity : written.value("entities").toArray()) {
            const double x = entity.toObject().value("x").toDouble(nan());
            const double y = entity.toObject().value("y").toDouble(nan());
            QVERIFY(std::isfinite(x) && std::isfinite(y) && std::abs(x) <= 1e7 && std::abs(y) <= 1e7);
        }
        // The second document is compared with the first one written, not with `diagram`, which
        // still holds the malformed parts.
        ERScene again;
        QVERIFY(again.loadFromJson(written));
        QCOMPARE(again.toJson(), written);

        // The whole scene survives a layout and a repaint.
        autoLayoutScene(&scene);
        // Nobody looks at the pixels, so a small image will do. The painter is declared after the
        // image and is therefore destroyed before it, as a painter must be.
        QImage image(64, 64, QImage::Format_ARGB32);
        QPainter painter(&image);
        scene.render(&painter);
    }

private:
    static double nan() { return std::numeric_limits<double>::quiet_NaN(); }
};

TESSVAR_TEST(HostileDiagramTest)
#include "HostileDiagramTest.moc"
