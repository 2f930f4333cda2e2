// Reading a file whole under a size cap.
#include "model/FileRead.h"

#include <QFile>

bool readFileUpTo(const QString& path, qsizetype maxBytes, QByteArray& bytes, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes.clear();
    if (file.size() <= maxBytes) {
        constexpr qint64 piece = 1 << 20;
        // At exactly maxBytes one more read is needed, to tell the end of the file from excess.
        while (bytes.size() <= maxBytes) {
            const QByteArray read = file.read(piece);
            if (read.isEmpty())
                break;
            bytes += read;
        }
    }
    // The size test catches a file skipped above, whose bytes are still empty; the count catches a
    // pipe that reports size 0.
    if (file.size() > maxBytes || bytes.size() > maxBytes) {
        bytes.clear();
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    return true;
}
