#pragma once
// Packed bitmaps as pictures: loading a picture file into one, reading its
// size and making a device bitmap of it.
#include "platform/gdi/Gdi.h"
#include "rastex/Dib.h"

#include <filesystem>

namespace Zeichna {

// A 24-bit packed bitmap of a PNG or JPEG file (recognised by its content);
// null for a missing or damaged file. The caller frees it.
HDIB LoadPictureDib(const std::filesystem::path& file);

// Width and height of a packed bitmap; 0 for none or a block too short for
// its header.
int32_t GetDibWidth(HDIB dib);
int32_t GetDibHeight(HDIB dib);

// A device bitmap of its pixels at width x height (0, 0: its own size); null
// for a malformed bitmap.
gdi::HBITMAP DibToBitmap(HDIB dib, int32_t width = 0, int32_t height = 0);

} // namespace Zeichna
