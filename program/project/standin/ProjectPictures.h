#pragma once
// Stands in for the 3D view's texture picture until that view exists: the
// name of its file as the project stores it.
#include <string>

struct ProjectPicturesStandin {
    std::wstring texture3D; // the 3D view's texture file, empty for none
};

inline ProjectPicturesStandin g_ProjectPictures;
