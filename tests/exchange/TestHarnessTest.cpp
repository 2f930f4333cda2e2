#include "TestRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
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

TESSVAR_TEST(HarnessProbe)
TESSVAR_TEST(TestHarnessTest)
#include "TestHarnessTest.moc"
