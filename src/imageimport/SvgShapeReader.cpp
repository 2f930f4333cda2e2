// The SVG shape reader: the XML walk, boxes and rows, text blocks and connectors.
#include "imageimport/SvgShapeReader.h"

#include "imageimport/BitmapAnalysis.h"
#include "imageimport/SvgEmbeddedPictures.h"
#include "imageimport/SvgPathData.h"
#include "imageimport/TextAssignment.h"
#include "imageimport/TextRules.h"
#include "model/FileRead.h"
#include "model/XmlExpansionBudget.h"
#include "model/ZlibInflate.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Reads an SVG's XML into boxes with a header area and rows, text blocks and links between boxes,
// and can also write the document out again without its outside references. The reading walk keeps
// a stack of transforms and gathers mapped shapes in one ShapeLists. Only then are non-finite
// shapes dropped, boxes merged, header and rows fitted, texts assigned and connectors attached, in
// that order, because links hold indexes of merged boxes. Both ways cut embedded data URIs out
// before parsing and take their tokens through an expansion budget.
QPointF centreOf(const QRectF& r)
{
    return QPointF(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
}

bool inGrown(const QRectF& r, double g, QPointF p)
{
    return p.x() >= r.x() - g && p.x() <= r.x() + r.width() + g && p.y() >= r.y() - g
           && p.y() <= r.y() + r.height() + g;
}

// The shapes as drawn, in mapped coordinates and document order, before boxes are merged or
// connectors attached. Marker and tick rectangles are not held here: they go straight into the
// result.
struct ShapeLists {
    QList<QRectF> boxes;
    QList<QRectF> headerCandidates;
    QList<QRectF> rowCandidates;
    QList<QLineF> lines;
    QList<QList<QPointF>> polylines;
    QList<TextBlock> texts;
};

void readPointList(const QXmlStreamReader& reader, bool polygon, const QTransform& t, ShapeLists& lists,
                   RecognitionResult& result)
{
    const QList<double> numbers = parseSvgNumberList(reader.attributes().value(QLatin1String("points")).toString());
    QList<QPointF> points;
    // Coordinates are taken in pairs, and an odd last number is ignored: five numbers make two
    // points.
    for (int i = 0; i + 1 < numbers.size(); i += 2)
        points.append(t.map(QPointF(numbers.at(i), numbers.at(i + 1))));
    if (polygon && isRectangleLike(points)) {
        const QRectF b = pointsBoundingBox(points);
        if (b.width() >= 60 && b.height() >= 36)
            lists.boxes.append(b);
        // A rectangle too small for a box, such as 40 × 20, ends here as well, so that its sides
        // are not taken for connectors.
        return;
    }
    if (points.size() < 2)
        return;
    const QRectF b = pointsBoundingBox(points);
    // A small polygon, 8 × 8 for instance, is kept as a marker and must not reach the connector
    // lists, where its sides would count as lines.
    if (polygon && b.width() >= 4 && b.width() <= 20 && b.height() >= 4 && b.height() <= 20) {
        result.markerRects.append(b);
        return;
    }
    // The drawing is kept twice: as a whole route, which can be followed from box to box, and as
    // single segments, which are tried one by one afterwards.
    lists.polylines.append(points);
    for (int i = 1; i < points.size(); ++i)
        lists.lines.append(QLineF(points.at(i - 1), points.at(i)));
}

void readRect(const QXmlStreamReader& reader, const QTransform& t, ShapeLists& lists, RecognitionResult& result)
{
    // A rotated rectangle becomes the upright rectangle around it, and normalizing turns a
    // negative width or height into a positive one, so the size tests below see real extents.
    const QRectF r = t.mapRect(QRectF(svgNumberAttribute(reader, "x", 0), svgNumberAttribute(reader, "y", 0),
                                      svgNumberAttribute(reader, "width", 0), svgNumberAttribute(reader, "height", 0)))
                         .normalized();
    const double w = r.width();
    const double h = r.height();
    // The size decides the class: 120 × 40 is a box, 120 × 20 a row, 120 × 28 a header candidate
    // and 10 × 2 a tick, upright or lying. Sizes between the classes, such as 120 × 34, are
    // dropped.
    if (w >= 60 && h >= 36) {
        lists.boxes.append(r);
    } else if (w >= 50) {
        if (h >= 8 && h <= 22)
            lists.rowCandidates.append(r);
        else if (h > 22 && h <= 32)
            lists.headerCandidates.append(r);
    } else if (std::min(w, h) <= 2.5 && std::max(w, h) >= 5 && std::max(w, h) <= 18) {
        result.tickRects.append(r);
    }
}

bool isFinite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool isFinite(const QRectF& r)
{
    // The far corner is tested too, because a sum can overflow where its parts do not: x and width
    // of 1e308 are both finite, but the right edge is infinite.
    return isFinite(r.topLeft()) && std::isfinite(r.width()) && std::isfinite(r.height()) &&
           isFinite(r.bottomRight());
}

// Huge numbers or transforms (scale(1e300)) map shapes to infinity, where every later sum and comparison
// would give NaN: such shapes are no part of a drawing.
void dropNonFiniteShapes(ShapeLists& lists, RecognitionResult& result)
{
    const auto rectGone = [](const QRectF& r) { return !isFinite(r); };
    for (QList<QRectF>* rects : {&lists.boxes, &lists.headerCandidates, &lists.rowCandidates,
                                 &result.markerRects, &result.tickRects})
        rects->removeIf(rectGone);
    lists.lines.removeIf([](const QLineF& l) { return !isFinite(l.p1()) || !isFinite(l.p2()); });
    // One bad point removes the whole route: taking out just that point would join its neighbours
    // by a line that was not drawn.
    lists.polylines.removeIf([](const QList<QPointF>& points) {
        return std::any_of(points.begin(), points.end(), [](QPointF p) { return !isFinite(p); });
    });
    lists.texts.removeIf([&](const TextBlock& t) { return rectGone(t.rect); });
}

// What a reference may be kept as in a self-contained document: a "#fragment" to an element of the
// same document (not on an image, which Qt would open as a file of that name), or a picture cut out of
// the document (`marker` and its number) that passed its checks. Empty for anything else: the reference
// is dropped. A data: URI still standing here was not cut out, so it was never checked.
QString keptReference(bool onImage, QStringView value, const QString& marker,
                      const QList<QByteArray>& pictures)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('#')))
        return onImage ? QString() : value.toString();
    // The test for an empty marker comes first because every string starts with the empty one.
    if (marker.isEmpty() || !value.startsWith(marker))
        return QString();
    bool ok = false;
    const int number = value.mid(marker.size()).toInt(&ok);
    // The number must be an index into `pictures`; text after the digits fails the conversion and
    // drops the reference. An empty entry in the list gives an empty string, which the caller
    // drops in the same way.
    if (!ok || number < 0 || number >= pictures.size())
        return QString();
    return QString::fromLatin1(pictures.at(number));
}

