#pragma once
// Stands in for a vehicle's 3D model until the 3D view builds it: the file,
// its pixel size, and whether the file could be loaded. A file counts as loaded when it exists.
// The plan-view photograph is the real C2DCarBitmap.
#include "program/core/RasterImages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

// The model's triangle list: eight floats per vertex, the position first,
// three vertices per triangle; winding 0 means the triangles turn the other way.
struct C3DTriangleList {
    const float* vertices = nullptr;
    int32_t count = 0; // triangles
    int32_t winding = 1;
};

class C3DCarModel : public CarPictureRecord {
public:
    void FreeDXTextures() {}
    // No model is loaded into triangles yet, so the list stays empty unless
    // someone fills it; the count never reaches past the vertices held.
    C3DTriangleList GetTriangleList() const
    {
        const int32_t held = static_cast<int32_t>(m_Vertices.size() / 24);
        return {m_Vertices.empty() ? nullptr : m_Vertices.data(), std::max(0, std::min(m_nTriangles, held)),
                m_nWinding};
    }

    std::vector<float> m_Vertices;
    int32_t m_nTriangles = 0;
    int32_t m_nWinding = 1;
};
