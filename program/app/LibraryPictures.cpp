/*
 * Forwards the picture functions to the conversion library's global functions of the same names.
 * One static object without data is registered by address, and the removal compares that address
 * before it clears the slot.
 */
#include "program/app/LibraryPictures.h"

#include "rastex/PixelEdits.h"
#include "rastex/ToneColour.h"
#include "rastex/WholeBitmap.h"

namespace {
LibraryPictureFunctions g_library;
} // namespace

HDIB LibraryPictureFunctions::CopyDIB(HDIB picture)
{
    // The :: is needed in each of these methods: without it the name finds the member, which would
    // call itself without end.
    return ::CopyDIB(picture);
}
HDIB LibraryPictureFunctions::InvertDIB(HDIB picture)
{
    return ::InvertDIB(picture);
}
HDIB LibraryPictureFunctions::GrayDIB(HDIB picture)
{
    return ::GrayDIB(picture);
}

// The picture changes in place; the dialogs have nothing to do with the
// results.
void LibraryPictureFunctions::SetHLSValues(HDIB picture, double hue, double lightness, double saturation)
{
    ::SetHLSValues(picture, hue, lightness, saturation);
}

void LibraryPictureFunctions::SetContrastAndBrithness(HDIB picture, double contrast, double brightness)
{
    ::SetContrastAndBrithness(picture, contrast, brightness);
}

void LibraryPictureFunctions::SetAdaptivBrithness(HDIB picture, double strength, uint8_t red, uint8_t green,
                                                  uint8_t blue)
{
    ::SetAdaptivBrithness(picture, strength, red, green, blue);
}

void InstallLibraryPictureFunctions()
{
    // Only an empty slot is filled, so a second call changes nothing.
    if (!GetPictureFunctions()) SetPictureFunctions(&g_library);
}

void RemoveLibraryPictureFunctions()
{
    if (GetPictureFunctions() == &g_library) SetPictureFunctions(nullptr);
}
