// A column of a 20-column table renamed on the canvas while the table shows on all 20 diagrams of a
// 2,000-table model (about 150 entities each): the handler with everything it settles (model, scene,
// 19 stored copies, panel), and the propagation alone.
#include "ExplorerBenchProject.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/ColumnItem.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "sync/ProjectSync.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

namespace {

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

class ColumnRenameBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qInstallMessageHandler(dropDebugMessages);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(m_window->files()->loadProjectOrDiagram(
            explorer_bench::benchProjectDocument(explorer_bench::benchDiagrams())));
        QVERIFY(m_window->files()->loadDiagramItem(m_window->project()->findDiagram("d0")));
        m_entity = m_window->sync()->findEntityOnScene("t0");
        QVERIFY(m_entity);
        m_entity->setSelected(true);
        QCOMPARE(m_window->sync()->currentEntity(), m_entity);
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
    }

    void renameOnCanvas()
    {
        int n = 0;
        QBENCHMARK {
            m_entity->renameAttribute(5, QStringLiteral("renamed_%1").arg(++n));
        }
        const QString name = QStringLiteral("renamed_%1").arg(n);
        TableItem* table = m_window->currentModel()->table("t0");
        QCOMPARE(table->columnById(explorer_bench::columnId(0, 5))->name(), name);
        QCOMPARE(table->columns().size(), explorer_bench::ColumnsPerTable);
        // Every other diagram's stored copy follows.
        int copies = 0;
        for (const DiagramItem* d : m_window->currentModel()->diagrams()) {
            if (d == m_window->currentDiagram())
                continue;
            const QJsonArray entities = d->sceneData().value("entities").toArray();
            for (const QJsonValue& e : entities) {
                if (e.toObject().value("id").toString() != "t0")
                    continue;
                QCOMPARE(e.toObject().value("attributes").toArray().at(5).toObject().value("name").toString(), name);
                ++copies;
            }
        }
        QCOMPARE(copies, explorer_bench::Diagrams - 1);
    }

    void propagationAlone()
    {
        ModelItem* model = m_window->currentModel();
        TableItem* table = model->table("t0");
        int n = 0;
        QBENCHMARK {
            // A changed type makes every stored copy change, so each run rewrites all 19 diagrams.
            table->columns().at(7)->setLength(++n % 2 ? 41 : 42);
            m_window->sync()->propagateTableColumns(model, table);
        }
    }

private:
    MainWindow* m_window = nullptr;
    EntityItem* m_entity = nullptr;
};

QTEST_MAIN(ColumnRenameBench)
#include "ColumnRenameBench.moc"
