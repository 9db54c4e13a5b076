/*
 * Reads the first image of a TIFF file into a new bitmap. ConvertTIFtoDIB loads the whole file,
 * checks header and directory, lets ReadEntry collect the tags, and refuses layouts it cannot show
 * before it allocates anything. It then fills the colour table, and ReadStrips decodes the strips,
 * flips the rows and swaps the colour bytes. FileBlock hides the byte order but does not check its
 * reads, so each offset taken from the file has to pass Holds first.
 */
#include "rastex/TifFile.h"

#include "rastex/DibAccess.h"
#include "rastex/FormatFile.h"
#include "rastex/PictureGuard.h"
#include "rastex/TifCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using rastex::Warn;

namespace {

const wchar_t* const kDecodeError = L"Fehler beim Dekodieren der TIFF-Datei!";

// Where an array of values lies in the file block.
struct ValueArray {
    bool present = false;
    // Elements are 2 bytes wide when set, otherwise 4.
    bool shortValues = false;
    uint32_t count = 0;
    uint64_t at = 0; // offset of the first element in the block
};

// The initial values stand for tags the file leaves out. ReadEntry overwrites them in directory
// order, so the last of several equal tags counts.
struct TifTags {
    uint32_t width = 0, length = 0;
    uint32_t bitsPerSample = 1;
    uint32_t compression = 1, photometric = 0, fillOrder = 1;
    ValueArray stripOffsets, stripByteCounts;
    uint32_t samplesPerPixel = 1;
    bool hasRowsPerStrip = false;
    uint32_t rowsPerStrip = 0;
    double xResolution = 0.0, yResolution = 0.0;
    uint32_t planar = 1, resolutionUnit = 2;
    uint32_t colorMap = 0;
    uint32_t tileWidth = 0, tileLength = 0;
    uint32_t extraSamples = 0;
    uint32_t predictor = 1; // for LZW strips
};

// A view of the file's bytes that owns nothing: the string must outlive it and stay unchanged.
class FileBlock {
public:
    FileBlock(const std::string& bytes, bool bigEndian)
        : m_p(reinterpret_cast<const uint8_t*>(bytes.data())), m_size(bytes.size()), m_big(bigEndian)
    {}
    uint64_t Size() const { return m_size; }
    // Subtracts instead of adding at and n, whose sum could wrap. With 100 bytes, at 90 and n 20,
    // 20 is compared with 10 and fails.
    bool Holds(uint64_t at, uint64_t n) const { return at <= m_size && n <= m_size - at; }
    const uint8_t* At(uint64_t at) const { return m_p + at; }
    // Callers check Holds first.
    uint32_t Short(uint64_t at) const
    {
        // The bytes 01 02 give 258 in big-endian order and 513 in little-endian order.
        return m_big ? uint32_t(m_p[at] << 8 | m_p[at + 1]) : uint32_t(m_p[at] | m_p[at + 1] << 8);
    }
    uint32_t Long(uint64_t at) const
    {
        return m_big ? Short(at) << 16 | Short(at + 2) : Short(at) | Short(at + 2) << 16;
    }

private:
    const uint8_t* m_p;
    uint64_t m_size;
    bool m_big;
};

enum : uint16_t { kShortType = 3 };

// Takes one 12-byte entry at e: tag, type, count, then four bytes holding either the value or an
// offset to it. The caller has checked that the entry lies in the file; offsets found inside it
// are not covered by that.
void ReadEntry(const FileBlock& f, uint64_t e, TifTags& t)
{
    const uint32_t tag = f.Short(e), type = f.Short(e + 2), count = f.Long(e + 4);
    const uint64_t value = e + 8;
    // A short stands in the first two of the four value bytes. In a big-endian file, 8 is stored
    // as 00 08 00 00, which would be 524288 if read as a long, so both readings are kept and the
    // type decides.
    const uint32_t v16 = f.Short(value), v32 = f.Long(value);
    const uint32_t sized = type == kShortType ? v16 : v32;
    // The entry holds the offset of a numerator and a denominator. A place outside the file or a
    // zero denominator gives 0.0.
    const auto rational = [&](double& out) {
        out = 0.0;
        if (!f.Holds(v32, 8)) return;
        const uint32_t den = f.Long(uint64_t(v32) + 4);
        out = den == 0 ? 0.0 : double(f.Long(v32)) / double(den);
    };
    // Notes only where the values lie; ArrayInFile checks the range once the number of strips is
    // known. One long, or one or two shorts, fit into the entry itself, and anything else lies at
    // the offset.
    const auto array = [&](ValueArray& a) {
        a.present = true;
        a.shortValues = type == kShortType;
        a.count = count;
        const bool inside = count == 1 || (a.shortValues && count == 2);
        a.at = inside ? value : v32;
    };
    switch (tag) {
    case 256: t.width = sized; break;
    case 257: t.length = sized; break;
    case 258:
        if (count == 1) {
            t.bitsPerSample = v16;
        } else {
            // With several samples the first three must all be 8 bits. Anything else is recorded
            // as 0, which matches no depth later and so ends in the colour format warning.
            const uint64_t at = uint64_t(count) * 2 <= 4 ? value : v32;
            t.bitsPerSample =
                f.Holds(at, 6) && f.Short(at) == 8 && f.Short(at + 2) == 8 && f.Short(at + 4) == 8 ? 8 : 0;
        }
        break;
    case 259: t.compression = v16; break;
    case 262: t.photometric = v16; break;
    case 266: t.fillOrder = v16; break;
    case 273: array(t.stripOffsets); break;
    case 277: t.samplesPerPixel = v16; break;
    case 278:
        t.hasRowsPerStrip = true;
        t.rowsPerStrip = sized;
        break;
    case 279: array(t.stripByteCounts); break;
    case 282: rational(t.xResolution); break;
    case 283: rational(t.yResolution); break;
    case 284: t.planar = v16; break;
    case 296: t.resolutionUnit = v16; break;
    case 317: t.predictor = v16; break;
    case 320: t.colorMap = v32; break;
    case 322: t.tileWidth = sized; break;
    case 323: t.tileLength = sized; break;
    case 338: t.extraSamples = v16; break;
    default: break;
    }
}

// Converts a resolution to pixels per metre: 300 per inch gives 11811, 118 per centimetre gives
// 11800. The default is used only for a zero resolution whose unit is neither 2 nor 3; with those
// units zero stays zero.
int32_t PelsPerMeter(double v, uint32_t unit)
{
    double m;
    if (unit == 2)
        m = v / 2.54 * 100;
    else if (unit == 3)
        m = v * 100;
    else if (v == 0.0)
        return rastex::kDefaultPelsPerMeter;
    else
        m = v / 2.54 * 100;
    // Converting a double beyond the range of int32_t is undefined, so large values are capped
    // first.
    return m >= 2147483647.0 ? INT32_MAX : int32_t(m);
}

// Does no range check: ArrayInFile must have accepted the array and i must be below its count.
uint32_t Element(const FileBlock& f, const ValueArray& a, uint64_t i)
{
    return a.shortValues ? f.Short(a.at + 2 * i) : f.Long(a.at + 4 * i);
}

bool ArrayInFile(const FileBlock& f, const ValueArray& a, uint64_t strips)
{
    // More elements than strips are accepted, but then the whole array must lie in the file.
    return a.count >= strips && f.Holds(a.at, uint64_t(a.count) * (a.shortValues ? 2 : 4));
}

// A strip that decodes short ends in black rows.
void ZeroPast(std::vector<uint8_t>& buffer, size_t written)
{
    std::fill(buffer.begin() + ptrdiff_t(std::min(written, buffer.size())), buffer.end(), uint8_t(0));
}

// Copies the strips into the bitmap's rows; false when the file does not
// hold what the directory says or the compression is refused.
bool ReadStrips(const FileBlock& f, const TifTags& t, unsigned depth, bool bigEndian, uint8_t* pixels, uint64_t stride)
{
    const uint64_t rowsPerStrip = t.rowsPerStrip;
    // Rounds up: 100 rows at 30 per strip make 4 strips. rowsPerStrip must not be zero. The 64-bit
    // sum matters because a file may give a rowsPerStrip near the 32-bit limit.
    const uint64_t strips = (uint64_t(t.length) + rowsPerStrip - 1) / rowsPerStrip;
    // Rows in the file end at a full byte, while bitmap rows are padded to four: 10 pixels of 1
    // bit take 2 bytes here and 4 in the bitmap. Input therefore advances by rowBytes and output
    // by stride.
    const uint64_t rowBytes = (uint64_t(t.width) * depth + 7) / 8;
    const bool compressed = t.compression != 1;
    if (!ArrayInFile(f, t.stripOffsets, strips)) return false;
    // Uncompressed strips need no byte counts, since their size follows from rows and rowBytes.
    if (compressed && !ArrayInFile(f, t.stripByteCounts, strips)) return false;
    if (t.compression != 1 && t.compression != 5 && t.compression != 32773) {
        Warn(t.compression == 2 && depth == 1 ? L"CCITT-Komprimierung is not supported!"
                                              : L"Unbekanntes Komprimierungsformat!");
        return false;
    }
    // Without undoing its predictor an LZW picture reads as noise: refused, not shown so.
    const bool differenced = t.compression == 5 && t.predictor == 2;
    if (t.compression == 5 && !rastex::TifPredictorSupported(t.predictor, t.bitsPerSample)) {
        wchar_t text[96];
        std::swprintf(text, 96, L"Predictor %u with %u bits per sample is not supported!", unsigned(t.predictor),
                      unsigned(t.bitsPerSample));
        Warn(text);
        return false;
    }
    // Limited to the picture's height so that a huge rowsPerStrip does not inflate the buffer.
    const uint64_t stripRows = std::min<uint64_t>(rowsPerStrip, t.length);
    std::vector<uint8_t> buffer;
    // One buffer serves all strips. stride is at least rowBytes, so the rows of any strip fit, and
    // the decoders drop whatever goes beyond.
    if (compressed) buffer.resize(stride * (stripRows + 1));
    // A file of many broken strips reports the first of them.
    bool reported = false;
    for (uint64_t s = 0; s < strips; ++s) {
        const uint64_t first = s * rowsPerStrip;
        // The last strip may be shorter: of 100 rows at 30 per strip, the fourth holds 10.
        const uint64_t rows = std::min<uint64_t>(rowsPerStrip, t.length - first);
        const uint64_t offset = Element(f, t.stripOffsets, s);
        const uint8_t* data;
        if (!compressed) {
            if (!f.Holds(offset, rows * rowBytes)) return false;
            // Uncompressed rows are used straight from the file block, without a copy.
            data = f.At(offset);
        } else {
            const uint64_t count = Element(f, t.stripByteCounts, s);
            if (!f.Holds(offset, count)) return false;
            if (t.compression == 5) {
                const rastex::TifDecodeResult r =
                    rastex::TifLzwDecodeStrip(f.At(offset), count, buffer.data(), buffer.size());
                // The buffer still holds the previous strip, whose rows would otherwise show up
                // where this one decodes short.
                ZeroPast(buffer, r.written);
                // A bad code does not end the reading: the part decoded before it is kept, and the
                // next strip is tried.
                if (r.invalidCode >= 0 && !reported) {
                    reported = true;
                    wchar_t text[64];
                    std::swprintf(text, 64, L"Ung\u00fcltiger LZW-Code %d!", r.invalidCode);
                    Warn(text);
                }
                // Done row by row because the differences start afresh in each row, and after the
                // zeroing so that no leftover bytes are added in.
                if (differenced)
                    for (uint64_t j = 0; j < rows; ++j)
                        rastex::TifUndoHorizontalDifferencing(buffer.data() + j * rowBytes, t.width, t.samplesPerPixel,
                                                              t.bitsPerSample, bigEndian);
            } else {
                ZeroPast(buffer, rastex::TifPackBitsDecode(f.At(offset), count, buffer.data(), buffer.size()).written);
            }
            data = buffer.data();
        }
        for (uint64_t j = 0; j < rows; ++j) {
            // The file's first row is the top one, but the bitmap is stored from the bottom up:
            // with 100 rows, row 0 goes to 99 * stride.
            uint8_t* out = pixels + (uint64_t(t.length) - 1 - (first + j)) * stride;
            const uint8_t* in = data + j * rowBytes;
            if (depth != 24) {
                std::memcpy(out, in, rowBytes);
                continue;
            }
            // The file has red, green, blue; the bitmap wants blue, green, red.
            for (uint64_t x = 0; x + 2 < rowBytes; x += 3) {
                out[x] = in[x + 2];
                out[x + 1] = in[x + 1];
                out[x + 2] = in[x];
            }
        }
    }
    return true;
}

} // namespace

