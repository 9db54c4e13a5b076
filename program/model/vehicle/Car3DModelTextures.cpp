// The pictures of W61 and FCE models: read into 24-bit bitmaps and put into
// the model's texture and, for FCE models, its complement.
#include "program/model/vehicle/Car3DModel.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/TextureManager.h"
#include "program/model/vehicle/Car3DModelPaths.h"
#include "rastex/BmpFile.h"
#include "rastex/DepthConversion.h"
#include "rastex/Dib.h"
#include "rastex/Gif.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"
#include "rastex/PhotoCd.h"
#include "rastex/TifFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// For "car.jpg" this gives "car_a.gif" if that file exists, else "car_a.bmp" without looking for
// it; when that is absent too, LoadImageDIB returns no bytes and the picture is used without an
// alpha picture.
std::wstring GetAlphaImageName(const std::wstring& path)
{
    std::wstring base = path;
    const std::wstring extension = ModelFileExtension(path);
    base.resize(base.size() - extension.size());
    if (ModelFileExists(base + L"_a.gif")) return base + L"_a.gif";
    return base + L"_a.bmp";
}

// Returns a packed bitmap (header, palette, rows) as plain bytes, or nothing when the file is
// missing, cannot be decoded or does not end up with 24 bits. A path that does not exist is tried
// once more by its bare file name in the project folder.
std::vector<uint8_t> LoadImageDIB(const std::wstring& requested)
{
    std::wstring path = requested;
    if (!ModelFileExists(path)) {
        const std::wstring name = fw::StoredFileName(path);
        const std::wstring folder = GetProjectDirectory();
        // Folder and name are joined as they are, so the folder has to end with its own separator.
        if (!folder.empty() && !name.empty() && ModelFileExists(folder + name)) {
            path = folder + name;
        } else {
            if (g_nMessageLevel & 0x4) fw::ShowMessage(LoadAppString(1115) + L" " + requested);
            return {};
        }
    }
    const std::wstring extension = ModelFileExtension(path);
    // A name without an extension, or one ending in a bare dot, gives no decoder to choose; any
    // extension not listed below goes to the bitmap reader.
    if (extension.size() < 2) return {};
    const std::wstring local = fw::FromUtf8(fw::ToLocalPath(path).string());
    HDIB dib = nullptr;
    if (fw::SameNameNoCase(extension, L".gif"))
        dib = ConvertGIFtoDIB(local.c_str());
    else if (fw::SameNameNoCase(extension, L".tif"))
        dib = ConvertTIFtoDIB(local.c_str());
    else if (fw::SameNameNoCase(extension, L".pcx"))
        dib = ConvertPCXtoDIB(local.c_str());
    else if (fw::SameNameNoCase(extension, L".jpg") || fw::SameNameNoCase(extension, L".jpeg"))
        dib = ConvertJPGtoDIB(local.c_str(), 0, nullptr);
    else if (fw::SameNameNoCase(extension, L".pcd"))
        dib = ConvertPCDtoDIB(local.c_str());
    else
        dib = ReadDIB(local.c_str());
    if (!dib) return {};
    // Keeps dib the one handle to free: the old one is released only when a conversion returned a
    // different one, and a failed conversion leaves the old one in place.
    const auto replace = [&dib](HDIB next) {
        if (next && next != dib) fw::GlobalFree(dib);
        if (next) dib = next;
    };
    // The depth is raised in steps, 1 or 4 bits to 8 and then 8 to 24, asking again after each
    // step because dib may have been replaced. If it still is not 24 at the end, the result stays
    // empty.
    if (GetDIBBitPerPixel(dib) == 1) replace(DIB1To8(dib));
    if (GetDIBBitPerPixel(dib) == 4) replace(DIB4To8(dib));
    if (GetDIBBitPerPixel(dib) != 24) replace(DIB8To24(dib, 0));
    std::vector<uint8_t> bytes;
    if (GetDIBBitPerPixel(dib) == 24) {
        const size_t size = fw::GlobalSize(dib);
        if (const auto* p = static_cast<const uint8_t*>(fw::GlobalLock(dib))) {
            bytes.assign(p, p + size);
            fw::GlobalUnlock(dib);
        }
    }
    fw::GlobalFree(dib);
    return bytes;
}

namespace {

// The rows of a packed 24-bit bitmap, as stored (bottom row first).
struct Rows24 {
    int32_t width = 0, height = 0;
    size_t stride = 0;
    // Points into the vector given to ReadRows24, so that vector must outlive the rows; the
    // callers hold it in a local beside them.
    const uint8_t* pixels = nullptr;

