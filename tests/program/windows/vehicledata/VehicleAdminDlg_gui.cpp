/*
 * Tests the window that duplicates, deletes and exchanges vehicles in the global car table. A test
 * picks cars in the two combos, clicks a button and then compares g_Cars, g_nCars and the combos.
 * Combo 0 names the vehicle to duplicate, and both combos together name the pair to exchange. The
 * selections go back to 0 after an action that changed the table.
 */
#include "program/windows/vehicledata/VehicleAdminDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/button.h>
#include <wx/frame.h>

#include <memory>

namespace {

using Dlg = CVehicleAdminDlg;

class VehicleAdminDialog : public AppTest {
protected:
    VehicleAdminDialog() : parent(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        // The cars go in before the dialog is set up, because its combos take their entries from
        // the table at that time.
        for (const wchar_t* name : {L"Alpha", L"Bravo", L"Charlie"}) {
            CCar* car = list.AddCar(false);
            car->m_strName = car->m_strFileName = name;
            car->MakeBoxName(g_nCars - 1);
        }
        dialog = std::make_unique<Dlg>(parent);
        dialog->InitDialog();
    }
    ~VehicleAdminDialog() override
    {
        // The dialog goes before its parent frame: a wxWidgets parent deletes its children, and
        // the unique_ptr would then delete the dialog a second time.
        dialog.reset();
        parent->Destroy();
        wxYield();
    }

    void Choose(int which, int car)
    {
        ui::drive::Select(dialog->GetCombo(which), dialog->GetCombo(which)->FindCarItem(car));
    }
    void Click(int id) { ui::drive::Click(ui::FindControl(dialog.get(), id)); }
    int Selected(int which) const { return dialog->GetCombo(which)->GetSelCar(); }

    CarList list;
    wxFrame* parent;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(VehicleAdminDialog, DuplicateAppendsACopyOfTheFirstVehicle)
{
    EXPECT_EQ(Selected(0), 0);
    EXPECT_EQ(dialog->GetCombo(1)->GetCount(), 3u);
    for (int id : {Dlg::IDC_DUPLICATE, Dlg::IDC_DELETE, Dlg::IDC_EXCHANGE})
        EXPECT_TRUE(ui::FindControlAs<wxButton>(dialog.get(), id)->GetBitmap().IsOk()) << id;
    g_Cars[1].m_nTowedTrailer = 2;
    Choose(0, 1);
    Click(Dlg::IDC_DUPLICATE);
    ASSERT_EQ(g_nCars, 4);
    EXPECT_EQ(g_Cars[3].m_strName, L"Bravo");
    // rfind with start 0 can match at the beginning alone, so this checks a prefix: the car at
    // index 3 is labelled 4.
    EXPECT_EQ(g_Cars[3].m_strBoxName.rfind(L"4  ", 0), 0u);
    // The copy must not claim Bravo's trailer, or car 2 would be towed by two vehicles; the
    // original keeps its link.
    EXPECT_EQ(g_Cars[3].m_nTowedTrailer, -1);
    EXPECT_EQ(g_Cars[1].m_nTowedTrailer, 2);
    EXPECT_EQ(dialog->GetCombo(0)->GetCount(), 4u);
    EXPECT_EQ(Selected(0), 0);
    EXPECT_EQ(Selected(1), 0);
}

TEST_F(VehicleAdminDialog, DeleteMovesTheFollowingVehiclesUp)
{
    Choose(0, 0);
    Click(Dlg::IDC_DELETE);
    ASSERT_EQ(g_nCars, 2);
    EXPECT_EQ(g_Cars[0].m_strName, L"Bravo");
    EXPECT_EQ(g_Cars[1].m_strName, L"Charlie");
    // Charlie moved from slot 2 to slot 1, and its stored index has to follow.
    EXPECT_EQ(g_Cars[1].m_nIndex, 1);
    EXPECT_EQ(dialog->GetCombo(1)->GetCount(), 2u);
    EXPECT_EQ(Selected(0), 0);
}

TEST_F(VehicleAdminDialog, ExchangeOnlyWhatTheTableAllows)
{
    Choose(0, 2);
    Choose(1, 2);
    // The same car in both combos is no exchange: the selections stay at 2, whereas a real
    // exchange resets them.
    Click(Dlg::IDC_EXCHANGE);
    EXPECT_EQ(g_Cars[2].m_strName, L"Charlie");
    EXPECT_EQ(Selected(0), 2);
    EXPECT_EQ(Selected(1), 2);

    Choose(1, 0);
    Click(Dlg::IDC_EXCHANGE);
    EXPECT_EQ(g_Cars[0].m_strName, L"Charlie");
    EXPECT_EQ(g_Cars[2].m_strName, L"Alpha");
    EXPECT_EQ(Selected(0), 0);
    EXPECT_EQ(Selected(1), 0);
}

TEST_F(VehicleAdminDialog, DuplicateIntoAFullTableChangesNothing)
{
    while (g_nCars < kMaxCars) list.AddCar(false)->m_strName = L"Filler";
    // The combo was filled when there were three cars, so it is filled again to match the full
    // table.
    dialog->GetCombo(0)->FillCarList(0);
    Click(Dlg::IDC_DUPLICATE);
    EXPECT_EQ(g_nCars, kMaxCars);
    EXPECT_EQ(g_Cars[31].m_strName, L"Filler");
}

} // namespace
