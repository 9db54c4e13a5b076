// The options, group-number and progress dialogs, filled in as a user does.
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/interchange/VrmlReader.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/SmallDrawDialogs.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <limits>
#include <vector>

using namespace Zeichna;

namespace {

// Points the resources at the English texts of the test language folder. Tests declare it first,
// before any dialog is created.
struct Language {
    Language()
    {
        resources.SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        resources.SetLangFile(L"eng64.dll");
    }
    KZVLib::KZVResourceHandler resources;
};

wxString Text(wxDialog& d, int id)
{
    // The cast gives null for a missing control as well as for one of another type. Both return
    // "?", which fails the comparison instead of crashing the test.
    auto* edit = dynamic_cast<wxTextCtrl*>(ui::FindControl(&d, id));
    return edit ? edit->GetValue() : wxString("?");
}

void Settle()
{
    // wxWidgets deletes destroyed top-level windows later, while it works through pending events.
    // Several rounds are run because handling one event can queue another; without an application
    // object nothing happens.
    for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
}

} // namespace

TEST(SmallDialogsGui, OptionsInDisplayUnitsAndTheShiftOption)
{
    Language language;
    WxDrawDialogs dialogs;
    // The dialog is opened through the handler below, not through this object, so the scope must
    // be alive by then. GroupNumbers calls its dialogs object directly and does without one.
    ScopedDrawDialogs scope(dialogs);
    fw::ScopedRecordingMessages messages;
    // The unit system is global. It is kept here and put back at the end, otherwise later tests
    // would read their lengths in feet.
    const int units = g_LibSettings.m_nUnitSystem;
    g_LibSettings.m_nUnitSystem = 1; // feet
    DrawHandler handler;
    // One foot in metres, so the field must show 1.
    handler.SetSnapUnit(0.3048f);
    int refusals = 0;
    // Runs in place of the user once the dialog is opened modally; the value it returns ends the
    // modal run. Showing the dialog and yielding first lets the fields be filled before they are
    // read.
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.Show();
        wxYield();
        EXPECT_EQ(Text(d, CDxfOptionsDlg::IDC_SNAPUNIT), "1");
        auto* shift = dynamic_cast<wxCheckBox*>(ui::FindControl(&d, CDxfOptionsDlg::IDC_SHIFTADD));
        EXPECT_TRUE(shift && shift->GetValue()) << "pick-add off shows as the Shift option ticked";
        // Too small in display units: refused, the dialog stays.
        ui::drive::TypeOver(ui::FindControl(&d, CDxfOptionsDlg::IDC_TRIANGDIST), "0.00005");
        ui::drive::Click(ui::FindControl(&d, 1));
        // Counted inside the answer, right after the refused click, so a later message could not
        // be mistaken for it.
        refusals = int(messages.service.shown.size());
        // A return code of 0 means that the click on OK has not ended the dialog.
        EXPECT_EQ(d.GetReturnCode(), 0);
        ui::drive::TypeOver(ui::FindControl(&d, CDxfOptionsDlg::IDC_TRIANGDIST), "1");
        // The box shows the opposite of pick-add, so unticking it must leave pick-add on.
        ui::drive::Click(shift);
        ui::drive::Click(ui::FindControl(&d, 1));
        return d.GetReturnCode();
    });
    handler.SetPickAdd(false);
    handler.OptionsDlg(nullptr);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(handler.GetPickAdd());
    // The typed 1 foot is stored as 0.3048, and the untouched snap unit comes back unchanged from
    // its trip through display units.
    EXPECT_NEAR(g_LibSettings.m_fMinTriangDist, 0.3048f, 1e-6f);
    EXPECT_NEAR(handler.GetSnapUnit(), 0.3048f, 1e-6f);
    g_LibSettings.m_nUnitSystem = units;
    g_LibSettings.m_fMinTriangDist = 0.1f;
}

TEST(SmallDialogsGui, DamagedStoredLengthsShowTheBoundAndAreRefused)
{
    Language language;
    fw::ScopedRecordingMessages messages;
    CDxfOptionsDlg dialog(nullptr);
    // Set directly on the dialog, past any check made on typed input.
    dialog.m_fSnapUnit.m_value = std::numeric_limits<float>::quiet_NaN();
    dialog.m_fMinTriangDist.m_value = -2.0f;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.Show();
        wxYield();
        EXPECT_EQ(Text(d, CDxfOptionsDlg::IDC_SNAPUNIT), "0.0001");
        EXPECT_EQ(Text(d, CDxfOptionsDlg::IDC_TRIANGDIST), "0.0001");
        // Showing the bound does not mend the stored value: OK is refused although both fields
        // display an allowed number.
        ui::drive::Click(ui::FindControl(&d, 1));
        EXPECT_EQ(d.GetReturnCode(), 0) << "refused until corrected";
        EXPECT_FALSE(messages.service.shown.empty());
        ui::drive::TypeOver(ui::FindControl(&d, CDxfOptionsDlg::IDC_SNAPUNIT), "0.5");
        ui::drive::TypeOver(ui::FindControl(&d, CDxfOptionsDlg::IDC_TRIANGDIST), "0.2");
        ui::drive::Click(ui::FindControl(&d, 1));
        return d.GetReturnCode();
    });
    EXPECT_EQ(ui::FromWindowId(ui::RunModal(dialog)), ui::IDOK);
    // 0.5 comes back as 0.5, so this test needs a length factor of 1 and relies on the unit system
    // being put back by the test before it.
    EXPECT_FLOAT_EQ(dialog.m_fSnapUnit.m_value, 0.5f);
    EXPECT_FLOAT_EQ(dialog.m_fMinTriangDist.m_value, 0.2f);
}

