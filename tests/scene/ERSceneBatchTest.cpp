#include "ERSceneTestSupport.h"
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/ERScene.h"

#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QtTest>

namespace {

// Spins without serving the event loop, so that a running timer becomes overdue but cannot fire.
void busyWait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
    }
}

// Two tables of the same height side by side, the second one lower, joined by an edge whose middle
// segment the user has dragged.
struct DraggedEdge {
    DraggedEdge()
    {
        a = new EntityItem(QStringLiteral("a"), QSizeF(150, 70));
        a->setId(QStringLiteral("a"));
        scene.addItem(a);
        b = new EntityItem(QStringLiteral("b"), QSizeF(150, 70));
        b->setId(QStringLiteral("b"));
        b->setPos(400, 200);
        scene.addItem(b);
        edge = scene.createEdge(a, b, false);
        const QPointF f = edge->fromSlot()->anchorScenePos();
        const QPointF t = edge->toSlot()->anchorScenePos();
        edge->setRoutePoints({f, QPointF(250, f.y()), QPointF(250, t.y()), t});
        const double midY = (f.y() + t.y()) / 2;
        sendLeftMouse(scene, edge, QEvent::GraphicsSceneMousePress, QPointF(250, midY));
        sendLeftMouse(scene, edge, QEvent::GraphicsSceneMouseMove, QPointF(270, midY));
        sendLeftMouse(scene, edge, QEvent::GraphicsSceneMouseRelease, QPointF(270, midY));
    }

    // The to slot's centre, where an up-to-date route ends.
    QPointF toAnchor() const { return edge->toSlot()->anchorScenePos(); }
    bool routeEndsAtToSlot() const { return !edge->route().isEmpty() && edge->route().last() == toAnchor(); }

    ERScene scene;
    EntityItem* a = nullptr;
    EntityItem* b = nullptr;
    EdgeItem* edge = nullptr;
};

} // namespace

// The deferred edge-update batch as the scene and its entities drive it.
class ERSceneBatchTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        EdgeItem::setUpdatesSuspended(false);
        EdgeItem::setSkipFullUpdateOnFlush(false);
        EdgeItem::setBatchedUpdates(false);
    }

    void withoutBatchingMovesRerouteAtOnce()
    {
        DraggedEdge d;
        QVERIFY(d.edge->isManualRoute());
        d.b->setPos(400, 260);
        QVERIFY(d.routeEndsAtToSlot());
        QVERIFY(!d.edge->isManualRoute());
    }

    void timerIsNotRestartedByLaterRequests()
    {
        DraggedEdge d;
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 240);
        QVERIFY(!d.routeEndsAtToSlot());
        busyWait(45);
        // The timer started by the first move is overdue; this request must not restart it.
        d.b->setPos(400, 250);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(d.routeEndsAtToSlot());
        // The refresh keeps the manual flag; only the full update at the end of the batch clears it.
        EdgeItem::setBatchedUpdates(false);
        QVERIFY(d.routeEndsAtToSlot());
    }

    void batchEndsWithRefreshThenFullUpdate()
    {
        DraggedEdge d;
        EdgeItem::setBatchedUpdates(true);
        // Level with the from table: the refresh draws the straight line and keeps the manual flag.
        d.b->setPos(400, 0);
        QTRY_VERIFY(d.routeEndsAtToSlot());
        QCOMPARE(d.edge->route().size(), 2);
        QVERIFY(d.edge->isManualRoute());
        EdgeItem::setBatchedUpdates(false);
        QVERIFY(!d.edge->isManualRoute());
        QVERIFY(d.routeEndsAtToSlot());
    }

    void skipFlagDropsTheFullUpdateOnce()
    {
        DraggedEdge d;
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

    void suspendedRequestsNeitherRunNorQueue()
    {
        DraggedEdge d;
        const QList<QPointF> before = d.edge->route();
        EdgeItem::setUpdatesSuspended(true);
        d.b->setPos(400, 300);
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 310);
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(d.edge->route(), before);
        EdgeItem::setUpdatesSuspended(false);
        d.b->setPos(400, 320);
        QVERIFY(d.routeEndsAtToSlot());
    }

    void edgeDeletedMidBatchIsNeverTouched()
    {
        DraggedEdge d;
        EdgeItem* other = d.scene.createEdge(d.b, d.a, false);
        other->updatePath();
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 240);
        d.a->setPos(0, 20);
        // Queued in both sets; deleting it must take it out of them (the sanitizer catches any use).
        delete d.edge;
        d.edge = nullptr;
        busyWait(40);
        QCoreApplication::processEvents();
        d.b->setPos(400, 250);
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(other->route().first(), other->fromSlot()->anchorScenePos());
    }

    void clearingTheSceneWhileABatchIsPendingIsSafe()
    {
        DraggedEdge d;
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 240);
        d.scene.clearScene();
        busyWait(40);
        QCoreApplication::processEvents();
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(d.scene.items().size(), 0);
    }

    void loadingWhileABatchIsPendingIsSafe()
    {
        DraggedEdge d;
        const QJsonObject doc = d.scene.toJson();
        EdgeItem::setBatchedUpdates(true);
        d.b->setPos(400, 240);
        QVERIFY(d.scene.loadFromJson(doc));
        QVERIFY(!EdgeItem::updatesSuspended());
        busyWait(40);
        QCoreApplication::processEvents();
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(d.scene.edgeCount(), 1);
    }

    void destroyingTheSceneWhileABatchIsPendingIsSafe()
    {
        auto* d = new DraggedEdge;
        EdgeItem::setBatchedUpdates(true);
        d->b->setPos(400, 240);
        delete d;
        busyWait(40);
        QCoreApplication::processEvents();
        EdgeItem::setBatchedUpdates(false);
    }
};

TESSVAR_TEST(ERSceneBatchTest)
#include "ERSceneBatchTest.moc"
