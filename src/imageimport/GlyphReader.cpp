// The built-in glyph reader: templates, glyph cells, line cutting and the two reading entries.
#include "imageimport/GlyphReader.h"

#include "imageimport/EventLoopYield.h"
#include "imageimport/PixelComponents.h"
#include "imageimport/TextRules.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Reads printed names from a picture by comparing each patch of ink with characters drawn in bold
// fonts. A line is cut into connected regions, pieces of one letter are joined, and each resulting
// box is cropped, scaled to a fixed cell, packed into bits and matched by overlap. One entry takes
// a rectangle of a diagram, thresholds it itself and reads it as a single line; the other takes a
// bitmap already in two levels and finds the lines in each region first. Template sets are shared
// by the whole process behind a mutex, and a second mutex guards a log of requested heights.
constexpr int kCellWidth = 16;
// Width times height must stay 384, the number of bits in the six words of GlyphCellBits; packCell
// indexes that array without a bounds check.
constexpr int kCellHeight = 24;

// A picture already in grey comes back as a shared copy without conversion. Callers rely on the
// result having one byte per pixel when they walk its scan lines.
QImage asGrey(const QImage& image)
{
    return image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
}

int clampHeight(int height)
{
    return std::clamp(height, 10, 28);
}

// Expects a grey image of at least 16 × 24, as normalizeGlyph makes it. Pixel (3, 5) has index 5 ·
// 16 + 3 = 83 and so becomes bit 19 of word 1.
GlyphCellBits packCell(const QImage& cell)
{
    GlyphCellBits bits {};
    for (int y = 0; y < kCellHeight; ++y) {
        const uchar* line = cell.constScanLine(y);
        for (int x = 0; x < kCellWidth; ++x) {
            // The limit lies above the 128 used for cropping, so somewhat lighter edge pixels,
            // which smooth scaling produces, still count as ink.
            if (line[x] < 140) {
                const int index = y * kCellWidth + x;
                bits[index / 64] |= quint64(1) << (index % 64);
            }
        }
    }
    return bits;
}

// Shared ink divided by the ink of either cell: 90 common bits out of 120 set in one or both give
// 0.75. Two empty cells give 0 instead of a division by zero.
double jaccard(const GlyphCellBits& a, const GlyphCellBits& b)
{
    int both = 0;
    int either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += __builtin_popcountll(a[i] & b[i]);
        either += __builtin_popcountll(a[i] | b[i]);
    }
    return either == 0 ? 0.0 : double(both) / double(either);
}

double inkAspect(const QImage& ink)
{
    return double(ink.width()) / double(std::max(ink.height(), 1));
}

// The order of families and characters matters: classifyGlyph keeps the earlier template on a tie,
// so Verdana goes before Tahoma and Arial. Drawing text needs a running QGuiApplication.
QList<GlyphTemplate> renderTemplates(int pixelSize)
{
    QList<GlyphTemplate> templates;
    const QString& characters = glyphCharacterSet();
    templates.reserve(3 * characters.size());
    for (const char* family : {"Verdana", "Tahoma", "Arial"}) {
        QFont font(QString::fromLatin1(family), -1, -1, false);
        font.setPixelSize(pixelSize);
        font.setWeight(QFont::Bold);
        font.setStyleStrategy(QFont::PreferAntialias);
        const QFontMetrics metrics(font);
        for (QChar c : characters) {
            const QString text(c);
            // The extra two pixels leave a one-pixel margin around the advance box, matching the
            // offset of 1 in drawText; the minimum sizes keep the image valid for a character with
            // no advance.
            QImage image(std::max(metrics.horizontalAdvance(text), 4) + 2, std::max(metrics.height(), 8) + 2,
                         QImage::Format_Grayscale8);
            image.fill(255);
            {
                // The inner block ends the painter before the image is shared with the template
                // and read for its ink.
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(QPoint(1, metrics.ascent() + 1), text);
            }
            GlyphTemplate glyph;
            glyph.character = c;
            glyph.image = image;
            const QImage ink = cropToInk(image);
            // A character that draws nothing stays in the list, so the set's size is constant, but
            // classifyGlyph passes over it.
            glyph.hasInk = !ink.isNull();
            if (glyph.hasInk) {
                glyph.aspect = inkAspect(ink);
                glyph.cell = packCell(normalizeGlyph(ink));
            }
            templates.append(glyph);
        }
    }
    return templates;
}

