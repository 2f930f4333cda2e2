// Fuzzes the SVG shape reader with the input as an SVG document, the bitmap analysis with a small grey
// picture made from the same bytes (first two bytes: width and height), and, for an input that begins
// with 'D', the picture-import driver with the rest as an SVG file and as a bitmap file.
#include "imageimport/BitmapAnalysis.h"
#include "imageimport/PictureImport.h"
#include "imageimport/SvgShapeReader.h"
#include "imageimport/WindowsOcr.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef TESSVAR_FUZZ_WITHOUT_ENGINE
// The engine is not linked into the fuzz target; the word source below answers instead.
QList<OcrWord> recognizeTextWithPlatformOcr(const QImage&)
{
    return {};
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);

    static QTemporaryDir* dir = new QTemporaryDir;

    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    RecognitionResult shapes;
    readSvgShapesFromBytes(bytes, shapes);

    // The driver reads a file and renders an SVG at 2,400 pixels, some 50 ms a run: only inputs that begin
    // with 'D' take it, the rest of the input being the file, on the SVG road and on the bitmap road.
    if (size > 1 && data[0] == 'D') {
        for (const char* name : {"input.svg", "input.png"}) {
            const QString path = dir->filePath(QString::fromLatin1(name));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(bytes.mid(1)) == qint64(size) - 1) {
                file.close();
                QString error;
                recognizeDiagramImage(path, &error);
            }
        }
    }

    if (size >= 2) {
        const int width = 8 + data[0] % 120;
        const int height = 8 + data[1] % 90;
        QImage picture(width, height, QImage::Format_Grayscale8);
        picture.fill(255);
        const size_t pixels = size_t(width) * size_t(height);
        for (size_t i = 2; i < size && i - 2 < pixels; ++i) {
            // Bytes as runs: high bit set draws an ink run, so boxes and lines come easily.
            const size_t at = ((i - 2) * 37) % pixels;
            const int x = int(at % width);
            const int y = int(at / width);
            const int run = 1 + (data[i] & 0x3f);
            for (int k = 0; k < run; ++k) {
                const int px = (data[i] & 0x40) ? x : (x + k) % width;
                const int py = (data[i] & 0x40) ? (y + k) % height : y;
                picture.scanLine(py)[px] = (data[i] & 0x80) ? 0 : 255;
            }
        }
        RecognitionResult result;
        analyzeRasterImage(picture, result);
    }
    return 0;
}
