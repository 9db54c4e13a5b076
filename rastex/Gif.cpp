/*
 * Turns GIF pictures into packed bitmaps and bitmaps into GIF files. Reading opens the path twice:
 * one pass measures the first image, then ConvertGIFtoDIB allocates a bitmap of that size and
 * walks the blocks, with ReadImage decoding to one index per byte and packing the rows at the
 * bitmap's depth. Writing runs the other way: the source is brought to 1, 4 or 8 uncompressed
 * bits, unpacked to one index per byte and encoded into a staged file that is committed last. Both
 * directions share the interlace order, and g_bConversionCancelled tells a cancelled run from a
 * failed one.
 */
#include "rastex/Gif.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressReport.h"
#include "rastex/ColorReduction.h"
#include "rastex/DepthConversion.h"
#include "rastex/DibAccess.h"
#include "rastex/FormatFile.h"
#include "rastex/Geometry.h"
#include "rastex/GifLzw.h"
#include "rastex/PictureGuard.h"
#include "rastex/WholeBitmap.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using rastex::Warn;

namespace {

const wchar_t* const kDamaged = L"No GIF!";
const wchar_t* const kLzwError = L"Fehler im LZW-Teil des GIF-Bildes!";

// Closes the file on early returns. It drops fclose's result, so the writer releases the pointer
// and closes by hand.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

File Open(const wchar_t* path, const char* mode)
{
    return File(path ? std::fopen(fw::ToUtf8(path).c_str(), mode) : nullptr);
}

// Low byte first: 0x40 then 0x01 gives 0x40 | 0x100 = 320. On a short file v keeps its old value,
// so callers must test the result.
bool Read16(std::FILE* f, uint32_t& v)
{
    const int lo = std::fgetc(f), hi = std::fgetc(f);
    if (lo < 0 || hi < 0) return false;
    v = uint32_t(lo) | uint32_t(hi) << 8;
    return true;
}

// The bytes from the file position to the end.
uint64_t BytesLeft(std::FILE* f)
{
    struct stat st {};
    const long at = std::ftell(f);
    // A failed query or a position past the end counts as nothing left; the subtraction would
    // otherwise wrap to a huge unsigned size and defeat the plausibility checks.
    if (at < 0 || ::fstat(fileno(f), &st) != 0 || st.st_size < at) return 0;
    return uint64_t(st.st_size - at);
}

// Called with the "!" already read. Drops the label byte, then hops over sub-blocks, each a length
// byte and that many data bytes, until a zero length. A seek past the end can succeed, but the
// next fgetc then fails and ends the loop.
void SkipExtension(std::FILE* f)
{
    if (std::fgetc(f) < 0) return;
    for (;;) {
        const int length = std::fgetc(f);
        if (length <= 0) return;
        if (std::fseek(f, length, SEEK_CUR) != 0) return;
    }
}

// Zero in either field means not known, and the caller falls back to the screen size for that
// direction.
struct Extent {
    uint32_t right = 0, bottom = 0;
};

// The right and bottom edges of the first image; 0 when none came.
bool ScanExtent(const wchar_t* path, Extent& extent)
{
    // False is kept for a file that cannot be opened or does not start with "GIF". A file cut
    // short later still gives true, with the extent left at zero.
    File f = Open(path, "rb");
    char signature[3];
    if (!f || std::fread(signature, 1, 3, f.get()) != 3 || std::memcmp(signature, "GIF", 3) != 0) return false;
    uint8_t screen[10]; // version and the screen descriptor
    if (std::fread(screen, 1, sizeof screen, f.get()) != sizeof screen) return true;
    // Byte 7 follows three version bytes and two 16-bit sizes. Its top bit announces a global
    // colour table, which is skipped here: a size field of 7 means 3 << 8 = 768 bytes.
    if (screen[7] & 0x80) std::fseek(f.get(), 3L << ((screen[7] & 7) + 1), SEEK_CUR);
    for (;;) {
        const int block = std::fgetc(f.get());
        if (block < 0 || block == ';') return true;
        // Stray zero bytes between blocks are tolerated, as in the block loop of ConvertGIFtoDIB.
        if (block == 0) continue;
        if (block == '!') {
            SkipExtension(f.get());
        } else if (block == ',') {
            uint32_t left = 0, top = 0, width = 0, height = 0;
            if (Read16(f.get(), left) && Read16(f.get(), top) && Read16(f.get(), width) && Read16(f.get(), height)) {
                extent.right = left + width;
                extent.bottom = top + height;
            }
            return true;
        } else {
            Warn(L"Illegaler GIF-Block!");
            return true;
        }
    }
}

// Rows of the four interlace passes in stream order: entry r is the stream
// line of image row r.
std::vector<uint32_t> InterlacePlaces(uint32_t height)
{
    std::vector<uint32_t> place(height);
    uint32_t line = 0;
    for (const auto& [start, step] : {std::pair<uint32_t, uint32_t>{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (uint32_t r = start; r < height; r += step) place[r] = line++;
    return place;
}

// A later image replaces what earlier ones drew, so each pixel's bits are
// cleared first; an index too wide for the depth keeps to its own pixel.
void PutIndexRow(uint8_t* row, const uint8_t* indices, uint32_t count, unsigned bits)
{
    if (bits == 8) {
        std::memcpy(row, indices, count);
    } else if (bits == 4) {
        for (uint32_t x = 0; x < count; ++x) {
            // The left pixel of a pair sits in the high four bits. Pixel 0 of the call always
            // lands on the first pixel of row's first byte, so the caller must pass a start on a
            // byte boundary.
            const unsigned shift = x % 2 ? 0 : 4;
            row[x / 2] = uint8_t((row[x / 2] & ~(0xF << shift)) | (indices[x] & 0xF) << shift);
        }
    } else {
        for (uint32_t x = 0; x < count; ++x) {
            const unsigned shift = 7 - x % 8;
            row[x / 8] = uint8_t((row[x / 8] & ~(1 << shift)) | (indices[x] & 1) << shift);
        }
    }
}

void GetIndexRow(const uint8_t* row, uint8_t* indices, uint32_t count, unsigned bits)
{
    if (bits == 8) {
        std::memcpy(indices, row, count);
    } else if (bits == 4) {
        for (uint32_t x = 0; x < count; ++x) indices[x] = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xf;
    } else {
        for (uint32_t x = 0; x < count; ++x) indices[x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

// Position of the image placed last, with bottom counted upwards from the lowest bitmap row, as
// CropDIB expects.
struct Placed {
    uint32_t left = 0, bottom = 0, width = 0, height = 0;
};

// Pointers into the locked bitmap, valid only while the lock in ConvertGIFtoDIB lives.
struct Picture {
    uint8_t* block = nullptr; // the locked bitmap
    BITMAPINFOHEADER* header = nullptr;
    RGBQUAD* colours = nullptr;
    uint8_t* pixels = nullptr;
    uint64_t stride = 0;
};

// The file stores red first, RGBQUAD blue first. A short read leaves the remaining entries
// untouched. There is no bound check here: count must fit the bitmap's table.
void ReadColours(std::FILE* f, RGBQUAD* colours, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t rgb[3] = {};
        if (std::fread(rgb, 1, 3, f) != 3) return;
        colours[i] = RGBQUAD{rgb[2], rgb[1], rgb[0], 0};
    }
}

// Reads the image after its ","; false ends the block loop. Into a fresh
// picture (no image placed yet) the lines the data did not reach are left
// as they are, zero, so a short file claiming a huge image touches little.
bool ReadImage(std::FILE* f, Picture& pic, Placed& placed, bool fresh, fw::ProgressReport& progress)
{
    BITMAPINFOHEADER& h = *pic.header;
    uint32_t left = 0, top = 0, w = 0, ih = 0;
    const bool descriptor = Read16(f, left) && Read16(f, top) && Read16(f, w) && Read16(f, ih);
    const int flags = std::fgetc(f);
    if (!descriptor || flags < 0) return false;
    const unsigned depth = h.biBitCount;
    if (flags & 0x80) {
        const uint32_t n = 1u << ((flags & 7) + 1);
        // The depth was fixed from the screen descriptor, so a larger local table would run past
        // the bitmap's colour table: 256 entries do not fit the 16 of a 4-bit bitmap.
        if (n > (1u << depth)) {
            Warn(L"Falsche Farbinformation im Image Descriptor");
            return false;
        }
        // Doubles as the sign that a table has been read; zero in the branch below means neither a
        // global nor an earlier local one came. The bitmap has a single table, so a local one also
        // recolours images drawn before.
        h.biClrImportant = n;
        ReadColours(f, pic.colours, n);
    } else if (h.biClrImportant == 0) {
        Warn(L"The GIF-picture has no colortable!");
        return false;
    }
    const uint64_t pixels = uint64_t(w) * ih;
    // An image its data cannot fill is damaged: nothing is allocated for it.
    if (!rastex::DataCanGive(pixels, BytesLeft(f), rastex::kRatioLzw)) {
        Warn(kLzwError);
        return false;
    }
    // The memory is requested zeroed, so pixels the decoder did not reach read as index 0.
    const rastex::OwnedDib indices(fw::GlobalAlloc(fw::GHND, size_t(pixels + 256)));
    const fw::GlobalLockScope buffer(indices.get());
    if (!buffer.get()) {
        Warn(L"Out of memory!");
        return false;
    }
    uint64_t produced = 0;
    rastex::GifLzwDecodeImage(f, buffer.bytes(), w, ih, &produced, &progress);
    // Leaves before the bitmap is touched; the caller asks progress again and drops the picture.
    if (progress.Cancelled()) return false;
    const uint32_t width = uint32_t(h.biWidth), height = uint32_t(h.biHeight);
    // Rounds the left edge down to a whole byte, which PutIndexRow needs. At 4 bits, left 5 gives
    // byte 2 and so pixel 4; at 8 bits nothing moves.
    const uint32_t leftByte = left * depth / 8;
    const uint32_t leftPlaced = leftByte * 8 / depth;
    if (top >= height || leftPlaced >= width) return true;
    // The bitmap was sized by the first image, so a later one may reach beyond it and is clipped
    // on the right and at the bottom. One that starts outside has already been skipped above and
    // still counts as read.
    const uint32_t rows = top + ih > height ? height - top : ih;
    const uint32_t cw = leftPlaced + w > width ? width - leftPlaced : w;
    std::vector<uint32_t> place;
    if (flags & 0x40) place = InterlacePlaces(ih);
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t line = place.empty() ? r : place[r];
        if (fresh && uint64_t(line) * w >= produced) continue;
        // Bitmap rows run bottom-up, so the picture's top row is the last one in memory.
        uint8_t* row = pic.pixels + pic.stride * (height - 1 - (top + r)) + leftByte;
        PutIndexRow(row, buffer.bytes() + uint64_t(line) * w, cw, depth);
    }
    placed = Placed{leftPlaced, height - ih - top, w, ih};
    return true;
}

} // namespace

namespace rastex {

// One record for the whole process. ConvertDIBtoGIF resets it on each call, so choices made in the
// dialog do not carry over to the next file.
GifOptions& GifRecord()
{
    static GifOptions record;
    return record;
}

// Keeps a reference, so the options must outlive the model, and overwrites everything but gray at
// once. Whether gray can be clicked is settled here from its starting value; a user who unticks it
// can therefore tick it again.
GifDialogModel::GifDialogModel(GifOptions& options) : m_options(options)
{
    m_options.format = 87;
    m_options.globalColorTable = 1;
    m_options.interlaced = 0;
    m_grayEnabled = m_options.gray != 0;
}

bool GifDialogModel::Checked(int control) const
{
    switch (control) {
    case kGif87a: return m_options.format == 87;
    case kGif89a: return m_options.format == 89;
    case kGifGlobalTable: return m_options.globalColorTable != 0;
    case kGifInterlaced: return m_options.interlaced != 0;
    case kGifGray: return m_options.gray != 0;
    default: return false;
    }
}

bool GifDialogModel::Enabled(int control) const
{
    return control != kGifGray || m_grayEnabled;
}

// Changes go straight into the options, with no copy to undo. The two format buttons exclude each
// other because both set the same field.
void GifDialogModel::Click(int control)
{
    switch (control) {
    case kGif87a: m_options.format = 87; break;
    case kGif89a: m_options.format = 89; break;
    case kGifGlobalTable: m_options.globalColorTable = !m_options.globalColorTable; break;
    case kGifInterlaced: m_options.interlaced = !m_options.interlaced; break;
    case kGifGray:
        if (m_grayEnabled) m_options.gray = !m_options.gray;
        break;
    default: break;
    }
}

} // namespace rastex

// Stricter than ConvertGIFtoDIB, which lets the user go on with an unknown version; here that
// gives 0.
int ConvertIsGIFFile(const wchar_t* path)
{
    File f = Open(path, "rb");
    char signature[6];
    if (!f || std::fread(signature, 1, 6, f.get()) != 6) return 0;
    return std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0 ? 1 : 0;
}

// The caller owns the returned bitmap. Null means failure or cancellation, and
// g_bConversionCancelled is 1 in the latter case.
HDIB ConvertGIFtoDIB(const wchar_t* path)
{
    using namespace rastex;
    const OneReportPerFile once;
    Extent extent;
    if (!ScanExtent(path, extent)) {
        Warn(L"Not a GIF-File !");
        return nullptr;
    }
    File f = Open(path, "rb");
    if (!f) {
        Warn(L"GIF-Datei nicht lesbar!");
        return nullptr;
    }
    char signature[6] = {};
    if (std::fread(signature, 1, 6, f.get()) != 6 || std::memcmp(signature, "GIF", 3) != 0) {
        Warn(L"No GIF!");
        return nullptr;
    }
    if (std::memcmp(signature + 3, "87a", 3) != 0 && std::memcmp(signature + 3, "89a", 3) != 0) {
        std::wstring text = L"Unbekannte GIF-Version: ";
        // The cast through uint8_t keeps bytes above 0x7F from turning negative where char is
        // signed.
        for (int i = 3; i < 6; ++i) text += wchar_t(uint8_t(signature[i]));
        text += L"\n\rWeiter?";
        if (fw::ShowMessage(text, fw::MB_OKCANCEL | fw::MB_ICONQUESTION | fw::MB_TASKMODAL, L"RASTEX_GIF_DLL",
                            nullptr) == fw::IDCANCEL)
            return nullptr;
    }
    uint32_t screenWidth = 0, screenHeight = 0;
    uint8_t screen[3];
    if (!Read16(f.get(), screenWidth) || !Read16(f.get(), screenHeight) ||
        std::fread(screen, 1, sizeof screen, f.get()) != sizeof screen) {
        Warn(kDamaged);
        return nullptr;
    }
    const unsigned flags = screen[0];
    const unsigned s = flags & 7;
    // The size field s stands for 2^(s+1) colours, rounded up to a depth the bitmap uses: s 2 is 8
    // colours and takes 4 bits, s 4 is 32 colours and takes 8. The table therefore holds at least
    // the colours a global table brings.
    const unsigned depth = s == 0 ? 1 : s <= 3 ? 4 : 8;
    const uint64_t width = extent.right ? extent.right : screenWidth;
    const uint64_t height = extent.bottom ? extent.bottom : screenHeight;
    // The file's data must be able to give the picture one index a pixel.
    if (!PlausiblePicture(width, height, depth, width * height, BytesLeft(f.get()), kRatioLzw)) {
        Warn(kDamaged);
        return nullptr;
    }
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = int32_t(width);
    h.biHeight = int32_t(height);
    h.biPlanes = 1;
    h.biBitCount = uint16_t(depth);
    h.biCompression = BI_RGB;
    h.biSizeImage = uint32_t(Stride(uint64_t(h.biWidth), depth) * uint64_t(h.biHeight));
    h.biXPelsPerMeter = h.biYPelsPerMeter = kDefaultPelsPerMeter;
    h.biClrUsed = 1u << depth;
    OwnedDib dib(NewDib(h, h.biClrUsed));
    if (!dib) {
        Warn(L"Zu wenig Speicher für DIB vorhanden!");
        return nullptr;
    }
    int images = 0;
    Placed placed;
    g_bConversionCancelled = 0;
    const std::wstring name(path);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // shown.
    fw::ProgressReport progress(name.substr(name.find_last_of(L"/\\") + 1));
    {
        fw::GlobalLockScope lock(dib.get());
        Picture pic;
        pic.block = lock.bytes();
        pic.header = reinterpret_cast<BITMAPINFOHEADER*>(pic.block);
        pic.colours = reinterpret_cast<RGBQUAD*>(pic.block + 40);
        pic.pixels = pic.block + 40 + 4 * uint64_t(h.biClrUsed);
        pic.stride = Stride(uint64_t(h.biWidth), depth);
        if (flags & 0x80) {
            pic.header->biClrImportant = 1u << (s + 1);
            ReadColours(f.get(), pic.colours, pic.header->biClrImportant);
        }
        // Later images are drawn over earlier ones until the terminator, the end of the file or a
        // failure. After a failure what has been drawn so far is still returned.
        for (bool more = true; more;) {
            const int block = std::fgetc(f.get());
            if (block < 0 || block == ';') break;
            switch (block) {
            case 0: break;
            case '!': SkipExtension(f.get()); break;
            case ',':
                if (ReadImage(f.get(), pic, placed, images == 0, progress))
                    ++images;
                else
                    more = false;
                break;
            default:
                Warn(L"Illegaler GIF-Block!");
                more = false;
                break;
            }
        }
    }
    f.reset();
    // Cancelled: no picture and no warning.
    if (progress.Cancelled()) {
        g_bConversionCancelled = 1;
        return nullptr;
    }
    // The bitmap reaches from the screen's corner to the image's far edges, so a lone image with
    // an offset leaves a margin: left 10 and width 100 make it 110 wide. The crop removes that
    // margin and yields 24 bits instead of the indexed depth.
    if (images == 1 && (placed.width != uint32_t(h.biWidth) || placed.height != uint32_t(h.biHeight)))
        return CropDIB(dib.get(), placed.left, placed.bottom, placed.width, placed.height);
    return dib.release();
}

// Returns 1 on success and 0 on failure or when the dialog is not confirmed; in that last case no
// file has been opened yet.
int ConvertDIBtoGIF(const wchar_t* path, HDIB dib, int showDialog)
{
    if (!dib) {
        Warn(L"No DIB!");
        return 0;
    }
    GifOptions& record = rastex::GifRecord();
    record = GifOptions{};
    if (showDialog) {
        rastex::GifDialogModel model(record);
        if (rastex::FormatDialogs().Show(model) != fw::IDOK) return 0;
    }
    return ConvertDIBtoGIFEx(path, dib, &record);
}

namespace {

// Ties the progress window to a scope so that each return of the writer takes it down; copying is
// barred because a second destructor would destroy it again.
struct ProgressWindow {
    ProgressWindow() { g_hProgressDlg = OpenConversionDialog(kDlgGIFConversion); }
    ~ProgressWindow() { fw::Progress().Destroy(g_hProgressDlg); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
};

bool Put16(std::FILE* f, uint32_t v)
{
    return std::fputc(int(v & 0xff), f) != EOF && std::fputc(int(v >> 8 & 0xff), f) != EOF;
}

// 2^depth red, green, blue triples; black beyond the bitmap's entries.
bool PutColours(std::FILE* f, const RGBQUAD* colours, uint64_t count, unsigned depth)
{
    // Always the full size for the depth, 768 bytes at 8 bits, since the size field in the file
    // promises that many entries.
    std::vector<uint8_t> table(3u << depth, 0);
    for (uint64_t i = 0; i < count && i < (1u << depth); ++i) {
        table[3 * i] = colours[i].rgbRed;
        table[3 * i + 1] = colours[i].rgbGreen;
        table[3 * i + 2] = colours[i].rgbBlue;
    }
    return std::fwrite(table.data(), 1, table.size(), f) == table.size();
}

// Relies on the caller's checks: 1, 4 or 8 uncompressed bits, sides of at most 65535 and a block
// that holds all rows.
int WriteImage(std::FILE* f, const uint8_t* block, const BITMAPINFOHEADER& h, const GifOptions& options)
{
    const rastex::Layout l = rastex::LayoutOf(h);
    const unsigned depth = h.biBitCount;
    const uint32_t width = uint32_t(l.width), height = uint32_t(l.rows);
    const auto* colours = reinterpret_cast<const RGBQUAD*>(block + h.biSize);
    bool ok = std::fputc(',', f) != EOF && Put16(f, 0) && Put16(f, 0) && Put16(f, width) && Put16(f, height);
    // The local-table bit is the reverse of the global one in the screen descriptor, so exactly
    // one table is announced. The low bits hold depth - 1, so 7 announces 256 colours.
    const int flags = (options.globalColorTable ? 0 : 0x80) | (options.interlaced ? 0x40 : 0) | int(depth - 1);
    ok = ok && std::fputc(flags, f) != EOF;
    if (!options.globalColorTable) ok = ok && PutColours(f, colours, l.colors, depth);
    // The added byte keeps the request above zero, for which malloc may return null.
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
        static_cast<uint8_t*>(std::malloc(uint64_t(width) * height + 1)), &std::free);
    if (!buffer) {
        Warn(L"Zu wenig Speicher für Bitmap vorhanden!");
        return 0;
    }
    std::vector<uint32_t> place;
    if (options.interlaced) place = InterlacePlaces(height);
    const uint8_t* pixels = block + l.pixelOffset;
    for (uint32_t r = 0; r < height; ++r) {
        const uint32_t line = place.empty() ? r : place[r];
        // Flips the bottom-up rows and puts them in stream order in one step, so the encoder
        // simply runs through the buffer.
        GetIndexRow(pixels + l.stride * (height - 1 - r), buffer.get() + uint64_t(line) * width, width, depth);
    }
    // GIF allows no code size below 2, so one-bit pictures are coded with 2 as well.
    const int m = depth == 1 ? 2 : int(depth);
    ok = ok && std::fputc(m, f) != EOF;
    return rastex::GifLzwEncode(f, buffer.get(), width, height, m) && ok ? 1 : 0;
}

} // namespace

int ConvertDIBtoGIFEx(const wchar_t* path, HDIB dib, GifOptions* options)
{
    using namespace rastex;
    if (!dib) {
        Warn(L"Keine DIB vorhanden!");
        return 0;
    }
    const GifOptions o = options ? *options : GifOptions{};
    ProgressWindow progress;
    // Declared before f, so on an early return the file is closed before staged is destroyed.
    StagedPath staged(path);
    File f = Open(staged.c_str(), "wb");
    if (!f) {
        Warn(L"Unable to create GIF-File!");
        return 0;
    }
    if (o.format != 87 && o.format != 89) {
        Warn(L"Unknown GIF-Format!");
        return 0;
    }
    if (std::fwrite(o.format == 87 ? "GIF87a" : "GIF89a", 1, 6, f.get()) != 6) return 0;
    // Depths the format lacks go through 24 bits and its reduction.
    BITMAPINFOHEADER h{};
    if (!ReadHeader(dib, h)) return 0;
    // Owners of the intermediate bitmaps. source only borrows from them or from the caller, so
    // they must live until the encoding is done.
    OwnedDib wide, reduced, expanded;
    HDIB source = dib;
    // The steps are chained: 16 and 32 bits become 24, which the next test reduces to 8. The
    // header is read again after each step because the later tests depend on it.
    if (h.biBitCount == 16 || h.biBitCount == 32) {
        wide.reset(h.biBitCount == 16 ? DIB16To24(dib, 0) : DIB32To24(dib, 0));
        if (!wide) return 0;
        source = wide.get();
        ReadHeader(source, h);
    }
    if (h.biBitCount == 24) {
        reduced.reset(DIB24To8(source, o.gray));
        if (!reduced) return 0;
        source = reduced.get();
        ReadHeader(source, h);
    }
    if (IsCompressed(h)) {
        expanded.reset(RLEtoDIB(source));
        if (!expanded) return 0;
        source = expanded.get();
        ReadHeader(source, h);
    }
    const Layout l = LayoutOf(h);
    // The format stores sizes in 16 bits, hence the limit of 0xffff. BlockHolds must pass before
    // pointers into the block are used.
    if ((h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) || !BlockHolds(source, l) || l.width > 0xffff ||
        l.rows > 0xffff || h.biSize < 40) {
        Warn(L"Keine gültige DIB!");
        return 0;
    }
    fw::GlobalLockScope lock(source);
    const uint8_t* block = lock.bytes();
    const unsigned depth = h.biBitCount;
    std::FILE* out = f.get();
    bool ok = Put16(out, uint32_t(l.width)) && Put16(out, uint32_t(l.rows));
    // Table flag, colour resolution and table size in one byte: depth 8 with a global table gives
    // 0x80 | 0x70 | 7 = 0xF7. The two zeros after it are the background index and the aspect
    // ratio.
    ok = ok && std::fputc((o.globalColorTable ? 0x80 : 0) | int(depth - 1) << 4 | int(depth - 1), out) != EOF;
    ok = ok && std::fputc(0, out) != EOF && std::fputc(0, out) != EOF;
    if (o.globalColorTable)
        ok = ok && PutColours(out, reinterpret_cast<const RGBQUAD*>(block + h.biSize), l.colors, depth);
    int result = WriteImage(out, block, h, o);
    if (g_bConversionCancelled) {
        staged.Discard();
        return 0;
    }
    if (std::fputc(';', out) == EOF || !ok) result = 0;
    // Buffered bytes may fail to reach the disk only at fclose, so its result counts. Commit is
    // tried only after a close without error.
    if (std::fclose(f.release()) != 0 || !staged.Commit()) result = 0;
    return result;
}
