/*
 * Drives the options sheet as a user would: a test sets the globals, opens the sheet through the
 * fixture's Run, works the controls and closes it with OK or Cancel, then reads the globals and
 * the profile. Run answers the modal call itself, so the user's steps execute while DoModal is
 * waiting for a result. The pages share their state through program globals, which the fixture
 * sets to known values before each test and the Globals member puts back afterwards. A page has to
 * be shown before OK applies it, which is why nearly all tests begin by switching to their page.
 * Derived fixtures add the cars for the colour page and a shortcut for the refresh page.
 */
#include "program/windows/frame/ui/OptionsSheet.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/LanguageSel.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/RefreshOptions.h"
#include "program/windows/frame/ui/OptionGrid.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Every global the sheet edits, put back after each test.
struct Globals {
    // The values are copied in the order of the tuple's types below. A setting added to the list
    // must go into the constructor, the destructor and the tuple at the same place, or values land
    // in the wrong globals.
    Globals()
        : values(g_EndSim, g_bClipCol, g_bCollisionDetection, g_dPenetrationDepth, g_dIntegrStep, g_SaveInter, g_TMax,
                 g_bAutoSecondaryCollisions, g_bSecCollAsPrimary, g_bSecCollUseK, g_SecCollK, g_SecCollVSep, g_dDefMue,
                 g_dDefReakt, g_dDefSchwellen, g_LinBrakeLag, g_nAutoSaveInter, g_bUndoOn, g_UndoRedo.m_nDepth,
                 g_nMabaMode, g_RurovDuration, g_dMabaMaxDisp, g_strVehicleDBDir, g_strProjectComments, g_Mps2Vel,
                 g_Vel2Mps),
          firstPage(COptionsSheet::s_nFirstPage)
    {}
    ~Globals()
    {
        std::tie(g_EndSim, g_bClipCol, g_bCollisionDetection, g_dPenetrationDepth, g_dIntegrStep, g_SaveInter, g_TMax,
                 g_bAutoSecondaryCollisions, g_bSecCollAsPrimary, g_bSecCollUseK, g_SecCollK, g_SecCollVSep, g_dDefMue,
                 g_dDefReakt, g_dDefSchwellen, g_LinBrakeLag, g_nAutoSaveInter, g_bUndoOn, g_UndoRedo.m_nDepth,
                 g_nMabaMode, g_RurovDuration, g_dMabaMaxDisp, g_strVehicleDBDir, g_strProjectComments, g_Mps2Vel,
                 g_Vel2Mps) = values;
        // The length factors are not in the tuple; they go back to metric, the state the fixture
        // also starts from.
        SetLengthUnitFactors(false);
        COptionsSheet::s_nFirstPage = firstPage;
    }
    std::tuple<int32_t, int32_t, int32_t, double, double, int32_t, double, int32_t, int32_t, int32_t, double, double,
               double, double, double, int32_t, int16_t, int32_t, int32_t, int32_t, double, double, std::wstring,
               std::wstring, double, double>
        values;
    int firstPage;
};

// A tool window that counts how it was closed.
class CountingToolWindow : public ToolWindow {
public:
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return true; }
    int32_t Show(int32_t) override { return 1; }
    bool Enable(bool) override { return true; }
    // Closing and destroying both count, so a test sees that the window went away by either route.
    void Close() override { ++closed; }
    void Destroy() override { ++closed; }
    int closed = 0;
};

int CountBodyRebuilds = 0;
void CountRebuild()
{
    ++CountBodyRebuilds;
}

