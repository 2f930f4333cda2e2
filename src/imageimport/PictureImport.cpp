// The picture-import driver: the SVG and bitmap roads, text reading of SVG boxes, completion and link
// orientation.
#include "imageimport/PictureImport.h"

#include "imageimport/BitmapAnalysis.h"
#include "imageimport/RecognitionPipeline.h"
#include "imageimport/SvgShapeReader.h"
#include "imageimport/TextRules.h"
#include "model/FileRead.h"
#include "model/ZlibInflate.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Qt's own limit for a bitmap (128 MB of 32-bit pixels): a rendering is never larger.
constexpr double kMaxRenderingPixels = 32.0 * 1024 * 1024;
// Qt's antialiased fill takes time that grows with the square of a shape's height in pixels: a thin
// rendering a few hundred thousand pixels tall, within the pixel cap, held the window for up to a minute.
constexpr double kMaxRenderingSide = 16384.0;

void setReason(QString* error, const char* reason)
{
    if (error)
        *error = QString::fromLatin1(reason);
}

// A text with a letter or a digit in it: what the readers make of rules and borders ("__", "|") has none.
bool holdsWord(const QString& text)
{
    // An empty text gives false, so a box without a title gets a default one in
    // completeRecognition.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

constexpr const char* kSvgTooLarge = kSvgPictureTooLarge;

// What the renderer is given: the file unpacked when it is gzip-compressed ("svgz"), without any
// reference to another file. Empty when it cannot be unpacked or is not XML.
QByteArray svgForRendering(const QByteArray& file, bool* tooLarge)
{
    *tooLarge = false;
    if (!file.startsWith("\x1f\x8b"))
        return selfContainedSvg(file, tooLarge);
    QByteArray plain;
    if (!inflateBytes(file, plain, 31, kMaxInflatedBytes, tooLarge))
        return QByteArray();
    // References can only be taken out of the unpacked text; in the compressed bytes they would
    // pass unseen.
    return selfContainedSvg(plain, tooLarge);
}

QImage renderSvg(QSvgRenderer& renderer, QRectF* frame)
{
    // The frame is handed out even when no image follows, so the caller must check the returned
    // image and not the frame.
    const SvgRenderingPlan plan = planSvgRendering(renderer.defaultSize(), renderer.viewBoxF());
    *frame = plan.frame;
    // A view box of 0.3 × 0.3 rounds to a base of 0 × 0 and ends here as a null image.
    if (plan.pixels.width() <= 0 || plan.pixels.height() <= 0)
        return QImage();
    QImage rendering(plan.pixels, QImage::Format_ARGB32_Premultiplied);
    if (rendering.isNull())
        return rendering;
    // A new QImage holds uninitialised memory, and an SVG need not paint its own background.
    rendering.fill(Qt::white);
    QPainter painter(&rendering);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    renderer.render(&painter);
    // The painter must let go of the image before it is returned, as it would otherwise still be
    // active on it.
    painter.end();
    return rendering;
}

void exchangeEnds(RecognizedLink& link)
{
    // Boxes and line are turned together, so that p1 stays the end at `from` and p2 the end at
    // `to`; orientLinks relies on that pairing.
    std::swap(link.from, link.to);
    link.line = QLineF(link.line.p2(), link.line.p1());
}

QImage loadBitmap(const QString& path, bool* tooLarge)
{
    QImageReader reader(path);
    reader.setAllocationLimit(128);
    // The format the reader detects decides here, so an SVG saved as "diagram.png" takes the
    // branch below.
    if (!reader.format().startsWith("svg"))
        return reader.read();
    // Qt's SVG image plugin renders an SVG under another name: it gets the same bytes as the SVG
    // road's renderer, without references to other files and within the expansion budget.
    QByteArray file;
    if (!readFileUpTo(path, kMaxInflatedBytes, file, tooLarge))
        return QImage();
    QByteArray plain = svgForRendering(file, tooLarge);
    // The buffer only points at `plain`, which must therefore outlive the reader.
    QBuffer buffer(&plain);
    QImageReader svg(&buffer, "svg");
    svg.setAllocationLimit(128);
    return svg.read();
}

} // namespace

