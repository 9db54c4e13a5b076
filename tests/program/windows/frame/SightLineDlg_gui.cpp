/*
 * Exercises the sight line dialog, which edits a list of lines, each joining a point on one
 * vehicle to a point on another. The dialog works on its own m_Lines, with m_nShown as the index
 * of the line in the fields, or -1 when the list is empty. Changing the selection or pressing OK
 * takes the fields into the shown line, while corner choices and plan view picks set its points in
 * the vehicle's frame. EditSightLinesDlg runs the dialog for the project's lines and leaves them
 * alone on Cancel.
 */
#include "program/windows/frame/ui/SightLineDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Notify.h"
#include "platform/ui/UiApp.h"
#include "program/windows/planview/ColvexView.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cmath>
#include <numbers>

namespace {

using Dlg = CSightLineDlg;

// Places three cars 20 m apart on the x axis, so lines can name vehicle indices 0 to 2.
class SightLineDialog : public collision_test::ImpactTest, public ColvexViewFixture {
protected:
    SightLineDialog() : parent(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        ReadUnitSettings(&m_app);
        for (int i = 0; i < 3; ++i) PlaceCar(i, 20.0 * i, 0.0, 0.0, 0.0);
    }
    ~SightLineDialog() override
    {
        // The frame is deleted only when pending events run, so they are run here before the next
        // test starts.
        parent->Destroy();
        ui::RunPendingEvents();
    }

    // A dialog on these lines, set up as it shows.
    std::unique_ptr<Dlg> Open(std::initializer_list<CSightLine> lines)
    {
        auto dialog = std::make_unique<Dlg>(parent);
        // The lines must be in the list before InitDialog, which fills the line choice and shows
        // the first one.
        for (const CSightLine& line : lines) dialog->m_Lines.Insert(line);
        dialog->InitDialog();
        return dialog;
    }
    static wxString Text(Dlg& d, int id) { return ui::FindControlAs<wxTextCtrl>(&d, id)->GetValue(); }
    static wxChoice* Lines(Dlg& d) { return ui::FindControlAs<wxChoice>(&d, Dlg::IDC_LINES); }
    static void Click(Dlg& d, int id) { ui::drive::Click(ui::FindControl(&d, id)); }
    static bool Enabled(Dlg& d, int id) { return ui::FindControl(&d, id)->IsEnabled(); }

    wxFrame* parent;
};

// Controls that need a line to work on. Add and the two pick buttons are left out because they
// stay enabled with an empty list.
constexpr int kLineControls[] = {Dlg::IDC_LINES,   Dlg::IDC_CAR1, Dlg::IDC_CAR2, Dlg::IDC_CORNER1,
                                 Dlg::IDC_CORNER2, Dlg::IDC_X1,   Dlg::IDC_Y1,   Dlg::IDC_Z1,
                                 Dlg::IDC_X2,      Dlg::IDC_Y2,   Dlg::IDC_Z2,   Dlg::IDC_DELETE};

TEST_F(SightLineDialog, AddCopiesTheShownLineAndDeletingTheLastDisablesTheLine)
{
    auto d = Open({});
    for (int id : kLineControls) EXPECT_FALSE(Enabled(*d, id)) << id;
    for (int id : {Dlg::IDC_ADD, Dlg::IDC_PICK1, Dlg::IDC_PICK2}) EXPECT_TRUE(Enabled(*d, id)) << id;
    // The corner names come from the language file.
    EXPECT_EQ(ui::FindControlAs<wxChoice>(d.get(), Dlg::IDC_CORNER1)->GetString(3), "Right rear");

    // With nothing to copy, Add creates a line from the first vehicle to the second with both
    // points at zero.
    Click(*d, Dlg::IDC_ADD);
    ASSERT_EQ(d->m_Lines.size(), 1u);
    // The entry shows the line number in two digits, then both vehicle numbers counted from 1, so
    // indices 0 and 1 read as 1-2.
    EXPECT_EQ(Lines(*d)->GetStringSelection(), "01: 1-2");
    for (int id : {Dlg::IDC_X1, Dlg::IDC_Y1, Dlg::IDC_Z1, Dlg::IDC_X2, Dlg::IDC_Y2, Dlg::IDC_Z2})
        EXPECT_EQ(Text(*d, id), "0.000") << id;
    for (int id : kLineControls) EXPECT_TRUE(Enabled(*d, id)) << id;

    // Three lines; line 3 shown, then added: a copy of it at the end, shown.
    d = Open({{0, 1, {1, 0, 0}, {}}, {1, 2, {2, 0, 0}, {}}, {2, 0, {3, 0.5, 0}, {0, 0, 1.5}}});
    EXPECT_EQ(Lines(*d)->GetStringSelection(), "01: 1-2");
    ui::drive::Select(Lines(*d), 2);
    EXPECT_EQ(d->m_nShown, 2);
    EXPECT_EQ(Text(*d, Dlg::IDC_X1), "3.000");
    Click(*d, Dlg::IDC_ADD);
    ASSERT_EQ(d->m_Lines.size(), 4u);
    EXPECT_EQ(d->m_nShown, 3);
    // The copied line has car1 = 2 and car2 = 0, which reads as 3-1; it is the fourth entry, at
    // index 3.
    EXPECT_EQ(Lines(*d)->GetStringSelection(), "04: 3-1");
    EXPECT_EQ(d->m_Lines[3].point1.y, 0.5);
    EXPECT_EQ(d->m_Lines[3].point2.z, 1.5);

    // An edit is kept when another line is chosen.
    ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_Z2), "-2.5");
    ui::drive::Select(Lines(*d), 0);
    EXPECT_EQ(d->m_Lines[3].point2.z, -2.5);
    EXPECT_EQ(Text(*d, Dlg::IDC_X1), "1.000");

    // Deleting every line leaves nothing to edit; OK takes the empty list.
    for (int k = 0; k < 4; ++k) Click(*d, Dlg::IDC_DELETE);
    EXPECT_TRUE(d->m_Lines.empty());
    EXPECT_EQ(d->m_nShown, -1);
    for (int id : kLineControls) EXPECT_FALSE(Enabled(*d, id)) << id;
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
}

