#include "TestRegistry.h"

#include "AutoLayoutTestScenes.h"

#include "diagram/scene/LayoutScene.h"
#include "diagram/scene/LayoutTidy.h"

#include <QtTest>

using namespace autolayouttest;

// Every route the scene computes keeps off the tables its edge does not join, so that no line is drawn on
// a table's border or under it: on load without stored routes and after the automatic layout, also when
// the laid-out diagram comes back without its routes (an export and import through draw.io).
class RouteClearanceTest : public QObject {
    Q_OBJECT

private slots:
    void loadRoutesClearOfOtherTables_data()
    {
        QTest::addColumn<double>("rowGap");
        QTest::newRow("rows 10 apart") << 10.0;
        QTest::newRow("rows 14 apart") << 14.0;
        QTest::newRow("rows 40 apart") << 40.0;
    }
    void loadRoutesClearOfOtherTables()
    {
        QFETCH(double, rowGap);
        ERScene scene;
        loadQuietly(scene, randomGrid(8, rowGap, 45));
        QCOMPARE(edgesOf(scene).size(), 64);
        QStringList found;
        QCOMPARE(segmentsOnOtherTables(scene, &found), 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QCOMPARE(crossingRoutes(scene), 0);
    }

    // Two routes run down one channel 2.5 apart, beside a table (`beside` away from its left border) and,
    // where `wall` is set, beside another one on the other side too: they move apart to read as two
    // lines, and neither goes onto a table.
    void bundledRoutesMoveApart_data()
    {
        QTest::addColumn<double>("beside");
        QTest::addColumn<bool>("wall");
        QTest::newRow("open channel") << 20.0 << false;
        QTest::newRow("table close on the left") << 20.0 << true;
        QTest::newRow("lines close to the table") << 9.0 << false;
    }
    void bundledRoutesMoveApart()
    {
        QFETCH(double, beside);
        QFETCH(bool, wall);
        QJsonArray entities{oneKeyTable(QStringLiteral("a"), 0, 0), oneKeyTable(QStringLiteral("b"), 0, 300),
                            oneKeyTable(QStringLiteral("c"), 800, 0),
                            oneKeyTable(QStringLiteral("d"), 800, 300),
                            oneKeyTable(QStringLiteral("middle"), 420, 100)};
        if (wall)
            entities.append(oneKeyTable(QStringLiteral("wall"), 200, 100));
        const QJsonArray edges{QJsonObject{{QStringLiteral("id"), QStringLiteral("ad")},
                                           {QStringLiteral("from"), QStringLiteral("a")},
                                           {QStringLiteral("to"), QStringLiteral("d")}},
                               QJsonObject{{QStringLiteral("id"), QStringLiteral("bc")},
                                           {QStringLiteral("from"), QStringLiteral("b")},
                                           {QStringLiteral("to"), QStringLiteral("c")}}};
        ERScene scene;
        loadQuietly(scene,
                    QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}});
        const QList<EdgeItem*> all = edgesOf(scene);
        QCOMPARE(all.size(), 2);
        QRectF middle;
        QRectF wallBox;
        for (EntityItem* entity : entitiesOf(scene)) {
            if (entity->title() == QLatin1String("middle"))
                middle = entity->sceneBoundingRect();
            if (entity->title() == QLatin1String("wall"))
                wallBox = entity->sceneBoundingRect();
        }
        double channel = middle.left() - beside;
        // With the wall, the channel's other border lies as close: the lines can only spread towards
        // the middle one.
        if (wall)
            QVERIFY(wallBox.right() < channel - 4);
        for (EdgeItem* edge : all) {
            QCOMPARE(edge->fromSlot()->side, SlotSide::Right);
            QCOMPARE(edge->toSlot()->side, SlotSide::Left);
            const QPointF start = edge->fromSlot()->anchorScenePos();
            const QPointF end = edge->toSlot()->anchorScenePos();
            edge->applyRoute({start, QPointF(channel, start.y()), QPointF(channel, end.y()), end});
            channel += 2.5;
        }
        QVERIFY(closeParallelPairs(scene, 3.0) > 0);

