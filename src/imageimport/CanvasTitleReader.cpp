// The reader of titles in the canvas's own font: glyph coverage, templates at a scale and phase, the
// search for the scale, the cells' place and their characters.
#include "imageimport/CanvasTitleReader.h"

#include "imageimport/TextRules.h"
#include "model/EntityBoxGeometry.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The characters a title may hold, besides the space: brackets too, which a title that names its schema
// ("[sales].[orders]") or a kind ("reading (raw)") carries.
const QString& titleCharacters()
{
    static const QString characters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-[]()");
    return characters;
}

// Tries the zoom a step either side of the best one so far, for each step in turn (each finer than the
// last).
template <typename TryZoom>
void refineZoom(const double& bestZoom, std::initializer_list<double> steps, const TryZoom& tryZoom)
{
    for (double step : steps) {
        const double around = bestZoom;
        tryZoom(around * (1 - step));
        tryZoom(around * (1 + step));
    }
}

// Glyphs are drawn this many times larger than at a zoom of 1, so that any scale and sub-pixel place can be
// sampled from them by area.
constexpr int kOversample = 8;
// Room around a glyph's cell, in pixels at a zoom of 1: bold strokes reach slightly past the advance.
constexpr double kRoom = 1.0;
constexpr double kHeaderBand = kCanvasHeaderBand;
// The sub-pixel places at which characters are drawn, in each direction.
constexpr int kPhases = 8;
// The scales tried about the one that the header bands' height gives, as factors of it.
constexpr double kLeastFactor = 0.84;
constexpr double kMostFactor = 1.18;
// The scale is fitted on titles of at most this many cells.
constexpr int kFittedCells = 48;
// The zooms at which titles are read: below, a cell is less than two pixels wide; above, the engine reads
// them well.
constexpr double kLeastZoom = 0.25;
// Up to a whole: at 100 % the engine reads the bold l of a monospaced title as 1 ("11x_user"); the margin
// is a band's height measured a pixel long.
constexpr double kMostZoom = 1.1;
// The most cells read in one picture, some 200 titles.
constexpr int kMostCells = 4000;
// The least correlation at which a reading is taken: our titles fit at 0.97 or more, titles in other
// proportional fonts below 0.9, whatever letters are chosen.
constexpr double kFits = 0.94;
// A reading that puts a digit between two letters (customer_ent1ty) must fit better than the engine's
// text by more than this to replace it: a 1 and an i at half size differ by a pixel's shade in one cell,
// which moves a title's fit in the fourth decimal; there the shapes cannot tell, and the word's run of
// letters, which names seldom break, decides for the engine's word.
constexpr double kDigitTie = 0.001;

// Below this zoom a 1, an i, an l and an L differ by a pixel's shade (so do a 0 and an o).
constexpr double kShapesTell = 0.75;

QString lookAlikesOf(QChar c);

bool hasDigitBetweenLetters(const QString& text)
{
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text.at(i).isDigit() && text.at(i - 1).isLetter() && text.at(i + 1).isLetter())
            return true;
    }
    return false;
}

// One character's coverage (0 to 1) drawn large, as a summed-area table, so that the coverage of any
// rectangle is four look-ups.
struct GlyphArea {
    int width = 0;
    int height = 0;
    std::vector<double> sums; // (width + 1) × (height + 1)

    double sumAt(int x, int y) const { return sums[size_t(y) * size_t(width + 1) + size_t(x)]; }
    // A coordinate as the table's point below it and the fraction of the way to the next.
    struct Step {
        int at;
        double fraction;
    };
    static Step stepOf(double c, int size)
    {
        c = std::clamp(c, 0.0, double(size));
        const int at = std::min(int(c), size - 1);
        return {at, c - at};
    }
    // The coverage summed over [0, u] × [0, v]; the coverage is constant over each drawn pixel, so the
    // sum is bilinear between the table's points.
    double upTo(Step u, Step v) const
    {
        const int x = u.at;
        const int y = v.at;
        const double fx = u.fraction;
        const double fy = v.fraction;
        const double top = sumAt(x, y) * (1 - fx) + sumAt(x + 1, y) * fx;
        const double bottom = sumAt(x, y + 1) * (1 - fx) + sumAt(x + 1, y + 1) * fx;
        return top * (1 - fy) + bottom * fy;
    }
};

struct CanvasFont {
    double advance = 0;
    double ascent = 0;
    double descent = 0;
    std::vector<GlyphArea> glyphs; // one per title character, in order
    std::vector<double> depths;    // per glyph, how far its ink reaches below the baseline
    // How tall a line of the font's glyphs can be: from the highest ink above the baseline to the lowest
    // below it, over all glyphs.
    double tallestLine = 0;
};

// Where a key's underline lies: none; where our exports draw it (the font's underline position, the
// glyphs drawn as paths); where the screen's text layout draws it, that position rounded up to a whole
// pixel and half a pixel more, short of the font's descent: at 100 % a pixel or more lower, which moves a
// short name's fit (ID) from 0.97 to 0.75.
enum class Underline { None, Exported, OnScreen };

// A font as the canvas draws it: glyph outlines filled with antialiasing; with an underline, each cell
// with its share of the key's underline, so that a row of cells draws the whole rule.
CanvasFont buildCanvasFont(const QFont& title, Underline underline = Underline::None)
{
    CanvasFont font;
    const QFontMetricsF metrics(title);
    font.advance = metrics.horizontalAdvance(QLatin1Char('M'));
    font.ascent = metrics.ascent();
    font.descent = metrics.descent();
    const int width = int(std::ceil((font.advance + 2 * kRoom) * kOversample));
    const int height = int(std::ceil((font.ascent + font.descent + 2 * kRoom) * kOversample));
    double rises = 0;
    for (const QChar c : titleCharacters()) {
        QImage image(width, height, QImage::Format_Grayscale8);
        image.fill(0);
        QPainterPath path;
        path.addText(0, 0, title, QString(c));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(kRoom * kOversample, (kRoom + font.ascent) * kOversample);
        painter.scale(kOversample, kOversample);
        painter.fillPath(path, Qt::white);
        if (underline != Underline::None) {
            const double thickness = std::max(metrics.lineWidth(), 1.0);
            double at = metrics.underlinePos();
            if (underline == Underline::OnScreen) {
                const double lowered = std::ceil(at) + 0.5;
                at = at <= metrics.descent() ? std::min(lowered, metrics.descent() - 0.5) : lowered;
            }
            painter.fillRect(QRectF(0, at - thickness / 2, font.advance, thickness), Qt::white);
        }
        painter.end();
        int highest = -1;
        int lowest = -1;
        for (int y = 0; y < height; ++y) {
            const uchar* line = image.constScanLine(y);
            if (std::any_of(line, line + width, [](uchar v) { return v > 90; })) {
                if (highest < 0)
                    highest = y;
                lowest = y;
            }
        }
        font.depths.push_back(lowest < 0 ? 0.0 : (lowest + 1.0) / kOversample - (kRoom + font.ascent));
        if (highest >= 0)
            rises = std::max(rises, kRoom + font.ascent - double(highest) / kOversample);
        GlyphArea area;
        area.width = width;
        area.height = height;
        area.sums.assign(size_t(width + 1) * size_t(height + 1), 0.0);
        for (int y = 0; y < height; ++y) {
            const uchar* line = image.constScanLine(y);
            double row = 0;
            for (int x = 0; x < width; ++x) {
                row += line[x] / 255.0;
                area.sums[size_t(y + 1) * size_t(width + 1) + size_t(x + 1)] = area.sumAt(x + 1, y) + row;
            }
        }
        font.glyphs.push_back(std::move(area));
    }
    font.tallestLine = rises + *std::max_element(font.depths.cbegin(), font.depths.cend());
    return font;
}

const CanvasFont& canvasFont()
{
    static const CanvasFont font = buildCanvasFont(entityTitleFont());
    return font;
}

// The rows' fonts: plain, bold for a primary or unique key (its name underlined), italic for a foreign
// key, both for a key that is both.
// The underlined ones twice: as exported and as on screen.
enum class RowStyle {
    Plain,
    Italic,
    Bold,
    BoldUnderlined,
    BoldItalic,
    BoldItalicUnderlined,
    BoldUnderlinedOnScreen,
    BoldItalicUnderlinedOnScreen
};
constexpr RowStyle kRowStyles[] = {RowStyle::Plain,
                                   RowStyle::Italic,
                                   RowStyle::Bold,
                                   RowStyle::BoldUnderlined,
                                   RowStyle::BoldItalic,
                                   RowStyle::BoldItalicUnderlined,
                                   RowStyle::BoldUnderlinedOnScreen,
                                   RowStyle::BoldItalicUnderlinedOnScreen};

const CanvasFont& canvasRowFont(RowStyle style)
{
    static const CanvasFont plain = buildCanvasFont(entityRowFont(false, false));
    static const CanvasFont italic = buildCanvasFont(entityRowFont(false, true));
    static const CanvasFont boldUnderlined = buildCanvasFont(entityRowFont(true, false), Underline::Exported);
    static const CanvasFont boldItalic = buildCanvasFont(entityRowFont(true, true));
    static const CanvasFont boldItalicUnderlined =
        buildCanvasFont(entityRowFont(true, true), Underline::Exported);
    static const CanvasFont boldUnderlinedOnScreen =
        buildCanvasFont(entityRowFont(true, false), Underline::OnScreen);
    static const CanvasFont boldItalicUnderlinedOnScreen =
        buildCanvasFont(entityRowFont(true, true), Underline::OnScreen);
    switch (style) {
    case RowStyle::BoldUnderlinedOnScreen:
        return boldUnderlinedOnScreen;
    case RowStyle::BoldItalicUnderlinedOnScreen:
        return boldItalicUnderlinedOnScreen;
    case RowStyle::Plain:
        return plain;
    case RowStyle::Italic:
        return italic;
    case RowStyle::Bold:
        break;
    case RowStyle::BoldUnderlined:
        return boldUnderlined;
    case RowStyle::BoldItalic:
        return boldItalic;
    case RowStyle::BoldItalicUnderlined:
        return boldItalicUnderlined;
    }
    return canvasFont();
}

