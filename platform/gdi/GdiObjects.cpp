/*
 * Creates, copies and deletes the drawing objects behind the handles, and keeps a process-wide
 * count of the non-stock ones. Bitmaps do most of the work: pixels sit in a cairo image surface as
 * opaque 32-bit values, even for monochrome, and code that touches them directly goes Flush, Row,
 * then MarkDirty. CreateBitmap and BitmapFromDib both build a black Bitmap first and then
 * overwrite its rows with converted source pixels. Bad arguments and failed bitmap allocations
 * come back as null handles, so the std::bad_alloc thrown by the Bitmap constructor stops in the
 * functions here that create one.
 */
#include "platform/fw/BitmapInfo.h"
#include "platform/gdi/Device.h"
#include "platform/gdi/Gdi.h"
#include "platform/util/HugePages.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace gdi {

namespace {
size_t g_liveObjects = 0;

void SetFace(LOGFONTW& lf, const wchar_t* name)
{
    // Stops at 31 characters so the last of the 32 stays zero; the terminator comes from
    // LOGFONTW's zeroed array, so lf must be freshly made.
    for (size_t i = 0; i < 31 && name[i]; ++i) lf.lfFaceName[i] = name[i];
}

LOGFONTW StockFont(int32_t height, int32_t weight, uint8_t pitch, const wchar_t* face)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch;
    SetFace(lf, face);
    return lf;
}
} // namespace

Object::Object(Kind kind) : m_kind(kind)
{
    ++g_liveObjects;
}

Object::~Object()
{
    --g_liveObjects;
}

Object* MakeStock(Object* object)
{
    // Takes back the count the constructor added, so stock objects stay out of LiveObjectCount.
    // Call it once per object: a second call would lower the count again.
    object->m_stock = true;
    --g_liveObjects;
    return object;
}

size_t LiveObjectCount()
{
    return g_liveObjects;
}

// Drawing a plan touches pixels all over a screen-sized buffer: on large
// pages the address lookups stay cached. A view paints through a new buffer
// of the same size each time, so the last one is kept for the next rather
// than handed back to the system and faulted in again.
class Bitmap::LargePixels {
public:
    // Takes over the spare buffer only when its size matches exactly. A reused buffer still holds
    // the previous bitmap's pixels, so the owner has to overwrite them, as the Bitmap constructor
    // does with Fill.
    explicit LargePixels(size_t bytes) : m_bytes(util::HugePageBytes(bytes))
    {
        {
            // The inner scope releases the lock before a new buffer is allocated.
            Spare& spare = TheSpare();
            const std::lock_guard<std::mutex> guard(spare.lock);
            if (spare.data && spare.bytes == m_bytes) {
                m_data = spare.data;
                spare.data = nullptr;
                return;
            }
        }
        m_data = static_cast<unsigned char*>(util::AllocateHugePages(m_bytes));
    }
    ~LargePixels()
    {
        Spare& spare = TheSpare();
        const std::lock_guard<std::mutex> guard(spare.lock);
        // At most one spare is kept: the older one is freed and this buffer takes its place,
        // whatever its size. Freeing it this way relies on AllocateHugePages returning memory that
        // std::free accepts.
        std::free(spare.data);
        spare.data = m_data;
        spare.bytes = m_bytes;
    }
    LargePixels(const LargePixels&) = delete;
    LargePixels& operator=(const LargePixels&) = delete;

    unsigned char* Data() const { return m_data; }

private:
    struct Spare {
        std::mutex lock;
        unsigned char* data = nullptr;
        size_t bytes = 0;
        ~Spare() { std::free(data); }
    };
    // Made before the first large buffer, so it outlives them all.
    static Spare& TheSpare()
    {
        static Spare spare;
        return spare;
    }

    unsigned char* m_data = nullptr;
    size_t m_bytes;
};

