// OCR access outside Windows: one tesseract engine per process with its English data.
#include "imageimport/WindowsOcr.h"

#include "imageimport/GrayPixels.h"

#ifndef Q_OS_WIN

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTransform>

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The picture is scaled to bring its typical glyph to kOcrBestLetters, by at most this factor up and never
// beyond kOcrPixelBudget.
constexpr double kMaxUpscale = 3.0;
constexpr double kMinScale = 0.5;
constexpr uchar kDark = 160;
// An underline runs under its whole name: under three characters and more, it is longer than any stroke
// across a letter (a cell is some three quarters of the glyph height), by this many glyph heights.
constexpr double kLeastUnderline = 1.6;

// The library parallelises with OpenMP; on a busy machine its spinning threads were seen to stall one
// recognition for minutes. Serial regions keep a call at about a second. The setting holds for the calling
// thread only, and recognition runs on whichever thread imports, so it is made before every call. Looked
// up at run time, since the program does not link the OpenMP runtime itself.
void serialOpenMpRegions()
{
    using SetMaxActiveLevels = void (*)(int);
    static const auto set =
        reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (set)
        set(0);
}

struct Engine {
    QMutex mutex;
    std::unique_ptr<tesseract::TessBaseAPI> api;
    bool ok = false;

    Engine()
    {
        api = std::make_unique<tesseract::TessBaseAPI>();
        ok = api->Init(nullptr, "eng") == 0;
        if (ok) {
            api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
            // Paragraphs are found from the lines' shapes before the words are read, not from their
            // text afterwards: nothing here reads paragraphs, and the search by text walks a large sheet's
            // words through the reading-order iterator, near a third of its reading.
            api->SetVariable("paragraph_text_based", "false");
        }
    }
    ~Engine()
    {
        if (api)
            api->End();
    }
};

Engine& engine()
{
    static Engine instance;
    return instance;
}

// A grey copy with transparent pixels laid over white.
QImage greyOverWhite(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

// The 8-connected dark strokes of a grey picture, as runs of dark pixels along its rows. Runs, not
// pixels: a stroke can be most of the picture (a dark background), and a walk pixel by pixel, with a
// list of every pixel, took seconds there.
struct Strokes {
    struct Run {
        int y;
        int left;
        int right;
        int stroke;
    };
    std::vector<Run> runs;     // row by row, left to right
    std::vector<QRect> bounds; // per stroke
};

Strokes findStrokes(const QImage& grey)
{
    Strokes found;
    std::vector<int> parent;
    const auto root = [&parent](int i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    size_t previousRow = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        const size_t thisRow = found.runs.size();
        size_t above = previousRow;
        for (int x = 0; x < grey.width();) {
            if (line[x] >= kDark) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < grey.width() && line[x] < kDark)
                ++x;
            const int right = x - 1;
            const int stroke = int(parent.size());
            parent.push_back(stroke);
            // Runs of the row above that touch this one, diagonals included.
            while (above < thisRow && found.runs[above].right < left - 1)
                ++above;
            for (size_t k = above; k < thisRow && found.runs[k].left <= right + 1; ++k) {
                const int a = root(found.runs[k].stroke);
                const int b = root(stroke);
                if (a != b)
                    parent[std::max(a, b)] = std::min(a, b);
            }
            found.runs.push_back({y, left, right, stroke});
        }
        previousRow = thisRow;
    }
    // Strokes numbered in the order of their first pixel, row by row.
    std::vector<int> number(parent.size(), -1);
    for (Strokes::Run& run : found.runs) {
        const int r = root(run.stroke);
        if (number[r] < 0) {
            number[r] = int(found.bounds.size());
            found.bounds.push_back(QRect(run.left, run.y, run.right - run.left + 1, 1));
        }
        run.stroke = number[r];
        found.bounds[run.stroke] |= QRect(run.left, run.y, run.right - run.left + 1, 1);
    }
    return found;
}

