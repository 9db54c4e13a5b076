#pragma once
// Where the checkout's own files lie. Kept out of the compile flags of the
// test programs, so that every checkout shares their compiler cache.
#include <filesystem>
#include <string>

namespace test_support {

std::filesystem::path SourceDir();
// tests/data of the checkout.
std::filesystem::path TestDataDir();
// Pictures and other artefacts the tests keep for people to look at, in the build folder.
std::filesystem::path TestOutputDir();
// The shipped language files' folder, ending in a separator.
std::string LangDirUtf8();
// The built program, and the user dynamics libraries the tests load (the
// second has only the per-pass environment function).
std::string BuiltProgram();
std::string UserDynamicsLibrary();
std::string UserDynamicsEnvLibrary();

} // namespace test_support
