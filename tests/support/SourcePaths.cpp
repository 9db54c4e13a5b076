#include "tests/support/SourcePaths.h"

namespace test_support {

std::filesystem::path SourceDir() { return COLVEX_SOURCE_DIR; }

std::filesystem::path TestDataDir() { return SourceDir() / "tests" / "data"; }

std::string LangDirUtf8() { return (SourceDir() / "resources" / "lang").string() + "/"; }

} // namespace test_support
