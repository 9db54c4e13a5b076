/*
 * Turns the bytes of a BMP, PNG, JPEG, DDS or TGA picture into an ImageData: an info record and,
 * unless only the header is wanted, the pixels in a Direct3D format with the top row first. A path
 * is mapped into memory by ReadImageFile and handed to DecodeImage, which resets the output, picks
 * a decoder from the leading bytes and resets the output again if that decoder fails. Each decoder
 * weighs the claimed dimensions against the input length, fills the info, returns there for a
 * header-only call, and only then allocates and converts pixels. That order must stay, since it
 * keeps a few header bytes from demanding a huge buffer.
 */
#include "platform/d3d/ImageFile.h"

#include "platform/d3d/PixelFormat.h"
#include "platform/fw/CodePage.h"

#include <png.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

// After the C++ headers: the decoder's header needs size_t and FILE.
#include <jpeglib.h>

namespace d3d {

namespace {

// Larger images are refused whatever the file says: four times the largest
// texture edge any device offers.
constexpr uint64_t kMaxEdge = 32768;
// This bites before the edge limit does for big squares: 32768 x 8192 is exactly 2^28 and passes,
// 32768 x 32768 does not. At four bytes a pixel an accepted image takes at most 1 GiB.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// Built byte by byte, so the pointer may be unaligned and the host's byte order does not matter.
uint32_t Le16(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8);
}
uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned before the shift, because shifting a promoted int by 24
    // could reach its sign bit.
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A zero dimension is refused. The edges are tested before the product, so w * h * d is at most
// 2^45 when it is computed and cannot wrap.
bool SizeAcceptable(uint64_t w, uint64_t h, uint64_t d = 1)
{
    return w && h && d && w <= kMaxEdge && h <= kMaxEdge && d <= kMaxEdge && w * h * d <= kMaxPixels;
}

// Describes a flat picture with depth 1 and one mip level. DDS files can have more of both, so
// DecodeDds fills the info itself.
void SetInfo(ImageData* out, uint32_t w, uint32_t h, D3DFORMAT f, D3DXIMAGE_FILEFORMAT kind)
{
    out->info = {w, h, 1, 1, f, D3DRTYPE_TEXTURE, kind};
}

// Appends a zero-filled level and returns a reference into out->levels. The reference dies with
// the next push_back or clear, so callers add one level and finish writing it first.
ImageLevel& NewLevel(ImageData* out, uint32_t w, uint32_t h, D3DFORMAT f)
{
    ImageLevel level;
    level.width = w;
    level.height = h;
    level.pitch = uint32_t(RowBytes(f, w));
    level.slicePitch = level.pitch * RowCount(f, h);
    level.bytes.assign(level.slicePitch, 0);
    out->levels.push_back(std::move(level));
    return out->levels.back();
}

// Channel value of a masked field, widened to 8 bits.
uint8_t Field(uint32_t v, uint32_t mask)
{
    // A channel without a mask reads as 0. The test also protects the loop below, which would
    // never end on a mask with no bit set.
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    // Counts the unbroken run of ones from the lowest set bit. The limit of 32 is tested first
    // because shifting by 32 is undefined.
    int bits = 0;
    while (bits < 32 && (mask & (1u << bits))) ++bits;
    const uint32_t x = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
    // Wide fields keep their top eight bits: a 10-bit 0x3FF becomes 0xFF.
    if (bits >= 8) return uint8_t(x >> (bits - 8));
    // Widen by repeating the bits.
    uint32_t out = 0;
    // For the 5-bit value 22 (10110), s is 3 and then -2: 22 << 3 is 176, 22 >> 2 is 5, and
    // together they give 181. Repeating the bits maps 31 to 255 and 0 to 0, so full intensity
    // stays full, which a plain shift would not do.
    for (int s = 8 - bits; s > -bits; s -= bits) out |= s >= 0 ? x << s : x >> -s;
    return uint8_t(out);
}

// --- BMP ---

HRESULT DecodeBmp(const uint8_t* data, size_t size, ImageData* out, bool headerOnly)
{
    // The file header takes 14 bytes and the smallest info header 12, so the reads at offsets 10
    // and 14 are in range.
    if (size < 14 + 12) return D3DXERR_INVALIDDATA;
    const uint32_t offBits = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);
    // With the header known to lie inside the data, the fixed fields read from h below need no
    // tests of their own.
    if (headerSize < 12 || headerSize > size - 14) return D3DXERR_INVALIDDATA;
    int64_t width, height;
    uint32_t planes, bits, compression = 0, colours = 0;
    const uint8_t* h = data + 14;
    if (headerSize == 12) {
        width = Le16(h + 4);
        // The height is sign-extended here too, so a negative value means top-down rows for both
        // header kinds.
        height = int16_t(Le16(h + 6));
        planes = Le16(h + 8);
        bits = Le16(h + 10);
    } else {
        if (headerSize < 40) return D3DXERR_INVALIDDATA;
        width = int32_t(Le32(h + 4));
        height = int32_t(Le32(h + 8));
        planes = Le16(h + 12);
        bits = Le16(h + 14);
        compression = Le32(h + 16);
        colours = Le32(h + 32);
    }
    const bool topDown = height < 0;
    // The 64-bit type lets even -2147483648 be negated without overflow; the edge limit then
    // refuses it.
    height = topDown ? -height : height;
    if (planes != 1 || width <= 0 || height <= 0 || !SizeAcceptable(uint64_t(width), uint64_t(height)))
        return D3DXERR_INVALIDDATA;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return D3DXERR_INVALIDDATA;
    // Uncompressed or bit fields only.
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)) && !(compression == 6 && bits != 24))
        return D3DXERR_INVALIDDATA;
    uint32_t masks[4] = {0, 0, 0, 0};
    const uint8_t* afterHeader = h + headerSize;
    if (compression == 3 || compression == 6) {
        const uint32_t count = compression == 6 ? 4 : 3;
        // Headers of 52 bytes or more carry the colour masks at offset 40. After a shorter header
        // the masks follow as extra data, so they get their own length check and afterHeader moves
        // past them.
        const uint8_t* m = headerSize >= 52 ? h + 40 : afterHeader;
        if (headerSize < 52) {
            if (uint64_t(afterHeader - data) + 4 * count > size) return D3DXERR_INVALIDDATA;
            afterHeader += 4 * count;
        }
        for (uint32_t i = 0; i < count; ++i) masks[i] = Le32(m + 4 * i);
        // With compression 6 the loop has already loaded the fourth mask; with compression 3 it is
        // taken only from a header long enough to contain it.
        if (headerSize >= 56 && compression == 3) masks[3] = Le32(h + 52);
    } else if (bits == 16) {
        // Uncompressed 16-bit pixels are 5-5-5, not 5-6-5.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits == 32) {
        // The alpha mask stays zero, so the fourth byte of a plain 32-bit pixel is not treated as
        // alpha.
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    uint32_t paletteSize = 0;
    const uint32_t entryBytes = headerSize == 12 ? 3 : 4;
    if (bits <= 8) {
        // A colour count of zero means a full palette, such as 16 entries for 4 bits.
        paletteSize = colours ? colours : (1u << bits);
        if (paletteSize > 256) return D3DXERR_INVALIDDATA;
        if (uint64_t(afterHeader - data) + uint64_t(paletteSize) * entryBytes > size) return D3DXERR_INVALIDDATA;
    }
    // Rows are padded to four bytes. Three pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3, so
    // the row takes 12 bytes although 9 are used.
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    // The order of the tests matters: offBits is known to be at most size before size - offBits is
    // computed, so the subtraction cannot wrap.
    if (offBits < uint64_t(afterHeader - data) || offBits > size || rowBytes * uint64_t(height) > size - offBits)
        return D3DXERR_INVALIDDATA;

    // Layouts that Direct3D shares with the file keep their own format. Palette pixels and unusual
    // 16-bit masks are expanded to 32 bits, with an alpha format only if there is an alpha mask.
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    if (bits == 24)
        format = D3DFMT_R8G8B8;
    else if (bits == 32 && masks[3])
        format = D3DFMT_A8R8G8B8;
    else if (bits == 16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x1F && !masks[3])
        format = D3DFMT_R5G6B5;
    else if (bits == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x1F && !masks[3])
        format = D3DFMT_X1R5G5B5;
    else if (bits == 16 && masks[3])
        format = D3DFMT_A8R8G8B8;
    SetInfo(out, uint32_t(width), uint32_t(height), format, D3DXIFF_BMP);
    if (headerOnly) return D3D_OK;

    ImageLevel& level = NewLevel(out, uint32_t(width), uint32_t(height), format);
    const uint8_t* palette = afterHeader;
    for (int64_t y = 0; y < height; ++y) {
        // Rows are normally stored bottom first, so in an image of height 4 output row 0 comes
        // from stored row 3.
        const uint8_t* src = data + offBits + size_t(topDown ? y : height - 1 - y) * rowBytes;
        uint8_t* dst = level.bytes.data() + size_t(y) * level.pitch;
        // These layouts match the output byte for byte. Source and destination advance by their
        // own strides because the file's row may be padded. A copied X8R8G8B8 pixel keeps its
        // stored fourth byte, while the conversion below writes 0xFF.
        if (format == D3DFMT_R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ||
            (format == D3DFMT_X8R8G8B8 && bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 &&
             masks[2] == 0xFF)) {
            std::memcpy(dst, src, level.pitch);
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            uint8_t a = 0xFF, r, g, b;
            if (bits <= 8) {
                const uint32_t bitPos = uint32_t(x) * bits;
                // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 shifts by 4 and
                // takes the high half of the byte, x = 1 shifts by 0 and takes the low half.
                const uint32_t index = (src[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                // A palette may be shorter than the index range, so each index is checked. The
                // half-filled level left behind is dropped by DecodeImage.
                if (index >= paletteSize) return D3DXERR_INVALIDDATA;
                const uint8_t* e = palette + index * entryBytes;
                b = e[0], g = e[1], r = e[2];
            } else {
                const uint32_t v = bits == 16 ? Le16(src + 2 * x) : Le32(src + 4 * x);
                r = Field(v, masks[0]), g = Field(v, masks[1]), b = Field(v, masks[2]);
                if (masks[3]) a = Field(v, masks[3]);
            }
            uint8_t* p = dst + 4 * x;
            // Blue goes first because a little-endian A8R8G8B8 value has its lowest byte at the
            // lowest address.
            p[0] = b, p[1] = g, p[2] = r, p[3] = a;
        }
    }
    return D3D_OK;
}

// --- TGA ---

HRESULT DecodeTga(const uint8_t* data, size_t size, ImageData* out, bool headerOnly)
{
    // The format has no signature at its start, so the field checks below are what turns away
    // unrelated data.
    if (size < 18) return D3DXERR_INVALIDDATA;
    const uint32_t idLength = data[0], mapType = data[1], type = data[2];
    const uint32_t mapFirst = Le16(data + 3), mapLength = Le16(data + 5), mapBits = data[7];
    const uint32_t width = Le16(data + 12), height = Le16(data + 14), bits = data[16], descriptor = data[17];
    // Run-length types are the plain types plus 8: type 10 is kind 2, compressed. Type 8 itself
    // stays 8 and is refused below.
    const bool rle = type >= 9;
    const uint32_t kind = rle ? type - 8 : type;
    if (mapType > 1 || (kind != 1 && kind != 2 && kind != 3) || !width || !height) return D3DXERR_INVALIDDATA;
    // A colour map must be present exactly when the pixels are indices; a true-colour file that
    // also carries one is refused.
    if ((kind == 1) != (mapType == 1)) return D3DXERR_INVALIDDATA;
    if (kind == 1 && (bits != 8 || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)))
        return D3DXERR_INVALIDDATA;
    if (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return D3DXERR_INVALIDDATA;
    if (kind == 3 && bits != 8) return D3DXERR_INVALIDDATA;
    // Entry sizes round up to whole bytes, so 15-bit entries take two.
    const uint64_t mapBytes = mapType ? uint64_t(mapLength) * ((mapBits + 7) / 8) : 0;
    const uint64_t start = 18 + uint64_t(idLength) + mapBytes;
    if (start > size) return D3DXERR_INVALIDDATA;
    const uint32_t pixelBytes = (bits + 7) / 8;
    const uint64_t pixels = uint64_t(width) * height;
    // An uncompressed image must be all there; a compressed one can hold at
    // most 128 pixels in each packet of at least two bytes.
    if (!rle && pixels * pixelBytes > size - start) return D3DXERR_INVALIDDATA;
    // The smallest packet is one header byte and one pixel. With 24-bit pixels that is 4 bytes, so
    // 100 bytes of data can hold at most 25 * 128 = 3200 pixels. The test has to come before raw
    // is allocated.
    if (rle && pixels > (size - start) / (1 + pixelBytes) * 128) return D3DXERR_INVALIDDATA;

    D3DFORMAT format;
    if (kind == 3)
        format = D3DFMT_L8;
    else if (kind == 1)
        format = mapBits == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    else if (bits == 24)
        format = D3DFMT_R8G8B8;
    else if (bits == 32)
        format = D3DFMT_A8R8G8B8;
    else
        format = (descriptor & 0x0F) ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    SetInfo(out, width, height, format, D3DXIFF_TGA);
    if (headerOnly) return D3D_OK;

    // The pixels as stored, then placed.
    std::vector<uint8_t> raw(size_t(pixels) * pixelBytes);
    const uint8_t* p = data + start;
    const uint8_t* end = data + size;
    if (!rle) {
        std::memcpy(raw.data(), p, raw.size());
    } else {
        // Counts bytes, not pixels. The whole image is filled as one run, so a packet may continue
        // from one row into the next.
        size_t filled = 0;
        while (filled < raw.size()) {
            if (p >= end) return D3DXERR_INVALIDDATA;
            const uint32_t header = *p++;
            // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x03 is
            // followed by 4 separate pixels.
            const size_t count = (header & 0x7F) + 1;
            // A packet that would run past the last pixel fails the file and is not cut short.
            if (filled + count * pixelBytes > raw.size()) return D3DXERR_INVALIDDATA;
            if (header & 0x80) {
                if (size_t(end - p) < pixelBytes) return D3DXERR_INVALIDDATA;
                for (size_t i = 0; i < count; ++i) std::memcpy(raw.data() + filled + i * pixelBytes, p, pixelBytes);
                p += pixelBytes;
            } else {
                if (size_t(end - p) < count * pixelBytes) return D3DXERR_INVALIDDATA;
                std::memcpy(raw.data() + filled, p, count * pixelBytes);
                p += count * pixelBytes;
            }
            filled += count * pixelBytes;
        }
    }
    const uint8_t* map = data + 18 + idLength;
    const uint32_t mapEntry = (mapBits + 7) / 8;
    ImageLevel& level = NewLevel(out, width, height, format);
    // With neither bit set the stored image starts at the bottom left. Both flips are done while
    // copying out of raw.
    const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = raw.data() + size_t(topDown ? y : height - 1 - y) * width * pixelBytes;
        uint8_t* dst = level.bytes.data() + size_t(y) * level.pitch;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = src + size_t(rightToLeft ? width - 1 - x : x) * pixelBytes;
            if (kind == 1) {
                const uint32_t index = s[0];
                // The stored map begins at index mapFirst: if that is 16, index 20 uses entry 4.
                // Testing the lower bound first keeps the unsigned subtraction from wrapping.
                if (index < mapFirst || index - mapFirst >= mapLength) return D3DXERR_INVALIDDATA;
                const uint8_t* e = map + (index - mapFirst) * mapEntry;
                uint8_t* d = dst + 4 * x;
                if (mapEntry >= 3) {
                    d[0] = e[0], d[1] = e[1], d[2] = e[2], d[3] = mapEntry == 4 ? e[3] : 0xFF;
                } else {
                    const uint32_t v = Le16(e);
                    // 15- and 16-bit entries are 5-5-5 with blue in the low bits. Their top bit is
                    // ignored and the pixel is made opaque.
                    d[0] = Field(v, 0x1F), d[1] = Field(v, 0x3E0), d[2] = Field(v, 0x7C00), d[3] = 0xFF;
                }
            } else {
                // For the other kinds the chosen format has the same bytes per pixel and the same
                // layout as the file, so no conversion is needed.
                std::memcpy(dst + size_t(x) * pixelBytes, s, pixelBytes);
            }
        }
    }
    return D3D_OK;
}

