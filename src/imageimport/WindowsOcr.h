#pragma once

#include "imageimport/OcrWord.h"

#include <QImage>
#include <QList>

#include <functional>

// OCR access, the one entry for every reader of picture text. On Windows it asks the system's
// "Windows.Media.Ocr.OcrEngine" through functions looked up in combase.dll; elsewhere it asks the
// tesseract library with its English data. A missing service gives the empty list, on which the
// callers fall back to the built-in glyph reader.

#ifdef Q_OS_WIN
#include "imageimport/WindowsOcrEngine.h"

WinRtFunctions loadWinRtFunctions();
const WinRtFunctions& winRtFunctions();
#endif

// The letter height in pixels that the OCR layer brings a picture's letters to: the engine reads best when
// a glyph is about this high, and misreads much smaller or much larger text ("uuid" as "UUid").
constexpr double kOcrBestLetters = 18.0;
// What the OCR layer reads without reducing it, in pixels: a larger picture is reduced to this, which keeps
// one reading within a few seconds. A picture whose letters would need more pixels than this at
// kOcrBestLetters is read with its letters smaller, and is better read in parts.
constexpr double kOcrPixelBudget = 14.0e6;

// The words of the picture with their rectangles in its pixels; empty for a null picture, a missing
// service or a picture without readable text. Any thread may ask: the engine serves one call at a time.
QList<OcrWord> recognizePictureWords(const QImage& picture);
// The same entry under the name of the Windows layer, for callers that still use it.
QList<OcrWord> recognizeTextWithWindowsOcr(const QImage& picture);

// For tests: replaces the service by a word source (an empty function restores it). A null picture
// still returns the empty list without asking the source.
using OcrWordSource = std::function<QList<OcrWord>(const QImage&)>;
void setOcrWordSourceForTesting(OcrWordSource source);
// For tests: how many times the engine itself was asked for words.
int ocrEngineRunsForTesting();

// The platform layer behind recognizePictureWords, one per platform: the Windows service, elsewhere
// tesseract.
QList<OcrWord> recognizeTextWithPlatformOcr(const QImage& picture);
