#include "ERSceneTestSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/ERScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

enum class SceneKind { Plain, Diagram };

// Two tables of the same height side by side, the second one lower, joined by an edge whose middle
// segment the user has dragged, in a plain graphics scene or in a diagram scene. A refresh keeps the
// manual-route flag, a full update clears it: the flag tells which of the two ran last.
struct DraggedEdge {
    explicit DraggedEdge(SceneKind kind)
    {
        if (kind == SceneKind::Diagram)
            scene = std::make_unique<ERScene>();
        else
            scene = std::make_unique<QGraphicsScene>();
        a = new EntityItem(QStringLiteral("a"), QSizeF(150, 70));
        a->setId(QStringLiteral("a"));
        scene->addItem(a);
        b = new EntityItem(QStringLiteral("b"), QSizeF(150, 70));
        b->setId(QStringLiteral("b"));
        b->setPos(400, 200);
        scene->addItem(b);
        if (auto* diagram = qobject_cast<ERScene*>(scene.get())) {
            edge = diagram->createEdge(a, b, false);
        } else {
            edge = new EdgeItem(a, b, false);
            scene->addItem(edge);
            edge->updatePath();
        }
        const QPointF f = edge->fromSlot()->anchorScenePos();
        const QPointF t = edge->toSlot()->anchorScenePos();
        edge->setRoutePoints({f, QPointF(250, f.y()), QPointF(250, t.y()), t});
        const double midY = (f.y() + t.y()) / 2;
        sendLeftMouse(*scene, edge, QEvent::GraphicsSceneMousePress, QPointF(250, midY));
        sendLeftMouse(*scene, edge, QEvent::GraphicsSceneMouseMove, QPointF(270, midY));
        sendLeftMouse(*scene, edge, QEvent::GraphicsSceneMouseRelease, QPointF(270, midY));
    }
    ~DraggedEdge()
    {
        // Edges go before their entities.
        delete edge;
    }

    // The to slot's centre, where an up-to-date route ends.
    QPointF toAnchor() const { return edge->toSlot()->anchorScenePos(); }
    bool routeEndsAtToSlot() const { return !edge->route().isEmpty() && edge->route().last() == toAnchor(); }

    std::unique_ptr<QGraphicsScene> scene;
    EntityItem* a = nullptr;
    EntityItem* b = nullptr;
    EdgeItem* edge = nullptr;
};

// Lets the running batch timer fire, however slow the machine: waits on its own signal.
bool fireBatchTimer()
{
    const QTimer* timer = EdgeItem::batchTimer();
    if (!timer || !timer->isActive())
        return false;
    QSignalSpy fired(timer, &QTimer::timeout);
    return fired.wait(10000);
}

void addSceneKinds()
{
    QTest::addColumn<SceneKind>("kind");
    QTest::newRow("plain scene") << SceneKind::Plain;
    QTest::newRow("diagram scene") << SceneKind::Diagram;
}

} // namespace

Q_DECLARE_METATYPE(SceneKind)