// Every character drawn at one scale, at each of phases × phases sub-pixel places, in a window of fixed
// size: the pen `left` pixels plus the phase from the window's left, the baseline `top` pixels plus the
// phase from its top. A place's characters are drawn when first asked for.
class TemplateSet {
public:
    TemplateSet(double zoom, int phases, const CanvasFont& font = canvasFont());

    double zoom() const { return m_zoom; }
    double advance() const { return m_advance; }
    int phases() const { return m_phases; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int left() const { return m_left; }
    int top() const { return m_top; }
    int count() const { return int(m_font->glyphs.size()); }
    const CanvasFont& font() const { return *m_font; }

    // The pixels (width × height) of a character at a place, and their mean and the norm of the pixels
    // less the mean.
    const float* at(int qx, int qy, int glyph)
    {
        return drawn(qx, qy, glyph).pixels.data() + size_t(glyph) * size();
    }
    float mean(int qx, int qy, int glyph) { return drawn(qx, qy, glyph).means[size_t(glyph)]; }
    float norm(int qx, int qy, int glyph) { return drawn(qx, qy, glyph).norms[size_t(glyph)]; }

private:
    // The characters at one place, one after the other.
    // Each character is drawn when first asked for: a word's few characters at many scales cost a
    // fraction of the whole set.
    struct Place {
        std::vector<float> pixels;
        std::vector<float> means;
        std::vector<float> norms;
        std::vector<char> drawn;
        std::vector<GlyphArea::Step> across; // the pixel corners' places in a glyph's cell
        std::vector<GlyphArea::Step> down;
    };

    size_t size() const { return size_t(m_width) * size_t(m_height); }
    Place& ready(int qx, int qy);
    const Place& drawn(int qx, int qy, int glyph);

    const CanvasFont* m_font;
    double m_zoom = 0;
    double m_advance = 0;
    int m_phases = 1;
    int m_width = 0;
    int m_height = 0;
    int m_left = 1;
    int m_top = 0;
    std::vector<Place> m_places; // empty until drawn
};

TemplateSet::TemplateSet(double zoom, int phases, const CanvasFont& font)
    : m_font(&font), m_zoom(zoom), m_advance(font.advance * zoom), m_phases(phases)
{
    m_width = int(std::ceil(m_advance)) + 3;
    m_top = int(std::ceil(font.ascent * zoom)) + 1;
    m_height = m_top + int(std::ceil(font.descent * zoom)) + 2;
    m_places.resize(size_t(phases) * size_t(phases));
}

TemplateSet::Place& TemplateSet::ready(int qx, int qy)
{
    Place& place = m_places[size_t(qy) * size_t(m_phases) + size_t(qx)];
    if (!place.pixels.empty())
        return place;
    place.pixels.resize(size_t(count()) * size());
    place.means.resize(size_t(count()));
    place.norms.resize(size_t(count()));
    place.drawn.assign(size_t(count()), 0);
    const CanvasFont& font = *m_font;
    const double scale = kOversample / m_zoom;
    const double penX = m_left + double(qx) / m_phases;
    const double baseline = m_top + double(qy) / m_phases;
    // Every glyph is drawn in a cell of the same size, so the corners' places in it are found once.
    const GlyphArea& first = font.glyphs.front();
    place.across.resize(size_t(m_width) + 1);
    place.down.resize(size_t(m_height) + 1);
    for (int x = 0; x <= m_width; ++x)
        place.across[size_t(x)] = GlyphArea::stepOf((x - penX) * scale + kRoom * kOversample, first.width);
    for (int y = 0; y <= m_height; ++y)
        place.down[size_t(y)] =
            GlyphArea::stepOf((y - baseline) * scale + (kRoom + font.ascent) * kOversample, first.height);
    return place;
}

const TemplateSet::Place& TemplateSet::drawn(int qx, int qy, int glyph)
{
    Place& place = ready(qx, qy);
    if (place.drawn[size_t(glyph)])
        return place;
    place.drawn[size_t(glyph)] = 1;
    const double scale = kOversample / m_zoom;
    // The coverage summed up to each pixel corner: a pixel's coverage is then four look-ups, where summing
    // each pixel by itself took four bilinear look-ups per pixel.
    const size_t cornersWide = size_t(m_width) + 1;
    std::vector<double> corners(cornersWide * (size_t(m_height) + 1));
    const GlyphArea& area = m_font->glyphs[size_t(glyph)];
    float* out = place.pixels.data() + size_t(glyph) * size();
    for (int y = 0; y <= m_height; ++y) {
        for (int x = 0; x <= m_width; ++x)
            corners[size_t(y) * cornersWide + size_t(x)] =
                area.upTo(place.across[size_t(x)], place.down[size_t(y)]);
    }
    double sum = 0;
    for (int y = 0; y < m_height; ++y) {
        const double* above = corners.data() + size_t(y) * cornersWide;
        const double* below = above + cornersWide;
        for (int x = 0; x < m_width; ++x) {
            const double c = (below[x + 1] - below[x] - above[x + 1] + above[x]) / (scale * scale);
            out[size_t(y) * size_t(m_width) + size_t(x)] = float(c);
            sum += c;
        }
    }
    const double mean = sum / double(size());
    double norm = 0;
    for (size_t i = 0; i < size(); ++i)
        norm += (out[i] - mean) * (out[i] - mean);
    place.means[size_t(glyph)] = float(mean);
    place.norms[size_t(glyph)] = float(std::sqrt(norm));
    return place;
}

// A band's pixels as ink (255 less the grey), the ground outside its inside, and where its ink lies.
struct Band {
    const QImage* grey = nullptr;
    QRect inside;
    float ground = 0;
    float contrast = 0; // the darkest ink above the ground
    QRect ink;

    float at(int x, int y) const
    {
        if (!inside.contains(x, y))
            return ground;
        return float(255 - grey->constScanLine(y)[x]);
    }
    // The window of `width` × `height` pixels from (left, top), row by row into `out`, as `at` gives
    // them: a row at a time, the part inside read straight from the picture.
    void window(int left, int top, int width, int height, float* out) const
    {
        const int from = std::clamp(inside.left() - left, 0, width);
        const int to = std::clamp(inside.right() + 1 - left, from, width);
        for (int y = 0; y < height; ++y, out += width) {
            const int row = top + y;
            if (row < inside.top() || row > inside.bottom()) {
                std::fill(out, out + width, ground);
                continue;
            }
            const uchar* line = grey->constScanLine(row);
            std::fill(out, out + from, ground);
            for (int x = from; x < to; ++x)
                out[x] = float(255 - line[left + x]);
            std::fill(out + to, out + width, ground);
        }
    }
};

// The band's ground (its median ink) and contrast (its darkest ink above the ground); false where it holds
// too little contrast to be text.
bool measureBand(const QImage& grey, const QRect& inside, Band* band)
{
    band->grey = &grey;
    band->inside = inside;
    std::vector<int> values;
    values.reserve(size_t(inside.width()) * inside.height());
    int darkest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = inside.left(); x <= inside.right(); ++x) {
            values.push_back(255 - line[x]);
            darkest = std::max(darkest, 255 - line[x]);
        }
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    band->ground = float(values[values.size() / 2]);
    band->contrast = float(darkest) - band->ground;
    return band->contrast >= 40;
}

// The rectangle of the band's ink (0.35 of its contrast above its ground); false where it holds none.
bool findBandInk(Band* band)
{
    const QRect inside = band->inside;
    const float level = band->ground + 0.35f * band->contrast;
    int left = inside.right() + 1, right = -1, top = inside.bottom() + 1, bottom = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (band->at(x, y) >= level) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < left)
        return false;
    band->ink = QRect(QPoint(left, top), QPoint(right, bottom));
    return true;
}

bool prepareBand(const QImage& grey, const QRectF& rect, Band* band)
{
    // Inside the outline; the rows of the outline and of the header rule are left out below.
    QRect inside = QRect(int(std::ceil(rect.left())) + 3, int(std::ceil(rect.top())),
                         int(std::floor(rect.width())) - 6, int(std::floor(rect.height())))
                       .intersected(grey.rect());
    if (inside.width() < 8 || inside.height() < 7)
        return false;
    if (!measureBand(grey, inside, band))
        return false;
    // A line across the band (the outline above, the rule below) is darker on the whole than any row of
    // a title, which leaves most of the band's width bare.
    const auto acrossBand = [&](int y) {
        const uchar* line = grey.constScanLine(y);
        double sum = 0;
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += std::max(0.0, double(255 - line[x]) - band->ground);
        return sum / inside.width() >= 0.3 * band->contrast;
    };
    for (int rows = 0; rows < 4 && inside.height() > 5 && acrossBand(inside.top()); ++rows)
        inside.setTop(inside.top() + 1);
    for (int rows = 0; rows < 4 && inside.height() > 5 && acrossBand(inside.bottom()); ++rows)
        inside.setBottom(inside.bottom() - 1);
    // Below the outline, the box's rounded corners reach into the band's two ends, a corner's radius far:
    // a row whose ink lies only there holds no glyph (a title stands centred, clear of the outline). Read,
    // the arcs were a stray mark beside the title ("Temperatures    .") or cells that put it off its place.
    const int reach = int(std::ceil(entity_box::kCornerRadius * rect.height() / kHeaderBand));
    const float level = band->ground + 0.35f * band->contrast;
    const auto cornersOnly = [&](int y) {
        bool any = false;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (float(255 - grey.constScanLine(y)[x]) < level)
                continue;
            if (x >= inside.left() + reach && x <= inside.right() - reach)
                return false;
            any = true;
        }
        return any;
    };
    for (int rows = 0; rows < reach && inside.height() > 5 && cornersOnly(inside.top()); ++rows)
        inside.setTop(inside.top() + 1);
    band->inside = inside;
    return findBandInk(band);
}