// Picks a base size in SVG units, then a scale aiming at 2,400 pixels on the longer side but at
// most 6 times. 800 × 600 gives scale 3 and 2400 × 1800 pixels; 100 × 80 stops at 6 and gives 600
// × 480.
SvgRenderingPlan planSvgRendering(QSize defaultSize, const QRectF& viewBox)
{
    SvgRenderingPlan plan;
    QSizeF base;
    double scale = 0;
    if (defaultSize.width() >= 8 && defaultSize.height() >= 8) {
        base = QSizeF(defaultSize);
        scale = std::min(6.0, 2400.0 / std::max(base.width(), base.height()));
    } else if (viewBox.width() > 0 && viewBox.height() > 0) {
        base = QSizeF(std::round(viewBox.width()), std::round(viewBox.height()));
        const double longer = std::max(base.width(), base.height());
        scale = longer > 0 ? std::min(6.0, 2400.0 / longer) : 6.0;
    } else {
        base = QSizeF(1000, 800);
        scale = 2.4;
    }
    // The floor comes before the two caps, so the caps win. 3000 × 1000 is raised from 0.8 to 2,
    // giving 6000 × 2000, while 10000 × 10000 at 2 would be 400 million pixels and is brought down
    // to about 0.58.
    scale = std::max(scale, 2.0);
    const double area = base.width() * base.height();
    if (area > 0 && scale * scale * area > kMaxRenderingPixels)
        scale = std::sqrt(kMaxRenderingPixels / area);
    // A long, thin picture can pass the area cap and still be too long: 40000 × 100 at 2 is only
    // 16 million pixels, but its side of 80,000 brings the scale down to 0.4096.
    const double longer = std::max(base.width(), base.height());
    if (longer > 0 && scale * longer > kMaxRenderingSide)
        scale = kMaxRenderingSide / longer;
    // Adding 0.5 rounds to the nearest pixel once cut to int. The limit is applied while still in
    // double, because converting a value outside int's range is undefined.
    const double w = std::min(scale * base.width() + 0.5, double(std::numeric_limits<int>::max()));
    const double h = std::min(scale * base.height() + 0.5, double(std::numeric_limits<int>::max()));
    plan.pixels = QSize(int(w), int(h));
    plan.scale = scale;
    plan.frame = viewBox;
    // The negated comparisons also catch NaN. The frame then starts at the origin and has the base
    // size, the same units the scale was worked out from.
    if (!(viewBox.width() > 0) || !(viewBox.height() > 0) || viewBox.width() < 1)
        plan.frame = QRectF(0, 0, base.width(), base.height());
    return plan;
}

RecognitionResult recognizeDiagramImage(const QString& path, QString* error)
{
    RecognitionResult result;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")) {
        // The file is read once, under the cap of every reader; the renderer gets the bytes, never the
        // path, so it reads nothing else.
        RecognitionResult shapes;
        QByteArray file;
        bool tooLarge = false;
        bool found = false;
        QByteArray plain;
        if (readFileUpTo(path, kMaxInflatedBytes, file, &tooLarge)) {
            found = readSvgShapesFromBytes(file, shapes, &tooLarge);
            if (!tooLarge)
                plain = svgForRendering(file, &tooLarge);
        }
        // Either the shape reader or the unpacking may have raised the flag. `result` is still
        // untouched here, so the caller gets no boxes.
        if (tooLarge) {
            setReason(error, kSvgTooLarge);
            return result;
        }
        // Releases the file's bytes before the rendering, which may itself take up to 128 MB.
        file = QByteArray();
        QSvgRenderer renderer;
        if (!plain.isEmpty())
            renderer.load(plain);
        QImage rendering;
        QRectF frame;
        if (renderer.isValid())
            rendering = renderSvg(renderer, &frame);
        // Without boxes from the SVG's own shapes, the rendering is analysed like a bitmap. With
        // them, a null rendering does no harm: readSvgBoxTexts returns at once and the shapes
        // stay.
        if (!found || shapes.boxes.isEmpty()) {
            if (rendering.isNull() || !analyzeRasterImage(rendering, result))
                setReason(error, "Could not read shapes from the SVG.");
        } else {
            result = shapes;
            readSvgBoxTexts(result, rendering, frame);
        }
    } else {
        bool tooLarge = false;
        const QImage picture = loadBitmap(path, &tooLarge);
        if (tooLarge) {
            setReason(error, kSvgTooLarge);
            return result;
        }
        if (picture.isNull()) {
            setReason(error, "Could not load the image.");
            return result;
        }
        if (!analyzeRasterImage(picture, result))
            setReason(error, "No rectangular entities were found in the image.");
    }
    // Also reached after a failed analysis; with no boxes it only sets the two counts to zero.
    completeRecognition(result);
    return result;
}

void completeRecognition(RecognitionResult& result)
{
    result.titlesRead = 0;
    result.boxesWithColumnsRead = 0;
    for (int i = 0; i < result.boxes.size(); ++i) {
        RecognizedBox& box = result.boxes[i];
        // The number is the box's place in the list, not a count of untitled boxes: if only the
        // third lacks a title, it becomes table_3.
        if (!holdsWord(box.title) || isRepeatedLetterNoise(box.title))
            box.title = QStringLiteral("table_%1").arg(i + 1);
        else
            ++result.titlesRead;
        // Flag and count must be taken before the default column is added, or every box would seem
        // to have had columns in the picture.
        box.createFKs = box.attributes.isEmpty();
        if (std::any_of(box.attributes.cbegin(), box.attributes.cend(),
                        [](const RecognizedAttribute& a) { return holdsWord(a.name); }))
            ++result.boxesWithColumnsRead;
        // Needs the final title: an untitled second box gets the column table_2_id.
        if (box.createFKs)
            box.attributes.append({QStringLiteral("%1_id").arg(box.title), QStringLiteral("uuid")});
    }
    if (!result.links.isEmpty() && !result.boxes.isEmpty())
        orientLinks(result);
}

