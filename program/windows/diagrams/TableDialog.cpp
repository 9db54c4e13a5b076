/*
 * Edits a vehicle's steering or braking table in a report control and keeps a chart next to it.
 * The report is a working copy: FillReport loads it from the vehicle's table and StoreReport
 * writes it back, so edits reach the vehicle at a store and not while typing. Apply, Simulate,
 * Save, OK and a change of vehicle all store first, while Cancel and the close box drop what was
 * not stored. RebuildChart reads the report rather than the vehicle. The dialog is modeless and
 * ends its own life in OnCancel.
 */
#include "program/windows/diagrams/TableDialog.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ReportView.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/TableTextFile.h"
#include "program/windows/diagrams/TableChart.h"
#include "program/windows/manoeuvres/SimTableRecords.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/SimTableData.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <filesystem>

namespace {

constexpr uint32_t kStrDeleteRow = 210;
constexpr uint32_t kStrBrakingLevel = 1900;
// 5136 names a wheel column of the report; the steering table has its own caption.
constexpr uint32_t kStrSteeringCaption = 40866;
constexpr uint32_t kStrSteeringTitle = 362;
constexpr uint32_t kStrBrakingCaption = 40865;
constexpr uint32_t kStrLoadData = 8200;
constexpr uint32_t kStrSaveData = 8201;
constexpr int kBitmapRowImages = 428;
constexpr int kCmdResetSimulation = 32788;
constexpr int kCmdRunForward = 32790;
constexpr const wchar_t* kTextFilter = L"Text File (*.txt)|*.txt||";

// Holds the plan view's painting back while the simulation runs from the dialog.
class ScopedNoRedraw {
public:
    // Keeps the pointer it found, so the destructor clears the flag on the same object even if the
    // global has changed since. Without refresh parameters it does nothing.
    ScopedNoRedraw() : m_params(g_pRefreshParams)
    {
        if (m_params) m_params->m_bNoRedraw = 1;
    }
    // Writes 0 rather than the earlier value, so holds do not nest: the inner one would end the
    // outer one's effect.
    ~ScopedNoRedraw()
    {
        if (m_params) m_params->m_bNoRedraw = 0;
    }
    ScopedNoRedraw(const ScopedNoRedraw&) = delete;
    ScopedNoRedraw& operator=(const ScopedNoRedraw&) = delete;

private:
    CRefreshParams* m_params;
};

// Compares addresses without looking into the record, so it also serves to test whether a record
// is still in the report. The result is -1 when it is not.
int RowOf(const ui::ReportControl& report, const ui::ReportRecord* record)
{
    for (int row = 0; row < report.GetRecordCount(); ++row)
        if (report.GetRecord(row) == record) return row;
    return -1;
}

// Falls back to the stock delete picture, so the image list gets an entry even when the bitmap
// resource cannot be loaded.
wxBitmap RowImage()
{
    const wxBitmap bitmap = KZVLib::LoadLibraryBitmap(kBitmapRowImages);
    if (bitmap.IsOk()) return bitmap;
    return wxArtProvider::GetBitmap(wxART_DELETE, wxART_MENU, wxSize(16, 16));
}

} // namespace

