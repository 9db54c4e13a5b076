#include "program/app/LibraryPictures.h"

#include "rastex/PixelEdits.h"
#include "rastex/WholeBitmap.h"

namespace {
LibraryPictureFunctions g_library;
} // namespace

HDIB LibraryPictureFunctions::CopyDIB(HDIB picture) { return ::CopyDIB(picture); }
HDIB LibraryPictureFunctions::InvertDIB(HDIB picture) { return ::InvertDIB(picture); }
HDIB LibraryPictureFunctions::GrayDIB(HDIB picture) { return ::GrayDIB(picture); }

void InstallLibraryPictureFunctions()
{
    if (!GetPictureFunctions()) SetPictureFunctions(&g_library);
}

void RemoveLibraryPictureFunctions()
{
    if (GetPictureFunctions() == &g_library) SetPictureFunctions(nullptr);
}