Bitmap::Bitmap(int32_t width, int32_t height, int32_t bitsPerPixel)
    : Object(Kind::Bitmap), m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_bits(bitsPerPixel == 1 ? 1 : 32)
{
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, m_width);
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(m_height);
    // cairo reports a width it cannot handle as a stride of -1, which would turn into a huge byte
    // count. The stride test sends that case to cairo's own allocation, whose error status is
    // caught below.
    if (stride > 0 && bytes >= util::kHugePage) {
        m_pixels = std::make_unique<LargePixels>(bytes);
        m_surface =
            cairo_image_surface_create_for_data(m_pixels->Data(), CAIRO_FORMAT_ARGB32, m_width, m_height, stride);
    } else {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    }
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        // ~Bitmap does not run when the constructor throws, so the surface is released here. The
        // members and the Object base are still unwound, which returns the large buffer and
        // restores the live count.
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        throw std::bad_alloc();
    }
    m_data = cairo_image_surface_get_data(m_surface);
    m_stride = cairo_image_surface_get_stride(m_surface);
    // Gives every pixel opaque black (0xFF000000), also clearing whatever a reused buffer held.
    Fill(0);
}

Bitmap::~Bitmap()
{
    // Runs before the members are destroyed, so cairo lets go of the surface while its m_pixels
    // buffer still exists.
    if (m_surface) cairo_surface_destroy(m_surface);
}

COLORREF Bitmap::GetColor(int32_t x, int32_t y) const
{
    Flush();
    const uint32_t p = Pixel(x, y);
    // The pixel has red in bits 16 to 23 while a COLORREF has it in the low byte, so the channels
    // are taken apart and reassembled. x and y are not range-checked.
    return RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
}

void Bitmap::Flush() const
{
    cairo_surface_flush(m_surface);
}

void Bitmap::MarkDirty() const
{
    cairo_surface_mark_dirty(m_surface);
    // The half-size copy no longer matches the pixels. Pointers obtained earlier from Half dangle
    // after this call.
    m_half.reset();
}

const Bitmap* Bitmap::Half() const
{
    // The bitmap keeps ownership of the copy; callers must not delete it.
    if (m_half) return m_half.get();
    const int32_t w = (m_width + 1) / 2, h = (m_height + 1) / 2;
    std::unique_ptr<Bitmap> half;
    try {
        half = std::make_unique<Bitmap>(w, h, 32);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Flush();
    half->Flush();
    // Two channels at a time, 16 bits apart: four bytes sum to at most 1020.
    constexpr uint32_t kEven = 0x00FF00FFu;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* r0 = Row(2 * y);
        // With an odd height the last row has no partner and is paired with itself; x1 does the
        // same for columns. At width 5, w is 3 and x = 2 reads column 4 twice.
        const uint32_t* r1 = Row(std::min(2 * y + 1, m_height - 1));
        uint32_t* out = half->Row(y);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x0 = 2 * x, x1 = std::min(2 * x + 1, m_width - 1);
            const uint32_t a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
            // Adding 2 to each channel's sum before dividing by 4 rounds to nearest: 1, 2, 2, 2
            // sum to 7, and 9 >> 2 is 2. The shift also drops the upper channel's low bits into
            // the gap above the lower one, which the mask below removes.
            const uint32_t even = ((a & kEven) + (b & kEven) + (c & kEven) + (d & kEven) + 0x00020002u) >> 2;
            const uint32_t odd =
                (((a >> 8) & kEven) + ((b >> 8) & kEven) + ((c >> 8) & kEven) + ((d >> 8) & kEven) + 0x00020002u) >> 2;
            out[x] = (even & kEven) | ((odd & kEven) << 8);
        }
    }
    half->MarkDirty();
    half->m_reducible = true;
    m_half = std::move(half);
    return m_half.get();
}

void Bitmap::Fill(COLORREF color)
{
    Flush();
    const uint32_t p = 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
                       (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
    for (int32_t y = 0; y < m_height; ++y) std::fill_n(Row(y), m_width, p);
    MarkDirty();
}

HPEN CreatePen(int32_t style, int32_t width, COLORREF color)
{
    // Negative widths become 0.
    return new Pen(style, std::max(width, 0), color);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return new Brush(BS_SOLID, 0, color);
}

HBRUSH CreateHatchBrush(int32_t hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return new Brush(BS_SOLID, 0, color);
    return new Brush(BS_HATCHED, hatch, color);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    if (!bitmap) return nullptr;
    // The pixels are copied, so the brush does not depend on the bitmap afterwards. The alpha byte
    // is masked off to give 0x00RRGGBB.
    auto* brush = new Brush(BS_PATTERN, 0, 0);
    brush->patternWidth = bitmap->Width();
    brush->patternHeight = bitmap->Height();
    brush->patternMono = bitmap->IsMono();
    brush->pattern.resize(static_cast<size_t>(bitmap->Width()) * bitmap->Height());
    bitmap->Flush();
    for (int32_t y = 0; y < bitmap->Height(); ++y)
        for (int32_t x = 0; x < bitmap->Width(); ++x)
            brush->pattern[static_cast<size_t>(y) * bitmap->Width() + x] = bitmap->Pixel(x, y) & 0xFFFFFF;
    return brush;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf) return nullptr;
    return new Font(*lf);
}

