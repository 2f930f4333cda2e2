// Mermaid erDiagram reader: text preparation, scanners, the statement loop and entity lookup.
#include "exchange/MermaidReader.h"

#include <QRegularExpression>

#include <QStringTokenizer>
#include <QStringView>
#include <algorithm>

namespace {

// ASCII is decided by ranges, so "_" and "-" are neither letter nor digit here; characters from
// U+0080 on go by their Unicode category. Keyword ends and underscore emphasis both rest on this
// split.
bool isMermaidLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    return c.isLetterOrNumber();
}

// The length test comes first, so a `pos` at or near the end of the text gives false instead of
// comparing a shortened piece.
bool startsWithNoCase(const QString& text, int pos, QLatin1String word)
{
    if (text.size() - pos < word.size())
        return false;
    return QStringView(text).mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The end of the text ends a word too, so a keyword that is the last thing in the file still
// counts.
bool endsWord(const QString& text, int pos)
{
    return pos >= text.size() || !isMermaidLetterOrDigit(text.at(pos));
}

// Each symbol is accepted in both its mirror images, so one function reads the left end ("}o") and
// the right end ("o{") of a line. Anything else gives -1, which the caller tests as "no symbol".
int symbolCardinality(QChar a, QChar b)
{
    const char16_t x = a.unicode();
    const char16_t y = b.unicode();
    if (x == '|' && y == '|')
        return MermaidOne;
    if ((x == '|' && y == 'o') || (x == 'o' && y == '|'))
        return MermaidZeroOrOne;
    if ((x == '}' && y == '|') || (x == '|' && y == '{'))
        return MermaidMany;
    if ((x == '}' && y == 'o') || (x == 'o' && y == '{'))
        return MermaidZeroOrMany;
    return -1;
}

// Keys are folded here both when they are stored in the index and when they are looked up; a
// lookup that skipped this step would miss entities written in another letter case.
QString foldKey(const QString& s)
{
    return s.toCaseFolded();
}

// The name goes into both maps, the label into byKey alone. qMin keeps the lowest index when two
// entities share a key: if entity 3 has the label that entity 1 has as its name, byKey still leads
// to 1. Calling it again for the same entity adds its new label and keeps the old keys.
void indexEntity(MermaidEntityIndex& index, const MermaidEntity& entity, int i)
{
    const QString name = foldKey(entity.name);
    const QString label = foldKey(entity.label);
    index.byName.insert(name, qMin(index.byName.value(name, i), i));
    index.byKey.insert(name, qMin(index.byKey.value(name, i), i));
    index.byKey.insert(label, qMin(index.byKey.value(label, i), i));
}

// "direction" is a statement only as a whole word followed on its line by TB, BT, LR or RL.
bool isDirectionStatement(const QString& text, int pos)
{
    if (!startsWithNoCase(text, pos, QLatin1String("direction")) || !endsWord(text, pos + 9))
        return false;
    // 9 is the length of "direction". The scan for the next word stops at a newline, so an entity
    // called "direction" with "LR" on the following line is not taken for the statement.
    int p = pos + 9;
    const int start = p;
    while (p < text.size() && text.at(p) != QLatin1Char('\n') && text.at(p).isSpace())
        ++p;
    if (p == start || text.size() - p < 2)
        return false;
    const QString dir = text.mid(p, 2).toUpper();
    return dir == QLatin1String("TB") || dir == QLatin1String("BT") || dir == QLatin1String("LR") ||
           dir == QLatin1String("RL");
}

// Stops, without consuming it, at whatever may open the next part of a statement: a space, an
// alias bracket, a block, a cardinality symbol or the ".." connector. A single dot stays part of
// the class name.
void skipClassName(const QString& text, int& pos)
{
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c.isSpace() || c == QLatin1Char('[') || c == QLatin1Char('{') || c == QLatin1Char('|') ||
            c == QLatin1Char('}'))
            return;
        if (c == QLatin1Char('.') && pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('.'))
            return;
        ++pos;
    }
}

// `pos` ends on the newline, not behind it: readBlock() needs to see that newline to close the
// row, and run() to see the line's end. Without a newline it ends at the text's size.
void skipToLineEnd(const QString& text, int& pos)
{
    const int e = text.indexOf(QLatin1Char('\n'), pos);
    pos = e < 0 ? int(text.size()) : e;
}

} // namespace

