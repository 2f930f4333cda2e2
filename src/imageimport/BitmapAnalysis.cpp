// Bitmap analysis: thresholding, enclosed regions, box merging and the connector search.
#include "imageimport/BitmapAnalysis.h"

#include "imageimport/BoxGrid.h"
#include "imageimport/CanvasTitleReader.h"
#include "imageimport/GlyphReader.h"
#include "imageimport/GrayPixels.h"
#include "imageimport/PixelComponents.h"
#include "imageimport/TextAssignment.h"
#include "imageimport/TextRules.h"
#include "model/EntityBoxGeometry.h"

#include <QHash>
#include <QPainter>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxSide = kMaxBitmapSide;
constexpr uchar kInk = 0;
constexpr uchar kPaper = 255;
// Fewer hole pixels than this is no text: a letter after the neighbourhood passes has far more.
constexpr int kTextInk = 30;
// The reach of a rounded corner into a rectangle: the largest radius drawn (a view's, 12) less the
// outline's own width.
constexpr int kCornerReach = 10;

// One neighbourhood pass over the interior pixels: `from` pixels with a `to` neighbour become `to`.
QImage neighbourhoodPass(const QImage& source, uchar from, uchar to)
{
    QImage result = source.copy();
    const int w = source.width();
    const int h = source.height();
    for (int y = 1; y < h - 1; ++y) {
        const uchar* above = source.constScanLine(y - 1);
        const uchar* line = source.constScanLine(y);
        const uchar* below = source.constScanLine(y + 1);
        uchar* out = result.scanLine(y);
        for (int x = 1; x < w - 1; ++x) {
            if (line[x] == from &&
                (line[x - 1] == to || line[x + 1] == to || above[x] == to || below[x] == to))
                out[x] = to;
        }
    }
    return result;
}

QRectF grownBy(const QRectF& r, double g)
{
    return QRectF(r.x() - g, r.y() - g, r.width() + 2 * g, r.height() + 2 * g);
}

double area(const QRectF& r)
{
    return r.width() * r.height();
}

// The smallest box: two letters wide and one row high at the least zoom read.
constexpr double kLeastBoxWidth = 36;
constexpr double kLeastBoxHeight = 22;
// The narrowest box stands on end: a table of the least width with this many rows still is one. Tall
// tables are real (95 columns and more); the gaps that lines enclose are told apart by their content.
constexpr int kMostRowsOfNarrowTable = 500;
constexpr double kLeastAspect =
    entity_box::kMinWidth / (entity_box::kHeaderHeight + kMostRowsOfNarrowTable * entity_box::kRowPitch);
// The lowest title bar: one line of letters at the least height the text readers read, with its
// outline and rule, as a large diagram reduced to the working bitmap's side draws it (a header of 27
// units at 0.7 is 19 pixels, less the strokes' growth).
constexpr double kLeastTitleBandHeight = 10;
// The widest box lies flat: ten times as wide as high is a banner or a title bar alone, not a table.
constexpr double kMostAspect = 10;

bool passesSizeTest(const QRectF& r)
{
    const double aspect = r.width() / std::max(r.height(), 1.0);
    return r.width() >= kLeastBoxWidth && r.height() >= kLeastBoxHeight && aspect >= kLeastAspect &&
           aspect <= kMostAspect;
}

// Edges included, whatever the size.
bool containsRect(const QRectF& outer, const QRectF& inner)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top() &&
           inner.bottom() <= outer.bottom();
}

bool overlapsWithArea(const QRectF& a, const QRectF& b)
{
    const QRectF i = a.intersected(b);
    return i.width() > 0 && i.height() > 0;
}

// A frame (a group, or a background drawn as one rectangle) contains two or more boxes that do not
// overlap each other; kept, it would swallow them as nested. Lines that cross a group's outline cut its
// paper into pieces, each of which still covers large parts of the boxes inside: a candidate that
// contains or covers at least a quarter of two such boxes is a frame as well.
// Rectangles overlap each other pairwise exactly when they all share a point, so the boxes inside need
// not be compared pair by pair: a frame is a candidate whose boxes inside have no point in common. When
// even all the smaller candidates share one (nested rectangles), none of them is apart from another.
std::vector<bool> framesAmong(const QList<QRectF>& candidates)
{
    // Where the rectangles of a set all overlap: the largest left and top, the smallest right and bottom.
    struct Common {
        double left = -std::numeric_limits<double>::infinity();
        double top = -std::numeric_limits<double>::infinity();
        double right = std::numeric_limits<double>::infinity();
        double bottom = std::numeric_limits<double>::infinity();
        void add(const QRectF& r)
        {
            left = std::max(left, r.left());
            top = std::max(top, r.top());
            right = std::min(right, r.right());
            bottom = std::min(bottom, r.bottom());
        }
        bool shared() const { return left < right && top < bottom; }
    };

    std::vector<bool> frames(size_t(candidates.size()), false);
    std::vector<int> bySize;
    for (int i = 0; i < candidates.size(); ++i) {
        if (passesSizeTest(candidates.at(i)))
            bySize.push_back(i);
    }
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](int a, int b) { return area(candidates.at(a)) < area(candidates.at(b)); });
    std::vector<double> areas;
    std::vector<Common> smallest(bySize.size() + 1); // of the first n in bySize
    BoxGrid grid(candidates);
    for (size_t n = 0; n < bySize.size(); ++n) {
        const QRectF& c = candidates.at(bySize[n]);
        areas.push_back(area(c));
        smallest[n + 1] = smallest[n];
        smallest[n + 1].add(c);
        grid.add(bySize[n], c);
    }

    for (int index = 0; index < candidates.size(); ++index) {
        const QRectF& outer = candidates.at(index);
        const double outerArea = area(outer);
        const size_t smaller =
            size_t(std::lower_bound(areas.begin(), areas.end(), outerArea) - areas.begin());
        if (smaller < 2 || smallest[smaller].shared())
            continue;
        // Only candidates that overlap the outer one can lie inside it.
        Common inside;
        int count = 0;
        frames[size_t(index)] = grid.findNear(outer, [&](int i) {
            const QRectF& c = candidates.at(i);
            if (i == index || c == outer || area(c) >= outerArea)
                return false;
            const QRectF covered = outer.intersected(c);
            if (!containsRect(outer, c) &&
                !(covered.width() > 0 && covered.height() > 0 && area(covered) >= 0.25 * area(c)))
                return false;
            inside.add(c);
            ++count;
            return count >= 2 && !inside.shared();
        });
    }
    return frames;
}

// How far apart a title bar and its body may lie, at 100 %: the rule between them, with room to spare.
constexpr double kMostBarGap = 14;

// A title bar drawn above its body, or the body below it: left and right edges aligned, at most
// `mostGap` apart (or overlapping by 4).
bool isTitleBarAndBody(const QRectF& a, const QRectF& b, double mostGap = kMostBarGap)
{
    const bool aUpper = a.y() <= b.y();
    const QRectF& upper = aUpper ? a : b;
    const QRectF& lower = aUpper ? b : a;
    const double tol = std::max(0.08 * std::min(a.width(), b.width()), 6.0);
    const double gap = lower.y() - (upper.y() + upper.height());
    return std::abs(upper.x() - lower.x()) <= tol &&
           std::abs((upper.x() + upper.width()) - (lower.x() + lower.width())) <= tol && gap >= -4 &&
           gap <= mostGap;
}

// Every rectangle that isTitleBarAndBody pairs with `r` meets this one: its edges lie within the
// tolerance of r's, its top or bottom within 14 of r's bottom or top.
QRectF titleBarReach(const QRectF& r)
{
    return grownBy(r, 15 + std::max(0.08 * r.width(), 6.0));
}

// Ink at or next to a pixel.
bool inkNear(const QImage& bitmap, int x, int y)
{
    for (int ny = std::max(0, y - 1); ny <= std::min(bitmap.height() - 1, y + 1); ++ny) {
        const uchar* line = bitmap.constScanLine(ny);
        for (int nx = std::max(0, x - 1); nx <= std::min(bitmap.width() - 1, x + 1); ++nx) {
            if (line[nx] == kInk)
                return true;
        }
    }
    return false;
}

// The outline and the cleaning's growth beyond a region's paper, and a pixel of the probe's neighbours.
constexpr int kClearOfOutline = 6;

// Whether the lines along the sides of a region's rectangle go on beyond its corners, as crossing
// connectors do; a drawn outline turns at its corners. Two of the eight ways out must hold ink.
// The probes lie beside the outline, a pixel of the cleaning's growth apart, and past the corner by a
// length of the canvas: at 100 % a lane 16 pixels away passes them, as it should. However small the
// picture, they stay clear of the outline and its growth, which the probe's neighbours would reach.
bool linesRunPastCorners(const QImage& bitmap, const QRect& r, CanvasScale scale)
{
    constexpr int kBeside = 2;
    constexpr double kPastCorner = 9;
    const int beyond = std::max(kClearOfOutline, int(std::lround(scale.of(kPastCorner))));
    const QPoint probes[8] = {
        {r.left() - kBeside, r.top() - beyond},    {r.left() - kBeside, r.bottom() + beyond},
        {r.right() + kBeside, r.top() - beyond},   {r.right() + kBeside, r.bottom() + beyond},
        {r.left() - beyond, r.top() - kBeside},    {r.right() + beyond, r.top() - kBeside},
        {r.left() - beyond, r.bottom() + kBeside}, {r.right() + beyond, r.bottom() + kBeside}};
    int hits = 0;
    for (const QPoint& p : probes)
        hits += inkNear(bitmap, p.x(), p.y()) ? 1 : 0;
    return hits >= 2;
}

// A title bar drawn small (a large diagram reduced to the working bitmap's side, a view zoomed out): the
// title's descenders and underscores touch the rule below it, so its text is no hole. Its own evidence
// tells it from a gap between lines with end markers poking in: lower than a box, ink reaching in from its
// outline beside the corners as much as a letter's, no paper beyond its outline, and right under it the
// body of a box with text. A gap between two lines above a box lies on the box's own title bar, which has
// its body under it in turn.
bool isSmallTitleBar(int index, const QList<EnclosedRegion>& regions, const QList<QRectF>& rects,
                     const BoxGrid& grid, CanvasScale scale)
{
    const EnclosedRegion& region = regions.at(index);
    const QRectF& bar = rects.at(index);
    if (bar.height() >= kLeastBoxHeight || contentInk(region, scale) < kTextInk)
        return false;
    const auto bodyUnder = [&](int upper) {
        const QRectF& top = rects.at(upper);
        return grid.findNear(titleBarReach(top), [&](int i) {
            const QRectF& body = rects.at(i);
            return i != upper && i != index && regions.at(i).holes >= kTextInk && body.y() > top.y() &&
                   isTitleBarAndBody(top, body, scale.of(kMostBarGap));
        });
    };
    bool found = false;
    grid.findNear(titleBarReach(bar), [&](int i) {
        const QRectF& body = rects.at(i);
        if (i == index || regions.at(i).holes < kTextInk || body.y() <= bar.y() ||
            !isTitleBarAndBody(bar, body, scale.of(kMostBarGap)))
            return false;
        found = !bodyUnder(i);
        return true;
    });
    return found;
}

