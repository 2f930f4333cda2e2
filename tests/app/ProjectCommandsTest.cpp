/*
 * Drives a MainWindow through its file and project commands and checks the window, the project
 * behind it and the files on disk. A test sets the path that file dialogs will answer, triggers a
 * command and waits for the spinner to stop before checking, because a save or load can still be
 * running when the call returns. Every test gets a new window from init and gives it up in
 * cleanup, while the temporary folder lives as long as the test object, so files written by one
 * test are still there for the next. Failing commands also need a message box closer in place
 * before they start.
 */
#include "TestRegistry.h"
#include "FileSizeLimit.h"

#include "AppFixtures.h"
#include "AppTestSupport.h"
#include "ModalAnswerer.h"
#include "app/BusySpinnerWidget.h"
#include "app/MainWindow.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "ui/FileDialogSeam.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {


// A file that cannot be opened reads as empty, the same as a file with no bytes, so a caller that
// compares contents must first check that it got something.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as failure. The file is closed when f goes out of scope, so the window can
// open it as soon as this returns.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file dialog answers `path` and counts how often it was asked.
void answerFileDialogs(const QString& path, int* asked = nullptr)
{
    // The answer stays in place for every later dialog until another call replaces it or cleanup
    // removes it. The path is copied into the lambda but the counter is held by address, so no
    // dialog may open after the caller's counter has gone out of scope.
    setFileDialogAnswerForTesting([path, asked](const FileDialogRequest&) {
        if (asked)
            ++*asked;
        return path;
    });
}

} // namespace

