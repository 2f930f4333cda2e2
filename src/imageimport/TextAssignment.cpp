// Text assignment: text lines and OCR words placed into boxes as titles and attribute rows.
#include "imageimport/TextAssignment.h"

#include "imageimport/EventLoopYield.h"
#include "imageimport/TextRules.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double verticalCentre(const QRectF& r)
{
    return r.y() + r.height() * 0.5;
}

double horizontalCentre(const QRectF& r)
{
    return r.x() + r.width() * 0.5;
}

QPointF centreOf(const QRectF& r)
{
    return QPointF(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
}

QRectF grown(const QRectF& r, double g)
{
    return QRectF(r.x() - g, r.y() - g, r.width() + 2 * g, r.height() + 2 * g);
}

// QRectF::contains treats rectangles of zero width or height as empty; the picture import counts the
// edges in whatever the size.
bool containsPoint(const QRectF& r, QPointF p)
{
    const QRectF n = r.normalized();
    return p.x() >= n.left() && p.x() <= n.left() + n.width() && p.y() >= n.top() && p.y() <= n.top() + n.height();
}

QString defaultType(const QString& name)
{
    return isIdLikeName(name) ? QStringLiteral("uuid") : QStringLiteral("undefined");
}

double medianHeight(const QList<OcrWord>& words, double fallback)
{
    if (words.isEmpty())
        return fallback;
    QList<double> heights;
    heights.reserve(words.size());
    for (const OcrWord& word : words)
        heights.append(word.rect.height());
    std::sort(heights.begin(), heights.end());
    return heights.at(heights.size() / 2);
}

// Lines of words sorted by vertical centre: a word joins the current line when its centre is within
// tolerance(word) of the line's first word.
template <typename Tolerance>
QList<QList<OcrWord>> groupLines(const QList<OcrWord>& sorted, Tolerance tolerance)
{
    QList<QList<OcrWord>> lines;
    for (const OcrWord& word : sorted) {
        if (!lines.isEmpty()
            && std::abs(verticalCentre(word.rect) - verticalCentre(lines.last().first().rect)) <= tolerance(word)) {
            lines.last().append(word);
        } else {
            lines.append(QList<OcrWord> {word});
        }
    }
    return lines;
}

// The index of the first word of a line's type cell, or 0 when the line does not reach the type
// column; the line's words are in left-to-right order. Flush right: the widest gap before the last
// word; in a column of its own: the first word that starts at the column.
int typeCellStart(const QList<OcrWord>& line, const TypeColumn& column)
{
    if (!column.found || line.size() < 2)
        return 0;
    const QRectF& last = line.last().rect;
    if (column.flushRight) {
        if (std::abs(last.x() + last.width() - column.edge) > column.tolerance)
            return 0;
        int widest = 0;
        double widestGap = -std::numeric_limits<double>::infinity();
        for (int i = 1; i < line.size(); ++i) {
            const double gap = line.at(i).rect.x() - (line.at(i - 1).rect.x() + line.at(i - 1).rect.width());
            if (gap > widestGap) {
                widestGap = gap;
                widest = i;
            }
        }
        return widest;
    }
    for (int i = 1; i < line.size(); ++i) {
        if (line.at(i).rect.x() >= column.edge - column.tolerance)
            return i;
    }
    return 0;
}

// Letters are no lower than this share of the words' usual height: the x-height of any font is nearly half
// its words' height with their ascenders and descenders. A "word" lower than that is the rim of a rule (a
// key's underline) read as letters; kept, it made a row of its own between two real ones ("orger20").
constexpr double kLeastWordHeight = 1.0 / 3.0;

// The words of a box less those far lower than its letters.
QList<OcrWord> withoutRuleRims(const QList<OcrWord>& words)
{
    const double least = kLeastWordHeight * medianHeight(words, 0.0);
    QList<OcrWord> kept;
    for (const OcrWord& word : words) {
        if (word.rect.height() >= least)
            kept.append(word);
    }
    return kept;
}

// Words within this share of their height of a line's first word stand on that line: rows lie a whole
// height and more apart.
constexpr double kSameLine = 0.65;

// A title may hold words ("Order Details"): where the words of the title stand a space apart (half
// their height or more), the space stays; pieces of one word closer together are joined as in a row.
QString joinTitleWords(QList<OcrWord> words)
{
    std::stable_sort(words.begin(), words.end(),
                     [](const OcrWord& a, const OcrWord& b) { return a.rect.x() < b.rect.x(); });
    const double m = medianHeight(words, 10.0);
    QStringList parts;
    QList<OcrWord> piece;
    for (const OcrWord& word : std::as_const(words)) {
        if (!piece.isEmpty() && word.rect.x() - (piece.last().rect.x() + piece.last().rect.width()) >= 0.5 * m) {
            parts.append(joinLineWords(piece));
            piece.clear();
        }
        piece.append(word);
    }
    if (!piece.isEmpty())
        parts.append(joinLineWords(piece));
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

bool hasUpperOtherThanL(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isUpper() && c != QLatin1Char('L'); });
}