// Where a line of n cells is drawn: the pen at the first cell and the baseline, in picture pixels.
struct Placement {
    double penX = 0;
    double baseline = 0;
    int cells = 0;
};

struct LineReading {
    std::vector<int> glyphs; // per cell, −1 for a space
    double score = -2;
};

// The window of a cell whose pen is at penX: its left pixel, and the phase of the pen within it.
void cellWindow(TemplateSet& set, double penX, double baseline, int* left, int* top, int* qx, int* qy)
{
    const auto split = [&set](double p, int offset, int* start, int* q) {
        const double base = std::floor(p);
        int phase = int(std::lround((p - base) * set.phases()));
        int origin = int(base);
        if (phase == set.phases()) {
            phase = 0;
            ++origin;
        }
        *start = origin - offset;
        *q = phase;
    };
    split(penX, set.left(), left, qx);
    split(baseline, set.top(), top, qy);
}

double correlation(const std::vector<float>& window, double windowMean, double windowNorm, const float* model,
                   double modelMean, double modelNorm)
{
    if (windowNorm <= 1e-6 || modelNorm <= 1e-6)
        return -1;
    // Four running sums, which the compiler keeps in one vector register.
    float sums[4] = {0, 0, 0, 0};
    const size_t n = window.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (size_t k = 0; k < 4; ++k)
            sums[k] += window[i + k] * model[i + k];
    }
    double sum = double(sums[0]) + sums[1] + sums[2] + sums[3];
    for (; i < n; ++i)
        sum += double(window[i]) * model[i];
    return (sum - double(n) * windowMean * modelMean) / (windowNorm * modelNorm);
}

void meanAndNorm(const std::vector<float>& values, double* mean, double* norm)
{
    double sum = 0;
    for (float v : values)
        sum += v;
    *mean = values.empty() ? 0 : sum / double(values.size());
    double squares = 0;
    for (float v : values)
        squares += (v - *mean) * (v - *mean);
    *norm = std::sqrt(squares);
}

// The whole line drawn with the given glyphs (−1: none) against the band: the correlation over the cells
// and the ink around them, so that ink left outside the cells counts against the line.
double lineScore(const Band& band, TemplateSet& set, const Placement& p, const std::vector<int>& glyphs)
{
    int firstLeft = 0, top = 0, qx = 0, qy = 0;
    cellWindow(set, p.penX, p.baseline, &firstLeft, &top, &qx, &qy);
    const int left = std::min(firstLeft, band.ink.left() - 1);
    const int right = std::max(int(std::ceil(p.penX + p.cells * set.advance())) + 1, band.ink.right() + 1);
    const int width = right - left + 1;
    std::vector<float> model(size_t(width) * set.height(), 0.0f);
    for (int i = 0; i < p.cells; ++i) {
        if (glyphs[size_t(i)] < 0)
            continue;
        int cellLeft = 0, cellTop = 0;
        cellWindow(set, p.penX + i * set.advance(), p.baseline, &cellLeft, &cellTop, &qx, &qy);
        const float* t = set.at(qx, qy, glyphs[size_t(i)]);
        // The template's columns that fall inside the line's window.
        const int from = std::max(0, left - cellLeft);
        const int to = std::min(set.width(), width + left - cellLeft);
        for (int y = 0; y < set.height(); ++y) {
            const size_t row = size_t(y) * width;
            const float* source = t + size_t(y) * set.width();
            for (int x = from; x < to; ++x)
                model[row + size_t(cellLeft - left + x)] += source[x];
        }
    }
    for (float& m : model)
        m = std::min(m, 1.0f);
    std::vector<float> window(model.size());
    band.window(left, top, width, set.height(), window.data());
    double wm = 0, wn = 0, mm = 0, mn = 0;
    meanAndNorm(window, &wm, &wn);
    meanAndNorm(model, &mm, &mn);
    return correlation(window, wm, wn, model.data(), mm, mn);
}

// Each cell's best characters, best first (none for a space). With `context`, the neighbours already
// read are drawn into the cell's window with each candidate, as their edges reach into it.
constexpr int kCandidates = 3;
std::vector<std::vector<int>> rankCells(const Band& band, TemplateSet& set, const Placement& p,
                                        const std::vector<int>* context)
{
    std::vector<std::vector<int>> ranked(size_t(p.cells));
    const size_t size = size_t(set.width()) * set.height();
    std::vector<float> window(size);
    std::vector<float> model(size);
    for (int i = 0; i < p.cells; ++i) {
        int left = 0, top = 0, qx = 0, qy = 0;
        const double pen = p.penX + i * set.advance();
        cellWindow(set, pen, p.baseline, &left, &top, &qx, &qy);
        band.window(left, top, set.width(), set.height(), window.data());
        float strongest = 0;
        for (int y = 0; y < set.height(); ++y) {
            for (int x = set.left() + 1; x < set.width() - 2; ++x)
                strongest = std::max(strongest, window[size_t(y) * set.width() + x] - band.ground);
        }
        // A cell without ink of its own is a space.
        if (strongest < 0.3f * band.contrast)
            continue;
        double wm = 0, wn = 0;
        meanAndNorm(window, &wm, &wn);
        // The neighbours' edges in this window.
        std::vector<float> beside(size, 0.0f);
        if (context) {
            for (int j : {i - 1, i + 1}) {
                if (j < 0 || j >= p.cells || (*context)[size_t(j)] < 0)
                    continue;
                int nl = 0, nt = 0, nqx = 0, nqy = 0;
                cellWindow(set, p.penX + j * set.advance(), p.baseline, &nl, &nt, &nqx, &nqy);
                const float* t = set.at(nqx, nqy, (*context)[size_t(j)]);
                for (int y = 0; y < set.height(); ++y) {
                    for (int x = 0; x < set.width(); ++x) {
                        const int wx = nl - left + x;
                        if (wx >= 0 && wx < set.width())
                            beside[size_t(y) * set.width() + wx] += t[size_t(y) * set.width() + x];
                    }
                }
            }
        }
        std::vector<std::pair<double, int>> scores;
        scores.reserve(size_t(set.count()));
        for (int g = 0; g < set.count(); ++g) {
            const float* t = set.at(qx, qy, g);
            double r = 0;
            if (context) {
                for (size_t k = 0; k < size; ++k)
                    model[k] = std::min(1.0f, t[k] + beside[k]);
                double mm = 0, mn = 0;
                meanAndNorm(model, &mm, &mn);
                r = correlation(window, wm, wn, model.data(), mm, mn);
            } else {
                r = correlation(window, wm, wn, t, set.mean(qx, qy, g), set.norm(qx, qy, g));
            }
            scores.emplace_back(r, g);
        }
        const auto kept = scores.begin() + std::min<qsizetype>(kCandidates, qsizetype(scores.size()));
        std::partial_sort(scores.begin(), kept, scores.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto it = scores.begin(); it != kept; ++it)
            ranked[size_t(i)].push_back(it->second);
    }
    return ranked;
}

std::vector<int> bestOf(const std::vector<std::vector<int>>& ranked)
{
    std::vector<int> glyphs;
    for (const std::vector<int>& cell : ranked)
        glyphs.push_back(cell.empty() ? -1 : cell.front());
    return glyphs;
}

std::vector<int> readCells(const Band& band, TemplateSet& set, const Placement& p,
                           const std::vector<int>* context)
{
    return bestOf(rankCells(band, set, p, context));
}

// The glyphs of a text, or false when it holds a character the set lacks.
bool glyphsOf(const QString& text, std::vector<int>* glyphs)
{
    glyphs->clear();
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            glyphs->push_back(-1);
            continue;
        }
        const int g = int(titleCharacters().indexOf(c));
        if (g < 0)
            return false;
        glyphs->push_back(g);
    }
    return !glyphs->empty();
}

// How many cells the band's ink spans at the set's scale (its first and last letters' bearings left out).
int cellsOver(const Band& band, const TemplateSet& set)
{
    return std::max(1, int(std::lround(band.ink.width() / set.advance() + 0.15)));
}

// The centre of the band's ink, where a centred title's cells are centred.
double inkCentre(const Band& band)
{
    return (band.ink.left() + band.ink.right() + 1) / 2.0;
}

// The places to try for n cells: the pen so that the cells are centred on the ink, the baseline at or
// above the ink's bottom (by up to a descender), in steps of `step`, around `around` when given.
template <typename Visit>
void forEachPlacement(const Band& band, TemplateSet& set, int cells, double step, const Placement* around,
                      Visit visit)
{
    if (around) {
        for (double dy = -step; dy <= step + 1e-9; dy += step) {
            for (double dx = -step; dx <= step + 1e-9; dx += step)
                visit(Placement{around->penX + dx, around->baseline + dy, cells});
        }
        return;
    }
    const double penX = inkCentre(band) - cells * set.advance() / 2;
    const double lowest = band.ink.bottom() + 1.5;
    const double highest = lowest - set.font().descent * set.zoom() - 1.0;
    for (double baseline = highest; baseline <= lowest + 1e-9; baseline += step) {
        for (double dx = -1.0; dx <= 1.0 + 1e-9; dx += step)
            visit(Placement{penX + dx, baseline, cells});
    }
}