TEST_F(SightLineDialog, CornersComeFromTheChosenVehicle)
{
    // Vehicle 2 is 4.5 m by 1.8 m, its front 3.5 m ahead of the centre of gravity.
    g_Cars[1].m_dWheelX[0] = 2.6;
    g_Cars[1].m_dFrontOverhang = 0.9;
    auto d = Open({{0, 1, {}, {0, 0, 0.7}}});
    // Corner 3 is the right rear. Its x is the front minus the length, 3.5 - 4.5 = -1.0, and its y
    // is half the width to the right, -1.8 / 2 = -0.9.
    ui::drive::Select(ui::FindControl(d.get(), Dlg::IDC_CORNER2), 3);
    const CSightLine& line = d->m_Lines[0];
    EXPECT_EQ(line.point2.x, static_cast<double>(3.5f - 4.5f));
    EXPECT_EQ(line.point2.y, -0.9);
    // Choosing a corner also resets the height, here from 0.7 to 0, whereas a pick keeps it.
    EXPECT_EQ(line.point2.z, 0.0);
    EXPECT_EQ(Text(*d, Dlg::IDC_X2), "-1.000");
    EXPECT_EQ(Text(*d, Dlg::IDC_Y2), "-0.900");

    // A line on a vehicle the table lacks: no selection, and neither a corner nor a pick moves its point.
    d = Open({{0, 40, {}, {1, 2, 3}}});
    // Index 40 matches no entry in the vehicle choice, yet the line keeps it: car2 is still 40 at
    // the end.
    EXPECT_EQ(ui::FindControlAs<wxComboBox>(d.get(), Dlg::IDC_CAR2)->GetSelection(), wxNOT_FOUND);
    ui::drive::Select(ui::FindControl(d.get(), Dlg::IDC_CORNER2), 0);
    // Puts the dialog into the pick for the second point directly, without StartPick. EndPick must
    // still return the mode to 0 although it takes no point.
    d->m_nPickMode = 2;
    d->EndPick(&*view, POINT{10, 10});
    EXPECT_EQ(d->m_nPickMode, 0);
    EXPECT_EQ(d->m_Lines[0].car2, 40);
    EXPECT_EQ(d->m_Lines[0].point2.x, 1.0);
    EXPECT_EQ(d->m_Lines[0].point2.y, 2.0);
}

