#pragma once

#include <QByteArray>
#include <QtGlobal>

// Inflation of zlib, gzip and raw deflate data for the readers of compressed files, with a cap on
// the result: a few hundred bytes can inflate to gigabytes.

// The cap every reader passes: the largest result of one inflation, and the largest file read.
// 1,000 draw.io entities inflate to about 23 MB.
constexpr qsizetype kMaxInflatedBytes = qsizetype(256) * 1024 * 1024;

// Inflates `in` into `out`; windowBits -15 raw deflate, 15 zlib header, 31 gzip header. False for empty
// input, a corrupt or truncated stream, an empty result, and a result past `maxBytes` (then `tooLarge`,
// when not null, is set; it is cleared otherwise). `out` is meaningful only after true; after false it
// holds at most what was inflated before the stream failed (a caller's budget counts it).
bool inflateBytes(const QByteArray& in, QByteArray& out, int windowBits, qsizetype maxBytes,
                  bool* tooLarge = nullptr);
