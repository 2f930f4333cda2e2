// The running count of expanded characters and the look-ahead over entity references.
#include "model/XmlExpansionBudget.h"

#include <QByteArrayView>
#include <QHash>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using EntitySizes = QHash<QString, qint64>;

bool isNameEnd(char16_t c)
{
    return c == u';' || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c == u' ' ||
           c == u'\t' || c == u'\n' || c == u'\r';
}

// Calls `found` with the name of every "&name;" in a text given piece by piece; a name longer than
// `longest` is no declared entity and is passed over.
template <typename Found> class ReferenceScanner {
public:
    ReferenceScanner(qsizetype longest, Found found) : m_longest(longest), m_found(found) {}

    void feed(QStringView text)
    {
        for (const QChar character : text) {
            const char16_t c = character.unicode();
            if (c == u'&') {
                m_inName = true;
                m_name.clear();
            } else if (!m_inName) {
                continue;
            } else if (c == u';') {
                if (!m_name.isEmpty())
                    m_found(m_name);
                m_inName = false;
            } else if (isNameEnd(c) || m_name.size() >= m_longest) {
                m_inName = false;
            } else {
                m_name += character;
            }
        }
    }

private:
    qsizetype m_longest = 0;
    Found m_found;
    QString m_name;
    bool m_inName = false;
};

// References nest no deeper than this in any real document; a deeper chain counts as past the cap, so
// that the count's recursion stays shallow.
constexpr int kMaxEntityNesting = 64;

// The characters one reference to `name` expands to, with the references inside its value expanded in
// turn; counted up to `cap` (past it, cap + 1). A reference cycle counts as nothing (the reader refuses
// it anyway).
qint64 expandedSize(const QString& name, const QHash<QString, QString>& values, EntitySizes& sizes,
                    qsizetype longest, qint64 cap, int depth = 0)
{
    if (depth > kMaxEntityNesting)
        return cap + 1;
    const auto known = sizes.constFind(name);
    if (known != sizes.constEnd())
        return *known;
    sizes.insert(name, 0);
    const QString value = values.value(name);
    qint64 total = value.size();
    ReferenceScanner scanner(longest, [&](const QString& inner) {
        if (total <= cap && values.contains(inner))
            total += expandedSize(inner, values, sizes, longest, cap, depth + 1) - (inner.size() + 2);
    });
    scanner.feed(value);
    total = std::min(total, cap + 1);
    sizes.insert(name, total);
    return total;
}

} // namespace

XmlExpansionBudget::XmlExpansionBudget(const QByteArray& document, qsizetype allowance)
    : m_document(document), m_allowance(allowance), m_limit(qint64(document.size()) + allowance)
{
}

bool XmlExpansionBudget::admit(const QXmlStreamReader& reader)
{
    if (m_exceeded)
        return false;
    if (reader.tokenType() == QXmlStreamReader::StartDocument)
        m_declaredEncoding = reader.documentEncoding().toString();
    if (reader.tokenType() == QXmlStreamReader::DTD)
        countDeclaredEntities(reader);
    m_produced += reader.text().size();
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        m_produced += attribute.value().size();
    if (m_produced > m_limit)
        m_exceeded = true;
    return !m_exceeded;
}

void XmlExpansionBudget::countDeclaredEntities(const QXmlStreamReader& reader)
{
    QHash<QString, QString> values;
    qsizetype longest = 0;
    for (const QXmlStreamEntityDeclaration& declaration : reader.entityDeclarations()) {
        // External entities are never fetched: no resolver is set.
        if (!declaration.systemId().isEmpty() || !declaration.publicId().isEmpty())
            continue;
        const QString name = declaration.name().toString();
        if (!values.contains(name))
            values.insert(name, declaration.value().toString());
        longest = std::max(longest, name.size());
    }
    if (values.isEmpty())
        return;
    EntitySizes sizes;
    qint64 expansion = 0;
    const auto count = [&](const QString& name) {
        if (expansion > m_allowance || !values.contains(name))
            return;
        expansion += expandedSize(name, values, sizes, longest, m_allowance);
    };
    // References inside comments or character data are counted too: the sum is an upper bound. Names
    // are matched in the text as the reader decodes it, so that every name counts in every encoding it
    // accepts. It decodes by the byte-order mark or the UTF-16 or UTF-32 form of the first "<", else as
    // UTF-8, and from its declaration on by the encoding declared there: where the two differ, the
    // larger count stands. The document is decoded in pieces, so that no copy of it is made whole.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    qint64 largest = 0;
    const auto scan = [&](QStringDecoder decode) {
        expansion = 0;
        ReferenceScanner scanner(longest, count);
        for (qsizetype at = 0; at < m_document.size() && expansion <= m_allowance; at += kPiece) {
            const QString piece =
                decode(QByteArrayView(m_document).sliced(at, std::min(kPiece, m_document.size() - at)));
            scanner.feed(piece);
        }
        largest = std::max(largest, expansion);
    };
    const std::optional<QStringConverter::Encoding> detected =
        QStringConverter::encodingForData(m_document, u'<');
    scan(QStringDecoder(detected.value_or(QStringConverter::Utf8)));
    if (!m_declaredEncoding.isEmpty()) {
        QStringDecoder declared(m_declaredEncoding.toUtf8().constData());
        if (declared.isValid())
            scan(std::move(declared));
    }
    expansion = largest;
    if (expansion > m_allowance)
        m_exceeded = true;
}

QXmlStreamReader::TokenType XmlExpansionBudget::readNext(QXmlStreamReader& reader)
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token != QXmlStreamReader::Invalid && !admit(reader))
        reader.raiseError(QStringLiteral("The document expands past its budget."));
    return reader.tokenType();
}

void XmlExpansionBudget::skipCurrentElement(QXmlStreamReader& reader)
{
    readToElementEnd(reader, nullptr);
}

QString XmlExpansionBudget::readElementText(QXmlStreamReader& reader)
{
    QString text;
    readToElementEnd(reader, &text);
    return text;
}

void XmlExpansionBudget::readToElementEnd(QXmlStreamReader& reader, QString* text)
{
    int depth = 1;
    while (depth > 0 && readNext(reader) != QXmlStreamReader::Invalid) {
        if (reader.isEndElement())
            --depth;
        else if (reader.isStartElement())
            ++depth;
        else if (text && (reader.isCharacters() || reader.isEntityReference()))
            *text += reader.text();
    }
}
