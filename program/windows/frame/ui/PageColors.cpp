/*
 * Implements two option pages: one for the vehicle database folder and the project comments, one
 * for the colours of the vehicle slots. Each loads program globals into members and writes them
 * back in OnApply. The colours page copies every slot in OnInitDialog, so ShowSlot can switch
 * between slots without losing edits; FillGrid ties the grid rows to the copy of the slot shown.
 * On that page the cars are written in OnApply alone, which then asks the program for a redraw.
 */
#include "program/windows/frame/ui/OptionsSheet.h"

#include "kzvlib/WindowTexts.h"
#include "platform//fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Notify.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/windows/frame/ui/OptionGrid.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/VehicleSpecsImport.h"

#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include <algorithm>

namespace {

// Grid labels.
enum : uint32_t {
    kStrBodyColours = 269,
    kStrFront = 40481,
    kStrRear = 40482,
    kStrImpact = 40483,
    kStrCogTrace = 274,
    kStrCornerTrace = 280,
    kStrTargets = 40669,
    kStrTarget = 55018,
    kStrRestTarget = 128,
    kStrWheels = 273,
    // Both texts hold a %d that FormatCountText replaces with the axle number.
    kStrAxleLeft = 281,
    kStrAxleRight = 282,
};

std::wstring ChooseFolderDialog(wxWindow* parent, const std::wstring& title)
{
    wxDirDialog dialog(parent, title, wxString(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath().ToStdWstring() : std::wstring();
}

} // namespace

// A replacement chooser must return an empty string on cancel, since that is what makes OnCommand
// skip the import.
std::wstring (*CPageDirectories::s_ChooseFolder)(wxWindow*, const std::wstring&) = ChooseFolderDialog;

CPageDirectories::CPageDirectories(wxWindow* parent) : COptionPage(parent, L"ID_423 Dateiablage")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    AddLabel(column, L"ID_423 Dateiablage", 1738);
    AddLabel(column, L"ID_424 KFZ-Datenbank");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_DBDIR), wxString(), wxDefaultPosition, wxSize(260, -1)), 1, wxALL,
             3);
    AddButton(row, IDC_CHANGE, L"ID_418 ändern");
    column->Add(row, 0, wxEXPAND);
    AddButton(column, IDC_CONVERT, L"ID_435 Specs konvertieren");
    AddLabel(column, L"ID_254 Kommentare:");
    column->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_COMMENTS), wxString(), wxDefaultPosition, wxSize(300, 120),
                               wxTE_MULTILINE),
                1, wxEXPAND | wxALL, 3);
    // The ID_ placeholders must be replaced before the sizer is fitted, which measures the final
    // texts.
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
    // The controls are still empty here; OnInitDialog copies these members into them.
    m_strDBDir = g_strVehicleDBDir;
    m_strComments = g_strProjectComments;
}

int CPageDirectories::OnInitDialog()
{
    const int result = COptionPage::OnInitDialog();
    UpdateData(false);
    return result;
}

void CPageDirectories::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_Text(pDX, IDC_DBDIR, m_strDBDir);
    ui::DDX_Text(pDX, IDC_COMMENTS, m_strComments);
}

bool CPageDirectories::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_CHANGE) {
        // Reads the edits first, because the UpdateData(false) below rewrites both fields from the
        // members and would drop text just typed.
        UpdateData(true);
        // A cancelled dialog answers "C:\": the configured path stays.
        std::wstring path = m_strDBDir;
        // SelectFileDlg works on a copy, so a false result leaves the member as it was; an
        // accepted path is cut to its first 256 characters.
        if (SelectFileDlg(this, path, true, 1)) m_strDBDir = path.substr(0, 256);
        UpdateData(false);
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_CONVERT) {
        UpdateData(true);
        const std::wstring folder = s_ChooseFolder(this, L"Select Database directory");
        // The chosen folder is passed for both arguments; an empty one means cancelled and imports
        // nothing.
        if (!folder.empty()) ImportVehicleSpecsText(folder, folder);
        UpdateData(false);
        return true;
    }
    return COptionPage::OnCommand(code, id, control);
}

bool CPageDirectories::OnApply()
{
    UpdateData(false);
    g_strVehicleDBDir = m_strDBDir;
    g_strProjectComments = m_strComments;
    return ui::PropertyPage::OnApply();
}

CPageColors::CPageColors(wxWindow* parent) : COptionPage(parent, L"ID_480")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddLabel(row, L"ID_331 Fahrzeug:");
    AddChoice(row, IDC_SLOT, {});
    column->Add(row, 0, wxEXPAND);
    m_pGrid = std::make_unique<OptionGrid>(this, wxSize(380, 320));
    column->Add(m_pGrid->Grid(), 1, wxEXPAND | wxALL, 3);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

// Defined here, where OptionGrid is a complete type; unique_ptr cannot delete a class that the
// header only declares.
CPageColors::~CPageColors() = default;