// Bare paper, without text or any other shape inside, that lines and outlines enclose: between
// connectors and the boxes they join, or between crossing connectors. Such a gap is no rectangle, is
// bounded by lines that go on past its corners, or shares an outline with a region that holds text; a
// drawn box, even an empty one, is a rectangle with turning corners beside other empty shapes at most.
// The title bar and body of one box are never taken for gaps (together they turn at their corners,
// where two gaps stacked between connectors do not), and a region inside another shares no outline
// with it.
bool isGapBetweenShapes(const QImage& bitmap, int index, const QList<EnclosedRegion>& regions,
                        const QList<QRectF>& rects, const BoxGrid& grid, CanvasScale scale)
{
    const EnclosedRegion& region = regions.at(index);
    if (region.holes >= kTextInk)
        return false;
    // A rectangle whose content touches its outline (a title bar drawn small) is still a rectangle; its
    // content alone does not tell it from the end markers of lines beside a gap.
    const QRect& r = region.rect;
    if (double(region.pixels) + contentInk(region, scale) < 0.9 * double(r.width()) * double(r.height()))
        return true;
    const QRectF& a = rects.at(index);
    if (isSmallTitleBar(index, regions, rects, grid, scale))
        return false;
    const bool partOfBox = grid.findNear(titleBarReach(a), [&](int i) {
        return i != index && isTitleBarAndBody(a, rects.at(i), scale.of(kMostBarGap)) &&
               !linesRunPastCorners(bitmap, r.united(regions.at(i).rect), scale);
    });
    if (partOfBox)
        return false;
    if (linesRunPastCorners(bitmap, r, scale))
        return true;
    const QRectF around = grownBy(a, 3);
    return grid.findNear(grownBy(a, 6), [&](int i) {
        const QRectF& b = rects.at(i);
        return i != index && regions.at(i).holes >= kTextInk && overlapsWithArea(around, grownBy(b, 3)) &&
               !containsRect(a, b) && !containsRect(b, a);
    });
}

// How far above a body its box's top edge may lie: a header of the canvas, and the strokes of the rule and
// the outline, which the cleaning grows by a pixel or two whatever the scale.
double mostBarAbove(CanvasScale scale)
{
    return scale.of(entity_box::kHeaderHeight) + kClearOfOutline;
}

// The body of a one-row table drawn small (a large diagram reduced to the working bitmap's side) is lower
// than the least box, and its title, grown by the cleaning, may join the outline above it and the rule
// below it and cut the title bar's paper apart: the bar is then no region of its own, and the body finds
// no bar to join. The bar is found from the body's outline instead: its sides go on up past the rule,
// along a band holding no row that the ink spans, to the outline's top edge, which spans the box; the
// highest such edge within a header's height is the box's top. Null where the sides stop first, or no
// band lies between rule and edge. Returns the candidate grown up to the bar's paper (less 2, as every
// candidate holds its outline).
QRectF bodyWithBarAbove(const QImage& bitmap, const QRect& body, CanvasScale scale)
{
    // The outline beside a region's paper, with the cleaning's growth; and as far into the paper, where a
    // rounded corner's arc bends in.
    constexpr int kOutlineBeside = 4;
    constexpr int kArcInside = 2;
    // Fewer columns than this tell no edge across the box from a stroke of its title.
    constexpr int kLeastSpan = 20;
    const int w = bitmap.width();
    const int corner = int(std::ceil(scale.of(entity_box::kCornerRadius)));
    const int left0 = std::max(0, body.left() - kOutlineBeside);
    const int left1 = body.left() + kArcInside;
    const int right0 = body.right() - kArcInside;
    const int right1 = std::min(w - 1, body.right() + kOutlineBeside);
    const int spanFrom = body.left() + corner;
    const int spanTo = body.right() - corner;
    if (spanTo - spanFrom < kLeastSpan)
        return QRectF();
    const auto inkIn = [](const uchar* line, int from, int to) {
        return std::find(line + from, line + to + 1, kInk) != line + to + 1;
    };
    // As the header rule is told in titleBandAbove: ink over nine tenths of the row.
    const auto spans = [&](const uchar* line) {
        return 10 * std::count(line + spanFrom, line + spanTo + 1, kInk) >= 9 * (spanTo - spanFrom + 1);
    };
    const int limit = std::max(0, body.top() - int(std::ceil(mostBarAbove(scale))));
    // The row right above the body is the rule's.
    bool below = true; // whether the row below spans
    int topPaper = -1; // the row under the highest edge found
    for (int y = body.top() - 1; y >= limit; --y) {
        const uchar* line = bitmap.constScanLine(y);
        if (!inkIn(line, left0, left1) || !inkIn(line, right0, right1))
            break;
        const bool across = spans(line);
        if (y == body.top() - 1 && !across)
            return QRectF();
        if (across && !below)
            topPaper = y + 1;
        below = across;
    }
    if (topPaper < 0 || body.top() - topPaper < kLeastTitleBandHeight)
        return QRectF();
    return QRectF(body.left() - 2, topPaper - 2, body.width() + 4, body.bottom() - topPaper + 1 + 4);
}

// Calls visit(y, start, end) for each run of ink(x, y) along a row of a w × h picture, `end` one past its
// last pixel.
template <typename Ink, typename Visit> void forEachInkRun(int w, int h, const Ink& ink, const Visit& visit)
{
    for (int y = 0; y < h; ++y) {
        int start = -1;
        for (int x = 0; x <= w; ++x) {
            const bool on = x < w && ink(x, y);
            if (on && start < 0)
                start = x;
            if (on || start < 0)
                continue;
            visit(y, start, x);
            start = -1;
        }
    }
}

// How far beyond a box's outline its lines' end symbols reach, in pixels at 100 %: a bar, a ring 8 wide
// and a crow's foot 14 long, with the lanes the canvas lays right along the box through them.
constexpr double kSymbolDepth = 24;

// Where two lines cross, each runs on straight through the other: a pixel on a line that runs at
// least kArm on both sides, across which ink reaches further than one stroke on both sides. The
// crossing line may turn soon after (a connector's elbow or end marker a few pixels beside another
// line): it need not run kArm itself. On a line along a box's side (within `symbolDepth` of it) it may
// stop at the line too: there the canvas lays lanes through the end symbols of the lines leaving the box
// (a bar on a lane, a ring between two), and a line that meets such a lane in a T is no part of it.
// Elsewhere a T is where lines that share their way part. Such pixels, grown by 2, are cut out of the
// lines (marked in `taken`), so that the lines part there; the rectangles of the cuts are returned.
QList<QRect> cutLineCrossings(const QImage& bitmap, std::vector<uchar>& taken, const QList<QRectF>& boxes,
                              double symbolDepth)
{
    constexpr int kArm = 8;
    constexpr int kMargin = 2;
    const int w = bitmap.width();
    const int h = bitmap.height();
    const GrayPixels pixels(bitmap);
    const auto ink = [&](int x, int y) { return pixels.at(x, y) == kInk && taken[size_t(y) * w + x] == 0; };
    // Ink reaching up from each pixel and down from it, counted over ink outside the boxes, capped.
    std::vector<uchar> up(size_t(w) * size_t(h), 0);
    std::vector<uchar> down(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (ink(x, y))
                up[size_t(y) * w + x] = uchar(std::min(255, (y > 0 ? up[size_t(y - 1) * w + x] : 0) + 1));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            if (ink(x, y))
                down[size_t(y) * w + x] =
                    uchar(std::min(255, (y < h - 1 ? down[size_t(y + 1) * w + x] : 0) + 1));
        }
    }
    const auto forEachRun = [&](const auto& visit) { forEachInkRun(w, h, ink, visit); };
    // One stroke's width: the most frequent height of ink across long runs of ink along the rows.
    int widths[16] = {};
    forEachRun([&](int y, int start, int end) {
        if (end - start > 4 * kArm) {
            const int c = (start + end) / 2;
            const int across = up[size_t(y) * w + c] + down[size_t(y) * w + c] - 1;
            if (across < 16)
                ++widths[across];
        }
    });
    const int stroke = int(std::max_element(std::begin(widths), std::end(widths)) - std::begin(widths));
    const int beyond = std::max(stroke, 1) + 2;
    // Arms of a pixel down its column and along its row; a crossing or a T has one pair long, the other
    // beyond the stroke on one side at least.
    const auto crosses = [&](int along1, int along2, int across1, int across2, bool besideBox) {
        return along1 >= kArm && along2 >= kArm &&
               (besideBox ? std::max(across1, across2) : std::min(across1, across2)) >= beyond;
    };
    // Beside a box, along one of its sides: bit 1 above or below it (where a lane runs along the row),
    // bit 2 left or right of it (along the column). Past its corners a T is where lines part.
    std::vector<uchar> beside(size_t(w) * size_t(h), 0);
    const auto mark = [&](const QRectF& area, uchar bit) {
        const int x0 = std::max(0, int(std::floor(area.left())));
        const int x1 = std::min(w - 1, int(std::ceil(area.right())));
        for (int y = std::max(0, int(std::floor(area.top())));
             y <= std::min(h - 1, int(std::ceil(area.bottom()))); ++y) {
            for (int x = x0; x <= x1; ++x)
                beside[size_t(y) * w + x] |= bit;
        }
    };
    for (const QRectF& box : boxes) {
        mark(box.adjusted(0, -symbolDepth, 0, symbolDepth), 1);
        mark(box.adjusted(-symbolDepth, 0, symbolDepth, 0), 2);
    }
    std::vector<uchar> crossing(size_t(w) * size_t(h), 0);
    bool any = false;
    forEachRun([&](int y, int start, int end) {
        for (int c = start; c < end; ++c) {
            const int left = c - start;
            const int right = end - 1 - c;
            const int above = up[size_t(y) * w + c] - 1;
            const int below = down[size_t(y) * w + c] - 1;
            const uchar side = beside[size_t(y) * w + c];
            if (crosses(left, right, above, below, (side & 1) != 0) ||
                crosses(above, below, left, right, (side & 2) != 0)) {
                crossing[size_t(y) * w + c] = 1;
                any = true;
            }
        }
    });
    QList<QRect> cuts;
    if (!any)
        return cuts;
    forEachComponent(
        w, h,
        [&](int x, int y) {
            uchar& c = crossing[size_t(y) * w + x];
            if (c != 1)
                return false;
            c = 2;
            return true;
        },
        [&](const QRect& bounds, const std::vector<QPoint>&) {
            const QRect cut =
                bounds.adjusted(-kMargin, -kMargin, kMargin, kMargin).intersected(QRect(0, 0, w, h));
            for (int cy = cut.top(); cy <= cut.bottom(); ++cy) {
                for (int cx = cut.left(); cx <= cut.right(); ++cx) {
                    uchar& t = taken[size_t(cy) * w + cx];
                    if (t == 0)
                        t = 3;
                }
            }
            cuts.append(cut);
        });
    return cuts;
}

// The width of one line across, in pixels: the most frequent height of ink across the middle of long runs
// of ink along the rows, outside the pixels `taken`.
int lineWidthOutside(const QImage& bitmap, const std::vector<uchar>& taken)
{
    constexpr int kLongRun = 32;
    constexpr int kWidest = 16;
    const int w = bitmap.width();
    const int h = bitmap.height();
    const GrayPixels pixels(bitmap);
    const auto ink = [&](int x, int y) { return pixels.at(x, y) == kInk && taken[size_t(y) * w + x] == 0; };
    int widths[kWidest] = {};
    forEachInkRun(w, h, ink, [&](int y, int start, int end) {
        if (end - start <= kLongRun)
            return;
        const int c = (start + end) / 2;
        int top = y;
        while (top > 0 && y - top < kWidest && ink(c, top - 1))
            --top;
        int bottom = y;
        while (bottom < h - 1 && bottom - top < kWidest && ink(c, bottom + 1))
            ++bottom;
        if (bottom - top + 1 < kWidest)
            ++widths[bottom - top + 1];
    });
    return int(std::max_element(std::begin(widths), std::end(widths)) - std::begin(widths));
}

