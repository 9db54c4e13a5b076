#pragma once
// The strip coders of TIFF files: PackBits and LZW, both directions. The
// encoders write into a buffer of their worst case; the decoders never write
// past the buffer they are given and drop what would not fit.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rastex {

// Bytes PackBits may need for rows of rowLength bytes: a literal byte takes
// two, and one between two pairs makes three bytes four.
size_t TifPackBitsWorstCase(size_t rows, size_t rowLength);
// Packs each row by itself; the bytes written to out.
size_t TifPackBitsEncode(const uint8_t* data, size_t rows, size_t rowLength, uint8_t* out);

// Bytes LZW may need for n input bytes: a 12-bit code per byte, Clear, End
// and a Clear at every reset.
size_t TifLzwWorstCase(size_t n);
// One strip's code stream into out (sized by the worst case, zero-filled);
// the bytes written.
size_t TifLzwEncode(const uint8_t* data, size_t n, uint8_t* out);

struct TifDecodeResult {
    size_t written = 0;   // bytes placed in the buffer
    int invalidCode = -1; // the code that stopped an LZW strip, or -1
};
TifDecodeResult TifLzwDecodeStrip(const uint8_t* in, size_t n, uint8_t* out, size_t capacity);
TifDecodeResult TifPackBitsDecode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity);

// Predictor 2 of LZW strips: each sample was stored as its difference from
// the same sample of the pixel before it in the row. Adds them back for a row
// of width pixels of 8- or 16-bit samples (16-bit ones in the file's byte order).
bool TifPredictorSupported(uint32_t predictor, uint32_t bitsPerSample);
void TifUndoHorizontalDifferencing(uint8_t* row, size_t width, unsigned samplesPerPixel, unsigned bitsPerSample,
                                   bool bigEndian);

} // namespace rastex
