#pragma once
// Pictures placed in world coordinates: the background pictures of the plan
// view (one list, owned by the application), the photographs that stand for
// vehicles and the side-view photographs. The pixels live in a texture entry
// of the drawing library, shared by every picture of the same file.
#include "platform/tensa/Vector2.h"
#include "platform/util/RefBase.h"
#include "rastex/Dib.h"
#include "zeichna/document/TextureEntry.h"

#include <cstdint>
#include <memory>
#include <string>

class CDC;
namespace Zeichna {
class DrawContext;
}

struct RasterImageProps {
    double x = 0, y = 0, scale = 1.0, angle = 0, transparency = 0;
    std::wstring name;
    int32_t visible = 1, colorProcessing = 0, whiteTransparency = 0, selected = 0, locked = 0;
};

class C2DBitmap {
public:
    C2DBitmap();
    // Every field; the copy gets a texture entry of its own that reads the
    // file again when first needed, so conversions made in memory stay behind.
    C2DBitmap(const C2DBitmap& other);
    C2DBitmap& operator=(const C2DBitmap& other);
    virtual ~C2DBitmap();
    // The four corners P0..P3; untouched without texture.
    virtual void GetCorners(Tensa::Vector2f corners[4]);

    void SetPosition(double x, double y);
    void MoveX(double dx);
    void MoveY(double dy);
    void Move(double dx, double dy);
    void SetScale(double s);
    void ScaleBy(double f);
    void SetMirror(bool mirror);
    void ToggleMirror();
    void SetAngle(double a);
    void Rotate(double da, const Tensa::Vector2f& centre);
    // 0 selects, 1 deselects, anything else inverts; true when the flag changed.
    bool Select(int mode);
    void GetProperties(RasterImageProps& props) const;
    void SetProperties(const RasterImageProps& props);
    void SetColorProcessing(bool on);
    void SetWhiteTransparency(bool on);
    void SetTransparency(double t);
    bool AddTransparency(float dt);
    void MulColors(float f);
    void AddColors(float f);
    void ResetColorMatrix();
    void FreeDXTexture();
    bool InvertColors();
    bool MakeGray();
    void Clear();
    void GetBitmapRect(RECT* rect);

    // The picture takes the bitmap over; null does nothing.
    void SetDib(HDIB dib, bool reset);
    void Load(const std::wstring& path, bool textureFlag, bool reset);
    void ReadScaleFile(const std::wstring& path);

    void Draw(CDC* dc, Zeichna::DrawContext& ctx, bool applyColourMatrix);
    void DrawCorners(CDC* dc, Zeichna::DrawContext& ctx, const Tensa::Vector3f corners[4], bool applyColourMatrix);
    void DrawSelection(Zeichna::DrawContext& ctx);

    bool IsLocked() const { return m_bLocked != 0; }
    bool IsSelected() const { return m_bSelected != 0; }
    bool IsVisible() const { return m_bDisplay != 0; }
    Zeichna::CTextureEntry* GetTexture() const { return m_pTexture.get(); }
    bool HasTexture() const { return m_pTexture.get() != nullptr; }

    double m_dAngle = 0;     // [rad], counter-clockwise
    double m_X = 0, m_Y = 0; // [m], where the first pixel row starts
    double m_dScale = 1.0;   // one pixel's side in hundredths of a world unit
    std::wstring m_strFileName;
    int32_t m_bDisplay = 1;
    int32_t m_bMirror = 0;
    int32_t m_bSelected = 0;
    int32_t m_bColorProcessing = 0;
    int32_t m_bWhiteTransparency = 0;
    double m_dTransparency = 0;
    int32_t m_bLocked = 0;
    float m_ColorMatrix[25]; // 5 x 5, row by row: (r, g, b, a, 1) times the matrix
    util::ref_ptr<Zeichna::CTextureEntry> m_pTexture;

protected:
    void ReleaseTexture() { m_pTexture = nullptr; }
    void CopyFields(const C2DBitmap& other);
};

