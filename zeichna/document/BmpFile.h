#pragma once
// Reading picture files without the 3D device: BMP files here, PNG and JPEG
// through LoadPictureDib. Every size and offset of a BMP file is checked
// against the file before it is used.
#include "rastex/Dib.h"

#include <cstddef>
#include <filesystem>

namespace Zeichna {

// A packed bitmap of an uncompressed BMP file of 1, 4, 8, 24 or 32 bits
// (32 bits become 24); null for any other or a damaged file. The caller frees it.
HDIB ReadBmpFile(const std::filesystem::path& file);
// The same from a whole BMP file image in memory.
HDIB ReadBmpImage(const unsigned char* data, size_t size);

// A packed bitmap of a BMP, PNG or JPEG file, recognised by its first bytes;
// null for anything else. Never asks the user for anything.
HDIB ReadPictureFile(const std::filesystem::path& file);

} // namespace Zeichna
