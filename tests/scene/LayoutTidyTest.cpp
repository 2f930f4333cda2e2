#include "TestRegistry.h"

#include "AutoLayoutTestScenes.h"
#include "LayoutSceneFixtures.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/LayoutScene.h"
#include "diagram/scene/LayoutTidy.h"

#include <QTimer>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <memory>

using S = SlotSide;
using Route = QList<QPointF>;

using namespace layoutfixture;

namespace {

// The spreading range of a side running along y: 0.12 of its length inside each end, 4 to 12.
QPair<double, double> rangeAlongY(const EntityItem* entity)
{
    const QRectF r = entity->rect();
    const double margin = qBound(4.0, 0.12 * r.height(), 12.0);
    return {r.top() + margin, r.bottom() - margin};
}

} // namespace

// The edge tidy-up after a layout: slot spreading, the order of the update pass and the nudging of close
// parallel segments.
class LayoutTidyTest : public QObject {
    Q_OBJECT

private slots:
    void oneSlotFollowsItsFarEnd()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EntityItem* near = addEntity(scene, QStringLiteral("near"), QPointF(-400, 10));
        EntityItem* far = addEntity(scene, QStringLiteral("far"), QPointF(-400, 2000));
        EdgeItem* toNear = addEdge(scene, a, near, S::Left, S::Right);
        EdgeItem* toFar = addEdge(scene, a, far, S::Right, S::Right);