// The hollow of a ring end symbol at 100 %, across: the ring is 8 pixels wide outside.
constexpr int kRingHollow = 8;

// Whether two stems differ by at most one letter changed, added or dropped. A letter more or less in
// front is another word, no misreading ("border" is no "order"): a name's first letter, a capital or one
// after a separator, is read apart from the others.
bool withinOneEdit(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (std::abs(a.size() - b.size()) > 1)
        return false;
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    if (i == 0 && a.size() != b.size())
        return false;
    const QStringView restA = QStringView(a).mid(i + (a.size() >= b.size() ? 1 : 0));
    const QStringView restB = QStringView(b).mid(i + (b.size() >= a.size() ? 1 : 0));
    return restA == restB;
}

} // namespace

QImage binarizeImage(QImage picture)
{
    return cleanThresholded(thresholdImage(std::move(picture)));
}

QImage cleanThresholded(QImage grey)
{
    if (grey.height() <= 2)
        return grey;
    grey = neighbourhoodPass(grey, kPaper, kInk);
    grey = neighbourhoodPass(grey, kPaper, kInk);
    return neighbourhoodPass(grey, kInk, kPaper);
}

QImage darkOnLight(QImage picture)
{
    if (picture.isNull())
        return QImage();
    if (picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = flat;
    }
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        quint64 row = 0;
        for (int x = 0; x < grey.width(); ++x)
            row += line[x];
        sum += double(row);
    }
    if (sum / std::max(1.0, double(grey.width()) * double(grey.height())) < 110)
        grey.invertPixels();
    return grey;
}

QImage thresholdImage(QImage picture)
{
    if (picture.isNull())
        return QImage();
    if (picture.width() > kMaxSide || picture.height() > kMaxSide)
        picture = picture.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage grey = darkOnLight(std::move(picture));
    const int w = grey.width();
    const int h = grey.height();

    quint64 histogram[256] = {};
    for (int y = 0; y < h; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < w; ++x)
            ++histogram[line[x]];
    }
    double sum = 0;
    for (int v = 0; v < 256; ++v)
        sum += double(v) * double(histogram[v]);
    const double count = double(w) * double(h);

    int level = 128;
    double best = -1;
    double c = 0;
    double s0 = 0;
    for (int j = 0; j < 256; ++j) {
        c += double(histogram[j]);
        s0 += double(j) * double(histogram[j]);
        if (c == 0)
            continue;
        if (c == count)
            break;
        const double mean0 = s0 / c;
        const double mean1 = (sum - s0) / (count - c);
        const double variance = c * (count - c) * (mean0 - mean1) * (mean0 - mean1);
        if (variance > best) {
            best = variance;
            level = j;
        }
    }
    const int threshold = std::clamp(level - 4, 80, 220);
    for (int y = 0; y < h; ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = line[x] < threshold ? kInk : kPaper;
    }
    return grey;
}

QImage outsidePaperMask(const QImage& bitmap)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    if (w == 0 || h == 0)
        return mask;
    uchar* maskBits = mask.bits();
    const qsizetype maskStride = mask.bytesPerLine();
    const uchar* bits = bitmap.constBits();
    const qsizetype stride = bitmap.bytesPerLine();
    // Filled a run of paper at a time: a seed grows left and right to the ink on either side, and the
    // rows above and below get one seed per run of unfilled paper along it. Paper still joins through
    // its four neighbours only.
    struct Seed {
        int x;
        int y;
    };
    std::vector<Seed> seeds;
    const auto open = [&](int x, int y) {
        return bits[qsizetype(y) * stride + x] == kPaper && maskBits[qsizetype(y) * maskStride + x] == 0;
    };
    const auto seedRuns = [&](int y, int from, int to) {
        for (int x = from; x <= to; ++x) {
            if (!open(x, y))
                continue;
            seeds.push_back({x, y});
            while (x <= to && open(x, y))
                ++x;
        }
    };
    seedRuns(0, 0, w - 1);
    seedRuns(h - 1, 0, w - 1);
    for (int y = 0; y < h; ++y) {
        seedRuns(y, 0, 0);
        seedRuns(y, w - 1, w - 1);
    }
    while (!seeds.empty()) {
        const Seed seed = seeds.back();
        seeds.pop_back();
        if (!open(seed.x, seed.y))
            continue;
        const uchar* line = bits + qsizetype(seed.y) * stride;
        uchar* out = maskBits + qsizetype(seed.y) * maskStride;
        int left = seed.x;
        while (left > 0 && line[left - 1] == kPaper && out[left - 1] == 0)
            --left;
        int right = seed.x;
        while (right < w - 1 && line[right + 1] == kPaper && out[right + 1] == 0)
            ++right;
        std::fill(out + left, out + right + 1, uchar(255));
        if (seed.y > 0)
            seedRuns(seed.y - 1, left, right);
        if (seed.y < h - 1)
            seedRuns(seed.y + 1, left, right);
    }
    return mask;
}

QList<EnclosedRegion> findEnclosedRegionsWithContent(const QImage& bitmap, const QImage& outsideMask)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    // Region number per pixel, 0 for none; a region's holes are what its paper surrounds.
    std::vector<int> label(size_t(w) * size_t(h), 0);
    std::vector<QPoint> queue;
    std::vector<uchar> reached;
    std::vector<QPoint> outer;
    QList<EnclosedRegion> regions;
    int serial = 0;
    const GrayPixels pixels(bitmap);
    const GrayPixels outside(outsideMask);
    auto free = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && pixels.at(x, y) == kPaper && outside.at(x, y) == 0 &&
               !label[size_t(y) * w + x];
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!free(x, y))
                continue;
            ++serial;
            queue.clear();
            label[size_t(y) * w + x] = serial;
            queue.push_back(QPoint(x, y));
            int left = x, right = x, top = y, bottom = y;
            for (size_t head = 0; head < queue.size(); ++head) {
                const QPoint p = queue[head];
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
                const QPoint next[4] = {
                    {p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
                for (const QPoint& n : next) {
                    if (free(n.x(), n.y())) {
                        label[size_t(n.y()) * w + n.x()] = serial;
                        queue.push_back(n);
                    }
                }
            }
            if (queue.size() < 280)
                continue;

            // Everything in the bounding rectangle that the rectangle's border reaches without crossing
            // the region (eight neighbours) lies outside it; the rest are its holes: text, inner outlines.
            const int bw = right - left + 1;
            const int bh = bottom - top + 1;
            reached.assign(size_t(bw) * size_t(bh), 0);
            outer.clear();
            auto reach = [&](int px, int py) {
                uchar& r = reached[size_t(py - top) * bw + (px - left)];
                if (r || label[size_t(py) * w + px] == serial)
                    return;
                r = 1;
                outer.push_back(QPoint(px, py));
            };
            for (int bx = left; bx <= right; ++bx) {
                reach(bx, top);
                reach(bx, bottom);
            }
            for (int by = top; by <= bottom; ++by) {
                reach(left, by);
                reach(right, by);
            }
            for (size_t head = 0; head < outer.size(); ++head) {
                const QPoint p = outer[head];
                for (int ny = std::max(top, p.y() - 1); ny <= std::min(bottom, p.y() + 1); ++ny) {
                    for (int nx = std::max(left, p.x() - 1); nx <= std::min(right, p.x() + 1); ++nx)
                        reach(nx, ny);
                }
            }
            EnclosedRegion region;
            region.rect = QRect(QPoint(left, top), QPoint(right, bottom));
            region.pixels = int(queue.size());
            region.holes = int(qint64(bw) * bh - qint64(queue.size()) - qint64(outer.size()));
            // The rounded corners of a box or a line's bend leave ink in the rectangle's corners: only the
            // ink beside the corners tells of content.
            const int corner = std::min({kCornerReach, bw / 4, bh / 4});
            for (const QPoint& p : outer) {
                if (pixels.at(p.x(), p.y()) != kInk) {
                    ++region.outsidePaper;
                    continue;
                }
                const bool nearX = p.x() - left < corner || right - p.x() < corner;
                const bool nearY = p.y() - top < corner || bottom - p.y() < corner;
                if (!(nearX && nearY))
                    ++region.outsideInk;
            }
            regions.append(region);
        }
    }
    return regions;
}

int contentInk(const EnclosedRegion& region, CanvasScale scale)
{
    // The paper of the letters' counters reached through their ink, a few pixels each; paper beyond the
    // lines that bound a gap between shapes is far more. In a reduced picture the cleaning's growth, a
    // pixel whatever the scale, joins letters to the outline and closes pockets of paper between them: the
    // share grows as the canvas's lengths shrink.
    constexpr double kCountersShare = 0.05;
    const double area = double(region.rect.width()) * double(region.rect.height());
    if (region.outsidePaper > kCountersShare / scale.factor * area)
        return region.holes;
    return region.holes + region.outsideInk;
}

QList<QRect> findEnclosedRegions(const QImage& bitmap, const QImage& outsideMask)
{
    QList<QRect> rects;
    for (const EnclosedRegion& region : findEnclosedRegionsWithContent(bitmap, outsideMask))
        rects.append(region.rect);
    return rects;
}

QList<QRectF> boxCandidates(const QImage& bitmap, const QList<EnclosedRegion>& regions, CanvasScale scale)
{
    QList<QRectF> rects;
    for (const EnclosedRegion& region : regions) {
        const QRect& r = region.rect;
        rects.append(QRectF(r.left() - 2, r.top() - 2, r.width() + 4, r.height() + 4));
    }
    BoxGrid grid(rects);
    for (int i = 0; i < rects.size(); ++i)
        grid.add(i, rects.at(i));
    QList<QRectF> candidates;
    for (int i = 0; i < regions.size(); ++i) {
        if (isGapBetweenShapes(bitmap, i, regions, rects, grid, scale))
            continue;
        const QRectF& r = rects.at(i);
        // A body with text, too low for a box alone: with its title bar above, it is one.
        if (r.height() < kLeastBoxHeight && r.width() >= kLeastBoxWidth && regions.at(i).holes >= kTextInk) {
            const QRectF whole = bodyWithBarAbove(bitmap, regions.at(i).rect, scale);
            if (!whole.isNull()) {
                candidates.append(whole);
                continue;
            }
        }
        candidates.append(r);
    }
    return candidates;
}

QList<QRectF> findBoxes(const QImage& bitmap, CanvasScale scale)
{
    return mergeBoxes(
        boxCandidates(bitmap, findEnclosedRegionsWithContent(bitmap, outsidePaperMask(bitmap)), scale));
}

QList<QRectF> mergeBoxes(QList<QRectF> candidates)
{
    return mergeBoxes(std::move(candidates), QList<bool>());
}

