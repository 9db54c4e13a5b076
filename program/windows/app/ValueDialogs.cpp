/*
 * Runs two families of small dialogs. The phase editors are modeless: ShowPhaseDlg creates or
 * reuses one, FillFromPhase converts the phase value to display units, and StoreToPhase converts
 * it back when the field loses the focus or the dialog closes. The picture dialogs turn scroll
 * events into slider values and preview them on a copy of the entry's picture, while the original
 * is held as a backup. OK frees that backup and Cancel puts it back. The modeless dialogs are
 * reached through global pointers, which their destructors clear.
 */
#include "program/windows/app/ValueDialogs.h"

#include "platform/tensa/Units.h"
#include "platform/ui/Modal.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/ui/ControlLookup.h"
#include "program/core/AppHelpers.h"
#include "program/core/PictureFunctions.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/document/TextureEntry.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

// A phase editor that is closed is only hidden, so its pointer stays set and the next Show call
// reuses the window.
CDeltaVDlg* g_hwndDeltaVDlg = nullptr;
CSyncDlg* g_hwndSyncDlg = nullptr;
CReactDlg* g_hwndReactDlg = nullptr;
ConBriColorDlgProc* g_hwndConBriColorDlg = nullptr;

namespace {

constexpr uint32_t kStrVelUnit = 5208;
constexpr int kSliderMin = 1;
constexpr int kSliderMax = 200;
constexpr int kSliderStart = 100;
// The sliders of the picture dialogs and their labels, in the order of their values.
constexpr int kHlsBars[3] = {IDC_HLS_HUE, IDC_HLS_LIGHTNESS, IDC_HLS_SATURATION};
constexpr int kHlsLabels[3] = {IDC_HLS_HUE_TEXT, IDC_HLS_LIGHTNESS_TEXT, IDC_HLS_SATURATION_TEXT};
constexpr int kConBriBars[3] = {IDC_CONBRI_CONTRAST, IDC_CONBRI_BRIGHTNESS, IDC_CONBRI_ADAPTIVE};
constexpr int kConBriLabels[3] = {IDC_CONBRI_CONTRAST_TEXT, IDC_CONBRI_BRIGHTNESS_TEXT, IDC_CONBRI_ADAPTIVE_TEXT};

wxTextCtrl* MakeEdit(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxEmptyString, wxDefaultPosition, wxSize(90, -1));
}

wxStaticText* MakeLabel(wxWindow* parent, int id, const wxString& text)
{
    // Id 0 marks a label whose text is not changed later, so it needs no id of its own.
    return new wxStaticText(parent, id ? ui::ToWindowId(id) : wxID_ANY, text);
}

// The box name of the vehicle whose phase list holds the phase.
std::wstring OwnerBoxName(const CNewSeq50* phase)
{
    // The phase is found by its address, not by its values, so it must be the element inside a
    // vehicle's list; a copy would give an empty name.
    for (int i = 0; i < ListedCarCount(); ++i) {
        const CCar* car = ListedCar(i);
        if (!car) continue;
        for (const SeqList* node = car->GetSeqs(); node; node = node->next)
            if (&node->seq == phase) return car->GetBoxName();
    }
    return std::wstring();
}

// Opens the dialog behind handle or brings it up again. A new one gets m_nInitArg 0 and is placed
// beside the editor, a reused one gets 1 and stays where the user left it. The argument must be
// set before InitDialog, because OnInitDialog passes it on to OnRefresh. The extra args reach only
// the constructor; a reused dialog does not see them.
template <class D, class... Args>
D* ShowPhaseDlg(D*& handle, wxWindow* sequenceEditor, Args&&... args)
{
    if (!handle) {
        handle = new D(sequenceEditor, std::forward<Args>(args)...);
        handle->m_nInitArg = 0;
    } else {
        handle->m_nInitArg = 1;
    }
    if (handle->IsInitialized())
        handle->OnRefresh(1);
    else
        handle->InitDialog();
    handle->Show();
    return handle;
}

} // namespace

