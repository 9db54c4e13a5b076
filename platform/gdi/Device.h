#pragma once
// A device the drawing code writes to (the handle behind a CDC): selected
// pen, brush, font and bitmap, colours and modes, the raster operation in
// force, origins and a clip rectangle, and the output operations. Three kinds
// stand behind it: a software back buffer (RasterDevice), PDF and SVG pages
// (VectorDevice) and a recording device for tests (RecordingDevice).
//
// Coordinates are logical pixels; with the only mapping mode (MM_TEXT) a
// device pixel is the logical one moved by the window and viewport origins.
#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextLayout.h"

#include <string>
#include <string_view>
#include <vector>

struct BITMAPINFOHEADER;

namespace gdi {

// A text a device is about to draw through its ref in font, alignment and
// raster operation (see Device::MakeKeptTexts); the device looks it up in
// the text store through text, and leaves its measure in text.metrics.
struct KeptTextJob {
    KeptTextLookup text;
    uint32_t align = 0;
    int32_t rop2 = R2_COPYPEN;
};

struct PointF {
    float x = 0;
    float y = 0;
};

// Applied to the row vector (red, green, blue, alpha, 1), channels 0 to 1.
struct ColorMatrix {
    float m[5][5] = {};
    static ColorMatrix Identity();
    bool IsIdentity() const;
    bool operator==(const ColorMatrix&) const = default;
};

// How an image is drawn: its colours through a matrix, and a colour range
// that becomes transparent (every channel between low and high).
struct ImageAttributes {
    bool useMatrix = false;
    ColorMatrix matrix = ColorMatrix::Identity();
    bool useColorKey = false;
    COLORREF keyLow = 0;
    COLORREF keyHigh = 0;

    // One 0xAARRGGBB pixel (not premultiplied) through the matrix and key.
    uint32_t Apply(uint32_t argb) const;
    bool operator==(const ImageAttributes&) const = default;
};

enum : int32_t { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
enum : int32_t { TECHNOLOGY = 2, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24 };

class Device {
public:
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Returns the object of the same kind selected before, null for a null
    // object or a bitmap on a device that draws into none of its own.
    HGDIOBJ SelectObject(HGDIOBJ object);
    HPEN GetCurrentPen() const { return m_pen; }
    HBRUSH GetCurrentBrush() const { return m_brush; }
    HFONT GetCurrentFont() const { return m_font; }
    HBITMAP GetCurrentBitmap() const { return m_bitmap; }

    COLORREF SetDCPenColor(COLORREF c);
    COLORREF GetDCPenColor() const { return m_dcPenColor; }
    COLORREF SetDCBrushColor(COLORREF c);
    COLORREF GetDCBrushColor() const { return m_dcBrushColor; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColor; }
    int32_t SetBkMode(int32_t mode);
    int32_t GetBkMode() const { return m_bkMode; }
    int32_t SetPolyFillMode(int32_t mode);
    int32_t GetPolyFillMode() const { return m_fillMode; }
    // The raster operation in force for pens and brushes; 0 for a bad value.
    int32_t SetROP2(int32_t rop);
    int32_t GetROP2() const { return m_rop2; }
    uint32_t SetTextAlign(uint32_t align);
    uint32_t GetTextAlign() const { return m_textAlign; }
    int32_t SetStretchBltMode(int32_t mode);
    int32_t GetStretchBltMode() const { return m_stretchMode; }
    // Only MM_TEXT maps; other modes and the extents are kept as set.
    int32_t SetMapMode(int32_t mode);
    int32_t GetMapMode() const { return m_mapMode; }
    SIZE SetWindowExt(int32_t cx, int32_t cy);
    SIZE GetWindowExt() const { return m_windowExt; }
    SIZE SetViewportExt(int32_t cx, int32_t cy);
    SIZE GetViewportExt() const { return m_viewportExt; }
    POINT SetWindowOrg(int32_t x, int32_t y);
    POINT GetWindowOrg() const { return m_windowOrg; }
    POINT SetViewportOrg(int32_t x, int32_t y);
    POINT GetViewportOrg() const { return m_viewportOrg; }

    // The clip rectangle in logical units (the whole surface unless narrowed).
    RECT GetClipBox() const;
    void IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ResetClip();

    int32_t GetDeviceCaps(int32_t index) const;
    bool IsPrinting() const { return m_printing; }

    POINT MoveTo(int32_t x, int32_t y);
    POINT GetCurrentPosition() const { return m_position; }
    bool LineTo(int32_t x, int32_t y);
    bool Polyline(const POINT* pts, int32_t count);
    bool Polygon(const POINT* pts, int32_t count);
    bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool SetPixelV(int32_t x, int32_t y, COLORREF color) { return SetPixel(x, y, color) != 0xFFFFFFFF; }
    bool GetTextExtentPoint32W(const wchar_t* text, int32_t length, SIZE* size) const;
    // The same for a caller that draws the text next through ref (see
    // KeptTextRef): found again without a search.
    bool GetTextExtentPoint32W(const wchar_t* text, int32_t length, SIZE* size, KeptTextRef& ref) const;
    bool GetTextMetricsW(TEXTMETRICW* metrics) const;

