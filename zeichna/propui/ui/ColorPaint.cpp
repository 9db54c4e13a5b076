/*
 * Lets drawing code written for CDC paint into wx windows and device contexts. Both functions fill
 * an off-screen raster with the background colour, run the callback on it and copy the finished
 * pixels to the target in one go. An empty area returns before the callback runs.
 */
#include "zeichna/propui/ui/ColorPaint.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/ui/DrawingSurface.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/window.h>

#include <memory>

namespace Zeichna {

void PaintThroughDevice(wxWindow& window, const std::function<void(CDC&)>& draw)
{
    // Created before the size check because wx requires a paint handler to make a wxPaintDC even
    // when it draws nothing.
    wxPaintDC paint(&window);
    const wxSize size = window.GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    CDC dc(std::make_unique<gdi::RasterDevice>(size.x, size.y));
    const wxColour back = window.GetBackgroundColour();
    dc.FillSolidRect(RECT{0, 0, size.x, size.y}, gdi::RGB(back.Red(), back.Green(), back.Blue()));
    draw(dc);
    const gdi::Bitmap* pixels = dc.GetSafeHdc()->GetPixels();
    if (!pixels) return;
    pixels->Flush();
    ui::DrawPixels(paint, *pixels);
}

void DrawThroughDevice(wxDC& target, const wxRect& rect, const wxColour& background,
                       const std::function<void(CDC&)>& draw)
{
    if (rect.width <= 0 || rect.height <= 0) return;
    CDC dc(std::make_unique<gdi::RasterDevice>(rect.width, rect.height));
    dc.FillSolidRect(RECT{0, 0, rect.width, rect.height},
                     gdi::RGB(background.Red(), background.Green(), background.Blue()));
    draw(dc);
    const gdi::Bitmap* pixels = dc.GetSafeHdc()->GetPixels();
    if (!pixels) return;
    pixels->Flush();
    // The image is not cleared first, since the loop writes each of its bytes.
    wxImage image(pixels->Width(), pixels->Height(), false);
    unsigned char* out = image.GetData();
    // A pixel has red in bits 16 to 23 and blue in the lowest byte, while wxImage wants red,
    // green, blue: 0x123456 is written as 0x12, 0x34, 0x56.
    for (int32_t y = 0; y < pixels->Height(); ++y) {
        const uint32_t* row = pixels->Row(y);
        for (int32_t x = 0; x < pixels->Width(); ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
        }
    }
    target.DrawBitmap(wxBitmap(image), rect.x, rect.y);
}

} // namespace Zeichna
