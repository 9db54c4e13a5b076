/*
 * Turns image files, memory blocks and surfaces into Direct3D 9 textures, and expands packed
 * vertex format codes into element lists. Pixel work goes through ConvertImage, which copies,
 * converts or scales one image between two pitched buffers; the surface loaders and the file
 * loaders lock their target and call it. A file loader reads the file, replaces default arguments
 * with the file's values, has the matching check function adjust them to the device caps, creates
 * the texture and then fills its levels from the largest down. That order matters, since a level
 * the file lacks is made from the level above it. Block-compressed data is only copied, so a load
 * that would need it resized or converted fails with E_NOTIMPL.
 */
#include "platform/d3d/D3DX9Tex.h"

#include "platform/d3d/ImageFile.h"
#include "platform/d3d/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

using d3d::ComPtr;

// Walks the format code in the fixed order of the vertex layout and appends one element per
// component. XYZ with a normal and one two-float texture set gives offsets 0, 12 and 24. The list
// is built locally, so out stays untouched when the code is rejected. The caller's array must have
// room for the end marker too.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 out[MAX_FVF_DECL_SIZE])
{
    if (!out) return D3DERR_INVALIDCALL;
    constexpr DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                            D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR | 0xFFFF0000u;
    // The upper 16 bits pass as known because they hold the texture coordinate sizes; a bit
    // outside the mask would have no element to stand for it.
    if (fvf & ~known) return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> e;
    WORD offset = 0;
    // Elements are packed without padding in stream 0: each starts where the one before it ended,
    // so the order of the add calls decides the layout.
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        e.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = WORD(offset + size);
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
    case 0: break;
    case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12); break;
    case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16); break;
    case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16); break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
        // The blended position codes go up in steps of 2 from XYZRHW (4): XYZB1 is 6, giving (6 -
        // 4) / 2 = 1, and XYZB5 is 14, giving 5.
        const int betas = int(position - D3DFVF_XYZRHW) / 2;
        const DWORD last = fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
        // The last beta can hold the indices as bytes or as a colour, not both.
        if (last == (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) return D3DERR_INVALIDCALL;
        // When the last beta carries the indices it is not a weight: XYZB4 with LASTBETA_UBYTE4
        // gives three weights (12 bytes) and then 4 bytes of indices.
        const int weights = last ? betas - 1 : betas;
        // No element type holds more than four floats, so XYZB5 is accepted only with one of the
        // last-beta flags.
        if (weights > 4) return D3DERR_INVALIDCALL;
        // FLOAT1 to FLOAT4 have consecutive values, so three weights give FLOAT1 + 2 = FLOAT3.
        if (weights > 0) add(BYTE(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0, WORD(4 * weights));
        if (last)
            add(last == D3DFVF_LASTBETA_UBYTE4 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES,
                0, 4);
        break;
    }
    default: return D3DERR_INVALIDCALL;
    }
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field is four bits wide and can say up to 15, but the upper half of the code has
    // size bits for eight sets only.
    if (sets > 8) return D3DERR_INVALIDCALL;
    for (DWORD i = 0; i < sets; ++i) {
        static constexpr BYTE types[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                          D3DDECLTYPE_FLOAT1};
        static constexpr WORD sizes[4] = {8, 12, 16, 4};
        // Each set has two bits from bit 16 up, and their codes do not follow the float count: 0
        // means two floats, 1 three, 2 four and 3 one. Both tables are in that order and must stay
        // in step.
        const DWORD code = (fvf >> (16 + 2 * i)) & 3;
        add(types[code], D3DDECLUSAGE_TEXCOORD, BYTE(i), sizes[code]);
    }
    e.push_back(D3DDECL_END);
    std::copy(e.begin(), e.end(), out);
    return D3D_OK;
}

