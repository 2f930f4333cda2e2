#include "TestRegistry.h"

#include "AutoLayoutTestScenes.h"

#include "diagram/scene/LayoutScene.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace autolayouttest;

namespace {

// `side` x `side` tables of one to three rows, rows of tables only `rowGap` apart (so that many slots
// face another table closely), and as many relationships between random tables (fixed seed), without
// routes: what an importer gives the scene.
QJsonObject randomGrid(int side, double rowGap, quint32 seed)
{
    QRandomGenerator random(seed);
    QJsonArray entities;
    const int count = side * side;
    // The tallest table (three rows) is 99 high.
    const double pitch = 99 + rowGap;
    for (int i = 0; i < count; ++i) {
        QJsonArray rows;
        for (int r = 0; r < 1 + i % 3; ++r) {
            rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("c%1").arg(r)},
                                    {QStringLiteral("type"), QStringLiteral("INTEGER")},
                                    {QStringLiteral("isPrimaryKey"), r == 0}});
        }
        entities.append(QJsonObject{{QStringLiteral("id"), entityId(i)},
                                    {QStringLiteral("title"), QStringLiteral("table_%1").arg(i)},
                                    {QStringLiteral("x"), (i % side) * 300.0},
                                    {QStringLiteral("y"), (i / side) * pitch},
                                    {QStringLiteral("attributes"), rows}});
    }
    QJsonArray edges;
    for (int k = 0; k < count; ++k) {
        const int a = int(random.bounded(count));
        const int b = (a + 1 + int(random.bounded(count - 1))) % count;
        edges.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("r%1").arg(k)},
                                 {QStringLiteral("from"), entityId(a)},
                                 {QStringLiteral("to"), entityId(b)}});
    }
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

} // namespace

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
};

TESSVAR_TEST(RouteClearanceTest)
#include "RouteClearanceTest.moc"
