#include "ChildProcess.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <cstdlib>

// A class that does what TESSVAR_HARNESS_PROBE asks: skip in initTestCase ("skip"), crash ("crash");
// otherwise it passes, so that it is harmless in an ordinary run.
class HarnessProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariable("TESSVAR_HARNESS_PROBE") == QLatin1String("skip"))
            QSKIP("asked to skip by the harness test");
    }
    void obeys()
    {
        if (qEnvironmentVariable("TESSVAR_HARNESS_PROBE") == QLatin1String("crash"))
            std::abort();
        QVERIFY(true);
    }
};

// The test executable runs every class whatever another did: a skip in initTestCase (Qt Test keeps it
// for the classes after it and ran none of their tests) or a crash.
class TestHarnessTest : public QObject {
    Q_OBJECT
private slots:
    void laterClassesStillRun_data();
    void laterClassesStillRun();
    void boundedCaseFailsInTheParent_data();
    void boundedCaseFailsInTheParent();
    void eachBoundedCallInAChildOfItsOwn();
};

void TestHarnessTest::laterClassesStillRun_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("skip in initTestCase") << "skip" << 0;
    QTest::newRow("crash") << "crash" << 1;
}

void TestHarnessTest::laterClassesStillRun()
{
    QFETCH(QString, probe);
    QFETCH(int, exitCode);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSVAR_HARNESS_PROBE"), probe);
    // The deliberate crash is no finding of the sanitizer's.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_abort=0:abort_on_error=0"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--class"), QStringLiteral("HarnessProbe,MermaidReaderTest")});
    QVERIFY(run.waitForFinished(300000));
    const QString output = QString::fromUtf8(run.readAll());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.exitCode() == exitCode, qPrintable(output));
    const QRegularExpressionMatch totals =
        QRegularExpression(QStringLiteral("Start testing of MermaidReaderTest[\\s\\S]*?Totals: (\\d+) passed, 0 failed"))
            .match(output);
    QVERIFY2(totals.hasMatch() && totals.captured(1).toInt() > 10, qPrintable(output));
}

// A bounded case's fault, whatever it is, comes back to the parent as a failure that tells why: work
// without end at the limit, a check that fails, a crash. In the child the case checks as every bounded
// case does; the parent checks what came back.
void TestHarnessTest::boundedCaseFailsInTheParent_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("passes") << "pass" << 300000 << QStringList();
    QTest::newRow("check fails") << "fail" << 300000
                                 << QStringList{"exit code 1", "FAIL!", "the probe's check failed"};
    QTest::newRow("endless") << "hang" << 1000 << QStringList{"still running after 1000 ms"};
    QTest::newRow("crash") << "crash" << 300000 << QStringList{"the child process ended"};
}

void TestHarnessTest::boundedCaseFailsInTheParent()
{
    QFETCH(QString, work);
    QFETCH(int, limitMs);
    QFETCH(QStringList, reported);
    const QString failure = tessvar_test::failureInChild(
        [&work] {
            if (work == QLatin1String("hang")) {
                for (;;)
                    QThread::msleep(10);
            }
            if (work == QLatin1String("crash"))
                std::abort();
            if (work == QLatin1String("fail"))
                qWarning("the probe's check failed");
            return work == QLatin1String("pass");
        },
        limitMs);
    if (tessvar_test::inBoundedChild()) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    QVERIFY2(failure.isEmpty() == reported.isEmpty(), qPrintable(failure));
    for (const QString& part : std::as_const(reported))
        QVERIFY2(failure.contains(part), qPrintable(failure));
}

// Two bounded calls of one case: each child runs its own call's work only, so that a passing call is not
// failed by the other.
void TestHarnessTest::eachBoundedCallInAChildOfItsOwn()
{
    const QString first = tessvar_test::failureInChild([] { return true; }, 300000);
    const QString second = tessvar_test::failureInChild(
        [] {
            qWarning("the second call's check failed");
            return false;
        },
        300000);
    if (tessvar_test::inBoundedChild()) {
        QVERIFY2(first.isEmpty() && second.isEmpty(), qPrintable(first + second));
        return;
    }
    QVERIFY2(first.isEmpty(), qPrintable(first));
    QVERIFY2(second.contains(QLatin1String("the second call's check failed")), qPrintable(second));
}

TESSVAR_TEST(HarnessProbe)
TESSVAR_TEST(TestHarnessTest)
#include "TestHarnessTest.moc"
