/*
 * Converts bitmaps between 1, 4, 8, 16, 24 and 32 bits. Widen and LookUp do the single steps
 * upward, ReduceWorkingCopy the steps down from 24 bits with error diffusion, and Chain joins
 * steps for the longer ways, freeing the bitmaps in between. The public converters return a new
 * bitmap and leave their input as it was. _DIB24To1 and _DIB24To4 do write into their input, so
 * the chains put a step before them that makes a fresh 24-bit bitmap.
 */
#include "rastex/DepthConversion.h"

#include "rastex/DibAccess.h"
#include "rastex/WholeBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

using rastex::Layout;
using rastex::OwnedDib;
using rastex::Warn;

namespace rastex {

// The position is the pixel value in 4-bit results, and _DIB24To4 copies the table in this order.
// Of equally near colours the earlier one wins, so reordering can change pictures.
const Rgb kFixedPalette16[16] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {128, 128, 128}, {192, 192, 192}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

// The square is enough for comparing, so no root is taken. With byte channels the largest value is
// 3 * 255 * 255 = 195075, well within 32 bits.
int32_t ColorDistance2(int32_t dr, int32_t dg, int32_t db)
{
    return dr * dr + dg * dg + db * db;
}

int FindNearestPaletteIndex(int red, int green, int blue, int count, const BITMAPINFOHEADER* header)
{
    // The table is found by the header's own size, so headers longer than 40 bytes work too, as
    // long as four-byte entries follow directly.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + header->biSize);
    // Out-of-range channels wrap rather than clamp: 256 becomes 0 and -1 becomes 255.
    red &= 0xFF;
    green &= 0xFF;
    blue &= 0xFF;
    int best = 0;
    int32_t bestDistance = 3 * 255 * 255;
    for (int i = 1; i < count; ++i) {
        const int32_t d = ColorDistance2(table[i].rgbRed - red, table[i].rgbGreen - green, table[i].rgbBlue - blue);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace rastex

namespace {

// One converter's warnings. A null rle leaves out the compression test; memory is not used by
// Check, so converters that hand that text to LookUp themselves leave it null.
struct Texts {
    const wchar_t* noDib;
    const wchar_t* os2;
    const wchar_t* depth;
    const wchar_t* rle;
    const wchar_t* memory;
};

// The tests every converter makes, in the order of the table's columns.
bool Check(HDIB dib, BITMAPINFOHEADER& h, unsigned bits, const Texts& t)
{
    // ReadHeader fills h, which the callers go on using once Check has returned true. The later
    // tests depend on it, so this one comes first.
    if (!dib || !rastex::ReadHeader(dib, h)) {
        Warn(t.noDib);
        return false;
    }
    if (h.biSize != 40) {
        Warn(t.os2);
        return false;
    }
    if (h.biBitCount != bits) {
        Warn(t.depth);
        return false;
    }
    if (t.rle && rastex::IsCompressed(h)) {
        Warn(t.rle);
        return false;
    }
    return true;
}

BITMAPINFOHEADER ResultHeader(const BITMAPINFOHEADER& src, unsigned bits, uint32_t used, uint32_t important)
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = src.biWidth;
    h.biHeight = src.biHeight;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bits);
    // Signs are dropped for the size but kept in width and height. Five pixels at 24 bits take 15
    // bytes, padded to 16, so two rows make 32.
    h.biSizeImage = uint32_t(rastex::Stride(rastex::Magnitude(src.biWidth), bits) * rastex::Magnitude(src.biHeight));
    h.biXPelsPerMeter = src.biXPelsPerMeter;
    h.biYPelsPerMeter = src.biYPelsPerMeter;
    h.biClrUsed = used;
    h.biClrImportant = important;
    return h;
}

// The source block must hold its rows and the result fit its fields.
HDIB NewResult(HDIB src, const Layout& l, const BITMAPINFOHEADER& h, uint64_t colors, const wchar_t* memory)
{
    // A source block too short for its rows and a failed allocation both end here with the same
    // warning. The converters rely on the new block being zero where they do not write.
    HDIB out = rastex::BlockHolds(src, l) ? rastex::NewDib(h, colors) : nullptr;
    if (!out) Warn(memory);
    return out;
}

// Widens 1 to 4 or 4 to 8 bits: each source index becomes one output index.
HDIB Widen(HDIB dib, unsigned from, const Texts& t)
{
    BITMAPINFOHEADER h;
    if (!Check(dib, h, from, t)) return nullptr;
    const unsigned to = from == 1 ? 4 : 8;
    const uint32_t tableSize = 1u << to;
    const Layout l = rastex::LayoutOf(h);
    // A source table larger than the new one is cut, so the copy stays inside the result.
    const uint64_t copied = std::min<uint64_t>(l.colors, tableSize);
    // The header announces the full new table, while the important count keeps how many colours
    // the source had.
    const BITMAPINFOHEADER r = ResultHeader(h, to, tableSize, uint32_t(l.colors));
    HDIB out = NewResult(dib, l, r, tableSize, t.memory);
    if (!out) return nullptr;
    fw::GlobalLockScope src(dib), dst(out);
    std::memcpy(dst.bytes() + 40, src.bytes() + 40, 4 * copied);
    const uint64_t outStride = rastex::Stride(l.width, to);
    const uint8_t* s = src.bytes() + l.pixelOffset;
    uint8_t* d = dst.bytes() + 40 + 4 * uint64_t(tableSize);
    if (from == 1) {
        // Each pair of source bits makes one byte of two nibbles: four bytes per source byte.
        uint8_t spread[256][4];
        // The table maps a source byte to its four output bytes: 10110001 splits into 10, 11, 00
        // and 01 and gives 0x10, 0x11, 0x00 and 0x01.
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned p = 0; p < 4; ++p)
                spread[v][p] = uint8_t(((v >> (7 - 2 * p)) & 1) << 4 | ((v >> (6 - 2 * p)) & 1));
        const uint64_t bytes = (l.width + 7) / 8;
        for (uint64_t y = 0; y < l.rows; ++y) {
            const uint8_t* sr = s + l.stride * y;
            uint8_t* dr = d + outStride * y;
            // The last source byte may reach past the output row's end.
            const uint64_t whole = std::min(bytes, outStride / 4);
            for (uint64_t k = 0; k < whole; ++k) std::memcpy(dr + 4 * k, spread[sr[k]], 4);
            for (uint64_t k = whole; k < bytes; ++k)
                for (uint64_t p = 0; p < 4 && 4 * k + p < outStride; ++p) dr[4 * k + p] = spread[sr[k]][p];
        }
    } else {
        // An odd width writes one index more than the row has pixels: five pixels are three source
        // bytes and six output bytes. The padding to 8 takes the extra one.
        const uint64_t bytes = (l.width + 1) / 2;
        for (uint64_t y = 0; y < l.rows; ++y) {
            const uint8_t* sr = s + l.stride * y;
            uint8_t* dr = d + outStride * y;
            for (uint64_t k = 0; k < bytes; ++k) {
                // The high nibble is the left pixel: 0x3A becomes 3 and then 10.
                dr[2 * k] = sr[k] >> 4;
                dr[2 * k + 1] = sr[k] & 0x0F;
            }
        }
    }
    return out;
}

enum class Lookup { Indexed, Words, Quads };

// Output row i comes from source row rowOffset + i. With four rows and an offset of 1, rows 0 to 2
// take source rows 1 to 3 and row 3 is left unwritten. The callers have tested the depth that
// belongs to kind and the 40-byte header on which the table's address rests.
HDIB LookUp(HDIB dib, const BITMAPINFOHEADER& h, unsigned rowOffset, Lookup kind, const wchar_t* memory)
{
    const Layout l = rastex::LayoutOf(h);
    const BITMAPINFOHEADER r = ResultHeader(h, 24, 0, 0);
    HDIB out = NewResult(dib, l, r, 0, memory);
    if (!out) return nullptr;
    fw::GlobalLockScope src(dib), dst(out);
    if (!src.get()) {
        fw::GlobalFree(out);
        return nullptr;
    }
    const uint64_t outStride = rastex::Stride(l.width, 24);
    const uint8_t* s = src.bytes() + l.pixelOffset;
    const auto* table = reinterpret_cast<const RGBQUAD*>(src.bytes() + 40);
    uint8_t* d = dst.bytes() + 40;
    for (uint64_t i = 0; i < l.rows; ++i) {
        // Added in 64 bits, so a very large offset ends the loop instead of wrapping back to a
        // valid row.
        const uint64_t row = uint64_t(rowOffset) + i;
        if (row >= l.rows) break; // the rest stays black
        const uint8_t* sr = s + l.stride * row;
        uint8_t* dr = d + outStride * i;
        switch (kind) {
        case Lookup::Indexed:
            for (uint64_t x = 0; x < l.width; ++x, dr += 3) {
                const uint8_t index = sr[x];
                // An index beyond the table leaves the pixel black; reading on would take pixel
                // bytes for colours. The loop header still moves dr to the next pixel.
                if (index >= l.colors) continue;
                dr[0] = table[index].rgbBlue;
                dr[1] = table[index].rgbGreen;
                dr[2] = table[index].rgbRed;
            }
            break;
        case Lookup::Words:
            for (uint64_t x = 0; x < l.width; ++x, dr += 3) {
                // Low byte first, five bits a channel with blue lowest; the top bit is ignored.
                // The largest channel value is 31 * 8 = 248, so 0x7FFF becomes 248, 248, 248 and
                // not full white.
                const unsigned v = unsigned(sr[2 * x]) | unsigned(sr[2 * x + 1]) << 8;
                dr[0] = uint8_t((v & 31) * 8);
                dr[1] = uint8_t(((v >> 5) & 31) * 8);
                dr[2] = uint8_t(((v >> 10) & 31) * 8);
            }
            break;
        case Lookup::Quads:
            // The first three bytes are already in the order of the result; the fourth is dropped.
            for (uint64_t x = 0; x < l.width; ++x, dr += 3, sr += 4) {
                dr[0] = sr[0];
                dr[1] = sr[1];
                dr[2] = sr[2];
            }
            break;
        }
    }
    return out;
}

// The next pixel, the one below and the one below and right take 3/8, 3/8
// and 1/4 of each channel's error.
inline void Spread(uint8_t* p, int e, int numerator, int denominator)
{
    // Multiplied before divided, or small errors would vanish: 5 * 3 / 8 is 1, while 5 / 8 is 0.
    // Without the clamp a bright pixel could wrap to dark.
    const int v = int(*p) + e * numerator / denominator;
    *p = uint8_t(std::clamp(v, 0, 255));
}

// Expects below at the pixel's own column. Shares past an edge are dropped, and rounding toward
// zero loses a little more: of an error of 5, three neighbours take 1 each.
void Diffuse(uint8_t* pixel, uint8_t* below, bool lastInRow, bool lastRow, const int error[3])
{
    for (int c = 0; c < 3; ++c) {
        if (!lastInRow) Spread(pixel + 3 + c, error[c], 3, 8);
        if (!lastRow) {
            Spread(below + c, error[c], 3, 8);
            if (!lastInRow) Spread(below + 3 + c, error[c], 1, 4);
        }
    }
}

// The working copy's rows start behind its colour table, as every bitmap's do.
template <typename Choose>
void ReduceWorkingCopy(uint8_t* pixels, const Layout& l, Choose choose)
{
    // The order matters: a pixel is chosen after its left and previous-row neighbours have added
    // their errors. choose must store the output itself and return a colour that outlives the
    // call, as the reference is used after it; both callers return entries of static tables.
    for (uint64_t y = 0; y < l.rows; ++y) {
        uint8_t* row = pixels + l.stride * y;
        const bool lastRow = y + 1 == l.rows;
        // On the last row this just keeps the pointer valid, as Diffuse does not write through it
        // then.
        uint8_t* next = lastRow ? row : row + l.stride;
        for (uint64_t x = 0; x < l.width; ++x) {
            uint8_t* p = row + 3 * x;
            const rastex::Rgb& chosen = choose(p, y, x);
            const int error[3] = {int(p[0]) - chosen.blue, int(p[1]) - chosen.green, int(p[2]) - chosen.red};
            Diffuse(p, next + 3 * x, x + 1 == l.width, lastRow, error);
        }
    }
}

} // namespace

