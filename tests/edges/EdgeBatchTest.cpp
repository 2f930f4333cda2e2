#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SlotItem.h"

#include "EdgeTestSupport.h"

#include <QGraphicsScene>
#include <QtTest>

#include <memory>

using Route = QList<QPointF>;

namespace {

// Two boxes side by side whose slots stay lined up while the right box moves sideways: a quick refresh
// then gives the straight line without touching the slots, while a full update re-applies the route and
// resets the slots' look. An active from slot therefore tells which of the two ran last.
struct Pair : edgetest::JoinedBoxes {
    Pair() : JoinedBoxes(QPointF(400, 0))
    {
        edge->updatePath();
        edge->fromSlot()->setActive(true);
    }
    ~Pair()
    {
        EdgeItem::setBatchedUpdates(false);
        EdgeItem::setUpdatesSuspended(false);
    }

    QPointF toSlot() const { return edge->toSlot()->anchorScenePos(); }
    bool fullyUpdated() const { return !edge->fromSlot()->isActive(); }
};

} // namespace

class EdgeBatchTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        EdgeItem::setUpdatesSuspended(false);
        EdgeItem::setBatchedUpdates(false);
    }

    void withoutBatchingMovesRerouteAtOnce()
    {
        Pair p;
        p.b->setPos(450, 0);
        QCOMPARE(p.edge->route().last(), p.toSlot());
        QVERIFY(p.fullyUpdated());
    }

    void batchRefreshesOnTheTimerAndUpdatesAtTheEnd()
    {
        Pair p;
        const Route before = p.edge->route();
        EdgeItem::setBatchedUpdates(true);
        QVERIFY(EdgeItem::batchedUpdates());
        for (int i = 1; i <= 100; ++i)
            p.b->setPos(400 + i, 0);
        QCOMPARE(p.edge->route(), before); // only queued

        QTRY_COMPARE(p.edge->route(), (Route{p.edge->fromSlot()->anchorScenePos(), p.toSlot()}));
        QVERIFY(!p.fullyUpdated()); // the timer only refreshes

        EdgeItem::setBatchedUpdates(false);
        QVERIFY(p.fullyUpdated());
        QCOMPARE(p.edge->route().last(), p.toSlot());
    }

    void endingABatchRefreshesWhatIsStillQueued()
    {
        Pair p;
        EdgeItem::setBatchedUpdates(true);
        p.b->setPos(480, 0);
        EdgeItem::setSkipFullUpdateOnFlush(true);
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(p.edge->route().last(), p.toSlot());
        QVERIFY(!p.fullyUpdated()); // full updates dropped

        // The skip flag ends with its batch.
        EdgeItem::setBatchedUpdates(true);
        p.b->setPos(490, 0);
        EdgeItem::setBatchedUpdates(false);
        QVERIFY(p.fullyUpdated());
    }

    void suspendedRequestsNeitherRunNorQueue()
    {
        Pair p;
        const Route before = p.edge->route();
        EdgeItem::setUpdatesSuspended(true);
        QVERIFY(EdgeItem::updatesSuspended());
        p.b->setPos(470, 0);
        EdgeItem::requestDeferredUpdate(p.edge);
        QCOMPARE(p.edge->route(), before);

        EdgeItem::setBatchedUpdates(true);
        EdgeItem::requestDeferredUpdate(p.edge);
        QTest::qWait(60);
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(p.edge->route(), before);
        QVERIFY(!p.fullyUpdated());

        EdgeItem::setUpdatesSuspended(false);
        p.b->setPos(475, 0);
        QCOMPARE(p.edge->route().last(), p.toSlot());
    }

    // A queued edge that is deleted before the flush is forgotten, whether the timer or the end of the
    // batch comes first.
    void deletedEdgesLeaveTheQueue_data()
    {
        QTest::addColumn<bool>("timerFirst");
        QTest::newRow("timer") << true;
        QTest::newRow("end of batch") << false;
    }
    void deletedEdgesLeaveTheQueue()
    {
        QFETCH(bool, timerFirst);
        Pair p;
        auto* second = new EdgeItem(p.a, p.b, false);
        p.scene.addItem(second);
        EdgeItem::setBatchedUpdates(true);
        p.b->setPos(420, 0);
        delete second;
        if (timerFirst)
            QTest::qWait(60);
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(p.edge->route().last(), p.toSlot());
        QCOMPARE(p.a->edges().size(), 1);
    }
};

TESSVAR_TEST(EdgeBatchTest)
#include "EdgeBatchTest.moc"
