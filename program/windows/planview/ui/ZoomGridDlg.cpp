/*
 * Edits the scale, the grid and a list of background pictures in one modal dialog that works on
 * its own copies. Only one picture's fields are on screen at a time: they live in a working copy,
 * which is written back to its list element when another picture is chosen or OK is pressed. Data
 * exchange moves values between members and controls in both directions, converting units on the
 * way, while the scroll bars set the scale and grid members directly and then refresh the fields.
 * The caller's values change only when the dialog ends with OK.
 */
#include "program/windows/planview/ui/ZoomGridDlg.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/ZoomGridRules.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

using Tensa::kRadToDeg;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kStrMetres = 5203;

// Lets code that knows only item ids read and write the labels of this dialog. An id without a
// control reads as an empty text, and writing to it does nothing.
class WxItemTexts : public DialogItemTexts {
public:
    explicit WxItemTexts(wxWindow* dialog) : m_dialog(dialog) {}
    std::wstring GetItemText(int id) const override
    {
        wxWindow* w = ui::FindControl(m_dialog, id);
        return w ? w->GetLabel().ToStdWstring() : std::wstring();
    }
    void SetItemText(int id, const std::wstring& text) override
    {
        if (wxWindow* w = ui::FindControl(m_dialog, id)) w->SetLabel(text);
    }

private:
    wxWindow* m_dialog;
};

wxStaticText* Label(wxWindow* parent, const wxString& text, int id = 0)
{
    return new wxStaticText(parent, id ? ui::ToWindowId(id) : wxID_ANY, text);
}

// A number shown rounded to decimals and read back whole.
void Exchange(ui::DataExchange* pDX, int id, double& value, int decimals, double factor = 1.0)
{
    if (!pDX->m_bSaveAndValidate) {
        // The factor converts from the stored to the shown unit. With a factor of 3.28084 and 3
        // decimals, a stored 10 is shown as 32.808 and read back as about 9.99988, so even an
        // untouched field can change slightly on its way through. Without a factor, only the
        // rounding applies.
        double shown = Round(value * factor, decimals);
        DDX_Double(pDX, id, shown, decimals);
        return;
    }
    double read = 0;
    DDX_Double(pDX, id, read, decimals);
    value = read / factor;
}

} // namespace

