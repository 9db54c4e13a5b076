#pragma once
// Stands in for the loading of the plan view's background pictures and the
// 3D view's texture picture until those views exist: the pictures are the
// project's list (their stored paths and placements); one counts as loaded
// when its file exists.
#include "platform/fw/CodePage.h"
#include "program/project/standin/RasterImages.h"

#include <filesystem>
#include <memory>
#include <string>

struct ProjectPicturesStandin {
    std::wstring texture3D; // the 3D view's texture file, empty for none

    // Drops the pictures whose file cannot be loaded.
    static void LoadMissing()
    {
        std::erase_if(g_pRasterImages->m_Images, [](const std::unique_ptr<C2DBitmap>& image) {
            std::error_code ec;
            return !std::filesystem::is_regular_file(std::filesystem::path(fw::ToUtf8(image->m_strFileName)), ec);
        });
    }
};

inline ProjectPicturesStandin g_ProjectPictures;
