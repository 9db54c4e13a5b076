/*
 * Edits the seat offset, the time range and the belt option of the working copy and starts the
 * occupant calculation. PreTranslateData fills the fields from the copy when loading, and
 * PostTranslateData writes them back when storing. OnCalculate first has the sheet apply its
 * pages, then runs on g_pMBSystem and not on the copy. While it runs, m_bCalculating bars a second
 * start and the sheet is told to lock itself. The controls are usable only when the system names a
 * spring damper vehicle.
 */
#include "program/windows/multibody/MBSysOccupant.h"

#include "platform/fw/Cursor.h"
#include "platform/ui/ControlLookup.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/OccupantRun.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Bit of the refresh settings' save word: the 3D window follows the run.
constexpr int kRefresh3DWindow = 8;

// The page's progress bar, and the main frame and 3D window following the time.
class PageRunDisplay : public OccupantRunDisplay {
public:
    // The gauge belongs to the page; the display only borrows it for one run and does without a
    // bar when given null.
    explicit PageRunDisplay(wxGauge* gauge) : m_gauge(gauge) {}
    void SetProgress(int percent) override
    {
        // Clamped to the gauge's range, so 103 shows as 100 and -1 as 0.
        if (m_gauge) m_gauge->SetValue(std::clamp(percent, 0, 100));
    }
    void ShowTime(double t) override
    {
        FrameLink().SetTimeSlider(t);
        FrameLink().Invalidate();
        // The time slider and main frame follow each call, the 3D window only if its bit is set in
        // the save word: 12 (8 + 4) updates it, 7 does not. Missing settings or a missing window
        // just skip this step.
        if (g_pRefreshParams && (g_pRefreshParams->m_nWhen2Save & kRefresh3DWindow))
            if (ToolWindow* view3d = ToolWindows().Get(ToolSlot::View3DWnd)) view3d->Update();
    }

private:
    wxGauge* m_gauge;
};

// Shared by the three seat offsets so that they keep the same range, conversion factor and format.
// Negative offsets are allowed.
void SetUpLength(Tavlin::DDXDouble& field)
{
    field.SetRange(-1000, 1000);
    field.SetConvFactor(g_m2In);
    field.SetFFormat(3, 9);
}

} // namespace

CPMBSysOccupant::CPMBSysOccupant(wxWindow* parent) : DDXDialogBase(parent, wxString(LoadAppString(kTitle)))
{
    SetUpLength(m_seatX);
    SetUpLength(m_seatY);
    SetUpLength(m_seatZ);
    // Times get no conversion factor, as seconds are the same in metric and imperial units. The
    // range lets them be negative.
    for (Tavlin::DDXDouble* time : {&m_startTime, &m_endTime}) {
        time->SetRange(-1000, 1000);
        time->SetFFormat(3, 9);
    }
    AddControl(&m_seatX);
    AddControl(&m_seatY);
    AddControl(&m_seatZ);
    AddControl(&m_startTime);
    AddControl(&m_endTime);
    AddControl(&m_beltPoints);
    BuildLayout();
}

void CPMBSysOccupant::BuildLayout()
{
    auto label = [this](int id, const char* text) { return new wxStaticText(this, ui::ToWindowId(id), text); };
    auto edit = [this](int id) { return new wxTextCtrl(this, ui::ToWindowId(id), wxEmptyString); };

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, ui::ToWindowId(IDC_PICTURE), wxEmptyString, wxDefaultPosition, wxSize(204, 132)),
              0, wxALL, 4);
    m_pProgress = new wxGauge(this, ui::ToWindowId(IDC_PROGRESS), 100);
    left->Add(m_pProgress, 0, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    m_pVehicle = new CFzCombo(this, IDC_VEHICLE);
    right->Add(m_pVehicle, 0, wxEXPAND | wxALL, 4);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    // The unit ids 1000 to 1002 of the length rows are the ones OnInitDialog loops over. A length
    // row added here under another id would miss the unit replacement there.
    const struct {
        int edit;
        int unit;
        const char* name;
        const char* unitText;
    } rows[] = {
        {IDC_SEAT_X, 1000, "x:", "[m]"},         {IDC_SEAT_Y, 1001, "y:", "[m]"},     {IDC_SEAT_Z, 1002, "z:", "[m]"},
        {IDC_START_TIME, 1003, "Start:", "[s]"}, {IDC_END_TIME, 1004, "End:", "[s]"},
    };
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, row.name), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(edit(row.edit));
        grid->Add(label(row.unit, row.unitText), 0, wxALIGN_CENTER_VERTICAL);
    }
    right->Add(grid, 0, wxALL, 4);
    right->Add(new wxCheckBox(this, ui::ToWindowId(IDC_BELT_POINTS), "Adjust belt points"), 0, wxALL, 4);
    right->Add(new wxButton(this, ui::ToWindowId(IDC_CALCULATE), "Calculate"), 0, wxALL, 4);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 0, wxALL, 4);
    row->Add(right, 1, wxALL, 4);
    SetSizerAndFit(row);
}

int CPMBSysOccupant::OnInitDialog()
{
    // The combo is filled only during set-up, with -1 passed when there is no system. Later
    // activations leave the user's choice alone.
    m_pVehicle->FillCarList(m_pSystem ? m_pSystem->GetSpringDamperVehicle() : -1);
    WxDialogItemTexts texts(this);
    // Only the three length labels are adapted; 1003 and 1004 are seconds and stay.
    for (int id = 1000; id <= 1002; ++id) ReplaceWayUnitDlgItemIn(texts, id);
    EnableControls();
    return DDXDialogBase::OnInitDialog();
}

