// The linetype manager filled in as a user does: label edits, the pattern
// and name checks on their edits, the buttons, the files, OK and Cancel.
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/ui/LinetypeDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include <functional>

using namespace Zeichna;

namespace {

// DASHED, DOTTED (active, used by one entity) and HIDDEN behind the fixed head.
struct Drawing {
    // The three names follow the fixed entries, so DASHED is at index 3, DOTTED at 4 and HIDDEN at
    // 5. The tests use these numbers as rows of the list too.
    Drawing()
    {
        for (const wchar_t* name : {L"DASHED", L"DOTTED", L"HIDDEN"}) {
            auto* lt = new Linetype(name);
            const double pattern[] = {0.5, -0.25};
            lt->SetPattern(pattern, 2);
            draw.AddLinetype(lt);
        }
        Table().Activate(4);
        // The extra reference makes DOTTED count as used, as if an entity had it.
        Table().GetItem(4)->AddReference();
    }
    // Gives back the reference taken in the constructor. OK may have re-sorted the table, so the
    // entry is found by its symbol and not by index 4. That symbol is set in RunManager, which
    // therefore has to run for every Drawing.
    ~Drawing() { Table().GetItem(size_t(Table().GetItemIndex(dotted)))->RemoveReference(); }
    SymbolTable& Table() const { return *draw.GetLinetypes(); }
    // Leaves out the fixed entries and gives the rest in table order, so comparisons also check
    // the sorting.
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (size_t i = kFixedLinetypes; i < Table().GetNumItems(); ++i) names.push_back(Table().GetItem(i)->GetName());
        return names;
    }
    CDxfDraw draw;
    Symbol* dotted = nullptr;
};

// Works off queued events in several rounds, as handling one may queue another.
void Settle()
{
    for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
    wxYield();
}

// Null if the control is missing or is not a text field.
wxTextCtrl* Edit(wxDialog& d, int id)
{
    return dynamic_cast<wxTextCtrl*>(ui::FindControl(&d, id));
}

// Runs DxfLtypesDlg; `user` acts in the open manager, file choosers end on *chosen.
int RunManager(Drawing& drawing, std::function<int(CLinetypeDlg&)> user, const std::wstring* chosen = nullptr)
{
    // The lambda needs the answer object to set the chosen file, but that object is still being
    // built when the lambda is made. The pointer is filled in right after, before a dialog can
    // open.
    ui::ScopedModalAnswer* self = nullptr;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* dialog = dynamic_cast<CLinetypeDlg*>(&d);
        // A dialog other than the manager is taken for a file chooser and confirmed. The path is
        // read through the pointer at that moment, so a test can change it between two choosers.
        if (!dialog) {
            if (chosen) self->Choose(*chosen);
            return int(wxID_OK);
        }
        d.Show();
        Settle();
        const int result = user(*dialog);
        d.Hide();
        return result;
    });
    self = &answer;
    // Must be read before the manager runs, while index 4 is still DOTTED.
    drawing.dotted = drawing.Table().GetItem(4);
    // The result is 1 after OK and 0 after Cancel.
    return DxfLtypesDlg(&drawing.draw);
}

// Selects a row as a user does, by a click just inside its cell in column 2. The edits below the
// list follow the current row, so events are worked off before they are read.
void Select(CLinetypeDlg& d, int row)
{
    CLinetypeList* list = d.GetList();
    const RECT cell = list->CellRect(row, 2);
    ui::drive::MousePress(list, wxPoint(cell.left + 5, cell.top + 5));
    ui::drive::MouseRelease(list, wxPoint(cell.left + 5, cell.top + 5));
    Settle();
}

// The return code is 0 as long as the dialog stays open, which is how the tests see a refused OK.
int Press(wxDialog& d, int id)
{
    ui::drive::Click(ui::FindControl(&d, id));
    Settle();
    return d.GetReturnCode();
}

} // namespace