QMutex& requestMutex()
{
    static QMutex mutex;
    return mutex;
}

// Touch this list only while requestMutex is held; readTextBlocks may run on several threads at
// once.
QList<int>& templateRequests()
{
    static QList<int> requests;
    return requests;
}

// All four edges are inclusive, hence the + 1 in both sizes: a single pixel has width 1.
struct Box {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Scans for ink not yet claimed and grows a bounding box over each region found. Coordinates are
// those of the copy, and the result is ordered by left edge, which joinPieces and the gap test in
// readTextLine depend on.
QList<Box> glyphBoxes(const QImage& copy)
{
    const int w = copy.width();
    const int h = copy.height();
    std::vector<uchar> taken(size_t(w) * size_t(h), 0);
    std::vector<QPoint> queue;
    QList<Box> boxes;
    const auto claim =
        claimUntaken(taken, w, [&copy](int x, int y) { return copy.constScanLine(y)[x] < 128; });
    // Column by column: glyphs that begin in one column keep their top-down order through the sort below.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            if (!claim(x, y))
                continue;
            Box box{x, y, x, y};
            walkRegion(QPoint(x, y), w, h, queue, claim, [&box](QPoint p) {
                box.left = std::min(box.left, p.x());
                box.right = std::max(box.right, p.x());
                box.top = std::min(box.top, p.y());
                box.bottom = std::max(box.bottom, p.y());
            });
            // Regions below four pixels are dropped as specks; a dot of 2 × 2 just survives.
            if (queue.size() >= 4)
                boxes.append(box);
        }
    }
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
    return boxes;
}

// Merges neighbours in left-to-right order, such as the dot and stem of an i. After a merge the
// index stays put, so the grown box is tested against the next one too and a letter in three
// pieces can come together.
void joinPieces(QList<Box>& boxes)
{
    int i = 0;
    while (i + 1 < boxes.size()) {
        Box& a = boxes[i];
        const Box& b = boxes.at(i + 1);
        const int cx = (b.left + b.right) / 2;
        // Stacked means one box lies above or below the other, with up to a row of overlap. A dot
        // in rows 3–4 and a stem in rows 8–20, both in columns 10–11, have cx = 10 and 8 + 1 >= 4,
        // so they become one box of rows 3–20.
        const bool stacked = b.bottom <= a.top + 1 || b.top + 1 >= a.bottom;
        const bool dotAndStem = cx >= a.left - 1 && cx <= a.right + 1 && stacked;
        const bool touching = b.left <= a.right + 1 && b.right >= a.left - 1 && b.top <= a.bottom + 1
                              && b.bottom >= a.top - 1;
        // Touching boxes are joined only if one is at most three pixels wide, a likely fragment;
        // two full letters that touch stay apart.
        const bool narrow = std::min(a.width(), b.width()) <= 3;
        if (dotAndStem || (touching && narrow)) {
            a.left = std::min(a.left, b.left);
            a.top = std::min(a.top, b.top);
            a.right = std::max(a.right, b.right);
            a.bottom = std::max(a.bottom, b.bottom);
            // This invalidates b, so its edges must have been taken over before.
            boxes.removeAt(i + 1);
        } else {
            ++i;
        }
    }
}

// The edges of a span clamped into [lo, hi]; a span inside stays exactly as it was. False for a span
// with an edge that is not a number. A picture's numbers can lie far outside int, and converting such a
// coordinate to whole pixels would overflow.
bool clampSpan(double start, double extent, double lo, double hi, double* clampedStart, double* clampedExtent)
{
    // The sum is also not a number when start and extent are opposite infinities, so testing both
    // edges catches that case.
    const double end = start + extent;
    if (std::isnan(start) || std::isnan(end))
        return false;
    // The extent is handed back as given, since recomputing it as end minus start could change its
    // last bits and with them the rounding to pixels.
    if (start >= lo && start <= hi && end >= lo && end <= hi) {
        *clampedStart = start;
        *clampedExtent = extent;
        return true;
    }
    *clampedStart = std::clamp(start, lo, hi);
    *clampedExtent = std::clamp(end, lo, hi) - *clampedStart;
    return true;
}

