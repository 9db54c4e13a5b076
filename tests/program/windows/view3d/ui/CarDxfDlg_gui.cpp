/*
 * Drives the vehicle drawings window through its controls and menu commands and compares its
 * working copies with the vehicles' own data. The fixture supplies two vehicles without drawings;
 * a test gives them what it needs, opens the window, edits, and ends with OK or the close box.
 * Edits land in the working copy of the current vehicle and reach g_Cars only through OK. Since
 * closing and destroying finish in the event loop, pending events are run before the window
 * pointer or the vehicles are checked.
 */
#include "program/windows/view3d/ui/CarDxfDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/FileDialogRules.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/model/vehicle/W61Model.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/tools/RecordingDialogs.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Stands in for the file dialog: it answers with the path set by the test and keeps the setup it
// was asked with. An empty path acts as a cancelled dialog.
class ChosenFile : public FileDialogService {
public:
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        last = setup;
        chosen = path;
        return !path.empty();
    }
    std::wstring path;
    FileDialogSetup last;
};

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
            // The front lies at 2.0 + 1.0 = 3 and the rear at 3 - 4 = -1, with the sides at 0.9
            // and -0.9; the rectangle test relies on these numbers.
            car.m_dWheelX[0] = 2.0;
            car.m_dFrontOverhang = 1.0;
            // Drops any drawing data, so each vehicle starts with none.
            car.m_DxfTime.Release();
        }
        list->SetCurrentCar(0);
    }
    // Windows go before the vehicles they show. Destroy on a top-level window only schedules the
    // deletion, so pending events run after each one and the list is released last.
    ~CarDxfDialog() override
    {
        if (g_pCarDxfDlg) g_pCarDxfDlg->Destroy();
        ui::RunPendingEvents();
        frame->Destroy();
        ui::RunPendingEvents();
        list.reset();
    }

    // Each test calls this while no window is open. The result is the global pointer, which the
    // window clears when it goes, so fetch it again after every reopening.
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
    // Leaves the field after typing, so that the window takes the text before the caller looks at
    // the working copy.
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
        const Tensa::Vector3f points[3] = {{0, 0, 0}, {1, 0.5f, 0}, {1, -0.5f, 0}};
        // The drawing keeps its entities in smart pointers, so the line is not deleted here.
        d.AddEntityImpl(new Zeichna::CDxfLine(points, 3, false), false);
        // Index 0 is the drawing just added only because the vehicle had none before; call this
        // once per vehicle.
        dxf.SetDrawingName(0, name);
    }

    wxFrame* frame;
    std::unique_ptr<CarList> list;
};

