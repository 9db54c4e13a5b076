#include "program/project/RastexImageLibrary.h"

#include "rastex/Gif.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"

bool RastexImageLibrary::ConvertDIBtoGIF(const std::wstring& path, HDIB dib, bool options)
{
    return ::ConvertDIBtoGIF(path.c_str(), dib, options ? 1 : 0) == 1;
}

bool RastexImageLibrary::ConvertDIBtoPCX(const std::wstring& path, HDIB dib, bool options)
{
    return ::ConvertDIBtoPCX(path.c_str(), dib, options ? 1 : 0) == 1;
}

bool RastexImageLibrary::ConvertDIBtoJPG(const std::wstring& path, HDIB dib, bool options)
{
    return ::ConvertDIBtoJPG(path.c_str(), dib, options ? 1 : 0) == 1;
}

RastexImageLibrary& ApplicationImageLibrary()
{
    static RastexImageLibrary library;
    return library;
}
