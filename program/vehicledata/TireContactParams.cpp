/*
 * Holds the program's one set of tyre-contact values and picture, takes a photo path only when a
 * regular file exists there, and resets.
 */
#include "program/vehicledata/TireContactParams.h"

TireContactParams g_TireContactParams;
TireContactImage g_TireContactImage;

bool TireContactImage::Load(const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    loaded = path;
    return true;
}

void ResetTireContact()
{
    g_TireContactParams = TireContactParams{};
    g_TireContactImage.file.clear();
    g_TireContactImage.drawing.ClearAll();
}