// Opens the sheet over a plain frame, with settings that do not depend on the profile or on an
// earlier test. The static helpers find controls by their id on a given page.
class OptionsSheetTest : public AppTest {
protected:
    OptionsSheetTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        // A fresh program starts on the directories page.
        COptionsSheet::s_nFirstPage = 0;
        // Parameters are made here just when the program has none yet; the lines below rely on the
        // global pointer being set after this.
        if (!g_pRefreshParams) params = std::make_unique<CRefreshParams>();
        g_pRefreshParams->m_RefreshMode = 0;
        g_pRefreshParams->m_nWhen2Save = 0x2;
        g_pRefreshParams->m_dTIncr = 0.5;
        g_pRefreshParams->m_dSIncr = 2;
        g_pRefreshParams->m_dTireMarkLimit = 0.1;
        g_pRefreshParams->m_dImpFactor = 10;
        g_Mps2Vel = 3.6;
        // The factors and the unit index in the app must agree: index 0 is km/h with 3.6.
        g_Vel2Mps = 1 / 3.6;
        g_SecCollK = 0.5;
        g_SecCollVSep = 1;
        g_dDefMue = 0.8;
        g_dDefReakt = 1;
        g_dDefSchwellen = 0.2;
        g_RurovDuration = 0.1;
        g_dMabaMaxDisp = 1;
        g_TMax = 5;
        g_SaveInter = 4;
        g_dIntegrStep = 0.005;
        g_UndoRedo.m_nDepth = 10;
        app.m_nUnitV = 0;
        app.m_nUnitWay = 0;
        SetLengthUnitFactors(false);
        // The callback counts how often a change of the display asks for new vehicle bodies.
        SetBodyStyleChanged(CountRebuild);
    }
    ~OptionsSheetTest() override
    {
        // The callback is removed first, so nothing that happens while the frame goes away reaches
        // the counter.
        SetBodyStyleChanged(nullptr);
        // wxWidgets only queues the deletion of a top-level window, so the event loop gets a turn
        // here.
        frame->Destroy();
        wxYield();
    }

    // Opens a sheet (on page, when given) and lets user drive it; IDOK or IDCANCEL.
    int Run(const std::function<void(COptionsSheet&)>& user,
            const std::function<ui::PropertyPage*(COptionsSheet&)>& page = {})
    {
        // Stands in for the modal loop: the sheet is shown, its pending events run, then the
        // user's steps are called directly. The value returned becomes the result of DoModal.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* sheet = dynamic_cast<COptionsSheet*>(&d);
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            // Zero is neither OK nor Cancel. If it is still there after the steps, no button has
            // closed the sheet, and Run reports Cancel.
            d.SetReturnCode(0);
            d.Show();
            ui::RunPendingEvents();
            user(*sheet);
            // A window hidden before the display mapped it may still read as shown: the code tells.
            const int code = d.GetReturnCode() != 0 ? d.GetReturnCode() : wxID_CANCEL;
            d.Hide();
            return code;
        });
        COptionsSheet sheet(frame);
        // The page is picked before DoModal, so the sheet opens on it and remembers it for the
        // next one.
        if (page) sheet.SetActivePageRemember(page(sheet));
        return sheet.DoModal();
    }
    template <class Page>
    static void Show(COptionsSheet& sheet, Page* page)
    {
        // A failed ASSERT leaves this helper but not the caller, whose later steps still run.
        ASSERT_TRUE(sheet.SetActivePage(sheet.IndexOf(page)));
    }
    static void Ok(COptionsSheet& sheet) { ui::drive::Click(ui::FindControl(&sheet, ui::IDOK)); }
    static void Cancel(COptionsSheet& sheet) { ui::drive::Click(ui::FindControl(&sheet, ui::IDCANCEL)); }
    static wxChoice* Combo(wxWindow* page, int id) { return ui::FindControlAs<wxChoice>(page, id); }
    static wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }
    static bool Checked(wxWindow* page, int id) { return ui::FindControlAs<wxCheckBox>(page, id)->GetValue(); }
    static void Type(wxWindow* page, int id, const char* text)
    {
        // Typing alone leaves the focus in the field; leaving it afterwards lets the page react to
        // the finished text.
        ui::drive::TypeOver(Edit(page, id), text);
        ui::drive::Leave(Edit(page, id));
    }
    // The grid item with that label, counted in grid order.
    static wxPGProperty* Item(OptionGrid& grid, const wxString& label, int nth = 0)
    {
        // nth is counted down on matching labels alone, because the label test comes first. With
        // nth 1 the first match is passed over and the second returned; null means there are too
        // few.
        for (auto it = grid.Grid()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if ((*it)->GetLabel() == label && nth-- == 0) return *it;
        return nullptr;
    }

    // As a member it is built before the constructor body changes the settings, so it holds the
    // values from before the test. It is destroyed after the destructor body, once the frame is
    // gone.
    Globals globals;
    std::unique_ptr<CRefreshParams> params;
    wxFrame* frame;
};

TEST_F(OptionsSheetTest, PagesInOrderAndTheRememberedFirstPage)
{
    Run([](COptionsSheet& sheet) {
        ASSERT_EQ(sheet.GetPageCount(), 7);
        const ui::PropertyPage* order[] = {sheet.m_pPageDirectories, sheet.m_pPageColors,   sheet.m_pPageSimulation,
                                           sheet.m_pPageRefresh,     sheet.m_pPageDefaults, sheet.m_pPageSave,
                                           sheet.m_pPageMaba};
        // RunOptionsSheet takes a page by its index, so this order is part of the interface: index
        // 3 is the refresh page.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(sheet.GetPage(i), order[i]) << i;
        EXPECT_EQ(sheet.GetActivePage(), sheet.m_pPageDirectories);
        EXPECT_EQ(sheet.GetTitle(), LoadAppString(40417));
        EXPECT_EQ(sheet.m_pPageSimulation->GetLabel(), LoadAppString(40410));
    });
    // Neither button is pressed here; Run returns Cancel, and the page is remembered all the same.
    Run([](COptionsSheet& sheet) { EXPECT_EQ(sheet.GetActivePage(), sheet.m_pPageSimulation); },
        [](COptionsSheet& sheet) { return sheet.m_pPageSimulation; });
    // A sheet opened without a page shows the one remembered last.
    Run([](COptionsSheet& sheet) {
        EXPECT_EQ(sheet.GetActivePage(), sheet.m_pPageSimulation);
        Cancel(sheet);
    });
}

TEST_F(OptionsSheetTest, HelpOnAControlPopsUpItsContext)
{
    std::vector<std::pair<uint32_t, uint32_t>> help;
    KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { help.emplace_back(data, command); });
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageMaba);
        wxWindow* control = ui::FindControl(sheet.m_pPageMaba, CPageMaba::IDC_MODEL);
        // F1 asks for help on the control that has the focus, so the focus must have arrived
        // before the key is sent.
        control->SetFocus();
        ui::RunPendingEvents();
        ui::drive::PressKey(control, WXK_F1);
        Cancel(sheet);
    });
    // The handler refers to the local vector, so it is removed before that goes out of scope.
    KZVLib::SetAppHelpHandler(nullptr);
    EXPECT_EQ(help, (std::vector<std::pair<uint32_t, uint32_t>>{{1330u, KZVLib::HELP_CONTEXTPOPUP}}));
}

