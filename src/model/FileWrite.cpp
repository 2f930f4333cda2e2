#include "model/FileWrite.h"

#include <QSaveFile>

#include <cerrno>

namespace {

// The file's own error text, or the system's reason for the failed call (`code`, errno cleared before
// it) where Qt 6.4 leaves only "Unknown error", as it does after a short write (full disk, file-size
// limit).
QString failureReason(const QFileDevice& file, int code)
{
    const QString text = file.errorString();
    if (code == 0 || (!text.isEmpty() && text != QIODevice::tr("Unknown error")))
        return text;
    return qt_error_string(code);
}

bool fail(QSaveFile& file, int code, QString* error)
{
    const QString reason = failureReason(file, code);
    file.cancelWriting();
    if (error)
        *error = QStringLiteral("Could not write the file: %1").arg(reason);
    return false;
}

} // namespace

bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Could not open the file for writing: %1").arg(file.errorString());
        return false;
    }
    // Large payloads go in pieces so that a short write is seen where it happens.
    constexpr qint64 chunk = 1 << 20;
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 want = qMin(chunk, bytes.size() - done);
        errno = 0;
        const qint64 wrote = file.write(bytes.constData() + done, want);
        if (wrote != want)
            return fail(file, errno, error);
        done += wrote;
    }
    // A write smaller than QFile's buffer only reaches the disk here, and commit() ignores a failed
    // flush: flush first and check.
    errno = 0;
    if (!file.flush())
        return fail(file, errno, error);
    errno = 0;
    if (!file.commit()) {
        const QString reason = failureReason(file, errno);
        if (error)
            *error = QStringLiteral("Could not write the file: %1").arg(reason);
        return false;
    }
    return true;
}
