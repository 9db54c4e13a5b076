/*
 * Drives the vehicle combo box inside a real wxWidgets frame and checks it against the global
 * vehicle table. The tests put vehicles into g_Cars, through AddCars or a CarList, have the combo
 * filled, and then read back its entries, selection, text colour and enabled state. Entry position
 * and vehicle index are separate numbers throughout, which matters as soon as the trailer filter
 * leaves vehicles out.
 */
#include "program/windows/app/FzCombo.h"

#include "AppTestSupport.h"
#include "platform/ui/Driving.h"
#include "program/model/vehicle/CarList.h"

#include <wx/frame.h>

namespace {

class FzComboTest : public AppTest {
protected:
    FzComboTest() : frame(new wxFrame(nullptr, wxID_ANY, "vehicles")), combo(new CFzCombo(frame, 1200)) {}
    ~FzComboTest() override
    {
        // Destroy on a top-level window only queues the deletion; the yield lets it happen before
        // the next test. The combo goes with its parent frame, so it is not deleted here.
        frame->Destroy();
        wxYield();
    }

    // Vehicles named by their file names, each with its front colour (RGB, red low).
    void AddCars(std::initializer_list<std::pair<const wchar_t*, uint32_t>> cars)
    {
        // Appends from the current g_nCars on, so in an empty table the first pair becomes vehicle
        // index 0.
        for (const auto& [name, colour] : cars) {
            g_Cars[g_nCars].m_strFileName = name;
            g_Cars[g_nCars].m_Colors[0] = colour;
            ++g_nCars;
        }
    }

    // Must stay declared before the combo, whose initialiser already uses the frame as parent.
    wxFrame* frame;
    CFzCombo* combo;
};

TEST_F(FzComboTest, EntriesNameTheVehiclesAndTakeTheFrontColour)
{
    AddCars({{L"Alpha", 0xFFFFFF}, {L"Beta", 0xF0FFFF}, {L"Gamma", 0x0000C0}});
    combo->FillCarList(-1);
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_TRUE(combo->IsEnabled());
    EXPECT_EQ(combo->GetString(0), "1  Alpha");
    EXPECT_EQ(combo->GetString(2), "3  Gamma");
    EXPECT_EQ(combo->GetSelCar(), 0);
    std::wstring text;
    combo->GetSelText(text);
    EXPECT_EQ(text, L"1  Alpha");
    // White cannot be read on the white field: black instead.
    EXPECT_EQ(combo->GetForegroundColour(), wxColour(0, 0, 0));

    ui::drive::Select(combo, 1);
    EXPECT_EQ(combo->GetSelCar(), 1);
    // 0xF0FFFF read with red in the low byte: red 0xFF, green 0xFF, blue 0xF0.
    EXPECT_EQ(combo->GetForegroundColour(), wxColour(255, 255, 240));
    combo->SelectCar(2);
    EXPECT_EQ(combo->GetForegroundColour(), wxColour(192, 0, 0));

    combo->FillCarList(1);
    EXPECT_EQ(combo->GetSelCar(), 1);
}

TEST_F(FzComboTest, WithoutVehiclesTheComboIsEmptyAndDisabled)
{
    combo->FillCarList(-1);
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_FALSE(combo->IsEnabled());
    EXPECT_EQ(combo->GetSelCar(), -1);
    // Starts with a text so that a GetSelText that leaves its argument alone would be noticed.
    std::wstring text = L"old";
    combo->GetSelText(text);
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(combo->CtlColor());
}

TEST_F(FzComboTest, TheTrailerFilterKeepsTheVehicleIndices)
{
    AddCars({{L"A", 1}, {L"B", 2}, {L"C", 3}, {L"D", 4}, {L"E", 5}});
    combo->m_bTowedOnly = 1;
    combo->FillCarList(-1);
    // Vehicles exist, so the combo stays enabled although the filter lets none of them through.
    EXPECT_TRUE(combo->IsEnabled());
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_EQ(combo->GetSelCar(), -1);

    // Vehicles 2 and 4 (indices 1 and 3) are towed.
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[3].m_nTowingVehicle = 2;
    combo->FillCarList(3);
    ASSERT_EQ(combo->GetCount(), 2u);
    // The number comes from the vehicle index (3 + 1), not from the position in the list, which is
    // 1 here.
    EXPECT_EQ(combo->GetString(1), "4  D");
    EXPECT_EQ(combo->GetSelCar(), 3);
    EXPECT_EQ(combo->FindCarItem(3), 1);
    EXPECT_EQ(combo->FindCarItem(2), -1);
    combo->SelectCar(2);
    EXPECT_EQ(combo->GetSelCar(), -1);
    // A vehicle not listed selects the first entry only when -1 asks for it.
    combo->FillCarList(2);
    EXPECT_EQ(combo->GetSelCar(), -1);
}

TEST_F(FzComboTest, HidingEmptiesAndShowingRefillsWithTheCurrentVehicle)
{
    CarList list;
    for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma"}) list.AddCar(false)->m_strFileName = name;
    list.SetCurrentCar(1);
    // Filled with vehicle 0 while 1 is current: the selection after Show then proves that the
    // refill asks for the current vehicle and does not restore the old selection.
    combo->FillCarList(0);
    combo->Hide();
    EXPECT_EQ(combo->GetCount(), 0u);
    combo->Show();
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelCar(), 1);
    EXPECT_EQ(combo->GetString(1), "2  Beta");
}

} // namespace
