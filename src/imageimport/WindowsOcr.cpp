// OCR access: the test word source and, on Windows, the Windows Runtime bindings and their call
// sequence. The Windows part is never compiled on the development machine (Debian): it is kept small.
#include "imageimport/WindowsOcr.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

#ifdef Q_OS_WIN
#include <QPainter>

#include <windows.h>
#endif

namespace {

// Guards every read and write of testSource(). As a function-local static it is constructed on
// first use, so it is ready even for a caller that runs during static initialisation.
QMutex& sourceMutex()
{
    static QMutex mutex;
    return mutex;
}

// Holds an empty function until a test sets one. The reference carries no lock of its own, so take
// sourceMutex() before touching it.
OcrWordSource& testSource()
{
    static OcrWordSource source;
    return source;
}

// Atomic because the count goes up outside sourceMutex(), possibly from several threads at once.
std::atomic<int>& engineRuns()
{
    static std::atomic<int> runs {0};
    return runs;
}

} // namespace

void setOcrWordSourceForTesting(OcrWordSource source)
{
    QMutexLocker locker(&sourceMutex());
    testSource() = std::move(source);
}

int ocrEngineRunsForTesting()
{
    return engineRuns().load();
}

QList<OcrWord> recognizeTextWithWindowsOcr(const QImage& picture)
{
    return recognizePictureWords(picture);
}

QList<OcrWord> recognizePictureWords(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // The source is copied under the lock and called after it is released. Concurrent readers
    // therefore do not wait for each other's source, and a source that itself calls
    // setOcrWordSourceForTesting does not deadlock on the non-recursive mutex.
    OcrWordSource source;
    {
        QMutexLocker locker(&sourceMutex());
        source = testSource();
    }
    if (source)
        return source(picture);
    // Counted before the call, so a run that finds no service or no words counts too, while
    // pictures answered by a test source or rejected as null do not.
    ++engineRuns();
    return recognizeTextWithPlatformOcr(picture);
}

#ifdef Q_OS_WIN

