#pragma once

#include "imageimport/RecognitionResult.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

#include <functional>

// Bitmap analysis: entity boxes, their texts and the connectors between them in a raster picture.
// The working bitmap is Format_Grayscale8, 0 ink and 255 paper, at most 3600 pixels on each side;
// every rectangle produced here is in its pixels.

// The longest side of the working bitmap: bounds every per-pixel pass.
constexpr int kMaxBitmapSide = 3600;

// How large a working bitmap draws the canvas, against the canvas at 100 %: a picture larger than the
// working bitmap's side is analysed reduced, and every length of the canvas with it. The box search's
// reaches that stand for such lengths (the probes past a region's corners, the gap between a title bar and
// its body) are taken at this scale: at 100 % they reach about twice as far as they should in a large
// diagram's picture, into the lanes beside a box; and the share of paper that letters joined to the
// outline enclose grows as it shrinks. Never above 1: a picture drawn larger keeps the reaches at 100 %,
// which leave room for it.
struct CanvasScale {
    double factor = 1.0;
    // The scale of a picture reduced by `reduction` (working bitmap against the picture, across).
    static CanvasScale ofReduction(double reduction);
    // A length of the canvas at 100 %, in pixels of the working bitmap.
    double of(double canvasLength) const { return canvasLength * factor; }
};

// The working bitmap of a picture: transparent pixels laid over white, grey, inverted when mostly dark,
// thresholded by Otsu's method and cleaned by three neighbourhood passes.
QImage binarizeImage(QImage picture);
// Its two steps: the thresholded picture (flattened, scaled, grey, inverted, two-level), and the three
// neighbourhood passes over it.
QImage thresholdImage(QImage picture);
QImage cleanThresholded(QImage grey);
// The picture as the analysis sees it: transparent pixels laid over white, grey, inverted when mostly
// dark (a mean below 110), so that a light drawing on a dark ground is dark on light. The text reader
// gets it too: read as it is, the dark ground would be taken for ink.
QImage darkOnLight(QImage picture);
// 255 where paper can be reached from the border through paper (four neighbours), 0 elsewhere.
QImage outsidePaperMask(const QImage& bitmap);
// An enclosed paper region: its bounding rectangle, its pixels and the pixels of its holes (the ink
// and paper it surrounds: text, the outlines of shapes inside it). What else its rectangle holds is
// reached from the rectangle's border without crossing the region: ink and paper counted apart.
struct EnclosedRegion {
    QRect rect;
    int pixels = 0;
    int holes = 0;
    int outsideInk = 0;
    int outsidePaper = 0;
};
// The ink of a region's content: its holes, and the ink that reaches its outline away from the corners
// where its rectangle holds next to no paper beyond it (a title's descenders on the rule of a title bar
// drawn small). `scale`: the canvas's scale in the picture, which the counters' share of paper follows.
int contentInk(const EnclosedRegion& region, CanvasScale scale = {});
// The enclosed paper regions of at least 280 pixels, in the order found.
QList<EnclosedRegion> findEnclosedRegionsWithContent(const QImage& bitmap, const QImage& outsideMask);
// Their bounding rectangles.
QList<QRect> findEnclosedRegions(const QImage& bitmap, const QImage& outsideMask);
// Candidate boxes: each region's rectangle grown by 2, without the bare gaps that lines enclose.
QList<QRectF> boxCandidates(const QImage& bitmap, const QList<EnclosedRegion>& regions,
                            CanvasScale scale = {});