int CPageColors::OnInitDialog()
{
    const int result = COptionPage::OnInitDialog();
    // Slots without a vehicle are copied too, since OnApply writes every slot back.
    for (int i = 0; i < OptionPages::kColourSlots; ++i) {
        const CCar& car = g_Cars[i];
        Slot& s = m_Slots[static_cast<size_t>(i)];
        s.front = car.m_Colors[0];
        s.rear = car.m_Colors[1];
        s.impact = car.m_Colors[2];
        s.cogTrace = car.m_Colors[3];
        s.cornerTrace = car.m_Colors[4];
        s.target = car.m_TargetLabelColor;
        s.restTarget = car.m_RestTargetLabelColor;
        for (int w = 0; w < kWheels; ++w) {
            s.wheels[static_cast<size_t>(w)] = car.m_WheelColors[w];
            s.tireMarks[static_cast<size_t>(w)] = car.m_bShowTireMarks[w] ? 1 : 0;
        }
    }
    auto* combo = ui::FindControlAs<wxChoice>(this, IDC_SLOT);
    for (int i = 0; i < OptionPages::kColourSlots; ++i)
        combo->Append(i < g_nCars ? g_Cars[i].GetBoxName() : OptionPages::EmptySlotLabel(i));
    // No current vehicle shows slot 1.
    m_nSlot = OptionPages::ColourSlotForVehicle(g_pCarList ? g_pCarList->GetCurrentIndex() : -1);
    // Setting the selection from code raises no event in wxChoice, so the grid is filled
    // explicitly.
    combo->SetSelection(m_nSlot);
    FillGrid();
    return result;
}

// Rebuilds the grid for m_nSlot. The rows get the addresses of fields in m_Slots, and OnApply
// reads those fields without asking the grid, so an edit has to land in the copy. m_Slots must not
// move while rows exist.
void CPageColors::FillGrid()
{
    OptionGrid& g = *m_pGrid;
    wxWindowUpdateLocker noRepaint(g.Grid());
    g.Clear();
    Slot& s = m_Slots[static_cast<size_t>(m_nSlot)];
    wxPGProperty* body = g.Category(nullptr, GridLabel(kStrBodyColours));
    g.Colour(body, GridLabel(kStrFront), &s.front);
    g.Colour(body, GridLabel(kStrRear), &s.rear);
    g.Colour(body, GridLabel(kStrImpact), &s.impact);
    g.Colour(body, GridLabel(kStrCogTrace), &s.cogTrace);
    g.Colour(body, GridLabel(kStrCornerTrace), &s.cornerTrace);
    wxPGProperty* targets = g.Category(nullptr, GridLabel(kStrTargets));
    g.Colour(targets, GridLabel(kStrTarget), &s.target);
    g.Colour(targets, GridLabel(kStrRestTarget), &s.restTarget);
    // The axle count comes from the car itself, not from the copy; with no axles the wheel
    // category is left out.
    const int axles = OptionPages::WheelAxles(g_Cars[m_nSlot].WheelCount());
    if (axles > 0) {
        wxPGProperty* wheels = g.Category(nullptr, GridLabel(kStrWheels));
        for (int n = 1; n <= axles; ++n) {
            for (int side = 0; side < 2; ++side) {
                // Wheels are stored in left and right pairs: axle 1 uses 0 and 1, axle 2 uses 2
                // and 3. For the right side of axle 3, 2 * 3 - 2 + 1 gives 5.
                const auto w = static_cast<size_t>(2 * n - 2 + side);
                const wxString label = FormatCountText(side == 0 ? kStrAxleLeft : kStrAxleRight, n);
                g.Colour(wheels, label, &s.wheels[w]);
                g.Check(wheels, label, &s.tireMarks[w]);
            }
        }
    }
}

void CPageColors::ShowSlot(int slot)
{
    // GetSelection answers -1 when nothing is chosen; such a slot is ignored and the grid stays.
    if (slot < 0 || slot >= OptionPages::kColourSlots) return;
    m_nSlot = slot;
    if (auto* combo = ui::FindControlAs<wxChoice>(this, IDC_SLOT)) combo->SetSelection(slot);
    // The grid repaints itself when it is thawed; the rest of the page did not change.
    FillGrid();
}

bool CPageColors::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_SLOT && code == ui::CBN_SELCHANGE) {
        if (auto* combo = ui::FindControlAs<wxChoice>(this, IDC_SLOT)) ShowSlot(combo->GetSelection());
        return true;
    }
    return COptionPage::OnCommand(code, id, control);
}

bool CPageColors::OnApply()
{
    // Goes through every slot, not just the one shown, so edits made before switching slots are
    // applied as well.
    for (int i = 0; i < OptionPages::kColourSlots; ++i) {
        CCar& car = g_Cars[i];
        const Slot& s = m_Slots[static_cast<size_t>(i)];
        car.SetFrontColor(s.front);
        car.m_Colors[1] = s.rear;
        car.m_Colors[2] = s.impact;
        car.m_Colors[3] = s.cogTrace;
        car.m_Colors[4] = s.cornerTrace;
        for (int w = 0; w < kWheels; ++w) {
            car.m_WheelColors[w] = s.wheels[static_cast<size_t>(w)];
            car.m_bShowTireMarks[w] = OptionPages::StoredSwitchOn(s.tireMarks[static_cast<size_t>(w)]);
        }
        car.m_TargetLabelColor = s.target;
        car.m_RestTargetLabelColor = s.restTarget;
    }
    ReadColors3D(g_CarPartColors);
    // The redraw comes last so that it finds the new colours in place; without an application
    // there is nothing to redraw.
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
    return ui::PropertyPage::OnApply();
}
