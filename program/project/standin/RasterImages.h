#pragma once
// Stand-in for the background pictures of the plan view until that view is
// built: each picture's file and placement as the project file stores them;
// the images themselves are not loaded here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class C2DBitmap {
public:
    C2DBitmap() { ResetColorMatrix(); }

    void SetTransparency(double t)
    {
        if (!m_bLocked) m_dTransparency = t;
    }
    void SetMirror(bool mirror)
    {
        if (!m_bLocked) m_bMirror = mirror;
    }
    void ResetColorMatrix()
    {
        for (int k = 0; k < 25; ++k) m_ColorMatrix[k] = k % 6 == 0 ? 1.0f : 0.0f;
    }

    std::wstring m_strFileName;
    double m_dScale = 1;
    double m_X = 0, m_Y = 0; // [m]
    double m_dAngle = 0;
    uint8_t m_bDisplay = 0;
    double m_dTransparency = 0;
    float m_ColorMatrix[25]; // 5 x 5, row by row
    bool m_bMirror = false;
    bool m_bLocked = false;
};

class RasterImageList {
public:
    int GetCount() const { return static_cast<int>(m_Images.size()); }
    C2DBitmap* GetAt(int i) const { return m_Images[static_cast<size_t>(i)].get(); }
    void Add(std::unique_ptr<C2DBitmap> image) { m_Images.push_back(std::move(image)); }
    void RemoveAll() { m_Images.clear(); }

    std::vector<std::unique_ptr<C2DBitmap>> m_Images;
};

inline RasterImageList g_RasterImageList;
inline RasterImageList* g_pRasterImages = &g_RasterImageList;