// Quotes that the engine reads at the edge of a name or title (a quote before "language") are no
// part of it.
void stripEdgeQuotes(QString& text)
{
    static const QString quotes = QStringLiteral("'`\"\u2018\u2019\u201C\u201D");
    while (!text.isEmpty() && quotes.contains(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && quotes.contains(text.back()))
        text.chop(1);
}

// Whether a name is written in camelCase with a capital other than L after a small letter (officeCode):
// such a capital is no footed l misread.
bool isCamelCase(const QString& name)
{
    for (qsizetype i = 1; i < name.size(); ++i) {
        if (name.at(i).isUpper() && name.at(i) != QLatin1Char('L') && name.at(i - 1).isLower())
            return true;
    }
    return false;
}

// A word whose only capitals are L, read in a font whose lower-case l carries a foot: lower case. A name
// read with both ("lLast_update") keeps one l; a type's two are the word's own ("smalLint").
void mendFootedL(QString& text, bool bothRead = true)
{
    if (!text.contains(QLatin1Char('L')) || hasUpperOtherThanL(text))
        return;
    if (bothRead)
        text.replace(QLatin1String("lL"), QLatin1String("l"))
            .replace(QLatin1String("Ll"), QLatin1String("l"));
    text = text.toLower();
}

// Whether most of the texts `of` gives for the attributes are written in lower case.
template <typename Of> bool mostlyLowerCase(const QList<RecognizedAttribute>& attributes, const Of& of)
{
    const auto lowerCase =
        std::count_if(attributes.cbegin(), attributes.cend(), [&of](const RecognizedAttribute& a) {
            return !of(a).isEmpty() && of(a) == of(a).toLower();
        });
    return !attributes.isEmpty() && 2 * lowerCase >= attributes.size();
}

// Fonts whose lower-case l carries a foot are read with a capital L, or with both ("lLast_update").
// In a box whose names are written in lower case, a name or title whose only capitals are L is
// lower case as well; not in a box that writes some names in camelCase, where an L after a small letter
// begins a word (addressLine1 beside officeCode). Types are judged among the box's types, which the same
// font writes: a foot read before a type's first l made "longvarchar" read "‘Longvarchar".
void mendLowerCaseNames(RecognizedBox& box, QList<RecognizedAttribute>& attributes)
{
    stripEdgeQuotes(box.title);
    for (RecognizedAttribute& attribute : attributes) {
        stripEdgeQuotes(attribute.name);
        stripEdgeQuotes(attribute.type);
    }
    const auto typeOf = [](const RecognizedAttribute& a) -> const QString& { return a.type; };
    if (mostlyLowerCase(attributes, typeOf)) {
        for (RecognizedAttribute& attribute : attributes)
            mendFootedL(attribute.type, false);
    }
    const auto nameOf = [](const RecognizedAttribute& a) -> const QString& { return a.name; };
    if (!mostlyLowerCase(attributes, nameOf) ||
        std::any_of(attributes.cbegin(), attributes.cend(),
                    [](const RecognizedAttribute& a) { return isCamelCase(a.name); }))
        return;
    for (RecognizedAttribute& attribute : attributes)
        mendFootedL(attribute.name);
    mendFootedL(box.title);
}

// Columns of one table often share a prefix ("R_NAME", "R_COMMENT"). Under an underline the engine
// loses the underscore of the key column ("RREGIONKEY") or reads its O as a zero ("0ORDERKEY"): a
// name that begins with the prefix so misread gets it back. The prefix is the text up to the first
// underscore that two thirds of the names, and two at the least, begin with.
void mendSharedPrefix(QList<RecognizedAttribute>& attributes)
{
    QHash<QString, int> counts;
    for (const RecognizedAttribute& attribute : std::as_const(attributes)) {
        const int underscore = attribute.name.indexOf(QLatin1Char('_'));
        if (underscore > 0)
            ++counts[attribute.name.left(underscore + 1)];
    }
    QString prefix;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= 2 && 3 * it.value() >= 2 * attributes.size())
            prefix = it.key();
    }
    if (prefix.isEmpty())
        return;
    const QString stem = prefix.chopped(1);
    const auto sameLetters = [](QString text) { return text.replace(QLatin1Char('0'), QLatin1Char('O')).toUpper(); };
    for (RecognizedAttribute& attribute : attributes) {
        QString& name = attribute.name;
        // Only a name that lost every underscore: "shipper_id" beside "ship_name" and "ship_city" stays.
        if (name.startsWith(prefix) || name.size() <= stem.size() || name.contains(QLatin1Char('_')))
            continue;
        if (sameLetters(name.left(prefix.size())) == sameLetters(prefix))
            name.replace(0, prefix.size(), prefix);
        else if (sameLetters(name.left(stem.size())) == sameLetters(stem) && name.at(stem.size()).isLetterOrNumber())
            name.replace(0, stem.size(), prefix);
    }
}

} // namespace

