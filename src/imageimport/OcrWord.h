#pragma once

#include <QRectF>
#include <QString>

// One word that an OCR service read, with its rectangle in the pixels of the picture it was read from.
struct OcrWord {
    QRectF rect;
    QString text;
};
