#pragma once
// The image conversion library's GIF, PCX and JPEG writers behind the
// program's picture saving; TIFF and PhotoCD fail until they come.
#include "program/project/ImageFiles.h"

class RastexImageLibrary : public ImageConversionLibrary {
public:
    bool ConvertDIBtoGIF(const std::wstring& path, HDIB dib, bool options) override;
    bool ConvertDIBtoPCX(const std::wstring& path, HDIB dib, bool options) override;
    bool ConvertDIBtoJPG(const std::wstring& path, HDIB dib, bool options) override;
};

// The one the application installs with SetImageConversionLibrary.
RastexImageLibrary& ApplicationImageLibrary();