int nearestBoxIndex(const QList<QRectF>& boxes, QPointF point, double maxDistance)
{
    int answer = -1;
    double best = maxDistance;
    for (int i = 0; i < boxes.size(); ++i) {
        const QRectF& r = boxes.at(i);
        const double left = r.x();
        const double right = r.x() + r.width();
        const double top = r.y();
        const double bottom = r.y() + r.height();
        const double dx = point.x() < left ? left - point.x() : (point.x() > right ? point.x() - right : 0.0);
        const double dy = point.y() < top ? top - point.y() : (point.y() > bottom ? point.y() - bottom : 0.0);
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
            best = distance;
            answer = i;
        }
    }
    return answer;
}

void RecognitionResult::assignTextBlocksToBoxes(QList<TextBlock> blocks)
{
    insertionSortByReadingOrder(blocks, [](const TextBlock& a, const TextBlock& b) {
        const double ca = verticalCentre(a.rect);
        const double cb = verticalCentre(b.rect);
        if (std::abs(ca - cb) > 4.0)
            return ca < cb;
        return a.rect.x() < b.rect.x();
    });

    QList<QRectF> rects;
    rects.reserve(boxes.size());
    for (const RecognizedBox& box : std::as_const(boxes))
        rects.append(box.box);
    QList<QList<TextBlock>> perBox(boxes.size());

    for (const TextBlock& block : std::as_const(blocks)) {
        if (block.text.trimmed().isEmpty())
            continue;
        const QPointF c = centreOf(block.rect);
        int chosen = -1;
        double chosenArea = 0.0;
        for (int i = 0; i < rects.size(); ++i) {
            if (!containsPoint(grown(rects.at(i), 4.0), c))
                continue;
            const double area = rects.at(i).width() * rects.at(i).height();
            if (chosen < 0 || area < chosenArea) {
                chosen = i;
                chosenArea = area;
            }
        }
        if (chosen < 0)
            chosen = nearestBoxIndex(rects, c, 18.0);
        if (chosen < 0)
            continue;
        perBox[chosen].append(block);
    }

    for (int i = 0; i < boxes.size(); ++i) {
        const QList<TextBlock>& own = perBox.at(i);
        if (own.isEmpty())
            continue;
        QStringList lines;
        QString current;
        double previous = verticalCentre(own.first().rect);
        for (const TextBlock& block : own) {
            const double cy = verticalCentre(block.rect);
            const double h = block.rect.height();
            if (!current.isEmpty()) {
                if (std::abs(cy - previous) > std::max(0.55 * h, 7.0)) {
                    lines.append(normalizeWhitespace(current));
                    current.clear();
                } else {
                    current += QLatin1Char(' ');
                }
            }
            current += block.text.trimmed();
            previous = cy;
        }
        lines.append(normalizeWhitespace(current));

        RecognizedBox& box = boxes[i];
        box.title = lines.first();
        for (int l = 1; l < lines.size(); ++l) {
            RecognizedAttribute attribute = parseAttributeLine(lines.at(l));
            if (attribute.name.isEmpty())
                continue;
            if (attribute.type.isEmpty())
                attribute.type = defaultType(attribute.name);
            box.attributes.append(attribute);
        }
    }
}

