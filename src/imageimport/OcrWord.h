#pragma once

#include <QRectF>
#include <QString>

// One word that an OCR service read, with its rectangle in the pixels of the picture it was read from.
struct OcrWord {
    QRectF rect;
    QString text;
    // Read in a picture drawn in our canvas's font, whose l and I differ (a footed l, an I with bars):
    // there the engine's l is an l, and no rule for fonts that draw the two alike applies.
    bool canvasFont = false;
};
