#include "program/vehicle/standin/DxfTime.h"

#include "platform/fw/StoredPath.h"
#include "zeichna/document/DxfDraw.h"

#include <system_error>

namespace {

bool StoredFileExists(const std::wstring& file)
{
    std::error_code ignored;
    return !file.empty() && std::filesystem::is_regular_file(fw::ToLocalPath(file), ignored);
}

} // namespace

Zeichna::CDxfDraw* CDxfTime::AddDrawing()
{
    drawings.push_back(std::make_shared<Zeichna::CDxfDraw>());
    return drawings.back().get();
}

Zeichna::CDxfDraw& CDxfTime::FurtherDrawing()
{
    if (!further) further = std::make_shared<Zeichna::CDxfDraw>();
    return *further;
}

bool CDxfTime::LoadSideViewBitmap(const std::wstring& file)
{
    sideViewFile = file;
    return sideViewLoaded = StoredFileExists(file);
}

bool CDxfTime::LoadCarBitmap(const std::wstring& file)
{
    carBitmapFile = file;
    return carBitmapLoaded = StoredFileExists(file);
}

bool CDxfTime::Load3DModel(const std::wstring& file)
{
    modelFile = file;
    return modelLoaded = StoredFileExists(file);
}