// The order of the rows matters because parseMermaidCardinalityWords() takes the first one that
// fits. With "one" ahead of "one or more", the text "one or more to" would match "one" and leave
// "or more" where a connector is expected.
const QList<MermaidCardinalityWord>& mermaidCardinalityWords()
{
    static const QList<MermaidCardinalityWord> words = {
        {"one or zero", MermaidZeroOrOne},
        {"zero or one", MermaidZeroOrOne},
        {"one or more", MermaidMany},
        {"one or many", MermaidMany},
        {"zero or more", MermaidZeroOrMany},
        {"zero or many", MermaidZeroOrMany},
        {"only one", MermaidOne},
        {"many(1)", MermaidMany},
        {"many(0)", MermaidZeroOrMany},
        {"1+", MermaidMany},
        {"0+", MermaidZeroOrMany},
        // The short forms after the long ones they begin.
        {"many", MermaidZeroOrMany},
        {"one", MermaidOne},
        {"1", MermaidOne},
    };
    return words;
}

void skipMermaidSpace(const QString& text, int& pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
}

// Skips across line ends. Spaces, comments and directives can alternate, so it repeats until a
// pass moves nothing; `pos` then stands on the first character of real content or at the end of
// the text.
void skipMermaidComments(const QString& text, int& pos)
{
    for (;;) {
        const int before = pos;
        skipMermaidSpace(text, pos);
        if (pos + 1 < text.size() && text.at(pos) == QLatin1Char('%') && text.at(pos + 1) == QLatin1Char('%')) {
            if (pos + 2 < text.size() && text.at(pos + 2) == QLatin1Char('{')) {
                // A directive may span lines and ends behind its "}%%" (three characters); without
                // that mark it takes the rest of the text. A plain comment ends at its line's end.
                const int e = text.indexOf(QLatin1String("}%%"), pos);
                pos = e < 0 ? int(text.size()) : e + 3;
            } else {
                skipToLineEnd(text, pos);
            }
        }
        if (pos == before)
            return;
    }
}

// Spaces and comments in front are consumed even when no ":::" follows, so `pos` can move although
// nothing was found.
void skipMermaidClassShorthand(const QString& text, int& pos)
{
    skipMermaidComments(text, pos);
    if (!QStringView(text).mid(pos).startsWith(QLatin1String(":::")))
        return;
    pos += 3;
    skipClassName(text, pos);
}

// A double quote ends a word as a space does, so a comment attached to a key without a space is
// not read as part of it. With `pos` on a quote the result is empty and `pos` stays there.
QString readMermaidWord(const QString& text, int& pos)
{
    skipMermaidSpace(text, pos);
    const int start = pos;
    while (pos < text.size() && !text.at(pos).isSpace() && text.at(pos) != QLatin1Char('"'))
        ++pos;
    return text.mid(start, pos - start);
}

// Drops each asterisk and backtick, paired or not. Underscores are left alone, since they are
// common in table names; stripUnderscoreEmphasis() deals with them for quoted names.
QString stripMermaidEmphasis(const QString& s)
{
    if (!s.contains(QLatin1Char('*')) && !s.contains(QLatin1Char('`')))
        return s.trimmed();
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c != QLatin1Char('*') && c != QLatin1Char('`'))
            out.append(c);
    }
    return out.trimmed();
}

// Turns "#quot;" and decimal codes such as "#35;" into their characters and leaves anything else
// as written. It is one pass and output is not read again: "#35;35;" becomes "#35;", not "#".
QString decodeMermaidEntityCodes(const QString& s)
{
    if (!s.contains(QLatin1Char('#')))
        return s;
    QString out;
    out.reserve(s.size());
    int i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('#')) {
            out.append(c);
            ++i;
            continue;
        }
        if (QStringView(s).mid(i + 1).startsWith(QLatin1String("quot;"))) {
            out.append(QLatin1Char('"'));
            i += 6;
            continue;
        }
        int j = i + 1;
        char32_t code = 0;
        // At most seven digits: enough for U+10FFFF, no overflow.
        while (j < s.size() && j - i <= 7 && s.at(j).unicode() >= '0' && s.at(j).unicode() <= '9') {
            code = code * 10 + char32_t(s.at(j).unicode() - '0');
            ++j;
        }
        // A code needs at least one digit, a closing ";" and a value that is a real character.
        // Surrogate halves are refused because one alone would make the string invalid UTF-16. An
        // eighth digit stands where the ";" is expected and so fails the test.
        const bool valid = j > i + 1 && j < s.size() && s.at(j) == QLatin1Char(';') &&
                           code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        // Just the "#" is copied and reading resumes right behind it, so a valid code further on
        // is still found: "#1#50;" gives "#12".
        if (!valid) {
            out.append(c);
            ++i;
            continue;
        }
        // Values above U+FFFF take two UTF-16 units: 128512 is stored as D83D followed by DE00.
        if (QChar::requiresSurrogates(code)) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(char16_t(code)));
        }
        i = j + 1;
    }
    return out;
}

