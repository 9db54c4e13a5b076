#pragma once
// Stands in for a vehicle's 3D model until the 3D view builds it: the file,
// its pixel size, and whether the file could be loaded. A file counts as loaded when it exists.
// A W61 or FCE file is read into its triangles and an X model's side file into
// its angles; materials, meshes and nodes come with the 3D view.
// The plan-view photograph is the real C2DCarBitmap.
#include "program/core/RasterImages.h"
#include "program/vehicle/Car3DModelFiles.h"

#include <array>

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

class CCar;

class C3DCarModel : public CarPictureRecord {
public:
    enum Kind : int32_t { kW61 = 0, kFCE = 1, kX = 3 };

    // Keeps the name, and reads the file by its extension when it exists.
    bool Load(const CCar& car, const std::wstring& path);
    void Clear();
    // Each leaves the model without triangles when its file cannot be read.
    bool ReadW61(const CCar& car);
    bool ReadFCE();
    void ReadXfrm();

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

    int32_t m_nKind = kW61;
    ModelTriangles m_Model;
    std::array<float, 3> m_XfrmAngles{}; // [rad] RotZYX
    std::wstring m_strXFile;

private:
    void TakeTriangles(ModelTriangles&& model);
};