CZoomGridDlg::CZoomGridDlg(wxWindow* parent) : CKZVDialog(IDD_ZOOMGRID, parent)
{
    SetTitle("ID_118 Scale and grid");
    // The order here fixes what each index of m_Edits means in the layout below: 0 scale, 1 grid,
    // 2 picture scale, 3 and 4 the offsets, 5 the angle.
    const int editIds[6] = {IDC_ZOOMGRID_SCALE, IDC_ZOOMGRID_GRID, IDC_ZOOMGRID_BMPSCALE,
                            IDC_ZOOMGRID_X,     IDC_ZOOMGRID_Y,    IDC_ZOOMGRID_ANGLE};
    for (int i = 0; i < 6; ++i)
        m_Edits[i] =
            new KZVLib::CKZVNumEdit(this, ui::ToWindowId(editIds[i]), wxString(), wxDefaultPosition, wxSize(90, -1));
    m_ScaleBar = new wxScrollBar(this, ui::ToWindowId(IDC_ZOOMGRID_SCALEBAR), wxDefaultPosition, wxSize(160, -1));
    m_GridBar = new wxScrollBar(this, ui::ToWindowId(IDC_ZOOMGRID_GRIDBAR), wxDefaultPosition, wxSize(160, -1));

    auto* view = new wxFlexGridSizer(4, 4, 6);
    view->Add(Label(this, "Ma\u00DFstab 1:"), 0, wxALIGN_CENTER_VERTICAL);
    view->Add(m_Edits[0], 0, wxALIGN_CENTER_VERTICAL);
    // The scale has no unit, so a spacer takes that cell. Each row must fill all four columns, or
    // the controls after it would slide into the wrong ones.
    view->AddSpacer(1);
    view->Add(m_ScaleBar, 0, wxALIGN_CENTER_VERTICAL);
    view->Add(Label(this, "Raster:"), 0, wxALIGN_CENTER_VERTICAL);
    view->Add(m_Edits[1], 0, wxALIGN_CENTER_VERTICAL);
    view->Add(Label(this, "m  ", IDC_ZOOMGRID_GRIDUNIT), 0, wxALIGN_CENTER_VERTICAL);
    view->Add(m_GridBar, 0, wxALIGN_CENTER_VERTICAL);

    auto* picture = new wxFlexGridSizer(3, 4, 6);
    picture->Add(Label(this, "Bild:"), 0, wxALIGN_CENTER_VERTICAL);
    picture->Add(new wxChoice(this, ui::ToWindowId(IDC_ZOOMGRID_PICTURES), wxDefaultPosition, wxSize(200, -1)), 0);
    picture->AddSpacer(1);
    const struct {
        const char* label;
        int edit; // index into m_Edits
        int unit;
        const char* unitText;
    } rows[] = {{"ID_122 Offset x:", 3, IDC_ZOOMGRID_XUNIT, "m  "},
                {"ID_123 Offset y:", 4, IDC_ZOOMGRID_YUNIT, "m  "},
                {"ID_121 Skalierung BMP:", 2, 0, ""},
                {"Phi:", 5, IDC_ZOOMGRID_DEGREES, "\u00B0"}};
    for (const auto& row : rows) {
        picture->Add(Label(this, row.label), 0, wxALIGN_CENTER_VERTICAL);
        picture->Add(m_Edits[row.edit], 0, wxALIGN_CENTER_VERTICAL);
        // A unit id of 0 marks a row without a unit label; the spacer keeps the three columns
        // aligned.
        if (row.unit)
            picture->Add(Label(this, row.unitText, row.unit), 0, wxALIGN_CENTER_VERTICAL);
        else
            picture->AddSpacer(1);
    }
    picture->Add(Label(this, "ID_127 Transparenz:"), 0, wxALIGN_CENTER_VERTICAL);
    picture->Add(new wxChoice(this, ui::ToWindowId(IDC_ZOOMGRID_TRANSPARENCY), wxDefaultPosition, wxSize(90, -1)), 0);
    picture->AddSpacer(1);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(view, 0, wxALL, 6);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_ZOOMGRID_LINES), "ID_124 Linienraster zeichnen"), 0, wxALL, 6);
    column->Add(picture, 0, wxALL, 6);
    const struct {
        int id;
        const char* text;
    } checks[] = {{IDC_ZOOMGRID_VISIBLE, "ID_126 Bitmap zeichnen"},
                  {IDC_ZOOMGRID_COLOURS, "ID_128 Transparenz darstellen"},
                  {IDC_ZOOMGRID_WHITE, "ID_129 Weisse Bereiche transparent"},
                  {IDC_ZOOMGRID_SELECTED, "ID_16063 Ausgew\u00E4hlt"},
                  {IDC_ZOOMGRID_LOCKED, "ID_2616 Gesperrt"}};
    for (const auto& check : checks)
        column->Add(new wxCheckBox(this, ui::ToWindowId(check.id), check.text), 0, wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);

    // Tracking is bound along with the release, so the number fields follow the thumb while it is
    // being dragged.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
        Bind(type, &CZoomGridDlg::OnScroll, this);
}

int CZoomGridDlg::OnInitDialog()
{
    // The base transfers the data once the lists below are filled.
    ui::Dialog::OnInitDialog();
    if (auto* transparency = ui::FindControlAs<wxChoice>(this, IDC_ZOOMGRID_TRANSPARENCY)) {
        // Cleared first, so that setting up the dialog again doesn't list the entries twice.
        transparency->Clear();
        for (int i = 0; i < zoomgrid::kTransparencyEntries; ++i) transparency->Append(zoomgrid::TransparencyEntry(i));
    }
    WxItemTexts texts(this);
    for (const int id : {IDC_ZOOMGRID_GRIDUNIT, IDC_ZOOMGRID_XUNIT, IDC_ZOOMGRID_YUNIT}) {
        // Each unit label is given the loaded text before the replacement runs, so the replacement
        // starts from the same text whenever the dialog is set up.
        texts.SetItemText(id, LoadAppString(kStrMetres));
        ReplaceWayUnitDlgItem(texts, id);
    }
    texts.SetItemText(IDC_ZOOMGRID_DEGREES, L"\u00B0");

    // The bars hold whole positions within their limits, so the cast drops the fraction: a scale
    // of 250.7 gives position 250 before clamping. Only the bar is rounded here; m_dScale and
    // m_dGrid keep their exact values.
    m_nScalePos = std::clamp(static_cast<int>(m_dScale), zoomgrid::kScaleBarMin, zoomgrid::kScaleBarMax);
    m_nGridPos = std::clamp(static_cast<int>(m_dGrid * g_m2Ft), zoomgrid::kGridBarMin, zoomgrid::kGridBarMax);
    // Positions 0 to max of which the rules use min to max.
    m_ScaleBar->SetScrollbar(m_nScalePos, 1, zoomgrid::kScaleBarMax + 1, 10);
    m_GridBar->SetScrollbar(m_nGridPos, 1, zoomgrid::kGridBarMax + 1, 10);

    auto* list = ui::FindControlAs<wxChoice>(this, IDC_ZOOMGRID_PICTURES);
    if (HasPictures() && list) {
        list->Clear();
        for (size_t i = 0; i < m_Props.size(); ++i)
            list->Append(zoomgrid::PictureEntry(static_cast<int32_t>(i), m_Props[i].name));
        m_nCurrent = 0;
        // The working copy has to be loaded before the UpdateData below, which fills the picture
        // fields from it.
        LoadWorkingCopy(0);
        list->SetSelection(0);
    }
    for (const int id :
         {IDC_ZOOMGRID_PICTURES, IDC_ZOOMGRID_BMPSCALE, IDC_ZOOMGRID_X, IDC_ZOOMGRID_Y, IDC_ZOOMGRID_ANGLE})
        EnableDlgItem(id, HasPictures() ? 1 : 0);
    UpdateData(false);
    // The texts are set before Fit, so the dialog is sized for its final labels and then centred
    // at that size.
    KZVLib::SetupWindowTexts(this);
    Fit();
    CentreOnParent();
    return 1;
}