void CPMBSysOccupant::OnSetActive()
{
    // The first activation belongs to the set-up and needs no second load. Later ones check the
    // enabling again and reload the fields, since another page may have changed the working copy.
    if (!m_bActivated) {
        m_bActivated = true;
        return;
    }
    EnableControls();
    UpdateData(false);
}

bool CPMBSysOccupant::OnApply()
{
    SetModified(false);
    return true;
}

void CPMBSysOccupant::EnableControls()
{
    // One condition governs all the controls: a system whose spring damper vehicle is not -1.
    // Calculate is also held off during a run, while the other fields stay editable.
    const bool enable = m_pSystem && m_pSystem->GetSpringDamperVehicle() != -1;
    for (int id : {int(IDC_VEHICLE), int(IDC_SEAT_X), int(IDC_SEAT_Y), int(IDC_SEAT_Z), int(IDC_START_TIME),
                   int(IDC_END_TIME), int(IDC_BELT_POINTS), int(IDC_CALCULATE)})
        if (wxWindow* control = ui::FindControl(this, id))
            control->Enable(enable && !(id == IDC_CALCULATE && m_bCalculating));
}

void CPMBSysOccupant::DoDataExchange(ui::DataExchange* pDX)
{
    // Each load puts the bar back to 0, so coming back to the page after a run shows it empty.
    if (!pDX->m_bSaveAndValidate && m_pProgress) {
        m_pProgress->SetRange(100);
        m_pProgress->SetValue(0);
    }
    TransferData(pDX);
}

void CPMBSysOccupant::PreTranslateData(ui::DataExchange* pDX)
{
    // Acts on loading only. Without a system the fields keep their values.
    if (pDX->m_bSaveAndValidate || !m_pSystem) return;
    m_startTime.m_value = m_pSystem->m_dOccupantStartTime;
    m_endTime.m_value = m_pSystem->m_dOccupantEndTime;
    m_seatX.m_value = m_pSystem->m_SeatOffset[0];
    m_seatY.m_value = m_pSystem->m_SeatOffset[1];
    m_seatZ.m_value = m_pSystem->m_SeatOffset[2];
    m_beltPoints.m_value = m_pSystem->m_nAdjustBeltPoints;
}

void CPMBSysOccupant::PostTranslateData(ui::DataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate || !m_pSystem) return;
    // The range must not be empty or reversed, so the end is moved to 1 ms after the start: start
    // 2.0 with end 1.5 stores 2.0 and 2.001. Equal times are treated alike. No control is written
    // here, so the edit shows the new end after the next load.
    if (m_startTime.m_value >= m_endTime.m_value) m_endTime.m_value = m_startTime.m_value + 0.001;
    m_pSystem->m_dOccupantStartTime = m_startTime.m_value;
    m_pSystem->m_dOccupantEndTime = m_endTime.m_value;
    m_pSystem->m_SeatOffset[0] = m_seatX.m_value;
    m_pSystem->m_SeatOffset[1] = m_seatY.m_value;
    m_pSystem->m_SeatOffset[2] = m_seatZ.m_value;
    m_pSystem->m_nAdjustBeltPoints = m_beltPoints.m_value;
}

void CPMBSysOccupant::ControlNotify(Tavlin::ControlEvent&, bool)
{
    // Each control event that arrives here counts as an edit, whichever field sent it.
    SetModified(true);
}

bool CPMBSysOccupant::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_CALCULATE && code == ui::BN_CLICKED) {
        OnCalculate();
        return true;
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

MBSheetLink* CPMBSysOccupant::SheetLink() const
{
    // The page sits inside the sheet's book control, so the sheet is found by climbing the
    // parents. Null means that no ancestor offers the link, and OnCalculate then does nothing.
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
        if (auto* link = dynamic_cast<MBSheetLink*>(w)) return link;
    return nullptr;
}

void CPMBSysOccupant::OnCalculate()
{
    MBSheetLink* sheet = SheetLink();
    // The order of the tests matters: a run in progress stops everything before the sheet is
    // applied again, and g_pMBSystem is looked at only after the apply has gone through. A refused
    // field ends the attempt here, before the run.
    if (m_bCalculating || !sheet || !sheet->ApplySheet() || !g_pMBSystem) return;
    const fw::ScopedWaitCursor wait;
    // The sheet and this button come back on every way out.
    struct CalculatingScope {
        CPMBSysOccupant& page;
        MBSheetLink& sheet;
        CalculatingScope(CPMBSysOccupant& p, MBSheetLink& s) : page(p), sheet(s)
        {
            // The flag changes before EnableControls in both the constructor and the destructor,
            // because EnableControls reads it to decide on the Calculate button. The other way
            // round the button would stay usable during the run and disabled after it.
            page.m_bCalculating = true;
            page.EnableControls();
            sheet.SetCalculating(true);
        }
        ~CalculatingScope()
        {
            page.m_bCalculating = false;
            sheet.SetCalculating(false);
            page.EnableControls();
        }
    } calculating(*this, *sheet);
    PageRunDisplay display(m_pProgress);
    // The vehicle comes straight from the combo, as storing the page does not write it to the
    // system. The belt option is the field value the apply has just stored.
    RunOccupantCalculation(*g_pMBSystem, m_pVehicle->GetSelCar(), m_beltPoints.m_value != 0, display);
}
