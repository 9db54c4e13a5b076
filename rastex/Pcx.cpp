/*
 * Reads PCX and SCR pictures into bottom-up DIBs and writes DIBs as PCX. The reader checks the
 * 128-byte header, depth, size and palette first, then pulls one scanline of all planes at a time
 * through PlaneReader and merges the planes into a DIB row. The writer does the reverse: it splits
 * each row into planes, run-length encodes the line if asked, and writes to a staged path that is
 * committed after the file is closed. ConvertDIBtoPCX fills the shared option record, lets a
 * dialog edit it and passes it to ConvertDIBtoPCXEx, which works from its own copy.
 */
#include "rastex/Pcx.h"

#include "rastex/FormatFile.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "rastex/DibAccess.h"
#include "rastex/PictureGuard.h"
#include "rastex/WholeBitmap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using rastex::Warn;

namespace {

// unique_ptr skips the deleter for a null pointer, so a failed open does not reach fclose.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// A null path gives an empty File just as a failed fopen does, so callers need one test.
File Open(const wchar_t* path, const char* mode)
{
    return File(path ? std::fopen(fw::ToUtf8(path).c_str(), mode) : nullptr);
}

// Low byte first whatever the machine's byte order: 0x80 0x02 gives 0x0280, which is 640.
uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
// Stores the low 16 bits of v and drops the rest.
void Set16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Entries are red, green, blue; the reader reverses them when it fills an RGBQUAD.
constexpr uint8_t kDefaultColours[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {128, 128, 128}, {192, 192, 192}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

// The data part read line by line through a small buffer, each line's
// planes stored bytes apart (the padding kept): as written or run-length
// expanded, with a run carried over into the next line. A line fails when
// the data end before it does or its field is shorter than the bytes the
// line needs; the picture fails when a run crosses its end.
class PlaneReader {
public:
    // dataBytes caps what is taken from the file's current position, which keeps the palette at
    // the end of an 8-bit file from being decoded as pixels.
    PlaneReader(std::FILE* file, uint64_t dataBytes, bool rle) : m_file(file), m_left(dataBytes), m_rle(rle) {}

    // bytes covers the planes of one scanline together. After a failure dst may be partly filled.
    bool Line(uint8_t* dst, uint64_t bytes)
    {
        if (!m_rle) return Take(dst, bytes);
        while (bytes) {
            // A pending run is served before new input and cut to what the line still needs: a run
            // of 10 with 4 bytes to go writes 4 and leaves 6 for the next call.
            if (m_run) {
                const uint64_t k = std::min(m_run, bytes);
                std::memset(dst, m_value, size_t(k));
                dst += k;
                bytes -= k;
                m_run -= k;
                continue;
            }
            uint8_t b;
            if (!Take(&b, 1)) return false;
            // Below 0xC0 a byte is a value by itself; from 0xC0 up its low six bits are a count
            // and the next byte is the value.
            if (b < 0xC0) {
                *dst++ = b;
                --bytes;
                continue;
            }
            if (!Take(&m_value, 1)) return false;
            // 0xC5 gives a run of 5. 0xC0 gives 0: its value byte is consumed and nothing is
            // written.
            m_run = b & 0x3F;
        }
        return true;
    }
    // No run reaches past the picture's last line.
    bool Ended() const { return m_run == 0; }

private:
    // Copies across refills, so a request may be larger than the buffer.
    bool Take(uint8_t* dst, uint64_t bytes)
    {
        while (bytes) {
            if (m_at == m_end && !Fill()) return false;
            const uint64_t k = std::min<uint64_t>(bytes, m_end - m_at);
            if (k == 1)
                *dst = m_buffer[m_at];
            else
                std::memcpy(dst, m_buffer.data() + m_at, size_t(k));
            m_at += size_t(k);
            dst += k;
            bytes -= k;
        }
        return true;
    }
    // Overwrites the buffer from its start, so it may run only when m_at has reached m_end.
    bool Fill()
    {
        if (!m_left) return false;
        if (m_buffer.empty()) m_buffer.resize(kChunk);
        const size_t want = size_t(std::min<uint64_t>(m_left, kChunk));
        m_end = std::fread(m_buffer.data(), 1, want, m_file);
        m_at = 0;
        // A short read ends the data: what arrived is still handed out, but with m_left at 0 the
        // next Fill fails without touching the file.
        m_left = m_end == want ? m_left - want : 0;
        return m_end != 0;
    }

    static constexpr size_t kChunk = 256 * 1024;
    std::FILE* m_file;
    // Bytes of the data part not yet fetched from the file.
    uint64_t m_left;
    bool m_rle;
    std::vector<uint8_t> m_buffer;
    // The unread bytes are those from m_at up to, but not including, m_end.
    size_t m_at = 0, m_end = 0;
    // What the current run of m_value still owes; kept between calls of Line.
    uint64_t m_run = 0;
    uint8_t m_value = 0;
};

} // namespace

namespace rastex {

// One record for the whole process: callers share it, and a later conversion sees what an earlier
// one left unless it sets the field again.
PcxOptions& PcxRecord()
{
    static PcxOptions record;
    return record;
}

// Holds a reference, so the record must outlive the model. Making a model also switches run-length
// encoding on, whatever the record said before.
PcxDialogModel::PcxDialogModel(PcxOptions& options) : m_options(options)
{
    m_options.rle = 1;
}

bool PcxDialogModel::Checked(int control) const
{
    return control == kPcxRle ? m_options.rle != 0 : control == kPcxUncompressed ? m_options.rle == 0 : false;
}

std::wstring PcxDialogModel::BitsText() const
{
    return std::to_wstring(uint32_t(m_options.bitsPerPixel));
}

void PcxDialogModel::Click(int control)
{
    if (control == kPcxRle) m_options.rle = 1;
    if (control == kPcxUncompressed) m_options.rle = 0;
}

// Writes a count byte 0xC0 + run and the value, or the bare value. The bytes 7 7 7 0xC5 9 become
// 0xC3 7, 0xC1 0xC5, 9. A stretch of 100 equal bytes splits into 63 and 37, written as 0xFF and
// 0xE5 with the value after each.
size_t PcxRleEncodeLine(const uint8_t* line, size_t n, uint8_t* out)
{
    uint8_t* at = out;
    for (size_t i = 0; i < n;) {
        const uint8_t b = line[i];
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == b) ++run;
        // A single byte of 0xC0 or more would be read back as a count, so it is written as a run
        // of one. This is the worst case, two bytes for one, and sets the size out must have.
        if (run == 1 && b < 0xC0) {
            *at++ = b;
        } else {
            *at++ = uint8_t(0xC0 + run);
            *at++ = b;
        }
        i += run;
    }
    return size_t(at - out);
}

} // namespace rastex

