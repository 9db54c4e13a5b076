/*
 * Writes the picture part of an EPS file: first the PostScript that describes the samples, then
 * the samples themselves. WriteImage drives it: SectionOf finds the parts of the locked bitmap,
 * SectionText writes the operators, and RowBytes turns each stored row into exactly the bytes
 * those operators announce. The rows then go out through EpsHexLine or through one EpsLzwStream
 * that spans the whole picture. SectionText and RowBytes must agree on kind, level and depth, or
 * the interpreter would read the data wrongly.
 */
#include "rastex/EpsImage.h"

#include "rastex/DibAccess.h"
#include "rastex/LzwEncoder.h"

#include <string>
#include <string_view>
#include <vector>

namespace rastex {

// Binds the general LZW encoder to this stream as its sink; the codes come back through PutCode.
class EpsLzwStream::Encoder : public LzwEncoder<EpsLzwStream> {
public:
    explicit Encoder(EpsLzwStream& sink) : LzwEncoder<EpsLzwStream>(sink) {}
};

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Integer luminance. The weights add up to 256, so white stays 255 (255 * 256 >> 8), and pure red
// gives 77 * 255 >> 8 = 76.
uint8_t Grey(unsigned red, unsigned green, unsigned blue)
{
    return uint8_t((77 * red + 151 * green + 28 * blue) >> 8);
}

enum class Kind { Gray, Color };

struct Section {
    const BITMAPINFOHEADER* header;
    const uint8_t* table;
    const uint8_t* pixels;
    uint64_t stride;
    unsigned colors;
    unsigned bits;
    uint32_t width, height;
};

// Relies on a 40-byte header with the colour table right behind it: with 256 colours the pixels
// begin at 40 + 1024 = 1064. The pointers lead into the caller's locked block and are good only
// while it stays locked.
Section SectionOf(const BITMAPINFOHEADER* h)
{
    Section s;
    s.header = h;
    s.bits = h->biBitCount;
    s.colors = GetColorsInPalette(h);
    s.table = reinterpret_cast<const uint8_t*>(h) + 40;
    s.pixels = s.table + 4 * uint64_t(s.colors);
    s.width = uint32_t(h->biWidth);
    s.height = uint32_t(h->biHeight);
    s.stride = Stride(s.width, s.bits);
    return s;
}

// The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is bit 5 of row[1]; at 4 bits, an
// even x is the high half of its byte.
unsigned IndexAt(const uint8_t* row, unsigned bits, uint32_t x)
{
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default: return row[x];
    }
}

bool Lines(OutputFile& file, std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view l : lines) {
        text += l;
        text += kCrLf;
    }
    return file.Write(text);
}

// Writes the section text; false when the compression is unknown, after the
// text without its data-source line.
bool SectionText(OutputFile& file, const Section& s, Kind kind, bool level2, int32_t compression)
{
    // Level 1 reads the hexadecimal data through a procedure, one row's worth of bytes per call.
    // The matrix has a positive height, which puts the first row at the bottom, so the bitmap's
    // bottom-up rows can be written in stored order.
    if (!level2) {
        if (kind == Kind::Gray)
            Lines(file, {"RastexEpsX RastexEpsY 8", "[ RastexEpsX 0 0 RastexEpsY 0 0 ]",
                         "{ currentfile RastexEpsX string readhexstring pop }", "image"});
        else
            Lines(file, {"RastexEpsX RastexEpsY 8", "[ RastexEpsX 0 0 RastexEpsY 0 0 ]",
                         "{ currentfile RastexEpsX 3 mul string readhexstring pop }", "false 3", "colorimage"});
        return true;
    }
    std::string_view bitsLine = "  /BitsPerComponent 8", decodeLine = "  /Decode [0 1]";
    if (kind == Kind::Gray) {
        Lines(file, {"/DeviceGray setcolorspace"});
    } else if (s.bits == 24) {
        Lines(file, {"/DeviceRGB setcolorspace"});
        decodeLine = "  /Decode [0 1 0 1 0 1]";
    } else {
        const unsigned entries = 1u << s.bits;
        // EpsReader finds the colour table by the blank, "<" and line end that close this line, so
        // the text must not change on one side only.
        file.Write(s.bits == 1   ? "[/Indexed /DeviceRGB 1 <\r\n"
                   : s.bits == 4 ? "[/Indexed /DeviceRGB 15 <\r\n"
                                 : "[/Indexed /DeviceRGB 255 <\r\n");
        const unsigned perLine = s.bits == 1 ? 2 : 8;
        std::vector<uint8_t> line;
        for (unsigned i = 0; i < entries; ++i) {
            // 1 bit: both entries as they stand; else entries past the count are black.
            const bool known = s.bits == 1 || i < s.colors;
            // The bitmap's table holds blue, green, red, while PostScript wants red first.
            line.push_back(known ? s.table[4 * i + 2] : 0);
            line.push_back(known ? s.table[4 * i + 1] : 0);
            line.push_back(known ? s.table[4 * i] : 0);
            if ((i + 1) % perLine == 0) {
                EpsHexLine(file, line.data(), line.size());
                line.clear();
            }
        }
        Lines(file, {"> ] setcolorspace"});
        bitsLine = s.bits == 1 ? "  /BitsPerComponent 1" : s.bits == 4 ? "  /BitsPerComponent 4" : bitsLine;
        // For indexed colours the decode range ends at the highest index, so that a sample maps to
        // the table entry of the same number.
        decodeLine = s.bits == 1 ? "  /Decode [0 1]" : s.bits == 4 ? "  /Decode [0 15]" : "  /Decode [0 255]";
    }
    Lines(file, {"<<", "  /ImageType 1", "  /Width  RastexEpsX", "  /Height RastexEpsY", bitsLine, decodeLine,
                 "  /ImageMatrix [RastexEpsX 0 0 RastexEpsY 0 0]"});
    bool known = true;
    if (compression == 1)
        Lines(file, {"  /DataSource currentfile /ASCIIHexDecode filter"});
    else if (compression == 2)
        Lines(file, {"  /DataSource currentfile /LZWDecode filter"});
    else {
        Warn(L"Unbekannte PostScript-Komprimierung!");
        known = false;
    }
    Lines(file, {">>", "image"});
    return known;
}

