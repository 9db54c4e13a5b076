/*
 * Drives the vehicle drawing dialog as a user would and compares its working copies with the
 * drawings held by the vehicles. The fixture sets up the car list and a parent frame; the tests
 * open the dialog, click, type or send menu commands, and then leave by OK or the close box. Edits
 * show up in WorkingCopy at once, but reach g_Cars only through OK. The dialog is reached through
 * the global g_pCarDxfDlg, which is null again once it has closed and the pending events have run.
 */
#include "program/view3d/ui/CarDxfDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/CarList.h"
#include "tests/program/app/AppTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace {

// Two vehicles 4 m long and 1.8 m wide, the front 3 m ahead of the reference point.
class CarDxfDialog : public AppTest {
protected:
    CarDxfDialog() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        list = std::make_unique<CarList>();
        for (int i = 0; i < 2; ++i) {
            CCar& car = *list->AddCar(false);
            car.m_dLength = 4.0;
            car.m_dWidth = 1.8;
            // The front lies at wheel position plus overhang, 2 + 1 = 3, and the rear at 3 - 4 =
            // -1. The sides are at y = 0.9 and -0.9.
            car.m_dWheelX[0] = 2.0;
            car.m_dFrontOverhang = 1.0;
            car.m_DxfTime.Release();
        }
        list->SetCurrentCar(0);
    }
    // Destroying a top-level window only queues its deletion, so events are run after each step.
    // The dialog goes before its parent frame, and the car list goes last, when no window is left
    // that could use it.
    ~CarDxfDialog() override
    {
        if (g_pCarDxfDlg) g_pCarDxfDlg->Destroy();
        ui::RunPendingEvents();
        frame->Destroy();
        ui::RunPendingEvents();
        list.reset();
    }

    CCarDxfDlg* Open()
    {
        ToggleCarDxfDlg(frame);
        ui::RunPendingEvents();
        return g_pCarDxfDlg;
    }
    static void Click(int id) { ui::drive::Click(ui::FindControl(g_pCarDxfDlg, id)); }
    static void CloseBox()
    {
        g_pCarDxfDlg->Close();
        ui::RunPendingEvents();
    }
    // Types the text and then leaves the edit, since a user's entry ends with the focus moving on;
    // the tests read the working copy right afterwards.
    static void Enter(int id, const wxString& text)
    {
        wxWindow* edit = ui::FindControl(g_pCarDxfDlg, id);
        ui::drive::TypeOver(edit, text);
        ui::drive::Leave(edit);
    }
    // A vehicle's own drawing with one line, named.
    static void GiveDrawing(int car, const wchar_t* name)
    {
        CDxfTime& dxf = g_Cars[car].m_DxfTime;
        Zeichna::CDxfDraw& d = *dxf.AddDrawing();
        // Three points still make a single entity, so a drawing made here starts with an entity
        // count of 1.
        const Tensa::Vector3f points[3] = {{0, 0, 0}, {1, 0.5f, 0}, {1, -0.5f, 0}};
        d.AddEntityImpl(new Zeichna::CDxfLine(points, 3, false), false);
        dxf.SetDrawingName(0, name);
    }

    wxFrame* frame;
    std::unique_ptr<CarList> list;
};

