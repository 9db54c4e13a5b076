/*
 * Turns a bitmap in memory or a picture file into a Direct3D texture created through the engine's
 * texture manager. For a bitmap, InitFromDIB checks the block, picks the texture sides, widens or
 * resizes the pixels where needed and registers a texture with this object as its loader.
 * LoadResource then copies the pixels up by way of a system memory buffer, working from the fields
 * InitFromDIB stored, so the colour matrix has to live as long as the bitmap does. For a file, the
 * manager does the reading and InitFromFile takes over the resulting size.
 */
#include "program/model/render3d/Texture.h"

#include "platform/fw/GlobalMemory.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/AdapterList.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureManager.h"
#include "rastex/DepthConversion.h"
#include "rastex/DibAccess.h"
#include "rastex/Geometry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

namespace refact {

namespace {

// Names the engine textures of pictures: there are no memory handles to
// name them by, and two live textures must never share a name.
uint32_t NextPictureNumber()
{
    // The increment is atomic, so callers on different threads still get different numbers; the
    // first is 1.
    static std::atomic<uint32_t> counter{0};
    return ++counter;
}

// Copies the header out under a short lock, so callers need not hold one. A null handle, a block
// smaller than the header and the older, shorter header formats all give false.
bool ReadPictureHeader(HDIB dib, BITMAPINFOHEADER& header)
{
    if (!dib || fw::GlobalSize(dib) < sizeof header) return false;
    fw::GlobalLockScope lock(dib);
    if (!lock.get()) return false;
    std::memcpy(&header, lock.get(), sizeof header);
    return header.biSize >= sizeof header;
}

// The result is a new block the caller must free. Null also stands for a depth not listed;
// InitFromDIB does not come here with 24 or 32 bits.
HDIB WidenTo24(HDIB dib, unsigned bits)
{
    switch (bits) {
    case 1: return DIB1To24(dib);
    case 4: return DIB4To24(dib);
    case 8: return DIB8To24(dib, 0);
    case 16: return DIB16To24(dib, 0);
    default: return nullptr;
    }
}

uint8_t Channel(float v)
{
    // Matrix results can leave 0 to 1, and converting an out-of-range float to a byte is
    // undefined, hence the clamp. Adding 0.5 rounds: 0.5 becomes 128.
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

} // namespace

int32_t TextureSideFor(int32_t imageSide, int32_t cap)
{
    // With a cap of 4096, a side of 5000 gives 4096, 300 gives 512 and 1 gives 2.
    if (imageSide > cap) return cap;
    int32_t side = 2;
    while (side < imageSide) side *= 2;
    return side;
}

Texture::Texture() = default;

Texture::~Texture()
{
    if (m_hConverted) fw::GlobalFree(m_hConverted);
}

IDirect3DBaseTexture9* Texture::GetD3DTexture()
{
    // Null until one of the Init methods has succeeded.
    return m_pTexture ? m_pTexture->GetD3DTexture() : nullptr;
}

bool Texture::InitFromDIB(HDIB dib, bool stretch, const float* colorMatrix, int32_t whiteThreshold)
{
    BITMAPINFOHEADER h{};
    if (!ReadPictureHeader(dib, h)) return false;
    // Compressed rows and top-down pictures are no texture's; the block must hold every row.
    if (h.biWidth <= 0 || h.biHeight <= 0 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return false;
    if (!rastex::BlockHolds(dib, rastex::LayoutOf(h))) return false;
    if (!g_pTextureManager) return false;
    m_hSource = dib;
    m_nImageWidth = h.biWidth;
    m_nImageHeight = h.biHeight;
    m_pColorMatrix = colorMatrix;
    m_nWhiteThreshold = whiteThreshold;

    int32_t capWidth = kMaxPictureTextureSize, capHeight = kMaxPictureTextureSize;
    bool squareOnly = false;
    if (g_pDeviceInfo) {
        const D3DCAPS9& caps = g_pDeviceInfo->m_Caps;
        // A reported limit of 0 is ignored and leaves the program's own cap in force.
        if (caps.MaxTextureWidth > 0)
            capWidth = std::min<int32_t>(capWidth, static_cast<int32_t>(caps.MaxTextureWidth));
        if (caps.MaxTextureHeight > 0)
            capHeight = std::min<int32_t>(capHeight, static_cast<int32_t>(caps.MaxTextureHeight));
        squareOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
    }
    m_nTextureWidth = TextureSideFor(m_nImageWidth, capWidth);
    m_nTextureHeight = TextureSideFor(m_nImageHeight, capHeight);
    // The smaller side wins, so a 500 x 200 picture goes from 512 x 256 to 256 x 256 and is then
    // too wide, which forces the resize below.
    if (squareOnly) m_nTextureWidth = m_nTextureHeight = std::min(m_nTextureWidth, m_nTextureHeight);

    // LoadResource reads only 24 and 32 bits per pixel, so other depths are widened first.
    if (h.biBitCount != 24 && h.biBitCount != 32) {
        HDIB wide = WidenTo24(dib, h.biBitCount);
        if (!wide) return false;
        if (m_hConverted) fw::GlobalFree(m_hConverted);
        m_hConverted = wide;
    }
    const bool sizeDiffers = m_nImageWidth != m_nTextureWidth || m_nImageHeight != m_nTextureHeight;
    const bool tooLarge = m_nTextureWidth < m_nImageWidth || m_nTextureHeight < m_nImageHeight;
    // Without stretch a smaller picture keeps its size and covers one corner of the texture; a
    // larger one has to shrink either way.
    if (sizeDiffers && (stretch || tooLarge)) {
        HDIB resized = ResizeDIB(m_hConverted ? m_hConverted : dib, static_cast<unsigned>(m_nTextureWidth),
                                 static_cast<unsigned>(m_nTextureHeight), 0);
        if (!resized) return false;
        // The widened copy was the input of the resize, so it can be freed only now.
        if (m_hConverted) fw::GlobalFree(m_hConverted);
        m_hConverted = resized;
        m_nImageWidth = m_nTextureWidth;
        m_nImageHeight = m_nTextureHeight;
    }
    // The share of the texture the picture covers: 300 x 200 unstretched in 512 x 256 gives about
    // 0.586 and 0.781; after a resize both are 1.
    m_fScaleU = static_cast<float>(m_nImageWidth) / static_cast<float>(m_nTextureWidth);
    m_fScaleV = static_cast<float>(m_nImageHeight) / static_cast<float>(m_nTextureHeight);

    char name[64];
    std::snprintf(name, sizeof name, "$Dib%08x(%dx%d)", NextPictureNumber(), m_nImageWidth, m_nImageHeight);
    m_pTexture = g_pTextureManager->CreateManual(name, nullptr, static_cast<UINT>(m_nTextureWidth),
                                                 static_cast<UINT>(m_nTextureHeight), 1, D3DFMT_A8R8G8B8, 0,
                                                 D3DPOOL_DEFAULT, this);
    if (!m_pTexture) return false;
    // Comes last because LoadResource needs the sizes, handles and colour settings stored above.
    m_pTexture->Load();
    return true;
}

bool Texture::InitFromFile(const std::wstring& path)
{
    if (!g_pTextureManager) return false;
    dx::TextureRequest request;
    request.m_strName = L"$Tex" + path;
    request.m_strFileName = path;
    request.m_nMipLevels = 1;
    request.m_nUsage = 0;
    request.m_nFormat = D3DFMT_A8R8G8B8;
    request.m_nPool = D3DPOOL_DEFAULT;
    util::ref_ptr<dx::Texture> loaded = g_pTextureManager->Load(request);
    // A failed load and a texture that is not two-dimensional both end as null here.
    auto* texture = dynamic_cast<dx::Texture2D*>(loaded.get());
    if (!texture) return false;
    m_pTexture = texture;
    m_nImageWidth = m_nTextureWidth = static_cast<int32_t>(texture->GetWidth());
    m_nImageHeight = m_nTextureHeight = static_cast<int32_t>(texture->GetHeight());
    m_fScaleU = m_fScaleV = 1.0f;
    return true;
}

void Texture::LoadResource(dx::Resource* resource, bool)
{
    auto* texture = static_cast<dx::Texture2D*>(resource);
    // Resources that name another loader are left alone.
    if (resource->GetLoader() != this) return;
    texture->EnsureCreated();
    HDIB picture = m_hConverted ? m_hConverted : m_hSource;
    BITMAPINFOHEADER h{};
    if (!ReadPictureHeader(picture, h)) return;
    const rastex::Layout layout = rastex::LayoutOf(h);
    if (!rastex::BlockHolds(picture, layout) || (h.biBitCount != 24 && h.biBitCount != 32)) return;
    // The picture's own rows, whatever the texture's fields say.
    const int32_t imageWidth = std::min<int32_t>(m_nImageWidth, static_cast<int32_t>(layout.width));
    const int32_t imageHeight = std::min<int32_t>(m_nImageHeight, static_cast<int32_t>(layout.rows));
    const int32_t width = m_nTextureWidth, height = m_nTextureHeight;
    const int32_t copyWidth = std::min(imageWidth, width);
    const int32_t areaHeight = std::min(imageHeight, height);
    const unsigned bytesPerPixel = h.biBitCount / 8;

    // A default pool texture without dynamic usage cannot be locked, so the pixels are written to
    // system memory and copied over at the end.
    util::ref_ptr<dx::PixelBuffer2D> memory =
        new dx::PixelBuffer2D(width, height, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
    {
        // This scope ends both locks before the blit reads the buffer.
        fw::GlobalLockScope pictureLock(picture);
        const uint8_t* pixels = pictureLock.bytes() + layout.pixelOffset;
        std::unique_ptr<dx::SurfaceLock> lock = memory->Lock(D3DLOCK_DISCARD);
        auto* bits = static_cast<uint8_t*>(lock->GetBits());
        const int32_t pitch = lock->GetPitch();
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* out = bits + static_cast<size_t>(y) * pitch;
            int32_t x = 0;
            if (y < areaHeight) {
                // Bitmap rows are stored bottom-up: for a picture 4 rows high, texture row 0 reads
                // stored row 3.
                const uint8_t* in = pixels + static_cast<size_t>(imageHeight - 1 - y) * layout.stride;
                if (bytesPerPixel == 3) {
                    for (; x < copyWidth; ++x, in += 3, out += 4) {
                        out[0] = in[0];
                        out[1] = in[1];
                        out[2] = in[2];
                        out[3] = 0xFF;
                    }
                } else {
                    // The byte order already matches, and the fourth byte is taken over as alpha.
                    std::memcpy(out, in, static_cast<size_t>(copyWidth) * 4);
                    out += static_cast<size_t>(copyWidth) * 4;
                    x = copyWidth;
                }
            }
            // Fills what is left of the row with opaque white; below the picture x is still 0, so
            // that is the whole row.
            std::memset(out, 0xFF, static_cast<size_t>(width - x) * 4);
        }
        if (m_pColorMatrix || m_nWhiteThreshold > 0) {
            const float* m = m_pColorMatrix;
            // The comparison is on bytes, so a threshold past 256 wraps.
            const uint8_t white = static_cast<uint8_t>(256 - m_nWhiteThreshold);
            for (int32_t y = 0; y < areaHeight; ++y) {
                uint8_t* p = bits + static_cast<size_t>(y) * pitch;
                for (int32_t x = 0; x < std::min(imageWidth, width); ++x, p += 4) {
                    if (m) {
                        // All three channels are read before any is written, since each result
                        // mixes them. Bytes lie in the order blue, green, red, alpha.
                        const float b = p[0] / 255.0f, g = p[1] / 255.0f, r = p[2] / 255.0f;
                        // Row vector times matrix: entries 0, 5 and 10 weigh red, green and blue,
                        // and 20 is the constant offset.
                        p[2] = Channel(r * m[0] + g * m[5] + b * m[10] + m[20]);
                        p[1] = Channel(r * m[1] + g * m[6] + b * m[11] + m[21]);
                        p[0] = Channel(r * m[2] + g * m[7] + b * m[12] + m[22]);
                    }
                    // Tests the colours after the matrix has been applied.
                    if (m_nWhiteThreshold > 0 && p[0] >= white && p[1] >= white && p[2] >= white) p[3] = 0;
                }
            }
        }
    }
    texture->GetBuffer(0)->BlitFrom(memory.get(), D3DTEXF_NONE);
}

} // namespace refact
