// The occupant replay: reading ".kn3" and ".col" files, choosing frames and
// drawing them.
#include "program/model/coupling/MadymoKin3.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/model/coupling/MadymoRun.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/support/Files.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Two ellipsoids, a cylinder, a plane and one model of three nodes and one
// triangle; frames at 10 and 20 ms, the second behind the marker.
std::string Extended(const std::string& triangle = "T1 1 2 3", const std::string& ne = "2")
{
    // The labels carry no meaning, just the order of the numbers: thirteen counts, the last one
    // being the finite-element models, then three more that the extended format adds, beginning
    // with the cylinders. After the bodies and the model, each frame gives a time in ms, seven
    // numbers for each ellipsoid and cylinder, twelve for the plane's four corners and three per
    // node. The parameters let a test name nodes that do not exist, or a count that the rest of
    // the file does not match.
    return "KIN3 R5.3\ntitle\ncomment\n"
           "NE " +
           ne +
           " NS 0 NP 1\nW0 0 0\n0 0 0 0 0\n0 1\n1 0 0\n"
           "1 1 1 2\n2 1 1 2\n0.5 0.1 0.1 2\n"
           "3 1 0\npart\nparams\n1 0\n1\n" +
           triangle +
           "\nn1\nn2\nn3\n"
           "10\n0 0 0 0 0 0 1\n5 0 0 0 0 0 1\n0 0 0 0 1 0 0\n0 0 0 1 0 0 1 1 0 0 1 0\n0 0 0\n1 0 0\n0 1 0\n"
           "BEGINOFFRAMEMARKER\n20\n0 0 0 0 0 0 1\n5 0 0 0 0 0 1\n0 0 0 0 1 0 0\n0 0 0 1 0 0 1 1 0 0 1 0\n"
           "0 0 0\n2 0 0\n0 2 0\n";
}

std::string Plain()
{
    // The smallest useful file: thirteen counts without labels, one ellipsoid and one frame at 10
    // ms. The extra counts of the extended format are absent.
    return "KIN3 R5.1\nt\nc\n1 0 0 0 0 0 0 0 0 0 0 0 0\n1 1 1 2\n10\n0 0 0 0 0 0 1\n";
}

// Gives each test a replay object with its own profile, folder and recorded messages. The replay
// gets its colour names from a small built-in table instead of the language files, so the tests do
// not depend on those.
class MadymoKin3Test : public ::testing::Test {
protected:
    MadymoKin3Test()
    {
        // The application profile is global and points to a member here, so the destructor has to
        // reset it before that member goes away.
        fw::SetAppProfile(&m_profile);
        m_kin3.SetStringSource([](uint32_t n) -> std::wstring {
            // String 9999 holds the number of colours, and the colours follow from 10000 on as
            // red, green, blue and name.
            switch (n) {
            case 9999: return L"3";
            case 10000: return L" 255 250 250  snow";
            case 10001: return L" 255 0 0  red";
            case 10002: return L" 75 0 130  Indigo";
            default: return L"";
            }
        });
    }
    ~MadymoKin3Test() override { fw::SetAppProfile(nullptr); }

    int Load(const std::string& text, const std::string& name = "run.kn3")
    {
        // Repeated loads write to the same name by default, so a test can replace the replay in
        // place and see what is left of the previous one. A colour file belongs to the run if it
        // shares the name, as run.col does with run.kn3.
        test_support::WriteFile(m_dir / name, text);
        return m_kin3.Load(fw::FromUtf8((m_dir / name).string()));
    }
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : m_messages.service.shown) texts.push_back(m.text);
        return texts;
    }

    test_support::TempFolder m_dir;
    fw::Profile m_profile;
    fw::ScopedRecordingMessages m_messages;
    CMadymoKin3 m_kin3;
};