QList<QRectF> mergeBoxes(QList<QRectF> candidates, const QList<bool>& titled)
{
    if (candidates.isEmpty())
        return candidates;
    QList<QRectF> withoutFrames;
    QList<bool> titledOnes;
    const std::vector<bool> frames = framesAmong(candidates);
    for (int i = 0; i < candidates.size(); ++i) {
        if (!frames[size_t(i)]) {
            withoutFrames.append(candidates.at(i));
            if (!titled.isEmpty())
                titledOnes.append(titled.value(i));
        }
    }
    if (titledOnes.isEmpty()) {
        std::stable_sort(withoutFrames.begin(), withoutFrames.end(),
                         [](const QRectF& a, const QRectF& b) { return area(a) > area(b); });
    } else {
        std::vector<int> order(size_t(withoutFrames.size()));
        for (int i = 0; i < withoutFrames.size(); ++i)
            order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return area(withoutFrames.at(a)) > area(withoutFrames.at(b)); });
        QList<QRectF> rects;
        QList<bool> flags;
        for (const int i : order) {
            rects.append(withoutFrames.at(i));
            flags.append(titledOnes.at(i));
        }
        withoutFrames = rects;
        titledOnes = flags;
    }

    QList<QRectF> kept;
    // Whether a kept box holds its own title: drawn with its header rule, or joined to its title bar.
    std::vector<bool> hasTitle;
    // Each kept box filed grown by 2: a candidate that it absorbs or swallows meets that.
    BoxGrid keptGrid(withoutFrames);
    // A title bar of a wide box is more than ten times as wide as high, and that of a picture reduced to
    // the working bitmap's side lower than a box: either fails the size test alone. Kept aside, it still
    // joins the body below it, or the key row under the title would be read as the title.
    QList<QRectF> titleBands;
    for (int ci = 0; ci < withoutFrames.size(); ++ci) {
        const QRectF& c = withoutFrames.at(ci);
        if (!passesSizeTest(c)) {
            if (c.width() >= kLeastBoxWidth && c.height() >= kLeastTitleBandHeight &&
                (c.height() < kLeastBoxHeight || c.width() / c.height() > kMostAspect))
                titleBands.append(c);
            continue;
        }
        bool done = false;
        for (const int at : keptGrid.nearInOrder(c)) {
            QRectF& k = kept[at];
            const QRectF i = k.intersected(c);
            if (i.width() > 0 && i.height() > 0) {
                const double overlap = area(i);
                const double joined = area(c) + area(k) - overlap;
                if (joined > 0 && overlap / joined > 0.78) {
                    k = k.united(c);
                    hasTitle[size_t(at)] = hasTitle[size_t(at)] || titledOnes.value(ci);
                    keptGrid.add(at, grownBy(k, 2));
                    done = true;
                    break;
                }
            }
            if (containsRect(grownBy(k, 2), c) && area(k) > 1.15 * area(c)) {
                done = true;
                break;
            }
        }
        if (!done) {
            keptGrid.add(int(kept.size()), grownBy(c, 2));
            kept.append(c);
            hasTitle.push_back(titledOnes.value(ci));
        }
    }

    // Title bars are joined to their bodies pair by pair as a scan from the first pair would find them,
    // scan after scan, until none joins: the first box with a partner takes the first of its partners.
    // After a join, only the grown box can pair anew, with any later box or as the partner of an
    // earlier one; the earlier pairs that did not join still do not.
    std::vector<bool> gone(size_t(kept.size()), false);
    BoxGrid joinGrid(kept);
    for (int i = 0; i < kept.size(); ++i)
        joinGrid.add(i, kept.at(i));
    const auto gapBetween = [](const QRectF& upper, const QRectF& lower) {
        return lower.y() - (upper.y() + upper.height());
    };
    // The shorter of a stacked pair is the bar; a bar nearer to a box on its other side is that box's
    // title bar (or, below a body, that body's), not a part of this one: two tables stacked a little
    // apart, the lower one's title bar lying between them.
    const auto nearerOnOtherSide = [&](int a, int b) {
        const bool aUpper = kept.at(a).y() <= kept.at(b).y();
        const int upper = aUpper ? a : b;
        const int lower = aUpper ? b : a;
        const double gap = gapBetween(kept.at(upper), kept.at(lower));
        const int bar = kept.at(lower).height() < kept.at(upper).height() ? lower : upper;
        return joinGrid.findNear(titleBarReach(kept.at(bar)), [&](int k) {
            if (k == a || k == b || gone[size_t(k)] || !isTitleBarAndBody(kept.at(bar), kept.at(k)))
                return false;
            const bool beyond =
                bar == lower ? kept.at(k).y() > kept.at(bar).y() : kept.at(k).y() < kept.at(bar).y();
            const double other =
                bar == lower ? gapBetween(kept.at(bar), kept.at(k)) : gapBetween(kept.at(k), kept.at(bar));
            return beyond && other < gap;
        });
    };
    const auto firstPartner = [&](int of, int from, int to) {
        for (const int j : joinGrid.nearInOrder(titleBarReach(kept.at(of)))) {
            if (j >= from && j < to && j != of && !gone[size_t(j)] &&
                isTitleBarAndBody(of < j ? kept.at(of) : kept.at(j), of < j ? kept.at(j) : kept.at(of)) &&
                // A table holds one title: two boxes that each hold theirs are two tables.
                !(hasTitle[size_t(of)] && hasTitle[size_t(j)]) && !nearerOnOtherSide(of, j))
                return j;
        }
        return -1;
    };
    for (int i = 0; i < kept.size();) {
        if (gone[size_t(i)]) {
            ++i;
            continue;
        }
        const int j = firstPartner(i, i + 1, int(kept.size()));
        if (j < 0) {
            ++i;
            continue;
        }
        kept[i] = kept.at(i).united(kept.at(j));
        gone[size_t(j)] = true;
        hasTitle[size_t(i)] = true;
        joinGrid.add(i, kept.at(i));
        // The grown box may now be the partner of an earlier one, which then comes first.
        for (int earlier = firstPartner(i, 0, i); earlier >= 0; earlier = firstPartner(i, 0, i)) {
            kept[earlier] = kept.at(earlier).united(kept.at(i));
            gone[size_t(i)] = true;
            hasTitle[size_t(earlier)] = true;
            joinGrid.add(earlier, kept.at(earlier));
            i = earlier;
        }
    }
    QList<QRectF> joined;
    for (int i = 0; i < kept.size(); ++i) {
        if (!gone[size_t(i)])
            joined.append(kept.at(i));
    }
    kept = joined;

    BoxGrid bandGrid(kept);
    for (int i = 0; i < kept.size(); ++i)
        bandGrid.add(i, kept.at(i));
    for (const QRectF& band : std::as_const(titleBands)) {
        for (const int at : bandGrid.nearInOrder(titleBarReach(band))) {
            QRectF& k = kept[at];
            if (band.y() < k.y() && isTitleBarAndBody(band, k)) {
                k = k.united(band);
                bandGrid.add(at, k);
                break;
            }
        }
    }
    return kept;
}

namespace {

// How near a line must come to a box to end at it, in pixels of a picture of the canvas at 100 %: the band
// around its rectangle, outside which a line belongs to no box, and the inside beyond which it would be in
// the box (its outline lies between).
constexpr double kTouchBand = 14;
constexpr double kTouchInner = 6;
// The corner of an outline, where a line that runs along one side comes out past the other: no line ends
// there, its end symbol being centred on a slot away from the corners.
constexpr double kTouchCorner = kCornerReach;
// The widest end a line has at an outline: a crow's foot spans 0.7 of the 14-unit end symbol, plus the pen
// and the cleaning's growth; twice the symbol's size leaves room for a picture drawn larger. A line that
// runs along a side lies beside it for the side's length.
constexpr int kWidestEnd = 28;
// A box's zone, which the search for lines leaves out: its rectangle grown by its outline and the
// cleaning's growth.
constexpr double kOutlineZone = 3;
// Right next to a box's zone: the zone's pixel beside it and one of the cleaning's growth. A line of our
// canvas ends on the outline, so in this reach.
constexpr double kContactBeyondZone = 2;
// A line of the canvas at 100 %, thresholded: the pen and a pixel of smoothing on each side.
constexpr double kCanvasLineWidth = 3;

// Where a pixel of a line in a box's band lies: on which side (0 left, 1 right, 2 top, 3 bottom; 4 to 7 the
// same sides right next to the box's zone) and how far along it; side -1 outside the band, inside the box,
// or beyond the corners.
std::pair<int, int> bandSide(const QRectF& box, QPoint p, const LineReach& reach)
{
    const QRectF band = grownBy(box, kTouchBand);
    const QRectF inner = grownBy(box, -kTouchInner);
    const double x = p.x();
    const double y = p.y();
    if (x < band.left() || x > band.right() || y < band.top() || y > band.bottom() ||
        (x >= inner.left() && x <= inner.right() && y >= inner.top() && y <= inner.bottom()))
        return {-1, 0};
    // The outline drawn wider than the zone the search leaves out: a line's end comes to it, runs along
    // none of it.
    if (grownBy(box, reach.zone).contains(QPointF(p)))
        return {-1, 0};
    const int contact = grownBy(box, reach.contact).contains(QPointF(p)) ? 4 : 0;
    if (y >= box.top() + kTouchCorner && y <= box.bottom() - kTouchCorner)
        return {contact + (x < box.center().x() ? 0 : 1), p.y()};
    if (x >= box.left() + kTouchCorner && x <= box.right() - kTouchCorner)
        return {contact + (y < box.center().y() ? 2 : 3), p.x()};
    return {-1, 0};
}

// Whether one line's pixels beside one side hold an end: a run of them, without a gap of more than two
// pixels, no wider than a line's end. A run that ends at a cut (`atCuts`, where the pixel before or after
// it along the side is cut out) is a piece of a lane along the side that runs on through a crossing: a
// line that stops at the box ends in the open.
bool holdsAnEnd(std::vector<int> along, std::vector<int> atCuts = {})
{
    if (along.empty())
        return false;
    std::sort(along.begin(), along.end());
    std::sort(atCuts.begin(), atCuts.end());
    const auto cutNear = [&atCuts](int at) {
        const auto it = std::lower_bound(atCuts.cbegin(), atCuts.cend(), at - 1);
        return it != atCuts.cend() && *it <= at + 1;
    };
    size_t start = 0;
    for (size_t i = 1; i <= along.size(); ++i) {
        if (i < along.size() && along[i] - along[i - 1] <= 2)
            continue;
        if (along[i - 1] - along[start] <= kWidestEnd && !(cutNear(along[start]) || cutNear(along[i - 1])))
            return true;
        start = i;
    }
    return false;
}

// A line's pixels in one box's band, by side (bandSide), along it.
using SidePixels = std::array<std::vector<int>, 8>;

// How far a pixel lies out from one side of a box (0 left, 1 right, 2 top, 3 bottom).
int depthBeside(const QRectF& box, int side, QPoint p)
{
    switch (side) {
    case 0:
        return int(std::lround(box.left() - p.x()));
    case 1:
        return int(std::lround(p.x() - box.right()));
    case 2:
        return int(std::lround(box.top() - p.y()));
    default:
        return int(std::lround(p.y() - box.bottom()));
    }
}

// Whether a line that seems to end at a box passes it instead: at its nearest to the side it lies along
// most, it runs on along that side, as near, past the box's corner. A line ends at a box coming towards it,
// its tip nearest. One that passes the box and, in its band, turns away or was cut off at a crossing holds
// an end's width there, but no end. `along` holds the line's pixels beside each side (bandSide), `band` all
// its pixels in the box's band, past the corners too; `lineAcross` is a line's width across.
bool runsPastBox(const QRectF& box, const SidePixels& along, const std::vector<QPoint>& band, int lineAcross)
{
    size_t most = 0;
    int side = -1;
    for (int k = 0; k < 4; ++k) {
        const size_t count = along[size_t(k)].size() + along[size_t(k + 4)].size();
        if (count > most) {
            most = count;
            side = k;
        }
    }
    if (side < 0)
        return false;
    const bool acrossRows = side < 2;
    const double first = acrossRows ? box.top() : box.left();
    const double last = acrossRows ? box.bottom() : box.right();
    // Beside the side: between its corners, as bandSide takes them.
    int nearest = std::numeric_limits<int>::max();
    for (const QPoint& p : band) {
        const double at = acrossRows ? p.y() : p.x();
        if (at >= first + kTouchCorner && at <= last - kTouchCorner)
            nearest = std::min(nearest, depthBeside(box, side, p));
    }
    return std::any_of(band.cbegin(), band.cend(), [&](QPoint p) {
        const int depth = depthBeside(box, side, p);
        const double at = acrossRows ? p.y() : p.x();
        return depth >= nearest && depth < nearest + lineAcross && (at < first || at > last);
    });
}

// Whether a line's pixels come right up to the box (next to its zone), as every line of our canvas does.
bool comesInContact(const SidePixels& sides)
{
    return std::any_of(sides.cbegin() + 4, sides.cend(),
                       [](const std::vector<int>& side) { return !side.empty(); });
}

// How far the nearest of a line's pixels stays from a box's rectangle, along either axis.
double gapToBox(const QRectF& box, const std::vector<QPoint>& pixels)
{
    double gap = std::numeric_limits<double>::max();
    for (const QPoint& p : pixels) {
        const double dx = std::max({box.left() - p.x(), p.x() - box.right(), 0.0});
        const double dy = std::max({box.top() - p.y(), p.y() - box.bottom(), 0.0});
        gap = std::min(gap, std::max(dx, dy));
    }
    return gap;
}

// A line that comes right up to the box is judged by its pixels there, where a line beside it that keeps
// its distance does not blur its end; a line that stops short of the outline (another program's) by its
// pixels in the band.
bool stopsAt(const SidePixels& sides, const SidePixels& atCuts = {})
{
    const bool contact = comesInContact(sides);
    for (size_t k = contact ? 4 : 0; k < (contact ? 8u : 4u); ++k) {
        if (holdsAnEnd(sides[k], atCuts[k]))
            return true;
    }
    return false;
}

} // namespace

