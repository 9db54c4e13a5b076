#pragma once
// Gives the files of a folder that end with an extension (letter case aside)
// running two-digit numbers as names ("01.jpg", "02.jpg", ...), in name
// order. No file is ever replaced: either every file gets its number or none
// is renamed, and the reason is given.
#include <string>
#include <vector>

// false with the reason when the folder cannot be read, the extension holds a
// path separator, or a new name is taken by something that is not renamed.
bool RenumberFiles(const std::string& folder, const std::string& extension, std::string* error = nullptr);

// The same for the entries as listed (names in the folder, files only).
bool RenumberListedFiles(const std::string& folder, const std::vector<std::string>& names, const std::string& extension,
                         std::string* error = nullptr);