// Follows one linetype through a refused and an accepted label edit, a new pattern and OK. Names
// may hold only letters, so "Dash 2" is refused for its blank and its digit.
TEST(LinetypeDlgGui, LabelEditRenamesAndOkResortsTheTable)
{
    propui_test::EnglishStrings language;
    Drawing drawing;
    fw::ScopedRecordingMessages messages;
    const int ok = RunManager(drawing, [&](CLinetypeDlg& d) -> int {
        CLinetypeList* list = d.GetList();
        EXPECT_EQ(list->GetCurrentRow(), 4) << "the active linetype is current";
        EXPECT_EQ(ui::FindControl(&d, CLinetypeDlg::IDC_ACTIVE)->GetLabel(), "DOTTED");
        EXPECT_FALSE(ui::FindControl(&d, CLinetypeDlg::IDC_DELETE)->IsEnabled()) << "active and used";
        // The fixed rows: no label edit, no name edit.
        Select(d, 1);
        EXPECT_FALSE(Edit(d, CLinetypeDlg::IDC_NAME)->IsEnabled());
        EXPECT_FALSE(Edit(d, CLinetypeDlg::IDC_PATTERN)->IsEnabled());
        ui::drive::PressKey(list, WXK_F2);
        EXPECT_FALSE(list->GetLabelEditor());
        EXPECT_FALSE(ui::FindControl(&d, CLinetypeDlg::IDC_DELETE)->IsEnabled());
        // DASHED renamed to ZIGZAG by its label; a refused label keeps the old one.
        Select(d, 3);
        EXPECT_TRUE(Edit(d, CLinetypeDlg::IDC_NAME)->IsEnabled());
        EXPECT_TRUE(ui::FindControl(&d, CLinetypeDlg::IDC_DELETE)->IsEnabled());
        ui::drive::PressKey(list, WXK_F2);
        // Without an editor the next steps would use a null pointer, so the test records a failure
        // and closes the manager with 0.
        if (!list->GetLabelEditor()) {
            ADD_FAILURE() << "no label editor";
            return 0;
        }
        ui::drive::TypeOver(list->GetLabelEditor(), "Dash 2");
        ui::drive::PressKey(list->GetLabelEditor(), WXK_RETURN);
        Settle();
        EXPECT_EQ(list->m_records.Records()[3].m_strName, L"DASHED");
        EXPECT_EQ(Edit(d, CLinetypeDlg::IDC_NAME)->GetValue(), "DASHED");
        ui::drive::PressKey(list, WXK_F2);
        ui::drive::TypeOver(list->GetLabelEditor(), "ZIGZAG");
        ui::drive::PressKey(list->GetLabelEditor(), WXK_RETURN);
        Settle();
        EXPECT_EQ(list->m_records.Records()[3].m_strName, L"ZIGZAG");
        EXPECT_EQ(Edit(d, CLinetypeDlg::IDC_NAME)->GetValue(), "ZIGZAG");
        // A pattern typed with decimal commas.
        ui::drive::TypeOver(Edit(d, CLinetypeDlg::IDC_PATTERN), "1,5; -0,5");
        ui::drive::Leave(Edit(d, CLinetypeDlg::IDC_PATTERN));
        // With semicolons between the values the comma is read as the decimal sign.
        EXPECT_EQ(list->m_records.Records()[3].m_pattern, (std::vector<double>{1.5, -0.5}));
        // HIDDEN, not used, deleted: the active row stays DOTTED.
        Select(d, 5);
        ui::drive::PressKey(list, WXK_DELETE);
        // One of six rows is gone. DOTTED stands before the deleted row, so its number does not
        // change.
        EXPECT_EQ(list->m_records.Records().size(), 5u);
        EXPECT_EQ(list->m_records.GetActive(), 4);
        return Press(d, 1);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(messages.service.shown.size(), 1u) << "the refused label";
    if (!messages.service.shown.empty()) {
        EXPECT_NE(messages.service.shown[0].text.find(L"only letters"), std::wstring::npos);
    }
    // OK sorts by name: DOTTED moves up to index 3 and the renamed entry comes to 4, which is why
    // the pattern is read from index 4 below.
    EXPECT_EQ(drawing.Names(), (std::vector<std::wstring>{L"DOTTED", L"ZIGZAG"}));
    // The active linetype is kept as an entry, not as a number: its index went from 4 to 3.
    EXPECT_EQ(drawing.Table().GetActive()->GetName(), L"DOTTED");
    EXPECT_EQ(static_cast<Linetype*>(drawing.Table().GetItem(4))->GetPattern().Size(), 2u);
    EXPECT_EQ(static_cast<Linetype*>(drawing.Table().GetItem(4))->GetPattern()[0], 1.5);
}

// Refused patterns leave the record as it was, and a scale outside 0.01 to 100 keeps the dialog
// open.
TEST(LinetypeDlgGui, PatternAndScaleEditsRefuseWhatTheRulesForbid)
{
    propui_test::EnglishStrings language;
    Drawing drawing;
    fw::ScopedRecordingMessages messages;
    const int ok = RunManager(drawing, [&](CLinetypeDlg& d) -> int {
        Select(d, 3);
        wxTextCtrl* pattern = Edit(d, CLinetypeDlg::IDC_PATTERN);
        // The message counts add up over the cases, as one recorder serves them all. A caret of -1
        // means that its position is not checked.
        struct Case {
            const char* typed;
            size_t messages;
            long caret;
        } cases[] = {
            {"0.5; 0.25", 1, 4}, {"0.5", 2, 3}, {"0,5; 0,25", 3, 2}, {"1;-1;1;-1;1;-1;1;-1;1;-1;1;-1;1", 4, -1},
            {"101; -1", 5, -1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            ui::drive::TypeOver(pattern, c.typed);
            ui::drive::Leave(pattern);
            EXPECT_EQ(messages.service.shown.size(), c.messages);
            if (c.caret >= 0) {
                long from = 0, to = 0;
                pattern->GetSelection(&from, &to);
                // Equal ends mean a plain caret with no text selected.
                EXPECT_EQ(from, c.caret);
                EXPECT_EQ(to, c.caret);
            }
        }
        // None of the five refused texts has reached the record.
        EXPECT_EQ(d.GetList()->m_records.Records()[3].m_pattern, (std::vector<double>{0.5, -0.25}));
        // A 0 between two gaps is accepted, so a pattern may hold a dot.
        ui::drive::TypeOver(pattern, "0.5; -0.25; 0; -0.25");
        ui::drive::Leave(pattern);
        EXPECT_EQ(messages.service.shown.size(), 5u);
        ui::drive::TypeOver(Edit(d, CLinetypeDlg::IDC_GLOBALSCALE), "0.005");
        EXPECT_EQ(Press(d, 1), 0) << "scale below 0.01";
        ui::drive::TypeOver(Edit(d, CLinetypeDlg::IDC_GLOBALSCALE), "2");
        ui::drive::TypeOver(Edit(d, CLinetypeDlg::IDC_NEWSCALE), "101");
        EXPECT_EQ(Press(d, 1), 0) << "scale above 100";
        // The global scale of 2 is still in its field from before the refused OK, so this one
        // correction is enough.
        ui::drive::TypeOver(Edit(d, CLinetypeDlg::IDC_NEWSCALE), "0.5");
        return Press(d, 1);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(drawing.draw.GetLinetypeScale(), 2.0);
    EXPECT_EQ(drawing.draw.GetLinetypeScaleForNewObjects(), 0.5);
    EXPECT_EQ(static_cast<Linetype*>(drawing.Table().GetItem(3))->GetPattern().Size(), 4u);
}

// New adds a row and opens its label editor at once; Escape leaves the row without a name. Two
// such rows make 6 + 2 = 8.
TEST(LinetypeDlgGui, NamelessNewLinetypesKeepTheDialogOpen)
{
    propui_test::EnglishStrings language;
    Drawing drawing;
    fw::ScopedRecordingMessages messages;
    const int ok = RunManager(drawing, [&](CLinetypeDlg& d) -> int {
        CLinetypeList* list = d.GetList();
        for (int i = 0; i < 2; ++i) {
            Press(d, CLinetypeDlg::IDC_NEW);
            if (!list->GetLabelEditor()) {
                ADD_FAILURE() << "New starts no label edit";
                return 0;
            }
            ui::drive::PressKey(list->GetLabelEditor(), WXK_ESCAPE);
            Settle();
        }
        EXPECT_EQ(list->m_records.Records().size(), 8u);
        // Moves the current row away, so that the jump to row 6 below can be put down to the
        // refused OK.
        Select(d, 3);
        EXPECT_EQ(Press(d, 1), 0);
        EXPECT_EQ(list->GetCurrentRow(), 6) << "the first nameless row";
        EXPECT_EQ(messages.service.shown.size(), 1u);
        if (!messages.service.shown.empty()) {
            EXPECT_EQ(messages.service.shown[0].text, L"A linetype needs a name.");
        }
        // A refused OK has written nothing to the table, not even the named rows.
        EXPECT_EQ(drawing.Names(), (std::vector<std::wstring>{L"DASHED", L"DOTTED", L"HIDDEN"}));
        // The first is named, the second deleted: OK goes through.
        ui::drive::TypeOver(Edit(d, CLinetypeDlg::IDC_NAME), "CENTER");
        ui::drive::Leave(Edit(d, CLinetypeDlg::IDC_NAME));
        Select(d, 7);
        Press(d, CLinetypeDlg::IDC_DELETE);
        return Press(d, 1);
    });
    EXPECT_EQ(ok, 1);
    // CENTER sorts to the front and pushes the others back by one, yet DOTTED is still the active
    // one.
    EXPECT_EQ(drawing.Names(), (std::vector<std::wstring>{L"CENTER", L"DASHED", L"DOTTED", L"HIDDEN"}));
    EXPECT_EQ(drawing.Table().GetActive()->GetName(), L"DOTTED");
}

// Export writes the edited list to the drawing's table as well as to the file, so Cancel does not
// take it back. Import rebuilds the list from the table, and edits made since the last write are
// lost.
TEST(LinetypeDlgGui, ExportWritesTheTableAndImportDropsUnwrittenChanges)
{
    propui_test::EnglishStrings language;
    Drawing drawing;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;
    const std::wstring file = fw::FromUtf8((folder.Path() / "types.lin").string());
    std::wstring chosen = file;
    const int ok = RunManager(
        drawing,
        [&](CLinetypeDlg& d) -> int {
            CLinetypeList* list = d.GetList();
            Select(d, 5);
            ui::drive::TypeOver(Edit(d, CLinetypeDlg::IDC_NAME), "PHANTOM");
            ui::drive::Leave(Edit(d, CLinetypeDlg::IDC_NAME));
            Press(d, CLinetypeDlg::IDC_EXPORT);
            // The table has the new name although OK has not been pressed.
            EXPECT_EQ(drawing.Names(), (std::vector<std::wstring>{L"DASHED", L"DOTTED", L"PHANTOM"}));
            // A change not yet written, then the import: the list is the table again.
            Select(d, 3);
            ui::drive::TypeOver(Edit(d, CLinetypeDlg::IDC_NAME), "SHORT");
            ui::drive::Leave(Edit(d, CLinetypeDlg::IDC_NAME));
            EXPECT_EQ(list->m_records.Records()[3].m_strName, L"SHORT");
            Press(d, CLinetypeDlg::IDC_IMPORT);
            // SHORT was in the list alone, so the name from the table is back.
            EXPECT_EQ(list->m_records.Records()[3].m_strName, L"DASHED");
            // The file holds the same linetypes that the table already has, so the import adds no
            // rows and gives the first message.
            EXPECT_EQ(list->m_records.Records().size(), 6u);
            // A file that cannot be read: told, the list stays.
            chosen = fw::FromUtf8((folder.Path() / "missing.lin").string());
            Press(d, CLinetypeDlg::IDC_IMPORT);
            EXPECT_EQ(messages.service.shown.size(), 2u) << "already present, then unreadable";
            EXPECT_EQ(list->m_records.Records().size(), 6u);
            return Press(d, 2);
        },
        &chosen);
    // Cancel gives 0.
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(drawing.Names(), (std::vector<std::wstring>{L"DASHED", L"DOTTED", L"PHANTOM"})) << "export stays";
}