// A marker that no document holds by chance or by design: it names one run of the picture import.
QByteArray freshMarker()
{
    return "tessvar-picture-" + QUuid::createUuid().toByteArray(QUuid::Id128) + '-';
}

// Which boxes draw a rule across themselves, away from their top and bottom edges: a header rule (or the
// rules between rows) tells a whole table, not a title bar drawn apart from its body.
QList<bool> boxesWithInnerRules(const QList<QRectF>& boxes, const QList<QLineF>& lines)
{
    // Drawn across the box: its ends within a pen's width and a half of the sides (our export's rule
    // runs from side to side).
    constexpr double kSideReach = 3;
    // Away from the top and bottom edges, where the outline itself lies.
    constexpr double kEdgeClearance = 4;
    constexpr double kFlat = 0.5;
    std::vector<QLineF> flat;
    for (const QLineF& l : lines) {
        if (std::abs(l.y1() - l.y2()) <= kFlat)
            flat.push_back(l);
    }
    // Sorted by height so that a binary search finds where each box's rules begin, instead of
    // every box testing every line.
    std::sort(flat.begin(), flat.end(), [](const QLineF& a, const QLineF& b) { return a.y1() < b.y1(); });
    QList<bool> ruled;
    for (const QRectF& b : boxes) {
        // A box from y = 100 to 200 looks at rules from 104 to 196.
        const double top = b.top() + kEdgeClearance;
        const double bottom = b.bottom() - kEdgeClearance;
        auto it = std::lower_bound(flat.begin(), flat.end(), top,
                                   [](const QLineF& l, double y) { return l.y1() < y; });
        bool found = false;
        for (; it != flat.end() && it->y1() <= bottom && !found; ++it) {
            // A rule may be drawn from right to left, so its ends are put in order first. For a
            // box from x = 10 to 210, a rule from 12 to 208 counts and one from 14 to 208 does
            // not.
            const double left = std::min(it->x1(), it->x2());
            const double right = std::max(it->x1(), it->x2());
            found = std::abs(left - b.left()) <= kSideReach && std::abs(right - b.right()) <= kSideReach;
        }
        // One answer per box, in the order of `boxes`: mergeBoxes is given both lists side by
        // side.
        ruled.append(found);
    }
    return ruled;
}

