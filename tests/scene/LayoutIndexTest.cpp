#include "TestRegistry.h"

#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/items/EntityItem.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/LayoutTidy.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The nudging as every record against every later one, kept here as the reference that the indexed
// search must match exactly.
void nudgeAllPairs(QList<QList<QPointF>>& routes, int passes)
{
    QList<InnerSegment> segments = collectInnerSegments(routes);
    auto lineOf = [&](const InnerSegment& s) {
        return QLineF(routes[s.routeIndex][s.segmentIndex], routes[s.routeIndex][s.segmentIndex + 1]);
    };
    auto shift = [&](const InnerSegment& s, double by) {
        for (int k : {s.segmentIndex, s.segmentIndex + 1}) {
            QPointF& p = routes[s.routeIndex][k];
            if (s.horizontal)
                p.ry() += by;
            else
                p.rx() += by;
        }
    };
    auto overlap = [](double a1, double a2, double b1, double b2) {
        return std::max(a1, a2) > std::min(b1, b2) && std::max(b1, b2) > std::min(a1, a2);
    };
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < segments.size(); ++i) {
            for (int j = i + 1; j < segments.size(); ++j) {
                InnerSegment& a = segments[i];
                InnerSegment& b = segments[j];
                if (a.routeIndex == b.routeIndex || a.horizontal != b.horizontal)
                    continue;
                const double delta =
                    a.horizontal ? a.line.p1().y() - b.line.p1().y() : a.line.p1().x() - b.line.p1().x();
                if (std::abs(delta) < 0.5 || std::abs(delta) >= 14.0)
                    continue;
                const bool ok = a.horizontal ? overlap(a.line.x1(), a.line.x2(), b.line.x1(), b.line.x2())
                                             : overlap(a.line.y1(), a.line.y2(), b.line.y1(), b.line.y2());
                if (!ok)
                    continue;
                const double s = (14.0 - std::abs(delta)) / 2 * (delta > 0 ? 1.0 : -1.0);
                shift(a, s);
                shift(b, -s);
                a.line = lineOf(a);
                b.line = lineOf(b);
            }
        }
    }
}

// Crowded right-angled routes: many parallel segments a few units apart in a small area, so that moves
// cascade and the order of the pairs decides the outcome.
QList<QList<QPointF>> crowdedRoutes(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    QList<QList<QPointF>> routes;
    for (int r = 0; r < count; ++r) {
        QList<QPointF> route;
        QPointF p(random.bounded(200), random.bounded(200));
        route.append(p);
        const int corners = 3 + int(random.bounded(4));
        bool horizontal = random.bounded(2) == 0;
        for (int c = 0; c < corners; ++c) {
            const double step = double(random.bounded(120)) - 60.0 + random.bounded(10) / 10.0;
            p = horizontal ? QPointF(p.x() + step, p.y()) : QPointF(p.x(), p.y() + step);
            route.append(p);
            horizontal = !horizontal;
        }
        routes.append(route);
    }
    return routes;
}

} // namespace

// The search structures of the layout give exactly what a plain scan gives.
class LayoutIndexTest : public QObject {
    Q_OBJECT

private slots:
    void nudgingMatchesAllPairs_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("count");
        QTest::newRow("a few routes") << 1u << 6;
        QTest::newRow("crowded") << 2u << 60;
        QTest::newRow("very crowded") << 3u << 200;
    }
    void nudgingMatchesAllPairs()
    {
        QFETCH(quint32, seed);
        QFETCH(int, count);
        QList<QList<QPointF>> indexed = crowdedRoutes(seed, count);
        QList<QList<QPointF>> reference = indexed;
        nudgeParallelSegments(indexed);
        nudgeAllPairs(reference, 4);
        QVERIFY(indexed != crowdedRoutes(seed, count)); // something moved
        for (int r = 0; r < reference.size(); ++r) {
            for (int k = 0; k < reference[r].size(); ++k) {
                // Exact: the same moves in the same order.
                QVERIFY2(indexed[r][k] == reference[r][k], qPrintable(QStringLiteral("route %1 point %2").arg(r).arg(k)));
            }
        }
    }

    void nudgingKeepsNonFiniteSegmentsInPlay()
    {
        // A segment at a non-finite coordinate is compared like every other: the result is the scan's.
        QList<QList<QPointF>> indexed = crowdedRoutes(4, 30);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        indexed.append({QPointF(0, 0), QPointF(0, 50), QPointF(100, nan), QPointF(100, 80), QPointF(120, 80)});
        QList<QList<QPointF>> reference = indexed;
        nudgeParallelSegments(indexed);
        nudgeAllPairs(reference, 4);
        for (int r = 0; r < reference.size(); ++r) {
            for (int k = 0; k < reference[r].size(); ++k) {
                const QPointF a = indexed[r][k];
                const QPointF b = reference[r][k];
                const bool same = (a.x() == b.x() || (std::isnan(a.x()) && std::isnan(b.x()))) &&
                                  (a.y() == b.y() || (std::isnan(a.y()) && std::isnan(b.y())));
                QVERIFY2(same, qPrintable(QStringLiteral("route %1 point %2").arg(r).arg(k)));
            }
        }
    }

    void obstacleCacheMatchesScan()
    {
        // Boxes of all sizes, some huge and some far off, queried through many regions: the cache gives
        // the same rectangles in the same order as going through its entries one by one.
        ERScene scene;
        QRandomGenerator random(11);
        QList<EntityItem*> entities;
        for (int i = 0; i < 400; ++i) {
            auto* entity = new EntityItem(QStringLiteral("t%1").arg(i), QSizeF(150, 70));
            scene.addItem(entity);
            if (i % 50 == 7)
                entity->setTitle(QString(400, QLatin1Char('w'))); // far wider than a grid cell
            entity->setPos(double(random.bounded(6000)) - 3000, double(random.bounded(6000)) - 3000);
            entities.append(entity);
        }
        entities[3]->setPos(1e12, -1e12);

        QList<QRectF> boxes;
        const QList<QGraphicsItem*> items = scene.items(Qt::DescendingOrder);
        QList<const QGraphicsItem*> order;
        for (const QGraphicsItem* item : items) {
            if (item->type() == EntityItem::Type) {
                order.append(item);
                boxes.append(item->sceneBoundingRect());
            }
        }

        const LayoutObstacleCache cache(&scene);
        for (int q = 0; q < 300; ++q) {
            const QRectF region(double(random.bounded(7000)) - 3500, double(random.bounded(7000)) - 3500,
                                double(random.bounded(1500)), double(random.bounded(1500)));
            const QGraphicsItem* from = entities[q % entities.size()];
            const QGraphicsItem* to = entities[(q * 7) % entities.size()];
            QList<QRectF> expected;
            for (int i = 0; i < order.size(); ++i) {
                if (order[i] != from && order[i] != to && region.intersects(boxes[i]))
                    expected.append(insetRect(boxes[i]));
            }
            QCOMPARE(cache.obstacles(from, to, &region), expected);
        }
        // The whole plane and no region at all.
        const QRectF everything(-1e300, -1e300, 2e300, 2e300);
        QCOMPARE(cache.obstacles(nullptr, nullptr, &everything).size(), cache.obstacles(nullptr, nullptr, nullptr).size());
    }
};

TESSVAR_TEST(LayoutIndexTest)
#include "LayoutIndexTest.moc"
