// Name and text rules of the picture import.
#include "imageimport/TextRules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Turns text read from a picture into attribute names and types, and scores how well an attribute
// name points at another box. OCR words go through joinLineWords, which orders and joins them and
// hands the result to fixOcrConfusions; plain text lines go through parseAttributeLine instead.
// Scoring reduces both names to stems with matchStem, compares them in stemScore and
// nameSimilarity, and takes the best result in foreignKeyMatchScore. The pattern and word tables
// are built on first use and only read afterwards.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Stems of one or two characters score nothing, as they would be the beginning of too many
// unrelated names.
double stemScore(const QString& a, const QString& b)
{
    if (a.size() <= 2 || b.size() <= 2)
        return 0.0;
    if (a == b)
        return 12.0;
    return nameSimilarity(a, b);
}

struct OcrPatterns {
    // The capital or end required after "ld" keeps words such as "folder" whole, while
    // "orderldNew" matches.
    QRegularExpression lowerLd {QStringLiteral("(?<=[a-z])ld(?=[A-Z]|$)")};
    QRegularExpression digitOneD {QStringLiteral("(?<=[0-9])1d$")};
    QRegularExpression mlId {QStringLiteral("(?<=m)lId$")};
    QRegularExpression mlscore {QStringLiteral("(?<=m)lscore$"), QRegularExpression::CaseInsensitiveOption};
};

const OcrPatterns& ocrPatterns()
{
    static const OcrPatterns patterns;
    return patterns;
}

const QList<QRegularExpression>& attributeSeparators()
{
    // Tried in this order, so a colon wins over a bar: "a | b: c" splits into "a | b" and "c".
    static const QList<QRegularExpression> separators {
        QRegularExpression(QStringLiteral("\\s*:\\s*")),
        QRegularExpression(QStringLiteral("\\s*\\|\\s*")),
        QRegularExpression(QStringLiteral("\\s{2,}")),
    };
    return separators;
}

} // namespace

const QRegularExpression& lOfIdPattern()
{
    return ocrPatterns().lowerLd;
}

const QStringList& knownTypeWords()
{
    static const QStringList words {
        QStringLiteral("int"),       QStringLiteral("integer"),     QStringLiteral("bigint"),
        QStringLiteral("smallint"),  QStringLiteral("tinyint"),     QStringLiteral("uuid"),
        QStringLiteral("guid"),      QStringLiteral("serial"),      QStringLiteral("bigserial"),
        QStringLiteral("text"),      QStringLiteral("varchar"),     QStringLiteral("nvarchar"),
        QStringLiteral("char"),      QStringLiteral("string"),      QStringLiteral("bool"),
        QStringLiteral("boolean"),   QStringLiteral("bit"),         QStringLiteral("date"),
        QStringLiteral("time"),      QStringLiteral("datetime"),    QStringLiteral("timestamp"),
        QStringLiteral("timestamptz"), QStringLiteral("numeric"),   QStringLiteral("decimal"),
        QStringLiteral("float"),     QStringLiteral("double"),      QStringLiteral("real"),
        QStringLiteral("money"),     QStringLiteral("json"),        QStringLiteral("jsonb"),
        QStringLiteral("xml"),       QStringLiteral("blob"),        QStringLiteral("bytea"),
        QStringLiteral("unknown_type"), QStringLiteral("unknown"),  QStringLiteral("undefined"),
    };
    return words;
}

QString normalizeWhitespace(QString text)
{
    text = text.trimmed();
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    // One pass only halves a run of spaces (four become two), hence the loop. Single tabs inside
    // the text stay.
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text;
}

bool isIdLikeName(const QString& name)
{
    // The underscore is required: "order_id" counts, "orderId" and "paid" do not.
    const QString t = name.trimmed().toLower();
    return t == QLatin1String("id") || t.startsWith(QLatin1String("id_")) || t.endsWith(QLatin1String("_id"));
}

QString alphanumericLower(QString text)
{
    text = text.toLower();
    QString out;
    out.reserve(text.size());
    for (QChar c : std::as_const(text)) {
        // Letters and digits beyond ASCII are kept, so names in other scripts do not shrink to
        // nothing; underscores, spaces and punctuation go.
        if (isAsciiLetter(c) || isAsciiDigit(c) || (c.unicode() >= 0x80 && c.isLetterOrNumber()))
            out.append(c);
    }
    return out;
}

QString matchStem(const QString& name)
{
    QString s = alphanumericLower(name);
    // The "id" goes before the plural s, which it may hide: "Customers_ID" becomes "customersid",
    // "customers", then "customer". The length limits keep a bare "id" and short words such as
    // "bus" whole.
    if (s.endsWith(QLatin1String("id")) && s.size() > 2)
        s.chop(2);
    if (s.endsWith(QLatin1Char('s')) && s.size() > 4)
        s.chop(1);
    return s;
}

double nameSimilarity(const QString& a, const QString& b)
{
    // A shared beginning scores the length of the shorter name: "order" and "orderitem" give 5. An
    // empty name is a prefix of everything and so scores 0.
    if (b.startsWith(a) || a.startsWith(b))
        return std::min(a.size(), b.size());
    if ((b.contains(a) && a.size() > 3) || (a.contains(b) && b.size() > 3))
        return 8.0;
    return 0.0;
}

