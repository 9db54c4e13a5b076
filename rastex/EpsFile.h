#pragma once
// Encapsulated PostScript files of one raster picture: the writer (simple
// files, or printable ones with the binary header and a TIFF preview), the
// reader of what the writer makes with hexadecimal data, and the option
// dialog's entry.
#include "rastex/Dib.h"

#include <cstdint>

struct EpsOptions {
    uint16_t version = 0;    // ConvertEPSGetVersion; not looked at
    int32_t level = 0;       // 2 = PostScript Level 2, else Level 1 with the CMYK extension
    int32_t printable = 0;   // nonzero: binary header and TIFF preview
    int32_t previewKind = 0; // 1 b/w quarter, 2 b/w full, 3 colour quarter, 4 colour full size
    int32_t gray = 0;        // nonzero: grey levels
    int32_t compression = 0; // 1 none (hexadecimal lines), 2 LZW
    int32_t frame = 0;       // nonzero: a frame around the picture
};

extern "C" {

HDIB ConvertEPStoDIB(const wchar_t* path);
// Asks for the options in dialog 1000, then writes; 0 when cancelled.
int ConvertDIBtoEPS(const wchar_t* path, HDIB dib);
int ConvertDIBtoEPSEx(const wchar_t* path, HDIB dib, const EpsOptions* options);
// 1 for the printable file's magic or "%!" at the start; shows nothing.
int ConvertIsEPSFile(const wchar_t* path);

} // extern "C"

namespace rastex {

// The first four bytes of a printable file, read as a little-endian number.
constexpr uint32_t kEpsBinaryMagic = 0xC6D3D0C5;

// The library's own record, which ConvertDIBtoEPS sets to the defaults.
EpsOptions& CurrentEpsOptions();
EpsOptions DefaultEpsOptions();

} // namespace rastex