TEST_F(CarDxfDialog, NewDrawingIsTheVehiclesRectangleAndOnlyOkHandsItOver)
{
    ASSERT_NE(Open(), nullptr);
    // Without drawings nothing is selected, which is shown as -1.
    EXPECT_EQ(g_pCarDxfDlg->SelectedDrawing(), -1);
    Click(IDC_CARDXF_NEW);
    const CDxfTime& copy = *g_pCarDxfDlg->WorkingCopy(0);
    ASSERT_EQ(copy.DrawingCount(), 1);
    EXPECT_EQ(g_pCarDxfDlg->SelectedDrawing(), 0);
    EXPECT_EQ(copy.GetDrawingName(0), L"New #1");
    auto* lines = ui::FindControlAs<wxListBox>(g_pCarDxfDlg, IDC_CARDXF_LIST);
    ASSERT_EQ(lines->GetCount(), 1u);
    // The name is padded with blanks up to the tab, and the time follows with three decimals.
    EXPECT_EQ(lines->GetString(0).ToStdWstring(), L"New #1               \t -999.000 s");

    const Zeichna::CDxfDraw& drawing = *copy.FindDrawing(0);
    EXPECT_EQ(drawing.m_nState, 2);
    ASSERT_EQ(drawing.GetNumEntities(), 4u);
    const struct {
        // The order and direction of the sides count, because first and last points are compared:
        // the long sides run from the front at 3 to the rear at -1, the short ones from y = 0.9 to
        // -0.9.
        float x0, y0, x1, y1;
    } sides[4] = {{3, 0.9f, -1, 0.9f}, {3, -0.9f, -1, -0.9f}, {3, 0.9f, 3, -0.9f}, {-1, 0.9f, -1, -0.9f}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(drawing.GetEntities()[size_t(s)].get());
        ASSERT_NE(line, nullptr);
        // Each side is cut into 20 equal pieces, so it has 21 points and point 10 is its middle.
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

    // The drawing file dialog counts the window's drawings.
    EXPECT_EQ(CarDrawingCount(0), 1);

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
    // OK hands over every copy, but the second vehicle was not edited and still has no drawing.
    EXPECT_EQ(g_Cars[1].m_DxfTime.DrawingCount(), 0);
}

TEST_F(CarDxfDialog, ClosingLeavesPicturesOutlinesAndNamesAsTheyWere)
{
    GiveDrawing(0, L"Body");
    g_Cars[0].m_DxfTime.EditOutlineDrawing();
    const Tensa::Vector3f points[2] = {{0, 0, 0}, {1, 0, 1}};
    // The outline needs an element, otherwise the clear command would be grey from the start.
    g_Cars[0].m_DxfTime.EditOutlineDrawing().AddEntityImpl(new Zeichna::CDxfLine(points, 2, false), false);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_CLEAR_OUTLINE));
    // Clearing the outline and renaming are two separate edits of the copy; the vehicle must be
    // spared both.
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_CLEAR_OUTLINE);
    EXPECT_FALSE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_CLEAR_OUTLINE));
    Enter(IDC_CARDXF_NAME, "Dented");
    EXPECT_EQ(g_pCarDxfDlg->WorkingCopy(0)->GetDrawingName(0), L"Dented");
    CloseBox();
    EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawingName(0), L"Body");
    EXPECT_TRUE(g_Cars[0].m_DxfTime.GetOutlineDrawing()->HasElements());
}

// Two triangles of a model 2 m long, 1 m wide and 1 m high, which the vehicle's length stretches to 4 m by 2 m.
void WriteModel(const std::filesystem::path& file)
{
    test_support::WriteFile(file, test_vehicle::W61Model());
}