// The rectangle as whole pixels, as QRectF::toRect gives them, with its edges first clamped to lie
// at most kPixelSlack outside `bounds`, far enough that the clamping changes no pixel inside. False for
// a rectangle with an edge that is not a number.
constexpr double kPixelSlack = 1 << 24;

// *pixels is written only on success, so callers must check the result before using it.
bool toPixelRectNear(const QRectF& rect, const QRect& bounds, QRect* pixels)
{
    double x = 0, y = 0, w = 0, h = 0;
    if (!clampSpan(rect.x(), rect.width(), bounds.left() - kPixelSlack, bounds.right() + kPixelSlack, &x,
                   &w) ||
        !clampSpan(rect.y(), rect.height(), bounds.top() - kPixelSlack, bounds.bottom() + kPixelSlack, &y,
                   &h))
        return false;
    *pixels = QRectF(x, y, w, h).toRect();
    return true;
}

// The edges are inclusive and in the copy's coordinates. A null character means that no template
// was near enough.
QChar classifyPart(const QImage& copy, int left, int top, int right, int bottom,
                   const QList<GlyphTemplate>& templates)
{
    const QImage part = copy.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
    return classifyGlyph(part, templates, nullptr);
}

} // namespace

const QString& glyphCharacterSet()
{
    // There is no space here: readTextLine makes spaces from gaps between boxes.
    static const QString characters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.()");
    return characters;
}

// The lock is held while a missing set is drawn, so threads wanting the same height draw it once
// and the others wait. Clamping before the lookup limits the cache to 19 sets; heights 3 and 10
// share one.
QList<GlyphTemplate> buildGlyphTemplates(int textHeight)
{
    const int pixelSize = clampHeight(textHeight);
    static QMutex mutex;
    static QHash<int, QList<GlyphTemplate>> cache;
    QMutexLocker locker(&mutex);
    auto found = cache.constFind(pixelSize);
    if (found != cache.constEnd())
        return found.value();
    QList<GlyphTemplate> templates = renderTemplates(pixelSize);
    cache.insert(pixelSize, templates);
    return templates;
}