// The median height of the strokes that look like glyphs (neither specks nor lines), or 0.
double typicalGlyphHeight(const QImage& grey)
{
    std::vector<int> heights;
    for (const QRect& bounds : findStrokes(grey).bounds) {
        if (bounds.height() >= 4 && bounds.height() <= 200 && bounds.width() <= 2 * bounds.height())
            heights.push_back(bounds.height());
    }
    if (heights.size() < 3)
        return 0.0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

// Paints over the strokes that hold a long straight run of dark pixels in a row or a column: outlines,
// row rules, connectors and the end markers drawn on them. The engine skips text that sits in a narrow
// ruled cell, such as a title bar, and reads markers beside a title as letters. Letters are far shorter
// than `minRun` and, with some space around them, stay. So does an underline (a key column's name):
// a stroke ruled only across, no higher than two lines of text, whose rule runs along its foot or
// that is no more than the rule. Its underscores and descenders touch the rule or lie on it; painted
// over with it, "store_id" would read "store id". An underline is as long as its name, often far shorter
// than `minRun` in a large picture: a run across of kLeastUnderline glyphs marks it.
void eraseRuledStrokes(QImage& grey, int minRun, double glyphHeight)
{
    const int w = grey.width();
    const int h = grey.height();
    const int minUnderline =
        glyphHeight > 0 ? std::min(minRun, int(std::ceil(kLeastUnderline * glyphHeight))) : minRun;
    std::vector<int> down(size_t(w), 0);
    // Bit 0: in a long run across, bit 1: in a long run down, bit 2: in a run across as long as an
    // underline.
    std::vector<uchar> ruled(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const uchar* line = grey.constScanLine(y);
        int across = 0;
        for (int x = 0; x <= w; ++x) {
            const bool dark = x < w && line[x] < kDark;
            // A long run across is marked whole, from its first pixel: an underline is cut out by it.
            if (!dark && across >= minRun) {
                std::fill_n(ruled.begin() + std::ptrdiff_t(size_t(y) * w + x - across), across, uchar(1 | 4));
            } else if (!dark && across >= minUnderline) {
                for (int k = x - across; k < x; ++k)
                    ruled[size_t(y) * w + k] |= 4;
            }
            if (x == w)
                break;
            across = dark ? across + 1 : 0;
            down[x] = dark ? down[x] + 1 : 0;
            if (down[x] >= minRun)
                ruled[size_t(y) * w + x] |= 2;
        }
    }
    const Strokes strokes = findStrokes(grey);
    const size_t count = strokes.bounds.size();
    // The top of each stroke's long runs across and of its runs as long as an underline.
    std::vector<int> topRule(count, h), topUnderline(count, h);
    std::vector<uchar> any(count, 0), ruledDown(count, 0), underlined(count, 0);
    for (const Strokes::Run& run : strokes.runs) {
        const uchar* r = ruled.data() + size_t(run.y) * w;
        for (int x = run.left; x <= run.right; ++x) {
            any[run.stroke] |= (r[x] & 3) != 0;
            ruledDown[run.stroke] |= (r[x] & 2) != 0;
            underlined[run.stroke] |= (r[x] & 4) != 0;
            if (r[x] & 1)
                topRule[run.stroke] = std::min(topRule[run.stroke], run.y);
            if (r[x] & 4)
                topUnderline[run.stroke] = std::min(topUnderline[run.stroke], run.y);
        }
    }
    // The stroke's lighter rim goes with it: left behind, the engine would read it as letters. Each run
    // is marked widened by the rim across; the mask is then widened down as the picture is painted.
    constexpr int kRim = 2;
    std::vector<uchar> erase(size_t(w) * size_t(h), 0);
    std::vector<size_t> rule;
    for (const Strokes::Run& run : strokes.runs) {
        const int i = run.stroke;
        if (!any[i] && !underlined[i])
            continue;
        const QRect& bounds = strokes.bounds[i];
        // A stroke without a long run is judged by its runs as long as an underline.
        const int top = any[i] ? topRule[i] : topUnderline[i];
        const uchar mark = any[i] ? 1 : 4;
        const bool underline =
            !ruledDown[i] && glyphHeight > 0 && bounds.height() <= 2.0 * glyphHeight &&
            (top - bounds.top() >= 0.5 * bounds.height() || bounds.height() <= 0.5 * glyphHeight);
        if (!underline && any[i]) {
            uchar* row = erase.data() + size_t(run.y) * w;
            std::fill(row + std::max(0, run.left - kRim), row + std::min(w - 1, run.right + kRim) + 1,
                      uchar(1));
        } else if (underline) {
            const uchar* r = ruled.data() + size_t(run.y) * w;
            for (int x = run.left; x <= run.right; ++x) {
                if (r[x] & mark)
                    rule.push_back(size_t(run.y) * w + x);
            }
        }
    }
    // An underline's rule is cut out between its letters and kept in the columns where ink goes on below
    // it: a descender (g, p, y), an underscore drawn a little lower than the rule, or the feet of letters
    // that the rule runs through. Kept whole where any such ink lies below, the rule ran under every
    // letter of a key with a descender and the engine misread it ("jettingnam" for "setting_name"); cut
    // out whole, it left a row of stubs under a key of capitals ("eee") and the feet below it as a row of
    // their own ("eetor" under "actor_id").
    std::vector<uchar> isRule(size_t(w) * size_t(h), 0);
    for (size_t at : rule)
        isRule[at] = 1;
    // The rule's lighter rim goes with it, a row above and below, but not the darker ink of a letter
    // touching it: left, the engine read the rim as a word ("eetor"). Ink below as dark as a letter's.
    constexpr uchar kRimLight = 100;
    const auto inkGoesOnBelow = [&](size_t at) {
        while (at + size_t(w) < isRule.size() && isRule[at + size_t(w)])
            at += size_t(w);
        const int y = int(at / size_t(w)) + 1;
        return y < h && grey.constScanLine(y)[at % size_t(w)] < kRimLight;
    };
    std::vector<size_t> cut;
    for (size_t at : rule) {
        if (!inkGoesOnBelow(at))
            cut.push_back(at);
    }
    for (size_t at : cut) {
        const int x = int(at % size_t(w));
        const int y = int(at / size_t(w));
        for (int dy = -1; dy <= 1; ++dy) {
            if (y + dy < 0 || y + dy >= h)
                continue;
            uchar& pixel = grey.scanLine(y + dy)[x];
            if (dy == 0 || (!isRule[size_t(y + dy) * w + x] && pixel >= kRimLight))
                pixel = 255;
        }
    }
    // Row y is painted once the mask's rows up to y + kRim are seen: a pixel goes when its column was
    // marked within kRim rows of it.
    std::vector<int> lastMarked(size_t(w), -kRim - 1);
    for (int y = 0; y < h + kRim; ++y) {
        if (y < h) {
            const uchar* marked = erase.data() + size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                if (marked[x])
                    lastMarked[x] = y;
            }
        }
        const int paint = y - kRim;
        if (paint < 0)
            continue;
        uchar* line = grey.scanLine(paint);
        for (int x = 0; x < w; ++x) {
            if (lastMarked[x] >= paint - kRim)
                line[x] = 255;
        }
    }
}

