// The move, rotate and zoom dialogs of the selection, driven by their
// control ids as a user fills them in.
#include "tests/zeichna/tools/ModifyTestSupport.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ui/MoveDxfDlg.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"
#include "zeichna/tools/ui/ZoomDxfDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

using namespace Zeichna;
using Tensa::Vector3d;
using Tensa::Vector3f;
using tool_test::ExpectEnds;
using tool_test::Scene;

namespace {

// A scene with the window dialogs and metric units.
struct DialogScene : Scene {
    // The members are built in their declared order, so dialogs already exists when scope takes
    // it, and scope is destroyed before the dialogs it refers to.
    DialogScene() : scope(dialogs)
    {
        language.SetLangDir(KZVLib::CKZVWinApp::GetModulePath());
        language.SetLangFile(L"eng64.dll");
        // The unit system and precision are globals shared with other tests, so the old values are
        // kept before they are overwritten and the destructor puts them back.
        units = g_LibSettings.m_nUnitSystem;
        precision = g_LibSettings.m_nLinearPrecision;
        g_LibSettings.m_nUnitSystem = 0;
        g_LibSettings.m_nLinearPrecision = 3;
        // Written anew for each scene because tests change this entry: ZoomFactorShiftAndPreview
        // sets it to 0 in its first scene and counts on a preview in its second.
        g_LibSettings.WriteProfileInt(L"SETTINGS", L"ScaleMovePreview", 1);
    }
    ~DialogScene()
    {
        g_LibSettings.m_nUnitSystem = units;
        g_LibSettings.m_nLinearPrecision = precision;
    }

