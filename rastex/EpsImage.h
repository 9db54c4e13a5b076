#pragma once
// The image sections of EPS files: the PostScript that sets the colour space
// and calls the image operator, and the pixel rows as hexadecimal lines or as
// one stream for PostScript's LZW filter.
#include "platform/fw/ProgressService.h"
#include "rastex/EpsFile.h"
#include "rastex/FormatFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rastex {

// What the image writers write to: the open file and the progress window.
struct EpsTarget {
    OutputFile& file;
    fw::ProgressHandle progress = 0;
};

// Each takes the locked bitmap (header, colour table, rows) and returns 1
// when the section and every row were written, else 0; also 0 when the user
// cancelled the progress window, which sets g_bConversionCancelled.
int EpsWriteGray1(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options);
int EpsWriteGray4(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options);
int EpsWriteGray8(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options);
int EpsWriteGray24(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options);
int EpsWriteColor1(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options);
int EpsWriteColor4(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options);
int EpsWriteColor8(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options);
int EpsWriteColor24(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options);

// n bytes as 2n upper-case hexadecimal digits and CR LF.
int EpsHexLine(OutputFile& file, const uint8_t* bytes, size_t n);

// One LZW stream for the LZWDecode filter, collected 256 bytes at a time.
class EpsLzwStream {
public:
    explicit EpsLzwStream(OutputFile& file);
    ~EpsLzwStream();
    EpsLzwStream(const EpsLzwStream&) = delete;
    EpsLzwStream& operator=(const EpsLzwStream&) = delete;
    // Clear in 9 bits; every stream begins so.
    int Start();
    int Encode(const uint8_t* bytes, size_t n);
    // The pending code, End, and the bytes still buffered.
    void Finish();
    void PutCode(uint32_t code, int width);

private:
    class Encoder;
    void Drain(size_t n);
    OutputFile& m_file;
    std::unique_ptr<Encoder> m_encoder;
    uint8_t m_buffer[260] = {};
    size_t m_count = 0;
    int m_pending = 0;
};

} // namespace rastex
