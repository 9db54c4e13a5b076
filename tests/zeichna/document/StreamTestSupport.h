/*
 * Gives a test a scratch directory that lives as long as its TempDir object, functions that read
 * and write whole files unaltered, and builders for the byte strings to compare them with.
 */
#pragma once
// A fresh folder per test and helpers to look at the bytes of a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace stream_test {

class TempDir {
public:
    TempDir()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "colvex-stream-XXXXXX").string();
        // Replaces the six X in the buffer itself, so templ holds the real directory name only
        // after this call.
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
        m_path = templ;
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::wstring File(const char* name) const { return (m_path / name).wstring(); }
    std::filesystem::path Path(const char* name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Le32(int32_t v)
{
    std::string s(4, '\0');
    // Low byte first; the unsigned cast lets negative values shift in zeros, so -2 gives FE FF FF
    // FF.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// Takes ints so that values such as 0xFF can be listed without a cast; each is cut to one byte.
inline std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

} // namespace stream_test