RecognizedBox boxWithBands(const QRectF& b, const ShapeLists& lists)
{
    RecognizedBox box;
    box.box = b;
    const QRectF* header = nullptr;
    for (const QRectF& c : lists.headerCandidates) {
        // Of the candidates whose centre lies in the box, give or take 3, the topmost becomes the
        // header. The pointer stays valid because the list is not changed here.
        if (inGrown(b, 3, centreOf(c)) && (!header || c.y() < header->y()))
            header = &c;
    }
    // A drawn band is inset by 4 at the sides and 1 above and below. Without one the header is a
    // strip at the top, 14 high in a box of height 50 and capped at 18 from a height of about 64.
    box.header = header ? QRectF(header->x() + 4, header->y() + 1, header->width() - 8, header->height() - 2)
                        : QRectF(b.x() + 4, b.y() + 2, b.width() - 8, std::min(18.0, 0.28 * b.height()));
    QList<QRectF> rows;
    for (const QRectF& c : lists.rowCandidates) {
        if (inGrown(b, 3, centreOf(c)))
            rows.append(c);
    }
    // Without drawn row bands the rows are left to the text: a fixed pitch that is not the drawn one cuts
    // lines in two and puts one line into two rows.
    if (rows.isEmpty())
        return box;
    // The pitch is the height of the last band in document order, which need not be the lowest
    // one.
    const double pitch = rows.last().height();
    double top = box.header.isNull() ? b.y() + 16 : box.header.y() + box.header.height();
    double bottom = top;
    for (const QRectF& r : std::as_const(rows))
        bottom = std::max(bottom, r.y() + r.height());
    // Space for another row below the lowest band means that row was drawn without a band. With a
    // pitch of 20, a band ending at 180 in a box ending at 200 leaves 20, more than 6, so the rows
    // reach to 200.
    if ((b.y() + b.height()) - bottom > 0.3 * pitch)
        bottom += pitch;
    // Huge user-space numbers would make the loop endless (top + pitch == top) or exhaust memory: the
    // rows of one box stop at a bound no drawn table reaches.
    constexpr int kMaxRows = 4096;
    if (pitch > 0) {
        // Rows fill an even grid from the header down, also where no band was drawn. With a pitch
        // of 20, from 120 to 200 they start at 120, 140, 160 and 180; at 200 the test 200.5 > 209
        // ends the loop. A remainder of less than about half a row adds none.
        while (bottom + 0.5 > top + 0.45 * pitch && box.rows.size() < kMaxRows) {
            box.rows.append(QRectF(b.x() + 5, top, b.width() - 10, pitch));
            top += pitch;
        }
    }
    return box;
}

} // namespace

