#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/scene/LayoutScene.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMap>
#include <QtTest>

#include <ctime>

// Automatic layout of whole generated diagrams on a real scene: about 1.5 relationships per entity, a
// few hubs, several components. Each size is laid out twice in one run, first with the router's
// candidates alone ("before") and then with the route search that mends the routes crossing an entity
// ("after"), on fresh copies of the same diagram, so a busy machine affects both sides alike. Reports
// the three phases, the routes crossing an entity (and how many of those no side pair of the search can
// avoid), the crossings between routes, bends and total length, and how the time grows with the size.
// Run with QT_QPA_PLATFORM=offscreen; `quietScene` alone measures the layout with and without the
// scene's item index from 300 to 2,400 entities in the thread's CPU time, fails when the three layouts
// differ, and prints the growth of each doubling at the end (QTEST_FUNCTION_TIMEOUT raised on a busy
// machine).
namespace {

// Pairs of a horizontal and a vertical segment of two different routes that cross each other; segments
// that only meet at an end count too, collinear overlaps do not.
int routeCrossings(const QList<EdgeItem*>& edges)
{
    struct Segment {
        int route;
        double fixed; // y of a horizontal segment, x of a vertical one
        double lo;
        double hi;
    };
    QList<Segment> horizontal;
    QList<Segment> vertical;
    for (int r = 0; r < edges.size(); ++r) {
        const QList<QPointF>& route = edges[r]->route();
        for (int k = 0; k + 1 < route.size(); ++k) {
            const QPointF a = route[k];
            const QPointF b = route[k + 1];
            if (std::abs(a.y() - b.y()) < 0.5 && std::abs(a.x() - b.x()) >= 0.5)
                horizontal.append({r, a.y(), std::min(a.x(), b.x()), std::max(a.x(), b.x())});
            else if (std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) >= 0.5)
                vertical.append({r, a.x(), std::min(a.y(), b.y()), std::max(a.y(), b.y())});
        }
    }
    std::sort(vertical.begin(), vertical.end(), [](const Segment& a, const Segment& b) { return a.fixed < b.fixed; });
    int crossings = 0;
    for (const Segment& h : std::as_const(horizontal)) {
        auto it = std::lower_bound(vertical.cbegin(), vertical.cend(), h.lo,
                                   [](const Segment& v, double x) { return v.fixed < x; });
        for (; it != vertical.cend() && it->fixed <= h.hi; ++it) {
            if (it->route != h.route && h.fixed >= it->lo && h.fixed <= it->hi)
                ++crossings;
        }
    }
    return crossings;
}

// Crossing routes for which the search finds no clean route for any of the 16 side pairs (ports as the
// side choice places them) nor for the edge's own slots: a box of the edge lies on another box, a slot
// is walled in, or the edge spans so much of a dense diagram that the search's grid would exceed its
// size limit.
int unavoidableCrossings(QGraphicsScene& scene, const QList<EdgeItem*>& edges, int* onOverlap)
{
    int unavoidable = 0;
    *onOverlap = 0;
    for (EdgeItem* edge : edges) {
        if (!edge->crossesOtherEntities())
            continue;
        EntityItem* from = edge->fromEntity();
        EntityItem* to = edge->toEntity();
        const QRectF a = from->sceneBoundingRect();
        const QRectF b = to->sceneBoundingRect();
        auto query = [&](const QRectF& region) { return entityObstacles(&scene, from, to, &region); };
        bool avoidable = false;
        if (edge->fromSlot() && edge->toSlot()) {
            const OrthogonalRouteSearch::Ends own{a, b, edge->fromSlot()->anchorScenePos(),
                                                  edge->toSlot()->anchorScenePos(), edge->fromSlot()->side,
                                                  edge->toSlot()->side};
            avoidable = !OrthogonalRouteSearch::find(own, query).isEmpty();
        }
        for (SlotSide fs : layoutSideOrder()) {
            for (SlotSide ts : layoutSideOrder()) {
                if (avoidable)
                    break;
                const OrthogonalRouteSearch::Ends ends{a, b, portPoint(a, fs, b.center()), portPoint(b, ts, a.center()),
                                                       fs, ts};
                avoidable = !OrthogonalRouteSearch::find(ends, query).isEmpty();
            }
        }
        if (avoidable)
            continue;
        ++unavoidable;
        const QRectF area = a | b;
        for (const QRectF& other : entityObstacles(&scene, from, to, &area)) {
            if (other.intersects(insetRect(a)) || other.intersects(insetRect(b))) {
                ++*onOverlap;
                break;
            }
        }
    }
    return unavoidable;
}

