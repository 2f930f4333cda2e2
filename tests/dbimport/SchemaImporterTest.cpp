/*
 * Runs SchemaImporter against small Python scripts written on the spot and compares the signals it
 * emits, in order, with the expected ones. Each test creates an importer, attaches a SignalLog
 * before start so that no report is missed, and then spins the event loop until the log shows an
 * end. Several scripts first write a line on standard error, often their process id, which tells
 * the test that the script is running and lets it check later that the process is gone. The stop,
 * restart and destruction tests fix which reports appear and when.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "DbImportTestSupport.h"
#include "PostgresTestServer.h"
#include "dbimport/SchemaImporter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

// Collects the importer's signals in the order they come, as "progress:", "failed:" and "finished:"
// (with the number of entities) lines.
class SignalLog : public QObject {
public:
    // The log is the context object of the connections, so they end with it. A log declared after
    // a stack importer is destroyed first and records nothing of the importer's destruction.
    explicit SignalLog(SchemaImporter* importer)
    {
        connect(importer, &SchemaImporter::progressMessage, this,
                [this](const QString& text) { events.append(QStringLiteral("progress:") + text); });
        connect(importer, &SchemaImporter::failed, this,
                [this](const QString& message) { events.append(QStringLiteral("failed:") + message); });
        connect(importer, &SchemaImporter::finished, this,
                [this](const QJsonObject& erJson, const QJsonObject& schema) {
                    // The count is taken from the converted diagram, while lastSchema keeps the
                    // schema object that came with it.
                    events.append(
                        QStringLiteral("finished:%1").arg(erJson.value("entities").toArray().size()));
                    lastSchema = schema;
                });
    }
    // True from the first closing report on. A crash gives two failures, so a test that compares
    // the whole list must process pending events after this turns true.
    bool ended() const
    {
        for (const QString& e : events)
            if (e.startsWith(QLatin1String("failed:")) || e.startsWith(QLatin1String("finished:")))
                return true;
        return false;
    }
    QStringList events;
    QJsonObject lastSchema;
};

// A script printing a schema with one table, so a successful run logs "finished:1".
const char* const OneTable = "print('{\"meta\":{\"dialect\":\"csv\"},\"tables\":[{\"name\":\"t\"}]}')";

} // namespace

using dbimport_test::python;

class SchemaImporterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void run_data();
    void run();
    void hostileOutput_data();
    void hostileOutput();
    void failedExitKeepsTheLastStderr();
    void stopWithoutProcess();
    void stopWhileRunning();
    void stopAgainFromFailedHandler();
    void destructionKillsTheScript();
    void restartStopsTheEarlierRun();
    void passwordOnlyInEnvironment_data();
    void passwordOnlyInEnvironment();

private:
    QString writeScript(const QString& body);
    // Removes the scripts when the test object is destroyed.
    QTemporaryDir m_dir;
    // Numbers the script files, so a second script never overwrites one that an earlier process
    // may still be using.
    int m_scripts = 0;
};

// Runs once before the tests. Without an interpreter or a writable directory, the others would
// fail for reasons that have nothing to do with the importer.
void SchemaImporterTest::initTestCase()
{
    if (python().isEmpty())
        TESSVAR_SKIP_OR_FAIL_MISSING("python3 not found (Debian package python3)");
    QVERIFY(m_dir.isValid());
}

// Returns the path of a new script, or an empty string when it cannot be written. The local file
// object closes on return, which flushes its buffer before the caller starts the script.
QString SchemaImporterTest::writeScript(const QString& body)
{
    const QString path = m_dir.filePath(QStringLiteral("fake%1.py").arg(++m_scripts));
    QFile file(path);
    // The common first line imports the modules the bodies use, so they need no imports of their
    // own.
    const QByteArray bytes = "import os, sys, json, time, signal\n" + body.toUtf8() + "\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void SchemaImporterTest::run_data()
{
    QTest::addColumn<QString>("interpreter");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    // Rows made here leave the interpreter empty, which run replaces with the real one.
    const auto row = [](const char* name, const char* script, const QStringList& expected) {
        QTest::newRow(name) << QString() << QString::fromUtf8(script) << expected;
    };
    // A process that never started gives one failure, without the crash reports of the last row.
    QTest::newRow("missing interpreter")
        << QStringLiteral("/nonexistent/python3") << QString::fromUtf8(OneTable)
        << QStringList{"failed:Failed to start Python. Check that the Python executable path is correct."};
    // The pause separates the two streams: the importer can read and report the progress line
    // before the result and the exit arrive. The line break is not part of the reported text.
    row("progress then finish",
        "sys.stderr.write('Reading tables\\n'); sys.stderr.flush(); time.sleep(0.5)\n"
        "print('{\"tables\":[{\"name\":\"a\"},{\"name\":\"b\"}]}')",
        {"progress:Reading tables", "finished:2"});
    // A chunk of nothing but blanks is still reported, as empty progress text.
    row("blank chunk empties the progress",
        "sys.stderr.write('  \\n\\n'); sys.stderr.flush(); time.sleep(0.5)\n" + QByteArray(OneTable),
        {"progress:", "finished:1"});
    // The same text appears twice by design of the protocol: first as live progress, then as the
    // reason below the exit code.
    row("exit 2 with its reason",
        "sys.stderr.write('No tables found in schema \"x\".\\n'); sys.stderr.flush(); time.sleep(0.5); "
        "sys.exit(2)",
        {"progress:No tables found in schema \"x\".",
         "failed:Python exited with code 2.\nNo tables found in schema \"x\"."});
    // With nothing on standard error the message ends right after the line break.
    row("exit code without a reason", "sys.exit(5)", {"failed:Python exited with code 5.\n"});
    // Exit code 0 is not enough for success; empty output is a failure of its own.
    row("no output", "pass", {"failed:Python produced no output."});
    row("array output", "print('[1, 2]')",
        {"failed:Invalid JSON from Python: the output is a JSON array; the schema must be one JSON object."});
    row("trailing text", "print('{\"tables\": []} and more')",
        {"failed:Invalid JSON from Python: garbage at the end of the document"});
    // Blanks around the object are accepted, and a schema without tables is a normal result rather
    // than an error.
    row("blanks around the object", "print('\\n  {\"tables\": []}  \\n\\n')", {"finished:0"});
    // A process ended by a signal is reported twice, in this order.
    row("script kills itself", "os.kill(os.getpid(), signal.SIGKILL)",
        {"failed:Python process crashed.", "failed:Python process terminated unexpectedly."});
}

void SchemaImporterTest::run()
{
    QFETCH(QString, interpreter);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    SchemaImporter importer;
    SignalLog log(&importer);
    importer.start(interpreter.isEmpty() ? python() : interpreter, writeScript(script), {});
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), 20000);
    // Whatever else the run reports comes at once.
    tessvar_test::flushEvents();
    // Compares the complete list, so an extra, missing or reordered report fails the row.
    QCOMPARE(log.events, expected);
}

// Output a script should never write: each run ends with one report that names the problem, in bounded
// memory, and a script that writes without end is killed at the output limit.
void SchemaImporterTest::hostileOutput_data()
{
    // A limit of 0 means the importer keeps its default; a positive one is set before the start.
    // Small limits make the boundary rows quick.
    QTest::addColumn<QString>("script");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const char* script, qint64 limit, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(script) << limit << QString::fromUtf8(expected);
    };
    const char* const tooMuch = "failed:Python wrote more than 1 MiB on standard output; the import was stopped.";
    row("endless output", "while True: sys.stdout.write('x' * 65536); sys.stdout.flush()", 1 << 20, tooMuch);
    row("endless output without flushing", "while True: sys.stdout.write('{' * 4096)", 1 << 20, tooMuch);
    // Writes 3 MiB of blanks and exits normally. The limit must win over the exit code and over
    // any complaint about the content.
    row("past the limit, then a normal exit", "sys.stdout.write(' ' * (3 << 20))", 1 << 20, tooMuch);
    // The object is 14 characters long, so 14 + 65522 blanks make exactly 65536 bytes: the limit
    // itself is still allowed.
    row("an object of exactly the limit",
        "sys.stdout.write('{\"tables\": []}' + ' ' * (65536 - 14))", 65536, "finished:0");
    // One blank more gives 65537 bytes, which is refused. The message shows the limit in KiB:
    // 65536 / 1024 = 64.
    row("one byte past the limit",
        "sys.stdout.write('{\"tables\": []}' + ' ' * (65536 - 13))", 65536,
        "failed:Python wrote more than 64 KiB on standard output; the import was stopped.");
    row("a number", "print('5')", 0,
        "failed:Invalid JSON from Python: the output is a JSON number; the schema must be one JSON object.");
    row("a number among blanks", "print('\\n -2.5e3 \\n')", 0,
        "failed:Invalid JSON from Python: the output is a JSON number; the schema must be one JSON object.");
    row("a string", "print('\"tables\"')", 0,
        "failed:Invalid JSON from Python: the output is a JSON string; the schema must be one JSON object.");
    row("true", "print('true')", 0,
        "failed:Invalid JSON from Python: the output is a JSON boolean; the schema must be one JSON object.");
    row("null", "print('null')", 0,
        "failed:Invalid JSON from Python: the output is JSON null; the schema must be one JSON object.");
    // Text that is not one JSON value keeps the parser's own reason.
    row("two numbers", "print('1, 2')", 0, "failed:Invalid JSON from Python: illegal value");
    row("a bare word", "print('tables')", 0, "failed:Invalid JSON from Python: illegal value");
    // Begins like a number but is not a single value, so it must not be reported as one.
    row("a closing bracket", "print('1]')", 0, "failed:Invalid JSON from Python: illegal value");
    row("an empty array", "print('[]')", 0,
        "failed:Invalid JSON from Python: the output is a JSON array; the schema must be one JSON object.");
    // Reaches the nesting check of Qt's JSON parser. The 200000 bytes have to fit within the
    // default output limit, or the row would report the limit instead.
    row("deep nesting", "sys.stdout.write('[' * 200000)", 0, "failed:Invalid JSON from Python: too deeply nested document");
    // The byte 0xFF cannot occur in valid UTF-8.
    row("invalid UTF-8", "sys.stdout.buffer.write(b'{\"tables\": [{\"name\": \"\\xff\"}]}')", 0,
        "failed:Invalid JSON from Python: invalid UTF8 string");
    // Zero bytes are output too, so this is a parse error and not the "no output" case.
    row("NUL bytes", "sys.stdout.buffer.write(b'\\0' * 64)", 0, "failed:Invalid JSON from Python: illegal value");
}

void SchemaImporterTest::hostileOutput()
{
    QFETCH(QString, script);
    QFETCH(qint64, limit);
    QFETCH(QString, expected);
    SchemaImporter importer;
    if (limit > 0)
        importer.setOutputLimit(limit);
    SignalLog log(&importer);
    // Each script first writes its process id on standard error, which arrives as the first
    // progress event.
    importer.start(python(), writeScript("sys.stderr.write('%d\\n' % os.getpid()); sys.stderr.flush()\n" + script),
                   {});
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), 20000);
    tessvar_test::flushEvents();
    // One event for the process id and one report. A script killed at the limit must not add the
    // crash messages of an ordinary kill.
    QCOMPARE(log.events.size(), 2);
    QCOMPARE(log.events.last(), expected);
    // The script is gone, also when it would have written on.
    bool ok = false;
    // Cuts the prefix off, so "progress:1234" gives 1234.
    const pid_t pid = log.events.first().mid(int(qstrlen("progress:"))).toInt(&ok);
    QVERIFY(ok && pid > 0);
    // Signal 0 delivers nothing and only tests whether the process exists; ESRCH means it does
    // not. The check is repeated because the exit may take a moment to be collected.
    QTRY_VERIFY(::kill(pid, 0) == -1 && errno == ESRCH);
}

// The reason of a failed exit is the last 4 KB of everything the script wrote on standard error, also
// when it came in many chunks that the progress label showed one by one.
void SchemaImporterTest::failedExitKeepsTheLastStderr()
{
    SchemaImporter importer;
    SignalLog log(&importer);
    importer.start(python(),
                   writeScript("for i in range(40):\n"
                               "    sys.stderr.write('line %02d ' % i + 'x' * 200 + '\\n'); "
                               "sys.stderr.flush(); time.sleep(0.005)\n"
                               "sys.stderr.write('caf\\u00e9 failed: the reason\\n'); sys.exit(3)"),
                   {});
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), 20000);
    const QString message = log.events.last();
    QVERIFY(message.startsWith(QLatin1String("failed:Python exited with code 3.\n")));
    QVERIFY(message.endsWith(QStringLiteral("caf\u00e9 failed: the reason")));
    const QString reason = message.mid(message.indexOf('\n') + 1);
    QVERIFY(reason.toUtf8().size() <= 4096);
    // The lower bound shows that the reason was not cut to the last chunk. It leaves some room
    // below 4096 for the trimmed line break.
    QVERIFY(reason.toUtf8().size() > 4000);
    QVERIFY(reason.contains(QLatin1String("line 39 ")));
    QVERIFY(!reason.contains(QLatin1String("line 00 ")));
    // U+FFFD is what a decoder puts in place of broken UTF-8, for instance when a character of
    // several bytes is split.
    QVERIFY(!reason.contains(QChar(0xFFFD)));
}

void SchemaImporterTest::stopWithoutProcess()
{
    SchemaImporter importer;
    SignalLog log(&importer);
    // Stopping before any start must be silent, however often it is called.
    importer.stop();
    importer.stop();
    QCOMPARE(log.events, QStringList());

    // After a finished run the ended process is released once; a second stop finds nothing.
    importer.start(python(), writeScript(OneTable), {});
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), 20000);
    importer.stop();
    importer.stop();
    QCOMPARE(log.events, QStringList{"finished:1"});
}

void SchemaImporterTest::stopWhileRunning()
{
    SchemaImporter importer;
    SignalLog log(&importer);
    importer.start(python(), writeScript("sys.stderr.write('ready\\n'); sys.stderr.flush(); time.sleep(60)"),
                   {});
    // Waits for the script's own sign of life, so that stop meets a running process and not one
    // still starting.
    QTRY_COMPARE_WITH_TIMEOUT(log.events, QStringList{"progress:ready"}, 20000);
    importer.stop();
    // Both reports come inside stop's wait, before it returns: the script was killed, not waited for.
    QCOMPARE(log.events, (QStringList{"progress:ready", "failed:Python process crashed.",
                                      "failed:Python process terminated unexpectedly."}));
    // A stop after the process was released must not repeat the two failures; pending events are
    // processed to catch a late one.
    importer.stop();
    tessvar_test::flushEvents();
    QCOMPARE(log.events.size(), 3);
}

// The main window's failure handler closes its progress dialog, whose cancel calls stop again from
// inside the first stop's wait: the process is released once and only the crash is reported.
void SchemaImporterTest::stopAgainFromFailedHandler()
{
    // Created with new so that the test can delete it before the last check.
    auto* importer = new SchemaImporter;
    SignalLog log(importer);
    int failures = 0;
    // Connected after the log, and slots run in connection order, so the failure is logged before
    // the nested stop begins.
    QObject::connect(importer, &SchemaImporter::failed, importer, [&failures, importer] {
        ++failures;
        importer->stop();
    });
    importer->start(python(), writeScript("sys.stderr.write('ready\\n'); sys.stderr.flush(); time.sleep(60)"),
                    {});
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 1, 20000);
    // The process is a child of the importer. The QPointer turns null when it is deleted, which
    // lets the test observe the release without touching a dead object.
    QPointer<QProcess> process = importer->findChild<QProcess*>();
    QVERIFY(process);
    importer->stop();
    QCOMPARE(failures, 1);
    // stopWhileRunning sees a second failure after the crash; here the nested stop has already let
    // go of the process, so it does not come.
    QCOMPARE(log.events, (QStringList{"progress:ready", "failed:Python process crashed."}));
    // Polling runs the event loop, which allows for a deletion that was deferred.
    QTRY_VERIFY(process.isNull());
    delete importer;
    // Destroying the importer must not report another failure.
    QCOMPARE(failures, 1);
}

void SchemaImporterTest::destructionKillsTheScript()
{
    auto* importer = new SchemaImporter;
    SignalLog log(importer);
    importer->start(
        python(), writeScript("sys.stderr.write('%d\\n' % os.getpid()); sys.stderr.flush(); time.sleep(60)"),
        {});
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 1, 20000);
    bool ok = false;
    const pid_t pid = log.events.first().mid(int(qstrlen("progress:"))).toInt(&ok);
    QVERIFY(ok && pid > 0);
    // Proves that the process id is right and alive; otherwise the check after the deletion would
    // prove nothing.
    QCOMPARE(::kill(pid, 0), 0);
    // The next check does not poll: the destructor itself must kill the script and wait for its
    // end before it returns.
    delete importer;
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
}

void SchemaImporterTest::restartStopsTheEarlierRun()
{
    SchemaImporter importer;
    SignalLog log(&importer);
    importer.start(python(), writeScript("sys.stderr.write('first\\n'); sys.stderr.flush(); time.sleep(60)"),
                   {});
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 1, 20000);
    // start stops the running script first, so both of its failures are logged before anything of
    // the new run.
    importer.start(python(), writeScript(OneTable), {});
    // ended() is of no use here, since the first run's failures already make it true. The last
    // event has to be the new result.
    QTRY_VERIFY_WITH_TIMEOUT(log.events.last().startsWith(QLatin1String("finished:")), 20000);
    QCOMPARE(log.events, (QStringList{"progress:first", "failed:Python process crashed.",
                                      "failed:Python process terminated unexpectedly.", "finished:1"}));
}

// Passwords that would suffer from trimming, option parsing, shell expansion or a wrong encoding.
void SchemaImporterTest::passwordOnlyInEnvironment_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("blanks kept") << QStringLiteral("  se cret\t ");
    QTest::newRow("looks like an option") << QStringLiteral("--dialect");
    QTest::newRow("quotes and non-ASCII") << QStringLiteral("p\"a'ss\u00e9\u20ac$HOME");
    // An empty password replaces whatever the editor inherited.
    QTest::newRow("empty") << QString();
}

void SchemaImporterTest::passwordOnlyInEnvironment()
{
    QFETCH(QString, password);
    // Plants a value in the test's own environment, which the script would inherit if the importer
    // did not set the variable itself.
    qputenv("TESSVAR_DB_PASSWORD", "inherited");
    SchemaImporter importer;
    SignalLog log(&importer);
    // The script sends back what it received: the password from its environment and its arguments
    // without the script path. json.dumps escapes non-ASCII characters, so the answer does not
    // depend on Python's output encoding.
    importer.start(
        python(),
        writeScript("print(json.dumps({'meta': {'password': os.environ.get('TESSVAR_DB_PASSWORD'),"
                    " 'argv': sys.argv[1:]}}))"),
        {QStringLiteral("--dialect"), QStringLiteral("csv"), QStringLiteral("--csv-dir"), QString()},
        password);
    // Removed right after the start and before the checks that may leave the function early, so
    // the planted value does not reach later tests.
    qunsetenv("TESSVAR_DB_PASSWORD");
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), 20000);
    // The object has no "tables" at all, and the run still finishes, with zero entities.
    QCOMPARE(log.events, QStringList{"finished:0"});
    const QJsonObject meta = log.lastSchema.value("meta").toObject();
    QCOMPARE(meta.value("password").toString(), password);
    // An exact match shows that the password was not added to the arguments and that the empty
    // folder value arrived as an argument of its own.
    QCOMPARE(meta.value("argv").toArray(), (QJsonArray{"--dialect", "csv", "--csv-dir", ""}));
}

TESSVAR_TEST(SchemaImporterTest)
#include "SchemaImporterTest.moc"
