#include "../tests/scene/AutoLayoutTestScenes.h"

#include "diagram/edges/OrthogonalRouteSearch.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/LayoutScene.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMap>
#include <QtTest>

// Automatic layout of whole generated diagrams on a real scene: about 1.5 relationships per entity, a
// few hubs, several components. Each size is laid out twice in one run, first with the router's
// candidates alone ("before") and then with the route search that mends the routes crossing an entity
// ("after"), on fresh copies of the same diagram, so a busy machine affects both sides alike. Reports
// the three phases, the routes crossing an entity (and how many of those no side pair of the search can
// avoid), the crossings between routes, bends and total length, and how the time grows with the size.
// Run with QT_QPA_PLATFORM=offscreen; `quietScene` alone measures the layout with and without the
// scene's item index from 300 to 2,400 entities.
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
        auto run = [&](bool quiet, QGraphicsScene::ItemIndexMethod index, double* ms, int* crossing) {
            setAutoLayoutSpeedups(quiet);
            ERScene scene;
            autolayouttest::loadQuietly(scene, diagram);
            scene.setItemIndexMethod(index);
            QElapsedTimer clock;
            clock.start();
            autoLayoutScene(&scene);
            *ms = clock.nsecsElapsed() / 1e6;
            *crossing = autolayouttest::crossingRoutes(scene);
            setAutoLayoutSpeedups(true);
            return autolayouttest::snapshot(scene);
        };
        double oldMs = 0.0;
        double quietMs = 0.0;
        double bareMs = 0.0;
        int oldCrossing = 0;
        int quietCrossing = 0;
        int bareCrossing = 0;
        const autolayouttest::Snapshot old = run(false, QGraphicsScene::BspTreeIndex, &oldMs, &oldCrossing);
        const autolayouttest::Snapshot quiet = run(true, QGraphicsScene::BspTreeIndex, &quietMs, &quietCrossing);
        const autolayouttest::Snapshot bare = run(true, QGraphicsScene::NoIndex, &bareMs, &bareCrossing);
        m_old.insert(count, oldMs);
        m_quiet.insert(count, quietMs);
        auto same = [](const autolayouttest::Snapshot& a, const autolayouttest::Snapshot& b) {
            return a.positions == b.positions && a.routes == b.routes ? "equal" : "DIFFERENT";
        };
        qInfo("%4d entities: index kept %8.1f ms, %d routes crossing an entity; index off %8.1f ms (%.2f x "
              "faster), %d crossing; scene without index %8.1f ms, %d crossing; positions and routes: "
              "kept vs off %s, kept vs without %s; layout checksum %s",
              count, oldMs, oldCrossing, quietMs, oldMs / quietMs, quietCrossing, bareMs, bareCrossing,
              same(old, quiet), same(old, bare), layoutChecksum(quiet).constData());
    }

    void cleanupTestCase()
    {
        for (int count : {600, 1200, 2400}) {
            if (m_quiet.value(count) > 0 && m_quiet.value(count / 2) > 0) {
                qInfo("growth %4d / %4d: index kept %.2f, index off %.2f (target <= 2.8)", count, count / 2,
                      m_old.value(count) / m_old.value(count / 2), m_quiet.value(count) / m_quiet.value(count / 2));
            }
        }
        OrthogonalRouteSearch::setEnabled(true);
        if (m_after.value(300) > 0 && m_after.value(600) > 0 && m_after.value(1200) > 0) {
            qInfo("growth: 600 / 300 = %.2f, 1200 / 600 = %.2f (target <= 2.8 each)",
                  m_after.value(600) / m_after.value(300), m_after.value(1200) / m_after.value(600));
        }
    }

private:
    void layOut(int count, bool search)
    {
        OrthogonalRouteSearch::setEnabled(search);
        ERScene scene;
        autolayouttest::loadQuietly(scene, autolayouttest::generatedDiagram(count));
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
        // The unavoidable count asks the search, whichever side is measured.
        OrthogonalRouteSearch::setEnabled(true);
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
    QMap<int, double> m_before;
    QMap<int, double> m_after;
};

QTEST_MAIN(LayoutSceneBench)
#include "LayoutSceneBench.moc"
