/*
 * Checks the private per-user temporary folder and the replacement of files by way of a new file
 * beside the target. Each test works in a fresh base folder, and the folder tests compare the
 * result with mine, the path expected for the effective user. The replacement tests follow a
 * FileReplacer through Write to a commit or to being dropped. The last test kills child processes
 * half-way through writing, to see that their files, noted under mine/replacing, are cleared
 * later.
 */
#include "platform/fw/TempFolder.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class TempFolderFixture : public ::testing::Test {
protected:
    static unsigned Mode(const fs::path& p)
    {
        // Zeroed so that a failed lstat gives mode 0, which matches none of the modes expected
        // here. lstat describes a link itself, not what it points to.
        struct stat st {};
        ::lstat(p.c_str(), &st);
        // Drops the file type and keeps the permission bits: 040700 for a folder becomes 0700.
        return st.st_mode & 07777;
    }
    static std::string Read(const fs::path& p) { return test_support::ReadFile(p); }

    test_support::TempFolder folder;
    fs::path base = folder.Path();
    fs::path mine = base / ("colvex-" + std::to_string(::geteuid()));
};

TEST_F(TempFolderFixture, CreatesAPrivateFolderOnceAndReusesIt)
{
    const auto dir = fw::PrivateTempDirIn(base);
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, mine);
    EXPECT_EQ(Mode(mine), 0700u);
    // The marker would be gone if the second call deleted the folder and made it anew.
    std::ofstream(mine / "keep") << "x";
    EXPECT_EQ(fw::PrivateTempDirIn(base), mine);
    EXPECT_TRUE(fs::exists(mine / "keep"));
}

TEST_F(TempFolderFixture, RefusesFoldersOthersCouldReach)
{
    std::string error;
    fs::create_directory(mine);
    ::chmod(mine.c_str(), 0755);
    EXPECT_FALSE(fw::PrivateTempDirIn(base, &error));
    EXPECT_NE(error.find("other users"), std::string::npos) << error;
    EXPECT_EQ(Mode(mine), 0755u); // left as found
    fs::remove(mine);

    // A link planted in its place, even to a private folder, is refused.
    fs::create_directory(base / "elsewhere");
    ::chmod((base / "elsewhere").c_str(), 0700);
    fs::create_directory_symlink(base / "elsewhere", mine);
    EXPECT_FALSE(fw::PrivateTempDirIn(base, &error));
    // Removes the link alone; the folder it points to stays.
    fs::remove(mine);

    std::ofstream(mine) << "a file";
    EXPECT_FALSE(fw::PrivateTempDirIn(base, &error));
    fs::remove(mine);

    // The parent is missing as well, and missing parents are not created.
    EXPECT_FALSE(fw::PrivateTempDirIn(base / "missing" / "deeper", &error));
}

