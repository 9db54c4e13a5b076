#pragma once
// Whole files as byte strings.
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// The whole file; empty for a file that cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// Replaces the file with the bytes; a failed write fails the running test.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace test_support
