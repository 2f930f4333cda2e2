#pragma once

// The Windows OCR engine run on plain data, kept free of Qt so that it can be checked on its own with
// a Windows cross compiler. Only Windows builds use it.
#ifdef _WIN32

#include <string>
#include <vector>

// The run-time bindings of the Windows Runtime, looked up once per process; the library stays loaded.
struct WinRtFunctions {
    void* roInitialize = nullptr;
    void* roUninitialize = nullptr;
    void* roGetActivationFactory = nullptr;
    void* windowsCreateString = nullptr;
    void* windowsDeleteString = nullptr;
    void* windowsGetStringRawBuffer = nullptr;
    bool ok = false;
};

// One recognised word: its rectangle in the pixels of the bitmap handed to the engine, and its text.
struct WinOcrWord {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    std::wstring text;
};

// The largest width or height the engine reads, 0 when unknown. `engineStatics` is the engine's
// activation factory (the engine statics interface).
unsigned winOcrMaxImageDimension(void* engineStatics);

// Creates an engine for the user's profile languages, hands it the picture (32-bit pixels, bytes in
// the order blue, green, red, alpha, rows `stride` bytes apart), waits for the recognition and appends
// its words. False, with no word appended, when any step fails. Every interface and string is released.
bool runWinOcrEngine(const WinRtFunctions& functions, void* engineStatics, const unsigned char* bgra, int width,
                     int height, int stride, std::vector<WinOcrWord>* words);

#endif
