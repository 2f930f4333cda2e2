// Label text of draw.io cells: HTML to plain text and the texts of a cell's descendants.
#include "exchange/DrawioLabels.h"

#include "exchange/DrawioLimits.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace {

// Removes every "<" + one or more characters other than ">" + ">" in linear time; the regular expression
// "<[^>]+>" would rescan the rest of the text from every "<" that has no ">" after it.
QString removeTags(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype nextClose = -1;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('<')) {
            out += c;
            ++i;
            continue;
        }
        if (nextClose <= i)
            nextClose = text.indexOf(QLatin1Char('>'), i + 1);
        if (nextClose < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        if (nextClose == i + 1) {
            out += c;
            ++i;
            continue;
        }
        i = nextClose + 1;
    }
    return out;
}

struct Entity {
    QLatin1String text;
    QChar replacement;
    Qt::CaseSensitivity cs;
};

QString decodeEntities(const QString& text)
{
    static const Entity entities[] = {
        { QLatin1String("&nbsp;"), QLatin1Char(' '), Qt::CaseSensitive },
        { QLatin1String("&amp;"), QLatin1Char('&'), Qt::CaseSensitive },
        { QLatin1String("&lt;"), QLatin1Char('<'), Qt::CaseSensitive },
        { QLatin1String("&gt;"), QLatin1Char('>'), Qt::CaseSensitive },
        { QLatin1String("&quot;"), QLatin1Char('"'), Qt::CaseSensitive },
        { QLatin1String("&#xa;"), QLatin1Char('\n'), Qt::CaseInsensitive },
        { QLatin1String("&#10;"), QLatin1Char('\n'), Qt::CaseSensitive },
    };
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    qsizetype i = 0;
    while (i < view.size()) {
        const qsizetype amp = view.indexOf(QLatin1Char('&'), i);
        if (amp < 0) {
            out += view.mid(i);
            break;
        }
        out += view.mid(i, amp - i);
        i = amp;
        bool decoded = false;
        for (const Entity& entity : entities) {
            if (view.mid(i).startsWith(entity.text, entity.cs)) {
                out += entity.replacement;
                i += entity.text.size();
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            out += QLatin1Char('&');
            ++i;
        }
    }
    return out;
}

// Line structure from tags, in one pass: a line-break tag and the end of a paragraph, division or table
// row end a line; a paragraph, division, table or table row that opens starts one unless a line starts
// there already (so "a<div>b</div>" is two lines, as draw.io shows it); a table cell that opens or closes
// leaves a space, so the cells of an HTML table row stay separate words.
QString breakLines(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(p|div|table|tr|td|th|br)\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto atLineStart = [](const QString& out) {
        for (qsizetype i = out.size() - 1; i >= 0; --i) {
            if (out.at(i) == QLatin1Char('\n'))
                return true;
            if (!out.at(i).isSpace())
                return false;
        }
        return true;
    };
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(2).toLower();
        const bool closing = !m.capturedView(1).isEmpty();
        if (name == QLatin1String("td") || name == QLatin1String("th"))
            out += QLatin1Char(' ');
        else if (name == QLatin1String("br") || (closing && name != QLatin1String("table")))
            out += QLatin1Char('\n');
        else if (!atLineStart(out))
            out += QLatin1Char('\n');
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString htmlLabelToText(const QString& html)
{
    static const QRegularExpression blockEnd(QStringLiteral("</(?:p|div|tr|li|h[1-6])>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hr(QStringLiteral("<hr\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    if (html.isEmpty())
        return QString();
    QString text = html;
    if (text.contains(QLatin1Char('<'))) {
        text = breakLines(text);
        text.replace(blockEnd, QStringLiteral("\n"));
        text.replace(hr, QStringLiteral("\n"));
        text.replace(br, QStringLiteral("\n"));
        text = removeTags(text);
    }
    text = decodeEntities(text);
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text.trimmed();
}

QString cellPlainText(const DrawioCell& cell)
{
    QString text = htmlLabelToText(cell.value);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

QString firstLineText(const QString& html)
{
    const QString text = htmlLabelToText(html);
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return (end < 0 ? text : text.left(end)).simplified();
}

void collectChildTexts(const DrawioCell& cell, const QList<DrawioCell>& cells, QStringList& out)
{
    collectChildTexts(cell, DrawioChildIndex(cells), out);
}

void collectChildTexts(const DrawioCell& cell, const DrawioChildIndex& index, QStringList& out)
{
    struct Entry {
        qsizetype position;
        int depth;
    };
    // An explicit stack in the order of a depth-first walk: a chain of any length cannot exhaust the
    // thread's stack. Cells are told apart by their place in the list, so that cells sharing an id
    // keep their own children.
    std::vector<Entry> stack;
    const auto pushChildren = [&stack](const QList<qsizetype>& children, int depth) {
        if (depth > kDrawioMaxNesting)
            return;
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            stack.push_back({ *it, depth });
    };
    QSet<qsizetype> visited;
    const qsizetype start = index.positionOf(cell);
    if (start >= 0) {
        visited.insert(start);
        pushChildren(index.childrenInDrawingOrder(start), 1);
    } else {
        pushChildren(index.childrenInDrawingOrder(cell.id), 1);
    }
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        if (visited.contains(entry.position))
            continue;
        visited.insert(entry.position);
        const QString& text = index.plainText(entry.position);
        if (!text.isEmpty())
            out.append(text);
        pushChildren(index.childrenInDrawingOrder(entry.position), entry.depth + 1);
    }
}

QString cellTextWithDescendants(const DrawioCell& cell, const QList<DrawioCell>& cells)
{
    return cellTextWithDescendants(cell, DrawioChildIndex(cells));
}

QString cellTextWithDescendants(const DrawioCell& cell, const DrawioChildIndex& index)
{
    QStringList parts;
    const QString own = cellPlainText(cell);
    if (!own.isEmpty())
        parts.append(own);
    collectChildTexts(cell, index, parts);
    return parts.join(QLatin1Char(' '));
}
