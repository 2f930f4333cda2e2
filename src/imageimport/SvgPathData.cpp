// SVG path data: tokens, commands, subpaths and their shape classes.
#include "imageimport/SvgPathData.h"

#include <QPolygonF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Turns the text of an SVG path into points and sorts its subpaths by shape. Tokens feed a current
// command and a queue of numbers; once the queue holds enough for that command, its end point is
// mapped and joins the open subpath. A move, a close or the end of the text hands the subpath to
// the classifier, which appends to the caller's lists and starts afresh. Curves and arcs are
// reduced to their end points. The number and rectangle helpers also serve the shape reader.
double svgFiniteNumber(const QString& text, bool* ok)
{
    bool converted = false;
    const double value = text.toDouble(&converted);
    if (ok)
        *ok = converted;
    // `ok` tells whether the text converted, not whether the value was finite: "inf" gives 0 with
    // `ok` true.
    return converted && std::isfinite(value) ? value : 0.0;
}

QRectF pointsBoundingBox(const QList<QPointF>& points)
{
    return QPolygonF(points).boundingRect();
}

bool isRectangleLike(const QList<QPointF>& points)
{
    if (points.size() < 4)
        return false;
    const QRectF b = pointsBoundingBox(points);
    if (b.width() < 28 || b.height() < 18)
        return false;
    // A tenth of the shorter side, but at least 3: a 200 × 50 outline allows 5, a 60 × 20 one
    // allows 3.
    const double tol = std::max(3.0, 0.1 * std::min(b.width(), b.height()));
    int count = 0;
    for (const QPointF& p : points) {
        if (std::abs(p.x() - b.left()) <= tol || std::abs(p.x() - (b.left() + b.width())) <= tol
            || std::abs(p.y() - b.top()) <= tol || std::abs(p.y() - (b.top() + b.height())) <= tol)
            ++count;
    }
    // Rounded down: of five points, three must lie near a side (3.5 becomes 3).
    return count >= int(std::floor(0.7 * points.size()));
}

void parseSvgPathData(const QString& d, const QTransform& transform, QList<QRectF>& boxes,
                      QList<QRectF>& headerCandidates, QList<QLineF>& lines, QList<QList<QPointF>>& polylines)
{
    // Numbers need no separator: "10-5.5.5" splits into 10, -5.5 and .5. An exponent stays with
    // its number.
    static const QRegularExpression token(
        QStringLiteral("([MmLlHhVvCcSsQqTtAaZz])|[-+]?\\d*\\.?\\d+(?:[eE][-+]?\\d+)?"));

    QChar command = QLatin1Char('M');
    QList<double> queue;
    QPointF current(0, 0);
    QPointF subpathStart(0, 0);
    QList<QPointF> subpath;
    bool closed = false;

    // The subpath holds mapped points while `current` stays in the path's own coordinates, because
    // relative offsets must be added before the transform.
    const auto addSvgPathPoint = [&](double x, double y) {
        subpath.append(transform.map(QPointF(x, y)));
        current = QPointF(x, y);
    };
    const auto classifySvgSubpath = [&]() {
        // Writers such as Qt's own SVG generator close an outline by a line back to its start instead
        // of "Z": a subpath that ends where it began is closed.
        if (!closed && subpath.size() >= 4 && QLineF(subpath.first(), subpath.last()).length() <= 0.5)
            closed = true;
        if (subpath.size() >= 2) {
            const QRectF b = pointsBoundingBox(subpath);
            const double w = b.width();
            const double h = b.height();
            bool connector = false;
            if (closed) {
                if (w >= 28 && isRectangleLike(subpath)) {
                    // An 80 × 40 outline is a box and an 80 × 20 one a header candidate; 80 × 30
                    // falls between the two and is dropped.
                    if (w >= 60 && h >= 36)
                        boxes.append(b);
                    else if (w >= 50 && h >= 10 && h <= 28)
                        headerCandidates.append(b);
                }
            } else {
                // Writers draw straight connectors as paths too: an open subpath long enough on either
                // side is a connector, whatever its area.
                connector = std::max(w, h) >= 28;
            }
            if (connector) {
                polylines.append(subpath);
                for (int i = 1; i < subpath.size(); ++i) {
                    const QLineF segment(subpath.at(i - 1), subpath.at(i));
                    // Shorter segments stay in the polyline but are left out of the single lines.
                    if (segment.length() >= 10)
                        lines.append(segment);
                }
            }
        }
        subpath.clear();
        closed = false;
    };
    const auto needed = [](QChar c) {
        switch (c.toUpper().toLatin1()) {
        case 'M':
        case 'L':
        case 'T':
            return 2;
        case 'H':
        case 'V':
            return 1;
        case 'S':
        case 'Q':
            return 4;
        case 'C':
            return 6;
        case 'A':
            return 7;
        default:
            return 0;
        }
    };

    QRegularExpressionMatchIterator it = token.globalMatch(d);
    while (it.hasNext()) {
        const QString text = it.next().captured(0);
        if (text.size() == 1 && text.at(0).isLetter()) {
            const QChar c = text.at(0);
            if (c == QLatin1Char('Z') || c == QLatin1Char('z')) {
                // The start is added again before classifying: a move, three lines and "Z" make
                // five points.
                addSvgPathPoint(subpathStart.x(), subpathStart.y());
                closed = true;
                classifySvgSubpath();
                current = subpathStart;
            }
            command = c;
            continue;
        }
        queue.append(svgFiniteNumber(text));
        const int count = needed(command);
        if (count == 0 || queue.size() < count)
            continue;
        const QList<double> n = queue.mid(0, count);
        queue.remove(0, count);
        const bool relative = command.isLower();
        const double ox = relative ? current.x() : 0.0;
        const double oy = relative ? current.y() : 0.0;
        switch (command.toUpper().toLatin1()) {
        case 'M':
            classifySvgSubpath();
            subpathStart = QPointF(n.at(0) + ox, n.at(1) + oy);
            addSvgPathPoint(subpathStart.x(), subpathStart.y());
            // Further pairs after a move are lines: "m 5 5 10 0" moves to (5, 5) and draws to (15,
            // 5).
            command = relative ? QLatin1Char('l') : QLatin1Char('L');
            break;
        case 'L':
        case 'T':
            addSvgPathPoint(n.at(0) + ox, n.at(1) + oy);
            break;
        case 'H':
            addSvgPathPoint(n.at(0) + ox, current.y());
            break;
        case 'V':
            addSvgPathPoint(current.x(), n.at(0) + oy);
            break;
        case 'S':
        case 'Q':
            // The first two numbers are a control point; the curve counts as a straight step to
            // its end.
            addSvgPathPoint(n.at(2) + ox, n.at(3) + oy);
            break;
        case 'C':
            addSvgPathPoint(n.at(4) + ox, n.at(5) + oy);
            break;
        case 'A':
            addSvgPathPoint(n.at(5) + ox, n.at(6) + oy);
            break;
        default:
            break;
        }
    }
    // Neither a move nor a close follows a last open subpath, so it is classified here; an empty
    // one adds nothing.
    classifySvgSubpath();
}
