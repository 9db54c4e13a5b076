/*
 * Builds the drag cursors pixel by pixel: DrawPhasePlanCursorImage fills the image with the mask
 * colour, paints the pointer, then adds the sign for the number asked for. LoadPhasePlanCursor
 * makes a wxCursor of it, or takes the standard arrow when the number gave no valid image.
 */
#include "zeichna/propui/ui/PhasePlanCursors.h"

#include <cmath>

namespace Zeichna {

namespace {

// Magenta stands for transparent; the shapes are drawn only in black and white, so none of their
// pixels can vanish.
constexpr unsigned char kMask[3] = {255, 0, 255};

void Set(wxImage& image, int x, int y, unsigned char v)
{
    if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight()) image.SetRGB(x, y, v, v, v);
}

// The usual pointer: black outline, white inside, tip at (0, 0).
void Arrow(wxImage& image)
{
    for (int y = 0; y < 16; ++y) {
        // The pointer widens down to the middle and narrows again: row 5 spans x 0 to 5, row 13
        // spans 0 to 9.
        const int width = y < 11 ? y : 11 - (y - 11);
        for (int x = 0; x <= width && x < 11; ++x)
            Set(image, x, y, (x == 0 || x == width || y == 15 || y == 10) ? 0 : 255);
    }
}

} // namespace

wxImage DrawPhasePlanCursorImage(int number)
{
    if (number != kRowNoDropCursor && number != kRowDropCursor) return wxImage();
    wxImage image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) image.SetRGB(x, y, kMask[0], kMask[1], kMask[2]);
    image.SetMaskColour(kMask[0], kMask[1], kMask[2]);
    Arrow(image);
    if (number == kRowDropCursor) {
        // A row under the pointer: a framed bar with a white inside.
        for (int y = 18; y <= 24; ++y)
            for (int x = 8; x <= 26; ++x) Set(image, x, y, (y == 18 || y == 24 || x == 8 || x == 26) ? 0 : 255);
    } else {
        // The sign for "not here": a ring with a stroke across.
        for (int y = 14; y <= 30; ++y)
            for (int x = 10; x <= 26; ++x) {
                const double r = std::hypot(x - 18.0, y - 22.0);
                const bool ring = r >= 5.5 && r <= 8.0;
                // A diagonal three pixels across; its limit of 6 overlaps the ring's inner edge at
                // 5.5, so no gap shows.
                const bool stroke = r < 6.0 && std::abs((x - 18) - (y - 22)) <= 1;
                if (ring || stroke) Set(image, x, y, 0);
            }
    }
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 0);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 0);
    return image;
}

wxCursor LoadPhasePlanCursor(int number)
{
    const wxImage image = DrawPhasePlanCursorImage(number);
    return image.IsOk() ? wxCursor(image) : wxCursor(wxCURSOR_ARROW);
}

} // namespace Zeichna
