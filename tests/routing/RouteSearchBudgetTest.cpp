#include "TestRegistry.h"

#include "diagram/routing/CandidateRouter.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteObstacleIndex.h"
#include "diagram/routing/RoutingRules.h"

#include <QtTest>

using S = SlotSide;
using Route = QList<QPointF>;

namespace {

// A dense field of `columns` x `rows` boxes 165 wide, 170 across and 120 down, 30 to 150 high: the
// passages between columns are too narrow for a line and the taller boxes close the gap to the row
// below, so a long route winds through a maze.
QList<QRectF> denseField(int columns, int rows)
{
    QList<QRectF> boxes;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i)
            boxes << QRectF(i * 170.0, j * 120.0, 165.0, 30.0 + 24.0 * ((j * columns + i) * 7 % 6));
    }
    return boxes;
}

OrthogonalRouteSearch::ObstacleQuery queryOf(const QList<QRectF>& boxes)
{
    return [boxes](const QRectF& region) {
        QList<QRectF> out;
        for (const QRectF& b : boxes) {
            if (b.intersects(region))
                out << insetRect(b);
        }
        return out;
    };
}

// Whether the route runs at right angles from one port to the other and touches none of the boxes.
bool laidClearOf(const Route& route, QPointF fromPort, QPointF toPort, const QList<QRectF>& boxes)
{
    QList<QRectF> obstacles;
    for (const QRectF& b : boxes)
        obstacles << insetRect(b);
    return route.size() >= 2 && route.first() == fromPort && route.last() == toPort &&
           isAxisParallelRoute(route) && countRectHits(route, obstacles) == 0;
}

} // namespace

// The route search expands a bounded number of states per route, however large and maze-like the
// diagram: it counts them, never times them.
class RouteSearchBudgetTest : public QObject {
    Q_OBJECT

private slots:
    void statesPerRouteStayWithinBudget_data()
    {
        QTest::addColumn<bool>("walledIn");
        QTest::addColumn<bool>("found");
        QTest::newRow("across a dense field of 1,200 boxes") << false << true;
        QTest::newRow("to a box walled in among 1,200") << true << false;
    }

    void statesPerRouteStayWithinBudget()
    {
        QFETCH(bool, walledIn);
        QFETCH(bool, found);
        const int columns = 40;
        const int rows = 30;
        QList<QRectF> field = denseField(columns, rows);
        // From the right side of a box near the top left corner to the left side of one near the bottom
        // right: the two ends leave the field's obstacles.
        const QRectF from = field.at(2 * columns + 2);
        const QRectF to = field.at((rows - 3) * columns + columns - 4);
        field.removeAll(from);
        field.removeAll(to);
        if (walledIn) {
            // A closed ring of overlapping boxes round the goal: no route reaches it, and without a bound
            // the search would try every state of the field first.
            const QRectF ring = to.adjusted(-12, -12, 12, 12);
            field << QRectF(ring.left(), ring.top(), ring.width(), 6)
                  << QRectF(ring.left(), ring.bottom() - 6, ring.width(), 6)
                  << QRectF(ring.left(), ring.top(), 6, ring.height())
                  << QRectF(ring.right() - 6, ring.top(), 6, ring.height());
        }
        const QPointF fromPort(from.right(), from.center().y());
        const QPointF toPort(to.left(), to.center().y());
        OrthogonalRouteSearch::Scratch scratch;
        const Route route = OrthogonalRouteSearch::find({from, to, fromPort, toPort, S::Right, S::Left},
                                                        queryOf(field), scratch);

        QVERIFY(scratch.lastExpansions() > 0);
        QVERIFY2(scratch.lastExpansions() <= kSearchExpansionBudget,
                 qPrintable(QString::number(scratch.lastExpansions())));
        QCOMPARE(!route.isEmpty(), found);
        if (found) {
            QCOMPARE(route.first(), fromPort);
            QCOMPARE(route.last(), toPort);
            QVERIFY(isAxisParallelRoute(route));
            QList<QRectF> obstacles;
            for (const QRectF& b : std::as_const(field))
                obstacles << insetRect(b);
            QCOMPARE(countRectHits(route, obstacles), 0);
        } else {
            // The bound, not the end of the field, stopped it.
            QCOMPARE(scratch.lastExpansions(), kSearchExpansionBudget);
        }
    }

