/*
 * Checks the load securing dialog: the table of forces, the colours, the number of lashings
 * required and the rule that entries reach the caller's record only with OK. Open() puts a record
 * into the dialog and initialises it without a modal loop, and the tests then read the cells or
 * operate the controls. Most expected numbers follow from one weight force of 49050 N, which the
 * default friction of 0.2 turns into 9810 N.
 */
#include "program/windows/vehicledata/LoadSecVertDlg.h"

#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Notify.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

using Dlg = CLoadSecVertDlg;

class LoadSecuringDialog : public AppTest {
protected:
    LoadSecuringDialog() : parent(new wxFrame(nullptr, wxID_ANY, "owner")) {}
    ~LoadSecuringDialog() override
    {
        dialog.reset();
        parent->Destroy();
        wxYield();
    }
    void Open(const CLoadSecuring& record = CLoadSecuring())
    {
        dialog = std::make_unique<Dlg>(parent);
        // The record has to be in place before InitDialog(), which fills the controls and the
        // table from it.
        dialog->m_Record = record;
        dialog->InitDialog();
    }
    std::wstring Cell(int row, int column) const { return dialog->Results()->GetCellText(row, column); }
    uint32_t CellColour(int row, int column) const { return dialog->Results()->CellText(row, column); }
    wxString Required() const { return ui::FindControlAs<wxStaticText>(dialog.get(), Dlg::IDC_REQUIRED)->GetLabel(); }
    bool Enabled(int id) const { return ui::FindControl(dialog.get(), id)->IsEnabled(); }
    void Choose(int id, int index) { ui::drive::Select(ui::FindControl(dialog.get(), id), index); }

    wxFrame* parent;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(LoadSecuringDialog, DefaultsShowTheirResults)
{
    Open();
    EXPECT_EQ(Cell(0, 1), L"1.500");
    // Row r of this array is row r + 1 of the table. The third row is the first minus the second,
    // 39240 - 9810 = 29430, and the last one is what remains after the fourth: 29430 - 5638 =
    // 23792. A remainder above 0 is shown in red.
    const wchar_t* rows[7][3] = {
        {L"39240", L"24525", L"24525"}, {L"9810", L"9810", L"9810"}, {L"29430", L"14715", L"14715"},
        {L"5638", L"5638", L"5638"},    {L"0", L"0", L"0"},          {L"0", L"0", L"0"},
        {L"23792", L"9077", L"9077"},
    };
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(r + 1, c + 1), rows[r][c]) << r << " " << c;
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(CellColour(7, c), Dlg::kRed);
        EXPECT_EQ(CellColour(5, c), Dlg::kGreen);
    }
    EXPECT_EQ(Cell(1, 4), L"N");
    EXPECT_EQ(Required(), "(21)");
    EXPECT_EQ(dialog->Results()->GetColumnCount(), 5);
    EXPECT_EQ(dialog->Results()->GetRowCount(), 8);
    EXPECT_TRUE(Enabled(Dlg::IDC_K_FORWARD));
    EXPECT_FALSE(Enabled(Dlg::IDC_K_BACKSIDE));
}

TEST_F(LoadSecuringDialog, StandardPresetAndBlocking)
{
    Open();
    Choose(Dlg::IDC_STANDARD, 3);
    EXPECT_EQ(dialog->m_Record.m_dKForward, 1.6);
    EXPECT_EQ(dialog->m_Record.m_dKBackSide, 1.818);
    EXPECT_FALSE(Enabled(Dlg::IDC_K_FORWARD));
    EXPECT_FALSE(Enabled(Dlg::IDC_K_BACKSIDE));
    // The fourth row grows with the factor: 5638 * 1.6 / 1.5 gives 6014 forward, and 1.818 gives
    // 6833 for the next column.
    EXPECT_EQ(Cell(4, 1), L"6014");
    EXPECT_EQ(Cell(4, 2), L"6833");
    EXPECT_EQ(Required(), "(20)");

    // A fresh dialog drops the preset, so the default remainder of 23792 is back. Blocking the
    // front takes over exactly this amount and leaves 0.
    Open();
    ui::drive::Click(ui::FindControl(dialog.get(), Dlg::IDC_BLOCK_FRONT));
    EXPECT_EQ(Cell(5, 1), L"23792");
    EXPECT_EQ(CellColour(5, 1), Dlg::kGreen);
    EXPECT_EQ(Cell(7, 1), L"0");
    EXPECT_EQ(CellColour(7, 1), Dlg::kGreen);

    // Preset 0 of the language file: "(0.2-0.5)".
    Choose(Dlg::IDC_PRESET, 0);
    // The preset gives a range, and its middle is used: (0.2 + 0.5) / 2 = 0.35.
    EXPECT_DOUBLE_EQ(dialog->m_Record.m_dMue, 0.35);
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(dialog.get(), Dlg::IDC_MUE)->GetValue(), "0.35");

    CLoadSecuring slippery;
    // Friction now holds 0.9 * 49050 = 44145 N, more than the 39240 N needed at most, yet the
    // label still shows 1.
    slippery.m_dMue = 0.9;
    Open(slippery);
    EXPECT_EQ(Required(), "(1)");
}

TEST_F(LoadSecuringDialog, OnlyOkCopiesTheRecordBack)
{
    CLoadSecuring record;
    // Cancel comes first, while the record still holds 0.2; after OK it would hold 0.6 and the
    // check for Cancel could not pass.
    for (const int answer : {wxID_CANCEL, wxID_OK}) {
        ui::ScopedModalAnswer script([answer](wxDialog& d) {
            static_cast<Dlg&>(d).m_Record.m_dMue = 0.6;
            return answer;
        });
        EXPECT_EQ(EditLoadSecuringDlg(parent, record), answer == wxID_OK);
        EXPECT_EQ(record.m_dMue, answer == wxID_OK ? 0.6 : 0.2);
    }
}

TEST_F(LoadSecuringDialog, OutOfRangeEntriesAreRefused)
{
    Open();
    fw::ScopedRecordingMessages messages;
    ui::drive::TypeOver(ui::FindControl(dialog.get(), Dlg::IDC_MUE), "3");
    // The refused entry must cost exactly one message, leave the return code at 0 and keep the old
    // friction in the record.
    ui::drive::Click(ui::FindControl(dialog.get(), ui::IDOK));
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(dialog->GetReturnCode(), 0);
    EXPECT_EQ(dialog->m_Record.m_dMue, 0.2);

    ui::drive::TypeOver(ui::FindControl(dialog.get(), Dlg::IDC_MUE), "0.5");
    ui::drive::Click(ui::FindControl(dialog.get(), ui::IDOK));
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->m_Record.m_dMue, 0.5);
    // OK has also recomputed the results: 0.5 * 49050 = 24525.
    EXPECT_NEAR(dialog->m_Record.m_dResults[CLoadSecuring::kFriction][0], 24525, 0.5);
}

} // namespace
