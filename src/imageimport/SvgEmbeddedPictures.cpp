// Pictures embedded in an SVG: the document's markup in ASCII, data: URIs cut out of its bytes, and each
// picture judged and re-encoded within the document's budget.
#include "imageimport/SvgEmbeddedPictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A picture re-encoded to fit what is left of the byte budget is not made smaller than this: a smaller
// one shows nothing the readers could use, and is left out instead.
constexpr qint64 kLeastRedrawnBytes = 64 * 1024;
// Qt's reader of the picture allocates no more than this (MB), whatever the header claims.
constexpr int kPictureAllocationMB = 128;
// The text read first for a picture's header: its format and size.
constexpr qsizetype kHeadBytes = 64 * 1024;

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool startsWithAt(const QByteArray& bytes, qsizetype at, const char* prefix)
{
    return QByteArrayView(bytes).sliced(at).startsWith(QByteArrayView(prefix));
}

// The position just past the '>' that closes the declaration starting at `at` ("<!DOCTYPE …" with its
// internal subset, or another "<!" declaration); -1 when it does not end. Quoted literals, comments and
// processing instructions inside it may hold '>' and brackets.
qsizetype declarationEnd(const QByteArray& bytes, qsizetype at)
{
    int depth = 0;
    qsizetype i = at + 2;
    while (i < bytes.size()) {
        const char c = bytes.at(i);
        if (c == '"' || c == '\'') {
            const qsizetype close = bytes.indexOf(c, i + 1);
            if (close < 0)
                return -1;
            i = close + 1;
        } else if (startsWithAt(bytes, i, "<!--")) {
            const qsizetype close = bytes.indexOf("-->", i + 4);
            if (close < 0)
                return -1;
            i = close + 3;
        } else if (startsWithAt(bytes, i, "<?")) {
            const qsizetype close = bytes.indexOf("?>", i + 2);
            if (close < 0)
                return -1;
            i = close + 2;
        } else if (c == '[') {
            ++depth;
            ++i;
        } else if (c == ']') {
            depth = std::max(0, depth - 1);
            ++i;
        } else if (c == '>' && depth == 0) {
            return i + 1;
        } else {
            ++i;
        }
    }
    return -1;
}

bool isDataUri(QByteArrayView value)
{
    while (!value.isEmpty() && isXmlSpace(value.front()))
        value = value.sliced(1);
    return value.size() >= 5 && QByteArrayView(value.data(), 5).compare("data:", Qt::CaseInsensitive) == 0;
}

// An attribute's text with its character and predefined entity references written out (the text
// itself, not a copy, when it holds none); nothing for a reference to an entity of the document's own
// DTD, which only the XML reader could expand.
std::optional<QByteArray> withoutReferences(QByteArrayView text)
{
    if (!text.contains('&'))
        return QByteArray::fromRawData(text.data(), text.size());
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf('&', i);
        if (amp < 0) {
            out.append(text.sliced(i));
            break;
        }
        out.append(text.sliced(i, amp - i));
        const qsizetype semicolon = text.indexOf(';', amp);
        if (semicolon < 0)
            return std::nullopt;
        const QByteArrayView name = text.sliced(amp + 1, semicolon - amp - 1);
        static const std::pair<const char*, char> predefined[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool known = false;
        for (const auto& [entity, character] : predefined) {
            if (name == QByteArrayView(entity)) {
                out.append(character);
                known = true;
            }
        }
        if (!known && name.startsWith('#')) {
            bool ok = false;
            const uint code = name.size() > 1 && (name.at(1) == 'x' || name.at(1) == 'X')
                                  ? name.sliced(2).toUInt(&ok, 16)
                                  : name.sliced(1).toUInt(&ok, 10);
            if (!ok || code > 0x10FFFF)
                return std::nullopt;
            const char32_t character = code;
            out.append(QString::fromUcs4(&character, 1).toUtf8());
            known = true;
        }
        if (!known)
            return std::nullopt;
        i = semicolon + 1;
    }
    return out;
}