// Makes `to` the child of each link. A hint names the line end at the child: markers are tried
// first, then ticks for links still without a hint, and last the match between column names and
// boxes.
void orientLinks(RecognitionResult& result)
{
    enum Hint { None, P1, P2 };
    const double infinity = std::numeric_limits<double>::infinity();
    QList<Hint> hints(result.links.size(), None);
    QList<double> markerDistance(result.links.size(), infinity);

    // The nearest line end to c among the chosen links, strictly within the radius.
    const auto nearestEnd = [&](QPointF c, double radius, bool onlyWithoutHint, int* link, Hint* end) {
        // `best` shrinks with each hit, so on equal distances the earlier link, and its p1, wins.
        // When nothing is near, *link is -1 and *end is left unchanged.
        double best = radius;
        *link = -1;
        for (int i = 0; i < result.links.size(); ++i) {
            const RecognizedLink& l = result.links.at(i);
            // A link without a line never gets a hint and is left to the name scores.
            if (!l.hasLine || (onlyWithoutHint && hints.at(i) != None))
                continue;
            const double d1 = QLineF(c, l.line.p1()).length();
            if (d1 < best) {
                best = d1;
                *link = i;
                *end = P1;
            }
            const double d2 = QLineF(c, l.line.p2()).length();
            if (d2 < best) {
                best = d2;
                *link = i;
                *end = P2;
            }
        }
        return best;
    };

    for (const QRectF& marker : std::as_const(result.markerRects)) {
        int link = -1;
        Hint end = None;
        const double d = nearestEnd(marker.center(), 28, false, &link, &end);
        // A later marker takes over a link only when nearer by more than 0.5: against one at
        // distance 10, a marker at 9.7 changes nothing and one at 8 does.
        if (link >= 0 && (hints.at(link) == None || markerDistance.at(link) > d + 0.5)) {
            hints[link] = end;
            markerDistance[link] = d;
        }
    }
    if (hints.contains(None)) {
        for (const QRectF& tick : std::as_const(result.tickRects)) {
            const QPointF c = tick.center();
            bool nearMarker = false;
            for (const QRectF& marker : std::as_const(result.markerRects))
                nearMarker = nearMarker || QLineF(c, marker.center()).length() <= 14;
            // A tick within 14 of a marker's centre is passed over, so it gives no hint of its own
            // to a neighbouring link.
            if (nearMarker)
                continue;
            int link = -1;
            Hint end = None;
            nearestEnd(c, 22, true, &link, &end);
            // A tick stands at the parent's end, so the hint goes to the opposite one.
            if (link >= 0)
                hints[link] = end == P1 ? P2 : P1;
        }
    }
    for (int i = 0; i < result.links.size(); ++i) {
        RecognizedLink& link = result.links[i];
        // A hint of P2 needs no step, as the child is already at `to`.
        if (hints.at(i) == P1) {
            exchangeEnds(link);
        } else if (hints.at(i) == None) {
            if (link.from < 0 || link.to < 0 || link.from >= result.boxes.size() || link.to >= result.boxes.size())
                continue;
            const double s1 = result.boxes.at(link.from).bestAttributeMatchScore(result.boxes.at(link.to));
            const double s2 = result.boxes.at(link.to).bestAttributeMatchScore(result.boxes.at(link.from));
            // A clear lead of s1 makes `from` the child, a clear lead of s2 keeps the order.
            // Scores within 0.5, such as 8.3 and 8, count as equal, and the link is then turned
            // only if the picture has markers at all.
            if (s1 > s2 + 0.5)
                exchangeEnds(link);
            else if (s2 > s1 + 0.5)
                continue;
            else if (!result.markerRects.isEmpty())
                exchangeEnds(link);
        }
    }
}

QJsonObject imageToDiagramJson(const QString& path, QString* error)
{
    const RecognitionResult result = recognizeDiagramImage(path, error);
    if (result.boxes.isEmpty()) {
        // Keeps a more precise reason set during recognition. The caller should pass an empty
        // string, since older text in it would stay.
        if (error && error->isEmpty())
            *error = QStringLiteral("No ER entities were recognized in the image.");
        return QJsonObject();
    }
    return recognitionToDiagramJson(result);
}
