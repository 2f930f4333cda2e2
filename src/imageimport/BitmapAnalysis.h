#pragma once

#include "imageimport/RecognitionResult.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

// Bitmap analysis: entity boxes, their texts and the connectors between them in a raster picture.
// The working bitmap is Format_Grayscale8, 0 ink and 255 paper, at most 3600 pixels on each side;
// every rectangle produced here is in its pixels.

// The working bitmap of a picture: transparent pixels laid over white, grey, inverted when mostly dark,
// thresholded by Otsu's method and cleaned by three neighbourhood passes.
QImage binarizeImage(QImage picture);
// 255 where paper can be reached from the border through paper (four neighbours), 0 elsewhere.
QImage outsidePaperMask(const QImage& bitmap);
// Bounding rectangles of the enclosed paper regions of at least 280 pixels, in the order found.
QList<QRect> findEnclosedRegions(const QImage& bitmap, const QImage& outsideMask);
// The entity boxes among candidate rectangles: frames around other boxes dropped, too small or too
// narrow ones dropped, near-equal ones merged, nested ones dropped, a title bar joined to its body.
QList<QRectF> mergeBoxes(QList<QRectF> candidates);
// Links between boxes joined by ink strokes outside them: from the smaller index to the larger.
QList<RecognizedLink> findConnectorLinks(const QImage& bitmap, const QList<QRectF>& boxes);
// The whole analysis into result (boxes, their texts, links); false without a box, result untouched.
bool analyzeRasterImage(const QImage& picture, RecognitionResult& result);