// The bytes of one stored row, as the section reads them.
void RowBytes(const Section& s, Kind kind, bool level2, const uint8_t* greyTable, const uint8_t* row,
              std::vector<uint8_t>& out)
{
    out.clear();
    if (kind == Kind::Gray) {
        for (uint32_t x = 0; x < s.width; ++x) {
            if (s.bits == 24) {
                const uint8_t* p = row + 3 * uint64_t(x);
                out.push_back(Grey(p[2], p[1], p[0]));
            } else {
                out.push_back(greyTable[IndexAt(row, s.bits, x)]);
            }
        }
        return;
    }
    // Indexed rows go out packed as stored but without their padding: 10 pixels of 4 bits are 5
    // bytes, although the stored row takes 8.
    if (level2 && s.bits != 24) {
        out.assign(row, row + (uint64_t(s.width) * s.bits + 7) / 8);
        return;
    }
    for (uint32_t x = 0; x < s.width; ++x) {
        // Level 1 colour has no indexed form here, so palette pixels are looked up and written as
        // three bytes each.
        const uint8_t* bgr = s.bits == 24 ? row + 3 * uint64_t(x) : s.table + 4 * IndexAt(row, s.bits, x);
        out.push_back(bgr[2]);
        out.push_back(bgr[1]);
        out.push_back(bgr[0]);
    }
}

int WriteImage(EpsTarget& target, const BITMAPINFOHEADER* dib, const EpsOptions& options, Kind kind)
{
    const Section s = SectionOf(dib);
    // LZW forces the Level 2 form even when level says 1. An unknown compression also comes this
    // way, and SectionText then refuses it.
    const bool level2 = options.level == 2 || options.compression != 1;
    if (!SectionText(target.file, s, kind, level2, options.compression)) return 0;
    uint8_t greyTable[256] = {};
    // Grey levels are worked out once per table entry rather than per pixel; indexes beyond the
    // colour count stay 0, which is black.
    for (unsigned i = 0; i < s.colors && i < 256 && s.bits <= 8; ++i)
        greyTable[i] = Grey(s.table[4 * i + 2], s.table[4 * i + 1], s.table[4 * i]);
    const bool lzw = level2 && options.compression == 2;
    EpsLzwStream stream(target.file);
    if (lzw && !stream.Start()) return 0;
    std::vector<uint8_t> bytes;
    bool ok = true;
    for (uint32_t j = 0; j < s.height && ok; ++j) {
        RowBytes(s, kind, level2, greyTable, s.pixels + uint64_t(j) * s.stride, bytes);
        if (lzw)
            stream.Encode(bytes.data(), bytes.size());
        else
            ok = EpsHexLine(target.file, bytes.data(), bytes.size()) == 1;
        // The 64-bit product keeps tall pictures from overflowing; three rows report 0, 33 and 66.
        SetConversionProgress(target.progress, kDlgEpsConversion.progressId, int(uint64_t(j) * 100 / s.height));
        if (ConversionCancelled(target.progress)) return 0;
    }
    if (lzw) stream.Finish();
    // Encode reports no write errors, so for LZW the file's own failure state decides the result.
    return ok && !target.file.Failed() ? 1 : 0;
}

} // namespace