void assignOcrWordsToBoxes(RecognitionResult* result, const QList<OcrWord>& words, QSize pictureSize,
                           const QRectF& target)
{
    if (!result || words.isEmpty() || pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return;
    const double sx = target.width() / std::max(1, pictureSize.width());
    const double sy = target.height() / std::max(1, pictureSize.height());
    QList<OcrWord> mapped;
    mapped.reserve(words.size());
    for (OcrWord word : words) {
        const QRectF r = word.rect;
        word.rect = QRectF(r.x() * sx + target.x(), r.y() * sy + target.y(), r.width() * sx, r.height() * sy);
        mapped.append(word);
    }

    for (RecognizedBox& box : result->boxes) {
        const QRectF& b = box.box;
        QList<OcrWord> own;
        for (const OcrWord& word : std::as_const(mapped)) {
            if (containsPoint(grown(b, 3.0), centreOf(word.rect)))
                own.append(word);
        }
        own = withoutRuleRims(own);
        if (own.isEmpty())
            continue;

        const QRectF header = box.header.isNull() ? QRectF(b.x(), b.y(), b.width(), std::min(22.0, 0.28 * b.height()))
                                                  : box.header;
        const QRectF titleZone(b.x() + 1, header.y() - 2, b.width() - 2, header.height() + 3.5);
        QList<OcrWord> titleWords;
        QList<OcrWord> bodyWords;
        for (const OcrWord& word : std::as_const(own)) {
            if (containsPoint(titleZone, centreOf(word.rect)))
                titleWords.append(word);
            else
                bodyWords.append(word);
        }
        // A title is one line. A zone of fixed height, where no rule marks the header off, reaches over two
        // rows of a picture drawn small: the words below its first line are rows.
        if (box.header.isNull() && !titleWords.isEmpty()) {
            std::stable_sort(titleWords.begin(), titleWords.end(), [](const OcrWord& a, const OcrWord& c) {
                return verticalCentre(a.rect) < verticalCentre(c.rect);
            });
            const double m = medianHeight(titleWords, 10.0);
            const QList<QList<OcrWord>> lines =
                groupLines(titleWords, [m](const OcrWord&) { return kSameLine * m; });
            titleWords = lines.first();
            for (qsizetype l = 1; l < lines.size(); ++l)
                bodyWords += lines.at(l);
        }
        const QString title = joinTitleWords(titleWords);
        if (!title.isEmpty() && !isRepeatedLetterNoise(title))
            box.title = title;

        QList<QRectF> rowAreas = box.rows;
        if (rowAreas.isEmpty()) {
            QList<OcrWord> sorted = bodyWords;
            std::stable_sort(sorted.begin(), sorted.end(), [](const OcrWord& a, const OcrWord& c) {
                return verticalCentre(a.rect) < verticalCentre(c.rect);
            });
            const double m = medianHeight(sorted, 10.0);
            for (const QList<OcrWord>& line :
                 groupLines(sorted, [m](const OcrWord&) { return kSameLine * m; })) {
                QRectF united = line.first().rect;
                for (const OcrWord& word : line)
                    united = united.united(word.rect);
                rowAreas.append(QRectF(b.x() + 3, united.y(), b.width() - 6, united.height()));
            }
        }

        const TypeColumn column = findTypeColumn(bodyWords);
        QList<RecognizedAttribute> attributes;
        QList<bool> used(bodyWords.size(), false);
        for (const QRectF& r : std::as_const(rowAreas)) {
            const QRectF zone(r.x() - 1, r.y() - 0.8, r.width() + 2, r.height() + 1.6);
            QList<OcrWord> rowWords;
            // A word belongs to one row: a row area that a tall word (a key's name read with its
            // underline, in a view zoomed out) stretches over the next row's words would read that row
            // twice, and every row after it one place down.
            for (int w = 0; w < bodyWords.size(); ++w) {
                if (!used.at(w) && containsPoint(zone, centreOf(bodyWords.at(w).rect))) {
                    rowWords.append(bodyWords.at(w));
                    used[w] = true;
                }
            }
            fillBoxFromOcrWords(box, attributes, rowWords, column);
        }
        QList<OcrWord> leftovers;
        for (int w = 0; w < bodyWords.size(); ++w) {
            if (!used.at(w))
                leftovers.append(bodyWords.at(w));
        }
        std::stable_sort(leftovers.begin(), leftovers.end(), [](const OcrWord& a, const OcrWord& c) {
            return verticalCentre(a.rect) < verticalCentre(c.rect);
        });
        for (const QList<OcrWord>& line :
             groupLines(leftovers, [](const OcrWord& word) { return kSameLine * word.rect.height(); }))
            fillBoxFromOcrWords(box, attributes, line, column);

        mendLowerCaseNames(box, attributes);
        mendSharedPrefix(attributes);
        if (!attributes.isEmpty())
            box.attributes = attributes;
        yieldToEventLoopOnGuiThread();
    }
}

TypeColumn findTypeColumn(const QList<OcrWord>& bodyWords)
{
    TypeColumn column;
    QList<OcrWord> sorted = bodyWords;
    std::stable_sort(sorted.begin(), sorted.end(), [](const OcrWord& a, const OcrWord& c) {
        return verticalCentre(a.rect) < verticalCentre(c.rect);
    });
    const double m = medianHeight(sorted, 10.0);
    QList<double> rights;
    QList<double> lefts;
    for (QList<OcrWord> line : groupLines(sorted, [m](const OcrWord&) { return 0.5 * m; })) {
        if (line.size() < 2)
            continue;
        const auto last = std::max_element(line.cbegin(), line.cend(), [](const OcrWord& a, const OcrWord& c) {
            return a.rect.x() < c.rect.x();
        });
        rights.append(last->rect.x() + last->rect.width());
        lefts.append(last->rect.x());
    }
    // Two lines at the least, most of them at the edge.
    if (rights.size() < 2)
        return column;
    const double tolerance = 0.6 * m;
    const auto atOnePlace = [tolerance](QList<double> edges, double* at) {
        std::sort(edges.begin(), edges.end());
        *at = edges.at(edges.size() / 2);
        const double median = *at;
        const auto near =
            std::count_if(edges.cbegin(), edges.cend(), [&](double e) { return std::abs(e - median) <= tolerance; });
        return double(near) / edges.size();
    };
    double right = 0;
    double left = 0;
    const double rightShare = atOnePlace(rights, &right);
    const double leftShare = atOnePlace(lefts, &left);
    if (std::max(rightShare, leftShare) < 0.6)
        return column;
    column.found = true;
    column.flushRight = rightShare >= leftShare;
    column.edge = column.flushRight ? right : left;
    column.tolerance = tolerance;
    return column;
}

void fillBoxFromOcrWords(const RecognizedBox& box, QList<RecognizedAttribute>& attributes, QList<OcrWord> words,
                         const TypeColumn& column)
{
    if (words.isEmpty())
        return;
    const double m = medianHeight(words, 10.0);
    insertionSortByReadingOrder(words, [m](const OcrWord& a, const OcrWord& b) {
        const double ca = verticalCentre(a.rect);
        const double cb = verticalCentre(b.rect);
        if (std::abs(ca - cb) > 0.45 * m)
            return ca < cb;
        return a.rect.x() < b.rect.x();
    });
    const double middle = box.box.x() + box.box.width() * 0.5;
    for (const QList<OcrWord>& line : groupLines(words, [m](const OcrWord&) { return 0.5 * m; })) {
        QList<OcrWord> left;
        QList<OcrWord> right;
        for (const OcrWord& word : line)
            (horizontalCentre(word.rect) < middle ? left : right).append(word);
        QString name;
        QString type;
        QList<OcrWord> ordered = line;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const OcrWord& a, const OcrWord& b) { return a.rect.x() < b.rect.x(); });
        const int split = typeCellStart(ordered, column);
        if (split > 0) {
            name = joinLineWords(ordered.mid(0, split));
            type = joinLineWords(ordered.mid(split));
            if (name.isEmpty() || isRepeatedLetterNoise(name))
                continue;
            attributes.append(RecognizedAttribute {name, type});
            continue;
        }
        if (!left.isEmpty() && !right.isEmpty()
            && right.first().rect.x() - (left.last().rect.x() + left.last().rect.width()) > 0.08 * box.box.width()) {
            name = joinLineWords(left);
            type = joinLineWords(right);
        } else {
            name = joinLineWords(line);
        }
        if (name.isEmpty() || isRepeatedLetterNoise(name))
            continue;
        // Where the rows have a type column, a scrap of two letters at most without a type is a piece of
        // a line or an end marker beside the box read as letters, no column.
        if (column.found && type.isEmpty() && name.size() <= 2)
            continue;
        if (!type.isEmpty() && !isKnownTypeWord(type) && type.compare(QLatin1String("uuid"), Qt::CaseInsensitive) != 0) {
            name = fixOcrConfusions(name + type, allInCanvasFont(line));
            type.clear();
        }
        if (type.isEmpty())
            type = defaultType(name);
        attributes.append(RecognizedAttribute {name, type});
    }
}

