/*
 * Checks the window that shows a report: its rows and columns, editing a cell with a spin field,
 * sorting from the header and clicks on a cell's button. The fixture fills a model with a thousand
 * records and puts a view on it in a real frame. Edits and clicks are made on the view and then
 * read back from the model or its callbacks, while changes made in the model reach the view
 * through Populate.
 */
#include "platform/ui/ReportView.h"

#include "platform/ui/Driving.h"

#include <wx/frame.h>
#include <wx/spinctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace ui;

class ReportViewTest : public ::testing::Test {
protected:
    ReportViewTest() : frame(new wxFrame(nullptr, wxID_ANY, "report", wxDefaultPosition, wxSize(600, 300)))
    {
        // Three model columns, the middle one hidden, so view column 1 is model column 2. Only the
        // first takes spin editing.
        auto* spun = report.AddColumn(std::make_unique<ReportColumn>(0, L"t"));
        spun->SetSpinEdit(true);
        spun->SetSortable(true);
        report.AddColumn(std::make_unique<ReportColumn>(1, L"hidden"))->SetVisible(false);
        report.AddColumn(std::make_unique<ReportColumn>(2, L"v", 80))->SetHeaderAlignment(ReportAlign::Center);
        // Record i holds 1000 - i in item 0 and i in item 2, so row 3 reads "997.000 s" and "3.0
        // %". The times run downwards so that an ascending sort visibly changes the order.
        for (int i = 0; i < 1000; ++i) {
            auto record = std::make_unique<ReportRecord>();
            // AddItem hands back the item just given to it, so the cast to the number type fits.
            auto* time = static_cast<ReportRecordItemNumber*>(
                record->AddItem(std::make_unique<ReportRecordItemNumber>(1000 - i, L"%.3lf s")));
            time->AddButton(22, 0, 0);
            record->AddItem(std::make_unique<ReportRecordItemNumber>(-1));
            record->AddItem(std::make_unique<ReportRecordItemNumber>(i, L"%.1lf %%"));
            report.AddRecord(std::move(record));
        }
        view = new ReportView(frame, 500, report);
        frame->Show();
        wxYield();
    }
    ~ReportViewTest() override
    {
        // Destroying a frame is put off until events are handled. The yield lets that happen here,
        // while the report the view refers to is still alive; members go after this body.
        frame->Destroy();
        wxYield();
    }

    ReportControl report;
    wxFrame* frame;
    // A child of the frame, which deletes it; the fixture must not.
    ReportView* view;
};

TEST_F(ReportViewTest, ShowsTheVisibleColumnsOfEveryRecord)
{
    ASSERT_EQ(view->GetColumnCount(), 2);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
    view->GetColumn(1, column);
    EXPECT_EQ(column.GetText(), "v");
    EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_CENTRE);
    EXPECT_EQ(view->GetItemCount(), 1000);
    EXPECT_EQ(view->GetItemText(3, 0), "997.000 s");
    EXPECT_EQ(view->GetItemText(3, 1), "3.0 %");

    view->ShowRow(876);
    EXPECT_EQ(view->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 876);
    const long top = view->GetTopItem();
    // Row 876 has to lie between the top row and the last row of the page: selecting it is not
    // enough, the list must scroll too.
    EXPECT_LE(top, 876);
    EXPECT_GT(top + view->GetCountPerPage(), 876);

    // The model's new records show after it populates.
    report.RemoveRecordAt(0);
    report.Populate();
    EXPECT_EQ(view->GetItemCount(), 999);
}

TEST_F(ReportViewTest, ASpinFieldEditsTheCellAndTheHeaderSorts)
{
    // The owner hears of each edit taken, not of one given up.
    std::vector<std::pair<ui::ReportRecord*, int>> changed;
    // The callback writes to a local vector, while the report belongs to the fixture and lives
    // longer. That is why it is taken off again below once the edits are done.
    report.onValueChanged = [&](ui::ReportRecord* record, int item) { changed.emplace_back(record, item); };
    EXPECT_FALSE(view->BeginEdit(2, 1)); // no spin editing in that column
    ASSERT_TRUE(view->BeginEdit(2, 0));
    wxSpinCtrlDouble* editor = view->GetEditor();
    ASSERT_NE(editor, nullptr);
    // Row 2 holds 1000 - 2. The field's three digits match the "%.3lf" of the item's format.
    EXPECT_DOUBLE_EQ(editor->GetValue(), 998.0);
    EXPECT_EQ(editor->GetDigits(), 3u);
    editor->SetValue(12.5);
    view->EndEdit(true);
    EXPECT_EQ(report.GetRecord(2)->GetNumberItem(0)->GetValue(), 12.5);
    EXPECT_EQ(view->GetItemText(2, 0), "12.500 s");
    // Exactly one report, naming the record and the model's item index.
    EXPECT_EQ(changed, (std::vector<std::pair<ui::ReportRecord*, int>>{{report.GetRecord(2), 0}}));

    // Escape leaves the value as it was.
    ASSERT_TRUE(view->BeginEdit(3, 0));
    view->GetEditor()->SetValue(1.0);
    view->EndEdit(false);
    EXPECT_EQ(report.GetRecord(3)->GetNumberItem(0)->GetValue(), 997.0);
    EXPECT_EQ(changed.size(), 1u);
    report.onValueChanged = nullptr;

    // A header click is made up by hand, with m_col counting view columns. The first click sorts
    // ascending, so 1 and 2 lead; a second on the same column turns the order round and 1000
    // leads. The 12.5 edited in above touches neither end.
    wxListEvent click(wxEVT_LIST_COL_CLICK, view->GetId());
    click.m_col = 0;
    click.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(view->GetItemText(0, 0), "1.000 s");
    EXPECT_EQ(view->GetItemText(1, 0), "2.000 s");
    view->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(view->GetItemText(0, 0), "1000.000 s");
}

TEST_F(ReportViewTest, AClickOnTheButtonGoesToTheModel)
{
    ReportRecord* clicked = nullptr;
    int item = -1;
    report.onItemButton = [&](ReportRecord* r, int i) {
        clicked = r;
        item = i;
    };
    // The points below are offsets from the cell's corner: 5 pixels in lies on the button the
    // fixture added, 40 pixels in lies past it but in the same cell.
    const wxRect cell = view->CellRect(1, 0);
    int row = -1, column = -1;
    ASSERT_TRUE(view->HitCell(cell.GetPosition() + wxPoint(5, 3), row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    // Right of the button: no click.
    drive::MousePress(view->GetTargetWindow(), cell.GetPosition() + wxPoint(40, 3));
    drive::MouseRelease(view->GetTargetWindow(), cell.GetPosition() + wxPoint(40, 3));
    wxYield();
    // Press, release and the events they queue have all been handled by now, so a null here means
    // the click was not taken for the button's.
    EXPECT_EQ(clicked, nullptr);
    drive::MousePress(view->GetTargetWindow(), cell.GetPosition() + wxPoint(5, 3));
    drive::MouseRelease(view->GetTargetWindow(), cell.GetPosition() + wxPoint(5, 3));
    wxYield();
    EXPECT_EQ(clicked, report.GetRecord(1));
    EXPECT_EQ(item, 0);
}

} // namespace