// --- DDS ---

constexpr uint32_t kDdsMipCount = 0x20000, kDdsDepth = 0x800000;
// kAllFaces holds six bits, one for each face of a cube.
constexpr uint32_t kCubemap = 0x200, kAllFaces = 0xFC00, kVolume = 0x200000;

// Translates the 32-byte pixel format block of a DDS header. Masks must match a known layout
// exactly; anything else becomes D3DFMT_UNKNOWN, which DecodeDds refuses.
D3DFORMAT DdsFormat(const uint8_t* pf)
{
    const uint32_t flags = Le32(pf + 4), fourCC = Le32(pf + 8), bits = Le32(pf + 12);
    const uint32_t r = Le32(pf + 16), g = Le32(pf + 20), b = Le32(pf + 24), a = Le32(pf + 28);
    if (flags & 0x4) {
        switch (fourCC) {
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        // The codes in the file are numerically equal to the D3DFORMAT values, so a cast is
        // enough. The list limits which ones are let through.
        case D3DFMT_DXT5: return D3DFORMAT(fourCC);
        case D3DFMT_A16B16G16R16:
        case D3DFMT_R16F:
        case D3DFMT_G16R16F:
        case D3DFMT_A16B16G16R16F:
        case D3DFMT_R32F:
        case D3DFMT_G32R32F:
        case D3DFMT_A32B32G32R32F: return D3DFORMAT(fourCC);
        default: return D3DFMT_UNKNOWN;
        }
    }
    // Alpha in the 8-8-8-8 and 5-5-5-1 layouts needs both this flag and a nonzero mask; otherwise
    // the X variant is chosen.
    const bool alpha = flags & 0x1;
    if (flags & 0x40) {
        if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
            return alpha && a ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        if (bits == 32 && r == 0x3FF00000 && g == 0xFFC00 && b == 0x3FF) return D3DFMT_A2R10G10B10;
        if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return D3DFMT_R8G8B8;
        if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) return D3DFMT_R5G6B5;
        if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) return alpha && a ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
        if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF) return D3DFMT_A4R4G4B4;
        return D3DFMT_UNKNOWN;
    }
    if ((flags & 0x20000) && bits == 8) return D3DFMT_L8;
    if ((flags & 0x2) && bits == 8) return D3DFMT_A8;
    return D3DFMT_UNKNOWN;
}