// The best reading of a band at one scale: the place found on a coarse grid, then refined.
struct BandReading {
    Placement placement;
    LineReading line;
};

BandReading readBand(const Band& band, TemplateSet& set, bool refine)
{
    BandReading best;
    const auto consider = [&](const Placement& p) {
        LineReading line;
        line.glyphs = readCells(band, set, p, nullptr);
        line.score = lineScore(band, set, p, line.glyphs);
        if (line.score > best.line.score)
            best = {p, line};
    };
    // The cells that the ink's width gives, at every place; one cell more or fewer at the baseline found.
    const int estimate = cellsOver(band, set);
    forEachPlacement(band, set, estimate, 0.5, nullptr, consider);
    const double baseline = best.placement.baseline;
    for (int cells : {estimate - 1, estimate + 1}) {
        if (cells < 1 || cells * set.advance() > band.inside.width() + set.advance())
            continue;
        for (double dx = -1.0; dx <= 1.0 + 1e-9; dx += 0.5)
            consider(Placement{inkCentre(band) - cells * set.advance() / 2 + dx, baseline, cells});
    }
    if (!refine || best.placement.cells == 0)
        return best;
    const Placement coarse = best.placement;
    forEachPlacement(band, set, coarse.cells, 0.25, &coarse, [&](const Placement& p) {
        LineReading line;
        line.glyphs = readCells(band, set, p, nullptr);
        line.score = lineScore(band, set, p, line.glyphs);
        if (line.score > best.line.score)
            best = {p, line};
    });
    // Read again with the neighbours drawn in; each cell's runners-up are then tried in the whole line,
    // which tells apart letters that differ by a pixel's shade in the cell alone (m and n).
    const std::vector<std::vector<int>> ranked = rankCells(band, set, best.placement, &best.line.glyphs);
    LineReading line;
    line.glyphs = bestOf(ranked);
    line.score = lineScore(band, set, best.placement, line.glyphs);
    for (size_t i = 0; i < ranked.size(); ++i) {
        for (size_t k = 1; k < ranked[i].size(); ++k) {
            std::vector<int> other = line.glyphs;
            other[i] = ranked[i][k];
            const double s = lineScore(band, set, best.placement, other);
            if (s > line.score) {
                line.glyphs = other;
                line.score = s;
            }
        }
    }
    if (line.score > best.line.score)
        best.line = line;
    return best;
}

// The best score of a given text anywhere near the ink.
double givenTextScore(const Band& band, TemplateSet& set, const QString& text)
{
    std::vector<int> glyphs;
    if (!glyphsOf(text, &glyphs))
        return -1;
    const int cells = int(glyphs.size());
    double best = -1;
    Placement bestPlace;
    forEachPlacement(band, set, cells, 0.5, nullptr, [&](const Placement& p) {
        const double s = lineScore(band, set, p, glyphs);
        if (s > best) {
            best = s;
            bestPlace = p;
        }
    });
    forEachPlacement(band, set, cells, 0.25, &bestPlace,
                     [&](const Placement& p) { best = std::max(best, lineScore(band, set, p, glyphs)); });
    return best;
}

// Titles fewer than this leave the cell pitch to the bands' height: some pitch brings the widths of a
// handful of titles into phase by chance.
constexpr size_t kLeastPitchTitles = 6;
// The least agreement of the widths' phases (the length of their mean direction) at the pitch found:
// widths of no common pitch (ink that is no title's) agree by about 1/√n, 0.4 for six.
constexpr double kLeastAgreement = 0.55;
// The steps in which the pitch is sought: a quarter of a per cent, a tenth of a cell over 40 cells.
constexpr double kPitchStep = 0.0025;
constexpr double kFullTurn = 6.283185307179586;

// The scale at which the titles' ink widths come out whole numbers of cells alike: titles of many lengths
// agree on the cell pitch only at the right one, while the bearings at their ends shift every width by
// about the same share of a cell, which the common phase leaves out. The pitch is then the slope of the
// widths against the cells counted at that phase. `guess` where the titles are too few or of one length.
double zoomFromTitleWidths(const std::vector<double>& widths, double guess)
{
    if (widths.size() < kLeastPitchTitles)
        return guess;
    const double advance = canvasFont().advance;
    const auto phaseAt = [&](double zoom, double* strength) {
        double c = 0, s = 0;
        for (double w : widths) {
            const double turns = w / (advance * zoom);
            c += std::cos(kFullTurn * turns);
            s += std::sin(kFullTurn * turns);
        }
        *strength = std::hypot(c, s) / double(widths.size());
        return std::atan2(s, c) / kFullTurn;
    };
    double best = guess;
    double strongest = -1;
    for (double f = kLeastFactor; f <= kMostFactor + 1e-9; f += kPitchStep) {
        double strength = 0;
        phaseAt(guess * f, &strength);
        if (strength > strongest) {
            strongest = strength;
            best = guess * f;
        }
    }
    if (strongest < kLeastAgreement)
        return guess;
    double strength = 0;
    const double phase = phaseAt(best, &strength);
    // Cells counted up to a constant, which the slope does not see.
    std::vector<double> cells;
    for (double w : widths)
        cells.push_back(std::round(w / (advance * best) - phase));
    double meanCells = 0, meanWidth = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        meanCells += cells[i];
        meanWidth += widths[i];
    }
    meanCells /= double(widths.size());
    meanWidth /= double(widths.size());
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        covariance += (cells[i] - meanCells) * (widths[i] - meanWidth);
        variance += (cells[i] - meanCells) * (cells[i] - meanCells);
    }
    if (!(variance > 0))
        return best;
    const double zoom = covariance / variance / advance;
    return zoom >= guess * kLeastFactor && zoom <= guess * kMostFactor ? zoom : best;
}

QString textOf(const std::vector<int>& glyphs)
{
    QString text;
    for (int g : glyphs)
        text.append(g < 0 ? QLatin1Char(' ') : titleCharacters().at(g));
    return text.trimmed();
}

// The words of a title: runs of letters and digits, split where a capital follows a small letter
// (SalesOrderDetail: Sales, Order, Detail), each with where it starts.
QList<QPair<qsizetype, QString>> titleWords(const QString& text)
{
    QList<QPair<qsizetype, QString>> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool letter = i < text.size() && text.at(i).isLetterOrNumber();
        const bool camel = letter && start >= 0 && text.at(i).isUpper() && text.at(i - 1).isLower();
        if (start >= 0 && (!letter || camel)) {
            words.append({start, text.mid(start, i - start)});
            start = -1;
        }
        if (letter && start < 0)
            start = i;
    }
    return words;
}

// A title's word misread in one cell (at half size a cell is three pixels wide: o and e, n and m, O and G
// differ by a pixel's shade) takes the spelling of the same word in other titles of the picture (store
// beside store_group and store_website), where the title so spelt fits its band within a tie of the
// reading; of several such spellings (Phote beside Phone and Photo), the one it fits best. Spelt in two
// titles or more, the tie is the shade of one cell in a line of several. Where the shapes tell the
// letters apart (kShapesTell and larger), a cell read otherwise costs far more than a shade, a word one
// cell from other titles' is spelt so by right (rules beside roles, 0.005 at 100 %), and the tie is that
// of one title below.
constexpr double kSharedWordTie = 0.01;
// Spelt in one other title only, a tie a tenth as wide, that of a digit between letters: a letter that
// the band's pixels leave in doubt costs a title a few ten-thousandths of its fit (ProductProductPhote
// spelt Photo, 0.00014), one they draw plainly otherwise a thousandth and more (ProductPhoto spelt Phote,
// 0.0016; a word one cell from another title's by right, more still).
constexpr double kOneTitleTie = 0.001;
// Words shorter than this differ in one letter too often by right (id, no).
constexpr int kLeastSharedWord = 4;

bool oneCellApart(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    int differ = 0;
    for (qsizetype k = 0; k < a.size(); ++k)
        differ += a.at(k) != b.at(k) ? 1 : 0;
    return differ == 1;
}