namespace {

// Whether `read` is `name` without an underscore, without its last letter or without both its ends: what
// the engine loses where the underline of a key runs through a name. A letter lost inside is no such
// loss: "P_PARTKEY" is no "PS_PARTKEY" cut short.
bool isCutShort(const QString& read, const QString& name)
{
    if (read.size() + 2 == name.size())
        return QStringView(name).mid(1, read.size()) == read;
    if (read.size() + 1 != name.size())
        return false;
    qsizetype i = 0;
    while (i < read.size() && read.at(i) == name.at(i))
        ++i;
    return (i == read.size() || name.at(i) == QLatin1Char('_')) &&
           QStringView(read).mid(i) == QStringView(name).mid(i + 1);
}

} // namespace

void mendNamesFromOtherBoxes(QList<RecognizedBox>& boxes)
{
    // The names each box holds.
    QList<QSet<QString>> held;
    QHash<QString, int> boxesHolding;
    for (const RecognizedBox& box : std::as_const(boxes)) {
        QSet<QString> names;
        for (const RecognizedAttribute& attribute : box.attributes)
            names.insert(attribute.name);
        for (const QString& name : std::as_const(names))
            ++boxesHolding[name];
        held.append(names);
    }
    for (int b = 0; b < boxes.size(); ++b) {
        for (RecognizedAttribute& attribute : boxes[b].attributes) {
            QString& name = attribute.name;
            if (name.isEmpty())
                continue;
            QString found;
            int candidates = 0;
            for (auto it = boxesHolding.cbegin(); it != boxesHolding.cend(); ++it) {
                const QString& other = it.key();
                // A box that holds both has two columns.
                if (other.size() < kLeastMendedName || !other.contains(QLatin1Char('_')) ||
                    held.at(b).contains(other) || !isCutShort(name, other))
                    continue;
                found = other;
                ++candidates;
            }
            // Two names it could be: neither is taken.
            if (candidates == 1)
                name = found;
        }
    }
}