TEST_F(OptionsSheetTest, TheProfileIsWrittenOnlyAfterOk)
{
    ui::ScopedModalAnswer cancel([](wxDialog& d) {
        auto& sheet = dynamic_cast<COptionsSheet&>(d);
        EXPECT_EQ(sheet.GetActivePage(), sheet.m_pPageRefresh);
        return wxID_CANCEL;
    });
    // The index counts from 0, so 3 opens the fourth page, the one the answer above expects.
    EXPECT_EQ(RunOptionsSheet(frame, 3), ui::IDCANCEL);
    EXPECT_FALSE(profile.HasKey(L"PARAMETERS", L"TMAX"));
    // This answer gives OK without pressing the button, so no page applies anything. The profile
    // is written on the sheet's result alone.
    ui::ScopedModalAnswer ok([](wxDialog&) { return wxID_OK; });
    EXPECT_EQ(RunOptionsSheet(frame), ui::IDOK);
    EXPECT_TRUE(profile.HasKey(L"PARAMETERS", L"TMAX"));
}

TEST_F(OptionsSheetTest, SimulationComboShowsTheStoredValueAndOkStoresItsEntry)
{
    struct Case {
        double tmax;
        int item;
        double stored;
    };
    // The last column is what OK leaves in the global although nobody touched the list: 7 shows
    // entry 4 and is stored as 5, and NaN shows entry 8 and is stored as -1.
    for (const Case c : {Case{-1, 8, -1}, Case{0, 8, -1}, Case{1, 0, 1}, Case{2.5, 1, 2}, Case{5, 4, 5}, Case{7, 4, 5},
                         Case{10, 5, 10}, Case{15, 6, 15}, Case{20, 7, 20}, Case{std::nan(""), 8, -1}}) {
        SCOPED_TRACE(c.tmax);
        g_TMax = c.tmax;
        g_dPenetrationDepth = 0.045;
        // An interval of 7 is not in the list; it shows entry 1 and comes back as 4, as checked at
        // the end.
        g_SaveInter = 7;
        const int result = Run([&, this](COptionsSheet& sheet) {
            Show(sheet, sheet.m_pPageSimulation);
            EXPECT_EQ(Combo(sheet.m_pPageSimulation, CPageSimulation::IDC_TMAX)->GetSelection(), c.item);
            EXPECT_EQ(Combo(sheet.m_pPageSimulation, CPageSimulation::IDC_PENETRATION)->GetSelection(), 3);
            EXPECT_EQ(Combo(sheet.m_pPageSimulation, CPageSimulation::IDC_TMAX)->GetCount(), 9u);
            Ok(sheet);
            // A message here would mean a page refused its own values; its text is added to the
            // failure so the cause can be read.
            for (const auto& m : messages.service.shown) ADD_FAILURE() << fw::ToUtf8(m.text);
        });
        EXPECT_EQ(result, ui::IDOK);
        EXPECT_EQ(g_TMax, c.stored);
        EXPECT_DOUBLE_EQ(g_dPenetrationDepth, 0.045);
        EXPECT_EQ(g_SaveInter, 4);
    }
}

TEST_F(OptionsSheetTest, SecondaryCollisionControlsFollowTheirChecks)
{
    g_bAutoSecondaryCollisions = 0;
    g_bSecCollAsPrimary = 0;
    // Restitution is the stored choice, so its field is the one that opens when the group is
    // switched on.
    g_bSecCollUseK = 1;
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageSimulation);
        wxWindow* page = sheet.m_pPageSimulation;
        auto enabled = [&](int id) { return ui::FindControl(page, id)->IsEnabled(); };
        for (int id : {1171, 1172, 1173, 1174, 1175}) EXPECT_FALSE(enabled(id)) << id;
        // Switching the group on enables the restitution field 1174, while the separation field
        // 1175 waits for its radio button 1173.
        ui::drive::Click(ui::FindControl(page, 1160));
        EXPECT_TRUE(enabled(1171));
        EXPECT_TRUE(enabled(1172));
        EXPECT_TRUE(enabled(1174));
        EXPECT_FALSE(enabled(1175));
        ui::drive::Click(ui::FindControl(page, 1173));
        EXPECT_FALSE(enabled(1174));
        EXPECT_TRUE(enabled(1175));
        // As a primary collision the group needs none of its own values, so all four controls
        // behind the check are disabled.
        ui::drive::Click(ui::FindControl(page, 1171));
        for (int id : {1172, 1173, 1174, 1175}) EXPECT_FALSE(enabled(id)) << id;
        // The separation velocity is shown and read in the display unit.
        EXPECT_EQ(Edit(page, 1175)->GetValue(), "3.6");
        EXPECT_EQ(ui::FindControl(page, 101)->GetLabel(), "km/h");
        // The field is disabled by now but still read at OK: 7.2 km/h / 3.6 gives the 2 m/s
        // expected below.
        Type(page, 1175, "7.2");
        Ok(sheet);
    });
    EXPECT_EQ(g_bAutoSecondaryCollisions, 1);
    EXPECT_EQ(g_bSecCollAsPrimary, 1);
    EXPECT_EQ(g_bSecCollUseK, 0);
    EXPECT_DOUBLE_EQ(g_SecCollVSep, 2.0);
}

