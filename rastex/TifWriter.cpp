/*
 * Stores a device-independent bitmap as a little-endian TIFF with one picture. ConvertDIBtoTIFEx
 * checks the picture, converts it where needed, then writes an eight-byte header, the strips
 * through StripWriter and last the directory with its value area. The order matters: strip
 * offsets, lengths and the final compression code are settled only once the strips are written,
 * and the header's directory offset is patched in afterwards. ConvertDIBtoTIF takes the same path
 * with presets in one shared options object, which CurrentTifOptions hands out.
 */
#include "rastex/TifFile.h"

#include "platform/fw/Clock.h"
#include "rastex/DepthConversion.h"
#include "rastex/DibAccess.h"
#include "rastex/FormatFile.h"
#include "rastex/TifCodecs.h"
#include "rastex/WholeBitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using rastex::Warn;

namespace {

TifOptions g_tifOptions;

// Pictures without a colour table have no ColorMap entry: an empty entry in
// its place makes other programs refuse the file.
uint32_t DirectoryEntries(bool colorMap)
{
    // Must match the number of Entry calls in DirectoryAndValues: readers step through the
    // directory by this count, and the offsets of the value area are computed from it.
    return colorMap ? 20 : 19;
}
// The count, the entries and the next-directory offset.
uint32_t DirectorySize(uint32_t entries)
{
    return 2 + 12 * entries + 4;
}
// A SHORT field holds at most this many rows per strip.
constexpr uint64_t kMaxRowsPerStrip = 65535;

enum FieldType : uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// Appends one 12-byte entry. A single SHORT fills the first two bytes of the four-byte value field
// and is padded with zero; otherwise the field takes a LONG or the file offset of the values.
void Entry(std::string& dir, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    rastex::AppendLe16(dir, tag);
    rastex::AppendLe16(dir, type);
    rastex::AppendLe32(dir, count);
    if (type == kShort && count == 1) {
        rastex::AppendLe16(dir, value);
        rastex::AppendLe16(dir, 0);
    } else {
        rastex::AppendLe32(dir, value);
    }
}

std::string DateTimeText()
{
    const fw::LocalTime t = fw::Clock().Now();
    char text[64];
    std::snprintf(text, sizeof text, "20%02u:%02u:%02u %02u:%02u:%02u", unsigned(t.year % 100), unsigned(t.month),
                  unsigned(t.day), unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
    // Two digits per field make 19 characters; with the closing zero these are the 20 bytes that
    // entry 306 declares and the colour map's offset allows for.
    return std::string(text, 19) + '\0';
}

// Table and pixels point into the source's locked block, so a Picture is usable only while that
// lock is held.
struct Picture {
    BITMAPINFOHEADER header{};
    const uint8_t* table = nullptr;
    const uint8_t* pixels = nullptr;
    uint64_t stride = 0;
};

// Writes the strips; false after a short write or a refused compression,
// whose code then becomes 1.
class StripWriter {
public:
    StripWriter(rastex::OutputFile& file, const Picture& picture, TifOptions& options, uint64_t rowBytes,
                uint64_t rowsPerStrip, fw::ProgressHandle progress)
        : m_file(file), m_picture(picture), m_options(options), m_rowBytes(rowBytes), m_rowsPerStrip(rowsPerStrip),
          m_progress(progress)
    {}

    // The size of offsets fixes the number of strips. With 100 rows at 34 per strip, strips 0 and
    // 1 take 34 rows each and strip 2 stops at r = 100 after 32 rows.
    bool Write(std::vector<uint32_t>& offsets, std::vector<uint32_t>& counts)
    {
        const uint64_t height = uint64_t(m_picture.header.biHeight);
        std::vector<uint8_t> strip(std::min(m_rowsPerStrip, height) * m_rowBytes);
        std::vector<uint8_t> coded;
        for (size_t s = 0; s < offsets.size(); ++s) {
            size_t filled = 0, rows = 0;
            for (uint64_t j = 0; j < m_rowsPerStrip; ++j) {
                const uint64_t r = s * m_rowsPerStrip + j;
                if (r >= height) break;
                // A DIB stores its bottom row first, while the strips run from the top: r = 0 of a
                // 100-row picture reads stored row 99.
                CopyRow(height - 1 - r, strip.data() + filled);
                filled += m_rowBytes;
                ++rows;
                SetConversionProgress(m_progress, kDlgTIFConversion.progressId,
                                      int(double(r) * 100.0 / double(height)));
                if (ConversionCancelled(m_progress)) return false;
            }
            const uint8_t* data = strip.data();
            size_t length = filled;
            switch (m_options.compression) {
            case kTifNoCompression: break;
            case kTifLzw:
                coded.assign(rastex::TifLzwWorstCase(filled), 0);
                length = rastex::TifLzwEncode(strip.data(), filled, coded.data());
                data = coded.data();
                break;
            case kTifPackBits:
                // TIFF packs each row on its own, so the encoder gets the row count and row length
                // instead of the total.
                coded.resize(rastex::TifPackBitsWorstCase(rows, m_rowBytes));
                length = rastex::TifPackBitsEncode(strip.data(), rows, m_rowBytes, coded.data());
                data = coded.data();
                break;
            default:
                Warn(m_options.compression == kTifCcitt && m_picture.header.biBitCount == 1
                         ? L"CCITT-Komprimierung is not supported!"
                         : L"Unbekanntes Komprimierungsformat!");
                // The directory is built from these same options afterwards, so entry 259 does not
                // announce a compression that was never applied. The caller sees the changed value
                // too.
                m_options.compression = kTifNoCompression;
                return false;
            }
            offsets[s] = uint32_t(m_file.Position());
            if (!m_file.Write(data, length)) return false;
            counts[s] = uint32_t(length);
        }
        return true;
    }

private:
    // Copies only the used bytes of a row, leaving out the stored padding. 24-bit pixels are
    // stored blue, green, red, while TIFF wants red first, so the outer bytes change places.
    void CopyRow(uint64_t dibRow, uint8_t* out) const
    {
        const uint8_t* src = m_picture.pixels + dibRow * m_picture.stride;
        if (m_picture.header.biBitCount != 24) {
            std::memcpy(out, src, m_rowBytes);
            return;
        }
        for (uint64_t x = 0; x + 2 < m_rowBytes; x += 3) {
            out[x] = src[x + 2];
            out[x + 1] = src[x + 1];
            out[x + 2] = src[x];
        }
    }

    rastex::OutputFile& m_file;
    const Picture& m_picture;
    TifOptions& m_options;
    uint64_t m_rowBytes, m_rowsPerStrip;
    fw::ProgressHandle m_progress;
};

struct ProgressScope {
    explicit ProgressScope(fw::ProgressHandle h) : handle(h) {}
    ~ProgressScope() { fw::Progress().Destroy(handle); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    fw::ProgressHandle handle;
};

// The directory and the value area behind it, for a directory at dirOffset.
std::string DirectoryAndValues(const Picture& p, const TifOptions& options, unsigned bits, uint16_t photometric,
                               uint64_t rowsPerStrip, const std::vector<uint32_t>& offsets,
                               const std::vector<uint32_t>& counts, uint32_t dirOffset)
{
    const uint32_t strips = uint32_t(offsets.size());
    const uint32_t colorMapEntries = bits == 4 || bits == 8 ? 1u << bits : 0;
    const uint32_t entries = DirectoryEntries(colorMapEntries != 0);
    // From here at walks through the value area in the order in which it is appended below; both
    // must change together. For an 8-bit picture with 3 strips and the directory at 1000, the
    // strip offsets lie at 1246, the counts at 1258, the resolutions at 1270 and 1278, the texts
    // at 1286 and 1304, the colour map at 1324.
    uint32_t at = dirOffset + DirectorySize(entries);
    const uint32_t bitsAt = at;
    if (bits == 24) at += 6;
    const uint32_t offsetsAt = at, countsAt = at + 4 * strips;
    if (strips > 1) at += 8 * strips;
    const uint32_t xResAt = at, yResAt = at + 8, softwareAt = at + 16, dateAt = at + 34, colorMapAt = at + 54;

    std::string d;
    rastex::AppendLe16(d, uint16_t(entries));
    // TIFF wants ascending tag numbers, so a new entry has to go in at its place, not at the end.
    Entry(d, 254, kLong, 1, 0);
    Entry(d, 255, kShort, 1, 1);
    Entry(d, 256, kLong, 1, uint32_t(p.header.biWidth));
    Entry(d, 257, kLong, 1, uint32_t(p.header.biHeight));
    if (bits == 24)
        Entry(d, 258, kShort, 3, bitsAt);
    else
        Entry(d, 258, kShort, 1, bits);
    Entry(d, 259, kShort, 1, uint32_t(options.compression));
    Entry(d, 262, kShort, 1, photometric);
    Entry(d, 266, kShort, 1, 1);
    // One LONG fits in the entry itself, so a single strip needs no arrays in the value area.
    Entry(d, 273, kLong, strips, strips == 1 ? offsets[0] : offsetsAt);
    Entry(d, 274, kShort, 1, 1);
    Entry(d, 277, kShort, 1, bits == 24 ? 3 : 1);
    Entry(d, 278, kShort, 1, uint32_t(rowsPerStrip));
    Entry(d, 279, kLong, strips, strips == 1 ? counts[0] : countsAt);
    Entry(d, 282, kRational, 1, xResAt);
    Entry(d, 283, kRational, 1, yResAt);
    Entry(d, 284, kShort, 1, 1);
    // Unit 3 is the centimetre: pixels per metre over 100, so 2835 is read as 28.35 per
    // centimetre.
    Entry(d, 296, kShort, 1, 3);
    Entry(d, 305, kAscii, 18, softwareAt);
    Entry(d, 306, kAscii, 20, dateAt);
    if (colorMapEntries) Entry(d, 320, kShort, 3 * colorMapEntries, colorMapAt);
    rastex::AppendLe32(d, 0);

    if (bits == 24)
        for (int i = 0; i < 3; ++i) rastex::AppendLe16(d, 8);
    if (strips > 1) {
        for (uint32_t v : offsets) rastex::AppendLe32(d, v);
        for (uint32_t v : counts) rastex::AppendLe32(d, v);
    }
    rastex::AppendLe32(d, uint32_t(p.header.biXPelsPerMeter));
    rastex::AppendLe32(d, 100);
    rastex::AppendLe32(d, uint32_t(p.header.biYPelsPerMeter));
    rastex::AppendLe32(d, 100);
    d += std::string("RASTEX_TIF       ") + '\0';
    d += DateTimeText();
    if (colorMapEntries) {
        // 16-bit components: 255 must become 65535, so that full colours stay full.
        const uint32_t used = p.header.biClrUsed ? p.header.biClrUsed : colorMapEntries;
        // TIFF wants all reds, then all greens, then all blues, while a table entry starts with
        // blue; hence the order 2, 1, 0. Entries past the used ones are written as black without
        // reading the table.
        for (int component : {2, 1, 0})
            for (uint32_t i = 0; i < colorMapEntries; ++i)
                rastex::AppendLe16(d, i < used ? uint32_t(p.table[4 * i + component]) * 257 : 0);
    }
    return d;
}

} // namespace

namespace rastex {
TifOptions& CurrentTifOptions()
{
    return g_tifOptions;
}
} // namespace rastex

int ConvertDIBtoTIF(const wchar_t* path, HDIB dib)
{
    if (!dib) {
        Warn(L"Keine DIB vorhanden!");
        return 0;
    }
    g_tifOptions.version = uint16_t(ConvertTIFGetVersion());
    g_tifOptions.bitsPerPixel = int32_t(GetDIBBitPerPixel(dib));
    g_tifOptions.compression = kTifLzw;
    g_tifOptions.stripSize = 10;
    return ConvertDIBtoTIFEx(path, dib, &g_tifOptions);
}

int ConvertDIBtoTIFEx(const wchar_t* path, HDIB dib, TifOptions* options)
{
    if (!dib) {
        Warn(L"Keine DIB vorhanden!");
        return 0;
    }
    BITMAPINFOHEADER h;
    if (!rastex::ReadHeader(dib, h) || h.biSize != 40) {
        Warn(L"OS/2-Bitmap not supported!");
        return 0;
    }
    if (!options) {
        Warn(L"Fehler beim Schreiben der TIFF-Datei");
        return 0;
    }
    rastex::OwnedDib expanded;
    HDIB source = rastex::ExpandRunLengths(dib, h, expanded, L"Error in RLE-Bitmap!");
    if (!source) return 0;
    const unsigned bits = h.biBitCount;
    const rastex::Layout layout = rastex::LayoutOf(h);
    // Counts beyond the depth, top-down rows and blocks shorter than their
    // rows are pictures the writer cannot store faithfully.
    if (h.biHeight <= 0 || h.biWidth <= 0 || (bits <= 8 && h.biClrUsed > (1u << bits)) ||
        !rastex::BlockHolds(source, layout)) {
        Warn(L"Error in Bitmap!");
        return 0;
    }
    uint16_t photometric = bits == 24 ? 2 : 3;
    rastex::OwnedDib widened;
    if (bits == 1) {
        fw::GlobalLockScope lock(source);
        const uint8_t* t = lock.bytes() + 40;
        // The first two colours decide: a sum of 0 is pure black, 765 = 3 * 255 pure white. Black
        // then white gives 1, white then black gives 0. Other pairs would lose their colours, so
        // the picture is widened to 4 bits with a colour map.
        const int s0 = t[0] + t[1] + t[2], s1 = t[4] + t[5] + t[6];
        if (s0 == 0 && s1 == 765) {
            photometric = 1;
        } else if (s0 == 765 && s1 == 0) {
            photometric = 0;
        } else {
            Warn(L"1-Bit-DIB contains color!\n A 4-Bit-TIFF-Grafik will be created!");
            widened.reset(DIB1To4(source));
            if (!widened) {
                Warn(L"Error in Bitmap!");
                return 0;
            }
            source = widened.get();
            // Read again because the depth, layout and row length below must describe the widened
            // picture, which widened keeps alive.
            rastex::ReadHeader(source, h);
            options->bitsPerPixel = 4;
            photometric = 3;
        }
    }
    const unsigned depth = h.biBitCount;
    const ProgressScope progress(OpenConversionDialog(kDlgTIFConversion));
    g_hProgressDlg = progress.handle;

    rastex::StagedPath staged(path);
    rastex::OutputFile file;
    if (!file.Create(staged.c_str())) {
        Warn(L"Error in creating TIFF-Datei!");
        return 0;
    }
    // The last four bytes hold the place of the directory offset, which WriteAt fills in below.
    const char header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
    if (!file.Write(header, 8)) {
        Warn(L"Fehler in closing TIFF-Datei!");
        return 0;
    }
    fw::GlobalLockScope lock(source);
    Picture picture;
    picture.header = h;
    const rastex::Layout l = rastex::LayoutOf(h);
    picture.table = lock.bytes() + 40;
    picture.pixels = lock.bytes() + l.pixelOffset;
    picture.stride = l.stride;
    // Rows are packed to whole bytes without the DIB's padding: 5 pixels of 4 bits take (20 + 7) /
    // 8 = 3 bytes.
    const uint64_t rowBytes = (uint64_t(h.biWidth) * depth + 7) / 8;
    // A strip size of 10 with 300-byte rows gives 10240 / 300 = 34 rows. A row longer than the
    // strip size gives 0, which is raised to one row per strip.
    uint64_t rowsPerStrip = uint64_t(uint32_t(options->stripSize)) * 1024 / rowBytes;
    if (rowsPerStrip == 0) rowsPerStrip = 1;
    if (rowsPerStrip > kMaxRowsPerStrip) rowsPerStrip = kMaxRowsPerStrip;
    const uint64_t height = uint64_t(h.biHeight);
    const uint64_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    std::vector<uint32_t> offsets(strips, 0), counts(strips, 0);

    bool ok = false;
    if (depth == 1 || depth == 4 || depth == 8 || depth == 24) {
        StripWriter writer(file, picture, *options, rowBytes, rowsPerStrip, progress.handle);
        ok = writer.Write(offsets, counts);
    }
    // TIFF wants the directory at an even offset. The values behind it then start at even offsets
    // too, as their lengths are even.
    if (file.Position() % 2 != 0) file.Write("\0", 1);
    const uint32_t dirOffset = uint32_t(file.Position());
    file.Write(DirectoryAndValues(picture, *options, depth, photometric, rowsPerStrip, offsets, counts, dirOffset));
    std::string at;
    rastex::AppendLe32(at, dirOffset);
    file.WriteAt(4, at);
    file.Close();
    // A cancelled run makes Write return false as well, so this test comes first and leaves
    // without the error message.
    if (g_bConversionCancelled) {
        staged.Discard();
        return 0;
    }
    const bool placed = staged.Commit();
    if (!ok || file.Failed()) {
        Warn(L"Fehler beim Schreiben der TIFF-Datei");
        return 0;
    }
    return placed ? 1 : 0;
}
