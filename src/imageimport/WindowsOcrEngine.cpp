// The Windows OCR engine run: engine, software bitmap, recognition, lines and words. Never compiled by
// the build on the development machine (Debian); checked there only with a Windows cross compiler.
#include "imageimport/WindowsOcrEngine.h"

#ifdef _WIN32

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <cwchar>

namespace {

// Interfaces declared here from the documented Windows Runtime ABI; no platform header beyond
// windows.h is used. Slots that are never called are kept as plain pointers to hold the layout.
using WinHString = void*;
using WindowsCreateStringFn = HRESULT(WINAPI*)(const wchar_t*, UINT32, WinHString*);
using WindowsDeleteStringFn = HRESULT(WINAPI*)(WinHString);
using WindowsGetStringRawBufferFn = const wchar_t*(WINAPI*)(WinHString, UINT32*);
using RoGetActivationFactoryFn = HRESULT(WINAPI*)(WinHString, const GUID&, void**);

// The six slots that open each Windows Runtime interface table: three from IUnknown, three from
// IInspectable. Embedding them as the first member puts an interface's own methods at slot 6
// onwards.
struct InspectableSlots {
    HRESULT(STDMETHODCALLTYPE* queryInterface)(void*, const GUID&, void**);
    ULONG(STDMETHODCALLTYPE* addRef)(void*);
    ULONG(STDMETHODCALLTYPE* release)(void*);
    void* getIids;
    void* getRuntimeClassName;
    void* getTrustLevel;
};

// Slots are found by position alone, so removing or reordering a member, even an uncalled one,
// would make the later calls jump to the wrong function.
struct OcrEngineStaticsVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* getMaxImageDimension)(void*, UINT32*);
    void* getAvailableRecognizerLanguages;
    void* isLanguageSupported;
    void* tryCreateFromLanguage;
    HRESULT(STDMETHODCALLTYPE* tryCreateFromUserProfileLanguages)(void*, void** engine);
};

struct OcrEngineVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* recognizeAsync)(void*, void* bitmap, void** operation);
};

struct SoftwareBitmapFactoryVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* create)(void*, INT32 format, INT32 width, INT32 height, void** bitmap);
};

struct SoftwareBitmapVtbl {
    InspectableSlots base;
    // One array stands for nine uncalled slots: five getters, then a getter and a setter for each
    // dpi value. Together with the six base slots it places lockBuffer at slot 15.
    void* properties[9]; // pixel format, alpha mode, width, height, read-only, dpi x and y (get and put)
    HRESULT(STDMETHODCALLTYPE* lockBuffer)(void*, INT32 mode, void** buffer);
};

// Filled in by the system, so field order and sizes must match the ABI. startIndex and stride
// count bytes, width and height count pixels.
struct PlaneDescription {
    INT32 startIndex;
    INT32 width;
    INT32 height;
    INT32 stride;
};

struct BitmapBufferVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* getPlaneCount)(void*, INT32*);
    HRESULT(STDMETHODCALLTYPE* getPlaneDescription)(void*, INT32 index, PlaneDescription*);
};

struct MemoryBufferVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* createReference)(void*, void** reference);
};

// A classic COM interface without the IInspectable part, so it spells out its three base slots and
// getBuffer follows at slot 3 rather than 6.
struct MemoryBufferByteAccessVtbl {
    HRESULT(STDMETHODCALLTYPE* queryInterface)(void*, const GUID&, void**);
    ULONG(STDMETHODCALLTYPE* addRef)(void*);
    ULONG(STDMETHODCALLTYPE* release)(void*);
    HRESULT(STDMETHODCALLTYPE* getBuffer)(void*, BYTE** bytes, UINT32* capacity);
};

struct AsyncInfoVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* getId)(void*, UINT32*);
    HRESULT(STDMETHODCALLTYPE* getStatus)(void*, INT32*);
    HRESULT(STDMETHODCALLTYPE* getErrorCode)(void*, HRESULT*);
    HRESULT(STDMETHODCALLTYPE* cancel)(void*);
    HRESULT(STDMETHODCALLTYPE* close)(void*);
};

// This interface has no status method of its own; waitForResult asks the same object for
// IAsyncInfo to learn when getResults may be called.
struct AsyncOperationVtbl {
    InspectableSlots base;
    void* putCompleted;
    void* getCompleted;
    HRESULT(STDMETHODCALLTYPE* getResults)(void*, void** result);
};

// IOcrResult and IOcrLine: the first slot gives the vector of lines, or of words.
struct OcrResultOrLineVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* getItems)(void*, void** vector);
};

struct VectorViewVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* getAt)(void*, UINT32 index, void** item);
    HRESULT(STDMETHODCALLTYPE* getSize)(void*, UINT32*);
};

