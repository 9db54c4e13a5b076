/*
 * Lets the user set contrast, brightness and adaptive brightness on three scroll bars, plus a
 * reference colour in three number fields, and applies them to a picture entry. The three int
 * members hold the bar values: TransferBars copies them to the bars at start, and OnScrollRequest
 * changes them and writes bar and label back. The picture itself changes only in ApplySettings,
 * which runs at the end of a scroll, on the preview button, or when a colour field loses focus.
 * OnOK keeps what was applied and OnCancel restores the picture, both through m_adjust.
 */
#include "program/windows/planview/ui/ConBriColorDlg.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Notify.h"
#include "tavlin/Event.h"

#include <wx/button.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>

namespace {
// Limits of all three bar values. OnScrollRequest clamps to them, so a value never drops to 0 even
// though the bars themselves have a position 0.
constexpr int kMin = 1;
constexpr int kMax = 200;

wxScrollBar* MakeBar(wxWindow* parent, int id)
{
    return new wxScrollBar(parent, ui::ToWindowId(id), wxDefaultPosition, wxSize(220, -1), wxSB_HORIZONTAL);
}
} // namespace

CConBriColorDlg::CConBriColorDlg(Zeichna::CTextureEntry* entry, wxWindow* parent)
    : DDXDialogBase(parent), m_adjust(entry)
{
    SetName("CONBRICOLOR");
    SetTitle("ID_333 Kontrast & Helligkeit");
    // The fields are registered before their edit controls are created further down; the two are
    // tied by control id. The range 0 to 255 matches the uint8_t casts in ApplySettings.
    for (Tavlin::DDXInt* field : {&m_red, &m_green, &m_blue}) {
        field->m_value = 64;
        field->SetRange(0, 255);
        AddControl(field);
    }

    auto* bars = new wxFlexGridSizer(3, 4, 6);
    bars->AddGrowableCol(1);
    const struct {
        const char* label;
        int bar, text;
    } rows[] = {{"ID_334 Kontrast", IDC_CONTRAST, IDC_CONTRAST_TEXT},
                {"ID_335 Helligkeit", IDC_BRIGHTNESS, IDC_BRIGHTNESS_TEXT}};
    for (const auto& r : rows) {
        bars->Add(new wxStaticText(this, wxID_ANY, r.label), 0, wxALIGN_CENTER_VERTICAL);
        bars->Add(MakeBar(this, r.bar), 1, wxEXPAND);
        bars->Add(new wxStaticText(this, ui::ToWindowId(r.text), "100"), 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "ID_336 Adaptive Helligkeit");
    auto* adaptive = new wxBoxSizer(wxHORIZONTAL);
    adaptive->Add(MakeBar(group->GetStaticBox(), IDC_ADAPTIVE), 1, wxEXPAND | wxALL, 2);
    adaptive->Add(new wxStaticText(group->GetStaticBox(), ui::ToWindowId(IDC_ADAPTIVE_TEXT), "100"), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
    group->Add(adaptive, 0, wxEXPAND);
    auto* colour = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        const char* label;
        int id;
    } fields[] = {{"r", IDC_RED}, {"g", IDC_GREEN}, {"b", IDC_BLUE}};
    for (const auto& f : fields) {
        colour->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, f.label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        colour->Add(new wxTextCtrl(group->GetStaticBox(), ui::ToWindowId(f.id), wxEmptyString, wxDefaultPosition,
                                   wxSize(50, -1), wxTE_PROCESS_ENTER),
                    0, wxALL, 2);
    }
    group->Add(colour, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_PREVIEW), "ID_332 Vorschau"), 0, wxALL, 4);
    buttons->Add(MakeOkCancel(), 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(bars, 0, wxEXPAND | wxALL, 6);
    column->Add(group, 0, wxEXPAND | wxALL, 6);
    column->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);

    // Scroll events travel up the window tree, so binding them once at the dialog serves all three
    // bars, including the adaptive one that sits inside the static box.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &CConBriColorDlg::OnScroll, this);
}

int CConBriColorDlg::OnInitDialog()
{
    const int result = DDXDialogBase::OnInitDialog();
    ui::DataExchange dx(this, false);
    TransferBars(&dx);
    return result;
}

