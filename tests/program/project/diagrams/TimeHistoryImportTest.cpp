/*
 * Runs the diagram window's two imports, and the occupant file reader by itself, on small files
 * written to a temporary folder. A dialog service set up by the test hands the import its paths
 * and records the setup it was shown. The import fills parallel arrays of time, value and filtered
 * curves, which are compared with numbers traced from the file text. The dialog service and the
 * profile are reached through global pointers, so both must be set before an import and cleared
 * before their objects go. Later tests feed cut, oversized and random input, where the arrays must
 * still agree in size.
 */
#include "platform/fw/Profile.h"
#include "program/core/FileDialog.h"
#include "program/project/diagrams/DiaWindow.h"
#include "tests/program/project/diagrams/DiaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace dia_test {
namespace {

// Gives the paths it was set up with and keeps the setup it was shown.
class ChosenFiles : public FileDialogService {
public:
    // Registers itself as the global dialog service, so it must exist before the import runs. The
    // destructor sets the service to null and does not put back an earlier one, so the lifetimes
    // of two such objects must not overlap.
    explicit ChosenFiles(std::vector<std::wstring> paths) : m_paths(std::move(paths)) { SetFileDialogService(this); }
    ~ChosenFiles() override { SetFileDialogService(nullptr); }
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        m_setup = setup;
        // An empty list plays the user's Cancel: the answer is false and the caller's string stays
        // as it was.
        if (m_paths.empty()) return false;
        chosen = m_paths.front();
        return true;
    }
    // Returns the whole list in its given order, which decides the order of the curves and which
    // file gives the final title.
    bool ShowMany(void*, const FileDialogSetup& setup, std::vector<std::wstring>& chosen) override
    {
        m_setup = setup;
        chosen = m_paths;
        return !m_paths.empty();
    }
    std::vector<std::wstring> m_paths;
    FileDialogSetup m_setup;
};

// Makes a profile owned by the fixture the application's profile, so a test can read back the
// folder an import saved. The destructor body clears the pointer before the member is destroyed,
// so it does not dangle between tests.
class TimeHistoryImport : public DiaTest {
protected:
    TimeHistoryImport() { fw::SetAppProfile(&m_profile); }
    ~TimeHistoryImport() override { fw::SetAppProfile(nullptr); }
    fw::Profile m_profile;
};

// Two groups of three components, blocks at 0, 1 and 2.5 ms; the second
// block's first group line holds only two numbers.
constexpr const char* kOccupantFile = "title line\r\n"
                                      "second line\r\n"
                                      "2 3\r\n"
                                      "  Grund  \r\n"
                                      "Head\r\n"
                                      " acc x (m/s**2)\r\n"
                                      "force (a) (kN) \r\n"
                                      "angle (rad\r\n"
                                      "0\r\n"
                                      "1 2 3\r\n"
                                      "4 5 6\r\n"
                                      "1\n"
                                      "7 8\n"
                                      "10 11 12\n"
                                      "2.5\n"
                                      "13 14 15\n"
                                      "16 17 18\n";