TEST_F(CarDxfDialog, ModelSizeStartsFromTheFittedModelAndSetsTheBoxOnlyAtOk)
{
    const test_support::TempFolder folder;
    WriteModel(folder.Path("car.w61"));
    CCar& car = g_Cars[0];
    // Neither this height nor the width of 1.8 is what the size dialog proposes later, so the test
    // can tell the model's size from the vehicle's.
    car.m_dHeight = 1.5;
    car.m_DxfTime.Load3DModel(car, folder.Wide("car.w61"));
    C3DCarModel::SetBoxFromCar(car);
    // Holds the vehicle by reference, so each call reads the box as it is at that moment.
    const auto box = [&car] {
        return std::vector<float>{car.m_ModelBoxMin[0], car.m_ModelBoxMin[1], car.m_ModelBoxMin[2],
                                  car.m_ModelBoxMax[0], car.m_ModelBoxMax[1], car.m_ModelBoxMax[2]};
    };
    const std::vector<float> before = box();
    tool_test::RecordingDialogs dialogs;
    // Size questions go to the recorder while this scope lives: it notes the proposed size and
    // answers with moveAnswer.
    const Zeichna::ScopedDrawDialogs scope(dialogs);
    dialogs.moveAnswer = Tensa::Vector3f(5.0f, 2.2f, 1.6f);

    // Closing without OK leaves the vehicle's box as it was.
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_MODEL_SIZE));
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_MODEL_SIZE);
    // Even an accepted size stays in the window for now; the vehicle's box and its user flag
    // change only at OK.
    EXPECT_EQ(box(), before);
    EXPECT_EQ(car.m_bUserModelBox, 0);
    CloseBox();
    EXPECT_EQ(box(), before);
    EXPECT_EQ(car.m_bUserModelBox, 0);

    ASSERT_NE(Open(), nullptr);
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_MODEL_SIZE);
    // The box's length; the model's own width and height scaled as its length is (4 / 4).
    ASSERT_TRUE(dialogs.moveProposed.has_value());
    // The box runs over the vehicle's 4 m. Width and height come from the fitted model, 2.0 and
    // 1.0, and not from the vehicle's 1.8 and 1.5.
    EXPECT_NEAR(dialogs.moveProposed->x, 4.0, 1e-5);
    EXPECT_NEAR(dialogs.moveProposed->y, 2.0, 1e-5);
    EXPECT_NEAR(dialogs.moveProposed->z, 1.0, 1e-5);
    // The size given is shown again; a cancelled dialog keeps it.
    dialogs.ok = false;
    // The recorder now answers as if cancelled. The proposal must be the size given before, and OK
    // must still apply it.
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_MODEL_SIZE);
    EXPECT_NEAR(dialogs.moveProposed->x, 5.0, 1e-5);
    EXPECT_NEAR(dialogs.moveProposed->y, 2.2, 1e-5);
    EXPECT_EQ(box(), before);
    Click(ui::IDOK);
    ui::RunPendingEvents();
    EXPECT_EQ(g_pCarDxfDlg, nullptr);
    // Front and bottom kept, centred across.
    EXPECT_EQ(car.m_bUserModelBox, 1);
    // The front stays at 3, so a length of 5 puts the rear at 3 - 5 = -2. The width of 2.2 splits
    // into 1.1 on each side, and the height of 1.6 grows from the bottom at 0.
    EXPECT_NEAR(car.m_ModelBoxMax[0], 3.0, 1e-5);
    EXPECT_NEAR(car.m_ModelBoxMin[0], -2.0, 1e-5);
    EXPECT_NEAR(car.m_ModelBoxMax[1], 1.1, 1e-5);
    EXPECT_NEAR(car.m_ModelBoxMin[1], -1.1, 1e-5);
    EXPECT_NEAR(car.m_ModelBoxMin[2], 0.0, 1e-5);
    EXPECT_NEAR(car.m_ModelBoxMax[2], 1.6, 1e-5);

    // A box the user gave is shown as it is.
    ASSERT_NE(Open(), nullptr);
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_MODEL_SIZE);
    // This window is new, so the size can come only from the vehicle's box; the dialog is still
    // set to cancel and changes nothing.
    EXPECT_NEAR(dialogs.moveProposed->x, 5.0, 1e-5);
    EXPECT_NEAR(dialogs.moveProposed->z, 1.6, 1e-5);
}

TEST_F(CarDxfDialog, AModelLoadsIntoTheCopyAndUnloadsFromIt)
{
    const test_support::TempFolder folder;
    WriteModel(folder.Path("car.w61"));
    ASSERT_NE(Open(), nullptr);
    int answer = wxID_CANCEL;
    // The answer is captured by reference, so assigning it below changes what later dialogs
    // return.
    ui::ScopedModalAnswer modal([&](wxDialog&) { return answer; });
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_LOAD_MODEL);
    // Proves that the dialog did come up, so the model is missing because of the cancel.
    EXPECT_EQ(modal.Count(), 1);
    EXPECT_FALSE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_CLEAR_MODEL));

    answer = wxID_OK;
    modal.Choose(folder.Wide("car.w61"));
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_LOAD_MODEL);
    EXPECT_TRUE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_CLEAR_MODEL));
    EXPECT_TRUE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_SAVE_MODEL));
    // The vehicle may have no model object at all or one that is not loaded; both mean that
    // loading touched the copy only.
    const C3DCarModel* vehicles = g_Cars[0].m_DxfTime.Get3DModel();
    EXPECT_FALSE(vehicles && vehicles->IsLoaded());

    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_CLEAR_MODEL);
    EXPECT_FALSE(g_pCarDxfDlg->IsMenuCommandEnabled(ID_CARDXF_CLEAR_MODEL));
}

