/*
 * Paints a block in layers: first the fill for its state, then any stripes, and last the frame
 * that shows the selection, so the frame stays visible on top.
 */
#include "zeichna/propui/PhaseBlockDraw.h"

#include "platform/gdi/DC.h"

namespace Zeichna {

namespace {

constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0);
constexpr gdi::COLORREF kYellow = gdi::RGB(255, 255, 0);
constexpr gdi::COLORREF kGreen = gdi::RGB(0, 255, 0);

// Flashing states: stripes 10 pixels wide every 20, none crossing the right edge.
void DrawStripes(CDC& dc, const RECT& rect, gdi::COLORREF colour)
{
    // In a rectangle from 0 to 50, stripes start at 0 and 20; the one at 40 would end exactly on
    // the right edge and is left out.
    for (int32_t x = rect.left; x + 10 < rect.right; x += 20)
        dc.FillSolidRect(RECT{x, rect.top, x + 10, rect.bottom}, colour);
}

void DrawFrame(CDC& dc, const RECT& rect, gdi::COLORREF colour)
{
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, colour);
    gdi::HGDIOBJ oldPen = dc.SelectObject(pen);
    // The hollow brush keeps Rectangle from painting over the fill.
    gdi::HGDIOBJ oldBrush = dc.SelectStockObject(gdi::HOLLOW_BRUSH);
    dc.Rectangle(rect);
    dc.SelectObject(oldBrush);
    // The pen must be out of the device before it is deleted.
    dc.SelectObject(oldPen);
    gdi::DeleteObject(pen);
}

} // namespace

void DrawPhaseBlock(CDC& dc, const RECT& rect, int32_t state, bool selected)
{
    switch (state) {
    case 0: dc.FillSolidRect(rect, kRed); break;
    case 1: dc.FillSolidRect(rect, kYellow); break;
    case 2: dc.FillSolidRect(rect, kGreen); break;
    case 3:
        dc.FillSolidRect(rect, gdi::RGB(192, 192, 192));
        DrawStripes(dc, rect, kGreen);
        break;
    case 4:
        dc.FillSolidRect(rect, gdi::RGB(192, 192, 192));
        DrawStripes(dc, rect, kYellow);
        DrawFrame(dc, rect, gdi::RGB(0, 0, 0));
        break;
    case 5: {
        // Red above yellow. With a height of 21, h is 10: red covers rows 0 to 10, and yellow,
        // painted second, covers 10 to 20, so an odd height leaves no gap.
        const int32_t h = (rect.bottom - rect.top) / 2;
        dc.FillSolidRect(RECT{rect.left, rect.top, rect.right, rect.bottom - h}, kRed);
        dc.FillSolidRect(RECT{rect.left, rect.top + h, rect.right, rect.bottom}, kYellow);
        break;
    }
    default: break;
    }
    if (selected) {
        DrawFrame(dc, rect, gdi::RGB(0, 0, 0));
        // A second frame one pixel further in makes the selection border two pixels wide.
        DrawFrame(dc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, gdi::RGB(0, 0, 0));
    } else {
        DrawFrame(dc, rect, gdi::RGB(128, 128, 128));
    }
}

} // namespace Zeichna
