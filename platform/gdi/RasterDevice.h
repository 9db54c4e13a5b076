#pragma once
// A software back buffer: 32-bit pixels drawn exactly, pixel by pixel, so
// that every raster operation holds (a rubber band drawn twice with R2_NOT or
// R2_XORPEN leaves the buffer as it was). One-pixel lines are stepped like the
// platform did (last pixel left out, dashes from the style table); wider
// lines, large polygon fills and text are rasterised by cairo into a coverage
// mask without smoothing, and the mask is then combined with the pixels.
// Rectangles and small polygons are filled row by row to the same pixels.
#include "platform/gdi/Device.h"

#include <memory>
#include <string_view>
#include <vector>

namespace gdi {

struct DashPattern;

// With a fixed pen or brush colour a raster operation works on each bit of
// the pixel alone: a bit is kept, flipped, cleared or set. So one pixel p
// becomes (p & keep) ^ flip; a pixel left alone has keep all ones, flip 0.
struct PixelOp {
    uint32_t keep = 0xFFFFFFFFu;
    uint32_t flip = 0;

    static PixelOp Rop2(int32_t rop, uint32_t color)
    {
        const uint32_t zero = ApplyRop2(rop, color, 0), one = ApplyRop2(rop, color, 0xFFFFFF);
        return {zero ^ one, zero | 0xFF000000u};
    }
    // A pattern-only block transfer (the source bits read as 0).
    static PixelOp Rop3(uint32_t rop, uint32_t pattern)
    {
        const uint32_t zero = ApplyRop3(rop, pattern, 0, 0), one = ApplyRop3(rop, pattern, 0, 0xFFFFFF);
        return {zero ^ one, zero | 0xFF000000u};
    }
    uint32_t operator()(uint32_t p) const { return (p & keep) ^ flip; }
    bool Overwrites() const { return keep == 0; }
};

class RasterDevice : public Device {
public:
    // A back buffer of its own, white, reporting the screen's capabilities.
    RasterDevice(int32_t width, int32_t height);
    // A memory device: draws into the bitmap selected into it, nothing before.
    static std::unique_ptr<RasterDevice> CreateCompatible(const Device* like = nullptr);
    ~RasterDevice() override;

    // The surface drawn into: the selected bitmap, else the own buffer.
    Bitmap* Target() const;
    bool WritePng(const std::filesystem::path& file) const;

    bool PolyPolyline(const POINT* pts, const uint32_t* counts, size_t polylines) override;
    bool PolyPolygon(const POINT* pts, const int32_t* counts, size_t polygons) override;
    bool FillRect(const RECT& rect, HBRUSH brush) override;
    COLORREF SetPixel(int32_t x, int32_t y, COLORREF color) override;
    COLORREF GetPixel(int32_t x, int32_t y) const override;
    bool TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length) override;
    bool TextOutKept(int32_t x, int32_t y, const wchar_t* text, int32_t length, KeptTextRef& ref) override;
    bool MakeKeptTexts(KeptTextJob* jobs, size_t count) override;
    bool MakesKeptTexts() const override;
    int32_t DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format) override;
    bool StrokeAndFillPath() override;
    bool Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap* source, int32_t sx, int32_t sy, int32_t sw,
              int32_t sh, uint32_t rop) override;
    bool DrawImage(const Bitmap& image, const PointF dest[3], const ImageAttributes* attributes) override;
    const Bitmap* GetPixels() const override { return Target(); }

protected:
    RECT SurfaceRect() const override;