HRESULT DecodeDds(const uint8_t* data, size_t size, ImageData* out, bool headerOnly)
{
    // The data starts with a 4-byte signature and a 124-byte header, 128 in all. The two size
    // fields, at 4 and 76, must hold their fixed values.
    if (size < 128 || Le32(data + 4) != 124 || Le32(data + 76) != 32) return D3DXERR_INVALIDDATA;
    const uint32_t flags = Le32(data + 8);
    const uint32_t height = Le32(data + 12), width = Le32(data + 16);
    uint32_t depth = Le32(data + 24);
    uint32_t mips = (flags & kDdsMipCount) ? Le32(data + 28) : 1;
    const uint32_t caps2 = Le32(data + 112);
    const D3DFORMAT format = DdsFormat(data + 76);
    if (format == D3DFMT_UNKNOWN) return D3DXERR_INVALIDDATA;
    const bool cube = caps2 & kCubemap;
    const bool volume = (caps2 & kVolume) && (flags & kDdsDepth);
    // Cubes with missing faces are refused, so the code below can count on six.
    if (cube && (caps2 & kAllFaces) != kAllFaces) return D3DXERR_INVALIDDATA;
    if (cube && (volume || width != height)) return D3DXERR_INVALIDDATA;
    // A depth value in a file not marked as a volume is ignored.
    if (!volume) depth = 1;
    if (!SizeAcceptable(width, height, depth)) return D3DXERR_INVALIDDATA;
    if (mips == 0) mips = 1;
    // Counts the levels down to 1 x 1 x 1: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1, so full is 4.
    // Refusing more mips than this also keeps the shifts by i below well under 32.
    uint32_t full = 1;
    for (uint32_t w = width, h = height, d = depth; w > 1 || h > 1 || d > 1; ++full)
        w = std::max(1u, w / 2), h = std::max(1u, h / 2), d = std::max(1u, d / 2);
    if (mips > full) return D3DXERR_INVALIDDATA;
    const uint32_t faces = cube ? 6 : 1;
    // Adds up the bytes of all levels in 64 bits before anything is copied, so the copy loop can
    // advance p without further checks.
    uint64_t needed = 0;
    for (uint32_t i = 0; i < mips; ++i) {
        const uint32_t w = std::max(1u, width >> i), h = std::max(1u, height >> i), d = std::max(1u, depth >> i);
        needed += RowBytes(format, w) * RowCount(format, h) * d;
    }
    needed *= faces;
    if (needed > size - 128) return D3DXERR_INVALIDDATA;
    out->info = {width,      height, depth,
                 mips,       format, cube ? D3DRTYPE_CUBETEXTURE : volume ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE,
                 D3DXIFF_DDS};
    if (headerOnly) return D3D_OK;
    const uint8_t* p = data + 128;
    // The file stores a face with all its mips before the next face, and the levels are pushed in
    // that order: mip i of face f is at index f * mips + i. The slices of a volume level lie
    // together in one ImageLevel.
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t i = 0; i < mips; ++i) {
            const uint32_t w = std::max(1u, width >> i), h = std::max(1u, height >> i), d = std::max(1u, depth >> i);
            ImageLevel level;
            level.width = w, level.height = h, level.depth = d;
            level.pitch = uint32_t(RowBytes(format, w));
            level.slicePitch = level.pitch * RowCount(format, h);
            level.bytes.assign(p, p + size_t(level.slicePitch) * d);
            p += size_t(level.slicePitch) * d;
            out->levels.push_back(std::move(level));
        }
    }
    return D3D_OK;
}

