// The layer dialog filled in as a user does: icons and colours clicked in
// the list, label edits, the buttons, OK and Cancel.
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/DrawColorPopup.h"
#include "zeichna/propui/ui/LayerDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <functional>

using namespace Zeichna;

namespace {

// "0", Doors, Walls (red, locked, current, 12 entities), Windows.
struct Drawing {
    Drawing()
    {
        // The drawing already holds layer "0" and the names come in alphabetical order, so Walls
        // lands at index 2. The tests use these indexes as row numbers.
        for (const wchar_t* name : {L"Doors", L"Walls", L"Windows"}) Table().AddItem(new Layer(name), 1);
        walls = static_cast<Layer*>(Table().GetItem(2));
        // Layer colours keep red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
        walls->SetColor(0x0000FF);
        walls->SetLocked(true);
        // The references stand in for entities. They make the layer count as used, which keeps the
        // dialog from deleting it.
        for (int i = 0; i < 12; ++i) walls->AddReference();
        Table().Activate(2);
    }
    // Nothing else would drop the references added by hand. The body runs before draw is
    // destroyed, so walls is still valid, provided that no test lets the dialog really remove that
    // layer.
    ~Drawing()
    {
        while (walls->GetReferenceCount() > 0) walls->RemoveReference();
    }
    SymbolTable& Table() const { return *draw.GetLayers(); }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (size_t i = 0; i < Table().GetNumItems(); ++i) names.push_back(Table().GetItem(i)->GetName());
        return names;
    }
    CDxfDraw draw;
    Layer* walls = nullptr;
};

// Runs posted events in five rounds, so that events posted by the handlers of one round are
// handled in the next, and then yields for those of the window system.
void Settle()
{
    for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
    wxYield();
}

// Opens the layer dialog on the drawing and lets user act in place of its modal loop. The answer
// object takes over modal dialogs as long as it is in scope, and one that is not a CLayerDlg gets
// Cancel. What user returns becomes the modal result, which DxfLayersDlg turns into its own:
// pressing button 1 gives 1, pressing button 2 gives 0.
int RunLayers(Drawing& drawing, std::function<int(CLayerDlg&)> user)
{
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* dialog = dynamic_cast<CLayerDlg*>(&d);
        if (!dialog) return int(wxID_CANCEL);
        // No modal loop runs, so the dialog has to be shown and its events handled here before the
        // user's part can click into it.
        d.Show();
        Settle();
        const int result = user(*dialog);
        d.Hide();
        return result;
    });
    return DxfLayersDlg(&drawing.draw);
}

// Gives a point 8 pixels right of and below the cell's top left corner, which hits the icon or
// colour square there. Rows count from 0.
wxPoint In(CLayerList* list, int row, int column)
{
    const RECT cell = list->CellRect(row, column);
    return wxPoint(cell.left + 8, cell.top + 8);
}

// Needs both press and release on the same cell, because the list selects and toggles only on
// release.
void ClickCell(CLayerList* list, int row, int column)
{
    ui::drive::MousePress(list, In(list, row, column));
    ui::drive::MouseRelease(list, In(list, row, column));
    Settle();
}

// Clicks a button and returns the dialog's return code. That code stays 0 while the dialog is
// open, so a refused OK can be told from an accepted one.
int Press(wxDialog& d, int id)
{
    ui::drive::Click(ui::FindControl(&d, id));
    Settle();
    return d.GetReturnCode();
}

// The id must name a wxCheckBox, since the result of the cast is used directly.
bool Checked(wxDialog& d, int id)
{
    return dynamic_cast<wxCheckBox*>(ui::FindControl(&d, id))->GetValue();
}

} // namespace

