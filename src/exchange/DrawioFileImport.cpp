// Reading a draw.io file: the plain model, or the first `diagram` payload that decodes into cells.
#include "exchange/DrawioFileImport.h"

#include "exchange/DrawioCellReader.h"
#include "exchange/DrawioImport.h"
#include "exchange/DrawioLimits.h"

#include <QFile>
#include <QJsonArray>
#include <QXmlStreamReader>

#include <climits>
#include <zlib.h>

namespace {

const QString kTooLarge = QStringLiteral("The draw.io diagram is too large to import.");

enum class PayloadResult { Cells, NoCells, TooLarge };

PayloadResult parsed(const QByteArray& xml, QList<DrawioCell>& cells)
{
    return parseDrawioXml(xml, cells) ? PayloadResult::Cells : PayloadResult::NoCells;
}

// The trimmed UTF-8 text of one `diagram` element: XML, XML broken over lines, or Base64 of raw deflate,
// zlib or gzip data (percent-encoded XML inside), or Base64 of plain or percent-encoded XML.
PayloadResult decodePayload(const QByteArray& payload, QList<DrawioCell>& cells)
{
    if (payload.startsWith('<'))
        return parsed(payload, cells);
    QByteArray compact = payload;
    compact.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    if (compact.startsWith('<'))
        return parsed(compact, cells);
    const QByteArray decoded = QByteArray::fromBase64(compact);
    if (decoded.isEmpty())
        return parsed(compact, cells);
    for (const int windowBits : { -15, 15, 31 }) {
        QByteArray inflated;
        bool tooLarge = false;
        if (inflateBytes(decoded, inflated, windowBits, &tooLarge))
            return parsed(QByteArray::fromPercentEncoding(inflated), cells);
        if (tooLarge)
            return PayloadResult::TooLarge;
    }
    if (decoded.trimmed().startsWith('<'))
        return parsed(decoded, cells);
    return parsed(QByteArray::fromPercentEncoding(decoded), cells);
}

} // namespace

bool inflateBytes(const QByteArray& in, QByteArray& out, int windowBits, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (in.isEmpty() || in.size() > qsizetype(UINT_MAX))
        return false;
    z_stream stream {};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return false;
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
        // A few hundred bytes can inflate to gigabytes: stop at the cap.
        if (out.size() + produced > kDrawioMaxInflatedBytes) {
            if (tooLarge)
                *tooLarge = true;
            break;
        }
        out.append(reinterpret_cast<const char*>(chunk), produced);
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

QJsonObject drawioBytesToDiagramJson(const QByteArray& bytes, QString* error)
{
    if (bytes.size() > kDrawioMaxInflatedBytes) {
        if (error)
            *error = kTooLarge;
        return QJsonObject();
    }
    QList<DrawioCell> cells;
    if (!parseDrawioXml(bytes, cells)) {
        bool found = false;
        QXmlStreamReader reader(bytes);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("diagram"))
                continue;
            const QByteArray payload
                = reader.readElementText(QXmlStreamReader::IncludeChildElements).toUtf8().trimmed();
            if (payload.isEmpty())
                continue;
            const PayloadResult result = decodePayload(payload, cells);
            if (result == PayloadResult::TooLarge) {
                if (error)
                    *error = kTooLarge;
                return QJsonObject();
            }
            if (result == PayloadResult::Cells) {
                found = true;
                break;
            }
        }
        if (!found) {
            if (error)
                *error = QStringLiteral("No draw.io diagram was found in the file.");
            return QJsonObject();
        }
    }
    const QJsonObject diagram = drawioModelToDiagramJson(cells);
    if (diagram.value(QStringLiteral("entities")).toArray().isEmpty()) {
        if (error)
            *error = QStringLiteral("No ER entities were recognized in the draw.io file.");
        return QJsonObject();
    }
    return diagram;
}

QJsonObject drawioFileToDiagramJson(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Could not open the draw.io file.");
        return QJsonObject();
    }
    // Read in pieces up to one past the cap: a device may not know its size.
    QByteArray bytes;
    if (file.size() <= kDrawioMaxInflatedBytes) {
        constexpr qint64 piece = 1 << 20;
        while (bytes.size() <= kDrawioMaxInflatedBytes) {
            const QByteArray read = file.read(piece);
            if (read.isEmpty())
                break;
            bytes += read;
        }
    }
    if (file.size() > kDrawioMaxInflatedBytes || bytes.size() > kDrawioMaxInflatedBytes) {
        if (error)
            *error = kTooLarge;
        return QJsonObject();
    }
    file.close();
    return drawioBytesToDiagramJson(bytes, error);
}
