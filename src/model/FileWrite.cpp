#include "model/FileWrite.h"

#include <QSaveFile>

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
        const qint64 wrote = file.write(bytes.constData() + done, want);
        if (wrote != want) {
            const QString reason = file.errorString();
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("Could not write the file: %1").arg(reason);
            return false;
        }
        done += wrote;
    }
    // A write smaller than QFile's buffer only reaches the disk here, and commit() ignores a failed
    // flush: flush first and check.
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("Could not write the file: %1").arg(reason);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Could not write the file: %1").arg(file.errorString());
        return false;
    }
    return true;
}
