/*
 * Splits a column type text into name and sizes and puts the two together again. parseDataType
 * takes a suffix only when it fully understands it and otherwise returns the trimmed text whole,
 * so texts like "ENUM('a','b')" survive. isNumericType decides in both directions whether sizes
 * mean precision and scale or a length.
 */
#include "model/DataTypeText.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Integer names are absent, so "INT(11)" is read as length 11. Entries must be upper case, because
// isNumericType converts its argument before the lookup.
const QSet<QString>& numericTypeNames()
{
    static const QSet<QString> names{
        QStringLiteral("NUMBER"),       QStringLiteral("NUMERIC"),       QStringLiteral("DECIMAL"),
        QStringLiteral("DEC"),          QStringLiteral("FLOAT"),         QStringLiteral("DOUBLE"),
        QStringLiteral("REAL"),         QStringLiteral("MONEY"),         QStringLiteral("SMALLMONEY"),
        QStringLiteral("BINARY_FLOAT"), QStringLiteral("BINARY_DOUBLE"), QStringLiteral("DOUBLE PRECISION"),
        QStringLiteral("FIXED"),        QStringLiteral("FLOAT4"),        QStringLiteral("FLOAT8"),
    };
    return names;
}

const QRegularExpression& singleSizePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)$"));
    return pattern;
}

const QRegularExpression& sizePairPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)\\s*,\\s*([0-9]+)$"));
    return pattern;
}

// A size that does not fit an int is not a size: the suffix is then left in the text rather than
// silently turned into 0.
bool readSize(const QString& digits, int* value)
{
    bool ok = false;
    *value = digits.toInt(&ok, 10);
    return ok;
}

} // namespace

bool isNumericType(const QString& type)
{
    return numericTypeNames().contains(type.trimmed().toUpper());
}

ParsedDataType parseDataType(const QString& text)
{
    ParsedDataType result;
    const QString trimmed = text.trimmed();
    result.base = trimmed;
    if (!trimmed.endsWith(QLatin1Char(')')))
        return result;
    // The last parenthesis is used, so only the final group can be a suffix; a position of 0 would
    // leave no type name.
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('('));
    if (open <= 0)
        return result;
    const QString name = trimmed.left(open).trimmed();
    // For "VARCHAR(20)" the size is 11 and open is 7, so 11 - 7 - 2 = 2 characters are taken:
    // "20".
    const QString args = trimmed.mid(open + 1, trimmed.size() - open - 2).trimmed();
    if (name.isEmpty() || args.isEmpty())
        return result;

    // Both patterns are compiled on first use, the single one first.
    const QRegularExpression& single = singleSizePattern();
    const QRegularExpressionMatch pair = sizePairPattern().match(args);
    const bool numeric = isNumericType(name);
    if (pair.hasMatch()) {
        int precision = 0;
        int scale = 0;
        // result still holds the whole text here, so "VARCHAR(10,2)" or a number too large for int
        // comes back unsplit.
        if (!numeric || !readSize(pair.captured(1), &precision) || !readSize(pair.captured(2), &scale))
            return result;
        result.base = name;
        result.hasArgs = true;
        result.precision = precision;
        result.scale = scale;
        return result;
    }
    const QRegularExpressionMatch one = single.match(args);
    if (!one.hasMatch())
        return result;
    int size = 0;
    if (!readSize(one.captured(1), &size))
        return result;
    result.base = name;
    result.hasArgs = true;
    if (numeric)
        result.precision = size;
    else
        result.length = size;
    return result;
}

QString formatDataType(const QString& type, int length, int precision, int scale)
{
    const ParsedDataType parsed = parseDataType(type);
    // A parenthesis that was not taken as a size, as in "TIMESTAMP(6) WITH TIME ZONE", means the
    // text is already complete; adding sizes would give it a second suffix.
    if (!parsed.hasArgs && type.contains(QLatin1Char('(')))
        return type.trimmed();
    const QString base = parsed.base.trimmed();
    if (base.isEmpty())
        return QString();

    if (isNumericType(base)) {
        // Sizes passed in win over those in the text: "NUMERIC(10,2)" with precision 12 and scale
        // -1 gives "NUMERIC(12,2)".
        if (parsed.hasArgs) {
            if (precision < 0)
                precision = parsed.precision;
            if (scale < 0)
                scale = parsed.scale;
        }
        if (precision >= 0 && scale >= 0)
            return QStringLiteral("%1(%2,%3)").arg(base, QString::number(precision), QString::number(scale));
        if (precision >= 0)
            return QStringLiteral("%1(%2)").arg(base, QString::number(precision));
        // Reached without a precision; a scale alone cannot be written and is dropped.
        return base;
    }

    if (parsed.hasArgs && length < 0)
        length = parsed.length;
    if (length >= 0)
        return QStringLiteral("%1(%2)").arg(base, QString::number(length));
    return base;
}
