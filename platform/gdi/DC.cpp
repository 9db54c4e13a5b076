/*
 * Forwards each call to the device behind the output handle, the attribute handle, or both.
 * Selections, modes and origins go to both so that the two stay in step; state queries and text
 * extents read the attribute handle, and drawing goes to the output handle. A handle has to be set
 * first, through the constructor, Attach or CreateCompatibleDC; without one the calls do nothing
 * and return false, zero or another failure value. m_owned holds a device only when this object
 * must destroy it.
 */
#include "platform/gdi/DC.h"

#include "platform/gdi/RasterDevice.h"

#include <cwchar>

using namespace gdi;

CDC::CDC(std::unique_ptr<Device> device) : m_owned(std::move(device))
{
    // m_owned is already filled here, since members are initialised before the body runs; a null
    // device leaves both handles null.
    m_hDC = m_hAttribDC = m_owned.get();
    m_bPrinting = m_owned && m_owned->IsPrinting();
}

CDC::~CDC() = default;

bool CDC::Attach(HDC dc)
{
    // An output handle already in place is never replaced; Detach has to clear it first.
    if (!dc || m_hDC) return false;
    m_hDC = m_hAttribDC = dc;
    m_bPrinting = dc->IsPrinting();
    return true;
}

HDC CDC::Detach()
{
    // The handle is saved before the fields are cleared. Afterwards Attach accepts a device again.
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_bPrinting = false;
    return dc;
}

bool CDC::CreateCompatibleDC(CDC* like)
{
    if (m_hDC) return false;
    // The new device is modelled on the attribute handle of like; a null like passes null on.
    m_owned = RasterDevice::CreateCompatible(like ? like->m_hAttribDC : nullptr);
    m_hDC = m_hAttribDC = m_owned.get();
    return true;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    // The attribute device is asked last, so its answer overwrites the output device's. When both
    // handles are the same device the first call is skipped; otherwise the second selection would
    // report the new object as the previous one.
    HGDIOBJ previous = nullptr;
    if (m_hDC && m_hDC != m_hAttribDC) previous = m_hDC->SelectObject(object);
    if (m_hAttribDC) previous = m_hAttribDC->SelectObject(object);
    return previous;
}

// Setters go to both handles and answer with the attribute handle's value.
#define COLVEX_BOTH(call)                                                                                              \
    auto previous = decltype(m_hDC->call){};                                                                           \
    if (m_hDC && m_hDC != m_hAttribDC) previous = m_hDC->call;                                                         \
    if (m_hAttribDC) previous = m_hAttribDC->call;                                                                     \
    return previous

COLORREF CDC::SetTextColor(COLORREF c)
{
    // The macro takes only the result type from decltype, which does not run the call, and starts
    // from a zero value; that is what comes back when both handles are null.
    COLVEX_BOTH(SetTextColor(c));
}
COLORREF CDC::SetBkColor(COLORREF c)
{
    COLVEX_BOTH(SetBkColor(c));
}
int32_t CDC::SetBkMode(int32_t mode)
{
    COLVEX_BOTH(SetBkMode(mode));
}
int32_t CDC::SetROP2(int32_t rop)
{
    COLVEX_BOTH(SetROP2(rop));
}
int32_t CDC::SetPolyFillMode(int32_t mode)
{
    COLVEX_BOTH(SetPolyFillMode(mode));
}
uint32_t CDC::SetTextAlign(uint32_t align)
{
    COLVEX_BOTH(SetTextAlign(align));
}
int32_t CDC::SetStretchBltMode(int32_t mode)
{
    COLVEX_BOTH(SetStretchBltMode(mode));
}
int32_t CDC::SetMapMode(int32_t mode)
{
    COLVEX_BOTH(SetMapMode(mode));
}
SIZE CDC::SetWindowExt(int32_t cx, int32_t cy)
{
    COLVEX_BOTH(SetWindowExt(cx, cy));
}
SIZE CDC::SetViewportExt(int32_t cx, int32_t cy)
{
    COLVEX_BOTH(SetViewportExt(cx, cy));
}
POINT CDC::SetWindowOrg(int32_t x, int32_t y)
{
    // Each device keeps its own origins, so both must be moved for logical points to stay in step
    // between them.
    COLVEX_BOTH(SetWindowOrg(x, y));
}
POINT CDC::SetViewportOrg(int32_t x, int32_t y)
{
    COLVEX_BOTH(SetViewportOrg(x, y));
}

#undef COLVEX_BOTH

COLORREF CDC::GetBkColor() const
{
    // Reads the device whose previous value the setters return, so a getter and the next setter
    // agree.
    return m_hAttribDC ? m_hAttribDC->GetBkColor() : 0;
}
COLORREF CDC::GetTextColor() const
{
    return m_hAttribDC ? m_hAttribDC->GetTextColor() : 0;
}
int32_t CDC::GetROP2() const
{
    return m_hAttribDC ? m_hAttribDC->GetROP2() : 0;
}
int32_t CDC::GetMapMode() const
{
    return m_hAttribDC ? m_hAttribDC->GetMapMode() : 0;
}
SIZE CDC::GetWindowExt() const
{
    return m_hAttribDC ? m_hAttribDC->GetWindowExt() : SIZE{};
}
SIZE CDC::GetViewportExt() const
{
    return m_hAttribDC ? m_hAttribDC->GetViewportExt() : SIZE{};
}

int32_t CDC::GetDeviceCaps(int32_t index) const
{
    return m_hAttribDC ? m_hAttribDC->GetDeviceCaps(index) : 0;
}

