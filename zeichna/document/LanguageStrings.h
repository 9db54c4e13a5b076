#pragma once
// The drawing library's way to the language strings of the host's resource
// handler, and to the name of the loaded language file.
#include <string>

namespace Zeichna {

// String `id` of the loaded language; false, and `text` untouched, when missing.
bool LoadLanguageString(unsigned id, std::wstring& text);
// The file name of the loaded language library ("eng64.dll", ...), or empty.
std::wstring LoadedLanguageFile();

} // namespace Zeichna