TEST_F(CarDxfDialog, AVehiclesModelStaysLoadedWhenItsCopyGotDataOfItsOwn)
{
    const test_support::TempFolder folder;
    WriteModel(folder.Path("car.w61"));
    GiveDrawing(0, L"Body");
    g_Cars[0].m_DxfTime.Load3DModel(g_Cars[0], folder.Wide("car.w61"));
    ASSERT_TRUE(g_Cars[0].m_DxfTime.Get3DModel()->IsLoaded());
    ASSERT_NE(Open(), nullptr);
    // Renaming gives the copy data of its own, split from the vehicle's, and the loaded model does
    // not come along.
    Enter(IDC_CARDXF_NAME, "Renamed");
    // Guards the point of the test: only when the copy lacks the model does OK have to keep the
    // vehicle's.
    ASSERT_FALSE(g_pCarDxfDlg->WorkingCopy(0)->Get3DModel()->IsLoaded());
    Click(ui::IDOK);
    ui::RunPendingEvents();
    EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawingName(0), L"Renamed");
    EXPECT_TRUE(g_Cars[0].m_DxfTime.Get3DModel()->IsLoaded());
}

TEST_F(CarDxfDialog, CopyAndDeleteKeepTheListAndItsSelection)
{
    GiveDrawing(0, L"Body");
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(g_pCarDxfDlg->SelectedDrawing(), 0);
    Click(IDC_CARDXF_COPY);
    // The reference stays in use through the copying and both deletions below, which change this
    // same object.
    const CDxfTime& copy = *g_pCarDxfDlg->WorkingCopy(0);
    ASSERT_EQ(copy.DrawingCount(), 2);
    EXPECT_EQ(g_pCarDxfDlg->SelectedDrawing(), 1);
    EXPECT_EQ(copy.GetDrawingName(1), L"Body");
    EXPECT_EQ(copy.FindDrawing(1)->m_nState, 2);
    EXPECT_EQ(copy.FindDrawing(1)->GetNumEntities(), 1u);
    // The entities are duplicated and not shared, so editing one drawing leaves the other alone.
    EXPECT_NE(copy.FindDrawing(1)->GetEntities()[0].get(), copy.FindDrawing(0)->GetEntities()[0].get());
    EXPECT_EQ(g_Cars[0].m_DxfTime.DrawingCount(), 1);

    // The last line goes: the selection moves up; the only one goes: none is left.
    Click(IDC_CARDXF_DELETE);
    EXPECT_EQ(copy.DrawingCount(), 1);
    EXPECT_EQ(g_pCarDxfDlg->SelectedDrawing(), 0);
    Click(IDC_CARDXF_DELETE);
    EXPECT_EQ(copy.DrawingCount(), 0);
    EXPECT_EQ(g_pCarDxfDlg->SelectedDrawing(), -1);
    // With no drawing left there is nothing to delete or edit, so both buttons are grey.
    EXPECT_FALSE(ui::FindControl(g_pCarDxfDlg, IDC_CARDXF_DELETE)->IsEnabled());
    EXPECT_FALSE(ui::FindControl(g_pCarDxfDlg, IDC_CARDXF_EDIT)->IsEnabled());
    EXPECT_EQ(g_Cars[0].m_DxfTime.DrawingCount(), 1);
}

TEST_F(CarDxfDialog, EditingPutsThePlanViewBackWhenItEnds)
{
    GiveDrawing(0, L"Body");
    // A view unlike the one set during editing, so that restoring it can be told from leaving it
    // alone.
    g_ViewParams.zoom = 5.0;
    g_ViewParams.centre = Tensa::Vector2f(1, 2);
    ASSERT_NE(Open(), nullptr);
    wxWindow* edit = ui::FindControl(g_pCarDxfDlg, IDC_CARDXF_EDIT);
    ASSERT_TRUE(edit->IsEnabled());
    // Round 0 ends editing with a second click on the button, round 1 by closing the window.
    // Closing has to come last because the button goes with the window.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Starts editing; the window must note the view now, before it is moved below.
        ui::drive::Click(edit);
        // The plan view edits the window's own copy, never the vehicle's drawing.
        EXPECT_NE(g_pCarDxfDlg->WorkingCopy(0)->GetData(), g_Cars[0].m_DxfTime.GetData());
        // The plan view zooms onto the drawing.
        g_ViewParams.zoom = 9.0;
        g_ViewParams.centre = Tensa::Vector2f(3, 4);
        if (round == 0)
            ui::drive::Click(edit);
        else
            CloseBox();
        EXPECT_EQ(g_ViewParams.zoom, 5.0);
        EXPECT_EQ(g_ViewParams.centre.x, 1.0f);
        EXPECT_EQ(g_ViewParams.centre.y, 2.0f);
    }
    // The view parameters are global, so they are put back for later tests.
    g_ViewParams.Reset();
}