int ConvertIsTIFFile(const wchar_t* path)
{
    // Eight bytes are the length of a TIFF header; a shorter or unreadable file counts as no TIFF.
    const auto start = rastex::ReadFileStart(path, 8);
    if (!start || start->size() < 8) return 0;
    const std::string& s = *start;
    if (s.compare(0, 2, "II") == 0) return uint8_t(s[2]) == 42 && s[3] == 0 ? 1 : 0;
    if (s.compare(0, 2, "MM") == 0) return s[2] == 0 && uint8_t(s[3]) == 42 ? 1 : 0;
    return 0;
}

HDIB ConvertTIFtoDIB(const wchar_t* path)
{
    const rastex::OneReportPerFile once;
    rastex::ReadFailure failure;
    const auto bytes = rastex::ReadWholeFile(path, failure);
    if (!bytes) {
        Warn(failure == rastex::ReadFailure::Open     ? L"TIFF-Datei nicht lesbar!"
             : failure == rastex::ReadFailure::Memory ? L"Zu wenig Speicher f\u00fcr TIFF-Datei vorhanden!"
                                                      : L"Fehler beim Lesen der TIFF-Datei!");
        return nullptr;
    }
    const std::string& s = *bytes;
    if (s.size() < 2 || !(s.compare(0, 2, "II") == 0 || s.compare(0, 2, "MM") == 0)) {
        Warn(L"Falsche Byte-Reihenfolge!\nKeine TIFF-Datei!");
        return nullptr;
    }
    const FileBlock f(s, s[0] == 'M');
    if (!f.Holds(2, 2) || f.Short(2) != 42) {
        Warn(L"Falsche TIFF-Kennung!");
        return nullptr;
    }
    // The header's offset leads to the directory: a 2-byte entry count, then 12 bytes per entry.
    // Checking the whole extent here lets ReadEntry read its entry without further tests.
    const uint64_t dir = f.Holds(4, 4) ? f.Long(4) : 0;
    if (dir == 0 || !f.Holds(dir, 2) || !f.Holds(dir + 2, uint64_t(f.Short(dir)) * 12)) {
        Warn(L"Kein IFD-Eintrag!");
        return nullptr;
    }
    TifTags t;
    const uint32_t entries = f.Short(dir);
    for (uint32_t i = 0; i < entries; ++i) ReadEntry(f, dir + 2 + 12 * uint64_t(i), t);

    // Without a usable value the picture is one single strip. ReadStrips divides by this number.
    if (!t.hasRowsPerStrip || t.rowsPerStrip == 0) t.rowsPerStrip = t.length;
    // A tiled picture has no strips: it is told so below, not that its data are missing.
    const bool tiled = t.tileWidth != 0 || t.tileLength != 0;
    if (!tiled && (!t.stripOffsets.present || (!t.stripByteCounts.present && t.compression != 1))) {
        Warn(L"TIFF-Datasection not here!");
        return nullptr;
    }
    bool refused = false;
    // Passes on every reason that applies rather than stopping at the first; the function returns
    // after the last check.
    const auto refuse = [&](bool when, const wchar_t* text) {
        if (!when) return;
        Warn(text);
        refused = true;
    };
    refuse(t.compression == 3, L"Gruppe 3 Fax-Format is not supported!");
    refuse(t.compression == 4, L"Gruppe 4 Fax-Format is not supported!");
    // 7 is the JPEG code of today's writers.
    refuse(t.compression == 6 || t.compression == 7, L"JPEG-Format is not supported!");
    refuse(t.fillOrder != 1, L"Dieser Datenaufbau (Fillorder != 1) is not supported!");
    refuse(t.planar != 1, L"PlanarConfiguration is not supported!");
    refuse(t.extraSamples != 0, L"ExtraSamples are not supported!");
    refuse(tiled || t.stripOffsets.count == 0, L"Tiled Image is not supported!");
    if (refused) return nullptr;

    // Stays 0 for each combination of colour model, samples and bits that has no matching bitmap
    // format, for example 16-bit grey.
    unsigned depth = 0;
    const uint32_t bps = t.bitsPerSample;
    switch (t.photometric) {
    case 0:
    case 1:
        if (t.samplesPerPixel == 1 && (bps == 1 || bps == 4 || bps == 8)) depth = bps;
        break;
    case 2:
        if (t.samplesPerPixel == 3 && bps == 8) depth = 24;
        break;
    case 3:
        if (t.samplesPerPixel == 1 && (bps == 4 || bps == 8)) depth = bps;
        break;
    case 4: Warn(L"Transparenzmask-Colorformat is not supported!"); return nullptr;
    case 5: Warn(L"CMYK-Farbformat is not supported!"); return nullptr;
    case 6: Warn(L"YCbCr-Farbformat is not supported!"); return nullptr;
    case 8: Warn(L"CIE L*a*b*-Farbformat is not supported!"); return nullptr;
    default: break;
    }
    if (depth == 0) {
        Warn(L"Wrong Colorformat in TIFF-datei!");
        return nullptr;
    }
    const uint64_t colors = depth == 24 ? 0 : 1u << depth;
    // A picture that needs more bytes than its file could ever decode to,
    // or no pixels at all, is damaged: nothing is allocated for it.
    const uint64_t rowBytes = (uint64_t(t.width) * depth + 7) / 8;
    const uint64_t ratio = t.compression == 1       ? rastex::kRatioRaw
                           : t.compression == 32773 ? rastex::kRatioPackBits
                                                    : rastex::kRatioLzw;
    // The colour map holds three 16-bit values per colour, so 256 colours need 1536 bytes.
    // Checking that here lets the table loop read without tests.
    if (!rastex::PlausiblePicture(t.width, t.length, depth, rowBytes * t.length, f.Size(), ratio) ||
        (t.photometric == 3 && !f.Holds(t.colorMap, 6 * colors))) {
        Warn(kDecodeError);
        return nullptr;
    }
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = int32_t(t.width);
    // A positive height means bottom-up rows, which ReadStrips relies on when it places them.
    h.biHeight = int32_t(t.length);
    h.biPlanes = 1;
    h.biBitCount = uint16_t(depth);
    const uint64_t stride = rastex::Stride(t.width, depth);
    h.biSizeImage = uint32_t(stride * t.length);
    h.biXPelsPerMeter = PelsPerMeter(t.xResolution, t.resolutionUnit);
    h.biYPelsPerMeter = PelsPerMeter(t.yResolution, t.resolutionUnit);
    h.biClrUsed = uint32_t(colors);
    // Owns the bitmap until the release at the end, so a failure in ReadStrips does not leak it.
    rastex::OwnedDib dib(rastex::NewDib(h, colors));
    if (!dib) {
        Warn(L"Zu wenig Speicher f\u00fcr DIB vorhanden!");
        return nullptr;
    }
    // Declared after dib and so destroyed before it, also on the early return.
    fw::GlobalLockScope lock(dib.get());
    uint8_t* table = lock.bytes() + 40;
    if (t.photometric == 3) {
        // The map lists all reds, then all greens, then all blues. With 16 colours, entry 3 has
        // its red at byte 6, green at 38 and blue at 70. Only the high byte of each 16-bit value
        // is kept, and the table stores blue first.
        for (uint64_t i = 0; i < colors; ++i) {
            table[4 * i + 2] = uint8_t(f.Short(t.colorMap + 2 * i) >> 8);
            table[4 * i + 1] = uint8_t(f.Short(t.colorMap + 2 * (colors + i)) >> 8);
            table[4 * i] = uint8_t(f.Short(t.colorMap + 2 * (2 * colors + i)) >> 8);
        }
    } else if (colors) {
        // Spreads the levels over 0 to 255: 16 levels in steps of 17 end at 255. With photometric
        // 0 the scale is reversed, so 4-bit index 3 becomes (15 - 3) * 17 = 204.
        const unsigned step = depth == 8 ? 1 : depth == 4 ? 17 : 255;
        for (uint64_t i = 0; i < colors; ++i) {
            const uint8_t grey = uint8_t((t.photometric == 1 ? i : colors - 1 - i) * step);
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = grey;
        }
    }
    // The pixels begin behind the 40-byte header and four bytes per colour.
    if (!ReadStrips(f, t, depth, s[0] == 'M', lock.bytes() + 40 + 4 * colors, stride)) {
        Warn(kDecodeError);
        return nullptr;
    }
    return dib.release();
}
