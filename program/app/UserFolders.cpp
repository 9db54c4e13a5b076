#include "program/app/UserFolders.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

struct DataFolder {
    const wchar_t* key;
    const wchar_t* name;
    // A second folder of shipped samples it starts with; null for none.
    const wchar_t* moreSamples = nullptr;
};

// The paths the explorer bar browses and the program reads its data from.
// The vehicle page lists multibody models beside the vehicles.
constexpr std::array<DataFolder, 7> kDataFolders = {{
    {L"CARDATAPATH", L"vehicles/", L"multibody/"},
    {L"DXFCARPATH", L"vehicle-drawings/"},
    {L"3DCARPATH", L"vehicle-models/"},
    {L"DXFSYMPATH", L"symbols/"},
    {L"SIDEVIEWBMP", L"side-views/"},
    {L"CARBMPPATH", L"vehicle-pictures/"},
    {L"PROJPATH", L"projects/"},
}};

bool SameKey(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const wchar_t x = a[i] >= L'a' && a[i] <= L'z' ? wchar_t(a[i] - L'a' + L'A') : a[i];
        if (x != b[i]) return false;
    }
    return i == a.size() && !b[i];
}

} // namespace

std::wstring UserDataFolder()
{
    std::filesystem::path base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return {};
    return fw::FromUtf8((base / "colvex").string()) + L"/";
}

std::wstring DefaultDataFolder(const std::wstring& key)
{
    const std::wstring root = UserDataFolder();
    if (root.empty()) return {};
    for (const DataFolder& f : kDataFolders)
        if (SameKey(key, f.key)) return root + f.name;
    return root;
}

void SetUpUserDataFolders(fw::Profile& profile, const std::wstring& samples)
{
    namespace fs = std::filesystem;
    for (const DataFolder& f : kDataFolders) {
        const std::wstring standard = DefaultDataFolder(f.key);
        if (standard.empty()) return;
        std::wstring set = profile.GetString(L"DIRECTORIES", f.key, L"");
        if (set.empty()) {
            set = standard;
            profile.WriteString(L"DIRECTORIES", f.key, set);
        }
        if (set != standard) continue;
        // One that cannot be made shows empty in the explorer bar, and the
        // file dialogs say what is wrong when the user goes there.
        const fs::path folder(fw::ToUtf8(set));
        std::error_code ec;
        if (!fs::create_directories(folder, ec) || samples.empty()) continue;
        // A folder made just now starts with the shipped samples of its kind,
        // so that the explorer bar has something to show; samples the user
        // deletes later stay deleted.
        for (const wchar_t* name : {f.name, f.moreSamples}) {
            if (!name) continue;
            const fs::path shipped = fs::path(fw::ToUtf8(samples)) / fw::ToUtf8(name);
            std::error_code listing;
            for (fs::directory_iterator it(shipped, listing), end; !listing && it != end; it.increment(listing)) {
                std::error_code kind;
                if (!it->is_regular_file(kind)) continue;
                std::error_code ignored;
                fs::copy_file(it->path(), folder / it->path().filename(), fs::copy_options::skip_existing, ignored);
            }
        }
    }
}
