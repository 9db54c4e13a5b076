#pragma once
// Capitals of names for the DXF releases that keep them upper-case.
#include <cstdint>
#include <string>

namespace Zeichna {

// Full Unicode case mapping: a character may become several ("ß" gives "SS").
void ToUpperFull(std::wstring& text);

} // namespace Zeichna