namespace d3d {

namespace {

// Reduces a filter argument to its kind in the low byte, dropping the option flags above it.
// Returns 0 for an unknown kind, which ConvertImage rejects; D3DX_DEFAULT has to be tested first,
// as its low byte is no valid kind.
DWORD FilterKind(DWORD filter)
{
    if (filter == D3DX_DEFAULT) return D3DX_FILTER_TRIANGLE;
    const DWORD kind = filter & 0xFF;
    return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX ? kind : 0;
}

// Expands the image to 16 bits per channel in tightly packed rows of w pixels, whatever the source
// pitch. A nonzero colorKey then turns matching pixels into transparent black; zero switches the
// key off.
void Unpack(const uint8_t* src, D3DFORMAT f, uint32_t pitch, uint32_t w, uint32_t h, std::vector<Pixel16>& out,
            D3DCOLOR colorKey)
{
    out.resize(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) UnpackRow(f, src + size_t(y) * pitch, out.data() + size_t(y) * w, w);
    if (!colorKey) return;
    for (Pixel16& p : out) {
        // The key has 8 bits per channel, so only the high byte of each channel is compared, alpha
        // included: 0xFFFF00FF matches opaque magenta but not a half-transparent one.
        const D3DCOLOR c =
            (uint32_t(p.a >> 8) << 24) | (uint32_t(p.r >> 8) << 16) | (uint32_t(p.g >> 8) << 8) | uint32_t(p.b >> 8);
        if (c == colorKey) p = {0, 0, 0, 0};
    }
}

// Area average of the source pixels under each destination pixel.
void BoxScale(const std::vector<Pixel16>& s, uint32_t sw, uint32_t sh, std::vector<Pixel16>& d, uint32_t dw,
              uint32_t dh)
{
    d.resize(size_t(dw) * dh);
    for (uint32_t y = 0; y < dh; ++y) {
        // The product is taken in 64 bits so that large sizes do not overflow. Source rows are
        // shared out by rounding down: 5 rows into 2 gives rows 0-1 and rows 2-4.
        const uint32_t y0 = uint32_t(uint64_t(y) * sh / dh);
        // At least one row is taken even when enlarging, where both bounds can round to the same
        // number; this also keeps the divisor n above zero.
        const uint32_t y1 = std::max(y0 + 1, uint32_t((uint64_t(y) + 1) * sh / dh));
        for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t x0 = uint32_t(uint64_t(x) * sw / dw);
            const uint32_t x1 = std::max(x0 + 1, uint32_t((uint64_t(x) + 1) * sw / dw));
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (uint32_t v = y0; v < y1; ++v)
                for (uint32_t u = x0; u < x1; ++u) {
                    const Pixel16& p = s[size_t(v) * sw + u];
                    a += p.a;
                    r += p.r;
                    g += p.g;
                    b += p.b;
                }
            const uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
            // Adding n / 2 rounds to nearest: 10 and 13 give (23 + 1) / 2 = 12.
            d[size_t(y) * dw + x] = {uint16_t((a + n / 2) / n), uint16_t((r + n / 2) / n), uint16_t((g + n / 2) / n),
                                     uint16_t((b + n / 2) / n)};
        }
    }
}

// Blends the four source pixels around each destination pixel's centre. It reads no more than
// those four, so a strong reduction skips source pixels that BoxScale would average in.
void LinearScale(const std::vector<Pixel16>& s, uint32_t sw, uint32_t sh, std::vector<Pixel16>& d, uint32_t dw,
                 uint32_t dh)
{
    d.resize(size_t(dw) * dh);
    for (uint32_t y = 0; y < dh; ++y) {
        // Maps pixel centres rather than corners, and clamps to the outer centres so the edge
        // repeats. From 2 rows to 4, the positions -0.25, 0.25, 0.75 and 1.25 become 0, 0.25, 0.75
        // and 1.
        const double fy = std::clamp((y + 0.5) * sh / dh - 0.5, 0.0, double(sh - 1));
        // On the last row y1 equals y0, which keeps the read inside the image.
        const uint32_t y0 = uint32_t(fy), y1 = std::min(y0 + 1, sh - 1);
        const double ty = fy - y0;
        for (uint32_t x = 0; x < dw; ++x) {
            const double fx = std::clamp((x + 0.5) * sw / dw - 0.5, 0.0, double(sw - 1));
            const uint32_t x0 = uint32_t(fx), x1 = std::min(x0 + 1, sw - 1);
            const double tx = fx - x0;
            const Pixel16& p00 = s[size_t(y0) * sw + x0];
            const Pixel16& p01 = s[size_t(y0) * sw + x1];
            const Pixel16& p10 = s[size_t(y1) * sw + x0];
            const Pixel16& p11 = s[size_t(y1) * sw + x1];
            auto mix = [&](uint16_t Pixel16::*c) {
                // The 16-bit operands are promoted to int, so a falling difference is negative
                // instead of wrapping.
                const double top = p00.*c + (p01.*c - p00.*c) * tx;
                const double bottom = p10.*c + (p11.*c - p10.*c) * tx;
                return uint16_t(top + (bottom - top) * ty + 0.5);
            };
            d[size_t(y) * dw + x] = {mix(&Pixel16::a), mix(&Pixel16::r), mix(&Pixel16::g), mix(&Pixel16::b)};
        }
    }
}

// The common halving of 8-bit four-channel pixels, straight on the bytes.
void HalveArgb8(const uint8_t* src, uint32_t sp, uint32_t sw, uint32_t sh, uint8_t* dst, uint32_t dp, uint32_t dw,
                uint32_t dh)
{
    for (uint32_t y = 0; y < dh; ++y) {
        // The clamps matter for a source one pixel high or wide, where the same row or column is
        // read twice. With an odd size above 1 the last row or column is not used: 5 columns into
        // 2 reads columns 0 to 3.
        const uint8_t* r0 = src + size_t(std::min(2 * y, sh - 1)) * sp;
        const uint8_t* r1 = src + size_t(std::min(2 * y + 1, sh - 1)) * sp;
        uint8_t* out = dst + size_t(y) * dp;
        for (uint32_t x = 0; x < dw; ++x) {
            const size_t a = size_t(std::min(2 * x, sw - 1)) * 4, b = size_t(std::min(2 * x + 1, sw - 1)) * 4;
            // The four channels are treated alike, so their order in memory does not matter. The +
            // 2 rounds to nearest: 1, 2, 2, 2 gives 9 >> 2 = 2.
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] = uint8_t((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) >> 2);
        }
    }
}

} // namespace