void mendTitleWordsFromOthers(QList<CanvasTitleReading>& readings, const std::vector<Band>& prepared,
                              const std::vector<int>& indices, TemplateSet& set, const QStringList& given,
                              bool shapesTell)
{
    // The words each title holds: as read, and as the engine gave it where the engine's text is the one
    // taken. The engine misreads a letter alike in many titles (Preduction), where the reading, which
    // replaces it, is right: its words there are no spelling of the picture.
    QList<QSet<QString>> wordsOf(readings.size());
    QHash<QString, int> titlesWith;
    for (int i = 0; i < readings.size(); ++i) {
        QSet<QString>& own = wordsOf[i];
        for (const auto& word : titleWords(readings.at(i).text))
            own.insert(word.second);
        if (!canvasReadingWins(readings.at(i))) {
            for (const auto& word : titleWords(given.value(i)))
                own.insert(word.second);
        }
        for (const QString& word : std::as_const(own))
            ++titlesWith[word];
    }
    // A word one cell from another, each in one title only, may be misread in either: the title that the
    // other's spelling costs less is the one mended. What a title's text costs spelt another way, as read
    // before any mend.
    const QList<CanvasTitleReading> asRead = readings;
    std::vector<int> bandOf(size_t(readings.size()), -1);
    for (size_t p = 0; p < prepared.size(); ++p)
        bandOf[size_t(indices[p])] = int(p);
    const auto costOfSpelling = [&](int title, const QString& word, const QString& as) {
        const int p = title < 0 ? -1 : bandOf[size_t(title)];
        if (p < 0)
            return 1.0;
        const CanvasTitleReading& other = asRead.at(title);
        for (const bool read : {true, false}) {
            const QString source = read ? other.text : given.value(title).trimmed();
            const double was = read ? other.score : other.givenScore;
            for (const auto& w : titleWords(source)) {
                if (w.second != word)
                    continue;
                QString spelt = source;
                spelt.replace(w.first, w.second.size(), as);
                return was - givenTextScore(prepared[size_t(p)], set, spelt);
            }
        }
        return 1.0;
    };
    for (size_t p = 0; p < prepared.size(); ++p) {
        CanvasTitleReading& reading = readings[indices[p]];
        if (reading.score < kFits)
            continue;
        const QSet<QString>& own = wordsOf.at(indices[p]);
        QString text = reading.text;
        double score = reading.score;
        for (const auto& word : titleWords(reading.text)) {
            if (word.second.size() < kLeastSharedWord || titlesWith.value(word.second) > 1)
                continue;
            QString chosen;
            double best = -2;
            for (auto it = titlesWith.cbegin(); it != titlesWith.cend(); ++it) {
                const int others = it.value() - (own.contains(it.key()) ? 1 : 0);
                if (others < 1 || !oneCellApart(it.key(), word.second))
                    continue;
                QString spelt = text;
                spelt.replace(word.first, word.second.size(), it.key());
                const double s = givenTextScore(prepared[p], set, spelt);
                const double tie = others > 1 && !shapesTell ? kSharedWordTie : kOneTitleTie;
                if (s < score - tie || s <= best)
                    continue;
                if (others == 1) {
                    int holder = -1;
                    for (int t = 0; t < wordsOf.size() && holder < 0; ++t)
                        holder = t != indices[p] && wordsOf.at(t).contains(it.key()) ? t : -1;
                    const double back = costOfSpelling(holder, it.key(), word.second);
                    if (back <= score - s)
                        continue;
                }
                best = s;
                chosen = spelt;
            }
            if (!chosen.isEmpty()) {
                text = chosen;
                score = best;
            }
        }
        if (text == reading.text)
            continue;
        // The engine's text, where it fits no better than the reading mended (it holds the same misread
        // word), gives way to the other titles' spelling too.
        if (reading.givenScore <= reading.score + kSharedWordTie && given.value(indices[p]).trimmed() != text)
            reading.givenScore = -1;
        reading.text = text;
        reading.score = score;
    }
}

// A picture's titles follow one way of naming: where no other title holds a capital (store_group,
// fare_rate), a capital read after a small letter (bookLng) is a small letter that the shapes leave in
// doubt at half size (an i and an L differ by a dot and a foot a pixel wide). It takes the small
// look-alike with which the title fits best, where it then fits within this of the reading: the shade of
// one cell in a line of several (bookLng spelt booking, 0.00005; spelt booklng, 0.017).
constexpr double kCaseTie = 0.01;

void smallLettersWhereNoCapitals(QList<CanvasTitleReading>& readings, const std::vector<Band>& prepared,
                                 const std::vector<int>& indices, TemplateSet& set)
{
    const auto hasCapital = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isUpper(); });
    };
    // Capitals a stem wide (I, L), which a small i, l or j looks like at half size.
    const auto inDoubt = [](QChar c) { return c == QLatin1Char('I') || c == QLatin1Char('L'); };
    // A capital in no such doubt: at a word's start, or one no small letter looks like.
    const auto namesWithCapitals = [&](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isUpper() && (i == 0 || !text.at(i - 1).isLower() || !inDoubt(c)))
                return true;
        }
        return false;
    };
    if (std::any_of(readings.cbegin(), readings.cend(), [&](const CanvasTitleReading& reading) {
            return reading.score >= kFits && namesWithCapitals(reading.text);
        }))
        return;
    for (size_t p = 0; p < prepared.size(); ++p) {
        CanvasTitleReading& reading = readings[indices[p]];
        if (reading.score < kFits || !hasCapital(reading.text))
            continue;
        QString text = reading.text;
        double score = reading.score;
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (!inDoubt(text.at(i)) || !text.at(i - 1).isLower())
                continue;
            QString best;
            double bestScore = -2;
            for (const QChar c : lookAlikesOf(text.at(i))) {
                if (!c.isLower())
                    continue;
                QString spelt = text;
                spelt[i] = c;
                const double s = givenTextScore(prepared[p], set, spelt);
                if (s > bestScore) {
                    bestScore = s;
                    best = spelt;
                }
            }
            if (!best.isEmpty() && bestScore >= score - kCaseTie) {
                text = best;
                score = bestScore;
            }
        }
        if (text == reading.text || hasCapital(text))
            continue;
        reading.text = text;
        reading.score = score;
    }
}

// A digit read between two letters of a title's word where the shapes cannot tell it from a letter
// (below kShapesTell: a 1 and an i, a 0 and an o, differ by a pixel's shade in one cell, which moves a
// title's fit in the fourth decimal) is taken for the letter that fits best, where the title then fits
// within this of the reading: names seldom break a run of letters with a digit (md5sum).
void lettersForDigits(const Band& band, TemplateSet& set, const Placement& place, std::vector<int>* glyphs,
                      double* score)
{
    const QString& chars = titleCharacters();
    const auto letterAt = [&](size_t i) { return (*glyphs)[i] >= 0 && chars.at((*glyphs)[i]).isLetter(); };
    for (size_t i = 1; i + 1 < glyphs->size(); ++i) {
        if ((*glyphs)[i] < 0 || !chars.at((*glyphs)[i]).isDigit() || !letterAt(i - 1) || !letterAt(i + 1))
            continue;
        int chosen = -1;
        double best = -2;
        for (const QChar c : lookAlikesOf(chars.at((*glyphs)[i]))) {
            const int g = int(chars.indexOf(c));
            if (g < 0 || !c.isLetter())
                continue;
            std::vector<int> other = *glyphs;
            other[i] = g;
            const double s = lineScore(band, set, place, other);
            if (s > best) {
                best = s;
                chosen = g;
            }
        }
        if (chosen >= 0 && best >= *score - kDigitTie) {
            (*glyphs)[i] = chosen;
            *score = best;
        }
    }
}

} // namespace

QList<CanvasTitleReading> readCanvasTitles(const QImage& picture, const QList<QRectF>& bands,
                                           const QStringList& given)
{
    QList<CanvasTitleReading> readings(bands.size());
    const QImage grey = picture.format() == QImage::Format_Grayscale8
                            ? picture
                            : picture.convertToFormat(QImage::Format_Grayscale8);
    // The scale: first from the header bands' height, then the one at which the widest titles read best.
    std::vector<double> heights;
    for (const QRectF& band : bands) {
        if (!band.isNull())
            heights.push_back(band.height());
    }
    if (heights.empty())
        return readings;
    std::nth_element(heights.begin(), heights.begin() + qsizetype(heights.size() / 2), heights.end());
    const double median = heights[heights.size() / 2];
    const double guess = median / kHeaderBand;
    if (!(guess >= kLeastZoom && guess <= kMostZoom))
        return readings;
    // Bands far from the others' height are no headers of this picture's boxes; the work is bounded by the
    // cells read in all.
    const double advance = canvasFont().advance * guess;
    std::vector<Band> prepared;
    std::vector<int> indices;
    int allCells = 0;
    for (int i = 0; i < bands.size(); ++i) {
        const QRectF& rect = bands.at(i);
        Band band;
        if (rect.isNull() || rect.height() < 0.6 * median || rect.height() > 1.6 * median ||
            !prepareBand(grey, rect, &band))
            continue;
        allCells += int(band.ink.width() / advance) + 1;
        if (allCells > kMostCells)
            break;
        prepared.push_back(band);
        indices.push_back(i);
    }
    if (prepared.empty())
        return readings;
    // The scale is fitted on titles, lines of one height: ink taller than any line of the font at the
    // guessed scale (the bands' height measured to within a pixel; the ink grown by a pixel of
    // antialiasing above and below) and than most bands' ink by half again is rows of a box whose header
    // was not found, which fit any scale poorly and pull the fit off. (Where a box's rounded corners
    // reach into its band, every band's ink is that tall.)
    std::vector<int> inkHeights;
    for (const Band& band : prepared)
        inkHeights.push_back(band.ink.height());
    std::nth_element(inkHeights.begin(), inkHeights.begin() + qsizetype(inkHeights.size() / 2),
                     inkHeights.end());
    const double tallestTitle = std::max(canvasFont().tallestLine * guess * (1 + 1 / median) + 2.0,
                                         1.5 * inkHeights[inkHeights.size() / 2]);
    std::vector<size_t> widest;
    std::vector<double> titleWidths;
    for (size_t i = 0; i < prepared.size(); ++i) {
        if (prepared[i].ink.height() > tallestTitle)
            continue;
        titleWidths.push_back(prepared[i].ink.width());
        if (prepared[i].ink.width() <= kFittedCells * advance)
            widest.push_back(i);
    }
    const double pitched = zoomFromTitleWidths(titleWidths, guess);
    std::sort(widest.begin(), widest.end(),
              [&](size_t a, size_t b) { return prepared[a].ink.width() > prepared[b].ink.width(); });
    widest.resize(std::min<size_t>(widest.size(), 3));
    // The widest titles placed once at the scale the titles' widths give; at each scale tried, their
    // cells' pitch changes about the same centre and baseline.
    // Their cells are counted there too, once: a title holds as many characters at any scale, and the
    // ink's width gives them only to within one (brackets at a title's ends stand further in from their
    // cells' edges than letters do), where a count fitted anew at each scale lets a wrong scale fit.
    // The scales tried lie about the bands' guess: the widths count the cells right, and the long titles'
    // own fit finds the scale, where a search about the widths' scale follows their noise on short titles.
    std::vector<double> baselines;
    std::vector<int> cellCounts;
    {
        TemplateSet set(pitched, kPhases);
        for (size_t i : widest) {
            const BandReading read = readBand(prepared[i], set, false);
            baselines.push_back(read.placement.baseline);
            cellCounts.push_back(std::max(1, read.placement.cells));
        }
    }
    const auto fit = [&](double zoom) {
        TemplateSet set(zoom, kPhases);
        double total = 0;
        for (size_t k = 0; k < widest.size(); ++k) {
            const Band& band = prepared[widest[k]];
            const int cells = cellCounts[k];
            const Placement start{inkCentre(band) - cells * set.advance() / 2, baselines[k], cells};
            double best = -2;
            forEachPlacement(band, set, cells, 0.5, &start, [&](const Placement& p) {
                best = std::max(best, lineScore(band, set, p, readCells(band, set, p, nullptr)));
            });
            total += best;
        }
        return total;
    };
    double bestZoom = pitched;
    double bestFit = -1e9;
    const auto tryZoom = [&](double zoom) {
        const double s = fit(zoom);
        if (s > bestFit) {
            bestFit = s;
            bestZoom = zoom;
        }
    };
    if (!widest.empty()) {
        for (double f = kLeastFactor; f <= kMostFactor + 1e-9; f += 0.02)
            tryZoom(guess * f);
        refineZoom(bestZoom, {0.01, 0.005}, tryZoom);
    }
    TemplateSet set(bestZoom, kPhases);
    for (size_t i = 0; i < prepared.size(); ++i) {
        BandReading read = readBand(prepared[i], set, true);
        if (bestZoom < kShapesTell)
            lettersForDigits(prepared[i], set, read.placement, &read.line.glyphs, &read.line.score);
        CanvasTitleReading& reading = readings[indices[i]];
        reading.text = textOf(read.line.glyphs);
        reading.score = reading.text.isEmpty() ? 0 : read.line.score;
        if (indices[i] < given.size() && !given.at(indices[i]).trimmed().isEmpty())
            reading.givenScore = givenTextScore(prepared[i], set, given.at(indices[i]).trimmed());
    }
    if (bestZoom < kShapesTell)
        smallLettersWhereNoCapitals(readings, prepared, indices, set);
    mendTitleWordsFromOthers(readings, prepared, indices, set, given, bestZoom >= kShapesTell);
    return readings;
}

