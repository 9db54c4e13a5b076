#pragma once
// TIFF files: the writer of packed bitmaps (one strip after another, one
// directory, LZW, PackBits or no compression) and the reader of the first
// image of a file in either byte order.
#include "rastex/Dib.h"

#include <cstdint>

// The writer's options; the EPS writer fills one for its preview picture.
struct TifOptions {
    uint16_t version = 0;     // ConvertTIFGetVersion; not looked at
    int32_t bitsPerPixel = 0; // 1, 4, 8 or 24: the bitmap's bit count
    int32_t compression = 0;  // 1 none, 2 CCITT (refused), 5 LZW, 32773 PackBits
    int32_t stripSize = 0;    // wanted strip size [KB of 1024 bytes]
};

enum : int32_t {
    kTifNoCompression = 1,
    kTifCcitt = 2,
    kTifLzw = 5,
    kTifPackBits = 32773,
};

extern "C" {

// Writes with LZW and 10-kilobyte strips; nonzero when written.
int ConvertDIBtoTIF(const wchar_t* path, HDIB dib);
int ConvertDIBtoTIFEx(const wchar_t* path, HDIB dib, TifOptions* options);
// A new bitmap of the file's first image, or null after a warning.
HDIB ConvertTIFtoDIB(const wchar_t* path);
// 1 for "II" or "MM" followed by 42, else 0; shows nothing.
int ConvertIsTIFFile(const wchar_t* path);

} // extern "C"

namespace rastex {

// The library's current TIFF options: zero at load, set by ConvertDIBtoTIF
// and by the option dialog's OK.
TifOptions& CurrentTifOptions();

} // namespace rastex