QTransform parseSvgTransform(const QString& text)
{
    QTransform result;
    if (text.isEmpty())
        return result;
    // Other functions, such as skewX, do not match and have no effect; neither has a listed one
    // with too few numbers, as `t` then stays the identity.
    static const QRegularExpression function(QStringLiteral("(translate|scale|matrix|rotate)\\s*\\(([^)]*)\\)"));
    static const QRegularExpression separator(QStringLiteral("[,\\s]+"));
    QRegularExpressionMatchIterator it = function.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        QList<double> n;
        for (const QString& part : match.captured(2).split(separator, Qt::SkipEmptyParts))
            n.append(svgFiniteNumber(part));
        QTransform t;
        if (name == QLatin1String("translate") && !n.isEmpty()) {
            t.translate(n.at(0), n.size() > 1 ? n.at(1) : 0.0);
        } else if (name == QLatin1String("scale") && !n.isEmpty()) {
            // A single factor scales both axes, whereas a single translate number moves along x
            // alone.
            t.scale(n.at(0), n.size() > 1 ? n.at(1) : n.at(0));
        } else if (name == QLatin1String("rotate") && !n.isEmpty()) {
            if (n.size() >= 3) {
                // Calls on a QTransform act on points in reverse order: the centre is first moved
                // to the origin, then the turn is made, then the centre is moved back.
                t.translate(n.at(1), n.at(2));
                t.rotate(n.at(0));
                t.translate(-n.at(1), -n.at(2));
            } else {
                t.rotate(n.at(0));
            }
        } else if (name == QLatin1String("matrix") && n.size() >= 6) {
            t = QTransform(n.at(0), n.at(1), n.at(2), n.at(3), n.at(4), n.at(5));
        }
        // Points are row vectors in Qt, so the new function goes on the left and acts before those
        // written earlier. In "translate(10,0) scale(2)" the point (3, 0) becomes (6, 0) and then
        // (16, 0).
        result = t * result;
    }
    return result;
}

double svgNumberAttribute(const QXmlStreamReader& reader, const char* name, double defaultValue)
{
    const QStringView value = reader.attributes().value(QLatin1String(name));
    if (value.isEmpty())
        return defaultValue;
    return svgFiniteNumber(value.toString());
}

QList<double> parseSvgNumberList(const QString& text)
{
    QList<double> numbers;
    const int n = text.size();
    int i = 0;
    const auto isDigit = [](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.isDigit(); };
    while (i < n) {
        const QChar c = text.at(i);
        if (!(isDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))) {
            ++i;
            continue;
        }
        const int start = i;
        // A sign is taken only at the start of a number or right after its exponent letter;
        // elsewhere it begins the next number, so "10-5" gives 10 and -5.
        if (c == QLatin1Char('+') || c == QLatin1Char('-'))
            ++i;
        bool dot = false;
        while (i < n) {
            const QChar d = text.at(i);
            if (isDigit(d)) {
                ++i;
            } else if (d == QLatin1Char('.') && !dot) {
                dot = true;
                ++i;
            } else if (d == QLatin1Char('e') || d == QLatin1Char('E')) {
                ++i;
                if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
                    ++i;
            } else {
                break;
            }
        }
        bool ok = false;
        const double value = svgFiniteNumber(text.mid(start, i - start), &ok);
        if (ok)
            numbers.append(value);
        else
            ++i; // a token that does not convert is skipped with the character after it
    }
    return numbers;
}

