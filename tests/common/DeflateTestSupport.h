#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <zlib.h>

// Compressed test inputs for the readers of zlib, gzip and raw deflate data.

// Deflates as draw.io and other tools do: -15 raw, 15 zlib header, 31 gzip header.
inline QByteArray deflateBytes(const QByteArray& in, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&stream, uLong(in.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// `head`, `count` copies of `fill` and `tail`, deflated in pieces (windowBits as above): a bomb of a few
// hundred kilobytes that inflates to hundreds of megabytes, made without holding them.
inline QByteArray deflatedPadding(const QByteArray& head, qint64 count, char fill, const QByteArray& tail,
                                  int windowBits = -15)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    const QByteArray padding(1 << 20, fill);
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    const auto feed = [&](const char* data, qint64 size, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = uInt(size);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0 || stream.avail_in > 0);
    };
    feed(head.constData(), head.size(), Z_NO_FLUSH);
    for (; count > 0; count -= padding.size())
        feed(padding.constData(), qMin<qint64>(count, padding.size()), Z_NO_FLUSH);
    feed(tail.constData(), tail.size(), Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// `count` zero bytes deflated (windowBits as above).
inline QByteArray deflatedZeros(qint64 count, int windowBits = -15)
{
    return deflatedPadding(QByteArray(), count, '\0', QByteArray(), windowBits);
}
