/*
 * Loads a drawing's pictures on demand and derives from each the forms needed for drawing. The
 * chain runs from the DIB to a size-limited bitmap, to a copy of that bitmap, to a copy with
 * colour settings applied; the 3D texture is made from the DIB directly. Each getter builds what
 * it lacks and remembers a failure in a flag, so a bad picture is not tried again at every redraw.
 * Freeing a form clears its flag and allows a new attempt. The manager lists entries by index, and
 * entry and manager unlink from each other when either is destroyed.
 */
#include "zeichna/document/TextureEntry.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/StoredPath.h"
#include "platform/gdi/ImageSurface.h"
#include "rastex/BmpFile.h"
#include "zeichna/document/BmpFile.h"
#include "zeichna/document/DXRenderDevice.h"
#include "zeichna/document/PictureDib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Zeichna {

namespace {
constexpr uint64_t kMaxBitmapPixels = 33554432; // 2^25

// Goes by the first two bytes, not the file extension; a file that can't be opened or is shorter
// counts as no BMP.
bool StartsAsBmp(const std::filesystem::path& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    char magic[2] = {};
    const bool bmp = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'B' && magic[1] == 'M';
    std::fclose(f);
    return bmp;
}

// A BMP file through the image conversion library, kept only when a texture
// can draw it: rows of a depth it knows, not run-length data, not empty.
HDIB ReadDrawableBmp(const std::filesystem::path& file)
{
    HDIB dib = ReadDIB(fw::FromUtf8(file.string()).c_str());
    if (!dib) return nullptr;
    BITMAPINFOHEADER h{};
    {
        // The header is copied out so that the lock has ended before the handle may be freed
        // below.
        fw::GlobalLockScope lock(dib);
        std::memcpy(&h, lock.get(), sizeof h);
    }
    const bool depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
                       h.biBitCount == 24 || h.biBitCount == 32;
    const bool plain = h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    if (!depth || !plain || h.biWidth <= 0 || h.biHeight <= 0) return fw::GlobalFree(dib);
    return dib;
}

// Until a 3D device is registered the entries read pictures themselves: BMP
// files through the image conversion library, PNG and JPEG files here. A
// missing file is no error. The device may replace the path with the file
// the user picked for a missing one.
HDIB ReadPicture(std::wstring& path)
{
    // The path is the entry's own m_strFName, so a file chosen by the user becomes the entry's
    // name from then on.
    if (CDXRenderDevice* device = CDXRenderDevice::Get()) return device->LoadPicture(path, false);
    if (path.empty()) return nullptr;
    const std::filesystem::path file = fw::ToLocalPath(path);
    if (StartsAsBmp(file)) return ReadDrawableBmp(file);
    return ReadPictureFile(file);
}
} // namespace

CTextureEntry::CTextureEntry(HDIB picture) : m_hDib(picture) {}

CTextureEntry::CTextureEntry(const std::wstring& path, bool texture) : m_strFName(path), m_bTexture(texture) {}

CTextureEntry::CTextureEntry(const CTextureEntry& other)
    : util::RefBase(other), m_strFName(other.m_strFName), m_bTexture(other.m_bTexture),
      m_bUseColorMatrix(other.m_bUseColorMatrix), m_ColorMatrix(other.m_ColorMatrix),
      m_nWhiteThreshold(other.m_nWhiteThreshold)
{}

CTextureEntry::~CTextureEntry()
{
    // The manager clears m_pManager when it empties its list, so an entry that outlives its
    // manager does not call into it here.
    if (m_pManager) m_pManager->Remove(this);
    FreeAll();
}

void CTextureEntry::LoadLazily()
{
    // A failed load is not repeated, which also keeps the device from asking for the same missing
    // file each time.
    if (m_hDib || (m_nFlags & LoadFailed)) return;
    FreeAll();
    m_hDib = ReadPicture(m_strFName);
    // Set after FreeAll, which resets all flags.
    if (!m_hDib) m_nFlags |= LoadFailed;
}

HDIB CTextureEntry::GetHDib()
{
    LoadLazily();
    return m_hDib;
}

int32_t CTextureEntry::GetDibWidth()
{
    LoadLazily();
    return m_hDib ? Zeichna::GetDibWidth(m_hDib) : 0;
}

int32_t CTextureEntry::GetDibHeight()
{
    LoadLazily();
    return m_hDib ? Zeichna::GetDibHeight(m_hDib) : 0;
}

gdi::HBITMAP CTextureEntry::GetHBitmap()
{
    if (m_hBitmap || (m_nFlags & BitmapFailed)) return m_hBitmap;
    LoadLazily();
    if (m_hDib) {
        const int32_t w = Zeichna::GetDibWidth(m_hDib);
        // Top-down pictures have a negative height; the lowest one has no positive twin.
        const int32_t h = static_cast<int32_t>(
            std::min<int64_t>(std::abs(static_cast<int64_t>(Zeichna::GetDibHeight(m_hDib))), INT32_MAX));
        // The size is worked out from the positive height; a picture within the limit is converted
        // without scaling.
        const gdi::SIZE size = GetBitmapSizeFor(w, h);
        if (size.cx == w && size.cy == h)
            m_hBitmap = DibToBitmap(m_hDib);
        else if (size.cx > 0 && size.cy > 0)
            m_hBitmap = DibToBitmap(m_hDib, size.cx, size.cy);
    }
    if (!m_hBitmap) m_nFlags |= BitmapFailed;
    return m_hBitmap;
}

