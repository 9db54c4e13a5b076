// Tracker files as the finite-element library writes them, read into diagram curves.
#include "platform/elastra/ModelSmp.h"
#include "program/project/diagrams/MadymoTimeHistory.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The title starts as "before", so a reader that leaves it alone can be told from one that sets
// it.
struct Read {
    int result = 0;
    CDiaCurveArray x, y;
    std::wstring title = L"before";
};

Read ReadTracker(const test_support::TempFolder& dir, const char* name)
{
    Read r;
    r.result = ReadFETrackerFile(dir.Wide(name), r.x, r.y, r.title);
    return r;
}

} // namespace

TEST(TrackerFile, KindNameAndValuesFollowTheFile)
{
    test_support::TempFolder dir;
    dir.Write("X.ACC_TRK", "# from node: 1234\n# Y: x\n2.5 10\n");
    // The Y label counts only after the node line. Here it comes first and is dropped, so the name
    // is just node 1234.
    dir.Write("reverse.vel_trk", "# Y: x\n# from node: 1234\n1 2\n");
    // The first three lines do not hold two numbers, so only 4 5 makes a point.
    dir.Write("other.txt", "# from node: 3\nnot a number\n1\n4 5\n");

    const Read acc = ReadTracker(dir, "X.ACC_TRK");
    EXPECT_EQ(acc.result, 1);
    EXPECT_EQ(acc.title, L"Linear Acceleration");
    ASSERT_EQ(acc.y.size(), 1u);
    EXPECT_EQ(acc.y[0].m_strName, L"node 1234 - x");
    EXPECT_EQ(acc.x[0].m_Values, (std::vector<double>{0.0025}));
    // Acceleration is scaled by 1000, as 1 mm/ms² is 1000 m/s²: 10 in the file becomes 10000.
    EXPECT_EQ(acc.y[0].m_Values, (std::vector<double>{10000}));

    const Read reverse = ReadTracker(dir, "reverse.vel_trk");
    EXPECT_EQ(reverse.y[0].m_strName, L"node 1234");
    EXPECT_EQ(reverse.y[0].m_strUnit, L"m/s");

    // Another extension: title kept, no unit, factor 1; lines without two numbers give no point.
    const Read other = ReadTracker(dir, "other.txt");
    EXPECT_EQ(other.result, 1);
    EXPECT_EQ(other.title, L"before");
    EXPECT_EQ(other.y[0].m_strUnit, L"");
    EXPECT_EQ(other.y[0].m_Values, (std::vector<double>{5}));
    EXPECT_EQ(other.x[0].m_Values, (std::vector<double>{0.004}));

    // The extension still names the kind although the file cannot be opened.
    const Read missing = ReadTracker(dir, "missing.energy_trk");
    EXPECT_EQ(missing.result, 0);
    EXPECT_TRUE(missing.x.empty());
    EXPECT_TRUE(missing.y.empty());
    EXPECT_EQ(missing.title, L"Energy");
}

// A free node of 2 kg under 1 kN for 10 ms: 25 mm, 5 m/s, 500 m/s^2, 25 J.
TEST(TrackerFile, FilesTheLibraryWritesReadBack)
{
    test_support::TempFolder dir;
    // Each tracker line gives node, kind, component and label. Kinds 0 to 5 follow the order of
    // the files below, and components 1, 3 and 0 appear in the curve names as x, z and magnitude.
    dir.Write("free.in", "*CONTROL\n10 0.1 5 0.9\n*LOADS 1\n1 0 0 pull\n*NODES 1\n7 0 0 0 2 -1 0\n"
                         "*TRACKERS 6\n7 0 1 a\n7 1 1 b\n7 2 1 c\n7 3 1 d\n7 4 3 e\n7 5 0 f\n*END\n");
    run::ModelSmp model(1, dir.Path("free.in").string());
    // Must finish before the loop, since the run writes the files that the loop reads.
    model.RunBatch();
    const struct {
        const char* file;
        const wchar_t* title;
        const wchar_t* name;
        double last;
    } cases[] = {
        {"free_1.dist_trk", L"Distance/Displacement", L"node 7 - x", 25},
        {"free_2.vel_trk", L"Linear Velocity", L"node 7 - x", 5},
        {"free_3.acc_trk", L"Linear Acceleration", L"node 7 - x", 500},
        {"free_4.force_trk", L"Forces", L"node 7 - x", 1},
        {"free_5.moment_trk", L"Torques", L"node 7 - z", 0}, // the force's line passes the origin
        {"free_6.energy_trk", L"Energy", L"node 7 - magnitude", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Read r = ReadTracker(dir, c.file);
        ASSERT_EQ(r.result, 1);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.y[0].m_strName, c.name);
        EXPECT_EQ(r.x[0].m_Values, (std::vector<double>{0, 0.005, 0.01}));
        ASSERT_EQ(r.y[0].m_Values.size(), 3u);
        // At 0.01 s: 1000 N / 2 kg = 500 m/s², times 0.01 s = 5 m/s; half of 500 * 0.01² = 0.025
        // m, or 25 mm; half of 2 * 5² = 25 J.
        EXPECT_NEAR(r.y[0].m_Values.back(), c.last, 1e-9);
    }
}
