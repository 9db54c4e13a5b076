/*
 * Sizes rows and mip chains for the Direct3D 9 pixel formats and converts rows of pixels between
 * the uncompressed colour formats. The size helpers rest on one table, where 0 bytes marks an
 * unknown format, so callers can test that instead of keeping their own lists. Conversions go from
 * source bytes to 16-bit channels and from there to destination bytes, with shortcuts in
 * ConvertRow for a few pairs. Apart from one lookup table built on first use there is no shared
 * state, and the caller supplies the buffers.
 */
#include "platform/d3d/PixelFormat.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace d3d {

// Counts the base level and then one more for each halving until every side is 1. A side that
// reaches 1 stays there while the others go on: 256 x 64 takes eight halvings, set by the longer
// side, and gives 9.
uint32_t FullMipChain(uint32_t w, uint32_t h, uint32_t d)
{
    uint32_t n = 1;
    while (w > 1 || h > 1 || d > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        d = std::max(1u, d / 2);
        ++n;
    }
    return n;
}

// For block formats the byte count is that of a whole 4 x 4 block, so callers must look at the
// second field before multiplying by a width.
FormatLayout LayoutOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_L8:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_R3G3B2:
    case D3DFMT_A4L4: return {1, false};
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_A8P8:
    case D3DFMT_L16:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
    case D3DFMT_R16F: return {2, false};
    case D3DFMT_R8G8B8: return {3, false};
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_INDEX32:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F: return {4, false};
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F: return {8, false};
    case D3DFMT_A32B32G32R32F: return {16, false};
    case D3DFMT_DXT1: return {8, true};
    case D3DFMT_DXT3:
    case D3DFMT_DXT5: return {16, true};
    default: return {};
    }
}

// A partly covered block still takes its full size: a DXT1 row 5 pixels wide is (5 + 3) / 4 = 2
// blocks, or 16 bytes. The sum is done in 64 bits, so a width near the 32-bit limit does not wrap.
uint64_t RowBytes(D3DFORMAT format, uint32_t width)
{
    const FormatLayout l = LayoutOf(format);
    if (l.blocks) return uint64_t((width + 3ull) / 4) * l.bytes;
    return uint64_t(width) * l.bytes;
}

uint32_t RowCount(D3DFORMAT format, uint32_t height)
{
    const FormatLayout l = LayoutOf(format);
    if (!l.bytes) return 0;
    return l.blocks ? uint32_t((height + 3ull) / 4) : height;
}

// This list has to match the cases of UnpackRow and PackRow. A format named here but absent there
// would unpack as zeros and pack nothing.
bool IsConvertible(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_L8:
    case D3DFMT_A8: return true;
    default: return false;
    }
}

// Formats with an X channel have the bits but no meaning in them, so they count as having no
// alpha.
bool HasAlpha(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A8: return true;
    default: return false;
    }
}

namespace {

// A channel of n bits to 16 bits by repeating its bits.
inline uint16_t Widen(uint32_t v, int bits)
{
    uint32_t out = 0;
    // The copies step down by the channel width until they leave the 16 bits. For 5 bits the
    // shifts are 11, 6, 1 and -4, so 0x1F gives 0xF800 | 0x07C0 | 0x003E | 0x0001 = 0xFFFF, and
    // full intensity stays full.
    for (int shift = 16 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? v << shift : v >> -shift;
    return static_cast<uint16_t>(out);
}

// 16 bits to n bits, rounded to nearest.
inline uint32_t Narrow(uint32_t v, int bits)
{
    const uint32_t max = (1u << bits) - 1;
    // Adding half the divisor before dividing does the rounding. 32896 (8-bit 128) to 5 bits is
    // (32896 * 31 + 32767) / 65535 = 16. The product fits in 32 bits for widths up to 16.
    return (v * max + 32767u) / 65535u;
}

// These four helpers work byte by byte, so rows need no alignment and the result does not depend
// on the byte order of the processor.
inline uint32_t Le16(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8);
}
inline uint32_t Le32(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Luminance weights of the image helpers.
inline uint16_t Luminance(const Pixel16& p)
{
    // The weights add up to 1, so white stays at 65535, and the added half rounds before the cast
    // cuts off the fraction.
    const double l = 0.2125 * p.r + 0.7154 * p.g + 0.0721 * p.b;
    return static_cast<uint16_t>(l + 0.5);
}

// Holds the 8-bit to 5-bit and 6-bit results of Narrow, so the shortcut in ConvertRow gives the
// same pixels as the general path.
struct NarrowTables {
    std::array<uint8_t, 256> to5{}, to6{};
    NarrowTables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            to5[i] = uint8_t(Narrow(i * 257u, 5));
            to6[i] = uint8_t(Narrow(i * 257u, 6));
        }
    }
};
const NarrowTables& Tables()
{
    static const NarrowTables tables;
    return tables;
}

} // namespace

