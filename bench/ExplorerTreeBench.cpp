// Explorer tree on a large project: the full rebuild, every keystroke of a search typed and erased, and
// hiding and showing the tables by kind.
#include "ExplorerBenchProject.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "explorer/ProjectExplorer.h"
#include "model/DiagramItem.h"
#include "model/ProjectItem.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

class MainWindowTestAccess {
public:
    static bool loadProjectOrDiagram(MainWindow& w, const QJsonObject& root)
    {
        return w.files()->loadProjectOrDiagram(root);
    }
};

namespace {

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg)
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// The slots work on one window and one tree, in declaration order, so a slot has to leave the tree
// complete for the next: the search ends with an empty field, and the row counts rely on that.
class ExplorerTreeBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qInstallMessageHandler(dropDebugMessages);
        m_window = new MainWindow;
        m_window->resize(1400, 900);
        m_window->show();
        // A window that is not exposed does not paint, and painting is part of what is timed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(MainWindowTestAccess::loadProjectOrDiagram(*m_window, explorer_bench::benchProjectDocument()));
        m_tree = m_window->findChild<QTreeView*>(QStringLiteral("treeViewProject"));
        m_search = m_window->findChild<QLineEdit*>(QStringLiteral("lineEditSearch"));
        // findChild() gives null when no descendant has that name and type, so a renamed widget
        // stops the run here.
        QVERIFY(m_tree && m_search);
        // Handles the events left over from loading, so that the first measurement does not
        // include them.
        QCoreApplication::processEvents();
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
    }

    void rebuildProjectTree()
    {
        // The view lays itself out and paints in the events that follow.
        QBENCHMARK {
            m_window->explorer()->rebuildProjectTree();
            QCoreApplication::processEvents();
        }
        // Project, model, 7 folders, 2,000 tables, 100 views, 2,000 relationships, 20 diagrams.
        QCOMPARE(rowCount(m_tree->model(), QModelIndex()), 1 + 1 + 7 + 2000 + 100 + 2000 + 20);
    }

    void searchKeystrokes()
    {
        const QString word = QStringLiteral("table_1234");
        QList<qint64> times;
        QElapsedTimer timer;
        qint64 worst = 0;
        for (int i = 1; i <= word.size(); ++i) {
            timer.start();
            m_search->setText(word.left(i));
            QCoreApplication::processEvents();
            times.append(timer.nsecsElapsed());
        }
        // One table matches the full name; with its folder, the model and the project above it
        // that makes 4 rows.
        QCOMPARE(rowCount(m_tree->model(), QModelIndex()), 4);
        // Starts one letter short, since the full word is already in the field and setting it
        // again would change nothing. The last step, i = 0, clears the field and brings back the
        // whole tree.
        for (int i = word.size() - 1; i >= 0; --i) {
            timer.start();
            m_search->setText(word.left(i));
            QCoreApplication::processEvents();
            times.append(timer.nsecsElapsed());
        }
        QStringList ms;
        for (qint64 t : std::as_const(times)) {
            worst = std::max(worst, t);
            ms.append(QString::number(t / 1e6, 'f', 1));
        }
        qInfo().noquote() << "keystrokes (ms):" << ms.join(' ') << "worst" << worst / 1e6;
    }

    void hideAndShowTables()
    {
        QElapsedTimer timer;
        timer.start();
        m_window->explorer()->setHiddenKinds({QStringLiteral("table")});
        QCoreApplication::processEvents();
        const qint64 hide = timer.nsecsElapsed();
        // The tables and their folder are gone: 2,128 rows, 2,001 fewer than the 4,129 of the full
        // tree. This walk over the tree falls between the two timings and counts in neither.
        QCOMPARE(rowCount(m_tree->model(), QModelIndex()), 1 + 1 + 6 + 100 + 2000 + 20);
        timer.start();
        m_window->explorer()->setHiddenKinds({});
        QCoreApplication::processEvents();
        const qint64 show = timer.nsecsElapsed();
        qInfo().noquote() << "hide tables (ms):" << hide / 1e6 << "show tables (ms):" << show / 1e6;
    }

private:
    // Counts the rows below parent at every depth, without parent itself; a leaf returns 0. A
    // chain of project, model, folder and table gives 4.
    static int rowCount(const QAbstractItemModel* model, const QModelIndex& parent)
    {
        int n = 0;
        for (int row = 0; row < model->rowCount(parent); ++row)
            n += 1 + rowCount(model, model->index(row, 0, parent));
        return n;
    }

    MainWindow* m_window = nullptr;
    QTreeView* m_tree = nullptr;
    QLineEdit* m_search = nullptr;
};

QTEST_MAIN(ExplorerTreeBench)
#include "ExplorerTreeBench.moc"