namespace {

// Declared here from the documented ABI; no platform header beyond windows.h is used.
using WinHString = void*;
using RoInitializeFn = HRESULT(WINAPI*)(int);
using RoUninitializeFn = void(WINAPI*)();
using RoGetActivationFactoryFn = HRESULT(WINAPI*)(WinHString, const GUID&, void**);
using WindowsCreateStringFn = HRESULT(WINAPI*)(const wchar_t*, UINT32, WinHString*);
using WindowsDeleteStringFn = HRESULT(WINAPI*)(WinHString);

constexpr HRESULT kChangedMode = HRESULT(0x80010106L);
// IOcrEngineStatics.
constexpr GUID kOcrEngineStaticsId = {0x5BFFA85A, 0x3384, 0x3540, {0x99, 0x40, 0x69, 0x91, 0x20, 0xD4, 0x28, 0xA8}};

// The three slots that open every COM interface table. Their order is fixed by the ABI, and
// release must stay third.
struct UnknownVtbl {
    HRESULT(WINAPI* queryInterface)(void*, const GUID&, void**);
    ULONG(WINAPI* addRef)(void*);
    ULONG(WINAPI* release)(void*);
};

void releaseUnknown(void* object)
{
    if (object)
        (*static_cast<UnknownVtbl**>(object))->release(object);
}

// Runs the engine on a copy of the picture laid over white, scaled down when it exceeds what the engine
// reads, and maps the rectangles back to the picture's pixels. Empty words are dropped.
QList<OcrWord> runEngine(const WinRtFunctions& functions, void* factory, const QImage& picture)
{
    QImage pixels(picture.size(), QImage::Format_RGB32); // blue, green, red, 0xff in memory
    // Transparent areas would otherwise keep whatever the new image's memory held; on white, dark
    // text with a transparent background stays readable.
    pixels.fill(Qt::white);
    {
        QPainter painter(&pixels);
        painter.drawImage(0, 0, picture);
    }
    // A result of 0 means the limit is unknown, and the picture is then passed at full size.
    const unsigned maxDimension = winOcrMaxImageDimension(factory);
    if (maxDimension > 0 && unsigned(qMax(pixels.width(), pixels.height())) > maxDimension)
        pixels = pixels.scaled(QSize(int(maxDimension), int(maxDimension)), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    // A failed allocation leaves a null image with zero width and height, which would make the
    // divisions below divide by zero.
    if (pixels.isNull())
        return {};
    // Each axis has its own factor because scaling rounds width and height separately. With a
    // limit of 2000, a 4000 x 1000 picture becomes 2000 x 500, both factors are 2, and a word at x
    // = 300 is reported at x = 600.
    const double sx = double(picture.width()) / pixels.width();
    const double sy = double(picture.height()) / pixels.height();
    std::vector<WinOcrWord> plain;
    if (!runWinOcrEngine(functions, factory, pixels.constBits(), pixels.width(), pixels.height(),
                         int(pixels.bytesPerLine()), &plain))
        return {};
    QList<OcrWord> words;
    for (const WinOcrWord& word : plain) {
        const QString text = QString::fromWCharArray(word.text.data(), qsizetype(word.text.size()));
        if (text.trimmed().isEmpty())
            continue;
        words.append(OcrWord {QRectF(word.x * sx, word.y * sy, word.width * sx, word.height * sy), text});
    }
    return words;
}

} // namespace

WinRtFunctions loadWinRtFunctions()
{
    WinRtFunctions functions;
    HMODULE module = LoadLibraryW(L"combase.dll");
    if (!module)
        return functions;
    functions.roInitialize = reinterpret_cast<void*>(GetProcAddress(module, "RoInitialize"));
    functions.roUninitialize = reinterpret_cast<void*>(GetProcAddress(module, "RoUninitialize"));
    functions.roGetActivationFactory = reinterpret_cast<void*>(GetProcAddress(module, "RoGetActivationFactory"));
    functions.windowsCreateString = reinterpret_cast<void*>(GetProcAddress(module, "WindowsCreateString"));
    functions.windowsDeleteString = reinterpret_cast<void*>(GetProcAddress(module, "WindowsDeleteString"));
    functions.windowsGetStringRawBuffer =
        reinterpret_cast<void*>(GetProcAddress(module, "WindowsGetStringRawBuffer"));
    // One missing entry point clears the flag for the whole set, so callers test ok once instead
    // of six pointers.
    functions.ok = functions.roInitialize && functions.roUninitialize && functions.roGetActivationFactory
                   && functions.windowsCreateString && functions.windowsDeleteString
                   && functions.windowsGetStringRawBuffer;
    // The module handle is not kept: combase.dll stays loaded for the life of the process.
    return functions;
}

const WinRtFunctions& winRtFunctions()
{
    // Initialised once, even when several threads arrive together. A failed load is kept as well
    // and is not tried again.
    static const WinRtFunctions functions = loadWinRtFunctions();
    return functions;
}

QList<OcrWord> recognizeTextWithPlatformOcr(const QImage& picture)
{
    QList<OcrWord> words;
    const WinRtFunctions& f = winRtFunctions();
    if (picture.isNull() || !f.ok)
        return words;
    const auto roInitialize = reinterpret_cast<RoInitializeFn>(f.roInitialize);
    const auto roUninitialize = reinterpret_cast<RoUninitializeFn>(f.roUninitialize);
    const auto getFactory = reinterpret_cast<RoGetActivationFactoryFn>(f.roGetActivationFactory);
    const auto createString = reinterpret_cast<WindowsCreateStringFn>(f.windowsCreateString);
    const auto deleteString = reinterpret_cast<WindowsDeleteStringFn>(f.windowsDeleteString);

    HRESULT hr = roInitialize(1);
    // This code means the thread already runs in the other apartment type, so that type is asked
    // for next.
    if (hr == kChangedMode)
        hr = roInitialize(0);
    if (FAILED(hr) && hr != kChangedMode)
        return words;
    // Both codes add to the thread's initialisation count, S_FALSE meaning it was already
    // initialised, so both need a matching roUninitialize. After kChangedMode nothing was added,
    // and uninitialising would take away someone else's count.
    const bool balance = hr == S_OK || hr == S_FALSE;

    static const wchar_t className[] = L"Windows.Media.Ocr.OcrEngine";
    WinHString name = nullptr;
    // 27 is the length of the class name without its terminator and must change together with the
    // name.
    const HRESULT created = createString(className, 27, &name);
    void* factory = nullptr;
    const HRESULT got = getFactory(SUCCEEDED(created) ? name : nullptr, kOcrEngineStaticsId, &factory);
    if (name)
        deleteString(name);
    if (FAILED(got)) {
        releaseUnknown(factory);
    } else if (factory) {
        words = runEngine(f, factory, picture);
        // The factory has to go before roUninitialize, which may tear down the runtime it lives
        // in. The words are plain Qt data and outlast both.
        releaseUnknown(factory);
    }
    if (balance)
        roUninitialize();
    return words;
}

#endif
