#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace tessvar_test {

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in bytes; -1 when it cannot be read.
inline qint64 processStatusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kib * 1024 : -1;
    }
    return -1;
}

// Runs `work` as failureInChild does, and fails it as well when the child's resident memory peaked
// more than `growthBytes` above what it held before `work`: for a hostile input that must be refused
// before it is expanded, not after. A generous bound, not a measure of how lean the work is.
inline QString failureInChildWithin(const std::function<bool()>& work, qint64 growthBytes, int limitMs)
{
    return failureInChild(
        [&work, growthBytes] {
            // The child starts with the parent's peak: it is brought down to what is held now.
            QFile peak(QStringLiteral("/proc/self/clear_refs"));
            if (peak.open(QIODevice::WriteOnly))
                peak.write("5");
            peak.close();
            const qint64 start = processStatusBytes("VmRSS");
            if (!work())
                return false;
            const qint64 top = processStatusBytes("VmHWM");
            if (start < 0 || top < 0) {
                qWarning("no memory figures");
                return false;
            }
            if (top - start > growthBytes) {
                qWarning("the resident memory grew by %lld MB", (top - start) >> 20);
                return false;
            }
            return true;
        },
        limitMs);
}

} // namespace tessvar_test
