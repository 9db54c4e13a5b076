/*
 * Drives the dialog for custom vehicle positions through its report rows, buttons and check boxes,
 * and checks what ends up in the global g_pCustomVehPositions. The fixture empties that list,
 * builds twenty cars and installs a task dialog service that answers Yes. A test adds its
 * positions first and then calls Open(), which builds the rows from them. The rows stay a working
 * copy until OnOK() writes them back, so dropping the dialog leaves the global list as it was.
 */
#include "program/windows/vehicledata/CustomVehPosDlg.h"

#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ReportView.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramSettings.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace {

using Dlg = CCustomVehPosDlg;

// Says Yes with the verification box ticked and keeps the text, so the size of questions tells how
// often the dialog really asked.
class AnsweringTaskDialog : public TaskDialogService {
public:
    int Show(const TaskDialogRequest& request, bool& verified) override
    {
        questions.push_back(request.question);
        verified = true;
        return fw::IDYES;
    }
    std::vector<std::wstring> questions;
};

class PositionsDialog : public AppTest {
protected:
    PositionsDialog() : parent(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        SetTaskDialogService(&tasks);
        GetProgramSettings()->SetFlag(6, false);
        g_pCustomVehPositions->RemoveAll();
        for (int i = 0; i < 20; ++i) list.AddCar(false)->m_strName = L"Car";
    }
    ~PositionsDialog() override
    {
        // A window deletes its children, so the dialog held by the unique_ptr has to go before its
        // parent or it would be deleted twice.
        dialog.reset();
        parent->Destroy();
        wxYield();
        // The service is a member of this fixture, so the global pointer to it must not outlive
        // the test.
        SetTaskDialogService(nullptr);
        GetProgramSettings()->SetFlag(6, false);
        g_pCustomVehPositions->RemoveAll();
    }
    void Open()
    {
        dialog = std::make_unique<Dlg>(parent);
        dialog->InitDialog();
    }
    ui::ReportRecord* Row(int row) { return dialog->GetReport().GetRecord(row); }
    // Time and name take columns 0 and 1, so car 0 sits in column 2 and twenty cars make 22
    // columns. Null if the cell holds no check box.
    ui::ReportRecordItemCheck* Box(int row, int car)
    {
        return dynamic_cast<ui::ReportRecordItemCheck*>(Row(row)->GetItem(car + 2));
    }

    AnsweringTaskDialog tasks;
    CarList list;
    wxFrame* parent;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(PositionsDialog, OkStoresTheRowsAndTheirBoxes)
{
    g_pCustomVehPositions->Add(1.23456);
    g_pCustomVehPositions->Add(2.0);
    g_pCustomVehPositions->GetAt(1).name = L"Stop";
    Open();
    ui::ReportControl& report = dialog->GetReport();
    ASSERT_EQ(report.GetColumnCount(), 22);
    EXPECT_EQ(report.GetColumn(2)->GetCaption(), L"1  Car");
    ASSERT_EQ(report.GetRecordCount(), 2);
    EXPECT_EQ(Row(0)->GetItem(0)->GetCaption(report.GetColumn(0)), L"1.235 s");
    EXPECT_EQ(Row(1)->GetItem(1)->GetCaption(report.GetColumn(1)), L"Stop");
    EXPECT_TRUE(Box(0, 15)->IsChecked());
    EXPECT_FALSE(Box(0, 16)->IsChecked());
    EXPECT_EQ(Row(0)->GetItem(5)->GetBackgroundColor(), Dlg::kEvenRowColor);
    EXPECT_EQ(Row(1)->GetItem(5)->GetBackgroundColor(), -1);

    Box(1, 19)->SetChecked(true);
    Box(1, 0)->SetChecked(false);
    // A name typed into the cell.
    ASSERT_TRUE(dialog->GetView()->BeginEdit(1, 1));
    dialog->GetView()->GetTextEditor()->SetValue("Rest");
    // The cell editor is still open here, so OnOK() has to take over its text before it stores the
    // rows.
    dialog->OnOK();
    ASSERT_EQ(g_pCustomVehPositions->GetCount(), 2u);
    EXPECT_EQ(g_pCustomVehPositions->GetAt(0).time, 1.23456);
    EXPECT_EQ(g_pCustomVehPositions->GetAt(0).mask, 0xFFFFu);
    // A new position starts with mask 0xFFFF, cars 0 to 15. Ticking car 19 adds 0x80000 and
    // clearing car 0 removes 1, which gives 0x8FFFE.
    EXPECT_EQ(g_pCustomVehPositions->GetAt(1).mask, 0x8FFFEu);
    EXPECT_EQ(g_pCustomVehPositions->GetAt(1).name, L"Rest");
}

TEST_F(PositionsDialog, DeletingAsksUntilToldNotTo)
{
    for (double t : {1.0, 2.0, 3.0}) g_pCustomVehPositions->Add(t);
    Open();
    dialog->GetReport().ClickItemButton(1, 1); // not the time's button
    EXPECT_EQ(dialog->GetReport().GetRecordCount(), 3);
    dialog->GetReport().ClickItemButton(1, 0);
    EXPECT_EQ(tasks.questions.size(), 1u);
    ASSERT_EQ(dialog->GetReport().GetRecordCount(), 2);
    // The first answer came with verified set, so this row goes without a second question.
    dialog->GetReport().ClickItemButton(0, 0);
    EXPECT_EQ(tasks.questions.size(), 1u);
    EXPECT_EQ(dialog->GetReport().GetRecordCount(), 1);
    // Cancel: the list keeps every record.
    dialog.reset();
    EXPECT_EQ(g_pCustomVehPositions->GetCount(), 3u);

    ui::ScopedModalAnswer cancel([](wxDialog&) { return wxID_CANCEL; });
    EXPECT_FALSE(EditCustomVehPositionsDlg(parent));
}

} // namespace
