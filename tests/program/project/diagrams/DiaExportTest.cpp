/*
 * Tests what a CDiaWindow writes out: the text table, the binary motion file, the DXF drawing, the
 * clipboard formats, and command 7005, which takes the choice from the export dialog. The fixture
 * installs its own profile, from which the table reads its step width, so a test stores the step
 * before it asks for a table. Output is split into lines or read back byte by byte. Dialog and
 * clipboards are replaced through global hooks, which have to be removed before the objects behind
 * them die.
 */
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/Profile.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/FileDialog.h"
#include "program/project/diagrams/DiaWindow.h"
#include "tests/program/project/diagrams/DiaTestSupport.h"
#include "tests/support/Locale.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfLine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dia_test {
namespace {

// Splits at CR LF and marks a last line without one, so a missing line end fails the comparison:
// "a", CR LF, "b" gives "a" and "b<no CR LF>". A proper line end at the close adds no empty line,
// so the size is the header plus the rows.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Binary mode keeps CR LF and zero bytes as they are in the file. A file that cannot be opened
// reads as an empty string.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DiaExport : public DiaTest {
protected:
    DiaExport()
    {
        fw::SetAppProfile(&m_profile);
        m_w.m_nType = 3;
    }
    // The profile is a member that dies with the fixture, so the global pointer is taken back
    // first.
    ~DiaExport() override { fw::SetAppProfile(nullptr); }

