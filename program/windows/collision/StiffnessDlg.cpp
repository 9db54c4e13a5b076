/*
 * Lets the user pick a vehicle, a make and a crash test, and shapes the vehicle's characteristic
 * against the measured samples. Selections run down a chain: OnCarChanged chooses the record and
 * calls FillTests, which lists the tests and calls OnTestChanged, which loads the samples and
 * repaints. Fitting, dragging and the hysteresis field then write straight into the record behind
 * m_pCurrent. That pointer leads into the caller's vector, which must not be resized while the
 * dialog lives. Axis labels, hit testing and drawing take their scale from GraphRange, so they
 * agree with each other.
 */
#include "program/windows/collision/StiffnessDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Device.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/CursorClip.h"
#include "program/windows/planview/SimCommands.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <memory>

namespace {

constexpr uint32_t kStrCaption = 41100;

// The format must hold exactly one floating-point conversion, as a single double is passed.
std::wstring Format(const char* format, double value)
{
    return fw::FromUtf8(KZVLib::FormatC(format, value));
}

bool Imperial()
{
    // Without an application object the units count as metric.
    const KZVLib::CKZVWinApp* app = AppObject();
    return app && app->m_nUnitWay == 1;
}

// The picture of a vehicle type code.
int PictureOfType(int type)
{
    switch (type) {
    case 0: return 201;
    case 1: return 202;
    case 2: return 348;
    case 3: return 218;
    case 4: return 219;
    case 8:
    case 11: return 216;
    case 5:
    case 6:
    case 7:
    case 9:
    case 10: return 215;
    // An unknown code gets the same picture as type 0.
    default: return 201;
    }
}

// The picture's pixels over white, for the drawing device.
std::unique_ptr<gdi::Bitmap> ToDeviceBitmap(const wxImage& image)
{
    // A picture that could not be loaded gives null, and PaintPicture then draws the arrow alone.
    if (!image.IsOk()) return nullptr;
    auto bitmap = std::make_unique<gdi::Bitmap>(image.GetWidth(), image.GetHeight(), 32);
    const unsigned char* rgb = image.GetData();
    const bool hasAlpha = image.HasAlpha();
    for (int y = 0; y < image.GetHeight(); ++y) {
        uint32_t* row = bitmap->Row(y);
        // The image's RGB bytes lie without gaps between rows, so rgb runs on through the whole
        // picture and is never set back at a row's start.
        for (int x = 0; x < image.GetWidth(); ++x, rgb += 3) {
            const unsigned a = hasAlpha ? image.GetAlpha(x, y) : 255u;
            // Blends a channel with white by its alpha: c = 100 at a = 128 gives (12800 + 32385) /
            // 255 = 177. Full alpha keeps c, zero alpha gives 255.
            const auto over = [a](unsigned c) { return (c * a + 255u * (255u - a)) / 255u; };
            row[x] = 0xFF000000u | over(rgb[0]) << 16 | over(rgb[1]) << 8 | over(rgb[2]);
        }
    }
    bitmap->MarkDirty();
    return bitmap;
}

} // namespace

CStiffnessDlg::CStiffnessDlg(wxWindow* parent, std::vector<CarStiffnessCurve>& curves)
    : CKZVDialog(kTemplate, parent), m_Curves(curves)
{
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    SetTitle(LoadAppString(kStrCaption));
    BuildControls();
    // These filters serve the first Open alone. ReadStiffnessSamples and ReadStiffnessTests put
    // their own filter and parameters in place before they requery the same objects.
    m_Samples.m_strFilter = L"[TestNo] = 0";
    m_Samples.m_strSort = L"[Zeit] asc";
    m_Vehicles.m_strFilter = L"[TstNo] = 0";
    m_Samples.Open(nullptr);
    m_Vehicles.Open(nullptr);
}

CStiffnessDlg::~CStiffnessDlg()
{
    // A dialog destroyed in the middle of a drag still holds the cursor. Both calls have to come
    // here, while the graph exists; the base class destroys the child windows afterwards.
    if (m_bClipped) ReleaseCursorClip();
    ForgetCursorClip(m_pGraph->Surface());
}