// The deferred edge-update batch as moving entities drive it, in both kinds of scene.
class EdgeBatchTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        EdgeItem::setUpdatesSuspended(false);
        EdgeItem::setSkipFullUpdateOnFlush(false);
        EdgeItem::setBatchedUpdates(false);
    }

    void withoutBatchingMovesRerouteAtOnce_data() { addSceneKinds(); }
    void withoutBatchingMovesRerouteAtOnce()
    {
        QFETCH(SceneKind, kind);
        DraggedEdge d(kind);
        QVERIFY(d.edge->isManualRoute());
        d.b->setPos(400, 260);
        QVERIFY(d.routeEndsAtToSlot());
        QVERIFY(!d.edge->isManualRoute());
    }

    // Level with the from table: the timer's refresh draws the straight line and keeps the manual flag;
    // the end of the batch runs the full update.
    void batchRefreshesOnTheTimerAndUpdatesAtTheEnd_data() { addSceneKinds(); }
    void batchRefreshesOnTheTimerAndUpdatesAtTheEnd()
    {
        QFETCH(SceneKind, kind);
        DraggedEdge d(kind);
        const QList<QPointF> before = d.edge->route();
        EdgeItem::setBatchedUpdates(true);
        QVERIFY(EdgeItem::batchedUpdates());
        for (int i = 0; i <= 100; ++i)
            d.b->setPos(400 + i, 0);
        QCOMPARE(d.edge->route(), before); // only queued

        QVERIFY(fireBatchTimer());
        QVERIFY(d.routeEndsAtToSlot());
        QCOMPARE(d.edge->route().size(), 2);
        QVERIFY(d.edge->isManualRoute()); // the timer only refreshes

        EdgeItem::setBatchedUpdates(false);
        QVERIFY(!d.edge->isManualRoute());
        QVERIFY(d.routeEndsAtToSlot());
    }

    // A request while the timer is overdue must not start it again: it fires at the next event service.
    void timerIsNotRestartedByLaterRequests_data() { addSceneKinds(); }
    void timerIsNotRestartedByLaterRequests()
    {
        QFETCH(SceneKind, kind);
        DraggedEdge d(kind);
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 240);
        QVERIFY(!d.routeEndsAtToSlot());
        const QTimer* timer = EdgeItem::batchTimer();
        QVERIFY(timer && timer->isActive());
        // Spins without serving the event loop until the timer itself says it is due.
        while (timer->remainingTime() > 0) {
        }
        d.b->setPos(400, 250);
        QCOMPARE(timer->remainingTime(), 0);
        QSignalSpy fired(timer, &QTimer::timeout);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(fired.count(), 1);
        QVERIFY(d.routeEndsAtToSlot());
        EdgeItem::setBatchedUpdates(false);
        QVERIFY(d.routeEndsAtToSlot());
    }

    void skipFlagDropsTheFullUpdateOnce_data() { addSceneKinds(); }
    void skipFlagDropsTheFullUpdateOnce()
    {
        QFETCH(SceneKind, kind);
        DraggedEdge d(kind);
        EdgeItem::setBatchedUpdates(true);
        EdgeItem::setSkipFullUpdateOnFlush(true);
        d.b->setPos(400, 0);
        EdgeItem::setBatchedUpdates(false);
        // The quick refresh ran at the end of the batch, the full update did not.
        QVERIFY(d.routeEndsAtToSlot());
        QVERIFY(d.edge->isManualRoute());

        // The flag is cleared when a batch ends: the next batch runs its full updates again.
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 1);
        EdgeItem::setBatchedUpdates(false);
        QVERIFY(!d.edge->isManualRoute());
    }

    void suspendedRequestsNeitherRunNorQueue_data() { addSceneKinds(); }
    void suspendedRequestsNeitherRunNorQueue()
    {
        QFETCH(SceneKind, kind);
        DraggedEdge d(kind);
        const QList<QPointF> before = d.edge->route();
        EdgeItem::setUpdatesSuspended(true);
        QVERIFY(EdgeItem::updatesSuspended());
        d.b->setPos(400, 300);
        EdgeItem::requestDeferredUpdate(d.edge);
        QCOMPARE(d.edge->route(), before);
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 310);
        EdgeItem::requestDeferredUpdate(d.edge);
        QVERIFY(!EdgeItem::batchTimer() || !EdgeItem::batchTimer()->isActive());
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(d.edge->route(), before);
        QVERIFY(d.edge->isManualRoute());
        EdgeItem::setUpdatesSuspended(false);
        d.b->setPos(400, 320);
        QVERIFY(d.routeEndsAtToSlot());
    }

    // A queued edge that is deleted before the flush is forgotten, whether the timer or the end of the
    // batch comes first (the sanitizer catches any use).
    void deletedEdgeLeavesTheQueue_data()
    {
        QTest::addColumn<SceneKind>("kind");
        QTest::addColumn<bool>("timerFirst");
        QTest::newRow("plain scene, timer") << SceneKind::Plain << true;
        QTest::newRow("plain scene, end of batch") << SceneKind::Plain << false;
        QTest::newRow("diagram scene, timer") << SceneKind::Diagram << true;
        QTest::newRow("diagram scene, end of batch") << SceneKind::Diagram << false;
    }
    void deletedEdgeLeavesTheQueue()
    {
        QFETCH(SceneKind, kind);
        QFETCH(bool, timerFirst);
        DraggedEdge d(kind);
        auto* other = new EdgeItem(d.b, d.a, false);
        d.scene->addItem(other);
        other->updatePath();
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 240);
        d.a->setPos(0, 20);
        delete d.edge;
        d.edge = nullptr;
        if (timerFirst)
            QVERIFY(fireBatchTimer());
        d.b->setPos(400, 250);
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(other->route().first(), other->fromSlot()->anchorScenePos());
        QCOMPARE(d.a->edges().size(), 1);
        d.edge = other;
    }

    void clearingTheSceneWhileABatchIsPendingIsSafe()
    {
        DraggedEdge d(SceneKind::Diagram);
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 240);
        static_cast<ERScene*>(d.scene.get())->clearScene();
        d.edge = nullptr;
        QVERIFY(fireBatchTimer());
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(d.scene->items().size(), 0);
    }

    void loadingWhileABatchIsPendingIsSafe()
    {
        DraggedEdge d(SceneKind::Diagram);
        auto* scene = static_cast<ERScene*>(d.scene.get());
        const QJsonObject doc = scene->toJson();
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 240);
        QVERIFY(scene->loadFromJson(doc));
        d.edge = nullptr;
        QVERIFY(!EdgeItem::updatesSuspended());
        fireBatchTimer(); // the load may have served it already
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(scene->edgeCount(), 1);
    }

    void destroyingTheSceneWhileABatchIsPendingIsSafe()
    {
        auto* d = new DraggedEdge(SceneKind::Diagram);
        EdgeItem::setBatchedUpdates(true);
        d->b->setPos(400, 240);
        delete d;
        fireBatchTimer();
        QCoreApplication::processEvents();
        EdgeItem::setBatchedUpdates(false);
    }
};

TESSVAR_TEST(EdgeBatchTest)
#include "EdgeBatchTest.moc"