TEST_F(MadymoKin3Test, ReadsTheExtendedFormatOnlyWhenTheFirstLineSaysSo)
{
    ASSERT_EQ(Load(Extended()), 1);
    EXPECT_TRUE(m_kin3.Extended());
    EXPECT_EQ(m_kin3.Ellipsoids().size(), 2u);
    ASSERT_EQ(m_kin3.Cylinders().size(), 1u);
    EXPECT_EQ(m_kin3.Cylinders()[0].points.size(), 17u);
    EXPECT_EQ(m_kin3.NodeCount(), 3);
    ASSERT_EQ(m_kin3.Frames().size(), 2u);
    EXPECT_EQ(m_kin3.Frames()[1].nodes.size(), 3u);
    // Node 2 is at x = 1 in the first frame and x = 2 in the second, so this value shows that the
    // marker line before the second time was skipped without shifting the numbers.
    EXPECT_EQ(m_kin3.Frames()[1].nodes[1].x, 2);
    EXPECT_TRUE(Messages().empty());

    ASSERT_EQ(Load(Plain()), 1);
    EXPECT_FALSE(m_kin3.Extended());
    // The same object held a cylinder a moment ago; a new load must not keep bodies of the old
    // file.
    EXPECT_TRUE(m_kin3.Cylinders().empty());
    EXPECT_EQ(m_kin3.Frames().size(), 1u);
}

TEST_F(MadymoKin3Test, HeaderNumbersAreReadAsAStream)
{
    // "COUNT 3" gives 3; "W2 7" gives 2 and then 7.
    const std::string file = "KIN3\nt\nc\nCOUNT 0\nW0 0 W0 0 0 0 0 0 0 0 0 0\n";
    // COUNT 0 and the twelve zeros after it make up the thirteen counts. A file without bodies or
    // frames still loads.
    ASSERT_EQ(Load(file), 1);
    const std::string labels = "KIN3\nt\nc\nCOUNT 1\nW0 0\nW0 0 0 0 0 0 0 0 0 0\nW2 7 1 2\n";
    ASSERT_EQ(Load(labels), 1);
    ASSERT_EQ(m_kin3.Ellipsoids().size(), 1u);
    // The count is followed by 2 + 10 more numbers, so "W2 7 1 2" is the first body line, and its
    // label runs straight into the first half-axis.
    EXPECT_EQ(m_kin3.Ellipsoids()[0].a, 2);
    EXPECT_EQ(m_kin3.Ellipsoids()[0].b, 7);
    EXPECT_EQ(m_kin3.Ellipsoids()[0].c, 1);
}

TEST_F(MadymoKin3Test, SpherePointsAreComputedOnce)
{
    // Two sizes in a row show that the second body is scaled from the unit sphere and not from the
    // points of the first.
    for (double a : {1.0, 2.0}) {
        CMadymoKin3::Body body{a, 1, 1, 2, {}, {}, {}};
        CMadymoKin3::MakeEllipsoid(body);
        // The grid is 17 by 17 = 289 points, and index 144 = 8 * 17 + 8 is its middle, which lies
        // at (a, 0, 0). The normal there keeps length 1 whatever a is.
        ASSERT_EQ(body.points.size(), 289u);
        EXPECT_NEAR(body.points[144].x, a, 1e-12);
        EXPECT_NEAR(body.points[144].y, 0, 1e-12);
        EXPECT_NEAR(body.points[144].z, 0, 1e-12);
        EXPECT_NEAR(body.normals[144].x, 1, 1e-12);
        EXPECT_NEAR(body.normals[144].y, 0, 1e-12);
    }
}

