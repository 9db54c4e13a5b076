/*
 * Gives the tests their paths, all derived from macros set by the build, so the results do not
 * depend on the working directory.
 */
#include "tests/support/SourcePaths.h"

namespace test_support {

std::filesystem::path SourceDir()
{
    return COLVEX_SOURCE_DIR;
}

std::filesystem::path TestDataDir()
{
    return SourceDir() / "tests" / "data";
}

std::filesystem::path TestOutputDir()
{
    return COLVEX_TEST_OUTPUT_DIR;
}

std::string LangDirUtf8()
{
    // The added slash lets a file name be appended directly.
    return (SourceDir() / "resources" / "lang").string() + "/";
}

std::string BuiltProgram()
{
    return COLVEX_BUILT_PROGRAM;
}

std::string UserDynamicsLibrary()
{
    return COLVEX_TEST_DYNLIB;
}

std::string UserDynamicsEnvLibrary()
{
    return COLVEX_TEST_DYNLIB_ENV;
}

} // namespace test_support
