/*
 * Convolves a 24-bit bitmap with 25 weights, reading from the source and writing to a new bitmap
 * so that filtered bytes never feed into later sums. The products of weight and byte value are
 * worked out beforehand, and the three bytes of a pixel are summed separately.
 */
#include "rastex/standin/ApplyFilter.h"

#include "rastex/DibAccess.h"
#include "rastex/WholeBitmap.h"

#include <cmath>
#include <vector>

namespace rastex::standin {

HDIB ApplyFilter(HDIB dib, float divisor, const float* kernel, int)
{
    BITMAPINFOHEADER h;
    // Written as a negated comparison so that a divisor that is not a number is refused too; a
    // negative one such as -4 passes.
    if (!dib || !kernel || !(std::fabs(divisor) >= 0.001f) || !ReadHeader(dib, h) || h.biBitCount != 24 ||
        h.biSize != 40 || IsCompressed(h))
        return nullptr;
    const Layout l = LayoutOf(h);
    if (!BlockHolds(dib, l)) return nullptr;
    OwnedDib out(CreateEmptyDIB(dib, unsigned(l.width), unsigned(l.rows)));
    if (!out) return nullptr;
    std::vector<float> table(25 * 256);
    // Weight 3 with divisor 2 stores 15 for byte value 10.
    for (int k = 0; k < 25; ++k)
        for (int v = 0; v < 256; ++v) table[k * 256 + v] = float(v) * kernel[k] / divisor;
    fw::GlobalLockScope from(dib), to(out.get());
    const uint8_t* s = from.bytes() + l.pixelOffset;
    uint8_t* d = to.bytes() + 40;
    const int64_t W = int64_t(l.width), H = int64_t(l.rows);
    for (int64_t y = 0; y < H; ++y)
        for (int64_t x = 0; x < W; ++x)
            for (int b = 0; b < 3; ++b) {
                float sum = 0.5f;
                for (int r = 0; r < 5; ++r) {
                    const int64_t sy = y - 2 + r;
                    if (sy < 0 || sy >= H) continue;
                    for (int c = 0; c < 5; ++c) {
                        const int64_t sx = x - 2 + c;
                        if (sx < 0 || sx >= W) continue;
                        sum += table[(5 * r + c) * 256 + s[uint64_t(sy) * l.stride + 3 * uint64_t(sx) + uint64_t(b)]];
                    }
                }
                // Cutting off the fraction after the added 0.5 rounds to nearest: 99.6 becomes
                // 100.1 and is stored as 100.
                d[uint64_t(y) * l.stride + 3 * uint64_t(x) + uint64_t(b)] = uint8_t(sum < 0 ? 0 : sum > 255 ? 255 : sum);
            }
    return out.release();
}

} // namespace rastex::standin