// Tries the cheap routes first: a plain copy, then a row-by-row conversion, then the direct
// halving, and last the route through unpacked 16-bit pixels that handles colour keys and general
// scaling. Pitches are in bytes, per row of blocks for compressed formats. The two buffers must
// not overlap, since rows are written while others are still to be read.
HRESULT ConvertImage(const uint8_t* src, D3DFORMAT sf, uint32_t sp, uint32_t sw, uint32_t sh, uint8_t* dst,
                     D3DFORMAT df, uint32_t dp, uint32_t dw, uint32_t dh, DWORD filter, D3DCOLOR colorKey)
{
    const DWORD kind = FilterKind(filter);
    if (!kind || !src || !dst || !sw || !sh || !dw || !dh) return D3DERR_INVALIDCALL;
    const bool same = sw == dw && sh == dh;
    // This comes before the other routes because they address single pixels. A colour key has no
    // effect on compressed data.
    if (LayoutOf(sf).blocks || LayoutOf(df).blocks) {
        // Compressed blocks are copied as they stand, never decoded.
        if (sf != df || !same) return E_NOTIMPL;
        const uint32_t rows = RowCount(sf, sh);
        const size_t bytes = size_t(RowBytes(sf, sw));
        for (uint32_t y = 0; y < rows; ++y) std::memcpy(dst + size_t(y) * dp, src + size_t(y) * sp, bytes);
        return D3D_OK;
    }
    // Equal format and size need no knowledge of the pixel layout, so this also serves formats
    // that cannot be converted; for those a colour key is ignored.
    if (sf == df && same && (!colorKey || !IsConvertible(sf))) {
        const size_t bytes = size_t(RowBytes(sf, sw));
        for (uint32_t y = 0; y < sh; ++y) std::memcpy(dst + size_t(y) * dp, src + size_t(y) * sp, bytes);
        return D3D_OK;
    }
    if (!IsConvertible(sf) || !IsConvertible(df)) return E_NOTIMPL;
    // Without a key, and with equal sizes or no filter, pixels map one to one from the top left
    // corner, so one scratch row is enough.
    if (!colorKey && (same || kind == D3DX_FILTER_NONE)) {
        std::vector<Pixel16> scratch(std::min(sw, dw));
        const uint32_t w = std::min(sw, dw), h = std::min(sh, dh);
        for (uint32_t y = 0; y < h; ++y)
            ConvertRow(sf, src + size_t(y) * sp, df, dst + size_t(y) * dp, w, scratch.data());
        // Without filtering, what the source does not cover is transparent black.
        const uint32_t db = LayoutOf(df).bytes;
        // Does nothing when the sizes are equal. Going from 2x2 to 4x4 it clears the right half of
        // the first two rows and the whole of the last two.
        for (uint32_t y = 0; y < dh; ++y) {
            uint8_t* row = dst + size_t(y) * dp;
            if (y >= h)
                std::memset(row, 0, size_t(dw) * db);
            else if (w < dw)
                std::memset(row + size_t(w) * db, 0, size_t(dw - w) * db);
        }
        return D3D_OK;
    }
    // A side of 1 stays 1, so the narrow end of a mip chain, such as 4x1 to 2x1, counts as halving
    // too.
    const bool halving = (dw == std::max(1u, sw / 2)) && (dh == std::max(1u, sh / 2));
    if (!colorKey && (kind == D3DX_FILTER_BOX || kind == D3DX_FILTER_TRIANGLE) && halving && sf == df &&
        (sf == D3DFMT_A8R8G8B8 || sf == D3DFMT_X8R8G8B8)) {
        HalveArgb8(src, sp, sw, sh, dst, dp, dw, dh);
        return D3D_OK;
    }
    std::vector<Pixel16> s, d;
    Unpack(src, sf, sp, sw, sh, s, colorKey);
    // Reached only with a colour key, since unfiltered copies without one have returned above. The
    // target starts as transparent black and the common top left part is copied over it.
    if (kind == D3DX_FILTER_NONE) {
        d.assign(size_t(dw) * dh, Pixel16{0, 0, 0, 0});
        for (uint32_t y = 0; y < std::min(sh, dh); ++y)
            std::copy_n(s.data() + size_t(y) * sw, std::min(sw, dw), d.data() + size_t(y) * dw);
    } else if (same) {
        // Same size with a key: the pixels are already final, so the buffers are exchanged instead
        // of copied.
        d.swap(s);
    } else if (kind == D3DX_FILTER_POINT) {
        // Each target pixel takes the source pixel at its scaled position, rounded down: 4 columns
        // into 2 picks columns 0 and 2.
        d.resize(size_t(dw) * dh);
        for (uint32_t y = 0; y < dh; ++y)
            for (uint32_t x = 0; x < dw; ++x)
                d[size_t(y) * dw + x] = s[size_t(uint64_t(y) * sh / dh) * sw + uint64_t(x) * sw / dw];
    } else if (kind == D3DX_FILTER_LINEAR) {
        LinearScale(s, sw, sh, d, dw, dh);
    } else {
        // Both the triangle and the box kind end here, and so does D3DX_DEFAULT, which FilterKind
        // maps to triangle.
        BoxScale(s, sw, sh, d, dw, dh);
    }
    for (uint32_t y = 0; y < dh; ++y) PackRow(df, d.data() + size_t(y) * dw, dst + size_t(y) * dp, dw);
    return D3D_OK;
}

} // namespace d3d

