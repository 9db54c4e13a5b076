/*
 * Checks how the print comment values move between the print globals, the profile and template
 * files. Loading fills a PrintCommentValues from the globals, and applying writes it back and
 * stores the template path under PRINTFRAME. The template tests write real files into a temporary
 * folder, then load and save them through the same values object, so each step builds on the state
 * the previous one left. The last test covers the text of the scale label and the saving and
 * restoring of the plan view's state.
 */
#include "program/windows/frame/PrintComment.h"

#include "platform/fw/CodePage.h"
#include "program/app/PrintFrame.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/PrintLayout.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/LibraryEntryPoints.h"

namespace {

class PrintCommentState : public AppTest {
protected:
    // The print settings are globals that outlive a test, so they go back to their defaults here:
    // empty texts, one sheet, the standard frame, no template drawing and a default view.
    ~PrintCommentState() override
    {
        g_strPrintTitle = g_strPrintDate = g_strPrintComment1 = g_strPrintComment2 = L"";
        g_strPrintComment3 = g_strPrintComment4 = L"";
        g_nPrintPagesX = g_nPrintPagesY = 1;
        g_bStdPrintFrame = 1;
        g_PrintFrameDraw.ClearAll();
        g_ViewParams = CViewParams();
    }
    // A template of one solid of group 5, written as path.
    std::wstring Template(const char* name)
    {
        Zeichna::CDxfDraw frame;
        frame.AppendToSolid(0.01f, 0.02f, 0, 0.01f, 0.2f, 0, 0.19f, 0.2f, 0, 0.19f, 0.02f, 0, 0, 0, 5, nullptr, nullptr,
                            0, nullptr, 0.0f, 0.0f, 0);
        const std::wstring path = fw::FromUtf8((dir.Path() / name).string());
        const std::string n(name);
        // The last four characters choose the writer, and the comparison is case-sensitive:
        // "frame.DXF.dxf" is written as DXF and "frame.idf" as IDF. A failed write is reported
        // here, but the path is still returned.
        if (n.size() > 4 && n.substr(n.size() - 4) == ".dxf")
            EXPECT_EQ(WriteDXFNew(path, &frame, 0), 1);
        else
            EXPECT_EQ(WriteIDF(path, &frame), 1);
        return path;
    }
    test_support::TempFolder dir;
};

TEST_F(PrintCommentState, StartsFromThePrintGlobalsAndTakesThemOnApply)
{
    g_strPrintTitle = L"Crossing";
    g_strPrintComment3 = L"third";
    g_strPrintDate = L"1.2.2026";
    PrintCommentValues values;
    LoadPrintCommentValues(values);
    EXPECT_EQ(values.pagesX, 1);
    EXPECT_EQ(values.pagesY, 1);
    EXPECT_EQ(values.title, L"Crossing");
    EXPECT_EQ(values.comment[2], L"third");
    EXPECT_EQ(values.date, L"1.2.2026");
    // With no stored date the load puts in today's, overwriting the date that values still holds
    // from the first load.
    g_strPrintDate.clear();
    LoadPrintCommentValues(values);
    EXPECT_EQ(values.date, TodayShortDate());
    EXPECT_FALSE(values.date.empty());

    // A text of 10000 characters is cut to 79 on loading.
    g_strPrintComment4 = std::wstring(10000, L'c');
    LoadPrintCommentValues(values);
    EXPECT_EQ(values.comment[3], std::wstring(79, L'c'));

    values.pagesX = 3;
    values.pagesY = 2;
    values.standard = 0;
    values.comment[1] = L"second";
    values.path = L"/x/frame.idf";
    ApplyPrintCommentValues(values);
    EXPECT_EQ(g_nPrintPagesX, 3);
    EXPECT_EQ(g_nPrintPagesY, 2);
    EXPECT_EQ(g_bStdPrintFrame, 0);
    EXPECT_EQ(g_strPrintComment2, L"second");
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"PRINTFRAME", L""), L"/x/frame.idf");
}