    // A route over a row of boxes from the first to the last: the search steps across every box of the
    // row, so past a length it is not tried at all and the router's route, clear of the row, stays.
    void longRowIsLeftToTheRouter_data()
    {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("searched");
        QTest::newRow("row of 60") << 60 << true;
        QTest::newRow("row of 1,500") << 1500 << false;
    }

    void longRowIsLeftToTheRouter()
    {
        QFETCH(int, boxes);
        QFETCH(bool, searched);
        QList<QRectF> row;
        for (int i = 0; i < boxes; ++i)
            row << QRectF(i * 260.0, 0.0, 150.0, 70.0);
        const QRectF from = row.takeFirst();
        const QRectF to = row.takeLast();
        const QPointF fromPort(from.center().x(), from.top());
        const QPointF toPort(to.center().x(), to.top());
        OrthogonalRouteSearch::Scratch scratch;
        const Route found =
            OrthogonalRouteSearch::find({from, to, fromPort, toPort, S::Top, S::Top}, queryOf(row), scratch);
        QCOMPARE(!found.isEmpty(), searched);
        QCOMPARE(scratch.lastExpansions() > 0, searched);

        // Either way the route laid touches no box of the row.
        RoutingContext context;
        context.scratch = &scratch;
        const Route route =
            routeAroundEntities(from, to, fromPort, S::Top, toPort, S::Top, queryOf(row), context);
        QVERIFY(laidClearOf(route, fromPort, toPort, row));
    }

    // Thousands of boxes between two ends, searched from an index over all of them (a load's way): a
    // region whose lanes lie too far apart for the grid's line bound is given up before its boxes are
    // gathered, and one whose lanes merge into few lines is still searched, as the query's search does.
    void indexGivesUpOnlyWhereTheGridWould_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("searched");
        QTest::newRow("row of 2,400 boxes 260 apart") << 260.0 << false;
        QTest::newRow("pile of 2,400 boxes a quarter apart") << 0.25 << true;
    }

    void indexGivesUpOnlyWhereTheGridWould()
    {
        QFETCH(double, step);
        QFETCH(bool, searched);
        // The two ends first, either side of the boxes between them and level with them, joined over the top.
        QList<QRectF> boxes{QRectF(-400.0, 0.0, 150.0, 70.0), QRectF(2400 * step + 400.0, 0.0, 150.0, 70.0)};
        for (int i = 0; i < 2400; ++i)
            boxes << QRectF(i * step, 0.0, 150.0, 70.0 + (i % 2) * step);
        const QRectF from = boxes[0];
        const QRectF to = boxes[1];
        const QPointF fromPort(from.center().x(), from.top());
        const QPointF toPort(to.center().x(), to.top());
        const OrthogonalRouteSearch::Ends ends{from, to, fromPort, toPort, S::Top, S::Top};
        const RouteObstacleIndex index(boxes);
        OrthogonalRouteSearch::Scratch scratch;
        const Route indexed = OrthogonalRouteSearch::find(ends, {&index, 0, 1}, scratch);
        QCOMPARE(scratch.lastExpansions() > 0, searched);
        QCOMPARE(!indexed.isEmpty(), searched);
        const QList<QRectF> between = boxes.mid(2);
        QCOMPARE(indexed, OrthogonalRouteSearch::find(ends, queryOf(between)));

        // Either way the route laid touches none of them.
        RoutingContext context;
        context.indexed = {&index, 0, 1};
        context.scratch = &scratch;
        const Route route =
            routeAroundEntities(from, to, fromPort, S::Top, toPort, S::Top, queryOf(between), context);
        QVERIFY(laidClearOf(route, fromPort, toPort, between));
    }
};

TESSVAR_TEST(RouteSearchBudgetTest)
#include "RouteSearchBudgetTest.moc"