TEST(SmallDialogsGui, GroupNumbers)
{
    Language language;
    WxDrawDialogs dialogs;
    fw::ScopedRecordingMessages messages;
    struct Case {
        const char* text;
        bool ok;
        uint16_t group;
    };
    // The number is cut to 16 bits: 65537 - 65536 = 1. Text and negative numbers are refused and
    // leave the caller's group at 7.
    for (const Case& c : {Case{"65537", true, 1}, {"12", true, 12}, {"abc", false, 7}, {"-3", false, 7}}) {
        SCOPED_TRACE(c.text);
        bool stayedOpen = false;
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            d.Show();
            wxYield();
            EXPECT_EQ(Text(d, CGroupNrDlg::IDC_GROUP), "7");
            ui::drive::TypeOver(ui::FindControl(&d, CGroupNrDlg::IDC_GROUP), c.text);
            ui::drive::Click(ui::FindControl(&d, 1));
            // A return code other than 0 means OK was accepted. Otherwise the dialog is still open
            // and has to be cancelled, or it would never give a result.
            if (d.GetReturnCode() != 0) return d.GetReturnCode();
            stayedOpen = true;
            ui::drive::Click(ui::FindControl(&d, 2));
            return d.GetReturnCode();
        });
        uint16_t group = 7;
        EXPECT_EQ(dialogs.GroupNrDlg(nullptr, group), c.ok);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(stayedOpen, !c.ok);
    }
}

TEST(SmallDialogsGui, ProgressDialogCancelsOnlyTheMark)
{
    CStatusDlg status;
    status.Create(L"Reading", L"", L"model.wrl");
    KZVLib::CKZVProgressDlg* bar = status.GetDialog();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetWindow(), nullptr);
    struct Case {
        float fraction;
        int position;
    };
    // The percentage is cut off, not rounded: 0.999 gives 99, so 100 appears only when the work is
    // complete. The last case goes back to 0, as the bar itself does not prevent falling values.
    for (const Case& c : {Case{0.5f, 50}, {0.999f, 99}, {1.0f, 100}, {0.0f, 0}}) {
        status.SetProgress(c.fraction, L"stage");
        EXPECT_EQ(bar->GetBarPosition(), c.position) << c.fraction;
    }
    EXPECT_FALSE(status.IsCancelled());
    // Button 2 is Cancel. It only sets the mark that IsCancelled reports; the window stays until
    // Destroy is called, so whoever does the work has to look at the mark.
    ui::drive::Click(ui::FindControl(bar->GetWindow(), 2));
    EXPECT_NE(bar->GetWindow(), nullptr) << "Cancel does not close";
    EXPECT_TRUE(bar->GetWindow()->IsShown());
    EXPECT_TRUE(status.IsCancelled());
    status.Destroy();
    EXPECT_EQ(status.GetDialog(), nullptr);
    // Lets wxWidgets finish deleting the window before the next test starts.
    Settle();
}

namespace {

// The real dialog, watched as the reader drives it.
class WatchedStatus : public CStatusDlg {
public:
    void SetProgress(float fraction, const std::wstring& stage) override
    {
        // The base class goes first, so that the recorded position is the one after this update.
        // The dialog must already exist here, as GetDialog() is used without a check.
        CStatusDlg::SetProgress(fraction, stage);
        positions.push_back(GetDialog()->GetBarPosition());
        // Child 1002 holds the file name. If it is not found, fileLine keeps its old value and the
        // test's comparison fails.
        if (auto* line = dynamic_cast<wxStaticText*>(GetDialog()->GetWindow()->FindWindow(1002)))
            fileLine = line->GetLabel().ToStdWstring();
    }
    std::vector<int> positions;
    std::wstring fileLine;
};

} // namespace

TEST(SmallDialogsGui, VrmlReaderShowsTheFileAndAGrowingBar)
{
    test_support::TempFolder folder;
    std::string text = "#VRML V2.0 utf8\n";
    // Many small shapes give the reader something to report progress on.
    for (int i = 0; i < 40; ++i)
        text += "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
                "coordIndex [ 0 1 2 -1 ] } }\n";
    folder.Write("model.wrl", text);
    CDxfDraw draw;
    WatchedStatus status;
    CVrmlReader reader;
    reader.m_pDraw = &draw;
    // Set before Read. The test never calls Create or Destroy itself, so the reader has to do
    // both.
    reader.SetStatusProgress(&status);
    EXPECT_EQ(reader.Read(folder.Wide("model.wrl")), 1);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(status.positions.empty());
    EXPECT_EQ(status.fileLine, folder.Wide("model.wrl"));
    // Equal neighbours are allowed, since small steps of progress can fall on the same whole
    // percentage.
    for (size_t i = 1; i < status.positions.size(); ++i) EXPECT_GE(status.positions[i], status.positions[i - 1]);
    EXPECT_EQ(status.GetDialog(), nullptr) << "destroyed at the end";
    Settle();
}
