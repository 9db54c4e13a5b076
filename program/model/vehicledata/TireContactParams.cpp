/*
 * Holds the one global tyre-contact analysis, resets its values and drawing, and exchanges its
 * photo.
 */
#include "program/model/vehicledata/TireContactParams.h"

#include "platform/fw/CodePage.h"

CTireContactImage g_TireContactParams;

void CTireContactImage::Reset()
{
    // Assigning through the base type touches the plain values alone, so photo keeps its picture
    // and placement.
    static_cast<TireContactParams&>(*this) = TireContactParams{};
    imageName.clear();
    drawing.ClearAll();
}

bool CTireContactImage::LoadPhoto(const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    // The load works on a copy; photo is assigned after a texture exists.
    C2DBitmap loaded = photo;
    try {
        loaded.Load(fw::FromUtf8(path.string()), true, false);
    } catch (...) {
        return false;
    }
    if (!loaded.HasTexture()) return false;
    // The project's placement counts, not a scale file beside the picture.
    loaded.m_dScale = photo.m_dScale;
    photo = loaded;
    return true;
}

std::filesystem::path CTireContactImage::LoadedPhoto() const
{
    return photo.HasTexture() ? std::filesystem::path(fw::ToUtf8(photo.m_strFileName)) : std::filesystem::path();
}