TEST_F(MadymoKin3Test, FrameTimesFollowTheTimeFactor)
{
    // The file's 10 ms become 10 / 1000 * factor seconds, so 0.010 for 1 and 10 for 1000. Zero,
    // negative and unreadable factors count as 1. The case without an entry has to come first,
    // because the profile keeps its entry from one pass to the next.
    const struct {
        const wchar_t* factor;
        double first;
    } cases[] = {{nullptr, 0.010}, {L"1000", 10}, {L"0", 0.010}, {L"-1", 0.010}, {L"abc", 0.010}, {L"NaN", 0.010}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor ? fw::ToUtf8(c.factor) : "none");
        if (c.factor) m_profile.WriteString(L"MADYMO", L"TIMEFACT", c.factor);
        ASSERT_EQ(Load(Extended()), 1);
        EXPECT_DOUBLE_EQ(m_kin3.Frames()[0].time, c.first);
        // Loading also writes the factor it used back to the profile; the default of -5 would show
        // up here if no entry had been stored.
        const int stored = m_profile.GetInt(L"MADYMO", L"TIMEFACT", -5);
        EXPECT_EQ(stored, c.first == 10 ? 1000 : 1);
    }
}

TEST_F(MadymoKin3Test, EachViewChoosesItsOwnFrame)
{
    ASSERT_EQ(Load(Extended()), 1);
    // The frames are at 0.010 and 0.020 s. Just 0.05 ms after the first, the 3D view stays with
    // it, while the 2D view already moves on to the next.
    EXPECT_EQ(m_kin3.FrameFor3D(0.01005), 0);
    EXPECT_EQ(m_kin3.FrameFor2D(0.01005), 1);
    EXPECT_EQ(m_kin3.FrameFor2D(5), 1); // past the end: the last

    // The 2D drawing shows the second frame's nodes.
    Zeichna::RecordingDrawContext dc;
    m_kin3.Draw2D(dc, 0.01005);
    bool sawSecondFrameNode = false;
    for (const auto* call : dc.Find("DrawLines"))
        for (const auto& p : call->model) sawSecondFrameNode |= p.x == 2 && p.y == 0 && p.z == 0;
    EXPECT_TRUE(sawSecondFrameNode);

    // The 3D drawing still shows the first frame 0.05 ms past its time.
    Zeichna::RecordingDrawContext dc3;
    m_kin3.Draw3D(dc3, 0.01005);
    const auto triangles = dc3.Find("DrawTriangles");
    ASSERT_FALSE(triangles.empty());
    const auto& mesh = triangles.back()->model; // the finite-element triangle comes last
    ASSERT_EQ(mesh.size(), 3u);
    EXPECT_EQ(mesh[1].x, 1);
    // Each matrix pushed for a body must be popped again, or whatever is drawn next would be
    // displaced.
    EXPECT_EQ(dc3.GetMatrixStackDepth(), 0u);

    CMadymoKin3 empty;
    Zeichna::RecordingDrawContext none;
    empty.Draw2D(none, 0);
    EXPECT_TRUE(none.Find("DrawLines").empty());
    // Without frames there is no valid index, so the answer is -1, and callers must check it
    // before indexing.
    EXPECT_EQ(empty.FrameFor3D(0), -1);
}

