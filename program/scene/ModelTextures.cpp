/*
 * Turns a texture name from a model file into the path of an existing regular file below the
 * texture folder, or into an empty string. The name is split into parts, each part is looked up in
 * the directory found so far, and the result's real path is finally compared with the folder's.
 */
#include "program/scene/ModelTextures.h"

#include "platform/fw/CodePage.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace dx {

namespace fs = std::filesystem;

std::wstring ModelFolder(const std::wstring& file)
{
    const size_t slash = file.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

namespace {

// Folds only A to Z, so the bytes of multi-byte UTF-8 characters must match exactly.
bool SameAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The entry of dir named part, or one differing only in ASCII case; empty when none.
fs::path FindEntry(const fs::path& dir, const std::string& part)
{
    std::error_code ec;
    const fs::path exact = dir / part;
    // The link itself is tested, not its target, so a dangling link is found here and rejected
    // later by canonical.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (SameAsciiCase(it->path().filename().string(), part)) return it->path();
    return {};
}

} // namespace

std::wstring ResolveModelTexture(const std::wstring& folder, const std::wstring& name)
{
    if (name.empty()) return {};
    if (name[0] == L'/' || name[0] == L'\\' || (name.size() >= 2 && name[1] == L':')) return {};
    std::vector<std::string> parts;
    std::wstring part;
    // Runs one step past the end so that the last part is closed just as by a separator. Empty and
    // "." parts vanish: "a//./b.dds" gives "a" and "b.dds".
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != L'/' && name[i] != L'\\') {
            part += name[i];
            continue;
        }
        if (part == L"..") return {};
        if (!part.empty() && part != L".") parts.push_back(fw::ToUtf8(part));
        part.clear();
    }
    if (parts.empty()) return {};
    std::wstring base = folder;
    for (wchar_t& c : base)
        if (c == L'\\') c = L'/';
    const fs::path root = base.empty() ? fs::path(".") : fs::path(fw::ToUtf8(base));
    fs::path at = root;
    for (const std::string& p : parts) {
        at = FindEntry(at, p);
        if (at.empty()) return {};
    }
    // Links inside the folder may not lead out of it either.
    std::error_code ec;
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec) return {};
    const fs::path realFile = fs::canonical(at, ec);
    if (ec || !fs::is_regular_file(realFile, ec)) return {};
    // Compares whole path components: for root "/m/tank" the file "/m/tank2/a.dds" differs at the
    // second name, though as plain text it begins with the root.
    const auto [rootEnd, fileAt] = std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
    if (rootEnd != realRoot.end()) return {};
    return fw::FromUtf8(at.string());
}

} // namespace dx