QImage cropToInk(const QImage& image)
{
    const QImage grey = asGrey(image);
    // The edges start inside out, so the first ink pixel sets all four; right still at −1
    // afterwards means no ink, which also covers a null image.
    int left = grey.width();
    int top = grey.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return QImage();
    return grey.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// Ink of 5 × 10 is scaled by min(14/5, 22/10) = 2.2 to 11 × 22 and placed at left 2, top 1. An
// image without ink gives a blank white cell.
QImage normalizeGlyph(const QImage& image)
{
    QImage cell(kCellWidth, kCellHeight, QImage::Format_Grayscale8);
    cell.fill(255);
    const QImage ink = cropToInk(image);
    if (ink.isNull())
        return cell;
    // Smooth scaling may return another pixel format; the row copy below needs one byte per pixel
    // again.
    const QImage scaled = ink.scaled(kCellWidth - 2, kCellHeight - 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_Grayscale8);
    const int left = (kCellWidth - scaled.width()) / 2;
    const int top = (kCellHeight - scaled.height()) / 2;
    for (int y = 0; y < scaled.height(); ++y) {
        const uchar* from = scaled.constScanLine(y);
        uchar* to = cell.scanLine(top + y) + left;
        std::copy(from, from + scaled.width(), to);
    }
    return cell;
}

QChar classifyGlyph(const QImage& glyph, const QList<GlyphTemplate>& templates, double* score)
{
    // Set first, so the early return for a blank glyph or an empty template list leaves a defined
    // score.
    if (score)
        *score = 0.0;
    const QImage ink = cropToInk(glyph);
    if (ink.isNull() || templates.isEmpty())
        return QChar();
    const double aspect = inkAspect(ink);
    const GlyphCellBits cell = packCell(normalizeGlyph(ink));
    double best = 0.0;
    int winner = -1;
    for (int i = 0; i < templates.size(); ++i) {
        const GlyphTemplate& t = templates.at(i);
        if (!t.hasInk)
            continue;
        // Scaling keeps the aspect, so very unlike shapes are ruled out before the bit comparison:
        // a glyph of 3 × 12 (0.25) skips templates wider than 0.75, and one of 12 × 12 skips those
        // below 0.48. Glyphs from 0.42 to 0.9 meet every template that has ink.
        if (aspect < 0.42 && t.aspect > 0.75)
            continue;
        if (aspect > 0.9 && t.aspect < 0.48)
            continue;
        const double overlap = jaccard(cell, t.cell);
        // The first template compared is taken even at overlap 0; after that only a strictly
        // better one wins.
        if (winner < 0 || overlap > best) {
            best = overlap;
            winner = i;
        }
    }
    if (score)
        *score = best;
    // The score has already been stored, so a caller sees how near a rejected glyph came.
    if (winner < 0 || best < 0.2)
        return QChar();
    return templates.at(winner).character;
}

QString readTextLine(const QImage& bitmap, const QRect& line, const QList<GlyphTemplate>& templates)
{
    // Clipping first keeps the copy within the bitmap. From here on all coordinates are relative
    // to the clipped line, which must be at least 4 wide and 5 high.
    const QRect clipped = line.intersected(bitmap.rect());
    if (clipped.width() <= 3 || clipped.height() <= 4)
        return QString();
    const QImage copy = asGrey(bitmap.copy(clipped));
    const int lineHeight = copy.height();
    QList<Box> boxes = glyphBoxes(copy);
    joinPieces(boxes);

    QString text;
    int previousRight = -100;
    bool first = true;
    // The gap grows with the line: 20 rows give 9, so a space needs an edge difference of 10 or
    // more, while 10 rows fall back to the minimum of 5.
    const int spaceGap = std::max(5, int(0.45 * lineHeight));
    for (const Box& box : std::as_const(boxes)) {
        // Flat boxes, such as a thin dash, are skipped without moving previousRight, so the next
        // gap is measured across them.
        if (box.height() <= 3 || box.width() <= 0)
            continue;
        if (!first && box.left - previousRight > spaceGap)
            text += QLatin1Char(' ');
        first = false;
        // A box this wide is taken for two letters run together and cut in the middle. With 20
        // rows the limit is 29; a box of 31 columns is read as 15 and 16.
        if (box.width() > 1.45 * lineHeight) {
            const int half = box.width() / 2;
            const QChar left = classifyPart(copy, box.left, box.top, box.left + half - 1, box.bottom, templates);
            const QChar right = classifyPart(copy, box.left + half, box.top, box.right, box.bottom, templates);
            if (!left.isNull())
                text += left;
            if (!right.isNull())
                text += right;
        } else {
            const QChar c = classifyPart(copy, box.left, box.top, box.right, box.bottom, templates);
            if (!c.isNull())
                text += c;
        }
        // Moved even when the character was not recognised, so an unread glyph leaves no false
        // space.
        previousRight = box.right;
    }
    return normalizeWhitespace(text);
}

// For a picture of 800 × 600 over a frame of 400 × 300 at (100, 50), the scale is 2 and a
// rectangle of 50 × 20 at (150, 100) maps to 100 × 40 at (100, 100). The margin is added after
// scaling, in picture pixels.
QRect diagramRectToPixelRect(const QRectF& rect, const QImage& picture, const QRectF& frame, int margin)
{
    // Frame sides below 1 count as 1, which avoids dividing by zero for an empty frame.
    const double sx = picture.width() / std::max(frame.width(), 1.0);
    const double sy = picture.height() / std::max(frame.height(), 1.0);
    const QRectF mapped((rect.x() - frame.x()) * sx, (rect.y() - frame.y()) * sy, rect.width() * sx,
                        rect.height() * sy);
    QRect pixels;
    if (!toPixelRectNear(mapped, picture.rect(), &pixels))
        return QRect();
    return pixels.adjusted(-margin, -margin, margin, margin).intersected(picture.rect());
}

// Makes its own two-level copy, leaving the picture untouched, and reads the whole rectangle as
// one line. The context's templates are replaced when the height changes, so one context must not
// be used by two threads at once.
QString readTextInRect(const GlyphReaderContext& context, const QRectF& rect)
{
    if (!context.picture || !context.frame || !context.templateHeight || !context.templates)
        return QString();
    const QImage& picture = *context.picture;
    const QRect pixels = diagramRectToPixelRect(rect, picture, *context.frame, 0).intersected(picture.rect());
    if (pixels.width() <= 5 || pixels.height() <= 5)
        return QString();
    QImage grey = picture.copy(pixels).convertToFormat(QImage::Format_Grayscale8);

    int histogram[256] = {};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[line[x]];
    }
    // The most frequent level on each side of 128 stands for ink and for paper; on a tie the
    // darker level is kept.
    int dark = 0;
    int light = 128;
    int darkCount = 0;
    int lightCount = 0;
    for (int v = 0; v < 128; ++v) {
        darkCount += histogram[v];
        if (histogram[v] > histogram[dark])
            dark = v;
    }
    for (int v = 128; v < 256; ++v) {
        lightCount += histogram[v];
        if (histogram[v] > histogram[light])
            light = v;
    }
    // The midpoint adapts to faint or tinted pictures: peaks at 60 and 240 give 150. With one side
    // empty there is no second peak to average, so a fixed level is used. The darker side becomes
    // ink in either case.
    const int threshold = (darkCount == 0 || lightCount == 0) ? 140 : (dark + light) / 2;
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            line[x] = line[x] >= threshold ? 255 : 0;
    }

    // Compared after clamping, so rectangles 28 and 40 pixels high use the same templates without
    // a new lookup.
    const int height = clampHeight(pixels.height());
    if (height != *context.templateHeight) {
        *context.templates = buildGlyphTemplates(height);
        *context.templateHeight = height;
    }
    return readTextLine(grey, grey.rect(), *context.templates);
}

