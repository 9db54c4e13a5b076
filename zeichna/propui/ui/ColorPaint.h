#pragma once
// Paints a window of the colour controls through the library's device: the
// drawing goes to a back buffer of the client size, then to the window.
#include <functional>

class CDC;
class wxColour;
class wxDC;
class wxRect;
class wxWindow;

namespace Zeichna {

void PaintThroughDevice(wxWindow& window, const std::function<void(CDC&)>& draw);
// The same for a part of a device context: the drawing sees the part's top
// left as (0, 0) and starts on the background colour.
void DrawThroughDevice(wxDC& dc, const wxRect& rect, const wxColour& background, const std::function<void(CDC&)>& draw);

} // namespace Zeichna
