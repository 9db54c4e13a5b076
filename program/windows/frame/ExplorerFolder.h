#pragma once
// What the explorer bar's folder trees list: the pages, the file kinds each
// one shows, the icon of an entry, and one folder level read and sorted.
#include <array>
#include <string>
#include <vector>

struct ExplorerPage {
    int treeId;
    int caption;        // language text; 0 for the explorer page's own caption
    const wchar_t* key; // under DIRECTORIES of the profile
    const wchar_t* filter;
};

// In the order the bar shows them; the last one is the explorer page.
const std::array<ExplorerPage, 8>& ExplorerPages();

// True when the file's extension (the text after its last ".", which may not
// be the first character), lower-cased, occurs anywhere in the filter text.
// The filter is searched as text, so "z.df" passes a filter holding ".idf"
// and "a.x" one holding ".xml".
bool ExplorerFilterLists(const std::wstring& filter, const std::wstring& fileName);

// The image of an entry: folder 0, drawings 2, vehicle data 3, projects 4,
// pictures 5, multibody definitions 6, finite-element models 7, other 1.
int ExplorerIconIndex(const std::wstring& fileName, bool isFolder);

struct ExplorerEntry {
    std::wstring name;
    std::wstring path;
    bool isFolder = false;
    int icon = 0;
};

// One level of the folder: every subfolder, and the files the filter lists
// (every file with listAll). Sorted by name without regard to case, as the
// file system returns them in no order; hidden entries (a leading dot) are
// left out as the shell leaves out hidden objects. Empty when the folder
// cannot be read.
std::vector<ExplorerEntry> ListExplorerFolder(const std::wstring& folder, const std::wstring& filter, bool listAll);

// The folder a tree shows: the profile's DIRECTORIES/key, the user's own
// folder for that key when it is missing or empty (the program folder only
// when the user has no data folder at all).
std::wstring ExplorerFolderSetting(const std::wstring& key);
