#include "platform/fw/Cursor.h"
#include "platform/fw/Profile.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/DiaSettingsChunk.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/project/ProjectChunkBody.h"
#include "program/project/ProjectFile.h"
#include "program/project/ProjectSections.h"
#include "tests/program/project/diagrams/DiaTestSupport.h"
#include "tests/support/Bytes.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <gtest/gtest.h>

namespace dia_test {
namespace {

using test_support::Le32;

// A window of the window layer that records what the diagrams ask of it.
struct FakeView : DiaWindowView {
    void Show(int command) override { visible = command != 0; }
    bool IsVisible() const override { return visible; }
    bool IsMinimised() const override { return minimised; }
    void SetCursor(double x, int kind) override { cursors.emplace_back(x, kind); }
    void Repaint(bool erase) override { ++repaints; }
    // Only sets a flag. The object stays owned by the fixture's m_views, so a test can still look
    // at it after its diagram has gone.
    void Destroy() override { destroyed = true; }
    bool visible = false, minimised = false, destroyed = false;
    int repaints = 0;
    std::vector<std::pair<double, int>> cursors;
};

class DiaList : public DiaTest {
protected:
    DiaList()
    {
        // The profile is reached through a global pointer, which the destructor resets before
        // m_profile itself is destroyed.
        fw::SetAppProfile(&m_profile);
        AddSet(AddCar(4), 0);
        AddSet(AddCar(4), 0);
    }
    ~DiaList() override
    {
        // The windows must go first. m_views is declared after m_list and is therefore destroyed
        // before it, so windows left in the list would call Destroy on views already freed.
        m_list.m_Windows.clear();
        SetDiaWindowFactory(nullptr);
        SetDiaOptionsDialog(nullptr);
        fw::SetAppProfile(nullptr);
    }

    // Each window made from here on gets a FakeView, owned by m_views and handed out as a bare
    // pointer. With fails set the spec is still recorded, but the window layer returns no view.
    // The lambda holds this, so it must not stay installed beyond the fixture.
    void InstallFactory(bool fails = false)
    {
        SetDiaWindowFactory([this, fails](CDiaWindow&, const DiaWindowSpec& spec) -> DiaWindowView* {
            m_specs.push_back(spec);
            if (fails) return nullptr;
            m_views.push_back(std::make_unique<FakeView>());
            return m_views.back().get();
        });
    }

    // Takes a command number, which SetType turns into the stored type: 341 gives m_nType 0 and
    // 120 gives 8. It also works with no factory installed, and then m_views stays empty; a
    // factory that returns null would make NewWindow return null, which is dereferenced here.
    CDiaWindow& Add(int32_t command, int imported = 0)
    {
        CDiaWindow* w = m_list.NewWindow(0);
        w->SetType(command);
        w->m_bImported = imported;
        return *w;
    }

