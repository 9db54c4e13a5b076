#pragma once
// The tyre sizes the tyre sheet offers, from "TireDimensions.txt" in the
// program folder, and the search for the size nearest a wheel radius.
#include <filesystem>
#include <string>
#include <vector>

struct TireSizeEntry {
    std::wstring size; // as the file gives it
    double radius = 0; // [m]
    std::wstring text; // "size (diameter mm)" as the lists show it
};

// Sizes that give no usable radius are left out; a missing or unreadable
// file gives an empty list.
std::vector<TireSizeEntry> ReadTireSizes(const std::filesystem::path& file);

// Index of the entry whose radius is nearest, the first of equals; -1 for an
// empty list.
int NearestTireSize(const std::vector<TireSizeEntry>& sizes, double radius);
