// Mermaid writer: names, sanitisers, quoting, the text layout and the file.
#include "exchange/MermaidWriter.h"

#include "model/FileWrite.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QStringList>

#include <utility>

namespace {

bool isAsciiLetter(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(char16_t u)
{
    return u >= '0' && u <= '9';
}

bool isAsciiWordChar(char16_t u)
{
    return isAsciiLetter(u) || isAsciiDigit(u) || u == '_';
}

// Words the parser takes as keywords when they begin a name and end a word by its (ASCII) rules:
// "to-do", "endé" and "accTitle" fail as entity names there.
const QStringList& reservedMermaidWords()
{
    static const QStringList words = {
        QStringLiteral("erDiagram"), QStringLiteral("direction"), QStringLiteral("style"),
        QStringLiteral("classDef"),  QStringLiteral("class"),     QStringLiteral("end"),
        QStringLiteral("one"),       QStringLiteral("many"),      QStringLiteral("to"),
        QStringLiteral("subgraph"),  QStringLiteral("accTitle"),  QStringLiteral("accDescr"),
    };
    return words;
}

enum class SanitiseFor { Entity, Attribute, Type };

QString sanitise(const QString& input, SanitiseFor kind)
{
    const QString s = input.trimmed();
    // Most names need no change: keep the shared text.
    bool plain = true;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (!(isAsciiLetter(u) || isAsciiDigit(u) || u == '-' || u == '_')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        if (isAsciiLetter(u) || isAsciiDigit(u) || u == '-' || u == '_') {
            out.append(c);
        } else if (u == ',' && kind == SanitiseFor::Type && !out.isEmpty() && isAsciiDigit(out.back().unicode()) &&
                   i + 1 < s.size() && isAsciiDigit(s.at(i + 1).unicode())) {
            // DECIMAL(7,2) must not become DECIMAL(72); the reader turns the underscore back.
            out.append(QLatin1Char('_'));
        } else if (u == '(' || u == ')' || u == '[' || u == ']') {
            if (kind != SanitiseFor::Entity)
                out.append(c);
        } else if (c.isSpace()) {
            out.append(QLatin1Char('_'));
        } else if (u > 0x7F && c.isLetterOrNumber()) {
            // Inside a block the parser takes no character from U+0080 to U+00BF (such as "²" or "µ").
            if (kind == SanitiseFor::Entity || u >= 0xC0)
                out.append(c);
        }
    }
    return out;
}

// A row word that begins with PK, FK or UK before a non-word character is read as a key by the parser.
bool startsLikeKey(const QString& s)
{
    if (s.size() < 2)
        return false;
    const QString head = s.left(2).toUpper();
    if (head != QLatin1String("PK") && head != QLatin1String("FK") && head != QLatin1String("UK"))
        return false;
    return s.size() == 2 || !isAsciiWordChar(s.at(2).unicode());
}

void appendCode(QString& out, char32_t code)
{
    out.append(QLatin1Char('#'));
    out.append(QString::number(quint32(code)));
    out.append(QLatin1Char(';'));
}

// The crow's foot of a cardinality at the left or the right end of a relationship: one (0), many (1),
// zero or one (2), zero or many (3); any other value counts as many.
const char* cardinalitySymbol(int card, bool leftEnd)
{
    static const char* const symbols[4][2] = {{"||", "||"}, {"}|", "|{"}, {"|o", "o|"}, {"}o", "o{"}};
    const int row = card >= 0 && card <= 3 ? card : 1;
    return symbols[row][leftEnd ? 0 : 1];
}

int readCardinality(const QJsonValue& v)
{
    if (!v.isDouble())
        return 1;
    const double d = v.toDouble();
    if (d != 0.0 && d != 1.0 && d != 2.0 && d != 3.0)
        return 1;
    return int(d);
}

} // namespace

bool isValidMermaidIdentifier(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    const char16_t f = first.unicode();
    if (!(isAsciiLetter(f) || f == '_' || (f > 0x7F && first.isLetter())))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!(isAsciiLetter(u) || isAsciiDigit(u) || u == '-' || u == '_' || (u > 0x7F && c.isLetterOrNumber())))
            return false;
    }
    // The leading run of ASCII word characters is what the parser's keyword rules see.
    int lead = 0;
    while (lead < text.size() && isAsciiWordChar(text.at(lead).unicode()))
        ++lead;
    const QString head = text.left(lead);
    for (const QString& word : reservedMermaidWords()) {
        if (head.compare(word, Qt::CaseInsensitive) == 0)
            return false;
    }
    if (head.compare(QLatin1String("u"), Qt::CaseInsensitive) == 0 && lead < text.size() &&
        text.at(lead) == QLatin1Char('-'))
        return false;
    // "direction" at a line's end joins the next line: a next entity named "LR..." would vanish with it.
    if (text.endsWith(QLatin1String("direction"), Qt::CaseInsensitive))
        return false;
    return true;
}