TEST_F(CarDxfDialog, TheVehiclesSwitchAndMeshChecksGoOverOnOk)
{
    GiveDrawing(0, L"Body");
    ASSERT_EQ(g_Cars[0].m_DxfTime.GetDrawMode(), 1);
    // The close box comes first: it must leave the vehicle in draw mode 1, from which the OK round
    // starts again.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        ASSERT_NE(Open(), nullptr);
        Click(IDC_CARDXF_SWITCH);
        Click(IDC_CARDXF_USE3D);
        // The switch turned mode 1 into 0 in the copy, whichever way the window ends.
        EXPECT_EQ(g_pCarDxfDlg->WorkingCopy(0)->GetDrawMode(), 0);
        if (ok)
            Click(ui::IDOK);
        else
            CloseBox();
        ui::RunPendingEvents();
        EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawMode(), ok ? 0 : 1);
        EXPECT_EQ(g_Cars[0].m_bMeshFrom3DModel, ok ? 1 : 0);
    }
}

TEST_F(CarDxfDialog, MenuGreysWhatTheVehicleLacks)
{
    ASSERT_NE(Open(), nullptr);
    // Each row holds the state without a drawing and with one. Only deform and export change, as
    // the new drawing brings neither model, outline nor bitmap; loading and importing need nothing
    // beforehand.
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
    // A new drawing comes 0.1 s after the last: -999 + 0.1 = -998.9.
    EXPECT_DOUBLE_EQ(copy.GetDrawingTime(1), -998.9);
    // Earlier than the first drawing, so the time is raised to that one's -999.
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
    Enter(IDC_CARDXF_NAME, "First edited");
    // The copies have to change places with the vehicles, and the selection follows the edited
    // vehicle from 0 to 1. Otherwise OK would write the new name to the wrong one.
    ASSERT_TRUE(ExchangeCars(0, 1));
    EXPECT_EQ(g_pCarDxfDlg->CurrentCar(), 1);
    Click(ui::IDOK);
    ui::RunPendingEvents();
    EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawingName(0), L"Second");
    EXPECT_EQ(g_Cars[1].m_DxfTime.GetDrawingName(0), L"First edited");
}

TEST_F(CarDxfDialog, WorkingCopiesFollowAddedAndRemovedVehicles)
{
    GiveDrawing(0, L"First");
    GiveDrawing(1, L"Second");
    ASSERT_NE(Open(), nullptr);
    // The second vehicle moves down to index 0 and its copy must move along, leaving no copy at
    // index 1.
    DeleteCar(0);
    ASSERT_EQ(g_nCars, 1);
    EXPECT_EQ(g_pCarDxfDlg->WorkingCopy(0)->GetDrawingName(0), L"Second");
    EXPECT_EQ(g_pCarDxfDlg->WorkingCopy(1), nullptr);

    ASSERT_NE(list->AddCar(false), nullptr);
    ASSERT_NE(g_pCarDxfDlg->WorkingCopy(1), nullptr);
    // An added vehicle gets a working copy at once, matching its own drawings.
    EXPECT_EQ(g_pCarDxfDlg->WorkingCopy(1)->DrawingCount(), g_Cars[1].m_DxfTime.DrawingCount());
    // The vehicle is chosen by hand, so the name typed next surely goes to index 0.
    ui::drive::Select(ui::FindControl(g_pCarDxfDlg, IDC_CARDXF_CARS), 0);
    ASSERT_EQ(g_pCarDxfDlg->CurrentCar(), 0);
    Enter(IDC_CARDXF_NAME, "Second edited");
    Click(ui::IDOK);
    ui::RunPendingEvents();
    EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawingName(0), L"Second edited");

    // Without vehicles the window closes.
    ASSERT_NE(Open(), nullptr);
    // Deleted from the end, so index 0 is still valid for the second call.
    DeleteCar(1);
    DeleteCar(0);
    ui::RunPendingEvents();
    EXPECT_EQ(g_pCarDxfDlg, nullptr);
}