HBITMAP CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1) return nullptr;
    const bool mono = bitsPerPixel == 1;
    if (!mono && bitsPerPixel != 32) return nullptr;
    Bitmap* bitmap = nullptr;
    try {
        bitmap = new Bitmap(width, height, mono ? 1 : 32);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The constructor has already filled it with black.
    if (!bits) return bitmap;
    const auto* src = static_cast<const uint8_t*>(bits);
    bitmap->Flush();
    if (mono) {
        // Rounds up to whole 16-bit words: 17 pixels take 4 bytes. No length is passed in, so the
        // caller must supply rowBytes * height bytes, or width * height 32-bit values for colour.
        const size_t rowBytes = ((static_cast<size_t>(width) + 15) / 16) * 2;
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* row = bitmap->Row(y);
            const uint8_t* s = src + rowBytes * y;
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            for (int32_t x = 0; x < width; ++x) row[x] = (s[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    } else {
        const auto* s = static_cast<const uint32_t*>(bits);
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* row = bitmap->Row(y);
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t c = s[static_cast<size_t>(y) * width + x];
                // The source's top byte is ignored and replaced by full alpha, since the surface
                // is premultiplied ARGB.
                row[x] = 0xFF000000u | (c & 0xFFFFFF);
            }
        }
    }
    bitmap->MarkDirty();
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC, int32_t width, int32_t height)
{
    // The device argument is not used; the result has 32 bits per pixel whatever is passed, and
    // BitmapFromDib relies on that by passing null.
    if (width <= 0 || height <= 0) return nullptr;
    try {
        return new Bitmap(width, height, 32);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool DeleteObject(HGDIOBJ object)
{
    if (!object || object->IsStock() || object->SelectionCount() > 0) return false;
    delete object;
    return true;
}

HGDIOBJ GetStockObject(int32_t index)
{
    // Built once, on the first call, and indexed directly by the stock constants, so the order
    // must follow them. The null entries fill the unused numbers 9 and 14 to 16.
    static Object* const objects[] = {
        MakeStock(new Brush(BS_SOLID, 0, RGB(255, 255, 255))),
        MakeStock(new Brush(BS_SOLID, 0, RGB(192, 192, 192))),
        MakeStock(new Brush(BS_SOLID, 0, RGB(128, 128, 128))),
        MakeStock(new Brush(BS_SOLID, 0, RGB(64, 64, 64))),
        MakeStock(new Brush(BS_SOLID, 0, RGB(0, 0, 0))),
        MakeStock(new Brush(BS_NULL, 0, 0)),
        MakeStock(new Pen(PS_SOLID, 1, RGB(255, 255, 255))),
        MakeStock(new Pen(PS_SOLID, 1, 0)),
        MakeStock(new Pen(PS_NULL, 0, 0)),
        nullptr,
        MakeStock(new Font(StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, L"Terminal"))),
        MakeStock(new Font(StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, L"Courier"))),
        MakeStock(new Font(StockFont(16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, L"MS Sans Serif"))),
        MakeStock(new Font(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, L"System"))),
        nullptr,
        nullptr,
        nullptr,
        MakeStock(new Font(StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, L"MS Shell Dlg"))),
        MakeStock(new Brush(BS_SOLID, 0, 0xFFFFFF, true)),
        MakeStock(new Pen(PS_SOLID, 1, 0, true)),
    };
    if (index < 0 || index >= static_cast<int32_t>(std::size(objects))) return nullptr;
    return objects[index];
}

bool GetObject(HFONT font, LOGFONTW* out)
{
    if (!font || !out) return false;
    *out = font->logFont;
    return true;
}