        distributeEntitySlots(a);
        const auto [lo, hi] = rangeAlongY(a);
        const double nearY = a->mapFromScene(near->sceneBoundingRect().center()).y();
        QVERIFY(nearY > lo && nearY < hi);
        QCOMPARE(toNear->fromSlot()->pos(), QPointF(a->rect().left(), nearY));
        // Far below: limited to the end of the range.
        QCOMPARE(toFar->fromSlot()->pos(), QPointF(a->rect().right(), hi));
    }

    void equalFarEndsGoByTheirX()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        for (int i = 0; i < 6; ++i)
            a->addAttribute(QStringLiteral("c%1").arg(i), QStringLiteral("INTEGER"), false, false, false,
                            false);
        EntityItem* nearer = addEntity(scene, QStringLiteral("nearer"), QPointF(-400, 0));
        EntityItem* farther = addEntity(scene, QStringLiteral("farther"), QPointF(-800, 0));
        QCOMPARE(nearer->sceneBoundingRect().center().y(), farther->sceneBoundingRect().center().y());
        const auto [lo, hi] = rangeAlongY(a);
        EdgeItem* toNearer = addEdge(scene, a, nearer, S::Left, S::Right);
        EdgeItem* toFarther = addEdge(scene, a, farther, S::Left, S::Right);

        distributeEntitySlots(a);
        const double y = a->mapFromScene(nearer->sceneBoundingRect().center()).y();
        QVERIFY(y > lo && y + 16 < hi);
        QCOMPARE(toFarther->fromSlot()->pos().y(), y);
        QCOMPARE(toNearer->fromSlot()->pos().y(), y + 16);
    }

    void freeSlotsStayPut()
    {
        ERScene scene;
        EntityItem* a = addEntity(scene, QStringLiteral("a"), QPointF(0, 0));
        EntityItem* b = addEntity(scene, QStringLiteral("b"), QPointF(-400, 300));
        std::unique_ptr<EdgeItem> edge(addEdge(scene, a, b, S::Left, S::Right));
        SlotItem* slot = edge->fromSlot();
        edge.reset();
        const QPointF before = slot->pos();
        distributeEntitySlots(a);
        QCOMPARE(slot->pos(), before);
        distributeEntitySlots(nullptr);
    }

    // After Auto layout no route of the generated diagram runs through an entity, every route ends on its
    // slots and is right-angled; laid out without the search, the same diagram has routes through
    // entities, and every route that neither crosses one nor runs on top of another line or along a table
    // it does not join (those may slide a slot), nor has one of those laid on top of it, is the same in
    // both.
    void autoLayoutLeavesNoRouteThroughAnEntity()
    {
        using namespace autolayouttest;
        const QJsonObject diagram = generatedDiagram(100);
        ERScene plain;
        ERScene mended;
        {
            // Both load alike, so that the layouts start from the same picture.
            const RoutingSession::Suspension plainStart(plain.routingSession());
            const RoutingSession::Suspension mendedStart(mended.routingSession());
            loadQuietly(plain, diagram);
            loadQuietly(mended, diagram);
        }
        plain.routingSession().setSearchEnabled(false);
        autoLayoutScene(&plain);
        autoLayoutScene(&mended);

        const Snapshot before = snapshot(plain);
        const Snapshot after = snapshot(mended);
        QCOMPARE(after.positions, before.positions);
        QVERIFY(crossingRoutes(plain) > 0);
        QCOMPARE(crossingRoutes(mended), 0);
        QSet<QString> crossedBefore;
        const QList<EdgeItem*> plainEdges = edgesOf(plain);
        for (EdgeItem* edge : plainEdges) {
            OrthogonalRouteSearch::TakenLanes others;
            for (EdgeItem* other : plainEdges) {
                if (other != edge)
                    others.set(other, other->route());
            }
            QList<QRectF> tables;
            for (EntityItem* entity : entitiesOf(plain)) {
                if (entity != edge->fromEntity() && entity != edge->toEntity())
                    tables << insetRect(entity->sceneBoundingRect());
            }
            if (edge->crossesOtherEntities() ||
                others.runOnLanes(edge->route(), {}, kOnTopDistance, true) > kLongestRunTogether ||
                lengthNearRects(edge->route(), tables) > kLongestRunTogether)
                crossedBefore.insert(edge->id());
        }
        // A line that one of those came to lie on may step aside for it instead.
        OrthogonalRouteSearch::TakenLanes mendedLanes;
        for (EdgeItem* edge : edgesOf(mended)) {
            if (crossedBefore.contains(edge->id()))
                mendedLanes.set(edge, edge->route(), {edge->fromEntity(), edge->toEntity()});
        }
        for (EdgeItem* edge : edgesOf(mended)) {
            const Route& r = edge->route();
            QVERIFY(isAxisParallelRoute(r));
            QCOMPARE(r.first(), edge->fromSlot()->anchorScenePos());
            QCOMPARE(r.last(), edge->toSlot()->anchorScenePos());
            const QList<QRectF> ends{insetRect(edge->fromEntity()->sceneBoundingRect()),
                                     insetRect(edge->toEntity()->sceneBoundingRect())};
            QCOMPARE(r.size() >= 4 ? countInteriorRectHits(r, ends) : 0, 0);
            const Route was = before.routes.value(edge->id());
            const bool laidOn = mendedLanes.runOnLanes(was, {edge->fromEntity(), edge->toEntity()},
                                                       kOnTopDistance, true) > kLongestRunTogether;
            if (!crossedBefore.contains(edge->id()) && !laidOn)
                QCOMPARE(r, was);
        }
    }

    // The update pass serves pending events after every eighth edge: twice for 20 edges.
    void updatePassServesEvents()
    {
        ERScene scene;
        QList<EntityItem*> entities;
        QList<EdgeItem*> edges;
        for (int i = 0; i < 21; ++i)
            entities.append(
                addEntity(scene, QStringLiteral("e%1").arg(i), QPointF(300 * (i % 7), 200 * (i / 7))));
        for (int i = 1; i < 21; ++i)
            edges.append(addEdge(scene, entities[i - 1], entities[i], S::Right, S::Left));
        QCoreApplication::processEvents();

        int served = 0;
        QObject counter;
        QTimer* chain = new QTimer(&counter);
        chain->setInterval(0);
        connect(chain, &QTimer::timeout, &counter, [&served] { ++served; });
        chain->start();
        tidyEdgesAfterLayout(edges, entities);
        chain->stop();
        QCOMPARE(served, 2);
        QCOMPARE(edges.size(), 20);
        // Longest first: the distance of the two box centres.
        auto length = [](const EdgeItem* edge) {
            const QPointF d = edge->fromEntity()->sceneBoundingRect().center() -
                              edge->toEntity()->sceneBoundingRect().center();
            return std::hypot(d.x(), d.y());
        };
        for (int i = 1; i < edges.size(); ++i)
            QVERIFY(length(edges[i]) <= length(edges[i - 1]) + 1e-9);
    }
};

TESSVAR_TEST(LayoutTidyTest)
#include "LayoutTidyTest.moc"
