#pragma once
// The photo catalogue's queries: its sort and filter clauses, its settings
// and how an entry's photos are found below the picture folders. (The
// database path is the catalogue table's own.)
#include <string>

// Entries are listed by manufacturer, model and EES.
inline constexpr const wchar_t* kEESSort = L"[MANUFACTURER] ASC, [MODEL] ASC, [EES] ASC";

// The four catalogue sources the settings let through (0 excludes one).
struct EESSourceSettings {
    int useAZT = 1;
    int useVarnok1999 = 0;
    int useVarnok2002 = 0;
    int useVarnok2005 = 0;
    // As the settings hold them now.
    static EESSourceSettings Read();
};

// A range choice's two bounds, read as "low sep high" in the C locale.
bool ReadEESRangeBounds(const std::wstring& text, double& low, double& high);

// The filter of the selection page's choices. The manufacturer goes in as the
// placeholder "?" for the caller to bind, never as text. `eesRange` is the
// range choice ("*" for any), read as "low sep high" in the velocity unit
// whose factor to m/s is `vel2Mps`; `direction` 0 is any, 1 to 3 a PDOF.
std::wstring BuildEESFilter(bool manufacturerChosen, const std::wstring& eesRange, int direction,
                            const EESSourceSettings& sources, double vel2Mps);

// The picture folders of the settings, ";"-separated.
std::wstring EESPictureDirs();

// Entry k of the ";"-separated picture folder list; empty past its end.
std::wstring EESPictureDirEntry(const std::wstring& dirs, int k);

#include <filesystem>
#include <optional>
#include <vector>

// One photo of an entry: the picture folder and the base name below it (the
// entry's PICT followed by its letter), without extension.
struct EESPhotoEntry {
    std::filesystem::path folder;
    std::wstring base;
};

// The three Varnok sources letter their photos a to m and pair each with the
// letter thirteen on; every other source uses a to z.
bool IsVarnokSource(const std::wstring& source);

// The photos of an entry with that PICT and SOURCE, from the first picture
// folder of `dirs` that holds any. A PICT that leads out of the folder names none.
std::vector<EESPhotoEntry> EESPhotoSet(const std::wstring& dirs, const std::wstring& pict, const std::wstring& source);

std::optional<std::filesystem::path> EESThumbnail(const EESPhotoEntry& e, const std::wstring& source);
std::optional<std::filesystem::path> EESFullPhoto(const EESPhotoEntry& e);
std::optional<std::filesystem::path> EESDocument(const EESPhotoEntry& e);
// The picture page's first photo of an entry.
std::optional<std::filesystem::path> EESFirstPhoto(const std::wstring& dirs, const std::wstring& pict);