// A short fingerprint of every position and route, to compare layouts made by different builds.
QByteArray layoutChecksum(const autolayouttest::Snapshot& s)
{
    QByteArray bytes;
    for (auto it = s.positions.cbegin(); it != s.positions.cend(); ++it)
        bytes += it.key().toUtf8() + QByteArray::number(it.value().x(), 'g', 17) + QByteArray::number(it.value().y(), 'g', 17);
    for (auto it = s.routes.cbegin(); it != s.routes.cend(); ++it) {
        bytes += it.key().toUtf8();
        for (const QPointF& p : it.value())
            bytes += QByteArray::number(p.x(), 'g', 17) + QByteArray::number(p.y(), 'g', 17);
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12);
}

// CPU time of the calling thread in milliseconds: on a machine shared with other work the wall clock
// measures the other work too, and the layout runs on this one thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Loads the diagram into a scene without an item index and then gives the scene `index`: the load
// keeps re-filing the long paths of the generated edges in the index and would take far longer than
// the layout; the layout's result does not depend on the index.
void loadForLayout(ERScene& scene, const QJsonObject& diagram,
                   QGraphicsScene::ItemIndexMethod index = QGraphicsScene::BspTreeIndex)
{
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    autolayouttest::loadQuietly(scene, diagram);
    scene.setItemIndexMethod(index);
}

} // namespace

class LayoutSceneBench : public QObject {
    Q_OBJECT
private slots:
    void autoLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("100 entities") << 100;
        QTest::newRow("300 entities") << 300;
        QTest::newRow("600 entities") << 600;
        QTest::newRow("1200 entities") << 1200;
    }

    void autoLayout()
    {
        QFETCH(int, count);
        // Timed by hand: a benchmark macro may run its body twice.
        for (bool search : {false, true})
            layOut(count, search);
        qInfo("%d entities: after / before = %.2f (target <= 1.3)", count, m_after.value(count) / m_before.value(count));
    }

    // The layout the old way (the scene's index kept on, each path set as it goes) and the quiet way
    // (index off during the layout, each path set once), on fresh copies of one diagram, alternating;
    // then the quiet way on a scene that has no index at all. The three layouts must be the same.
    void quietScene_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("300 entities") << 300;
        QTest::newRow("600 entities") << 600;
        QTest::newRow("1200 entities") << 1200;
        QTest::newRow("2400 entities") << 2400;
    }

    void quietScene()
    {
        QFETCH(int, count);
        const QJsonObject diagram = autolayouttest::generatedDiagram(count);
        struct Run {
            double ms = 0.0;
            double cpuMs = 0.0;
            int crossing = 0;
            autolayouttest::Snapshot result;
        };
        auto run = [&](bool quiet, QGraphicsScene::ItemIndexMethod index) {
            setAutoLayoutSpeedups(quiet);
            ERScene scene;
            scene.routingSession().setHitGrids(quiet);
            loadForLayout(scene, diagram, index);
            Run r;
            QElapsedTimer clock;
            clock.start();
            const double cpuStart = threadCpuMs();
            autoLayoutScene(&scene);
            r.cpuMs = threadCpuMs() - cpuStart;
            r.ms = clock.nsecsElapsed() / 1e6;
            r.crossing = autolayouttest::crossingRoutes(scene);
            setAutoLayoutSpeedups(true);
            r.result = autolayouttest::snapshot(scene);
            return r;
        };
        const Run old = run(false, QGraphicsScene::BspTreeIndex);
        const Run quiet = run(true, QGraphicsScene::BspTreeIndex);
        const Run bare = run(true, QGraphicsScene::NoIndex);
        m_old.insert(count, old.cpuMs);
        m_quiet.insert(count, quiet.cpuMs);
        m_quietWall.insert(count, quiet.ms);
        m_bare.insert(count, bare.cpuMs);
        qInfo("%4d entities, CPU ms (wall ms): index kept %8.1f (%8.1f), %d routes crossing an entity; index "
              "off "
              "%8.1f (%8.1f), %.2f x faster, %d crossing; scene without index %8.1f (%8.1f), %d crossing",
              count, old.cpuMs, old.ms, old.crossing, quiet.cpuMs, quiet.ms, old.cpuMs / quiet.cpuMs,
              quiet.crossing, bare.cpuMs, bare.ms, bare.crossing);
        qInfo("%4d entities, layout checksums: index kept %s, index off %s, scene without index %s", count,
              layoutChecksum(old.result).constData(), layoutChecksum(quiet.result).constData(),
              layoutChecksum(bare.result).constData());
        QVERIFY2(old.result.positions == quiet.result.positions && old.result.routes == quiet.result.routes,
                 "the layout differs with the index kept");
        QVERIFY2(bare.result.positions == quiet.result.positions && bare.result.routes == quiet.result.routes,
                 "the layout differs on a scene without an index");
    }

    // One quiet layout of one size and nothing else, for a profiler: select a row, e.g.
    // `perf record bench_LayoutSceneBench layoutOnce:"2400 entities"`.
    void layoutOnce_data() { quietScene_data(); }

    void layoutOnce()
    {
        QFETCH(int, count);
        ERScene scene;
        loadForLayout(scene, autolayouttest::generatedDiagram(count));
        AutoLayoutTimings times;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        autoLayoutScene(&scene, &times);
        const double cpuMs = threadCpuMs() - cpuStart;
        qInfo("%4d entities: %.1f ms CPU, %.1f ms (components %.1f, tidy-up %.1f, flush %.1f); layout "
              "checksum %s",
              count, cpuMs, clock.nsecsElapsed() / 1e6, times.componentNs / 1e6, times.tidyNs / 1e6,
              times.flushNs / 1e6, layoutChecksum(autolayouttest::snapshot(scene)).constData());
    }

    void cleanupTestCase()
    {
        // Each doubling of the diagram, in CPU time of the layout (index off: wall time too).
        for (int count : {600, 1200, 2400}) {
            if (m_quiet.value(count) > 0 && m_quiet.value(count / 2) > 0) {
                qInfo(
                    "growth %4d / %4d: index off %.2f (wall %.2f), index kept %.2f, scene without index %.2f "
                    "(target <= 3.4)",
                    count, count / 2, m_quiet.value(count) / m_quiet.value(count / 2),
                    m_quietWall.value(count) / m_quietWall.value(count / 2),
                    m_old.value(count) / m_old.value(count / 2),
                    m_bare.value(count) / m_bare.value(count / 2));
            }
        }
        if (m_after.value(300) > 0 && m_after.value(600) > 0 && m_after.value(1200) > 0) {
            qInfo("growth: 600 / 300 = %.2f, 1200 / 600 = %.2f (target <= 3.4 each)",
                  m_after.value(600) / m_after.value(300), m_after.value(1200) / m_after.value(600));
        }
    }