// The engine's word box may reach past the word's letters; the box of the dark pixels inside it, or
// the box itself when it holds none.
QRect inkWithin(const QImage& grey, const QRect& box)
{
    const QRect r = box.intersected(grey.rect());
    int left = r.right() + 1, right = r.left() - 1, top = r.bottom() + 1, bottom = r.top() - 1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            if (line[x] < kDark) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (left > right)
        return box;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether a glyph holds a mark inside its outline: a dark pixel from which paper and then ink again lie
// in all four directions, as the dot or bar inside a zero that fonts for code draw so that 0 and O
// differ. 6, 8 and 9 have no ink alone inside a loop. Read in the picture's own pixels, where the mark
// stands apart from the outline.
bool hasInnerMark(const QImage& grey, const QRect& box)
{
    // Antialiased at small sizes, mark, gap and outline differ by contrast rather than by fixed levels.
    constexpr int kMarkDark = 150;
    constexpr int kContrast = 30;
    const QRect r = box.intersected(grey.rect());
    const GrayPixels pixels(grey);
    const auto reaches = [&](int x, int y, int dx, int dy) {
        const int mark = pixels.at(x, y);
        int lightest = -1;
        for (x += dx, y += dy; r.contains(x, y); x += dx, y += dy) {
            const int v = pixels.at(x, y);
            if (lightest < 0 && v >= mark + kContrast)
                lightest = v;
            else if (lightest >= 0) {
                lightest = std::max(lightest, v);
                if (v <= lightest - kContrast)
                    return true;
            }
        }
        return false;
    };
    // The mark stands alone: the pixels about as dark as it span at most a third of the glyph either
    // way, where a pixel of a stroke (of a 5, say) belongs to far more.
    const auto small = [&](int x, int y) {
        const int dark = pixels.at(x, y) + kContrast;
        QRect bounds(x, y, 1, 1);
        std::vector<QPoint> queue {QPoint(x, y)};
        QSet<int> seen {y * grey.width() + x};
        for (size_t head = 0; head < queue.size(); ++head) {
            const QPoint p = queue[head];
            bounds |= QRect(p, QSize(1, 1));
            if (3 * bounds.width() > r.width() + 2 || 3 * bounds.height() > r.height() + 2)
                return false;
            const QPoint next[4] = {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
            for (const QPoint& n : next) {
                if (r.contains(n) && pixels.at(n.x(), n.y()) < dark && !seen.contains(n.y() * grey.width() + n.x())) {
                    seen.insert(n.y() * grey.width() + n.x());
                    queue.push_back(n);
                }
            }
        }
        return true;
    };
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        for (int x = r.left() + 1; x < r.right(); ++x) {
            if (pixels.at(x, y) < kMarkDark && reaches(x, y, 1, 0) && reaches(x, y, -1, 0) && reaches(x, y, 0, 1)
                && reaches(x, y, 0, -1) && small(x, y))
                return true;
        }
    }
    return false;
}

// The glyphs of a word's ink, left to right: the boxes of its dark strokes whose middle lies within
// `word`, less the marks within a larger glyph's span (the dot inside a zero, the dot over an i).
QList<QRect> glyphsWithin(const QImage& grey, const QRect& word)
{
    const QRect around = word.adjusted(-2, -2, 2, 2).intersected(grey.rect());
    if (around.isEmpty())
        return {};
    QList<QRect> glyphs;
    for (const QRect& stroke : findStrokes(grey.copy(around)).bounds) {
        const QRect placed = stroke.translated(around.topLeft());
        if (word.contains(placed.center()))
            glyphs.append(placed);
    }
    std::sort(glyphs.begin(), glyphs.end(),
              [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    QList<QRect> outer;
    for (const QRect& glyph : std::as_const(glyphs)) {
        const bool inside = std::any_of(glyphs.cbegin(), glyphs.cend(), [&glyph](const QRect& other) {
            return other.left() <= glyph.left() && other.right() >= glyph.right() &&
                   other.width() * other.height() > glyph.width() * glyph.height();
        });
        if (!inside)
            outer.append(glyph);
    }
    return outer;
}

// The engine reads a zero with a dot inside as 6, 8 or 9, or as two digits ("1260" for "120"). The
// word is read again symbol by symbol in the picture's own pixels (`toPicture` maps the engine's
// boxes there): a 6, 8 or 9 with a mark inside its outline is a zero, and two digits, one of them
// such, whose boxes overlap by half and hold such a mark together are one zero. The word stays as read when its
// symbols do not spell it.
QString mendDottedZeros(const QImage& original, const QTransform& toPicture,
                        const tesseract::LTRResultIterator& wordStart, const QString& word)
{
    tesseract::LTRResultIterator it(wordStart);
    struct Symbol {
        QString text;
        QRect box;
    };
    QList<Symbol> symbols;
    do {
        const std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_SYMBOL));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
            return word;
        symbols.append(Symbol {QString::fromUtf8(text.get()),
                               toPicture.mapRect(QRectF(left, top, right - left, bottom - top)).toAlignedRect()});
    } while (!it.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) && it.Next(tesseract::RIL_SYMBOL));
    QString spelt;
    for (const Symbol& symbol : std::as_const(symbols))
        spelt += symbol.text;
    if (spelt.trimmed() != word)
        return word;
    // The engine's symbol boxes drift along a long word, by up to a glyph ("NVARCHAR(160)" had its
    // last 6 box half on the 6 and half on the 0). Where the word's ink falls into as many glyphs as
    // it has symbols, each symbol takes its glyph's own box.
    int left = 0, top = 0, right = 0, bottom = 0;
    if (wordStart.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
        const QList<QRect> glyphs = glyphsWithin(
            original, toPicture.mapRect(QRectF(left, top, right - left, bottom - top)).toAlignedRect());
        if (glyphs.size() == symbols.size()) {
            for (int i = 0; i < symbols.size(); ++i)
                symbols[i].box = glyphs.at(i);
        }
    }
    // Only the digits with loops are taken for a dotted zero.
    const auto looped = [](const Symbol& symbol) {
        return symbol.text == QLatin1String("6") || symbol.text == QLatin1String("8")
               || symbol.text == QLatin1String("9");
    };
    const auto isDigit = [](const Symbol& symbol) { return symbol.text.size() == 1 && symbol.text.at(0).isDigit(); };
    QString mended;
    for (int i = 0; i < symbols.size(); ++i) {
        const Symbol& symbol = symbols.at(i);
        // An "@" after a digit ("varchar(8@)") is the zero's outline with its mark read as one sign.
        if (symbol.text == QLatin1String("@") && i > 0 && isDigit(symbols.at(i - 1))) {
            mended += hasInnerMark(original, symbol.box) ? QStringLiteral("0") : symbol.text;
            continue;
        }
        if (!isDigit(symbol)) {
            mended += symbol.text;
            continue;
        }
        if (i + 1 < symbols.size() && isDigit(symbols.at(i + 1)) && (looped(symbol) || looped(symbols.at(i + 1)))) {
            const QRect& next = symbols.at(i + 1).box;
            const int overlap =
                std::min(symbol.box.right(), next.right()) - std::max(symbol.box.left(), next.left()) + 1;
            if (2 * overlap >= std::min(symbol.box.width(), next.width())
                && hasInnerMark(original, symbol.box.united(next))) {
                mended += QLatin1Char('0');
                ++i;
                continue;
            }
        }
        mended += looped(symbol) && hasInnerMark(original, symbol.box) ? QStringLiteral("0") : symbol.text;
    }
    return mended;
}