    // Closes the file before reading it back, so that all that was written is in the returned
    // bytes.
    std::string WriteSection()
    {
        Zeichna::CBinOutputFile file;
        EXPECT_TRUE(file.Open(m_folder.Wide("section.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
        EXPECT_EQ(m_list.WriteToProFile(file, kProVersionCurrent), 1);
        file.Close();
        return m_folder.Read("section.bin");
    }

    void ReadSection(const std::string& bytes)
    {
        m_folder.Write("section.bin", bytes);
        Zeichna::CBinInputFile file;
        ASSERT_TRUE(file.Open(m_folder.Wide("section.bin"), fw::CFile::modeRead));
        EXPECT_EQ(m_list.ReadFromProFile(file, kProVersionCurrent), 1);
    }

    // The chunk's body, without its header.
    std::string WriteChunk()
    {
        Zeichna::CBinOutputFile file;
        EXPECT_TRUE(file.Open(m_folder.Wide("chunk.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
        // WriteDiagramsChunk gets only the file and takes the windows from g_DiaWindows. Swapping
        // the vectors lends it the fixture's windows, and the second swap restores both lists.
        std::swap(g_DiaWindows.m_Windows, m_list.m_Windows);
        WriteDiagramsChunk(&file);
        std::swap(g_DiaWindows.m_Windows, m_list.m_Windows);
        file.Close();
        return m_folder.Read("chunk.bin").substr(12);
    }

    void ReadChunk(const std::string& body, int32_t version)
    {
        ChunkBody fields(body, version);
        std::swap(g_DiaWindows.m_Windows, m_list.m_Windows);
        // A damaged body makes the reader throw. The windows are swapped back before the exception
        // goes on, or the caller would find m_list without them and g_DiaWindows would keep them
        // for later tests.
        try {
            ReadDiagramsChunk(fields);
        } catch (...) {
            std::swap(g_DiaWindows.m_Windows, m_list.m_Windows);
            throw;
        }
        std::swap(g_DiaWindows.m_Windows, m_list.m_Windows);
    }

    fw::Profile m_profile;
    CDiaWindowList m_list;
    std::vector<std::unique_ptr<FakeView>> m_views;
    std::vector<DiaWindowSpec> m_specs;
};

TEST_F(DiaList, NewWindowsAreLinkedSpeedDiagrams)
{
    InstallFactory();
    CDiaWindow* a = m_list.NewWindow(1);
    CDiaWindow* b = m_list.NewWindow(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_nType, 0);
    EXPECT_EQ(a->m_nCurves, 2);
    EXPECT_EQ(a->m_bAutoX, 1);
    EXPECT_EQ(a->m_pNext, b);
    EXPECT_EQ(b->m_pPrev, a);
    EXPECT_EQ(b->m_pList, &m_list);
    ASSERT_EQ(m_specs.size(), 2u);
    EXPECT_STREQ(m_specs[0].caption, L"ID_25 New Diagramme");
    EXPECT_EQ(m_specs[0].x, 0);
    EXPECT_EQ(m_specs[0].y, 26);
    EXPECT_EQ(m_specs[0].cx, 240);
    EXPECT_EQ(m_specs[0].cy, 217);
    // An argument of 0 counts all windows, 1 only those visible and not minimised. Window a was
    // opened visible and b hidden, so the counts are 2 and 1. Minimising a brings the second to 0,
    // although IsAnyVisible still counts it as visible.
    EXPECT_EQ(m_list.GetCount(0), 2);
    EXPECT_EQ(m_list.GetCount(1), 1);
    m_views[0]->minimised = true;
    EXPECT_EQ(m_list.GetCount(1), 0);
    EXPECT_TRUE(m_list.IsAnyVisible());

    m_list.Unlink(a);
    EXPECT_EQ(m_list.GetFirst(), b);
    EXPECT_EQ(b->m_pPrev, nullptr);
}

// A window whose view can't be made must not stay in the list, not even as an entry without a
// view.
TEST_F(DiaList, FailedWindowLeavesTheListUnchanged)
{
    InstallFactory(true);
    EXPECT_EQ(m_list.NewWindow(1), nullptr);
    EXPECT_EQ(m_list.GetCount(0), 0);
}

// A failed project open puts back copies of the diagrams; the windows of the
// ones replaced must go with them and not outlive them.
TEST_F(DiaList, ADiagramThatGoesTakesItsWindowWithIt)
{
    InstallFactory();
    Add(341);
    Add(340);
    ASSERT_EQ(m_views.size(), 2u);
    m_list.m_Windows.clear();
    for (const auto& view : m_views) EXPECT_TRUE(view->destroyed);
}

TEST_F(DiaList, ResetLeavesOneFreshSpeedDiagram)
{
    // On an empty list Reset makes the one window itself. No factory is installed, so nothing can
    // be visible.
    m_list.Reset();
    ASSERT_EQ(m_list.GetCount(0), 1);
    EXPECT_FALSE(m_list.IsAnyVisible());
    for (int k = 0; k < 2; ++k) Add(120);
    m_list.GetFirst()->m_bImported = 1;
    CDiaWindow* first = m_list.GetFirst();
    // With three windows in the list, Reset keeps the first object and sets its fields back
    // instead of replacing it, so pointers to the first window stay valid.
    m_list.Reset();
    ASSERT_EQ(m_list.GetCount(0), 1);
    EXPECT_EQ(m_list.GetFirst(), first);
    EXPECT_EQ(first->m_nType, 0);
    EXPECT_EQ(first->m_bImported, 0);
    EXPECT_EQ(first->m_nCurves, 2);
}

TEST_F(DiaList, TimeOnlyCursorOnTheDistanceAxis)
{
    InstallFactory();
    CDiaWindow& vehicle = Add(341);
    CDiaWindow& imported = Add(341, 1);
    CDiaWindow& multibody = Add(341);
    multibody.m_bMultibody = 1;
    DiaXAxis() = 1;
    // The third argument marks a cursor that has a time but no distance. With the x axis on
    // distance, the vehicle diagram has no place for it and is passed over, while the imported and
    // the multibody diagram still get it.
    m_list.SetCursorAll(2.5, 0, 1, nullptr);
    EXPECT_TRUE(m_views[0]->cursors.empty());
    EXPECT_EQ(m_views[1]->cursors.size(), 1u);
    EXPECT_EQ(m_views[2]->cursors.size(), 1u);
    // A window's own cursor reaches all the others.
    m_list.SetCursorAll(3.0, 1, 0, &imported);
    EXPECT_EQ(m_views[0]->cursors.size(), 1u);
    EXPECT_EQ(m_views[1]->cursors.size(), 1u);
    EXPECT_EQ(m_views[2]->cursors.back(), (std::pair<double, int>{3.0, 1}));
    (void)vehicle;
}

// Four windows are written and three come back. The imported one is left out, and the one of
// command 7045, whose type is 36 while open, returns as the speed diagram, type 0.
TEST_F(DiaList, SectionKeepsStoredTypesOnly)
{
    Add(341);
    Add(120);
    Add(341, 1);
    Add(7045);
    const std::string bytes = WriteSection();
    m_list.m_Windows.clear();
    ReadSection(bytes);
    ASSERT_EQ(m_list.GetCount(0), 3);
    EXPECT_EQ(m_list.m_Windows[0]->m_nType, 0);
    EXPECT_EQ(m_list.m_Windows[1]->m_nType, 8);
    EXPECT_EQ(m_list.m_Windows[1]->m_nCurves, 8);
    EXPECT_EQ(m_list.m_Windows[2]->m_nType, 0);

    m_list.m_Windows.clear();
    Add(341);
    // The count comes first, then the entry. Its type is stored as the command number, 0x155 =
    // 341, and not as m_nType, which is 0 here.
    EXPECT_EQ(WriteSection().substr(0, 16), Le32(1) + Le32(0x155) + Le32(0) + Le32(0));
    // A stored count of 0 keeps the open windows.
    Add(120);
    ReadSection(Le32(0));
    EXPECT_EQ(m_list.GetCount(0), 2);
}

TEST_F(DiaList, ChunkFlagsLandOnTheWindowsTheSectionMade)
{
    Add(341, 1);
    CDiaWindow& speed = Add(341);
    // The imported window stands first but isn't stored. If the chunk counted it, its flags, all
    // visible, would land on the one window the section brings back, and this hidden curve would
    // show again.
    speed.m_YCurves[0].m_bVisible = 0;
    DiaXAxis() = 1;
    const std::string section = WriteSection();
    const std::string chunk = WriteChunk();
    m_list.m_Windows.clear();
    // Set to another value than the one written, so that the 1 at the end can only have come from
    // the chunk.
    DiaXAxis() = 0;
    ReadSection(section);
    ReadChunk(chunk, 2);
    ASSERT_EQ(m_list.GetCount(0), 1);
    EXPECT_EQ(m_list.m_Windows[0]->m_YCurves[0].m_bVisible, 0);
    EXPECT_EQ(m_list.m_Windows[0]->m_YCurves[1].m_bVisible, 1);
    EXPECT_EQ(DiaXAxis(), 1);
}

TEST_F(DiaList, ChunkEntriesAndVersions)
{
    // Not handed to ReadChunk, yet the reader sets its m_bDrawSeqLines, so it has to exist before
    // the first case is read.
    CRefreshParams refresh;
    Add(341);
    // A body holds the number of entries, for each entry a flag count and one byte per flag, and
    // from version 2 on two option bytes. The first case has three entries for one window: the
    // first sets its curves to 0 and 1, the other two are read past, and the options are found
    // behind them. In the second case two of four flags are left over and skipped likewise.
    const struct {
        const char* what;
        // Parts with zero bytes are built with an explicit length, since a plain literal would end
        // at its first zero.
        std::string body;
        int32_t version;
        int32_t visible0, visible1, xAxis, seqLines;
    } cases[] = {
        {"surplus entries",
         Le32(3) + Le32(2) + std::string("\0\1", 2) + Le32(1) + std::string(1, '\0') + Le32(0) + "\1\1", 2, 0, 1, 1, 1},
        {"more flags than curves", Le32(1) + Le32(4) + std::string("\1\0\0\0", 4) + std::string(2, '\0'), 2, 1, 0, 0,
         0},
        {"version 1 has no options", Le32(1) + Le32(2) + std::string("\0\0", 2), 1, 0, 0, 7, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A value no body contains: version 2 overwrites it, and version 1, which has no option
        // bytes, must leave it alone.
        DiaXAxis() = 7;
        refresh.m_bDrawSeqLines = 7;
        ReadChunk(k.body, k.version);
        const CDiaWindow& w = *m_list.m_Windows[0];
        EXPECT_EQ(w.m_YCurves[0].m_bVisible, k.visible0);
        EXPECT_EQ(w.m_YCurves[1].m_bVisible, k.visible1);
        EXPECT_EQ(DiaXAxis(), k.xAxis);
        EXPECT_EQ(refresh.m_bDrawSeqLines, k.seqLines);
    }
}

// The whole body has to be read before anything is applied. The last case shows it: both flags and
// the axis byte are there and only the second option byte is missing, so a reader that applied
// values as it went would have hidden curve 0 and set the axis to 1 before throwing. The other
// cases have counts that are negative or far beyond the bytes that follow.
TEST_F(DiaList, DamagedChunkChangesNothing)
{
    Add(341);
    const std::string cases[] = {
        Le32(1000000) + std::string(40, '\0'),
        Le32(1) + Le32(0x7fffffff) + std::string(1, '\0'),
        Le32(static_cast<uint32_t>(-1)),
        Le32(1) + Le32(static_cast<uint32_t>(-2)),
        Le32(1) + Le32(2) + std::string("\0\0", 2) + "\1",
    };
    for (const std::string& body : cases) {
        DiaXAxis() = 0;
        EXPECT_THROW(ReadChunk(body, 2), ChunkBodyShort);
        EXPECT_EQ(m_list.m_Windows[0]->m_YCurves[0].m_bVisible, 1);
        EXPECT_EQ(DiaXAxis(), 0);
    }
}

TEST_F(DiaList, TypeCommandsShowTheWaitCursorWhereTheyTakeTime)
{
    CDiaWindow& w = Add(341);
    const struct {
        int32_t command, type;
        bool wait;
    } cases[] = {{341, 0, false}, {7064, 2, false}, {120, 8, true}, {129, 11, true}, {7017, 30, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.command);
        // Made anew for each case, so that it holds only the cursors of this one command.
        fw::ScopedRecordingCursors cursors;
        EXPECT_TRUE(w.OnCommand(k.command));
        EXPECT_EQ(w.m_nType, k.type);
        // The test for empty comes first because front() on an empty container is undefined. Only
        // the first cursor is compared, so one set back afterwards doesn't matter.
        EXPECT_EQ(!cursors.service.shown.empty() && cursors.service.shown.front() == fw::CursorShape::Wait, k.wait);
    }
    EXPECT_FALSE(w.OnCommand(12345));
}

TEST_F(DiaList, SensorCommandBuildsWhateverTheDialogDoes)
{
    CDiaWindow& w = Add(341);
    int runs = 0;
    // The callback returns nothing, so the command can't tell how the dialog ended and builds the
    // curves in any case. It holds a reference to the local runs and is withdrawn before the test
    // ends.
    SetDiaSensorDialog([&runs] { ++runs; });
    w.OnCommand(7045);
    SetDiaSensorDialog(nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(w.m_nType, 36);
    EXPECT_EQ(w.m_nCurves, 48);
}

// A multibody system in place of the program's own: two curves of the kind.
struct TwoCurves : DiaMultibodySource {
    // Notes the kind asked for and replaces both arrays with two default curves, so a test can
    // tell which number a command was turned into.
    int GetDiagramCurves(int kind, int, CDiaCurveArray& x, CDiaCurveArray& y, std::wstring& title) override
    {
        lastKind = kind;
        x.assign(2, CDiaCurve());
        y.assign(2, CDiaCurve());
        title = L"from the system";
        return 2;
    }
    int lastKind = 0;
};

TEST_F(DiaList, MultibodyCommandsAskTheSystem)
{
    CDiaWindow& w = Add(341);
    // With no source installed the command is still accepted and the type changes, but the diagram
    // has no curves.
    EXPECT_TRUE(w.OnCommand(7020));
    EXPECT_EQ(w.m_nCurves, 0);
    EXPECT_EQ(w.m_nType, 22);
    TwoCurves system;
    SetDiaMultibodySource(&system);
    // Command 7056 reaches the system as kind 9. The window takes over the count returned, marks
    // itself as multibody and keeps a filtered copy for each curve; BuildCurves then asks again
    // and must not add to them.
    w.OnCommand(7056);
    EXPECT_EQ(system.lastKind, 9);
    EXPECT_EQ(w.m_nCurves, 2);
    EXPECT_EQ(w.m_bMultibody, 1);
    EXPECT_EQ(w.m_FilteredCurves.size(), 2u);
    w.BuildCurves();
    EXPECT_EQ(w.m_nCurves, 2);
    SetDiaMultibodySource(nullptr);
}

TEST_F(DiaList, OptionsAreTakenOverInOrder)
{
    CRefreshParams refresh;
    // Whatever g_DiaWindows held waits in m_list, so the window made next is the only one there.
    // The end of the test clears it and swaps back.
    std::swap(g_DiaWindows.m_Windows, m_list.m_Windows);
    CDiaWindow* w = g_DiaWindows.NewWindow(0);
    w->m_nCFCClass = 60;
    w->PrepareFilteredCurves();
    bool cancel = true;
    // The dialog edits a DiaOptions of its own, and its result decides whether the values are
    // taken over. After the first run, which returns false, curve 1 is still visible and the axis
    // still 0; the second run applies the same edits.
    SetDiaOptionsDialog([&cancel](DiaOptions& o) {
        EXPECT_EQ(o.curves.size(), 2u);
        o.curves[1].m_bVisible = 0;
        o.xAxis = 1;
        o.stepWidth = 0.25;
        o.cfcClass = 180;
        return !cancel;
    });
    w->OnOptions();
    EXPECT_EQ(w->m_YCurves[1].m_bVisible, 1);
    EXPECT_EQ(DiaXAxis(), 0);
    cancel = false;
    w->OnOptions();
    EXPECT_EQ(w->m_YCurves[1].m_bVisible, 0);
    EXPECT_EQ(w->m_nCFCClass, 180);
    EXPECT_EQ(DiaXAxis(), 1);
    // The step width is stored as text with six decimals, the axis as a whole number.
    EXPECT_EQ(m_profile.GetString(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH", L""), L"0.250000");
    EXPECT_EQ(m_profile.GetInt(L"DIAGRAMS", L"XAXIS", 0), 1);
    // On the distance axis a vehicle diagram's copies stay unfiltered.
    EXPECT_EQ(w->m_FilteredCurves.at(0).m_strName, w->m_YCurves[0].m_strName);
    g_DiaWindows.m_Windows.clear();
    std::swap(g_DiaWindows.m_Windows, m_list.m_Windows);
}

} // namespace
} // namespace dia_test