private:
    void layOut(int count, bool search)
    {
        ERScene scene;
        scene.routingSession().setSearchEnabled(search);
        loadForLayout(scene, autolayouttest::generatedDiagram(count));
        const QList<EdgeItem*> edges = autolayouttest::edgesOf(scene);

        AutoLayoutTimings times;
        QElapsedTimer clock;
        clock.start();
        autoLayoutScene(&scene, &times);
        const double ms = clock.nsecsElapsed() / 1e6;
        (search ? m_after : m_before).insert(count, ms);

        int bends = 0;
        double length = 0.0;
        for (const EdgeItem* edge : edges) {
            bends += bendCount(edge->route());
            length += routeLength(edge->route());
        }
        const int overlaps = autolayouttest::overlappingBoxes(scene);
        const int crossing = autolayouttest::crossingRoutes(scene);
        // The unavoidable count asks the search itself, whichever side is measured.
        int onOverlap = 0;
        const int unavoidable = unavoidableCrossings(scene, edges, &onOverlap);
        qInfo("%-6s %4d entities, %4d edges: %7.1f ms in all (components %.1f, tidy-up %.1f, flush %.1f); "
              "%d overlapping boxes; %d routes crossing an entity (%d the search finds no way for, %d of them "
              "on overlapping boxes); %d crossings between routes; %d bends; total length %.0f",
              search ? "after" : "before", count, int(edges.size()), ms, times.componentNs / 1e6, times.tidyNs / 1e6,
              times.flushNs / 1e6, overlaps, crossing, unavoidable, onOverlap, routeCrossings(edges), bends, length);
    }

    QMap<int, double> m_old;
    QMap<int, double> m_quiet;
    QMap<int, double> m_quietWall;
    QMap<int, double> m_bare;
    QMap<int, double> m_before;
    QMap<int, double> m_after;
};

QTEST_MAIN(LayoutSceneBench)
#include "LayoutSceneBench.moc"