// --- PNG ---

HRESULT DecodePng(const uint8_t* data, size_t size, ImageData* out, bool headerOnly)
{
    png_image image{};
    // libpng refuses the structure unless the version is set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        png_image_free(&image);
        return D3DXERR_INVALIDDATA;
    }
    const bool gray = (image.format & PNG_FORMAT_FLAG_COLOR) == 0;
    const bool alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    // There is no grey format with alpha among the outputs, so grey pictures with alpha are
    // expanded to A8R8G8B8.
    D3DFORMAT format = alpha ? D3DFMT_A8R8G8B8 : gray ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    // The compressed stream holds at most about a thousand bytes per byte,
    // each byte at most eight pixels.
    if (!SizeAcceptable(image.width, image.height) ||
        uint64_t(image.width) * image.height > uint64_t(size) * 1032 * 8) {
        png_image_free(&image);
        return D3DXERR_INVALIDDATA;
    }
    SetInfo(out, image.width, image.height, format, D3DXIFF_PNG);
    if (headerOnly) {
        png_image_free(&image);
        return D3D_OK;
    }
    // Set between the begin and finish calls, this makes libpng convert palettes and 16-bit
    // channels to 8-bit samples. Opaque pictures get 0xFF in the fourth byte.
    image.format = format == D3DFMT_L8 ? PNG_FORMAT_GRAY : PNG_FORMAT_BGRA;
    ImageLevel& level = NewLevel(out, image.width, image.height, format);
    // libpng counts the stride in components, which equals bytes here because both formats use
    // 8-bit samples.
    if (!png_image_finish_read(&image, nullptr, level.bytes.data(), int32_t(level.pitch), nullptr)) {
        png_image_free(&image);
        out->levels.clear();
        return D3DXERR_INVALIDDATA;
    }
    // A warning is a damaged stream (a short file, a bad checksum).
    if (image.warning_or_error) {
        // No png_image_free is needed here or on success, since a completed finish call has
        // already released the decoder's state.
        out->levels.clear();
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

// --- JPEG ---

struct JpegError {
    // Must stay the first member: JpegFail casts the library's pointer to the manager back to the
    // whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg does not expect its error handler to return, so control jumps back to the setjmp in
// DecodeJpegRaw, which must still be running.
[[noreturn]] void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings (a cut stream, corrupt data) fail the file too.
void JpegMessage(j_common_ptr info, int level)
{
    // Negative levels are warnings; trace messages have level 0 or more and are dropped.
    if (level < 0) JpegFail(info);
}

// No C++ object lives in this frame across the jump.
HRESULT DecodeJpegRaw(const uint8_t* data, size_t size, ImageData* out, bool headerOnly, jpeg_decompress_struct* info)
{
    JpegError error;
    info->err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegMessage;
    // The handlers and the jump target must be in place before jpeg_create_decompress, because
    // that call can already fail. Every later failure lands here, including the direct calls to
    // JpegFail below.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(info);
        return D3DXERR_INVALIDDATA;
    }
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    const bool gray = info->num_components == 1;
    // Four-component pictures such as CMYK are refused here.
    if (!gray && info->jpeg_color_space != JCS_YCbCr && info->jpeg_color_space != JCS_RGB) JpegFail(j_common_ptr(info));
    // A block of 64 pixels takes at least a bit per component.
    if (!SizeAcceptable(info->image_width, info->image_height) ||
        uint64_t(info->image_width) * info->image_height > uint64_t(size) * 8 * 64)
        JpegFail(j_common_ptr(info));
    const D3DFORMAT format = gray ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    SetInfo(out, info->image_width, info->image_height, format, D3DXIFF_JPG);
    if (headerOnly) {
        jpeg_destroy_decompress(info);
        return D3D_OK;
    }
    // Has to be set after the header is read, which picks a default, and before decompression
    // starts. JCS_EXT_BGRX is a libjpeg-turbo extension that writes the byte order of X8R8G8B8, so
    // rows go straight into the level.
    info->out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_start_decompress(info);
    ImageLevel& level = NewLevel(out, info->image_width, info->image_height, format);
    // jpeg_read_scanlines advances output_scanline itself, which moves the row pointer and ends
    // the loop.
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = level.bytes.data() + size_t(info->output_scanline) * level.pitch;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return D3D_OK;
}

HRESULT DecodeJpeg(const uint8_t* data, size_t size, ImageData* out, bool headerOnly)
{
    // Kept outside the frame that calls setjmp and zeroed, so that destroying it after an early
    // failure finds null pointers and not garbage.
    jpeg_decompress_struct info{};
    const HRESULT hr = DecodeJpegRaw(data, size, out, headerOnly, &info);
    // A failure during the scanlines jumps out after the level was added, so it is removed here.
    if (FAILED(hr)) out->levels.clear();
    return hr;
}

} // namespace