// Loads a rectangle of a memory image into a rectangle of a surface, scaling when their sizes
// differ. The srcRect is required, because the memory block does not carry its own size, while a
// null destRect means the whole surface. Both palettes are ignored.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dest, const PALETTEENTRY*, const RECT* destRect, const void* src,
                                  D3DFORMAT srcFormat, UINT srcPitch, const PALETTEENTRY*, const RECT* srcRect,
                                  DWORD filter, D3DCOLOR colorKey)
{
    if (!dest || !src || !srcRect || srcRect->left < 0 || srcRect->top < 0 || srcRect->right <= srcRect->left ||
        srcRect->bottom <= srcRect->top)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    if (FAILED(dest->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    const RECT dr = destRect ? *destRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
    if (dr.left < 0 || dr.top < 0 || dr.right <= dr.left || dr.bottom <= dr.top || UINT(dr.right) > desc.Width ||
        UINT(dr.bottom) > desc.Height)
        return D3DERR_INVALIDCALL;
    // The bytes value counts per block for compressed formats and per pixel otherwise; zero marks
    // a format that cannot be addressed.
    const d3d::FormatLayout sl = d3d::LayoutOf(srcFormat);
    if (!sl.bytes) return D3DXERR_INVALIDDATA;
    // src points at the image's origin, not at the rectangle. Compressed formats step in blocks of
    // 4x4 pixels: left 8 and top 4 start two blocks along in the second row of blocks.
    const auto* first = static_cast<const uint8_t*>(src) +
                        size_t(sl.blocks ? srcRect->top / 4 : srcRect->top) * srcPitch +
                        size_t(sl.blocks ? srcRect->left / 4 : srcRect->left) * sl.bytes;
    D3DLOCKED_RECT locked;
    // Locking with destRect makes pBits point at the rectangle's corner, so below only its width
    // and height are passed on.
    if (HRESULT hr = dest->LockRect(&locked, destRect, 0); FAILED(hr)) return hr;
    const HRESULT hr =
        d3d::ConvertImage(first, srcFormat, srcPitch, UINT(srcRect->right - srcRect->left),
                          UINT(srcRect->bottom - srcRect->top), static_cast<uint8_t*>(locked.pBits), desc.Format,
                          UINT(locked.Pitch), UINT(dr.right - dr.left), UINT(dr.bottom - dr.top), filter, colorKey);
    // Runs whether or not the conversion succeeded; the surface would otherwise stay locked after
    // an error.
    dest->UnlockRect();
    return hr;
}

// Copies the whole source surface to memory and hands it to D3DXLoadSurfaceFromMemory, which
// applies the source rectangle and does the remaining checks.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                   IDirect3DSurface9* src, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey)
{
    if (!dest || !src) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    if (FAILED(src->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    const RECT sr = srcRect ? *srcRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
    D3DLOCKED_RECT locked;
    if (HRESULT hr = src->LockRect(&locked, nullptr, D3DLOCK_READONLY); FAILED(hr)) return hr;
    // A copy, so that a surface may be loaded from itself.
    const uint32_t rows = d3d::RowCount(desc.Format, desc.Height);
    // The size is pitch times stored rows, which for compressed formats are rows of blocks.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(locked.pBits),
                              static_cast<const uint8_t*>(locked.pBits) + size_t(locked.Pitch) * rows);
    const UINT pitch = UINT(locked.Pitch);
    // The source has to be unlocked before the call below locks the target, as the two may be the
    // same surface and a locked surface cannot be locked again.
    src->UnlockRect();
    return D3DXLoadSurfaceFromMemory(dest, destPalette, destRect, copy.data(), desc.Format, pitch, srcPalette, &sr,
                                     filter, colorKey);
}

namespace {

// Smallest power of two not below v: 300 gives 512, 256 stays and 0 gives 1. The upper bound stops
// the shift from turning p into 0, which would loop forever for a v above 0x80000000.
uint32_t NextPow2(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// True for the values that stand for "choose for me"; sizes and level counts share them.
bool IsDefault(UINT v)
{
    return v == 0 || v == D3DX_DEFAULT || v == D3DX_DEFAULT_NONPOW2 || v == D3DX_FROM_FILE;
}

// The first format the device takes as a texture of the kind: the asked one,
// else the nearest with the same channels.
HRESULT ChooseFormat(IDirect3DDevice9* device, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT* format)
{
    D3DFORMAT asked = *format;
    // An unspecified format starts the search at 32-bit colour with alpha.
    if (asked == D3DFMT_UNKNOWN || asked == D3DFMT_FROM_FILE || UINT(asked) == D3DX_DEFAULT) asked = D3DFMT_A8R8G8B8;
    ComPtr<IDirect3D9> d3d;
    D3DDEVICE_CREATION_PARAMETERS creation{};
    D3DDISPLAYMODE mode{};
    // If the device cannot be queried, the wanted format is returned unchecked and the create call
    // has the last word.
    if (FAILED(device->GetDirect3D(d3d.Out())) || FAILED(device->GetCreationParameters(&creation)) ||
        FAILED(device->GetDisplayMode(0, &mode))) {
        *format = asked;
        return D3D_OK;
    }
    // The order is the preference. The asked format may appear twice, which costs only a second
    // query.
    std::vector<D3DFORMAT> candidates{asked};
    const bool alpha = d3d::HasAlpha(asked);
    if (asked == D3DFMT_L8 || asked == D3DFMT_A8)
        candidates.insert(candidates.end(), {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8});
    else if (alpha)
        candidates.insert(candidates.end(), {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A2R10G10B10});
    else
        candidates.insert(candidates.end(),
                          {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5});
    for (D3DFORMAT f : candidates) {
        if (SUCCEEDED(
                d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, usage, type, f))) {
            *format = f;
            return D3D_OK;
        }
    }
    // The caller's format is left as it was in this case.
    return D3DERR_NOTAVAILABLE;
}

} // namespace

// Adjusts the caller's values in place to what the device can create; each pointer except device
// may be null. The steps depend on their order: power of two, square, upper limit, and only then
// the level count, which needs the final size. Sizes and levels are already written when the
// format search fails.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* mipLevels, DWORD usage,
                                     D3DFORMAT* format, D3DPOOL)
{
    if (!device) return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    if (FAILED(device->GetDeviceCaps(&caps))) return D3DERR_INVALIDCALL;
    const bool keepNonPow2 = width && *width == D3DX_DEFAULT_NONPOW2;
    UINT w = width && !IsDefault(*width) ? *width : 256;
    UINT h = height && !IsDefault(*height) ? *height : 256;
    if (width && *width == D3DX_DEFAULT_NONPOW2) w = 256;
    // A 300x200 request becomes 512x256 on a device that needs powers of two.
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !keepNonPow2) {
        w = NextPow2(w);
        h = NextPow2(h);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
    // The inner max keeps the size at 1 or more even if the device reports a limit of 0.
    w = std::min(w, std::max(1u, caps.MaxTextureWidth));
    h = std::min(h, std::max(1u, caps.MaxTextureHeight));
    if (width) *width = w;
    if (height) *height = h;
    if (mipLevels) {
        const UINT full = d3d::FullMipChain(w, h);
        // Default values ask for the full chain, and a larger count is cut to it, so the result is
        // an explicit number.
        UINT levels = IsDefault(*mipLevels) ? full : std::min(*mipLevels, full);
        if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) levels = 1;
        // With automatic generation the application supplies the top level only, so the file
        // loader fills just that one.
        if (usage & D3DUSAGE_AUTOGENMIPMAP) levels = 1;
        *mipLevels = levels;
    }
    if (format) return ChooseFormat(device, usage, D3DRTYPE_TEXTURE, format);
    return D3D_OK;
}

// Works like D3DXCheckTextureRequirements with a third axis: an unspecified depth becomes 1, not
// 256, and one limit covers the three extents.
HRESULT D3DXCheckVolumeTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* depth,
                                           UINT* mipLevels, DWORD usage, D3DFORMAT* format, D3DPOOL)
{
    if (!device) return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    if (FAILED(device->GetDeviceCaps(&caps))) return D3DERR_INVALIDCALL;
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP)) return D3DERR_NOTAVAILABLE;
    const UINT maxExtent = std::max(1u, caps.MaxVolumeExtent);
    UINT e[3] = {width && !IsDefault(*width) ? *width : 256, height && !IsDefault(*height) ? *height : 256,
                 depth && !IsDefault(*depth) ? *depth : 1};
    for (UINT& v : e) {
        if (caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP_POW2) v = NextPow2(v);
        v = std::min(v, maxExtent);
    }
    if (width) *width = e[0];
    if (height) *height = e[1];
    if (depth) *depth = e[2];
    if (mipLevels) {
        const UINT full = d3d::FullMipChain(e[0], e[1], e[2]);
        UINT levels = IsDefault(*mipLevels) ? full : std::min(*mipLevels, full);
        if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPVOLUMEMAP)) levels = 1;
        *mipLevels = levels;
    }
    if (format) return ChooseFormat(device, usage, D3DRTYPE_VOLUMETEXTURE, format);
    return D3D_OK;
}

