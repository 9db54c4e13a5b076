#include "program/vehicle/standin/CarPictures.h"

#include "platform/fw/StoredPath.h"

#include <filesystem>
#include <system_error>

bool CarPictureRecord::Load(const std::wstring& path)
{
    Clear();
    m_strFileName = path;
    std::error_code ignored;
    m_bLoaded = !path.empty() && std::filesystem::is_regular_file(fw::ToLocalPath(path), ignored);
    return m_bLoaded;
}

void CarPictureRecord::Clear()
{
    m_strFileName.clear();
    m_nWidth = m_nHeight = 0;
    m_bLoaded = false;
}