    // Output: lines exclude their last pixel; polygons fill the pixels whose
    // centres lie inside under the fill mode, then draw their outline.
    virtual bool PolyPolyline(const POINT* pts, const uint32_t* counts, size_t polylines) = 0;
    virtual bool PolyPolygon(const POINT* pts, const int32_t* counts, size_t polygons) = 0;
    // Fills with the brush and plain copying, whatever the raster operation.
    virtual bool FillRect(const RECT& rect, HBRUSH brush) = 0;
    // The colour set, 0xFFFFFFFF when outside; no raster operation.
    virtual COLORREF SetPixel(int32_t x, int32_t y, COLORREF color) = 0;
    virtual COLORREF GetPixel(int32_t x, int32_t y) const;
    virtual bool TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length) = 0;
    // The same, for a caller that draws this text in the selected font again
    // and again and keeps ref for it (see KeptTextRef).
    virtual bool TextOutKept(int32_t x, int32_t y, const wchar_t* text, int32_t length, KeptTextRef& ref)
    {
        static_cast<void>(ref);
        return TextOutW(x, y, text, length);
    }
    // Measures each text into its job and makes what TextOutKept draws it
    // from with the job's font, alignment and raster operation, all at once
    // and on several threads, so that the drawing finds them ready. False
    // when this device makes nothing ahead.
    virtual bool MakeKeptTexts(KeptTextJob* jobs, size_t count)
    {
        static_cast<void>(jobs);
        static_cast<void>(count);
        return false;
    }
    // Whether MakeKeptTexts would make them now.
    virtual bool MakesKeptTexts() const { return false; }
    // The height of the text; with DT_CALCRECT measures into rect only.
    virtual int32_t DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format) = 0;
    bool PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop);
    bool BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy, uint32_t rop);
    // Negative sizes mirror; pixels are taken by nearest neighbour.
    bool StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, uint32_t rop);
    // The bitmap's pixels stretched into the rectangle; the number of rows
    // drawn, 0 on failure.
    int32_t StretchDIBits(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                          const BITMAPINFOHEADER* header, const RGBQUAD* colors, uint32_t colorCount,
                          const uint8_t* bits, size_t bitsBytes, uint32_t rop);
    // The image on the parallelogram whose corners for the image's top-left,
    // top-right and bottom-left lie at dest (device pixels, not rounded).
    virtual bool DrawImage(const Bitmap& image, const PointF dest[3], const ImageAttributes* attributes) = 0;

    // Paths: between BeginPath and EndPath, text output adds its outline to
    // the path instead of drawing; StrokeAndFillPath fills the path with the
    // brush, outlines it with the pen (both under the raster operation in
    // force) and discards it. Only text makes up paths here.
    bool BeginPath();
    bool EndPath();
    virtual bool StrokeAndFillPath();
    bool IsInPath() const { return m_inPath; }

    // The pixels the device holds, read by block transfers; null for none.
    virtual const Bitmap* GetPixels() const { return nullptr; }

    // Every block transfer ends here: the source rectangle (source pixels,
    // null source for pattern-only operations) onto the logical rectangle.
    virtual bool Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap* source, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, uint32_t rop) = 0;

protected:
    explicit Device(const fw::DeviceCaps& caps, int32_t technology, bool printing);

    POINT ToDevice(POINT p) const
    {
        return {p.x - m_windowOrg.x + m_viewportOrg.x, p.y - m_windowOrg.y + m_viewportOrg.y};
    }
    POINT ToLogical(POINT p) const
    {
        return {p.x + m_windowOrg.x - m_viewportOrg.x, p.y + m_windowOrg.y - m_viewportOrg.y};
    }
    // The surface in device pixels; the clip rectangle lies inside it.
    virtual RECT SurfaceRect() const = 0;
    // The clip rectangle in device pixels.
    RECT DeviceClip() const;
    // A bitmap was selected or deselected (drawing devices switch surfaces).
    virtual void OnBitmapSelected() {}
    // Lets a recording device note state changes.
    virtual void OnStateChanged(const char*) {}

    // One text of the path, at its logical reference point, with the font
    // and alignment in force when it was added.
    struct PathText {
        POINT at{};
        std::wstring text;
        LOGFONTW font;
        uint32_t align = 0;
    };
    // True when the text went into the open path instead of being drawn.
    bool AddTextToPath(int32_t x, int32_t y, const wchar_t* text, int32_t length);
    std::vector<PathText> m_path;
    bool m_inPath = false;

    // Colour of the pen in force (the device's pen colour for the stock
    // device-context pen); and of a solid brush.
    COLORREF PenColor() const;
    COLORREF BrushColor(const Brush& brush) const;

    fw::DeviceCaps m_caps;
    int32_t m_technology;
    bool m_printing;

    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
    HFONT m_font = nullptr;
    HBITMAP m_bitmap = nullptr;
    COLORREF m_dcPenColor = 0;
    COLORREF m_dcBrushColor = 0xFFFFFF;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int32_t m_bkMode = OPAQUE;
    int32_t m_fillMode = ALTERNATE;
    int32_t m_rop2 = R2_COPYPEN;
    uint32_t m_textAlign = 0;
    int32_t m_stretchMode = BLACKONWHITE;
    int32_t m_mapMode = MM_TEXT;
    SIZE m_windowExt{1, 1};
    SIZE m_viewportExt{1, 1};
    POINT m_windowOrg{};
    POINT m_viewportOrg{};
    POINT m_position{};
    bool m_clipped = false;
    RECT m_clip{}; // device pixels, while m_clipped
};

// Bitwise raster operations on 24-bit colours.
uint32_t ApplyRop2(int32_t rop, uint32_t pen, uint32_t pixel);
uint32_t ApplyRop3(uint32_t rop, uint32_t pattern, uint32_t source, uint32_t pixel);

} // namespace gdi
