#pragma once
// The project templates: files "*.pct" of the templates folder.
#include <string>
#include <vector>

// DIRECTORIES/TEMPLATES of the profile, the program folder by default,
// ending with "/".
std::wstring ProjectTemplatesFolder();

// The names of the folder's templates without their ".pct" (matched without
// regard to case), sorted by name; names of four characters or fewer and
// folders are left out.
std::vector<std::wstring> ListProjectTemplates(const std::wstring& folder);