void CStiffnessDlg::BuildControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pCars = new CFzCombo(this, ui::ToWindowId(kCar));
    m_pMakes = new wxChoice(this, ui::ToWindowId(kMake));
    top->Add(m_pCars, 0, wxALL, 4);
    top->Add(m_pMakes, 1, wxALL, 4);
    m_pTests = new KZVLib::CKZVListCtrl(this, ui::ToWindowId(kTests), wxDefaultPosition, wxSize(640, 140),
                                        wxLC_REPORT | wxLC_SINGLE_SEL);
    m_pGraph = new ui::DrawingSurface(this, ui::ToWindowId(kGraph), wxSize(420, 240));
    m_pGraph->SetMinSize(wxSize(420, 240));
    m_pPicture = new ui::DrawingSurface(this, ui::ToWindowId(kPicture), wxSize(120, 120));
    m_pPicture->SetMinSize(wxSize(120, 120));
    auto* yLabels = new wxBoxSizer(wxVERTICAL);
    yLabels->Add(new wxStaticText(this, ui::ToWindowId(kForceUnit), L"[N]"));
    // Added from 4 down to 0, so that the label of the largest force stands at the top.
    // UpdateLabels counts the same ids upward from zero force.
    for (int i = 4; i >= 0; --i) {
        yLabels->Add(new wxStaticText(this, ui::ToWindowId(kYLabel1 + i), L""), 1);
    }
    auto* xLabels = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 5; ++i) xLabels->Add(new wxStaticText(this, ui::ToWindowId(kXLabel1 + i), L""), 1);
    xLabels->Add(new wxStaticText(this, ui::ToWindowId(kDeflectionUnit), L"[m]"));
    auto* graphColumn = new wxBoxSizer(wxVERTICAL);
    graphColumn->Add(m_pGraph, 1, wxEXPAND);
    graphColumn->Add(xLabels, 0, wxEXPAND);
    auto* graphRow = new wxBoxSizer(wxHORIZONTAL);
    graphRow->Add(yLabels, 0, wxEXPAND | wxRIGHT, 2);
    graphRow->Add(graphColumn, 1, wxEXPAND);
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(m_pPicture, 0, wxALL, 4);
    side->Add(new wxStaticText(this, ui::ToWindowId(1750), L"ID_823"), 0, wxALL, 4);
    auto* hysteresis = new wxBoxSizer(wxHORIZONTAL);
    hysteresis->Add(
        new KZVLib::CKZVNumEdit(this, ui::ToWindowId(kHysteresis), wxString(), wxDefaultPosition, wxSize(60, -1)));
    auto* spin = new wxSpinButton(this, ui::ToWindowId(kSpin));
    spin->SetRange(0, 100);
    hysteresis->Add(spin);
    side->Add(hysteresis, 0, wxALL, 4);
    side->Add(new wxButton(this, ui::ToWindowId(kFit), L"ID_291"), 0, wxALL, 4);
    side->AddStretchSpacer();
    side->Add(new wxButton(this, wxID_OK, L"ID_6"), 0, wxALL, 4);
    side->Add(new wxButton(this, wxID_CANCEL, L"ID_7"), 0, wxALL, 4);
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(graphRow, 1, wxEXPAND | wxALL, 4);
    lower->Add(side, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND);
    column->Add(m_pTests, 1, wxEXPAND | wxALL, 4);
    column->Add(lower, 0, wxEXPAND);
    SetSizerAndFit(column);

    // The arrows change the record first and then copy it into the field, the opposite direction
    // to typing, where OnChangeHysteresis reads the field into the record.
    spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) {
        if (!m_pCurrent) return;
        m_pCurrent->hysteresis = std::clamp(e.GetPosition(), 0, 100);
        UpdateData(false);
        Repaint();
    });
    m_pTests->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnTestChanged(static_cast<int>(e.GetIndex())); });
    m_pGraph->SetRedraw([this](CDC& dc, const RECT& client) { PaintGraph(dc, client); });
    m_pPicture->SetRedraw([this](CDC& dc, const RECT& client) { PaintPicture(dc, client); });
    m_pGraph->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { OnGraphDown(e.GetPosition()); });
    m_pGraph->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { OnGraphMove(e.GetPosition()); });
    m_pGraph->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { OnGraphUp(); });
    // When the mouse is taken away, the hold is already gone, so the bookkeeping is dropped
    // without the release that EndDrag makes. The point stays where the last move put it, since
    // moves write into the record at once.
    m_pGraph->SetCaptureLost([this] {
        if (m_nDragState == 0) return;
        m_nDragState = 0;
        m_bClipped = false;
        ForgetCursorClip(m_pGraph->Surface());
        Repaint();
    });
}

int CStiffnessDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    ui::KeepPlacement(this, L"CStiffnessDlg");
    // Vehicles and makes must be in their lists before OnCarChanged at the end, which reads both
    // selections.
    m_pCars->FillCarList(0);
    FillMakes();
    if (Imperial()) {
        ui::FindControl(this, kForceUnit)->SetLabel(L"[lb]");
        ui::FindControl(this, kDeflectionUnit)->SetLabel(L"[in]");
    }
    // The order is that of FillTests: column 0 takes the test number, columns 1 to 9 its cells
    // array. A column added or moved here has to change there as well.
    const struct {
        uint32_t text;
        const wchar_t* unit;
        int width;
    } columns[] = {
        {41101, L"", 50},        {40257, L"", 100},         {41102, L"", 100},    {40912, L"", 50},
        {40394, L"", 180},       {40658, L" [kg]:", 50},    {40384, L" [m]", 50}, {40385, L" [m]", 50},
        {40447, L" [km/h]", 50}, {40862, L" [\u00B0]", 50},
    };
    int i = 0;
    for (const auto& c : columns)
        m_pTests->InsertColumn(i++, LoadAppString(c.text) + c.unit, wxLIST_FORMAT_LEFT, c.width);
    // Stays selected when the first vehicle's record names a make that the list does not have. An
    // empty list has no index 0 to select.
    if (!m_pMakes->IsEmpty()) m_pMakes->SetSelection(0);
    OnCarChanged();
    return 1;
}

void CStiffnessDlg::DoDataExchange(ui::DataExchange* pDX)
{
    // Runs both ways through a double, though the record holds an integer: saving rounds to the
    // nearest whole number, so 12.6 is stored as 13. The range check stands before the store.
    // Without a current record the field is not exchanged at all.
    CKZVDialog::DoDataExchange(pDX);
    if (!m_pCurrent) return;
    double value = m_pCurrent->hysteresis;
    DDX_Double(pDX, kHysteresis, value, 0);
    DDV_MinMaxDouble(pDX, value, 0, 100);
    if (pDX->m_bSaveAndValidate) m_pCurrent->hysteresis = static_cast<int32_t>(std::lround(value));
}

void CStiffnessDlg::FillMakes()
{
    m_pMakes->Clear();
    for (const std::wstring& make : ReadStiffnessMakes(StiffnessDatabasePath())) m_pMakes->Append(make);
}