    // The step is stored as text, in feet when the axis is a distance in feet.
    void Step(const wchar_t* text) { m_profile.WriteString(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH", text); }
    void SetCurve(size_t i, std::vector<double> xs, std::vector<double> ys)
    {
        if (m_w.m_XCurves.size() <= i) m_w.m_XCurves.resize(i + 1), m_w.m_YCurves.resize(i + 1);
        m_w.m_XCurves[i].m_Values = std::move(xs);
        m_w.m_YCurves[i].m_Values = std::move(ys);
        // The table header puts the number, counted from 1, before the name: curve 0 appears as "1
        // c0".
        m_w.m_YCurves[i].m_strName = L"c" + std::to_wstring(i);
        m_w.m_nCurves = static_cast<int32_t>(m_w.m_XCurves.size());
    }
    std::vector<std::string> Table()
    {
        std::string text;
        m_w.FormatDiaTable(text);
        return Lines(text);
    }

    fw::Profile m_profile;
    CDiaWindow m_w;
};

TEST_F(DiaExport, SampledTableLinesFollowTheStep)
{
    Step(L"0.5");
    SetCurve(0, {0.3, 12.1}, {1, 2});
    m_w.m_XCurves[0].m_strUnit = L"sec";
    m_w.m_YCurves[0].m_strUnit = L"u";
    auto lines = Table();
    // The rows run from 0 to 12 in steps of 0.5, which makes 25; 12.5 would lie past the end at
    // 12.1.
    ASSERT_EQ(lines.size(), 1u + 25u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 10), "sec\t1 c0 u");
    EXPECT_EQ(lines[1], "0.0000\t0.000000"); // before the curve: no value
    // 0.5 is 0.2 into a stretch of 11.8, so the value is 1 + 0.2 / 11.8 = 1.016949.
    EXPECT_EQ(lines[2], "0.5000\t1.016949");
    EXPECT_EQ(lines.back().substr(0, 8), "12.0000\t");

    SetCurve(0, {-1.2, 3}, {0, 1});
    lines = Table();
    ASSERT_GT(lines.size(), 1u);
    // Rows stand on multiples of the step: -1.2 / 0.5 is -2.4, and the first row is -2 * 0.5 and
    // not -2.5 * 0.5 or the curve's own start.
    EXPECT_EQ(lines[1].substr(0, 8), "-1.0000\t");

    // A stored step of 0 samples every 0.0001.
    Step(L"0");
    SetCurve(0, {0, 0.01}, {0, 1});
    lines = Table();
    // 0 to 0.0099 makes 100 rows; the end value 0.01 gets none.
    EXPECT_EQ(lines.size(), 1u + 100u);
    EXPECT_EQ(lines[2].substr(0, 7), "0.0001\t");
}

TEST_F(DiaExport, DistanceAxisInFeet)
{
    Units(1);
    DiaXAxis() = 1;
    Step(L"1.64");
    SetCurve(0, {0, 2}, {0, 2});
    const auto lines = Table();
    ASSERT_GE(lines.size(), 4u);
    // 1.64 ft = 0.49987 m.
    EXPECT_EQ(lines[2].substr(0, 7), "1.6400\t");
    // Only the x column is in feet. The curve is still sampled in metres, and as y equals x here
    // the value shows the metres.
    EXPECT_EQ(lines[2].substr(7), "0.499872");
    // Five steps of 0.49987 m, from 0 to 1.99949, fit below the end at 2 m.
    EXPECT_EQ(lines.size(), 1u + 5u);
}

TEST_F(DiaExport, OwnXLayoutKeepsItsColumns)
{
    // With this flag every shown curve brings its own x column, and rows follow the value index
    // instead of a common step. The hidden curve 0 has no columns.
    m_w.m_bParamAxis = 1;
    SetCurve(0, {1, 2, 3}, {10, 20, 30});
    SetCurve(1, {0.1f, 0.2f}, {5, 6});
    SetCurve(2, {7, 8, 9}, {1, 2, 3});
    for (auto& c : m_w.m_XCurves) c.m_strUnit = L"x";
    for (auto& c : m_w.m_YCurves) c.m_strUnit = L"y";
    m_w.m_YCurves[0].m_bVisible = 0;
    const auto lines = Table();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\tx\tc1 y\tx\tc2 y");
    EXPECT_EQ(lines[1], "\t0.1000\t5.0000\t7.0000\t1.0000");
    // A curve that has run out writes no cells, so the pair of curve 2 comes first in this row.
    EXPECT_EQ(lines[3], "\t9.0000\t3.0000"); // curve 1 has ended
    for (const auto& l : lines) EXPECT_EQ(l.front(), '\t');
}

TEST_F(DiaExport, TinyStepFarFromZeroEnds)
{
    // At 2048 a float step of 0.0001 is lost; every line is counted from the start.
    Step(L"0.0001");
    // An imported curve keeps its own x range. Otherwise zero would be included and the table
    // would start there, with some twenty million rows.
    m_w.m_bImported = 1;
    SetCurve(0, {2047.99, 2048.01}, {0, 1});
    const auto lines = Table();
    // 0.02 / 0.0001 is 200 rows. Near 2048 neighbouring floats are 0.0001 to 0.0002 apart, so the
    // rounded ends may shift the count a little.
    EXPECT_GE(lines.size(), 1u + 195u);
    EXPECT_LE(lines.size(), 1u + 205u);
}

TEST_F(DiaExport, EmptyWindowWritesAnEmptyTable)
{
    std::string text = "old";
    m_w.FormatDiaTable(text);
    // The old content has to go even when there is nothing to write.
    EXPECT_TRUE(text.empty());
}

TEST_F(DiaExport, MotionFileOfTwoVehicles)
{
    CCar& a = AddCar(4);
    AddCar(2);
    // Eleven data sets from 0 to 1 s at 1 m/s; the file samples them anew every 0.05 s.
    for (int i = 0; i <= 10; ++i) AddSet(a, 0.1 * i).vel = Tensa::Vector3d(1, 0, 0);
    const auto path = m_folder.Path() / "m.ced";
    ASSERT_TRUE(m_w.WriteCedFile(path.wstring()));
    const std::string bytes = ReadAll(path);
    const unsigned char head[] = {0x56, 0x49, 0x43, 0x32, 0x02, 0xFF, 0xFE, 0xFF, 4};
    ASSERT_GE(bytes.size(), sizeof head);
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);