// A cube face is square, so one size serves both sides, and the texture width limit bounds it.
HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9* device, UINT* size, UINT* mipLevels, DWORD usage,
                                         D3DFORMAT* format, D3DPOOL)
{
    if (!device) return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    if (FAILED(device->GetDeviceCaps(&caps))) return D3DERR_INVALIDCALL;
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) return D3DERR_NOTAVAILABLE;
    UINT s = size && !IsDefault(*size) ? *size : 256;
    if (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) s = NextPow2(s);
    s = std::min(s, std::max(1u, caps.MaxTextureWidth));
    if (size) *size = s;
    if (mipLevels) {
        const UINT full = d3d::FullMipChain(s, s);
        UINT levels = IsDefault(*mipLevels) ? full : std::min(*mipLevels, full);
        if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP)) levels = 1;
        *mipLevels = levels;
    }
    if (format) return ChooseFormat(device, usage, D3DRTYPE_CUBETEXTURE, format);
    return D3D_OK;
}

// The parameters are by-value copies that the check overwrites, so CreateTexture receives the
// adjusted values while the caller's own stay as they were.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    if (HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
        FAILED(hr))
        return hr;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
}

// Same pattern as D3DXCreateTexture; a device without volume textures is turned away by the check.
HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    if (HRESULT hr =
            D3DXCheckVolumeTextureRequirements(device, &width, &height, &depth, &mipLevels, usage, &format, pool);
        FAILED(hr))
        return hr;
    return device->CreateVolumeTexture(width, height, depth, mipLevels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    if (HRESULT hr = D3DXCheckCubeTextureRequirements(device, &size, &mipLevels, usage, &format, pool); FAILED(hr))
        return hr;
    return device->CreateCubeTexture(size, mipLevels, usage, format, pool, texture, nullptr);
}