void WxValueDialog::SelectItemText(int id)
{
    // A missing control or one without text gives a null entry here and is passed over.
    if (auto* entry = dynamic_cast<wxTextEntry*>(ui::FindControl(m_window, id))) entry->SelectAll();
}

void WxValueDialog::FocusItem(int id)
{
    if (wxWindow* control = ui::FindControl(m_window, id)) control->SetFocus();
}

void WxScrollBarLink::SetScrollPos(int pos, bool redraw)
{
    if (!m_bar) return;
    m_bar->SetThumbPosition(pos);
    if (redraw) m_bar->Refresh();
}

// --- Phase editors ---

CPhaseValueDlg::CPhaseValueDlg(int templateId, wxWindow* sequenceEditor, SeqDialog slot, int editId)
    : CKZVDialog(templateId, sequenceEditor), m_editId(editId), m_slot(slot)
{
    Bind(wxEVT_CLOSE_WINDOW, &CPhaseValueDlg::OnClose, this);
}

int CPhaseValueDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    OnRefresh(m_nInitArg);
    return 0;
}

// Loads the current phase into the field and selects the text, so that typing replaces it. Without
// a phase the field keeps its content, but the focus still moves there.
void CPhaseValueDlg::OnRefresh(int arg)
{
    if (CNewSeq50* phase = GetPhase()) FillFromPhase(*phase);
    if (arg != 1) MoveBesideEditor();
    m_items.FocusItem(m_editId);
    m_items.SelectItemText(m_editId);
}

void CPhaseValueDlg::MoveBesideEditor()
{
    wxWindow* editor = GetParent();
    if (!editor) return;
    const wxRect edge = editor->GetScreenRect();
    const int width = GetSize().GetWidth();
    const int screen = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    // The right side is taken if at least half of the dialog fits on the screen. With the editor's
    // right edge at 1500, a width of 300 and a screen of 1920, 1651 fits; from an edge at 1800,
    // 1951 does not, and the dialog goes to the left, at x 0 or more.
    if (edge.GetRight() + 1 + width / 2 <= screen)
        Move(edge.GetRight() + 1, edge.GetTop());
    else
        Move(std::max(0, edge.GetLeft() - width), edge.GetTop());
}

// Handles every notification of the edit field itself and passes the others to the base class. The
// phase is written only when the focus leaves the field with an accepted value, so half-typed
// numbers do not reach it.
bool CPhaseValueDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id != m_editId) return CKZVDialog::OnCommand(code, id, control);
    const bool accepted = OnEditDoubleNotify(&m_items, code, id, FieldMin(), FieldMax(), &m_dValue, nullptr, 1);
    CNewSeq50* phase = GetPhase();
    if (accepted && code == ui::EN_KILLFOCUS && phase) StoreToPhase(*phase);
    return true;
}

void CPhaseValueDlg::OnClose(wxCloseEvent& event)
{
    // Set before the check, so that an earlier refusal does not count for this one.
    g_bDlgInputValid = 1;
    // Read into a copy, so a refused text leaves the last accepted value in m_dValue.
    double value = m_dValue;
    if (!ReadEditDouble(&m_items, m_editId, FieldMin(), CloseMax(), &value, nullptr, 1)) {
        // A refused entry keeps the dialog open if the close can be vetoed. Otherwise the dialog
        // hides and the phase keeps its value.
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
    } else {
        m_dValue = value;
        if (CNewSeq50* phase = GetPhase()) StoreToPhase(*phase);
    }
    Hide();
}