        spreadBundledSegments(all, {true, true});
        QStringList found;
        closeParallelPairs(scene, 8.0, &found);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        segmentsOnOtherTables(scene, &found);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Routes found on load move apart where they run close beside each other: far fewer close pairs
    // remain than among the same routes found one by one, and none goes onto a table.
    void loadRoutesRunApart()
    {
        ERScene scene;
        loadQuietly(scene, randomGrid(8, 40.0, 45));
        QStringList found;
        QCOMPARE(segmentsOnOtherTables(scene, &found), 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        const int spread = closeParallelPairs(scene, 6.0);
        for (EdgeItem* edge : edgesOf(scene))
            edge->recomputeRoute();
        const int oneByOne = closeParallelPairs(scene, 6.0);
        QVERIFY2(spread * 2 <= oneByOne,
                 qPrintable(QStringLiteral("%1 close pairs, %2 before").arg(spread).arg(oneByOne)));
    }

    void layoutAndReloadKeepClear_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("40 entities") << 40;
        QTest::newRow("90 entities") << 90;
    }
    void layoutAndReloadKeepClear()
    {
        QFETCH(int, count);
        ERScene scene;
        loadQuietly(scene, generatedDiagram(count));
        autoLayoutScene(&scene);
        QStringList found;
        QCOMPARE(segmentsOnOtherTables(scene, &found), 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        ERScene reloaded;
        loadQuietly(reloaded, withoutRoutes(scene.toJson()));
        QCOMPARE(segmentsOnOtherTables(reloaded, &found), 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A tall table reaches down over the top of the table below it (an import's grid places them so).
    // The lower table's lines lead to tables up on the left, so the load would spread their slots to the
    // top of its left side, under the tall one, where every route runs through it: the slots spread
    // below the tall table instead, and every route keeps off the tables it does not join.
    void loadSpreadsSlotsOffCoveringTables_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("two lines") << 2;
        QTest::newRow("four lines") << 4;
    }
    void loadSpreadsSlotsOffCoveringTables()
    {
        QFETCH(int, lines);
        auto table = [](const QString& id, double x, double y, int rows) {
            QJsonObject t = oneKeyTable(id, x, y);
            QJsonArray attributes = t.value(QStringLiteral("attributes")).toArray();
            for (int r = 1; r < rows; ++r) {
                attributes.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("c%1").arg(r)},
                                              {QStringLiteral("type"), QStringLiteral("INTEGER")}});
            }
            t.insert(QStringLiteral("attributes"), attributes);
            return t;
        };
        QJsonArray entities{table(QStringLiteral("tall"), 0, 0, 8), table(QStringLiteral("low"), 0, 120, 8)};
        QJsonArray edges;
        for (int i = 0; i < lines; ++i) {
            const QString far = QStringLiteral("far%1").arg(i);
            entities.append(oneKeyTable(far, -900, -400 + 60.0 * i));
            edges.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)},
                                     {QStringLiteral("from"), far},
                                     {QStringLiteral("to"), QStringLiteral("low")}});
        }
        ERScene scene;
        loadQuietly(scene,
                    QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}});
        EntityItem* tall = nullptr;
        EntityItem* low = nullptr;
        for (EntityItem* entity : entitiesOf(scene)) {
            if (entity->id() == QLatin1String("tall"))
                tall = entity;
            else if (entity->id() == QLatin1String("low"))
                low = entity;
        }
        QVERIFY(tall && low);
        // The fixture: the tall table covers the top of the low one's left side, and not all of it.
        const QRectF tallBox = tall->mapRectToScene(tall->rect());
        const QRectF lowBox = low->mapRectToScene(low->rect());
        QVERIFY(tallBox.left() <= lowBox.left() && tallBox.bottom() > lowBox.top() + 20 &&
                tallBox.bottom() < lowBox.bottom() - 20 * lines);
        int onLeft = 0;
        for (const SlotItem* slot : low->slotPool()) {
            if (!slot->edge)
                continue;
            QCOMPARE(slot->side, SlotSide::Left);
            ++onLeft;
            QVERIFY2(slot->scenePos().y() > tallBox.bottom() + 2,
                     qPrintable(QStringLiteral("slot at %1, tall table down to %2")
                                    .arg(slot->scenePos().y())
                                    .arg(tallBox.bottom())));
        }
        QCOMPARE(onLeft, lines);
        QStringList found;
        QCOMPARE(segmentsOnOtherTables(scene, &found), 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QCOMPARE(crossingRoutes(scene), 0);
    }
};

TESSVAR_TEST(RouteClearanceTest)
#include "RouteClearanceTest.moc"
