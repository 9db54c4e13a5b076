#pragma once
// The drawing library's own string table, compiled in: texts that belong to the
// library itself rather than to a language (the DXF colour table, 500 to 754).
#include <string>

namespace Zeichna {

constexpr unsigned kColorTableFirstString = 500;
constexpr unsigned kColorTableLastString = 754;

// The 8-bit text of string `id`; false, and `text` untouched, when there is none.
bool LoadOwnString(unsigned id, std::string& text);

} // namespace Zeichna
