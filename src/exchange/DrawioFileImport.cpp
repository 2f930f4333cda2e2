// Reading a draw.io file: the plain model, or the first `diagram` payload that decodes into cells.
#include "exchange/DrawioFileImport.h"

#include "exchange/DrawioCellReader.h"
#include "exchange/DrawioImport.h"
#include "exchange/DrawioLimits.h"
#include "model/FileRead.h"
#include "model/XmlExpansionBudget.h"
#include "model/ZlibInflate.h"

#include <QJsonArray>
#include <QXmlStreamReader>

namespace {

const QString kTooLarge = QStringLiteral("The draw.io diagram is too large to import.");

enum class PayloadResult { Cells, NoCells, TooLarge };

PayloadResult parsed(const QByteArray& xml, QList<DrawioCell>& cells)
{
    bool tooLarge = false;
    if (parseDrawioXml(xml, cells, &tooLarge))
        return PayloadResult::Cells;
    return tooLarge ? PayloadResult::TooLarge : PayloadResult::NoCells;
}

// QByteArray::fromPercentEncoding over the bytes in place: an inflated model may fill the whole budget,
// and a decoded copy beside it would double that.
void percentDecodeInPlace(QByteArray& bytes)
{
    // A byte that is no hex digit stands for itself, as in Qt's decoding; unsigned, so that a byte past
    // 0x7f shifts without undefined behaviour (only the low eight bits are kept).
    const auto hex = [](char byte) {
        const unsigned c = uchar(byte);
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return c;
    };
    const qsizetype size = bytes.size();
    char* data = bytes.data();
    qsizetype out = 0;
    for (qsizetype i = 0; i < size; ++i, ++out) {
        if (data[i] == '%' && i + 2 < size) {
            data[out] = char((hex(data[i + 1]) << 4) | hex(data[i + 2]));
            i += 2;
        } else {
            data[out] = data[i];
        }
    }
    bytes.truncate(out);
}

// The trimmed UTF-8 text of one `diagram` element: XML, XML broken over lines, or Base64 of raw deflate,
// zlib or gzip data (percent-encoded XML inside), or Base64 of plain or percent-encoded XML. Every byte
// inflated, also by an attempt that fails, is taken from `budget`, shared by all payloads of a file: many
// pages of a few hundred kilobytes could otherwise each inflate to the cap.
PayloadResult decodePayload(const QByteArray& payload, QList<DrawioCell>& cells, qsizetype& budget)
{
    if (payload.startsWith('<'))
        return parsed(payload, cells);
    QByteArray compact = payload;
    compact.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    if (compact.startsWith('<'))
        return parsed(compact, cells);
    QByteArray decoded = QByteArray::fromBase64(compact);
    if (decoded.isEmpty())
        return parsed(compact, cells);
    compact.clear();
    for (const int windowBits : { -15, 15, 31 }) {
        QByteArray inflated;
        bool tooLarge = false;
        const bool inflatedWhole = inflateBytes(decoded, inflated, windowBits, budget, &tooLarge);
        if (tooLarge)
            return PayloadResult::TooLarge;
        budget -= inflated.size();
        if (inflatedWhole) {
            decoded.clear();
            percentDecodeInPlace(inflated);
            return parsed(inflated, cells);
        }
    }
    if (decoded.trimmed().startsWith('<'))
        return parsed(decoded, cells);
    percentDecodeInPlace(decoded);
    return parsed(decoded, cells);
}

} // namespace

QJsonObject drawioBytesToDiagramJson(const QByteArray& bytes, QString* error)
{
    if (bytes.size() > kDrawioMaxInflatedBytes) {
        if (error)
            *error = kTooLarge;
        return QJsonObject();
    }
    QList<DrawioCell> cells;
    bool tooLarge = false;
    if (!parseDrawioXml(bytes, cells, &tooLarge) && !tooLarge) {
        bool found = false;
        qsizetype inflationBudget = kDrawioMaxInflatedBytes;
        QXmlStreamReader reader(bytes);
        XmlExpansionBudget budget(bytes);
        while (!reader.atEnd()) {
            if (budget.readNext(reader) != QXmlStreamReader::StartElement ||
                reader.name() != QLatin1String("diagram"))
                continue;
            const QByteArray payload = budget.readElementText(reader).toUtf8().trimmed();
            if (payload.isEmpty())
                continue;
            const PayloadResult result = decodePayload(payload, cells, inflationBudget);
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
        tooLarge = budget.exceeded();
        if (!found && !tooLarge) {
            if (error)
                *error = QStringLiteral("No draw.io diagram was found in the file.");
            return QJsonObject();
        }
    }
    if (tooLarge) {
        if (error)
            *error = kTooLarge;
        return QJsonObject();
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
    QByteArray bytes;
    bool tooLarge = false;
    if (!readFileUpTo(path, kDrawioMaxInflatedBytes, bytes, &tooLarge)) {
        if (error)
            *error = tooLarge ? kTooLarge : QStringLiteral("Could not open the draw.io file.");
        return QJsonObject();
    }
    return drawioBytesToDiagramJson(bytes, error);
}
