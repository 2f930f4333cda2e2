// OCR access outside Windows: one tesseract engine per process with its English data.
#include "imageimport/WindowsOcr.h"

#ifndef Q_OS_WIN

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Text of 10 points at 100 % is about 13 pixels high; the engine reads best from about 30. Pictures
// are scaled up by at most this factor, and never beyond the pixel budget that keeps a large picture
// within a few seconds.
constexpr double kMaxUpscale = 3.0;
constexpr double kPixelBudget = 14.0e6;

struct Engine {
    QMutex mutex;
    std::unique_ptr<tesseract::TessBaseAPI> api;
    bool ok = false;

    Engine()
    {
        // The library parallelises with OpenMP; on a busy machine its spinning threads were seen to
        // stall one recognition for minutes. Serial regions keep a call at about a second. Looked up at
        // run time, since the program does not link the OpenMP runtime itself.
        using SetMaxActiveLevels = void (*)(int);
        if (auto set = reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
            set(0);
        api = std::make_unique<tesseract::TessBaseAPI>();
        ok = api->Init(nullptr, "eng") == 0;
        if (ok)
            api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    }
    ~Engine()
    {
        if (api)
            api->End();
    }
};

Engine& engine()
{
    static Engine instance;
    return instance;
}

// A grey copy with transparent pixels laid over white.
QImage greyOverWhite(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

// Paints over long straight runs of dark pixels, the outlines, row rules and connectors of a diagram:
// the engine skips text that sits in a narrow ruled cell, such as a title bar. Runs of at least
// `minRun` pixels in a row or a column go; letters are far shorter.
void eraseRulingLines(QImage& grey, int minRun)
{
    const int w = grey.width();
    const int h = grey.height();
    for (int y = 0; y < h; ++y) {
        uchar* line = grey.scanLine(y);
        int start = -1;
        for (int x = 0; x <= w; ++x) {
            const bool dark = x < w && line[x] < 160;
            if (dark && start < 0)
                start = x;
            if (!dark && start >= 0) {
                if (x - start >= minRun)
                    std::fill(line + start, line + x, uchar(255));
                start = -1;
            }
        }
    }
}

} // namespace

QList<OcrWord> recognizeTextWithPlatformOcr(const QImage& picture)
{
    QList<OcrWord> words;
    if (picture.isNull())
        return words;
    Engine& e = engine();
    if (!e.ok)
        return words;

    const double pixels = double(picture.width()) * double(picture.height());
    const double scale = std::min(kMaxUpscale, std::sqrt(kPixelBudget / std::max(pixels, 1.0)));
    QImage grey = greyOverWhite(picture);
    const QSize scaledSize(std::max(1, int(std::lround(picture.width() * scale))),
                           std::max(1, int(std::lround(picture.height() * scale))));
    if (scaledSize != grey.size())
        grey = grey.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    eraseRulingLines(grey, std::max(60, int(0.05 * std::min(grey.width(), grey.height()))));
    const double backX = double(picture.width()) / grey.width();
    const double backY = double(picture.height()) / grey.height();

    QMutexLocker locker(&e.mutex);
    tesseract::TessBaseAPI& api = *e.api;
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(int(std::lround(96 * scale)));
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return words;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (!text)
                continue;
            const QString word = QString::fromUtf8(text.get()).trimmed();
            int left = 0, top = 0, right = 0, bottom = 0;
            // A "word" without any letter or digit is a piece of a line or an end marker read as "~" or
            // "|"; it would only stick to a title or make a row of its own.
            if (!std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                continue;
            if (word.isEmpty() || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                continue;
            words.append(OcrWord {QRectF(left * backX, top * backY, (right - left) * backX, (bottom - top) * backY),
                                  word});
        } while (it->Next(tesseract::RIL_WORD));
    }
    api.Clear();
    return words;
}

#endif
