/*
 * Edits the wheel offsets of a geometry-change phase in a modeless window that keeps no copy of
 * the numbers: the edits are filled from the phase and read back into it by DoDataExchange, which
 * serves both directions. The phase is reached through the slot g_SeqHelper.geometryPhase and the
 * vehicle through m_nCar; together they decide which rows take part. ShowGeomChangeDlg reuses an
 * open window, so the fields must go back into the old phase before slot and vehicle change.
 */
#include "program/windows/manoeuvres/GeomChangeDlg.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/core/AppHelpers.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/model/vehicle/Car.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

GUI::Sequences::CGeomChangeDlg* g_pGeomChangeDlg = nullptr;

namespace GUI::Sequences {

// Row a holds values 4a to 4a+3 as two x, y pairs and the z values 20+a and 25+a; the third row, a
// = 2, thus has 8, 9, 10, 11, 22 and 27.
const GeomChangeField kGeomChangeFields[5][6] = {
    {{1513, 0}, {1514, 1}, {1519, 2}, {1520, 3}, {1533, 20}, {1538, 25}},
    {{1515, 4}, {1516, 5}, {1521, 6}, {1522, 7}, {1534, 21}, {1539, 26}},
    {{1517, 8}, {1518, 9}, {1523, 10}, {1524, 11}, {1535, 22}, {1540, 27}},
    {{1525, 12}, {1526, 13}, {1527, 14}, {1528, 15}, {1536, 23}, {1541, 28}},
    {{1529, 16}, {1530, 17}, {1531, 18}, {1532, 19}, {1537, 24}, {1542, 29}},
};

namespace {

constexpr uint32_t kStrCaption = 40492;
constexpr double kLimit = 1000.0; // display unit
const char* const kHeaders[6] = {"x ", "y ", "x ", "y ", "z ", "z "};

} // namespace

CSequencePropDlg::CSequencePropDlg(int templateId, wxWindow* parent, CNewSeq50** phaseSlot)
    : CKZVDialog(templateId, parent), m_ppPhase(phaseSlot)
{}

CGeomChangeDlg::CGeomChangeDlg(wxWindow* parent) : CSequencePropDlg(IDD_GEOMCHANGE, parent, &g_SeqHelper.geometryPhase)
{
    SetTitle(LoadAppString(kStrCaption));
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, LoadAppString(kStrCaption));
    auto* pictures = new wxBoxSizer(wxHORIZONTAL);
    const int bitmaps[2][2] = {{IDC_GEOM_BITMAP1, 201}, {IDC_GEOM_BITMAP2, 424}};
    for (const auto& b : bitmaps) {
        const wxBitmap picture = KZVLib::LoadLibraryBitmap(b[1]);
        if (picture.IsOk()) pictures->Add(new wxStaticBitmap(this, ui::ToWindowId(b[0]), picture), 0, wxALL, 2);
    }
    box->Add(pictures);
    auto* grid = new wxFlexGridSizer(6, 4, 4);
    for (int c = 0; c < 6; ++c) grid->Add(new wxStaticText(this, ui::ToWindowId(IDC_GEOM_HEADER1 + c), kHeaders[c]));
    for (const auto& row : kGeomChangeFields)
        for (const GeomChangeField& f : row)
            grid->Add(new KZVLib::CKZVNumEdit(this, f.id, wxString(), wxDefaultPosition, wxSize(70, -1)));
    box->Add(grid, 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 0, wxALL, 4);
    auto* close = new wxButton(this, wxID_OK, "OK");
    column->Add(close, 0, wxALL | wxALIGN_RIGHT, 4);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, &CGeomChangeDlg::OnClose, this);
    BindEscapeToCancel(this);
}

CGeomChangeDlg::~CGeomChangeDlg()
{
    // Destroyed by its owner or the program's end: the fields still go into the phase.
    if (!m_bClosing) WriteBack();
    if (g_pGeomChangeDlg == this) g_pGeomChangeDlg = nullptr;
}

