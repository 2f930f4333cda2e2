#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a file as a whole or not at all, through QSaveFile. Qt 6.4's QSaveFile::commit()
// returns true after a short write (full disk, file-size limit), so every write's byte count is checked
// and the write cancelled on a mismatch: a failure leaves an existing file untouched. Returns false with
// a reason in `error` (may be null; written only on failure) that ends with the system's own words,
// such as "File too large" or "No space left on device".
bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error);
