// The sync on its own: a scene, a project and no window.
#include "TestRegistry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/ColumnItem.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "sync/ProjectSync.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Table T {id, name} in the current model, shown on the current diagram A (the scene) and stored on B.
struct SyncBench {
    // The sync is built with the scene's address, so the scene is declared before it. Members are
    // destroyed in reverse order, which ends the sync while the scene and the project still exist.
    ERScene scene;
    ProjectItem project;
    ProjectSync sync{&scene};
    ModelItem* model = nullptr;
    TableItem* table = nullptr;
    DiagramItem* a = nullptr;
    DiagramItem* b = nullptr;
    EntityItem* entity = nullptr;

    SyncBench()
    {
        model = project.addModel();
        table = model->ensureTable(QStringLiteral("T"));
        table->setName(QStringLiteral("T"));
        for (const char* name : {"id", "name"}) {
            ColumnItem* column = table->addColumn();
            column->setName(QString::fromLatin1(name));
        }
        a = model->addDiagram();
        b = model->addDiagram();
        QJsonArray rows;
        // Each stored row on B carries the id of its table column, so it stays tied to the same
        // column as the canvas row even when the names differ.
        for (ColumnItem* column : table->columns())
            rows.append(QJsonObject{{"name", column->name()}, {"type", "INT"}, {"columnId", column->id()}});
        const QJsonObject stored{{"id", "T"}, {"title", "T"}, {"attributes", rows}};
        b->setSceneData(QJsonObject{{"entities", QJsonArray{stored}}, {"edges", QJsonArray()}});
        sync.setProject(&project);
        sync.setCurrentModel(model);
        sync.setCurrentDiagram(a);

        // The scene owns the entity once addItem has run. Its id equals the table's id, "T", which
        // ties the canvas box to the model table and to the copy stored on B.
        entity = new EntityItem(QStringLiteral("T"), QSizeF(150, 70));
        entity->setId(QStringLiteral("T"));
        scene.addItem(entity);
        for (ColumnItem* column : table->columns()) {
            entity->addAttribute(column->name(), QStringLiteral("INT"), false, false, false, false);
            // The row just appended is the last one, hence the index attributeCount() - 1. Rows
            // and columns therefore share their order: row 0 is "id", row 1 is "name".
            entity->setAttributeColumnId(entity->attributeCount() - 1, column->id());
        }
    }

    // Reads only the first stored entity, which is enough because B holds just T. Missing data
    // yields an empty list, so a lost copy shows up as a failed comparison and not as a crash.
    QStringList storedNamesOnB() const
    {
        QStringList names;
        const QJsonArray entities = b->sceneData().value("entities").toArray();
        for (const QJsonValue& attribute : entities.first().toObject().value("attributes").toArray())
            names << attribute.toObject().value("name").toString();
        return names;
    }
};

} // namespace

// Each test builds its own bench, so no state passes between them. The tests emit entityAdded by
// hand before they edit the entity.
class ProjectSyncTest : public QObject {
    Q_OBJECT

private slots:
    void rowRenameReachesTableAndOtherDiagrams()
    {
        SyncBench bench;
        emit bench.scene.entityAdded(bench.entity);
        // The column id is taken before the rename, so the later lookup proves that the same
        // column got the new name and that no second one was made.
        const QString nameColumn = bench.table->columns().at(1)->id();
        bench.entity->renameAttribute(1, QStringLiteral("label"));
        QCOMPARE(bench.table->columnById(nameColumn)->name(), QStringLiteral("label"));
        QCOMPARE(bench.storedNamesOnB(), (QStringList{"id", "label"}));
        // The current diagram is the scene's: the sync leaves its stored copy alone.
        QVERIFY(bench.a->sceneData().isEmpty());
    }

    void titleEditsReachTheWindowOnceWithTheirEntity()
    {
        SyncBench bench;
        // Announced twice (a reload announces entities again): still heard once.
        emit bench.scene.entityAdded(bench.entity);
        emit bench.scene.entityAdded(bench.entity);
        QSignalSpy titles(&bench.sync, &ProjectSync::entityTitleEdited);
        bench.entity->setTitle(QStringLiteral("Orders"));
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.first().at(0).value<EntityItem*>(), bench.entity);
        QCOMPARE(titles.first().at(1).toString(), QStringLiteral("Orders"));
        {
            // The guard lives only for this block. The title changes inside it without a signal,
            // so the count stays at 1, and leaving the block must lift the suppression.
            const ProjectSync::Quiet quiet(bench.sync);
            bench.entity->setTitle(QStringLiteral("Quiet"));
        }
        QCOMPARE(titles.count(), 1);
        QVERIFY(!bench.sync.isSuppressed());
    }

    void refreshFromModelRebuildsRowsAndAsksForRedraws()
    {
        SyncBench bench;
        emit bench.scene.entityAdded(bench.entity);
        // Two differences are set up on the "name" column: its row is removed and its id is
        // hidden. The refresh has to undo both, giving two rows again and an empty hidden list.
        bench.entity->removeAttributeAt(1);
        bench.entity->setHiddenColumns(QStringList{bench.table->columns().at(1)->id()});
        QSignalSpy details(&bench.sync, &ProjectSync::detailsRefreshRequested);
        QSignalSpy tree(&bench.sync, &ProjectSync::treeSelectionRefreshRequested);
        emit bench.entity->refreshFromModelRequested();
        QCOMPARE(bench.entity->attributeCount(), 2);
        QVERIFY(bench.entity->hiddenColumns().isEmpty());
        QCOMPARE(bench.sync.currentEntity(), bench.entity);
        QCOMPARE(details.count(), 1);
        QCOMPARE(tree.count(), 1);
        // The refresh captured the scene into the current diagram.
        QVERIFY(!bench.a->sceneData().isEmpty());
    }
};

TESSVAR_TEST(ProjectSyncTest)
#include "ProjectSyncTest.moc"