// Works in one direction only, from the members to the bars and labels, and ignores its argument.
// The members are kept current by OnScrollRequest, so nothing needs to be read back.
void CConBriColorDlg::TransferBars(ui::DataExchange*)
{
    const int values[3] = {m_nContrast, m_nBrightness, m_nAdaptive};
    const int ids[3] = {IDC_CONTRAST, IDC_BRIGHTNESS, IDC_ADAPTIVE};
    // The highest position of a wx scroll bar is its range less the thumb size. With range 201 and
    // thumb 1 that is 200, exactly kMax.
    for (int i = 0; i < 3; ++i)
        if (auto* bar = ui::FindControlAs<wxScrollBar>(this, ids[i])) bar->SetScrollbar(values[i], 1, kMax + 1, 10);
    ShowValues();
}

void CConBriColorDlg::ShowValues()
{
    const int values[3] = {m_nContrast, m_nBrightness, m_nAdaptive};
    const int ids[3] = {IDC_CONTRAST_TEXT, IDC_BRIGHTNESS_TEXT, IDC_ADAPTIVE_TEXT};
    for (int i = 0; i < 3; ++i) {
        char text[16];
        // The width of 2 pads a single digit with a blank, so 5 shows as " 5"; 100 is printed
        // unchanged.
        std::snprintf(text, sizeof text, "%2d", values[i]);
        if (auto* label = ui::FindControlAs<wxStaticText>(this, ids[i])) label->SetLabel(text);
    }
}

void CConBriColorDlg::OnScroll(wxScrollEvent& event)
{
    const int id = ui::ControlId(dynamic_cast<wxWindow*>(event.GetEventObject()));
    // The binding catches scroll events of any child window, so those from other ids are dropped
    // here.
    if (id != IDC_CONTRAST && id != IDC_BRIGHTNESS && id != IDC_ADAPTIVE) return;
    const uint32_t code = ui::ScrollRequestOf(event.GetEventType());
    OnScrollRequest(id, code, event.GetPosition());
}

// Also callable without a wx event, since it takes the bar's id, the scroll code and the thumb
// position as plain values. An unknown id or a missing bar changes nothing.
void CConBriColorDlg::OnScrollRequest(int barId, uint32_t code, int thumb)
{
    int* value = barId == IDC_CONTRAST     ? &m_nContrast
                 : barId == IDC_BRIGHTNESS ? &m_nBrightness
                 : barId == IDC_ADAPTIVE   ? &m_nAdaptive
                                           : nullptr;
    auto* bar = ui::FindControlAs<wxScrollBar>(this, barId);
    if (!value || !bar) return;
    // The step counts from the value the bar had before the request: wx may
    // already have moved the bar itself.
    const int current = *value;
    *value = std::clamp(current + ColorScrollStep(code, current, thumb), kMin, kMax);
    bar->SetThumbPosition(*value);
    ShowValues();
    // While the thumb is dragged only the number beside the bar follows; the pixels are
    // recalculated once, when the scroll ends.
    if (code == ui::SB_ENDSCROLL) ApplySettings();
}

void CConBriColorDlg::ApplySettings()
{
    m_adjust.Apply(m_nContrast, m_nBrightness, m_nAdaptive, static_cast<uint8_t>(m_red.m_value),
                   static_cast<uint8_t>(m_green.m_value), static_cast<uint8_t>(m_blue.m_value));
    if (wxWindow* parent = GetParent()) parent->Refresh(true);
}

bool CConBriColorDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_PREVIEW && code == ui::BN_CLICKED) {
        ApplySettings();
        return true;
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

void CConBriColorDlg::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    // The test by range needs IDC_RED, IDC_GREEN and IDC_BLUE to stay consecutive, now 1104 to
    // 1106.
    if (event.GetType() == ui::EN_KILLFOCUS && event.GetId() >= IDC_RED && event.GetId() <= IDC_BLUE) ApplySettings();
}

void CConBriColorDlg::OnOK()
{
    // Changes never applied stay unapplied.
    m_adjust.Keep();
    EndDialog(ui::IDOK);
}

void CConBriColorDlg::OnCancel()
{
    // The restore comes before the two frees, so a bitmap or texture made for the entry afterwards
    // starts from the old picture. Without an entry there is nothing to free.
    m_adjust.Restore();
    if (Zeichna::CTextureEntry* entry = m_adjust.GetEntry()) {
        entry->FreeBitmap();
        entry->FreeDXTexture();
    }
    DDXDialogBase::OnCancel();
}
