#pragma once
// PNG and JPEG pictures decoded to 8-bit RGB, for the PDF writer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace KZVLib {

struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows from the top, three bytes a pixel

    // The format is recognised from the file's first bytes, not its name.
    // Transparency is dropped. Null when the file is missing or not a whole
    // PNG or JPEG picture.
    static std::shared_ptr<RasterImage> Load(const std::filesystem::path& file);
};

} // namespace KZVLib
