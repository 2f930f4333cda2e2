// The recognition pipeline: the stages of the raster road and the text stage of the SVG road, listed in
// the order they run; the stages themselves live beside it (BitmapAnalysis, TextAssignment, GlyphReader,
// CanvasTitleReader, the OCR access).
#include "imageimport/RecognitionPipeline.h"

#include "imageimport/BitmapAnalysis.h"
#include "imageimport/BoxSheets.h"
#include "imageimport/CanvasTitleReader.h"
#include "imageimport/GlyphReader.h"
#include "imageimport/TextAssignment.h"
#include "imageimport/TextRules.h"
#include "imageimport/WindowsOcr.h"

#include <QCoreApplication>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Letters smaller than this (a view zoomed out to half or less) are read from an enlarged copy: the
// analysis measures its gaps, bands and strokes in pixels of text at its usual size.
constexpr double kSmallLetters = 7.0;
// The letter height the enlarged copy is brought to: that of the canvas's rows at 100 %.
constexpr double kLetterHeight = 11.0;
// Beyond three times, smoothing blurs the strokes more than it helps to separate them.
constexpr double kMaxEnlargement = 3.0;
// An enlargement of less than this changes no measure by a pixel: the picture is analysed as it is.
constexpr double kLeastEnlargement = 1.2;

// Gives the event loop a turn where the stages run on the GUI thread; a worker thread has nothing to
// yield to.
void yieldOnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString defaultType(const QString& name)
{
    return isIdLikeName(name) ? QStringLiteral("uuid") : QStringLiteral("undefined");
}

// Stage: enlarge. The factor by which a picture of small letters is enlarged before its boxes and lines
// are found; 1 where its letters are large enough.
double enlargementFor(double letters, QSize thresholded)
{
    if (!(letters > 0) || letters >= kSmallLetters)
        return 1.0;
    const double longer = std::max({thresholded.width(), thresholded.height(), 1});
    const double factor = std::min({kLetterHeight / letters, kMaxEnlargement, kMaxBitmapSide / longer});
    return factor < kLeastEnlargement ? 1.0 : factor;
}

// A band much lower than the picture's usual one: its rule was found in the title's own letters.
constexpr double kLowBand = 0.75;

// Stage: title band. One box per rectangle, with the band its header rule marks off. The canvas draws every
// header at one height: a band far lower than the usual one ends in a title as wide as its box, whose
// letters fill a row of the working bitmap; its rule is looked for below that, and taken where it ends as
// low as the usual band. Only in a picture analysed at its own size (`lookBelow`): in an enlarged copy the
// engine reads such titles poorly, and their misread texts beside the canvas reader's put it off for all.
QList<RecognizedBox> boxesWithTitleBands(const QImage& bitmap, const QList<QRectF>& rects, bool lookBelow)
{
    QList<RecognizedBox> boxes;
    std::vector<double> heights;
    for (const QRectF& r : rects) {
        RecognizedBox box;
        box.box = r;
        box.header = titleBandAbove(bitmap, r);
        if (!box.header.isNull())
            heights.push_back(box.header.height());
        boxes.append(box);
    }
    if (heights.empty() || !lookBelow)
        return boxes;
    std::nth_element(heights.begin(), heights.begin() + qsizetype(heights.size() / 2), heights.end());
    const double least = kLowBand * heights[heights.size() / 2];
    for (RecognizedBox& box : boxes) {
        if (box.header.isNull() || box.header.height() >= least)
            continue;
        const QRectF lower = titleBandAbove(bitmap, box.box, least);
        if (!lower.isNull() && lower.height() <= least / (kLowBand * kLowBand))
            box.header = lower;
    }
    return boxes;
}

