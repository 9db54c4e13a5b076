/*
 * Passes picture saving on to the conversion library's C-style functions and turns their int
 * results into bool, through one shared instance.
 */
#include "program/project/RastexImageLibrary.h"

#include "rastex/Gif.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"
#include "rastex/PhotoCd.h"
#include "rastex/TifFile.h"

bool RastexImageLibrary::ConvertDIBtoGIF(const std::wstring& path, HDIB dib, bool options)
{
    // The leading :: is essential: without it the name finds this member, whose parameters also
    // accept these arguments, and the call recurses without end.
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

bool RastexImageLibrary::ConvertDIBtoTIF(const std::wstring& path, HDIB dib)
{
    // Here any nonzero result counts as success.
    return ::ConvertDIBtoTIF(path.c_str(), dib) != 0;
}

bool RastexImageLibrary::ConvertDIBtoPCD(const std::wstring& path, HDIB dib)
{
    return ::ConvertDIBtoPCD(path.c_str(), dib) != 0;
}

RastexImageLibrary& ApplicationImageLibrary()
{
    static RastexImageLibrary library;
    return library;
}
