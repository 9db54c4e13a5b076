#pragma once
// A folder of its own for the files of one test: mode 0700 below the
// temporary folder, removed with everything in it when the object goes.
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path Path(std::string_view name) const { return m_path / name; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }
    // The path as the libraries take it: UTF-8 decoded to a wide string.
    std::wstring Wide(std::string_view name = {}) const;

    // Writes a file below the folder, creating the folders on its way.
    void Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

// Removes the folder and everything below it, giving back first the rights
// that tests take away to provoke errors.
void RemoveFolder(const std::filesystem::path& folder, std::error_code& ec);

// Sets an environment variable, or removes it for a null value, and puts
// back what was there before when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// Points $TMPDIR at a folder of its own while it lives, so that what the code
// under test puts into the user's private temporary folder goes with it.
class ScopedTempDir {
public:
    ScopedTempDir() : m_env("TMPDIR", m_folder.Path().c_str()) {}
    const TempFolder& Folder() const { return m_folder; }

private:
    TempFolder m_folder;
    ScopedEnv m_env;
};

} // namespace test_support
