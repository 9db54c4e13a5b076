#pragma once
// The photo catalogue's queries: its sort and filter clauses, its database
// setting and its list of picture folders.
#include <string>

// Entries are listed by manufacturer, model and EES.
inline constexpr const wchar_t* kEESSort = L"[MANUFACTURER] ASC, [MODEL] ASC, [EES] ASC";

// The four catalogue sources the settings let through (0 excludes one).
struct EESSourceSettings {
    int useAZT = 1;
    int useVarnok1999 = 0;
    int useVarnok2002 = 0;
    int useVarnok2005 = 0;
};

// The filter of the selection page's choices. The manufacturer goes in as the
// placeholder "?" for the caller to bind, never as text. `eesRange` is the
// range choice ("*" for any), read as "low sep high" in the velocity unit
// whose factor to m/s is `vel2Mps`; `direction` 0 is any, 1 to 3 a PDOF.
std::wstring BuildEESFilter(bool manufacturerChosen, const std::wstring& eesRange, int direction,
                            const EESSourceSettings& sources, double vel2Mps);

// The stored database setting with every ".mdb" read as ".db".
std::wstring EESDatabaseName(std::wstring stored);

// Entry k of the ";"-separated picture folder list; empty past its end.
std::wstring EESPictureDirEntry(const std::wstring& dirs, int k);
