#include "ERSceneTestSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/LayoutScene.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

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

EdgeItem* edgeBetween(const QGraphicsScene& scene, const QString& from, const QString& to)
{
    for (EdgeItem* edge : itemsOfType<EdgeItem>(scene)) {
        if (edge->fromEntity() && edge->toEntity() && edge->fromEntity()->id() == from &&
            edge->toEntity()->id() == to)
            return edge;
    }
    return nullptr;
}

const char* const kThreeInALine =
    "{\"entities\":[{\"id\":\"a\"},{\"id\":\"b\",\"x\":400},{\"id\":\"c\",\"x\":0,\"y\":300}],"
    "\"edges\":[{\"id\":\"ab\",\"from\":\"a\",\"to\":\"b\"},{\"id\":\"bc\",\"from\":\"b\",\"to\":\"c\"}]}";

} // namespace

// Hostile sequences on a whole scene: items deleted under edges that still point at them.
class SceneRobustnessTest : public QObject {
    Q_OBJECT

private slots:
    void edgeOutlivingItsEntityNeverTouchesItsSlots_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("auto layout") << QStringLiteral("layout");
        QTest::newRow("route points") << QStringLiteral("route");
        QTest::newRow("slot drag preview") << QStringLiteral("preview");
        QTest::newRow("loaded route") << QStringLiteral("adopt");
    }

    void edgeOutlivingItsEntityNeverTouchesItsSlots()
    {
        QFETCH(QString, action);
        ERScene scene;
        QVERIFY(scene.loadFromJson(parse(kThreeInALine)));
        EdgeItem* ab = edgeBetween(scene, "a", "b");
        QVERIFY(ab);
        EntityItem* a = entityWithId(scene, "a");
        scene.removeItem(a);
        delete a;

        QCOMPARE(ab->fromEntity(), nullptr);
        QCOMPARE(ab->fromSlot(), nullptr);
        QVERIFY(ab->toSlot());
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
        delete ab;
        QCOMPARE(entityWithId(scene, "b")->edges().size(), 1);
    }
};

TESSVAR_TEST(SceneRobustnessTest)
#include "SceneRobustnessTest.moc"
