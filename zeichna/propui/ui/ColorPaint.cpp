#include "zeichna/propui/ui/ColorPaint.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/ui/DrawingSurface.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include <memory>

namespace Zeichna {

void PaintThroughDevice(wxWindow& window, const std::function<void(CDC&)>& draw)
{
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

} // namespace Zeichna