TEST(LayerDlgGui, IconsAndColoursClickedInTheList)
{
    propui_test::EnglishStrings language;
    Drawing drawing;
    // The lambda returns int, and gtest's ASSERT macros only work in functions returning void.
    // Checks that must stop it therefore use ADD_FAILURE and return 0.
    const int ok = RunLayers(drawing, [&](CLayerDlg& d) -> int {
        CLayerList* list = d.GetList();
        EXPECT_EQ(list->GetCurrentRow(), 2);
        EXPECT_TRUE(Checked(d, CLayerDlg::IDC_LOCKED));
        EXPECT_FALSE(ui::FindControl(&d, CLayerDlg::IDC_DELETE)->IsEnabled()) << "current and used";
        // The lock of Windows, not current: it becomes current, locked, and the box follows.
        ClickCell(list, 3, kLayerColumnLock);
        EXPECT_EQ(list->GetCurrentRow(), 3);
        EXPECT_TRUE(list->m_rows.Rows()[3].m_bLocked);
        EXPECT_TRUE(Checked(d, CLayerDlg::IDC_LOCKED));
        // A press alone on an icon neither selects nor toggles.
        ui::drive::MousePress(list, In(list, 1, kLayerColumnOff));
        EXPECT_EQ(list->GetCurrentRow(), 3);
        EXPECT_FALSE(list->m_rows.Rows()[1].m_bOff);
        ui::drive::MouseRelease(list, In(list, 1, kLayerColumnOff));
        Settle();
        // The release does both at once: Doors becomes the current row and is switched off, and
        // the check box then shows the state of Doors.
        EXPECT_TRUE(list->m_rows.Rows()[1].m_bOff);
        EXPECT_TRUE(Checked(d, CLayerDlg::IDC_OFF));
        // The colour square of Walls: framed black, filled red, in a 50-pixel column.
        list->Refresh();
        // Paints at once, so the buffer read below shows the present rows.
        list->Update();
        const RECT cell = list->CellRect(2, kLayerColumnColor);
        const gdi::Bitmap* pixels = list->Buffer().GetPixels();
        if (!pixels) {
            ADD_FAILURE() << "nothing painted";
            return 0;
        }
        // Pixels keep red in the high byte, the reverse of layer colours, so red reads 0xFF0000
        // here. The mask drops the top byte. Offset (8,8) lies in the filling, (2,2) on the frame,
        // and (14,8) already on the white beside the square.
        EXPECT_EQ(pixels->Row(cell.top + 8)[cell.left + 8] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(pixels->Row(cell.top + 2)[cell.left + 2] & 0xFFFFFF, 0u);
        EXPECT_EQ(pixels->Row(cell.top + 8)[cell.left + 14] & 0xFFFFFF, 0xFFFFFFu);
        // Its popup opens with the row's colour; blue is chosen.
        ClickCell(list, 2, kLayerColumnColor);
        CXTPDrawColorPopup* popup = list->GetColorPopup();
        if (!popup) {
            ADD_FAILURE() << "no popup";
            return 0;
        }
        const COLOR_CELL* blue = nullptr;
        // Looks for the ticked cell and for blue in one pass. Only the first blue cell is kept, in
        // case the colour occurs more than once.
        for (const COLOR_CELL& c : popup->Model().Cells()) {
            if (c.bChecked) {
                EXPECT_EQ(c.clr, 0x0000FFu) << "the row's colour is ticked";
            }
            if (c.clr == 0xFF0000 && !blue) blue = &c;
        }
        if (!blue) {
            ADD_FAILURE() << "no blue";
            return 0;
        }
        const wxPoint at((blue->rect.left + blue->rect.right) / 2, (blue->rect.top + blue->rect.bottom) / 2);
        ui::drive::MouseMove(popup, at);
        ui::drive::MouseRelease(popup, at);
        Settle();
        // The choice reaches the row and the dialog's colour picker at once; the layer itself is
        // checked after OK.
        EXPECT_EQ(list->m_rows.Rows()[2].m_crColor, 0xFF0000u);
        EXPECT_EQ(dynamic_cast<CXTPDrawColorPicker*>(ui::FindControl(&d, CLayerDlg::IDC_COLOR))->GetColor(), 0xFF0000u);
        return Press(d, 1);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(drawing.walls->GetColor(), 0xFF0000u);
    EXPECT_TRUE(static_cast<Layer*>(drawing.Table().GetItem(3))->IsLocked());
    EXPECT_TRUE(static_cast<Layer*>(drawing.Table().GetItem(1))->IsOff());
}

TEST(LayerDlgGui, RenamesCurrentLayerAndTheFixedRow)
{
    propui_test::EnglishStrings language;
    Drawing drawing;
    // Records message boxes instead of showing them, so that none waits for an answer and the
    // lambda can count them.
    fw::ScopedRecordingMessages messages;
    const int ok = RunLayers(drawing, [&](CLayerDlg& d) -> int {
        CLayerList* list = d.GetList();
        ClickCell(list, 0, kLayerColumnName);
        EXPECT_FALSE(ui::FindControl(&d, CLayerDlg::IDC_NAME)->IsEnabled());
        ui::drive::PressKey(list, WXK_F2);
        EXPECT_FALSE(list->GetLabelEditor()) << "layer 0 keeps its name";
        // Doors becomes Zones by its label; "Wall 2" is refused at the blank.
        ClickCell(list, 1, kLayerColumnName);
        EXPECT_TRUE(ui::FindControl(&d, CLayerDlg::IDC_NAME)->IsEnabled());
        auto* name = dynamic_cast<wxTextCtrl*>(ui::FindControl(&d, CLayerDlg::IDC_NAME));
        ui::drive::TypeOver(name, "Wall 2");
        // Leaving the field is what triggers the name check.
        ui::drive::Leave(name);
        EXPECT_EQ(messages.service.shown.size(), 1u);
        long from = 0, to = 0;
        name->GetSelection(&from, &to);
        // The selection runs from the blank at index 4 to the end of "Wall 2" at 6, so the user
        // can type over the part that was refused.
        EXPECT_EQ(from, 4);
        EXPECT_EQ(to, 6);
        // Differs from Walls in case only, and is refused all the same.
        ui::drive::TypeOver(name, "walls");
        ui::drive::Leave(name);
        EXPECT_EQ(messages.service.shown.size(), 2u) << "another row is Walls";
        // Puts the row's own name back, which is valid, before the label edit begins.
        ui::drive::TypeOver(name, "Doors");
        ui::drive::Leave(name);
        ui::drive::PressKey(list, WXK_F2);
        if (!list->GetLabelEditor()) {
            ADD_FAILURE() << "no label editor";
            return 0;
        }
        ui::drive::TypeOver(list->GetLabelEditor(), "Zones");
        ui::drive::PressKey(list->GetLabelEditor(), WXK_RETURN);
        Settle();
        EXPECT_EQ(list->m_rows.Rows()[1].m_strName, L"Zones");
        EXPECT_EQ(name->GetValue(), "Zones");
        // Windows made current.
        ClickCell(list, 3, kLayerColumnName);
        // The selected row and the current layer are two things: clicking moves the first, this
        // button moves the second to the selected row.
        Press(d, CLayerDlg::IDC_CURRENT);
        EXPECT_EQ(ui::FindControl(&d, CLayerDlg::IDC_CURRENTNAME)->GetLabel(), "Windows");
        // Windows has no entities, so here it is being the current layer that forbids deleting it.
        EXPECT_FALSE(ui::FindControl(&d, CLayerDlg::IDC_DELETE)->IsEnabled());
        return Press(d, 1);
    });
    EXPECT_EQ(ok, 1);
    // The rows kept their places while the dialog was open, as Windows was still row 3 after the
    // rename. The table is in name order after OK, so Zones moves from index 1 to the end.
    EXPECT_EQ(drawing.Names(), (std::vector<std::wstring>{L"0", L"Walls", L"Windows", L"Zones"}));
    EXPECT_EQ(drawing.Table().GetActive()->GetName(), L"Windows");
}

TEST(LayerDlgGui, NamelessNewLayersKeepTheDialogOpenAndCancelChangesNothing)
{
    propui_test::EnglishStrings language;
    Drawing drawing;
    fw::ScopedRecordingMessages messages;
    const int ok = RunLayers(drawing, [&](CLayerDlg& d) -> int {
        CLayerList* list = d.GetList();
        // New after the red, locked Walls: red, locked, nameless, in label editing.
        for (int i = 0; i < 2; ++i) {
            Press(d, CLayerDlg::IDC_NEW);
            if (!list->GetLabelEditor()) {
                ADD_FAILURE() << "New starts no label edit";
                return 0;
            }
            // Escape ends the edit but keeps the row, so after both rounds rows 4 and 5 are left
            // without a name.
            ui::drive::PressKey(list->GetLabelEditor(), WXK_ESCAPE);
            Settle();
        }
        EXPECT_EQ(list->m_rows.Rows()[4].m_crColor, 0x0000FFu);
        EXPECT_TRUE(list->m_rows.Rows()[4].m_bLocked);
        EXPECT_TRUE(list->m_rows.Rows()[4].m_strName.empty());
        EXPECT_TRUE(Checked(d, CLayerDlg::IDC_LOCKED));
        // Another row current; OK stops on the first nameless row.
        ClickCell(list, 1, kLayerColumnName);
        // A return code of 0 means that OK did not end the dialog; it selected row 4 and showed
        // one message instead.
        EXPECT_EQ(Press(d, 1), 0);
        EXPECT_EQ(list->GetCurrentRow(), 4);
        EXPECT_EQ(messages.service.shown.size(), 1u);
        if (!messages.service.shown.empty()) {
            EXPECT_EQ(messages.service.shown[0].text, L"A layer needs a name.");
        }
        // A used layer cannot go; an unused one can, but Cancel drops it all.
        ClickCell(list, 2, kLayerColumnName);
        EXPECT_FALSE(ui::FindControl(&d, CLayerDlg::IDC_DELETE)->IsEnabled());
        ClickCell(list, 3, kLayerColumnName);
        ui::drive::PressKey(list, WXK_DELETE);
        // Six rows less Windows leaves five. The nameless rows move up from 4 and 5 to 3 and 4,
        // where the loop below finds them.
        EXPECT_EQ(list->m_rows.Rows().size(), 5u);
        // The nameless rows named by their labels.
        for (int row : {3, 4}) {
            ClickCell(list, row, kLayerColumnName);
            ui::drive::PressKey(list, WXK_F2);
            if (!list->GetLabelEditor()) {
                ADD_FAILURE() << "no label editor";
                return 0;
            }
            ui::drive::TypeOver(list->GetLabelEditor(), row == 3 ? "Axes" : "Zones");
            ui::drive::PressKey(list->GetLabelEditor(), WXK_RETURN);
            Settle();
        }
        EXPECT_EQ(list->m_rows.Rows()[3].m_strName, L"Axes");
        EXPECT_EQ(list->m_rows.Rows()[4].m_strName, L"Zones");
        return Press(d, 2);
    });
    EXPECT_EQ(ok, 0);
    // Windows, deleted in the dialog, is still there, and neither Axes nor Zones was added: the
    // edits touched only the rows.
    EXPECT_EQ(drawing.Names(), (std::vector<std::wstring>{L"0", L"Doors", L"Walls", L"Windows"}));
    EXPECT_EQ(drawing.Table().GetActive(), drawing.walls);
}
