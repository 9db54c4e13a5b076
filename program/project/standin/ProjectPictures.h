#pragma once
// Stands in for the plan view's background picture list and the 3D view's
// texture picture until they travel with the project: their stored paths
// only. A picture counts as loaded when its file exists.
#include "platform/fw/CodePage.h"

#include <filesystem>
#include <string>
#include <vector>

struct ProjectPicturesStandin {
    std::vector<std::wstring> backgrounds;  // stored paths, the first one first
    std::wstring texture3D;                 // the 3D view's texture file, empty for none

    // Drops the pictures whose file cannot be loaded.
    void LoadMissing()
    {
        std::erase_if(backgrounds, [](const std::wstring& path) {
            std::error_code ec;
            return !std::filesystem::is_regular_file(std::filesystem::path(fw::ToUtf8(path)), ec);
        });
    }
};

inline ProjectPicturesStandin g_ProjectPictures;
