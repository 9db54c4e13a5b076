/*
 * Edits the tyre data of all vehicles in a property sheet with a general page and one page for the
 * tyre model in use. Each page loads a copy per vehicle when it is built, edits only these copies
 * and stores them into g_Cars when applied. The general page picks the vehicle and its model; the
 * vehicle index travels through the sheet's m_nCar, which the model pages read when they become
 * active. The sheet swaps the two model pages as the chosen model changes, and on OK or Apply it
 * also stores the copies of the page that is swapped out at that moment.
 */
#include "program/windows/vehicledata/TyremodelSheet.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/model/manoeuvres/VehicleChecks.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/VehicleDbRecords.h"
#include "program/windows/vehicledata/TireDimDlg.h"
#include "zeichna/render/DrawContextGDI.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kStrSheet = 652, kStrGeneral = 454, kStrDefaultModel = 650, kStrTMEasy = 651;
constexpr uint32_t kStrFirstWheel = 190, kStrDirection0 = 200, kStrDirection1 = 201;
constexpr int kBitmapPlus = 1227;
constexpr int kPictureCar = 201, kPictureTruck = 202;
constexpr int kCurveWidth = 300, kCurveHeight = 200;

// Limits the count to the array's size, so that loops up to it stay inside g_Cars; a negative
// count becomes 0.
int CarCount()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

// An index without a vehicle gives 0 axles, so callers may pass m_nCar unchecked even when the
// project has no vehicles.
int AxleCount(int car)
{
    return car >= 0 && car < CarCount() ? g_Cars[car].m_AxleData.axles : 0;
}

// Multiplies a length in mm to get the number shown; without an application object lengths stay in
// mm.
double MmFactor()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    return app ? app->Getmm2In() : 1.0;
}

double Round2(double v)
{
    return std::round(v * 100) / 100;
}

// A stored value shown scaled and rounded; read back only when the text
// changed, so that rounding never alters a value the user did not touch.
void DDX_Scaled(ui::DataExchange* pDX, int id, double& stored, double factor)
{
    // With the factor 2000 a stored radius of 0.316227 shows as 632.45. Dividing that back would
    // give 0.316225, so the stored number is kept while the text still reads 632.45. The factor
    // must not be 0, as a changed value is divided by it.
    const double shown = Round2(stored * factor);
    double value = shown;
    DDX_Double(pDX, id, value);
    if (pDX->m_bSaveAndValidate && value != shown) stored = value / factor;
}

// Vertical centring only where the sizer lays out across.
int CentreFlag(wxSizer* sizer)
{
    // wxWidgets objects to vertical alignment inside a vertical box sizer, where the sizer itself
    // sets the vertical position. Grid sizers fail the cast and get the centring flag.
    const auto* box = dynamic_cast<wxBoxSizer*>(sizer);
    return box && box->GetOrientation() == wxVERTICAL ? 0 : wxALIGN_CENTER_VERTICAL;
}

KZVLib::CKZVNumEdit* AddNumEdit(wxWindow* parent, wxSizer* sizer, int id, int width = 70)
{
    auto* edit = new KZVLib::CKZVNumEdit(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1));
    sizer->Add(edit, 0, wxALL | CentreFlag(sizer), 2);
    return edit;
}

wxStaticText* AddLabel(wxWindow* parent, wxSizer* sizer, const wxString& text, int id = wxID_ANY)
{
    // wxID_ANY goes through unmapped, so that wxWidgets still picks an id of its own for labels
    // nobody looks up.
    auto* label = new wxStaticText(parent, id == wxID_ANY ? wxID_ANY : ui::ToWindowId(id), text);
    sizer->Add(label, 0, wxALL | CentreFlag(sizer), 2);
    return label;
}

void ShowControl(wxWindow* parent, int id, bool show)
{
    if (wxWindow* w = ui::FindControl(parent, id)) w->Show(show);
}

} // namespace