CanvasScale CanvasScale::ofReduction(double reduction)
{
    CanvasScale scale;
    if (reduction > 0 && reduction < 1)
        scale.factor = reduction;
    return scale;
}

LineReach LineReach::ofLineWidth(int width)
{
    const double scale = std::max(1.0, width / kCanvasLineWidth);
    LineReach reach;
    reach.zone = kOutlineZone * scale;
    reach.contact = reach.zone + kContactBeyondZone;
    return reach;
}

bool lineStopsAtBox(const QRectF& box, const QList<QPoint>& pixels, const LineReach& reach)
{
    SidePixels sides;
    for (const QPoint& p : pixels) {
        const std::pair<int, int> side = bandSide(box, p, reach);
        if (side.first >= 0)
            sides[size_t(side.first)].push_back(side.second);
    }
    return stopsAt(sides);
}

QList<RecognizedLink> findConnectorLinks(const QImage& bitmap, const QList<QRectF>& boxes)
{
    return linksOfLines(findConnectorLines(bitmap, boxes), [](int, int, const QList<int>&) { return true; });
}

QList<QList<int>> findConnectorLines(const QImage& bitmap, const QList<QRectF>& boxes, bool endsWhole,
                                     QList<bool>* passing)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    QList<QList<int>> lines;
    if (w == 0 || h == 0)
        return lines;

    // Pixels inside any box grown by 3 (its outline, text and rows) take no part: the outlines would
    // otherwise join every box that a line touches into one component.
    std::vector<uchar> taken(size_t(w) * size_t(h), 0);
    for (const QRectF& box : boxes) {
        const QRectF g = grownBy(box, kOutlineZone);
        const int x0 = std::max(0, int(std::ceil(g.left())));
        const int x1 = std::min(w - 1, int(std::floor(g.right())));
        const int y0 = std::max(0, int(std::ceil(g.top())));
        const int y1 = std::min(h - 1, int(std::floor(g.bottom())));
        for (int y = y0; y <= y1; ++y)
            std::fill(taken.begin() + size_t(y) * w + x0, taken.begin() + size_t(y) * w + x1 + 1, uchar(2));
    }
    // A picture enlarged from a view zoomed out draws the outlines wider than the zone: its reaches follow.
    const int lineWidth = lineWidthOutside(bitmap, taken);
    const LineReach reach = LineReach::ofLineWidth(lineWidth);
    // A line's width across, with the pixel by which smoothing widens it here and there.
    const int lineAcross = std::max(lineWidth, 1) + 1;
    const QList<QRect> crossings =
        cutLineCrossings(bitmap, taken, boxes, kSymbolDepth * reach.zone / kOutlineZone);
    const GrayPixels pixels(bitmap);

    // Touching is tested only against the boxes whose band reaches the pixel's cell.
    constexpr int kCell = 64;
    const int cellsX = (w + kCell - 1) / kCell;
    const int cellsY = (h + kCell - 1) / kCell;
    std::vector<std::vector<int>> cells(size_t(cellsX) * size_t(cellsY));
    for (int m = 0; m < boxes.size(); ++m) {
        const QRectF band = grownBy(boxes.at(m), kTouchBand);
        const int cx0 = std::clamp(int(std::floor(band.left())) / kCell, 0, cellsX - 1);
        const int cx1 = std::clamp(int(std::floor(band.right())) / kCell, 0, cellsX - 1);
        const int cy0 = std::clamp(int(std::floor(band.top())) / kCell, 0, cellsY - 1);
        const int cy1 = std::clamp(int(std::floor(band.bottom())) / kCell, 0, cellsY - 1);
        if (band.right() < 0 || band.bottom() < 0 || band.left() >= w || band.top() >= h)
            continue;
        for (int cy = cy0; cy <= cy1; ++cy) {
            for (int cx = cx0; cx <= cx1; ++cx)
                cells[size_t(cy) * cellsX + cx].push_back(m);
        }
    }

    // Strokes: 8-connected ink outside the boxes, numbered in the order found.
    // Where a piece meets a box: the side, and the span of its pixels along it.
    struct End {
        int box = -1;
        int side = -1;
        int from = 0;
        int to = 0;
    };
    struct Stroke {
        QList<int> touched;
        QList<End> ends;
        // How far it stays from each box touched, in pixels; only where the ends are whole.
        QList<double> gaps;
        size_t pixels = 0;
        // Whether it seems to end at a box that it passes instead.
        bool passes = false;
    };
    std::vector<Stroke> strokes;
    std::vector<int> label(size_t(w) * size_t(h), -1);
    std::vector<QPoint> queue;
    // The stroke's pixels in the band of each box it comes near, by the box's place in `near`.
    QList<int> near;
    std::vector<SidePixels> sides;
    std::vector<SidePixels> cutSides;
    // All the stroke's pixels in each such band, past the corners too.
    std::vector<std::vector<QPoint>> bandPixels;
    // The side a piece's pixels in a box's band lie along most, right next to the zone or in the band.
    const auto endAlongSide = [](int box, const SidePixels& along) {
        End end;
        end.box = box;
        size_t most = 0;
        for (int k = 0; k < 4; ++k) {
            const size_t count = along[size_t(k)].size() + along[size_t(k + 4)].size();
            if (count <= most)
                continue;
            most = count;
            end.side = k;
            std::vector<int> at = along[size_t(k)];
            at.insert(at.end(), along[size_t(k + 4)].cbegin(), along[size_t(k + 4)].cend());
            const auto [lo, hi] = std::minmax_element(at.cbegin(), at.cend());
            end.from = *lo;
            end.to = *hi;
        }
        return end;
    };
    const auto claim = claimUntaken(taken, w, [&pixels](int x, int y) { return pixels.at(x, y) == kInk; });
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!claim(x, y))
                continue;
            const int id = int(strokes.size());
            strokes.emplace_back();
            Stroke& stroke = strokes.back();
            near.clear();
            sides.clear();
            cutSides.clear();
            bandPixels.clear();
            walkRegion(QPoint(x, y), w, h, queue, claim, [&](QPoint p) {
                label[size_t(p.y()) * w + p.x()] = id;
                for (int m : cells[size_t(p.y() / kCell) * cellsX + p.x() / kCell]) {
                    if (!grownBy(boxes.at(m), kTouchBand).contains(QPointF(p)))
                        continue;
                    qsizetype at = near.indexOf(m);
                    if (at < 0) {
                        at = near.size();
                        near.append(m);
                        sides.emplace_back();
                        cutSides.emplace_back();
                        bandPixels.emplace_back();
                    }
                    bandPixels[size_t(at)].push_back(p);
                    const std::pair<int, int> side = bandSide(boxes.at(m), p, reach);
                    if (side.first < 0)
                        continue;
                    sides[size_t(at)][size_t(side.first)].push_back(side.second);
                    // Beside a cut along the side: the pixel before or after it there is cut out.
                    const bool acrossRows = side.first % 4 < 2;
                    const QPoint step = acrossRows ? QPoint(0, 1) : QPoint(1, 0);
                    const auto isCut = [&](QPoint q) {
                        return q.x() >= 0 && q.y() >= 0 && q.x() < w && q.y() < h &&
                               taken[size_t(q.y()) * w + q.x()] == 3;
                    };
                    if (isCut(p - step) || isCut(p + step))
                        cutSides[size_t(at)][size_t(side.first)].push_back(side.second);
                }
            });
            stroke.pixels = queue.size();
            // A box the stroke only passes by, along its outline or beside it, is no end of it.
            for (qsizetype k = 0; k < near.size(); ++k) {
                if (!stopsAt(sides[size_t(k)], cutSides[size_t(k)]))
                    continue;
                if (runsPastBox(boxes.at(near.at(k)), sides[size_t(k)], bandPixels[size_t(k)], lineAcross)) {
                    stroke.passes = true;
                } else {
                    stroke.touched.append(near.at(k));
                    stroke.ends.append(endAlongSide(near.at(k), sides[size_t(k)]));
                    // The gaps only tell ends apart where the ends are whole.
                    if (endsWhole)
                        stroke.gaps.append(gapToBox(boxes.at(near.at(k)), queue));
                }
            }
        }
    }

    // Across each crossing the pieces in line are one line again: left with right, top with bottom.
    std::vector<int> parent(strokes.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = int(i);
    const auto find = [&](int i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    const auto strokeNear = [&](int x, int y) {
        for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                if (label[size_t(ny) * w + nx] >= 0)
                    return label[size_t(ny) * w + nx];
            }
        }
        return -1;
    };
    const auto join = [&](int a, int b) {
        if (a >= 0 && b >= 0) {
            const int ra = find(a);
            const int rb = find(b);
            parent[std::max(ra, rb)] = std::min(ra, rb);
        }
    };
    // From a cut outwards along the line, through other cuts close by, to the first piece of a stroke.
    // Where a ring end symbol lies between two lanes, its hollow parts the cut on the one lane from the
    // cut on the other: the walk goes on over paper no longer than the hollow, when it comes to the other
    // cut there (a line beyond that merely runs past is no cut).
    const int hollow = int(std::ceil(kRingHollow * reach.zone / kOutlineZone));
    const auto cutNear = [&](int x, int y) {
        for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                if (taken[size_t(ny) * w + nx] == 3)
                    return true;
            }
        }
        return false;
    };
    const auto strokeAlong = [&](QPoint from, int stepX, int stepY) {
        QPoint p = from;
        int paper = 0;
        for (int step = 0; step < 64; ++step, p += QPoint(stepX, stepY)) {
            if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h)
                return -1;
            if (!inkNear(bitmap, p.x(), p.y())) {
                if (++paper > hollow)
                    return -1;
                continue;
            }
            if (paper > 0 && !cutNear(p.x(), p.y()))
                return -1;
            paper = 0;
            const int id = strokeNear(p.x(), p.y());
            if (id >= 0)
                return id;
        }
        return -1;
    };
    for (const QRect& c : crossings) {
        const QPoint centre = c.center();
        join(strokeAlong(QPoint(c.left() - 1, centre.y()), -1, 0),
             strokeAlong(QPoint(c.right() + 1, centre.y()), 1, 0));
        join(strokeAlong(QPoint(centre.x(), c.top() - 1), 0, -1),
             strokeAlong(QPoint(centre.x(), c.bottom() + 1), 0, 1));
    }

    // Each line, taken as a whole, links every pair of boxes it touches, in the order lines were found.
    std::vector<QList<int>> touchedBy(strokes.size());
    // The same, once per end: pieces that meet one side of the box within an end's width are one end that
    // a crossing beside the box cut apart.
    std::vector<QList<int>> endsAt(strokes.size());
    std::vector<QList<End>> endsOf(strokes.size());
    std::vector<QHash<int, double>> gapsOf(strokes.size());
    std::vector<size_t> pixelsOf(strokes.size(), 0);
    std::vector<bool> passesOf(strokes.size(), false);
    for (size_t i = 0; i < strokes.size(); ++i) {
        const int root = find(int(i));
        pixelsOf[root] += strokes[i].pixels;
        if (strokes[i].passes)
            passesOf[root] = true;
        for (qsizetype k = 0; k < strokes[i].touched.size(); ++k) {
            const int m = strokes[i].touched.at(k);
            // Once per piece that ends at the box: each is an end of one of the lines run together.
            touchedBy[root].append(m);
            const End& end = strokes[i].ends.at(k);
            const auto same = std::find_if(endsOf[root].begin(), endsOf[root].end(), [&end](const End& e) {
                return e.box == end.box && e.side == end.side &&
                       std::max(e.to, end.to) - std::min(e.from, end.from) <= kWidestEnd;
            });
            if (same != endsOf[root].end()) {
                same->from = std::min(same->from, end.from);
                same->to = std::max(same->to, end.to);
            } else {
                endsOf[root].append(end);
                endsAt[root].append(m);
            }
            if (!endsWhole)
                continue;
            const auto at = gapsOf[root].constFind(m);
            gapsOf[root][m] =
                at == gapsOf[root].cend() ? strokes[i].gaps.at(k) : std::min(*at, strokes[i].gaps.at(k));
        }
    }
    // One program draws every end of its lines alike: where a line comes right up to one box, an end that
    // stays further from another than a line's width beyond that reach is a piece cut off at a crossing
    // (an end symbol beside a lane that runs on past that box), which merely lies in its band.
    const double farEnd = reach.contact + std::max(lineWidth, 1);
    for (size_t i = 0; i < strokes.size() && endsWhole; ++i) {
        const QHash<int, double>& gaps = gapsOf[i];
        if (std::any_of(gaps.cbegin(), gaps.cend(), [&reach](double gap) { return gap <= reach.contact; })) {
            touchedBy[i].removeIf([&](int m) { return gaps.value(m) > farEnd; });
            endsAt[i].removeIf([&](int m) { return gaps.value(m) > farEnd; });
        }
    }
    for (size_t i = 0; i < strokes.size(); ++i) {
        if (find(int(i)) != int(i))
            continue;
        QList<int>& touched = touchedBy[i];
        std::sort(touched.begin(), touched.end());
        if (pixelsOf[i] < 18 || touched.isEmpty() || touched.constFirst() == touched.constLast())
            continue;
        // Between two boxes the ends tell whether one line joins them or lines run together do. A piece that
        // meets a side wider than an end may hold the ends of several lines run together along it: the ends
        // there are not counted, and the two are joined as by one line.
        const bool twoBoxes = std::count(touched.cbegin(), touched.cend(), touched.constFirst()) +
                                  std::count(touched.cbegin(), touched.cend(), touched.constLast()) ==
                              touched.size();
        if (twoBoxes) {
            // Ends at one box on two of its sides may be a line from the box back to itself, run together
            // with the one between the two: that one is drawn.
            const auto sidesAt = [&](int box) {
                QSet<int> met;
                for (const End& end : std::as_const(endsOf[i])) {
                    if (end.box == box && endsAt[i].contains(box))
                        met.insert(end.side);
                }
                return met.size();
            };
            const bool wide = sidesAt(touched.constFirst()) > 1 || sidesAt(touched.constLast()) > 1 ||
                              std::any_of(endsOf[i].cbegin(), endsOf[i].cend(), [&touched](const End& end) {
                                  return touched.contains(end.box) && end.to - end.from > kWidestEnd;
                              });
            const QList<int> pair = {touched.constFirst(), touched.constLast()};
            touched = wide ? pair : endsAt[i];
            std::sort(touched.begin(), touched.end());
        }
        lines.append(touched);
        if (passing)
            passing->append(passesOf[i]);
    }
    return lines;
}