// Fonts for code draw l with a serif to the left at its top and a foot to the right: its stem stands in
// the middle of its ink, where an L's stands at the left edge. The engine reads such an l alone as L
// ("DispLayName"). Each L whose stem lies past the first third of its ink is taken for an l; the ink is
// the engine's own picture, where the symbol boxes are its own.
QString mendFootedL(const QImage& grey, const tesseract::LTRResultIterator& wordStart, const QString& word)
{
    // Past this share of the ink's width the stem is no L's.
    constexpr double kLeftStem = 0.3;
    tesseract::LTRResultIterator it(wordStart);
    QString spelt, mended;
    do {
        const std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_SYMBOL));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
            return word;
        QString symbol = QString::fromUtf8(text.get());
        // Only an L after a small letter: in a word of capitals, set in italics, an L's stem leans.
        const bool afterSmall = !spelt.isEmpty() && spelt.back().isLower();
        spelt += symbol;
        if (symbol == QLatin1String("L") && afterSmall) {
            const QRect ink = inkWithin(grey, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
            int stem = -1, most = 0;
            for (int x = ink.left(); x <= ink.right(); ++x) {
                int dark = 0;
                for (int y = ink.top(); y <= ink.bottom(); ++y)
                    dark += grey.constScanLine(y)[x] < kDark ? 1 : 0;
                if (dark > most) {
                    most = dark;
                    stem = x;
                }
            }
            // A stem is most of the glyph's height; anything less is no clear stroke to judge by.
            if (ink.width() > 2 && 2 * most >= ink.height() &&
                stem - ink.left() > kLeftStem * (ink.width() - 1))
                symbol = QStringLiteral("l");
        }
        mended += symbol;
    } while (!it.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
             it.Next(tesseract::RIL_SYMBOL));
    return spelt.trimmed() == word ? mended.trimmed() : word;
}

