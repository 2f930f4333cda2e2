/*
 * Drives the database import dialog as a user would and checks the script arguments, password and
 * paths it yields. DialogWidgets looks up the child widgets of a fresh dialog, the tests change
 * them, and the results are read back through the dialog's getters. The browse tests put a handler
 * in place of the file dialog; that handler is state shared by the whole process, so cleanup
 * removes it after each test. Tests that ask for visibility must show the dialog first.
 */
#include "TestRegistry.h"

#include "dbimport/DbImportDialog.h"
#include "ui/FileDialogSeam.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// The dialog's widgets found by what they show, as a user would: the line edits in layout order.
struct DialogWidgets {
    // Takes a snapshot of pointers owned by the dialog, so the dialog must outlive this object.
    // Later changes of text or visibility are seen through the same pointers, but widgets created
    // afterwards are not.
    explicit DialogWidgets(DbImportDialog& dialog)
    {
        const QList<QLineEdit*> edits =
            dialog.findChildren<QLineEdit*>(QString(), Qt::FindChildrenRecursively);
        // The spin box and the combo own line edits of their own; keep the dialog's fields only.
        for (QLineEdit* edit : edits)
            if (!qobject_cast<QSpinBox*>(edit->parentWidget()) &&
                !qobject_cast<QComboBox*>(edit->parentWidget()))
                fields.append(edit);
        // findChild returns the first match, so this and the spin box lookup rely on the dialog
        // having one widget of each kind.
        combo = dialog.findChild<QComboBox*>();
        port = dialog.findChild<QSpinBox*>();
        // The title is the key. Looking up a title that no group has yields null, so a renamed
        // group box makes the visibility checks dereference null rather than report a mismatch.
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
            groups.insert(group->title(), group);
        // The label is recognised by either of its two texts, so the lookup works whichever
        // dialect is selected at that moment. The pointer stays good when the text changes later.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == QLatin1String("Database name:") ||
                label->text().startsWith(QLatin1String("DSN")))
                dbLabel = label;
        buttons = dialog.findChild<QDialogButtonBox*>();
    }
    // These accessors are fixed positions in fields. The port has none, because its inner line
    // edit was filtered out above. Adding or moving a line edit in the dialog shifts the numbers
    // here and the field column in browse_data.
    QLineEdit* python() const { return fields.at(0); }
    QLineEdit* script() const { return fields.at(1); }
    QLineEdit* host() const { return fields.at(2); }
    QLineEdit* database() const { return fields.at(3); }
    QLineEdit* user() const { return fields.at(4); }
    QLineEdit* password() const { return fields.at(5); }
    QLineEdit* schema() const { return fields.at(6); }
    QLineEdit* csvDir() const { return fields.at(7); }

    QList<QLineEdit*> fields;
    QComboBox* combo = nullptr;
    QSpinBox* port = nullptr;
    QHash<QString, QGroupBox*> groups;
    QLabel* dbLabel = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for its
// namesake, which then runs once per row.
class DbImportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void initialState();
    void arguments_data();
    void arguments();
    void portFollowsDialect();
    void dialectSwitchesGroupsAndTexts();
    void pathsAreTrimmed();
    void browse_data();
    void browse();
    void browseCsvStartsInTheEnteredFolder();
    void importAccepts();
};

// Qt Test calls this after every test function and every data row, also after a failed one. The
// handlers installed by the browse tests capture local variables by reference, so one left in
// place would refer to a dead stack frame.
void DbImportDialogTest::cleanup()
{
    setFileDialogAnswerForTesting(nullptr);
}