TEST_F(TimeHistoryImport, OccupantFileGivesOneCurvePerGroupAndComponent)
{
    m_folder.Write("run.LAC", kOccupantFile);
    ChosenFiles dialog({m_folder.Wide("run.LAC")});
    CDiaWindow w;
    w.ImportTimeHistory();
    // Curves run through the components of the first group, then through those of the second:
    // index = group * 3 + component. Index 4 is group 1, component 1, the Head force, and index 5
    // the Head angle.
    ASSERT_EQ(w.m_nCurves, 6);
    ASSERT_EQ(w.m_YCurves.size(), 6u);
    EXPECT_EQ(w.m_nType, 35);
    EXPECT_EQ(w.m_bImported, 1);
    EXPECT_EQ(w.m_strTitle, L"linear acceleration");
    // The group name Grund, written with spaces round it, comes out as car body, while Head is
    // kept.
    EXPECT_EQ(w.m_YCurves[0].m_strName, L"car body - acc x (m/s**2)");
    EXPECT_EQ(w.m_YCurves[0].m_strUnit, L"m/s**2");
    EXPECT_EQ(w.m_YCurves[4].m_strName, L"Head - force (a) (kN)");
    EXPECT_EQ(w.m_YCurves[4].m_strUnit, L"kN");
    // This component name lacks its closing bracket; the unit then runs to the end of the line.
    EXPECT_EQ(w.m_YCurves[5].m_strUnit, L"rad");
    EXPECT_EQ(w.m_XCurves[4].m_strUnit, L"sec");
    // Times are milliseconds in the file and seconds in the curve, so 2.5 becomes 0.0025. The
    // values at index 4 are the second number on the second line of each block: 5, 11 and 17.
    EXPECT_EQ(w.m_XCurves[4].m_Values, (std::vector<double>{0, 0.001, 0.0025}));
    EXPECT_EQ(w.m_YCurves[4].m_Values, (std::vector<double>{5, 11, 17}));
    // A short line repeats its last number.
    EXPECT_EQ(w.m_YCurves[2].m_Values, (std::vector<double>{3, 8, 15}));
    for (const CDiaCurve& c : w.m_YCurves) {
        EXPECT_EQ(c.m_pCar, nullptr);
        EXPECT_EQ(c.m_bVisible, 1);
    }
    EXPECT_EQ(m_profile.GetString(L"MADYMO", L"THISTPATH", L""), m_folder.Wide() + L"/");
    EXPECT_EQ(dialog.m_setup.defaultExtension, L"lac");
    EXPECT_EQ(dialog.m_setup.flags, 0x800006u);
    // One collective entry comes first, so 26 entries fit the 25 extensions listed in
    // OccupantNoiseUnderEveryExtension, and entry 3 is the third of them, dvl.
    ASSERT_EQ(dialog.m_setup.filters.size(), 26u);
    EXPECT_EQ(dialog.m_setup.filters[0].first, L"All Time History files");
    EXPECT_EQ(dialog.m_setup.filters[0].second.substr(0, 12), L"*.lds;*.lvl;");
    EXPECT_EQ(dialog.m_setup.filters[3],
              (std::pair<std::wstring, std::wstring>{L"Distance/Velocity P1 - P2 (m) (*.dvl)", L"*.dvl"}));
}

