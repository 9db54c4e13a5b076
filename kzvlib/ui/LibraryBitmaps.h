#pragma once
// The library's own pictures (LED strips, button glyphs, language flags),
// drawn in code so that no image files have to travel with the library.
#include <wx/image.h>

namespace KZVLib {

// The picture with that resource number; an invalid image for a number the
// library has no picture for.
wxImage DrawLibraryImage(int number);

// The flag picture beside a language, by the flag bitmap's number; invalid
// when there is none.
wxImage DrawFlagImage(int number);

} // namespace KZVLib