namespace {

// The text up to `end` (left in place), a backslash taking the next character literally; without `end` it
// runs to the end of the text.
QString readEscapedUntil(const QString& text, int& pos, QChar end)
{
    QString out;
    while (pos < text.size() && text.at(pos) != end) {
        // An escaped end character does not end the text, and the backslash itself is dropped. A
        // backslash that is the very last character has nothing to escape and is kept.
        if (text.at(pos) == QLatin1Char('\\') && pos + 1 < text.size()) {
            out.append(text.at(pos + 1));
            pos += 2;
        } else {
            out.append(text.at(pos));
            ++pos;
        }
    }
    return out;
}

// Markdown's underscore emphasis in a quoted title: a run of one or two underscores that opens a word and
// the same run that closes a later word both go ("_Markdown_" shows as Markdown). An underscore inside a
// word (order_item) is no emphasis and stays, as in Markdown.
QString stripUnderscoreEmphasis(const QString& s)
{
    if (!s.contains(QLatin1Char('_')))
        return s;
    // Positions outside the string count as no word character, which lets a run at the very start
    // open and one at the very end close.
    const auto wordChar = [&](qsizetype i) {
        return i >= 0 && i < s.size() && isMermaidLetterOrDigit(s.at(i));
    };
    // Characters are marked first and removed at the end, so the stored positions of open runs
    // stay valid during the pass.
    QList<bool> drop(s.size(), false);
    // One pass over the runs: a run that closes takes the open run of its length before it. Linear, so a
    // long name of many runs costs no more than its size.
    qsizetype open[2] = {-1, -1}; // an unmatched opening run of one and of two underscores
    qsizetype i = 0;
    while (i < s.size()) {
        if (s.at(i) != QLatin1Char('_')) {
            ++i;
            continue;
        }
        qsizetype n = 1;
        while (i + n < s.size() && s.at(i + n) == QLatin1Char('_'))
            ++n;
        // Runs of three or more are kept as they are and leave the open runs untouched. Runs of
        // one and of two are matched separately, each with its own length.
        if (n <= 2) {
            qsizetype& pending = open[n - 1];
            // A run closes when an open run of its length waits, no word character follows and no
            // space precedes it. In "__a_b__" the run at 0 opens, the single one at 3 follows a
            // letter and can't open, and the one at 5 closes, giving "a_b".
            const bool closes = pending >= 0 && !wordChar(i + n) && i > 0 && !s.at(i - 1).isSpace();
            if (closes) {
                for (qsizetype k = 0; k < n; ++k) {
                    drop[pending + k] = true;
                    drop[i + k] = true;
                }
                pending = -1;
            } else if (pending < 0 && !wordChar(i - 1) && i + n < s.size() && !s.at(i + n).isSpace()) {
                // The first opener is held until something closes it; if nothing does, it stays in
                // the result, so "_tmp" keeps its underscore.
                pending = i;
            }
        }
        i += n;
    }
    QString out;
    out.reserve(s.size());
    for (qsizetype k = 0; k < s.size(); ++k) {
        if (!drop.at(k))
            out.append(s.at(k));
    }
    return out.trimmed();
}

// A quoted text after its opening quote, up to the closing quote (consumed).
QString readQuoted(const QString& text, int& pos)
{
    const QString out = readEscapedUntil(text, pos, QLatin1Char('"'));
    if (pos < text.size())
        ++pos;
    return out;
}

} // namespace

// Reads a quoted or a bare name. The result is empty at the end of the text, on a character that
// can't start a name, and for a name with nothing left once emphasis is removed; run() and
// readRelationship() take that as "no name here".
QString readMermaidName(const QString& text, int& pos)
{
    skipMermaidComments(text, pos);
    if (pos >= text.size())
        return QString();
    if (text.at(pos) == QLatin1Char('"')) {
        ++pos;
        // The order matters: emphasis goes before codes are decoded, so a "*" written as "#42;"
        // survives as a real asterisk.
        return decodeMermaidEntityCodes(stripUnderscoreEmphasis(stripMermaidEmphasis(readQuoted(text, pos))));
    }
    const int start = pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c.isSpace())
            break;
        // A bare name ends where a block, cardinality, label, alias or separator may begin.
        // Hyphens and single dots belong to it, so "LINE-ITEM" and "Person.Address" are each one
        // name, while ".." is left for the connector.
        const char16_t u = c.unicode();
        if (u == '{' || u == '|' || u == '}' || u == ':' || u == ';' || u == '[' || u == ']')
            break;
        if (u == '.' && pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('.'))
            break;
        ++pos;
    }
    // No codes are decoded here, because the ";" that ends a code also ends a bare name.
    // Underscores stay too: "_id_" is kept whole.
    return stripMermaidEmphasis(text.mid(start, pos - start));
}