TEST_F(OptionsSheetTest, ABadValueIsRefusedAndCancelAppliesNothing)
{
    g_EndSim = 1;
    g_bAutoSecondaryCollisions = 0;
    Run([this](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageSimulation);
        wxWindow* page = sheet.m_pPageSimulation;
        ui::drive::Click(ui::FindControl(page, CPageSimulation::IDC_AUTO));
        // A value of 2 is refused for this field. The text is typed without leaving the field, so
        // the check has to come with OK.
        ui::drive::TypeOver(Edit(page, CPageSimulation::IDC_K), "2");
        Ok(sheet);
        // The code is still the zero set by Run: the refused OK has left the sheet open, and the
        // steps can go on.
        EXPECT_EQ(sheet.GetReturnCode(), 0);
        EXPECT_FALSE(messages.service.shown.empty());
        ui::drive::Click(ui::FindControl(page, CPageSimulation::IDC_ENDSIM));
        Cancel(sheet);
    });
    EXPECT_EQ(g_EndSim, 1);
    EXPECT_EQ(g_SecCollK, 0.5);
    // The group's check was clicked before the refused OK, and still nothing of it was applied. A
    // page must not store part of its values before all of them are accepted.
    EXPECT_EQ(g_bAutoSecondaryCollisions, 0);
}

TEST_F(OptionsSheetTest, APageNeverShownAppliesNothing)
{
    g_nMabaMode = 0xF;
    // 25 is not in the list of depths. Had the save page been shown, OK would have stored 20; so
    // an unchanged 25 proves the page was left out.
    g_UndoRedo.m_nDepth = 25;
    Run([](COptionsSheet& sheet) { Ok(sheet); });
    EXPECT_EQ(g_nMabaMode, 0xF);
    EXPECT_EQ(g_UndoRedo.m_nDepth, 25);
    EXPECT_FALSE(profile.HasKey(L"PARAMETERS", L"UNDO_STEPS"));
}

TEST_F(OptionsSheetTest, VelocityUnitAndLanguageCloseTheToolWindowsOnlyWhenChanged)
{
    CountingToolWindow window;
    // The registration makes the window known to the program under that slot for the length of the
    // test.
    ToolWindowRegistration registration(ToolSlot::BaseValuesDlg, &window);
    // The language already in use closes nothing.
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageDefaults);
        Ok(sheet);
    });
    EXPECT_EQ(window.closed, 0);
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageDefaults);
        // The list index is also the stored unit, so entry 3 selects the factors checked at the
        // end.
        ui::drive::Select(Combo(sheet.m_pPageDefaults, CPageDefaults::IDC_UNITV), 3);
        Ok(sheet);
    });
    // One close for one change. The first sheet, confirmed with the same unit and language, added
    // nothing to the count.
    EXPECT_EQ(window.closed, 1);
    EXPECT_EQ(app.m_nUnitV, 3);
    EXPECT_EQ(g_Mps2Vel, 3.2894736842105265);
    EXPECT_EQ(g_Vel2Mps, 0.304);
}

TEST_F(OptionsSheetTest, DefaultFrictionReachesTheWheelsOnlyWhenChanged)
{
    g_nCars = 2;
    for (int c = 0; c < 2; ++c) {
        g_Cars[c].m_nWheels = 4;
        for (int w = 0; w < 4; ++w) g_Cars[c].m_Sim.mu[w] = 0.8;
    }
    // This wheel has a value of its own, which a sheet confirmed without a change must leave
    // alone.
    g_Cars[1].m_Sim.mu[2] = 0.5;
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageDefaults);
        Ok(sheet);
    });
    EXPECT_EQ(g_Cars[1].m_Sim.mu[2], 0.5);
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageDefaults);
        // The new default differs from the stored 0.8, so OK writes it to the wheels of both cars,
        // and the wheel with 0.5 loses its value as well.
        Type(sheet.m_pPageDefaults, CPageDefaults::IDC_MUE, "0.7");
        Ok(sheet);
    });
    EXPECT_EQ(g_dDefMue, 0.7);
    for (int c = 0; c < 2; ++c)
        for (int w = 0; w < 4; ++w) EXPECT_EQ(g_Cars[c].m_Sim.mu[w], 0.7) << c << w;
}

TEST_F(OptionsSheetTest, UnitSystemActsAtOnceAndTheHeightFollowsIt)
{
    // The profile keeps the height in metres whatever unit is displayed.
    profile.WriteString(L"PARAMETERS", L"COGHEIGHT", L"0.5");
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageDefaults);
        wxWindow* page = sheet.m_pPageDefaults;
        EXPECT_EQ(Edit(page, CPageDefaults::IDC_COGHEIGHT)->GetValue(), "0.500");
        // The selection changes the unit at once, and the height is rewritten in the same step:
        // 0.5 / 0.0254 is 19.685 inches.
        ui::drive::Select(Combo(page, CPageDefaults::IDC_UNITWAY), 1);
        EXPECT_EQ(Edit(page, CPageDefaults::IDC_COGHEIGHT)->GetValue(), "19.685");
        EXPECT_EQ(ui::FindControl(page, CPageDefaults::IDC_COGUNIT)->GetLabel(), LoadAppString(5207));
        Cancel(sheet);
    });
    // The choice has acted; Cancel keeps it and writes nothing.
    EXPECT_EQ(app.m_nUnitWay, 1);
    // One metre is 1 / 0.3048 feet, compared here to the last digit.
    EXPECT_EQ(g_m2Ft, 3.280839895013123);
    EXPECT_FALSE(profile.HasKey(L"PARAMETERS", L"UNITWAY"));
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageDefaults);
        EXPECT_EQ(Edit(sheet.m_pPageDefaults, CPageDefaults::IDC_COGHEIGHT)->GetValue(), "19.685");
        Ok(sheet);
    });
    // The height must come back as exactly 0.5. The rounded text would not give that: 19.685 *
    // 0.0254 is 0.499999.
    EXPECT_EQ(KZVLib::CKZVWinApp::GetProfileDouble(L"PARAMETERS", L"COGHEIGHT", 0), 0.5);
}

TEST_F(OptionsSheetTest, SavePageStoresTheListedDepthAndWritesUndoAtOnce)
{
    g_UndoRedo.m_nDepth = 25;
    g_nAutoSaveInter = 10;
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageSave);
        wxWindow* page = sheet.m_pPageSave;
        // The stored 25 shows the entry below it, number 10 with the text 20, and OK then stores
        // what the list shows.
        EXPECT_EQ(Combo(page, CPageSave::IDC_STEPS)->GetSelection(), 10);
        EXPECT_EQ(Combo(page, CPageSave::IDC_STEPS)->GetString(10), "20");
        EXPECT_EQ(Combo(page, CPageSave::IDC_AUTOSAVE)->GetSelection(), 6);
        ui::drive::Select(Combo(page, CPageSave::IDC_AUTOSAVE), 0);
        Ok(sheet);
    });
    EXPECT_EQ(g_UndoRedo.m_nDepth, 20);
    EXPECT_EQ(g_nAutoSaveInter, 0);
    // Run goes straight to the sheet and not through RunOptionsSheet, so these keys were written
    // by the page itself when OK was pressed.
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"UNDO_STEPS", 0), 20);
    EXPECT_TRUE(profile.HasKey(L"PARAMETERS", L"UNDO_ON"));
}

TEST_F(OptionsSheetTest, MabaModeIsBuiltFromTheChecksAlone)
{
    g_nMabaMode = 0;
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageMaba);
        wxWindow* page = sheet.m_pPageMaba;
        // The dependent check 1331 is closed until 1330 is on. The limit field 1067 needs 1332 in
        // addition.
        EXPECT_FALSE(ui::FindControl(page, 1331)->IsEnabled());
        ui::drive::Click(ui::FindControl(page, 1330));
        EXPECT_FALSE(ui::FindControl(page, 1067)->IsEnabled());
        ui::drive::Click(ui::FindControl(page, 1332));
        EXPECT_TRUE(ui::FindControl(page, 1067)->IsEnabled());
        // The clicks end with 1332 off, 1331 on and 1330 off. 1331 was checked while it was
        // enabled and keeps its check when 1330 closes it again.
        ui::drive::Click(ui::FindControl(page, 1332));
        ui::drive::Click(ui::FindControl(page, 1331));
        ui::drive::Click(ui::FindControl(page, 1330));
        Ok(sheet);
    });
    // The bit of the dependent check is stored even though the check it depends on is off: the
    // mode follows the checks, not what is enabled.
    EXPECT_EQ(g_nMabaMode, 0x4);
}

// The colour page.
class ColourPageTest : public OptionsSheetTest {
protected:
    ColourPageTest()
    {
        g_nCars = 2;
        g_Cars[0].SetBoxName(L"1 Car A");
        // The odd counts try the axle rule: 5 wheels give two axles and 1 wheel gives none.
        g_Cars[0].m_nWheels = 5;
        g_Cars[1].SetBoxName(L"2 Car B");
        g_Cars[1].m_nWheels = 1;
    }
};

TEST_F(ColourPageTest, SlotsAxlesAndTheListOfVehicles)
{
    g_Cars[0].m_Colors[0] = 0x0000FF;
    Run([this](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageColors);
        CPageColors& page = *sheet.m_pPageColors;
        wxChoice* combo = Combo(&page, CPageColors::IDC_SLOT);
        // The list has an entry for each of the 32 slots; those without a vehicle show their
        // number, counted from 1.
        ASSERT_EQ(combo->GetCount(), 32u);
        EXPECT_EQ(combo->GetString(0), "1 Car A");
        EXPECT_EQ(combo->GetString(1), "2 Car B");
        EXPECT_EQ(combo->GetString(2), "- 3 -");
        EXPECT_EQ(combo->GetString(31), "- 32 -");
        // No current vehicle: slot 1.
        EXPECT_EQ(page.GetShownSlot(), 0);
        // Five wheels: two axles of four items each.
        EXPECT_NE(Item(page.Grid(), LoadAppString(273)), nullptr);
        EXPECT_NE(Item(page.Grid(), FormatCountText(281, 2)), nullptr);
        EXPECT_EQ(Item(page.Grid(), FormatCountText(281, 3)), nullptr);
        // Changed in slot 0 before the switch to slot 1. The colour must be kept when the grid is
        // filled with the other slot, and OK must store both.
        page.Grid().Grid()->ChangePropertyValue(Item(page.Grid(), LoadAppString(40481)),
                                                WXVARIANT(wxColour(0, 255, 0)));
        ui::drive::Select(combo, 1);
        EXPECT_EQ(page.GetShownSlot(), 1);
        // One wheel makes no axle, so the item found for the first car is missing here.
        EXPECT_EQ(Item(page.Grid(), LoadAppString(273)), nullptr);
        page.Grid().Grid()->ChangePropertyValue(Item(page.Grid(), LoadAppString(40482)),
                                                WXVARIANT(wxColour(0, 0, 255)));
        // Written straight into the page's copy of slot 0, which is not the one displayed, to
        // bring in a switch value the grid would not produce.
        page.m_Slots[0].tireMarks[1] = 2;
        Ok(sheet);
    });
    // Colours are stored with red in the lowest byte: pure green is 0x00FF00 and pure blue
    // 0xFF0000.
    EXPECT_EQ(g_Cars[0].m_Colors[0], 0x00FF00u);
    EXPECT_EQ(g_Cars[1].m_Colors[1], 0xFF0000u);
    // A switch stored as 2 comes back off.
    EXPECT_FALSE(g_Cars[0].m_bShowTireMarks[1]);
}

// Switching through every slot rebuilds the grid without a repaint while it
// is filled; the one repaint after it is the toolkit's.
TEST_F(ColourPageTest, SwitchingThroughAllSlotsFillsWithoutRepaint)
{
    // Eight wheels give four axles in all 32 slots, so the grid is rebuilt with many items at each
    // switch.
    for (int i = 0; i < 32; ++i) g_Cars[i].m_nWheels = 8;
    Run([](COptionsSheet& sheet) {
        Show(sheet, sheet.m_pPageColors);
        CPageColors& page = *sheet.m_pPageColors;
        wxChoice* combo = Combo(&page, CPageColors::IDC_SLOT);
        int paints = 0;
        page.Grid().Grid()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            ++paints;
            // Skipping passes the event on, so the grid still paints itself and the handler just
            // counts.
            e.Skip();
        });
        for (int slot = 0; slot < 32; ++slot) {
            // SetSelection sends no event in wxWidgets, so the page is told directly. The event
            // loop does not run in between, and a paint counted here would come from the filling
            // itself.
            combo->SetSelection(slot);
            page.OnCommand(ui::CBN_SELCHANGE, CPageColors::IDC_SLOT, combo);
        }
        EXPECT_EQ(paints, 0);
        EXPECT_EQ(page.GetShownSlot(), 31);
        EXPECT_NE(Item(page.Grid(), FormatCountText(282, 4)), nullptr);
        Cancel(sheet);
    });
}

// Answers the file dialog as the test says.
struct ScriptedFileDialog : FileDialogService {
    bool Show(void*, const FileDialogSetup&, std::wstring& chosen) override
    {
        ++shown;
        // An empty answer plays the cancelled dialog and leaves the caller's path untouched.
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    }
    std::wstring answer;
    int shown = 0;
};

// The page holds its chooser as a plain function pointer, which cannot carry captured values, so
// the answer is passed through this global.
std::wstring g_chosenFolder;
std::wstring ChooseScripted(wxWindow*, const std::wstring& title)
{
    EXPECT_EQ(title, L"Select Database directory");
    return g_chosenFolder;
}

TEST_F(OptionsSheetTest, DirectoriesPageKeepsThePathWhenTheChooserIsCancelled)
{
    g_strVehicleDBDir = L"/data/vehicles/db.dbf";
    ScriptedFileDialog dialog;
    SetFileDialogService(&dialog);
    // The chooser is a static of the page and outlives the sheet, so the former one is kept and
    // put back at the end.
    auto* previousChooser = CPageDirectories::s_ChooseFolder;
    CPageDirectories::s_ChooseFolder = ChooseScripted;
    Run([&, this](COptionsSheet& sheet) {
        wxWindow* page = sheet.m_pPageDirectories;
        ui::drive::Click(ui::FindControl(page, CPageDirectories::IDC_CHANGE));
        // The dialog did open, and its cancelled answer left the path in the field as it was.
        EXPECT_EQ(dialog.shown, 1);
        EXPECT_EQ(Edit(page, CPageDirectories::IDC_DBDIR)->GetValue(), "/data/vehicles/db.dbf");
        // A cancelled folder chooser runs no conversion.
        g_chosenFolder.clear();
        ui::drive::Click(ui::FindControl(page, CPageDirectories::IDC_CONVERT));
        EXPECT_TRUE(messages.service.shown.empty());
        Type(page, CPageDirectories::IDC_COMMENTS, "seen at night");
        Ok(sheet);
    });
    EXPECT_EQ(g_strVehicleDBDir, L"/data/vehicles/db.dbf");
    EXPECT_EQ(g_strProjectComments, L"seen at night");
    // From here the dialog returns a file, and the same button followed by OK must store it.
    dialog.answer = L"/data/other/db2.dbf";
    Run([&](COptionsSheet& sheet) {
        ui::drive::Click(ui::FindControl(sheet.m_pPageDirectories, CPageDirectories::IDC_CHANGE));
        Ok(sheet);
    });
    EXPECT_EQ(g_strVehicleDBDir, L"/data/other/db2.dbf");
    // The service is a local object, so the program has to let go of it before the test returns.
    SetFileDialogService(nullptr);
    CPageDirectories::s_ChooseFolder = previousChooser;
}

// The refresh page.
class RefreshPageTest : public OptionsSheetTest {
protected:
    // Opens the sheet on the refresh page and hands both to the steps, which need the sheet for OK
    // and Cancel.
    void RunRefresh(const std::function<void(CPageRefresh&, COptionsSheet&)>& user)
    {
        Run([&](COptionsSheet& sheet) {
            Show(sheet, sheet.m_pPageRefresh);
            user(*sheet.m_pPageRefresh, sheet);
        });
    }
    static bool Shown(wxWindow* page, int id) { return ui::FindControl(page, id)->IsShown(); }
};

TEST_F(RefreshPageTest, PositionChecksShowAndHideTheCriterion)
{
    g_pRefreshParams->m_RefreshMode = 0x1;
    RunRefresh([](CPageRefresh& page, COptionsSheet& sheet) {
        EXPECT_FALSE(Shown(&page, 1046));
        // Checks 970 and 971 exclude each other. The increment field 1046 belongs to 971 and
        // appears with it.
        ui::drive::Click(ui::FindControl(&page, 971));
        EXPECT_FALSE(Checked(&page, 970));
        EXPECT_TRUE(Shown(&page, 1046));
        EXPECT_TRUE(Shown(&page, 1000));
        ui::drive::Click(ui::FindControl(&page, 970));
        EXPECT_FALSE(Checked(&page, 971));
        EXPECT_FALSE(Shown(&page, 1046));
        // The second click takes 970 off again. Clearing it must not bring the field of 971 back.
        ui::drive::Click(ui::FindControl(&page, 970));
        EXPECT_FALSE(Shown(&page, 1046));
        ui::drive::Click(ui::FindControl(&page, 975));
        EXPECT_TRUE(Shown(&page, 405));
        // Checks 973 and 975 form a second pair of the same kind, with control 405 shown for 975.
        ui::drive::Click(ui::FindControl(&page, 973));
        EXPECT_FALSE(Checked(&page, 975));
        EXPECT_FALSE(Shown(&page, 405));
        Cancel(sheet);
    });
}

TEST_F(RefreshPageTest, IncrementsBarsAndTheCriterionAtOk)
{
    g_pRefreshParams->m_RefreshMode = 0x2;
    g_pRefreshParams->m_nWhen2Save = 0x4;
    RunRefresh([](CPageRefresh& page, COptionsSheet& sheet) {
        EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(&page, 1037)->GetValue());
        // One step of the bar is 0.1, so position 7 reads 0.70.
        page.OnHScroll(CPageRefresh::IDC_TBAR, RefreshOptions::kThumbPosition, 7);
        EXPECT_EQ(Edit(&page, 1046)->GetValue(), "0.70");
        page.OnHScroll(CPageRefresh::IDC_TBAR, RefreshOptions::kThumbPosition, 195);
        // From 19.5 a page to the right would pass the end; the value stops at 20.00.
        page.OnHScroll(CPageRefresh::IDC_TBAR, RefreshOptions::kPageRight, 0);
        EXPECT_EQ(Edit(&page, 1046)->GetValue(), "20.00");
        // Typed text can exceed the range of the bar. 50 is brought down to the same limit, and 20
        // is stored.
        Type(&page, 1046, "50");
        ui::drive::Click(ui::FindControl(&page, 1036));
        page.Grid().Grid()->ChangePropertyValue(Item(page.Grid(), LoadAppString(40093)), wxVariant(true));
        Ok(sheet);
    });
    EXPECT_EQ(g_pRefreshParams->m_dTIncr, 20.0);
    // 0xA is 0x8 and 0x2 together, from the radio button and the grid item chosen above; the
    // former 0x4 is gone.
    EXPECT_EQ(g_pRefreshParams->m_nWhen2Save, 0xA);
    // Bits 0x4 and 0x1 together select another radio button than 0x4 alone did.
    g_pRefreshParams->m_nWhen2Save = 0x5;
    RunRefresh([](CPageRefresh& page, COptionsSheet& sheet) {
        EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(&page, 1038)->GetValue());
        Cancel(sheet);
    });
}

TEST_F(RefreshPageTest, DistanceInImperialUnitsAndBackAfterLeavingThePage)
{
    app.m_nUnitWay = 1;
    // The unit index and the length factors are separate state and have to be set as a pair, or
    // the page would convert with metric factors.
    SetLengthUnitFactors(true);
    g_pRefreshParams->m_RefreshMode = 0x2;
    g_pRefreshParams->m_nWhen2Save = 0x4;
    RunRefresh([](CPageRefresh& page, COptionsSheet& sheet) {
        // The stored 2 m times 3.28084 gives 6.56 feet after rounding to two decimals.
        EXPECT_EQ(Edit(&page, 1047)->GetValue(), "6.56");
        // This entry is dropped when the page is left without OK, so it must not appear in the
        // result.
        Type(&page, 1047, "9");
        // Leaving and coming back shows the stored increment.
        Show(sheet, sheet.m_pPageColors);
        Show(sheet, &page);
        EXPECT_EQ(Edit(&page, 1047)->GetValue(), "6.56");
        Ok(sheet);
    });
    // The rounded text is converted back: 6.56 * 0.3048 is 1.999488, not the 2 m stored before.
    EXPECT_NEAR(g_pRefreshParams->m_dSIncr, 1.999488, 1e-12);
}

