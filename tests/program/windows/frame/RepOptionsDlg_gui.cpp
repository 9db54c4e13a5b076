/*
 * Runs the report options dialog through RunReportOptions once per table row and answers it from a
 * scripted modal callback. A row prepares the PROTSETTINGS profile entry, compares the ticks the
 * dialog starts with, clicks some items and leaves by OK or Cancel. The entry read back afterwards
 * holds one bit per list item, bit 0 for the first.
 */
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/windows/frame/ui/RepOptionsDlg.h"
#include "tests/program/app/AppTestSupport.h"

namespace {

using ReportOptions = AppTest;

std::vector<bool> Ticks(wxDialog& d)
{
    std::vector<bool> ticks;
    auto* list = ui::FindControlAs<wxCheckListBox>(&d, CRepOptionsDlg::IDC_SECTIONS);
    // A missing list yields an empty vector, so the comparison with the expected ticks fails.
    for (unsigned i = 0; list && i < list->GetCount(); ++i) ticks.push_back(list->IsChecked(i));
    return ticks;
}

TEST_F(ReportOptions, StoredOnOkOnly)
{
    const struct {
        const char* what;
        int stored; // -1: no entry
        std::vector<bool> shown;
        std::vector<int> toggle; // items clicked
        bool ok;
        int after; // -1: still no entry
    } cases[] = {
        {"no entry: the first five", -1, {1, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 2, 3, 4}, true, 0},
        {"bits above the eighth are dropped", 0x1FF, {1, 1, 1, 1, 1, 1, 1, 1}, {}, true, 0xFF},
        {"cancel writes nothing", -1, {1, 1, 1, 1, 1, 0, 0, 0}, {7}, false, -1},
        {"one more section", 0x3, {1, 1, 0, 0, 0, 0, 0, 0}, {6}, true, 0x43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry left by the row before has to go, or a row with stored -1 would not start
        // without one.
        profile.DeleteKey(L"PARAMETERS", L"PROTSETTINGS");
        if (c.stored >= 0) profile.WriteInt(L"PARAMETERS", L"PROTSETTINGS", c.stored);
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.InitDialog();
            EXPECT_EQ(Ticks(d), c.shown);
            auto* list = ui::FindControlAs<wxCheckListBox>(&d, CRepOptionsDlg::IDC_SECTIONS);
            EXPECT_EQ(list->GetString(2), " " + wxString(Str(40087)));
            // A click flips one bit: 0x3 with item 6 ticked becomes 0x3 + 0x40 = 0x43.
            for (const int item : c.toggle) ui::drive::Tick(list, item);
            ui::drive::Click(ui::FindControl(&d, c.ok ? ui::IDOK : ui::IDCANCEL));
            return d.GetReturnCode();
        });
        EXPECT_EQ(RunReportOptions(nullptr), c.ok);
        EXPECT_EQ(answer.Count(), 1);
        // The default of -1 tells a missing entry from a stored 0.
        EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"PROTSETTINGS", -1), c.after);
    }
}

} // namespace
