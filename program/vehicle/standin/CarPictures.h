#pragma once
// Stands in for a vehicle's 3D model until the 3D view builds it: the file,
// its pixel size, and whether the file could be loaded. A file counts as loaded when it exists.
// The plan-view photograph is the real C2DCarBitmap.
#include "program/core/RasterImages.h"

#include <cstdint>
#include <string>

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

class C3DCarModel : public CarPictureRecord {
public:
    void FreeDXTextures() {}
};
