// Capped zlib inflation shared by the readers of compressed files.
#include "model/ZlibInflate.h"

#include <climits>
#include <zlib.h>

bool inflateBytes(const QByteArray& in, QByteArray& out, int windowBits, qsizetype maxBytes, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // avail_in is a uInt, so a longer input would lose its upper bits in the cast below.
    if (in.isEmpty() || in.size() > qsizetype(UINT_MAX))
        return false;
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return false;
    // zlib declares next_in without const, hence the cast; inflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    stream.avail_in = uInt(in.size());
    out.clear();
    unsigned char chunk[16384];
    for (;;) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            break;
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        // Checked before the append, so `out` never grows past the cap: with maxBytes 20000, a
        // second full chunk would make 32768 bytes and is refused, leaving 16384 in `out`.
        if (out.size() + produced > maxBytes) {
            if (tooLarge)
                *tooLarge = true;
            break;
        }
        out.append(reinterpret_cast<const char*>(chunk), produced);
        // Success is decided only here; input left after the stream's end is ignored.
        if (result == Z_STREAM_END) {
            inflateEnd(&stream);
            return !out.isEmpty();
        }
        // A truncated stream; also any step that makes no progress, so the loop always ends.
        if (result == Z_BUF_ERROR && (stream.avail_in == 0 || produced == 0))
            break;
    }
    inflateEnd(&stream);
    return false;
}
