// Sheets of box tiles: the text of a large picture's boxes read at the picture's own size.
#include "imageimport/BoxSheets.h"

#include "imageimport/WindowsOcr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The tiles' areas on the sheets: each area's size times `scale`, at least one pixel.
QSize placedSize(const QRect& source, double scale)
{
    // Without the floor, a sliver 1 pixel wide at a scale of 0.4 would round to width 0 and leave
    // drawTile nothing to scale to.
    return QSize(std::max(1, int(std::lround(source.width() * scale))),
                 std::max(1, int(std::lround(source.height() * scale))));
}

// Copies a tile's pixels onto its sheet, reduced where the sheet's tiles are.
void drawTile(QImage& sheet, const QImage& picture, const SheetTile& tile)
{
    QImage pixels = picture.copy(tile.source);
    if (pixels.size() != tile.placed.size())
        pixels = pixels.scaled(tile.placed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Both images hold one byte per pixel, so a row is as many bytes as it is wide; rows go one at
    // a time because each image pads its scan lines to its own stride.
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(sheet.scanLine(tile.placed.y() + y) + tile.placed.x(), pixels.constScanLine(y),
                    size_t(pixels.width()));
}

} // namespace

QList<BoxSheet> layBoxSheets(const QImage& picture, const QList<QRect>& areas, int gap)
{
    QList<BoxSheet> sheets;
    const QImage grey = picture.format() == QImage::Format_Grayscale8
                            ? picture
                            : picture.convertToFormat(QImage::Format_Grayscale8);
    QList<QRect> sources;
    double total = 0;
    for (const QRect& area : areas) {
        // QImage::copy fills what lies outside the picture with zeros, which in grey are black and
        // would read as ink.
        const QRect clipped = area.intersected(grey.rect());
        if (clipped.isEmpty())
            continue;
        sources.append(clipped);
        total += double(clipped.width()) * double(clipped.height());
    }
    if (sources.isEmpty())
        return sheets;
    // The root, because the scale applies to both sides: 96 million pixels give sqrt(24 / 96) =
    // 0.5, a quarter of the area.
    const double scale = total > kMostTilePixels ? std::sqrt(kMostTilePixels / total) : 1.0;
    // At least one pixel apart, no two tiles share an edge, so a word's centre lies on one tile at
    // most.
    gap = std::max(gap, 1);

    // Columns of tiles from the left, a new column where the next tile would pass the sheet's foot, a new
    // sheet where the next tile would pass its right edge.
    QList<QList<SheetTile>> laid(1);
    int x = 0;
    int y = 0;
    int columnWidth = 0;
    for (const QRect& source : std::as_const(sources)) {
        const QSize size = placedSize(source, scale);
        // With a gap of 40, heights 1000, 1000 and 500 take y to 1040, then 2080; 2080 + 500
        // passes 2200, so the third opens a column. A tile at y 0 stays, however tall. This comes
        // before the sheet's test, which needs the new x.
        if (y > 0 && y + size.height() > kSheetSide) {
            x += columnWidth + gap;
            y = 0;
            columnWidth = 0;
        }
        if (!laid.last().isEmpty() && x + size.width() > kSheetSide) {
            laid.append(QList<SheetTile>());
            x = 0;
            y = 0;
            columnWidth = 0;
        }
        laid.last().append(SheetTile{source, QRect(QPoint(x + gap, y + gap), size)});
        y += size.height() + gap;
        columnWidth = std::max(columnWidth, size.width());
    }

    for (const QList<SheetTile>& tiles : std::as_const(laid)) {
        QRect bounds;
        for (const SheetTile& tile : tiles)
            bounds |= tile.placed;
        BoxSheet sheet;
        // QRect::right() is the last pixel inside: one tile 100 wide at gap 40 covers 40 to 139,
        // and the sheet is 139 + 1 + 40 = 180 wide.
        sheet.image = QImage(bounds.right() + 1 + gap, bounds.bottom() + 1 + gap, QImage::Format_Grayscale8);
        // An image that could not be allocated is null; its tiles go unread, the other sheets are
        // still returned.
        if (sheet.image.isNull())
            continue;
        // A new QImage's pixels are uninitialised.
        sheet.image.fill(255);
        for (const SheetTile& tile : tiles)
            drawTile(sheet.image, grey, tile);
        sheet.tiles = tiles;
        sheets.append(sheet);
    }
    return sheets;
}

QList<OcrWord> wordsOnPicture(const BoxSheet& sheet, const QList<OcrWord>& words)
{
    QList<OcrWord> mapped;
    for (const OcrWord& word : words) {
        const QPointF centre = word.rect.center();
        for (const SheetTile& tile : sheet.tiles) {
            const QRectF placed(tile.placed);
            if (!placed.contains(centre))
                continue;
            // Each axis has its own factor, since placed sizes are rounded: 101 × 33 at 0.5
            // becomes 51 × 17, giving 1.980 across and 1.941 down.
            const double sx = tile.source.width() / placed.width();
            const double sy = tile.source.height() / placed.height();
            const QRectF rect((word.rect.x() - placed.x()) * sx + tile.source.x(),
                              (word.rect.y() - placed.y()) * sy + tile.source.y(), word.rect.width() * sx,
                              word.rect.height() * sy);
            mapped.append(OcrWord{rect, word.text, word.canvasFont});
            break;
        }
    }
    return mapped;
}

QList<OcrWord> readBoxSheets(const QImage& picture, const QList<QRect>& areas, int gap)
{
    QList<OcrWord> words;
    // Words come in the order of the sheets, not by their place in the picture.
    for (const BoxSheet& sheet : layBoxSheets(picture, areas, gap))
        words += wordsOnPicture(sheet, recognizePictureWords(sheet.image));
    return words;
}
