/*
 * Drives the print comment window through its real controls and checks what reaches the program's
 * globals. The fixture puts its own refresh settings and view behind those globals, opens the
 * window through the view window link, and resets the shared state afterwards. The tests then
 * type, click and read back the page counts, texts, display bits and view parameters, running the
 * pending events before they look at the result of opening or closing.
 */
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/PrintFrame.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/frame/ui/PrintCommentDlg.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

class PrintCommentWindow : public AppTest {
protected:
    PrintCommentWindow()
    {
        g_ViewParams = CViewParams();
        m_saved = g_pRefreshParams;
        g_pRefreshParams = &m_refresh;
        // Two bits are set, so the tests can tell that opening clears 0x20000000 alone: 0x20000010
        // becomes 0x10, and closing brings back the full value.
        m_refresh.m_RefreshMode = 0x20000010;
        InstallPrintCommentWindow(nullptr);
    }
    ~PrintCommentWindow() override
    {
        // The window goes first, while g_pRefreshParams still points to m_refresh and m_view still
        // exists. Whatever closing does to the display bits then lands in the fixture's object,
        // not in the restored one.
        RemovePrintCommentWindow();
        ui::RunPendingEvents();
        g_pRefreshParams = m_saved;
        g_ViewParams = CViewParams();
        // These globals outlive a test; the next one relies on starting with one sheet each way.
        g_nPrintPagesX = g_nPrintPagesY = 1;
        g_strPrintTitle = g_strPrintComment1 = g_strPrintComment2 = g_strPrintComment3 = g_strPrintComment4 = L"";
        g_strPrintDate.clear();
        g_bStdPrintFrame = 1;
    }
    // Returns null when no window came up, so callers assert on the result before using it.
    CPrintComment* Open()
    {
        ColvexViewFixtureless();
        return g_pPrintComment;
    }
    // The plan view's command 32815 as the view gives it.
    void ColvexViewFixtureless()
    {
        ViewWindowLink& link = GetViewWindow(ViewWindowKind::PrintComment);
        if (link.Create(*m_view)) link.Show(true);
        ui::RunPendingEvents();
    }
    void Type(int id, const wxString& text) { ui::drive::TypeOver(ui::FindControl(g_pPrintComment, id), text); }
    void ClickOk() { ui::drive::Click(ui::FindControl(g_pPrintComment, ui::IDOK)); }

    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
    // Built before the constructor body runs, so before g_pRefreshParams is switched, and
    // destroyed after the destructor body has removed the window.
    std::optional<CColvexView> m_view{std::in_place};
};