gdi::SIZE CTextureEntry::GetBitmapSizeFor(int32_t w, int32_t h)
{
    // The pixel count in 64 bits: photographs beyond 2^32 pixels must not
    // wrap round below the limit.
    const uint64_t pixels = static_cast<uint64_t>(std::max(w, 0)) * static_cast<uint64_t>(std::max(h, 0));
    if (pixels <= kMaxBitmapPixels) return {w, h};
    // Both sides shrink by the square root of the excess: 16384 x 8192 is four times the limit, so
    // s is 2 and the result 8192 x 4096. A very thin picture can reach a side of 0, and GetHBitmap
    // then makes no bitmap.
    const float s = std::max(1.0f, std::sqrt(static_cast<float>(pixels) / static_cast<float>(kMaxBitmapPixels)));
    return {static_cast<int32_t>(static_cast<float>(w) / s), static_cast<int32_t>(static_cast<float>(h) / s)};
}

int32_t CTextureEntry::GetBitmapWidth() const
{
    return m_hBitmap ? m_hBitmap->Width() : 0;
}

int32_t CTextureEntry::GetBitmapHeight() const
{
    return m_hBitmap ? m_hBitmap->Height() : 0;
}

gdi::Bitmap* CTextureEntry::GetBitmap()
{
    if (m_pBitmap || (m_nFlags & ImageFailed)) return m_pBitmap;
    if (gdi::HBITMAP source = GetHBitmap()) {
        m_pBitmap = gdi::CreateCompatibleBitmap(nullptr, source->Width(), source->Height());
        if (m_pBitmap) {
            // Both bitmaps are flushed before their rows are accessed directly, and the copy is
            // marked dirty once the last row is written. Rows hold 4 bytes per pixel.
            source->Flush();
            m_pBitmap->Flush();
            for (int32_t y = 0; y < source->Height(); ++y)
                std::memcpy(m_pBitmap->Row(y), source->Row(y), static_cast<size_t>(source->Width()) * 4);
            m_pBitmap->MarkDirty();
            m_pBitmap->SetReducible(true);
        }
    }
    if (!m_pBitmap) m_nFlags |= ImageFailed;
    return m_pBitmap;
}

gdi::Bitmap* CTextureEntry::GetBitmap(const gdi::ImageAttributes* attributes)
{
    gdi::Bitmap* plain = GetBitmap();
    if (!attributes || !plain) return plain;
    // Only the latest settings are kept. Other settings overwrite the same bitmap, so a pointer
    // returned earlier then shows the new colours.
    if (m_pProcessed && m_ProcessedFor == *attributes) return m_pProcessed;
    if (!m_pProcessed) m_pProcessed = gdi::CreateCompatibleBitmap(nullptr, plain->Width(), plain->Height());
    if (!m_pProcessed) return nullptr;
    m_pProcessed->SetReducible(true);
    gdi::ApplyImageAttributes(*plain, *attributes, *m_pProcessed);
    m_ProcessedFor = *attributes;
    return m_pProcessed;
}

CDXTexture* CTextureEntry::GetDXTexture()
{
    if (m_pDXTexture || (m_nFlags & TextureFailed)) return m_pDXTexture;
    LoadLazily();
    if (CDXRenderDevice* device = CDXRenderDevice::Get()) {
        // Without a DIB the device gets the path instead; colour matrix and white threshold are
        // then not passed on.
        if (m_hDib)
            m_pDXTexture = device->CreateTextureFromDIB(
                m_hDib, m_bTexture, m_bUseColorMatrix ? &m_ColorMatrix : nullptr, m_nWhiteThreshold);
        else
            m_pDXTexture = device->CreateTextureFromFile(m_strFName);
    }
    // Also set while no device is registered; FreeDXTexture has to clear it before another
    // attempt.
    if (!m_pDXTexture) m_nFlags |= TextureFailed;
    return m_pDXTexture;
}

void CTextureEntry::ReLoad()
{
    // Clears LoadFailed too, and it is not set again here, so after a failure the next getter
    // tries once more.
    FreeAll();
    m_hDib = ReadPicture(m_strFName);
}

HDIB CTextureEntry::Detach(HDIB picture)
{
    // Cleared even if the picture stays the same: after Detach(nullptr) the next getter reads the
    // file again.
    m_nFlags &= ~static_cast<uint32_t>(LoadFailed);
    if (picture == m_hDib) return nullptr;
    // The derived forms show the old picture and must go with it.
    FreeBitmap();
    FreeDXTexture();
    HDIB old = m_hDib;
    m_hDib = picture;
    return old;
}

