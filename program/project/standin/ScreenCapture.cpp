/*
 * Keeps a frame size and builds a 24-bit bitmap for a given rectangle. SetMainFrameSize sets the
 * size that GetMainFrameScreenRect reports as a rectangle at the origin; CaptureScreenRectDIB
 * depends on its argument alone and computes the pixels from their position inside it.
 */
#include "program/project/standin/ScreenCapture.h"

#include "platform/fw/BitmapInfo.h"

#include <cstring>

namespace {

int32_t g_frameWidth = 1280;
int32_t g_frameHeight = 1024;

} // namespace

void SetMainFrameSize(int32_t width, int32_t height)
{
    g_frameWidth = width;
    g_frameHeight = height;
}

bool GetMainFrameScreenRect(ScreenRect& rect)
{
    // One side of zero or less is enough to count as no frame; rect is then left as it was.
    if (g_frameWidth <= 0 || g_frameHeight <= 0) return false;
    rect = {0, 0, g_frameWidth, g_frameHeight};
    return true;
}

fw::HGLOBAL CaptureScreenRectDIB(const ScreenRect& rect)
{
    // Widened before subtracting, so extreme coordinates cannot overflow.
    const int64_t w = int64_t(rect.right) - rect.left, h = int64_t(rect.bottom) - rect.top;
    // At the limit of 16384 x 16384 the pixels take 805306368 bytes, which still fits the 32-bit
    // biSizeImage.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    const uint64_t stride = (uint64_t(w) * 3 + 3) / 4 * 4;
    fw::HGLOBAL dib = fw::GlobalAlloc(fw::GHND, sizeof(BITMAPINFOHEADER) + stride * uint64_t(h));
    if (!dib) return nullptr;
    fw::GlobalLockScope lock(dib);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<int32_t>(w);
    // A positive height means bottom-up, so y = 0 below is the lowest row.
    header.biHeight = static_cast<int32_t>(h);
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(stride * uint64_t(h));
    std::memcpy(lock.bytes(), &header, sizeof header);
    // A plain pattern in place of the screen's contents: bands across x and y.
    unsigned char* pixels = lock.bytes() + sizeof header;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            unsigned char* p = pixels + uint64_t(y) * stride + uint64_t(x) * 3;
            // Bytes are in blue, green, red order. With w = 1280, x = 640 gives 127 and the last
            // column 254.
            p[0] = static_cast<unsigned char>(x * 255 / w);
            p[1] = static_cast<unsigned char>(y * 255 / h);
            p[2] = 128;
        }
    return dib;
}
