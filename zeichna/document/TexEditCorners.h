#pragma once
// The texture editor's picture area without the window: the picture fitted
// into the area, the quadrilateral of a solid's four texture corners on it,
// and picking and dragging a corner with a rubber band drawn by inverting.
#include "platform/gdi/DC.h"
#include "platform/tensa/Vector2.h"
#include "rastex/Dib.h"
#include "zeichna/render/DrawContextGDI.h"

#include <string>

namespace Zeichna {

class TexEditCorners {
public:
    TexEditCorners() = default;
    ~TexEditCorners();
    TexEditCorners(const TexEditCorners&) = delete;
    TexEditCorners& operator=(const TexEditCorners&) = delete;

    // Loads the picture through the 3D device (which may ask the user for a
    // missing file); without one the area stays empty.
    void LoadPicture(const std::wstring& path);
    float GetPictureWidth() const { return m_fWidth; }
    float GetPictureHeight() const { return m_fHeight; }

    // client: the picture area's client rectangle.
    void Paint(CDC* dc, const RECT& client);
    // Picks the corner within 3 pixels of the mouse and draws its rubber
    // band; the corner's number, or -1.
    int BeginDrag(CDC* dc, const RECT& client, POINT mouse);
    // The dragged corner follows the mouse, held inside the area.
    void Drag(CDC* dc, const RECT& client, POINT mouse);
    void EndDrag();
    bool IsDragging() const { return m_bDragging; }
    int GetDraggedCorner() const { return m_nDragged; }

    // The corner in picture pixels.
    Tensa::Vector2f GetCorner(int index) const;

    // Fractions of the picture's width and height, corners 0 to 3.
    float m_fU[4] = {0, 1, 1, 0};
    float m_fV[4] = {0, 0, 1, 1};

private:
    void SetMapping(const RECT& client);
    void DrawRubberBand(CDC* dc);

    DrawContextGDI m_dc;
    HDIB m_hDib = nullptr;
    gdi::HBITMAP m_hBitmap = nullptr;
    float m_fWidth = 0;
    float m_fHeight = 0;
    bool m_bDragging = false;
    int m_nDragged = -1;
};

} // namespace Zeichna