void UnpackRow(D3DFORMAT format, const uint8_t* s, Pixel16* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        Pixel16& p = out[i];
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: {
            const uint32_t v = Le32(s + 4 * i);
            p = {uint16_t(format == D3DFMT_A8R8G8B8 ? (v >> 24) * 257u : 0xFFFFu), uint16_t(((v >> 16) & 0xFF) * 257u),
                 uint16_t(((v >> 8) & 0xFF) * 257u), uint16_t((v & 0xFF) * 257u)};
            break;
        }
        case D3DFMT_R8G8B8: {
            const uint8_t* q = s + 3 * i;
            p = {0xFFFF, uint16_t(q[2] * 257u), uint16_t(q[1] * 257u), uint16_t(q[0] * 257u)};
            break;
        }
        case D3DFMT_R5G6B5: {
            const uint32_t v = Le16(s + 2 * i);
            p = {0xFFFF, Widen(v >> 11, 5), Widen((v >> 5) & 0x3F, 6), Widen(v & 0x1F, 5)};
            break;
        }
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
            const uint32_t v = Le16(s + 2 * i);
            // The single alpha bit becomes either 0 or full, and the X format ignores what is
            // stored in it.
            const uint16_t a = format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFFFF : 0;
            p = {a, Widen((v >> 10) & 0x1F, 5), Widen((v >> 5) & 0x1F, 5), Widen(v & 0x1F, 5)};
            break;
        }
        case D3DFMT_A4R4G4B4: {
            const uint32_t v = Le16(s + 2 * i);
            p = {Widen(v >> 12, 4), Widen((v >> 8) & 0xF, 4), Widen((v >> 4) & 0xF, 4), Widen(v & 0xF, 4)};
            break;
        }
        case D3DFMT_A2R10G10B10: {
            const uint32_t v = Le32(s + 4 * i);
            p = {Widen(v >> 30, 2), Widen((v >> 20) & 0x3FF, 10), Widen((v >> 10) & 0x3FF, 10), Widen(v & 0x3FF, 10)};
            break;
        }
        case D3DFMT_L8: {
            const uint16_t l = uint16_t(s[i] * 257u);
            p = {0xFFFF, l, l, l};
            break;
        }
        // An alpha-only pixel has black colour, which is what a conversion to a colour format then
        // writes.
        case D3DFMT_A8: p = {uint16_t(s[i] * 257u), 0, 0, 0}; break;
        default: p = {0, 0, 0, 0}; break;
        }
    }
}

void PackRow(D3DFORMAT format, const Pixel16* in, uint8_t* d, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Pixel16& p = in[i];
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: {
            const uint32_t a = format == D3DFMT_A8R8G8B8 ? Narrow(p.a, 8) : 0xFF;
            Put32(d + 4 * i, (a << 24) | (Narrow(p.r, 8) << 16) | (Narrow(p.g, 8) << 8) | Narrow(p.b, 8));
            break;
        }
        case D3DFMT_R8G8B8: {
            uint8_t* q = d + 3 * i;
            q[0] = uint8_t(Narrow(p.b, 8));
            q[1] = uint8_t(Narrow(p.g, 8));
            q[2] = uint8_t(Narrow(p.r, 8));
            break;
        }
        case D3DFMT_R5G6B5: Put16(d + 2 * i, (Narrow(p.r, 5) << 11) | (Narrow(p.g, 6) << 5) | Narrow(p.b, 5)); break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
            // One bit of alpha is set from the midpoint up: 8-bit 128 widens to 32896 and gives 1,
            // while 127 gives 0.
            const uint32_t a = format == D3DFMT_X1R5G5B5 ? 1 : Narrow(p.a, 1);
            Put16(d + 2 * i, (a << 15) | (Narrow(p.r, 5) << 10) | (Narrow(p.g, 5) << 5) | Narrow(p.b, 5));
            break;
        }
        case D3DFMT_A4R4G4B4:
            Put16(d + 2 * i, (Narrow(p.a, 4) << 12) | (Narrow(p.r, 4) << 8) | (Narrow(p.g, 4) << 4) | Narrow(p.b, 4));
            break;
        case D3DFMT_A2R10G10B10:
            Put32(d + 4 * i,
                  (Narrow(p.a, 2) << 30) | (Narrow(p.r, 10) << 20) | (Narrow(p.g, 10) << 10) | Narrow(p.b, 10));
            break;
        case D3DFMT_L8: d[i] = uint8_t(Narrow(Luminance(p), 8)); break;
        case D3DFMT_A8: d[i] = uint8_t(Narrow(p.a, 8)); break;
        default: break;
        }
    }
}

// The scratch row needs room for count pixels whenever no shortcut applies. Source and destination
// must not overlap, since the shortcuts copy with memcpy.
void ConvertRow(D3DFORMAT sf, const uint8_t* s, D3DFORMAT df, uint8_t* d, size_t count, Pixel16* scratch)
{
    // Equal formats need no unpacking, so this also serves formats that IsConvertible refuses,
    // such as depth or float ones.
    if (sf == df) {
        std::memcpy(d, s, RowBytes(sf, uint32_t(count)));
        return;
    }
    if ((sf == D3DFMT_A8R8G8B8 || sf == D3DFMT_X8R8G8B8) && df == D3DFMT_R5G6B5) {
        const NarrowTables& t = Tables();
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* q = s + 4 * i;
            const uint32_t v = (uint32_t(t.to5[q[2]]) << 11) | (uint32_t(t.to6[q[1]]) << 5) | t.to5[q[0]];
            d[2 * i] = uint8_t(v);
            d[2 * i + 1] = uint8_t(v >> 8);
        }
        return;
    }
    if (sf == D3DFMT_X8R8G8B8 && df == D3DFMT_A8R8G8B8) {
        for (size_t i = 0; i < count; ++i) {
            // Blue, green and red lie in the same first three bytes on both sides; only the fourth
            // has to be made opaque.
            std::memcpy(d + 4 * i, s + 4 * i, 3);
            d[4 * i + 3] = 0xFF;
        }
        return;
    }
    if (sf == D3DFMT_R8G8B8 && (df == D3DFMT_A8R8G8B8 || df == D3DFMT_X8R8G8B8)) {
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(d + 4 * i, s + 3 * i, 3);
            d[4 * i + 3] = 0xFF;
        }
        return;
    }
    UnpackRow(sf, s, scratch, count);
    PackRow(df, scratch, d, count);
}

} // namespace d3d