    const uint8_t* At(int32_t row, int32_t column) const { return pixels + size_t(row) * stride + size_t(column) * 3; }
};

// False for anything but a whole 24-bit bitmap.
bool ReadRows24(const std::vector<uint8_t>& dib, Rows24& rows)
{
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h{};
    // Copied out instead of cast, because a byte vector promises no header object at its start.
    std::memcpy(&h, dib.data(), sizeof h);
    if (h.biBitCount != 24 || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 65536) return false;
    // A negative height is made positive without turning the rows round. It is widened first,
    // since negating the lowest 32-bit value would overflow.
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (height > 65536) return false;
    rows.width = h.biWidth;
    rows.height = int32_t(height);
    // Rows are padded to four bytes: a width of 5 has 15 bytes of pixels, and (15 + 3) with the
    // low two bits cleared gives 16.
    rows.stride = (size_t(h.biWidth) * 3 + 3) & ~size_t(3);
    const size_t offset = 40 + size_t(GetColorsInPalette(&h)) * 4;
    // The offset is compared first so that the subtraction cannot wrap, and dividing avoids a
    // product that might overflow. Ten rows of 32 bytes need 320: with 319 left the quotient is 9
    // and the bitmap is refused.
    if (offset > dib.size() || (dib.size() - offset) / rows.stride < size_t(rows.height)) return false;
    rows.pixels = dib.data() + offset;
    return true;
}

std::string NarrowName(const std::wstring& path)
{
    return fw::ToUtf8(path);
}

// An empty A8R8G8B8 texture of the model's group, made on the device; null
// when a texture of that name already has its texels.
util::ref_ptr<dx::Texture2D> EmptyTexture(const std::string& name, dx::ResourceGroup* group, int32_t width,
                                          int32_t height, bool& fresh)
{
    // Has to be asked before CreateManual, after which the name would be known in any case. The
    // callers fill the texels only when this is true.
    fresh = !g_pTextureManager->Find(name);
    util::ref_ptr<dx::Texture2D> texture = g_pTextureManager->CreateManual(
        name, group, UINT(width), UINT(height), 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED, nullptr);
    if (fresh) texture->EnsureCreated();
    return texture;
}

// Hands each texel (row, column, its four bytes B, G, R, A) to fill.
template <class Fill>
void FillTexels(dx::Texture2D& texture, int32_t width, int32_t height, Fill fill)
{
    util::ref_ptr<dx::PixelBuffer2D> buffer = texture.GetBuffer(0);
    if (!buffer) return;
    std::unique_ptr<dx::SurfaceLock> lock = buffer->Lock(D3DLOCK_DISCARD);
    auto* bits = static_cast<uint8_t*>(lock ? lock->GetBits() : nullptr);
    if (!bits) return;
    // The buffer may be smaller than the size asked for, so the loops stop at the smaller of the
    // two. Rows are stepped by the lock's pitch, which can be more than four bytes per texel.
    const int32_t w = std::min(width, buffer->GetWidth()), h = std::min(height, buffer->GetHeight());
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j) fill(i, j, bits + size_t(i) * size_t(lock->GetPitch()) + size_t(j) * 4);
}

// These two formats can carry their own alpha and are loaded by the texture manager, not through
// LoadImageDIB.
bool IsFileTexture(const std::wstring& extension)
{
    return fw::SameNameNoCase(extension, L".tga") || fw::SameNameNoCase(extension, L".png");
}

} // namespace

// Makes one texture from the picture, named after its path, so models with the same picture share
// it. An unreadable picture leaves m_pTexture as it was.
void C3DCarModel::LoadTexture(const std::wstring& picture)
{
    if (!g_pTextureManager || !g_pD3DDevice) return;
    Rows24 rows;
    const std::vector<uint8_t> dib = LoadImageDIB(picture);
    if (!ReadRows24(dib, rows)) return;
    bool fresh = false;
    m_pTexture = EmptyTexture(NarrowName(picture), m_pGroup, rows.width, rows.height, fresh);
    // A texture found under this name was filled earlier, so the texels and the alpha picture are
    // not read again.
    if (!fresh) return;
    FillTexels(*m_pTexture, rows.width, rows.height, [&](int32_t i, int32_t j, uint8_t* t) {
        const uint8_t* p = rows.At(i, j);
        t[0] = p[0];
        t[1] = p[1];
        t[2] = p[2];
        t[3] = 255;
    });
    Rows24 alpha;
    const std::vector<uint8_t> alphaDib = LoadImageDIB(GetAlphaImageName(picture));
    // Only the area common to both pictures is visited, which keeps alpha.At inside its rows;
    // texels beyond it stay opaque from the first pass. The blue byte decides: 240 gives 255, 239
    // gives 0.
    if (ReadRows24(alphaDib, alpha))
        FillTexels(*m_pTexture, std::min(rows.width, alpha.width), std::min(rows.height, alpha.height),
                   [&](int32_t i, int32_t j, uint8_t* t) { t[3] = alpha.At(i, j)[0] > 239 ? 255 : 0; });
    m_pTexture->Load();
}

