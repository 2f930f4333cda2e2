/*
 * Runs the inspection script without a database server and compares its diagrams and failure texts
 * with fixed strings. initTestCase first makes sure that Python is there and that the script
 * beside the program equals the one in the source tree, so the other tests exercise the current
 * script. Each test then does its own run and keeps no result. What they share is the process
 * environment: runOracle and missingDriver point PYTHONPATH at a replacement driver module and
 * must put it back before another test runs.
 */
#include "TestRegistry.h"

#include "DbImportTestSupport.h"
#include "PostgresTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using dbimport_test::describeDiagram;
using dbimport_test::inspectorScript;
using dbimport_test::python;
using dbimport_test::runInspector;

// The inspection script run through the importer as the editor runs it: the CSV source, the Oracle
// catalogue reading against a stand-in driver (no server here), argument and driver failures.
class SchemaScriptTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fixtureFolder();
    void failures_data();
    void failures();
    void missingDriver_data();
    void missingDriver();
    void oracleCatalogue();
    void oracleFailure();
};

namespace {

// Runs with the stand-in oracledb module first on Python's path.
dbimport_test::InspectorRun runOracle(const QString& password)
{
    const QByteArray previous = qgetenv("PYTHONPATH");
    // The Python process inherits this environment, so the variable has to be set before the run
    // starts. Python searches these folders before its installed packages.
    qputenv("PYTHONPATH", QFile::encodeName(QStringLiteral(QT_TESTCASE_SOURCEDIR "/dbimport/fake-oracledb")));
    // No __pycache__ in the source tree.
    qputenv("PYTHONDONTWRITEBYTECODE", "1");
    auto run = runInspector(python(),
                            {"--dialect", "oracle", "--host", "ora.example", "--port", "1521", "--user",
                             "scott", "--schema", "scott", "--dsn", "ora.example:1521/XEPDB1"},
                            password);
    qunsetenv("PYTHONDONTWRITEBYTECODE");
    if (previous.isEmpty())
        qunsetenv("PYTHONPATH");
    else
        qputenv("PYTHONPATH", previous);
    return run;
}

} // namespace

void SchemaScriptTest::initTestCase()
{
    if (python().isEmpty())
        TESSVAR_SKIP_OR_FAIL_MISSING("python3 not found (Debian package python3)");
    QVERIFY2(QFileInfo(inspectorScript()).isFile(), "the build copies tools/ beside the program");
    QFile built(inspectorScript());
    QFile source(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tools/read_schema.py"));
    // Both files must be open before they are compared: two files that failed to open would each
    // read as empty and count as equal.
    QVERIFY(built.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    QCOMPARE(built.readAll(), source.readAll());
}

void SchemaScriptTest::fixtureFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_SOURCEDIR "/dbimport/csv");
    // Makes a missing fixture folder fail here, and not later as an error from the script.
    QVERIFY(QFileInfo(folder).isDir());
    const auto run = runInspector(python(), {"--dialect", "csv", "--csv-dir", folder});
    QCOMPARE(run.failures, QStringList());
    QVERIFY(run.finished);
    QCOMPARE(run.schema.value("meta").toObject().value("dialect").toString(), QStringLiteral("csv"));
    // CSV files declare no keys, so there are no constraints, and nothing follows the bar in the
    // diagram text below.
    QCOMPARE(run.schema.value("constraints").toArray(), QJsonArray());
    // Only the .csv files directly in the folder, in name order; the byte-order mark is not a name.
    QCOMPARE(describeDiagram(run.erJson),
             QStringLiteral(
                 "UPPER(id:TEXT) customers(id:INTEGER, name:TEXT, balance:REAL, joined:TEXT, empty:TEXT, "
                 "score:REAL) order lines(line:INTEGER, qty:INTEGER, code:TEXT) | "));
    QVERIFY(run.progress.join('\n').contains(QLatin1String("customers.csv")));
}

void SchemaScriptTest::failures_data()
{
    // Each row gives the arguments and the complete failure text, exit code line included. Code 2
    // stands for a source without tables, code 1 for arguments that cannot be used. %empty% is
    // replaced in failures(), where the folder's path is known.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty folder")
        << QStringList{"--dialect", "csv", "--csv-dir", "%empty%"}
        << "Python exited with code 2.\nNo tables found in the CSV directory %empty%.";
    // An empty value still counts as given, so the complaint is about the directory; only the last
    // row, where nothing follows the option, reports a missing value.
    QTest::newRow("empty folder value")
        << QStringList{"--dialect", "csv", "--csv-dir", ""}
        << "Python exited with code 1.\nThe CSV directory \"\" does not exist.";
    // A value that looks like an option is a value.
    QTest::newRow("value starting with a dash")
        << QStringList{"--dialect", "csv", "--csv-dir", "--dialect"}
        << "Python exited with code 1.\nThe CSV directory \"--dialect\" does not exist.";
    QTest::newRow("unknown dialect") << QStringList{"--dialect", "mysql"}
                                     << "Python exited with code 1.\nUnknown dialect: mysql";
    // The script takes no password on its command line. The message names the option but does not
    // repeat the value "x".
    QTest::newRow("unknown option") << QStringList{"--dialect", "csv", "--password", "x"}
                                    << "Python exited with code 1.\nUnknown argument: --password";
    QTest::newRow("option without value") << QStringList{"--dialect", "csv", "--csv-dir"}
                                          << "Python exited with code 1.\nMissing value for --csv-dir";
}

void SchemaScriptTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The folder is not really empty: it holds a file with another suffix and a folder with the
    // right one. Neither may be taken for a table.
    QFile(empty.filePath("readme.txt")).open(QIODevice::WriteOnly);
    QDir().mkdir(empty.filePath("sub.csv")); // a folder, not a file
    // The path is new for each row, so it goes into the arguments and the expected text alike.
    // Rows without the placeholder stay as they are.
    arguments.replaceInStrings(QStringLiteral("%empty%"), empty.path());
    expected.replace(QStringLiteral("%empty%"), empty.path());
    const auto run = runInspector(python(), arguments);
    QVERIFY(!run.finished);
    // Compares the whole list, so a second failure or any extra line, such as a Python traceback,
    // makes the test fail.
    QCOMPARE(run.failures, QStringList{expected});
}

// A driver that cannot be imported: one line naming the module and its Debian package. A stand-in
// module that fails to import takes the driver's place whether or not it is installed.
void SchemaScriptTest::missingDriver_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("package");
    QTest::newRow("postgresql") << "postgresql"
                                << "psycopg2"
                                << "python3-psycopg2";
    QTest::newRow("oracle") << "oracle"
                            << "oracledb"
                            << "python3-oracledb";
}

void SchemaScriptTest::missingDriver()
{
    QFETCH(QString, dialect);
    QFETCH(QString, module);
    QFETCH(QString, package);
    QTemporaryDir shadow;
    QVERIFY(shadow.isValid());
    // Python finds a module by its file name, so psycopg2.py in this folder is what "import
    // psycopg2" loads.
    QFile stand(shadow.filePath(module + ".py"));
    QVERIFY(stand.open(QIODevice::WriteOnly));
    stand.write("raise ImportError('not here')\n");
    // Closing writes the buffered text to disk; until then Python could read an empty module,
    // which would import without an error.
    stand.close();
    const QByteArray previous = qgetenv("PYTHONPATH");
    qputenv("PYTHONPATH", QFile::encodeName(shadow.path()));
    // The import has to fail before any connection is tried, so host, port and names only fill the
    // required options. Oracle takes its target as --dsn, PostgreSQL as --dbname.
    const auto run =
        runInspector(python(), {"--dialect", dialect, "--host", "127.0.0.1", "--port", "1", "--user", "u",
                                "--schema", "s", dialect == "oracle" ? "--dsn" : "--dbname", "d"});
    // Restored before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave the path set for the tests that follow.
    if (previous.isEmpty())
        qunsetenv("PYTHONPATH");
    else
        qputenv("PYTHONPATH", previous);
    QCOMPARE(
        run.failures,
        QStringList{
            QStringLiteral("Python exited with code 1.\nThe Python module %1 is missing: install the Debian "
                           "package %2.")
                .arg(module, package)});
}

// The owner typed in lower case is found in upper case, as Oracle stores unquoted names; sizes make the
// type texts; a key into another owner names it.
void SchemaScriptTest::oracleCatalogue()
{
    const auto run = runOracle(QStringLiteral(" tiger "));
    QCOMPARE(run.failures, QStringList());
    QVERIFY(run.finished);
    QCOMPARE(run.schema.value("meta").toObject().value("dialect").toString(), QStringLiteral("oracle"));
    // Collects the targets of the foreign keys in the order the script lists them, unsorted.
    // Constraints without ref_table are passed over.
    QJsonArray refTables;
    for (const QJsonValue& c : run.schema.value("constraints").toArray())
        if (c.toObject().contains("ref_table"))
            refTables.append(c.toObject().value("ref_table"));
    QCOMPARE(refTables, (QJsonArray{"DEPT", "EMP", "HR.REGIONS"}));
    // EMP has three foreign keys but the diagram has two edges: DEPTNO uses edge 0, DEPT>EMP, and
    // MGR uses edge 1, EMP>EMP. REGION_ID shows F#? because HR.REGIONS belongs to another owner
    // and is not in the diagram. A NUMBER without a size stays plain NUMBER.
    QCOMPARE(
        describeDiagram(run.erJson),
        QStringLiteral("DEPT(DEPTNO:NUMBER(2) P, DNAME:VARCHAR2(14)) "
                       "EMP(EMPNO:NUMBER(4) P, ENAME:VARCHAR2(10) U, SAL:NUMBER(7,2), HIREDATE:DATE, "
                       "MGR:NUMBER(4) F#1, DEPTNO:NUMBER(2) UF#0, REGION_ID:NUMBER F#?, BADGE:RAW(16)) | "
                       "DEPT>EMP EMP>EMP"));
}

void SchemaScriptTest::oracleFailure()
{
    const auto run = runOracle(QStringLiteral("scott's wrong secret"));
    QVERIFY(!run.finished);
    QCOMPARE(run.failures.size(), 1);
    // Only the last line is compared, so progress text before it does not matter. It must carry
    // the driver's own message after the script's prefix.
    QCOMPARE(
        run.failures.first().section('\n', -1),
        QStringLiteral("Could not connect to Oracle: ORA-01017: invalid username/password; logon denied"));
}

TESSVAR_TEST(SchemaScriptTest)
#include "SchemaScriptTest.moc"
