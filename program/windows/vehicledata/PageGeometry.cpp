/*
 * Builds the geometry page of the vehicle sheet and keeps the geometry record of the current car
 * in step with what the user types. The constructor creates the controls under fixed ids and hands
 * them to the bindings in m_Bind, and OnInitDialog then fills the type list and the unit labels by
 * those same ids. Events arrive in OnControl, which copies single bound values into the record and
 * then recomputes, redisplays or re-enables what depends on them. Some edits reach further, to the
 * shape and brake-force pages, through the page pointers in the sheet.
 */
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/UnitTexts.h"
#include "program/windows/vehicledata/VehiclePages.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The type names are consecutive string ids, 5004 to 5014 for eleven texts. The pedestrian text
// lies outside that run and is appended last, which gives it list index 11.
constexpr uint32_t kFirstTypeText = 5004;
constexpr int kTypeTexts = 11;
constexpr uint32_t kPedestrianText = 6334;
constexpr uint32_t kBrakeQuestion = 2203;
constexpr wchar_t kGeometryCaption[] = L"MABA - Elementgeometrie";

// A negative id gives the label wxID_ANY, for texts that are not looked up again. Labels whose
// unit is replaced later need their real id.
wxStaticText* Text(wxWindow* parent, int id, const wxString& text)
{
    return new wxStaticText(parent, id < 0 ? wxID_ANY : ui::ToWindowId(id), text);
}

} // namespace