namespace {

// Of lines run together, the related pairs that their ends bear out: every end serves one line, so a box
// takes no more links from them than it has ends there. A pair is taken where one of its boxes has ends
// for all its pairs and the other has ends for every such claim on it; a pair both of whose boxes have
// all their ends taken that way is left out. Ends that several lines share where they meet the box count
// once, so what is not settled so stays with the texts.
QSet<std::pair<int, int>> pairsTheEndsBear(const QList<std::pair<int, int>>& candidates,
                                           const QHash<int, int>& ends)
{
    QSet<std::pair<int, int>> taken;
    QList<std::pair<int, int>> open = candidates;
    QHash<int, int> free = ends;
    for (bool changed = true; changed && !open.isEmpty();) {
        changed = false;
        QHash<int, int> pending;
        for (const std::pair<int, int>& pair : std::as_const(open)) {
            ++pending[pair.first];
            ++pending[pair.second];
        }
        const auto settled = [&](int box) { return pending.value(box) <= free.value(box); };
        // The claims on each box from pairs whose other box is settled.
        QHash<int, int> claims;
        for (const std::pair<int, int>& pair : std::as_const(open)) {
            if (settled(pair.second))
                ++claims[pair.first];
            if (settled(pair.first))
                ++claims[pair.second];
        }
        const auto bears = [&](int box, int other) {
            return settled(box) || (settled(other) && claims.value(box) <= free.value(box));
        };
        QList<std::pair<int, int>> still;
        // The round's own pairs take their ends once the round is judged; earlier rounds' took theirs then.
        QList<std::pair<int, int>> takenNow;
        for (const std::pair<int, int>& pair : std::as_const(open)) {
            if ((settled(pair.first) || settled(pair.second)) && bears(pair.first, pair.second) &&
                bears(pair.second, pair.first))
                takenNow.append(pair);
            else
                still.append(pair);
        }
        for (const std::pair<int, int>& pair : std::as_const(takenNow)) {
            taken.insert(pair);
            --free[pair.first];
            --free[pair.second];
            changed = true;
        }
        open.clear();
        for (const std::pair<int, int>& pair : std::as_const(still)) {
            if (free.value(pair.first) > 0 || free.value(pair.second) > 0)
                open.append(pair);
            else
                changed = true;
        }
    }
    for (const std::pair<int, int>& pair : std::as_const(open))
        taken.insert(pair);
    return taken;
}

} // namespace

QList<RecognizedLink> linksOfLines(const QList<QList<int>>& lines,
                                   const std::function<bool(int, int, const QList<int>&)>& related,
                                   const QList<bool>& passing)
{
    const auto passes = [&passing](qsizetype line) { return line < passing.size() && passing.at(line); };
    const auto boxesOf = [](const QList<int>& line, QHash<int, int>* ends) {
        QList<int> touched;
        for (const int m : line) {
            if ((*ends)[m]++ == 0)
                touched.append(m);
        }
        std::sort(touched.begin(), touched.end());
        return touched;
    };
    // Lines between two boxes have as many ends at the one as at the other. One end at a box and more at
    // the other are lines run together (a lane beside another) whose other ends were cut off at crossings:
    // at most one of them joins the two, and which cannot be told from a crossing.
    const auto oneEndAgainstMore = [](const QList<int>& line, const QList<int>& touched,
                                      const QHash<int, int>& ends) {
        return touched.size() == 2 && line.size() > 2 &&
               (ends.value(touched.first()) == 1 || ends.value(touched.last()) == 1);
    };
    // The pairs that a line of their own joins: lines run together need not serve them.
    QSet<std::pair<int, int>> drawnAlone;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<int>& line = lines.at(i);
        QHash<int, int> ends;
        const QList<int> touched = boxesOf(line, &ends);
        if (touched.size() == 2 && !oneEndAgainstMore(line, touched, ends) && !passes(i))
            drawnAlone.insert({touched.first(), touched.last()});
    }
    QList<RecognizedLink> links;
    QSet<std::pair<int, int>> recorded;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<int>& line = lines.at(i);
        QHash<int, int> ends;
        const QList<int> touched = boxesOf(line, &ends);
        // A line between two boxes links them; of lines run together across more boxes, or of a line that
        // also passes a box where it seems to end (another line's end there may be run together with it,
        // cut off at a crossing), only the pairs that their texts relate and their ends bear out. The
        // others cannot be told from a crossing: a line left out is drawn again by hand in a moment, an
        // invented one is wrong data nobody sees.
        const bool runTogether = touched.size() > 2 || oneEndAgainstMore(line, touched, ends) || passes(i);
        QList<std::pair<int, int>> candidates;
        for (int a = 0; a < touched.size(); ++a) {
            for (int b = a + 1; b < touched.size(); ++b) {
                const std::pair<int, int> pair(touched.at(a), touched.at(b));
                const bool wanted =
                    !runTogether || (!drawnAlone.contains(pair) && related(pair.first, pair.second, touched));
                if (wanted && !recorded.contains(pair))
                    candidates.append(pair);
            }
        }
        // A line between two boxes has an end at each: its one pair is always borne out.
        const QSet<std::pair<int, int>> borne = pairsTheEndsBear(candidates, ends);
        for (const std::pair<int, int>& pair : std::as_const(candidates)) {
            if (!borne.contains(pair))
                continue;
            recorded.insert(pair);
            RecognizedLink link;
            link.from = pair.first;
            link.to = pair.second;
            links.append(link);
        }
    }
    return links;
}