// A vehicle's photograph: the vehicle drawing sets its corners before each draw.
class C2DCarBitmap : public C2DBitmap {
public:
    void GetCorners(Tensa::Vector2f corners[4]) override;
    bool IsLoaded() const { return HasTexture(); }
    const std::wstring& GetFileName() const { return m_strFileName; }
    Tensa::Vector2f m_Corners[4] = {};
};

class RasterImage : public C2DBitmap {
public:
    RasterImage();
    RasterImage(const RasterImage& other) : C2DBitmap(other) {}
    // The default picture scale (settings, BMPZOOM); out of 0.001..20 gives 1.
    static void SetDefaultZoom(double zoom);

    RasterImage* m_pNext = nullptr;
    RasterImage* m_pPrev = nullptr;
};

class RasterImageList {
public:
    // Published in g_pRasterImages; the destructor hands the global back to
    // the list published before (none in the program).
    RasterImageList();
    ~RasterImageList();
    RasterImageList(const RasterImageList&) = delete;
    RasterImageList& operator=(const RasterImageList&) = delete;

    // Null when the file gives no picture; the list is then unchanged.
    RasterImage* AddFromFile(const std::wstring& path);
    // Takes the bitmap over; null when it gives no picture.
    RasterImage* AddFromDib(HDIB dib);
    RasterImage* Append(std::unique_ptr<RasterImage> picture);
    RasterImage* GetAt(int64_t index) const;
    int64_t GetCount() const { return m_nCount; }
    RasterImage* GetHead() const { return m_pHead; }
    RasterImage* GetTail() const { return m_pTail; }
    void RemoveAll();
    void ReloadMissing();
    void GetAllProperties(RasterImageProps* props) const;
    void SetAllProperties(const RasterImageProps* props);
    int64_t CountSelected() const;
    RasterImage* GetFirstSelected() const;
    bool DeleteSelected();
    bool MoveSelected(double dx, double dy);
    bool RotateSelected(double da, const Tensa::Vector2f& centre);
    bool SetScaleSelected(double s);
    bool ScaleSelectedBy(double f);
    bool MulColorsSelected(float f);
    bool AddColorsSelected(float f);
    bool ToggleMirrorSelected();
    bool InvertSelected();
    bool GraySelected();
    bool AddTransparencySelected(float dt);
    bool BringSelectedToFront();
    bool SendSelectedToBack();
    bool DeselectAll();
    RasterImage* HitTest(const Tensa::Vector2f& point);
    bool SelectAt(const Tensa::Vector2f& point, bool shift, bool pickAdd);

private:
    // A picture counts as selected when flagged or when it is the only one.
    bool Counts(const RasterImage* picture) const { return picture->IsSelected() || m_nCount == 1; }
    template <class F>
    bool ForSelected(F&& apply);
    void Unlink(RasterImage* picture);
    void LinkTail(RasterImage* picture);
    void LinkHead(RasterImage* picture);

    RasterImage* m_pHead = nullptr;
    RasterImage* m_pTail = nullptr;
    int64_t m_nCount = 0;
    RasterImageList* m_pPrevious = nullptr;
};

extern RasterImageList* g_pRasterImages;
// Pictures changed in memory (scanned, recoloured) since the project was last saved.
extern int32_t g_bRasterImagesChanged;

// The application's texture manager, through which pictures share their
// entries; without one installed, a manager of this file's own.
void SetPictureTextureManager(Zeichna::CTextureManager* manager);
Zeichna::CTextureManager& GetPictureTextureManager();

// The side file holding a picture's scale: the extension after the last dot
// replaced by "scl"; the older name (the last three characters replaced)
// second, when it differs.
std::wstring ScaleFileName(const std::wstring& path);
std::wstring LegacyScaleFileName(const std::wstring& path);