    // Name, wheels, five sizes, four wheel positions, then the count.
    size_t at = sizeof head + 8 + 1 + 40 + 4 * 16;
    int32_t count = 0;
    ASSERT_GE(bytes.size(), at + 4);
    // Fields in the file are not aligned, so they are copied out instead of read through a cast
    // pointer.
    std::memcpy(&count, bytes.data() + at, 4);
    EXPECT_EQ(count, 20); // 0 to 0.95 s every 0.05 s
    at += 4;
    double t1 = 0, speed = 0;
    // A sample has 10 doubles plus 2 for each wheel, 18 for four wheels, so the second sample
    // starts 18 * 8 bytes on, with its time first. Speed is the fifth double and in km/h: 1 m/s
    // gives 3.6.
    std::memcpy(&t1, bytes.data() + at + 18 * 8, 8);
    std::memcpy(&speed, bytes.data() + at + 4 * 8, 8);
    EXPECT_DOUBLE_EQ(t1, 0.05);
    EXPECT_DOUBLE_EQ(speed, 3.6);
    at += static_cast<size_t>(count) * (10 + 4 * 2) * 8;
    // The second vehicle: no data, no samples, and the file ends there.
    at += 3 + 1 + 8 + 1 + 40 + 2 * 16;
    ASSERT_EQ(bytes.size(), at + 4);
    std::memcpy(&count, bytes.data() + at, 4);
    EXPECT_EQ(count, 0);
}

TEST_F(DiaExport, FailedWritesLeaveNoFile)
{
    SetCurve(0, {0, 1}, {0, 1});
    const auto missing = m_folder.Path() / "no" / "such";
    EXPECT_FALSE(m_w.WriteCedFile((missing / "m.ced").wstring()));
    EXPECT_FALSE(m_w.WriteDiaFile((missing / "m.dia").wstring(), 0.5));
    // The writers must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A written table replaces the old file whole.
    const auto path = m_folder.Path() / "t.dia";
    // The old file is much longer than the table, so any part left over would show in the
    // comparison.
    m_folder.Write("t.dia", std::string(10000, 'x'));
    ASSERT_TRUE(m_w.WriteDiaFile(path.wstring(), 0.5));
    std::string table;
    m_w.FormatDiaTable(table);
    EXPECT_EQ(ReadAll(path), table);
}

