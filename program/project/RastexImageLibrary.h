#pragma once
// The image conversion library's writers behind the program's picture
// saving. PhotoCD files are only read: that writer says so and writes nothing.
#include "program/project/ImageFiles.h"

class RastexImageLibrary : public ImageConversionLibrary {
public:
    bool ConvertDIBtoGIF(const std::wstring& path, HDIB dib, bool options) override;
    bool ConvertDIBtoPCX(const std::wstring& path, HDIB dib, bool options) override;
    bool ConvertDIBtoJPG(const std::wstring& path, HDIB dib, bool options) override;
    bool ConvertDIBtoTIF(const std::wstring& path, HDIB dib) override;
    bool ConvertDIBtoPCD(const std::wstring& path, HDIB dib) override;
};

// The one the application installs with SetImageConversionLibrary.
RastexImageLibrary& ApplicationImageLibrary();