namespace {

// A table's name without its schema and brackets: "[pay].[employee]" is employee.
QString bareTableName(const QString& title)
{
    QString name = title;
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

// The stem of the table a title names, its schema left out: "Production.ProductModel" and
// "[pay].[employee]" name ProductModel and employee. A schema shared by many tables would otherwise be
// named by every column that begins like it ("ProductID" by "Production.…").
QString tableStem(const QString& title)
{
    return matchStem(bareTableName(title));
}

// The strength of a column that spells a table's name, above any name held inside a column.
constexpr int kSpelled = 1000;

// The endings a key column's name takes after the table it names: an id, a key, a surrogate key, a
// number, a code, a reference.
const QStringList& keyEndings()
{
    static const QStringList endings = {QStringLiteral("id"), QStringLiteral("key"), QStringLiteral("sk"),
                                        QStringLiteral("no"), QStringLiteral("num"), QStringLiteral("code"),
                                        QStringLiteral("ref")};
    return endings;
}

// Whether a column's name ends in a key's ending as a word of its own (page_id, CustomerID, PS_PARTKEY).
bool hasKeyEnding(const QString& name)
{
    return std::any_of(keyEndings().cbegin(), keyEndings().cend(), [&name](const QString& ending) {
        if (name.size() <= ending.size() || !name.endsWith(ending, Qt::CaseInsensitive))
            return false;
        const QChar before = name.at(name.size() - ending.size() - 1);
        const QChar first = name.at(name.size() - ending.size());
        return !before.isLetterOrNumber() || (first.isUpper() && before.isLower()) ||
               (first.isUpper() && before.isUpper() && name.right(ending.size()).isUpper());
    });
}

// Whether a table's stem stands in a column's name as words of it: from the start of one of its words
// ("Order" in "BackorderOrderID", "customer" in "cs_bill_customer_sk", "PART" in "PS_PARTKEY") to the end
// of the name, with a plural's "s", or to a key's ending. Inside a word it is part of another word, no
// name: "Border", "ReorderLevel" and "OrderedOuters" name no Orders table. Words after it that are no key's
// ending (or a short last word, one read amiss) make it a qualifier of what the column holds:
// "relationship_concept_id" refers to a concept, "condition_occurrence_count" counts, and neither names the
// table of its first words.
bool holdsAsWords(const QString& name, const QString& table)
{
    const QStringList& endings = keyEndings();
    QString plain;
    std::vector<bool> begins;
    std::vector<bool> ends;
    const auto kindAt = [&name](qsizetype i) {
        if (i < 0 || i >= name.size() || !name.at(i).isLetterOrNumber())
            return 0;
        return name.at(i).isUpper() ? 2 : 1;
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const int kind = kindAt(i);
        if (kind == 0)
            continue;
        const int before = kindAt(i - 1);
        const int after = kindAt(i + 1);
        // A word begins after a separator, at a capital after a small letter, or at the last capital of a
        // run that a small letter follows ("XMLParser"); it ends before the next one begins.
        begins.push_back(before == 0 || (kind == 2 && before == 1) ||
                         (kind == 2 && before == 2 && after == 1));
        ends.push_back(after == 0 || (kind == 1 && after == 2) ||
                       (kind == 2 && after == 2 && kindAt(i + 2) == 1));
        plain += name.at(i).toLower();
    }
    for (qsizetype at = plain.indexOf(table); at >= 0; at = plain.indexOf(table, at + 1)) {
        const qsizetype last = at + table.size() - 1;
        if (!begins[size_t(at)])
            continue;
        const bool plural =
            last + 1 < plain.size() && plain.at(last + 1) == QLatin1Char('s') && ends[size_t(last + 1)];
        QStringView rest = QStringView(plain).mid(last + 1 + (plural ? 1 : 0));
        // A last word of two letters at most is a key's ending read amiss at small sizes ("circuitIa").
        if (rest.isEmpty() || (ends[size_t(last)] && rest.size() <= 2))
            return true;
        if (std::any_of(endings.cbegin(), endings.cend(),
                        [&rest](const QString& ending) { return rest.startsWith(ending); }))
            return true;
    }
    return false;
}

// How strongly a column names a table by its stem: the same stem, or one the engine misread by a letter
// ("stoff_id" for staff), most; a table's stem held as words of the column's name ("PS_PARTKEY" for PART)
// by its length; 0 when it does not name it. Stems of fewer than four letters name nothing: too many
// columns hold them.
constexpr int kLeastStem = 4;

int namingStrength(const QString& name, const QString& table)
{
    const QString column = matchStem(name);
    if (column.size() < kLeastStem || table.size() < kLeastStem)
        return 0;
    // A plural in "-ies" loses only its "s" from the stem: "SupplierCategories" is spelled by
    // "SupplierCategoryID" with its "y".
    const bool pluralIes = table.endsWith(QLatin1String("ie"));
    if (withinOneEdit(column, table) ||
        (pluralIes && withinOneEdit(column, table.chopped(2) + QLatin1Char('y'))))
        return kSpelled + int(table.size());
    return holdsAsWords(name, table) ? int(table.size()) : 0;
}

// How many titles of a picture begin with the same word for it to name their group, as a schema does
// ("Dim", "Fact", "tbl"): two tables share a first word by their subject often enough ("OrderLine" and
// "OrderStatus"), a naming scheme puts it on more.
constexpr int kGroupTitles = 3;

// Where a name's second word begins ("DimCustomer" at "Customer", "dim_customer" at "customer",
// "DWBuild" at "Build"), or -1 where it is one word.
qsizetype secondWordAt(const QString& name)
{
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const QChar before = name.at(i - 1);
        if (!c.isLetterOrNumber())
            continue;
        const bool afterRun = before.isUpper() && i + 1 < name.size() && name.at(i + 1).isLower();
        if (!before.isLetterOrNumber() || (c.isUpper() && (before.isLower() || afterRun)))
            return std::any_of(name.cbegin(), name.cbegin() + i, [](QChar l) { return l.isLetter(); }) ? i
                                                                                                       : -1;
    }
    return -1;
}

// The names the tables of a picture are named by in their columns: each one's stem, and where its title
// begins with a word its group shares ("DimDepartmentGroup" beside "DimCustomer" and "DimDate"), the stem
// without that word ("DepartmentGroupKey" names it). A word that is a table's whole name names that
// table, no group.
struct TableNames {
    QStringList stems;
    QStringList groupless;
};

TableNames tableNames(const QList<RecognizedBox>& boxes)
{
    TableNames names;
    QStringList firstWords;
    QStringList rests;
    QHash<QString, int> sharing;
    QSet<QString> wholeNames;
    for (const RecognizedBox& box : boxes) {
        names.stems.append(tableStem(box.title));
        const QString bare = bareTableName(box.title);
        wholeNames.insert(matchStem(bare));
        const qsizetype at = secondWordAt(bare);
        firstWords.append(at > 0 ? alphanumericLower(bare.left(at)) : QString());
        rests.append(at > 0 ? matchStem(bare.mid(at)) : QString());
        if (at > 0)
            ++sharing[firstWords.last()];
    }
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const QString& word = firstWords.at(i);
        const bool group = !word.isEmpty() && sharing.value(word) >= kGroupTitles &&
                           !wholeNames.contains(word) && rests.at(i).size() >= kLeastStem;
        names.groupless.append(group ? rests.at(i) : QString());
    }
    return names;
}

// How strongly a column names a table of the picture: by its stem, or by its stem without its group's
// word, where no other table's whole stem names the column as strongly ("ProductKey" names a Product
// table beside DimProduct).
int namingStrength(const QString& name, const TableNames& names, int table)
{
    const int strength = namingStrength(name, names.stems.at(table));
    const QString& groupless = names.groupless.at(table);
    // The rest alone is a shorter, commoner word: bare, it is a value of that name ("sort_order" beside
    // sales_order), with a key's ending a reference.
    if (groupless.isEmpty() || strength >= kSpelled || !hasKeyEnding(name))
        return strength;
    const int without = namingStrength(name, groupless);
    if (without <= strength)
        return strength;
    for (int other = 0; other < names.stems.size(); ++other) {
        if (other != table && namingStrength(name, names.stems.at(other)) >= without)
            return strength;
    }
    return without;
}

// A column that spells a table's whole name refers to that table: where that table's box is not on the
// line, a shorter name inside the column ("Product" in "ProductModelID") names none of the line's.
bool spelledOffTheLine(const TableNames& names, const QString& name, int box, const QList<int>& among)
{
    for (int candidate = 0; candidate < names.stems.size(); ++candidate) {
        if (candidate != box && !among.contains(candidate) &&
            namingStrength(name, names, candidate) >= kSpelled)
            return true;
    }
    return false;
}

// The kind of a column type, for telling whether a column can hold another table's key: whole numbers,
// texts, decimals, identifiers, times; empty for a type of no clear kind (NUMBER holds any of the first
// three, a type misread holds none).
QString typeKind(const QString& type)
{
    static const QList<std::pair<QString, QStringList>> kinds = {
        {QStringLiteral("whole"),
         {QStringLiteral("int"), QStringLiteral("integer"), QStringLiteral("bigint"),
          QStringLiteral("smallint"), QStringLiteral("tinyint"), QStringLiteral("mediumint"),
          QStringLiteral("serial"), QStringLiteral("bigserial"), QStringLiteral("smallserial"),
          QStringLiteral("int2"), QStringLiteral("int4"), QStringLiteral("int8")}},
        {QStringLiteral("text"),
         {QStringLiteral("varchar"), QStringLiteral("nvarchar"), QStringLiteral("char"),
          QStringLiteral("nchar"), QStringLiteral("text"), QStringLiteral("ntext"), QStringLiteral("string"),
          QStringLiteral("varchar2"), QStringLiteral("nvarchar2"), QStringLiteral("character")}},
        {QStringLiteral("decimal"),
         {QStringLiteral("decimal"), QStringLiteral("numeric"), QStringLiteral("money"),
          QStringLiteral("real"), QStringLiteral("float"), QStringLiteral("double")}},
        {QStringLiteral("identifier"),
         {QStringLiteral("uuid"), QStringLiteral("guid"), QStringLiteral("uniqueidentifier")}},
        {QStringLiteral("truth"), {QStringLiteral("bool"), QStringLiteral("boolean"), QStringLiteral("bit")}},
        {QStringLiteral("time"),
         {QStringLiteral("date"), QStringLiteral("datetime"), QStringLiteral("datetime2"),
          QStringLiteral("time"), QStringLiteral("timestamp"), QStringLiteral("timestamptz")}},
    };
    const QString base = type.section(QLatin1Char('('), 0, 0).trimmed().toLower();
    for (const auto& kind : kinds) {
        if (kind.second.contains(base))
            return kind.first;
    }
    return QString();
}

// Whether a column could hold a key of the box: a foreign key has its key's type, so a text column
// ("salary_currency varchar(3)") names no table keyed by a number ("currency_id int"), whatever its name,
// and a flag ("requires_employee boolean") names none. The key is the box's first row and the rows named
// like keys after it (the rows the diagram takes for its primary key); a type of no clear kind rules
// nothing out.
bool canHoldKeyOf(const RecognizedAttribute& column, const RecognizedBox& box)
{
    const QString kind = typeKind(column.type);
    if (kind.isEmpty() || box.attributes.isEmpty())
        return true;
    for (int i = 0; i < box.attributes.size(); ++i) {
        const RecognizedAttribute& key = box.attributes.at(i);
        if (i > 0 && !isIdLikeName(key.name))
            continue;
        const QString keyKind = typeKind(key.type);
        if (keyKind.isEmpty() || keyKind == kind)
            return true;
    }
    return false;
}

