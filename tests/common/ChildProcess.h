#pragma once

#include "TestRegistry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace tessvar_test {

// Marks a test process started by failureInChild; its value is the ordinal of the bounded call it checks.
inline constexpr char kBoundedChildVariable[] = "TESSVAR_BOUNDED_CHILD";

// The line a child writes as its bounded work begins: the limit counts from there.
inline constexpr char kBoundedWorkBegins[] = "bounded work begins";

// True in a test process started by failureInChild to check one bounded call.
inline bool inBoundedChild()
{
    return qEnvironmentVariableIsSet(kBoundedChildVariable);
}

// The ordinal, from 1, of this bounded call within the running case (class, test function, data row): a
// case may bound several calls, and each child checks its own.
inline int nextBoundedCall()
{
    static QByteArray lastCase;
    static int calls = 0;
    const char* tag = QTest::currentDataTag();
    const QByteArray running =
        QByteArray(currentTestClass()) + "::" + QTest::currentTestFunction() + '\n' + (tag ? tag : "");
    if (running != lastCase) {
        lastCase = running;
        calls = 0;
    }
    return ++calls;
}

// What of a failed child's output tells why: Qt Test's failures and warnings and the sanitizers' reports,
// else its last lines (a watcher that ended it, a crash).
inline QString childFailureLines(const QByteArray& output)
{
    QStringList kept;
    QStringList last;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("FAIL!")) || line.startsWith(QLatin1String("QWARN")) ||
            line.startsWith(QLatin1String("QFATAL")) || line.startsWith(QLatin1String("QCRITICAL")) ||
            line.contains(QLatin1String("Sanitizer")))
            kept << line;
        last << line;
        if (last.size() > 3)
            last.removeFirst();
    }
    return (kept.isEmpty() ? last : kept).join(QLatin1Char('\n'));
}

// Runs `work` within `limitMs` in a fresh process of this test executable: for a case whose fault would be
// work without end (a hang, an expansion that blows up), so that the fault fails the case instead of
// stalling the suite, and a runaway allocation ends only the child. The child runs the same class, test
// function and data row; there this call runs `work` directly and the case's own check decides the child's
// exit code. A fresh process, not a fork: a fork of this threaded process can hang on a lock that another
// thread held at the fork (the sanitizer's allocator, a thread pool's). The limit counts from the start of
// `work`, as it did in the fork; the child's start, data rows and setup before it get at least five minutes.
// The child is killed at the limit. Empty when `work` returned true in time, else why not.
inline QString failureInChild(const std::function<bool()>& work, int limitMs)
{
    const int call = nextBoundedCall();
    if (inBoundedChild()) {
        // Another bounded call of the case is checked by a child of its own.
        if (qEnvironmentVariableIntValue(kBoundedChildVariable) != call)
            return QString();
        std::printf("%s\n", kBoundedWorkBegins);
        std::fflush(stdout);
        return work() ? QString() : QStringLiteral("the bounded work's check failed");
    }
    QString selection = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        selection += QLatin1Char(':') + QString::fromUtf8(tag);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kBoundedChildVariable), QString::number(call));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    std::fflush(stdout);
    std::fflush(stderr);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--class"), QString::fromLatin1(currentTestClass()), selection});
    if (!child.waitForStarted(-1))
        return QStringLiteral("no child process: %1").arg(child.errorString());
    QDeadlineTimer deadline(qMax(limitMs, 300000));
    bool working = false;
    QByteArray output;
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        const int wait = int(qMin<qint64>(deadline.remainingTime(), 100));
        if (!child.waitForReadyRead(wait) && child.state() != QProcess::NotRunning)
            child.waitForFinished(wait);
        output += child.readAll();
        if (!working && output.contains(kBoundedWorkBegins)) {
            working = true;
            deadline = QDeadlineTimer(limitMs);
        }
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(-1);
        if (!working)
            return QStringLiteral("the case had not reached its bounded work after %1 ms")
                .arg(qMax(limitMs, 300000));
        return QStringLiteral("still running after %1 ms").arg(limitMs);
    }
    const QString lines = childFailureLines(output + child.readAll());
    if (child.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("the child process ended by signal %1:\n%2").arg(child.exitCode()).arg(lines);
    if (child.exitCode() != 0)
        return QStringLiteral("the child process ended with exit code %1:\n%2")
            .arg(child.exitCode())
            .arg(lines);
    return QString();
}

} // namespace tessvar_test
