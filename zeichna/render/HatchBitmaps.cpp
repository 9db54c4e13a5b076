/*
 * Turns a fill pattern into a bitmap on first request by inverting its bits, then hands out the
 * cached object.
 */
#include "zeichna/render/HatchBitmaps.h"

#include <algorithm>
#include <memory>

namespace Zeichna {

gdi::HBITMAP GetHatchBitmap(int index)
{
    struct Deleter {
        void operator()(gdi::Bitmap* b) const { gdi::DeleteObject(b); }
    };
    // The cache owns the bitmaps, so callers must not delete them.
    static std::unique_ptr<gdi::Bitmap, Deleter> cache[58];
    index = std::clamp(index, 0, 57);
    if (!cache[index]) {
        uint8_t bits[128];
        for (int i = 0; i < 128; ++i) bits[i] = static_cast<uint8_t>(~BrushStyle::s_patterns[index][i]);
        cache[index].reset(gdi::CreateBitmap(32, 32, 1, 1, bits));
    }
    return cache[index].get();
}

} // namespace Zeichna
