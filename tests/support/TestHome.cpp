#include "tests/support/TestHome.h"

#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test_support {

namespace {

std::filesystem::path g_home;
pid_t g_owner = 0;

void RemoveTestHome()
{
    // A forked child that exits leaves its parent's folder alone.
    if (g_home.empty() || ::getpid() != g_owner) return;
    std::error_code ec;
    RemoveFolder(g_home, ec);
    if (ec) {
        std::fprintf(stderr, "cannot remove the test home %s: %s\n", g_home.c_str(), ec.message().c_str());
        std::_Exit(1);
    }
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "no test home: %s\n", what.c_str());
    std::exit(1);
}

void MakeFolder(const std::filesystem::path& folder, mode_t mode)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || ::chmod(folder.c_str(), mode) != 0) Fail("cannot create " + folder.string());
}

void Point(const char* name, const std::filesystem::path& folder)
{
    if (::setenv(name, folder.c_str(), 1) != 0) Fail(std::string("cannot set ") + name);
}

} // namespace

std::filesystem::path EnterTestHome()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base = tmp && *tmp == '/' ? tmp : "/tmp";
    std::string pattern = (base / "colvex-env-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("cannot create a folder like " + pattern);
    g_home = pattern;
    g_owner = ::getpid();
    // Registered before any test makes a static object, so that it runs after
    // their destructors, which may still write a profile.
    std::atexit(RemoveTestHome);

    // Others may pass through to what a test opens to them (a socket another
    // user must reach), as they pass through /tmp.
    MakeFolder(g_home, 0711);
    const std::filesystem::path home = g_home / "home";
    MakeFolder(home, 0700);
    const struct {
        const char* name;
        std::filesystem::path folder;
        mode_t mode;
    } folders[] = {
        {"HOME", home, 0700},
        {"XDG_CONFIG_HOME", home / ".config", 0700},
        {"XDG_DATA_HOME", home / ".local" / "share", 0700},
        {"XDG_STATE_HOME", home / ".local" / "state", 0700},
        {"XDG_CACHE_HOME", home / ".cache", 0700},
        {"TMPDIR", g_home / "tmp", 0711},
    };
    for (const auto& f : folders) {
        MakeFolder(f.folder, f.mode);
        Point(f.name, f.folder);
    }
    ::unsetenv("COLVEX_CONFIG_DIR");
    return g_home;
}

} // namespace test_support
