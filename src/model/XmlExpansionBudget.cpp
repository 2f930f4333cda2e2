// The running count of expanded characters and the look-ahead over entity references.
#include "model/XmlExpansionBudget.h"

#include <QHash>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

namespace {

using EntitySizes = QHash<QString, qint64>;

bool isNameEnd(char16_t c)
{
    return c == u';' || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c == u' ' ||
           c == u'\t' || c == u'\n' || c == u'\r';
}

// Calls `found` with the position and length of the name of every "&name;" in the text (`at` gives
// its code units); a name longer than `longest` is no declared entity and is passed over.
template <typename At, typename Found>
void forEachReference(qsizetype size, At at, qsizetype longest, Found found)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (at(i) != u'&')
            continue;
        qsizetype end = i + 1;
        while (end < size && end - i - 1 <= longest && !isNameEnd(at(end)))
            ++end;
        if (end < size && at(end) == u';' && end > i + 1)
            found(i + 1, end - i - 1);
        i = end - 1;
    }
}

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
    forEachReference(
        value.size(), [&value](qsizetype i) { return value.at(i).unicode(); }, longest,
        [&](qsizetype at, qsizetype length) {
            const QString inner = value.mid(at, length);
            if (total <= cap && values.contains(inner))
                total += expandedSize(inner, values, sizes, longest, cap, depth + 1) - (length + 2);
        });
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
    // References inside comments or character data are counted too: the sum is an upper bound.
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForData(m_document, u'<');
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decode(*encoding);
        const QString text = decode(m_document);
        forEachReference(
            text.size(), [&text](qsizetype i) { return text.at(i).unicode(); }, longest,
            [&](qsizetype at, qsizetype length) { count(text.mid(at, length)); });
    } else {
        const char* bytes = m_document.constData();
        forEachReference(
            m_document.size(), [bytes](qsizetype i) { return char16_t(uchar(bytes[i])); }, longest,
            [&](qsizetype at, qsizetype length) { count(QString::fromUtf8(bytes + at, length)); });
    }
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