// Decodes a picture held in memory. A successful header-only call leaves levels empty and vouches
// only for the header: damaged pixel data shows up only in a full decode.
HRESULT DecodeImage(const uint8_t* data, size_t size, ImageData* out, bool headerOnly)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = ImageData{};
    HRESULT hr = D3DXERR_INVALIDDATA;
    // Four bytes are enough for every signature test below; each decoder checks its own minimum
    // length.
    if (!data || size < 4) return hr;
    // TGA comes last because it has no signature to match, so unrecognised data ends up there and
    // must pass its header checks.
    if (data[0] == 'B' && data[1] == 'M')
        hr = DecodeBmp(data, size, out, headerOnly);
    else if (std::memcmp(data, "\x89PNG", 4) == 0)
        hr = DecodePng(data, size, out, headerOnly);
    else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        hr = DecodeJpeg(data, size, out, headerOnly);
    else if (std::memcmp(data, "DDS ", 4) == 0)
        hr = DecodeDds(data, size, out, headerOnly);
    else
        hr = DecodeTga(data, size, out, headerOnly);
    // Decoders may fail after filling info or part of a level; callers see an empty result
    // instead.
    if (FAILED(hr)) *out = ImageData{};
    return hr;
}

// Returns HRESULT_FILE_NOT_FOUND when the path cannot be looked up or opened, and
// D3DXERR_INVALIDDATA when it is not a regular file, cannot be mapped or does not decode.
HRESULT ReadImageFile(const std::wstring& path, ImageData* out, bool headerOnly)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = ImageData{};
    const std::string name = fw::ToUtf8(path);
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return HRESULT_FILE_NOT_FOUND;
    // Tested before opening, since opening a pipe for reading could block.
    if (!S_ISREG(st.st_mode)) return D3DXERR_INVALIDDATA;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return HRESULT_FILE_NOT_FOUND;
    const size_t size = size_t(st.st_size);
    // mmap rejects a length of zero, so an empty file takes this route and gets DecodeImage's
    // usual error for missing data.
    if (size == 0) {
        ::close(fd);
        return DecodeImage(nullptr, 0, out, headerOnly);
    }
    // Mapped whole and read ahead: large pictures come in at the speed of the page cache.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return D3DXERR_INVALIDDATA;
    // The mapping outlives the closed descriptor. The decoders write their pixels into the level's
    // own storage, so nothing in out points into the mapping when it is released.
    const HRESULT hr = DecodeImage(static_cast<const uint8_t*>(map), size, out, headerOnly);
    ::munmap(map, size);
    return hr;
}

} // namespace d3d