QString mermaidEntityName(const QString& title)
{
    QString name = sanitise(title, SanitiseFor::Entity);
    int dashes = 0;
    while (dashes < name.size() && name.at(dashes) == QLatin1Char('-'))
        ++dashes;
    name.remove(0, dashes);
    if (name.isEmpty())
        return QStringLiteral("Entity");
    if (name.at(0).category() == QChar::Number_DecimalDigit)
        name.prepend(QLatin1Char('e'));
    if (isValidMermaidIdentifier(name))
        return name;
    name.append(QLatin1Char('_'));
    if (isValidMermaidIdentifier(name))
        return name;
    return QStringLiteral("Entity");
}

QString uniqueMermaidName(const QString& name, QSet<QString>& used)
{
    QHash<QString, int> nextSuffix;
    return uniqueMermaidName(name, used, nextSuffix);
}

QString uniqueMermaidName(const QString& name, QSet<QString>& used, QHash<QString, int>& nextSuffix)
{
    const QString lower = name.toLower();
    if (!used.contains(lower)) {
        used.insert(lower);
        return name;
    }
    // Names only join the set, so every suffix below the remembered one is still taken.
    int& n = nextSuffix[lower];
    n = qMax(n, 2);
    const QString stem = name + QLatin1Char('_');
    const QString lowerStem = lower + QLatin1Char('_');
    while (used.contains(lowerStem + QString::number(n)))
        ++n;
    used.insert(lowerStem + QString::number(n));
    return stem + QString::number(n++);
}

QString mermaidAttributeName(const QString& name)
{
    QString out = sanitise(name, SanitiseFor::Attribute);
    if (out.isEmpty())
        return out;
    const char16_t f = out.at(0).unicode();
    // The parser's row words begin with a letter or "_": digits and brackets need a prefix.
    if (f == '(' || f == ')' || f == '-' || f == '[' || f == ']' || isAsciiDigit(f) || startsLikeKey(out))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString mermaidTypeName(const QString& type)
{
    QString out = sanitise(type, SanitiseFor::Type);
    if (out.isEmpty())
        return QStringLiteral("string");
    const QChar first = out.at(0);
    const char16_t f = first.unicode();
    if (!(isAsciiLetter(f) || (f > 0x7F && first.isLetter())) || startsLikeKey(out))
        out.prepend(QLatin1Char('t'));
    return out;
}

namespace {

// An underscore between two letters or digits is no Markdown emphasis; any other may be part of one.
bool insideWord(const QString& text, int i)
{
    const auto wordChar = [&](int at) {
        if (at < 0 || at >= text.size())
            return false;
        return text.at(at).isLetterOrNumber();
    };
    return wordChar(i - 1) && wordChar(i + 1);
}

} // namespace

QString quoteMermaidLabel(const QString& text)
{
    // The parser knows no escapes inside quotes and fails on a backslash, "%" or a line break there;
    // "#", "*", "`" and an underscore at a word's edge would be read as entity codes or emphasis. All become
    // entity codes. It also drops
    // any line holding "direction", white space and TB, BT, LR or RL, so white space after that word is
    // written as a code too.
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    bool afterDirection = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isSpace())
            afterDirection = afterDirection || QStringView(text).left(i).endsWith(QLatin1String("direction"),
                                                                                  Qt::CaseInsensitive);
        else
            afterDirection = false;
        // U+FEFF too: the reader removes every byte-order mark before it reads.
        if (u == '"') {
            out.append(QLatin1String("#quot;"));
        } else if (u == '\\' || u == '%' || u == '#' || u == '*' || u == '`' || u == 0xFEFF ||
                   c.category() == QChar::Other_Control || (afterDirection && c.isSpace()) ||
                   (u == '_' && !insideWord(text, i))) {
            appendCode(out, u);
        } else {
            out.append(c);
        }
    }
    out.append(QLatin1Char('"'));
    return out;
}