// Lists the tests of the selected make and goes on to the first of them. The record takes over the
// make at once, and through OnTestChanged the first test's number too; a caller that wants the
// earlier choice back must copy it beforehand, as OnCarChanged does.
void CStiffnessDlg::FillTests()
{
    if (m_pCurrent) m_pCurrent->make = m_pMakes->GetStringSelection().ToStdWstring();
    m_Rows = ReadStiffnessTests(m_Vehicles, m_pMakes->GetStringSelection().ToStdWstring());
    m_pTests->ResetContent();
    const bool imperial = Imperial();
    const char* lengthFormat = imperial ? "%.1f" : "%.2f";
    for (size_t r = 0; r < m_Rows.size(); ++r) {
        const StiffnessTestRow& t = m_Rows[r];
        // Each test is entered under its index in m_Rows. OnTestChanged uses the list's row as
        // that index, so sorting the list by itself would pick wrong tests.
        const int row = m_pTests->AddItem(static_cast<int>(r), 0, fw::FromUtf8(KZVLib::FormatC("%d", t.testNo)));
        // Lengths are stored in millimetres, and the division by 1000 brings them to metres: with
        // a factor of 1, 4500 is shown as 4.50. The speed is stored in km/h, so it is divided down
        // to m/s before the factor for the display unit applies.
        const std::wstring cells[9] = {t.make,
                                       t.model,
                                       t.year,
                                       t.body,
                                       Format("%.1lf", t.mass * g_kg2Lb),
                                       Format(lengthFormat, t.length * g_m2In / 1000),
                                       Format(lengthFormat, t.width * g_m2In / 1000),
                                       Format("%.1f", t.speed * g_Mps2Vel / Tensa::kMsToKmh),
                                       Format("%.2f", t.pdof)};
        for (int c = 0; c < 9; ++c) m_pTests->AddItem(row, c + 1, cells[c]);
    }
    if (!m_Rows.empty()) {
        m_pTests->SetCurSel(0);
        OnTestChanged(0);
    }
}

void CStiffnessDlg::OnTestChanged(int row)
{
    // Also turns away -1, the index of no selection.
    if (row < 0 || row >= static_cast<int>(m_Rows.size())) return;
    m_dPdof = m_Rows[static_cast<size_t>(row)].pdof;
    const int32_t testNo = m_Rows[static_cast<size_t>(row)].testNo;
    // Only the test number goes into the record. Its points stay as they are until the user fits
    // or drags them, so looking through the tests does not lose a curve shaped by hand.
    if (m_pCurrent) m_pCurrent->testNo = testNo;
    ReadStiffnessSamples(m_Samples, testNo, m_TestW, m_TestF);
    Repaint();
}

void CStiffnessDlg::OnCarChanged()
{
    const int car = m_pCars->GetSelCar();
    // No selection, or a vehicle without a record, leaves null here. The handlers that touch the
    // record test for it first.
    m_pCurrent = car >= 0 && car < static_cast<int>(m_Curves.size()) ? &m_Curves[static_cast<size_t>(car)] : nullptr;
    if (!m_pCurrent) return;
    if (m_pCurrent->valid) {
        // Copies, because FillTests overwrites both fields of the record with the selected make
        // and its first test.
        const std::wstring make = m_pCurrent->make;
        const int32_t testNo = m_pCurrent->testNo;
        // Takes the first entry that begins with the stored make: "AB" finds "ABC" if that comes
        // before "AB". An empty make matches the first entry.
        for (unsigned i = 0; i < m_pMakes->GetCount(); ++i)
            if (m_pMakes->GetString(i).ToStdWstring().rfind(make, 0) == 0) {
                m_pMakes->SetSelection(static_cast<int>(i));
                break;
            }
        FillTests();
        // FillTests has settled on the first test; this goes back to the stored one. If the list
        // does not have that number, the first test stays, and the record now carries its number.
        for (int r = 0; r < static_cast<int>(m_Rows.size()); ++r)
            if (m_Rows[static_cast<size_t>(r)].testNo == testNo) {
                m_pTests->SetCurSel(r);
                m_pTests->EnsureVisible(r);
                OnTestChanged(r);
                break;
            }
    } else {
        if (!m_pMakes->IsEmpty()) m_pMakes->SetSelection(0);
        FillTests();
        // From now on, coming back to this vehicle restores its make and test instead of starting
        // from the first make.
        m_pCurrent->valid = 1;
    }
    UpdateData(false);
}

void CStiffnessDlg::OnChangeHysteresis()
{
    // Changes of the field before the dialog is shown are not read back. When the exchange fails,
    // the graph is not repainted.
    if (IsShown() && UpdateData(true)) Repaint();
}