void CZoomGridDlg::DoDataExchange(ui::DataExchange* pDX)
{
    Exchange(pDX, IDC_ZOOMGRID_SCALE, m_dScale, 2);
    if (pDX->m_bSaveAndValidate) DDV_MinMaxDouble(pDX, m_dScale, zoomgrid::kMinScale, zoomgrid::kMaxScale);
    Exchange(pDX, IDC_ZOOMGRID_GRID, m_dGrid, 3, g_m2Ft);
    // The limits apply to the number as shown, so the stored grid size is converted again before
    // the check.
    if (pDX->m_bSaveAndValidate) DDV_MinMaxDouble(pDX, m_dGrid * g_m2Ft, zoomgrid::kMinGrid, zoomgrid::kMaxGrid);
    ui::DDX_Check(pDX, IDC_ZOOMGRID_LINES, m_nGridMode);
    // Without pictures the rest is left out in both directions, and the working copy and the
    // current index stay as they are.
    if (!HasPictures()) return;
    ui::DDX_CBIndex(pDX, IDC_ZOOMGRID_PICTURES, m_nCurrent);
    Exchange(pDX, IDC_ZOOMGRID_X, m_Work.x, 3, g_m2Ft);
    Exchange(pDX, IDC_ZOOMGRID_Y, m_Work.y, 3, g_m2Ft);
    DDX_Double(pDX, IDC_ZOOMGRID_BMPSCALE, m_Work.scale);
    if (pDX->m_bSaveAndValidate) {
        // The angle is stored in radians and typed in degrees: 90 becomes about 1.5708 here, and
        // the other branch turns that back into 90.
        double degrees = 0;
        DDX_Double(pDX, IDC_ZOOMGRID_ANGLE, degrees, 3);
        m_Work.angle = degrees * kPi / 180.0;
    } else {
        Exchange(pDX, IDC_ZOOMGRID_ANGLE, m_Work.angle, 3, kRadToDeg);
    }
    ui::DDX_Check(pDX, IDC_ZOOMGRID_VISIBLE, m_Work.visible);
    ui::DDX_Check(pDX, IDC_ZOOMGRID_COLOURS, m_Work.colorProcessing);
    ui::DDX_Check(pDX, IDC_ZOOMGRID_WHITE, m_Work.whiteTransparency);
    ui::DDX_Check(pDX, IDC_ZOOMGRID_SELECTED, m_Work.selected);
    ui::DDX_Check(pDX, IDC_ZOOMGRID_LOCKED, m_Work.locked);
    ui::DDX_CBIndex(pDX, IDC_ZOOMGRID_TRANSPARENCY, m_nTransparency);
}

void CZoomGridDlg::StoreWorkingCopy()
{
    // An index outside the list, such as -1 for no selection, leaves the list untouched.
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_Props.size())) return;
    RasterImageProps& p = m_Props[size_t(m_nCurrent)];
    // The name isn't edited in this dialog, so the element keeps its own while everything else is
    // taken from the working copy.
    const std::wstring name = p.name;
    p = m_Work;
    p.name = name;
    // The choice control deals in entry indexes, so the element's transparency is derived from the
    // chosen entry. LoadWorkingCopy does the reverse.
    p.transparency = zoomgrid::TransparencyOf(m_nTransparency);
}

void CZoomGridDlg::LoadWorkingCopy(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Props.size())) return;
    m_nCurrent = index;
    m_Work = m_Props[size_t(index)];
    m_nTransparency = zoomgrid::TransparencyIndex(m_Work.transparency);
}