// The image is read into a local first, so info is written only on success.
HRESULT D3DXGetImageInfoFromFileW(const wchar_t* file, D3DXIMAGE_INFO* info)
{
    if (!file || !info) return D3DERR_INVALIDCALL;
    d3d::ImageData image;
    if (HRESULT hr = d3d::ReadImageFile(file, &image, true); FAILED(hr)) return hr;
    *info = image.info;
    return D3D_OK;
}

namespace {

// Requested size: the file's for the defaults, rounded up to a power of two
// unless the caller asked for the exact size.
UINT SizeFor(UINT asked, UINT fromFile)
{
    // For a file 300 wide, the default gives 512, these two values give 300, and an explicit 100
    // stays 100.
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return fromFile;
    if (asked == 0 || asked == D3DX_DEFAULT) return NextPow2(fromFile);
    return asked;
}

// Has to run before the requirement check, because ChooseFormat would turn the same default values
// into A8R8G8B8 and the file's format would be lost.
D3DFORMAT FormatFor(D3DFORMAT asked, D3DFORMAT fromFile)
{
    return asked == D3DFMT_UNKNOWN || asked == D3DFMT_FROM_FILE || UINT(asked) == D3DX_DEFAULT ? fromFile : asked;
}

// Only D3DX_FROM_FILE is resolved here. Zero and D3DX_DEFAULT go on to the check function, which
// expands them to a full chain; it would do the same to D3DX_FROM_FILE if that were left in place.
UINT LevelsFor(UINT asked, UINT fromFile)
{
    return asked == D3DX_FROM_FILE ? fromFile : asked;
}

// Fills levels [0, levels) of one face: each level from the file's level of
// the same size when there is one, the first from the file's first with the
// filter, the others from the level above with the mip filter.
template <class LockLevel, class UnlockLevel>
HRESULT FillChain(const d3d::ImageData& image, uint32_t face, uint32_t levels, D3DFORMAT format, DWORD filter,
                  DWORD mipFilter, D3DCOLOR colorKey, LockLevel lock, UnlockLevel unlock,
                  const std::vector<std::pair<uint32_t, uint32_t>>& sizes)
{
    // Copy of the level just filled, in the texture's format and with the pitch of its lock, so
    // the next level can be made without locking this one again.
    std::vector<uint8_t> previous;
    uint32_t previousPitch = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        const auto [w, h] = sizes[i];
        const d3d::ImageLevel* own = nullptr;
        if (i < image.info.MipLevels) {
            // The file's levels are stored face after face: with 4 levels per face, level 1 of
            // face 2 is entry 9.
            const d3d::ImageLevel& candidate = image.levels[face * image.info.MipLevels + i];
            if (candidate.width == w && candidate.height == h) own = &candidate;
        }
        D3DLOCKED_RECT locked;
        if (HRESULT hr = lock(i, &locked); FAILED(hr)) return hr;
        HRESULT hr;
        // The sizes match, so no scaling takes place; only the format conversion and the colour
        // key apply.
        if (own)
            hr = d3d::ConvertImage(own->bytes.data(), image.info.Format, own->pitch, w, h,
                                   static_cast<uint8_t*>(locked.pBits), format, UINT(locked.Pitch), w, h,
                                   D3DX_FILTER_NONE, colorKey);
        else if (i == 0) {
            const d3d::ImageLevel& top = image.levels[face * image.info.MipLevels];
            hr = d3d::ConvertImage(top.bytes.data(), image.info.Format, top.pitch, top.width, top.height,
                                   static_cast<uint8_t*>(locked.pBits), format, UINT(locked.Pitch), w, h, filter,
                                   colorKey);
        } else {
            const auto [pw, ph] = sizes[i - 1];
            // The key is 0 because the level above already had its key pixels made transparent.
            hr = d3d::ConvertImage(previous.data(), format, previousPitch, pw, ph, static_cast<uint8_t*>(locked.pBits),
                                   format, UINT(locked.Pitch), w, h,
                                   mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : mipFilter, 0);
        }
        // Must happen before the unlock, after which pBits may no longer be read.
        if (SUCCEEDED(hr)) {
            previousPitch = UINT(locked.Pitch);
            const auto* p = static_cast<const uint8_t*>(locked.pBits);
            previous.assign(p, p + size_t(previousPitch) * d3d::RowCount(format, h));
        }
        unlock(i);
        if (FAILED(hr)) return hr;
    }
    return D3D_OK;
}