namespace rastex {

HDIB _DIB24To1(HDIB work)
{
    BITMAPINFOHEADER h;
    if (!Check(work, h, 24,
               {L"_DIB24To1: No DIB!", L"_DIB24To1: OS/2-Bitmaps not supported!", L"_DIB24To1: No 24-Bit-DIB!", nullptr,
                L"_DIB24To1: Out of memory!"}))
        return nullptr;
    const Layout l = LayoutOf(h);
    const BITMAPINFOHEADER r = ResultHeader(h, 1, 2, 2);
    HDIB out = NewResult(work, l, r, 2, L"_DIB24To1: Out of memory!");
    if (!out) return nullptr;
    fw::GlobalLockScope src(work), dst(out);
    auto* table = reinterpret_cast<RGBQUAD*>(dst.bytes() + 40);
    // Entry 0 stays black because the new block is zero.
    table[1] = RGBQUAD{255, 255, 255, 0};
    // Behind 40 bytes of header and two entries of four bytes.
    uint8_t* d = dst.bytes() + 48;
    const uint64_t outStride = Stride(l.width, 1);
    static const Rgb kBlackWhite[2] = {{0, 0, 0}, {255, 255, 255}};
    ReduceWorkingCopy(src.bytes() + l.pixelOffset, l, [&](const uint8_t* p, uint64_t y, uint64_t x) -> const Rgb& {
        // The shift binds before the comparison, so brightness 128 and above is white. The weights
        // add up to 256.
        const unsigned white = (77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8 > 127 ? 1 : 0;
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Bits are set and not
        // cleared, which needs a zeroed result.
        if (white) d[outStride * y + x / 8] |= uint8_t(0x80 >> (x % 8));
        return kBlackWhite[white];
    });
    return out;
}

HDIB _DIB24To4(HDIB work)
{
    BITMAPINFOHEADER h;
    if (!Check(work, h, 24,
               {L"_DIB24To4: No DIB!", L"_DIB24To4: Keine Unterstützung für OS/2-Bitmaps!",
                L"_DIB24To4: Es liegt keine 24-Bit-DIB vor!", nullptr, L"_DIB24to4: Out of memory!"}))
        return nullptr;
    const Layout l = LayoutOf(h);
    const BITMAPINFOHEADER r = ResultHeader(h, 4, 16, 16);
    // Held by an owner because the allocation below can still fail and return early.
    OwnedDib out(NewResult(work, l, r, 16, L"_DIB24to4: Out of memory!"));
    if (!out) return nullptr;
    std::vector<uint32_t> cube;
    try {
        cube.resize(32768);
    } catch (const std::bad_alloc&) {
        Warn(L"_DIB24To4: Zu wenig Speicher für Farbwürfel vorhanden!");
        return nullptr;
    }
    // Matching 32768 cells once leaves one lookup per pixel instead of sixteen distances. A white
    // pixel falls in the cell at 248, 248, 248, at a distance of 3 * 49 = 147 from white, and so
    // still finds it.
    for (uint32_t cell = 0; cell < 32768; ++cell) {
        const int r5 = int(cell >> 10) * 8, g5 = int((cell >> 5) & 31) * 8, b5 = int(cell & 31) * 8;
        uint32_t best = 0;
        int32_t bestDistance = INT32_MAX;
        for (uint32_t i = 0; i < 16; ++i) {
            const Rgb& c = kFixedPalette16[i];
            const int32_t d = ColorDistance2(c.red - r5, c.green - g5, c.blue - b5);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        cube[cell] = best;
    }
    fw::GlobalLockScope src(work), dst(out.get());
    auto* table = reinterpret_cast<RGBQUAD*>(dst.bytes() + 40);
    for (int i = 0; i < 16; ++i)
        table[i] = RGBQUAD{kFixedPalette16[i].blue, kFixedPalette16[i].green, kFixedPalette16[i].red, 0};
    uint8_t* d = dst.bytes() + 40 + 64;
    const uint64_t outStride = Stride(l.width, 4);
    ReduceWorkingCopy(src.bytes() + l.pixelOffset, l, [&](const uint8_t* p, uint64_t y, uint64_t x) -> const Rgb& {
        // Uses the pixel with the errors it has received so far; the cell order must be that of
        // the loop above.
        const uint32_t index = cube[(uint32_t(p[2] >> 3) << 10) | (uint32_t(p[1] >> 3) << 5) | (p[0] >> 3)];
        uint8_t& b = d[outStride * y + x / 2];
        // The even pixel sets the whole byte, the odd one adds its low nibble: indices 9 and 4
        // give 0x90 and then 0x94. This depends on going from left to right.
        b = uint8_t(x % 2 == 0 ? index << 4 : b | index);
        return kFixedPalette16[index];
    });
    return out.release();
}

} // namespace rastex

HDIB DIB1To4(HDIB dib)
{
    return Widen(dib, 1,
                 {L"DIB1To4: Keine DIB vorhanden!", L"DIB1To4: OS/2-Bitmaps not supported!", L"DIB1To4: No 1-Bit-DIB!",
                  nullptr, L"DIB1To4: Out of memory!"});
}

HDIB DIB4To8(HDIB dib)
{
    return Widen(dib, 4,
                 {L"DIB4To8: No DIB!", L"DIB4To8: Keine Unterstützung für OS/2-Bitmaps!", L"DIB4To8: No 4-Bit-DIB!",
                  L"DIB4to8: No RLE-DIB!", L"DIB4To8: Out of memory!"});
}

// Serves as the way to 24 bits for 8, 16, 24 and 32 bits. A 24-bit source is copied, without
// regard to rowOffset, so the caller owns a separate bitmap here too. Depths of 1 and 4 give null
// without a warning; they must be widened first.
HDIB DIB8To24(HDIB dib, unsigned rowOffset)
{
    BITMAPINFOHEADER h;
    if (!dib) {
        Warn(L"DIB8To24: Keine DIB vorhanden!");
        return nullptr;
    }
    if (!rastex::ReadHeader(dib, h)) return nullptr;
    if (h.biSize != 40) {
        Warn(L"DIB8To24: OS/2-Bitmaps not supported!");
        return nullptr;
    }
    switch (h.biBitCount) {
    case 8: break;
    case 16: return DIB16To24(dib, rowOffset);
    case 32: return DIB32To24(dib, rowOffset);
    case 24: return CopyDIB(dib);
    default: return nullptr;
    }
    // Tested after the switch because the 16- and 32-bit converters make this test themselves.
    if (rastex::IsCompressed(h)) {
        Warn(L"DIB8To24: Es liegt eine RLE-DIB vor!");
        return nullptr;
    }
    return LookUp(dib, h, rowOffset, Lookup::Indexed, L"DIB8To24: Zu wenig Speicher für DIB vorhanden!");
}

HDIB DIB16To24(HDIB dib, unsigned rowOffset)
{
    BITMAPINFOHEADER h;
    if (!Check(dib, h, 16,
               {L"DIB16To24: Keine DIB vorhanden!", L"DIB16To24: OS/2-Bitmaps not supported!",
                L"DIB16To24: No 16-Bit-DIB!", L"DIB16To24: No RLE-DIB!", nullptr}))
        return nullptr;
    return LookUp(dib, h, rowOffset, Lookup::Words, L"DIB16To24: Out of memory!");
}

HDIB DIB32To24(HDIB dib, unsigned rowOffset)
{
    BITMAPINFOHEADER h;
    if (!Check(dib, h, 32,
               {L"DIB32To24: Keine DIB vorhanden!", L"DIB32To24: OS/2-Bitmaps not supported!",
                L"DIB32To24: No 32-Bit-DIB!", L"DIB32To24: No RLE-DIB!", nullptr}))
        return nullptr;
    return LookUp(dib, h, rowOffset, Lookup::Quads, L"DIB32To24: Out of memory!");
}

namespace {

// Runs the steps of a chain in turn, freeing every bitmap between them.
template <typename... Steps>
HDIB Chain(HDIB dib, const wchar_t* noDib, Steps... steps)
{
    if (!dib) {
        Warn(noDib);
        return nullptr;
    }
    // Owns the results of the steps, not the caller's bitmap, which is therefore not freed here.
    OwnedDib current;
    HDIB input = dib;
    for (auto step : {steps...}) {
        OwnedDib next(step(input));
        if (!next) return nullptr;
        // Frees the previous intermediate bitmap only now that the step reading it is done. If a
        // step fails, the last one is freed on return.
        current = std::move(next);
        input = current.get();
    }
    return current.release();
}

using Step = HDIB (*)(HDIB);
// Gives DIB8To24 the one-argument form that a Step must have.
HDIB To24(HDIB dib)
{
    return DIB8To24(dib, 0);
}

} // namespace

HDIB DIB1To8(HDIB dib)
{
    return Chain<Step, Step>(dib, L"DIB1To8: No DIB!", DIB1To4, DIB4To8);
}
HDIB DIB1To24(HDIB dib)
{
    return Chain<Step, Step, Step>(dib, L"DIB1To24: No DIB!", DIB1To4, DIB4To8, To24);
}
HDIB DIB4To24(HDIB dib)
{
    return Chain<Step, Step>(dib, L"DIB4To24: No DIB!", DIB4To8, To24);
}
// The copy takes the errors that _DIB24To1 writes into its input, so the caller's bitmap is
// spared.
HDIB DIB24To1(HDIB dib)
{
    return Chain<Step, Step>(dib, L"DIB24To1: No DIB!", CopyDIB, rastex::_DIB24To1);
}
// Needs no CopyDIB, because To24 makes a new bitmap. Through it 16-, 24- and 32-bit pictures are
// accepted as well.
HDIB DIB8To1(HDIB dib)
{
    return Chain<Step, Step>(dib, L"DIB8To1: Keine DIB vorhanden!", To24, rastex::_DIB24To1);
}
HDIB DIB4To1(HDIB dib)
{
    return Chain<Step, Step>(dib, L"DIB4To1: Keine DIB vorhanden!", DIB4To24, rastex::_DIB24To1);
}
HDIB DIB24To4(HDIB dib)
{
    return Chain<Step, Step>(dib, L"DIB24To4: Keine DIB vorhanden!", CopyDIB, rastex::_DIB24To4);
}
// Goes by way of 24 bits, so the result has the 16 fixed colours and not a selection from the
// source's table.
HDIB DIB8To4(HDIB dib)
{
    return Chain<Step, Step>(dib, L"DIB8To4: No DIB!", To24, rastex::_DIB24To4);
}
