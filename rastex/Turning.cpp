/*
 * Makes turned, flipped and mirrored copies of bitmaps, leaving the source as it is and giving the
 * caller a new handle, or null on failure. The quarter turns, FlipDIB and MirrorDIB share Turn,
 * which creates the result, locks both blocks and passes row views to a placing function; ByDepth
 * then picks a pixel move whose size is fixed at compile time. RotateDIBBmp sends angles close to
 * a quarter turn to those fast versions and otherwise walks over the result, looking up the source
 * pixel for each place.
 */
#include "rastex/Turning.h"

#include "rastex/DepthConversion.h"
#include "rastex/DibAccess.h"
#include "rastex/WholeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

using rastex::GetIndex;
using rastex::OwnedDib;
using rastex::SetIndex;

namespace {

constexpr double kDegreesPerRadian = 57.29577951;
constexpr double kPi = 3.14159265358979323846;

// The source's rows counted from the bottom, whatever order they are stored in.
struct Rows {
    const uint8_t* base;
    uint64_t stride;
    uint64_t count;
    bool topDown;
    const uint8_t* Row(uint64_t y) const { return base + stride * (topDown ? count - 1 - y : y); }
};

// Calls place with the bytes per pixel as a constant: 0 for 1 and 4 bits,
// where pixels are moved by index. Other depths are left as made.
template <typename Place>
void ByDepth(unsigned bits, Place&& place)
{
    // The placing function is a generic lambda compiled for each size, so the depth is chosen once
    // per picture and not for each pixel.
    switch (bits) {
    case 1:
    case 4: place(std::integral_constant<unsigned, 0>{}); break;
    case 8: place(std::integral_constant<unsigned, 1>{}); break;
    case 16: place(std::integral_constant<unsigned, 2>{}); break;
    case 24: place(std::integral_constant<unsigned, 3>{}); break;
    case 32: place(std::integral_constant<unsigned, 4>{}); break;
    default: break;
    }
}

template <unsigned Bytes>
inline void Move(const uint8_t* srow, uint64_t sx, uint8_t* drow, uint64_t dx, unsigned bits)
{
    // Pixels smaller than a byte share it with their neighbours, so they have to be read and set
    // by index.
    if constexpr (Bytes == 0)
        SetIndex(drow, dx, bits, GetIndex(srow, sx, bits));
    else
        std::memcpy(drow + dx * Bytes, srow + sx * Bytes, Bytes);
}

struct Target {
    uint8_t* base;
    uint64_t stride;
    uint8_t* Row(uint64_t y) const { return base + stride * y; }
};

// Makes the result of the given size from the source and hands both to
// place; a source block too short for its rows gives null.
template <typename Place>
HDIB Turn(HDIB dib, bool exchange, Place&& place)
{
    if (!dib) return nullptr;
    BITMAPINFOHEADER h;
    rastex::ReadHeader(dib, h);
    const rastex::Layout src = rastex::LayoutOf(h);
    const uint64_t w = exchange ? src.rows : src.width, ht = exchange ? src.width : src.rows;
    OwnedDib out(
        CreateEmptyDIB(dib, unsigned(std::min<uint64_t>(w, UINT32_MAX)), unsigned(std::min<uint64_t>(ht, UINT32_MAX))));
    if (!out) return nullptr;
    if (!rastex::BlockHolds(dib, src)) return nullptr;
    BITMAPINFOHEADER n;
    rastex::ReadHeader(out.get(), n);
    // The result needs a layout of its own: with the sides exchanged its rows have another length
    // and stride.
    const rastex::Layout dst = rastex::LayoutOf(n);
    fw::GlobalLockScope from(dib), to(out.get());
    const Rows rows{from.bytes() + src.pixelOffset, src.stride, src.rows, h.biHeight < 0};
    place(rows, Target{to.bytes() + dst.pixelOffset, dst.stride}, src.width, src.rows, unsigned(h.biBitCount));
    return out.release();
}

// Source pixel (x, y) goes to column y of row W - 1 - x (clockwise) or to
// column H - 1 - y of row x. Tiles keep both sides in the cache.
template <bool Clockwise>
HDIB QuarterTurn(HDIB dib)
{
    return Turn(dib, true, [](const Rows& s, const Target& d, uint64_t W, uint64_t H, unsigned bits) {
        ByDepth(bits, [&](auto bytes) {
            constexpr unsigned B = decltype(bytes)::value;
            constexpr uint64_t kTile = 32;
            // With W = 3 and H = 2 the bottom left pixel (0, 0) goes clockwise to column 0 of row
            // 2, the top left, and the other way to column 1 of row 0, the bottom right. Tiles at
            // the edge are cut short by y1 and x1.
            for (uint64_t y0 = 0; y0 < H; y0 += kTile)
                for (uint64_t x0 = 0; x0 < W; x0 += kTile) {
                    const uint64_t y1 = std::min(H, y0 + kTile), x1 = std::min(W, x0 + kTile);
                    for (uint64_t y = y0; y < y1; ++y) {
                        const uint8_t* srow = s.Row(y);
                        for (uint64_t x = x0; x < x1; ++x) {
                            if constexpr (Clockwise)
                                Move<B>(srow, x, d.Row(W - 1 - x), y, bits);
                            else
                                Move<B>(srow, x, d.Row(x), H - 1 - y, bits);
                        }
                    }
                }
        });
    });
}

// The bytes of the background nearest to white at each depth.
struct Background {
    uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    unsigned index = 0;
};

// For 1 and 4 bits the highest index is taken without a look at the table. For 8 bits the table is
// searched, so block must be the locked header with its table behind it. At 16 bits the bytes make
// 0x7FFF, five full bits per channel; at 32 bits the fourth byte is 0.
Background BackgroundOf(const BITMAPINFOHEADER& h, const uint8_t* block)
{
    Background bg;
    switch (h.biBitCount) {
    case 1: bg.index = 1; break;
    case 4: bg.index = 15; break;
    case 8:
        bg.bytes[0] = uint8_t(rastex::FindNearestPaletteIndex(255, 255, 255, int(GetColorsInPalette(&h)),
                                                              reinterpret_cast<const BITMAPINFOHEADER*>(block)));
        break;
    case 16: bg.bytes[1] = 0x7F; break;
    case 32: bg.bytes[3] = 0; break;
    default: break;
    }
    return bg;
}

// Closes the progress window on every way out.
struct ProgressScope {
    // The handle is kept in the shared g_hProgressDlg and read back from there on closing, so
    // nothing may replace it while the scope is open.
    ProgressScope()
    {
        g_hProgressDlg = OpenConversionDialog(kDlgConversion);
        fw::Progress().SetCaption(g_hProgressDlg, L"Progress: ");
    }
    ~ProgressScope() { fw::Progress().Destroy(g_hProgressDlg); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

} // namespace

HDIB RotateFastDIBplus90(HDIB dib)
{
    return QuarterTurn<false>(dib);
}

HDIB RotateFastDIBminus90(HDIB dib)
{
    return QuarterTurn<true>(dib);
}

HDIB FlipDIB(HDIB dib)
{
    return Turn(dib, false, [](const Rows& s, const Target& d, uint64_t, uint64_t H, unsigned bits) {
        ByDepth(bits, [&](auto) {
            // Whole rows move, so the pixel size plays no part; ByDepth only keeps out the depths
            // it does not list. The smaller stride keeps the copy inside both rows.
            for (uint64_t y = 0; y < H; ++y) std::memcpy(d.Row(H - 1 - y), s.Row(y), std::min(s.stride, d.stride));
        });
    });
}

HDIB MirrorDIB(HDIB dib)
{
    return Turn(dib, false, [](const Rows& s, const Target& d, uint64_t W, uint64_t H, unsigned bits) {
        ByDepth(bits, [&](auto bytes) {
            constexpr unsigned B = decltype(bytes)::value;
            for (uint64_t y = 0; y < H; ++y) {
                const uint8_t* srow = s.Row(y);
                uint8_t* drow = d.Row(y);
                for (uint64_t x = 0; x < W; ++x) Move<B>(srow, x, drow, W - 1 - x, bits);
            }
        });
    });
}

HDIB RotateDIBBmp(HDIB dib, double angle, POINT* point)
{
    if (!point || !std::isfinite(angle)) return nullptr;
    const int64_t px = point->x, py = point->y;
    // Whole turns added to the angle would move the picture out of the
    // result: the offsets below hold from -180 to 180 degrees.
    if (std::fabs(angle * kDegreesPerRadian) > 180.0) {
        // 270 degrees comes out as -90 and takes the fast turn below. Moving -pi to pi leaves one
        // form of the half turn.
        angle = std::remainder(angle, 2 * kPi);
        if (angle <= -kPi) angle += 2 * kPi;
    }
    const double deg = angle * kDegreesPerRadian;
    if (deg > 89.8 && deg < 90.2) return RotateFastDIBplus90(dib);
    if (deg > -90.2 && deg < -89.8) return RotateFastDIBminus90(dib);

    BITMAPINFOHEADER h;
    if (!dib || !rastex::ReadHeader(dib, h) || h.biSize != 40 || rastex::IsCompressed(h)) return nullptr;
    const rastex::Layout src = rastex::LayoutOf(h);
    const double W = double(src.width), H = double(src.rows);
    // The negated angle leads from the result back to the source, so each place in the result is
    // looked up once and no holes arise.
    const double a = -angle, c = std::cos(a), s = std::sin(a);
    // The box around the turned picture: 100 by 50 at 30 degrees gives 86.6 + 25 + 1, cut to 112,
    // by 50 + 43.3 + 1, cut to 94.
    const double wd = std::trunc(std::fabs(W * c) + std::fabs(H * s) + 1);
    const double hd = std::trunc(std::fabs(W * s) + std::fabs(H * c) + 1);
    const auto clamp = [](double v) { return unsigned(std::min(v, double(UINT32_MAX))); };
    OwnedDib out(CreateEmptyDIB(dib, clamp(wd), clamp(hd)));
    if (!out) return nullptr;
    if (!rastex::BlockHolds(dib, src)) return nullptr;
    const uint64_t W2 = clamp(wd), H2 = clamp(hd);

    const double u = a * kDegreesPerRadian;
    double ox = 0, oy = 0;
    // ox and oy say where the source's bottom left corner lands, chosen by quadrant so that the
    // turned picture starts at 0 on both axes. At 30 degrees u is -30 and s is -0.5, so a height
    // of 50 gives ox = 25 and oy = 0.
    if (u < -90) {
        ox = double(W2);
        oy = -H * c;
    } else if (u < 0) {
        ox = -H * s;
    } else if (u < 90) {
        oy = W * s;
    } else {
        ox = -W * c;
        oy = double(H2);
    }

    BITMAPINFOHEADER n;
    rastex::ReadHeader(out.get(), n);
    const rastex::Layout dst = rastex::LayoutOf(n);
    fw::GlobalLockScope from(dib), to(out.get());
    const Background bg = BackgroundOf(h, from.bytes());
    const Rows rows{from.bytes() + src.pixelOffset, src.stride, src.rows, h.biHeight < 0};
    const Target target{to.bytes() + dst.pixelOffset, dst.stride};
    const int64_t sw = int64_t(src.width), sh = int64_t(src.rows);
    // The point's y counts from the top, the rows here from the bottom: y = 10 of 50 rows is row
    // 40. The last step converts back with H2.
    const int64_t trackY = sh - py;
    int64_t tx = px, ty = py;
    bool tracked = false;

    // The column terms of both source coordinates, once per column.
    std::vector<double> colCos(W2), colSin(W2);
    for (uint64_t j = 0; j < W2; ++j) {
        colCos[j] = (double(j) - ox) * c;
        colSin[j] = (double(j) - ox) * s;
    }
    const unsigned bits = h.biBitCount;
    ProgressScope progress;
    ByDepth(bits, [&](auto bytes) {
        constexpr unsigned B = decltype(bytes)::value;
        for (uint64_t i = 0; i < H2; ++i) {
            if (i % 20 == 0)
                SetConversionProgress(g_hProgressDlg, kDlgConversion.progressId, int(double(i) * 100.0 / double(H2)));
            const double rowSin = (double(i) - oy) * s, rowCos = (double(i) - oy) * c;
            uint8_t* drow = target.Row(i);
            for (uint64_t j = 0; j < W2; ++j) {
                // Adding 0.5 before the fraction is dropped picks the nearest source pixel: 12.6
                // becomes 13.
                const int64_t xs = int64_t(colCos[j] - rowSin + 0.5);
                const int64_t ys = int64_t(colSin[j] + rowCos + 0.5);
                // Tested before the bounds, since a point with y = 0 gives row sh, just outside
                // the source. When several places map to the point, the last one counts.
                if (xs == px && ys == trackY) {
                    tx = int64_t(j);
                    ty = int64_t(i);
                    tracked = true;
                }
                if (xs >= 0 && xs < sw && ys >= 0 && ys < sh) {
                    Move<B>(rows.Row(uint64_t(ys)), uint64_t(xs), drow, j, bits);
                } else if constexpr (B == 0) {
                    SetIndex(drow, j, bits, bg.index);
                } else {
                    std::memcpy(drow + j * B, bg.bytes, B);
                }
            }
        }
    });
    point->x = int32_t(tx);
    point->y = int32_t(int64_t(H2) - (tracked ? ty : py));
    return out.release();
}
