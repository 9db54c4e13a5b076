/*
 * Passes picture saving on to the conversion library through one static object, whose address
 * marks the installation as its own.
 */
#include "program/app/LibraryImageWriters.h"

#include "rastex/PhotoCd.h"
#include "rastex/TifFile.h"

namespace {
LibraryImageWriters g_writers;
} // namespace

bool LibraryImageWriters::ConvertDIBtoTIF(const std::wstring& path, HDIB dib)
{
    // Without the :: the member itself would match, since the C string converts back to
    // std::wstring, and would call itself without end.
    return ::ConvertDIBtoTIF(path.c_str(), dib) != 0;
}

// PhotoCD files are only read: the library says so and writes nothing.
bool LibraryImageWriters::ConvertDIBtoPCD(const std::wstring& path, HDIB dib)
{
    return ::ConvertDIBtoPCD(path.c_str(), dib) != 0;
}

void InstallLibraryImageWriters()
{
    if (!GetImageConversionLibrary()) SetImageConversionLibrary(&g_writers);
}

void RemoveLibraryImageWriters()
{
    if (GetImageConversionLibrary() == &g_writers) SetImageConversionLibrary(nullptr);
}
