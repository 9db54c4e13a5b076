#pragma once
// A device for tests: it draws nothing and keeps every call with the state in
// force, geometry exactly as the caller handed it (no clipping to the
// surface, no rounding), so a test can check what a drawing pass asked for.
#include "platform/gdi/Device.h"

#include <string>
#include <vector>

namespace gdi {

struct DeviceCall {
    std::string op;                  // the operation's name, "PolyPolyline", "SetROP2" ...
    std::vector<POINT> points;       // logical points as passed
    std::vector<int32_t> counts;     // points per polyline or polygon
    std::vector<PointF> imagePoints; // DrawImage: three per parallelogram
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF penColor = 0;   // of the pen in force
    COLORREF brushColor = 0; // of the brush in force (solid and hatch)
    COLORREF textColor = 0;
    COLORREF color = 0; // SetPixel
    int32_t rop2 = 0;
    int32_t fillMode = 0;
    int32_t bkMode = 0;
    uint32_t textAlign = 0;
    uint32_t flags = 0; // DrawText format, Blit raster operation
    std::wstring text;
    RECT rect{}; // DrawText, FillRect, Blit (x, y, x + w, y + h)
    const Bitmap* image = nullptr;
    bool hasAttributes = false;
    ImageAttributes attributes;
};

class RecordingDevice : public Device {
public:
    explicit RecordingDevice(const fw::DeviceCaps& caps = fw::DeviceMetrics().Screen(), bool printing = false);

    const std::vector<DeviceCall>& Calls() const { return m_calls; }
    // Only the calls whose operation has the name.
    std::vector<DeviceCall> Calls(const std::string& op) const;
    void Clear() { m_calls.clear(); }

    bool PolyPolyline(const POINT* pts, const uint32_t* counts, size_t polylines) override;
    bool PolyPolygon(const POINT* pts, const int32_t* counts, size_t polygons) override;
    bool FillRect(const RECT& rect, HBRUSH brush) override;
    COLORREF SetPixel(int32_t x, int32_t y, COLORREF color) override;
    bool TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length) override;
    int32_t DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format) override;
    // Logged with the texts of the path and their points.
    bool StrokeAndFillPath() override;
    bool Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap* source, int32_t sx, int32_t sy, int32_t sw,
              int32_t sh, uint32_t rop) override;
    bool DrawImage(const Bitmap& image, const PointF dest[3], const ImageAttributes* attributes) override;

protected:
    RECT SurfaceRect() const override;
    void OnStateChanged(const char* op) override;

private:
    DeviceCall& Add(const char* op);
    std::vector<DeviceCall> m_calls;
};

} // namespace gdi
