#pragma once
// User dynamics libraries and other plug-ins, loaded by absolute path only, so
// that the search order of the loader can never pick a library we did not mean.
#include <filesystem>
#include <string>

namespace fw {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library; a relative path is refused. On failure the library
    // stays closed and Error() says why.
    bool Open(const std::filesystem::path& absolutePath);
    void Close();

    bool IsOpen() const { return m_handle != nullptr; }
    const std::filesystem::path& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

    // The address of an exported symbol, null when the library has none.
    void* Symbol(const char* name) const;

    template <class Function>
    Function Find(const char* name) const
    {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* m_handle = nullptr;
    std::filesystem::path m_path;
    std::string m_error;
};

} // namespace fw
