#pragma once
// The layout of command bars in an XML file: the root node "Settings" and
// in it the section "CommandBars", one element per bar with its controls.
#include <string>

namespace ui {
class CommandBars;
}

namespace KZVLib {

// False when the file could not be written.
bool ExportCommandBarSettings(const ui::CommandBars& bars, const std::wstring& path);
// Replaces the bars' model by the file's; false, and nothing changed, when
// the file cannot be read whole. The caller shows the bars anew.
bool ImportCommandBarSettings(ui::CommandBars& bars, const std::wstring& path);

} // namespace KZVLib