namespace {

// With `pos` on "[": the alias in brackets, quoted or not.
void readBracketAlias(const QString& text, int& pos, QString& alias)
{
    ++pos;
    skipMermaidSpace(text, pos);
    QString read;
    if (pos < text.size() && text.at(pos) == QLatin1Char('"')) {
        // The quoted form takes readMermaidName()'s path, so it may contain "]". The bare form
        // runs up to the bracket and, unlike a bare name, may hold spaces and codes.
        read = readMermaidName(text, pos);
    } else {
        const QString raw = readEscapedUntil(text, pos, QLatin1Char(']'));
        read = decodeMermaidEntityCodes(stripMermaidEmphasis(raw));
    }
    skipMermaidSpace(text, pos);
    if (pos < text.size() && text.at(pos) == QLatin1Char(']'))
        ++pos;
    // An empty alias leaves `alias` unchanged, and the callers then fall back on the entity's
    // name.
    if (!read.isEmpty())
        alias = read;
}

void skipInlineSpace(const QString& text, int& pos)
{
    while (pos < text.size() && text.at(pos) != QLatin1Char('\n') && text.at(pos).isSpace())
        ++pos;
}

// The alias and class shorthands after an entity's name on its own line: never past the line's end, so
// that a name alone on its line is a statement of its own.
void readAliasOnLine(const QString& text, int& pos, QString& alias)
{
    bool aliasRead = false;
    for (;;) {
        // `p` looks ahead and `pos` moves only when a shorthand or alias is recognised, so spaces
        // behind the last one are left for the caller. Class shorthands may stand before or after
        // the alias. A second "[" ends the loop, and run() then treats "A[x][y]" as an unreadable
        // line.
        int p = pos;
        skipInlineSpace(text, p);
        if (QStringView(text).mid(p).startsWith(QLatin1String(":::"))) {
            pos = p + 3;
            skipClassName(text, pos);
        } else if (!aliasRead && p < text.size() && text.at(p) == QLatin1Char('[')) {
            pos = p;
            readBracketAlias(text, pos, alias);
            aliasRead = true;
        } else {
            return;
        }
    }
}

} // namespace

// Used for the second entity of a relationship. Unlike readAliasOnLine() it skips comments and
// line ends, and `pos` may move past them even if neither an alias nor a class follows.
void readMermaidAlias(const QString& text, int& pos, QString& alias)
{
    skipMermaidClassShorthand(text, pos);
    skipMermaidComments(text, pos);
    if (pos < text.size() && text.at(pos) == QLatin1Char('['))
        readBracketAlias(text, pos, alias);
    skipMermaidClassShorthand(text, pos);
}

// `card` is written only on success, but `pos` may have moved past spaces and comments on failure;
// callers that must be able to back out pass a copy of their position.
bool parseMermaidCardinalitySymbol(const QString& text, int& pos, int& card)
{
    skipMermaidComments(text, pos);
    if (text.size() - pos < 2)
        return false;
    const int c = symbolCardinality(text.at(pos), text.at(pos + 1));
    if (c < 0)
        return false;
    card = c;
    pos += 2;
    return true;
}

bool parseMermaidCardinalityWords(const QString& text, int& pos, int& card)
{
    skipMermaidComments(text, pos);
    for (const MermaidCardinalityWord& row : mermaidCardinalityWords()) {
        const QLatin1String word(row.text);
        // "many(1)x" is no "many", nor "1+x" a "1".
        const int after = pos + int(word.size());
        // The word must end here, yet "-" is no letter, so the short forms can touch a connector:
        // in "1--o{" the row "1+" fails, "1" matches, and `pos` is left on "--".
        if (startsWithNoCase(text, pos, word) && endsWord(text, after) &&
            !(after < text.size() &&
              (text.at(after) == QLatin1Char('(') || text.at(after) == QLatin1Char('+')))) {
            card = row.cardinality;
            pos += int(word.size());
            return true;
        }
    }
    return false;
}

bool parseMermaidCardinality(const QString& text, int& pos, int& card)
{
    // No word in the table begins with the two characters of a symbol, so trying symbols first
    // can't hide a word.
    return parseMermaidCardinalitySymbol(text, pos, card) || parseMermaidCardinalityWords(text, pos, card);
}

// Solid and dotted lines, and their worded forms, are all accepted, but which one stood there is
// not reported. The words need a word end, so that "total" is not read as "to"; the symbols need
// none, since a cardinality may follow at once.
bool parseMermaidConnector(const QString& text, int& pos)
{
    skipMermaidComments(text, pos);
    if (startsWithNoCase(text, pos, QLatin1String("optionally to")) && endsWord(text, pos + 13)) {
        pos += 13;
        return true;
    }
    if (startsWithNoCase(text, pos, QLatin1String("to")) && endsWord(text, pos + 2)) {
        pos += 2;
        return true;
    }
    if (startsWithNoCase(text, pos, QLatin1String("--")) || startsWithNoCase(text, pos, QLatin1String(".."))) {
        pos += 2;
        return true;
    }
    return false;
}