int32_t CDC::GetClipBox(RECT* rect) const
{
    // The clip comes from the output device, where the drawing lands, and not from the attribute
    // handle.
    if (!m_hDC || !rect) return 0;
    *rect = m_hDC->GetClipBox();
    return 1;
}

void CDC::IntersectClipRect(const RECT& r)
{
    // Each device converts the logical rectangle with its own origins. The second test keeps a
    // shared device from being called twice.
    if (m_hDC) m_hDC->IntersectClipRect(r.left, r.top, r.right, r.bottom);
    if (m_hAttribDC && m_hAttribDC != m_hDC) m_hAttribDC->IntersectClipRect(r.left, r.top, r.right, r.bottom);
}

// The parameter type admits only nullptr, so this can remove the clip but not set one.
void CDC::SelectClipRgn(std::nullptr_t)
{
    if (m_hDC) m_hDC->ResetClip();
    if (m_hAttribDC && m_hAttribDC != m_hDC) m_hAttribDC->ResetClip();
}

POINT CDC::MoveTo(int32_t x, int32_t y)
{
    POINT previous{};
    // Both positions move, because LineTo draws from the position stored in the output device.
    if (m_hDC && m_hDC != m_hAttribDC) previous = m_hDC->MoveTo(x, y);
    if (m_hAttribDC) previous = m_hAttribDC->MoveTo(x, y);
    return previous;
}

bool CDC::LineTo(int32_t x, int32_t y)
{
    // The attribute device draws nothing; it only moves to the end point, where the output
    // device's own LineTo also leaves its position.
    if (m_hAttribDC && m_hAttribDC != m_hDC) m_hAttribDC->MoveTo(x, y);
    return m_hDC && m_hDC->LineTo(x, y);
}

bool CDC::Polyline(const POINT* pts, int32_t count)
{
    return m_hDC && m_hDC->Polyline(pts, count);
}
bool CDC::Polygon(const POINT* pts, int32_t count)
{
    return m_hDC && m_hDC->Polygon(pts, count);
}
bool CDC::PolyPolyline(const POINT* pts, const uint32_t* counts, size_t n)
{
    return m_hDC && m_hDC->PolyPolyline(pts, counts, n);
}
bool CDC::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return m_hDC && m_hDC->Rectangle(l, t, r, b);
}

void CDC::FillRect(const RECT& rect, HBRUSH brush)
{
    if (m_hDC) m_hDC->FillRect(rect, brush);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    if (!m_hDC) return;
    // The background colour stays changed on the output device after the call.
    m_hDC->SetBkColor(color);
    // The brush lives only for this call and is passed directly, so the selected brush keeps its
    // place.
    Brush brush(BS_SOLID, 0, color);
    m_hDC->FillRect(rect, &brush);
}

COLORREF CDC::SetPixel(int32_t x, int32_t y, COLORREF c)
{
    // 0xFFFFFFFF is also what a device answers for a point outside, so callers need a single
    // failure test.
    return m_hDC ? m_hDC->SetPixel(x, y, c) : 0xFFFFFFFF;
}
bool CDC::SetPixelV(int32_t x, int32_t y, COLORREF c)
{
    return m_hDC && m_hDC->SetPixelV(x, y, c);
}
COLORREF CDC::GetPixel(int32_t x, int32_t y) const
{
    return m_hDC ? m_hDC->GetPixel(x, y) : 0xFFFFFFFF;
}

bool CDC::TextOutW(int32_t x, int32_t y, const std::wstring& text)
{
    return TextOutW(x, y, text.c_str(), static_cast<int32_t>(text.size()));
}

bool CDC::TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length)
{
    return m_hDC && m_hDC->TextOutW(x, y, text, length);
}

bool CDC::BeginPath()
{
    // The path is collected in the output device alone; EndPath and StrokeAndFillPath must
    // therefore reach the same handle.
    return m_hDC && m_hDC->BeginPath();
}

bool CDC::EndPath()
{
    return m_hDC && m_hDC->EndPath();
}

bool CDC::StrokeAndFillPath()
{
    return m_hDC && m_hDC->StrokeAndFillPath();
}

int32_t CDC::DrawTextW(const std::wstring& text, RECT* rect, uint32_t format)
{
    return DrawTextW(text.c_str(), static_cast<int32_t>(text.size()), rect, format);
}

int32_t CDC::DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format)
{
    // Goes to the output handle even when DT_CALCRECT only measures, whereas GetTextExtent asks
    // the attribute handle.
    return m_hDC ? m_hDC->DrawTextW(text, length, rect, format) : 0;
}

SIZE CDC::GetTextExtent(const wchar_t* text, int32_t length) const
{
    SIZE size;
    if (m_hAttribDC) m_hAttribDC->GetTextExtentPoint32W(text, length, &size);
    return size;
}

SIZE CDC::GetTextExtent(const std::wstring& text) const
{
    return GetTextExtent(text.c_str(), static_cast<int32_t>(text.size()));
}

bool CDC::PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop)
{
    return m_hDC && m_hDC->PatBlt(x, y, w, h, rop);
}

bool CDC::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, CDC* source, int32_t sx, int32_t sy, uint32_t rop)
{
    // Pixels are read from the source's output handle. A null source is passed on for operations
    // that use only the pattern.
    return m_hDC && m_hDC->BitBlt(x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, rop);
}

bool CDC::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, CDC* source, int32_t sx, int32_t sy, int32_t sw,
                     int32_t sh, uint32_t rop)
{
    return m_hDC && m_hDC->StretchBlt(x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, sw, sh, rop);
}
