/*
 * Loads catalogue pictures and paints one item of a photo list. The loader reads the declared size
 * from the file's header and decodes the picture only when the size is within the limit. The item
 * drawing uses that loader, frees the bitmap after use and still draws the frame when there is no
 * picture.
 */
#include "program/windows/collision/EESPhotoDrawing.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/gdi/Device.h"
#include "program/project/DrawDibFitted.h"
#include "zeichna/document/PictureDib.h"

#include <array>
#include <fstream>

namespace {

// More than any camera of the catalogues gives: a header that declares more
// is refused before the pixels are allocated.
constexpr uint64_t kMaxPicturePixels = uint64_t(16384) * 16384;

// The first byte is the most significant: 01 02 gives 258. More than four bytes would not fit the
// result.
uint32_t BigEndian(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The size a PNG or JPEG header declares; false when the file is neither or
// its header is cut short.
bool DeclaredSize(const std::filesystem::path& file, uint32_t& width, uint32_t& height)
{
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), 2)) return false;
    if (head[0] == 0x89 && head[1] == 'P') {
        if (!in.read(reinterpret_cast<char*>(head.data()) + 2, 22)) return false;
        // IHDR is the first chunk of a PNG, which puts the width at byte 16 and the height at byte
        // 20.
        width = BigEndian(&head[16], 4);
        height = BigEndian(&head[20], 4);
        return true;
    }
    if (head[0] != 0xFF || head[1] != 0xD8) return false;
    // Walk the JPEG segments up to the frame header.
    for (int segments = 0; segments < 4096; ++segments) {
        unsigned char marker[4];
        if (!in.read(reinterpret_cast<char*>(marker), 4) || marker[0] != 0xFF) return false;
        const uint32_t length = BigEndian(&marker[2], 2);
        // The length counts its own two bytes; a smaller value would wrap around in the
        // subtraction below.
        if (length < 2) return false;
        // C4, C8 and CC lie inside the range of frame headers but mark other segments.
        const bool frame =
            marker[1] >= 0xC0 && marker[1] <= 0xCF && marker[1] != 0xC4 && marker[1] != 0xC8 && marker[1] != 0xCC;
        if (frame) {
            // The sample precision comes first, then the height before the width.
            unsigned char sof[5];
            if (!in.read(reinterpret_cast<char*>(sof), 5)) return false;
            height = BigEndian(&sof[1], 2);
            width = BigEndian(&sof[3], 2);
            return true;
        }
        // Two bytes of the length are already read: a length of 16 skips 14.
        in.seekg(length - 2, std::ios::cur);
    }
    return false;
}

} // namespace

HDIB LoadCataloguePicture(const std::filesystem::path& file)
{
    uint32_t width = 0, height = 0;
    if (!DeclaredSize(file, width, height)) return nullptr;
    // The product needs 64 bits: 65536 by 65536 would be 0 in 32 bits and pass the limit.
    if (width == 0 || height == 0 || uint64_t(width) * height > kMaxPicturePixels) return nullptr;
    return Zeichna::LoadPictureDib(file);
}

void DrawEESPhotoItem(gdi::Device& dc, const RECT& r, const EESPhotoEntry& entry, const std::wstring& source,
                      bool selected)
{
    if (const auto thumbnail = EESThumbnail(entry, source)) {
        if (HDIB dib = LoadCataloguePicture(*thumbnail)) {
            RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            dc.SetStretchBltMode(3);
            DrawDibFitted(&dc, inner, dib);
            fw::GlobalFree(dib);
        }
    }
    // The null brush keeps the rectangles from filling over the picture.
    const gdi::HGDIOBJ oldBrush = dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
    const gdi::HGDIOBJ oldPen = dc.SelectObject(gdi::GetStockObject(gdi::WHITE_PEN));
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
    if (selected) {
        dc.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}