// Written by the system through a pointer, so the four floats must keep this order and type.
struct WinRect {
    float x;
    float y;
    float width;
    float height;
};

struct OcrWordVtbl {
    InspectableSlots base;
    HRESULT(STDMETHODCALLTYPE* getBoundingRect)(void*, WinRect*);
    HRESULT(STDMETHODCALLTYPE* getText)(void*, WinHString*);
};

// Slot numbers of the calls made here (IUnknown and IInspectable take slots 0 to 5).
static_assert(offsetof(OcrEngineStaticsVtbl, tryCreateFromUserProfileLanguages) == 10 * sizeof(void*));
// A wrong slot would compile and then call an unrelated function at run time; these checks turn a
// layout slip into a build error.
static_assert(offsetof(SoftwareBitmapVtbl, lockBuffer) == 15 * sizeof(void*));
static_assert(offsetof(AsyncInfoVtbl, getStatus) == 7 * sizeof(void*));
static_assert(offsetof(AsyncOperationVtbl, getResults) == 8 * sizeof(void*));
static_assert(offsetof(MemoryBufferByteAccessVtbl, getBuffer) == 3 * sizeof(void*));

// ISoftwareBitmapFactory, IMemoryBuffer, IMemoryBufferByteAccess, IAsyncInfo.
constexpr GUID kSoftwareBitmapFactoryId = {0xC99FEB69, 0x2D62, 0x4D47, {0xA6, 0xB3, 0x4F, 0xDB, 0x6A, 0x07, 0xFD, 0xF8}};
constexpr GUID kMemoryBufferId = {0xFBC4DD2A, 0x245B, 0x11E4, {0xAF, 0x98, 0x68, 0x94, 0x23, 0x26, 0x0C, 0xF8}};
constexpr GUID kMemoryBufferByteAccessId = {0x5B0D3235, 0x4DBA, 0x4D44, {0x86, 0x5E, 0x8F, 0x1D, 0x0E, 0x4F, 0xD0, 0x4D}};
constexpr GUID kAsyncInfoId = {0x00000036, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

constexpr INT32 kPixelFormatBgra8 = 87;
constexpr INT32 kBufferAccessWrite = 2;
constexpr INT32 kAsyncStarted = 0;
constexpr INT32 kAsyncCompleted = 1;
constexpr DWORD kRecognitionTimeoutMs = 60000;

// An interface pointer released when it goes out of scope, so that every path releases it.
class Ref {
public:
    Ref() = default;
    // A copy would release the same reference twice.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        // Every interface table has release as its third slot, so this cast also holds for
        // IMemoryBufferByteAccess, which has no IInspectable slots.
        if (m_object)
            (*static_cast<InspectableSlots**>(m_object))->release(m_object);
    }
    // Hands out the raw slot without releasing what it holds, so pass it only from a Ref that is
    // still empty, or the earlier reference leaks.
    void** out() { return &m_object; }
    void* get() const { return m_object; }
    // Reads the table pointer from the object's first field. The object must not be null, and Vtbl
    // must describe the very interface that was obtained, as nothing checks the cast.
    template <typename Vtbl>
    Vtbl* vtbl() const
    {
        return *static_cast<Vtbl**>(m_object);
    }

private:
    void* m_object = nullptr;
};

// An HSTRING deleted when it goes out of scope.
class HString {
public:
    // The delete function is passed in because it is looked up at run time and cannot be named
    // here directly.
    explicit HString(WindowsDeleteStringFn deleteString) : m_delete(deleteString) {}
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    ~HString()
    {
        if (m_string)
            m_delete(m_string);
    }
    WinHString* out() { return &m_string; }
    WinHString get() const { return m_string; }

private:
    WindowsDeleteStringFn m_delete;
    WinHString m_string = nullptr;
};

// Works on an object of any interface, since queryInterface is the first slot in all of them. The
// reference gained belongs to result, which must be empty on entry.
HRESULT queryInterface(void* object, const GUID& id, Ref* result)
{
    return (*static_cast<InspectableSlots**>(object))->queryInterface(object, id, result->out());
}