// Fonts for code draw l with a foot and I with bars: the engine reads one such glyph as two symbols
// lying one over the other, "lL" for the l ("EmplLoyee") and "lI" for the I ("EmployeelId"). Two such
// symbols whose boxes overlap by half the narrower one are that one glyph; side by side they stay.
QString mendSplitGlyphs(const tesseract::LTRResultIterator& wordStart, const QString& word)
{
    tesseract::LTRResultIterator it(wordStart);
    QStringList texts;
    QList<QPair<int, int>> spans;
    do {
        const std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_SYMBOL));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
            return word;
        texts.append(QString::fromUtf8(text.get()));
        spans.append({left, right});
    } while (!it.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
             it.Next(tesseract::RIL_SYMBOL));
    if (texts.join(QString()).trimmed() != word)
        return word;
    QString mended;
    for (int i = 0; i < texts.size(); ++i) {
        if (i + 1 < texts.size() && texts.at(i) == QLatin1String("l") &&
            (texts.at(i + 1) == QLatin1String("L") || texts.at(i + 1) == QLatin1String("I"))) {
            const QPair<int, int>& a = spans.at(i);
            const QPair<int, int>& b = spans.at(i + 1);
            const int overlap = std::min(a.second, b.second) - std::max(a.first, b.first);
            if (2 * overlap >= std::min(a.second - a.first, b.second - b.first)) {
                mended += texts.at(i + 1) == QLatin1String("L") ? QStringLiteral("l") : QStringLiteral("I");
                ++i;
                continue;
            }
        }
        mended += texts.at(i);
    }
    return mended;
}

