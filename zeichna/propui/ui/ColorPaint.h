#pragma once
// Paints a window of the colour controls through the library's device: the
// drawing goes to a back buffer of the client size, then to the window.
#include <functional>

class CDC;
class wxWindow;

namespace Zeichna {

void PaintThroughDevice(wxWindow& window, const std::function<void(CDC&)>& draw);

} // namespace Zeichna