QString diagramJsonToMermaid(const QJsonObject& diagram)
{
    const QJsonArray entities = diagram.value(QStringLiteral("entities")).toArray();
    const QJsonArray edges = diagram.value(QStringLiteral("edges")).toArray();

    QSet<QString> used;
    QHash<QString, int> nextSuffix;
    QHash<QString, QString> referenceNames;
    QHash<QString, QString> declarations;
    // Entity id and edge id to the written names of the entity's foreign-key rows of that edge, in row
    // order: the label of an edge that has none, so that two edges between one pair stay two and the
    // reader links the same rows again.
    QHash<QString, QStringList> foreignKeyNames;
    used.reserve(entities.size());
    referenceNames.reserve(entities.size());
    declarations.reserve(entities.size());
    for (const QJsonValue& v : entities) {
        const QJsonObject entity = v.toObject();
        const QString id = entity.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            continue;
        for (const QJsonValue& rv : entity.value(QStringLiteral("attributes")).toArray()) {
            const QJsonObject row = rv.toObject();
            const QString edgeId = row.value(QStringLiteral("fkEdgeId")).toString();
            if (edgeId.isEmpty() || row.value(QStringLiteral("isForeignKey")) != QJsonValue(true))
                continue;
            const QString name = mermaidAttributeName(row.value(QStringLiteral("name")).toString());
            if (!name.isEmpty())
                foreignKeyNames[id + QChar(0) + edgeId].append(name);
        }
        QString title = entity.value(QStringLiteral("title")).toString().trimmed();
        if (title.isEmpty())
            title = id;
        QString reference;
        QString declaration;
        if (isValidMermaidIdentifier(title) && !used.contains(title.toLower())) {
            used.insert(title.toLower());
            reference = title;
            declaration = title;
        } else {
            reference = uniqueMermaidName(mermaidEntityName(title), used, nextSuffix);
            declaration = reference == title ? reference
                                             : reference + QLatin1Char('[') + quoteMermaidLabel(title) + QLatin1Char(']');
        }
        referenceNames.insert(id, reference);
        declarations.insert(id, declaration);
    }

    QString out = QStringLiteral("erDiagram\n");
    out.reserve(entities.size() * 400 + edges.size() * 60);
    for (const QJsonValue& v : entities) {
        const QJsonObject entity = v.toObject();
        const auto declaration = declarations.constFind(entity.value(QStringLiteral("id")).toString());
        if (declaration == declarations.constEnd())
            continue;
        out += QLatin1String("    ");
        out += *declaration;
        const QJsonArray rows = entity.value(QStringLiteral("attributes")).toArray();
        if (rows.isEmpty()) {
            out += QLatin1Char('\n');
            continue;
        }
        out += QLatin1String(" {\n");
        for (const QJsonValue& rv : rows) {
            const QJsonObject row = rv.toObject();
            const QString name = mermaidAttributeName(row.value(QStringLiteral("name")).toString());
            if (name.isEmpty())
                continue;
            out += QLatin1String("        ");
            out += mermaidTypeName(row.value(QLatin1String("type")).toString());
            out += QLatin1Char(' ');
            out += name;
            static const std::pair<QLatin1String, QLatin1String> keys[] = {
                {QLatin1String("isPrimaryKey"), QLatin1String("PK")},
                {QLatin1String("isForeignKey"), QLatin1String("FK")},
                {QLatin1String("isUniqueKey"), QLatin1String("UK")},
            };
            QLatin1String separator(" ");
            for (const auto& [flag, key] : keys) {
                if (row.value(flag) == QJsonValue(true)) {
                    out += separator;
                    out += key;
                    separator = QLatin1String(", ");
                }
            }
            out += QLatin1Char('\n');
        }
        out += QLatin1String("    }\n");
    }

    for (const QJsonValue& v : edges) {
        const QJsonObject edge = v.toObject();
        if (edge.value(QStringLiteral("kind")).toString() == QLatin1String("entity-view-edge"))
            continue;
        const QString toId = edge.value(QStringLiteral("to")).toString();
        const auto from = referenceNames.constFind(edge.value(QStringLiteral("from")).toString());
        const auto to = referenceNames.constFind(toId);
        if (from == referenceNames.constEnd() || to == referenceNames.constEnd())
            continue;
        out += QLatin1String("    ");
        out += *from;
        out += QLatin1Char(' ');
        const int startCard = readCardinality(edge.value(QStringLiteral("startCard")));
        const int endCard = readCardinality(edge.value(QStringLiteral("endCard")));
        out += QLatin1String(cardinalitySymbol(startCard, true));
        out += QLatin1String("--");
        out += QLatin1String(cardinalitySymbol(endCard, false));
        out += QLatin1Char(' ');
        out += *to;
        out += QLatin1String(" : ");
        QString label = edge.value(QStringLiteral("label")).toString();
        if (label.isEmpty()) {
            const QString edgeId = edge.value(QStringLiteral("id")).toString();
            if (!edgeId.isEmpty())
                label = foreignKeyNames.value(toId + QChar(0) + edgeId).join(QLatin1String(", "));
        }
        out += quoteMermaidLabel(label);
        out += QLatin1Char('\n');
    }
    return out;
}

bool exportDiagramJsonToMermaidFile(const QJsonObject& diagram, const QString& path, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No destination file was specified.");
        return false;
    }
    QString text = diagramJsonToMermaid(diagram);
    if (text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Could not generate a Mermaid erDiagram.");
        return false;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown")) {
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        text = QStringLiteral("```mermaid\n") + text + QStringLiteral("```\n");
    }
#ifdef Q_OS_WIN
    // Written as a text file: the platform's line ends.
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
#endif
    QString reason;
    if (!writeFileWhole(path, text.toUtf8(), &reason)) {
        if (error)
            *error = QStringLiteral("Could not write the Mermaid file. %1").arg(reason);
        return false;
    }
    return true;
}
