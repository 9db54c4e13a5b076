/*
 * Loads the C library, which the test process already has, so that lookup, move and close can be
 * tried without a library of the tests' own. The second test covers paths that Open must turn
 * down.
 */
#include "platform/fw/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// The C library's own file, found through a function it exports.
std::filesystem::path LibcPath()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&::getpid), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

TEST(DynamicLibrary, LoadsByAbsolutePathAndFindsExports)
{
    const auto path = LibcPath();
    // Open takes absolute paths only, and LibcPath is empty when dladdr fails; both cases skip the
    // test.
    if (!path.is_absolute()) GTEST_SKIP() << "the C library's path is not known";
    fw::DynamicLibrary lib;
    ASSERT_TRUE(lib.Open(path)) << lib.Error();
    EXPECT_EQ(lib.Path(), path);
    const auto pid = lib.Find<pid_t (*)()>("getpid");
    ASSERT_NE(pid, nullptr);
    EXPECT_EQ(pid(), ::getpid());
    EXPECT_EQ(lib.Symbol("NoSuchExportInColvex"), nullptr);

    // The move hands the library over: the source then reads as closed and finds nothing.
    fw::DynamicLibrary moved(std::move(lib));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_EQ(lib.Symbol("getpid"), nullptr);
    EXPECT_TRUE(moved.IsOpen());
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Symbol("getpid"), nullptr);
}

TEST(DynamicLibrary, RefusesRelativeAndMissingLibraries)
{
    fw::DynamicLibrary lib;
    // The system loader would find this bare name on its search path, so the refusal has to come
    // from Open itself.
    EXPECT_FALSE(lib.Open("libc.so.6"));
    EXPECT_NE(lib.Error().find("absolute"), std::string::npos) << lib.Error();
    EXPECT_FALSE(lib.Open("./Dynamics.so"));
    EXPECT_FALSE(lib.IsOpen());

    EXPECT_FALSE(lib.Open("/nonexistent/colvex/Dynamics.so"));
    EXPECT_FALSE(lib.Error().empty());
    EXPECT_FALSE(lib.IsOpen());
}

} // namespace