// Only the first byte is judged, but a file too short for the whole header gives 0 as well.
int ConvertIsPCXFile(const wchar_t* path)
{
    File f = Open(path, "rb");
    uint8_t header[128];
    if (!f || std::fread(header, 1, sizeof header, f.get()) != sizeof header) return 0;
    return header[0] == 10 || header[0] == 0xCD ? 1 : 0;
}

HDIB ConvertPCXtoDIB(const wchar_t* path)
{
    const rastex::OneReportPerFile once;
    using namespace rastex;
    File f = Open(path, "rb");
    if (!f) {
        Warn(L"PCX-Datei nicht lesbar!");
        return nullptr;
    }
    uint8_t hd[128];
    if (std::fread(hd, 1, sizeof hd, f.get()) != sizeof hd) {
        Warn(L"Fehler beim Lesen der PCX-Datei!");
        return nullptr;
    }
    if (hd[0] != 10 && hd[0] != 0xCD) {
        Warn(L"Keine PCX- oder SCR-Datei!");
        return nullptr;
    }
    const bool scr = hd[0] == 0xCD;
    struct stat st {};
    if (fstat(fileno(f.get()), &st) != 0) {
        Warn(L"Fehler beim Lesen der PCX-Datei!");
        return nullptr;
    }
    const uint64_t fileSize = uint64_t(st.st_size);
    const unsigned planes = hd[65];
    // Bits per pixel over all planes: 1 bit x 4 planes is 4, 8 bits x 3 planes is 24. Other splits
    // of the same product, such as 4 x 1, get past the depth test and are refused by the plane
    // test further down.
    const unsigned depth = unsigned(hd[3]) * planes;
    // The 8-bit palette block lies 769 bytes before the end: a shorter file
    // has no room for it.
    const uint64_t tail = depth == 8 ? 769 : 0;
    if (fileSize < 128 + tail) {
        Warn(L"Fehler beim Lesen der PCX-Datei!");
        return nullptr;
    }
    // Cannot wrap below zero, because the size test above has already returned for shorter files.
    const uint64_t dataBytes = fileSize - 128 - tail;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) {
        Warn(L"Falsches Farbformat in der PCX-Datei!");
        return nullptr;
    }
    // The corners are inclusive, so 0 to 639 is 640 wide. The arithmetic is signed so that
    // reversed corners come out as zero or less and are refused below.
    const int32_t width = int32_t(Get16(hd + 8)) - int32_t(Get16(hd + 4)) + 1;
    const int32_t height = int32_t(Get16(hd + 10)) - int32_t(Get16(hd + 6)) + 1;
    const uint32_t colours = depth == 24 ? 0 : 1u << depth;
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(depth);
    h.biCompression = BI_RGB;
    const uint64_t stride = Stride(uint64_t(width > 0 ? width : 0), depth);
    h.biSizeImage = uint32_t(stride * uint64_t(height > 0 ? height : 0));
    h.biXPelsPerMeter = h.biYPelsPerMeter = kDefaultPelsPerMeter;
    h.biClrUsed = h.biClrImportant = colours;
    // The plane lines the picture takes must come from the data part.
    const uint64_t used = (uint64_t(width) * hd[3] + 7) / 8;
    // A PCX line takes at least its bytes-per-line field for each plane, an SCR line just the
    // bytes its pixels need. A negative width wraps in these products, but the next test rejects
    // it before they are used.
    const uint64_t lineBytes = uint64_t(planes) * (scr ? used : std::max<uint64_t>(used, Get16(hd + 66)));
    if (width <= 0 || height <= 0 ||
        !PlausiblePicture(uint64_t(width), uint64_t(height), depth, lineBytes * uint64_t(height), dataBytes,
                          hd[2] != 0 ? kRatioPcxRuns : kRatioRaw)) {
        Warn(L"Fehler beim Dekodieren der PCX-Datei!");
        return nullptr;
    }
    OwnedDib dib(NewDib(h, colours));
    if (!dib) {
        Warn(L"Zu wenig Speicher für DIB vorhanden!");
        return nullptr;
    }
    // Declared after dib, so on each return the block is unlocked before dib can free it.
    fw::GlobalLockScope lock(dib.get());
    auto* table = reinterpret_cast<RGBQUAD*>(lock.bytes() + 40);
    if (depth == 8) {
        // One marker byte and 256 triples of red, green and blue: 1 + 3 x 256 = 769.
        uint8_t block[769];
        if (std::fseek(f.get(), long(fileSize - 769), SEEK_SET) != 0 ||
            std::fread(block, 1, sizeof block, f.get()) != sizeof block) {
            Warn(L"Fehler beim Lesen der PCX-Datei!");
            return nullptr;
        }
        if (block[0] != 12) {
            Warn(L"Kennung der Farbpalette ist fehlerhaft!");
            return nullptr;
        }
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD{block[1 + 3 * i + 2], block[1 + 3 * i + 1], block[1 + 3 * i], 0};
    } else if (depth < 8) {
        for (uint32_t i = 0; i < colours; ++i)
            table[i] = RGBQUAD{hd[16 + 3 * i + 2], hd[16 + 3 * i + 1], hd[16 + 3 * i], 0};
    }
    // Has to follow the palette loading, since it replaces what the file gave. A 1-bit picture
    // gets the first two colours; in an 8-bit one the entries from 16 on stay as read.
    if (hd[1] == 3 && depth != 24)
        for (uint32_t i = 0; i < 16 && i < colours; ++i)
            table[i] = RGBQUAD{kDefaultColours[i][2], kDefaultColours[i][1], kDefaultColours[i][0], 0};

    const wchar_t* wrongPlanes = depth == 4 && planes != 4    ? L"Unbekanntes 4-Bit-Format der PCX-Datei"
                                 : depth == 8 && planes != 1  ? L"Unbekanntes 8-Bit-Format der PCX-Datei"
                                 : depth == 24 && planes != 3 ? L"Unbekanntes 24-Bit-Format der PCX-Datei"
                                                              : nullptr;
    if (wrongPlanes) {
        Warn(wrongPlanes);
        Warn(L"Fehler beim Dekodieren der PCX-Datei!");
        return nullptr;
    }
    const uint64_t w = uint64_t(width), rows = uint64_t(height);
    // After the plane test hd[3] is 1 or 8. n is what the pixels need in each plane, so 13 pixels
    // take 2 bytes at 1 bit and 13 at 8 bits; s is the distance from one plane to the next.
    const uint64_t n = hd[3] == 1 ? (w + 7) / 8 : w;
    const uint64_t s = scr ? n : Get16(hd + 66);
    std::vector<uint8_t> line;
    // Reading the palette moved the file position, so go back to the data. If s is too small for
    // the pixels, or the seek fails, line stays empty and the first turn of the loop reports the
    // error.
    if (s >= n && std::fseek(f.get(), 128, SEEK_SET) == 0) line.resize(size_t(planes * s));
    PlaneReader reader(f.get(), dataBytes, hd[2] != 0);
    uint8_t* pixels = lock.bytes() + 40 + 4 * uint64_t(colours);
    for (uint64_t y = 0; y < rows; ++y) {
        if (line.empty() || !reader.Line(line.data(), line.size())) {
            Warn(L"Fehler beim Dekodieren der PCX-Datei!");
            return nullptr;
        }
        uint8_t* row = pixels + stride * (rows - 1 - y);
        const uint8_t* src = line.data();
        if (depth == 1 || depth == 8) {
            std::memcpy(row, src, n);
        } else if (depth == 4) {
            for (uint64_t x = 0; x < w; ++x) {
                unsigned index = 0;
                // Plane p supplies bit p of the index. For x = 5 that is bit 2 of byte 0 in each
                // plane, and the result goes to the low nibble of row[2]. Nibbles are ORed in, so
                // the row must start out zero.
                for (unsigned p = 0; p < 4; ++p) index |= unsigned(src[p * s + x / 8] >> (7 - x % 8) & 1) << p;
                row[x / 2] |= uint8_t(index << (x % 2 ? 0 : 4));
            }
        } else {
            const uint8_t *red = src, *green = src + s, *blue = src + 2 * s;
            for (uint64_t x = 0; x < w; ++x, row += 3) {
                row[0] = blue[x];
                row[1] = green[x];
                row[2] = red[x];
            }
        }
    }
    if (!reader.Ended()) {
        Warn(L"Fehler beim Dekodieren der PCX-Datei!");
        return nullptr;
    }
    return dib.release();
}