void recordConnector(QList<RecognizedLink>& links, QMap<std::pair<int, int>, int>& index, int from, int to,
                     QPointF a, QPointF b)
{
    // A negative index means that no box was near that end, and a connector from a box to itself
    // is no link.
    if (from < 0 || to < 0 || from == to)
        return;
    RecognizedLink link;
    link.from = from;
    link.to = to;
    link.line = QLineF(a, b);
    link.hasLine = link.line.length() > 1;
    // The smaller index goes first, so that 2 to 5 and 5 to 2 share the key (2, 5).
    const std::pair<int, int> key(std::min(from, to), std::max(from, to));
    const auto found = index.constFind(key);
    if (found == index.constEnd()) {
        // The map holds positions in `links`, so between calls nothing may be removed from that
        // list or reordered.
        index.insert(key, links.size());
        links.append(link);
        return;
    }
    RecognizedLink& stored = links[found.value()];
    // The longer drawing replaces the whole link, its direction included: a later, longer 5 to 2
    // turns a stored 2 to 5 around.
    if (link.hasLine && (!stored.hasLine || link.line.length() > stored.line.length()))
        stored = link;
}

bool readSvgShapesFromBytes(const QByteArray& bytes, RecognitionResult& result, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // These two are filled during the walk itself, so they must start empty. Boxes, texts and
    // links are replaced only after the walk has found something.
    result.markerRects.clear();
    result.tickRects.clear();
    // The identity at the bottom stays for the whole walk, so that last() has a value at every
    // element.
    QList<QTransform> stack {QTransform()};
    ShapeLists lists;
    QString pending;
    QPointF anchor(0, 0);
    double fontSize = 12;
    bool inText = false;

    // The shapes need no pictures: the bytes of embedded ones are never read as XML.
    QList<DataUriSpan> pictures;
    const QByteArray document = withoutDataUris(svgWithAsciiMarkup(bytes), "data:,", &pictures);
    QXmlStreamReader reader(document);
    XmlExpansionBudget budget(document);
    // A syntax error ends the loop like the end of the document does, and the shapes read up to
    // that point are still used.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = budget.readNext(reader);
        if (token == QXmlStreamReader::StartElement) {
            const QString transformText = reader.attributes().value(QLatin1String("transform")).toString();
            // Each start element pushes one entry, even without a transform of its own, so that
            // each end element can pop one. The element's own transform stands on the left and
            // acts before its parents'.
            stack.append(transformText.isEmpty() ? stack.last() : parseSvgTransform(transformText) * stack.last());
            const QTransform& t = stack.last();
            const QStringView name = reader.name();
            if (name == QLatin1String("rect")) {
                readRect(reader, t, lists, result);
            } else if (name == QLatin1String("line")) {
                lists.lines.append(QLineF(t.map(QPointF(svgNumberAttribute(reader, "x1", 0), svgNumberAttribute(reader, "y1", 0))),
                                          t.map(QPointF(svgNumberAttribute(reader, "x2", 0), svgNumberAttribute(reader, "y2", 0)))));
            } else if (name == QLatin1String("polygon") || name == QLatin1String("polyline")) {
                readPointList(reader, name == QLatin1String("polygon"), t, lists, result);
            } else if (name == QLatin1String("path")) {
                parseSvgPathData(reader.attributes().value(QLatin1String("d")).toString(), t, lists.boxes,
                                 lists.headerCandidates, lists.lines, lists.polylines);
            } else if (name == QLatin1String("text")) {
                pending.clear();
                // The anchor is kept in the element's own coordinates and mapped when the text
                // ends, as a tspan may still move it.
                anchor = QPointF(svgNumberAttribute(reader, "x", 0), svgNumberAttribute(reader, "y", 0));
                const QString size = reader.attributes().value(QLatin1String("font-size")).toString();
                fontSize = size.isEmpty() ? 12.0 : svgFiniteNumber(size);
                inText = true;
            } else if (name == QLatin1String("tspan") && inText) {
                // A tspan replaces only the coordinate it gives: with y alone, a new line keeps
                // the x of the text before it.
                if (reader.attributes().hasAttribute(QLatin1String("x")))
                    anchor.setX(svgNumberAttribute(reader, "x", anchor.x()));
                if (reader.attributes().hasAttribute(QLatin1String("y")))
                    anchor.setY(svgNumberAttribute(reader, "y", anchor.y()));
            }
        } else if (token == QXmlStreamReader::Characters && inText) {
            // One text can arrive in several pieces, between entities for example, so they are
            // joined until an end tag.
            pending += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = reader.name();
            if (inText && (name == QLatin1String("text") || name == QLatin1String("tspan"))) {
                const QString t = normalizeWhitespace(pending);
                if (!t.isEmpty()) {
                    // This has to come before the pop below, while the top of the stack is still
                    // the transform of the element that ends.
                    const QPointF p = stack.last().map(anchor);
                    // The extent is estimated from the baseline: ten characters at size 12 give a
                    // block 66 wide and 14.4 high whose top lies 12 above the anchor.
                    lists.texts.append(TextBlock {QRectF(p.x(), p.y() - fontSize,
                                                         std::max(8.0, t.size() * fontSize * 0.55), 1.2 * fontSize),
                                                  t, false});
                }
                pending.clear();
                // After a tspan the text element goes on, so later characters are still collected.
                if (name == QLatin1String("text"))
                    inText = false;
            }
            if (stack.size() > 1)
                stack.removeLast();
        }
    }

    // Checked before anything else is replaced: the marks gathered so far are taken back, and the
    // earlier boxes, texts and links stay.
    if (budget.exceeded()) {
        result.markerRects.clear();
        result.tickRects.clear();
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    dropNonFiniteShapes(lists, result);
    // Both arguments come from the same unmerged list, so that each rule flag belongs to the box
    // at its index. Link indexes below refer to `merged`, and result.boxes must keep its order.
    const QList<QRectF> merged = mergeBoxes(lists.boxes, boxesWithInnerRules(lists.boxes, lists.lines));
    if (merged.isEmpty() && lists.texts.isEmpty())
        return false;

    result.boxes.clear();
    for (const QRectF& b : merged)
        result.boxes.append(boxWithBands(b, lists));
    result.texts = lists.texts;
    if (!result.texts.isEmpty())
        result.assignTextBlocksToBoxes(result.texts);

    // A route's bends pass near other boxes: only its two ends attach within the search radius, a bend
    // only when it lies on a box. The segments of a route end at its bends as well.
    QSet<std::pair<double, double>> bends;
    for (const QList<QPointF>& points : std::as_const(lists.polylines)) {
        // The first and last points are left out, as they are the ends that may search the wide
        // radius.
        for (int k = 1; k + 1 < points.size(); ++k)
            bends.insert({points.at(k).x(), points.at(k).y()});
    }
    const auto attach = [&](QPointF p, bool bend) { return nearestBoxIndex(merged, p, bend ? 2 : 26); };
    // Comparing exact coordinates works because the segments were built from these very points. A
    // separate line that ends exactly on a bend is treated as a bend too.
    const auto isBend = [&](QPointF p) { return bends.contains({p.x(), p.y()}); };

    QList<RecognizedLink> links;
    QMap<std::pair<int, int>, int> index;
    for (const QList<QPointF>& points : std::as_const(lists.polylines)) {
        if (points.size() < 2)
            continue;
        const QRectF b = pointsBoundingBox(points);
        // A route less than 16 in both directions is too small to join boxes.
        if (b.width() < 16 && b.height() < 16)
            continue;
        QList<int> takenBoxes;
        QList<QPointF> takenPoints;
        for (int k = 0; k < points.size(); ++k) {
            const QPointF& p = points.at(k);
            const int m = attach(p, k > 0 && k + 1 < points.size());
            // Neighbouring points on the same box count once, with the first of them as the link's
            // end. Points that reach box 0, box 0, nothing and box 3 leave boxes 0 and 3.
            if (m < 0 || (!takenBoxes.isEmpty() && takenBoxes.last() == m))
                continue;
            takenBoxes.append(m);
            takenPoints.append(p);
        }
        if (takenBoxes.size() >= 2) {
            // A route that touches several boxes links them in turn: 0, 2, 5 gives 0 to 2 and 2 to
            // 5, not 0 to 5.
            for (int k = 1; k < takenBoxes.size(); ++k)
                recordConnector(links, index, takenBoxes.at(k - 1), takenBoxes.at(k), takenPoints.at(k - 1),
                                takenPoints.at(k));
        } else {
            recordConnector(links, index, nearestBoxIndex(merged, points.first(), 26),
                            nearestBoxIndex(merged, points.last(), 26), points.first(), points.last());
        }
    }
    // Single lines come after the routes. They include the segments of those routes, and
    // recordConnector folds a pair already linked into its stored entry.
    for (const QLineF& line : std::as_const(lists.lines)) {
        if (line.length() < 14)
            continue;
        recordConnector(links, index, attach(line.p1(), isBend(line.p1())), attach(line.p2(), isBend(line.p2())),
                        line.p1(), line.p2());
    }
    result.links = links;
    return true;
}

