#pragma once

#include "imageimport/RecognitionResult.h"

#include <QImage>
#include <QRectF>

// The stages of recognition, in the order they run, for both roads (RecognitionPipeline.cpp lists them).
// Every stage works on its own images and lists and keeps no state between calls: any thread may run it.

// The SVG road's text stage: what the SVG's own text elements left a box without (its title, its rows)
// is read from the rendering of the file, by the OCR service where it reads words, else by the built-in
// glyph reader. `frame` is the rectangle, in the boxes' frame, that the rendering covers.
void readSvgBoxTexts(RecognitionResult& result, const QImage& rendering, const QRectF& frame);