// The format of a picture in one of the plain raster formats, judged by its first bytes; null for any
// other. Qt picks the reader of embedded bytes by their content, whatever type their URI names: an SVG
// reader there would load the picture's own references unchecked.
const char* plainRasterFormat(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    if (bytes.startsWith("BM"))
        return "bmp";
    return nullptr;
}

// The picture's size as its header declares it; invalid when the bytes hold no readable header.
QSize declaredSize(QByteArray bytes, const char* format)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.size();
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? bytes : QByteArray();
}

// The picture drawn again small enough that its PNG takes at most `most` bytes: its 32-bit pixels fit
// there, and a PNG is hardly ever larger than its pixels. Empty when it cannot be made.
QByteArray redrawnWithin(QImage image, qint64 most)
{
    for (int attempt = 0; attempt < 4 && !image.isNull(); ++attempt) {
        const double pixels = double(image.width()) * image.height();
        const double factor = std::min(1.0, std::sqrt(double(most) / 4.0 / pixels) * std::pow(0.8, attempt));
        if (factor < 1.0) {
            const QSize size(std::max(1, int(image.width() * factor)),
                             std::max(1, int(image.height() * factor)));
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        QByteArray png = pngBytes(image);
        if (!png.isEmpty() && png.size() <= most)
            return png;
    }
    return QByteArray();
}

} // namespace