CTyreModelGeneral::CTyreModelGeneral(wxWindow* parent, CTyremodelSheet* sheet)
    : ui::PropertyPage(parent, LoadAppString(kStrGeneral)), m_pSheet(sheet)
{
    // Entry c belongs to g_Cars[c]. All later access relies on this shared index, so vehicles must
    // not be reordered while the sheet is open.
    for (int c = 0; c < CarCount(); ++c) m_copies.push_back(LoadTyreDimensions(g_Cars[c]));

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pCombo = new CFzCombo(this, IDC_TYRE_CAR);
    top->Add(m_pCombo, 1, wxALL, 2);
    AddLabel(this, top, "ID_687 Modellauswahl:");
    m_pModel = new wxChoice(this, ui::ToWindowId(IDC_TYRE_MODEL));
    top->Add(m_pModel, 0, wxALL, 2);
    column->Add(top, 0, wxEXPAND | wxALL, 4);

    // Eleven columns, one for each item the loop adds per axle. An item added or dropped in the
    // loop must change this number too, or the rows shift against each other.
    auto* grid = new wxFlexGridSizer(11, 2, 2);
    const char* axleLabels[kTyreSheetAxles] = {"ID_689 Vorderachse:", "ID_690 Hinterachse:", "ID_691 2. Hinterachse:",
                                               "ID_697 3. Hinterachse:", "ID_698 4. Hinterachse:"};
    for (int a = 0; a < kTyreSheetAxles; ++a) {
        AddLabel(this, grid, axleLabels[a], kTyreAxleLabels[a]);
        grid->Add(new wxChoice(this, ui::ToWindowId(kTyreSizeLists[a]), wxDefaultPosition, wxSize(150, -1)), 0,
                  wxALL | wxALIGN_CENTER_VERTICAL, 2);
        grid->Add(new wxButton(this, ui::ToWindowId(kTyreCalcButtons[a]), "+", wxDefaultPosition, wxSize(28, -1),
                               wxBU_EXACTFIT),
                  0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        AddNumEdit(this, grid, kTyreDiameters[a]);
        // Each axle owns three consecutive unit labels, for diameter, width and spacing: axle 2
        // uses the offsets 6, 7 and 8. OnInitDialog and ShowAxleRows count on the same scheme.
        AddLabel(this, grid, "mm", kTyreUnitLabels + 3 * a);
        // Only the first row names the width; the empty labels below keep the columns aligned.
        AddLabel(this, grid, a == 0 ? "ID_585 Breite:" : "");
        AddNumEdit(this, grid, kTyreWidths[a]);
        AddLabel(this, grid, "mm", kTyreUnitLabels + 3 * a + 1);
        grid->Add(new wxCheckBox(this, ui::ToWindowId(kTyreDuals[a]), "ID_696 Abstand:"), 0,
                  wxALL | wxALIGN_CENTER_VERTICAL, 2);
        AddNumEdit(this, grid, kTyreSpacings[a]);
        AddLabel(this, grid, "mm", kTyreUnitLabels + 3 * a + 2);
    }
    column->Add(grid, 0, wxALL, 4);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

int CTyreModelGeneral::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    for (int id : kTyreCalcButtons) {
        KZVLib::CKZVBmpButton button;
        button.SubclassDlgItem(id, this, kBitmapPlus, -1);
    }
    // The lists are filled before the first UpdateData(false), since an index can only be selected
    // in a list that has entries. UpdateModelPages may run earlier because it asks the copies for
    // the model, not the controls.
    m_pCombo->FillCarList(0);
    m_pCombo->SelectCar(0);
    m_nCar = m_pSheet->m_nCar = 0;
    m_pSheet->UpdateModelPages();
    FillSizeLists();
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    for (int i = 0; i < 3 * kTyreSheetAxles; ++i)
        if (auto* label = ui::FindControlAs<wxStaticText>(this, kTyreUnitLabels + i)) {
            // Without an application object the text remains in mm, which matches the factor 1.0
            // from MmFactor.
            std::wstring text = label->GetLabel().ToStdWstring();
            if (app) app->ReplaceWayUnitStringMM(text, 0);
            label->SetLabel(text);
        }
    m_pModel->Clear();
    m_pModel->Append(LoadAppString(kStrDefaultModel));
    m_pModel->Append(LoadAppString(kStrTMEasy));
    if (!m_copies.empty()) UpdateData(false);
    SelectNearestSizes();
    ShowAxleRows();
    SetModified();
    EnableSpacings();
    return 1;
}

void CTyreModelGeneral::OnSetActive()
{
    ShowAxleRows();
    EnableSpacings();
}

// Moves values between the controls and the copy of vehicle m_nCar. When saving, m_nCar must
// therefore still name the vehicle on show. All axle rows take part, including the hidden ones.
void CTyreModelGeneral::DoDataExchange(ui::DataExchange* pDX)
{
    if (m_nCar < 0 || m_nCar >= int(m_copies.size())) return;
    TyreDimensions& d = Shown();
    const double mm = MmFactor();
    for (int a = 0; a < kTyreSheetAxles; ++a) {
        ui::DDX_CBIndex(pDX, kTyreSizeLists[a], d.listSel[a]);
        // The copy keeps radius and spacing in metres but the width in mm, hence the three
        // different factors. With lengths shown in mm, a radius of 0.32345 appears as the diameter
        // 646.9, a width of 185 as 185 and a spacing of 0.02 as 20.
        DDX_Scaled(pDX, kTyreDiameters[a], d.radius[a], 2 * 1000 * mm);
        DDX_Scaled(pDX, kTyreWidths[a], d.width[a], mm);
        ui::DDX_Check(pDX, kTyreDuals[a], d.dual[a]);
        DDX_Scaled(pDX, kTyreSpacings[a], d.spacing[a], 1000 * mm);
    }
    ui::DDX_CBIndex(pDX, IDC_TYRE_MODEL, d.model);
    // No selection reads as the default model.
    d.model = d.model == 1 ? 1 : 0;
    // A list without a selection reports -1; the copy holds 0 instead.
    for (int a = 0; a < kTyreSheetAxles; ++a) d.listSel[a] = std::max(d.listSel[a], 0);
}

// Each branch that acts on the page first reads the controls into the current copy, and does
// nothing more if a field is refused. Events it doesn't know go to the base class.
bool CTyreModelGeneral::OnCommand(int code, int id, wxWindow* control)
{
    // Position of the control's id in one of the per-axle id tables, which is the axle index, or
    // -1 if the id is not in it.
    const auto axleOf = [id](const int(&ids)[kTyreSheetAxles]) {
        const auto* it = std::find(std::begin(ids), std::end(ids), id);
        return it == std::end(ids) ? -1 : int(it - std::begin(ids));
    };
    if (code == ui::CBN_SELCHANGE && id == IDC_TYRE_CAR) {
        // Must come before m_nCar changes: the edits still show the old vehicle, and reading them
        // later would store its values in the new vehicle's copy.
        if (!UpdateData(true)) return true;
        const int car = m_pCombo->GetSelCar();
        if (car >= 0 && car < int(m_copies.size())) m_nCar = m_pSheet->m_nCar = car;
        UpdateData(false);
        m_pSheet->UpdateModelPages();
        SelectNearestSizes();
        ShowAxleRows();
        EnableSpacings();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_TYRE_MODEL) {
        // Puts the new model into the copy first, because UpdateModelPages decides from the copy
        // which page to show.
        if (!UpdateData(true)) return true;
        const int car = m_pCombo->GetSelCar();
        if (car >= 0 && car < int(m_copies.size())) m_nCar = m_pSheet->m_nCar = car;
        m_pSheet->UpdateModelPages();
        return true;
    }
    if (const int a = axleOf(kTyreSizeLists); a >= 0 && code == ui::CBN_SELCHANGE) {
        if (!UpdateData(true)) return true;
        const int sel = Shown().listSel[a];
        if (sel >= 0 && sel < int(m_sizes.size())) {
            // The list entry carries its diameter after the size; the parse stops before it.
            const std::wstring& text = m_sizes[size_t(sel)].text;
            // The width is parsed in metres and the copy wants mm, so 0.185 becomes 185.
            const double radius = TireRadiusFromSize(text), width = ParseTireWidth(text) * 1000;
            // Radius and width are taken together or not at all; an entry that gives no usable
            // number leaves both as they were.
            if (std::isfinite(radius) && radius > 0 && std::isfinite(width) && width > 0) {
                Shown().radius[a] = radius;
                Shown().width[a] = width;
            }
        }
        // Shows the new diameter and width. The nearest size is not searched again here, so the
        // entry the user picked stays selected even if another has the same diameter.
        UpdateData(false);
        return true;
    }
    if (code == ui::EN_KILLFOCUS && axleOf(kTyreDiameters) >= 0) {
        // A typed diameter moves the size lists to the closest entry. Width and spacing play no
        // part in that match, so the next branch only stores them.
        if (UpdateData(true)) SelectNearestSizes();
        return true;
    }
    if (code == ui::EN_KILLFOCUS && (axleOf(kTyreWidths) >= 0 || axleOf(kTyreSpacings) >= 0)) {
        UpdateData(true);
        return true;
    }
    if (code == ui::BN_CLICKED && axleOf(kTyreDuals) >= 0) {
        if (UpdateData(true)) EnableSpacings();
        return true;
    }
    if (const int a = axleOf(kTyreCalcButtons); a >= 0 && code == ui::BN_CLICKED) {
        // Saves pending edits first; the UpdateData(false) after the calculation would otherwise
        // overwrite them with the old copy.
        if (!UpdateData(true)) return true;
        double diameter = 0, width = 0, rim = 0;
        if (AskTireDimensions(&diameter, &width, &rim, this) == 1) {
            // The dialog answers in metres: a diameter of 0.6469 is stored as the radius 0.32345,
            // and a width of 0.185 as 185 mm.
            Shown().radius[a] = diameter / 2;
            Shown().width[a] = width * 1000;
            UpdateData(false);
        }
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

bool CTyreModelGeneral::OnApply()
{
    WriteCopies();
    return ui::PropertyPage::OnApply();
}

void CTyreModelGeneral::WriteCopies() const
{
    // Bounded by both counts, so a vehicle without a copy or a copy without a vehicle is skipped.
    for (int c = 0; c < std::min(CarCount(), int(m_copies.size())); ++c)
        StoreTyreDimensions(g_Cars[c], m_copies[size_t(c)]);
}

// Gives 1 for the TMEasy model and 0 for the default one; an index without a copy counts as
// default. It sees a new choice only after the controls have been read.
int CTyreModelGeneral::GetModel(int car) const
{
    return car >= 0 && car < int(m_copies.size()) ? m_copies[size_t(car)].model : 0;
}

void CTyreModelGeneral::FillSizeLists()
{
    // The lists take their entries in the order of m_sizes, so a selected index is also the index
    // into m_sizes. Sorting one without the other would assign wrong sizes.
    m_sizes = ReadTireSizes(std::filesystem::path(KZVLib::CKZVWinApp::GetModulePath()) / "TireDimensions.txt");
    wxArrayString texts;
    for (const TireSizeEntry& e : m_sizes) texts.Add(e.text);
    for (int id : kTyreSizeLists)
        if (auto* list = ui::FindControlAs<wxChoice>(this, id)) {
            list->Set(texts);
            if (!texts.empty()) list->SetSelection(0);
        }
}

// Matches every axle by radius and sets both the copy and the list, so that the next read of the
// controls finds the same index. A negative result means no match: the copy gets 0 and the list is
// left alone.
void CTyreModelGeneral::SelectNearestSizes()
{
    if (m_nCar < 0 || m_nCar >= int(m_copies.size())) return;
    for (int a = 0; a < kTyreSheetAxles; ++a) {
        const int nearest = NearestTireSize(m_sizes, Shown().radius[a]);
        Shown().listSel[a] = std::max(nearest, 0);
        if (auto* list = ui::FindControlAs<wxChoice>(this, kTyreSizeLists[a]))
            if (nearest >= 0) list->SetSelection(nearest);
    }
}

void CTyreModelGeneral::ShowAxleRows()
{
    const int axles = AxleCount(m_nCar);
    // The first row is never hidden, even without a vehicle. With two axles the row a = 1 shows,
    // since 2 > 1, and the rows from a = 2 on disappear.
    for (int a = 1; a < kTyreSheetAxles; ++a) {
        const bool show = axles > a;
        for (int id : {kTyreAxleLabels[a], kTyreSizeLists[a], kTyreCalcButtons[a], kTyreDiameters[a], kTyreWidths[a],
                       kTyreDuals[a], kTyreSpacings[a], kTyreUnitLabels + 3 * a, kTyreUnitLabels + 3 * a + 1,
                       kTyreUnitLabels + 3 * a + 2})
            ShowControl(this, id, show);
    }
    Layout();
}

// A spacing can be edited only while its check box is set. The state comes from the copy, so the
// controls must be read before this runs after a click.
void CTyreModelGeneral::EnableSpacings()
{
    if (m_nCar < 0 || m_nCar >= int(m_copies.size())) return;
    for (int a = 0; a < kTyreSheetAxles; ++a)
        if (wxWindow* edit = ui::FindControl(this, kTyreSpacings[a])) edit->Enable(Shown().dual[a] != 0);
}

CTyreModelDefault::CTyreModelDefault(wxWindow* parent, CTyremodelSheet* sheet)
    : ui::PropertyPage(parent, LoadAppString(kStrDefaultModel)), m_pSheet(sheet)
{
    for (int c = 0; c < CarCount(); ++c) m_copies.push_back(LoadSlipAngles(g_Cars[c]));

    auto* column = new wxBoxSizer(wxVERTICAL);
    AddLabel(this, column, "ID_686 maximaler Schr\u00E4glaufwinkel in Grad:");
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    // The first index of kSlipAngleEdits is the side, here the column left or right of the
    // picture; the second is the axle.
    for (int a = 0; a < kTyreSheetAxles; ++a) {
        AddNumEdit(this, left, kSlipAngleEdits[0][a]);
        AddNumEdit(this, right, kSlipAngleEdits[1][a]);
    }
    m_pPicture = new wxStaticBitmap(this, ui::ToWindowId(IDC_TYRE_SLIP_PICTURE), wxNullBitmap, wxDefaultPosition,
                                    wxSize(80, 160));
    body->Add(left, 0, wxALL, 4);
    body->Add(m_pPicture, 0, wxALL, 4);
    body->Add(right, 0, wxALL, 4);
    column->Add(body, 0, wxALL, 4);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

int CTyreModelDefault::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    SetModified();
    return 1;
}

void CTyreModelDefault::OnSetActive()
{
    // Takes over the vehicle chosen on the general page. The inner maximum keeps the upper bound
    // at 0 when there are no copies, as std::clamp needs a lower bound that isn't above the upper
    // one.
    m_nCar = std::clamp(m_pSheet->m_nCar, 0, std::max(int(m_copies.size()) - 1, 0));
    ShowRows();
    if (!m_copies.empty()) UpdateData(false);
    const bool truck = m_nCar < CarCount() && g_Cars[m_nCar].m_nType == 1;
    const wxBitmap picture = KZVLib::LoadLibraryBitmap(truck ? kPictureTruck : kPictureCar);
    m_pPicture->SetBitmap(picture.IsOk() ? picture : wxNullBitmap);
}

void CTyreModelDefault::ShowRows()
{
    const int axles = AxleCount(m_nCar);
    for (int a = 1; a < kTyreSheetAxles; ++a)
        for (int side = 0; side < 2; ++side) ShowControl(this, kSlipAngleEdits[side][a], axles > a);
    Layout();
}

void CTyreModelDefault::DoDataExchange(ui::DataExchange* pDX)
{
    if (m_nCar < 0 || m_nCar >= int(m_copies.size())) return;
    SlipAngles& angles = m_copies[size_t(m_nCar)];
    // Hidden rows keep their values: a check on a field the user cannot see
    // would hold the page for nothing.
    const int rows = std::clamp(AxleCount(m_nCar), 1, kTyreSheetAxles);
    for (int a = 0; a < rows; ++a)
        for (int side = 0; side < 2; ++side) {
            // The second side starts at kMaxAxles, not at the number of rows on the page: its
            // first axle is angles[kMaxAxles].
            double& angle = angles[size_t(side * kMaxAxles + a)];
            DDX_Double(pDX, kSlipAngleEdits[side][a], angle);
            DDV_MinMaxDouble(pDX, angle, kMinSlipAngle, kMaxSlipAngle);
        }
}

bool CTyreModelDefault::OnApply()
{
    WriteCopies();
    return ui::PropertyPage::OnApply();
}

void CTyreModelDefault::WriteCopies() const
{
    for (int c = 0; c < std::min(CarCount(), int(m_copies.size())); ++c)
        StoreSlipAngles(g_Cars[c], m_copies[size_t(c)]);
}

CTyreModelTMEasy::CTyreModelTMEasy(wxWindow* parent, CTyremodelSheet* sheet)
    : ui::PropertyPage(parent, LoadAppString(kStrTMEasy)), m_pSheet(sheet)
{
    for (int c = 0; c < CarCount(); ++c) m_copies.push_back(LoadTMEasy(g_Cars[c]));

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(2, 2, 2);
    AddLabel(this, grid, "ID_700 Reifenauswahl:");
    m_pWheels = new wxChoice(this, ui::ToWindowId(IDC_TMEASY_WHEEL), wxDefaultPosition, wxSize(120, -1));
    grid->Add(m_pWheels, 0, wxALL, 2);
    AddLabel(this, grid, "");
    m_pDirections = new wxChoice(this, ui::ToWindowId(IDC_TMEASY_DIRECTION), wxDefaultPosition, wxSize(120, -1));
    grid->Add(m_pDirections, 0, wxALL, 2);
    const struct {
        const char* label;
        int id;
    } edits[] = {{"ID_703 Fymax:", IDC_TMEASY_FMAX},     {"ID_704 Fygleit:", IDC_TMEASY_FSLIDE},
                 {"ID_707 Fy0p:", IDC_TMEASY_DF0},       {"ID_705 Sqmax:", IDC_TMEASY_SMAX},
                 {"ID_706 Sqgleit:", IDC_TMEASY_SSLIDE}, {"I [kgm\u00B2]:", IDC_TMEASY_INERTIA}};
    for (const auto& e : edits) {
        AddLabel(this, grid, e.label);
        AddNumEdit(this, grid, e.id);
    }
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(grid, 0, wxALL, 2);
    left->Add(new wxCheckBox(this, ui::ToWindowId(IDC_TMEASY_EQUAL), "ID_702 alle R\u00E4der gleich"), 0, wxALL, 4);

    auto* surface = new ui::DrawingSurface(this, IDC_TMEASY_CURVE, wxSize(kCurveWidth, kCurveHeight));
    surface->SetMinSize(wxSize(kCurveWidth, kCurveHeight));
    // Draws from the page's copy, so the curve follows edits that have not been applied. The
    // vehicle is checked again here because a repaint can come at any time, and the colour is read
    // straight from g_Cars.
    surface->SetRedraw([this](CDC& dc, const RECT& client) {
        if (m_nCar < 0 || m_nCar >= CarCount()) return;
        Zeichna::DrawContextGDI context;
        context.BeginDraw(&dc);
        DrawTMEasyCurve(context, client, CurvePoints(), g_Cars[m_nCar].m_Colors[0]);
        context.EndDraw();
    });
    m_pCurve = surface;
    auto* right = new wxBoxSizer(wxVERTICAL);
    AddLabel(this, right, "1.25 / 1.0 / 0.75 / 0.5 / 0.25 / 0");
    right->Add(surface, 1, wxEXPAND | wxALL, 2);
    AddLabel(this, right, "0    0.1    0.2    0.3    0.4    0.5");
    body->Add(left, 0, wxALL, 4);
    body->Add(right, 1, wxEXPAND | wxALL, 4);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(body);
}

int CTyreModelTMEasy::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    return 1;
}

void CTyreModelTMEasy::OnSetActive()
{
    m_nCar = std::clamp(m_pSheet->m_nCar, 0, std::max(int(m_copies.size()) - 1, 0));
    // Wheel and direction go back to the first entry before UpdateData(false), which uses them to
    // choose the values shown; an old wheel index might not exist on the new vehicle.
    m_nWheel = 0;
    m_pWheels->Clear();
    // Two wheels per axle: a vehicle with three axles gets six entries, limited to kMaxWheels.
    const int wheels = std::clamp(2 * AxleCount(m_nCar), 0, kMaxWheels);
    for (int i = 0; i < wheels; ++i) m_pWheels->Append(TMEasyWheelName(i));
    m_pDirections->Clear();
    m_pDirections->Append(LoadAppString(kStrDirection0));
    m_pDirections->Append(LoadAppString(kStrDirection1));
    m_nDirection = 0;
    if (!m_copies.empty()) UpdateData(false);
    PaintCurve();
}

bool CTyreModelTMEasy::ReadControls()
{
    if (!UpdateData(true)) return false;
    return true;
}

// The six edits show one wheel in one direction, so they pass through a temporary set of values.
// When saving, that set goes back under the old indices, and only then do the lists replace
// m_nWheel and m_nDirection.
void CTyreModelTMEasy::DoDataExchange(ui::DataExchange* pDX)
{
    if (m_nCar < 0 || m_nCar >= int(m_copies.size())) return;
    TMEasyCopy& copy = m_copies[size_t(m_nCar)];
    TMEasyWheelValues v = GetTMEasyValues(copy.params, m_nWheel, m_nDirection);
    DDX_Double(pDX, IDC_TMEASY_FMAX, v.fmax);
    DDX_Double(pDX, IDC_TMEASY_FSLIDE, v.fslide);
    DDX_Double(pDX, IDC_TMEASY_DF0, v.df0);
    DDX_Double(pDX, IDC_TMEASY_SMAX, v.smax);
    DDX_Double(pDX, IDC_TMEASY_SSLIDE, v.sslide);
    DDX_Double(pDX, IDC_TMEASY_INERTIA, v.inertia);
    // The edits belong to the wheel and direction shown before the lists change.
    if (pDX->m_bSaveAndValidate) SetTMEasyValues(copy.params, m_nWheel, m_nDirection, v);
    ui::DDX_CBIndex(pDX, IDC_TMEASY_WHEEL, m_nWheel);
    ui::DDX_CBIndex(pDX, IDC_TMEASY_DIRECTION, m_nDirection);
    ui::DDX_Check(pDX, IDC_TMEASY_EQUAL, copy.equalWheels);
    // A missing selection falls back to the first wheel and the first direction, so both remain
    // usable as indices.
    m_nWheel = std::max(m_nWheel, 0);
    m_nDirection = m_nDirection == 1 ? 1 : 0;
}

bool CTyreModelTMEasy::OnCommand(int code, int id, wxWindow* control)
{
    const bool list = code == ui::CBN_SELCHANGE && (id == IDC_TMEASY_WHEEL || id == IDC_TMEASY_DIRECTION);
    // The range test needs the ids from IDC_TMEASY_FMAX to IDC_TMEASY_SSLIDE to stay in one block
    // with no other control's id between them.
    const bool edit =
        code == ui::EN_KILLFOCUS && ((id >= IDC_TMEASY_FMAX && id <= IDC_TMEASY_SSLIDE) || id == IDC_TMEASY_INERTIA);
    if (list || edit || (code == ui::BN_CLICKED && id == IDC_TMEASY_EQUAL)) {
        // Remembered before the read, which moves both members to the new list selection. If wheel
        // 0 is shown and the user picks wheel 2, the edits are stored for wheel 0, the copying
        // starts from wheel 0, and then the edits load wheel 2.
        const int wheel = m_nWheel, direction = m_nDirection;
        if (!ReadControls()) return true;
        if (m_nCar < int(m_copies.size())) CopyToAllWheels(m_copies[size_t(m_nCar)], wheel, direction);
        if (list) UpdateData(false);
        PaintCurve();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

// Stores the last edits before the page is left; a refused field returns false and keeps the page
// active.
bool CTyreModelTMEasy::OnKillActive()
{
    if (!ReadControls()) return false;
    if (m_nCar < int(m_copies.size())) CopyToAllWheels(m_copies[size_t(m_nCar)], m_nWheel, m_nDirection);
    return true;
}

bool CTyreModelTMEasy::OnApply()
{
    WriteCopies();
    return ui::PropertyPage::OnApply();
}

void CTyreModelTMEasy::WriteCopies() const
{
    for (int c = 0; c < std::min(CarCount(), int(m_copies.size())); ++c) StoreTMEasy(g_Cars[c], m_copies[size_t(c)]);
}

// Without a valid vehicle and copy the list of points is empty. The parameters come from the copy
// and the other vehicle data from g_Cars.
std::vector<Tensa::Vector2d> CTyreModelTMEasy::CurvePoints() const
{
    if (m_nCar < 0 || m_nCar >= std::min(CarCount(), int(m_copies.size()))) return {};
    return TMEasyCurvePoints(g_Cars[m_nCar], m_copies[size_t(m_nCar)].params, std::max(m_nWheel, 0), m_nDirection);
}

void CTyreModelTMEasy::PaintCurve()
{
    // Only requests a repaint; the drawing itself happens in the callback set in the constructor.
    if (auto* surface = dynamic_cast<ui::DrawingSurface*>(m_pCurve)) surface->Surface().Invalidate();
}

// The pages receive the sheet while it is still being constructed, so their constructors may store
// the pointer but must not call through it.
CTyremodelSheet::CTyremodelSheet(wxWindow* parent)
    : ui::PropertySheet(LoadAppString(kStrSheet), parent), m_pGeneral(new CTyreModelGeneral(GetBookCtrl(), this)),
      m_pDefault(new CTyreModelDefault(GetBookCtrl(), this)), m_pTMEasy(new CTyreModelTMEasy(GetBookCtrl(), this))
{
    AddPage(m_pGeneral);
    AddPage(m_pDefault);
    // Built now, so that its copies are taken with the others; shown when a
    // vehicle has the TMEasy model.
    m_pTMEasy->Hide();
    Fit();
}

CTyremodelSheet::~CTyremodelSheet() = default;

void CTyremodelSheet::UpdateModelPages()
{
    const bool tmeasy = m_pGeneral->GetModel(m_nCar) == 1;
    // Returns if the right page is already in, as adding it a second time would be wrong. The
    // removed page is kept, because its copies may hold edits for other vehicles.
    if (tmeasy == m_bTMEasyShown) return;
    if (tmeasy) {
        AddPage(m_pTMEasy);
        RemovePage(m_pDefault);
    } else {
        AddPage(m_pDefault);
        RemovePage(m_pTMEasy);
    }
    m_bTMEasyShown = tmeasy;
}

// Vehicles can use different models, so both model pages may hold edits. If vehicle 0 was edited
// on the default page and vehicle 1 then brings up the TMEasy page, the default page is no longer
// in the sheet and its copies have to be written here.
void CTyremodelSheet::WriteRemovedModelPage()
{
    // A page never set up holds the vehicles' own values.
    if (m_bTMEasyShown) {
        if (m_pDefault->IsInitialized()) m_pDefault->WriteCopies();
    } else if (m_pTMEasy->IsInitialized()) {
        m_pTMEasy->WriteCopies();
    }
}

void CTyremodelSheet::OnOK()
{
    // Cleared first, so that IDOK after the base call can only come from this attempt and not from
    // an earlier code. If a page refuses its values, the swapped-out page isn't written either.
    SetReturnCode(0);
    ui::PropertySheet::OnOK();
    if (GetReturnCode() == ui::ToWindowId(ui::IDOK)) WriteRemovedModelPage();
}

bool CTyremodelSheet::OnCommand(int code, int id, wxWindow* control)
{
    // The base class goes first, since the modified flags tested below show the outcome of its
    // Apply.
    const bool handled = ui::PropertySheet::OnCommand(code, id, control);
    if (code == ui::BN_CLICKED && id == kApplyId) {
        // Apply clears every page's modified flag only when all took their values.
        bool applied = true;
        // One page still marked as modified is enough to hold back the write.
        for (int i = 0; i < GetPageCount(); ++i) applied = applied && !GetPage(i)->IsModified();
        if (applied) WriteRemovedModelPage();
    }
    return handled;
}

int RunTyremodelSheet(wxWindow* parent)
{
    int result = ui::IDCANCEL;
    {
        CTyremodelSheet sheet(parent);
        result = sheet.DoModal();
    }
    // Redraws after Cancel too, because an earlier Apply may already have changed the vehicles.
    // The inner block has destroyed the sheet by then.
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
    return result;
}
