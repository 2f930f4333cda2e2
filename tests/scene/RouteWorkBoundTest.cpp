#include "TestRegistry.h"

#include "diagram/routing/RouteSpreading.h"

#include <QtTest>

namespace {

// `count` routes down one lane, as an import lays many relationships between two tables: each from its
// own slot on a left table to its own slot on a right one, the inner segment at x = 0 for all.
QList<SpreadRoute> linesOnOneLane(int count)
{
    QList<SpreadRoute> routes;
    for (int i = 0; i < count; ++i) {
        const double from = 0.01 * i;
        SpreadRoute route;
        route.points = {QPointF(-200, from), QPointF(0, from), QPointF(0, 300 + from),
                        QPointF(200, 300 + from)};
        route.movable = true;
        routes << route;
    }
    return routes;
}

// `count` routes 10 apart side by side, each on a lane of its own: down, across and up again, nested.
QList<SpreadRoute> linesTenApart(int count)
{
    QList<SpreadRoute> routes;
    for (int i = 0; i < count; ++i) {
        const double x = 10.0 * i;
        const double y = 100 + 10.0 * i;
        SpreadRoute route;
        route.points = {QPointF(x, -100), QPointF(x, y), QPointF(x + 3000, y), QPointF(x + 3000, -100)};
        route.movable = i % 2 == 0;
        routes << route;
    }
    return routes;
}

SpreadObstacles none()
{
    return [](int, const QRectF&) { return QList<QRectF>(); };
}

} // namespace

// The spreading pass looks at a bounded number of candidate segments per line, however many lines share a
// lane: many relationships between two tables must not make it quadratic.
class RouteWorkBoundTest : public QObject {
    Q_OBJECT

private slots:
    void candidatesPerLineStayBounded_data()
    {
        QTest::addColumn<bool>("oneLane");
        QTest::newRow("lines on one lane") << true;
        QTest::newRow("lines 10 apart") << false;
    }

    // Four times the lines, the candidates per line stay about as many.
    void candidatesPerLineStayBounded()
    {
        QFETCH(bool, oneLane);
        double perLine[2] = {0, 0};
        const int counts[2] = {500, 2000};
        for (int k = 0; k < 2; ++k) {
            QList<SpreadRoute> routes = oneLane ? linesOnOneLane(counts[k]) : linesTenApart(counts[k]);
            qint64 candidates = 0;
            spreadRouteBundles(routes, none(), &candidates);
            perLine[k] = double(candidates) / counts[k];
        }
        QVERIFY2(perLine[1] <= 1.5 * perLine[0] + 8,
                 qPrintable(QStringLiteral("%1 candidates per line for %2 lines, %3 for %4")
                                .arg(perLine[0])
                                .arg(counts[0])
                                .arg(perLine[1])
                                .arg(counts[1])));
    }

    // A bundle too large to settle stays as it was; a small one on the same lane is still spread.
    void largeBundleStaysSmallOneSpreads()
    {
        QList<SpreadRoute> large = linesOnOneLane(400);
        const QList<SpreadRoute> before = large;
        QVERIFY(!spreadRouteBundles(large, none()));
        for (int i = 0; i < large.size(); ++i)
            QCOMPARE(large[i].points, before[i].points);
        QList<SpreadRoute> small = linesOnOneLane(4);
        QVERIFY(spreadRouteBundles(small, none()));
        QList<double> axes;
        for (const SpreadRoute& route : std::as_const(small))
            axes << route.points[1].x();
        std::sort(axes.begin(), axes.end());
        for (int i = 1; i < axes.size(); ++i)
            QVERIFY2(axes[i] - axes[i - 1] >= 6.5 - 1e-9,
                     qPrintable(QStringLiteral("%1").arg(axes[i] - axes[i - 1])));
    }
};

TESSVAR_TEST(RouteWorkBoundTest)
#include "RouteWorkBoundTest.moc"
