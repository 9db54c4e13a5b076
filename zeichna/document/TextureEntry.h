#pragma once
// Pictures of a drawing (textures of solids, raster pictures of the plan
// view): one entry per picture file, loaded on first need through the 3D
// device, keeping the forms made from it until they are freed; and the list
// of a drawing's entries by which solids refer to textures by number.
#include "platform/gdi/Device.h"
#include "rastex/Dib.h"
#include "platform/util/PodVector.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CDXTexture;
class CTextureManager;

class CTextureEntry : public util::RefBase {
public:
    enum : uint32_t { LoadFailed = 2, BitmapFailed = 4, ImageFailed = 8, TextureFailed = 16 };

    // Takes the picture over; the texture flag is set.
    explicit CTextureEntry(HDIB picture = nullptr);
    CTextureEntry(const std::wstring& path, bool texture);
    // Path, texture flag, colour matrix and white threshold; nothing loaded
    // and listed nowhere.
    CTextureEntry(const CTextureEntry& other);
    CTextureEntry& operator=(const CTextureEntry&) = delete;
    ~CTextureEntry() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }

    const std::wstring& GetFName() const { return m_strFName; }
    HDIB GetHDib();
    int32_t GetDibWidth();
    int32_t GetDibHeight();
    // The picture as a device bitmap, scaled down to at most 2^25 pixels.
    gdi::HBITMAP GetHBitmap();
    // The size GetHBitmap makes of a picture of w x h pixels.
    static gdi::SIZE GetBitmapSizeFor(int32_t w, int32_t h);
    int32_t GetBitmapWidth() const;
    int32_t GetBitmapHeight() const;
    // The picture as drawn on solids.
    gdi::Bitmap* GetBitmap();
    // The same with these colour settings applied (null: none), kept until the
    // picture or the settings change: the colour processing of a large
    // photograph costs far more than drawing it.
    gdi::Bitmap* GetBitmap(const gdi::ImageAttributes* attributes);
    CDXTexture* GetDXTexture();

    // Loads the picture again; a failure is not remembered.
    void ReLoad();
    // Makes picture the entry's picture and hands the old one to the caller
    // (null when picture already is the entry's).
    HDIB Detach(HDIB picture);
    void FreeBitmap();
    void FreeDXTexture();
    void FreeAll();

    bool GetUseColorMatrix() const { return m_bUseColorMatrix; }
    const gdi::ColorMatrix& GetColorMatrix() const { return m_ColorMatrix; }
    void SetColorMatrix(const gdi::ColorMatrix& matrix);
    void ClearColorMatrix();
    int32_t GetWhiteColorThreshold() const { return m_nWhiteThreshold; }
    void SetWhiteColorThreshold(int32_t threshold);

    uint32_t GetFlags() const { return m_nFlags; }
    CTextureManager* GetManager() const { return m_pManager; }
    // The entry's index in its manager's list; -1 for a null entry or one
    // listed nowhere.
    static int GetSafeIndex(const CTextureEntry* entry);

private:
    friend class CTextureManager;
    void LoadLazily();

    CTextureManager* m_pManager = nullptr;
    uint32_t m_nFlags = 0;
    std::wstring m_strFName;
    HDIB m_hDib = nullptr;
    gdi::HBITMAP m_hBitmap = nullptr;
    gdi::HBITMAP m_pBitmap = nullptr;
    gdi::HBITMAP m_pProcessed = nullptr; // m_pBitmap through m_ProcessedFor
    gdi::ImageAttributes m_ProcessedFor;
    CDXTexture* m_pDXTexture = nullptr;
    bool m_bTexture = true;
    bool m_bUseColorMatrix = false;
    gdi::ColorMatrix m_ColorMatrix = gdi::ColorMatrix::Identity();
    int32_t m_nWhiteThreshold = 0;
};

// Lists entries without owning them: users hold the entries by counted
// references, and an entry leaves its manager's list when destroyed.
class CTextureManager {
public:
    CTextureManager() = default;
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    // Copies the list of pointers; the entries stay listed with their own
    // manager.
    CTextureManager& operator=(const CTextureManager& other);

    uint64_t GetNrOfTextures() const { return m_entries.Size(); }
    CTextureEntry* GetTextureEntry(uint64_t index) const;
    // -1 when the entry is not in the list.
    int GetTextureIndex(const CTextureEntry* entry) const;
    // The index of the entry for the path (compared exactly), new or
    // existing; -1 for an empty path.
    int AddBitmap(const std::wstring& path, bool texture);
    // Appends copies of the other manager's entries, listed here.
    void Copy(const CTextureManager& other);
    // Empties the list; the entries live on, listed nowhere.
    void FreeAll();
    // Every entry releases its 3D texture (before the 3D device is reset).
    void FreeDXTextures();

private:
    friend class CTextureEntry;
    // The last entry takes the removed one's place.
    void Remove(CTextureEntry* entry);

    util::PodVector<CTextureEntry*> m_entries;
};

} // namespace Zeichna
