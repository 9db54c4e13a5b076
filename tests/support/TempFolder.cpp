/*
 * Gives a test a private folder on disk and environment variables that last for one scope, both
 * undone by destructors. Names handed in are joined to the folder made in the constructor, and
 * contents go through the helpers of Files.h. Removal takes two passes, the first restoring
 * rights, the second deleting.
 */
#include "tests/support/TempFolder.h"

#include "platform/fw/CodePage.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace test_support {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "colvex-test-XXXXXX").string();
    // A test without its folder would write elsewhere: stop it here.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder like " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    RemoveFolder(m_path, ec);
    // A destructor must not throw, so a folder left behind fails the running test instead.
    if (ec) ADD_FAILURE() << "cannot remove " << m_path << ": " << ec.message();
}

void RemoveFolder(const std::filesystem::path& folder, std::error_code& ec)
{
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Rights come back before the iterator steps into the folder, which would otherwise be
        // skipped. is_directory follows links, so links are ruled out to leave their targets
        // alone.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    ec.clear();
    std::filesystem::remove_all(folder, ec);
}

std::wstring TempFolder::Wide(std::string_view name) const
{
    // Joining an empty name would add a trailing separator.
    return fw::FromUtf8((name.empty() ? m_path : m_path / name).string());
}

void TempFolder::Write(std::string_view name, std::string_view bytes) const
{
    const std::filesystem::path file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, bytes);
}

std::string TempFolder::Read(std::string_view name) const
{
    return ReadFile(m_path / name);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    if (const char* old = std::getenv(name)) {
        // Copied, because the setenv below may invalidate the pointer from getenv.
        m_old = old;
        m_had = true;
    }
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

} // namespace test_support
