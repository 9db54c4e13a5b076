/*
 * Edits the global list of custom vehicle positions through a table of records. OnInitDialog
 * copies each position into a record: time, name, then one check box per listed vehicle. Edits and
 * confirmed row deletions change the records alone, so leaving without OK keeps the global list as
 * it was. OnOK empties that list and builds it again from the rows, relying on the same column
 * order. The list object must exist before the dialog opens, since both steps work directly on it.
 */
#include "program/windows/vehicledata/CustomVehPosDlg.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "platform/ui/ReportView.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/CustomVehPositions.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

namespace {

constexpr uint32_t kStrCaption = 361;
constexpr uint32_t kStrTime = 402;
constexpr uint32_t kStrName = 40254;
constexpr uint32_t kStrDeletePosition = 210;
constexpr int kQuestionDeletePosition = 6;
constexpr int kButtonWidth = 22;

// The delete picture: the library's bitmap, else a red cross of our own.
wxBitmap DeleteImage()
{
    const wxBitmap stored = KZVLib::LoadLibraryBitmap(CCustomVehPosDlg::IDB_BUTTONS);
    // GetSubBitmap needs a rectangle that lies inside the bitmap, so a missing or smaller picture
    // falls through to the drawn cross.
    if (stored.IsOk() && stored.GetWidth() >= 16 && stored.GetHeight() >= 16)
        return stored.GetSubBitmap(wxRect(0, 0, 16, 16));
    wxBitmap drawn(16, 16);
    wxMemoryDC dc(drawn);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(*wxRED, 2));
    dc.DrawLine(3, 3, 13, 13);
    dc.DrawLine(13, 3, 3, 13);
    // The bitmap must be released from the device context before it is handed on for use
    // elsewhere.
    dc.SelectObject(wxNullBitmap);
    return drawn;
}

} // namespace

CCustomVehPosDlg::CCustomVehPosDlg(wxWindow* parent)
    : CKZVDialog(IDD, parent), m_pImages(std::make_unique<wxImageList>(16, 16, true))
{
    SetTitle("Benutzerdefinierte Fahrzeugpositionen");
    SetWindowStyle(GetWindowStyle() | wxRESIZE_BORDER);
    m_pView = new ui::ReportView(this, IDC_REPORT, m_Report);
    m_pView->SetMinSize(wxSize(420, 220));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pView, 1, wxEXPAND | wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    SetSizerAndFit(column);
    ui::KeepPlacement(this, "CCustomVehPosDlg");
    // The report hands over a record, not a row. The row is searched for at click time because
    // earlier deletions shift the rows below them.
    m_Report.onItemButton = [this](ui::ReportRecord* record, int item) {
        for (int row = 0; row < m_Report.GetRecordCount(); ++row)
            if (m_Report.GetRecord(row) == record) OnItemButton(row, item);
    };
}

CCustomVehPosDlg::~CCustomVehPosDlg()
{
    // The callback captures this, so it is cut off before the members it uses are destroyed.
    m_Report.onItemButton = nullptr;
}

int CCustomVehPosDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    SetTitle(LoadAppString(kStrCaption));
    m_pImages->Add(DeleteImage());
    m_pView->SetImageList(m_pImages.get(), wxIMAGE_LIST_SMALL);

    m_Report.ResetContent(true);
    auto addColumn = [this](const std::wstring& caption) {
        // The current column count serves as the new index, so the order of the calls fixes the
        // layout: time is 0, name is 1, and vehicle j is j + 2. OnOK reads the cells by these
        // indices.
        auto c = std::make_unique<ui::ReportColumn>(m_Report.GetColumnCount(), caption, 100);
        c->SetHeaderAlignment(ui::ReportAlign::Center);
        m_Report.AddColumn(std::move(c));
    };
    addColumn(LoadAppString(kStrTime));
    addColumn(LoadAppString(kStrName));
    const int cars = ListedCarCount();
    for (int j = 0; j < cars; ++j) {
        wchar_t head[80];
        // The number is padded to two places so that the names line up: the first vehicle "Van"
        // gives "1  Van", the tenth gives "10 Van".
        std::swprintf(head, 80, L"%-2d %ls", j + 1, ListedCar(j)->m_strName.c_str());
        addColumn(head);
    }
    for (size_t row = 0; row < g_pCustomVehPositions->GetCount(); ++row) {
        const CCustomVehPos& pos = g_pCustomVehPositions->GetAt(row);
        auto record = std::make_unique<ui::ReportRecord>();
        auto time = std::make_unique<ui::ReportRecordItemNumber>(pos.time, L"%.3lf s");
        time->SetAlignment(ui::ReportAlign::Right);
        time->AddButton(kButtonWidth, 0, 0);
        record->AddItem(std::move(time));
        auto name = std::make_unique<ui::ReportRecordItem>();
        name->SetCaption(pos.name);
        name->SetEditable(true);
        record->AddItem(std::move(name));
        for (int j = 0; j < cars; ++j)
            record->AddItem(std::make_unique<ui::ReportRecordItemCheck>(pos.IsCarIncluded(j)));
        // Tints rows 0, 2, 4 and so on. The colour is set per cell, so this runs after all the
        // cells have been added.
        if (row % 2 == 0)
            for (int k = 0; k < record->GetItemCount(); ++k) record->GetItem(k)->SetBackgroundColor(kEvenRowColor);
        m_Report.AddRecord(std::move(record));
    }
    m_Report.Populate();
    return 1;
}

void CCustomVehPosDlg::OnItemButton(int row, int item)
{
    // The time cell carries the delete button, so clicks reported for other cells are ignored, as
    // is a row outside the table.
    if (item != 0 || row < 0 || row >= m_Report.GetRecordCount()) return;
    if (ConfirmTaskDialog(this, LoadAppString(kStrDeletePosition), fw::MB_YESNO, kQuestionDeletePosition) != fw::IDYES)
        return;
    // Removes the table row alone; the stored position goes when OnOK rebuilds the list.
    m_Report.RemoveRecordAt(row);
    m_Report.Populate();
}

void CCustomVehPosDlg::OnOK()
{
    // An edit still open in a cell is ended before the captions are read below.
    if (m_pView) m_pView->EndEdit(true);
    const int cars = ListedCarCount();
    // Clearing first is possible because the records hold their own copies of time, name and
    // checks. Appending without it would double the list.
    g_pCustomVehPositions->RemoveAll();
    for (int row = 0; row < m_Report.GetRecordCount(); ++row) {
        const ui::ReportRecord* record = m_Report.GetRecord(row);
        CCustomVehPos pos;
        if (const ui::ReportRecordItemNumber* time = record->GetNumberItem(0)) pos.time = time->GetValue();
        if (const ui::ReportRecordItem* name = record->GetItem(1)) pos.name = name->GetCaption(m_Report.GetColumn(1));
        // Vehicle j has its check in cell j + 2, so index 3 is read from cell 5. At most 32
        // vehicles are written per position, and a cell that is not a check box leaves that
        // vehicle at its default.
        for (int j = 0; j < cars && j < 32; ++j)
            if (const auto* check = dynamic_cast<const ui::ReportRecordItemCheck*>(record->GetItem(j + 2)))
                pos.SetCarIncluded(j, check->IsChecked());
        g_pCustomVehPositions->Append(pos);
    }
    EndDialog(ui::IDOK);
}

bool EditCustomVehPositionsDlg(wxWindow* parent)
{
    CCustomVehPosDlg dialog(parent);
    return ui::FromWindowId(ui::RunModal(dialog)) == ui::IDOK;
}
