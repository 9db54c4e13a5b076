// The line-style dialog opened by the controller's command and filled in as
// a user does, on a selection and on the current settings.
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/DrawColorPopup.h"
#include "zeichna/propui/ui/LineStyleDlg.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// Holds the drawing and the handler and runs the line-style command with a scripted user. The
// handler lets go of the drawing before the two are destroyed.
struct Scene {
    Scene() { handler.SetDxfPointer(&draw); }
    ~Scene() { handler.SetDxfPointer(nullptr); }
    template <class T>
    T* Add(T* entity, bool selected = true)
    {
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, selected);
        return entity;
    }
    // With selected false the line stays in the drawing as a witness that an edit without a
    // selection leaves entities alone.
    CDxfLine* Line(uint32_t color, bool selected = true)
    {
        const Vector3f p[2] = {{0, 0, 0}, {1, 0, 0}};
        CDxfLine* line = Add(new CDxfLine(p, 2, false), selected);
        line->SetColor(color);
        return line;
    }
    // Runs the command; `user` acts in the open dialog.
    void LineStyle(std::function<int(CLineStyleDlg&)> user, int corners = 1, int fill = 1)
    {
        // The scope makes the handler open the real wx dialogs, and the modal answer takes the
        // place of the modal loop: it calls the lambda, whose return value becomes the dialog's
        // result. Both must exist before SetLineStyle is called.
        WxDrawDialogs dialogs;
        ScopedDrawDialogs scope(dialogs);
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* dialog = dynamic_cast<CLineStyleDlg*>(&d);
            // A dialog of another type is cancelled, so the test cannot hang on it.
            if (!dialog) return int(wxID_CANCEL);
            // The dialog is shown without a modal loop, so pending events are worked off by hand
            // before the user's steps begin.
            d.Show();
            Settle();
            const int result = user(*dialog);
            d.Hide();
            return result;
        });
        handler.SetLineStyle(nullptr, corners, fill);
        ++runs;
        // The command must have opened one modal dialog. Without this check a command that opens
        // none would skip the checks inside user unnoticed.
        EXPECT_EQ(answer.Count(), 1);
    }
    // Handling an event can queue further ones, hence several rounds before the final yield.
    static void Settle()
    {
        for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    CDxfDraw draw;
    DrawHandler handler;
    int runs = 0;
};

wxWindow* Item(wxDialog& d, int id)
{
    return ui::FindControl(&d, id);
}
// A control that does not exist counts as disabled.
bool Enabled(wxDialog& d, int id)
{
    return Item(d, id) && Item(d, id)->IsEnabled();
}
// Serves radio buttons and check boxes alike; a missing control or one of another kind counts as
// not ticked.
bool Ticked(wxDialog& d, int id)
{
    if (auto* radio = dynamic_cast<wxRadioButton*>(Item(d, id))) return radio->GetValue();
    if (auto* box = dynamic_cast<wxCheckBox*>(Item(d, id))) return box->GetValue();
    return false;
}

// Clicks OK and gives the return code. It is 0 when the dialog refused its input and stays open,
// so a test can correct the entry and press again.
int Ok(wxDialog& d)
{
    ui::drive::Click(Item(d, 1));
    Scene::Settle();
    return d.GetReturnCode();
}

// Picks a colour in the popup of a colour button.
bool PickColor(wxDialog& d, int id, uint32_t color)
{
    auto* picker = dynamic_cast<CXTPDrawColorPicker*>(Item(d, id));
    ui::drive::MousePress(picker, wxPoint(10, 10));
    CXTPDrawColorPopup* popup = picker->GetPopup();
    if (!popup) return false;
    // The colour buttons' theme: a flat popup with a plain frame.
    EXPECT_EQ(popup->GetTheme(), kFlatPopupTheme);
    EXPECT_EQ(popup->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_SIMPLE));
    for (const COLOR_CELL& c : popup->Model().Cells())
        if (c.clr == color) {
            const wxPoint at((c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2);
            ui::drive::MouseMove(popup, at);
            ui::drive::MouseRelease(popup, at);
            Scene::Settle();
            return picker->GetColor() == color;
        }
    return false;
}

} // namespace

// A text has no ends, corners, fill or widths, so those controls are disabled although the command
// itself is called with corners and fill set to 1. Linetype, layer and both colours remain open to
// it.
TEST(LineStyleDlgGui, PermissionsOfTheSelection)
{
    propui_test::EnglishStrings language;
    Scene s;
    s.Add(new CDxfText());
    s.LineStyle([](CLineStyleDlg& d) -> int {
        EXPECT_TRUE(d.GetIcon().IsOk()) << "the line-style picture";
        EXPECT_EQ(d.GetIcon().GetWidth(), 32);
        for (int id : {CLineStyleDlg::IDC_LINETYPE, CLineStyleDlg::IDC_LAYER, CLineStyleDlg::IDC_LINECOLOR,
                       CLineStyleDlg::IDC_FILLCOLOR})
            EXPECT_TRUE(Enabled(d, id)) << id;
        for (int id : std::initializer_list<int>{CLineStyleDlg::IDC_START_ARROW, CLineStyleDlg::IDC_END_BAR,
                                                 CLineStyleDlg::IDC_CORNERS, CLineStyleDlg::IDC_FILL,
                                                 CLineStyleDlg::IDC_FILLSTYLE0 + 3, CLineStyleDlg::IDC_LEFTWIDTH,
                                                 CLineStyleDlg::IDC_RIGHTWIDTH})
            EXPECT_FALSE(Enabled(d, id)) << id;
        return int(wxID_CANCEL);
    });
}