namespace {

// The view counterpart of readMermaidWord(). The result points into the buffer behind `line`,
// which must outlive it.
QStringView readWordView(QStringView line, qsizetype& pos)
{
    while (pos < line.size() && line.at(pos).isSpace())
        ++pos;
    const qsizetype start = pos;
    while (pos < line.size() && !line.at(pos).isSpace() && line.at(pos) != QLatin1Char('"'))
        ++pos;
    return line.mid(start, pos - start);
}

} // namespace

// Puts commas back between numbers inside parentheses: "decimal(10_2)" becomes "decimal(10,2)".
// The underscore in "my_type(10)" lies outside the parentheses and the one in "enum(a_1)" has a
// letter before it, so both stay.
QString restoreMermaidTypeCommas(QStringView type)
{
    QString out = type.toString();
    if (!type.contains(QLatin1Char('(')) || !type.contains(QLatin1Char('_')))
        return out;
    const auto digit = [&](qsizetype i) {
        return i >= 0 && i < out.size() && out.at(i).unicode() >= '0' && out.at(i).unicode() <= '9';
    };
    int depth = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out.at(i).unicode();
        if (u == '(')
            ++depth;
        else if (u == ')' && depth > 0)
            --depth;
        else if (u == '_' && depth > 0 && digit(i - 1) && digit(i + 1))
            out[i] = QLatin1Char(',');
    }
    return out;
}

namespace {

// One attribute row read in place, without copying the row.
bool parseAttributeView(QStringView line, MermaidAttribute& out)
{
    qsizetype pos = 0;
    while (pos < line.size() && line.at(pos).isSpace())
        ++pos;
    if (pos >= line.size() || line.at(pos) == QLatin1Char('}'))
        return false;
    MermaidAttribute attr;
    // The type comes first, then the name; a row with a single word is refused.
    const QStringView type = readWordView(line, pos);
    QStringView name = readWordView(line, pos);
    if (type.isEmpty() || name.isEmpty())
        return false;
    // A leading "*" marks a primary key just as "PK" does and is not part of the name.
    if (name.startsWith(QLatin1Char('*'))) {
        attr.isPrimaryKey = true;
        name = name.mid(1);
    }
    for (;;) {
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        // A quote starts the row's comment, and nothing from there on is read. Unknown words
        // before it are ignored without refusing the row.
        if (pos >= line.size() || line.at(pos) == QLatin1Char('"'))
            break;
        // A key list may be joined by commas with or without spaces: "PK,FK" sets both.
        for (const QStringView part : readWordView(line, pos).tokenize(u',')) {
            if (part.compare(QLatin1String("PK"), Qt::CaseInsensitive) == 0)
                attr.isPrimaryKey = true;
            else if (part.compare(QLatin1String("FK"), Qt::CaseInsensitive) == 0)
                attr.isForeignKey = true;
            else if (part.compare(QLatin1String("UK"), Qt::CaseInsensitive) == 0)
                attr.isUniqueKey = true;
        }
    }
    // Tested again because removing the "*" can leave nothing: "int *" is no row.
    if (name.isEmpty())
        return false;
    attr.type = restoreMermaidTypeCommas(type);
    attr.name = name.toString();
    // `out` is assigned as a whole and only on success, so a refused row leaves the caller's value
    // as it was.
    out = attr;
    return true;
}

} // namespace

bool parseMermaidAttribute(const QString& line, MermaidAttribute& out)
{
    return parseAttributeView(line, out);
}

