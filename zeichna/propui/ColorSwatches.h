#pragma once
// Painting of the colour controls on any device: the colour button's face,
// an outlined swatch, and the inherited colours resolved for showing.
#include "platform/gdi/Gdi.h"
#include "zeichna/propui/ColorCells.h"

#include <string>

class CDC;

namespace Zeichna {

class Layer;

// An outlined filled rectangle with the device's other objects kept.
void DrawSwatch(CDC& dc, const RECT& rect, COLORREF fill, COLORREF outline);

// One cell of the popup or the selector: a swatch, an inherited colour's
// name or the more-colours button; the marked cell is framed, the highlighted
// one (under the mouse or the cursor) filled light, a pressed one darker.
void DrawColorCell(CDC& dc, const COLOR_CELL& cell, bool highlighted, bool pressed);

// The colour a button fills with: by layer shows the layer's colour (white
// without one), by block black.
COLORREF ButtonFillColor(COLORREF color, const Layer* layer);
// The button's text colour: white at by block, else the contrast of the fill.
COLORREF ButtonContrastColor(COLORREF color, const Layer* layer);
// The names of the inherited colours; empty for true colours.
std::wstring ButtonText(COLORREF color);

struct ColorPickerFace {
    RECT client{};
    COLORREF color = 0;
    const Layer* layer = nullptr;
    bool enabled = true;
    // Pushed or toggled on under a flat or styled theme.
    bool shifted = false;
    int borderGap = 3;
    COLORREF buttonFace = gdi::RGB(240, 240, 240);
    COLORREF buttonShadow = gdi::RGB(160, 160, 160);
};

// Swatch inset 4, 4, 20, 4, the inherited name centred in it, and the
// down-pointing arrow in the rightmost 16 pixels.
void DrawColorPickerFace(CDC& dc, const ColorPickerFace& face);

// What the button keeps besides its colour: the layer that by layer shows.
class ColorPickerLayer {
public:
    const Layer* Get() const { return m_pLayer; }
    // True when the button must repaint: another layer while by layer shows.
    bool Set(const Layer* layer, COLORREF color)
    {
        const bool changed = layer != m_pLayer;
        m_pLayer = layer;
        return changed && color == COLOR_BYLAYER;
    }

private:
    const Layer* m_pLayer = nullptr;
};

} // namespace Zeichna