// A word as the engine read it: its ink's box in the engine's frame, and its text.
struct EngineWord {
    QRect ink;
    QString text;
};

// Letters of one word stand closer than this share of the glyph height; a space between words is wider.
constexpr double kLetterGap = 0.4;

// The columns of a word's ink, run on past the engine's box across gaps narrower than a space: the
// word's whole extent along its line.
QRect wholeWordExtent(const QImage& grey, const QRect& ink, double glyphHeight)
{
    const int gapLimit = std::max(2, int(std::lround(kLetterGap * glyphHeight)));
    // The band reaches a little above and below the ink read, for an underscore or a descender that
    // the engine left out.
    const int reach = int(std::lround(0.25 * glyphHeight));
    const int top = std::max(0, ink.top() - reach);
    const int bottom = std::min(grey.height() - 1, ink.bottom() + reach);
    const auto darkColumn = [&grey, top, bottom](int x) {
        for (int y = top; y <= bottom; ++y) {
            if (grey.constScanLine(y)[x] < kDark)
                return true;
        }
        return false;
    };
    const auto runOn = [&](int from, int step) {
        int last = from - step;
        for (int x = from, gap = 0; x >= 0 && x < grey.width() && gap <= gapLimit; x += step) {
            if (darkColumn(x)) {
                last = x;
                gap = 0;
            } else {
                ++gap;
            }
        }
        return last;
    };
    return QRect(QPoint(runOn(ink.left() - 1, -1), ink.top()),
                 QPoint(runOn(ink.right() + 1, 1), ink.bottom()));
}

