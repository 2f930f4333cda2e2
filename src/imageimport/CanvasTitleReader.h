#pragma once

#include "imageimport/OcrWord.h"
#include "model/EntityBoxGeometry.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// A reader of titles drawn by our own canvas: bold, in the entity boxes' monospaced family, so a title is a
// row of equal-pitch cells. Each cell is compared, by normalised correlation of grey values, with the
// family's characters drawn at the picture's scale and sub-pixel place. It serves where the letters are too
// small for the OCR engine (a view zoomed out to half); a title in another font matches poorly.

// The header band of a box as the bitmap analysis finds it at a zoom of 1: the canvas's header less the ink
// of the outline above it and the rule below it, each grown by the cleaning of the working bitmap.
constexpr double kOutlineAndRuleInk = 3.5;
constexpr double kCanvasHeaderBand = entity_box::kHeaderHeight - kOutlineAndRuleInk;
// That band of a box drawn at a zoom of 1 (an SVG picture of our export, in its own units).
QRectF canvasHeaderBand(const QRectF& box);

struct CanvasTitleReading {
    // The title read; empty when the band holds no ink or is not read.
    QString text;
    // How well the title drawn in the canvas font at the place found matches the band: the normalised
    // correlation, −1 to 1, of the whole line. 0 when nothing was read.
    double score = 0;
    // The same for the text given for the band (the engine's reading), drawn where it fits best; −1 when
    // none was given, the band is not read or the text holds a character that titles do not.
    double givenScore = -1;
};

// Reads the title in each band of picture (read as grey, dark text on a lighter ground): the header band of
// a box, in the picture's pixels, from the box's top outline to its header rule. The scale is found once for
// all bands. given holds a text per band to be scored beside the reading (may be shorter than bands). A
// null band gives an empty reading, and so does every band where the bands' height tells of titles large
// enough for the engine (above a zoom of 1.1) or of cells under two pixels wide, a band far from the others'
// height, and the bands beyond some 200 titles.
QList<CanvasTitleReading> readCanvasTitles(const QImage& picture, const QList<QRectF>& bands,
                                           const QStringList& given = QStringList());
// Whether a reading is to replace the engine's title: it fits the band well (a title in another font does
// not) and better than the engine's text does.
bool canvasReadingWins(const CanvasTitleReading& reading);

// Words of a picture of our canvas's rows read again in the rows' fonts (plain, bold, italic): where the
// engine took a character for a look-alike (a 1 among small letters for i or l, a 6 for é, a c for e),
// the look-alike with which the word fits the picture best replaces it. The zoom is fitted on the
// picture's longest words; a picture whose words fit the canvas font poorly keeps the engine's words, and
// so does a word whose cells are not as many as its characters. Word rectangles are in picture's pixels.
QList<OcrWord> mendWordsInCanvasFont(const QImage& picture, const QList<OcrWord>& words);