TEST_F(TimeHistoryImport, OccupantTitleAndTheEndOfTheFile)
{
    // One group with two components, so a block is a time line and one line of two numbers.
    const std::string head = "a\nb\n1 2\ng\nc1 (m)\nc2 (s)\n";
    // A time line with nothing after it adds no point: the body 0, 1 2, 5 gives one value. The
    // first two cases share that body under different extensions. A final line without a line feed
    // does count here, so 0, 1 2, 1, 3 4 gives two values; the tracker reader drops such a line.
    const struct {
        const char* what;
        const char* name;
        std::string body;
        size_t values;
        const wchar_t* title;
    } cases[] = {
        {"ends right after a time line", "a.lac", "0\n1 2\n5\n", 1, L"linear acceleration"},
        {"ends inside a block", "a.frc", "0\n1 2\n5\n", 1, L"resultant force"},
        {"unknown extension", "a.xyz", "0\n1 2\n1\n3 4", 2, L"kept"},
        {"last line without a line feed", "a.Pen", "0\n1 2\n1\n3 4", 2, L"penetration"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        m_folder.Write(k.name, head + k.body);
        ChosenFiles dialog({m_folder.Wide(k.name)});
        CDiaWindow w;
        w.m_strTitle = L"kept";
        // The menu text reads the same as the preset title for any id, so the unknown extension
        // passes whether the import leaves the title alone or fetches it from the menu.
        SetDiaMenuTextSource([](int32_t) { return std::wstring(L"kept"); });
        w.ImportTimeHistory();
        // Taken out before the first ASSERT, which returns from the test on failure and would
        // leave the source set for later tests.
        SetDiaMenuTextSource(nullptr);
        ASSERT_EQ(w.m_nCurves, 2);
        EXPECT_EQ(w.m_YCurves[1].m_Values.size(), k.values);
        EXPECT_EQ(w.m_strTitle, k.title);
    }
}

TEST_F(TimeHistoryImport, OccupantUnitsKindAndUnreadableValues)
{
    // With two bracketed parts in a name the last one is the unit, so load (kN) (N) gives N, and a
    // name without brackets gives an empty unit.
    m_folder.Write("units.lds", "a\nb\n1 3\ng\nforce (N)\nload (kN) (N)\nplain\n0\n1.5 abc 3\n2\n4\n");
    CMadymoTimeHistory reader;
    // The arrays start with 2 and 5 curves, so a reader that appended instead of replacing would
    // leave the results at the wrong index.
    CDiaCurveArray x(2), y(5);
    std::wstring kind = L"before";
    ASSERT_EQ(reader.ReadMadymoTimeHistoryFile(m_folder.Wide("units.lds"), x, y, kind), 3);
    EXPECT_EQ(kind, L"linear displacement");
    EXPECT_EQ(y[0].m_strUnit, L"N");
    EXPECT_EQ(y[1].m_strUnit, L"N");
    EXPECT_EQ(y[2].m_strUnit, L"");
    // Text that is no number keeps the number before it; a short line repeats its last.
    EXPECT_EQ((std::vector<double>{y[0].m_Values[0], y[1].m_Values[0], y[2].m_Values[0]}),
              (std::vector<double>{1.5, 1.5, 3}));
    EXPECT_EQ((std::vector<double>{y[0].m_Values[1], y[1].m_Values[1], y[2].m_Values[1]}),
              (std::vector<double>{4, 4, 4}));

    // A file that cannot be opened still names its kind and empties what was held.
    kind = L"before";
    EXPECT_EQ(reader.ReadMadymoTimeHistoryFile(m_folder.Wide("missing.Frc"), x, y, kind), 0);
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(y.empty());
    EXPECT_EQ(kind, L"resultant force");
    // An extension the reader does not know leaves the kind as it was, here the text set by the
    // call before.
    EXPECT_EQ(reader.ReadMadymoTimeHistoryFile(m_folder.Wide("missing.txt"), x, y, kind), 0);
    EXPECT_EQ(kind, L"resultant force");
}

// The presets make a change visible: an import that went ahead would set the type to 35 or 37, set
// m_bImported and replace the two curves. The empty list cancels both the single and the multiple
// choice.
TEST_F(TimeHistoryImport, CancelledDialogChangesNothing)
{
    ChosenFiles dialog({});
    CDiaWindow w;
    w.m_nType = 0;
    w.m_YCurves.resize(2);
    w.ImportTimeHistory();
    w.ImportFEResults();
    EXPECT_EQ(w.m_nType, 0);
    EXPECT_EQ(w.m_YCurves.size(), 2u);
    EXPECT_EQ(w.m_bImported, 0);
}

// Four paths give three curves: the missing file adds none, while the file with nothing but a
// header adds a curve without points. Acceleration values are multiplied by 1000, so 1 becomes
// 1000, and times by 0.001. The case of the extension does not matter, and without a node line it
// supplies the name, so DIST_trk gives dist.
TEST_F(TimeHistoryImport, TrackerFilesChosenTogether)
{
    m_folder.Write("a.acc_trk", "# title\n# from node: 4711 \n# Y: x-acc\n0 1\n1 2\n2 3\n");
    m_folder.Write("b.DIST_trk", "0 5\n1000 6\n2000 7");
    m_folder.Write("c.force_trk", "# header only\n");
    ChosenFiles dialog({m_folder.Wide("a.acc_trk"), m_folder.Wide("missing.vel_trk"), m_folder.Wide("b.DIST_trk"),
                        m_folder.Wide("c.force_trk")});
    // Set to another value first, so that the check for 0 shows the import resets it.
    DiaXAxis() = 1;
    CDiaWindow w;
    w.ImportFEResults();
    EXPECT_EQ(DiaXAxis(), 0);
    EXPECT_EQ(w.m_nType, 37);
    EXPECT_EQ(w.m_bImported, 1);
    ASSERT_EQ(w.m_nCurves, 3);
    ASSERT_EQ(w.m_YCurves.size(), 3u);
    EXPECT_EQ(w.m_YCurves[0].m_strName, L"node 4711 - x-acc");
    EXPECT_EQ(w.m_YCurves[0].m_strUnit, L"m/s\u00B2");
    EXPECT_EQ(w.m_YCurves[0].m_Values, (std::vector<double>{1000, 2000, 3000}));
    EXPECT_EQ(w.m_XCurves[0].m_Values, (std::vector<double>{0, 0.001, 0.002}));
    EXPECT_EQ(w.m_XCurves[0].m_strUnit, L"");
    // The last line has no line feed.
    EXPECT_EQ(w.m_YCurves[1].m_Values, (std::vector<double>{5, 6}));
    EXPECT_EQ(w.m_YCurves[1].m_strName, L"dist");
    EXPECT_TRUE(w.m_YCurves[2].m_Values.empty());
    // The title comes from the last file chosen, even though that file has no points.
    EXPECT_EQ(w.m_strTitle, L"Forces");
    EXPECT_TRUE(dialog.m_setup.multiple);
    EXPECT_EQ(dialog.m_setup.flags, 0x800206u);
    EXPECT_TRUE(dialog.m_setup.defaultExtension.empty());
    ASSERT_EQ(dialog.m_setup.filters.size(), 7u);
    EXPECT_EQ(dialog.m_setup.filters[0].second,
              L"*.dist_trk;*.vel_trk;*.acc_trk;*.force_trk;*.moment_trk;*.energy_trk");
    EXPECT_EQ(dialog.m_setup.filters[6],
              (std::pair<std::wstring, std::wstring>{L"Energy (*.energy_trk)", L"*.energy_trk"}));
    EXPECT_EQ(m_profile.GetString(L"FECALC", L"THISTPATH", L""), m_folder.Wide() + L"/");
}

// The rows at 0 to 10 ms alternate between 0 and 1, so a smoothing filter would change them;
// equality with the raw values shows that none was applied. The twelfth time fits no even time
// grid: 1e300 would need one of impossible length, and inf and nan have no place on it. The point
// itself is kept, making twelve.
TEST_F(TimeHistoryImport, TrackerTimesThatCannotBeResampledStayUnfiltered)
{
    for (const char* bad : {"1e300", "inf", "nan"}) {
        SCOPED_TRACE(bad);
        std::string body;
        for (int k = 0; k < 11; ++k) body += std::to_string(k) + " " + std::to_string(k % 2) + "\n";
        body += std::string(bad) + " 1\n";
        m_folder.Write("t.vel_trk", body);
        ChosenFiles dialog({m_folder.Wide("t.vel_trk")});
        CDiaWindow w;
        // Asks for filtering, without which equal curves would prove nothing.
        w.m_nCFCClass = 60;
        w.ImportFEResults();
        ASSERT_EQ(w.m_nCurves, 1);
        ASSERT_EQ(w.m_YCurves.at(0).m_Values.size(), 12u);
        EXPECT_EQ(w.m_FilteredCurves.at(0).m_Values, w.m_YCurves[0].m_Values);
        EXPECT_EQ(w.m_FilteredCurves[0].m_strName, L"vel");
    }
}

TEST_F(TimeHistoryImport, DamagedFilesGiveTheirEmptyOrPartResult)
{
    // The fixed seed gives the same noise on each run, since the C++ standard fixes the output of
    // mt19937. The cast keeps the low eight bits, so zero bytes and line feeds turn up among the
    // rest.
    std::mt19937 random(87);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const std::string longLine(10000, '7');
    // A curve count of -1 skips the count checks, and -1u in values skips the check of the points.
    // Entry and test must both spell it -1u: where size_t has 64 bits, static_cast<size_t>(-1) is
    // a different number.
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        bool write;
        int curves;
        size_t values;
    } cases[] = {
        {"missing file", "none.lac", "", false, 0, 0},
        {"empty file", "empty.lac", "", true, 0, 0},
        {"random bytes", "noise.lac", noise, true, -1, 0},
        {"no signals", "zero.lac", "a\nb\n0 5\n", true, 0, 0},
        {"counts too large", "huge.lac", "a\nb\n100000 100000\ng\n", true, 0, 0},
        {"more signals than bytes", "many.lac", "a\nb\n40000 40000\n" + std::string(80000, '\n'), true, 0, 0},
        {"negative count", "neg.lac", "a\nb\n-3 2\ng\nc\nd\n", true, 0, 0},
        {"ends before its names", "short.lac", "a\nb\n2 2\ng1\n", true, 0, 0},
        {"block cut in the middle", "cut.lac", "a\nb\n2 1\ng1\ng2\nc\n0\n1\n2\n1\n3\n", true, 2, 1},
        {"lines of 10,000 characters", "long.lac", "a\nb\n1 1\n" + longLine + "\nc\n0\n" + longLine + "\n", true, 1,
         -1u},
    };
    // 100000 * 100000 is 10^10 and overflows a 32-bit int. 40000 * 40000 is 1.6 billion, which
    // fits, so a check for overflow alone would let it pass although the file has only about
    // 80,000 bytes. The cut file has two groups of one component: block 0, 1, 2 is whole, the next
    // stops after 3, so one point remains.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.write) m_folder.Write(k.name, k.bytes);
        ChosenFiles dialog({m_folder.Wide(k.name)});
        CDiaWindow w;
        w.ImportTimeHistory();
        // Set even when the file is missing or yields nothing, unlike after a cancelled dialog.
        EXPECT_EQ(w.m_bImported, 1);
        if (k.curves >= 0) {
            EXPECT_EQ(w.m_nCurves, k.curves);
            EXPECT_EQ(w.m_YCurves.size(), static_cast<size_t>(k.curves));
            if (k.curves > 0 && k.values != -1u) {
                EXPECT_EQ(w.m_YCurves[0].m_Values.size(), k.values);
            }
        }
        // The arrays must stay equal in size for noise too, where the number of curves is left
        // open.
        EXPECT_EQ(w.m_XCurves.size(), w.m_YCurves.size());
        EXPECT_EQ(w.m_FilteredCurves.size(), w.m_YCurves.size());
    }
    // The tracker reader on the same damage, under each extension.
    for (const char* ext : {"dist_trk", "vel_trk", "acc_trk", "force_trk", "moment_trk", "energy_trk", "x"}) {
        SCOPED_TRACE(ext);
        const std::string name = std::string("noise.") + ext;
        m_folder.Write(name, noise);
        // The first line has no second number; the next begins with a number of 10,000 digits,
        // beyond the range of a double.
        m_folder.Write("long.vel_trk", longLine + "\n" + longLine + " 1\n1 2\n");
        ChosenFiles dialog({m_folder.Wide(name), m_folder.Wide("long.vel_trk")});
        CDiaWindow w;
        w.ImportFEResults();
        // A tracker file that can be opened gives one curve even for noise, whereas an empty
        // occupant file gives none.
        EXPECT_EQ(w.m_nCurves, 2);
        EXPECT_EQ(w.m_XCurves.size(), 2u);
        EXPECT_EQ(w.m_XCurves[0].m_Values.size(), w.m_YCurves[0].m_Values.size());
    }
}

TEST_F(TimeHistoryImport, OccupantNoiseUnderEveryExtension)
{
    std::mt19937 random(4711);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    for (const char* ext : {"lds", "lvl", "dvl", "lac", "avl", "aac", "frc", "tq1", "tq2", "tq3", "rtf", "rtt", "pen",
                            "rlg", "ptr", "can", "fan", "rds", "axl", "out", "jps", "jvl", "jac", "tyr", "msl"}) {
        SCOPED_TRACE(ext);
        const std::string name = std::string("noise.") + ext;
        m_folder.Write(name, noise);
        CDiaCurveArray x, y;
        std::wstring title;
        CMadymoTimeHistory reader;
        const int n = reader.ReadMadymoTimeHistoryFile(m_folder.Wide(name), x, y, title);
        EXPECT_EQ(static_cast<size_t>(n), y.size());
        EXPECT_EQ(x.size(), y.size());
        // The kind comes from the extension and not from the contents, so noise still gets a
        // title. An empty one would mean that a listed extension has no kind.
        EXPECT_FALSE(title.empty());
    }
}

} // namespace
} // namespace dia_test
