#pragma once
// The variable-length LZW code of GIF image data, codes packed least
// significant bit first, 12 bits at most. Both directions work on a file
// the caller has open and positioned.
#include <cstdint>
#include <cstdio>

namespace fw {
class ProgressReport;
}

namespace rastex {

// Reads the minimum code size byte and the data sub-blocks of one image into
// out, which holds width x height + 256 bytes; output beyond that is dropped.
// 1 on success; 0 after "Fehler im LZW-Teil des GIF-Bildes!". Stops at the end
// code, leaving what follows it in the file. produced, when given, gets the
// number of indices the data gave. progress, when given, is asked every 64
// sub-blocks; after the user's Cancel there the decoder stops at
// once and gives 0 without a warning.
int GifLzwDecodeImage(std::FILE* file, uint8_t* out, uint32_t width, uint32_t height, uint64_t* produced = nullptr,
                      fw::ProgressReport* progress = nullptr);

// Writes the data sub-blocks and the terminator for width x height indices
// of minimum code size minCodeSize (2 to 8); the caller wrote the size byte.
// Sets the gauge of g_hProgressDlg per line. 1, or 0 when no memory or
// when the user cancelled the window.
int GifLzwEncode(std::FILE* file, const uint8_t* indices, uint32_t width, uint32_t height, int minCodeSize);

} // namespace rastex
