/*
 * Draws the small preview pictures for line ends, points and fills straight onto a device context.
 * DrawStyleImage selects the stock black pen and brush, picks the shape from the set and the
 * index, and puts the old objects back at the end. The shapes are built from coordinates relative
 * to the top left corner, so they need the sizes that StyleImageSize reports. DrawFillSample is
 * independent of this and works with a pattern brush of its own.
 */
#include "zeichna/propui/StyleImages.h"

#include "platform/gdi/DC.h"
#include "zeichna/propui/StyleItems.h"
#include "zeichna/render/HatchBitmaps.h"

namespace Zeichna {

namespace {

// LineTo leaves out the end pixel, so callers pass an end one pixel further: cx - 5 to cx + 6
// draws the 11 pixels up to cx + 5.
void Line(CDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// The head extends 7 pixels from the tip towards `direction`, so +1 gives an arrow pointing left
// and -1 one pointing right.
void Arrow(CDC& dc, int tipX, int y, int direction)
{
    const POINT head[3] = {{tipX, y}, {tipX + direction * 7, y - 4}, {tipX + direction * 7, y + 4}};
    dc.Polygon(head, 3);
}

} // namespace

gdi::SIZE StyleImageSize(StyleImageSet set)
{
    return set == StyleImageSet::Point ? gdi::SIZE{15, 15} : gdi::SIZE{25, 14};
}

int StyleImageCount(StyleImageSet set)
{
    return set == StyleImageSet::Point ? 6 : 4;
}

void DrawStyleImage(CDC& dc, StyleImageSet set, int index, int x, int y)
{
    gdi::HGDIOBJ oldPen = dc.SelectStockObject(gdi::BLACK_PEN);
    gdi::HGDIOBJ oldBrush = dc.SelectStockObject(gdi::BLACK_BRUSH);
    if (set == StyleImageSet::Point) {
        const int cx = x + 7;
        const int cy = y + 7;
        switch (index) {
        case 0:
            Line(dc, cx - 5, cy, cx + 6, cy);
            Line(dc, cx, cy - 5, cx, cy + 6);
            break;
        case 1: {
            const POINT t[4] = {{cx, cy - 5}, {cx + 5, cy + 4}, {cx - 5, cy + 4}, {cx, cy - 5}};
            dc.Polyline(t, 4);
            break;
        }
        case 2: {
            const POINT s[5] = {
                {cx - 4, cy - 4}, {cx + 4, cy - 4}, {cx + 4, cy + 4}, {cx - 4, cy + 4}, {cx - 4, cy - 4}};
            dc.Polyline(s, 5);
            break;
        }
        case 3:
            Line(dc, cx - 4, cy - 4, cx + 5, cy + 5);
            Line(dc, cx + 4, cy - 4, cx - 5, cy + 5);
            break;
        case 4: {
            POINT ring[13];
            const int dx[12] = {0, 3, 4, 5, 4, 3, 0, -3, -4, -5, -4, -3};
            const int dy[12] = {-5, -4, -3, 0, 3, 4, 5, 4, 3, 0, -3, -4};
            for (int i = 0; i < 12; ++i) ring[i] = POINT{cx + dx[i], cy + dy[i]};
            ring[12] = ring[0];
            dc.Polyline(ring, 13);
            break;
        }
        // Index 5, and an index outside the set, gives a filled square of 5 x 5 pixels, as
        // Rectangle excludes its right and bottom edges.
        default: dc.Rectangle(cx - 2, cy - 2, cx + 3, cy + 3); break;
        }
    } else {
        const int cy = y + 7;
        const bool start = set == StyleImageSet::LineStart;
        // A start has its tip at x + 2 and its head growing right; an end is the mirror image at x
        // + 22.
        const int endX = start ? x + 2 : x + 22;
        const int dir = start ? 1 : -1;
        Line(dc, x + 2, cy, x + 23, cy);
        const bool arrow = index == 1 || index == 3;
        const bool bar = index == 2 || index == 3;
        if (bar) Line(dc, endX, cy - 5, endX, cy + 6);
        // With both, the arrow head sits inside the bar.
        if (arrow) Arrow(dc, bar ? endX + dir * 2 : endX, cy, dir);
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void DrawFillSample(CDC& dc, const RECT& inner, int style, gdi::COLORREF text, gdi::COLORREF background)
{
    // Styles outside 0 to 59 look like style 0, which also keeps style - 2 within 0 to 57 below.
    if (style <= 0 || style >= kFillStyleCount) {
        dc.FillSolidRect(inner, background);
        return;
    }
    if (style == 1) {
        dc.FillSolidRect(inner, 0);
        return;
    }
    gdi::HBRUSH brush = gdi::CreatePatternBrush(GetHatchBitmap(style - 2));
    // The pattern takes its two colours from the device while filling, so both must be set before
    // FillRect.
    const gdi::COLORREF oldText = dc.SetTextColor(text);
    const gdi::COLORREF oldBack = dc.SetBkColor(background);
    dc.FillRect(inner, brush);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
    gdi::DeleteObject(brush);
}

} // namespace Zeichna