    KZVLib::KZVResourceHandler language;
    WxDrawDialogs dialogs;
    ScopedDrawDialogs scope;
    int units = 0;
    int precision = 0;
};

// Finds a control by its id. A missing control is reported as a failure but does not stop the
// test, and null is returned, so a caller that must go on without it has to check.
wxWindow* Item(wxDialog& d, int id)
{
    wxWindow* w = ui::FindControl(&d, id);
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Shows the dialog, types the values into the edits (each left in turn) and
// presses the button.
ui::ScopedModalAnswer Fill(std::vector<std::pair<int, wxString>> values, int button,
                           std::function<void(wxDialog&)> before = {})
{
    // The lambda runs later, when the dialog opens, so it holds its own copies of the arguments.
    // The returned object has to be kept in a variable until the handler call that shows the
    // dialog has returned.
    return ui::ScopedModalAnswer([values, button, before](wxDialog& d) -> int {
        d.Show();
        wxYield();
        // The hook sees the dialog after it is shown and before any value is typed, which lets a
        // test read the initial state of a control.
        if (before) before(d);
        for (const auto& [id, text] : values) {
            wxWindow* edit = Item(d, id);
            // A missing edit ends the dialog as cancelled, so the test fails instead of waiting in
            // a modal loop.
            if (!edit) return wxID_CANCEL;
            ui::drive::TypeOver(edit, text);
            ui::drive::Leave(edit);
        }
        ui::drive::Click(Item(d, button));
        // The result is the code left by the button's own handling, so the caller of the dialog
        // sees what a real press would give.
        return d.GetReturnCode();
    });
}

TEST(TransformDialogs, MoveAndScaleTheSelection)
{
    struct Case {
        bool scale;
        const char* x;
        const char* y;
        const char* z;
        Vector3f a, b;
    };
    // All cases start from the line (1,1)-(2,1). Moving by (1,2,0) gives (2,3)-(3,3). Scaling by 2
    // works from the origin, so (2,1) becomes (4,2). In the last case x and y keep the factor 1,
    // and the z factor 0.005 has no effect on points at z = 0.
    const Case cases[] = {
        {false, "1", "2", "0", {2, 3, 0}, {3, 3, 0}},
        {true, "2", "2", "2", {2, 2, 0}, {4, 2, 0}},
        {true, "1", "1", "0.005", {1, 1, 0}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        DialogScene s;
        CDxfLine* line = s.Line(1, 1, 2, 1);
        // The move and the scale dialog use the same ids for their x, y and z edits, so one answer
        // serves both. The answer must exist before the handler opens the dialog.
        auto answer = Fill({{1033, c.x}, {102, c.y}, {106, c.z}}, 1);
        if (c.scale)
            s.handler.ScaleSel3DDlg(nullptr);
        else
            s.handler.MoveSel3DDlg(nullptr);
        // One answer means that exactly one dialog was opened; afterwards no tool may be left
        // active.
        EXPECT_EQ(answer.Count(), 1);
        ExpectEnds(*line, c.a, c.b);
        EXPECT_EQ(s.handler.GetAction(), nullptr);
    }
}

TEST(TransformDialogs, OneSpinStepIsACentimetreOrATenthOfAFoot)
{
    for (int units : {0, 1}) {
        DialogScene s;
        // Set after the scene is built, because its constructor switches to metric. The scene's
        // destructor still restores the value saved before both.
        g_LibSettings.m_nUnitSystem = units;
        CDxfLine* line = s.Line(1, 1, 2, 1);
        ui::ScopedModalAnswer answer([](wxDialog& d) -> int {
            d.Show();
            wxYield();
            ui::drive::Spin(ui::FindControlAs<wxSpinButton>(&d, 1131), +1);
            ui::drive::Click(Item(d, 1));
            return d.GetReturnCode();
        });
        s.handler.MoveSel3DDlg(nullptr);
        // The drawing stays in metres: a tenth of a foot is 0.1 * 0.3048 = 0.03048, so the line
        // starts at x = 1.03048 in feet mode and at 1.01 in metric mode.
        const float step = units == 1 ? 0.03048f : 0.01f;
        ExpectEnds(*line, {1 + step, 1, 0}, {2 + step, 1, 0}, 1e-5f);
    }
}

TEST(TransformDialogs, ValuesOnlyModesChangeNothingAndKeepTheTool)
{
    // Button 1 accepts and button 2 cancels; the return value of both calls has to tell them
    // apart.
    for (int button : {1, 2}) {
        DialogScene s;
        CDxfLine* line = s.Line(1, 1, 2, 1);
        auto* tool = new tool_test::RecordingTool(&s.handler, "tool", nullptr);
        s.handler.SetAction(tool, 5);
        {
            // This one answer handles two dialogs in a row, the float variant and the double
            // variant below.
            auto answer = Fill({{1033, "3"}, {102, "4"}, {106, "5"}}, button);
            Vector3f v(0, 0, 0);
            const bool ok = s.handler.MoveSel3DDlgDimWODxf(nullptr, v);
            EXPECT_EQ(ok, button == 1);
            // The vector is compared only after an accepted dialog; for a cancelled one the test
            // makes no demand on its content.
            if (ok) {
                EXPECT_EQ(v, Vector3f(3, 4, 5));
            }
            Vector3d w(0, 0, 0);
            EXPECT_EQ(s.handler.MoveSel3DDlgWODxf(nullptr, w), button == 1);
        }
        // The tool set before the dialogs must still be the current one, and the selected line
        // must not have moved although (3,4,5) was accepted.
        EXPECT_EQ(s.handler.GetAction(), tool);
        ExpectEnds(*line, {1, 1, 0}, {2, 1, 0});
    }
}

TEST(TransformDialogs, AForcedPreviewBoxDoesNotOverwriteTheUsersChoice)
{
    DialogScene s;
    s.Line(1, 1, 2, 1);
    // Starts as true so that the check below also fails if the hook never runs.
    bool enabled = true;
    // The hook reads the state of control 1123 before the factors are typed. In this values-only
    // mode the box has to be disabled.
    auto answer =
        Fill({{1033, "2"}, {102, "2"}, {106, "2"}}, 1, [&](wxDialog& d) { enabled = Item(d, 1123)->IsEnabled(); });
    Vector3d v;
    EXPECT_TRUE(s.handler.ScaleSel3DDlgWODxf(nullptr, v));
    EXPECT_FALSE(enabled);
    // The scene stored 1 and the fallback here is 0, so a lost or overwritten entry cannot pass
    // for the kept one.
    EXPECT_EQ(g_LibSettings.GetProfileInt(L"SETTINGS", L"ScaleMovePreview", 0), 1);
}

TEST(TransformDialogs, RotateAboutTheOriginOrTheUpperLeftCorner)
{
    // A quarter turn maps an offset (x,y) to (-y,x). About the origin (2,1) goes to (-1,2). About
    // the upper left corner (2,3) of the line's extent, the offset (0,-2) becomes (2,0), so (2,1)
    // goes to (4,3), and (4,3) goes to (2,5).
    for (int centre : {1, 0}) {
        DialogScene s;
        CDxfLine* line = s.Line(2, 1, 4, 3);
        // The dialog takes its centre choice from this entry, so it has to be written before the
        // dialog opens.
        g_LibSettings.WriteProfileInt(L"PARAMETERS", L"ROTCENTER00", centre);
        auto answer = Fill({{106, "90"}}, 1);
        s.handler.RotSel3DDlg(nullptr);
        if (centre)
            ExpectEnds(*line, {-1, 2, 0}, {-3, 4, 0});
        else
            ExpectEnds(*line, {4, 3, 0}, {2, 5, 0});
        // The fallback 7 is neither of the two choices, so a missing entry shows up as a failure.
        EXPECT_EQ(g_LibSettings.GetProfileInt(L"PARAMETERS", L"ROTCENTER00", 7), centre);
    }
}

TEST(TransformDialogs, RotateCancelAfterPreviewAndAnglesOnly)
{
    {
        DialogScene s;
        CDxfLine* line = s.Line(2, 1, 4, 3);
        // Taken before the dialog opens, as the reference for both the preview and its removal.
        const std::vector<uint32_t> before = s.window.Pixels();
        bool previewed = false;
        ui::ScopedModalAnswer watch([&](wxDialog& d) -> int {
            d.Show();
            wxYield();
            ui::drive::TypeOver(Item(d, 106), "90");
            ui::drive::Leave(Item(d, 106));
            // Compared while the dialog is still open, since the cancel that follows must erase
            // the preview again.
            previewed = s.window.Pixels() != before;
            ui::drive::Click(Item(d, 2));
            return d.GetReturnCode();
        });
        s.handler.RotSel3DDlg(nullptr);
        EXPECT_TRUE(previewed);
        EXPECT_EQ(s.window.Pixels(), before);
        ExpectEnds(*line, {2, 1, 0}, {4, 3, 0});
    }
    {
        DialogScene s;
        CDxfLine* line = s.Line(2, 1, 4, 3);
        const std::vector<uint32_t> before = s.window.Pixels();
        // Starts with the value the test does not want, as the first block does with false, so a
        // callback that never runs is noticed.
        bool previewed = true;
        ui::ScopedModalAnswer watch([&](wxDialog& d) -> int {
            d.Show();
            wxYield();
            ui::drive::TypeOver(Item(d, 106), "90");
            ui::drive::Leave(Item(d, 106));
            previewed = s.window.Pixels() != before;
            ui::drive::Click(Item(d, 1));
            return d.GetReturnCode();
        });
        Vector3d angles;
        EXPECT_TRUE(s.handler.RotSel3DDlgWODxf(nullptr, angles));
        EXPECT_FALSE(previewed);
        // The angle is typed in degrees and returned in radians: 90 gives pi / 2. The line itself
        // stays where it was.
        EXPECT_NEAR(angles.z, 1.5707963, 1e-6);
        ExpectEnds(*line, {2, 1, 0}, {4, 3, 0});
    }
}

TEST(TransformDialogs, ZoomScrollCodes)
{
    struct Case {
        int code;
        float from;
        float want;
    };
    // LeftEnd gives the large end of the range, 5, and RightEnd the small one, 0.001. A page
    // changes the factor 1 by 0.091 either way. ThumbTrack reads the position in thousandths, so
    // 2500 gives 2.5, and the code 9, which matches no case, returns the old factor 1.5.
    const Case cases[] = {
        {CZoomDxfDlg::LineLeft, 0.0105f, 0.01f}, {CZoomDxfDlg::LineRight, 4.9995f, 5.0f},
        {CZoomDxfDlg::PageLeft, 1.0f, 0.909f},   {CZoomDxfDlg::PageRight, 1.0f, 1.091f},
        {CZoomDxfDlg::LeftEnd, 1.0f, 5.0f},      {CZoomDxfDlg::RightEnd, 1.0f, 0.001f},
        {CZoomDxfDlg::ThumbTrack, 1.0f, 2.5f},   {9, 1.5f, 1.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(CZoomDxfDlg::ScrollFactor(c.code, c.from, 2500), c.want, 1e-6f) << c.code;
}

TEST(TransformDialogs, ZoomFactorShiftAndPreview)
{
    {
        DialogScene s;
        CDxfLine* line = s.Line(2, 3, 6, 5);
        int position = 0;
        // The factor is typed once in the hook, to read the bar while the dialog is open, and
        // again by Fill, which leaves it at 2.
        auto answer = Fill({{101, "2"}, {1134, "1"}}, 1, [&](wxDialog& d) {
            ui::drive::TypeOver(Item(d, 101), "2");
            ui::drive::Leave(Item(d, 101));
            position = static_cast<CZoomDxfDlg&>(d).GetBarPosition();
        });
        // Written after the scene has stored 1 and before the dialog opens, so the dialog runs
        // with the preview off and has to keep that choice.
        g_LibSettings.WriteProfileInt(L"SETTINGS", L"ScaleMovePreview", 0);
        s.handler.ZoomSelDlg(nullptr);
        // The bar counts in thousandths of the factor, so 2 stands at 2000.
        EXPECT_EQ(position, 2000);
        // The factor works from the upper left corner (2,5), then the shift of 1 is added in x: 6
        // becomes 2 + 4 * 2 + 1 = 11, and y = 3 becomes 5 - 2 * 2 = 1.
        ExpectEnds(*line, {3, 1, 0}, {11, 5, 0});
        EXPECT_EQ(g_LibSettings.GetProfileInt(L"SETTINGS", L"ScaleMovePreview", 7), 0);
    }
    {
        DialogScene s;
        CDxfLine* line = s.Line(2, 3, 6, 5);
        const std::vector<uint32_t> before = s.window.Pixels();
        bool previewed = false;
        ui::ScopedModalAnswer watch([&](wxDialog& d) -> int {
            d.Show();
            wxYield();
            ui::drive::TypeOver(Item(d, 101), "2");
            ui::drive::Leave(Item(d, 101));
            // The preview is on here through the entry the new scene has stored; cancelling must
            // bring back the earlier pixels and leave the line alone.
            previewed = s.window.Pixels() != before;
            ui::drive::Click(Item(d, 2));
            return d.GetReturnCode();
        });
        s.handler.ZoomSelDlg(nullptr);
        EXPECT_TRUE(previewed);
        EXPECT_EQ(s.window.Pixels(), before);
        ExpectEnds(*line, {2, 3, 0}, {6, 5, 0});
    }
}

TEST(TransformDialogs, ZoomShowsShiftsInFeet)
{
    DialogScene s;
    g_LibSettings.m_nUnitSystem = 1;
    s.Line(2, 3, 6, 5);
    wxString shown, unit;
    ui::ScopedModalAnswer watch([&](wxDialog& d) -> int {
        d.Show();
        wxYield();
        // The value is held in metres. UpdateData(false) carries it from the dialog object into
        // the edits, where 1 / 0.3048 = 3.2808 appears as 3.28 with its unit label beside it.
        static_cast<CZoomDxfDlg&>(d).m_x.m_value = 1.0f;
        static_cast<CZoomDxfDlg&>(d).UpdateData(false);
        shown = dynamic_cast<wxTextCtrl*>(Item(d, 1134))->GetValue();
        unit = Item(d, 1000)->GetLabel();
        ui::drive::Click(Item(d, 2));
        return d.GetReturnCode();
    });
    s.handler.ZoomSelDlg(nullptr);
    EXPECT_EQ(shown, "3.28");
    EXPECT_EQ(unit, "ft");
}

} // namespace