// Sets version and depth in the shared record before the dialog opens. Any answer but OK returns 0
// before a file is opened.
int ConvertDIBtoPCX(const wchar_t* path, HDIB dib, int)
{
    if (!dib) {
        Warn(L"Keine DIB vorhanden!");
        return 0;
    }
    BITMAPINFOHEADER h{};
    rastex::ReadHeader(dib, h);
    PcxOptions& record = rastex::PcxRecord();
    record.version = 256;
    record.pcxVersion = 5;
    record.bitsPerPixel = h.biBitCount;
    rastex::PcxDialogModel model(record);
    if (rastex::FormatDialogs().Show(model) != fw::IDOK) return 0;
    return ConvertDIBtoPCXEx(path, dib, &record);
}

namespace {

// Ties the shared progress handle to a scope, so each return of the writer closes the window.
// Copying is off because two copies would destroy the same window.
struct ProgressWindow {
    ProgressWindow() { g_hProgressDlg = OpenConversionDialog(kDlgPCXConversion); }
    ~ProgressWindow() { fw::Progress().Destroy(g_hProgressDlg); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
};

} // namespace

// Gives 1 only if the header, lines, palette, close and commit all succeeded. Null options stand
// for the defaults of PcxOptions.
int ConvertDIBtoPCXEx(const wchar_t* path, HDIB dib, PcxOptions* options)
{
    using namespace rastex;
    if (!dib) {
        Warn(L"Keine DIB vorhanden!");
        return 0;
    }
    const PcxOptions o = options ? *options : PcxOptions{};
    ProgressWindow progress;
    StagedPath staged(path);
    File f = Open(staged.c_str(), "wb");
    if (!f) {
        Warn(L"PCX-Datei konnte nicht erzeugt werden!");
        return 0;
    }
    BITMAPINFOHEADER h{};
    ReadHeader(dib, h);
    if (h.biSize != 40) {
        Warn(L"Keine Unterstützung für OS/2-Bitmap!");
        return 0;
    }
    OwnedDib expanded;
    const HDIB source = ExpandRunLengths(dib, h, expanded, L"Fehler in RLE-Bitmap!");
    if (!source) return 0;
    const unsigned depth = h.biBitCount;
    const Layout l = LayoutOf(h);
    if ((depth != 1 && depth != 4 && depth != 8 && depth != 24) || !BlockHolds(source, l)) {
        Warn(L"Unbekanntes Farbformat in DIB!");
        return 0;
    }
    // The corner fields hold width - 1 and rows - 1 in 16 bits, so 65536 is stored as 65535.
    // Excluding zero also keeps these subtractions, and the division by L, valid.
    if (l.width == 0 || l.rows == 0 || l.width > 0x10000 || l.rows > 0x10000) {
        Warn(L"Unbekanntes Farbformat in DIB!");
        return 0;
    }
    fw::GlobalLockScope lock(source);
    const uint8_t* block = lock.bytes();
    const auto* table = reinterpret_cast<const RGBQUAD*>(block + 40);
    const uint8_t* pixels = block + l.pixelOffset;
    const unsigned planes = depth == 4 ? 4 : depth == 24 ? 3 : 1;
    // Bytes of one plane's line, rounded up to an even number: 17 pixels at 1 bit give 4, 5 pixels
    // at 8 bits give 6. DIB rows are padded to multiples of 4, so copying B bytes from one stays
    // inside it.
    const uint64_t B = depth <= 4 ? 2 * ((l.width + 15) / 16) : (l.width + 1) / 2 * 2;

    uint8_t hd[128] = {};
    hd[0] = 10;
    hd[1] = o.pcxVersion;
    hd[2] = o.rle ? 1 : 0;
    hd[3] = depth <= 4 ? 1 : 8;
    Set16(hd + 8, uint32_t(l.width - 1));
    Set16(hd + 10, uint32_t(l.rows - 1));
    Set16(hd + 12, 640);
    Set16(hd + 14, 480);
    // Up to 4 bits the palette fits in the header; an 8-bit one follows the picture data instead.
    // Colours the bitmap lacks stay black.
    if (depth <= 4)
        for (uint64_t i = 0; i < (1u << depth) && i < l.colors; ++i) {
            hd[16 + 3 * i] = table[i].rgbRed;
            hd[16 + 3 * i + 1] = table[i].rgbGreen;
            hd[16 + 3 * i + 2] = table[i].rgbBlue;
        }
    hd[65] = uint8_t(planes);
    Set16(hd + 66, uint32_t(B));
    Set16(hd + 68, 1);
    bool ok = std::fwrite(hd, 1, sizeof hd, f.get()) == sizeof hd;

    // Lines one at a time, through the file's buffer; the lines after the
    // picture, up to a multiple of 8, stay zero. An 8-bit file has none: other
    // programs look for its palette right after the picture's lines.
    const uint64_t L = depth == 8 ? l.rows : (l.rows + 7) / 8 * 8, lineBytes = B * planes;
    std::vector<uint8_t> line, encoded;
    try {
        line.resize(lineBytes);
        // Twice the line is the encoder's worst case, reached when no byte equals its neighbour
        // and all are 0xC0 or more.
        encoded.resize(2 * lineBytes);
    } catch (const std::bad_alloc&) {
        Warn(L"Zu wenig Speicher für PCX-Bitmap vorhanden");
        return 0;
    }
    bool written = true;
    for (uint64_t r = 0; r < L && written; ++r) {
        SetConversionProgress(g_hProgressDlg, kDlgPCXConversion.progressId, int(r * 100 / L));
        if (ConversionCancelled(g_hProgressDlg)) {
            staged.Discard();
            return 0;
        }
        std::memset(line.data(), 0, lineBytes);
        // The min keeps the subtraction from wrapping on padding lines, where row is not used.
        const uint8_t* row = pixels + l.stride * (l.rows - 1 - std::min(r, l.rows - 1));
        if (r >= l.rows) {
            // a padding line: zero
        } else if (depth == 1 || depth == 8) {
            std::memcpy(line.data(), row, B);
        } else if (depth == 4) {
            // Spreads each index over four planes, the reverse of the reader. Index 5 at x = 10
            // sets mask 0x20 in byte 1 of planes 0 and 2; the line was zeroed above because bits
            // are only ever set here.
            for (uint64_t x = 0; x < l.width; ++x) {
                const unsigned index = row[x / 2] >> (x % 2 ? 0 : 4) & 0xF;
                for (unsigned p = 0; p < 4; ++p)
                    if (index >> p & 1) line[p * B + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        } else {
            uint8_t *red = line.data(), *green = red + B, *blue = red + 2 * B;
            for (uint64_t x = 0; x < l.width; ++x, row += 3) {
                red[x] = row[2];
                green[x] = row[1];
                blue[x] = row[0];
            }
        }
        if (o.rle) {
            // The planes are encoded as one stretch: a run may pass from one plane into the next,
            // but it ends with the line.
            const size_t used = PcxRleEncodeLine(line.data(), lineBytes, encoded.data());
            written = std::fwrite(encoded.data(), 1, used, f.get()) == used;
        } else {
            written = std::fwrite(line.data(), 1, lineBytes, f.get()) == lineBytes;
        }
    }
    if (!written) Warn(L"Fehler beim Schreiben der PCX-Bilddaten!");
    if (depth == 8) {
        // The first byte is the marker the reader looks for; the rest starts as zero, so missing
        // colours are black.
        uint8_t palette[769] = {12};
        for (uint64_t i = 0; i < 256 && i < l.colors; ++i) {
            palette[1 + 3 * i] = table[i].rgbRed;
            palette[2 + 3 * i] = table[i].rgbGreen;
            palette[3 + 3 * i] = table[i].rgbBlue;
        }
        ok = std::fwrite(palette, 1, sizeof palette, f.get()) == sizeof palette && ok;
    }
    // Closing flushes the buffered bytes and can fail, so it comes before the commit and counts
    // towards the result.
    ok = std::fclose(f.release()) == 0 && ok;
    ok = staged.Commit() && ok;
    return written && ok ? 1 : 0;
}