private:
    RasterDevice();

    class Mask;
    class TextImage;
    class BrushSpans;
    // Polygons of up to this many points lying inside the surface are filled
    // row by row; others through a coverage mask, kept from call to call up
    // to an area.
    static constexpr size_t kSmallFigure = 32;
    static constexpr int64_t kKeptMaskArea = 1 << 16;
    void FillPolygons(const POINT* pts, const int32_t* counts, size_t polygons, size_t total);
    void ScanFill(const POINT* device, const int32_t* counts, size_t polygons, const RECT& box);
    // What a one-pixel pen writes, worked out once per call: its dashes, and
    // the raster operation with the pen and background colours.
    struct ThinPen {
        const DashPattern* dash = nullptr;
        PixelOp on, gap;
        bool fillGaps = false;
        int64_t period = 0;
        // The target's pixels, taken once for a whole batch.
        uint32_t* base = nullptr;
        ptrdiff_t stride = 0;
    };
    // With the target flushed.
    ThinPen PrepareThinPen() const;
    // With the target flushed and a clip that is not empty.
    void ThinPolyline(const POINT* pts, size_t count, bool closed, const RECT& clip, const ThinPen& pen);
    void WidePolyline(const POINT* pts, size_t count, bool closed, const RECT& clip);
    void Outline(const POINT* pts, size_t count, bool closed);
    // Pixels of the mask in the pen colour, or in the brush.
    void ApplyPen(const Mask& mask);
    void ApplyBrush(const Mask& mask, const Brush& brush, bool plainCopy);
    void DrawTextRun(int32_t x, int32_t y, const wchar_t* text, int32_t length, const RECT* box, uint32_t format);
    bool WriteText(int32_t x, int32_t y, const wchar_t* text, int32_t length, KeptTextRef* ref);
    // The same text from a coverage image laid out once; false when no image
    // can stand for it.
    bool DrawKeptText(int32_t x, int32_t y, std::wstring_view text, KeptTextRef* ref);
    // An unturned short text from its glyphs, nothing kept; false when it
    // must be laid out.
    bool DrawShortText(int32_t x, int32_t y, const LOGFONTW& lf, std::wstring_view text, bool smooth);
    // The turn and reach of an image of the measured text; false when it
    // would be too large to make.
    bool PlaceTextImage(double angle, uint32_t align, TextImage& image, RECT& reach) const;
    // The image of an unturned short text put together from its glyphs;
    // false when only the whole layout can make it.
    bool ComposeTextImage(const LOGFONTW& lf, std::wstring_view text, bool smooth, uint32_t align, const RECT& reach,
                          TextImage& image) const;
    // The image through the whole layout, rasterised over the reach, or put
    // together turned from its glyphs to the same pixels.
    bool RasteriseTextImage(const LOGFONTW& lf, std::wstring_view text, bool smooth, double angle, uint32_t align,
                            const RECT& reach, TextImage& image) const;
    // The image of a text in a font, made anew and kept for variant; null
    // when no image can stand for it. Reads nothing of the device's state but
    // what it is given: texts made ahead are made on several threads.
    std::shared_ptr<const TextImage> MakeKeptImage(const LOGFONTW& lf, std::wstring_view text, bool smooth,
                                                   uint32_t align, uint32_t variant, KeptTextRef* ref) const;
    // The same from the text's measure, nothing looked up or kept.
    std::shared_ptr<TextImage> MakeTextImage(const LOGFONTW& lf, std::wstring_view text, bool smooth, uint32_t align,
                                             const TextMetrics& measured) const;
    // The covered part of a cover over the reach into the image; coverRow(y)
    // gives row y from the reach's left column.
    template <class CoverRow>
    static void KeepCovered(const RECT& reach, CoverRow&& coverRow, TextImage& image);
    void DrawTextImage(int32_t x, int32_t y, const TextImage& image);
    // The coverage in text colour over the area, with the raster operation.
    // The text colour over the area, weighted by an 8-bit cover: coverRow(y)
    // gives device row y's cover from the area's left column on.
    template <class CoverRow>
    void BlendText(const RECT& area, CoverRow&& coverRow);

    std::unique_ptr<Bitmap> m_buffer;
    std::vector<uint8_t> m_maskMemory;
};

// The threads that make queued texts: 0 makes none ahead, 1 makes them on
// the calling thread; below 0 the machine's own count again (at most 8).
// Returns the count in force before.
int SetTextThreads(int threads);

} // namespace gdi