void DbImportDialogTest::initialState()
{
    DbImportDialog dialog;
    // isVisible is false for any child of a window that is not shown, so the group checks below
    // need this.
    dialog.show();
    const DialogWidgets w(dialog);
    // Guards the accessors: csvDir reads index 7, so a missing field must end the test here.
    QCOMPARE(w.fields.size(), 8);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import Schema from Database"));
    QCOMPARE(dialog.minimumWidth(), 480);
    QCOMPARE(w.python()->text(), QStringLiteral("python"));
    QCOMPARE(w.script()->text(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/tools/schema_inspector.py"));
    QCOMPARE(w.combo->count(), 3);
    QCOMPARE(w.combo->currentText(), QStringLiteral("PostgreSQL"));
    // The item data holds the identifiers that follow --dialect on the command line; the item text
    // is only what the user sees.
    const QStringList ids{w.combo->itemData(0).toString(), w.combo->itemData(1).toString(),
                          w.combo->itemData(2).toString()};
    QCOMPARE(ids, (QStringList{"postgresql", "oracle", "csv"}));
    QCOMPARE(w.combo->itemText(1), QStringLiteral("Oracle"));
    QCOMPARE(w.combo->itemText(2), QStringLiteral("CSV files"));
    QVERIFY(w.groups.contains("Python environment") && w.groups.contains("Source"));
    QVERIFY(w.groups.value("Connection")->isVisible());
    QVERIFY(!w.groups.value("CSV directory")->isVisible());
    QCOMPARE(w.host()->text(), QStringLiteral("localhost"));
    QCOMPARE(w.port->minimum(), 1);
    QCOMPARE(w.port->maximum(), 65535);
    QCOMPARE(w.port->value(), 5432);
    QCOMPARE(w.dbLabel->text(), QStringLiteral("Database name:"));
    QCOMPARE(w.database()->placeholderText(), QStringLiteral("mydb"));
    QCOMPARE(w.schema()->text(), QStringLiteral("public"));
    QCOMPARE(w.password()->echoMode(), QLineEdit::Password);
    QCOMPARE(w.buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Import"));
    QVERIFY(w.buttons->button(QDialogButtonBox::Cancel));
    // The null test comes first, so a missing button fails with its object name as the message
    // instead of crashing.
    for (const char* name : {"browsePython", "browseScript", "browseCsv"}) {
        auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(button && button->text() == QLatin1String("...") && button->width() == 30, name);
    }
}

// The dialect column is the index in the combo box: 0 PostgreSQL, 1 Oracle, 2 CSV. The expected
// lists fix the order of the arguments as well as their values.
void DbImportDialogTest::arguments_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QStringList>("typed"); // host, database, user, password, schema, csv folder
    QTest::addColumn<QStringList>("expected");
    // The password keeps its blanks, which the test checks through password(), and it has no place
    // in the expected arguments. The folder is typed too but must not leak into a PostgreSQL
    // command line.
    QTest::newRow("postgresql, blanks trimmed but not in the password")
        << 0 << QStringList{" db.example ", " shop ", " alice ", " s3cret ", " sales ", "/ignored"}
        << QStringList{"--dialect", "postgresql", "--host",   "db.example", "--port",   "5432",
                       "--user",    "alice",      "--schema", "sales",      "--dbname", "shop"};
    // No row types a port: 1521 comes from selecting Oracle. The text of the database field goes
    // out unchanged after --dsn instead of --dbname.
    QTest::newRow("oracle ends with the dsn")
        << 1 << QStringList{"ora", "ora:1521/XE", "scott", "tiger", "SCOTT", ""}
        << QStringList{"--dialect", "oracle", "--host",   "ora",   "--port", "1521",
                       "--user",    "scott",  "--schema", "SCOTT", "--dsn",  "ora:1521/XE"};
    // An option with an empty value is still passed, so the list keeps its twelve entries and no
    // option takes the next one's name as its value.
    QTest::newRow("empty fields stay as empty values")
        << 0 << QStringList{"", "", "", "", "", ""}
        << QStringList{"--dialect", "postgresql", "--host",   "", "--port",   "5432",
                       "--user",    "",           "--schema", "", "--dbname", ""};
    QTest::newRow("csv gives only the folder") << 2 << QStringList{"h", "d", "u", "p", "s", "  /data/csv  "}
                                               << QStringList{"--dialect", "csv", "--csv-dir", "/data/csv"};
}

void DbImportDialogTest::arguments()
{
    QFETCH(int, dialect);
    QFETCH(QStringList, typed);
    DbImportDialog dialog;
    const DialogWidgets w(dialog);
    // The dialect is chosen before typing, because the switch itself changes widgets, the port
    // among them.
    w.combo->setCurrentIndex(dialect);
    QLineEdit* const targets[] = {w.host(), w.database(), w.user(), w.password(), w.schema(), w.csvDir()};
    for (int i = 0; i < 6; ++i) {
        // Host and schema start with defaults, and key clicks add to what is there: without the
        // clear, typing "ora" would give "localhostora".
        targets[i]->clear();
        QTest::keyClicks(targets[i], typed.at(i));
    }
    QTEST(dialog.scriptArguments(), "expected");
    // Compared with the typed text as it is, so a password that lost its outer blanks would fail
    // in the first row.
    QCOMPARE(dialog.password(), typed.at(3));
    for (const QString& argument : dialog.scriptArguments())
        QVERIFY(argument != QLatin1String("--password"));
}

void DbImportDialogTest::portFollowsDialect()
{
    DbImportDialog dialog;
    const DialogWidgets w(dialog);
    // A port set by hand is used as long as the dialect stays. Argument 5 is the value after
    // --port, behind the dialect pair, the host pair and the --port name itself.
    w.port->setValue(6543);
    QCOMPARE(dialog.scriptArguments().at(5), QStringLiteral("6543"));
    w.combo->setCurrentIndex(1);
    QCOMPARE(w.port->value(), 1521);
    // Each switch loads the dialect's own default port, so the 6543 from the start does not come
    // back.
    w.combo->setCurrentIndex(0);
    QCOMPARE(w.port->value(), 5432);
}

void DbImportDialogTest::dialectSwitchesGroupsAndTexts()
{
    DbImportDialog dialog;
    dialog.show();
    const DialogWidgets w(dialog);
    // An edited host must survive the switch, unlike an edited port.
    w.host()->setText(QStringLiteral("kept"));
    w.combo->setCurrentIndex(1);
    QCOMPARE(w.dbLabel->text(), QStringLiteral("DSN (host:port/service):"));
    QCOMPARE(w.database()->placeholderText(), QStringLiteral("localhost:1521/ORCL"));
    QCOMPARE(w.schema()->placeholderText(), QStringLiteral("SCOTT"));
    // For the schema only the placeholder follows the dialect. The text "public" stays, so it
    // remains the value in effect under Oracle until someone edits it.
    QCOMPARE(w.schema()->text(), QStringLiteral("public"));
    QCOMPARE(w.host()->text(), QStringLiteral("kept"));
    QVERIFY(w.groups.value("Connection")->isVisible());

    w.combo->setCurrentIndex(2);
    QVERIFY(!w.groups.value("Connection")->isVisible());
    QVERIFY(w.groups.value("CSV directory")->isVisible());
    // Nothing of the connection changes on the way to CSV.
    QCOMPARE(w.dbLabel->text(), QStringLiteral("DSN (host:port/service):"));

    // Coming back from CSV must restore the PostgreSQL texts, although the label still showed the
    // Oracle one.
    w.combo->setCurrentIndex(0);
    QVERIFY(w.groups.value("Connection")->isVisible());
    QVERIFY(!w.groups.value("CSV directory")->isVisible());
    QCOMPARE(w.dbLabel->text(), QStringLiteral("Database name:"));
    QCOMPARE(w.database()->placeholderText(), QStringLiteral("mydb"));
    QCOMPARE(w.schema()->placeholderText(), QStringLiteral("public"));
}

void DbImportDialogTest::pathsAreTrimmed()
{
    DbImportDialog dialog;
    const DialogWidgets w(dialog);
    w.python()->setText(QStringLiteral("  /usr/bin/python3 \t"));
    // Only the ends are trimmed; the blank inside "my tools" belongs to the path.
    w.script()->setText(QStringLiteral(" /opt/my tools/inspect.py  "));
    QCOMPARE(dialog.pythonExecutable(), QStringLiteral("/usr/bin/python3"));
    QCOMPARE(dialog.scriptPath(), QStringLiteral("/opt/my tools/inspect.py"));
}

// In each row, field is an index into DialogWidgets::fields and answer is what the replaced file
// dialog returns, where an empty string means cancelled. A cancelled dialog must leave the field
// alone: "python" stays the default interpreter, and the CSV folder stays empty.
void DbImportDialogTest::browse_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // The kinds are stored as int so that the table needs no metatype for the enum; browse
    // converts the request's kind the same way.
    const int open = int(FileDialogKind::OpenFile);
    const int folder = int(FileDialogKind::ExistingDirectory);
    QTest::newRow("python chosen") << "browsePython" << 0 << "/usr/bin/python3" << open
                                   << "Select Python executable"
                                   << "Executables (*.exe);;All files (*)"
                                   << "/usr/bin/python3";
    QTest::newRow("python cancelled") << "browsePython" << 0 << "" << open << "Select Python executable"
                                      << "Executables (*.exe);;All files (*)"
                                      << "python";
    QTest::newRow("script chosen") << "browseScript" << 1 << "/x/schema_inspector.py" << open
                                   << "Select schema_inspector.py"
                                   << "Python scripts (*.py);;All files (*)"
                                   << "/x/schema_inspector.py";
    QTest::newRow("csv folder chosen") << "browseCsv" << 7 << "/data" << folder << "Select CSV directory"
                                       << ""
                                       << "/data";
    QTest::newRow("csv folder cancelled") << "browseCsv" << 7 << "" << folder << "Select CSV directory"
                                          << ""
                                          << "";
}

void DbImportDialogTest::browse()
{
    QFETCH(QString, button);
    QFETCH(int, field);
    QFETCH(QString, answer);
    DbImportDialog dialog;
    const DialogWidgets w(dialog);
    // CSV is selected for all rows, so the interpreter and script buttons are also shown to work
    // while the connection group does not apply.
    w.combo->setCurrentIndex(2);
    QList<FileDialogRequest> requests;
    setFileDialogAnswerForTesting([&](const FileDialogRequest& request) {
        requests.append(request);
        return answer;
    });
    // The click runs the handler before it returns, so the request can be checked at once. The
    // count comes first, since the lines below read the first request.
    dialog.findChild<QPushButton*>(button)->click();
    QCOMPARE(requests.size(), 1);
    QTEST(int(requests.first().kind), "kind");
    QTEST(requests.first().caption, "caption");
    QTEST(requests.first().filter, "filter");
    QTEST(w.fields.at(field)->text(), "expected");
}

void DbImportDialogTest::browseCsvStartsInTheEnteredFolder()
{
    DbImportDialog dialog;
    const DialogWidgets w(dialog);
    w.csvDir()->setText(QStringLiteral("/srv/exports"));
    // The start value differs from both expected ones, so a handler that was never called cannot
    // pass the first comparison.
    QString directory = QStringLiteral("unset");
    setFileDialogAnswerForTesting([&](const FileDialogRequest& request) {
        directory = request.directory;
        return QString();
    });
    dialog.findChild<QPushButton*>("browseCsv")->click();
    QCOMPARE(directory, QStringLiteral("/srv/exports"));
    // The directory still holds /srv/exports from the first click, so the empty value proves that
    // a second request came and that it did not borrow the CSV folder.
    dialog.findChild<QPushButton*>("browsePython")->click();
    QCOMPARE(directory, QString());
    QCOMPARE(w.csvDir()->text(), QStringLiteral("/srv/exports"));
}

void DbImportDialogTest::importAccepts()
{
    DbImportDialog dialog;
    const DialogWidgets w(dialog);
    // exec blocks until the dialog closes, so the click is queued beforehand and fires inside the
    // event loop that exec starts.
    QTimer::singleShot(0, &dialog, [&] { w.buttons->button(QDialogButtonBox::Ok)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    DbImportDialog other;
    const DialogWidgets o(other);
    QTimer::singleShot(0, &other, [&] { o.buttons->button(QDialogButtonBox::Cancel)->click(); });
    QCOMPARE(other.exec(), int(QDialog::Rejected));
}

// Runs during static initialisation and stores a factory under the class name. It must follow the
// class definition, as the factory creates an instance with new. The moc include below is needed
// because the Q_OBJECT class is defined in a source file.
TESSVAR_TEST(DbImportDialogTest)
#include "DbImportDialogTest.moc"