TEST_F(CarDxfDialog, NewDrawingIsTheVehiclesRectangleAndOnlyOkHandsItOver)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(g_pCarDxfDlg->SelectedDrawing(), -1);
    Click(IDC_CARDXF_NEW);
    const CDxfTime& copy = *g_pCarDxfDlg->WorkingCopy(0);
    ASSERT_EQ(copy.DrawingCount(), 1);
    EXPECT_EQ(g_pCarDxfDlg->SelectedDrawing(), 0);
    EXPECT_EQ(copy.GetDrawingName(0), L"New #1");
    auto* lines = ui::FindControlAs<wxListBox>(g_pCarDxfDlg, IDC_CARDXF_LIST);
    ASSERT_EQ(lines->GetCount(), 1u);
    // The row holds the name padded with blanks, a tab and the time with three decimals. A first
    // drawing starts at -999 s.
    EXPECT_EQ(lines->GetString(0).ToStdWstring(), L"New #1               \t -999.000 s");

    const Zeichna::CDxfDraw& drawing = *copy.FindDrawing(0);
    EXPECT_EQ(drawing.m_nState, 2);
    ASSERT_EQ(drawing.GetNumEntities(), 4u);
    // The expected ends of each side, in the order the entities are stored: the two long sides,
    // then the front at x = 3 and the rear at x = -1.
    const struct {
        float x0, y0, x1, y1;
    } sides[4] = {{3, 0.9f, -1, 0.9f}, {3, -0.9f, -1, -0.9f}, {3, 0.9f, 3, -0.9f}, {-1, 0.9f, -1, -0.9f}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(drawing.GetEntities()[size_t(s)].get());
        ASSERT_NE(line, nullptr);
        // 21 points divide a side into 20 sections, so index 10 is its middle: on a long side x =
        // (3 - 1) / 2 = 1.
        ASSERT_EQ(line->GetPoints().Size(), 21u);
        const Tensa::Vector3f first = line->GetWorldPoint(0), last = line->GetWorldPoint(20);
        const Tensa::Vector3f middle = line->GetWorldPoint(10);
        EXPECT_NEAR(first.x, sides[s].x0, 1e-6);
        EXPECT_NEAR(first.y, sides[s].y0, 1e-6);
        EXPECT_NEAR(last.x, sides[s].x1, 1e-6);
        EXPECT_NEAR(last.y, sides[s].y1, 1e-6);
        EXPECT_NEAR(middle.x, (sides[s].x0 + sides[s].x1) / 2, 1e-6);
        EXPECT_EQ(first.z, 0.0f);
    }

    // The close box drops the copies; OK hands them over.
    EXPECT_EQ(g_Cars[0].m_DxfTime.DrawingCount(), 0);
    CloseBox();
    EXPECT_EQ(g_pCarDxfDlg, nullptr);
    EXPECT_EQ(g_Cars[0].m_DxfTime.DrawingCount(), 0);

    ASSERT_NE(Open(), nullptr);
    Click(IDC_CARDXF_NEW);
    Click(ui::IDOK);
    ui::RunPendingEvents();
    EXPECT_EQ(g_pCarDxfDlg, nullptr);
    ASSERT_EQ(g_Cars[0].m_DxfTime.DrawingCount(), 1);
    EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawingName(0), L"New #1");
    // Vehicle 0 was current when the button was pressed, so vehicle 1 gets nothing from OK.
    EXPECT_EQ(g_Cars[1].m_DxfTime.DrawingCount(), 0);
}

TEST_F(CarDxfDialog, ClosingLeavesPicturesOutlinesAndNamesAsTheyWere)
{
    GiveDrawing(0, L"Body");
    g_Cars[0].m_DxfTime.EditOutlineDrawing();
    const Tensa::Vector3f points[2] = {{0, 0, 0}, {1, 0, 1}};
    g_Cars[0].m_DxfTime.EditOutlineDrawing().AddEntityImpl(new Zeichna::CDxfLine(points, 2, false), false);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_CLEAR_OUTLINE));
    // The command works on the copy, whose outline is then empty, so the same command turns grey.
    // The vehicle's own outline must survive, as checked after closing.
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_CLEAR_OUTLINE);
    EXPECT_FALSE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_CLEAR_OUTLINE));
    Enter(IDC_CARDXF_NAME, "Dented");
    EXPECT_EQ(g_pCarDxfDlg->WorkingCopy(0)->GetDrawingName(0), L"Dented");
    CloseBox();
    EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawingName(0), L"Body");
    EXPECT_TRUE(g_Cars[0].m_DxfTime.GetOutlineDrawing()->HasElements());
}