void CStiffnessDlg::OnFitCurve()
{
    // The length of the deflections serves for both arrays, which ReadStiffnessSamples fills in
    // pairs.
    if (m_pCurrent) FitCurve(m_TestW.data(), m_TestF.data(), static_cast<int>(m_TestW.size()), *m_pCurrent);
    Repaint();
}

bool CStiffnessDlg::OnCommand(int code, int id, wxWindow* control)
{
    // Filling the controls can send notifications too. Until initialization is over they go to the
    // base class, as the handlers below rely on filled lists.
    if (!IsInitialized()) return CKZVDialog::OnCommand(code, id, control);
    if (code == ui::CBN_SELCHANGE && id == kCar) {
        OnCarChanged();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == kMake) {
        FillTests();
        return true;
    }
    if (code == ui::EN_CHANGE && id == kHysteresis) {
        OnChangeHysteresis();
        return true;
    }
    if (code == ui::BN_CLICKED && id == kFit) {
        OnFitCurve();
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

StiffnessGraphRange CStiffnessDlg::GraphRange() const
{
    // Worked out anew at each call, so that a new test, a fit or a moved point needs no separate
    // update of a stored range.
    return CalcGraphRange(m_TestW.data(), m_TestF.data(), static_cast<int>(m_TestW.size()), m_pCurrent, g_N2Lbf,
                          g_m2In);
}

StiffnessGraph::Mapping CStiffnessDlg::GraphMapping() const
{
    const wxSize size = m_pGraph->GetClientSize();
    // At least one pixel each way: a window without size would otherwise give an empty rectangle
    // to scale by, and OnGraphMove an upper bound below its lower one.
    return {RECT{0, 0, std::max(size.x, 1), std::max(size.y, 1)}, GraphRange()};
}

wxPoint CStiffnessDlg::ToPixel(double deflection, double force) const
{
    const POINT p = GraphMapping().ToPixel(deflection, force);
    return {p.x, p.y};
}

void CStiffnessDlg::Repaint()
{
    UpdateLabels();
    m_pGraph->Surface().Invalidate();
    m_pPicture->Surface().Invalidate();
}

void CStiffnessDlg::DrawDragFeedback()
{
    // Draws at once on the surface, outside a paint. OnGraphMove calls this both to show the lines
    // and to take them away, so the second call needs the record exactly as the first one saw it.
    // The caller makes sure that there is a current record.
    CDC* dc = m_pGraph->Surface().AcquireDC();
    if (!dc) return;
    StiffnessGraph::DrawDragFeedback(*dc->GetSafeHdc(), GraphMapping(), *m_pCurrent, m_nDragIndex);
    m_pGraph->Surface().ReleaseDC(dc);
}

void CStiffnessDlg::OnGraphDown(const wxPoint& p)
{
    if (!m_pCurrent || m_nDragState != 0) return;
    const int index = StiffnessGraph::PickPoint(GraphMapping(), *m_pCurrent, POINT{p.x, p.y});
    if (index < 0) return;
    m_nDragIndex = index;
    // Merely picked: the point moves with the first OnGraphMove, so a click without movement
    // leaves the record as it was.
    m_nDragState = 1;
    // A graph that is not on the screen cannot hold the mouse.
    m_bClipped = m_pGraph->IsShownOnScreen();
    if (m_bClipped) ClipCursorToWindow(m_pGraph->Surface());
}

void CStiffnessDlg::OnGraphMove(const wxPoint& p)
{
    if (m_nDragState == 0 || !m_pCurrent) return;
    // The pointer counts only within the graph.
    const StiffnessGraph::Mapping m = GraphMapping();
    // On a graph 420 pixels wide, x is held to 0 to 419, and a pointer at 500 counts as 419.
    const POINT inside{std::clamp(p.x, 0, static_cast<int>(m.rc.right) - 1),
                       std::clamp(p.y, 0, static_cast<int>(m.rc.bottom) - 1)};
    double d = 0, f = 0;
    m.ToWorld(inside, d, f);
    // The lines of the last move go, those of this one come.
    if (m_nDragState == 2) DrawDragFeedback();
    m_nDragState = 2;
    MoveStiffnessPoint(*m_pCurrent, m_nDragIndex, d, f);
    DrawDragFeedback();
}

void CStiffnessDlg::OnGraphUp()
{
    if (m_nDragState == 0) return;
    EndDrag();
}

void CStiffnessDlg::EndDrag()
{
    // Set to idle before the release: should that report a lost capture, its handler finds no drag
    // and returns.
    m_nDragState = 0;
    if (m_bClipped) ReleaseCursorClip();
    m_bClipped = false;
    // The axis labels stand still during a drag; this brings them up to date and has the graph
    // painted in full.
    Repaint();
}

void CStiffnessDlg::UpdateLabels()
{
    const StiffnessGraphRange r = GraphRange();
    const char* deflectionFormat = Imperial() ? "%.1f" : "%.2f";
    // A label that already shows the text is left alone, which spares it a redraw.
    const auto set = [this](int id, const std::wstring& text) {
        wxWindow* label = ui::FindControl(this, id);
        if (label && label->GetLabel() != text) label->SetLabel(text);
    };
    // Five labels at the quarters of the range: a largest deflection of 0.8 with a factor of 1
    // gives 0.00, 0.20, 0.40, 0.60 and 0.80. The ids of each axis must stay consecutive.
    for (int i = 0; i < 5; ++i) {
        set(kXLabel1 + i, Format(deflectionFormat, r.maxDeflection * i / 4 * g_m2In));
        set(kYLabel1 + i, Format("%.0f", r.maxForce * i / 4 * g_N2Lbf));
    }
}

void CStiffnessDlg::PaintGraph(CDC& dc, const RECT& client)
{
    StiffnessGraph::Mapping m = GraphMapping();
    // The range comes from the mapping, but the rectangle is the one this paint was given.
    m.rc = client;
    StiffnessGraph::Draw(*dc.GetSafeHdc(), m, m_TestW.data(), m_TestF.data(), static_cast<int>(m_TestW.size()),
                         m_pCurrent);
}

void CStiffnessDlg::PaintPicture(CDC& dc, const RECT& client)
{
    gdi::Device& device = *dc.GetSafeHdc();
    // Half the picture's shorter side, handed to the arrow drawing; it stays 0 when no picture is
    // drawn.
    int inner = 0;
    const int car = m_pCars->GetSelCar();
    if (IsCarIndex(car)) {
        if (const auto bitmap = ToDeviceBitmap(KZVLib::LoadLibraryImage(PictureOfType(g_Cars[car].m_nType)))) {
            const int32_t w = bitmap->Width(), h = bitmap->Height();
            // Centred in the client area: a picture 100 wide in 120 pixels starts at x = 10. A
            // larger one starts at a negative position and sticks out evenly on both sides.
            const int32_t x = (client.left + client.right - w) / 2, y = (client.top + client.bottom - h) / 2;
            device.Blit(x, y, w, h, bitmap.get(), 0, 0, w, h, gdi::SRCCOPY);
            inner = std::min(w, h) / 2;
        }
    }
    StiffnessGraph::DrawForceArrow(device, client, inner, m_dPdof);
}

void InstallStiffnessDialog(wxWindow* frame)
{
    // The command keeps the bare frame pointer, so RemoveStiffnessDialog has to run before the
    // frame is destroyed. The records are edited in place even when the dialog is cancelled; the
    // result tells the caller whether to keep them.
    TheSimCommandDialogs().stiffness = [frame](std::vector<CarStiffnessCurve>& curves) {
        CStiffnessDlg dlg(frame, curves);
        return ui::RunModal(dlg) == wxID_OK;
    };
}

void RemoveStiffnessDialog()
{
    TheSimCommandDialogs().stiffness = nullptr;
}