// The type read in place of a row's name: a key's name, bold and underlined, that the engine does not read
// in a view zoomed out leaves the row's type alone, which the row then holds as its name ("VARCHAR2(4)",
// or "VARCHAR2" with "(4)" for its type). Empty where the row has a name: names hold no brackets.
QString typeReadAsName(const RecognizedAttribute& row)
{
    if (row.name.contains(QLatin1Char('(')))
        return row.name;
    if (row.type.startsWith(QLatin1Char('(')))
        return row.name + row.type;
    return QString();
}

// A type as it stays through the engine's misreading of its letters in a view zoomed out ("VARCHAR2(4)",
// "WARCHARZ(4)" and "VARCHAR?(4)" alike): the length of its base and its arguments. Empty for a type
// without arguments (NUMBER, INT), which too many columns share to tell one of a key's rows.
QString typeShape(const QString& type)
{
    const qsizetype open = type.indexOf(QLatin1Char('('));
    const qsizetype close = type.indexOf(QLatin1Char(')'), open);
    if (open <= 0 || close < 0)
        return QString();
    return QString::number(type.left(open).trimmed().size()) + type.mid(open, close - open + 1);
}

// The type of a row: where its name was lost, the type it holds in the name's place.
QString typeOfRow(const RecognizedAttribute& row)
{
    const QString lost = typeReadAsName(row);
    return lost.isEmpty() ? row.type : lost;
}

// The column of `box` that takes `column` with it from the key of `owner`, -1 where none does: a key of
// several columns is listed first, and the box holds the owner's rows from the second down to `column`'s
// name, beside a column that names the owner in place of its first row, a natural key's ("located" holds
// City, Province and Country for a city keyed on Name, Country and Province).
int takesKeyWith(const QList<RecognizedBox>& boxes, int box, int column, int owner)
{
    const QList<RecognizedAttribute>& rows = boxes.at(box).attributes;
    QStringList stems;
    QStringList shapes;
    for (const RecognizedAttribute& row : rows) {
        stems.append(matchStem(row.name));
        shapes.append(typeShape(typeOfRow(row)));
    }
    const QList<RecognizedAttribute>& ownerRows = boxes.at(owner).attributes;
    // A table keyed on its own id ("CustomerID", "Id") is keyed by that one column: its second row is no
    // part of its key.
    const QString ownerStem = tableStem(boxes.at(owner).title);
    if (ownerRows.isEmpty() || isIdLikeName(ownerRows.first().name) ||
        namingStrength(ownerRows.first().name, ownerStem) >= kSpelled)
        return -1;
    qsizetype at = -1;
    // A key row whose name the engine lost is told by its type: the one row of the box read as that type,
    // whose name spells none of the owner's rows. Where several rows share the type (varchar(50)
    // throughout), the type tells none of them apart. A row whose name was misread, not lost, is told by
    // nothing: a name holds no type, and the types of unrelated rows agree often enough (a code's and a
    // country's VARCHAR2(4)).
    QStringList ownerStems;
    for (const RecognizedAttribute& row : ownerRows)
        ownerStems.append(matchStem(row.name));
    const auto heldByType = [&](const QString& shape) {
        if (shape.isEmpty() || shapes.count(shape) != 1)
            return -1;
        const int held = int(shapes.indexOf(shape));
        return ownerStems.contains(stems.at(held)) ? -1 : held;
    };
    // The same name, or one the engine misread by a letter ("Cowntry" for Country), as a column names a
    // table.
    const auto spellsAlike = [](const QString& a, const QString& b) {
        return a == b || (a.size() >= kLeastStem && b.size() >= kLeastStem && withinOneEdit(a, b));
    };
    for (qsizetype i = 1; i < ownerRows.size() && at < 0; ++i) {
        const QString& stem = ownerStems.at(i);
        const QString lostType = typeReadAsName(ownerRows.at(i));
        const bool lost = !lostType.isEmpty();
        const int held = lost ? heldByType(typeShape(lostType)) : -1;
        // The rows before it held by the box, a lost row of the column's own type is the column's, where
        // other rows share the type too.
        if (spellsAlike(stem, stems.at(column)) ||
            (lost && !shapes.at(column).isEmpty() && typeShape(lostType) == shapes.at(column)))
            at = i;
        else if (std::none_of(stems.cbegin(), stems.cend(),
                              [&](const QString& other) { return spellsAlike(stem, other); }) &&
                 !(lost && held >= 0))
            return -1;
    }
    if (at < 0)
        return -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (i != column && namingStrength(rows.at(i).name, ownerStem) > 0)
            return i;
    }
    return -1;
}

// Whether a column of `box` belongs to a key of several columns it takes from a table other than `other`:
// then it names that table together with its siblings, not `other` whose name it spells. Two tables that
// name each other among their leading rows ("Lake" holds River, "River" holds Lake) tell no key apart.
bool partOfKeyTakenFrom(const QList<RecognizedBox>& boxes, int box, int column, int other)
{
    for (int owner = 0; owner < boxes.size(); ++owner) {
        if (owner == box || owner == other)
            continue;
        const int sibling = takesKeyWith(boxes, box, column, owner);
        if (sibling >= 0 && takesKeyWith(boxes, box, sibling, other) < 0)
            return true;
    }
    return false;
}

} // namespace

// Tables keyed on one column, beside the box and the table it names, that make a chain of them.
constexpr int kSharedByTables = 2;

bool columnNamesBox(const QList<RecognizedBox>& boxes, int box, int other, const QList<int>& among)
{
    // A column that is the key of a third box on the line may as well refer to that one ("BusinessEntityID"
    // names BusinessEntity, and is the key of Person and of Employee): which line it runs on is not told.
    const auto keyOfAnother = [&](const QString& column) {
        return std::any_of(among.cbegin(), among.cend(), [&](int candidate) {
            const QList<RecognizedAttribute>& rows = boxes.at(candidate).attributes;
            return candidate != box && candidate != other && !rows.isEmpty() &&
                   matchStem(rows.first().name) == column;
        });
    };
    // The box's own key, when the table it names is keyed on it too and so are two tables more, on the line
    // or off it: tables keyed on one column form a chain of one-to-one extensions ("SalesPerson" of
    // "Employee" of "Person" of "BusinessEntity"), and which link of the chain the box's key refers to is
    // not told by its name. One table more is a table and its extension, whose key names the parent.
    const auto sharedKey = [&](int column) {
        const QList<RecognizedAttribute>& named = boxes.at(other).attributes;
        const QString stem = matchStem(boxes.at(box).attributes.first().name);
        if (column != 0 || named.isEmpty() || matchStem(named.first().name) != stem)
            return false;
        int keyedAlike = 0;
        for (int candidate = 0; candidate < boxes.size(); ++candidate) {
            const QList<RecognizedAttribute>& rows = boxes.at(candidate).attributes;
            if (candidate != box && candidate != other && !rows.isEmpty() &&
                matchStem(rows.first().name) == stem)
                ++keyedAlike;
        }
        return keyedAlike >= kSharedByTables;
    };
    const TableNames names = tableNames(boxes);
    const QList<RecognizedAttribute>& attributes = boxes.at(box).attributes;
    // Whether a column of the box names a table by its name and a key's ending (page_id); worked out once,
    // where a column without such an ending asks.
    int keyedReferences = -1;
    const auto keyedReferenceInBox = [&]() {
        if (keyedReferences < 0) {
            keyedReferences = 0;
            for (int j = 0; j < attributes.size() && keyedReferences == 0; ++j) {
                if (!hasKeyEnding(attributes.at(j).name))
                    continue;
                for (int candidate = 0; candidate < boxes.size() && keyedReferences == 0; ++candidate) {
                    if (candidate != box &&
                        namingStrength(attributes.at(j).name, names, candidate) >= kSpelled)
                        keyedReferences = 1;
                }
            }
        }
        return keyedReferences == 1;
    };
    for (int i = 0; i < attributes.size(); ++i) {
        const RecognizedAttribute& attribute = attributes.at(i);
        // A column that spells its own table's name is that table's key ("PurchaseOrderID" of
        // PurchaseOrders): it names no other table, however much of it another's name is.
        if (namingStrength(attribute.name, names, box) >= kSpelled)
            continue;
        // A table names its references one way: where another of its columns names a table with a key's
        // ending (page_id), a column of a table's bare name holds a value of that name (a version number
        // beside the versions table), no reference.
        if (!hasKeyEnding(attribute.name) && keyedReferenceInBox())
            continue;
        const QString column = matchStem(attribute.name);
        int best = 0;
        int named = -1;
        for (int candidate : among) {
            if (candidate == box || !canHoldKeyOf(attribute, boxes.at(candidate)))
                continue;
            const int strength = namingStrength(attribute.name, names, candidate);
            if (strength > best) {
                best = strength;
                named = candidate;
            }
        }
        if (named != other || keyOfAnother(column) ||
            (best < kSpelled && spelledOffTheLine(names, attribute.name, box, among)) ||
            partOfKeyTakenFrom(boxes, box, i, other) || sharedKey(i))
            continue;
        return true;
    }
    return false;
}

QRectF titleBandAbove(const QImage& bitmap, const QRectF& box, double leastHeight)
{
    const int left = std::max(0, int(std::ceil(box.left())) + 4);
    const int right = std::min(bitmap.width() - 1, int(std::floor(box.right())) - 4);
    const int top = std::max(0, int(std::ceil(box.top())));
    const int bottom = std::min(bitmap.height() - 1, int(std::floor(box.top() + 0.5 * box.height())));
    if (right - left < 20)
        return QRectF();
    const auto spans = [&](int y) {
        const uchar* line = bitmap.constScanLine(y);
        return 10 * std::count(line + left, line + right + 1, kInk) >= 9 * (right - left + 1);
    };
    int y = top;
    // The outline along the top, then the title's rows, then the rule.
    while (y <= bottom && spans(y))
        ++y;
    const int firstInside = y;
    while (y <= bottom && (!spans(y) || y - box.y() < leastHeight))
        ++y;
    if (y > bottom || y - firstInside < 6)
        return QRectF();
    return QRectF(box.x(), box.y(), box.width(), y - box.y());
}

double typicalLetterHeight(const QImage& thresholded)
{
    constexpr size_t kEnough = 300;
    const int w = thresholded.width();
    const int h = thresholded.height();
    const GrayPixels pixels(thresholded);
    std::vector<uchar> seen(size_t(w) * size_t(h), 0);
    std::vector<int> heights;
    forEachComponent(
        w, h,
        [&](int x, int y) {
            uchar& mark = seen[size_t(y) * w + x];
            if (mark || heights.size() >= kEnough || pixels.at(x, y) != kInk)
                return false;
            mark = 1;
            return true;
        },
        [&](const QRect& bounds, const std::vector<QPoint>& cells) {
            if (bounds.height() >= 3 && bounds.height() <= 60 && bounds.width() <= 2 * bounds.height() &&
                cells.size() >= 4)
                heights.push_back(bounds.height());
        });
    if (heights.size() < 20)
        return 0.0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}