TEST_F(PrintCommentWindow, OkTakesTheValuesCancelNone)
{
    g_ViewParams.zoom = 2;
    CPrintComment* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    // Fresh start: one sheet each way; the scale label ends with ":200".
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(dialog, CPrintComment::IDC_PAGES_X)->GetValue(), "1");
    EXPECT_TRUE(ui::FindControl(dialog, CPrintComment::IDC_SCALE)->GetLabel().EndsWith(":200"));
    // Display bit 0x20000000 is off while the window is open.
    EXPECT_EQ(m_refresh.m_RefreshMode, 0x10u);

    // A second request brings the same window to the front.
    ColvexViewFixtureless();
    EXPECT_EQ(g_pPrintComment, dialog);

    Type(CPrintComment::IDC_COMMENT1, "one");
    Type(CPrintComment::IDC_COMMENT2, "two");
    Type(CPrintComment::IDC_COMMENT3, "three");
    Type(CPrintComment::IDC_COMMENT4, "four");
    // A title of 80 characters is refused: OK shows exactly one message and the window stays open
    // for a correction.
    Type(CPrintComment::IDC_TITLE, wxString(80, 'x'));
    const size_t before = messages.service.shown.size();
    ClickOk();
    EXPECT_EQ(messages.service.shown.size(), before + 1);
    EXPECT_EQ(g_pPrintComment, dialog); // still open
    Type(CPrintComment::IDC_TITLE, "Crossing");
    for (const char* count : {"0", "101"}) {
        Type(CPrintComment::IDC_PAGES_X, count);
        ClickOk();
        EXPECT_EQ(g_pPrintComment, dialog) << count;
    }
    Type(CPrintComment::IDC_PAGES_X, "3");
    Type(CPrintComment::IDC_PAGES_Y, "2");
    // Typing alone changes no global; the new count arrives with OK.
    EXPECT_EQ(g_nPrintPagesX, 1);
    ClickOk();
    ui::RunPendingEvents();
    EXPECT_EQ(g_pPrintComment, nullptr);
    EXPECT_EQ(g_nPrintPagesX, 3);
    EXPECT_EQ(g_nPrintPagesY, 2);
    EXPECT_EQ(g_strPrintTitle, L"Crossing");
    // On the page in the order of the lines: 2803, 2806, 2804, 2805.
    EXPECT_EQ(PrintCommentBoxText(), L"one\ntwo\nthree\nfour");
    EXPECT_EQ(m_refresh.m_RefreshMode, 0x20000010u);

    // The link can open the window again after OK closed it. Cancel then drops "Other" and leaves
    // the title taken earlier.
    Open();
    Type(CPrintComment::IDC_TITLE, "Other");
    ui::drive::Click(ui::FindControl(g_pPrintComment, ui::IDCANCEL));
    ui::RunPendingEvents();
    EXPECT_EQ(g_strPrintTitle, L"Crossing");
}

TEST_F(PrintCommentWindow, StandardLayoutDisablesTheTemplateControls)
{
    // Starting from the non-standard layout has the four controls enabled, so a single click shows
    // the change.
    g_bStdPrintFrame = 0;
    CPrintComment* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const int ids[4] = {CPrintComment::IDC_PATH, CPrintComment::IDC_LOAD, CPrintComment::IDC_SAVE,
                        CPrintComment::IDC_EDIT_DRAWING};
    for (const int id : ids) EXPECT_TRUE(ui::FindControl(dialog, id)->IsEnabled()) << id;
    ui::drive::Click(ui::FindControl(dialog, CPrintComment::IDC_STANDARD));
    for (const int id : ids) EXPECT_FALSE(ui::FindControl(dialog, id)->IsEnabled()) << id;
}

// Each switch-on keeps the current view anew: the first off goes from zoom 5 back to 2, the second
// from 8 back to 3. Keeping only the first view would give 2 again.
TEST_F(PrintCommentWindow, EditModeRestoresTheViewOfTheLastSwitchOn)
{
    g_bStdPrintFrame = 0;
    g_ViewParams.zoom = 2;
    g_ViewParams.centre = Tensa::Vector2f(1, 1);
    CPrintComment* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto* edit = ui::FindControl(dialog, CPrintComment::IDC_EDIT_DRAWING);
    ui::drive::Click(edit); // on
    g_ViewParams.zoom = 5;
    g_ViewParams.centre = Tensa::Vector2f(9, 9);
    ui::drive::Click(edit); // off: the view of the switch-on
    EXPECT_EQ(g_ViewParams.zoom, 2);
    g_ViewParams.zoom = 3;
    g_ViewParams.centre = Tensa::Vector2f(2, 2);
    ui::drive::Click(edit); // on again: this view is kept now
    g_ViewParams.zoom = 8;
    ui::drive::Click(edit);
    EXPECT_EQ(g_ViewParams.zoom, 3);
    // The first kept centre was (1, 1), so 2 shows that the later one is in force.
    EXPECT_EQ(g_ViewParams.centre.x, 2);
    // With edit mode already off, Cancel must not bring back an older view.
    ui::drive::Click(ui::FindControl(dialog, ui::IDCANCEL));
    ui::RunPendingEvents();
    EXPECT_EQ(g_ViewParams.zoom, 3);
}

} // namespace
