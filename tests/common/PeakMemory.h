#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

namespace tessvar_test {

// One line of /proc/self/status in bytes ("VmRSS": resident now, "VmHWM": the peak); -1 when unknown.
inline qint64 residentBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            bool ok = false;
            const qint64 kilobytes = line.mid(prefix.size()).trimmed().split(' ').first().toLongLong(&ok);
            return ok ? kilobytes * 1024 : -1;
        }
    }
    return -1;
}

// The memory limit of a bounded case run in a child process (ChildProcess.h): the peak resident memory
// from construction on, above what was resident then, and a watcher that ends the process at once when
// the resident memory grows past `limitBytes`, so that a fault fails the case before it fills the machine.
// (An address-space limit would not do: the sanitizers reserve terabytes.) The kernel's high-water mark
// is reset at construction: the peak of the case's setup would hide that of the work.
class PeakMemory {
public:
    explicit PeakMemory(qint64 limitBytes)
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        m_start = residentBytes("VmRSS");
        m_watcher = std::thread([this, limitBytes] {
            const qint64 page = sysconf(_SC_PAGESIZE);
            while (!m_stop.load()) {
                long size = 0;
                long resident = 0;
                if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
                        resident = 0;
                    std::fclose(statm);
                }
                if (m_start >= 0 && qint64(resident) * page - m_start > limitBytes) {
                    std::fprintf(stderr, "resident memory grew past the limit of %lld MiB\n",
                                 static_cast<long long>(limitBytes >> 20));
                    std::fflush(stderr);
                    _exit(3);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PeakMemory()
    {
        m_stop.store(true);
        m_watcher.join();
    }
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;

    // The peak so far above the start; -1 when the figures cannot be read.
    qint64 growth() const
    {
        const qint64 peak = residentBytes("VmHWM");
        return peak < 0 || m_start < 0 ? -1 : peak - m_start;
    }

private:
    qint64 m_start = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

// Runs `work` as failureInChild does under a PeakMemory of `growthBytes`, and fails it as well when the
// child's resident memory peaked more than that above what it held before `work`: for a hostile input that
// must be refused before it is expanded, not after. A generous bound, not a measure of how lean the work is.
inline QString failureInChildWithin(const std::function<bool()>& work, qint64 growthBytes, int limitMs)
{
    return failureInChild(
        [&work, growthBytes] {
            const PeakMemory peak(growthBytes);
            if (!work())
                return false;
            const qint64 grown = peak.growth();
            if (grown < 0 || grown > growthBytes) {
                qWarning("the resident memory grew by %lld MiB", static_cast<long long>(grown >> 20));
                return false;
            }
            return true;
        },
        limitMs);
}

} // namespace tessvar_test
