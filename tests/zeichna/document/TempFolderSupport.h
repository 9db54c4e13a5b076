/*
 * Gives a test a uniquely named folder through a TempFolder object, which turns short names into
 * full paths, writes and reads whole files there and deletes everything when it goes out of scope.
 */
#pragma once
// A folder of its own for each test that writes files, removed afterwards.
#include "platform/fw/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "colvex-doc-XXXXXX").string();
        // On failure m_path stays empty, which the check below reports and the destructor takes as
        // nothing to delete.
        if (mkdtemp(pattern.data())) m_path = pattern;
        EXPECT_FALSE(m_path.empty());
    }
    ~TempFolder()
    {
        // With an error code remove_all reports a failed deletion without throwing from the
        // destructor.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path Path(const std::string& name) const { return name.empty() ? m_path : m_path / name; }
    std::wstring Wide(const std::string& name) const { return fw::FromUtf8(Path(name).string()); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        // Lets a name contain subfolders, such as "a/b.txt".
        std::filesystem::create_directories(Path(name).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};

} // namespace test_support
