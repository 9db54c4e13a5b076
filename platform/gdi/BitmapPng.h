#pragma once
// Pictures saved as PNG files row by row. The file is written beside the
// target and put in its place at the end, so that a failed or cancelled save
// leaves an existing file as it was; a long save shows its progress with
// Cancel, captioned with the file's name.
#include "platform/gdi/Gdi.h"

#include <filesystem>

namespace gdi {

// Whether the whole file was written; cancelled, when given, tells whether
// the user pressed Cancel. An opaque picture is stored as RGB, one with any
// see-through pixel as RGBA with straight colours.
bool WritePngFile(const Bitmap& bitmap, const std::filesystem::path& file, bool* cancelled = nullptr);

} // namespace gdi
