/*
 * Finds the templates offered for a project: one function gives the folder from the profile, the
 * other lists the template names in a folder passed to it. A folder that can't be opened gives an
 * empty list, not an exception.
 */
#include "program/windows/frame/ProjectTemplates.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::wstring ProjectTemplatesFolder()
{
    std::wstring folder = fw::AppProfile().GetString(L"DIRECTORIES", L"TEMPLATES", KZVLib::CKZVWinApp::GetModulePath());
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    return folder;
}

std::vector<std::wstring> ListProjectTemplates(const std::wstring& folder)
{
    namespace fs = std::filesystem;
    // Folds only A to Z; other letters, umlauts among them, keep their case in matching and
    // sorting.
    const auto lower = [](std::wstring s) {
        for (wchar_t& c : s) {
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        }
        return s;
    };
    std::vector<std::wstring> names;
    std::error_code ec;
    fs::directory_iterator it(fs::path(fw::ToUtf8(folder)), ec);
    if (ec) return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // Kept apart from ec, so an entry whose type can't be read doesn't end the listing.
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        const std::wstring name = fw::FromUtf8(it->path().filename().string());
        // Also keeps the subtraction in the next line from wrapping below zero.
        if (name.size() <= 4) continue;
        if (lower(name.substr(name.size() - 4)) != L".pct") continue;
        names.push_back(name.substr(0, name.size() - 4));
    }
    std::sort(names.begin(), names.end(),
              [&lower](const std::wstring& a, const std::wstring& b) { return lower(a) < lower(b); });
    return names;
}