// A BGRA8 software bitmap holding a copy of the pixels.
bool createBitmap(const WinRtFunctions& functions, const unsigned char* bgra, int width, int height, int stride,
                  Ref* bitmap)
{
    const auto createString = reinterpret_cast<WindowsCreateStringFn>(functions.windowsCreateString);
    const auto getFactory = reinterpret_cast<RoGetActivationFactoryFn>(functions.roGetActivationFactory);
    static const wchar_t className[] = L"Windows.Graphics.Imaging.SoftwareBitmap";
    HString name(reinterpret_cast<WindowsDeleteStringFn>(functions.windowsDeleteString));
    if (FAILED(createString(className, UINT32(std::wcslen(className)), name.out())))
        return false;
    // Declared after the name, so it is destroyed before it. The same reverse order later releases
    // byte access, reference and memory buffer before the bitmap buffer they came from.
    Ref factory;
    if (FAILED(getFactory(name.get(), kSoftwareBitmapFactoryId, factory.out())) || !factory.get())
        return false;
    if (FAILED(factory.vtbl<SoftwareBitmapFactoryVtbl>()->create(factory.get(), kPixelFormatBgra8, width, height,
                                                                    bitmap->out()))
        || !bitmap->get())
        return false;

    Ref buffer;
    if (FAILED(bitmap->vtbl<SoftwareBitmapVtbl>()->lockBuffer(bitmap->get(), kBufferAccessWrite, buffer.out()))
        || !buffer.get())
        return false;
    PlaneDescription plane {};
    // The copy below relies on these bounds: a plane smaller than the picture, or rows shorter
    // than four bytes a pixel, would make rows overlap or run past the end. A picture 100 pixels
    // wide needs a stride of at least 400.
    if (FAILED(buffer.vtbl<BitmapBufferVtbl>()->getPlaneDescription(buffer.get(), 0, &plane))
        || plane.width < width || plane.height < height || plane.stride < width * 4 || plane.startIndex < 0)
        return false;
    // The bytes are reached in three steps: the bitmap buffer as a memory buffer, a reference
    // created from it, and that reference's byte access. All three must stay alive until the copy
    // is done, because the raw pointer does not keep the memory alive itself.
    Ref memory;
    Ref reference;
    Ref byteAccess;
    if (FAILED(queryInterface(buffer.get(), kMemoryBufferId, &memory)) || !memory.get()
        || FAILED(memory.vtbl<MemoryBufferVtbl>()->createReference(memory.get(), reference.out())) || !reference.get()
        || FAILED(queryInterface(reference.get(), kMemoryBufferByteAccessId, &byteAccess)) || !byteAccess.get())
        return false;
    BYTE* bytes = nullptr;
    UINT32 capacity = 0;
    if (FAILED(byteAccess.vtbl<MemoryBufferByteAccessVtbl>()->getBuffer(byteAccess.get(), &bytes, &capacity)) || !bytes)
        return false;
    // The last row needs only its pixels, not a full stride. For 100 x 50 pixels with a stride of
    // 448 and start 0 that is 448 * 49 + 400 = 22352 bytes, where 448 * 50 would ask for 22400.
    // The 64-bit arithmetic keeps large pictures from overflowing; height must be at least 1,
    // which runWinOcrEngine checks.
    const unsigned long long needed =
        (unsigned long long)plane.startIndex + (unsigned long long)plane.stride * (height - 1) + width * 4ull;
    if (needed > capacity)
        return false;
    // Copied row by row because source and bitmap may pad their rows differently; one block copy
    // would shift each row when the strides differ.
    for (int row = 0; row < height; ++row)
        std::memcpy(bytes + plane.startIndex + (size_t)plane.stride * row, bgra + (size_t)stride * row,
                    (size_t)width * 4);
    return true; // the references above unlock the buffer as they are released
}

// Waits for the recognition by polling its status; the operation result on completion.
bool waitForResult(void* operation, Ref* result)
{
    // A second interface on the same operation object: the status is read here, the result is
    // fetched through the operation itself.
    Ref info;
    if (FAILED(queryInterface(operation, kAsyncInfoId, &info)) || !info.get())
        return false;
    auto* asyncInfo = info.vtbl<AsyncInfoVtbl>();
    INT32 status = kAsyncStarted;
    const ULONGLONG start = GetTickCount64();
    // The calling thread is blocked for the whole recognition. A failing getStatus also ends the
    // loop, and unless the status then reads completed the run counts as failed.
    while (SUCCEEDED(asyncInfo->getStatus(info.get(), &status)) && status == kAsyncStarted) {
        // Gives up after 60000 ms, one minute, so that a stuck recognition cannot hold the caller
        // forever. GetTickCount64 does not wrap in practice, so the difference needs no special
        // care.
        if (GetTickCount64() - start > kRecognitionTimeoutMs) {
            asyncInfo->cancel(info.get());
            return false;
        }
        // Gives up the processor between polls, at the cost of noticing completion about 5 ms late
        // or a little more.
        Sleep(5);
    }
    // Cancelled and failed operations end here, since getResults delivers a result only after
    // completion.
    if (status != kAsyncCompleted)
        return false;
    return SUCCEEDED((*static_cast<AsyncOperationVtbl**>(operation))->getResults(operation, result->out()))
           && result->get();
}

