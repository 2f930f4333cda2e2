#include "TestRegistry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"

#include <QGraphicsView>
#include <QJsonArray>
#include <QtTest>

// A load keeps the scene's views from painting until it is done, then lets each paint again; a view
// frozen by someone else before the load stays frozen.
class LoadViewPaintTest : public QObject {
    Q_OBJECT

private slots:
    void viewsPausedDuringLoad()
    {
        ERScene scene;
        QGraphicsView live(&scene);
        QGraphicsView frozen(&scene);
        frozen.setUpdatesEnabled(false);
        QList<bool> liveDuring;
        connect(&scene, &ERScene::entityAdded, this, [&]() { liveDuring.append(live.updatesEnabled()); });

        QJsonArray entities;
        for (int i = 0; i < 3; ++i)
            entities.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)}});
        QVERIFY(scene.loadFromJson(QJsonObject{{QStringLiteral("entities"), entities}}));

        QCOMPARE(liveDuring, (QList<bool>{false, false, false}));
        QVERIFY(live.updatesEnabled());
        QVERIFY(!frozen.updatesEnabled());
    }

    void viewDeletedDuringLoad()
    {
        // A handler may delete a view while the load runs; the end of the load must not touch it.
        ERScene scene;
        auto* view = new QGraphicsView(&scene);
        connect(&scene, &ERScene::entityAdded, this, [&]() {
            delete view;
            view = nullptr;
        });
        QVERIFY(scene.loadFromJson(QJsonObject{
            {QStringLiteral("entities"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("a")}}}}}));
        QVERIFY(!view);
    }
};

TESSVAR_TEST(LoadViewPaintTest)
#include "LoadViewPaintTest.moc"