// Counts ink per row, takes each unbroken run of rows with enough ink as a line, and reads it with
// templates of that run's height. Each block's rectangle spans the full inner width of its region,
// not just the letters.
QList<TextBlock> readTextBlocks(const QImage& bitmap, const QList<QRectF>& regions)
{
    QList<TextBlock> blocks;
    const QImage grey = asGrey(bitmap);
    QList<GlyphTemplate> templates;
    int templateHeight = -1;
    for (const QRectF& region : regions) {
        QRect inner;
        // The inset keeps ink along a region's border, such as its outline, from counting as text.
        if (!toPixelRectNear(region.adjusted(5, 4, -5, -4), grey.rect(), &inner))
            continue;
        inner = inner.intersected(grey.rect());
        if (inner.width() <= 9 || inner.height() <= 7)
            continue;
        // Wider regions need more ink per row, so stray pixels do not join lines: 2 below a width
        // of 120, then 3 at 120 and 5 at 200.
        const int needed = inner.width() < 120 ? 2 : inner.width() / 40;
        QList<bool> textRow(inner.height(), false);
        for (int row = 0; row < inner.height(); ++row) {
            const uchar* line = grey.constScanLine(inner.top() + row);
            int count = 0;
            for (int x = inner.left(); x <= inner.right(); ++x)
                count += line[x] < 128 ? 1 : 0;
            textRow[row] = count >= needed;
        }
        int row = 0;
        while (row < inner.height()) {
            if (!textRow.at(row)) {
                ++row;
                continue;
            }
            const int start = row;
            while (row < inner.height() && textRow.at(row))
                ++row;
            const int length = row - start;
            // Runs of up to five rows, such as rules, are passed over; row already stands behind
            // the run, so the loop moves on.
            if (length <= 5)
                continue;
            const QRect lineRect(inner.left(), inner.top() + start, inner.width(), length);
            const int height = clampHeight(length);
            // templateHeight starts at −1, which no clamped height equals, so the first line
            // fetches its templates.
            if (height != templateHeight) {
                {
                    // Logged on every change of height, even if the set is already cached: lines
                    // of 12, 20 and 12 rows log three entries. The block releases this lock before
                    // the templates are built.
                    QMutexLocker locker(&requestMutex());
                    templateRequests().append(height);
                }
                templates = buildGlyphTemplates(height);
                templateHeight = height;
            }
            const QString text = readTextLine(grey, lineRect, templates);
            if (!text.isEmpty()) {
                blocks.append(TextBlock {QRectF(lineRect), text, false});
                // Other handlers may run here on the GUI thread; they must not change the list
                // behind regions, which is still being walked.
                yieldToEventLoopOnGuiThread();
            }
        }
    }
    return blocks;
}

// Returns a copy made under the lock, so later requests do not alter it.
QList<int> glyphTemplateRequestsForTesting()
{
    QMutexLocker locker(&requestMutex());
    return templateRequests();
}

// Empties only the log; the cached template sets stay.
void clearGlyphTemplateRequestsForTesting()
{
    QMutexLocker locker(&requestMutex());
    templateRequests().clear();
}