// The items of an OcrResult (its lines) or of an OcrLine (its words).
bool itemsOf(void* object, Ref* vector, UINT32* size)
{
    *size = 0;
    // Results and lines share one table layout here, with the vector getter at slot 6, so one cast
    // serves both. The checks run left to right, and getSize is reached only with a vector in
    // hand. An empty vector is a success with size 0.
    return SUCCEEDED((*static_cast<OcrResultOrLineVtbl**>(object))->getItems(object, vector->out())) && vector->get()
           && SUCCEEDED(vector->vtbl<VectorViewVtbl>()->getSize(vector->get(), size));
}

} // namespace

unsigned winOcrMaxImageDimension(void* engineStatics)
{
    UINT32 dimension = 0;
    // Asked of the factory, so the limit is known before any engine or bitmap exists. A failure is
    // reported as 0, the same as an unknown limit.
    if (!engineStatics
        || FAILED((*static_cast<OcrEngineStaticsVtbl**>(engineStatics))->getMaxImageDimension(engineStatics, &dimension)))
        return 0;
    return dimension;
}

bool runWinOcrEngine(const WinRtFunctions& functions, void* engineStatics, const unsigned char* bgra, int width,
                     int height, int stride, std::vector<WinOcrWord>* words)
{
    // createBitmap relies on these checks: height - 1 must not be negative, and each source row
    // must hold width * 4 readable bytes.
    if (!functions.ok || !engineStatics || !bgra || !words || width <= 0 || height <= 0 || stride < width * 4)
        return false;
    const auto deleteString = reinterpret_cast<WindowsDeleteStringFn>(functions.windowsDeleteString);
    const auto rawBuffer = reinterpret_cast<WindowsGetStringRawBufferFn>(functions.windowsGetStringRawBuffer);

    // No engine (and no error) when none of the user's languages has a recogniser.
    Ref engine;
    // The call can succeed and still return no engine, so the pointer is tested besides the error
    // code.
    if (FAILED((*static_cast<OcrEngineStaticsVtbl**>(engineStatics))
                   ->tryCreateFromUserProfileLanguages(engineStatics, engine.out()))
        || !engine.get())
        return false;
    Ref bitmap;
    if (!createBitmap(functions, bgra, width, height, stride, &bitmap))
        return false;
    // Declared after the engine and the bitmap, so on every return the operation is released
    // before both of them.
    Ref operation;
    if (FAILED(engine.vtbl<OcrEngineVtbl>()->recognizeAsync(engine.get(), bitmap.get(), operation.out()))
        || !operation.get())
        return false;
    Ref result;
    if (!waitForResult(operation.get(), &result))
        return false;

    // Words are gathered here first and reach the caller's vector only at the end, so a failure at
    // a late word leaves that vector untouched.
    std::vector<WinOcrWord> found;
    Ref lines;
    UINT32 lineCount = 0;
    if (!itemsOf(result.get(), &lines, &lineCount))
        return false;
    // Lines are flattened into one list in the engine's order; the line a word belonged to is not
    // kept.
    for (UINT32 l = 0; l < lineCount; ++l) {
        Ref line;
        Ref lineWords;
        UINT32 wordCount = 0;
        if (FAILED(lines.vtbl<VectorViewVtbl>()->getAt(lines.get(), l, line.out())) || !line.get()
            || !itemsOf(line.get(), &lineWords, &wordCount))
            return false;
        for (UINT32 w = 0; w < wordCount; ++w) {
            // Declared inside the loop so that each pass starts with empty holders, as out()
            // requires, and releases them before the next word.
            Ref word;
            if (FAILED(lineWords.vtbl<VectorViewVtbl>()->getAt(lineWords.get(), w, word.out())) || !word.get())
                return false;
            WinRect rect {};
            HString text(deleteString);
            if (FAILED(word.vtbl<OcrWordVtbl>()->getBoundingRect(word.get(), &rect))
                || FAILED(word.vtbl<OcrWordVtbl>()->getText(word.get(), text.out())))
                return false;
            UINT32 length = 0;
            // The characters belong to the string and vanish with it at the end of this pass, so
            // they are copied into plain. The explicit length avoids relying on a terminator.
            const wchar_t* chars = rawBuffer(text.get(), &length);
            WinOcrWord plain;
            plain.x = rect.x;
            plain.y = rect.y;
            plain.width = rect.width;
            plain.height = rect.height;
            if (chars)
                plain.text.assign(chars, length);
            // A word with empty text is kept here; runEngine drops it.
            found.push_back(std::move(plain));
        }
    }
    // Appends, so words already in the caller's vector stay in front. Finding no text is also a
    // success: nothing is added and the result is true.
    words->insert(words->end(), found.begin(), found.end());
    return true;
}

#endif