TEST_F(DiaExport, DrawingFileScalesTheLargerHalfToTen)
{
    std::vector<double> xs, ys;
    for (int i = 0; i <= 37; ++i) xs.push_back(i), ys.push_back(i);
    SetCurve(0, xs, ys);
    m_w.m_Range = Zeichna::fRect(0, 37, 37, 0);
    // Without grid lines the first entity is the y axis, which is checked below.
    DiaGrid() = 0;
    const auto path = m_folder.Path() / "d.dxf";
    // A scale of 0 is refused before a file is created.
    EXPECT_EQ(m_w.ExportDxf(path.wstring(), 0.0f), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(m_w.ExportDxf(path.wstring(), 1.0f), 1);
    DiaGrid() = 1;

    Zeichna::CDxfDraw back;
    ASSERT_EQ(ReadDXF(path.wstring(), &back, 0), 1);
    ASSERT_GT(back.GetNumEntities(), 3u);
    // y top = 50 for values up to 37, k = 10 / 50: the curve ends at 7.4.
    auto* curve = dynamic_cast<Zeichna::CDxfLine*>(back.GetEntity(back.GetNumEntities() - 1));
    ASSERT_NE(curve, nullptr) << "the curve is drawn last, over the frame";
    ASSERT_EQ(curve->GetPoints().Size(), 38u);
    // Only y is scaled, 37 * 10 / 50 = 7.4; x keeps its values.
    EXPECT_NEAR(curve->GetPoint(37).y, 7.4f, 1e-4);
    EXPECT_NEAR(curve->GetPoint(37).x, 37.0f, 1e-4);
    auto* axis = dynamic_cast<Zeichna::CDxfLine*>(back.GetEntity(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_NEAR(axis->GetPoint(0).y, 0.0f, 1e-5);
    EXPECT_NEAR(axis->GetPoint(1).y, 10.0f, 1e-5);
}

// Both clipboards in one record, so the order of the formats shows.
class RecordingClipboards : public ClipboardService, public ClipboardPictureService {
public:
    // Puts itself in place of both clipboard services for its lifetime, so one instance at a time
    // can record.
    RecordingClipboards()
    {
        SetClipboardService(this);
        SetClipboardPictureService(this);
    }
    ~RecordingClipboards() override
    {
        SetClipboardService(nullptr);
        SetClipboardPictureService(nullptr);
    }
    bool SetData(void*, uint32_t, const std::string& bytes) override
    {
        calls.push_back("set text");
        // Through c_str() the text ends at the first zero byte, so a terminator passed with the
        // data does not count as text.
        text = bytes.c_str();
        return true;
    }
    bool AddData(void*, uint32_t, const std::string& bytes) override
    {
        calls.push_back("add text");
        text = bytes.c_str();
        return true;
    }
    ClipboardResult SetDib(void*, const void*, size_t) override { return ClipboardResult::Done; }
    ClipboardResult SetSvg(void*, const std::string& picture) override
    {
        // Noted before the result is decided, so a refused attempt shows in the list too.
        calls.push_back("svg");
        svg = picture;
        return opens ? ClipboardResult::Done : ClipboardResult::CannotOpen;
    }
    // When false, SetSvg reports that the clipboard cannot be opened.
    bool opens = true;
    std::vector<std::string> calls;
    std::string text, svg;
};

struct ShownView : DiaWindowView {
    bool IsVisible() const override { return true; }
};

TEST_F(DiaExport, ClipboardOffersThePictureAndThenTheTable)
{
    // A 1280 x 1024 screen of 320 x 256 mm: 400 x 300 pixels are 100 x 75 mm,
    // which the picture gives in points (72 to the inch).
    fw::ScopedDeviceMetrics screen(fw::DeviceCaps{1280, 1024, 320, 256, 96, 96});
    ShownView view;
    m_w.m_pView = &view;
    m_w.m_ClientRect = RECT{0, 0, 400, 300};
    Step(L"0.5");
    SetCurve(0, {0, 1}, {0, 2});
    m_w.m_Range = Zeichna::fRect(0, 2, 1, 0);
    RecordingClipboards clipboard;
    m_w.CopyToClipboard();
    // The picture comes first and the table is added to it; setting the table instead would
    // replace the picture.
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"svg", "add text"}));
    // 100 mm / 25.4 * 72 is 283.46 points and 75 mm is 212.598. The searched text stops early, so
    // later digits do not matter.
    EXPECT_NE(clipboard.svg.find("width=\"283.46"), std::string::npos) << clipboard.svg.substr(0, 300);
    EXPECT_NE(clipboard.svg.find("height=\"212.59"), std::string::npos);
    EXPECT_NE(clipboard.svg.find("<path"), std::string::npos) << "the diagram is drawn";
    const auto lines = Lines(clipboard.text);
    // The header and the rows at 0 and 0.5; the end value 1 gets no row.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 1), "0");

    // A clipboard that cannot take the picture gets the table alone, so no
    // older picture stays beside it.
    clipboard.calls.clear();
    clipboard.opens = false;
    m_w.CopyToClipboard();
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"svg", "set text"}));
    m_w.m_pView = nullptr;
}

