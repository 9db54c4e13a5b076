#include "tests/support/SourcePaths.h"

namespace test_support {

std::filesystem::path SourceDir() { return COLVEX_SOURCE_DIR; }

std::filesystem::path TestDataDir() { return SourceDir() / "tests" / "data"; }

std::filesystem::path TestOutputDir() { return COLVEX_TEST_OUTPUT_DIR; }

std::string LangDirUtf8() { return (SourceDir() / "resources" / "lang").string() + "/"; }

} // namespace test_support