// Whether a word read again alone spells no less than the page's reading did: one word of name characters
// that holds the first reading's letters and digits in their order. Read alone,
// a word sometimes gains marks its ink does not hold ("nvarchar'|(15)"); such a reading is no better.
bool spellsOutRead(const QString& again, const QString& first)
{
    static const QString marks = QStringLiteral("_()[].,-");
    if (!std::all_of(again.cbegin(), again.cend(),
                     [](QChar c) { return c.isLetterOrNumber() || marks.contains(c); }))
        return false;
    qsizetype at = 0;
    for (const QChar c : first) {
        if (!c.isLetterOrNumber())
            continue;
        at = again.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// The engine, reading a whole page, now and then leaves a letter or two off a word's end where the word
// sits close to a rule or is set in bold italic ("mp_n" for "emp_no", "alary" for "salary"): its ink runs
// on past the box the engine gives it. Such a word is read again alone, as one line, and its reading is
// taken when it is longer and still one word; words of the page that it covers go with it.
void rereadCutShortWords(tesseract::TessBaseAPI& api, const QImage& grey, double glyphHeight,
                         QList<EngineWord>& words)
{
    if (!(glyphHeight > 0))
        return;
    // Beyond a quarter of a glyph, the ink past the box is a letter, not the rim of the last one.
    const int leastRunOn = std::max(2, int(std::lround(0.25 * glyphHeight)));
    // Room around the word, as the engine expects a line to have.
    const int margin = std::max(4, int(std::lround(0.5 * glyphHeight)));
    QList<bool> gone(words.size(), false);
    bool reread = false;
    for (int i = 0; i < words.size(); ++i) {
        if (gone.at(i))
            continue;
        const QRect ink = words.at(i).ink;
        const QRect whole = wholeWordExtent(grey, ink, glyphHeight);
        if (ink.left() - whole.left() < leastRunOn && whole.right() - ink.right() < leastRunOn)
            continue;
        const QRect crop = whole.adjusted(-margin, -margin, margin, margin).intersected(grey.rect());
        const QImage part = grey.copy(crop);
        if (!reread) {
            api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
            reread = true;
        }
        api.SetImage(part.constBits(), part.width(), part.height(), 1, int(part.bytesPerLine()));
        const std::unique_ptr<char[]> text(api.GetUTF8Text());
        const QString again = text ? QString::fromUtf8(text.get()).trimmed() : QString();
        // The words of the page that the whole word covers are part of it: the reading must spell them
        // too, left to right, or it lost what they hold ("decimal(7," for "decimal" and "(7,2)").
        QList<int> covered;
        for (int j = 0; j < words.size(); ++j) {
            if (j == i || (!gone.at(j) && whole.contains(words.at(j).ink.center())))
                covered.append(j);
        }
        std::sort(covered.begin(), covered.end(),
                  [&words](int a, int b) { return words.at(a).ink.left() < words.at(b).ink.left(); });
        QString spelt;
        for (int j : std::as_const(covered))
            spelt += words.at(j).text;
        if (again.size() <= words.at(i).text.size() || !spellsOutRead(again, spelt))
            continue;
        words[i].text = again;
        words[i].ink = whole;
        for (int j : std::as_const(covered)) {
            if (j != i)
                gone[j] = true;
        }
    }
    if (reread)
        api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    QList<EngineWord> kept;
    for (int i = 0; i < words.size(); ++i) {
        if (!gone.at(i))
            kept.append(words.at(i));
    }
    words = kept;
}

} // namespace

QList<OcrWord> recognizeTextWithPlatformOcr(const QImage& picture)
{
    QList<OcrWord> words;
    if (picture.isNull())
        return words;
    Engine& e = engine();
    if (!e.ok)
        return words;

    const double pixels = double(picture.width()) * double(picture.height());
    QImage grey = greyOverWhite(picture);
    const QImage original = grey;
    const double glyph = typicalGlyphHeight(grey);
    double scale = glyph > 0 ? std::clamp(kOcrBestLetters / glyph, kMinScale, kMaxUpscale) : kMaxUpscale;
    scale = std::min(scale, std::sqrt(kOcrPixelBudget / std::max(pixels, 1.0)));
    const QSize scaledSize(std::max(1, int(std::lround(picture.width() * scale))),
                           std::max(1, int(std::lround(picture.height() * scale))));
    if (scaledSize != grey.size())
        grey = grey.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    eraseRuledStrokes(grey, std::max(60, int(0.05 * std::min(grey.width(), grey.height()))), glyph * scale);
    const double backX = double(picture.width()) / grey.width();
    const double backY = double(picture.height()) / grey.height();

    QMutexLocker locker(&e.mutex);
    serialOpenMpRegions();
    tesseract::TessBaseAPI& api = *e.api;
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(int(std::lround(96 * scale)));
    // What the engine adapted to in an earlier picture would change how it reads this one.
    api.ClearAdaptiveClassifier();
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return words;
    }
    QList<EngineWord> reads;
    std::unique_ptr<tesseract::ResultIterator> start(api.GetIterator());
    // Words in the page's own order: the result iterator's reading order works out each paragraph's
    // writing direction at every step, most of the walk's time on a large sheet, and our words are read
    // left to right and placed by their boxes.
    std::unique_ptr<tesseract::LTRResultIterator> it;
    if (start)
        it = std::make_unique<tesseract::LTRResultIterator>(*start);
    start.reset();
    if (it) {
        do {
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (!text)
                continue;
            QString word = QString::fromUtf8(text.get()).trimmed();
            int left = 0, top = 0, right = 0, bottom = 0;
            // A "word" without any letter or digit is a piece of a line or an end marker read as "~" or
            // "|"; it would only stick to a title or make a row of its own.
            if (!std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                continue;
            if (word.isEmpty() || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                continue;
            if (word.contains(QLatin1String("lL")) || word.contains(QLatin1String("lI")))
                word = mendSplitGlyphs(*it, word);
            else if (word.contains(QRegularExpression(QStringLiteral("[a-z]L"))))
                word = mendFootedL(grey, *it, word);
            if (std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); }))
                word = mendDottedZeros(original, QTransform::fromScale(backX, backY), *it, word);
            reads.append(
                EngineWord{inkWithin(grey, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))), word});
        } while (it->Next(tesseract::RIL_WORD));
    }
    it.reset();
    rereadCutShortWords(api, grey, glyph * scale, reads);
    for (const EngineWord& read : std::as_const(reads)) {
        const QRect& ink = read.ink;
        words.append(OcrWord{
            QRectF(ink.x() * backX, ink.y() * backY, ink.width() * backX, ink.height() * backY), read.text});
    }
    api.Clear();
    return words;
}

#endif