void CTextureEntry::FreeBitmap()
{
    // The three bitmaps are made one from the other, so they are freed together; pointers handed
    // out by GetHBitmap and GetBitmap end here.
    gdi::DeleteObject(m_hBitmap);
    gdi::DeleteObject(m_pBitmap);
    gdi::DeleteObject(m_pProcessed);
    m_hBitmap = nullptr;
    m_pBitmap = nullptr;
    m_pProcessed = nullptr;
    m_nFlags &= ~static_cast<uint32_t>(BitmapFailed | ImageFailed);
}

void CTextureEntry::FreeDXTexture()
{
    if (m_pDXTexture) {
        // With no device registered the pointer is merely dropped.
        if (CDXRenderDevice* device = CDXRenderDevice::Get()) device->ReleaseTexture(m_pDXTexture);
        m_pDXTexture = nullptr;
    }
    m_nFlags &= ~static_cast<uint32_t>(TextureFailed);
}

void CTextureEntry::FreeAll()
{
    FreeDXTexture();
    FreeBitmap();
    m_hDib = fw::GlobalFree(m_hDib);
    m_nFlags = 0;
}

void CTextureEntry::SetColorMatrix(const gdi::ColorMatrix& matrix)
{
    if (m_bUseColorMatrix && std::memcmp(&m_ColorMatrix, &matrix, sizeof matrix) == 0) return;
    const bool wasUsed = m_bUseColorMatrix;
    m_ColorMatrix = matrix;
    m_bUseColorMatrix = !matrix.IsIdentity();
    // An identity matrix counts as none. Setting one while none was in use changes nothing
    // visible, so the texture stays.
    if (m_bUseColorMatrix == wasUsed && !wasUsed) return;
    FreeDXTexture();
}

void CTextureEntry::ClearColorMatrix()
{
    if (!m_bUseColorMatrix) return;
    m_bUseColorMatrix = false;
    FreeDXTexture();
}

void CTextureEntry::SetWhiteColorThreshold(int32_t threshold)
{
    if (threshold == m_nWhiteThreshold) return;
    // Only the 3D texture is built with the threshold, so the bitmaps are kept.
    m_nWhiteThreshold = threshold;
    FreeDXTexture();
}

CTextureManager::~CTextureManager()
{
    FreeAll();
}

CTextureManager& CTextureManager::operator=(const CTextureManager& other)
{
    if (this != &other) m_entries = other.m_entries;
    return *this;
}

CTextureEntry* CTextureManager::GetTextureEntry(uint64_t index) const
{
    // Compared in 64 bits before the cast, so a large index can't be narrowed into a valid one.
    return index < m_entries.Size() ? m_entries[static_cast<size_t>(index)] : nullptr;
}

int CTextureManager::GetTextureIndex(const CTextureEntry* entry) const
{
    for (size_t i = 0; i < m_entries.Size(); ++i)
        if (m_entries[i] == entry) return static_cast<int>(i);
    return -1;
}

int CTextureEntry::GetSafeIndex(const CTextureEntry* entry)
{
    return entry && entry->m_pManager ? entry->m_pManager->GetTextureIndex(entry) : -1;
}

int CTextureManager::AddBitmap(const std::wstring& path, bool texture)
{
    if (path.empty()) return -1;
    // An existing entry keeps its own texture flag, whatever the caller passes.
    for (size_t i = 0; i < m_entries.Size(); ++i)
        if (m_entries[i]->GetFName() == path) return static_cast<int>(i);
    auto* entry = new CTextureEntry(path, texture);
    entry->m_pManager = this;
    m_entries.PushBack(entry);
    return static_cast<int>(m_entries.Size() - 1);
}

void CTextureManager::Copy(const CTextureManager& other)
{
    // The count is taken first, so copying a manager into itself ends after doubling the list.
    const size_t n = other.m_entries.Size();
    for (size_t i = 0; i < n; ++i) {
        auto* entry = new CTextureEntry(*other.m_entries[i]);
        entry->m_pManager = this;
        m_entries.PushBack(entry);
    }
}

void CTextureManager::FreeAll()
{
    // The entries outlive the list and must not come back to it.
    for (size_t i = 0; i < m_entries.Size(); ++i)
        if (m_entries[i]->m_pManager == this) m_entries[i]->m_pManager = nullptr;
    m_entries.Clear();
}

void CTextureManager::FreeDXTextures()
{
    for (size_t i = 0; i < m_entries.Size(); ++i) m_entries[i]->FreeDXTexture();
}

void CTextureManager::Remove(CTextureEntry* entry)
{
    for (size_t i = 0; i < m_entries.Size(); ++i) {
        if (m_entries[i] != entry) continue;
        // Removing index 1 of 4 moves the entry at 3 to 1, so the index of the last entry changes
        // while the others keep theirs.
        m_entries[i] = m_entries[m_entries.Size() - 1];
        m_entries.Erase(m_entries.Size() - 1);
        return;
    }
}

} // namespace Zeichna
