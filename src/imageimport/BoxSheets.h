#pragma once

#include "imageimport/OcrWord.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

// The boxes of a large picture laid side by side on sheets, each with the pixels the picture holds, for the
// OCR engine to read at the picture's own size. Read whole, a picture past the engine's pixel budget is
// reduced first, and the rows of a large diagram come out too small to read; the boxes alone, without the
// paper and lines between them, fit on a few sheets.

// The white between two tiles, in letter heights: more than any space inside a row, so that the engine
// joins no words of two boxes.
constexpr double kTileGapLetters = 4;
// The side of a sheet: the OCR layer reads kOcrPixelBudget pixels without reducing them, and enlarges the
// letters of a canvas at 100 % (11 pixels) by 1.6 towards kOcrBestLetters; 2200 × 2200 leaves it room.
constexpr int kSheetSide = 2200;
// All tiles together: past this the tiles are laid reduced, so that a picture of some thousand tables
// still reads in seconds per sheet and costs no more memory than its own grey copy.
constexpr double kMostTilePixels = 24.0e6;

// One box's area of the picture and where it lies on its sheet.
struct SheetTile {
    QRect source; // in the picture's pixels
    QRect placed; // on the sheet, in its pixels
};

struct BoxSheet {
    QImage image; // Format_Grayscale8, white between the tiles
    QList<SheetTile> tiles;
};

// The sheets that hold `areas` of `picture` (a grey picture, dark on light), laid in columns in the given
// order, `gap` pixels apart, at most kSheetSide on each side unless one area alone is larger (it gets a sheet
// of its own). Areas are clipped to the picture; empty ones are left out. No sheet for no area.
QList<BoxSheet> layBoxSheets(const QImage& picture, const QList<QRect>& areas, int gap);
// The words read on a sheet, in the picture's pixels: a word goes back with the tile its centre lies on,
// and one on no tile (in the white between them) is dropped.
QList<OcrWord> wordsOnPicture(const BoxSheet& sheet, const QList<OcrWord>& words);
// The words of `areas` of `picture`, read sheet by sheet, in the picture's pixels.
QList<OcrWord> readBoxSheets(const QImage& picture, const QList<QRect>& areas, int gap);