// A linear search by label or name in any letter case; the first entity that fits wins.
int findMermaidEntity(const QList<MermaidEntity>& entities, const QString& key)
{
    for (int i = 0; i < entities.size(); ++i) {
        if (entities.at(i).label.compare(key, Qt::CaseInsensitive) == 0 ||
            entities.at(i).name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int findOrAddMermaidEntity(QList<MermaidEntity>& entities, const QString& name, const QString& label)
{
    // Indexes the whole list on each call, so the cost grows with the number of entities. A caller
    // that adds many should keep one index and use the other overload, as StatementReader does.
    MermaidEntityIndex index;
    for (int i = 0; i < entities.size(); ++i)
        indexEntity(index, entities.at(i), i);
    return findOrAddMermaidEntity(entities, index, name, label);
}

int findOrAddMermaidEntity(QList<MermaidEntity>& entities, MermaidEntityIndex& index, const QString& name,
                           const QString& label)
{
    // Without a name the label serves as the key; with neither there is nothing to identify the
    // entity and the result is -1.
    const QString key = name.isEmpty() ? label : name;
    if (key.isEmpty())
        return -1;
    // After c["Customer"], a plain "CUSTOMER" finds that entity through byKey, whereas
    // x["customer"] is sought by "x" in byName and becomes an entity of its own.
    const bool hasAlias = !label.isEmpty() && label.compare(key, Qt::CaseInsensitive) != 0;
    // With an alias the statement names its entity by the name alone: seeking by the alias would merge
    // two entities whose titles differ only in letter case.
    const int found = hasAlias ? index.byName.value(foldKey(key), -1) : index.byKey.value(foldKey(key), -1);
    if (found < 0) {
        MermaidEntity entity;
        entity.name = key;
        entity.label = label.isEmpty() ? key : label;
        entities.append(entity);
        const int i = int(entities.size()) - 1;
        indexEntity(index, entities.at(i), i);
        return i;
    }
    MermaidEntity& entity = entities[found];
    // An alias is taken while the label still equals the name, so an entity first seen in a
    // relationship can get its title later. Once it has a title of its own, further aliases don't
    // replace it.
    if (!label.isEmpty() && (entity.label.isEmpty() || entity.label.compare(entity.name, Qt::CaseInsensitive) == 0)) {
        entity.label = label;
        // The new label must be indexed as well, or a later statement that uses the title would
        // add a second entity.
        indexEntity(index, entity, found);
    }
    return found;
}

namespace {

QString prepareMermaidText(QString text)
{
    text.remove(QChar(0xFEFF));
    // Pairs are replaced before single carriage returns; the other way round each "\r\n" would
    // become two line ends. After this the scanners need to look for "\n" alone.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A block between "---" lines at the top is cut off so its text can't be read as statements.
    // The search starts behind the opening dashes, and an unclosed block is left in place.
    if (text.startsWith(QLatin1String("---"))) {
        const int end = text.indexOf(QLatin1String("\n---"), 3);
        if (end >= 0) {
            int p = end + 4;
            if (p < text.size() && text.at(p) == QLatin1Char('\n'))
                ++p;
            text = text.mid(p);
        }
    }
    // With a Markdown fence, just the inside of the first matching one is read; the lazy group
    // stops at the nearest closing fence. Without a fence the whole text is used.
    static const QRegularExpression fence(QStringLiteral("```(?:mermaid|erDiagram)[^\\n]*\\n([\\s\\S]*?)```"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = fence.match(text);
    if (m.hasMatch())
        text = m.captured(1);
    return text;
}

// Walks the statements and fills the caller's lists. It holds references, so the text and both
// lists must outlive it. run() reads a name and decides by what follows; the readers it calls move
// `pos` behind what they consumed, and a position that is still a guess is kept in a local copy.
struct StatementReader {
    const QString& text;
    QList<MermaidEntity>& entities;
    QList<MermaidRelationship>& relationships;
    // Has to mirror `entities`: every entity is added through entityOf(), and both start out
    // empty.
    MermaidEntityIndex index;
    int skippedLines = 0;

    int entityOf(const QString& name, const QString& label)
    {
        return findOrAddMermaidEntity(entities, index, name, label);
    }

    // `entity` must be a valid index. run() calls this with a non-empty name, for which entityOf()
    // doesn't return -1.
    void readBlock(int& pos, int entity)
    {
        ++pos; // "{"
        const auto readRow = [&](int start, int end) {
            MermaidAttribute attr;
            const QStringView row = QStringView(text).mid(start, std::max(end - start, 0)).trimmed();
            // Blank rows are passed over and not counted as skipped.
            if (row.isEmpty())
                return;
            if (parseAttributeView(row, attr))
                entities[entity].attributes.append(attr);
            else
                ++skippedLines; // a line in a block that is no row
        };
        int rowStart = pos;
        int rowEnd = -1; // set when a comment cut the row short
        while (pos < text.size() && text.at(pos) != QLatin1Char('}')) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char('\n')) {
                readRow(rowStart, rowEnd < 0 ? pos : rowEnd);
                ++pos;
                // Steps over blank lines and whole comment lines before the next row starts, so
                // that they never reach the row parser.
                skipMermaidComments(text, pos);
                rowStart = pos;
                rowEnd = -1;
                continue;
            }
            if (c == QLatin1Char('%') && pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('%')) {
                // The row ends where the comment starts, but is read once the newline is reached:
                // "int id PK %% key" yields "int id PK".
                rowEnd = pos;
                skipToLineEnd(text, pos);
                continue;
            }
            ++pos;
        }
        // The last row has no newline when "}" stands on its line, as in "A { int id }", so it is
        // read here.
        readRow(rowStart, rowEnd < 0 ? pos : rowEnd);
        if (pos < text.size())
            ++pos;
    }

    // A relationship after A; false when none stands there. Each end's cardinality is a symbol or words,
    // in any mix ("1--o{").
    bool readRelationship(int& pos, const QString& a, const QString& aLabel)
    {
        // `pos` is set and entities are added only after the whole relationship has been read. A
        // line that fails halfway therefore leaves no entity behind, and run() can skip it from
        // where it stood.
        int p = pos;
        int left = MermaidMany;
        int right = MermaidMany;
        if (!parseMermaidCardinality(text, p, left) || !parseMermaidConnector(text, p) ||
            !parseMermaidCardinality(text, p, right))
            return false;
        // The other entity stands on the same line.
        skipInlineSpace(text, p);
        if (p >= text.size() || text.at(p) == QLatin1Char('\n'))
            return false;
        const QString b = readMermaidName(text, p);
        if (b.isEmpty())
            return false;
        QString bAlias;
        readMermaidAlias(text, p, bAlias);
        const QString bLabel = bAlias.isEmpty() ? b : bAlias;
        skipMermaidComments(text, p);
        QString label;
        if (p < text.size() && text.at(p) == QLatin1Char(':')) {
            ++p;
            skipMermaidSpace(text, p);
            if (p < text.size() && text.at(p) == QLatin1Char('"')) {
                ++p;
                const int start = p;
                // The line's end also ends a quoted label, so a missing quote can't swallow the
                // statements below.
                while (p < text.size() && text.at(p) != QLatin1Char('"') && text.at(p) != QLatin1Char('\n'))
                    ++p;
                label = text.mid(start, p - start);
                if (p < text.size() && text.at(p) == QLatin1Char('"'))
                    ++p;
            } else {
                const int start = p;
                skipToLineEnd(text, p);
                label = text.mid(start, p - start);
            }
            label = decodeMermaidEntityCodes(label.trimmed());
        }
        pos = p;
        // Entities that appear only in relationships are created here, without rows. The left one
        // is resolved first, which sets the order in the list; both may be the same entity.
        const int ia = entityOf(a, aLabel);
        const int ib = entityOf(b, bLabel);
        MermaidRelationship rel;
        // `from` is to be the referenced side. "A }o--|| B" reads as zero-or-many and one, so the
        // ends swap: from B with one, to A with zero-or-many. If both ends are "many" or both are
        // "one", the written order stands.
        const bool swap = (left == MermaidMany || left == MermaidZeroOrMany) &&
                          (right == MermaidOne || right == MermaidZeroOrOne);
        rel.fromIndex = swap ? ib : ia;
        rel.toIndex = swap ? ia : ib;
        rel.startCard = swap ? right : left;
        rel.endCard = swap ? left : right;
        // Labels are read after both entityOf() calls, since either call can give an entity its
        // title.
        rel.from = entities.at(rel.fromIndex).label;
        rel.to = entities.at(rel.toIndex).label;
        rel.label = label;
        // Every line is a relationship, as Mermaid draws every line: two keys between one pair of tables are
        // often written with one verb ("has") or no text at all.
        relationships.append(rel);
        return true;
    }

    // A line that holds no statement: nothing of it becomes an entity or a row.
    void skipUnreadableLine(int& pos)
    {
        skipToLineEnd(text, pos);
        ++skippedLines;
    }

    // Accessibility statements: "accTitle: text", "accDescr: text" and "accDescr { text }".
    bool skipAccessibility(const QString& name, int& pos)
    {
        // The words count as accessibility statements only with ":" behind them, or "{" for
        // accDescr. Otherwise `pos` stays put and the name is treated like any other, so "accTitle
        // {" opens an entity block.
        const bool title = name.compare(QLatin1String("accTitle"), Qt::CaseInsensitive) == 0;
        const bool description = name.compare(QLatin1String("accDescr"), Qt::CaseInsensitive) == 0;
        if (!title && !description)
            return false;
        int p = pos;
        skipInlineSpace(text, p);
        if (p < text.size() && text.at(p) == QLatin1Char(':')) {
            pos = p;
            skipToLineEnd(text, pos);
            return true;
        }
        if (description && p < text.size() && text.at(p) == QLatin1Char('{')) {
            const int close = text.indexOf(QLatin1Char('}'), p);
            pos = close < 0 ? int(text.size()) : close + 1;
            return true;
        }
        return false;
    }

    // `pos` starts right behind the keyword. Each turn consumes at least one character, so the
    // loop ends. The special statements are tested before a name is accepted as an entity, because
    // their first words would pass as names.
    void run(int pos)
    {
        for (;;) {
            skipMermaidComments(text, pos);
            if (pos >= text.size())
                return;
            if (isDirectionStatement(text, pos)) {
                pos += 9;
                skipMermaidSpace(text, pos);
                while (pos < text.size() && !text.at(pos).isSpace())
                    ++pos;
                continue;
            }
            if (text.at(pos) == QLatin1Char(';')) {
                ++pos; // between statements
                continue;
            }
            const QString a = readMermaidName(text, pos);
            if (a.isEmpty()) {
                skipUnreadableLine(pos);
                continue;
            }
            if (skipAccessibility(a, pos))
                continue;
            QString alias;
            readAliasOnLine(text, pos, alias);
            const QString aLabel = alias.isEmpty() ? a : alias;
            int p = pos;
            skipInlineSpace(text, p);
            // These words start styling lines but can also be table names. "class ||--o{ STUDENT"
            // and "class {" go on as an entity does; "style A fill:red" doesn't and is dropped
            // without counting as unreadable.
            if (a.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0 ||
                a.compare(QLatin1String("classDef"), Qt::CaseInsensitive) == 0 ||
                a.compare(QLatin1String("class"), Qt::CaseInsensitive) == 0) {
                // Only tried here: nothing is consumed.
                int cardPos = p;
                int card = 0;
                const bool goesOn = parseMermaidCardinality(text, cardPos, card) ||
                                    (p < text.size() && text.at(p) == QLatin1Char('{'));
                if (!goesOn) {
                    skipToLineEnd(text, pos);
                    continue;
                }
            }
            const bool lineEnds = p >= text.size() || text.at(p) == QLatin1Char('\n') ||
                                  text.at(p) == QLatin1Char(';') ||
                                  QStringView(text).mid(p).startsWith(QLatin1String("%%"));
            if (lineEnds) {
                // A block may open on the next line.
                int next = p;
                // Looks ahead over line ends and comments. Unless "{" turns up, `pos` returns to
                // the end of the name, which is then an entity without rows.
                skipMermaidComments(text, next);
                if (next < text.size() && text.at(next) == QLatin1Char('{')) {
                    pos = next;
                    readBlock(pos, entityOf(a, aLabel));
                } else {
                    entityOf(a, aLabel);
                    pos = p;
                }
                continue;
            }
            // `p` is inside the text here, as `lineEnds` has already covered its end.
            if (text.at(p) == QLatin1Char('{')) {
                pos = p;
                readBlock(pos, entityOf(a, aLabel));
                continue;
            }
            if (!readRelationship(pos, a, aLabel))
                skipUnreadableLine(pos);
        }
    }
};

} // namespace

// Both lists are cleared first, so earlier content is lost even on failure. `error` and
// `skippedLines` may be null, and `error` is written only on failure.
bool readMermaidText(const QString& source, QList<MermaidEntity>& entities,
                     QList<MermaidRelationship>& relationships, QString* error, int* skippedLines)
{
    entities.clear();
    relationships.clear();
    if (skippedLines)
        *skippedLines = 0;
    const QString text = prepareMermaidText(source);
    const QRegularExpression keyword(QStringLiteral("\\berDiagram\\b"), QRegularExpression::CaseInsensitiveOption);
    // A "%%" line is a comment wherever it stands: a keyword behind "%%" on its line is none.
    // One pass over the text however many commented keywords stand on one line.
    int start = -1;
    // `scanned` only moves forward and the comment state carries over between matches. In "%%
    // erDiagram", newline, "erDiagram" the first match at 3 is commented; the newline at 12 clears
    // that, and the match at 13 sets `start` to 22.
    int scanned = 0;
    bool commented = false;
    int directiveEnd = -1; // a directive ("%%{" to "}%%") may span lines
    for (QRegularExpressionMatchIterator it = keyword.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int at = int(m.capturedStart());
        for (; scanned < at; ++scanned) {
            // Characters inside a directive change nothing, so neither its line ends nor a "%%"
            // within it affects the comment state.
            if (scanned < directiveEnd)
                continue;
            const QChar c = text.at(scanned);
            if (c == QLatin1Char('\n')) {
                commented = false;
            } else if (!commented && c == QLatin1Char('%') && scanned + 1 < text.size() &&
                       text.at(scanned + 1) == QLatin1Char('%')) {
                if (scanned + 2 < text.size() && text.at(scanned + 2) == QLatin1Char('{')) {
                    const int e = int(text.indexOf(QLatin1String("}%%"), scanned));
                    directiveEnd = e < 0 ? int(text.size()) : e + 3;
                } else {
                    commented = true;
                }
            }
        }
        if (!commented && at >= directiveEnd) {
            start = int(m.capturedEnd());
            break;
        }
    }
    if (start < 0) {
        if (error)
            *error = QStringLiteral("No Mermaid erDiagram was found in the file.");
        return false;
    }
    StatementReader reader{text, entities, relationships, {}};
    reader.run(start);
    // Set before the check for entities, so the count is also available when the import fails for
    // want of any.
    if (skippedLines)
        *skippedLines = reader.skippedLines;
    if (entities.isEmpty()) {
        if (error)
            *error = QStringLiteral("The Mermaid file does not define any ER entities.");
        return false;
    }
    return true;
}