bool readSvgShapes(const QString& path, RecognitionResult& result, bool* tooLarge)
{
    QByteArray bytes;
    // This limit is on the file's own size; growth by XML entities is checked separately while the
    // bytes are parsed.
    if (!readFileUpTo(path, kMaxInflatedBytes, bytes, tooLarge))
        return false;
    return readSvgShapesFromBytes(bytes, result, tooLarge);
}

QByteArray selfContainedSvg(const QByteArray& bytes, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // Embedded pictures are cut out before the XML is read and put back, checked, as it is written.
    const QByteArray marker = freshMarker();
    QList<DataUriSpan> spans;
    // The spans are positions in this array, so it must stay unchanged until the last picture has
    // been cut from it.
    QByteArray document = svgWithAsciiMarkup(bytes);
    const QByteArray lean = withoutDataUris(document, marker, &spans);
    QList<QByteArray> pictures;
    EmbeddedPictureBudget pictureBudget;
    for (const DataUriSpan& span : std::as_const(spans)) {
        bool pictureTooLarge = false;
        // Every span adds an entry, whatever the check returns, because the number behind a marker
        // is an index into this list. The budget is shared by the pictures of the document.
        pictures.append(checkedPictureUri(QByteArrayView(document).sliced(span.start, span.length),
                                          pictureBudget, &pictureTooLarge));
        // One picture over the limit refuses the whole document instead of leaving that picture
        // out.
        if (pictureTooLarge) {
            if (tooLarge)
                *tooLarge = true;
            return QByteArray();
        }
    }
    document = QByteArray();
    const QString markerText = QString::fromLatin1(marker);
    QXmlStreamReader reader(lean);
    XmlExpansionBudget budget(lean);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    while (!reader.atEnd()) {
        // Token types without a case are not written. That drops comments, processing
        // instructions, the DTD and the XML declaration; without a declaration XML is read as
        // UTF-8, which is what the writer produces.
        switch (budget.readNext(reader)) {
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            // The reader does not list namespace declarations among the attributes. Without this
            // copy, prefixes such as "xlink:" would be undeclared in the output, since names are
            // written with their prefix as plain text.
            for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations()) {
                const QString name = declaration.prefix().isEmpty()
                                         ? QStringLiteral("xmlns")
                                         : QStringLiteral("xmlns:") + declaration.prefix().toString();
                writer.writeAttribute(name, declaration.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                // name() is the part after the prefix, so this catches "href" and "xlink:href"
                // alike.
                if (attribute.name() != QLatin1String("href")) {
                    writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
                    continue;
                }
                const QString kept = keptReference(reader.name() == QLatin1String("image"), attribute.value(),
                                                   markerText, pictures);
                if (!kept.isEmpty())
                    writer.writeAttribute(attribute.qualifiedName().toString(), kept);
            }
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (budget.exceeded() && tooLarge)
        *tooLarge = true;
    // After a reader error `out` holds a document cut off midway, so nothing is returned instead
    // of that part.
    if (reader.hasError())
        return QByteArray();
    return out;
}
