// 500 tables of the 2,000-table model dropped with their relationships onto an empty diagram, then
// dropped again when all of them are present (nothing is created; the capture is included).
#include "ExplorerBenchProject.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ProjectExplorer.h"
#include "model/DiagramItem.h"
#include "model/ProjectItem.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

class MainWindowTestAccess {
public:
    static bool loadProjectOrDiagram(MainWindow& w, const QJsonObject& root)
    {
        return w.files()->loadProjectOrDiagram(root);
    }
};

namespace {

// Discards qDebug output and sends the rest to stderr, so the figures printed with qInfo still
// come out.
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// The slots run in declaration order and share one window: secondDrop() needs the 500 tables that
// firstDrop() left in the scene.
class ExplorerDropBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qInstallMessageHandler(dropDebugMessages);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(MainWindowTestAccess::loadProjectOrDiagram(*m_window, explorer_bench::benchProjectDocument()));
        QJsonArray items;
        for (int i = 0; i < 500; ++i)
            items.append(QJsonObject{{"kind", "table"}, {"id", explorer_bench::tableId(i)}});
        m_payload = QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
    }

    // Timed once by hand, because QBENCHMARK may repeat its block and a repeat would find the
    // tables already there.
    void firstDrop()
    {
        QElapsedTimer timer;
        timer.start();
        m_window->explorer()->onExplorerDropRequested(m_payload, QPointF(0, 0));
        qInfo().noquote() << "first drop of 500 tables (ms):" << timer.nsecsElapsed() / 1e6;
        QCOMPARE(m_window->scene()->tableCount(), 500);
        // Relationships 0 to 498 each join table r + 1 to an earlier one, so both ends lie within
        // t0 to t499 and edges have to appear.
        QVERIFY(m_window->scene()->edgeCount() > 0);
        qInfo().noquote() << "edges drawn:" << m_window->scene()->edgeCount();
    }

    void secondDrop()
    {
        // Repeats are comparable here as long as dropping tables already present leaves the scene
        // as it was; the edge count taken now and the checks after the block hold it to that.
        const int edges = m_window->scene()->edgeCount();
        QBENCHMARK {
            m_window->explorer()->onExplorerDropRequested(m_payload, QPointF(0, 0));
        }
        QCOMPARE(m_window->scene()->tableCount(), 500);
        QCOMPARE(m_window->scene()->edgeCount(), edges);
    }

private:
    MainWindow* m_window = nullptr;
    QByteArray m_payload;
};

QTEST_MAIN(ExplorerDropBench)
#include "ExplorerDropBench.moc"