// Halves each side per level and stops at 1: 8x2 with 4 levels gives 8x2, 4x1, 2x1 and 1x1.
std::vector<std::pair<uint32_t, uint32_t>> ChainSizes(uint32_t w, uint32_t h, uint32_t levels)
{
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (uint32_t i = 0; i < levels; ++i) sizes.push_back({std::max(1u, w >> i), std::max(1u, h >> i)});
    return sizes;
}

// The loaders below pass null for srcInfo and fill in their caller's copy themselves once the
// texture is complete.
HRESULT ReadFor(const wchar_t* file, d3d::ImageData& image, D3DXIMAGE_INFO* srcInfo)
{
    if (!file) return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d::ReadImageFile(file, &image, false); FAILED(hr)) return hr;
    if (srcInfo) *srcInfo = image.info;
    return D3D_OK;
}

} // namespace

// Clears *texture first and sets it last, so on later failures the caller finds null and the
// partly filled texture is released with its ComPtr. The palette argument is ignored.
HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, const wchar_t* file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                     IDirect3DTexture9** texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    d3d::ImageData image;
    if (HRESULT hr = ReadFor(file, image, nullptr); FAILED(hr)) return hr;
    if (image.info.ResourceType != D3DRTYPE_TEXTURE) return D3DXERR_INVALIDDATA;
    UINT w = SizeFor(width, image.info.Width), h = SizeFor(height, image.info.Height);
    UINT levels = LevelsFor(mipLevels, image.info.MipLevels);
    D3DFORMAT f = FormatFor(format, image.info.Format);
    // Works on the values already resolved against the file. FillChain must use the adjusted size,
    // level count and format, as they describe the texture that is created.
    if (HRESULT hr = D3DXCheckTextureRequirements(device, &w, &h, &levels, usage, &f, pool); FAILED(hr)) return hr;
    ComPtr<IDirect3DTexture9> made;
    if (HRESULT hr = device->CreateTexture(w, h, levels, usage, f, pool, made.Out(), nullptr); FAILED(hr)) return hr;
    const HRESULT hr = FillChain(
        image, 0, levels, f, filter, mipFilter, colorKey,
        [&](uint32_t level, D3DLOCKED_RECT* locked) { return made->LockRect(level, locked, nullptr, 0); },
        [&](uint32_t level) { made->UnlockRect(level); }, ChainSizes(w, h, levels));
    if (FAILED(hr)) return hr;
    if (srcInfo) *srcInfo = image.info;
    // The caller gets a reference of its own; the one held by made ends with this function.
    made->AddRef();
    *texture = made.get();
    return D3D_OK;
}

HRESULT D3DXCreateCubeTextureFromFileExW(IDirect3DDevice9* device, const wchar_t* file, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                         IDirect3DCubeTexture9** texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    d3d::ImageData image;
    if (HRESULT hr = ReadFor(file, image, nullptr); FAILED(hr)) return hr;
    if (image.info.ResourceType != D3DRTYPE_CUBETEXTURE) return D3DXERR_INVALIDDATA;
    UINT s = SizeFor(size, image.info.Width);
    UINT levels = LevelsFor(mipLevels, image.info.MipLevels);
    D3DFORMAT f = FormatFor(format, image.info.Format);
    if (HRESULT hr = D3DXCheckCubeTextureRequirements(device, &s, &levels, usage, &f, pool); FAILED(hr)) return hr;
    ComPtr<IDirect3DCubeTexture9> made;
    if (HRESULT hr = device->CreateCubeTexture(s, levels, usage, f, pool, made.Out(), nullptr); FAILED(hr)) return hr;
    // The file's face index is used directly as the Direct3D face number, 0 to 5. Each face gets a
    // complete chain of its own, and an error in one abandons the whole texture.
    for (uint32_t face = 0; face < 6; ++face) {
        const auto cubeFace = D3DCUBEMAP_FACES(face);
        const HRESULT hr = FillChain(
            image, face, levels, f, filter, mipFilter, colorKey,
            [&](uint32_t level, D3DLOCKED_RECT* locked) { return made->LockRect(cubeFace, level, locked, nullptr, 0); },
            [&](uint32_t level) { made->UnlockRect(cubeFace, level); }, ChainSizes(s, s, levels));
        if (FAILED(hr)) return hr;
    }
    if (srcInfo) *srcInfo = image.info;
    made->AddRef();
    *texture = made.get();
    return D3D_OK;
}

