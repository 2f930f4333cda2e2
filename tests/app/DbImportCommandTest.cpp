/*
 * Drives the database import through the real window: a Python script plays the inspector,
 * scripted answers operate the modal dialogs, and the tests check what became of project, diagram
 * and current file. The answers must be queued before importDatabase() is called, because the
 * import dialog is answered inside that call. After it returns the importer works on its own, and
 * the tests spin the event loop until the window no longer has one. One test runs the real
 * inspector against a PostgreSQL server and loads the saved file in a second window.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "ImportCommandsSupport.h"
#include "PostgresTestServer.h"

#include "dbimport/DbImportDialog.h"
#include "dbimport/SchemaImporter.h"
#include "model/ModelItem.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>

using namespace mainb_test;
using namespace import_test;

namespace {

// Prefers the fixed system path to whatever python3 comes first in PATH. An empty result means
// there is none, and initTestCase() then skips or fails the whole class.
QString python3()
{
    const QString debian = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(debian).isExecutable())
        return debian;
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// A schema of two tables, the second referring to the first, from the given dialect.
QByteArray schemaJson(const QString& dialect)
{
    // The foreign key makes emp the referring table and dept the referred one; only meta.dialect
    // varies. The text has no single quote and no backslash, which suits the way writeScript()
    // embeds it.
    return QStringLiteral(
               R"({"meta": {"dialect": "%1"},
                   "tables": [{"name": "dept", "columns": [{"name": "id", "type": "INTEGER"}]},
                              {"name": "emp", "columns": [{"name": "id", "type": "INTEGER"},
                                                         {"name": "dept_id", "type": "INTEGER"}]}],
                   "constraints": [{"type": "PRIMARY KEY", "table": "dept", "columns": ["id"], "name": "dept_pk"},
                                   {"type": "PRIMARY KEY", "table": "emp", "columns": ["id"], "name": "emp_pk"},
                                   {"type": "FOREIGN KEY", "table": "emp", "columns": ["dept_id"], "name": "emp_dept",
                                    "ref_table": "dept", "ref_columns": ["id"]}]})")
        .arg(dialect)
        .toUtf8();
}

// A fake inspection script: writes `progress` to standard error, waits `sleepSeconds`, then prints
// `stdoutText` and exits with `exitCode`.
QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& progress, double sleepSeconds,
                    const QByteArray& stdoutText, int exitCode)
{
    // Both texts go into Python literals between triple single quotes, so they must not hold that
    // sequence, end in a single quote or carry a backslash. Double quotes and line breaks are
    // fine.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The QByteArray around the first quotes lets + join them to the literal before it, since two
    // plain literals cannot be added. The script flushes standard error before it sleeps, so the
    // progress is out while the process still runs, which cancelMidRun() waits for.
    const QByteArray source = "import sys, time\n"
                              "sys.stderr.write(" + QByteArray("'''") + progress + "'''" + ")\n"
                              "sys.stderr.flush()\n"
                              "time.sleep(" + QByteArray::number(sleepSeconds) + ")\n"
                              "sys.stdout.write(" + "'''" + stdoutText + "'''" + ")\n"
                              "sys.exit(" + QByteArray::number(exitCode) + ")\n";
    file.write(source);
    // The file is closed as it goes out of scope, so the whole script is written before the caller
    // starts Python.
    return path;
}

// Settings typed into the import dialog before Import is pressed.
struct DialogSettings {
    QString python;
    QString script;
    // Empty leaves the whole connection group as the dialog made it, port included.
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    QString schema;
};

// Finds the two path fields by the text they show at the start and the connection fields by
// position. A failing QVERIFY or QCOMPARE returns only from this function, so the caller still
// goes on to accept the dialog.
void fillDialog(DbImportDialog* dialog, const DialogSettings& s)
{
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    for (QLineEdit* edit : edits) {
        if (edit->text() == QLatin1String("python"))
            edit->setText(s.python);
        else if (edit->text().endsWith(QLatin1String("schema_inspector.py")))
            edit->setText(s.script);
    }
    if (s.host.isEmpty())
        return;
    QGroupBox* connection = nullptr;
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
        if (group->title() == QLatin1String("Connection"))
            connection = group;
    }
    QVERIFY(connection);
    // Host, database, user, password, schema, in the form's order.
    const QList<QLineEdit*> fields = connection->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    // Only direct children count: a spin box has a line edit of its own inside, and a recursive
    // search would take the port's editor for a sixth field and could shift the positions.
    QCOMPARE(fields.size(), 5);
    fields[0]->setText(s.host);
    fields[1]->setText(s.database);
    fields[2]->setText(s.user);
    fields[3]->setText(s.password);
    fields[4]->setText(s.schema);
    connection->findChild<QSpinBox*>()->setValue(s.port);
}

// Answers the window's modals in order; the import's progress dialog is left alone unless the next
// answer is meant for it. A message box that nobody expects is recorded and closed.
class Answers : public tessvar_test::ModalAnswerer {
public:
    Answers()
    {
        // Matched by type: the progress dialog may open with no answer queued for it, and it must
        // stay open for the import to go on.
        leaveAlone([](QWidget* modal) { return qobject_cast<QProgressDialog*>(modal) != nullptr; });
    }
    void importDialog(const DialogSettings& s)
    {
        // The settings are copied into the lambda because it runs later, when the dialog opens,
        // and the temporary that the caller built is gone by then.
        dialog<DbImportDialog>(
            [s](DbImportDialog* dialog) {
                fillDialog(dialog, s);
                dialog->accept();
            },
            {});
    }
    void message()
    {
        acknowledgeMessage([this](QMessageBox* box) {
            m_formats << box->textFormat();
            m_icons << box->icon();
        });
    }
    const QStringList& messageTexts() const { return messages(); }
    QList<Qt::TextFormat> m_formats;
    QList<QMessageBox::Icon> m_icons;
    bool idle() const { return pending() == 0; }
};

QJsonObject oneTable()
{
    // The one entity is titled kept, so a test that finds this title alone in the scene knows that
    // the import replaced nothing.
    QJsonObject a{{"id", "k"}, {"title", "kept"}, {"x", 0}, {"y", 0}, {"width", 200}, {"height", 90}};
    return QJsonObject{{"entities", QJsonArray{a}}, {"edges", QJsonArray{}}};
}

} // namespace

class DbImportCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareApplication();
        if (python3().isEmpty())
            TESSVAR_SKIP_OR_FAIL_MISSING("python3 not found (Debian package python3)");
    }
    void cleanup() { flushDeletes(); }

    void successMapsDialect_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("combo");
        QTest::newRow("oracle") << "oracle" << "Oracle";
        QTest::newRow("csv") << "csv" << "CSV files";
        // No entry of that text: the combo keeps what it showed.
        QTest::newRow("mysql") << "mysql" << "Conceptual ER";
    }
    void successMapsDialect()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, combo);
        QTemporaryDir dir;
        const QString script =
            writeScript(dir, QStringLiteral("ok.py"), "Reading tables", 0.0, schemaJson(dialect), 0);
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, oneTable()));
        const QString current = dir.filePath(QStringLiteral("current.json"));
        w.scene()->setFilePath(current);
        // Pins the starting value, without which the mysql row could not tell a kept entry from a
        // newly chosen one.
        QCOMPARE(WindowFixture::dialectCombo(w)->currentText(), QStringLiteral("Conceptual ER"));

        Answers answers;
        // The empty host makes fillDialog() set only interpreter and script, so no database is
        // needed.
        answers.importDialog({python3(), script, {}, 0, {}, {}, {}, {}});
        FileAnswers files; // "Save imported diagram" declined
        WindowFixture::importDatabase(w);
        // The window gives up its importer when the run is over, so a null importer is the sign to
        // go on.
        QVERIFY(waitUntil([&] { return !WindowFixture::importer(w); }));
        QCOMPARE(answers.unexpected(), QStringList());
        QCOMPARE(w.project()->name(), QStringLiteral("Imported model"));
        QCOMPARE(sortedTitles(w.scene()), (QStringList{"dept", "emp"}));
        QCOMPARE(WindowFixture::dialectCombo(w)->currentText(), combo);
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(int(files.requests().first().kind), int(FileDialogKind::SaveFile));
        QCOMPARE(files.requests().first().caption, QStringLiteral("Save imported diagram"));
        QCOMPARE(files.requests().first().filter, QStringLiteral("JSON Files (*.json)"));
        // Declined: the diagram stays, the current file stays what it was.
        QCOMPARE(w.scene()->filePath(), current);
        QVERIFY(!WindowFixture::progress(w));
        QVERIFY(!w.spinner()->isActive());
    }

    void failingScript()
    {
        QTemporaryDir dir;
        // The tags show whether the notice treats script text as markup, and exit code 3 with no
        // output makes the run fail.
        const QString script =
            writeScript(dir, QStringLiteral("fail.py"), "cannot connect: <b>no</b> route", 0.0, "", 3);
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, oneTable()));
        w.project()->setName(QStringLiteral("Kept"));
        Answers answers;
        answers.importDialog({python3(), script, {}, 0, {}, {}, {}, {}});
        answers.message();
        FileAnswers files;
        WindowFixture::importDatabase(w);
        // The notice and the importer's end are awaited separately, so the test does not depend on
        // which comes first.
        QVERIFY(waitUntil([&] { return !answers.messageTexts().isEmpty(); }));
        QVERIFY(waitUntil([&] { return !WindowFixture::importer(w); }));
        QCOMPARE(answers.messageTexts().size(), 1);
        QVERIFY2(answers.messageTexts().first().startsWith(QStringLiteral("Import failed | ")),
                 qPrintable(answers.messageTexts().first()));
        QVERIFY(answers.messageTexts().first().contains(QStringLiteral("cannot connect: <b>no</b> route")));
        QCOMPARE(answers.m_formats.first(), Qt::PlainText);
        QCOMPARE(answers.m_icons.first(), QMessageBox::Critical);
        QCOMPARE(answers.unexpected(), QStringList());
        QCOMPARE(w.project()->name(), QStringLiteral("Kept"));
        QCOMPARE(sortedTitles(w.scene()), QStringList{"kept"});
        QCOMPARE(files.requests().size(), 0);
        QVERIFY(!WindowFixture::progress(w));
    }

    // Script output the window must refuse: one critical notice that names the problem, the project and
    // the diagram as they were, no offer to save. The endless case runs under a small output limit.
    void hostileOutputLeavesTheProject_data()
    {
        // A row holds Python code and the exact notice it must lead to. The test writes an import
        // of sys and time above the code, so the rows may use both modules.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The pause of 0.3 seconds leaves the test time to lower the limit before output starts.
        // At 65536 characters a write, 16 writes make exactly 1 MiB and the 17th goes beyond it.
        QTest::newRow("endless output")
            << QByteArray("time.sleep(0.3)\nwhile True: sys.stdout.write('x' * 65536); sys.stdout.flush()")
            << "Python wrote more than 1 MiB on standard output; the import was stopped.";
        // This row and the next two are valid JSON refused for their top-level type, here even
        // though the array holds an object with tables. The two rows after them already fail to
        // parse.
        QTest::newRow("JSON array") << QByteArray("print('[{\"tables\": []}]')")
                                    << "Invalid JSON from Python: the output is a JSON array; the schema must be "
                                       "one JSON object.";
        QTest::newRow("JSON number")
            << QByteArray("print('42')")
            << "Invalid JSON from Python: the output is a JSON number; the schema must be "
               "one JSON object.";
        QTest::newRow("JSON string")
            << QByteArray("print('\"tables\"')")
            << "Invalid JSON from Python: the output is a JSON string; the schema must be "
               "one JSON object.";
        QTest::newRow("not JSON") << QByteArray("print('tables')")
                                  << "Invalid JSON from Python: illegal value";
        QTest::newRow("object then text")
            << QByteArray("print('{\"tables\": []} done')")
            << "Invalid JSON from Python: garbage at the end of the document";
    }

    void hostileOutputLeavesTheProject()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("hostile.py"));
        {
            // The inner block closes the file, and so writes it out, before Python reads it.
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("import sys, time\n" + body + "\n");
        }
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, oneTable()));
        w.project()->setName(QStringLiteral("Kept"));
        // Taken after the renaming, so the comparison below sees only what the import changed.
        const QJsonObject before = w.project()->toDocument();
        Answers answers;
        answers.importDialog({python3(), script, {}, 0, {}, {}, {}, {}});
        answers.message();
        FileAnswers files;
        WindowFixture::importDatabase(w);
        // The importer exists only once importDatabase() has started it, so the limit is set here;
        // if there is none by now, the step is skipped. 1 << 20 is 1048576 bytes, the 1 MiB of the
        // expected notice.
        if (SchemaImporter* importer = WindowFixture::importer(w))
            importer->setOutputLimit(1 << 20);
        QVERIFY(waitUntil([&] { return !answers.messageTexts().isEmpty(); }));
        QVERIFY(waitUntil([&] { return !WindowFixture::importer(w); }));
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("Import failed | ") + message});
        QCOMPARE(answers.m_icons.first(), QMessageBox::Critical);
        QCOMPARE(answers.unexpected(), QStringList());
        QCOMPARE(w.project()->toDocument(), before);
        QCOMPARE(sortedTitles(w.scene()), QStringList{"kept"});
        QCOMPARE(files.requests().size(), 0);
        QVERIFY(!WindowFixture::progress(w));
    }

    void dialogCancelledStartsNothing()
    {
        MainWindow w;
        w.show();
        Answers answers;
        answers.then([](QWidget* modal) {
            auto* dialog = qobject_cast<DbImportDialog*>(modal);
            if (!dialog)
                return false;
            dialog->reject();
            return true;
        });
        WindowFixture::importDatabase(w);
        QVERIFY(!WindowFixture::importer(w));
        QVERIFY(!WindowFixture::progress(w));
    }

    void cancelMidRun()
    {
        QTemporaryDir dir;
        // 121 characters of progress; the label shows the first 120.
        const QByteArray line = QByteArray(120, 'x') + "Y";
        // Sleeps 30 seconds, longer than the 10 second wait for the label, so the script is still
        // running when Cancel is pressed and its schema has not been printed.
        const QString slow = writeScript(dir, QStringLiteral("slow.py"), line, 30.0, schemaJson("oracle"), 0);
        const QString fast = writeScript(dir, QStringLiteral("fast.py"), "", 0.0, schemaJson("oracle"), 0);
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, oneTable()));
        w.project()->setName(QStringLiteral("Kept"));
        Answers answers;
        answers.importDialog({python3(), slow, {}, 0, {}, {}, {}, {}});
        FileAnswers files;
        WindowFixture::importDatabase(w);
        QVERIFY(WindowFixture::importer(w));
        QProgressDialog* progress = WindowFixture::progress(w);
        QVERIFY(progress);
        QCOMPARE(progress->windowTitle(), QStringLiteral("Import from Database"));
        QCOMPARE(progress->windowModality(), Qt::WindowModal);
        QLabel* label = progress->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The expected text is 120 times x, so the Y at position 121 must be cut off. The match
        // also shows that progress arrives while the script is still running.
        QVERIFY(waitUntil([&] { return label->text() == QString::fromLatin1(line.left(120)); }, 10000));
        QVERIFY(progress->isVisible());

        // Turns null by itself when the dialog is deleted, which shows below that it was not
        // merely hidden.
        QPointer<QProgressDialog> gone(progress);
        // The user's Cancel: the dialog's button.
        progress->findChild<QPushButton*>()->click();
        // Checked with no turn of the event loop in between: the cancel takes effect inside the
        // click, while the deletion of the dialog may wait for the flushes below.
        QVERIFY(!WindowFixture::importer(w));
        QVERIFY(!WindowFixture::progress(w));
        tessvar_test::flushEvents();
        flushDeletes();
        QVERIFY(gone.isNull());
        QCOMPARE(answers.unexpected(), QStringList());
        QCOMPARE(answers.messageTexts(), QStringList());
        QCOMPARE(w.project()->name(), QStringLiteral("Kept"));
        QCOMPARE(sortedTitles(w.scene()), QStringList{"kept"});

        // A new import starts at once and ends normally.
        answers.importDialog({python3(), fast, {}, 0, {}, {}, {}, {}});
        WindowFixture::importDatabase(w);
        QVERIFY(waitUntil([&] { return !WindowFixture::importer(w); }));
        QCOMPARE(w.project()->name(), QStringLiteral("Imported model"));
        QCOMPARE(answers.unexpected(), QStringList());
    }

    // An importer that is no longer the running one changes nothing, even when it reports.
    void staleImporterIgnored()
    {
        QTemporaryDir dir;
        const QString slow = writeScript(dir, QStringLiteral("slow.py"), "", 30.0, schemaJson("oracle"), 0);
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, oneTable()));
        w.project()->setName(QStringLiteral("Kept"));
        Answers answers;
        answers.importDialog({python3(), slow, {}, 0, {}, {}, {}, {}});
        FileAnswers files;
        WindowFixture::importDatabase(w);
        // A QPointer, because the cancelled importer is deleted later and the emits below need it
        // alive.
        QPointer<SchemaImporter> first = WindowFixture::importer(w);
        QVERIFY(first);
        // Escape closes the dialog: a cancel too.
        QTest::keyClick(WindowFixture::progress(w), Qt::Key_Escape);
        QVERIFY(!WindowFixture::importer(w));
        // Still alive until the deferred delete: what it reports now is ignored.
        QVERIFY(first);
        // Qt signals are public, so the test can report in the importer's place. If the window
        // still listened, finished could replace the project named Kept or offer a save, and
        // failed could open a box that has no answer queued.
        emit first->finished(QJsonObject(), QJsonObject{{"meta", QJsonObject{{"dialect", "oracle"}}}});
        emit first->failed(QStringLiteral("late"));
        tessvar_test::flushEvents();
        QCOMPARE(w.project()->name(), QStringLiteral("Kept"));
        QCOMPARE(answers.unexpected(), QStringList());
        QCOMPARE(files.requests().size(), 0);
    }

    // The window closes while the script runs: the importer stops with it, and what it reports as it
    // stops reaches nothing of the closed window (the sanitizer sees it).
    void closingDuringImport()
    {
        QTemporaryDir dir;
        const QString slow = writeScript(dir, QStringLiteral("slow.py"), "", 30.0, schemaJson("oracle"), 0);
        auto w = WindowFixture::build(QSize(), true);
        QVERIFY(w);
        Answers answers;
        answers.importDialog({python3(), slow, {}, 0, {}, {}, {}, {}});
        FileAnswers files;
        WindowFixture::importDatabase(*w);
        const QPointer<SchemaImporter> importer = WindowFixture::importer(*w);
        QVERIFY(importer);
        // Destroys the window while the script sleeps. The check after it runs without the event
        // loop, so the importer must be gone when the destructor returns and cannot rely on a
        // deferred delete.
        w.reset();
        QVERIFY(!importer);
        tessvar_test::flushEvents();
        QCOMPARE(answers.unexpected(), QStringList());
        QCOMPARE(files.requests().size(), 0);
    }

    void realPostgres()
    {
        if (PostgresTestServer::binDirectory().isEmpty())
            TESSVAR_SKIP_OR_FAIL_MISSING("PostgreSQL server binaries not found (Debian package postgresql)");
        // The interpreter has to be one that can load psycopg2, so python3() is not used here.
        const QString python = PostgresTestServer::pythonWithPsycopg2();
        if (python.isEmpty())
            TESSVAR_SKIP_OR_FAIL_MISSING("no Python with psycopg2 (Debian package python3-psycopg2)");
        // Built from the directory of the test binary, so the working directory does not matter.
        const QString script = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/schema_inspector.py");
        QVERIFY2(QFileInfo(script).isFile(), qPrintable(script));
        PostgresTestServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // orders refers to customer, which gives the one edge expected below, written
        // customer->orders from the referred table to the referring one.
        QVERIFY2(server.runSql(QStringLiteral("CREATE SCHEMA shop;"
                                              "CREATE TABLE shop.customer (id int PRIMARY KEY, name text);"
                                              "CREATE TABLE shop.orders (id int PRIMARY KEY,"
                                              " customer_id int REFERENCES shop.customer(id));"),
                               &error),
                 qPrintable(error));

        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("imported.json"));
        MainWindow w;
        w.show();
        Answers answers;
        answers.importDialog({python, script, server.host(), server.port(), server.database(), server.user(),
                              server.password(), QStringLiteral("shop")});
        FileAnswers files({saved});
        WindowFixture::importDatabase(w);
        QVERIFY(waitUntil([&] { return !WindowFixture::importer(w); }, 60000));
        // The importer's end does not by itself mean that the save has finished, so the window
        // must be idle too before the file is checked.
        QVERIFY(waitIdle(w));
        QCOMPARE(answers.unexpected(), QStringList());
        QCOMPARE(answers.messageTexts(), QStringList());
        QCOMPARE(w.project()->name(), QStringLiteral("Imported model"));
        QCOMPARE(WindowFixture::dialectCombo(w)->currentText(), QStringLiteral("PostgreSQL"));
        QCOMPARE(w.currentModel()->dialect(), QStringLiteral("PostgreSQL"));
        QCOMPARE(sortedTitles(w.scene()), (QStringList{"customer", "orders"}));
        QCOMPARE(edgeEnds(w.scene()->toJson()), QStringList{"customer->orders"});
        // The save wrote the file, then made it current.
        QVERIFY(QFileInfo(saved).isFile());
        QCOMPARE(w.scene()->filePath(), saved);
        QCOMPARE(w.statusControls()->fileNameLabel()->text(), QFileInfo(saved).fileName());

        // A second window has nothing of the import in memory, so what it shows comes from the
        // file: name, dialect, titles and edges must survive the round trip.
        MainWindow reader;
        FileAnswers open({saved});
        reader.files()->loadDiagram();
        QVERIFY(waitIdle(reader));
        QCOMPARE(reader.project()->name(), QStringLiteral("Imported model"));
        QCOMPARE(reader.currentModel()->dialect(), QStringLiteral("PostgreSQL"));
        QCOMPARE(sortedTitles(reader.scene()), sortedTitles(w.scene()));
        QCOMPARE(edgeEnds(reader.scene()->toJson()), edgeEnds(w.scene()->toJson()));
    }

    // A save that cannot write leaves the current file as it was.
    void failedSaveKeepsCurrentFile()
    {
        QTemporaryDir dir;
        const QString script = writeScript(dir, QStringLiteral("ok.py"), "", 0.0, schemaJson("oracle"), 0);
        MainWindow w;
        w.show();
        const QString current = dir.filePath(QStringLiteral("current.json"));
        w.scene()->setFilePath(current);
        Answers answers;
        answers.importDialog({python3(), script, {}, 0, {}, {}, {}, {}});
        answers.message();
        // The directory named missing is not created in the temporary directory, so the file
        // cannot be opened for writing.
        FileAnswers files({dir.filePath(QStringLiteral("missing/imported.json"))});
        WindowFixture::importDatabase(w);
        QVERIFY(waitUntil([&] { return !WindowFixture::importer(w); }));
        QVERIFY(waitUntil([&] { return !answers.messageTexts().isEmpty(); }));
        QVERIFY(answers.messageTexts().first().startsWith(QStringLiteral("Save Project | ")));
        // The import stands although the save failed: the new model is in the window, and only the
        // file path is still the old one.
        QCOMPARE(w.project()->name(), QStringLiteral("Imported model"));
        QCOMPARE(w.scene()->filePath(), current);
    }
};

TESSVAR_TEST(DbImportCommandTest)
#include "DbImportCommandTest.moc"