int CGeomChangeDlg::Axles() const
{
    // Two wheels make an axle; a vehicle index that is not valid gives 0 axles, which hides all
    // rows and leaves nothing to exchange.
    return IsCarIndex(m_nCar) ? g_Cars[m_nCar].WheelCount() / 2 : 0;
}

int CGeomChangeDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    const std::wstring unit = LoadAppString(g_m2Ft == 1.0 ? 5205 : 5206);
    for (int c = 0; c < 6; ++c) ui::FindControl(this, IDC_GEOM_HEADER1 + c)->SetLabel(wxString(kHeaders[c]) + unit);
    Refresh();
    // Placed once at creation: a reused window is just refreshed, so it stays where the user moved
    // it.
    if (m_pEditor) MoveBesideSequenceEditor(this, m_pEditor);
    return 1;
}

void CGeomChangeDlg::Refresh()
{
    std::wstring name = IsCarIndex(m_nCar) ? g_Cars[m_nCar].GetBoxName() : std::wstring();
    SetTitle(LoadAppString(kStrCaption) + L" (" + name + L")");
    // Hidden rows first, so the exchange passes them by.
    ShowRows();
    UpdateData(false);
}

void CGeomChangeDlg::ShowRows()
{
    const int axles = Axles();
    for (int a = 0; a < 5; ++a)
        for (const GeomChangeField& f : kGeomChangeFields[a]) ui::FindControl(this, f.id)->Show(a < axles);
    Layout();
}

void CGeomChangeDlg::DoDataExchange(ui::DataExchange* pDX)
{
    CNewSeq50* phase = GetPhase();
    if (!phase) return;
    const int axles = Axles();
    for (int a = 0; a < std::min(axles, 5); ++a) {
        for (const GeomChangeField& f : kGeomChangeFields[a]) {
            // The phase keeps metres and the edit shows the display unit: 1.5 with a factor of
            // 3.28 appears as 4.92 and is divided by 3.28 again on saving.
            double shown = phase->values[f.value] * g_m2Ft;
            DDX_Double(pDX, f.id, shown, 2);
            DDV_MinMaxDouble(pDX, shown, -kLimit, kLimit);
            // Stored field by field, so values before a rejected field are already in the phase.
            if (pDX->m_bSaveAndValidate) phase->values[f.value] = shown / g_m2Ft;
        }
    }
}

void CGeomChangeDlg::WriteBack()
{
    if (GetPhase()) UpdateData(true);
}

void CGeomChangeDlg::CloseDialog()
{
    if (m_bClosing) return;
    WriteBack();
    // Set before Destroy, as the destructor may run later, when the shared slot can already hold
    // another phase; a second write-back would put these fields into it.
    m_bClosing = true;
    if (g_pGeomChangeDlg == this) g_pGeomChangeDlg = nullptr;
    Destroy();
}

void CGeomChangeDlg::OnOK()
{
    CloseDialog();
}

void CGeomChangeDlg::OnCancel()
{
    CloseDialog();
}

void CGeomChangeDlg::OnClose(wxCloseEvent&)
{
    CloseDialog();
}

} // namespace GUI::Sequences

GUI::Sequences::CGeomChangeDlg* ShowGeomChangeDlg(wxWindow* parent, wxWindow* editor, int car, CNewSeq50* phase)
{
    using GUI::Sequences::CGeomChangeDlg;
    if (CGeomChangeDlg* dlg = g_pGeomChangeDlg) {
        // Uses the old vehicle's axle count and the old phase, so it has to come before SetCar and
        // SetPhase.
        dlg->WriteBack();
        dlg->SetCar(car);
        dlg->SetPhase(phase);
        dlg->m_pEditor = editor;
        dlg->Refresh();
        dlg->Show();
        return dlg;
    }
    auto* dlg = new CGeomChangeDlg(parent ? parent : editor);
    g_pGeomChangeDlg = dlg;
    // InitDialog fills the fields, so vehicle, phase and editor must be set by then.
    dlg->SetCar(car);
    dlg->SetPhase(phase);
    dlg->m_pEditor = editor;
    dlg->InitDialog();
    dlg->Show();
    return dlg;
}
