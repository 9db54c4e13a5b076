/*
 * Edits the options of one diagram window on copies and hands them back on OK. RunDiaOptionsDlg
 * fills the members from the options, the shared curve colours and the grid flag, runs the dialog
 * and copies them back. The curves are the exception: the dialog holds a pointer to the caller's
 * array, and OnOK sets their visibility there directly. InstallDiagramDialogs registers this
 * dialog and the export dialog as callbacks, which stay in place until RemoveDiagramDialogs.
 */
#include "program/windows/diagrams/DiaOptionsDlg.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/core/UnitTexts.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/windows/diagrams/DiaExpFileDlg.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

constexpr uint32_t kStrCaption = 40876;
constexpr uint32_t kStrDistance = 401;
constexpr uint32_t kStrTime = 402;

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. FromColour packs the
// bytes in the same order and drops the alpha value.
wxColour ToColour(uint32_t rgb)
{
    return wxColour(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

uint32_t FromColour(const wxColour& c)
{
    return static_cast<uint32_t>(c.Red()) | static_cast<uint32_t>(c.Green()) << 8 |
           static_cast<uint32_t>(c.Blue()) << 16;
}

void DDX_Float(ui::DataExchange* pDX, int id, float& value)
{
    // The exchange works on doubles, so the float goes through a local and is written back on
    // reading alone; filling the field leaves the member untouched.
    double v = value;
    DDX_Double(pDX, id, v);
    if (pDX->m_bSaveAndValidate) value = static_cast<float>(v);
}

} // namespace

CDiaOptionsDlg::CDiaOptionsDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetTitle(LoadAppString(kStrCaption));
    BuildControls();
    ui::KeepPlacement(this, "CDiaOptions");
    Bind(wxEVT_CONTEXT_MENU, &CDiaOptionsDlg::OnContextMenu, this);
}

void CDiaOptionsDlg::BuildControls()
{
    auto label = [this](int id, const wxString& text) {
        return new wxStaticText(this, id ? ui::ToWindowId(id) : wxID_ANY, text);
    };
    auto edit = [this](int id) {
        return new KZVLib::CKZVNumEdit(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1));
    };
    auto check = [this](int id, const wxString& text) { return new wxCheckBox(this, ui::ToWindowId(id), text); };

    m_pCurveList = new wxCheckListBox(this, ui::ToWindowId(IDC_CURVES), wxDefaultPosition, wxSize(220, 200));
    m_pColor = new wxColourPickerCtrl(this, ui::ToWindowId(IDC_COLOR));
    m_pXAxis = new wxChoice(this, ui::ToWindowId(IDC_XAXIS));
    m_pFilter = new wxChoice(this, ui::ToWindowId(IDC_FILTER));

    auto* range = new wxStaticBoxSizer(new wxStaticBox(this, ui::ToWindowId(IDC_RANGE_GROUP), "ID_884"), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    grid->Add(label(0, "ID_884"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pXAxis);
    grid->Add(label(0, "x min"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edit(IDC_XMIN));
    grid->Add(label(0, "x max"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edit(IDC_XMAX));
    grid->Add(label(0, "y min"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edit(IDC_YMIN));
    grid->Add(label(0, "y max"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edit(IDC_YMAX));
    range->Add(grid, 0, wxALL, 4);
    range->Add(check(IDC_AUTOX, "ID_879"), 0, wxALL, 2);
    range->Add(check(IDC_AUTOY, "ID_880"), 0, wxALL, 2);
    range->Add(check(IDC_GRID, LoadAppString(50392)), 0, wxALL, 2);
    range->Add(check(IDC_SEQLINES, "ID_881"), 0, wxALL, 2);
    auto* filter = new wxBoxSizer(wxHORIZONTAL);
    filter->Add(label(0, "ID_882"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    filter->Add(m_pFilter);
    range->Add(filter, 0, wxALL, 2);
    auto* step = new wxBoxSizer(wxHORIZONTAL);
    step->Add(label(0, "ID_883"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    step->Add(edit(IDC_STEP));
    step->Add(label(IDC_UNIT, "[s] / [m]"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    range->Add(step, 0, wxALL, 2);

    auto* curves = new wxStaticBoxSizer(new wxStaticBox(this, ui::ToWindowId(IDC_CURVE_GROUP), "ID_877"), wxVERTICAL);
    curves->Add(m_pCurveList, 1, wxEXPAND | wxALL, 4);
    auto* colour = new wxBoxSizer(wxHORIZONTAL);
    colour->Add(m_pColor, 0, wxRIGHT, 8);
    colour->Add(check(IDC_VEHICLE_COLORS, "ID_878"), 0, wxALIGN_CENTER_VERTICAL);
    curves->Add(colour, 0, wxALL, 4);

    // The curve list takes what the dialog grows by; the groups stay at the top left.
    auto* panes = new wxBoxSizer(wxHORIZONTAL);
    panes->Add(range, 0, wxALL | wxALIGN_TOP, 4);
    panes->Add(curves, 1, wxEXPAND | wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panes, 1, wxEXPAND);
    column->Add(MakeOkCancel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    SetSizerAndFit(column);

    // Both handlers go by the selected row: selecting a curve shows its colour in the picker, and
    // picking a colour stores it for that curve.
    m_pCurveList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelectCurve(); });
    m_pColor->Bind(wxEVT_COLOURPICKER_CHANGED,
                   [this](wxColourPickerEvent& e) { OnColorChosen(FromColour(e.GetColour())); });
}

int CDiaOptionsDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItem(texts, IDC_UNIT);

    m_pCurveList->Clear();
    // The caller's count may exceed the array, so the smaller number counts: 5 curves announced
    // with 3 in the array list 3 rows. Row i is curve i, which OnOK relies on when it writes the
    // check marks back.
    const int listed = m_pCurves ? std::min<int>(m_nCurves, static_cast<int>(m_pCurves->size())) : 0;
    for (int i = 0; i < listed; ++i) {
        const CDiaCurve& curve = (*m_pCurves)[static_cast<size_t>(i)];
        m_pCurveList->Append(L" " + curve.m_strName);
        m_pCurveList->Check(static_cast<unsigned>(i), curve.m_bVisible != 0);
    }

    m_pXAxis->Clear();
    m_pXAxis->Append(LoadAppString(kStrDistance));
    m_pXAxis->Append(LoadAppString(kStrTime));
    // The rows run against the stored value: row 0 is distance, stored as 1, and row 1 is time,
    // stored as 0. A multibody or imported diagram shows time whatever is stored.
    m_pXAxis->SetSelection(m_DiaXAxis == 0 || OverTimeOnly() ? 1 : 0);

    m_pFilter->Clear();
    // The class number itself travels in the client data pointer. Nothing is allocated, so nothing
    // has to be freed, and OnOK casts it back.
    for (const DiaFilterEntry& entry : kDiaFilterEntries)
        m_pFilter->Append(entry.text, reinterpret_cast<void*>(static_cast<intptr_t>(entry.cfcClass)));
    // The first entry stays selected when no entry has the stored class.
    m_pFilter->SetSelection(0);
    for (int i = 0; i < kDiaFilterCount; ++i)
        if (kDiaFilterEntries[i].cfcClass == m_nCFCClass) m_pFilter->SetSelection(i);

    UpdateData(false);
    EnableControls();
    return 1;
}

void CDiaOptionsDlg::DoDataExchange(ui::DataExchange* pDX)
{
    DDX_Double(pDX, IDC_STEP, m_dStepWidth);
    // The check comes after the exchange of its field because it looks at the number just read. A
    // step of 0 passes here, unlike in the export dialog.
    DDV_MinMaxDouble(pDX, m_dStepWidth, 0.0, kDiaOptionsStepMax);
    DDX_Float(pDX, IDC_XMIN, m_fXMin);
    DDX_Float(pDX, IDC_XMAX, m_fXMax);
    DDX_Float(pDX, IDC_YMIN, m_fYMin);
    DDX_Float(pDX, IDC_YMAX, m_fYMax);
    ui::DDX_Check(pDX, IDC_SEQLINES, m_bSeqLines);
    ui::DDX_Check(pDX, IDC_VEHICLE_COLORS, m_bTakeVehicleColors);
    ui::DDX_Check(pDX, IDC_AUTOX, m_bAutoX);
    ui::DDX_Check(pDX, IDC_AUTOY, m_bAutoY);
    ui::DDX_Check(pDX, IDC_GRID, m_bGrid);
}

// The limits of an axis can be edited while its automatic range is off. The flags are taken from
// the members, so they must have been read from the boxes before this call.
void CDiaOptionsDlg::EnableControls()
{
    EnableDlgItem(IDC_XAXIS, !OverTimeOnly());
    EnableDlgItem(IDC_XMIN, !m_bAutoX);
    EnableDlgItem(IDC_XMAX, !m_bAutoX);
    EnableDlgItem(IDC_YMIN, !m_bAutoY);
    EnableDlgItem(IDC_YMAX, !m_bAutoY);
}

void CDiaOptionsDlg::OnSelectCurve()
{
    const int sel = m_pCurveList->GetSelection();
    if (sel == wxNOT_FOUND) return;
    // Uses the same mapping from row to colour slot as OnColorChosen, so the picker shows the very
    // colour that a new choice would replace.
    m_pColor->SetColour(ToColour(m_CurveColors[DiaCurveColorIndex(sel)]));
}

void CDiaOptionsDlg::OnColorChosen(uint32_t color)
{
    const int sel = m_pCurveList->GetSelection();
    if (sel == wxNOT_FOUND) return;
    // The colour goes into the dialog's own table and reaches the shared one after OK, so a cancel
    // drops it.
    m_CurveColors[DiaCurveColorIndex(sel)] = color;
    Refresh();
}

void CDiaOptionsDlg::CheckAll(bool check)
{
    // Changes the check marks alone; the curves themselves follow in OnOK.
    for (unsigned i = 0; i < m_pCurveList->GetCount(); ++i) m_pCurveList->Check(i, check);
}

void CDiaOptionsDlg::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    // The menu resource may fail to load, be empty or start with a plain entry; in these cases
    // nothing pops up. The pop-up belongs to the local menu, which therefore has to live until the
    // choice is made.
    if (!KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(IDR_CONTEXT, menu)) return;
    if (menu.GetMenuItemCount() == 0) return;
    wxMenu* popup = menu.FindItemByPosition(0)->GetSubMenu();
    if (!popup) return;
    // A menu opened from the keyboard has no position and appears 5 pixels inside the client area;
    // a mouse position comes in screen coordinates and is converted.
    const wxPoint at = event.GetPosition() == wxDefaultPosition ? GetClientAreaOrigin() + wxPoint(5, 5)
                                                                : ScreenToClient(event.GetPosition());
    const int chosen = ui::FromWindowId(GetPopupMenuSelectionFromUser(*popup, at));
    if (chosen == ID_SHOW_ALL || chosen == ID_HIDE_ALL) CheckAll(chosen == ID_SHOW_ALL);
}

bool CDiaOptionsDlg::OnCommand(int code, int id, wxWindow* control)
{
    (void)control;
    switch (id) {
    case IDC_AUTOX:
    case IDC_AUTOY:
    case IDC_GRID:
        if (code != ui::BN_CLICKED) return false;
        // The boxes must be read into the members first, as EnableControls looks at the members
        // and would otherwise act on the state before the click.
        UpdateData(true);
        EnableControls();
        return true;
    case ID_SHOW_ALL:
    case ID_HIDE_ALL: CheckAll(id == ID_SHOW_ALL); return true;
    default: return false;
    }
}

void CDiaOptionsDlg::OnOK()
{
    // A field that cannot be read or is out of range keeps the dialog open, before a curve or an
    // option has been changed.
    if (!UpdateData(true)) return;
    const int filter = m_pFilter->GetSelection();
    if (filter != wxNOT_FOUND)
        m_nCFCClass = static_cast<int32_t>(reinterpret_cast<intptr_t>(m_pFilter->GetClientData(filter)));
    // Comes after all picking, so with this box checked the vehicle colours win over colours
    // chosen by hand.
    if (m_bTakeVehicleColors) TakeVehicleColors(m_CurveColors);
    const int listed =
        m_pCurves ? std::min<int>(static_cast<int>(m_pCurveList->GetCount()), static_cast<int>(m_pCurves->size())) : 0;
    for (int i = 0; i < listed; ++i)
        (*m_pCurves)[static_cast<size_t>(i)].m_bVisible = m_pCurveList->IsChecked(static_cast<unsigned>(i)) ? 1 : 0;
    // For a diagram that runs over time alone the stored axis is left as it is. Its list was
    // forced to time, and taking that over would turn a stored distance axis, 1, into 0.
    if (!OverTimeOnly()) m_DiaXAxis = m_pXAxis->GetSelection() == 0 ? 1 : 0;
    EndDialog(ui::IDOK);
}

bool RunDiaOptionsDlg(wxWindow* parent, DiaOptions& o)
{
    CDiaOptionsDlg dlg(parent);
    dlg.m_dStepWidth = o.stepWidth;
    dlg.m_bMultibody = o.multibody;
    dlg.m_bImported = o.imported;
    dlg.m_nCurves = o.nCurves;
    // The dialog changes this array in place, so it must outlive the modal run.
    dlg.m_pCurves = &o.curves;
    dlg.m_DiaXAxis = o.xAxis;
    dlg.m_bSeqLines = o.seqLines;
    dlg.m_nFontSize = o.fontSize;
    // Without the shared parameters the table stays all zero, and the same test below keeps it
    // from being written anywhere.
    if (g_pRefreshParams)
        std::copy(std::begin(g_pRefreshParams->m_CurveColors), std::end(g_pRefreshParams->m_CurveColors),
                  dlg.m_CurveColors);
    dlg.m_bAutoX = o.autoX;
    dlg.m_bAutoY = o.autoY;
    // The window's range: x minimum, y maximum, x maximum, y minimum.
    dlg.m_fXMin = o.range.left;
    dlg.m_fYMax = o.range.top;
    dlg.m_fXMax = o.range.right;
    dlg.m_fYMin = o.range.bottom;
    dlg.m_bGrid = DiaGridFlag();
    dlg.m_nCFCClass = o.cfcClass;
    if (ui::FromWindowId(ui::RunModal(dlg)) != ui::IDOK) return false;

    o.stepWidth = dlg.m_dStepWidth;
    o.xAxis = dlg.m_DiaXAxis;
    o.seqLines = dlg.m_bSeqLines;
    o.fontSize = dlg.m_nFontSize;
    if (g_pRefreshParams)
        std::copy(std::begin(dlg.m_CurveColors), std::end(dlg.m_CurveColors), g_pRefreshParams->m_CurveColors);
    o.autoX = dlg.m_bAutoX;
    o.autoY = dlg.m_bAutoY;
    o.range = Zeichna::fRect(dlg.m_fXMin, dlg.m_fYMax, dlg.m_fXMax, dlg.m_fYMin);
    // DiaGridFlag gives a reference, so this sets the shared flag itself and not an option of the
    // one window.
    DiaGridFlag() = dlg.m_bGrid;
    o.cfcClass = dlg.m_nCFCClass;
    return true;
}

void InstallDiagramDialogs(wxWindow* parent)
{
    // Both callbacks keep the bare parent pointer, so RemoveDiagramDialogs has to be called before
    // that window goes.
    SetDiaOptionsDialog([parent](DiaOptions& options) { return RunDiaOptionsDlg(parent, options); });
    SetDiaExportDialog([parent](DiaExportRequest& request) { return RunDiaExpFileDlg(parent, request); });
}

void RemoveDiagramDialogs()
{
    SetDiaOptionsDialog(nullptr);
    SetDiaExportDialog(nullptr);
}