TEST(LineStyleDlgGui, FlagsFillColourAndWidthsOfTwoLines)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfLine* a = s.Line(0x0000FF);
    CDxfLine* b = s.Line(0x00FF00);
    // The selection lists the last selected first: b gives the values.
    b->SetStyle(0x28);
    a->SetStyle(0x8001);
    a->SetPolyline3D(true);
    fw::ScopedRecordingMessages messages;
    s.LineStyle([&](CLineStyleDlg& d) -> int {
        EXPECT_TRUE(Ticked(d, CLineStyleDlg::IDC_START_ARROW)) << "arrow wins over bar";
        EXPECT_TRUE(Ticked(d, CLineStyleDlg::IDC_END_NONE));
        ui::drive::Click(Item(d, CLineStyleDlg::IDC_START_BAR));
        // Choosing the bar clears the arrow bit: 0x28 becomes 0x08.
        EXPECT_EQ(d.m_values.m_nStyle, 0x08);
        EXPECT_TRUE(PickColor(d, CLineStyleDlg::IDC_FILLCOLOR, 0xFF0000));
        auto* left = dynamic_cast<wxTextCtrl*>(Item(d, CLineStyleDlg::IDC_LEFTWIDTH));
        ui::drive::TypeOver(left, "1001");
        ui::drive::Leave(left);
        EXPECT_EQ(Ok(d), 0) << "above 1000";
        // Leaving the field and pressing OK with 1001 lead to a single box between them.
        EXPECT_EQ(messages.service.shown.size(), 1u);
        ui::drive::TypeOver(left, "0.5");
        ui::drive::Leave(left);
        return Ok(d);
    });
    EXPECT_EQ(a->GetColor(), 0x0000FFu) << "a fill colour leaves the line colours";
    EXPECT_EQ(b->GetColor(), 0x00FF00u);
    EXPECT_EQ(b->GetFillColor(), 0xFF0000u);
    // The 0x8001 that this line had is replaced as a whole by b's edited 0x08, not merged with it.
    EXPECT_EQ(a->GetStyle(), 0x08) << "the whole flags word, once a flag control was used";
    // A width belongs to a flat line, so the 3D mark set above is gone.
    EXPECT_FALSE(a->IsPolyline3D());
    EXPECT_FLOAT_EQ(a->GetLeftWidth(), 0.5f);
    EXPECT_FLOAT_EQ(b->GetLeftWidth(), 0.5f);
}

// With no selection the dialog loads the handler's current settings and writes back to them. The
// unselected line shows that the drawing's entities are left out.
TEST(LineStyleDlgGui, NothingSelectedChangesTheCurrentSettingsOnly)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfLine* line = s.Line(0x00FF00, false);
    line->SetStyle(0x50);
    s.handler.SetActStyle(0x50);
    s.handler.SetActFillStyle(9);
    s.handler.SetActRightWidth(0.3048f);
    // The unit system is global, so it is saved here and put back after the run. EXPECT failures
    // do not leave the test, so the line that restores it is reached after them too.
    const int units = g_LibSettings.m_nUnitSystem;
    g_LibSettings.m_nUnitSystem = 1; // feet
    s.LineStyle([&](CLineStyleDlg& d) -> int {
        EXPECT_TRUE(Ticked(d, CLineStyleDlg::IDC_END_ARROW));
        EXPECT_TRUE(Ticked(d, CLineStyleDlg::IDC_FILLSTYLE0)) << "a hatch pattern shows as solid";
        // The stored width is in metres: 0.3048 is one foot, so the field shows 1.
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(Item(d, CLineStyleDlg::IDC_RIGHTWIDTH))->GetValue(), "1");
        EXPECT_TRUE(PickColor(d, CLineStyleDlg::IDC_LINECOLOR, 0x0000FF));
        return Ok(d);
    });
    g_LibSettings.m_nUnitSystem = units;
    EXPECT_EQ(s.handler.GetActColor(), 0x0000FFu);
    // The pattern 9 has no button. The dialog shows it as solid, and OK stores what is shown.
    EXPECT_EQ(s.handler.GetActFillStyle(), 0);
    EXPECT_EQ(s.handler.GetActStyle(), 0x50);
    // The width goes from metres to feet and back through the text field, hence the small
    // tolerance.
    EXPECT_NEAR(s.handler.GetActRightWidth(), 0.3048f, 1e-6f);
    EXPECT_EQ(line->GetColor(), 0x00FF00u) << "no entity touched";
}