TEST_F(SightLineDialog, PickTakesThePlanViewPointInTheVehiclesFrame)
{
    Create();
    CCar& car = g_Cars[0];
    car.GetDynParams().SetPos(10.0, 5.0, 0.0);
    // Turned by 90 degrees, the car's x axis points along world Y.
    car.GetDynParams().SetPhi(0.0, 0.0, std::numbers::pi / 2);
    auto d = Open({{0, 1, {0, 0, 1.1}, {}}});
    d->Show();
    ui::RunPendingEvents();

    // A release elsewhere changes nothing and ends the pick.
    Click(*d, Dlg::IDC_PICK1);
    EXPECT_EQ(d->m_nPickMode, 1);
    d->EndPick(nullptr, POINT{0, 0});
    EXPECT_FALSE(d->HasCapture());
    EXPECT_EQ(d->m_nPickMode, 0);
    EXPECT_EQ(d->m_Lines[0].point1.x, 0.0);

    view->SetupViewMapping();
    const Zeichna::WVT& wvt = view->GdiContext().GetWVT();
    POINT at{};
    // The point lies 2 m along world Y from the car at (10, 5), so in the vehicle's frame it is x
    // = 2, y = 0.
    wvt.LogToDev(Tensa::Vector2d(10.0, 7.0), at);
    // One pixel in metres, the accuracy a whole-pixel device point allows.
    const double pixel = 1.0 / std::fabs(wvt.sx);
    // The argument selects the end of the line: 1 fills point1, and m_nPickMode holds it until
    // EndPick sets it back to 0.
    d->StartPick(1);
    d->EndPick(&*view, at);
    EXPECT_EQ(d->m_nPickMode, 0);
    EXPECT_NEAR(d->m_Lines[0].point1.x, 2.0, pixel);
    EXPECT_NEAR(d->m_Lines[0].point1.y, 0.0, pixel);
    EXPECT_EQ(d->m_Lines[0].point1.z, 1.1);
    EXPECT_FALSE(d->HasCapture());
}

TEST_F(SightLineDialog, CoordinatesOutsideAHundredMetresAreRefused)
{
    auto d = Open({{0, 1, {5, 0, 0}, {}}});
    ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_X1), "100.5");
    Click(*d, ui::IDOK);
    // Fatal on purpose, as the next check indexes the first message.
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_NE(m_messages.service.shown[0].text.find(L"100"), std::wstring::npos);
    EXPECT_EQ(d->GetReturnCode(), 0);
    // A refused entry does not reach the line, which keeps its 5.0.
    EXPECT_EQ(d->m_Lines[0].point1.x, 5.0);

    // The dialog is still open after the refusal, so the corrected value is entered in the same
    // one.
    ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_X1), "-99.5");
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    EXPECT_EQ(d->m_Lines[0].point1.x, -99.5);
}

// Imperial units show feet, but the limit stays 100 m.
TEST_F(SightLineDialog, FeetAreLimitedByTheValueInMetres)
{
    // The units must change before the dialog is opened, because its fields and labels are filled
    // then.
    profile->WriteInt(L"PARAMETERS", L"UNITWAY", 1);
    ReadUnitSettings(&m_app);
    auto d = Open({{0, 1, {1, 0, 0}, {}}});
    EXPECT_EQ(Text(*d, Dlg::IDC_X1), "3.281");
    EXPECT_EQ(ui::FindControl(d.get(), Dlg::IDC_UNIT1)->GetLabel(), "ft");
    // 330 ft is 100.584 m and just over the limit. The 300 typed later is 91.44 m and passes,
    // though the number itself is above 100.
    ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_X1), "330");
    Click(*d, ui::IDOK);
    EXPECT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(d->GetReturnCode(), 0);
    ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_X1), "300");
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    EXPECT_NEAR(d->m_Lines[0].point1.x, 91.44, 1e-9);
    // This fixture's destructor does not reset the units, so the test does it. Keep the checks
    // above non-fatal, or a failure would skip this and leave feet set for later tests.
    profile->WriteInt(L"PARAMETERS", L"UNITWAY", 0);
    ReadUnitSettings(&m_app);
}

// The plan view's command reaches the dialog through the windowed start's
// hook; Cancel leaves the project's lines.
TEST_F(SightLineDialog, CancelKeepsTheProjectsLines)
{
    // Stands for the project's list; it must still hold one line after the dialog has added a
    // second to its own.
    CSightLineVector lines;
    lines.Insert({0, 1, {1, 2, 3}, {}});
    // Has to be queued before EditSightLinesDlg, which blocks in its modal loop. The loop then
    // runs the callback, which finds the dialog among the top-level windows.
    parent->CallAfter([] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<Dlg*>(w); d && d->IsModal()) {
                ui::drive::Click(ui::FindControl(d, Dlg::IDC_ADD));
                d->EndModal(wxID_CANCEL);
            }
    });
    EXPECT_FALSE(EditSightLinesDlg(parent, lines));
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace
