/*
 * Opens the settings dialog, plays its user and checks what the buttons write to the profile and
 * to the program's globals. A test first fills the profile where it needs to, then Run shows the
 * dialog and hands it to a function that changes rows and presses buttons. The checks follow after
 * the dialog is gone. Apply and Save differ in what they store, so the tests look at keys that
 * must be there and at keys that must not.
 */
#include "program/windows/frame/ui/DefaultSettingsDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/Parameters.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ui/OptionGrid.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/frame.h>

#include <cmath>
#include <functional>
#include <tuple>

namespace {

// Holds the surroundings of the dialog: a parent frame, refresh parameters and two counted
// vehicles. The globals listed in kept and the vehicle count are put back afterwards; colours in
// g_Cars and an already existing g_pRefreshParams are not.
class DefaultSettingsTest : public AppTest {
protected:
    DefaultSettingsTest()
        : frame(new wxFrame(nullptr, wxID_ANY, "plan view")),
          kept(g_dDefMue, g_dDefReakt, g_dDefSchwellen, g_strVehicleDBDir, g_bDefaultBodyStyle)
    {
        // The lines below use g_pRefreshParams at once, so this relies on the new object entering
        // itself there. An object that already exists is used as it is and not owned here.
        if (!g_pRefreshParams) params = std::make_unique<CRefreshParams>();
        g_pRefreshParams->m_RefreshMode = 0;
        g_pRefreshParams->m_nWhen2Save = 0;
        g_nCars = 2;
    }
    ~DefaultSettingsTest() override
    {
        std::tie(g_dDefMue, g_dDefReakt, g_dDefSchwellen, g_strVehicleDBDir, g_bDefaultBodyStyle) = kept;
        // The two vehicles were only counted for the dialog: a later program must not find them.
        g_nCars = keptCars;
        // Destroy only marks a frame for deletion; wxYield lets the event loop carry it out before
        // the next test.
        frame->Destroy();
        wxYield();
    }
    void Run(const std::function<void(CDefaultSettingsDlg&)>& user)
    {
        // The function runs in place of the modal loop, with the dialog really shown so that its
        // controls exist and react. The result is wxID_CANCEL in every case, so what gets stored
        // comes from the buttons pressed and not from how the dialog ended.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* dialog = dynamic_cast<CDefaultSettingsDlg*>(&d);
            if (!dialog) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            user(*dialog);
            d.Hide();
            return wxID_CANCEL;
        });
        CDefaultSettingsDlg dialog(frame);
        ui::RunModal(dialog);
    }
    // Finds a row by its visible label, child rows included, and takes the first match. It returns
    // null when no row has that label.
    static wxPGProperty* Item(OptionGrid& grid, const wxString& label)
    {
        for (auto it = grid.Grid()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if ((*it)->GetLabel() == label) return *it;
        return nullptr;
    }
    static void Press(wxWindow* d, int id) { ui::drive::Click(ui::FindControl(d, id)); }

    wxFrame* frame;
    std::unique_ptr<CRefreshParams> params;
    std::tuple<double, double, double, std::wstring, int16_t> kept;
    // This initializer runs before the constructor's body, so it still reads the count from before
    // the body sets it to 2.
    int keptCars = g_nCars;
};

TEST_F(DefaultSettingsTest, EmptyProfileSaveWritesTheNegatedDxfRowsAndTheRebuiltDisplaySet)
{
    Run([](CDefaultSettingsDlg& d) {
        EXPECT_TRUE(Item(d.Grid(), LoadAppString(42422))->GetValue().GetBool());
        EXPECT_TRUE(Item(d.Grid(), LoadAppString(42423))->GetValue().GetBool());
        Press(&d, CDefaultSettingsDlg::IDC_SAVE);
    });
    // The two rows were ticked and are stored as 0, so the profile holds the opposite of what the
    // row shows. The default of 9 tells a missing key from a stored 0.
    EXPECT_EQ(profile.GetInt(L"DXFIMPORT", L"READUNREFERENCEDBLOCKS", 9), 0);
    EXPECT_EQ(profile.GetInt(L"DXFEXPORT", L"WRITEUNREFERENCEDBLOCKS", 9), 0);
    // REFRESHMODE 4216: bit 0x1000 has no row.
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"REFRESHMODE", 0), 120);
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"TESKER", L""), L"c:\\");
}

TEST_F(DefaultSettingsTest, MarkModeIsCarriedThroughApply)
{
    struct Case {
        int32_t when2Save;
        uint32_t bit2;
        int16_t when2SaveApplied;
    };
    // Both cases start from 0x12 in the profile. With 8 no mark position is chosen, so bit 0x2 is
    // dropped and 0x10 remains; 12 = 8 + 4 names a position, so 0x2 stays.
    for (const Case c : {Case{8, 0, 8}, Case{12, 0x2, 12}}) {
        SCOPED_TRACE(c.when2Save);
        profile.WriteInt(L"PARAMETERS", L"REFRESHMODE", 0x2 | 0x10);
        profile.WriteInt(L"PARAMETERS", L"WHEN2SAVE", c.when2Save);
        Run([](CDefaultSettingsDlg& d) { Press(&d, CDefaultSettingsDlg::IDC_APPLY); });
        EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0x10 | c.bit2);
        EXPECT_EQ(g_pRefreshParams->m_nWhen2Save, c.when2SaveApplied);
    }
}

TEST_F(DefaultSettingsTest, ApplyWritesOnlyItsTwoKeysAndChangedColourRows)
{
    g_Cars[4].m_Colors[0] = 0x123456;
    profile.WriteInt(L"PARAMETERS", L"REFRESHMODE", 0x20000000);
    Run([](CDefaultSettingsDlg& d) {
        wxPGProperty* inverted = Item(d.Grid(), LoadAppString(132));
        // The row shows the opposite of bit 0x20000000: the bit is set and the row is unticked.
        // Ticking it must clear the bit.
        EXPECT_FALSE(inverted->GetValue().GetBool());
        d.Grid().Grid()->ChangePropertyValue(inverted, wxVariant(true));
        d.Grid().Grid()->ChangePropertyValue(d.Grid().Grid()->FindItem(CDefaultSettingsDlg::kFirstColourItem + 1),
                                             WXVARIANT(wxColour(255, 0, 0)));
        d.Grid().Grid()->ChangePropertyValue(Item(d.Grid(), LoadAppString(42420)), wxVariant(0.7));
        Press(&d, CDefaultSettingsDlg::IDC_APPLY);
        Press(&d, CDefaultSettingsDlg::IDC_CLOSE);
    });
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode & 0x20000000u, 0u);
    // The colour is kept with red in the lowest byte, so (255, 0, 0) becomes 0x0000FF. The second
    // colour row belongs to g_Cars[1].
    EXPECT_EQ(g_Cars[1].m_Colors[0], 0x0000FFu);
    // An untouched row is not applied.
    EXPECT_EQ(g_Cars[4].m_Colors[0], 0x123456u);
    // Apply brings 0.7 into the running program but leaves DEFMUE out of the profile, as the
    // missing key below shows.
    EXPECT_EQ(g_dDefMue, 0.7);
    EXPECT_TRUE(profile.HasKey(L"PARAMETERS", L"AUTOCHECKFORUPDATES"));
    EXPECT_TRUE(profile.HasKey(L"KINVST", L"USEDBLCLICK"));
    EXPECT_FALSE(profile.HasKey(L"PARAMETERS", L"DEFMUE"));
    EXPECT_FALSE(profile.HasKey(L"KFZ", L"KFZ1VORD"));
}

TEST_F(DefaultSettingsTest, SaveWritesEveryColourRowWithHalfItsComponentsAsRear)
{
    WriteVehicleColorSetting(3, kFrontColor, 255, 0, 0);
    // No row is touched before saving, so the rear colour is written from the front colour alone:
    // 255 / 2 = 127 in whole numbers.
    Run([](CDefaultSettingsDlg& d) { Press(&d, CDefaultSettingsDlg::IDC_SAVE); });
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(ReadVehicleColorSetting(3, kRearColor, &r, &g, &b));
    EXPECT_EQ(std::tie(r, g, b), std::make_tuple(uint8_t(127), uint8_t(0), uint8_t(0)));
}

// Damaged profile entries show and save as something the program can use.
TEST_F(DefaultSettingsTest, DamagedProfileValuesNeverReachTheProgramAsNoNumber)
{
    // "abc" is no number at all, while the C library's number parsing accepts "nan" and "inf" and
    // turns "1e999" into infinity. A check of the syntax alone would therefore not be enough.
    for (const wchar_t* text : {L"abc", L"nan", L"inf", L"-inf", L"1e999"}) {
        SCOPED_TRACE(fw::ToUtf8(text));
        profile.WriteString(L"PARAMETERS", L"DEFMUE", text);
        profile.WriteString(L"PARAMETERS", L"DEFREACT", text);
        profile.WriteString(L"REFRESH", L"GRID_MAINLINE", L"-1");
        profile.WriteString(L"PARAMETERS", L"REFRESHMODE", text);
        Run([](CDefaultSettingsDlg& d) { Press(&d, CDefaultSettingsDlg::IDC_SAVE); });
        EXPECT_TRUE(std::isfinite(g_dDefMue));
        EXPECT_TRUE(std::isfinite(g_dDefReakt));
        EXPECT_TRUE(std::isfinite(KZVLib::CKZVWinApp::GetProfileDouble(L"PARAMETERS", L"DEFMUE", 0)));
        // The stored -1 has all bits set; only the lower 24 are kept as a colour.
        EXPECT_EQ(g_pRefreshParams->m_GridColor, 0xFFFFFFu);
    }
}

} // namespace
