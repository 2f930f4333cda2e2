/*
 * Drives the window's save, export, open and relationship commands and checks the files, the scene
 * and the labels that result. A hook set by each file test answers in place of the file dialog,
 * and the test then waits for the spinner to stop before it looks at anything. The window is new
 * for each test, while the temporary folder lasts for the whole class, so tests that write files
 * make subfolders in it. The hook outlives a test function unless it is cleared, which makes the
 * order of steps in cleanup matter.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "MainWindowBSupport.h"

#include "app/BusySpinnerWidget.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/SingleLineTextItem.h"
#include "ui/FileDialogSeam.h"

#include <QFile>
#include <QFileInfo>

using namespace mainb_test;

// A bare name typed into a save dialog gets the suffix of the chosen filter before the file is written
// and made current (the platform's dialog adds none, and Open's "*.json" would hide the project); and
// the relationship tool's new foreign-key rows show in their style at once.
class SaveSuffixTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_dir;

    // The spinner is the sign of work still running; tests pass this to waitUntil after triggering
    // a command.
    bool idle() const { return !m_window->spinner()->isActive(); }

    // Maps the data table's command column to an action. A name that matches no branch, such as
    // "drawio", gets the draw.io export, so a new command needs its own branch.
    QAction* action(const QString& name) const
    {
        Ui::MainWindow* ui = m_window->form();
        if (name == QLatin1String("save as"))
            return ui->action_Save_As;
        if (name == QLatin1String("save"))
            return ui->action_Save;
        if (name == QLatin1String("svg"))
            return ui->actionExport_to_SVG;
        if (name == QLatin1String("pdf"))
            return ui->actionExport_to_PDF;
        if (name == QLatin1String("mermaid"))
            return ui->actionExport_to_Mermaid;
        return ui->actionExport_to_Drawio;
    }

    void twoTablesAndAnEdge()
    {
        m_window->scene()->createEntityAt(QPointF(0, 0));
        m_window->scene()->createEntityAt(QPointF(500, 0));
        const QList<EntityItem*> e = entitiesOf(m_window->scene());
        QVERIFY(m_window->scene()->createEdge(e.at(0), e.at(1), true));
    }

private slots:
    void initTestCase()
    {
        prepareApplication();
        QVERIFY(m_dir.isValid());
    }

    void init() { m_window = WindowFixture::build(); }

    void cleanup()
    {
        // The hook goes first because the tests' lambdas capture locals by reference, and those
        // are gone once the test function has returned. The window is released after its work has
        // stopped, and deferred deletions are flushed last.
        setFileDialogAnswerForTesting(nullptr);
        QVERIFY(waitUntil([this] { return idle(); }));
        m_window.reset();
        flushDeletes();
    }

    void bareNameGetsTheFilterSuffix_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter"); // index into the dialog's filters; -1 leaves the first chosen
        QTest::addColumn<QString>("written");
        QTest::newRow("save as") << "save as" << "shop" << -1 << "shop.json";
        // A new scene has no file yet, so plain Save has to ask for a name just as Save As does.
        QTest::newRow("save without a file") << "save" << "store" << -1 << "store.json";
        QTest::newRow("svg") << "svg" << "picture" << -1 << "picture.svg";
        QTest::newRow("pdf") << "pdf" << "paper" << -1 << "paper.pdf";
        QTest::newRow("mermaid") << "mermaid" << "diagram" << -1 << "diagram.mmd";
        QTest::newRow("mermaid as markdown") << "mermaid" << "notes" << 1 << "notes.md";
        // Index 3 is the fourth filter. Its pattern names no suffix, so the typed name is written
        // unchanged.
        QTest::newRow("mermaid under all files") << "mermaid" << "plain" << 3 << "plain";
        QTest::newRow("draw.io") << "drawio" << "board" << -1 << "board.drawio";
        QTest::newRow("a suffix typed stays") << "save as" << "shop.backup" << -1 << "shop.backup";
        // A trailing dot counts as no suffix, and the result has a single dot: "dot.svg", not
        // "dot..svg".
        QTest::newRow("a trailing dot") << "svg" << "dot." << -1 << "dot.svg";
    }

    void bareNameGetsTheFilterSuffix()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        twoTablesAndAnEdge();
        // The row's tag names its folder, so the listing below sees no files from other rows.
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        // With filter 1, the second entry of the ";;" list is written through selectedFilter, as
        // if the user had picked it; with -1 the pointer is left alone. The returned path is the
        // bare typed name, so a suffix found on disk was added by the command.
        setFileDialogAnswerForTesting([&](const FileDialogRequest& r) {
            if (filter >= 0 && r.selectedFilter)
                *r.selectedFilter = r.filter.split(QStringLiteral(";;")).value(filter);
            return folder + QLatin1Char('/') + typed;
        });
        ModalAnswerer answers;
        action(command)->trigger();
        QVERIFY(waitUntil([this] { return idle(); }));
        tessvar_test::flushEvents();
        // Comparing the whole listing also catches a second file left under the bare name.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
        QVERIFY(QFileInfo(folder + QLatin1Char('/') + written).size() > 0);
        QVERIFY(answers.unexpected().isEmpty());
        // Both project commands start with "save". For them the completed name must also reach the
        // scene's path and the file label, not just the disk.
        if (command.startsWith(QLatin1String("save"))) {
            QCOMPARE(m_window->scene()->filePath(), folder + QLatin1Char('/') + written);
            QCOMPARE(m_window->statusControls()->fileNameLabel()->text(), written);
        }
        // Reached by the "mermaid as markdown" row: the chosen filter decides the content as well
        // as the name, so the diagram must sit in a fenced block.
        if (written.endsWith(QLatin1String(".md"))) {
            QFile markdown(folder + "/" + written);
            QVERIFY(markdown.open(QIODevice::ReadOnly));
            QVERIFY(markdown.readAll().startsWith("```mermaid\n"));
        }
    }

    // What Open offers after a Save As of a bare name: the project, under its own filter.
    void openListsTheSavedProject()
    {
        twoTablesAndAnEdge();
        const QString folder = m_dir.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkpath(folder));
        setFileDialogAnswerForTesting([&](const FileDialogRequest&) { return folder + QStringLiteral("/shop"); });
        m_window->form()->action_Save_As->trigger();
        QVERIFY(waitUntil([this] { return idle(); }));

        QString openFilter;
        // Records the filter that Open offers, then returns an empty path, which is what a
        // cancelled dialog gives.
        setFileDialogAnswerForTesting([&](const FileDialogRequest& r) {
            openFilter = r.filter;
            return QString();
        });
        m_window->form()->action_Open->trigger();
        QVERIFY(waitUntil([this] { return idle(); }));
        // Cuts out the text between the parentheses: "Project (*.json)" gives "*.json)" and then
        // "*.json". This relies on the filter being a single entry that ends with the parenthesis.
        const QString pattern = openFilter.mid(openFilter.indexOf('(') + 1).chopped(1);
        QCOMPARE(QDir(folder).entryList(pattern.split(' '), QDir::Files), QStringList{"shop.json"});

        setFileDialogAnswerForTesting([&](const FileDialogRequest&) { return folder + QStringLiteral("/shop.json"); });
        m_window->form()->action_Open->trigger();
        QVERIFY(waitUntil([this] { return idle(); }));
        // The scene held two tables before the load, so a load that added to them would give 4.
        QCOMPARE(m_window->scene()->tableCount(), 2);
    }

    void filterSuffixes_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("project") << "tessvar Project (*.json)" << "json";
        QTest::newRow("first of two patterns") << "Mermaid (*.mmd *.mermaid)" << "mmd";
        // This pattern has a dot, but what follows it is a wildcard, so the result is empty and
        // not "*".
        QTest::newRow("all files") << "All files (*.*)" << "";
        QTest::newRow("any name") << "Anything (*)" << "";
        QTest::newRow("no pattern") << "" << "";
    }

    void filterSuffixes()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QCOMPARE(fileFilterSuffix(filter), suffix);
    }

    // The tool's second click makes the edge and the child's foreign-key row: italic before any
    // selection change restyles it, as on a bare scene.
    void toolRelationshipRowsAreItalicAtOnce()
    {
        ERScene* scene = m_window->scene();
        scene->createEntityAt(QPointF(0, 0));
        scene->createEntityAt(QPointF(500, 0));
        QList<EntityItem*> e = entitiesOf(scene);
        // Sorting by x makes the test independent of the order entitiesOf returns: index 0 is the
        // table at 0, index 1 the one at 500.
        std::sort(e.begin(), e.end(), [](EntityItem* a, EntityItem* b) { return a->x() < b->x(); });
        scene->clearSelection();
        tessvar_test::flushEvents();
        // Rows from this index on are the ones the tool adds.
        const int before = e.at(1)->attributeCount();

        m_window->form()->actionAdd_Relationship->trigger();
        // The clicks are emitted straight from the view's signal, with no event loop run before
        // the checks below, so the style must be set during the second click itself.
        emit m_window->form()->view->sceneClicked(e.at(0)->sceneBoundingRect().center(), Qt::LeftButton);
        emit m_window->form()->view->sceneClicked(e.at(1)->sceneBoundingRect().center(), Qt::LeftButton);
        // Without a new row the loop below would run zero times and pass.
        QVERIFY(e.at(1)->attributeCount() > before);
        for (int i = before; i < e.at(1)->attributeCount(); ++i) {
            QVERIFY(e.at(1)->nameCell(i).font().italic());
            QVERIFY(e.at(1)->typeCell(i).font().italic());
        }
        // And still once the window's follow-ups have run.
        tessvar_test::flushEvents();
        for (int i = before; i < e.at(1)->attributeCount(); ++i)
            QVERIFY(e.at(1)->nameCell(i).font().italic());
    }
};

TESSVAR_TEST(SaveSuffixTest)
#include "SaveSuffixTest.moc"