bool CZoomGridDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id != IDC_ZOOMGRID_PICTURES || code != ui::CBN_SELCHANGE || !HasPictures())
        return CKZVDialog::OnCommand(code, id, control);
    const int before = m_nCurrent;
    auto* list = ui::FindControlAs<wxChoice>(this, IDC_ZOOMGRID_PICTURES);
    const int chosen = list ? list->GetSelection() : before;
    // The fields belong to the picture chosen before: read them without the new index.
    if (list) list->SetSelection(before);
    // When the fields can't be accepted, the change of picture is dropped: the list already points
    // at the earlier picture again, and its fields stay on screen to be corrected. The command
    // still counts as handled.
    if (!UpdateData(true)) return true;
    m_nCurrent = before;
    // The order matters: store under the old index, load the new element, then refresh the fields.
    // Going from picture 0 to 2 writes the fields to element 0 and then shows element 2, and the
    // refresh also moves the list to 2.
    StoreWorkingCopy();
    LoadWorkingCopy(chosen);
    UpdateData(false);
    return true;
}

void CZoomGridDlg::OnOK()
{
    if (!UpdateData(true)) return;
    if (HasPictures()) {
        // Earlier pictures were stored when the choice changed, so only the one on screen is still
        // missing from the list.
        StoreWorkingCopy();
        LoadWorkingCopy(m_nCurrent);
    }
    EndDialog(ui::IDOK);
}

void CZoomGridDlg::OnHScroll(int code, int thumb, int barId)
{
    if (barId == IDC_ZOOMGRID_SCALEBAR) {
        // The new position is worked out from the previous one and the limits, then written to
        // both the bar and the value. The scale takes it unchanged, so position 250 means 1:250.
        m_nScalePos =
            zoomgrid::ScrollPosition(code, m_nScalePos, thumb, zoomgrid::kScaleBarMin, zoomgrid::kScaleBarMax);
        m_ScaleBar->SetThumbPosition(m_nScalePos);
        m_dScale = m_nScalePos;
    } else if (barId == IDC_ZOOMGRID_GRIDBAR) {
        m_nGridPos = zoomgrid::ScrollPosition(code, m_nGridPos, thumb, zoomgrid::kGridBarMin, zoomgrid::kGridBarMax);
        m_GridBar->SetThumbPosition(m_nGridPos);
        // Grid positions count in the shown unit, so the division returns to the stored one; with
        // a factor of 2, position 10 would store 5.
        m_dGrid = m_nGridPos / g_m2Ft;
    } else {
        return;
    }
    // The new value is in the member but not yet in its field, so the controls are refreshed from
    // the members.
    UpdateData(false);
}

void CZoomGridDlg::OnScroll(wxScrollEvent& event)
{
    const int id = ui::ControlId(dynamic_cast<wxWindow*>(event.GetEventObject()));
    // Events from any other control are passed on, so that their own handling still takes place.
    if (id != IDC_ZOOMGRID_SCALEBAR && id != IDC_ZOOMGRID_GRIDBAR) {
        event.Skip();
        return;
    }
    const wxEventType type = event.GetEventType();
    // Of the bound event types, only tracking has no branch below and keeps this starting value.
    int code = ui::SB_THUMBTRACK;
    if (type == wxEVT_SCROLL_LINEUP)
        code = ui::SB_LINEUP;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        code = ui::SB_LINEDOWN;
    else if (type == wxEVT_SCROLL_PAGEUP)
        code = ui::SB_PAGEUP;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        code = ui::SB_PAGEDOWN;
    else if (type == wxEVT_SCROLL_THUMBRELEASE)
        code = ui::SB_THUMBPOSITION;
    else if (type == wxEVT_SCROLL_TOP)
        code = zoomgrid::SB_LEFT;
    else if (type == wxEVT_SCROLL_BOTTOM)
        code = zoomgrid::SB_RIGHT;
    OnHScroll(code, event.GetPosition(), id);
}

bool RunZoomGridDialog(wxWindow* parent, ZoomGridValues& values)
{
    CZoomGridDlg dialog(parent);
    dialog.m_dScale = values.scaleNumber;
    dialog.m_dGrid = values.gridSize;
    dialog.m_nGridMode = values.gridMode;
    // The dialog gets a copy of the pictures, so edits stored while switching between them are
    // lost on cancel and reach the caller only through the assignments after OK.
    dialog.m_Props = values.pictures;
    if (ui::RunModal(dialog) != wxID_OK) return false;
    values.scaleNumber = dialog.m_dScale;
    values.gridSize = dialog.m_dGrid;
    values.gridMode = dialog.m_nGridMode;
    values.pictures = dialog.m_Props;
    return true;
}
