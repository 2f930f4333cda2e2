// The explorer on its own: a sync with a scene and a project, no window; what the window would do for it
// is done by the test's handlers of its requests.
#include "TestRegistry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ProjectExplorer.h"
#include "explorer/ProjectTreeModel.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "sync/ProjectSync.h"

#include <QComboBox>
#include <QtTest>

#include <memory>

namespace {

// Model "Sales" with table T "orders" and diagrams A and B; the bench's project is not the sync's until
// `open` makes it so, with A current.
struct ExplorerBench {
    ProjectItem project;
    ERScene scene;
    ProjectSync sync{&scene};
    ProjectExplorer explorer;
    ModelItem* model = nullptr;
    DiagramItem* a = nullptr;
    DiagramItem* b = nullptr;
    QList<DiagramItem*> diagramsAsked;
    int projectsAsked = 0;

    ExplorerBench()
    {
        model = project.addModel();
        model->setName(QStringLiteral("Sales"));
        model->ensureTable(QStringLiteral("T"))->setName(QStringLiteral("orders"));
        a = model->addDiagram();
        a->setName(QStringLiteral("A"));
        b = model->addDiagram();
        b->setName(QStringLiteral("B"));
        explorer.setSync(&sync);
        // As the window does: the diagram and its model are current before the request returns.
        QObject::connect(&explorer, &ProjectExplorer::diagramLoadRequested, [this](DiagramItem* diagram) {
            diagramsAsked.append(diagram);
            sync.setCurrentModel(project.model(diagram->modelId()));
            sync.setCurrentDiagram(diagram);
        });
    }

    ModelItem* modelNamed(const QString& name) const
    {
        const QList<ModelItem*> models = project.models();
        for (ModelItem* candidate : models) {
            if (candidate->name() == name)
                return candidate;
        }
        return nullptr;
    }

    void open()
    {
        sync.setProject(&project);
        sync.setCurrentModel(model);
        sync.setCurrentDiagram(a);
        explorer.rebuildProjectTree();
    }
};

QByteArray dropOfT()
{
    return QByteArrayLiteral(R"({"items":[{"kind":"table","id":"T"}]})");
}

} // namespace

class ProjectExplorerTest : public QObject {
    Q_OBJECT

private slots:
    void choosingADiagramRowAsksForThatDiagramOnly()
    {
        ExplorerBench bench;
        bench.open();
        // A is already shown: choosing it asks for nothing.
        bench.explorer.selectExplorerItem(ExplorerKind::Diagram, bench.a->id());
        QVERIFY(bench.diagramsAsked.isEmpty());
        bench.explorer.selectExplorerItem(ExplorerKind::Diagram, bench.b->id());
        QCOMPARE(bench.diagramsAsked, QList<DiagramItem*>{bench.b});
    }

    void dropAsksForAProjectOnlyWhenThereIsNone_data()
    {
        QTest::addColumn<bool>("projectWithoutModel");
        QTest::addColumn<int>("projectsAsked");
        QTest::addColumn<bool>("placed");
        QTest::newRow("no project: the one made on request takes the drop") << false << 1 << true;
        QTest::newRow("a project without current model: nothing is asked or placed") << true << 0 << false;
    }

    void dropAsksForAProjectOnlyWhenThereIsNone()
    {
        QFETCH(bool, projectWithoutModel);
        QFETCH(int, projectsAsked);
        QFETCH(bool, placed);
        ExplorerBench bench;
        if (projectWithoutModel)
            bench.sync.setProject(&bench.project);
        // As the window does: the project is there before the request returns.
        QObject::connect(&bench.explorer, &ProjectExplorer::projectRequested, [&bench] {
            ++bench.projectsAsked;
            bench.open();
        });
        bench.explorer.onExplorerDropRequested(dropOfT(), QPointF(0, 0));
        QCOMPARE(bench.projectsAsked, projectsAsked);
        EntityItem* entity = bench.sync.findEntityOnScene(QStringLiteral("T"));
        QCOMPARE(entity != nullptr, placed);
        if (entity)
            QCOMPARE(entity->title(), QStringLiteral("orders"));
    }

    void newModelTakesTheDialectBoxAndAsksForItsDiagram_data()
    {
        QTest::addColumn<bool>("withBox");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("dialect");
        QTest::newRow("the box's dialect") << true << QStringLiteral("MySQL") << QStringLiteral("MySQL");
        QTest::newRow("an empty box") << true << QString() << QStringLiteral("Conceptual ER");
        QTest::newRow("no box") << false << QString() << QStringLiteral("Conceptual ER");
    }

    void newModelTakesTheDialectBoxAndAsksForItsDiagram()
    {
        QFETCH(bool, withBox);
        QFETCH(QString, boxText);
        QFETCH(QString, dialect);
        ExplorerBench bench;
        bench.open();
        auto box = std::make_unique<QComboBox>();
        box->setEditable(true);
        box->setEditText(boxText);
        if (withBox)
            bench.explorer.setDialectBox(box.get());
        bench.explorer.addExplorerModel();
        QCOMPARE(bench.project.models().size(), 2);
        ModelItem* added = bench.modelNamed(QStringLiteral("Model 1"));
        QVERIFY(added);
        QCOMPARE(added->dialect(), dialect);
        QCOMPARE(bench.diagramsAsked, added->diagrams());

        // A box that went away leaves the default.
        box.reset();
        bench.explorer.addExplorerModel();
        QCOMPARE(bench.project.models().size(), 3);
        QVERIFY(bench.modelNamed(QStringLiteral("Model 2")));
        QCOMPARE(bench.modelNamed(QStringLiteral("Model 2"))->dialect(), QStringLiteral("Conceptual ER"));
    }
};

TESSVAR_TEST(ProjectExplorerTest)
#include "ProjectExplorerTest.moc"