HRESULT D3DXCreateVolumeTextureFromFileExW(IDirect3DDevice9* device, const wchar_t* file, UINT width, UINT height,
                                           UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                           PALETTEENTRY*, IDirect3DVolumeTexture9** texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    d3d::ImageData image;
    if (HRESULT hr = ReadFor(file, image, nullptr); FAILED(hr)) return hr;
    // A flat image is accepted as well.
    if (image.info.ResourceType != D3DRTYPE_VOLUMETEXTURE && image.info.ResourceType != D3DRTYPE_TEXTURE)
        return D3DXERR_INVALIDDATA;
    UINT w = SizeFor(width, image.info.Width), h = SizeFor(height, image.info.Height);
    UINT d = SizeFor(depth, image.info.Depth);
    UINT levels = LevelsFor(mipLevels, image.info.MipLevels);
    D3DFORMAT f = FormatFor(format, image.info.Format);
    if (HRESULT hr = D3DXCheckVolumeTextureRequirements(device, &w, &h, &d, &levels, usage, &f, pool); FAILED(hr))
        return hr;
    ComPtr<IDirect3DVolumeTexture9> made;
    if (HRESULT hr = device->CreateVolumeTexture(w, h, d, levels, usage, f, pool, made.Out(), nullptr); FAILED(hr))
        return hr;
    // Slice by slice: a slice of a level comes from the file's level of the
    // same size, else from the nearest slice of the level above (the first
    // level from the file's first).
    for (uint32_t i = 0; i < levels; ++i) {
        D3DVOLUME_DESC desc;
        made->GetLevelDesc(i, &desc);
        D3DLOCKED_BOX box;
        if (HRESULT hr = made->LockBox(i, &box, nullptr, 0); FAILED(hr)) return hr;
        const d3d::ImageLevel* own = i < image.info.MipLevels ? &image.levels[i] : nullptr;
        // The depth must match too, since slices are copied one to one in that case.
        const bool exact = own && own->width == desc.Width && own->height == desc.Height && own->depth == desc.Depth;
        HRESULT hr = D3D_OK;
        D3DLOCKED_BOX above{};
        D3DVOLUME_DESC aboveDesc{};
        // The level above is read back from the texture itself, so two different levels are locked
        // at once while the slices are made.
        if (!exact && i > 0) {
            made->GetLevelDesc(i - 1, &aboveDesc);
            hr = made->LockBox(i - 1, &above, nullptr, D3DLOCK_READONLY);
        }
        for (uint32_t z = 0; SUCCEEDED(hr) && z < desc.Depth; ++z) {
            auto* out = static_cast<uint8_t*>(box.pBits) + size_t(z) * box.SlicePitch;
            if (exact) {
                hr = d3d::ConvertImage(own->bytes.data() + size_t(z) * own->slicePitch, image.info.Format, own->pitch,
                                       own->width, own->height, out, f, UINT(box.RowPitch), desc.Width, desc.Height,
                                       D3DX_FILTER_NONE, colorKey);
            } else if (i == 0) {
                const d3d::ImageLevel& top = image.levels[0];
                // Spreads the file's slices over the depth, rounding down: 3 slices into 4 gives
                // 0, 0, 1, 2.
                const uint32_t sz = uint32_t(uint64_t(z) * top.depth / desc.Depth);
                hr = d3d::ConvertImage(top.bytes.data() + size_t(sz) * top.slicePitch, image.info.Format, top.pitch,
                                       top.width, top.height, out, f, UINT(box.RowPitch), desc.Width, desc.Height,
                                       filter, colorKey);
            } else {
                // The mip filter works within a slice only. Across the depth every second slice is
                // taken: 4 slices above and 2 here read slices 0 and 2.
                const uint32_t sz = std::min(2 * z, aboveDesc.Depth - 1);
                hr = d3d::ConvertImage(static_cast<const uint8_t*>(above.pBits) + size_t(sz) * above.SlicePitch, f,
                                       UINT(above.RowPitch), aboveDesc.Width, aboveDesc.Height, out, f,
                                       UINT(box.RowPitch), desc.Width, desc.Height,
                                       mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : mipFilter, 0);
            }
        }
        if (!exact && i > 0 && above.pBits) made->UnlockBox(i - 1);
        made->UnlockBox(i);
        // Checked only after the unlocks, so an error in a slice leaves no level locked.
        if (FAILED(hr)) return hr;
    }
    if (srcInfo) *srcInfo = image.info;
    made->AddRef();
    *texture = made.get();
    return D3D_OK;
}
