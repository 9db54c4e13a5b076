#pragma once
// The device-context object the drawing code holds: an output handle and an
// attribute handle (one device for the screen; print preview and picture
// export keep two), with the calls that go to one or both of them.
#include "platform/gdi/Device.h"

#include <memory>
#include <string>

class CDC {
public:
    CDC() = default;
    // Takes the device over; both handles are it.
    explicit CDC(std::unique_ptr<gdi::Device> device);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Uses a device without owning it.
    bool Attach(gdi::HDC dc);
    gdi::HDC Detach();
    void SetAttribDC(gdi::HDC dc) { m_hAttribDC = dc; }
    gdi::HDC GetSafeHdc() const { return m_hDC; }
    // A memory device that draws into the bitmap selected into it.
    bool CreateCompatibleDC(CDC* like);
    bool IsPrinting() const { return m_bPrinting; }

    // Into the output handle (when it differs) and the attribute handle; the
    // attribute handle's previous object is returned.
    gdi::HGDIOBJ SelectObject(gdi::HGDIOBJ object);
    gdi::HGDIOBJ SelectStockObject(int32_t index) { return SelectObject(gdi::GetStockObject(index)); }
    gdi::COLORREF SetTextColor(gdi::COLORREF c);
    gdi::COLORREF SetBkColor(gdi::COLORREF c);
    gdi::COLORREF GetBkColor() const;
    gdi::COLORREF GetTextColor() const;
    int32_t SetBkMode(int32_t mode);
    int32_t SetROP2(int32_t rop);
    int32_t GetROP2() const;
    int32_t SetPolyFillMode(int32_t mode);
    uint32_t SetTextAlign(uint32_t align);
    int32_t SetStretchBltMode(int32_t mode);
    int32_t SetMapMode(int32_t mode);
    int32_t GetMapMode() const;
    gdi::SIZE SetWindowExt(int32_t cx, int32_t cy);
    gdi::SIZE GetWindowExt() const;
    gdi::SIZE SetViewportExt(int32_t cx, int32_t cy);
    gdi::SIZE GetViewportExt() const;
    POINT SetWindowOrg(int32_t x, int32_t y);
    POINT SetViewportOrg(int32_t x, int32_t y);

    int32_t GetDeviceCaps(int32_t index) const;
    // The clip box in logical units; 0 without a device.
    int32_t GetClipBox(RECT* rect) const;
    void IntersectClipRect(const RECT& rect);
    void SelectClipRgn(std::nullptr_t);

    POINT MoveTo(int32_t x, int32_t y);
    bool LineTo(int32_t x, int32_t y);
    bool Polyline(const POINT* pts, int32_t count);
    bool Polygon(const POINT* pts, int32_t count);
    bool PolyPolyline(const POINT* pts, const uint32_t* counts, size_t polylines);
    bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    void FillRect(const RECT& rect, gdi::HBRUSH brush);
    // Fills with a colour, as the platform did, through the background colour.
    void FillSolidRect(const RECT& rect, gdi::COLORREF color);
    gdi::COLORREF SetPixel(int32_t x, int32_t y, gdi::COLORREF color);
    bool SetPixelV(int32_t x, int32_t y, gdi::COLORREF color);
    gdi::COLORREF GetPixel(int32_t x, int32_t y) const;
    bool TextOutW(int32_t x, int32_t y, const std::wstring& text);
    bool TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length);
    bool BeginPath();
    bool EndPath();
    bool StrokeAndFillPath();
    int32_t DrawTextW(const std::wstring& text, RECT* rect, uint32_t format);
    int32_t DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format);
    // Measured with the attribute handle's font.
    gdi::SIZE GetTextExtent(const wchar_t* text, int32_t length) const;
    gdi::SIZE GetTextExtent(const std::wstring& text) const;
    bool PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop);
    bool BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, CDC* source, int32_t sx, int32_t sy, uint32_t rop);
    bool StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, CDC* source, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, uint32_t rop);

    gdi::HDC m_hDC = nullptr;
    gdi::HDC m_hAttribDC = nullptr;
    bool m_bPrinting = false;

protected:
    std::unique_ptr<gdi::Device> m_owned;
};