TEST_F(DiaExport, ClipboardTableTakesTheUsersDecimalSeparator)
{
    const auto locpath = test_support::GermanLocalePath(m_folder);
    if (!locpath) GTEST_SKIP() << "no German locale and no localedef";
    Step(L"0.5");
    SetCurve(0, {0, 1}, {0, 2});
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // In a child: glibc keeps the locale data it loads from LOCPATH for good.
    const pid_t pid = ::fork();
    // The child cannot report a failed check to the parent, so it only sends the text back through
    // the pipe. It leaves with _exit, which skips the rest of the test run and its clean-up.
    if (pid == 0) {
        ::close(fds[0]);
        if (!locpath->empty()) ::setenv("LOCPATH", locpath->c_str(), 1);
        ::unsetenv("LC_ALL");
        ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
        RecordingClipboards clipboard;
        m_w.CopyToClipboard();
        [[maybe_unused]] ssize_t n = ::write(fds[1], clipboard.text.data(), clipboard.text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    // read returns 0 only when no write end is open any more, so the parent has to close its own
    // copy before this loop.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 3u) << text;
    // Both the x column and the value take the comma; the columns stay apart by the tab.
    EXPECT_EQ(lines[2], "0,5000\t1,000000");
}

TEST_F(DiaExport, ExportCommandWritesTheChosenKind)
{
    CCar& car = AddCar(4);
    AddSet(car, 0);
    AddSet(car, 1);
    SetCurve(0, {0, 1}, {0, 2});
    m_profile.WriteString(L"DIRECTORIES", L"DIASAVEPATH", L"/old/");
    const std::string folder = m_folder.Path().string() + "/";
    // Widening byte by byte is correct only for a path in plain ASCII.
    const std::wstring wfolder(folder.begin(), folder.end());
    struct Case {
        int filter;
        const wchar_t* typed;
        const char* written;
        const char* begins;
    } cases[] = {{1, L"a.txt", "a.dia", ""}, {2, L"b", "b.dxf", "  0\r\nSECTION"}, {3, L"c.ced", "c.ced", "VIC2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Units(1);
        DiaXAxis() = 1;
        m_w.m_nType = kDiaSpeed;
        m_w.m_Range = Zeichna::fRect(0, 2, 1, 0);
        // Stored in feet, so the dialog should be offered 1.64 ft as about 0.5 m. Each round
        // stores it again because the export overwrites it.
        Step(L"1.64");
        DiaExportRequest seen;
        SetDiaExportDialog([&](DiaExportRequest& r) {
            // Copies the request before it is changed, so the checks below see what the window
            // offered.
            seen = r;
            r.path = wfolder + c.typed;
            r.filterIndex = c.filter;
            r.step = 1.0; // [m]
            return true;
        });
        m_w.OnCommand(7005);
        EXPECT_EQ(seen.fileName, L"/old/*.dia");
        EXPECT_EQ(seen.unit, L"ft");
        // The axis is a distance, so the step is not offered as a time.
        EXPECT_EQ(seen.timeStep, 0);
        EXPECT_NEAR(seen.step, 0.5, 0.001);
        // The dialog's 1.0 m goes back into the profile in feet.
        EXPECT_EQ(m_profile.GetString(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH", L""), L"3.280840");
        EXPECT_EQ(m_profile.GetString(L"DIRECTORIES", L"DIASAVEPATH", L""), wfolder);
        const std::string bytes = ReadAll(m_folder.Path() / c.written);
        // The table's expected beginning is empty and would match anything, so this check is what
        // proves that it was written.
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.substr(0, std::strlen(c.begins)), c.begins);
        // The export stored the new folder; the next round expects the old one again.
        m_profile.WriteString(L"DIRECTORIES", L"DIASAVEPATH", L"/old/");
    }

    // Cancelled: nothing is written and the stored values stay.
    Step(L"2");
    // The path is filled in although the answer is no, so the test shows that the answer alone
    // decides.
    SetDiaExportDialog([&](DiaExportRequest& r) {
        r.path = wfolder + L"d.dia";
        return false;
    });
    m_w.OnCommand(7005);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "d.dia"));
    EXPECT_EQ(m_profile.GetString(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH", L""), L"2");
    EXPECT_EQ(m_profile.GetString(L"DIRECTORIES", L"DIASAVEPATH", L""), L"/old/");
    // The hook holds references to locals of this test and must go before they do.
    SetDiaExportDialog(nullptr);
}

} // namespace
} // namespace dia_test