QByteArray svgWithAsciiMarkup(const QByteArray& document)
{
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForData(document, u'<');
    if (!encoding || *encoding == QStringConverter::Utf8 || *encoding == QStringConverter::Latin1 ||
        *encoding == QStringConverter::System)
        return document;
    // In pieces, so that the whole document is never held in UTF-16 beside its bytes.
    QStringDecoder decode(*encoding);
    QByteArray utf8;
    constexpr qsizetype kPiece = 1 << 20;
    for (qsizetype at = 0; at < document.size(); at += kPiece)
        utf8 += QString(decode(QByteArrayView(document).sliced(at, std::min(kPiece, document.size() - at))))
                    .toUtf8();
    static const QRegularExpression declared(
        QStringLiteral("^(\\s*<\\?xml[^>]*?\\sencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    const QRegularExpressionMatch match = declared.match(QString::fromUtf8(utf8.left(512)));
    if (match.hasMatch()) {
        const QByteArray head = match.captured(1).toUtf8() + "\"UTF-8\"";
        utf8.replace(0, match.captured(0).toUtf8().size(), head);
    }
    return utf8;
}

QByteArray withoutDataUris(const QByteArray& document, const QByteArray& marker, QList<DataUriSpan>* spans)
{
    QByteArray out;
    qsizetype copied = 0;
    qsizetype i = 0;
    const qsizetype n = document.size();
    const auto skipTo = [&](const char* end, qsizetype from) {
        const qsizetype at = document.indexOf(end, from);
        return at < 0 ? -1 : at + qsizetype(qstrlen(end));
    };
    while (i >= 0 && i < n) {
        const qsizetype open = document.indexOf('<', i);
        if (open < 0)
            break;
        if (startsWithAt(document, open, "<!--")) {
            i = skipTo("-->", open + 4);
        } else if (startsWithAt(document, open, "<![CDATA[")) {
            i = skipTo("]]>", open + 9);
        } else if (startsWithAt(document, open, "<?")) {
            i = skipTo("?>", open + 2);
        } else if (startsWithAt(document, open, "<!")) {
            i = declarationEnd(document, open);
        } else if (startsWithAt(document, open, "</")) {
            i = skipTo(">", open + 2);
        } else {
            // A start tag: its name, then attributes up to '>' (quoted values may hold '>').
            qsizetype j = open + 1;
            while (j < n && !isXmlSpace(document.at(j)) && document.at(j) != '>' && document.at(j) != '/')
                ++j;
            i = -1;
            while (j < n) {
                const char c = document.at(j);
                if (isXmlSpace(c) || c == '/') {
                    ++j;
                    continue;
                }
                if (c == '>') {
                    i = j + 1;
                    break;
                }
                const qsizetype nameStart = j;
                while (j < n && !isXmlSpace(document.at(j)) && document.at(j) != '=' && document.at(j) != '>')
                    ++j;
                const QByteArrayView name(document.constData() + nameStart, j - nameStart);
                while (j < n && isXmlSpace(document.at(j)))
                    ++j;
                if (j >= n || document.at(j) != '=')
                    break;
                ++j;
                while (j < n && isXmlSpace(document.at(j)))
                    ++j;
                if (j >= n || (document.at(j) != '"' && document.at(j) != '\''))
                    break;
                const qsizetype valueStart = j + 1;
                const qsizetype valueEnd = document.indexOf(document.at(j), valueStart);
                if (valueEnd < 0)
                    break;
                const qsizetype colon = name.lastIndexOf(':');
                const QByteArrayView local = colon < 0 ? name : name.sliced(colon + 1);
                const QByteArrayView value(document.constData() + valueStart, valueEnd - valueStart);
                if (local == QByteArrayView("href") && isDataUri(value)) {
                    out.append(QByteArrayView(document).sliced(copied, valueStart - copied));
                    out.append(marker);
                    out.append(QByteArray::number(spans->size()));
                    spans->append(DataUriSpan{valueStart, valueEnd - valueStart});
                    copied = valueEnd;
                }
                j = valueEnd + 1;
            }
        }
    }
    if (copied == 0)
        return document;
    out.append(QByteArrayView(document).sliced(copied));
    return out;
}

QByteArray checkedPictureUri(QByteArrayView uri, EmbeddedPictureBudget& budget, bool* tooLarge)
{
    *tooLarge = false;
    while (!uri.isEmpty() && isXmlSpace(uri.front()))
        uri = uri.sliced(1);
    const qsizetype comma = uri.indexOf(',');
    if (!isDataUri(uri) || comma < 5)
        return QByteArray();
    std::optional<QByteArray> payload = withoutReferences(uri.sliced(comma + 1));
    if (!payload)
        return QByteArray();
    const QByteArrayView header = uri.sliced(5, comma - 5);
    const bool base64 = header.size() >= 7 && header.last(7).compare(";base64", Qt::CaseInsensitive) == 0;
    const auto decoded = [&payload, base64](qsizetype length) {
        const QByteArray text =
            length < payload->size() ? QByteArray::fromRawData(payload->constData(), length) : *payload;
        return base64 ? QByteArray::fromBase64(text) : QByteArray::fromPercentEncoding(text);
    };
    // The format and the declared size from the first bytes, so that a picture past the budget is never
    // decoded whole; all of them when the header lies further in (a JPEG's size may follow its profiles).
    const qsizetype length = payload->size();
    bool complete = length <= kHeadBytes;
    QByteArray bytes = decoded(std::min(length, kHeadBytes));
    const char* format = plainRasterFormat(bytes);
    if (!format)
        return QByteArray();
    QSize size = declaredSize(bytes, format);
    if (!size.isValid() && !complete) {
        bytes = decoded(length);
        complete = true;
        size = declaredSize(bytes, format);
    }
    if (!size.isValid() || size.isEmpty())
        return QByteArray();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > budget.pixels) {
        *tooLarge = true;
        return QByteArray();
    }
    budget.pixels -= pixels;
    if (!complete)
        bytes = decoded(length);
    payload.reset();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(kPictureAllocationMB);
    if (bytes.size() <= budget.bytes) {
        budget.bytes -= bytes.size();
        return "data:image/" + QByteArray(format) + ";base64," + bytes.toBase64();
    }
    if (budget.bytes < kLeastRedrawnBytes)
        return QByteArray();
    QImage image = reader.read();
    buffer.close();
    bytes = QByteArray();
    const QByteArray png = redrawnWithin(std::move(image), budget.bytes);
    if (png.isEmpty())
        return QByteArray();
    budget.bytes -= png.size();
    return "data:image/png;base64," + png.toBase64();
}