// Stage: OCR. The engine reads `readable` at its own size. A picture past the working bitmap's side would
// be reduced by the engine as well: its boxes are cut from it at its own size and read on sheets. `letters`
// is the letters' height in the working bitmap.
QList<OcrWord> readPictureWords(const QImage& readable, const QImage& bitmap, const QList<QRectF>& rects,
                                double letters)
{
    if (readable.width() <= kMaxBitmapSide && readable.height() <= kMaxBitmapSide)
        return recognizePictureWords(readable);
    const QTransform toReadable = QTransform::fromScale(double(readable.width()) / bitmap.width(),
                                                        double(readable.height()) / bitmap.height());
    QList<QRect> areas;
    // The box with its outline, which the working bitmap's cleaning grew by a pixel or two.
    for (const QRectF& r : rects)
        areas.append(toReadable.mapRect(r.adjusted(-3, -3, 3, 3)).toAlignedRect());
    // Letters too few to measure are taken at the canvas's height at 100 %.
    const double lettersRead = letters > 0 ? letters * toReadable.m11() : kLetterHeight;
    const int gap = int(std::ceil(kTileGapLetters * std::max(lettersRead, kLetterHeight)));
    return readBoxSheets(readable, areas, gap);
}

// Stages: OCR and assignment. Its words are mapped into the boxes' frame, the working bitmap's. Without
// words, the built-in glyph reader reads the bitmap.
void readBoxTexts(RecognitionResult& result, const QImage& readable, const QImage& bitmap,
                  const QList<QRectF>& rects, double letters)
{
    // Digits the engine took for letters, read again where the picture is drawn in the canvas font.
    const QList<OcrWord> words =
        mendWordsInCanvasFont(readable, readPictureWords(readable, bitmap, rects, letters));
    if (!words.isEmpty())
        assignOcrWordsToBoxes(&result, words, readable.size(), QRectF(0, 0, bitmap.width(), bitmap.height()));
    else
        result.assignTextBlocksToBoxes(readTextBlocks(bitmap, rects));
}

// Stage: connectors. Lines are traced in the thresholded picture, where each keeps its own width (the
// neighbourhood passes grow every stroke and close small gaps, so lines drawn a few pixels apart would run
// together there). Where lines still run together across several boxes, a column that names the other
// box tells which of their pairs are drawn.
// `endsWhole`: the picture is analysed pixel for pixel, with letters of their usual size, so that its lines'
// ends come right up to the outlines; a picture reduced to the working bitmap's side, or drawn small and
// enlarged, loses or blurs the thin strokes of end symbols, and its ends stop short.
QList<RecognizedLink> connectorLinks(const QImage& thresholded, const QList<RecognizedBox>& boxes,
                                     bool endsWhole)
{
    QList<QRectF> rects;
    for (const RecognizedBox& box : boxes)
        rects.append(box.box);
    QList<bool> passing;
    const QList<QList<int>> lines = findConnectorLines(thresholded, rects, endsWhole, &passing);
    return linksOfLines(
        lines,
        [&boxes](int a, int b, const QList<int>& line) {
            return columnNamesBox(boxes, a, b, line) || columnNamesBox(boxes, b, a, line);
        },
        passing);
}

// Back from the enlarged frame into the frame of the picture's own working bitmap.
void mapBoxes(QList<RecognizedBox>& boxes, const QTransform& back)
{
    for (RecognizedBox& box : boxes) {
        box.box = back.mapRect(box.box);
        if (!box.header.isNull())
            box.header = back.mapRect(box.header);
        for (QRectF& row : box.rows)
            row = back.mapRect(row);
    }
}

// A header band shorter than this share of the others' is cut short: the bands of one picture differ by
// a pixel or two of the cleaning, a sixth of a band at half size.
constexpr double kShortBand = 0.75;