TEST_F(CarDxfDialog, ContactOutlineGoesToTheWorkingCopyOnly)
{
    GiveDrawing(0, L"Body");
    // Selected before the window opens, so the window's copy starts with the selection.
    g_Cars[0].m_DxfTime.GetDrawing(0)->SelectAll(0, 0);
    ASSERT_NE(Open(), nullptr);
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_CONTACT);
    // The outline adds entities to the one line of the copy; the vehicle's drawing still has one
    // after closing.
    EXPECT_GT(g_pCarDxfDlg->WorkingCopy(0)->FindDrawing(0)->GetNumEntities(), 1u);
    CloseBox();
    EXPECT_EQ(g_Cars[0].m_DxfTime.FindDrawing(0)->GetNumEntities(), 1u);
}

TEST_F(CarDxfDialog, DrawingsGoOutAndComeInThroughFilesAndCancelledDialogsChangeNothing)
{
    GiveDrawing(0, L"Body");
    ChosenFile files;
    // The path is still empty, so every file dialog in the loop below is cancelled.
    SetFileDialogService(&files);
    ASSERT_NE(Open(), nullptr);
    for (int id :
         {ID_CARDXF_LOAD_BMP, ID_CARDXF_LOAD_SIDEBMP, ID_CARDXF_LOAD_OUTLINE, ID_CARDXF_EXPORT, ID_CARDXF_IMPORT}) {
        g_pCarDxfDlg->OnMenuCommand(id);
        const CDxfTime& copy = *g_pCarDxfDlg->WorkingCopy(0);
        EXPECT_EQ(copy.GetData(), g_Cars[0].m_DxfTime.GetData()) << id; // still shared, so untouched
        EXPECT_EQ(copy.GetDrawingName(0), L"Body") << id;
    }

    const test_support::TempFolder folder;
    // From here on the file dialogs succeed with this path, first for writing and then for reading
    // the same file.
    files.path = folder.Wide("Body.dxf");
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_EXPORT);
    // The name offered is made from the drawing's name.
    EXPECT_EQ(files.last.fileName, L"Body.dxf");
    EXPECT_FALSE(files.last.open);
    ASSERT_TRUE(std::filesystem::exists(folder.Path("Body.dxf")));

    // Into the second vehicle, not coloured.
    messages.service.answers = {fw::IDNO};
    ui::drive::Select(ui::FindControl(g_pCarDxfDlg, IDC_CARDXF_CARS), 1);
    ASSERT_EQ(g_pCarDxfDlg->CurrentCar(), 1);
    g_pCarDxfDlg->OnMenuCommand(ID_CARDXF_IMPORT);
    const CDxfTime& second = *g_pCarDxfDlg->WorkingCopy(1);
    ASSERT_EQ(second.DrawingCount(), 1);
    EXPECT_EQ(second.GetDrawingName(0), L"Body");
    EXPECT_GE(second.FindDrawing(0)->GetNumEntities(), 1u);
    EXPECT_EQ(g_pCarDxfDlg->SelectedDrawing(), 0);
    // The import went into the second working copy, and without OK the vehicle stays empty.
    EXPECT_EQ(g_Cars[1].m_DxfTime.DrawingCount(), 0);
    // The service is local to this test, so the program must let go of it.
    SetFileDialogService(nullptr);
}

} // namespace
