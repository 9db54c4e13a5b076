#pragma once
// The program's one JPEG decoder: libjpeg turns a file into RGB rows, top
// row first, handed to a sink that owns the picture.
#include <cstdint>
#include <cstdio>

namespace rastex {

class JpegRows {
public:
    virtual ~JpegRows() = default;
    // The picture's size, before any row; false stops decoding.
    virtual bool Start(uint32_t width, uint32_t height) = 0;
    // Row y (0 = top): width red, green, blue triples (blue first when
    // the options ask for it).
    virtual void Row(uint32_t y, const uint8_t* rgb) = 0;
    // Where row y may be decoded in place, or null to have Row called.
    virtual uint8_t* Place(uint32_t) { return nullptr; }
};

struct JpegDecodeOptions {
    bool cmyk = false;         // turn inverted CMYK (as Adobe writes it) into RGB; otherwise refuse it
    bool strict = false;       // a warning of the library (cut or damaged data) fails the decoding
    bool bgr = false;          // blue, green, red instead of red, green, blue
    bool* cancelled = nullptr; // set when the user's Cancel ended it
};

// True when every row came; nothing is shown on failure. A long decoding
// shows its progress, and the user's Cancel fails it.
bool DecodeJpeg(std::FILE* file, const JpegDecodeOptions& options, JpegRows& sink);

} // namespace rastex