double foreignKeyMatchScore(const QString& attributeName, const QString& sourceTitle,
                            const QList<QPair<QString, QString>>& sourceKeys)
{
    const QString a = matchStem(attributeName);
    double score = stemScore(a, matchStem(sourceTitle));
    for (const auto& key : sourceKeys)
        score = std::max(score, stemScore(a, matchStem(key.first)));
    const QString plain = alphanumericLower(attributeName);
    // Added once, after the best match is chosen: "customer_id" against "Customers" gives 12 + 2 =
    // 14. An id name that matches nothing still scores 2, so a score above zero alone proves no
    // match.
    if (plain.endsWith(QLatin1String("id")) && plain.size() > 2)
        score += 2.0;
    return score;
}

double RecognizedBox::bestAttributeMatchScore(const RecognizedBox& other) const
{
    double best = 0.0;
    for (const RecognizedAttribute& attribute : attributes)
        best = std::max(best, foreignKeyMatchScore(attribute.name, other.title, {}));
    return best;
}

bool isKnownTypeWord(const QString& word)
{
    const QString w = word.trimmed().toLower();
    for (const QString& e : knownTypeWords()) {
        // Lengths and variants pass by their beginning, as in "varchar(255)" or "int4"; so does
        // any longer word that starts with a listed one, which matters when adding short words to
        // the list.
        if (w == e || w.startsWith(e + QLatin1Char('(')) || (e.size() > 2 && w.startsWith(e)))
            return true;
    }
    return false;
}

RecognizedAttribute parseAttributeLine(const QString& line)
{
    QString t = normalizeWhitespace(line);
    for (const char* prefix : {"PK ", "FK ", "UK "}) {
        // The space in the prefix keeps names such as "pkey" intact.
        if (t.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            t = t.mid(3).trimmed();
    }
    RecognizedAttribute attribute;
    for (const QRegularExpression& separator : attributeSeparators()) {
        const QStringList parts = t.split(separator, Qt::SkipEmptyParts);
        // A separator with text on one side only does not split the line, and the next one is
        // tried. Parts after the second join the type: "a: b: c" gives type "b c".
        if (parts.size() > 1) {
            attribute.name = parts.first().trimmed();
            attribute.type = parts.mid(1).join(QLatin1Char(' ')).trimmed();
            return attribute;
        }
    }
    const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A lone type word, such as "date", stays a name. Without a known type at the end the whole
    // line is the name and the type is left empty for the caller to fill.
    if (words.size() >= 2 && isKnownTypeWord(words.last())) {
        attribute.name = words.mid(0, words.size() - 1).join(QLatin1Char(' '));
        attribute.type = words.last();
    } else {
        attribute.name = t;
    }
    return attribute;
}

QString fixOcrConfusions(QString text, bool lAndIDiffer)
{
    const OcrPatterns& p = ocrPatterns();
    text = normalizeWhitespace(text);
    // Spaces go first, so that the patterns see a name read in pieces as one word.
    text.remove(QLatin1Char(' '));
    // In a font that draws l and I alike, "CustomerId" reads "Customerld".
    if (!lAndIDiffer)
        text.replace(p.lowerLd, QStringLiteral("Id"));
    text.replace(QLatin1String("lnfo"), QLatin1String("Info"));
    text.replace(p.digitOneD, QStringLiteral("Id"));
    // Must follow the "ld" replacement, whose result it can complete: "itemlld" becomes "itemlId",
    // then "item1Id".
    text.replace(p.mlId, QStringLiteral("1Id"));
    text.replace(p.mlscore, QStringLiteral("1score"));
    if (text.compare(QLatin1String("emaiI"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("eMaiI"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("email");
    return text;
}

QString joinLineWords(QList<OcrWord> words)
{
    if (words.isEmpty())
        return QString();
    std::stable_sort(words.begin(), words.end(),
                     [](const OcrWord& a, const OcrWord& b) { return a.rect.left() < b.rect.left(); });
    QString joined;
    // Nothing is put between the words, since the engine may cut one name into pieces;
    // joinTitleWords calls this once per piece to keep its spaces.
    for (const OcrWord& word : std::as_const(words))
        joined += word.text;
    return fixOcrConfusions(joined, allInCanvasFont(words));
}

bool allInCanvasFont(const QList<OcrWord>& words)
{
    // The test for emptiness is needed because all_of is true for an empty list. A single word in
    // another font makes the answer false and so turns on the "ld" repair for the whole line.
    return !words.isEmpty() &&
           std::all_of(words.cbegin(), words.cend(), [](const OcrWord& word) { return word.canvasFont; });
}

bool isRepeatedLetterNoise(const QString& text)
{
    int letters = 0;
    QSet<QChar> distinct;
    for (QChar c : text) {
        if (isAsciiLetter(c) || (c.unicode() >= 0x80 && c.isLetter())) {
            ++letters;
            distinct.insert(c.toLower());
        }
    }
    // Case is ignored and digits and signs are not counted: "LlLl" is noise, "lll" is too short to
    // tell.
    return letters >= 4 && distinct.size() <= 1;
}
