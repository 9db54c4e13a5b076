#pragma once
// Stands in for a vehicle's plan-view photograph, side-view picture and 3D
// model until the raster images, the side view and the 3D view build them:
// the file, the picture's pixel size and four placed corners, and whether the
// file could be loaded. A file counts as loaded when it exists.
#include "platform/tensa/Vector2.h"

#include <cstdint>
#include <string>

namespace Zeichna {
class DrawContext;
}

class CarPictureRecord {
public:
    // The name is kept whether or not the file loads.
    bool Load(const std::wstring& path);
    void Clear();
    bool IsLoaded() const { return m_bLoaded; }
    const std::wstring& GetFileName() const { return m_strFileName; }

    std::wstring m_strFileName;
    int32_t m_nWidth = 0;     // [px]
    int32_t m_nHeight = 0;    // [px]
    bool m_bLoaded = false;
};

// The photograph drawn in place of the body; its corners are world points [m].
class C2DCarBitmap : public CarPictureRecord {
public:
    // The placed picture's outline, standing for the picture itself.
    void Draw(Zeichna::DrawContext& dc) const;
    Tensa::Vector2d m_Corners[4];
};

class CSideViewBmp : public CarPictureRecord {};

class C3DCarModel : public CarPictureRecord {
public:
    void FreeDXTextures() {}
};
