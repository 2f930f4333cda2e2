#pragma once

#include "imageimport/RecognitionResult.h"

#include <QChar>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

#include <array>

// The built-in glyph reader: a small optical character reader for the printed names of diagram
// pictures, used when no OCR service answers. Two-level images are Format_Grayscale8, 0 ink, 255 paper.

// A glyph compared on a 16 × 24 cell, one bit per pixel (ink = byte below 140), row after row.
using GlyphCellBits = std::array<quint64, 6>;

struct GlyphTemplate {
    QChar character;
    QImage image; // the character in black, antialiased, on white; neither cropped nor thresholded
    // Kept with the template so that a glyph is compared without normalising the template again.
    bool hasInk = false;
    double aspect = 0.0; // ink width / max(ink height, 1)
    GlyphCellBits cell {};
};

// What readTextInRect needs from its caller, who owns all four and keeps the template cache alive
// for all rectangles of one import (templateHeight −1 and no templates at first).
struct GlyphReaderContext {
    const QImage* picture = nullptr;
    const QRectF* frame = nullptr; // the rectangle the whole picture covers, in the rectangles' frame
    int* templateHeight = nullptr;
    QList<GlyphTemplate>* templates = nullptr;
};

// The 67 characters the reader knows.
const QString& glyphCharacterSet();

// 201 templates: the character set in "Verdana", "Tahoma" and "Arial" bold, at the height clamped to
// 10–28 pixels. Sets are kept per clamped height for the life of the process.
QList<GlyphTemplate> buildGlyphTemplates(int textHeight);
// The bounding box of the bytes below 128; a null image without any.
QImage cropToInk(const QImage& grey);
// The ink scaled into 14 × 22 with its aspect kept and centred on a white 16 × 24 cell.
QImage normalizeGlyph(const QImage& grey);
// The character of the template that overlaps the glyph best, or a null character below 0.2; the
// best overlap goes to *score when score is not null.
QChar classifyGlyph(const QImage& glyph, const QList<GlyphTemplate>& templates, double* score);
// The text of one line of a two-level bitmap; empty for a line too small or without glyphs.
QString readTextLine(const QImage& bitmap, const QRect& line, const QList<GlyphTemplate>& templates);
// A rectangle of the frame as whole pixels of the picture, grown by margin and clipped to it; empty for
// a rectangle with a coordinate that is not a number. Any finite size is safe, however far outside.
QRect diagramRectToPixelRect(const QRectF& rect, const QImage& picture, const QRectF& frame, int margin);
// The text of one rectangle of the context's picture (a title area or a row).
QString readTextInRect(const GlyphReaderContext& context, const QRectF& rect);
// Every text line found inside the regions of a two-level bitmap, in region order.
QList<TextBlock> readTextBlocks(const QImage& bitmap, const QList<QRectF>& regions);

// For tests: the clamped heights for which readTextBlocks asked for templates, oldest first.
QList<int> glyphTemplateRequestsForTesting();
void clearGlyphTemplateRequestsForTesting();
