/*
 * Checks how the sync of a full MainWindow finds things on the scene: entities and edges by id,
 * the topmost of several entities with one id, and the selected entity. Each test opens its own
 * window and fills its scene through a small helper, so ids and stacking are fully set by the
 * test. Debug messages are muted for the whole run by a message handler that is put back at the
 * end.
 */
#include "ExplorerTestSupport.h"
#include "TestRegistry.h"

#include <QUuid>
#include <QtTest>

using namespace explorer_test;

namespace {

// Swallows debug messages only. Warnings and worse are still formatted with the active message
// pattern and written to stderr, so real problems stay visible in the test output.
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// An empty id skips setId, which lets a test start from an entity that was never given one. The
// scene owns the returned entity.
EntityItem* addEntity(MainWindow& w, const QString& id)
{
    auto* entity = new EntityItem(QStringLiteral("e"), QSizeF(150, 70));
    if (!id.isEmpty())
        entity->setId(id);
    w.scene()->addItem(entity);
    entity->addAttribute(QStringLiteral("id"), QStringLiteral("INT"), true, false, false, false);
    return entity;
}

} // namespace

class SceneLookupsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_previousHandler = qInstallMessageHandler(dropDebugMessages); }
    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    void stableIdIsGivenOnceAndKept()
    {
        MainWindow w;
        EntityItem* entity = addEntity(w, QString());
        QCOMPARE(w.sync()->stableEntityId(nullptr), QString());
        const QString id = w.sync()->stableEntityId(entity);
        // 36 characters is a UUID without braces: 32 hex digits and 4 hyphens. QUuid::fromString
        // returns a null UUID for text it can't parse, so the next check covers the format.
        QCOMPARE(id.size(), 36);
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(w.sync()->stableEntityId(entity), id);
        QCOMPARE(entity->id(), id);
        EntityItem* named = addEntity(w, QStringLiteral("given"));
        QCOMPARE(w.sync()->stableEntityId(named), QStringLiteral("given"));
    }

    void findOnScene()
    {
        MainWindow w;
        EntityItem* a = addEntity(w, QStringLiteral("Alpha"));
        EntityItem* b = addEntity(w, QStringLiteral("beta"));
        EntityItem* anonymous = addEntity(w, QString());
        EdgeItem* edge = w.scene()->createEdge(a, b, true);
        QVERIFY(edge);
        QCOMPARE(w.sync()->findEntityOnScene("Alpha"), a);
        QCOMPARE(w.sync()->resolveEntityById("beta"), b);
        // Ids are compared with case: "Alpha" is on the scene, "alpha" finds nothing.
        QVERIFY(!w.sync()->findEntityOnScene("alpha"));
        QVERIFY(!w.sync()->findEntityOnScene(QString()));
        // An entity without id never matches, not even by the text it answers with.
        QVERIFY(!w.sync()->findEntityOnScene(QStringLiteral("x")));
        QCOMPARE(w.sync()->findEntityOnScene(anonymous->id()), anonymous);
        QCOMPARE(w.sync()->findEdgeOnScene(edge->id()), edge);
        QVERIFY(!w.sync()->findEdgeOnScene(edge->id().toUpper() + "x"));
        // The two lookups don't cross: an entity's id finds no edge, and an edge's id finds no
        // entity.
        QVERIFY(!w.sync()->findEdgeOnScene("Alpha"));
        QVERIFY(!w.sync()->findEntityOnScene(edge->id()));
    }

    void sharedIdGivesTheTopmostEntity()
    {
        MainWindow w;
        EntityItem* first = addEntity(w, QStringLiteral("dup"));
        EntityItem* second = addEntity(w, QStringLiteral("dup"));
        // Same z: the later one lies on top.
        QCOMPARE(w.sync()->findEntityOnScene("dup"), second);
        // Raising the earlier entity from z 0 to 5 puts it above the later one, so the answer must
        // switch from second to first. The loop below confirms this against the scene's own
        // descending order, passing over items of other types.
        first->setZValue(5);
        QCOMPARE(w.sync()->findEntityOnScene("dup"), first);
        const QList<QGraphicsItem*> ordered = w.scene()->items(Qt::DescendingOrder);
        for (QGraphicsItem* item : ordered) {
            if (item->type() == EntityItem::Type) {
                QCOMPARE(static_cast<EntityItem*>(item), first);
                break;
            }
        }
    }

    void selectedEntity()
    {
        MainWindow w;
        QVERIFY(!w.sync()->selectedEntityItem());
        EntityItem* a = addEntity(w, QStringLiteral("a"));
        EntityItem* b = addEntity(w, QStringLiteral("b"));
        EdgeItem* edge = w.scene()->createEdge(a, b, true);
        // A selected edge alone doesn't count as an entity, so the answer stays null until b is
        // selected as well.
        edge->setSelected(true);
        QVERIFY(!w.sync()->selectedEntityItem());
        b->setSelected(true);
        QCOMPARE(w.sync()->selectedEntityItem(), b);
        a->setSelected(true);
        // Qt promises no particular order for selectedItems(). With two entities selected, the
        // expected one is therefore read from that list and not assumed to be a or b.
        const QList<QGraphicsItem*> selected = w.scene()->selectedItems();
        EntityItem* firstSelected = nullptr;
        for (QGraphicsItem* item : selected) {
            if (item->type() == EntityItem::Type) {
                firstSelected = static_cast<EntityItem*>(item);
                break;
            }
        }
        QCOMPARE(w.sync()->selectedEntityItem(), firstSelected);
    }

private:
    // Holds the handler that was active before initTestCase, so cleanupTestCase can restore it for
    // whatever runs next in the process.
    QtMessageHandler m_previousHandler = nullptr;
};

TESSVAR_TEST(SceneLookupsTest)
#include "SceneLookupsTest.moc"