TEST_F(RefreshPageTest, DisplayBitsGoThroughSetRefreshModeAndOnlyThePagesOwn)
{
    // 0x20000 and 0x80000000 are not changed by the items used here and have to survive OK.
    // 0x20000000 belongs to an item that shows the opposite of its bit.
    g_pRefreshParams->m_RefreshMode = 0x20000 | 0x20000000 | 0x80000000u;
    CountBodyRebuilds = 0;
    RunRefresh([](CPageRefresh& page, COptionsSheet& sheet) {
        wxPGProperty* inverted = Item(page.Grid(), LoadAppString(132));
        ASSERT_NE(inverted, nullptr);
        EXPECT_FALSE(inverted->GetValue().GetBool());
        page.Grid().Grid()->ChangePropertyValue(inverted, wxVariant(true));
        page.Grid().Grid()->ChangePropertyValue(Item(page.Grid(), LoadAppString(40090)), wxVariant(true));
        Ok(sheet);
    });
    // Switching the inverted item on has cleared 0x20000000, and the other item has added 0x10.
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0x20000u | 0x10 | 0x80000000u);
    EXPECT_EQ(CountBodyRebuilds, 0);
    RunRefresh([](CPageRefresh& page, COptionsSheet& sheet) {
        page.Grid().Grid()->ChangePropertyValue(Item(page.Grid(), LoadAppString(6258)), wxVariant(true));
        Ok(sheet);
    });
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0x20000u | 0x10 | 0x40000000 | 0x80000000u);
    // Setting 0x40000000 asks for one rebuild of the bodies. The bits changed in the first run
    // asked for none.
    EXPECT_EQ(CountBodyRebuilds, 1);
}

// Values a damaged profile or project leaves behind: every page shows them
// and OK stores nothing that is no number.
TEST_F(OptionsSheetTest, DamagedSettingsShowTheirFallbackAndStoreNoNonFiniteValue)
{
    g_nCars = 1;
    // Far more wheels than a car can hold; the colour page has to limit the count before it builds
    // its axles.
    g_Cars[0].m_nWheels = 200;
    g_Cars[0].m_Colors[0] = 0xFF123456u;
    app.m_nUnitV = 99;
    g_UndoRedo.m_nDepth = 10000;
    g_SaveInter = -1;
    g_nAutoSaveInter = -5;
    g_dIntegrStep = std::nan("");
    g_dPenetrationDepth = INFINITY;
    g_TMax = -INFINITY;
    g_pRefreshParams->m_dTIncr = std::nan("");
    g_pRefreshParams->m_dSIncr = INFINITY;
    profile.WriteString(L"PARAMETERS", L"COGHEIGHT", L"abc");
    g_SecCollK = std::nan("");
    g_RurovDuration = INFINITY;
    Run([](COptionsSheet& sheet) {
        // Showing each page matters twice: it must cope with the damaged values, and a page not
        // shown would store nothing at OK.
        for (int i = 0; i < sheet.GetPageCount(); ++i) ASSERT_TRUE(sheet.SetActivePage(i)) << i;
        EXPECT_EQ(Combo(sheet.m_pPageDefaults, CPageDefaults::IDC_UNITV)->GetSelection(), 0);
        // A depth of 10000 shows the last entry, number 13, and is stored as 50.
        EXPECT_EQ(Combo(sheet.m_pPageSave, CPageSave::IDC_STEPS)->GetSelection(), 13);
        EXPECT_EQ(Combo(sheet.m_pPageSimulation, CPageSimulation::IDC_SAVEINTER)->GetSelection(), 1);
        EXPECT_EQ(Edit(sheet.m_pPageDefaults, CPageDefaults::IDC_COGHEIGHT)->GetValue(), "0.000");
        Ok(sheet);
    });
    EXPECT_TRUE(std::isfinite(g_dIntegrStep));
    EXPECT_TRUE(std::isfinite(g_dPenetrationDepth));
    // Minus infinity shows the entry for -1, which is then stored as a plain number.
    EXPECT_EQ(g_TMax, -1);
    EXPECT_TRUE(std::isfinite(g_pRefreshParams->m_dTIncr));
    EXPECT_TRUE(std::isfinite(g_pRefreshParams->m_dSIncr));
    EXPECT_EQ(g_UndoRedo.m_nDepth, 50);
    EXPECT_EQ(app.m_nUnitV, 0);
    // Fields that held no finite number come back with a bound: -1 here, and 0.001 for the
    // duration.
    EXPECT_EQ(g_SecCollK, -1);
    EXPECT_EQ(g_RurovDuration, 0.001);
    // The default of 1 tells a stored zero from a missing key: 0 can only come from the profile.
    EXPECT_EQ(KZVLib::CKZVWinApp::GetProfileDouble(L"PARAMETERS", L"COGHEIGHT", 1), 0.0);
}

} // namespace
