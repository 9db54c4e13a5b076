#pragma once
// The image conversion library's file writers, as the application installs
// them for its picture saving.
#include "program/project/ImageFiles.h"

class LibraryImageWriters : public ImageConversionLibrary {
public:
    bool ConvertDIBtoTIF(const std::wstring& path, HDIB dib) override;
    bool ConvertDIBtoPCD(const std::wstring& path, HDIB dib) override;
};

// Installs the library's writers unless a test installed its own; the
// removal takes away only what this installed.
void InstallLibraryImageWriters();
void RemoveLibraryImageWriters();