CPageGeometry::CPageGeometry(CVehiclePropertySheet& sheet) : CBoundVehiclePage(sheet, "ID_380", sheet.m_Data)
{
    wxFlexGridSizer* grid = BeginLayout(3);
    // Remembers the first grid, because the variable grid is redirected to the side column below
    // while both are needed for the final layout.
    wxFlexGridSizer* dimensions = grid;
    grid->Add(Text(this, -1, "Type"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxChoice(this, ui::ToWindowId(1352)), 0, wxEXPAND);
    // The grid has three columns, so a row without a unit needs a filler. Without it the next
    // label would move up into the unit column.
    grid->AddSpacer(0);
    AddEdit(grid, "Axles", 1248, -1, "");
    AddEdit(grid, "Name", 1351, -1, "");
    AddEdit(grid, "Driver", 1353, -1, "");
    AddEdit(grid, "Length", 1249, 1001, "m");
    AddEdit(grid, "Width", 1250, 1002, "m");
    AddEdit(grid, "Height", 1251, 1003, "m");
    AddEdit(grid, "Front overhang", 1254, 1006, "m");
    AddEdit(grid, "Wheelbase 1-2", 1252, 1004, "m", 1272);
    AddEdit(grid, "Wheelbase 2-3", 1253, 1005, "m", 1271);
    AddEdit(grid, "Wheelbase 3-4", 1285, 1014, "m", 1286);
    AddEdit(grid, "Wheelbase 4-5", 1287, 1015, "m", 1288);
    // The tracks, masses and inertias beside the dimensions: in one column
    // the page would be taller than a 1024-pixel screen's work area.
    auto* side = new wxFlexGridSizer(3, 4, 8);
    side->AddGrowableCol(1);
    grid = side;
    AddEdit(grid, "Track 1", 1255, 1007, "m");
    AddEdit(grid, "Track 2", 1256, 1008, "m", 1269);
    AddEdit(grid, "Track 3", 1257, 1009, "m", 1270);
    AddEdit(grid, "Track 4", 1281, 1012, "m", 1282);
    AddEdit(grid, "Track 5", 1283, 1013, "m", 1284);
    // Two label controls share one grid cell through this sizer, so the mass row still counts
    // three cells. AddEdit takes a single label text, hence the row is put together by hand.
    auto* massLabels = new wxBoxSizer(wxHORIZONTAL);
    massLabels->Add(Text(this, 1273, "ID_401"), 0, wxALIGN_CENTER_VERTICAL);
    massLabels->Add(Text(this, 1274, "ID_393"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(massLabels, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(
        new wxTextCtrl(this, ui::ToWindowId(1258), wxString(), wxDefaultPosition, wxSize(90, -1), wxTE_PROCESS_ENTER),
        0, wxEXPAND);
    grid->Add(Text(this, 1201, "kg"), 0, wxALIGN_CENTER_VERTICAL);
    AddEdit(grid, "Centre of gravity behind axle 1", 1259, 1010, "m");
    AddEdit(grid, "Centre of gravity height", 1260, 1011, "m");
    AddEdit(grid, "Roll inertia", 1262, 2200, "kgm\u00B2", 1268);
    AddEdit(grid, "Pitch inertia", 1263, 2201, "kgm\u00B2", 1267);
    AddEdit(grid, "Yaw inertia", 1261, 2202, "kgm\u00B2");
    grid->Add(new wxCheckBox(this, ui::ToWindowId(1266), "ABS"), 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    AddEdit(grid, "ABS time constant", 1264, -1, "s");
    AddEdit(grid, "Steering ratio", 1265, -1, "");
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(dimensions, 1, wxEXPAND | wxRIGHT, 12);
    columns->Add(side, 1, wxEXPAND);
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(columns, 1, wxEXPAND);
    body->Add(Text(this, 1275, "ID_402"), 0, wxTOP, 4);
    body->Add(Text(this, 1276, "ID_397"), 0, wxTOP, 4);
    FinishLayout(body);
    RegisterControls(m_Bind.Controls());
}

// The type list is filled before the base class initialises the page, since an index can be
// selected in a wxChoice only once its item exists. Clearing first keeps a repeated call from
// doubling the entries.
int CPageGeometry::OnInitDialog()
{
    if (auto* types = ui::FindControlAs<wxChoice>(this, 1352)) {
        types->Clear();
        for (int i = 0; i < kTypeTexts; ++i) types->Append(LoadAppString(kFirstTypeText + i));
        types->Append(LoadAppString(kPedestrianText));
    }
    WxDialogItemTexts texts(this);
    // These are the unit labels given to AddEdit in the constructor for the fields in metres. A
    // new length field needs its label id added here too, or its unit text stays as written.
    for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015})
        ReplaceWayUnitDlgItemIn(texts, id);
    ReplaceMassUnitDlgItem(texts, 1201);
    for (int id : {2200, 2201, 2202}) ReplaceInertiaUnitDlgItem(texts, id);
    return CVehiclePropertyPage::OnInitDialog();
}

// Returns a pointer straight into the current car's record, or null if there is no such vehicle.
// The test has to come before the indexing, because a car number of -1 cast to size_t would be a
// huge index.
uint8_t* CPageGeometry::Mark()
{
    return Data().IsVehicle(m_nCar) ? &Data().geometry[size_t(m_nCar)].mark : nullptr;
}

void CPageGeometry::EnableControls()
{
    ApplyRules(GeometryRules(Data(), m_nCar));
}

// Reads all controls into the data, computes the inertias there and writes everything back to the
// page. Reading first matters, because the final write would otherwise replace entries not yet
// taken over. If reading fails, nothing is computed and the controls keep their text.
void CPageGeometry::UpdateInertia()
{
    if (!UpdateData(true)) return;
    Data().UpdateInertia(m_nCar);
    UpdateData(false);
}

// Expects m_nCar to be a valid index, as the record is fetched before the event is looked at. The
// type list and the ABS box act at once, while the edits below count as entered when they lose the
// focus.
void CPageGeometry::OnControl(Tavlin::ControlEvent& event)
{
    GeometryRecord& g = Data().geometry[size_t(m_nCar)];
    const int id = event.GetId();
    const bool accepted = event.GetType() == ui::EN_KILLFOCUS;
    if (id == 1352 && event.GetType() == ui::CBN_SELCHANGE) {
        // The type goes into the record first, so that the inertia update and the enabling rules,
        // which both work on the data, find the new value.
        g.type = m_Bind.type.m_value;
        UpdateInertia();
        EnableControls();
    } else if (id == 1266) {
        g.abs = m_Bind.abs.m_value;
        EnableControls();
        m_Bind.absTime.UpdateData(false);
    } else if (!accepted) {
        return;
    } else if (id == 1248) {
        g.axles = m_Bind.axles.m_value;
        EnableControls();
    } else if (id == 1249 || id == 1251) {
        if (id == 1249) {
            g.length = m_Bind.length.m_value;
            UpdateInertia();
        } else {
            g.height = m_Bind.height.m_value;
        }
        // Length and height also shape the outline, so the shape page is told to renew its
        // defaults for this car. Width takes the branch below and does not trigger this.
        m_sheet.m_pVehShape->ApplyShapeDefaults(m_nCar);
    } else if (id == 1250 || id == 1252 || id == 1258) {
        if (id == 1250) g.width = m_Bind.width.m_value;
        if (id == 1252) g.wheelbase[0] = m_Bind.wheelbase1.m_value;
        if (id == 1258) g.mass = m_Bind.mass.m_value;
        UpdateInertia();
    } else if (id == 1259 || id == 1260) {
        // Remembers whether the height was above zero before the edit. Going from 0 to 0.5 flips
        // the state and re-enables controls at the end, while going from 0.5 to 0.6 leaves them
        // alone.
        const bool wasSolid = g.cogHeight > 0.0;
        g.cogHeight = m_Bind.cogHeight.m_value;
        g.cogDistance = m_Bind.cogDistance.m_value;
        // The order of the conditions counts: the question appears only for a height above zero,
        // the page is read only after Yes, and the brake-force page is initialised only if that
        // reading succeeded.
        if (g.cogHeight > 0.0 && ConfirmTaskDialog(this, LoadAppString(kBrakeQuestion), fw::MB_YESNO, 0) == fw::IDYES &&
            UpdateData(true))
            m_sheet.m_pBForceDist->InitFromGeometry(m_nCar);
        if ((g.cogHeight > 0.0) != wasSolid) EnableControls();
    }
}

bool CPageGeometry::OnKillActive()
{
    // The car number is copied before the call and captured by value, so the ranges are filled
    // from the car shown on leaving the page, whatever happens to m_nCar meanwhile.
    const int source = m_nCar;
    return AssignToElements(kGeometryCaption,
                            [this, source](int first, int last) { Data().AssignGeometryRange(source, first, last); });
}
