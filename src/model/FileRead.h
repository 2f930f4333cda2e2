#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reads a whole file of at most `maxBytes` into `bytes`. False when the file cannot be opened, or when it
// holds more than `maxBytes` (then `tooLarge`, when not null, is set; it is cleared otherwise); `bytes` is
// meaningful only after true. A file past the cap is refused before it is read when its size is known,
// and read no further than one piece past the cap when it is not (a pipe or a device).
bool readFileUpTo(const QString& path, qsizetype maxBytes, QByteArray& bytes, bool* tooLarge = nullptr);
