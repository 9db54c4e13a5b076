/*
 * Paints the cells and the colour button's face, and resolves inherited colours into ones that can
 * be drawn. DrawSwatch is the shared base: DrawColorCell uses it for both the state background and
 * the colour itself, and DrawColorPickerFace for the button's fill. Each drawing function puts
 * back the pens, brushes, text colour and background mode it changed, so calls can follow one
 * another on the same device.
 */
#include "zeichna/propui/ColorSwatches.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/Layer.h"

namespace Zeichna {

void DrawSwatch(CDC& dc, const RECT& rect, COLORREF fill, COLORREF outline)
{
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, outline);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(fill);
    gdi::HGDIOBJ oldPen = dc.SelectObject(pen);
    gdi::HGDIOBJ oldBrush = dc.SelectObject(brush);
    dc.Rectangle(rect);
    // The old objects go back first, because a GDI pen or brush must not be deleted while it is
    // selected into a device context.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(pen);
}

void DrawColorCell(CDC& dc, const COLOR_CELL& cell, bool highlighted, bool pressed)
{
    const RECT& r = cell.rect;
    // Pressed wins over highlighted, and highlighted over checked. A cell in none of these states
    // gets no background.
    if (highlighted || pressed || cell.bChecked) {
        const COLORREF back = pressed       ? gdi::RGB(153, 180, 209)
                              : highlighted ? gdi::RGB(204, 228, 247)
                                            : gdi::RGB(232, 232, 232);
        DrawSwatch(dc, r, back, highlighted || pressed ? gdi::RGB(0, 120, 215) : gdi::RGB(128, 128, 128));
    }
    if (cell.dwStyle == kCellSwatch) {
        // The inset of 3 leaves the state background visible as a border. The mask keeps the three
        // colour bytes and drops the top one.
        DrawSwatch(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, cell.clr & 0xFFFFFFu,
                   gdi::RGB(128, 128, 128));
        return;
    }
    RECT text = r;
    const COLORREF oldText = dc.SetTextColor(0);
    const int32_t oldMode = dc.SetBkMode(gdi::TRANSPARENT);
    // DT_NOPREFIX draws an ampersand as it is instead of underlining the next character.
    dc.DrawTextW(cell.szText, &text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

// The inherited values are markers rather than colours to paint, so they are resolved here before
// any fill or contrast is worked out.
COLORREF ButtonFillColor(COLORREF color, const Layer* layer)
{
    if (color == COLOR_BYLAYER) return layer ? layer->GetColor() & 0xFFFFFFu : 0xFFFFFFu;
    if (color == COLOR_BYBLOCK) return 0;
    return color;
}

COLORREF ButtonContrastColor(COLORREF color, const Layer* layer)
{
    if (color == COLOR_BYBLOCK) return 0xFFFFFFu;
    return GetContrastColorImpl(ButtonFillColor(color, layer));
}

std::wstring ButtonText(COLORREF color)
{
    if (color == COLOR_BYLAYER) return LoadColorString(kStrByLayer);
    if (color == COLOR_BYBLOCK) return LoadColorString(kStrByBlock);
    return std::wstring();
}

// For a client of 100 x 24 with a gap of 3 and no shift, the swatch spans 4 to 80 across and 4 to
// 20 down. The arrow box spans 81 to 97, so its centre is (89, 12) and the corners are (85, 10),
// (93, 10) and (89, 14). A shift moves swatch and arrow together by one pixel.
void DrawColorPickerFace(CDC& dc, const ColorPickerFace& face)
{
    const int shift = face.shifted ? 1 : 0;
    RECT swatch{face.client.left + 4 + shift, face.client.top + 4 + shift, face.client.right - 20 + shift,
                face.client.bottom - 4 + shift};
    const COLORREF fill = face.enabled ? ButtonFillColor(face.color, face.layer) : face.buttonFace;
    const COLORREF outline = face.enabled ? 0 : face.buttonShadow;
    DrawSwatch(dc, swatch, fill, outline);
    const std::wstring text = ButtonText(face.color);
    if (!text.empty()) {
        const COLORREF oldText = dc.SetTextColor(ButtonContrastColor(face.color, face.layer));
        const int32_t oldMode = dc.SetBkMode(gdi::TRANSPARENT);
        dc.DrawTextW(text, &swatch, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldText);
    }
    RECT inner{face.client.left + face.borderGap, face.client.top + face.borderGap, face.client.right - face.borderGap,
               face.client.bottom - face.borderGap};
    RECT arrow{inner.right - 16 + shift, inner.top + shift, inner.right + shift, inner.bottom + shift};
    const int cx = (arrow.left + arrow.right) / 2;
    const int cy = (arrow.top + arrow.bottom) / 2;
    const POINT corners[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    // Stock objects need no deletion, but the previous pen and brush still have to be put back.
    gdi::HGDIOBJ oldPen = dc.SelectStockObject(gdi::BLACK_PEN);
    gdi::HGDIOBJ oldBrush = dc.SelectStockObject(gdi::BLACK_BRUSH);
    dc.Polygon(corners, 3);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

} // namespace Zeichna
