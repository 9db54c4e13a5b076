#pragma once
// The pictures of the main frame's commands: an SVG of the program folder
// (program/windows/frame/ToolPictures.h says which), rendered at the size a bar or
// menu asks for and at the display's scale. A command whose file is missing
// or unreadable gets a tile of ours lettered from its caption instead.
#include <wx/bmpbndl.h>

#include <string>
#include <vector>

// The picture the bars show at 16 x 16 (and scaled for the display).
wxBitmapBundle ToolImage(int command, const std::wstring& caption);
// True when the command's own picture loads: false means the lettered tile.
bool HasToolPicture(int command);
// The commands of the list that would fall back to the lettered tile.
std::vector<int> CommandsWithoutPicture(const std::vector<int>& commands);
// The activation command's icons 381, 1097 and 1098.
wxBitmapBundle IconImage(int icon);