// The eight entry points differ only in the kind they pass; the depth comes from the bitmap's
// header.
int EpsWriteGray1(EpsTarget& t, const BITMAPINFOHEADER* d, const EpsOptions& o)
{
    return WriteImage(t, d, o, Kind::Gray);
}
int EpsWriteGray4(EpsTarget& t, const BITMAPINFOHEADER* d, const EpsOptions& o)
{
    return WriteImage(t, d, o, Kind::Gray);
}
int EpsWriteGray8(EpsTarget& t, const BITMAPINFOHEADER* d, const EpsOptions& o)
{
    return WriteImage(t, d, o, Kind::Gray);
}
int EpsWriteGray24(EpsTarget& t, const BITMAPINFOHEADER* d, const EpsOptions& o)
{
    return WriteImage(t, d, o, Kind::Gray);
}
int EpsWriteColor1(EpsTarget& t, const BITMAPINFOHEADER* d, const EpsOptions& o)
{
    return WriteImage(t, d, o, Kind::Color);
}
int EpsWriteColor4(EpsTarget& t, const BITMAPINFOHEADER* d, const EpsOptions& o)
{
    return WriteImage(t, d, o, Kind::Color);
}
int EpsWriteColor8(EpsTarget& t, const BITMAPINFOHEADER* d, const EpsOptions& o)
{
    return WriteImage(t, d, o, Kind::Color);
}
int EpsWriteColor24(EpsTarget& t, const BITMAPINFOHEADER* d, const EpsOptions& o)
{
    return WriteImage(t, d, o, Kind::Color);
}

int EpsHexLine(OutputFile& file, const uint8_t* bytes, size_t n)
{
    std::string text(2 * n + 2, '\0');
    char* p = text.data();
    for (size_t i = 0; i < n; ++i) {
        *p++ = kHexDigits[bytes[i] >> 4];
        *p++ = kHexDigits[bytes[i] & 15];
    }
    *p++ = '\r';
    *p = '\n';
    return file.Write(text) ? 1 : 0;
}

EpsLzwStream::EpsLzwStream(OutputFile& file) : m_file(file) {}

EpsLzwStream::~EpsLzwStream() = default;

// Has to run before Encode or Finish, since it creates the encoder. Byte 0 is cleared because
// PutCode ORs into it.
int EpsLzwStream::Start()
{
    if (!m_encoder) m_encoder = std::make_unique<Encoder>(*this);
    m_count = 0;
    m_pending = 0;
    m_buffer[0] = 0;
    m_encoder->Start();
    return 1;
}

int EpsLzwStream::Encode(const uint8_t* bytes, size_t n)
{
    m_encoder->Put(bytes, n);
    return 1;
}

// The encoder must finish first, as its last codes still pass through PutCode; only then is a
// partly filled last byte counted in and written.
void EpsLzwStream::Finish()
{
    m_encoder->Finish();
    Drain(m_count + (m_pending ? 1 : 0));
    m_count = 0;
    m_pending = 0;
    m_buffer[0] = 0;
}

void EpsLzwStream::Drain(size_t n)
{
    m_file.Write(m_buffer, n);
}

// Packs codes with the highest bit first; m_pending is the number of bits already used in
// m_buffer[m_count]. From an empty buffer, 256 in 9 bits gives 80 and leaves one bit pending; 257
// in 9 bits then makes it 80 40 40 (hexadecimal) with two bits pending. Needs at least 8 bits in
// total, which 9-bit and wider codes meet.
void EpsLzwStream::PutCode(uint32_t code, int width)
{
    int t = m_pending + width;
    const uint32_t v = code << (32 - t);
    m_buffer[m_count++] |= uint8_t(v >> 24);
    t -= 8;
    m_buffer[m_count] = uint8_t(v >> 16);
    if (t >= 8) {
        ++m_count;
        t -= 8;
        m_buffer[m_count] = uint8_t(v >> 8);
    }
    m_pending = t;
    // A code moves m_count on by at most 2, so it never passes 252 and stays within the 260 bytes.
    // The unfinished byte moves to the front so that its bits are kept.
    if (m_count > 250) {
        Drain(m_count);
        m_buffer[0] = m_buffer[m_count];
        m_count = 0;
    }
}

} // namespace rastex
