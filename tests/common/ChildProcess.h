#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessvar_test {

// Runs `work` in a forked copy of this process and gives it at most `limitMs`: for a case whose fault
// would be work without end (a hang, an expansion that blows up), so that the fault fails the case
// instead of stalling the suite. The child is killed at the limit; it ends with _exit, so that nothing
// of the parent (files, the leak check) runs twice. Empty when `work` returned true in time, else why not.
inline QString failureInChild(const std::function<bool()>& work, int limitMs)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // The copy has only the calling thread. Qt hands the scaling and conversion of large pictures to the
    // global pool's idle threads, which the copy would lack, and then waits for them for ever: the pool
    // lets its threads end first and starts new ones in the copy.
    QThreadPool::globalInstance()->waitForDone();
    const pid_t child = fork();
    if (child < 0)
        return QStringLiteral("no child process");
    if (child == 0) {
        const bool passed = work();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(passed ? 0 : 1);
    }
    const QDeadlineTimer deadline(limitMs);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        if (ended < 0)
            return QStringLiteral("the child process was lost");
        if (deadline.hasExpired()) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return QStringLiteral("still running after %1 ms").arg(limitMs);
        }
        QThread::msleep(5);
    }
    if (WIFSIGNALED(status))
        return QStringLiteral("the child process ended by signal %1").arg(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return QStringLiteral("a check in the child process failed");
    return QString();
}

} // namespace tessvar_test