QRectF canvasHeaderBand(const QRectF& box)
{
    return QRectF(box.x(), box.y(), box.width(), kCanvasHeaderBand);
}

bool canvasReadingWins(const CanvasTitleReading& reading)
{
    const double margin = hasDigitBetweenLetters(reading.text) ? kDigitTie : 0.0;
    return !reading.text.isEmpty() && reading.score >= kFits && reading.score > reading.givenScore + margin;
}

namespace {

// The characters the engine takes for one another in our canvas font, each with the characters it may
// stand for: a 1 among small letters is read as i or l (its flag and foot are a pixel's shade at 100 %),
// the footed l as L and a camelCase word's L as l, a 6 as é, an 8 as s, a dotted 0 as O, a c as e, an f
// as F or #, a g as q, an underscore after a one-letter prefix as l (i_id read ilid). Characters outside
// the template set (é, |, !, #) are drawn as nothing when the engine's reading is scored.
QString lookAlikesOf(QChar c)
{
    static const QString ones = QStringLiteral("1ilIjL");
    if (ones.contains(c) || c == QLatin1Char('|') || c == QLatin1Char('!'))
        return ones + QLatin1Char('_');
    if (c == QLatin1Char('6') || c == QChar(0xe9))
        return QStringLiteral("6e");
    if (c == QLatin1Char('c') || c == QLatin1Char('e'))
        return QStringLiteral("ce");
    if (c == QLatin1Char('f') || c == QLatin1Char('F') || c == QLatin1Char('#'))
        return QStringLiteral("fF");
    if (c == QLatin1Char('0') || c == QLatin1Char('O') || c == QLatin1Char('o'))
        return QStringLiteral("0Oo");
    if (c == QLatin1Char('g') || c == QLatin1Char('q'))
        return QStringLiteral("gq");
    if (c == QLatin1Char('8') || c == QLatin1Char('s') || c == QLatin1Char('S') || c == QLatin1Char('B'))
        return QStringLiteral("8sSB");
    return QString();
}

// The least correlation at which a word counts as drawn in the canvas's row font: our rows fit at 0.95 or
// more; words in another font stay below, whatever characters are chosen.
constexpr double kWordFits = 0.93;
// A look-alike replaces the engine's character only when the word then fits better by this much: the
// shades of one cell in a line of several.
constexpr double kWordGain = 0.01;
// A digit read between two letters of a word (quantity0rdered, address1ine) breaks the word's run of
// letters, which names seldom do (md5sum); a letter there needs only to fit the shapes better, by any
// margin: in a long word the one cell's shade is a few thousandths of the whole. Below kShapesTell a
// letter for a digit between letters needs the usual margin too.

bool digitBetweenLetters(const QString& read, qsizetype i, QChar replacement)
{
    return read.at(i).isDigit() && replacement.isLetter() && i > 0 && i + 1 < read.size() &&
           read.at(i - 1).isLetter() && read.at(i + 1).isLetter();
}
// Words of at most this many cells (W, CS, GS, 2B, ID), where shapes tell: the engine reads a lone capital
// in small letters (w, cs, so) or as another character (6S, OP for DP), and such a short word fits the
// canvas font well only with every character right, so each cell may take any character of the set.
constexpr int kShortWord = 3;
// A reading that fits the canvas's plain font this well is read right: our rows read right fit at 0.99,
// a character amiss costs some 0.03.
constexpr double kWellRead = 0.985;
// The scales tried about the one the words' widths give: the ink of a word is narrower than its cells by
// the bearings of its first and last characters, and wider by an underline or a slant.
constexpr double kWordLeastFactor = 0.88;
constexpr double kWordMostFactor = 1.16;
// The zoom is fitted on this many of the longest plain words.
constexpr int kWordsFitted = 12;
// The shortest word the zoom is fitted on: a short word's bearings are a large part of its width.
constexpr int kLeastFittedLength = 5;

// A word's band: its rectangle grown by a share of its height, where its own ink lies and no other row's.
bool prepareWordBand(const QImage& grey, const QRectF& rect, Band* band)
{
    const double across = 0.5 * rect.height();
    const double down = 0.15 * rect.height() + 1;
    const QRect inside = rect.adjusted(-across, -down, across, down).toAlignedRect().intersected(grey.rect());
    if (inside.width() < 4 || inside.height() < 5)
        return false;
    if (!measureBand(grey, inside, band))
        return false;
    return findBandInk(band);
}

// The glyphs of a word, characters outside the set drawn as nothing; false when it holds a character that
// is neither in the set nor a look-alike.
bool wordGlyphs(const QString& text, std::vector<int>* glyphs)
{
    glyphs->clear();
    for (const QChar c : text) {
        const int g = int(titleCharacters().indexOf(c));
        if (g < 0 && lookAlikesOf(c).isEmpty())
            return false;
        glyphs->push_back(g);
    }
    return !glyphs->empty();
}

// Where the glyphs' feet put the baseline, with the cells centred on the ink.
Placement roughPlacement(const Band& band, TemplateSet& set, const std::vector<int>& glyphs)
{
    const int cells = int(glyphs.size());
    double depth = 0;
    for (int g : glyphs) {
        if (g >= 0)
            depth = std::max(depth, set.font().depths[size_t(g)]);
    }
    return Placement{inkCentre(band) - cells * set.advance() / 2, band.ink.bottom() + 1 - depth * set.zoom(),
                     cells};
}

// The score of a line at its rough place, the baseline half a pixel either way.
double roughFit(const Band& band, TemplateSet& set, const std::vector<int>& glyphs)
{
    const Placement rough = roughPlacement(band, set, glyphs);
    double best = -2;
    for (double dy : {0.0, -0.5, 0.5})
        best = std::max(
            best, lineScore(band, set, Placement{rough.penX, rough.baseline + dy, rough.cells}, glyphs));
    return best;
}

// The best place of a line of glyphs in a band and its score: the baseline first, where the glyphs' feet
// put it, with the cells centred on the ink, then the pen across, each coarse then fine. Searched one way
// at a time, a word's place costs a fifth of the lines that a grid of both takes.
double bestPlacement(const Band& band, TemplateSet& set, const std::vector<int>& glyphs, Placement* best)
{
    const int cells = int(glyphs.size());
    double score = -2;
    const auto consider = [&](const Placement& p) {
        const double s = lineScore(band, set, p, glyphs);
        if (s > score) {
            score = s;
            *best = p;
        }
    };
    // The baseline lies above the ink's foot by as much as the deepest glyph reaches below it.
    const Placement rough = roughPlacement(band, set, glyphs);
    const double penX = rough.penX;
    const double baseline = rough.baseline;
    for (double dy : {-0.5, 0.0, 0.5})
        consider(Placement{penX, baseline + dy, cells});
    for (double dx : {-0.5, 0.5})
        consider(Placement{penX + dx, best->baseline, cells});
    const Placement coarse = *best;
    for (double dy : {-0.25, 0.25})
        consider(Placement{coarse.penX, coarse.baseline + dy, cells});
    const Placement fine = *best;
    for (double dx : {-0.25, 0.25})
        consider(Placement{fine.penX + dx, fine.baseline, cells});
    return score;
}

// A name of one character (W, L, R) stands alone on its row, far from the type: the engine leaves such a
// glyph out, and the type is then taken for the row's name. Left of each word, on its line, ink that no
// word covers is such a glyph where it is one cell wide or less, a space or more from any other ink (or a
// line: the box's outline), as high as letters. The walk stops at another word, at a line across the
// word's height, or this many cells away: farther than a row's name lies from its type in a box.
constexpr double kLoneReach = 48.0;
// Apart by a space: the gap between a name and its type is a cell at the least; letters of a word stand a
// pixel or two apart.
constexpr double kLoneGap = 0.8;
// One cell wide with room for a bold glyph's stroke past the advance.
constexpr double kLoneWidth = 1.3;
// A column of ink across this share of the line's height, a letter's and more above and below, is a line
// (an outline), no letter.
constexpr double kLineAcross = 0.9;
// A glyph lower than this share of the word's ink (a dot, an underscore) is no letter of a name.
constexpr double kLoneHeight = 0.5;

QList<OcrWord> loneGlyphs(const QImage& grey, const std::vector<std::unique_ptr<TemplateSet>>& sets,
                          const QList<OcrWord>& words)
{
    QList<OcrWord> found;
    const TemplateSet& plain = *sets.front();
    const double cell = plain.advance();
    for (const OcrWord& word : words) {
        Band wordBand;
        if (!prepareWordBand(grey, word.rect, &wordBand))
            continue;
        const float level = wordBand.ground + 0.35f * wordBand.contrast;
        const int top = std::max(0, wordBand.ink.top());
        const int bottom = std::min(grey.height() - 1, wordBand.ink.bottom());
        const int height = bottom - top + 1;
        if (height < 3)
            continue;
        // The rows a capital or a descender of the line reaches beyond the word's own ink.
        const int above = std::max(0, top - int(std::ceil(0.3 * height)));
        const int below = std::min(grey.height() - 1, bottom + int(std::ceil(0.3 * height)));
        const auto inkAt = [&](int x, int from, int to) {
            int n = 0;
            for (int y = from; y <= to; ++y)
                n += float(255 - grey.constScanLine(y)[x]) >= level ? 1 : 0;
            return n;
        };
        // An outline runs on past the letters' height, which no letter's stroke does.
        const auto isLine = [&](int x) {
            return inkAt(x, above, below) >= kLineAcross * (below - above + 1);
        };
        const int start = wordBand.ink.left() - 1;
        const int end = std::max(0, int(start - kLoneReach * cell));
        // The other words on the line within reach.
        std::vector<QRectF> beside;
        for (const OcrWord& other : words) {
            const double cy = other.rect.center().y();
            if (&other != &word && cy >= top && cy <= bottom && other.rect.right() + 1 >= end &&
                other.rect.left() - 1 <= start)
                beside.push_back(other.rect);
        }
        const auto insideOtherWord = [&](int x) {
            return std::any_of(beside.cbegin(), beside.cend(),
                               [x](const QRectF& r) { return x >= r.left() - 1 && x <= r.right() + 1; });
        };
        // The first run of inked columns met walking left.
        int runRight = -1;
        int runLeft = -1;
        bool done = false;
        for (int x = start; x >= end - 1 && !done; --x) {
            const bool stop = x < end || insideOtherWord(x) || isLine(x);
            const bool ink = !stop && inkAt(x, above, below) > 0;
            if (ink) {
                if (runRight < 0) {
                    // A run must begin a space from the ink to its right.
                    if (wordBand.ink.left() - x - 1 < kLoneGap * cell)
                        break;
                    runRight = x;
                }
                runLeft = x;
                continue;
            }
            if (runRight < 0) {
                if (stop)
                    break;
                continue;
            }
            // A run has ended: at a stop, or at a blank column; a lone glyph has a space or a line to
            // its left.
            int gapEnd = x;
            while (!stop && gapEnd >= end && runLeft - gapEnd < kLoneGap * cell && !insideOtherWord(gapEnd) &&
                   inkAt(gapEnd, above, below) == 0)
                --gapEnd;
            const bool lineOrSpace = stop || runLeft - gapEnd >= kLoneGap * cell || isLine(gapEnd);
            done = true;
            if (!lineOrSpace || runRight - runLeft + 1 > kLoneWidth * cell)
                break;
            int inkTop = below + 1;
            int inkBottom = above - 1;
            for (int y = above; y <= below; ++y) {
                const uchar* line = grey.constScanLine(y);
                for (int c = runLeft; c <= runRight; ++c) {
                    if (float(255 - line[c]) >= level) {
                        inkTop = std::min(inkTop, y);
                        inkBottom = std::max(inkBottom, y);
                    }
                }
            }
            if (inkBottom - inkTop + 1 < kLoneHeight * height)
                break;
            const QRectF glyph(runLeft, inkTop, runRight - runLeft + 1, inkBottom - inkTop + 1);
            Band band;
            if (!prepareWordBand(grey, glyph, &band))
                break;
            double best = kWordFits;
            int chosen = -1;
            for (const std::unique_ptr<TemplateSet>& set : sets) {
                const BandReading reading = readBand(band, *set, true);
                if (reading.line.glyphs.size() == 1 && reading.line.glyphs.front() >= 0 &&
                    reading.line.score >= best) {
                    best = reading.line.score;
                    chosen = reading.line.glyphs.front();
                }
            }
            if (chosen >= 0 && titleCharacters().at(chosen).isLetterOrNumber())
                found.append(OcrWord{glyph, QString(titleCharacters().at(chosen)), true});
        }
    }
    return found;
}

// Decides each l that could be the I of an "Id" in `word` by the shapes in `sets` (the row styles at the
// picture's zoom): the spelling with l and the one with I are drawn in the style and at the place where
// the one as read fits best, and the better fit is taken. False where the word's ink cannot be measured.
bool judgeLOfId(const QImage& grey, const std::vector<std::unique_ptr<TemplateSet>>& sets, OcrWord& word)
{
    Band band;
    if (!prepareWordBand(grey, word.rect, &band))
        return false;
    QString withI = word.text;
    withI.replace(lOfIdPattern(), QStringLiteral("Id"));
    std::vector<int> asRead;
    std::vector<int> asId;
    if (!wordGlyphs(word.text, &asRead) || !wordGlyphs(withI, &asId) || asRead.size() != asId.size() ||
        std::find(asRead.cbegin(), asRead.cend(), -1) != asRead.cend())
        return false;
    double readFit = -2;
    double idFit = -2;
    for (const std::unique_ptr<TemplateSet>& set : sets) {
        Placement place;
        const double s = bestPlacement(band, *set, asRead, &place);
        if (s > readFit) {
            readFit = s;
            idFit = lineScore(band, *set, place, asId);
        }
    }
    if (idFit > readFit)
        word.text = withI;
    return true;
}

// A word of a row misread in one cell where the shapes leave letters in doubt (below kShapesTell: at half
// size an o and an a, an m and an s, a u and an e differ by a pixel's shade) takes the spelling of that
// word in at least two other words of the picture's rows (shage_dist beside shape_id and shape_pt_lat;
// rowte_id beside route_id), where the row's word then fits the canvas font better than as read. The
// engine misreads a word alike in several rows now and then (nase for name): a spelling of the picture is
// taken only where the shapes favour it, and a word read right keeps its better fit.
void mendRowWordsFromOthers(const QImage& grey, const std::vector<std::unique_ptr<TemplateSet>>& sets,
                            QList<OcrWord>& words)
{
    // In how many of the picture's words each word stands, as parts of names (stop in stop_id).
    QList<QSet<QString>> partsOf;
    QHash<QString, int> wordsWith;
    for (const OcrWord& word : std::as_const(words)) {
        QSet<QString> parts;
        for (const auto& part : titleWords(word.text))
            parts.insert(part.second);
        for (const QString& part : std::as_const(parts))
            ++wordsWith[part];
        partsOf.append(parts);
    }
    // The spellings of the picture one cell from a part of word w, each held by two other words at least
    // (a change of case alone is no misreading of the shapes).
    const auto spellingsOf = [&](int w, const QString& part) {
        QStringList found;
        for (auto it = wordsWith.cbegin(); it != wordsWith.cend(); ++it) {
            const int others = it.value() - (partsOf.at(w).contains(it.key()) ? 1 : 0);
            if (others >= 2 && oneCellApart(it.key(), part) &&
                it.key().compare(part, Qt::CaseInsensitive) != 0)
                found.append(it.key());
        }
        return found;
    };
    // The fit of a text in one style at its best place; -2 where it holds a character the set lacks.
    const auto fitOf = [](const Band& band, TemplateSet& set, const QString& text) {
        std::vector<int> glyphs;
        if (!glyphsOf(text, &glyphs) || std::find(glyphs.cbegin(), glyphs.cend(), -1) != glyphs.cend())
            return -2.0;
        Placement p;
        return bestPlacement(band, set, glyphs, &p);
    };
    for (int w = 0; w < words.size(); ++w) {
        OcrWord& word = words[w];
        // The parts that stand in this word alone, with the spellings each may take: only these words
        // are fitted.
        QList<std::pair<QPair<qsizetype, QString>, QStringList>> mendable;
        for (const auto& part : titleWords(word.text)) {
            if (part.second.size() < kLeastSharedWord || wordsWith.value(part.second) > 1)
                continue;
            const QStringList spellings = spellingsOf(w, part.second);
            if (!spellings.isEmpty())
                mendable.append({part, spellings});
        }
        Band band;
        if (mendable.isEmpty() || !prepareWordBand(grey, word.rect, &band) ||
            cellsOver(band, *sets.front()) != int(word.text.size()))
            continue;
        // The style the word is drawn in: the one its reading fits best.
        QString text = word.text;
        double score = -2;
        TemplateSet* style = nullptr;
        for (const std::unique_ptr<TemplateSet>& set : sets) {
            const double s = fitOf(band, *set, text);
            if (s > score) {
                score = s;
                style = set.get();
            }
        }
        if (score < kWordFits)
            continue;
        for (const auto& entry : std::as_const(mendable)) {
            const QPair<qsizetype, QString>& part = entry.first;
            QString chosen;
            double best = score;
            for (const QString& spelling : entry.second) {
                QString spelt = text;
                spelt.replace(part.first, part.second.size(), spelling);
                const double s = fitOf(band, *style, spelt);
                if (s > best) {
                    best = s;
                    chosen = spelt;
                }
            }
            if (!chosen.isEmpty()) {
                text = chosen;
                score = best;
            }
        }
        word.text = text;
    }
}

} // namespace

