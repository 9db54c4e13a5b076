/*
 * Paints one row of a layer list with plain GDI calls: three state icons, a colour sample and the
 * name, from left to right. DrawLayerEntry takes the icon numbers and the horizontal offsets from
 * LayerPickers, where LayerBarModel::ListClick tests clicks against the same offsets, so picture
 * and click areas have to change together. The icons are put together from swatches and one-pixel
 * lines.
 */
#include "zeichna/propui/LayerEntryDraw.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/Layer.h"
#include "zeichna/propui/ColorSwatches.h"
#include "zeichna/propui/LayerPickers.h"

namespace Zeichna {

namespace {

// LineTo leaves out its end pixel, so a stroke stops one pixel short of (x1, y1).
void Line(CDC& dc, int x0, int y0, int x1, int y1, gdi::COLORREF color)
{
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, color);
    gdi::HGDIOBJ old = dc.SelectObject(pen);
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    // The old pen goes back first, because DeleteObject fails on a pen still selected into a DC.
    dc.SelectObject(old);
    gdi::DeleteObject(pen);
}

} // namespace

void DrawLayerIcon(CDC& dc, int image, int x, int y)
{
    const gdi::COLORREF dark = gdi::RGB(64, 64, 64);
    switch (image) {
    case 0: // on: a lit bulb
    case 1: // off: a dark one
        DrawSwatch(dc, RECT{x + 3, y + 1, x + 11, y + 9}, image == 0 ? gdi::RGB(255, 220, 0) : gdi::RGB(90, 90, 140),
                   dark);
        DrawSwatch(dc, RECT{x + 5, y + 9, x + 9, y + 13}, gdi::RGB(160, 160, 160), dark);
        break;
    case 2: // unlocked: an open shackle
    case 3: // locked: a closed one
        DrawSwatch(dc, RECT{x + 2, y + 6, x + 12, y + 13}, gdi::RGB(220, 170, 40), dark);
        Line(dc, x + 4, y + 6, x + 4, y + 2, dark);
        Line(dc, x + 4, y + 2, x + 9, y + 2, dark);
        // The two locks differ in the right leg alone: for 3 it runs down to the body at y + 6,
        // for 2 it sticks up from y + 2.
        if (image == 3)
            Line(dc, x + 9, y + 2, x + 9, y + 6, dark);
        else
            Line(dc, x + 9, y + 2, x + 9, y + 0, dark);
        break;
    case 4: // printed: a printer
    case 5: // not printed: a printer struck out
        DrawSwatch(dc, RECT{x + 1, y + 5, x + 13, y + 11}, gdi::RGB(200, 200, 200), dark);
        DrawSwatch(dc, RECT{x + 4, y + 1, x + 10, y + 5}, gdi::RGB(255, 255, 255), dark);
        if (image == 5) {
            Line(dc, x + 1, y + 1, x + 13, y + 13, gdi::RGB(220, 0, 0));
            Line(dc, x + 13, y + 1, x + 1, y + 13, gdi::RGB(220, 0, 0));
        }
        break;
    default: break;
    }
}

void DrawLayerEntry(CDC& dc, const RECT& rect, const Layer& layer, gdi::COLORREF textColor)
{
    const int x = rect.left;
    DrawLayerIcon(dc, LayerOffImage(layer), x + kLayerIconOff, rect.top);
    DrawLayerIcon(dc, LayerLockImage(layer), x + kLayerIconLock, rect.top);
    DrawLayerIcon(dc, LayerPrintImage(layer), x + kLayerIconPrint, rect.top);
    // A one-pixel black frame around the layer's colour.
    DrawSwatch(dc, RECT{x + kLayerSample, rect.top + 1, x + kLayerSample + 12, rect.top + 13},
               layer.GetColor() & 0xFFFFFFu, 0);
    RECT text{x + kLayerName, rect.top, rect.right, rect.bottom};
    const gdi::COLORREF oldText = dc.SetTextColor(textColor);
    const int32_t oldMode = dc.SetBkMode(gdi::TRANSPARENT);
    // DT_NOPREFIX shows an "&" in a layer name as it is instead of underlining the next letter;
    // DT_VCENTER works only together with DT_SINGLELINE.
    dc.DrawTextW(layer.GetName(), &text, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

} // namespace Zeichna