// New, New Model, New Diagram, Open, Save and Save As, with temporary files and the dialog seams.
class ProjectCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_dir;

    // Only builds the name and creates nothing, so tests can also use it to check that a file is
    // absent.
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The spinner is the tests' only sign that a load or save is still pending; checks made before
    // it stops could see the old state.
    bool idle() const { return !m_window->spinner()->isActive(); }
    // Empty as long as the project has neither been opened from a file nor saved to one.
    QString currentFile() const { return m_window->scene()->filePath(); }

    // A project document with two models whose names put "Alpha" first.
    QByteArray projectBytes(const QString& alphaDialect) const
    {
        ProjectItem project;
        project.setName(QStringLiteral("Shop"));
        // Beta is added before Alpha, and Second before First, so a test that finds Alpha and
        // First current knows that the order of adding did not choose them.
        ModelItem* beta = project.addModel();
        beta->setName(QStringLiteral("Beta"));
        beta->setDialect(QStringLiteral("SQLite"));
        beta->addDiagram()->setName(QStringLiteral("Only"));
        ModelItem* alpha = project.addModel();
        alpha->setName(QStringLiteral("Alpha"));
        alpha->setDialect(alphaDialect);
        DiagramItem* second = alpha->addDiagram();
        second->setName(QStringLiteral("Second"));
        DiagramItem* first = alpha->addDiagram();
        first->setName(QStringLiteral("First"));
        // Only this diagram gets tables, so a count of 3 on the canvas shows that First is
        // displayed and not Second or Only.
        first->setSceneData(diagramWithEntities(3, 400.0));
        return QJsonDocument(project.toDocument()).toJson();
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1000, 700);
    }
    void cleanup()
    {
        // The order matters: drop the dialog answer, let pending work finish, destroy the window,
        // and only then look for leftover top-level widgets, since the window itself would count
        // as one.
        setFileDialogAnswerForTesting(nullptr);
        QTRY_VERIFY(idle());
        m_window.reset();
        QVERIFY(noTopLevelWidgetsLeft());
    }

    void saveWithoutPathAsksAndCancelWritesNothing()
    {
        int asked = 0;
        // An empty path is what a cancelled dialog returns.
        answerFileDialogs(QString(), &asked);
        // Through the form's action: its slot is connected by name.
        m_window->form()->action_Save->trigger();
        QCOMPARE(asked, 1);
        // Checked at once, without waiting: a cancelled dialog must not start a save at all.
        QVERIFY(idle());
        QVERIFY(currentFile().isEmpty());
        QCOMPARE(m_window->fileNameLabel()->text(), QStringLiteral("No file"));
    }

    void saveAsThenSaveWritesThere()
    {
        answerFileDialogs(path("first.json"));
        m_window->saveDiagram();
        QTRY_VERIFY(idle());
        QCOMPARE(currentFile(), path("first.json"));
        answerFileDialogs(path("second.json"));
        m_window->form()->action_Save_As->trigger();
        QTRY_VERIFY(idle());
        QCOMPARE(currentFile(), path("second.json"));
        QCOMPARE(m_window->fileNameLabel()->text(), QStringLiteral("second.json"));
        // Save As has just written this file. With it removed, finding it again below proves that
        // the plain Save wrote it.
        QFile::remove(path("second.json"));
        int asked = 0;
        // If Save wrongly opened a dialog, the counter would rise and never.json would appear;
        // both are checked.
        answerFileDialogs(path("never.json"), &asked);
        m_window->saveDiagram();
        QTRY_VERIFY(idle());
        QCOMPARE(asked, 0);
        QVERIFY(QFile::exists(path("second.json")));
        QVERIFY(!QFile::exists(path("never.json")));
    }

    void reopeningSavedProjectGivesSameDocument()
    {
        QVERIFY(writeAll(path("in.json"), projectBytes(QStringLiteral("PostgreSQL"))));
        answerFileDialogs(path("in.json"));
        m_window->loadDiagram();
        QTRY_VERIFY(idle());
        // Adds a diagram after loading, so the saved document differs from in.json and also covers
        // content made in the window.
        MainWindowTestAccess::newDiagram(*m_window);
        answerFileDialogs(path("a.json"));
        m_window->saveDiagramAs();
        QTRY_VERIFY(idle());
        const QJsonObject saved = QJsonDocument::fromJson(readAll(path("a.json"))).object();
        QVERIFY(ProjectItem::isProjectDocument(saved));

        // Replaces the loaded project, so what goes into b.json has to come from reading a.json
        // and not from what was still in memory.
        MainWindowTestAccess::newProject(*m_window);
        answerFileDialogs(path("a.json"));
        m_window->loadDiagram();
        QTRY_VERIFY(idle());
        QCOMPARE(currentFile(), path("a.json"));
        answerFileDialogs(path("b.json"));
        m_window->saveDiagramAs();
        QTRY_VERIFY(idle());
        // Compares parsed objects, so key order and white space in the files do not matter, but
        // every value does.
        QCOMPARE(QJsonDocument::fromJson(readAll(path("b.json"))).object(), saved);
    }

    void openProjectMakesFirstModelAndDiagramCurrent()
    {
        QVERIFY(writeAll(path("p.json"), projectBytes(QStringLiteral("MySQL"))));
        answerFileDialogs(path("p.json"));
        m_window->form()->action_Open->trigger();
        QTRY_VERIFY(idle());
        QCOMPARE(m_window->project()->name(), QStringLiteral("Shop"));
        QCOMPARE(m_window->currentModel()->name(), QStringLiteral("Alpha"));
        QCOMPARE(m_window->currentDiagram()->name(), QStringLiteral("First"));
        QCOMPARE(m_window->scene()->tableCount(), 3);
        // Holds for a dialect the combo lists; saveKeepsADialectTheComboCannotShow covers one it
        // does not.
        QCOMPARE(m_window->form()->comboBoxDatabase->currentText(), QStringLiteral("MySQL"));
        QCOMPARE(m_window->form()->view->zoom(), 1.0);
        QCOMPARE(m_window->zoomPercentLabel()->text(), QStringLiteral("100%"));
        QCOMPARE(m_window->fileNameLabel()->text(), QStringLiteral("p.json"));
        QCOMPARE(m_window->form()->editModelName->text(), QStringLiteral("Alpha"));
    }

    void openBareDiagramAdoptsIt()
    {
        QVERIFY(writeAll(path("d.json"), QJsonDocument(diagramWithEntities(2, 300.0, "DuckDB")).toJson()));
        answerFileDialogs(path("d.json"));
        m_window->loadDiagram();
        QTRY_VERIFY(idle());
        QCOMPARE(m_window->project()->name(), QStringLiteral("Untitled Project"));
        QCOMPARE(m_window->currentModel()->name(), QStringLiteral("Model 1"));
        // The dialect stored in the bare diagram document passes to the model that the window
        // wraps around it.
        QCOMPARE(m_window->currentModel()->dialect(), QStringLiteral("DuckDB"));
        QCOMPARE(m_window->currentDiagram()->name(), QStringLiteral("Diagram 1"));
        QCOMPARE(m_window->scene()->tableCount(), 2);
        QCOMPARE(currentFile(), path("d.json"));
        QCOMPARE(m_window->form()->comboBoxDatabase->currentText(), QStringLiteral("DuckDB"));
    }

    // A project whose canvas has no diagram behind it: what is drawn after opening it is saved and
    // comes back on reopening, in the diagram the window gave it.
    void drawingInAProjectWithoutADiagramIsSaved_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("diagram");
        ProjectItem empty;
        empty.setName(QStringLiteral("Empty"));
        // With no model in the file, the window has to supply both the model and the diagram,
        // under their default names.
        QTest::newRow("no model") << QJsonDocument(empty.toDocument()).toJson() << "Model 1" << "Diagram 1";
        ProjectItem bare;
        bare.setName(QStringLiteral("Bare"));
        bare.addModel()->setName(QStringLiteral("Sales"));
        bare.addModel()->setName(QStringLiteral("Stock"));
        // Neither model has a diagram, so the first one, Sales, is given one and Stock stays
        // empty.
        QTest::newRow("no model with a diagram")
            << QJsonDocument(bare.toDocument()).toJson() << "Sales" << "Diagram 1";
        // The first model that has a diagram shows it; nothing is added.
        bare.models().last()->addDiagram()->setName(QStringLiteral("Floor"));
        // The rows above already hold their own serialized bytes, so changing bare here does not
        // alter them. Sales still has no diagram and is passed over for Stock.
        QTest::newRow("first model without a diagram")
            << QJsonDocument(bare.toDocument()).toJson() << "Stock" << "Floor";
    }

    void drawingInAProjectWithoutADiagramIsSaved()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, model);
        QFETCH(QString, diagram);
        QVERIFY(writeAll(path("p.json"), bytes));
        // This answer also serves the loadDiagram call further down, which reopens the same file.
        answerFileDialogs(path("p.json"));
        m_window->form()->action_Open->trigger();
        QTRY_VERIFY(idle());
        QVERIFY(m_window->currentModel());
        QCOMPARE(m_window->currentModel()->name(), model);
        QVERIFY(m_window->currentDiagram());
        QCOMPARE(m_window->currentDiagram()->name(), diagram);

        m_window->form()->actionAdd_Table->trigger();
        // Stands in for a mouse click on the canvas while Add Table is active. The table exists as
        // soon as emit returns, so the count is checked without waiting.
        emit m_window->form()->view->sceneClicked(QPointF(120, 80), Qt::LeftButton);
        QCOMPARE(m_window->scene()->tableCount(), 1);
        m_window->saveDiagram();
        QTRY_VERIFY(idle());

        // Empties the canvas, so the one table found after reopening can only have come from the
        // file.
        MainWindowTestAccess::newProject(*m_window);
        QCOMPARE(m_window->scene()->tableCount(), 0);
        m_window->loadDiagram();
        QTRY_VERIFY(idle());
        QCOMPARE(m_window->scene()->tableCount(), 1);
        QCOMPARE(m_window->currentModel()->name(), model);
        QCOMPARE(m_window->currentDiagram()->name(), diagram);
        // Looks into the diagram's stored data as well as the scene: a table that was only on the
        // canvas, with no diagram holding it, would be lost at the next save.
        QCOMPARE(m_window->currentDiagram()->sceneData().value("entities").toArray().size(), 1);
        // Sums over all models to show that reopening added no second diagram. In the last row,
        // Sales has 0 and Stock has 1, which gives 1.
        int diagrams = 0;
        for (const ModelItem* m : m_window->project()->models())
            diagrams += int(m->diagrams().size());
        QCOMPARE(diagrams, 1);
    }

    void failedOpenTellsUserAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::newRow("not JSON") << QByteArray("{ nope") << true;
        // Valid JSON, but its top level is not an object, so it fails at a later point than the
        // row above, which does not parse.
        QTest::newRow("JSON array") << QByteArray("[1, 2]") << true;
        QTest::newRow("missing file") << QByteArray() << false;
    }

    void failedOpenTellsUserAndChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        // Gives the window a current file first, so the test can see whether a failed open
        // replaces it.
        answerFileDialogs(path("kept.json"));
        m_window->saveDiagram();
        QTRY_VERIFY(idle());
        // Kept to compare addresses: the window must still hold the very same project, not an
        // equal copy.
        ProjectItem* project = m_window->project();
        if (exists)
            QVERIFY(writeAll(path("bad.json"), bytes));
        answerFileDialogs(path("bad.json"));
        auto text = std::make_shared<QString>();
        // Has to be set up before the load, since the message box would otherwise wait for an
        // answer that nobody gives.
        tessvar_test::closeNextMessageBox(text);
        m_window->loadDiagram();
        QTRY_VERIFY(!text->isEmpty());
        QVERIFY(text->contains(path("bad.json")));
        QCOMPARE(m_window->project(), project);
        QCOMPARE(currentFile(), path("kept.json"));
        QCOMPARE(m_window->fileNameLabel()->text(), QStringLiteral("kept.json"));
    }

    void failedSaveKeepsOldFileAndTellsUser()
    {
        answerFileDialogs(path("work.json"));
        m_window->saveDiagram();
        QTRY_VERIFY(idle());
        const QByteArray before = readAll(path("work.json"));
        QVERIFY(!before.isEmpty());

        // More content than the limit lets through.
        QVERIFY(MainWindowTestAccess::loadProjectOrDiagram(*m_window, diagramWithEntities(40, 300.0)));
        answerFileDialogs(path("other.json"));
        auto text = std::make_shared<QString>();
        tessvar_test::closeNextMessageBox(text);
        {
            // The margin is 64 bytes over the one-file baseline: if work.json had 1000 bytes, the
            // limit would be 1064, which the 40 tables exceed. The wait for the message stays
            // inside the block because the write must be tried while the limit holds.
            const tessvar_test::FileSizeLimit limit(before.size() + 64);
            m_window->saveDiagramAs();
            QTRY_VERIFY(!text->isEmpty());
        }
        QVERIFY(text->contains(path("other.json")));
        // The last words are the system's own text for the EFBIG error, so the real cause reaches
        // the user.
        QVERIFY2(text->endsWith(QLatin1String("Could not write the file: File too large")), qPrintable(*text));
        QVERIFY(!QFile::exists(path("other.json")));
        // The failed target never became current; the earlier file is untouched.
        QCOMPARE(currentFile(), path("work.json"));
        QCOMPARE(m_window->fileNameLabel()->text(), QStringLiteral("work.json"));
        QCOMPARE(readAll(path("work.json")), before);

        // A failed Save over the current file keeps its old content whole.
        auto text2 = std::make_shared<QString>();
        tessvar_test::closeNextMessageBox(text2);
        {
            // The existing work.json fits under this limit, so the failure comes from the new
            // content alone.
            const tessvar_test::FileSizeLimit limit(before.size() + 64);
            m_window->saveDiagram();
            QTRY_VERIFY(!text2->isEmpty());
        }
        QCOMPARE(readAll(path("work.json")), before);
    }

    void newWhileSaveIsPendingIsIgnored()
    {
        QVERIFY(MainWindowTestAccess::loadProjectOrDiagram(*m_window, diagramWithEntities(3, 300.0)));
        ProjectItem* project = m_window->project();
        answerFileDialogs(path("pending.json"));
        m_window->saveDiagram();
        // No events have been processed since saveDiagram, so the save is certain to be pending
        // when New is called.
        QVERIFY(!idle());
        MainWindowTestAccess::newProject(*m_window);
        QCOMPARE(m_window->project(), project);
        QCOMPARE(m_window->scene()->tableCount(), 3);
        QTRY_VERIFY(idle());
        QCOMPARE(currentFile(), path("pending.json"));
        // Once the save is done, New starts an empty project with no current file.
        m_window->form()->action_New->trigger();
        QVERIFY(m_window->project() != project);
        QVERIFY(currentFile().isEmpty());
        QCOMPARE(m_window->scene()->tableCount(), 0);
        QCOMPARE(m_window->fileNameLabel()->text(), QStringLiteral("No file"));
    }

    void newResetsDialectAndNames()
    {
        m_window->form()->comboBoxDatabase->setCurrentText(QStringLiteral("Oracle"));
        // The combo's choice reaches the current model at once, without a save.
        QCOMPARE(m_window->currentModel()->dialect(), QStringLiteral("Oracle"));
        MainWindowTestAccess::newProject(*m_window);
        QCOMPARE(m_window->form()->comboBoxDatabase->currentText(), QStringLiteral("Conceptual ER"));
        QCOMPARE(m_window->scene()->dialect(), QStringLiteral("Conceptual ER"));
        QCOMPARE(m_window->currentModel()->dialect(), QStringLiteral("Conceptual ER"));
        QCOMPARE(m_window->project()->name(), QStringLiteral("Untitled Project"));
    }

    void newModelAndDiagramNames()
    {
        // A new window already has one model, which is why this one is number 2 and the project
        // then holds two.
        MainWindowTestAccess::newModel(*m_window);
        QCOMPARE(m_window->currentModel()->name(), QStringLiteral("Model 2"));
        QCOMPARE(m_window->currentDiagram()->name(), QStringLiteral("Diagram 1"));
        QCOMPARE(m_window->currentModel()->dialect(), QStringLiteral("Conceptual ER"));
        QCOMPARE(m_window->project()->models().size(), 2);
        // A new diagram has stored scene data before anything is drawn in it.
        QVERIFY(!m_window->currentDiagram()->sceneData().isEmpty());

        // Diagram 1 and Diagram 3 exist: the new one is Diagram 2.
        ModelItem* model = m_window->currentModel();
        model->addDiagram()->setName(QStringLiteral("Diagram 3"));
        MainWindowTestAccess::newDiagram(*m_window);
        // The lowest free number is taken. Counting the two diagrams and adding one would give
        // Diagram 3, which is in use, and going past the highest would give Diagram 4.
        QCOMPARE(m_window->currentDiagram()->name(), QStringLiteral("Diagram 2"));
        QCOMPARE(m_window->currentModel(), model);
    }

    void saveKeepsADialectTheComboCannotShow()
    {
        m_window->form()->comboBoxDatabase->setCurrentText(QStringLiteral("MySQL"));
        QVERIFY(writeAll(path("t.json"), projectBytes(QStringLiteral("Teradata"))));
        answerFileDialogs(path("t.json"));
        m_window->loadDiagram();
        QTRY_VERIFY(idle());
        QCOMPARE(m_window->currentModel()->dialect(), QStringLiteral("Teradata"));
        // The combo stays on the earlier MySQL while the model says Teradata. A save that took the
        // dialect from the combo would overwrite Teradata with MySQL.
        QCOMPARE(m_window->form()->comboBoxDatabase->currentText(), QStringLiteral("MySQL"));
        m_window->saveDiagram();
        QTRY_VERIFY(idle());
        QCOMPARE(m_window->currentModel()->dialect(), QStringLiteral("Teradata"));
        // Reads the file into a project of its own, independent of the window's objects.
        ProjectItem reread;
        QVERIFY(reread.loadDocument(QJsonDocument::fromJson(readAll(path("t.json"))).object()));
        QCOMPARE(reread.modelByName(QStringLiteral("Alpha"))->dialect(), QStringLiteral("Teradata"));

        // A dialect the user then picks is written back.
        m_window->form()->comboBoxDatabase->setCurrentText(QStringLiteral("Oracle"));
        // Oracle differs from the MySQL still shown, so the combo really changes; setting the
        // entry it already shows would change nothing.
        m_window->saveDiagram();
        QTRY_VERIFY(idle());
        QVERIFY(reread.loadDocument(QJsonDocument::fromJson(readAll(path("t.json"))).object()));
        QCOMPARE(reread.modelByName(QStringLiteral("Alpha"))->dialect(), QStringLiteral("Oracle"));
    }
};

TESSVAR_TEST(ProjectCommandsTest)
#include "ProjectCommandsTest.moc"