bool GetObject(HBITMAP bitmap, BITMAP* out)
{
    if (!bitmap || !out) return false;
    out->bmWidth = bitmap->Width();
    out->bmHeight = bitmap->Height();
    out->bmBitsPixel = bitmap->BitsPerPixel();
    return true;
}

HBITMAP BitmapFromDib(const BITMAPINFOHEADER* h, const RGBQUAD* colors, uint32_t colorCount, const uint8_t* bits,
                      size_t bitsBytes, int32_t width, int32_t height)
{
    // Headers longer than 40 bytes are accepted too.
    if (!h || !bits || h->biSize < 40 || h->biPlanes != 1 || h->biCompression != BI_RGB) return nullptr;
    const int32_t bpp = h->biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    const int64_t srcW = h->biWidth;
    // Widened before negating, because the most negative 32-bit height has no positive 32-bit
    // counterpart.
    const int64_t srcH = h->biHeight < 0 ? -static_cast<int64_t>(h->biHeight) : h->biHeight;
    if (srcW <= 0 || srcH <= 0) return nullptr;
    if (bpp <= 8 && (!colors || colorCount == 0)) return nullptr;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, giving 12 bytes. Even the
    // largest width and height keep the product below within 64 bits, so the size test cannot
    // wrap.
    const uint64_t stride = ((static_cast<uint64_t>(srcW) * bpp + 31) / 32) * 4;
    if (stride * static_cast<uint64_t>(srcH) > bitsBytes) return nullptr;
    // If either dimension is not positive, both fall back to the source size.
    if (width <= 0 || height <= 0) {
        width = static_cast<int32_t>(srcW);
        height = static_cast<int32_t>(srcH);
    }
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    if (!bitmap) return nullptr;
    const bool bottomUp = h->biHeight > 0;

    auto paletteColor = [&](uint32_t index) -> uint32_t {
        // An index past the table gives opaque black instead of reading beyond it.
        if (index >= colorCount) return 0xFF000000u;
        const RGBQUAD& q = colors[index];
        return 0xFF000000u | (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) |
               q.rgbBlue;
    };
    // Source column for each output column, worked out once for all rows. From 10 columns to 4, x
    // = 3 takes 30 / 4 = 7; the result stays below srcW.
    std::vector<int64_t> columns(static_cast<size_t>(width));
    // At its own width (one-row bands of a large picture) no column needs a division.
    for (int32_t x = 0; x < width; ++x) columns[x] = width == srcW ? x : static_cast<int64_t>(x) * srcW / width;

    bitmap->Flush();
    for (int32_t y = 0; y < height; ++y) {
        const int64_t sy = static_cast<int64_t>(y) * srcH / height;
        // Bottom-up data stores the top row last: with 3 rows, sy = 0 reads stored row 2.
        const uint8_t* row = bits + stride * static_cast<uint64_t>(bottomUp ? srcH - 1 - sy : sy);
        uint32_t* out = bitmap->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = columns[x];
            uint32_t p = 0;
            switch (bpp) {
            case 1: p = paletteColor((row[sx >> 3] >> (7 - (sx & 7))) & 1); break;
            // The left pixel of each pair is in the high four bits.
            case 4: p = paletteColor((row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0xF); break;
            case 8: p = paletteColor(row[sx]); break;
            case 16: {
                const uint32_t v = row[sx * 2] | (row[sx * 2 + 1] << 8);
                const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                // Widens 5 bits to 8 by repeating the top bits in the low ones, so 31 becomes 248
                // | 7 = 255 and 0 stays 0. Bit 15 is ignored.
                p = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
                break;
            }
            case 24: {
                const uint8_t* s = row + sx * 3;
                // Bytes are stored blue, green, red. The 32-bit case below has the same order and
                // ignores its fourth byte.
                p = 0xFF000000u | (static_cast<uint32_t>(s[2]) << 16) | (static_cast<uint32_t>(s[1]) << 8) | s[0];
                break;
            }
            default: {
                const uint8_t* s = row + sx * 4;
                p = 0xFF000000u | (static_cast<uint32_t>(s[2]) << 16) | (static_cast<uint32_t>(s[1]) << 8) | s[0];
                break;
            }
            }
            out[x] = p;
        }
    }
    bitmap->MarkDirty();
    return bitmap;
}

} // namespace gdi
