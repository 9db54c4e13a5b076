/*
 * Fills a version record from the build's constants, but only for files that belong to this build.
 * A path counts as such when it resolves to the same real file as the running program or the
 * module holding this code; the file's contents are not read. Each fill starts from a reset
 * record, and version numbers are packed two to a 32-bit word, from which Part takes them out
 * again.
 */
#include "kzvlib/FileVersionInfo.h"

#include "kzvlib/BuildVersion.h"
#include "platform/fw/CodePage.h"

#include <dlfcn.h>

#include <filesystem>

namespace KZVLib {

namespace {

// An empty path stands for failure, so callers test for it before comparing: two unresolvable
// paths would otherwise look equal.
std::filesystem::path Canonical(const std::filesystem::path& p)
{
    std::error_code ec;
    const auto c = std::filesystem::canonical(p, ec);
    return ec ? std::filesystem::path() : c;
}

// The files of this build: the running program and this library.
bool IsOwnModule(const std::filesystem::path& file)
{
    const auto target = Canonical(file);
    if (target.empty()) return false;
    if (target == Canonical("/proc/self/exe")) return true;
    Dl_info info{};
    // The address of a function in this library leads dladdr to the module it was loaded from.
    if (dladdr(reinterpret_cast<void*>(&KZVGetVersionInfo), &info) && info.dli_fname)
        return target == Canonical(info.dli_fname);
    return false;
}

} // namespace

void CFileVersionInfo::Reset()
{
    m_signature = m_structVersion = m_fileMS = m_fileLS = m_productMS = m_productLS = 0;
    m_fileFlagsMask = m_fileFlags = m_fileOs = m_fileType = m_fileSubtype = m_dateMS = m_dateLS = 0;
    for (auto& s : m_strings) s.clear();
}

// Part 3 is the leading number: an ms of 0x00020005 gives 2 for part 3 and 5 for part 2.
uint16_t CFileVersionInfo::Part(uint32_t ms, uint32_t ls, int part)
{
    switch (part) {
    case 0: return static_cast<uint16_t>(ls & 0xFFFF);
    case 1: return static_cast<uint16_t>(ls >> 16);
    case 2: return static_cast<uint16_t>(ms & 0xFFFF);
    case 3: return static_cast<uint16_t>(ms >> 16);
    default: return 0;
    }
}

std::time_t CFileVersionInfo::GetFileDate() const
{
    // A file time counts 100 ns steps from 1601.
    const uint64_t ft = (uint64_t(m_dateMS) << 32) | m_dateLS;
    if (ft == 0) return 0;
    // Whole seconds since 1601, less the seconds from 1601 to 1970; fractions are dropped.
    return static_cast<std::time_t>(ft / 10000000ULL) - 11644473600LL;
}

// Each pass is weaker than the one before, so their order matters. The low byte is the primary
// language: user 0x0407 with a table of 0x0409 and 0x0807 gets 0x0807.
std::pair<uint16_t, uint16_t>
CFileVersionInfo::ChooseTranslation(const std::vector<std::pair<uint16_t, uint16_t>>& table, uint16_t user)
{
    if (table.empty()) return {0, 0};
    for (const auto& t : table)
        if (t.first == user) return t;
    for (const auto& t : table)
        if ((t.first & 0xFF) == (user & 0xFF)) return t;
    for (const auto& t : table)
        if (t.first == 0 || (t.first & 0xFF) == 0) return t;
    for (const auto& t : table)
        if (t.first == 9 || (t.first & 0xFF) == 9) return t;
    return table.front();
}

void CFileVersionInfo::FillFromBuild()
{
    m_signature = 0xFEEF04BD;
    m_structVersion = 0x00010000;
    m_fileMS = m_productMS = (uint32_t(COLVEX_VERSION_A) << 16) | COLVEX_VERSION_B;
    m_fileLS = m_productLS = (uint32_t(COLVEX_VERSION_C) << 16) | COLVEX_VERSION_D;
    m_fileFlagsMask = 0x3F;
    m_fileOs = 0x40004;
    m_fileType = 1;
    const std::wstring version = std::to_wstring(COLVEX_VERSION_A) + L"." + std::to_wstring(COLVEX_VERSION_B) + L"." +
                                 std::to_wstring(COLVEX_VERSION_C) + L"." + std::to_wstring(COLVEX_VERSION_D);
    // The indexes must agree with the getters in the header; strings not set here stay empty after
    // Reset.
    m_strings[1] = L"Colvex";
    m_strings[2] = version;
    m_strings[6] = L"Colvex";
    m_strings[7] = version;
}

int CFileVersionInfo::Create(const std::wstring& path)
{
    // Resetting first means a refused path leaves an empty record, not the previous one.
    Reset();
    if (path.empty() || !IsOwnModule(fw::ToUtf8(path))) return 0;
    FillFromBuild();
    return 1;
}

int CFileVersionInfo::CreateForProgram()
{
    Reset();
    FillFromBuild();
    return 1;
}

std::wstring KZVGetVersionInfo()
{
    CFileVersionInfo info;
    if (!info.CreateForProgram()) return {};
    return L"Ver. " + std::to_wstring(info.GetProductVersion(3)) + L"." + std::to_wstring(info.GetProductVersion(2)) +
           L"." + std::to_wstring(info.GetProductVersion(1)) + L"." + std::to_wstring(info.GetProductVersion(0));
}

} // namespace KZVLib