CDeltaVDlg::CDeltaVDlg(wxWindow* sequenceEditor)
    : CPhaseValueDlg(IDD_DELTAV, sequenceEditor, kSeqDlgDeltaV, IDC_DELTAV_EDIT)
{
    SetTitle(LoadAppString(40206));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(MakeEdit(this, IDC_DELTAV_EDIT), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    row->Add(MakeLabel(this, IDC_DELTAV_UNIT, "[km/h]"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    SetSizerAndFit(row);
}

CDeltaVDlg::~CDeltaVDlg()
{
    // Without this the next ShowDeltaVDlg would reuse a deleted window.
    if (g_hwndDeltaVDlg == this) g_hwndDeltaVDlg = nullptr;
}

void CDeltaVDlg::FillFromPhase(CNewSeq50& phase)
{
    // The phase value goes through m/s to the display unit: with 3.6 for both factors, 36 becomes
    // 10 and then 36 again. StoreToPhase runs the same way backwards.
    m_dValue = phase.values[0] / Tensa::kMsToKmh * g_Mps2Vel;
    m_items.SetItemText(m_editId, Fixed2(m_dValue));
    // The label gets its loaded text back before each replacement, which therefore does not work
    // on its own earlier result.
    m_items.SetItemText(IDC_DELTAV_UNIT, LoadAppString(kStrVelUnit));
    ReplaceVelUnitDlgItemBr(m_items, IDC_DELTAV_UNIT);
}

void CDeltaVDlg::StoreToPhase(CNewSeq50& phase)
{
    phase.values[0] = m_dValue * g_Vel2Mps * Tensa::kMsToKmh;
}

double CDeltaVDlg::FieldMin() const
{
    // The limit is 50 m/s in the display unit, so a factor of 3.6 allows -180 to 180.
    return -50.0 * g_Mps2Vel;
}

double CDeltaVDlg::FieldMax() const
{
    return 50.0 * g_Mps2Vel;
}

CSyncDlg::CSyncDlg(wxWindow* sequenceEditor)
    : CPhaseValueDlg(IDD_SYNCHRON, sequenceEditor, kSeqDlgSynchronisation, IDC_SYNC_EDIT)
{
    SetTitle(LoadAppString(40207));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(MakeLabel(this, 0, "ID_960"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    row->Add(MakeEdit(this, IDC_SYNC_EDIT), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    // A factor of exactly 1 means that lengths are shown in metres, and it selects the unit text.
    row->Add(MakeLabel(this, 0, LoadAppString(g_m2Ft == 1.0 ? 5205 : 5206)), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    SetSizerAndFit(row);
}

CSyncDlg::~CSyncDlg()
{
    if (g_hwndSyncDlg == this) g_hwndSyncDlg = nullptr;
}

void CSyncDlg::FillFromPhase(CNewSeq50& phase)
{
    // Full precision stays in m_dValue; only the text is cut to two decimals.
    m_dValue = phase.values[0] * g_m2Ft;
    m_items.SetItemText(m_editId, Fixed2(m_dValue));
}

void CSyncDlg::StoreToPhase(CNewSeq50& phase)
{
    phase.values[0] = m_dValue * g_Ft2m;
}

CReactDlg::CReactDlg(wxWindow* sequenceEditor, const std::wstring& commandText)
    : CPhaseValueDlg(IDD_DLGSCHWELLEN, sequenceEditor, kSeqDlgReaction, IDC_REACT_EDIT), m_strCommandText(commandText)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts the group that the second button joins, so choosing one clears the other.
    column->Add(
        new wxRadioButton(this, ui::ToWindowId(IDC_REACT_WAY), "ID_205", wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
        0, wxALL, 4);
    column->Add(new wxRadioButton(this, ui::ToWindowId(IDC_REACT_TIME), "ID_204"), 0, wxALL, 4);
    column->Add(MakeEdit(this, IDC_REACT_EDIT), 0, wxALL, 6);
    SetSizerAndFit(column);
}

CReactDlg::~CReactDlg()
{
    if (g_hwndReactDlg == this) g_hwndReactDlg = nullptr;
}

// Splits the signed phase value into a radio button and a positive number. With 5 the distance
// button is set and 5 m is converted to the display unit; with -1.2 the time button is set and the
// field shows 1.20 without conversion. A value of 0 counts as a time.
void CReactDlg::FillFromPhase(CNewSeq50& phase)
{
    SetTitle(m_strCommandText + L" (" + OwnerBoxName(&phase) + L")");
    const bool way = phase.values[0] > 0;
    ui::FindControlAs<wxRadioButton>(this, way ? IDC_REACT_WAY : IDC_REACT_TIME)->SetValue(true);
    m_dValue = std::fabs(phase.values[0]) * (way ? g_m2Ft : 1.0);
    m_items.SetItemText(m_editId, Fixed2(m_dValue));
    m_items.SetItemText(IDC_REACT_WAY, LoadAppString(40205));
    ReplaceWayUnitDlgItemBr(m_items, IDC_REACT_WAY);
}

// Puts the sign back from the radio button: 1.2 with the time button set is stored as -1.2. The
// comparison has to come before the assignment, as it marks the data as modified only when the
// value differs.
void CReactDlg::StoreToPhase(CNewSeq50& phase)
{
    const bool time = ui::FindControlAs<wxRadioButton>(this, IDC_REACT_TIME)->GetValue();
    const double stored = time ? -m_dValue : m_dValue * g_Ft2m;
    if (stored != phase.values[0]) g_bDataModified = 1;
    phase.values[0] = stored;
}

bool CReactDlg::OnCommand(int code, int id, wxWindow* control)
{
    // A click only marks the data as modified. The choice reaches the phase when StoreToPhase next
    // reads the buttons.
    if ((id == IDC_REACT_WAY || id == IDC_REACT_TIME) && code == ui::BN_CLICKED) {
        g_bDataModified = 1;
        return true;
    }
    return CPhaseValueDlg::OnCommand(code, id, control);
}

CDeltaVDlg* ShowDeltaVDlg(wxWindow* sequenceEditor)
{
    return ShowPhaseDlg(g_hwndDeltaVDlg, sequenceEditor);
}

CSyncDlg* ShowSyncDlg(wxWindow* sequenceEditor)
{
    return ShowPhaseDlg(g_hwndSyncDlg, sequenceEditor);
}

CReactDlg* ShowReactDlg(wxWindow* sequenceEditor, const std::wstring& commandText)
{
    // An open dialog ignores the argument passed below, so its text is set first; FillFromPhase
    // then builds the caption from it.
    if (g_hwndReactDlg) g_hwndReactDlg->m_strCommandText = commandText;
    return ShowPhaseDlg(g_hwndReactDlg, sequenceEditor, commandText);
}

// --- Picture dialogs ---

CPictureColorDlg::CPictureColorDlg(int templateId, wxWindow* parent, Zeichna::CTextureEntry* entry, const int bars[3],
                                   const int labels[3], int xMargin)
    : CKZVDialog(templateId, parent), m_pEntry(entry), m_nXMargin(xMargin)
{
    // The ids are copied here because the derived constructors call MakeSliders, which needs them.
    for (int i = 0; i < 3; ++i) {
        m_nBar[i] = bars[i];
        m_nLabel[i] = labels[i];
    }
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_TOP,
          wxEVT_SCROLL_BOTTOM})
        Bind(type, &CPictureColorDlg::OnScroll, this);
}

CPictureColorDlg::~CPictureColorDlg()
{
    // Frees a backup still held when the dialog goes without OK or Cancel. After either of these
    // m_hBackup no longer refers to a picture.
    FreeBackup();
}

wxSizer* CPictureColorDlg::MakeSliders(const wxString names[3])
{
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    grid->AddGrowableCol(1);
    for (int i = 0; i < 3; ++i) {
        grid->Add(MakeLabel(this, 0, names[i]), 0, wxALIGN_CENTER_VERTICAL);
        auto* bar =
            new wxScrollBar(this, ui::ToWindowId(m_nBar[i]), wxDefaultPosition, wxSize(200, -1), wxSB_HORIZONTAL);
        grid->Add(bar, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        // The text with trailing blanks reserves room for three digits, as the sizer takes the
        // label's first size.
        grid->Add(MakeLabel(this, m_nLabel[i], "200   "), 0, wxALIGN_CENTER_VERTICAL);
    }
    return grid;
}

int CPictureColorDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        m_nValue[i] = kSliderStart;
        // Positions 0 to 200; the entry rules keep them from 1 on.
        ui::FindControlAs<wxScrollBar>(this, m_nBar[i])->SetScrollbar(kSliderStart, 1, kSliderMax + 1, 5);
        m_items.SetItemText(m_nLabel[i], std::to_wstring(kSliderStart));
    }
    if (wxWindow* parent = GetParent()) {
        const wxRect p = parent->GetScreenRect();
        const wxSize own = GetSize();
        Move(p.GetWidth() - own.GetWidth() - m_nXMargin, p.GetTop() + own.GetHeight() / 2);
    }
    return 1;
}

// Translates a wxWidgets scroll event into the request form that OnValueScroll expects, for the
// slider whose id sent it. Events of other controls are skipped on.
void CPictureColorDlg::OnScroll(wxScrollEvent& event)
{
    const int id = ui::ControlId(dynamic_cast<wxWindow*>(event.GetEventObject()));
    int slider = -1;
    for (int i = 0; i < 3; ++i)
        if (m_nBar[i] == id) slider = i;
    if (slider < 0) {
        event.Skip();
        return;
    }
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_CHANGED) {
        // The end of a scroll: the preview follows once the event is done.
        CallAfter([this] { Preview(); });
        return;
    }
    uint32_t request = ui::SB_THUMBTRACK;
    if (type == wxEVT_SCROLL_LINEUP)
        request = ui::SB_LINEUP;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        request = ui::SB_LINEDOWN;
    else if (type == wxEVT_SCROLL_PAGEUP)
        request = ui::SB_PAGEUP;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        request = ui::SB_PAGEDOWN;
    else if (type == wxEVT_SCROLL_THUMBRELEASE)
        request = ui::SB_THUMBPOSITION;
    else if (type == wxEVT_SCROLL_TOP)
        request = ui::SB_THUMBPOSITION, event.SetPosition(kSliderMin);
    else if (type == wxEVT_SCROLL_BOTTOM)
        request = ui::SB_THUMBPOSITION, event.SetPosition(kSliderMax);
    // Absolute requests carry the position in the upper 16 bits, so 150 puts 0x96 there. The clamp
    // is needed because the bar itself can reach 0. Line and page steps carry no position.
    if (request >= ui::SB_THUMBPOSITION)
        request |= static_cast<uint32_t>(static_cast<uint16_t>(std::clamp(event.GetPosition(), kSliderMin, kSliderMax)))
                   << 16;
    WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, id));
    double value = 0;
    OnValueScroll(&m_items, request, &bar, &m_nValue[slider], kSliderMin, kSliderMax, m_nLabel[slider], &value, 1);
}

bool CPictureColorDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_PICTURE_PREVIEW && code == ui::BN_CLICKED) {
        Preview();
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

// Returns the picture that a preview may change, or null if there is no entry or no backup could
// be made. The original is thus never altered without being kept.
HDIB CPictureColorDlg::PreparePreview()
{
    if (!m_pEntry) return nullptr;
    PictureFunctions* functions = GetPictureFunctions();
    if (!m_hBackup && functions) {
        // The untouched picture is kept; the entry works on a copy from now on.
        HDIB original = m_pEntry->GetHDib();
        if (original) m_hBackup = m_pEntry->Detach(functions->CopyDIB(original));
    }
    return m_hBackup ? m_pEntry->GetHDib() : nullptr;
}

void CPictureColorDlg::DropCaches()
{
    // The bitmap and texture were made from the old pixels and have to go before the owner
    // repaints.
    if (m_pEntry) {
        m_pEntry->FreeBitmap();
        m_pEntry->FreeDXTexture();
    }
    if (wxWindow* parent = GetParent()) parent->Refresh();
}

void CPictureColorDlg::RestoreBackup()
{
    if (!m_hBackup || !m_pEntry) return;
    // Detach swaps the original in and hands out the changed copy, which is freed. The entry owns
    // the original again, so the member must be cleared, or FreeBackup would free a picture in
    // use.
    fw::GlobalFree(m_pEntry->Detach(m_hBackup));
    m_hBackup = nullptr;
    DropCaches();
}

void CPictureColorDlg::FreeBackup()
{
    // GlobalFree returns null on success, so the assignment also clears the member.
    m_hBackup = fw::GlobalFree(m_hBackup);
}

void CPictureColorDlg::Preview() {}

CHlsColorDlg::CHlsColorDlg(wxWindow* parent, Zeichna::CTextureEntry* entry)
    : CPictureColorDlg(IDD_HLSCOLOR, parent, entry, kHlsBars, kHlsLabels, 0)
{
    SetTitle(LoadAppString(40210));
    const wxString names[3] = {"ID_212", "ID_213", "ID_214"};
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(MakeSliders(names), 0, wxEXPAND | wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(this, ui::ToWindowId(IDC_PICTURE_PREVIEW), "ID_219"), 0, wxALL, 4);
    row->Add(MakeOkCancel(), 0);
    column->Add(row, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);
    // Cancelling is put off until the close event is finished, since OnCancel ends the modal loop.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CallAfter([this] { OnCancel(); }); });
}

void CHlsColorDlg::Preview()
{
    HDIB picture = PreparePreview();
    // The functions need no null test: a picture is returned only after a backup was made with
    // them.
    if (picture) GetPictureFunctions()->SetHLSValues(picture, m_nValue[0], m_nValue[1], m_nValue[2]);
    DropCaches();
}

void CHlsColorDlg::OnOK()
{
    // Without a backup no preview has changed the picture, so the flag stays as it is. Otherwise
    // freeing the backup makes the changed copy final.
    if (m_hBackup) {
        FreeBackup();
        g_bBitmapsChanged = 1;
    }
    EndDialog(ui::IDOK);
}

void CHlsColorDlg::OnCancel()
{
    // The original goes back before the dialog ends, so the caller finds the entry as it was.
    RestoreBackup();
    EndDialog(ui::IDCANCEL);
}

int HlsColorDlg(wxWindow* parent, Zeichna::CTextureEntry* entry)
{
    CHlsColorDlg dialog(parent, entry);
    return ui::FromWindowId(ui::RunModal(dialog));
}

ConBriColorDlgProc::ConBriColorDlgProc(wxWindow* parent, Zeichna::CTextureEntry* entry)
    : CPictureColorDlg(IDD_CONBRICOLOR, parent, entry, kConBriBars, kConBriLabels, 20)
{
    SetTitle(LoadAppString(40211));
    const wxString names[3] = {"ID_215", "ID_1216", "ID_217"};
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(MakeSliders(names), 0, wxEXPAND | wxALL, 6);
    auto* colour = new wxBoxSizer(wxHORIZONTAL);
    colour->Add(MakeLabel(this, 0, "ID_218"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    for (const int id : {IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE})
        colour->Add(new wxTextCtrl(this, ui::ToWindowId(id), wxEmptyString, wxDefaultPosition, wxSize(50, -1)), 0,
                    wxALL, 4);
    column->Add(colour, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(this, ui::ToWindowId(IDC_PICTURE_PREVIEW), "ID_219"), 0, wxALL, 4);
    row->Add(MakeOkCancel(), 0);
    column->Add(row, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

ConBriColorDlgProc::~ConBriColorDlgProc()
{
    // The comparison matters because Destroy deletes the window later. By then a new dialog may be
    // open, and its pointer must not be cleared.
    if (g_hwndConBriColorDlg == this) g_hwndConBriColorDlg = nullptr;
}

int ConBriColorDlgProc::OnInitDialog()
{
    // The base class resets the sliders first; then the free function of the same name, not the
    // member, fills the colour fields and m_nColor.
    CPictureColorDlg::OnInitDialog();
    ::SetColorEditItems(&m_items, 64, 64, 64, m_nColor);
    return 1;
}

void ConBriColorDlgProc::SetColorEditItems(int red, int green, int blue)
{
    ::SetColorEditItems(&m_items, red, green, blue, m_nColor);
}

bool ConBriColorDlgProc::OnCommand(int code, int id, wxWindow* control)
{
    // The three colour ids follow one another, so the id gives the index: 1106 - 1104 = 2 for
    // blue. Changing the ids must keep this order.
    if (id >= IDC_COLOR_RED && id <= IDC_COLOR_BLUE) {
        // The check works on a copy, which is taken over only when the field loses the focus with
        // a valid number.
        int value = m_nColor[id - IDC_COLOR_RED];
        if (OnEditIntNotify(&m_items, id, code, 0, 255, &value) && code == ui::EN_KILLFOCUS)
            m_nColor[id - IDC_COLOR_RED] = value;
        return true;
    }
    return CPictureColorDlg::OnCommand(code, id, control);
}

void ConBriColorDlgProc::Preview()
{
    HDIB picture = PreparePreview();
    if (picture) {
        PictureFunctions* functions = GetPictureFunctions();
        // Contrast and brightness come first, as the adaptive step works on their result. Typed
        // colours are limited to 0 to 255 and so fit the byte casts.
        functions->SetContrastAndBrithness(picture, m_nValue[0], m_nValue[1]);
        functions->SetAdaptivBrithness(picture, m_nValue[2], static_cast<uint8_t>(m_nColor[0]),
                                       static_cast<uint8_t>(m_nColor[1]), static_cast<uint8_t>(m_nColor[2]));
    }
    DropCaches();
}

// Reads the colour fields once more, since a number may have been typed without its field losing
// the focus. An entry that clears g_bDlgInputValid keeps the dialog open; one refused without that
// keeps its old colour. A changed colour needs another preview before the backup is freed, or the
// picture would not show it.
void ConBriColorDlgProc::OnOK()
{
    g_bDlgInputValid = 1;
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        int value = m_nColor[i];
        if (!OnEditIntNotify(&m_items, IDC_COLOR_RED + i, 0, 0, 255, &value)) {
            if (!g_bDlgInputValid) return;
            continue;
        }
        if (value != m_nColor[i]) {
            m_nColor[i] = value;
            changed = true;
        }
    }
    if (changed) Preview();
    FreeBackup();
    Hide();
    Destroy();
    // Cleared at once, as the window lives on for a while after Destroy and must not be handed out
    // by ShowConBriColorDlg.
    if (g_hwndConBriColorDlg == this) g_hwndConBriColorDlg = nullptr;
}

void ConBriColorDlgProc::OnCancel()
{
    // Must run before Destroy: the destructor only frees the backup and does not put it back.
    RestoreBackup();
    Hide();
    Destroy();
    if (g_hwndConBriColorDlg == this) g_hwndConBriColorDlg = nullptr;
}

ConBriColorDlgProc* ShowConBriColorDlg(wxWindow* parent, Zeichna::CTextureEntry* entry)
{
    // While a dialog is open it is returned unchanged, and the given parent and entry are not
    // used.
    if (g_hwndConBriColorDlg) return g_hwndConBriColorDlg;
    g_hwndConBriColorDlg = new ConBriColorDlgProc(parent, entry);
    g_hwndConBriColorDlg->InitDialog();
    g_hwndConBriColorDlg->Show();
    return g_hwndConBriColorDlg;
}