TEST_F(MadymoKin3Test, PlanViewDrawsEveryEdgeOfALargeModel)
{
    // A strip of 1,000 triangles over two rows of 501 nodes: more edges than
    // one batch of lines holds.
    constexpr int columns = 501, triangles = 2 * (columns - 1);
    std::string text = "KIN3\nt\nc\n0 0 0 0 0 0 0 0 0 0 0 0 1\n" + std::to_string(2 * columns) +
                       " 1 0\npart\nparams\n1 0\n" + std::to_string(triangles) + "\n";
    // Nodes count from 1: the first row is 1 to 501, the second 502 to 1002. Each step adds the
    // two triangles of one square, for c = 1 these are 1 2 502 and 2 503 502.
    for (int c = 1; c < columns; ++c) {
        text += std::to_string(c) + " " + std::to_string(c + 1) + " " + std::to_string(c + columns) + "\n";
        text +=
            std::to_string(c + 1) + " " + std::to_string(c + columns + 1) + " " + std::to_string(c + columns) + "\n";
    }
    text += "10\n";
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < columns; ++c) text += std::to_string(c) + " " + std::to_string(row) + " 0\n";
    ASSERT_EQ(Load(text), 1);

    Zeichna::RecordingDrawContext dc;
    m_kin3.Draw2D(dc, 0.01);
    // Colours are packed with red in the lowest byte, then green, then blue.
    const uint32_t grey = 192 + 256 * 192 + 65536 * 192;
    std::vector<Tensa::Vector3d> ends;
    uint32_t pen = 0;
    // The calls are walked in order to know which pen is active at each batch, so a later batch in
    // a wrong colour is noticed as well.
    for (const auto& call : dc.calls) {
        if (call.op == "SetPen") pen = call.pen.color;
        if (call.op != "DrawLines") continue;
        EXPECT_EQ(pen, grey);
        ends.insert(ends.end(), call.model.begin(), call.model.end());
    }
    // Every triangle gives three edges of two ends each, 1000 * 6 = 6000 points; edges shared by
    // two triangles are drawn twice.
    ASSERT_EQ(ends.size(), size_t(6 * triangles));
    // The last triangle's closing edge, from node 1001 at (499, 1) to node 501 at (500, 0).
    EXPECT_EQ(ends[ends.size() - 2], Tensa::Vector3d(499, 1, 0));
    EXPECT_EQ(ends.back(), Tensa::Vector3d(500, 0, 0));
}

TEST_F(MadymoKin3Test, TimeRangeStartsFromZero)
{
    std::string file = Plain();
    for (const char* t : {"200\n", "300\n"}) file += std::string(t) + "0 0 0 0 0 0 1\n";
    // The first frame moves from 10 to 100 ms, so the frames are at 0.1, 0.2 and 0.3 s. The range
    // must nevertheless begin at 0 and not at the first frame.
    ASSERT_EQ(Load(std::string(file).replace(file.find("\n10\n"), 4, "\n100\n")), 1);
    double lo = -1, hi = -1;
    m_kin3.GetTimeRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 0.3);
}

TEST_F(MadymoKin3Test, ColourFileColoursAndHidesElements)
{
    // Keywords and colour names match in either case, and elements count from 1. The reversed
    // range 4:2, the unknown colour, the line without TO and the last line without a line end must
    // all have no effect, and the range up to 99999 must not reach past the single cylinder.
    test_support::WriteFile(m_dir / "run.col", "  set color of ellipsoids 1:2 to red;\n"
                                               "SET COLOR OF PLANE 1 TO INVISIBLE;\n"
                                               "SET COLOR OF ELLIPSOIDS 4:2 TO RED;\n"
                                               "SET COLOR OF CYLINDER 1:99999 TO NOSUCHCOLOUR;\n"
                                               "SET COLOR OF ELLIPSOIDS 2 RED;\n"
                                               "SET COLOR OF CYLINDERS 1 TO INDIGO;"); // no line end: not read
    std::string file = Extended();
    ASSERT_EQ(Load(file), 1);
    EXPECT_EQ(m_kin3.Ellipsoids()[0].color.Rgb(), 255u);
    EXPECT_EQ(m_kin3.Ellipsoids()[1].color.Rgb(), 255u);
    EXPECT_FALSE(m_kin3.PlaneColors()[0].Visible());
    // The default colour, 80 + 256 * 170 + 65536 * 255. Indigo would be 75 + 65536 * 130 =
    // 8519755, so this also shows that the unterminated last line was ignored.
    EXPECT_EQ(m_kin3.Cylinders()[0].color.Rgb(), 16755280u);

    Zeichna::RecordingDrawContext dc;
    m_kin3.Draw2D(dc, 0);
    for (const auto* call : dc.Find("DrawLines")) EXPECT_NE(call->pen.color, 255u * 65536u) << "plane drawn";
    bool cylinderDefault = false;
    for (const auto& call : dc.calls) cylinderDefault |= call.op == "SetPen" && call.pen.color == 16755280u;
    EXPECT_TRUE(cylinderDefault);
}

