#include "program/app/LibraryImageWriters.h"

#include "rastex/TifFile.h"

namespace {
LibraryImageWriters g_writers;
} // namespace

bool LibraryImageWriters::ConvertDIBtoTIF(const std::wstring& path, HDIB dib)
{
    return ::ConvertDIBtoTIF(path.c_str(), dib) != 0;
}

void InstallLibraryImageWriters()
{
    if (!GetImageConversionLibrary()) SetImageConversionLibrary(&g_writers);
}

void RemoveLibraryImageWriters()
{
    if (GetImageConversionLibrary() == &g_writers) SetImageConversionLibrary(nullptr);
}
