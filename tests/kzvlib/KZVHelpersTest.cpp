/*
 * Checks the free helper functions for files, paths and the decimal sign against the real file
 * system and the process environment. Files live in temporary folders made for the test. The
 * decimal sign depends on environment variables and the C library's locale state, so DelimiterIn
 * forks a child, changes the variables there and gets the answer back through a pipe, leaving the
 * test process as it was.
 */
#include "kzvlib/KZVHelpers.h"

#include "platform/fw/CodePage.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/Locale.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <fstream>
#include <optional>

namespace {

TEST(Helpers, MyFileExistsOnlyForRegularFiles)
{
    const test_support::TempFolder dir;
    std::ofstream(dir / "file.txt") << "x";
    std::filesystem::create_directories(dir / "folder");
    // Opening a fifo for reading normally waits for a writer, so a check that simply opened the
    // path would hang here instead of failing.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::ofstream(dir / "locked.txt") << "x";
    ::chmod((dir / "locked.txt").c_str(), 0);

    EXPECT_EQ(MyFileExists(fw::FromUtf8((dir / "file.txt").string()).c_str()), 1);
    EXPECT_EQ(MyFileExists(fw::FromUtf8((dir / "folder").string()).c_str()), 0);
    EXPECT_EQ(MyFileExists(fw::FromUtf8((dir / "fifo").string()).c_str()), 0);
    EXPECT_EQ(MyFileExists(fw::FromUtf8((dir / "missing.txt").string()).c_str()), 0);
    EXPECT_EQ(MyFileExists(L""), 0);
    // Null and empty names count as missing files, so callers may pass either.
    EXPECT_EQ(MyFileExists(nullptr), 0);
    // Root reads everything; for anybody else an unreadable file does not count.
    if (::geteuid() != 0) {
        EXPECT_EQ(MyFileExists(fw::FromUtf8((dir / "locked.txt").string()).c_str()), 0);
    }
}

TEST(Helpers, FixPath)
{
    // An empty path stays empty; adding a slash would turn it into the root folder.
    EXPECT_EQ(KZVFixPath(L""), L"");
    EXPECT_EQ(KZVFixPath(L"C:"), L"C:/");
    EXPECT_EQ(KZVFixPath(L"/tmp"), L"/tmp/");
    EXPECT_EQ(KZVFixPath(L"/tmp/"), L"/tmp/");
    // A closing backslash already counts as a separator and gets no slash after it.
    EXPECT_EQ(KZVFixPath(L"C:\\Daten\\"), L"C:\\Daten\\");
}

TEST(Helpers, TempPathIsPrivateToTheUser)
{
    const test_support::ScopedTempDir tmp;
    const std::wstring path = KZVGetTempPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), L'/');
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(path.rfind(tmp.Folder().Wide() + L"/", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(fw::ToUtf8(path).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask 0077 covers the permissions of group and others, and not one of them may be set.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// Runs the lookup in a child process under the given environment: glibc keeps
// a little memory for good when LOCPATH is set, and the variables stay there.
std::string DelimiterIn(const std::vector<std::pair<const char*, const char*>>& vars)
{
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A null value removes the variable, which differs from setting it to an empty text.
        for (const auto& [name, value] : vars) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        const std::string delim = fw::ToUtf8(KZVGetDecimalDelim());
        [[maybe_unused]] ssize_t n = ::write(fds[1], delim.data(), delim.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[64];
    // The read ends when no write end is open any more, which is why the parent closes its own
    // copy first. The child is collected only afterwards.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

TEST(Helpers, DecimalDelimiterOfTheUsersLocale)
{
    // LC_ALL overrides LC_NUMERIC, which overrides LANG, so a case removes the stronger variables
    // before testing a weaker one. An unknown locale falls back to the point.
    EXPECT_EQ(DelimiterIn({{"LC_ALL", "C"}}), ".");
    EXPECT_EQ(DelimiterIn({{"LC_ALL", "no_SUCH.locale"}}), ".");
    EXPECT_EQ(DelimiterIn({{"LC_ALL", nullptr}, {"LC_NUMERIC", nullptr}, {"LANG", "C.UTF-8"}}), ".");

    const test_support::TempFolder folder;
    const auto locpath = test_support::GermanLocalePath(folder);
    // Without a usable German locale the comma cannot be tested. On a developer's machine that
    // skips the rest; under CI it also counts as a failure.
    if (!locpath) {
        if (colvex_test::UnderCi()) ADD_FAILURE() << "no German locale and no localedef, and CI runs every check";
        GTEST_SKIP() << "no German locale and no localedef";
    }
    // An empty path means the locale needs no LOCPATH, so the variable is removed rather than set.
    const char* lp = locpath->empty() ? nullptr : locpath->c_str();
    EXPECT_EQ(DelimiterIn({{"LOCPATH", lp}, {"LC_ALL", nullptr}, {"LC_NUMERIC", "de_DE.UTF-8"}}), ",");
    EXPECT_EQ(DelimiterIn({{"LOCPATH", lp}, {"LC_ALL", nullptr}, {"LC_NUMERIC", nullptr}, {"LANG", "de_DE.UTF-8"}}),
              ",");
}

} // namespace