CTableDialog::CTableDialog(wxWindow* parent, int kind) : CKZVDialog(IDD, parent), m_nKind(kind)
{
    SetTitle(LoadAppString(m_nKind == kBrakingTable ? kStrBrakingCaption : kStrSteeringCaption));
    BuildControls();
    ui::KeepPlacement(this, "CTableDialog");
    // The callbacks translate the report's events into the notification codes that OnReportNotify
    // handles. They capture this, so the destructor takes them out again.
    m_Report.onItemButton = [this](ui::ReportRecord* record, int item) {
        OnReportNotify(kNotifyItemButton, record, item);
    };
    m_Report.onValueChanged = [this](ui::ReportRecord* record, int item) {
        OnReportNotify(kNotifyValueChanged, record, item);
    };
    Bind(wxEVT_CONTEXT_MENU, &CTableDialog::OnContextMenu, this);
    // The close box takes the same way as Cancel, without storing the rows.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

CTableDialog::~CTableDialog()
{
    m_Report.onItemButton = nullptr;
    m_Report.onValueChanged = nullptr;
}

void CTableDialog::BuildControls()
{
    // The view works on m_Report itself, so changes made through the member need just Populate and
    // Refresh to show.
    m_pView = new ui::ReportView(this, IDC_REPORT, m_Report);
    m_pView->SetMinSize(wxSize(360, 240));
    m_pChart = new CTableChart(this, IDC_CHART);
    m_pChart->SetMinSize(wxSize(300, 240));
    m_pVehicleCombo = new CFzCombo(this, IDC_VEHICLE);
    m_pAutoCalc = new wxCheckBox(this, ui::ToWindowId(IDC_AUTOCALC), "ID_867");
    auto button = [this](int id, const wxString& text) { return new wxButton(this, ui::ToWindowId(id), text); };

    // The report keeps the left half, the chart the right; the buttons stay at the bottom.
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_pVehicleCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(m_pAutoCalc, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    auto* panes = new wxBoxSizer(wxHORIZONTAL);
    panes->Add(m_pView, 1, wxEXPAND | wxALL, 4);
    panes->Add(m_pChart, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(button(IDC_ADD, "ID_1350"), 0, wxALL, 4);
    // This spacer and the one after Cancel share the free width equally, which centres the four
    // buttons between them.
    buttons->AddStretchSpacer(1);
    buttons->Add(button(IDC_APPLY, "ID_1792"), 0, wxALL, 4);
    buttons->Add(button(IDC_SIMULATE, "ID_1351"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "ID_7"), 0, wxALL, 4);
    buttons->AddStretchSpacer(1);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND);
    column->Add(panes, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(column);
}

int CTableDialog::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    SetTitle(LoadAppString(m_nKind == kBrakingTable ? kStrBrakingCaption : kStrSteeringCaption));
    // The list has to be filled before a vehicle can be selected in it.
    m_pVehicleCombo->FillCarList(m_nVehicle);
    m_pVehicleCombo->SelectCar(m_nVehicle);
    m_pAutoCalc->SetValue(m_bAutoCalc != 0);
    // The view receives a bare pointer, so the dialog keeps the list in a member for as long as it
    // lives.
    m_pImages = std::make_unique<wxImageList>(16, 16, true);
    m_pImages->Add(RowImage());
    m_pView->SetImageList(m_pImages.get(), wxIMAGE_LIST_SMALL);
    FillReport();
    // FillReport has already asked for a repaint, but the title and legend are set after it, hence
    // the further Redraw.
    m_pChart->SetTitle(GetTitle().ToStdWstring());
    m_pChart->ShowLegend(true);
    m_pChart->Redraw();
    return 1;
}

// Tested before g_Cars is indexed, because the combo may yield no vehicle and the stored index may
// lie beyond the current count.
bool CTableDialog::VehicleInUse() const
{
    return m_nVehicle >= 0 && m_nVehicle < g_nCars;
}

// Zero wheels without a vehicle, so callers can pass the count on without a test of their own.
int CTableDialog::Wheels() const
{
    return VehicleInUse() ? g_Cars[m_nVehicle].m_nWheels : 0;
}

void CTableDialog::FillReport()
{
    // Ends a cell edit without taking its value before the rows under the editor are removed.
    m_pView->EndEdit(false);
    m_Report.ResetContent(true);
    // A vehicle that is gone shows no rows rather than another's table.
    if (VehicleInUse()) g_Cars[m_nVehicle].GetSimTable().FillReport(m_Report, m_nKind, Wheels());
    m_Report.Populate();
    m_pView->Refresh();
    RebuildChart();
}

void CTableDialog::StoreReport()
{
    if (!VehicleInUse()) return;
    // Takes over the value still being typed; otherwise the table would receive the cell's old
    // content.
    m_pView->EndEdit(true);
    g_Cars[m_nVehicle].GetSimTable().StoreReport(m_Report, m_nKind);
}

void CTableDialog::RebuildChart()
{
    // The unit follows the kind: percent for braking, degrees for steering. SetSeries ignores the
    // title when the report has no rows.
    std::wstring yTitle = m_nKind == kBrakingTable ? LoadAppString(kStrBrakingLevel) + L" [%]"
                                                   : LoadAppString(kStrSteeringTitle) + L" [\u00b0]";
    m_pChart->SetSeries(BuildTableChartSeries(m_Report), L"t [s]", yTitle);
    m_pChart->Redraw();
}

void CTableDialog::OnSelChangeVehicle()
{
    // Must come before m_nVehicle changes, because StoreReport writes to the vehicle that
    // m_nVehicle names. The other way round, the old vehicle's rows would overwrite the new one's
    // table.
    StoreReport();
    const int car = m_pVehicleCombo->GetSelCar();
    m_nVehicle = car;
    m_bAutoCalc = m_pAutoCalc->GetValue() ? 1 : 0;
    FillReport();
}

// The new row goes into the report alone; this method neither stores it nor redraws the chart.
void CTableDialog::OnAdd()
{
    if (!VehicleInUse()) return;
    AddSimTableRecord(m_Report, m_nKind, Wheels());
    m_Report.Populate();
    m_pView->Refresh();
}

void CTableDialog::OnApply()
{
    StoreReport();
    RebuildChart();
}

void CTableDialog::OnSimulate()
{
    // The table has to be up to date before the run is started.
    StoreReport();
    RebuildChart();
    {
        // The block ends the hold before the plan view is invalidated below, so that repaint meets
        // a cleared flag.
        ScopedNoRedraw hold;
        // Reset goes first so that the run begins at the start instead of continuing from the
        // current state.
        ui::CommandRouter::Instance().RouteNow(kCmdResetSimulation);
        ui::CommandRouter::Instance().RouteNow(kCmdRunForward);
    }
    if (CColvexView* view = ThePlanView()) view->Invalidate();
    if (wxWindow* parent = GetParent()) parent->Refresh();
}

// Derives the row's wheel values from its main value. The record's dynamic type picks the steering
// or braking rule, and a record of neither type is left alone.
void CTableDialog::RecomputeRow(ui::ReportRecord* record)
{
    if (!VehicleInUse()) return;
    if (auto* steering = dynamic_cast<CSteeringDataRecord*>(record))
        CSimSteeringData::UpdateRecordAngles(*steering, m_nVehicle);
    else if (auto* braking = dynamic_cast<CBrakingDataRecord*>(record))
        CSimBrakingData::UpdateRecordLevels(*braking, m_nVehicle);
}

void CTableDialog::OnReportNotify(int code, ui::ReportRecord* record, int item)
{
    switch (code) {
    case kNotifyItemButton: {
        // Item 0 carries the delete button; buttons on other items have no effect.
        if (item != 0) return;
        const int row = RowOf(m_Report, record);
        // A record that is no longer in the report has no row to delete.
        if (row < 0) return;
        if (fw::ShowMessage(LoadAppString(kStrDeleteRow), fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES) return;
        // Removes the row from the report; the vehicle's table keeps it until the next
        // StoreReport.
        m_Report.RemoveRecordAt(row);
        m_Report.Populate();
        m_pView->Refresh();
        return;
    }
    case kNotifyValueChanged:
        // Item 1 is the value the wheel columns depend on. A new time in item 0 leaves them as
        // they are.
        if (item == 1 && RowOf(m_Report, record) >= 0) {
            RecomputeRow(record);
            m_pView->Refresh();
        }
        // OnSimulate also stores the rows and rebuilds the chart, so nothing more is needed here.
        if (m_bAutoCalc) OnSimulate();
        return;
    case kNotifyRowsDropped:
        if (m_bAutoCalc) OnSimulate();
        return;
    default: return;
    }
}

void CTableDialog::LoadData(const std::wstring& path)
{
    std::error_code error;
    // Checked before anything is cleared, so an empty or missing path leaves the rows as they
    // were. The error_code overload reports a failure without throwing.
    if (path.empty() || !std::filesystem::exists(std::filesystem::path(path), error)) return;
    m_pView->EndEdit(false);
    m_Report.ResetContent(false);
    std::vector<TableTextRow> rows;
    ReadTableText(path, m_nKind, rows);
    const int wheels = Wheels();
    for (const TableTextRow& row : rows) {
        auto* record = static_cast<CSimTableRecord*>(AddSimTableRecord(m_Report, m_nKind, wheels));
        // Stops at the first row the report does not take; the rows added before it stay.
        if (!record) break;
        // The file gives time and value. They pass through a data object of the table's kind into
        // the record, and RecomputeRow then fills in the wheel values.
        if (m_nKind == kSteeringTable) {
            CSimSteeringData data;
            data.m_dTime = row.time;
            data.m_dSteeringWheelAngle = row.value;
            SteeringRowToRecord(*record, data);
        } else {
            CSimBrakingData data;
            data.m_dTime = row.time;
            data.m_dAcceleration = row.value;
            BrakingRowToRecord(*record, data);
        }
        RecomputeRow(record);
    }
    m_Report.Populate();
    m_pView->Refresh();
    RebuildChart();
}

void CTableDialog::SaveData(const std::wstring& path)
{
    // The file is written from the vehicle's table and not from the report, so the rows must be
    // stored first.
    StoreReport();
    if (!VehicleInUse()) return;
    WriteTableText(path, g_Cars[m_nVehicle].GetSimTable(), m_nKind);
}

void CTableDialog::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    menu.Append(ui::ToWindowId(ID_LOAD_DATA), LoadAppString(kStrLoadData));
    menu.Append(ui::ToWindowId(ID_SAVE_DATA), LoadAppString(kStrSaveData));
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard has no pointer position and appears near the top left
    // corner. Otherwise the event gives screen coordinates, while the popup expects client ones.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    const int chosen = ui::FromWindowId(GetPopupMenuSelectionFromUser(menu, at));
    // A dismissed menu matches neither id. A choice goes through OnCommand, which asks for the
    // path.
    if (chosen == ID_LOAD_DATA || chosen == ID_SAVE_DATA) OnCommand(0, chosen, nullptr);
}

bool CTableDialog::OnCommand(int code, int id, wxWindow* control)
{
    (void)control;
    switch (id) {
    case IDC_VEHICLE:
        if (code == ui::CBN_SELCHANGE) OnSelChangeVehicle();
        // Other codes from the combo count as handled too, though nothing is done for them.
        return true;
    case IDC_ADD: OnAdd(); return true;
    case IDC_APPLY: OnApply(); return true;
    case IDC_SIMULATE: OnSimulate(); return true;
    case ID_LOAD_DATA: {
        // The first argument selects opening, which needs an existing file; the save case below
        // passes 0 and asks before overwriting.
        KZVLib::CKZVFileDialog dialog(1, L".txt", L"", KZVLib::OFN_FILEMUSTEXIST, kTextFilter, this);
        if (ui::RunModal(dialog) == wxID_OK) LoadData(ui::ChosenPath(dialog));
        return true;
    }
    case ID_SAVE_DATA: {
        KZVLib::CKZVFileDialog dialog(0, L".txt", L"", KZVLib::OFN_OVERWRITEPROMPT, kTextFilter, this);
        if (ui::RunModal(dialog) == wxID_OK) SaveData(ui::ChosenPath(dialog));
        return true;
    }
    default: return false;
    }
}

void CTableDialog::OnOK()
{
    StoreReport();
    OnCancel();
}

void CTableDialog::OnCancel()
{
    // Destroy may delete the dialog later, so another close event can still arrive. The flag is
    // set before the edit ends, which also stops a call from within it.
    if (m_bClosing) return;
    m_bClosing = true;
    m_pView->EndEdit(false);
    Hide();
    Destroy();
}

// The returned pointer is valid until the user closes the dialog, which deletes it; the caller
// must not delete it.
CTableDialog* OpenTableDialog(wxWindow* parent, int kind)
{
    auto* dialog = new CTableDialog(parent, kind);
    dialog->Show();
    return dialog;
}

void InstallTableDialog(wxWindow* parent)
{
    // The hook keeps the parent's address, so RemoveTableDialog has to run before that window
    // goes. The mode is passed on as the table kind.
    TheModelCommandHooks().openTableWindow = [parent](int32_t mode) { OpenTableDialog(parent, mode); };
}

void RemoveTableDialog()
{
    TheModelCommandHooks().openTableWindow = nullptr;
}