// Stage: small titles. A box found without a header band (a grid line along its top joins the header to
// the ground outside) is its body alone: its title is looked for above it, in a band as high as the
// others'. The result is each box's band to read, null where there is none.
QList<QRectF> headerBands(const QList<RecognizedBox>& boxes)
{
    std::vector<double> heights;
    for (const RecognizedBox& box : boxes) {
        if (!box.header.isNull())
            heights.push_back(box.header.height());
    }
    std::nth_element(heights.begin(), heights.begin() + qsizetype(heights.size() / 2), heights.end());
    const double bandHeight = heights.empty() ? 0.0 : heights[heights.size() / 2];
    QList<QRectF> bands;
    for (const RecognizedBox& box : boxes) {
        QRectF header = box.header;
        // Above the header rule, which the body's top edge lies just below.
        if (header.isNull() && bandHeight > 0)
            header = QRectF(box.box.x(), box.box.y() - bandHeight - 1, box.box.width(), bandHeight);
        // Every header of the canvas is as high as the others: a band far shorter ended at a row of a
        // title that fills its box, wide enough to pass for the rule (at half size, a long title's
        // strokes merge across the whole box).
        else if (!header.isNull() && header.height() < kShortBand * bandHeight)
            header.setHeight(bandHeight);
        bands.append(header);
    }
    return bands;
}

// Stage: canvas titles. Titles too small for the engine, read again as our canvas draws them: where the
// canvas font fits the header band well and better than the engine's text does, its reading replaces that
// text. A picture of another program's diagram fits poorly and keeps the engine's titles. Where a box
// found without its header takes a title from above, the box takes its header back, and the row that the
// engine took for its title becomes its first row again (at the body's own top lies that row, bold for a
// key: read there, it would pass for a title). `toReadable` maps the boxes' frame into `readable`.
void readCanvasTitlesInto(QList<RecognizedBox>& boxes, const QList<QRectF>& headers, const QImage& readable,
                          const QTransform& toReadable)
{
    QList<QRectF> bands;
    QStringList given;
    for (int i = 0; i < boxes.size(); ++i) {
        bands.append(headers.at(i).isNull() ? QRectF() : toReadable.mapRect(headers.at(i)));
        given.append(boxes.at(i).title);
    }
    const QList<CanvasTitleReading> readings = readCanvasTitles(readable, bands, given);
    for (int i = 0; i < boxes.size(); ++i) {
        if (!canvasReadingWins(readings.at(i)))
            continue;
        RecognizedBox& box = boxes[i];
        if (box.header.isNull()) {
            const RecognizedAttribute row = parseAttributeLine(box.title);
            if (!row.name.isEmpty() && !row.type.isEmpty())
                box.attributes.prepend(row);
            box.box.setTop(headers.at(i).top());
        }
        box.header = headers.at(i);
        box.title = readings.at(i).text;
    }
}

// Reads what the SVG boxes lack with the built-in glyph reader.
void readSvgBoxesWithGlyphs(RecognitionResult& result, const QImage& rendering, const QRectF& frame)
{
    const QImage ink = binarizeImage(rendering);
    const double sx = double(ink.width()) / rendering.width();
    const double sy = double(ink.height()) / rendering.height();
    int templateHeight = -1;
    QList<GlyphTemplate> templates;
    const GlyphReaderContext context{&rendering, &frame, &templateHeight, &templates};
    for (RecognizedBox& box : result.boxes) {
        if (box.title.isEmpty() && (box.header.width() != 0 || box.header.height() != 0))
            box.title = readTextInRect(context, box.header);
        if (box.title.isEmpty())
            box.title = readTextInRect(context, QRectF(box.box.x(), box.box.y(), box.box.width(),
                                                       std::min(0.3 * box.box.height(), 22.0)));
        if (box.attributes.isEmpty()) {
            if (!box.rows.isEmpty()) {
                for (const QRectF& row : std::as_const(box.rows)) {
                    const QString line = readTextInRect(context, row);
                    if (line.isEmpty())
                        continue;
                    RecognizedAttribute attribute = parseAttributeLine(line);
                    // What the reader makes of rules and borders ("__", "|") holds no letter or digit.
                    if (std::none_of(attribute.name.cbegin(), attribute.name.cend(),
                                     [](QChar c) { return c.isLetterOrNumber(); }))
                        continue;
                    if (attribute.type.isEmpty())
                        attribute.type = defaultType(attribute.name);
                    box.attributes.append(attribute);
                }
            } else {
                const QRect p = diagramRectToPixelRect(box.box, rendering, frame, 3);
                const QRectF r(p.left() * sx, p.top() * sy, (p.right() + 1 - p.left()) * sx,
                               (p.bottom() + 1 - p.top()) * sy);
                RecognitionResult single;
                RecognizedBox copy = box;
                copy.box = r;
                single.boxes.append(copy);
                single.assignTextBlocksToBoxes(readTextBlocks(ink, {r}));
                if (box.title.isEmpty())
                    box.title = single.boxes.first().title;
                box.attributes = single.boxes.first().attributes;
            }
        }
        yieldOnGuiThread();
    }
}