TEST_F(PrintCommentState, TemplateFiles)
{
    PrintCommentValues values;
    const std::wstring idf = Template("frame.idf");
    ASSERT_TRUE(LoadPrintTemplate(idf, values));
    EXPECT_EQ(values.path, idf);
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"PRINTFRAME", L""), idf);
    // The one solid found in group 5 shows that both the geometry and its group number came
    // through the file.
    Tensa::Vector3f corners[4];
    EXPECT_EQ(values.frame.GetSolidArrayByGrp(5, corners), 1);

    // A DXF file leaves the path and the profile alone.
    const std::wstring dxf = Template("frame.DXF.dxf");
    // Emptied first, so that a non-empty frame afterwards can only come from the DXF file.
    values.frame.ClearAll();
    ASSERT_TRUE(LoadPrintTemplate(dxf, values));
    EXPECT_EQ(values.path, idf);
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"PRINTFRAME", L""), idf);
    EXPECT_FALSE(values.frame.IsEmpty());

    // Damaged or missing files change nothing.
    const std::wstring broken = fw::FromUtf8((dir.Path() / "broken.idf").string());
    test_support::WriteFile(dir.Path() / "broken.idf", "not a drawing");
    // One file has unreadable content, the other does not exist. The path, frame and profile entry
    // left by the successful loads must survive both failures.
    for (const std::wstring& bad : {broken, fw::FromUtf8((dir.Path() / "gone.idf").string())}) {
        EXPECT_FALSE(LoadPrintTemplate(bad, values));
        EXPECT_EQ(values.path, idf);
        EXPECT_FALSE(values.frame.IsEmpty());
        EXPECT_EQ(profile.GetString(L"PARAMETERS", L"PRINTFRAME", L""), idf);
    }

    // Saving as an exchange file makes it the template's file.
    const std::wstring saved = fw::FromUtf8((dir.Path() / "saved.idf").string());
    ASSERT_TRUE(SavePrintTemplate(saved, values));
    EXPECT_EQ(values.path, saved);
    const std::wstring savedDxf = fw::FromUtf8((dir.Path() / "saved.dxf").string());
    // Saving as DXF succeeds too, but the path stays on the IDF file saved before.
    ASSERT_TRUE(SavePrintTemplate(savedDxf, values));
    EXPECT_EQ(values.path, saved);
}

TEST_F(PrintCommentState, ScaleLabelAndViewState)
{
    // A colon already at the end is not doubled, trailing blanks give way to one, and the number
    // is rounded: 1234.6 becomes 1235.
    EXPECT_EQ(PrintScaleLabel(L"Scale 1:", 200), L"Scale 1:200");
    EXPECT_EQ(PrintScaleLabel(L"Scale 1  ", 200), L"Scale 1:200");
    EXPECT_EQ(PrintScaleLabel(L"", 1234.6), L":1235");

    CRefreshParams refresh;
    CRefreshParams* saved = g_pRefreshParams;
    // The global points at a local object from here on, so the old pointer has to be put back
    // before the test returns.
    g_pRefreshParams = &refresh;
    refresh.m_RefreshMode = 0x20000010;
    // A zoom of 0 is not restored as it was: it comes back as kMinZoom, while the centre and the
    // refresh mode return unchanged.
    g_ViewParams.zoom = 0;
    g_ViewParams.centre = Tensa::Vector2f(3, 4);
    const PlanViewState state = PlanViewState::Current();
    g_ViewParams.zoom = 7;
    g_ViewParams.centre = Tensa::Vector2f(0, 0);
    refresh.m_RefreshMode = 0;
    state.Restore();
    EXPECT_EQ(g_ViewParams.zoom, CViewParams::kMinZoom);
    EXPECT_EQ(g_ViewParams.centre.x, 3);
    EXPECT_EQ(refresh.m_RefreshMode, 0x20000010u);
    g_pRefreshParams = saved;
}

} // namespace
