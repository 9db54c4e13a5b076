#pragma once
// Combo boxes and drop lists given a width of their own (a fixed number of
// pixels, or dialog units meant for another font) keep at least the width
// their texts need.
class wxWindow;

namespace ui {

// Widens the window's combo boxes and drop lists that are narrower than their
// texts; then the window lays out again, growing where its controls no longer
// fit. True when a control was widened.
bool WidenCombosToTheirTexts(wxWindow* window);

// Lays the window and those around it out again after its controls' texts
// changed, growing the top-level window where they no longer fit.
void MakeRoomForControls(wxWindow* window);

} // namespace ui
