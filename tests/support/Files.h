#pragma once
// Whole files as byte strings.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace test_support {

// The whole file; empty for a file that cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// Replaces the file with the bytes; a failed write fails the running test.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// An anonymous temporary file for readers that take a C stream; it goes
// when the handle does.
struct CFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;
// A temporary stream holding the text, positioned at its start.
CFile StreamOf(std::string_view text);
// Everything the stream holds, from its start.
std::string StreamContents(std::FILE* f);

} // namespace test_support