TEST_F(CarDxfDialog, MenuGreysWhatTheVehicleLacks)
{
    ASSERT_NE(Open(), nullptr);
    // The expected state of each command before and after the vehicle gets a drawing.
    const struct {
        int id;
        bool without, withDrawing;
    } cases[] = {
        {ID_CARDXF_SAVE_MODEL, false, false},    {ID_CARDXF_CLEAR_MODEL, false, false},
        {ID_CARDXF_MODEL_SIZE, false, false},    {ID_CARDXF_DEFORM, false, true},
        {ID_CARDXF_EXPORT, false, true},         {ID_CARDXF_OUTLINE_OTHER, false, false},
        {ID_CARDXF_CLEAR_OUTLINE, false, false}, {ID_CARDXF_CLEAR_SIDEBMP, false, false},
        {ID_CARDXF_CLEAR_BMP, false, false},     {ID_CARDXF_LOAD_BMP, true, true},
        {ID_CARDXF_IMPORT, true, true},          {ID_CARDXF_CONTACT, true, true},
    };
    for (const auto& c : cases) EXPECT_EQ(g_pCarDxfDlg->IsMenuCommandEnabled(c.id), c.without) << c.id;
    // A new drawing brings no model, outline or picture with it, so only deforming and exporting
    // become available.
    Click(IDC_CARDXF_NEW);
    for (const auto& c : cases) EXPECT_EQ(g_pCarDxfDlg->IsMenuCommandEnabled(c.id), c.withDrawing) << c.id;
}

TEST_F(CarDxfDialog, ADrawingsTimeIsNeverBelowTheOneBefore)
{
    ASSERT_NE(Open(), nullptr);
    Click(IDC_CARDXF_NEW);
    Click(IDC_CARDXF_NEW);
    const CDxfTime& copy = *g_pCarDxfDlg->WorkingCopy(0);
    ASSERT_EQ(g_pCarDxfDlg->SelectedDrawing(), 1);
    // The second drawing follows the first by a tenth of a second: -999 + 0.1 = -998.9.
    EXPECT_DOUBLE_EQ(copy.GetDrawingTime(1), -998.9);
    // -2000 is earlier than the first drawing's -999, so the entry is raised to -999. Equal times
    // are allowed.
    Enter(IDC_CARDXF_TIME, "-2000");
    EXPECT_EQ(copy.GetDrawingTime(1), -999.0);
    Enter(IDC_CARDXF_TIME, "2.5");
    EXPECT_EQ(copy.GetDrawingTime(1), 2.5);
    EXPECT_EQ(ui::FindControlAs<wxListBox>(g_pCarDxfDlg, IDC_CARDXF_LIST)->GetString(1).ToStdWstring(),
              L"New #2               \t 2.500 s");
}

TEST_F(CarDxfDialog, WorkingCopiesFollowExchangedVehicles)
{
    GiveDrawing(0, L"First");
    GiveDrawing(1, L"Second");
    ASSERT_NE(Open(), nullptr);
    // The edit stays in the working copy of vehicle 0, so the exchange has to move unsaved work
    // along with the vehicle.
    Enter(IDC_CARDXF_NAME, "First edited");
    ASSERT_TRUE(ExchangeCars(0, 1));
    // The dialog stays with the vehicle it was showing, which now has index 1.
    EXPECT_EQ(g_pCarDxfDlg->CurrentCar(), 1);
    Click(ui::IDOK);
    ui::RunPendingEvents();
    // Had the copies kept their old places, OK would write each drawing back to the wrong vehicle.
    EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawingName(0), L"Second");
    EXPECT_EQ(g_Cars[1].m_DxfTime.GetDrawingName(0), L"First edited");
}

TEST_F(CarDxfDialog, ContactOutlineGoesToTheWorkingCopyOnly)
{
    GiveDrawing(0, L"Body");
    // Selected on the vehicle's drawing before the dialog opens, so the selection is there when
    // the working copy is made.
    g_Cars[0].m_DxfTime.GetDrawing(0)->SelectAll(0, 0);
    ASSERT_NE(Open(), nullptr);
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_CONTACT);
    // The drawing began with one entity, so more than one means the command added the contact
    // outline.
    EXPECT_GT(g_pCarDxfDlg->WorkingCopy(0)->FindDrawing(0)->GetNumEntities(), 1u);
    CloseBox();
    EXPECT_EQ(g_Cars[0].m_DxfTime.FindDrawing(0)->GetNumEntities(), 1u);
}

} // namespace