// Stage: OCR, for an SVG picture. A rendering whose letters the engine cannot bring to the height it
// reads best within its pixel budget is one it would read with its letters too small (a large diagram's
// rows came out misread): its boxes are cut from it at its own size and read on sheets, as a large
// bitmap's are. That depends on the diagram's area alone, not on the scale of the rendering: some five
// million square units, a diagram of 2,300 × 2,300 at 100 %. The words are in the rendering's pixels
// either way.
QList<OcrWord> readSvgWords(const QImage& rendering, const QList<RecognizedBox>& boxes, const QRectF& frame)
{
    if (boxes.isEmpty() || !(frame.width() > 0) || !(frame.height() > 0))
        return recognizePictureWords(rendering);
    const double sx = rendering.width() / frame.width();
    const double sy = rendering.height() / frame.height();
    // Our export's units are the canvas's at 100 %: its letters are kLetterHeight units high.
    const double letters = kLetterHeight * std::max(sx, sy);
    const double needed =
        double(rendering.width()) * rendering.height() * std::pow(kOcrBestLetters / letters, 2);
    if (needed <= kOcrPixelBudget)
        return recognizePictureWords(rendering);
    const QTransform toRendering =
        QTransform::fromTranslate(-frame.x(), -frame.y()) * QTransform::fromScale(sx, sy);
    QList<QRect> areas;
    // The box with its outline, which antialiasing spreads over a pixel or two.
    for (const RecognizedBox& box : boxes)
        areas.append(toRendering.mapRect(box.box.adjusted(-3, -3, 3, 3)).toAlignedRect());
    const int gap = int(std::ceil(kTileGapLetters * std::max(letters, kLetterHeight)));
    return readBoxSheets(rendering, areas, gap);
}

// OCR words for the SVG boxes: read into a copy, and only what a box lacks is taken, so that the exact
// texts of the SVG's own text elements stay.
void readSvgBoxesWithOcr(RecognitionResult& result, const QList<OcrWord>& words, QSize pictureSize,
                         const QRectF& frame)
{
    RecognitionResult copy = result;
    assignOcrWordsToBoxes(&copy, words, pictureSize, frame);
    for (int i = 0; i < result.boxes.size(); ++i) {
        RecognizedBox& box = result.boxes[i];
        if (box.title.trimmed().isEmpty())
            box.title = copy.boxes.at(i).title;
        if (box.attributes.isEmpty())
            box.attributes = copy.boxes.at(i).attributes;
    }
}

// The copy at one pixel per unit is held to what a rendering may hold (Qt's own limit for a bitmap, 128 MB
// of 32-bit pixels); a bitmap of a large diagram at 100 % has its titles read again at that size too.
constexpr double kMostUnitPixels = 32.0 * 1024 * 1024;

// Stage: canvas titles, for an SVG picture. Its titles are read again as our canvas draws them, from the
// rendering brought to one pixel per unit (our export's units are the canvas's at 100 %); a picture of
// another program's diagram fits poorly and keeps the engine's titles.
// Titles that the SVG's own text elements gave stay as written.
void readSvgCanvasTitles(RecognitionResult& result, const QList<bool>& written, const QImage& rendering,
                         const QRectF& frame)
{
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return;
    const QSize size = frame.size().toSize();
    if (size.isEmpty() || double(size.width()) * size.height() > kMostUnitPixels)
        return;
    const QImage unit = rendering.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QTransform toUnit = QTransform::fromTranslate(-frame.x(), -frame.y());
    QList<QRectF> bands;
    QStringList given;
    for (int i = 0; i < result.boxes.size(); ++i) {
        const RecognizedBox& box = result.boxes.at(i);
        bands.append(written.value(i) ? QRectF() : toUnit.mapRect(canvasHeaderBand(box.box)));
        given.append(box.title);
    }
    const QList<CanvasTitleReading> readings = readCanvasTitles(unit, bands, given);
    for (int i = 0; i < result.boxes.size(); ++i) {
        if (canvasReadingWins(readings.at(i)))
            result.boxes[i].title = readings.at(i).text;
    }
}

} // namespace

bool analyzeRasterImage(const QImage& picture, RecognitionResult& result)
{
    if (picture.isNull())
        return false;
    // Dark on light: the shape finder and the text reader see a dark theme's picture as dark on light.
    const QImage readable = darkOnLight(picture);
    // Threshold, letter height, enlarge: small letters are analysed in an enlarged copy.
    const QImage thresholded = thresholdImage(readable);
    const double letters = typicalLetterHeight(thresholded);
    const double factor = enlargementFor(letters, thresholded.size());
    const QImage working =
        factor == 1.0 ? thresholded
                      : thresholdImage(readable.scaled((QSizeF(thresholded.size()) * factor).toSize(),
                                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Boxes. A picture past the working bitmap's side is reduced, and the canvas's lengths with it (it is
    // never enlarged then).
    const QImage bitmap = cleanThresholded(working);
    const QList<QRectF> rects =
        findBoxes(bitmap, CanvasScale::ofReduction(factor * thresholded.width() / readable.width()));
    if (rects.isEmpty())
        return false;
    RecognitionResult found = result;
    // Title band.
    found.boxes = boxesWithTitleBands(bitmap, rects, factor == 1.0);
    // OCR and assignment: from the picture at its own size (the OCR layer enlarges it once, as it needs).
    readBoxTexts(found, readable, bitmap, rects, letters * factor);
    // Names mended from the other boxes: a key's underline hides a character now and then.
    mendNamesFromOtherBoxes(found.boxes);
    // Connectors.
    const bool ownSize = factor == 1.0 && thresholded.size() == readable.size();
    found.links =
        connectorLinks(working, found.boxes, ownSize && (!(letters > 0) || letters >= kSmallLetters));
    if (factor != 1.0)
        mapBoxes(found.boxes, QTransform::fromScale(double(thresholded.width()) / working.width(),
                                                    double(thresholded.height()) / working.height()));
    // Small titles, then canvas titles.
    const QList<QRectF> headers = headerBands(found.boxes);
    readCanvasTitlesInto(found.boxes, headers, readable,
                         QTransform::fromScale(double(readable.width()) / thresholded.width(),
                                               double(readable.height()) / thresholded.height()));
    result = found;
    return true;
}

void readSvgBoxTexts(RecognitionResult& result, const QImage& rendering, const QRectF& frame)
{
    if (rendering.isNull())
        return;
    QList<bool> written;
    for (const RecognizedBox& box : std::as_const(result.boxes))
        written.append(!box.title.trimmed().isEmpty());
    const QList<OcrWord> words =
        mendWordsInCanvasFont(rendering, readSvgWords(rendering, result.boxes, frame));
    if (!words.isEmpty()) {
        readSvgBoxesWithOcr(result, words, rendering.size(), frame);
        mendNamesFromOtherBoxes(result.boxes);
        readSvgCanvasTitles(result, written, rendering, frame);
    } else {
        readSvgBoxesWithGlyphs(result, rendering, frame);
    }
}
