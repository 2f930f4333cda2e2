#include "TestRegistry.h"

#include "AutoLayoutTestScenes.h"
#include "EntityDragSupport.h"
#include "RouteFigures.h"

#include "diagram/edges/EdgeRoutePasses.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/LayoutScene.h"

#include <QtTest>

using namespace autolayouttest;

namespace {

// A table of `rows` rows at (x, y), its id also its title.
QJsonObject tableOf(const QString& id, int rows, double x, double y)
{
    return tableOfRows(id, x, y, rows, QStringLiteral("column_%1"));
}

QJsonObject edgeOf(const QString& id, const QString& from, const QString& to)
{
    return QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
}

QJsonObject diagramOf(const QJsonArray& entities, const QJsonArray& edges)
{
    return QJsonObject{{QStringLiteral("entities"), entities}, {QStringLiteral("edges"), edges}};
}

// Two wide tables side by side, close, each with two relationships to itself.
QJsonObject wideTablesWithLoops()
{
    return diagramOf(
        {tableOf(QStringLiteral("accounts"), 60, 0, 0), tableOf(QStringLiteral("parties"), 45, 260, 0)},
        {edgeOf(QStringLiteral("l1"), QStringLiteral("accounts"), QStringLiteral("accounts")),
         edgeOf(QStringLiteral("l2"), QStringLiteral("accounts"), QStringLiteral("accounts")),
         edgeOf(QStringLiteral("l3"), QStringLiteral("parties"), QStringLiteral("parties")),
         edgeOf(QStringLiteral("l4"), QStringLiteral("parties"), QStringLiteral("parties")),
         edgeOf(QStringLiteral("r1"), QStringLiteral("accounts"), QStringLiteral("parties"))});
}

// A link table with two keys to one parent, and a third table.
QJsonObject linkTableTwoKeys()
{
    return diagramOf({tableOf(QStringLiteral("posts"), 12, 0, 0),
                      tableOf(QStringLiteral("post_links"), 4, 400, 40),
                      tableOf(QStringLiteral("users"), 6, 0, 400)},
                     {edgeOf(QStringLiteral("k1"), QStringLiteral("posts"), QStringLiteral("post_links")),
                      edgeOf(QStringLiteral("k2"), QStringLiteral("posts"), QStringLiteral("post_links")),
                      edgeOf(QStringLiteral("k3"), QStringLiteral("users"), QStringLiteral("posts"))});
}

// A table with a relationship to itself beside an unrelated table, close above it.
QJsonObject loopBesideTable()
{
    return diagramOf(
        {tableOf(QStringLiteral("employees"), 20, 0, 0), tableOf(QStringLiteral("notes"), 3, -10, -110)},
        {edgeOf(QStringLiteral("m1"), QStringLiteral("employees"), QStringLiteral("employees"))});
}

// A busy table with several loops and many neighbours, some close.
QJsonObject busyTable()
{
    QJsonArray entities{tableOf(QStringLiteral("hub"), 95, 0, 0)};
    QJsonArray edges;
    for (int i = 0; i < 4; ++i)
        edges.append(edgeOf(QStringLiteral("self%1").arg(i), QStringLiteral("hub"), QStringLiteral("hub")));
    for (int i = 0; i < 8; ++i) {
        const QString id = QStringLiteral("t%1").arg(i);
        entities.append(tableOf(id, 2 + i % 4, (i % 2) ? 420 : -380, 120.0 * i));
        edges.append(edgeOf(QStringLiteral("e%1").arg(i), QStringLiteral("hub"), id));
    }
    return diagramOf(entities, edges);
}

using Maker = QJsonObject (*)();

QList<QPair<const char*, Maker>> fixtures()
{
    return {{"two wide tables with two loops each", &wideTablesWithLoops},
            {"link table with two keys to one parent", &linkTableTwoKeys},
            {"loop beside an unrelated table", &loopBesideTable},
            {"busy table with four loops", &busyTable}};
}

QString routesText(QGraphicsScene& scene)
{
    QStringList lines;
    for (EdgeItem* edge : edgesOf(scene)) {
        QStringList points;
        for (const QPointF& p : edge->route())
            points << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
        lines << edge->id() + QStringLiteral(": ") + points.join(QLatin1Char(' '));
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Small diagrams that show each way lines became unreadable: loops of wide tables on top of each other,
// two relationships between one pair of tables on one lane, a loop along a table it does not join. Each is
// routed on load, after Auto layout and after a drag; no two lines run on top of one another and no line
// runs along a table it does not join, and the same diagram gives the same routes twice.
class RouteReadabilityTest : public QObject {
    Q_OBJECT

private slots:
    void readableOnLoadLayoutAndDrag_data()
    {
        QTest::addColumn<int>("fixture");
        for (int i = 0; i < fixtures().size(); ++i)
            QTest::newRow(fixtures()[i].first) << i;
    }
    void readableOnLoadLayoutAndDrag()
    {
        QFETCH(int, fixture);
        ERScene scene;
        loadQuietly(scene, fixtures()[fixture].second());
        QStringList found;
        auto check = [&](const QString& step) {
            const routefigures::Figures f = routefigures::measure(scene);
            if (!f.clean())
                found << step + QStringLiteral(": ") + f.found.join(QStringLiteral("; "));
        };
        check(QStringLiteral("load"));
        autoLayoutScene(&scene);
        check(QStringLiteral("Auto layout"));
        QList<EntityItem*> tables = entitiesOf(scene);
        std::sort(tables.begin(), tables.end(),
                  [](EntityItem* a, EntityItem* b) { return a->edges().size() > b->edges().size(); });
        entitydrag::dragBy(scene, tables.first(), QPointF(0, 60));
        EdgeItem::flushPendingRefreshes();
        check(QStringLiteral("drag"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void sameRoutesTwice_data() { readableOnLoadLayoutAndDrag_data(); }
    void sameRoutesTwice()
    {
        QFETCH(int, fixture);
        QString first;
        for (int run = 0; run < 2; ++run) {
            ERScene scene;
            loadQuietly(scene, fixtures()[fixture].second());
            autoLayoutScene(&scene);
            const QString routes = routesText(scene);
            if (run == 0)
                first = routes;
            else
                QCOMPARE(routes, first);
        }
    }

    // The last step of a drag: a moved line that runs along a table it does not join (as the spreading may
    // leave it, or the router from its slots alone) searches a route clear of it from the same slots where
    // another corridor has room. Here its inner segment runs in a slit between two tables, or beside one.
    void dragStepClearsLineAlongTable_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::newRow("between two tables") << true << true;
        QTest::newRow("right of the segment") << false << true;
        QTest::newRow("left of the segment") << true << false;
    }
    void dragStepClearsLineAlongTable()
    {
        QFETCH(bool, left);
        QFETCH(bool, right);
        ERScene scene;
        loadQuietly(
            scene,
            diagramOf({tableOf(QStringLiteral("a"), 4, 0, 0), tableOf(QStringLiteral("b"), 4, 600, 300),
                       tableOf(QStringLiteral("c"), 3, 0, 1000), tableOf(QStringLiteral("d"), 3, 0, 1300)},
                      {edgeOf(QStringLiteral("e1"), QStringLiteral("a"), QStringLiteral("b"))}));
        EdgeItem* edge = edgesOf(scene).first();
        const QList<QPointF> was = edge->route();
        QCOMPARE(was.size(), 4);
        QVERIFY(routefigures::measure(scene).clean());
        // The tables' borders a stroke or two off the vertical inner segment, halfway along it.
        for (EntityItem* table : entitiesOf(scene)) {
            const bool c = table->title() == QStringLiteral("c");
            if ((c && !right) || (table->title() == QStringLiteral("d") && !left) ||
                (!c && table->title() != QStringLiteral("d")))
                continue;
            const QRectF box = table->sceneBoundingRect();
            const double x = c ? was[1].x() + 2.0 : was[1].x() - 2.0 - box.width();
            table->setPos(table->pos() + QPointF(x - box.left(), (was[1].y() + was[2].y()) / 2 -
                                                                     box.height() / 2 - box.top()));
        }
        QCOMPARE(edge->route(), was);
        QVERIFY(routefigures::measure(scene).alongTables > 0);
        spreadMovedRoutes(&scene, {edge});
        const routefigures::Figures f = routefigures::measure(scene);
        QVERIFY2(f.clean(), qPrintable(f.found.join(QLatin1Char('\n'))));
        QCOMPARE(edge->route().first(), was.first());
        QCOMPARE(edge->route().last(), was.last());
    }

    // A file that gives each edge's slots but no route keeps the slots where it put them; the slots it
    // does not give are spread along their sides.
    void givenSlotsKeptOnLoad()
    {
        QJsonObject edge = edgeOf(QStringLiteral("s1"), QStringLiteral("a"), QStringLiteral("b"));
        edge.insert(
            QStringLiteral("fromSlot"),
            QJsonObject{{QStringLiteral("side"), 1}, {QStringLiteral("x"), 140}, {QStringLiteral("y"), 10}});
        edge.insert(
            QStringLiteral("toSlot"),
            QJsonObject{{QStringLiteral("side"), 0}, {QStringLiteral("x"), 0}, {QStringLiteral("y"), 20}});
        const QJsonObject other = edgeOf(QStringLiteral("s2"), QStringLiteral("a"), QStringLiteral("b"));
        const QJsonObject third = edgeOf(QStringLiteral("s3"), QStringLiteral("a"), QStringLiteral("b"));
        ERScene scene;
        loadQuietly(
            scene, diagramOf({tableOf(QStringLiteral("a"), 4, 0, 0), tableOf(QStringLiteral("b"), 4, 400, 0)},
                             {edge, other, third}));
        QList<EdgeItem*> edges = edgesOf(scene);
        std::sort(edges.begin(), edges.end(), [](EdgeItem* x, EdgeItem* y) { return x->id() < y->id(); });
        QCOMPARE(edges.size(), 3);
        QCOMPARE(edges[0]->fromSlot()->side, SlotSide::Right);
        // On the right border of its table, where the file put it.
        EntityItem* a = edges[0]->fromEntity();
        QCOMPARE(edges[0]->fromSlot()->pos(), QPointF(a->rect().right(), 10));
        QCOMPARE(edges[0]->toSlot()->pos().y(), 20.0);
        // The others are spread, apart from the given one and from each other.
        QList<double> ys;
        for (EdgeItem* e : std::as_const(edges)) {
            if (e->fromSlot()->side == SlotSide::Right)
                ys << e->fromSlot()->pos().y();
        }
        std::sort(ys.begin(), ys.end());
        for (int i = 1; i < ys.size(); ++i)
            QVERIFY2(ys[i] - ys[i - 1] >= kLineGap,
                     qPrintable(QStringLiteral("slots at %1 and %2").arg(ys[i - 1]).arg(ys[i])));
        QVERIFY2(routefigures::measure(scene).clean(),
                 qPrintable(routefigures::measure(scene).found.join(QLatin1Char('\n'))));
    }
};

TESSVAR_TEST(RouteReadabilityTest)
#include "RouteReadabilityTest.moc"
