/*
 * Writes small text files, reads them with ReadGroundMotionFile and compares the complete global
 * table g_pGroundMotion with the expected rows. The first line of a file is a heading, and the
 * first number of each line after it is not stored; the next three become a row. Rows behind the
 * last line repeat it, which is why the tests check all rows and not just those in the file. The
 * fixture frees the table after each test.
 */
#include "program/windows/planview/GroundMotion.h"

#include "program/model/vehicle/Car.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/Locale.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace {

struct Row {
    double x, y, z;
};

class GroundMotionTest : public ::testing::Test {
protected:
    ~GroundMotionTest() override { FreeGroundMotion(); }

    // Reads the text and checks every row of the table against expected(row).
    template <class Expected>
    void ExpectTable(const std::string& text, Expected expected)
    {
        m_folder.Write("pulse.txt", text);
        ASSERT_TRUE(ReadGroundMotionFile(m_folder.Wide("pulse.txt")));
        ASSERT_NE(g_pGroundMotion, nullptr);
        // Counts all wrong rows but reports only the first three, since one shifted line could
        // otherwise give thousands of failures.
        int wrong = 0;
        for (int r = 0; r < kGroundMotionRows; ++r) {
            const Row e = expected(r);
            if (g_pGroundMotion[r][0] == e.x && g_pGroundMotion[r][1] == e.y && g_pGroundMotion[r][2] == e.z) continue;
            if (++wrong <= 3)
                ADD_FAILURE() << "row " << r << ": (" << g_pGroundMotion[r][0] << ", " << g_pGroundMotion[r][1] << ", "
                              << g_pGroundMotion[r][2] << ") instead of (" << e.x << ", " << e.y << ", " << e.z << ")";
        }
    }

    test_support::TempFolder m_folder;
};

TEST_F(GroundMotionTest, RowsAfterTheLastLineRepeatItWithOrWithoutAFinalLineBreak)
{
    const std::string rows = "t x y z\n0 1 2 3\n0.001 4 5 6\n0.002 7 8 9";
    const auto expected = [](int r) {
        const Row table[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
        return r < 3 ? table[r] : table[2];
    };
    for (const std::string& text : {rows + "\n", rows, rows + "\r\n"}) {
        SCOPED_TRACE(text.size());
        ExpectTable(text, expected);
    }
}

TEST_F(GroundMotionTest, LinesBeyondTheTableOverwriteItsLastRowOnly)
{
    // Line i carries (i, -i, 2i); 10,002 lines for 10,000 rows.
    std::string text = "heading\n";
    const int lines = kGroundMotionRows + 2;
    for (int i = 0; i < lines; ++i)
        text += "0 " + std::to_string(i) + " " + std::to_string(-i) + " " + std::to_string(2 * i) + "\n";
    ExpectTable(text, [&](int r) {
        const double i = r < kGroundMotionRows - 1 ? r : lines - 1;
        return Row{i, -i, 2 * i};
    });
}

TEST_F(GroundMotionTest, UnparsableLinesKeepAZeroRow)
{
    // The second line has a word in place of a number and the third has one value too few. Each
    // still uses up a row, so the fourth line lands in row 3 and not in row 1. The heading read
    // afterwards also shows that a new read clears what the table held.
    const std::string text = "heading\n0 1 2 3\n0.001 four 5 6\n0.002 7 8\n0.003 7 8 9\n";
    ExpectTable(text, [](int r) {
        const Row table[4] = {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {7, 8, 9}};
        return r < 4 ? table[r] : table[3];
    });
    // A heading alone leaves every row zero.
    ExpectTable("heading\n", [](int) { return Row{0, 0, 0}; });
}

TEST_F(GroundMotionTest, AFileThatDoesNotOpenLeavesAZeroTable)
{
    EXPECT_FALSE(ReadGroundMotionFile(m_folder.Wide("missing.txt")));
    // The table exists even after a failed read, so code that indexes it finds zeros and not a
    // null pointer.
    ASSERT_NE(g_pGroundMotion, nullptr);
    for (int r = 0; r < kGroundMotionRows; ++r)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(g_pGroundMotion[r][k], 0.0) << r;
}

TEST_F(GroundMotionTest, NumbersAreReadWithADecimalPointWhateverTheLocale)
{
    const test_support::TempFolder locales;
    const auto locpath = test_support::GermanLocalePath(locales);
    if (!locpath) {
        // Without the locale the test can prove nothing: it is skipped on a developer's machine
        // but counts as a failure under CI.
        if (colvex_test::UnderCi()) ADD_FAILURE() << "no German locale and no localedef, and CI runs every check";
        GTEST_SKIP() << "no German locale and no localedef";
    }
    m_folder.Write("pulse.txt", "heading\n0 1.5 -2.25 3e-3\n");
    // In a child: the locale search path stays out of this process, and so
    // does what glibc keeps of it.
    const pid_t pid = ::fork();
    // The child reports through its exit code, because a check that fails there would not reach
    // the parent's results. It leaves with _exit, so the inherited clean-up, such as deleting the
    // temporary folder, is not run twice.
    if (pid == 0) {
        if (!locpath->empty()) ::setenv("LOCPATH", locpath->c_str(), 1);
        const locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        if (!german) ::_exit(2);
        ::uselocale(german);
        // The locale reads a decimal comma; the table must not.
        if (std::strtod("1,5", nullptr) != 1.5) ::_exit(3);
        // Row 0 holds the values of the line itself; row 9999 shows that the repeated rows are
        // right as well, 3e-3 being 0.003.
        const bool read = ReadGroundMotionFile(m_folder.Wide("pulse.txt"));
        const bool right =
            read && g_pGroundMotion[0][0] == 1.5 && g_pGroundMotion[0][1] == -2.25 && g_pGroundMotion[9999][2] == 0.003;
        ::_exit(right ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no German locale, 3: it reads no decimal comma, 1: wrong numbers";
}

} // namespace