TEST_F(TempFolderFixture, RefusesAFolderOfAnotherUser)
{
    // Giving a file to another user takes root's rights, so other users skip this test.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    fs::create_directory(mine);
    ::chmod(mine.c_str(), 0700);
    // The mode is already 0700, which leaves the owner as the one reason for a refusal.
    ASSERT_EQ(::chown(mine.c_str(), 4242, 4242), 0);
    std::string error;
    EXPECT_FALSE(fw::PrivateTempDirIn(base, &error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

TEST_F(TempFolderFixture, RepairsItsOwnFolderWithTooFewRights)
{
    // Mode 0500 gives other users nothing, unlike the 0755 refused above; the owner merely lacks
    // the right to write, so the folder is repaired and not refused.
    fs::create_directory(mine);
    ::chmod(mine.c_str(), 0500);
    EXPECT_EQ(fw::PrivateTempDirIn(base), mine);
    EXPECT_EQ(Mode(mine), 0700u);
}

TEST_F(TempFolderFixture, ReplacesAFileWholeAndKeepsItsMode)
{
    const fs::path target = base / "RECOVER_V100.PRO";
    std::ofstream(target) << "old contents";
    ::chmod(target.c_str(), 0640);
    // The length is passed because a plain literal would end at the zero byte: 3 + 1 + 5 = 9
    // bytes.
    ASSERT_TRUE(fw::ReplaceFileContents(target, std::string("new\0bytes", 9)));
    EXPECT_EQ(Read(target), std::string("new\0bytes", 9));
    EXPECT_EQ(Mode(target), 0640u);
    // Nothing but the target is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(base)) ++entries;
    EXPECT_EQ(entries, 1);

    // The target need not exist beforehand.
    ASSERT_TRUE(fw::ReplaceFileContents(base / "fresh.pro", "first"));
    EXPECT_EQ(Read(base / "fresh.pro"), "first");
}

TEST_F(TempFolderFixture, AnUncommittedReplacementChangesNothing)
{
    const fs::path target = base / "QVL1_00001.PRO";
    std::ofstream(target) << "snapshot";
    fs::path temp;
    {
        // The block ends without a Commit, so the destructor has to remove the new file.
        fw::FileReplacer r(target);
        ASSERT_TRUE(r.IsOpen());
        temp = r.TempPath();
        // The same folder means the same file system, which a rename onto the target requires.
        EXPECT_EQ(temp.parent_path(), base);
        EXPECT_TRUE(r.Write("half of a new fi"));
        EXPECT_TRUE(fs::exists(temp));
    }
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(Read(target), "snapshot");

    // After a failed open the object can still be used, but its calls report false.
    fw::FileReplacer nowhere(base / "missing" / "x.pro");
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Write("x"));
    EXPECT_FALSE(nowhere.Commit());
    EXPECT_FALSE(fw::ReplaceFileContents(base / "missing" / "x.pro", "x"));
}

// A child process that begins replacing the target and is killed half-way;
// the path of the new file it leaves.
fs::path KilledWriter(const fs::path& target)
{
    // The pipe carries the path of the new file from the child to the parent.
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The child stays in this block until it is killed, so the destructor of r does not run
        // and the new file is left behind.
        fw::FileReplacer r(target);
        r.Write("half of a new fi");
        const std::string path = r.TempPath().string();
        // Sent after the Write, so once the parent has the path the file exists. _exit skips the
        // exit handlers inherited from the test program.
        if (::write(fds[1], path.data(), path.size()) < 0) ::_exit(1);
        ::close(fds[1]);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char buffer[4096];
    // Blocks until the path arrives. The parent has closed its own writing end, so a child that
    // dies early makes this return 0 instead of waiting for ever.
    const ssize_t n = child > 0 ? ::read(fds[0], buffer, sizeof buffer) : -1;
    ::close(fds[0]);
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // An empty path tells the caller that the pipe, the fork or the read failed.
    return n > 0 ? fs::path(std::string(buffer, static_cast<size_t>(n))) : fs::path();
}

TEST_F(TempFolderFixture, CopiesOfKilledWritersAreRemovedAndNothingElse)
{
    // Puts the notes of the replacers into mine/replacing below base, where the end of the test
    // counts them.
    const test_support::ScopedEnv tmp("TMPDIR", base.c_str());
    const fs::path target = base / "crash.pro";
    std::ofstream(target) << "old contents";

    const fs::path left = KilledWriter(target);
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(fs::exists(left));
    // Names like a new file's that no replacer noted stay, and so does the
    // file of a replacer still at work.
    const std::string name = left.filename().string();
    // The first name differs from the real one only after its last hyphen.
    const fs::path similar[] = {base / (name.substr(0, name.rfind('-')) + "-99"), base / "crash.pro.new-1-0",
                                base / "crash.pro.new"};
    for (const fs::path& p : similar) std::ofstream(p) << "mine";
    fs::create_directory(base / "elsewhere");
    fw::FileReplacer working(base / "elsewhere" / "other.pro");
    ASSERT_TRUE(working.IsOpen());

    // At start-up.
    fw::RemoveLeftoverReplacements();
    EXPECT_FALSE(fs::exists(left));
    for (const fs::path& p : similar) EXPECT_EQ(Read(p), "mine") << p;
    EXPECT_TRUE(fs::exists(working.TempPath()));
    EXPECT_EQ(Read(target), "old contents");

    // Before the next replacement in the same folder.
    const fs::path again = KilledWriter(target);
    ASSERT_TRUE(fs::exists(again));
    // No clean-up is called here: the replacement itself has to clear what the killed writer left.
    ASSERT_TRUE(fw::ReplaceFileContents(target, "new contents"));
    EXPECT_FALSE(fs::exists(again));
    EXPECT_EQ(Read(target), "new contents");
    EXPECT_TRUE(fs::exists(working.TempPath()));
    for (const fs::path& p : similar) EXPECT_TRUE(fs::exists(p)) << p;

    // Only the note of the replacer at work is left.
    working.Abandon();
    int notes = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(mine / "replacing")) ++notes;
    // Abandon took back the last note; those of the two killed writers went with their files.
    EXPECT_EQ(notes, 0);
}

} // namespace
