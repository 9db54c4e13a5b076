/*
 * Reads headers, works out where the pixels lie and allocates new blocks. LayoutOf turns a header
 * into 64-bit sizes, and BlockHolds compares them with the real size of the block. A caller has to
 * make that comparison itself, as LayoutOf takes the header at its word.
 */
#include "rastex/DibAccess.h"

#include "platform/fw/MessageService.h"
#include "rastex/PictureGuard.h"
#include "rastex/WholeBitmap.h"

#include <algorithm>
#include <cstring>

namespace rastex {

void Warn(const std::wstring& text)
{
    if (!OneReportPerFile::FirstTime()) return;
    fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONWARNING | fw::MB_TASKMODAL, L"Info", nullptr);
}

bool ReadHeader(HDIB dib, BITMAPINFOHEADER& header)
{
    header = BITMAPINFOHEADER{};
    if (!dib) return false;
    fw::GlobalLockScope lock(dib);
    if (!lock.get()) return false;
    std::memcpy(&header, lock.get(), std::min(sizeof header, fw::GlobalSize(dib)));
    return true;
}

Layout LayoutOf(const BITMAPINFOHEADER& h)
{
    Layout l;
    l.width = Magnitude(h.biWidth);
    l.negativeWidth = h.biWidth < 0;
    l.rows = Magnitude(h.biHeight);
    // Rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits and take 8 bytes.
    l.stride = Stride(l.width, h.biBitCount);
    l.colors = GetColorsInPalette(&h);
    l.pixelOffset = uint64_t(h.biSize) + 4 * l.colors;
    l.pixelBytes = l.stride * l.rows;
    return l;
}

bool FitsImageSize(uint64_t pixelBytes)
{
    return pixelBytes <= UINT32_MAX;
}

bool BlockHolds(HDIB dib, const Layout& l)
{
    const uint64_t size = fw::GlobalSize(dib);
    // The offset is compared first, because size - pixelOffset would wrap if the block ended
    // before the pixels.
    return !l.negativeWidth && FitsImageSize(l.pixelBytes) && l.pixelOffset <= size &&
           l.pixelBytes <= size - l.pixelOffset;
}

// The header's biSize and colour count must agree with sizeof header and colors, since readers
// locate the pixels from those fields.
HDIB NewDib(const BITMAPINFOHEADER& header, uint64_t colors)
{
    const uint64_t pixels = Stride(Magnitude(header.biWidth), header.biBitCount) * Magnitude(header.biHeight);
    if (!FitsImageSize(pixels) || colors > UINT32_MAX / 4) return nullptr;
    const uint64_t bytes = sizeof header + 4 * colors + pixels;
    if (bytes > SIZE_MAX) return nullptr;
    HDIB dib = fw::GlobalAlloc(fw::GHND, static_cast<size_t>(bytes));
    if (!dib) return nullptr;
    fw::GlobalLockScope lock(dib);
    std::memcpy(lock.get(), &header, sizeof header);
    return dib;
}

HDIB ExpandRunLengths(HDIB dib, BITMAPINFOHEADER& h, OwnedDib& expanded, const wchar_t* failure)
{
    if (!IsCompressed(h)) return dib;
    // The new block belongs to expanded, so the handle returned below is good only while expanded
    // keeps it.
    expanded.reset(RLEtoDIB(dib));
    if (!expanded) {
        Warn(failure);
        return nullptr;
    }
    ReadHeader(expanded.get(), h);
    return expanded.get();
}

} // namespace rastex