TEST_F(MadymoKin3Test, FirstColourFileOfTheFolderWhenNoneIsNamedAfterTheRun)
{
    // b.col is written first, yet a.col must win: the choice goes by name and not by the order of
    // creation.
    test_support::WriteFile(m_dir / "b.col", "SET COLOR OF ELLIPSOID 1 TO SNOW;\n");
    test_support::WriteFile(m_dir / "a.col", "SET COLOR OF ELLIPSOID 1 TO RED;\n");
    ASSERT_EQ(Load(Extended()), 1);
    EXPECT_EQ(m_kin3.Ellipsoids()[0].color.Rgb(), 255u);
    EXPECT_EQ(m_kin3.Ellipsoids()[1].color.Rgb(), 16755280u);
}

TEST_F(MadymoKin3Test, FailuresTellTheUserAndKeepOrEmptyTheReplay)
{
    const std::string valid = Extended();
    std::string sixNumbers = valid;
    // rfind picks the second frame, whose second ellipsoid then has six numbers instead of seven.
    sixNumbers.replace(sixNumbers.rfind("5 0 0 0 0 0 1"), 13, "5 0 0 0 0 0");
    // A broken header gives 0 and leaves no frames. A fault in the frames gives 1 and keeps what
    // was read, including the frame in which reading stopped: the time "nan" after two good frames
    // leaves three.
    const struct {
        const char* name;
        std::string text;
        int result;
        const wchar_t* message;
        size_t frames;
    } cases[] = {
        {"no kin3", "KINX R5.3\nt\nc\n1\n", 0, L"No Madymo Kin3 File", 0},
        {"missing number", "KIN3\nt\nc\n1 0 0\n", 0, L"Error in reading Kin3 Header", 0},
        {"negative count", "KIN3\nt\nc\n-1 0 0 0 0 0 0 0 0 0 0 0 0\n", 0, L"Error in reading Kin3 Header", 0},
        {"huge count", Extended("T1 1 2 3", "2000000000"), 0, L"Error in reading Kin3 Header", 0},
        {"node 0", Extended("T1 0 1 2"), 0, L"Error in reading Kin3 Header", 0},
        {"node beyond", Extended("T1 1 2 99"), 0, L"Error in reading Kin3 Header", 0},
        {"cut in lines 2 to 4", "KIN3\nt\n", 0, nullptr, 0},
        {"six numbers", sixNumbers, 1, L"Error in reading Time Info", 2},
        {"nan time", valid + "nan\n", 1, L"Error in reading Time Info", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good replay is loaded before each case, so zero frames afterwards prove that the
        // failed load emptied it.
        ASSERT_EQ(Load(valid), 1);
        m_messages.service.shown.clear();
        EXPECT_EQ(Load(c.text), c.result);
        EXPECT_EQ(m_kin3.IsLoaded(), c.result == 1);
        EXPECT_EQ(m_kin3.Frames().size(), c.frames);
        if (c.message)
            EXPECT_EQ(Messages(), std::vector<std::wstring>{c.message});
        else
            EXPECT_TRUE(Messages().empty());
    }

    ASSERT_EQ(Load(valid), 1);
    m_messages.service.shown.clear();
    const std::wstring missing = fw::FromUtf8((m_dir / "missing.kn3").string());
    EXPECT_EQ(m_kin3.Load(missing), 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Unable to open Madymo Kin3 file " + missing});
    // A file that cannot be opened is noticed before the old replay is dropped, so that one stays
    // usable.
    EXPECT_TRUE(m_kin3.IsLoaded());
    EXPECT_EQ(m_kin3.Frames().size(), 2u);
}

// Puts window calls and texts into one list, so that their order can be checked, and keeps the
// percentages apart.
class RecordingStatus : public MadymoStatus {
public:
    void Show() override { calls.push_back(L"show"); }
    void SetTexts(const std::wstring& first, const std::wstring& second) override
    {
        calls.push_back(first + L"|" + second);
    }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void Close() override { calls.push_back(L"close"); }
    std::vector<std::wstring> calls;
    std::vector<int> progress;
};

TEST_F(MadymoKin3Test, LargeFilesShowTheirProgress)
{
    RecordingStatus status;
    const std::string file = Extended();
    // The limit itself still counts as small; progress starts one byte above it.
    m_kin3.SetStatus(&status, file.size()); // at the limit: no progress
    ASSERT_EQ(Load(file), 1);
    EXPECT_TRUE(status.calls.empty());

    m_kin3.SetStatus(&status, file.size() - 1);
    ASSERT_EQ(Load(file), 1);
    EXPECT_EQ(status.calls, (std::vector<std::wstring>{L"show", L"Reading Header...|", L"Reading Time Info...|t = 0.",
                                                       L"Reading Time Info...|t = 10.00 ms",
                                                       L"Reading Time Info...|t = 20.00 ms", L"close"}));
    ASSERT_EQ(status.progress.size(), 4u);
    EXPECT_GT(status.progress[3], status.progress[2]);
    EXPECT_LE(status.progress[3], 100);

    status.calls.clear();
    // The spaces push the file over the limit while the header stays incomplete. The window must
    // be closed on this failing path too, or it would stay open.
    EXPECT_EQ(Load("KIN3\nt\nc\n1 0 0\n" + std::string(file.size(), ' ')), 0);
    EXPECT_EQ(status.calls.back(), L"close");
}

TEST_F(MadymoKin3Test, DamagedFilesNeitherCrashNorOverread)
{
    const std::string valid = Extended();
    std::vector<std::string> damaged;
    for (size_t at = valid.find('\n'); at != std::string::npos; at = valid.find('\n', at + 1))
        damaged.push_back(valid.substr(0, at)); // cut before each line end
    std::string frame8 = valid;
    // The cylinder of the second frame gets an eighth number, which must not shift or overrun what
    // follows.
    frame8.replace(frame8.rfind("0 0 0 0 1 0 0"), 13, "0 0 0 0 1 0 0 9");
    damaged.push_back(frame8);
    // 1e999 is beyond the range of a double, and the next two cases hold a single line of 1 MiB,
    // one of digits and one without any number.
    damaged.push_back(valid + "1e999\n");
    damaged.push_back(valid + std::string(1 << 20, '7') + "\n");
    damaged.push_back("KIN3\nt\nc\n" + std::string(1 << 20, 'x') + "\n");
    for (const std::string& text : damaged) {
        const int result = Load(text);
        // Either result is acceptable here. What matters is that reading and both drawings get
        // through, even with an empty replay, and that IsLoaded agrees with the result.
        EXPECT_TRUE(result == 0 || result == 1);
        Zeichna::RecordingDrawContext dc;
        m_kin3.Draw2D(dc, 0.015);
        m_kin3.Draw3D(dc, 0.015);
        EXPECT_EQ(m_kin3.IsLoaded(), result == 1);
    }
}

} // namespace

TEST(MadymoColorTable, ShippedStringsHoldTheNamedColours)
{
    KZVLib::KZVResourceHandler strings;
    strings.SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
    for (const wchar_t* file : {L"eng64.dll", L"ger64.dll"}) {
        ASSERT_EQ(strings.SetLangFile(file), 1);
        // Both language files must give the same table, since colour files use the same names
        // whatever the language of the program.
        const auto table = BuildMadymoColorTable([&](uint32_t n) { return strings.LoadStringW(n); });
        ASSERT_EQ(table.size(), 756u);
        EXPECT_EQ(table.front().name, "snow");
        EXPECT_EQ(table.front().r, 255);
        EXPECT_EQ(table.front().g, 250);
        EXPECT_EQ(table.back().name, "Crimson");
        const auto red = std::find_if(table.begin(), table.end(), [](const auto& e) { return e.name == "red"; });
        ASSERT_NE(red, table.end());
        EXPECT_EQ(red->r + 256 * red->g + 65536 * red->b, 255);
    }
}
