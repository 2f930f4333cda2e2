#include "TestRegistry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"

#include <QGraphicsRectItem>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

enum class Growth { MovedFar, AddedFarWithoutIndex, HiddenItemFar, ChildFarFromParent, FlatItemOnly };

// Lets the scene emit changed() and react to it, also to the change of its own rectangle.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// What the scene rectangle must become after the items settled: it covers every item, hidden ones and
// children included, with a 300 margin, and never loses what it had.
QRectF expectedRect(const QGraphicsScene& scene, const QRectF& before)
{
    const QRectF r = scene.itemsBoundingRect();
    if (r.width() <= 0.0 || r.height() <= 0.0)
        return before;
    const QRectF g = r.adjusted(-300, -300, 300, 300);
    return before.contains(g) ? before : before.united(g);
}

// The scene deletes only its own kinds of items when it clears itself; plain items go here first.
void deletePlainItems(QGraphicsScene& scene)
{
    QList<QGraphicsItem*> plain;
    const QList<QGraphicsItem*> all = scene.items();
    for (QGraphicsItem* item : all) {
        if (!item->parentItem() && item->type() != EntityItem::Type)
            plain.append(item);
    }
    qDeleteAll(plain);
}

QGraphicsRectItem* flatRect(qreal width, qreal height)
{
    auto* item = new QGraphicsRectItem(0, 0, width, height);
    item->setPen(Qt::NoPen);
    return item;
}

} // namespace

Q_DECLARE_METATYPE(Growth)

// The scene rectangle follows the items outward without sorting every item on each change; the
// cases are those that a cheaper growth rule (changed regions only, top-level items only, visible
// items only) would get wrong.
class ERSceneRectGrowthTest : public QObject {
    Q_OBJECT

private slots:
    void growsToCoverEveryItem_data()
    {
        QTest::addColumn<Growth>("growth");
        QTest::addColumn<bool>("grows");
        QTest::newRow("table moved far away") << Growth::MovedFar << true;
        QTest::newRow("table added far away, item index off") << Growth::AddedFarWithoutIndex << true;
        QTest::newRow("hidden item far away") << Growth::HiddenItemFar << true;
        QTest::newRow("child far from its parent") << Growth::ChildFarFromParent << true;
        QTest::newRow("only a flat item far away") << Growth::FlatItemOnly << false;
    }

    void growsToCoverEveryItem()
    {
        QFETCH(Growth, growth);
        QFETCH(bool, grows);
        ERScene scene;
        QGraphicsItem* far = nullptr;
        switch (growth) {
        case Growth::MovedFar: {
            auto* table = new EntityItem(QStringLiteral("t"), QSizeF(150, 70));
            scene.addItem(table);
            settle();
            table->setPos(5200, -4700);
            far = table;
            break;
        }
        case Growth::AddedFarWithoutIndex: {
            scene.setItemIndexMethod(QGraphicsScene::NoIndex);
            auto* table = new EntityItem(QStringLiteral("t"), QSizeF(150, 70));
            table->setPos(-6400, 3100);
            scene.addItem(table);
            far = table;
            break;
        }
        case Growth::HiddenItemFar: {
            auto* hidden = flatRect(40, 40);
            hidden->setPos(9000, 8000);
            hidden->hide();
            scene.addItem(hidden);
            settle();
            // Hidden items do not repaint; a visible change elsewhere lets the scene look again.
            auto* near = flatRect(40, 40);
            scene.addItem(near);
            near->setBrush(Qt::red);
            far = hidden;
            break;
        }
        case Growth::ChildFarFromParent: {
            auto* parent = flatRect(50, 50);
            parent->setBrush(Qt::blue);
            auto* child = flatRect(60, 60);
            child->setBrush(Qt::blue);
            child->setParentItem(parent);
            child->setPos(7000, -200);
            scene.addItem(parent);
            far = child;
            break;
        }
        case Growth::FlatItemOnly: {
            auto* flat = flatRect(6000, 0);
            flat->setPos(-9000, 9000);
            scene.addItem(flat);
            far = flat;
            break;
        }
        }
        const QRectF before(-2000, -2000, 4000, 4000);
        settle();

        QCOMPARE(scene.sceneRect(), expectedRect(scene, before));
        QCOMPARE(scene.sceneRect().contains(far->sceneBoundingRect()), grows);
        if (grows) {
            const QRectF margin = far->sceneBoundingRect().adjusted(-300, -300, 300, 300);
            QVERIFY(scene.sceneRect().contains(margin));
        } else {
            QCOMPARE(scene.sceneRect(), before);
        }
        deletePlainItems(scene);
    }

    // Moving back in, or leaving, never shrinks the rectangle; a later move further out grows it again.
    void neverShrinksAndGrowsAgain()
    {
        ERScene scene;
        auto* table = new EntityItem(QStringLiteral("t"), QSizeF(150, 70));
        scene.addItem(table);
        table->setPos(4000, 0);
        settle();
        const QRectF grown = scene.sceneRect();
        QVERIFY(grown.right() > 4000);

        table->setPos(0, 0);
        settle();
        QCOMPARE(scene.sceneRect(), grown);

        table->setPos(0, -8000);
        settle();
        QCOMPARE(scene.sceneRect(), expectedRect(scene, grown));
        QVERIFY(scene.sceneRect().top() < -8000);
        QCOMPARE(scene.sceneRect().right(), grown.right());

        const QRectF last = scene.sceneRect();
        scene.removeItem(table);
        delete table;
        settle();
        QCOMPARE(scene.sceneRect(), last);
    }

    // A load serves the event loop now and then; the rectangle is not grown at each change in between
    // (every growth walks all items) but set once when the load is done, covering every loaded table.
    void loadSetsTheRectangleOnceAtTheEnd()
    {
        QJsonArray entities;
        for (int i = 0; i < 40; ++i) {
            entities.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)},
                                        {"title", QStringLiteral("t%1").arg(i)},
                                        {"x", -6000.0 + 400 * i},
                                        {"y", i % 2 ? 5000.0 : -3000.0}});
        }
        ERScene scene;
        const QRectF before = scene.sceneRect();
        QList<QRectF> seenDuringLoad;
        connect(&scene, &ERScene::entityAdded, this, [&]() {
            settle();
            seenDuringLoad.append(scene.sceneRect());
        });
        int changes = 0;
        connect(&scene, &QGraphicsScene::sceneRectChanged, this, [&changes]() { ++changes; });
        QVERIFY(scene.loadFromJson(QJsonObject{{"entities", entities}}));

        QCOMPARE(seenDuringLoad.size(), 40);
        for (const QRectF& seen : std::as_const(seenDuringLoad))
            QCOMPARE(seen, before);
        QCOMPARE(changes, 1);
        QCOMPARE(scene.sceneRect(), expectedRect(scene, before));
        settle();
        QCOMPARE(scene.sceneRect(), expectedRect(scene, before));
    }
};

TESSVAR_TEST(ERSceneRectGrowthTest)
#include "ERSceneRectGrowthTest.moc"
