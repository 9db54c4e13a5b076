/*
 * Shows a picture with four coloured corner markers joined by lines, and lets the mouse drag one
 * corner at a time. Corners are kept as fractions of the picture size, and GetCorner scales them
 * to picture units. Painting and dragging first call SetMapping to fit the picture to the client
 * area. A drag runs BeginDrag, Drag for each move, then EndDrag, and draws its feedback by
 * inverting pixels.
 */
#include "zeichna/document/TexEditCorners.h"

#include "zeichna/document/DXRenderDevice.h"
#include "zeichna/document/PictureDib.h"

#include <algorithm>

namespace Zeichna {

namespace {

constexpr uint32_t kCornerColours[4] = {gdi::RGB(255, 0, 0), gdi::RGB(0, 0, 255), gdi::RGB(0, 255, 0),
                                        gdi::RGB(0, 0, 0)};
constexpr int kMarkerSize = 3;
constexpr int kPickRadius = 3;

} // namespace

TexEditCorners::~TexEditCorners()
{
    if (m_hBitmap) gdi::DeleteObject(m_hBitmap);
    if (m_hDib) fw::GlobalFree(m_hDib);
}

// Frees the old picture first. If there is no device or loading fails, both handles stay null and
// the size becomes 0, so Paint draws no picture.
void TexEditCorners::LoadPicture(const std::wstring& path)
{
    if (m_hBitmap) gdi::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    if (m_hDib) fw::GlobalFree(m_hDib);
    m_hDib = nullptr;
    std::wstring file = path;
    if (CDXRenderDevice* device = CDXRenderDevice::Get()) m_hDib = device->LoadPicture(file, false);
    m_fWidth = static_cast<float>(GetDibWidth(m_hDib));
    m_fHeight = static_cast<float>(GetDibHeight(m_hDib));
    if (m_hDib) m_hBitmap = DibToBitmap(m_hDib);
}

Tensa::Vector2f TexEditCorners::GetCorner(int index) const
{
    return {m_fU[index] * m_fWidth, m_fV[index] * m_fHeight};
}

void TexEditCorners::SetMapping(const RECT& client)
{
    // Leaves a one-pixel margin: a client area from 0 to 100 maps to 1 to 99.
    const RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    m_dc.SetMapping(fRect(0, 0, m_fWidth, m_fHeight), inner, 1);
}

void TexEditCorners::Paint(CDC* dc, const RECT& client)
{
    SetMapping(client);
    dc->FillSolidRect(client, gdi::RGB(255, 255, 255));
    dc->IntersectClipRect(client);
    if (m_hBitmap) {
        POINT a, b;
        m_dc.GetWVT().LogToDev(Tensa::Vector2f(0, 0), a);
        m_dc.GetWVT().LogToDev(Tensa::Vector2f(m_fWidth, m_fHeight), b);
        CDC picture;
        if (picture.CreateCompatibleDC(dc)) {
            picture.SelectObject(m_hBitmap);
            dc->SetStretchBltMode(gdi::COLORONCOLOR);
            gdi::BITMAP size;
            gdi::GetObject(m_hBitmap, &size);
            // The extents keep their sign, so if the mapping flips an axis, StretchBlt mirrors the
            // picture to match.
            dc->StretchBlt(a.x, a.y, b.x - a.x, b.y - a.y, &picture, 0, 0, size.bmWidth, size.bmHeight, gdi::SRCCOPY);
        }
    }
    Tensa::Vector2f corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = GetCorner(i);
    m_dc.BeginDraw(dc);
    m_dc.SetPen({0, 2, gdi::RGB(255, 0, 0)});
    m_dc.SetBrush({1, 0, 0});
    m_dc.DrawPolyline(4, corners, 0.0f, true);
    m_dc.SetPen({5, 0, 0});
    for (int i = 0; i < 4; ++i) {
        m_dc.SetBrush({0, 0, kCornerColours[i]});
        m_dc.DrawMarkers(1, &corners[i], 0.0f, sizeof(Tensa::Vector2f), kMarkerSize, DrawContext::MarkerFilled);
    }
    m_dc.EndDraw();
    // Removes the clip region altogether, including one the caller had set before Paint.
    dc->SelectClipRgn(nullptr);
}

void TexEditCorners::DrawRubberBand(CDC* dc)
{
    if (m_nDragged < 0) return;
    // The two edges that meet at the dragged corner: for corner 0 these are 3 to 0 and 0 to 1.
    // Adding 3 instead of subtracting 1 keeps the index from going negative.
    const Tensa::Vector2f edges[4] = {GetCorner((m_nDragged + 3) % 4), GetCorner(m_nDragged), GetCorner(m_nDragged),
                                      GetCorner((m_nDragged + 1) % 4)};
    // R2_NOT inverts the pixels under the pen, so drawing the same band twice restores the screen.
    const int32_t oldRop = dc->SetROP2(gdi::R2_NOT);
    m_dc.BeginDraw(dc);
    m_dc.SetPen({0, 1, 0});
    m_dc.SetBrush({1, 0, 0});
    m_dc.DrawLines(2, edges, 0.0f);
    m_dc.Flush();
    m_dc.SetPen({5, 0, 0});
    m_dc.SetBrush({0, 0, 0});
    m_dc.DrawMarkers(1, &edges[1], 0.0f, sizeof(Tensa::Vector2f), kMarkerSize, DrawContext::MarkerFilled);
    m_dc.EndDraw();
    dc->SetROP2(oldRop);
}

int TexEditCorners::BeginDrag(CDC* dc, const RECT& client, POINT mouse)
{
    m_bDragging = true;
    SetMapping(client);
    m_dc.BeginSelect(RECT{mouse.x - kPickRadius, mouse.y - kPickRadius, mouse.x + kPickRadius, mouse.y + kPickRadius});
    m_nDragged = -1;
    // Stops at the first hit, so where corners overlap the lowest index wins.
    for (int i = 0; i < 4 && m_nDragged < 0; ++i) {
        POINT p;
        if (m_dc.MapPoint(GetCorner(i), p)) m_nDragged = i;
    }
    m_dc.EndSelect();
    // Puts the first band on screen, which the first Drag then erases.
    DrawRubberBand(dc);
    return m_nDragged;
}

void TexEditCorners::Drag(CDC* dc, const RECT& client, POINT mouse)
{
    if (!m_bDragging || m_nDragged < 0) return;
    SetMapping(client);
    const RECT& clip = m_dc.GetClipRect();
    mouse.x = std::clamp(mouse.x, clip.left, clip.right);
    mouse.y = std::clamp(mouse.y, clip.top, clip.bottom);
    // Erases the old band, so it must run before the corner changes, and with the same client
    // rectangle as the previous draw.
    DrawRubberBand(dc);
    Tensa::Vector2f world;
    m_dc.GetWVT().DevToLog(mouse, world);
    // An empty picture would mean dividing by zero, so the corner then stays put.
    if (m_fWidth > 0 && m_fHeight > 0) {
        m_fU[m_nDragged] = world.x / m_fWidth;
        m_fV[m_nDragged] = world.y / m_fHeight;
    }
    DrawRubberBand(dc);
}

// Draws nothing: the last band stays on screen until the owner repaints.
void TexEditCorners::EndDrag()
{
    m_bDragging = false;
    m_nDragged = -1;
}

} // namespace Zeichna