QList<OcrWord> mendWordsInCanvasFont(const QImage& picture, const QList<OcrWord>& words)
{
    QList<OcrWord> mended = words;
    const auto hasLookAlike = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !lookAlikesOf(c).isEmpty(); });
    };
    if (picture.isNull() ||
        std::none_of(words.cbegin(), words.cend(), [&](const OcrWord& w) { return hasLookAlike(w.text); }))
        return mended;
    const QImage grey = picture.format() == QImage::Format_Grayscale8
                            ? picture
                            : picture.convertToFormat(QImage::Format_Grayscale8);
    const double advance = canvasRowFont(RowStyle::Plain).advance;
    // The zoom: first from the widths of the longest words of plain characters, then the one at which
    // they read best.
    struct Fitted {
        Band band;
        std::vector<int> glyphs;
    };
    std::vector<Fitted> fitted;
    std::vector<double> zooms;
    for (const OcrWord& word : words) {
        Fitted f;
        if (word.text.size() < kLeastFittedLength || !glyphsOf(word.text, &f.glyphs) ||
            std::count(f.glyphs.cbegin(), f.glyphs.cend(), -1) > 0 ||
            !prepareWordBand(grey, word.rect, &f.band))
            continue;
        zooms.push_back(f.band.ink.width() / (f.glyphs.size() * advance));
        fitted.push_back(std::move(f));
    }
    if (fitted.size() < 2)
        return mended;
    std::nth_element(zooms.begin(), zooms.begin() + qsizetype(zooms.size() / 2), zooms.end());
    const double guess = zooms[zooms.size() / 2];
    std::sort(fitted.begin(), fitted.end(),
              [](const Fitted& a, const Fitted& b) { return a.glyphs.size() > b.glyphs.size(); });
    fitted.resize(std::min<size_t>(fitted.size(), kWordsFitted));
    const auto fit = [&](double zoom) {
        TemplateSet set(zoom, kPhases, canvasRowFont(RowStyle::Plain));
        std::vector<double> scores;
        for (const Fitted& f : fitted) {
            Placement p;
            scores.push_back(bestPlacement(f.band, set, f.glyphs, &p));
        }
        // The upper quartile: a word the engine misread, or one set bold or italic, fits the plain font
        // poorly at any scale, and the longest words are the likeliest to be such.
        const size_t at = scores.size() * 3 / 4;
        std::nth_element(scores.begin(), scores.begin() + qsizetype(at), scores.end());
        return scores[at];
    };
    double bestZoom = guess;
    double bestFit = -2;
    const auto tryZoom = [&](double zoom) {
        const double s = fit(zoom);
        if (s > bestFit) {
            bestFit = s;
            bestZoom = zoom;
        }
    };
    for (double f = kWordLeastFactor; f <= kWordMostFactor + 1e-9; f += 0.04)
        tryZoom(guess * f);
    refineZoom(bestZoom, {0.02, 0.01, 0.005}, tryZoom);
    // A picture in another font: its words are left as the engine read them.
    if (bestFit < kWordFits)
        return mended;
    std::vector<std::unique_ptr<TemplateSet>> sets;
    for (RowStyle style : kRowStyles)
        sets.push_back(std::make_unique<TemplateSet>(bestZoom, kPhases, canvasRowFont(style)));
    TemplateSet& plain = *sets.front();
    for (OcrWord& word : mended) {
        std::vector<int> glyphs;
        Band band;
        if (!wordGlyphs(word.text, &glyphs) || !prepareWordBand(grey, word.rect, &band))
            continue;
        QString read = word.text;
        const int cells = cellsOver(band, plain);
        // A character read twice ("schedulled"): of a reading one character longer than the word's cells,
        // the one whose removal fits best goes, when the word then fits better than as read (a word whose
        // end characters stand far inside their cells spans fewer cells than it has).
        double asRead = -2;
        const bool shortWord = bestZoom >= kShapesTell && cells <= kShortWord;
        if (cells + 1 == int(glyphs.size()) && (glyphs.size() > 2 || shortWord)) {
            Placement readPlace;
            asRead = bestPlacement(band, plain, glyphs, &readPlace);
            double best = -2;
            size_t gone = 0;
            for (size_t i = 0; i < glyphs.size(); ++i) {
                std::vector<int> other = glyphs;
                other.erase(other.begin() + std::ptrdiff_t(i));
                Placement p;
                const double s = bestPlacement(band, plain, other, &p);
                if (s > best) {
                    best = s;
                    gone = i;
                }
            }
            glyphs.erase(glyphs.begin() + std::ptrdiff_t(gone));
            read.remove(qsizetype(gone), 1);
        } else if (cells != int(glyphs.size()) || (!hasLookAlike(word.text) && !shortWord)) {
            continue;
        }
        Placement place;
        TemplateSet* set = &plain;
        const bool outside = std::find(glyphs.cbegin(), glyphs.cend(), -1) != glyphs.cend();
        // A reading that fits as the canvas draws it is taken as read; most do where the glyphs' feet put
        // them, before any finer search.
        if (!outside && read.size() == word.text.size() && roughFit(band, plain, glyphs) >= kWellRead)
            continue;
        double before = bestPlacement(band, plain, glyphs, &place);
        if (!outside && read.size() == word.text.size() && before >= kWellRead)
            continue;
        // The style the word is drawn in: the one its reading fits best at the place the plain one found,
        // or where the style's own glyphs put it (a key's underline lies below the plain glyphs' feet,
        // which puts a short key's plain place off by the rule's depth).
        const Placement plainPlace = place;
        for (size_t k = 1; k < sets.size(); ++k) {
            const double s =
                std::max(lineScore(band, *sets[k], plainPlace, glyphs), roughFit(band, *sets[k], glyphs));
            if (s > before) {
                before = s;
                set = sets[k].get();
            }
        }
        if (set != &plain)
            before = bestPlacement(band, *set, glyphs, &place);
        // Each look-alike cell takes the character with which the whole word fits best.
        std::vector<int> chosen = glyphs;
        double score = before;
        for (size_t i = 0; i < chosen.size(); ++i) {
            for (const QChar c : lookAlikesOf(read.at(qsizetype(i)))) {
                std::vector<int> other = chosen;
                other[i] = int(titleCharacters().indexOf(c));
                if (other == chosen)
                    continue;
                const double s = lineScore(band, *set, place, other);
                if (s > score) {
                    score = s;
                    chosen = other;
                }
            }
        }
        // A short word that fits poorly even in its style is read anew from its ink, every cell from the
        // whole set, placed where its own glyphs fit (a small letter read for a capital puts the baseline
        // where its shape fits). In the plain font too: the style was chosen by the engine's reading,
        // which may fit another best.
        if (shortWord && score < kWellRead) {
            std::vector<TemplateSet*> styles = {set};
            if (set != &plain)
                styles.push_back(&plain);
            for (TemplateSet* style : styles) {
                const BandReading again = readBand(band, *style, true);
                if (again.line.glyphs.size() == chosen.size() && again.line.score > score &&
                    std::find(again.line.glyphs.cbegin(), again.line.glyphs.cend(), -1) ==
                        again.line.glyphs.cend()) {
                    chosen = again.line.glyphs;
                    score = again.line.score;
                }
            }
        }
        bool restoresLetters = true;
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (chosen[i] != glyphs[i] && chosen[i] >= 0)
                restoresLetters = restoresLetters &&
                                  digitBetweenLetters(read, qsizetype(i), titleCharacters().at(chosen[i]));
        }
        const double gain = restoresLetters && bestZoom >= kShapesTell ? 0.0 : kWordGain;
        const bool shortened = read.size() < word.text.size();
        // A character outside the set that no look-alike replaced stays as the engine read it.
        const bool whole = std::find(chosen.cbegin(), chosen.cend(), -1) == chosen.cend();
        const bool better =
            shortened ? score >= asRead + kWordGain : chosen != glyphs && score > before + gain;
        if (whole && score >= kWordFits && better)
            word.text = textOf(chosen);
    }
    // Where shapes tell them apart, an l that could be the I of an "Id" is judged by them: the word is
    // drawn with either in each style and the better fit taken. A word with no such l has none to judge.
    if (bestZoom >= kShapesTell) {
        for (OcrWord& word : mended)
            word.canvasFont = !word.text.contains(lOfIdPattern()) || judgeLOfId(grey, sets, word);
        mended.append(loneGlyphs(grey, sets, mended));
    } else {
        mendRowWordsFromOthers(grey, sets, mended);
    }
    return mended;
}