// The entity boxes among candidate rectangles: frames around other boxes dropped, too small or too
// narrow ones dropped, near-equal ones merged, nested ones dropped, a title bar joined to its body.
QList<QRectF> mergeBoxes(QList<QRectF> candidates);
// The same, where `titled` tells which candidates hold their own title (drawn with their header rule):
// such a box joins no other box that holds its own. Candidates past the list's end hold none.
QList<QRectF> mergeBoxes(QList<QRectF> candidates, const QList<bool>& titled);
// The entity boxes of a working bitmap: enclosed regions, candidates, merged.
QList<QRectF> findBoxes(const QImage& bitmap, CanvasScale scale = {});
// Links between boxes joined by ink strokes outside them: from the smaller index to the larger. Where
// two lines cross, each goes on straight through the other and they stay two lines.
QList<RecognizedLink> findConnectorLinks(const QImage& bitmap, const QList<QRectF>& boxes);
// The lines themselves: for each, the indices of the boxes it touches (two or more, ascending; a box
// once per end it has there, so lines run together repeat a box they end at more than once; between two
// boxes, pieces that a crossing beside a box cut apart within an end's width are one end, and a piece that
// meets a side wider than an end leaves the two joined as by one line), in the order the lines were found.
// `endsWhole`: the picture is drawn at least as large as the canvas at 100 %, so that its lines' ends come
// right up to the outlines they end at (drawn smaller, the thin strokes of end symbols fade, and ends stop
// short). A line that seems to end at a box but, at its nearest to it, runs on along the side past the
// box's corner passes the box (it turned away in the band, or was cut off at a crossing beyond it): no end
// of it; `passing`, where given, gets for each line whether it passed a box so.
QList<QList<int>> findConnectorLines(const QImage& bitmap, const QList<QRectF>& boxes, bool endsWhole = true,
                                     QList<bool>* passing = nullptr);
// How near a line comes to a box where it ends there, in pixels of the picture analysed. A picture
// enlarged from a view zoomed out draws its outlines wider than the canvas at 100 %: its reaches grow by
// its lines' width against the canvas's (never below those). The band around a box, the corners and an
// end's width stay: they leave room for a picture drawn twice as large.
struct LineReach {
    double zone = 0;    // the box's rectangle grown by its outline, which holds no line
    double contact = 0; // right next to the zone, where a line of our canvas ends
    static LineReach ofLineWidth(int width);
};
// Whether a line stops at a box, given its pixels: those in the box's band (its rectangle grown by 14,
// less the rectangle shrunk by 6, at 100 %) meet one side, away from the corners, over no more than an
// end's width. A line that lies along a side, or comes near only at a corner, runs on past the box.
bool lineStopsAtBox(const QRectF& box, const QList<QPoint>& pixels,
                    const LineReach& reach = LineReach::ofLineWidth(0));
// The links of lines: every pair of boxes a line touches, once, from the smaller index to the larger;
// of a line across three boxes or more, with one end at one of two boxes and more at the other, or that
// `passing` says passed a box where it seemed to end, only the pairs that `related` accepts (given the
// line's boxes, each once) and its ends bear out: a box that a line repeats has that many ends there; a
// pair both of whose boxes have all their ends taken by pairs that must have them is left out. A pair
// that a line of its own joins takes no end.
QList<RecognizedLink> linksOfLines(const QList<QList<int>>& lines,
                                   const std::function<bool(int, int, const QList<int>&)>& related,
                                   const QList<bool>& passing = {});
// The usual height of the letters of a thresholded picture: the median height of the ink specks shaped
// like glyphs (neither dots nor lines), or 0 where there are too few to tell. The first few hundred tell.
double typicalLetterHeight(const QImage& thresholded);
// The title band of a box in the working bitmap: from its top down to the rule drawn across it under the
// title, the first row below the outline whose ink spans nearly the whole inside (text never does, for
// the gaps between its letters). Null without such a rule in the upper half. Taken from the box itself,
// it holds at any scale, where a band of fixed height reaches into the first rows of a small picture.
// Rows above `leastHeight` from the box's top hold no rule (a title as wide as its box, whose grown letters
// fill a row).
QRectF titleBandAbove(const QImage& bitmap, const QRectF& box, double leastHeight = 0);
// Whether a column of box `box` names box `other`, of the boxes `among` (a line's): the one whose table
// name, its schema left out, the column's stem spells (within a letter misread, "stoff_id" for staff) or
// holds, the longest such name winning ("ProductModelID" names ProductModel, not Product); a column whose
// type is of another kind than the box's key (a text beside a whole number) names none.
bool columnNamesBox(const QList<RecognizedBox>& boxes, int box, int other, const QList<int>& among);
// The whole analysis into result (boxes, their texts, links); false without a box, result untouched.
// Its stages, in order, are listed in RecognitionPipeline.cpp.
bool analyzeRasterImage(const QImage& picture, RecognitionResult& result);
