#pragma once
// The 16 x 16 images of the main frame's toolbar buttons: the toolkit's own
// art where one fits the command, otherwise a tile of ours lettered from the
// button's caption.
#include <wx/bitmap.h>

#include <string>

wxBitmap ToolImage(int command, const std::wstring& caption);
// The activation command's icons 381, 1097 and 1098.
wxBitmap IconImage(int icon);
