#pragma once
// A vehicle's side-view picture. The length it spans and its height come
// from the file's name ("car 4_21 1_46.bmp": 4.21 m long, 1.46 m high).
#include "program/core/RasterImages.h"

#include <string>

class CSideViewBmp : public C2DBitmap {
public:
    // The name is kept whether or not the file gives a picture; true when it does.
    bool Load(const std::wstring& path);
    void Clear();
    bool IsLoaded() const { return HasTexture(); }
    const std::wstring& GetFileName() const { return m_strFileName; }
    // Takes the length and height from the stored name when both are
    // finite and above 0; otherwise the picture keeps spanning the vehicle.
    void ReadNumbersFromName();
    // Pixel size of the loaded picture; 0 without one.
    int PixelWidth() const;
    int PixelHeight() const;

    double m_dLength = 0; // [m], 0: the vehicle's length
    double m_dHeight = 0; // [m]
};
