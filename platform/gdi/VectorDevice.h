#pragma once
// Pages drawn through cairo's PDF and SVG surfaces: the device a printout or
// a picture export draws on. Logical pixels are pixels of the resolution
// given; lines and fills are drawn as vectors with the same dash and hatch
// table as the screen. Raster operations other than copying have no
// counterpart on paper: such drawing is done as plain copying.
#include "platform/gdi/Device.h"

#include <filesystem>
#include <memory>

typedef struct _cairo cairo_t;

namespace gdi {

class VectorDevice : public Device {
public:
    enum class Format { Pdf, Svg };

    // Null when the file cannot be made. A PDF device reports printing.
    static std::unique_ptr<VectorDevice> Create(Format format, const std::filesystem::path& file, double widthMm,
                                                double heightMm, int32_t dpi);
    ~VectorDevice() override;

    // Ends the current page and starts the next (PDF).
    void NextPage();
    // Writes the file out; drawing afterwards does nothing. True on success.
    bool Finish();

    bool PolyPolyline(const POINT* pts, const uint32_t* counts, size_t polylines) override;
    bool PolyPolygon(const POINT* pts, const int32_t* counts, size_t polygons) override;
    bool FillRect(const RECT& rect, HBRUSH brush) override;
    COLORREF SetPixel(int32_t x, int32_t y, COLORREF color) override;
    bool TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length) override;
    int32_t DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format) override;
    bool Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap* source, int32_t sx, int32_t sy, int32_t sw,
              int32_t sh, uint32_t rop) override;
    bool DrawImage(const Bitmap& image, const PointF dest[3], const ImageAttributes* attributes) override;

protected:
    RECT SurfaceRect() const override;

private:
    VectorDevice(const fw::DeviceCaps& caps, bool printing, cairo_surface_t* surface, double scale);
    void Begin();
    void End();
    void SetSourceColor(COLORREF c);
    bool SetBrushSource(const Brush& brush);
    void StrokeOutline(const POINT* pts, size_t count, bool closed);

    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    double m_scale;
    bool m_finished = false;
};

} // namespace gdi