// Makes two textures of the same size whose alphas complete each other: what is see-through in the
// picture is opaque in the complement. The "~" after the name keeps the two apart in the texture
// manager.
void C3DCarModel::LoadTexturePair(const std::wstring& picture)
{
    if (!g_pTextureManager || !g_pD3DDevice) return;
    const std::string name = NarrowName(picture);
    if (IsFileTexture(ModelFileExtension(picture))) {
        dx::TextureRequest request;
        request.m_strName = picture;
        request.m_strFileName = fw::FromUtf8(fw::ToLocalPath(picture).string());
        request.m_pGroup = m_pGroup;
        util::ref_ptr<dx::Texture> loaded;
        try {
            loaded = g_pTextureManager->Load(request);
        } catch (const dx::DxError&) {
            return; // a picture that cannot be read leaves the model untextured
        }
        // The manager hands back the base type; anything but a plain 2D texture is dropped before
        // m_pTexture is touched.
        auto* texture = dynamic_cast<dx::Texture2D*>(loaded.get());
        if (!texture) return;
        m_pTexture = texture;
        const int32_t width = int32_t(texture->GetWidth()), height = int32_t(texture->GetHeight());
        bool fresh = false;
        m_pComplement = EmptyTexture(name + "~", m_pGroup, width, height, fresh);
        if (!fresh) return;
        // The complement shows where the picture is see-through.
        std::vector<uint8_t> alpha(size_t(width) * size_t(height), 255);
        // FillTexels only reads here. For other formats the entries keep their 255, and the
        // complement comes out transparent everywhere.
        if (texture->GetFormat() == D3DFMT_A8R8G8B8 || texture->GetWorkingFormat() == D3DFMT_A8R8G8B8)
            FillTexels(*texture, width, height,
                       [&](int32_t i, int32_t j, uint8_t* t) { alpha[size_t(i) * size_t(width) + size_t(j)] = t[3]; });
        FillTexels(*m_pComplement, width, height, [&](int32_t i, int32_t j, uint8_t* t) {
            const int a = alpha[size_t(i) * size_t(width) + size_t(j)];
            t[0] = t[1] = t[2] = 255;
            // Small deviations from full alpha count as opaque: 239 differs by 16 and gives 0, 238
            // differs by 17 and gives 255.
            t[3] = std::abs(a - 255) > 16 ? 255 : 0;
        });
        m_pComplement->Load();
        return;
    }
    Rows24 rows;
    const std::vector<uint8_t> dib = LoadImageDIB(picture);
    if (!ReadRows24(dib, rows)) return;
    bool fresh = false, freshComplement = false;
    // Each texture has its own flag, because LoadTexture makes a picture's texture without a
    // complement, so one can exist without the other.
    m_pTexture = EmptyTexture(name, m_pGroup, rows.width, rows.height, fresh);
    m_pComplement = EmptyTexture(name + "~", m_pGroup, rows.width, rows.height, freshComplement);
    Rows24 alpha;
    const std::vector<uint8_t> alphaDib = LoadImageDIB(GetAlphaImageName(picture));
    const bool hasAlpha = ReadRows24(alphaDib, alpha);
    // Where the alpha picture is not white the body colour shows instead of the picture.
    const auto clear = [&](int32_t i, int32_t j) {
        // The size tests come before At, so a smaller alpha picture is not read past its end;
        // texels outside it count as opaque.
        return hasAlpha && i < alpha.height && j < alpha.width && std::abs(int(alpha.At(i, j)[0]) - 255) > 16;
    };
    const auto fill = [&](bool complement) {
        // complement is captured by value because the parameter is gone once the outer lambda has
        // returned; the rest lives until the end of the method.
        return [&, complement](int32_t i, int32_t j, uint8_t* t) {
            const uint8_t* p = rows.At(i, j);
            t[0] = p[0];
            t[1] = p[1];
            t[2] = p[2];
            // The picture (false) is opaque where clear is false, the complement (true) where it
            // is true, so each texel is opaque in just one of them.
            t[3] = (clear(i, j) == complement) ? 255 : 0;
        };
    };
    if (fresh) {
        FillTexels(*m_pTexture, rows.width, rows.height, fill(false));
        m_pTexture->Load();
    }
    if (freshComplement) {
        FillTexels(*m_pComplement, rows.width, rows.height, fill(true));
        m_pComplement->Load();
    }
}
