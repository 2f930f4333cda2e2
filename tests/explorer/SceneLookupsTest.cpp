#include "ExplorerTestSupport.h"
#include "TestRegistry.h"

#include <QUuid>
#include <QtTest>

using namespace explorer_test;

namespace {

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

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
        QCOMPARE(MainWindowTestAccess::stableEntityId(w, nullptr), QString());
        const QString id = MainWindowTestAccess::stableEntityId(w, entity);
        QCOMPARE(id.size(), 36);
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(MainWindowTestAccess::stableEntityId(w, entity), id);
        QCOMPARE(entity->id(), id);
        EntityItem* named = addEntity(w, QStringLiteral("given"));
        QCOMPARE(MainWindowTestAccess::stableEntityId(w, named), QStringLiteral("given"));
    }

    void findOnScene()
    {
        MainWindow w;
        EntityItem* a = addEntity(w, QStringLiteral("Alpha"));
        EntityItem* b = addEntity(w, QStringLiteral("beta"));
        EntityItem* anonymous = addEntity(w, QString());
        EdgeItem* edge = w.scene()->createEdge(a, b, true);
        QVERIFY(edge);
        QCOMPARE(MainWindowTestAccess::findEntityOnScene(w, "Alpha"), a);
        QCOMPARE(MainWindowTestAccess::resolveEntityById(w, "beta"), b);
        QVERIFY(!MainWindowTestAccess::findEntityOnScene(w, "alpha"));
        QVERIFY(!MainWindowTestAccess::findEntityOnScene(w, QString()));
        // An entity without id never matches, not even by the text it answers with.
        QVERIFY(!MainWindowTestAccess::findEntityOnScene(w, QStringLiteral("x")));
        QCOMPARE(MainWindowTestAccess::findEntityOnScene(w, anonymous->id()), anonymous);
        QCOMPARE(MainWindowTestAccess::findEdgeOnScene(w, edge->id()), edge);
        QVERIFY(!MainWindowTestAccess::findEdgeOnScene(w, edge->id().toUpper() + "x"));
        QVERIFY(!MainWindowTestAccess::findEdgeOnScene(w, "Alpha"));
        QVERIFY(!MainWindowTestAccess::findEntityOnScene(w, edge->id()));
    }

    void sharedIdGivesTheTopmostEntity()
    {
        MainWindow w;
        EntityItem* first = addEntity(w, QStringLiteral("dup"));
        EntityItem* second = addEntity(w, QStringLiteral("dup"));
        // Same z: the later one lies on top.
        QCOMPARE(MainWindowTestAccess::findEntityOnScene(w, "dup"), second);
        first->setZValue(5);
        QCOMPARE(MainWindowTestAccess::findEntityOnScene(w, "dup"), first);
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
        QVERIFY(!MainWindowTestAccess::selectedEntityItem(w));
        EntityItem* a = addEntity(w, QStringLiteral("a"));
        EntityItem* b = addEntity(w, QStringLiteral("b"));
        EdgeItem* edge = w.scene()->createEdge(a, b, true);
        edge->setSelected(true);
        QVERIFY(!MainWindowTestAccess::selectedEntityItem(w));
        b->setSelected(true);
        QCOMPARE(MainWindowTestAccess::selectedEntityItem(w), b);
        a->setSelected(true);
        const QList<QGraphicsItem*> selected = w.scene()->selectedItems();
        EntityItem* firstSelected = nullptr;
        for (QGraphicsItem* item : selected) {
            if (item->type() == EntityItem::Type) {
                firstSelected = static_cast<EntityItem*>(item);
                break;
            }
        }
        QCOMPARE(MainWindowTestAccess::selectedEntityItem(w), firstSelected);
    }

private:
    QtMessageHandler m_previousHandler = nullptr;
};

TESSVAR_TEST(SceneLookupsTest)
#include "SceneLookupsTest.moc"
