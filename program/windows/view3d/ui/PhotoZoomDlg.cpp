/*
 * Lets the user scale a photo rectangle by one factor, which is typed into an edit or set with a
 * scroll bar. Both inputs meet in s_fZoom, held in percent: typing reaches it through OnCommand,
 * while OnScroll changes it and ShowZoom writes it back to both controls. The rectangle belongs to
 * the caller and changes only in OnOK, after ReadZoom has taken the factor from the edit once
 * more. The modal result is 1 after OK and 0 otherwise.
 */
#include "program/windows/view3d/ui/PhotoZoomDlg.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/app/ValueEntry.h"
#include "program/windows/view3d/PhotoPlacement.h"

#include <wx/button.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>

// In percent, while the edit shows the factor: 125 here is 1.25 there. OnInitDialog sets it back
// to 100, so no value survives from one opening to the next.
float CPhotoZoomDlg::s_fZoom = 100.0f;

namespace {

// The edit holds the factor, not the percentage.
constexpr double kMinFactor = 0.01, kMaxFactor = 5.0;
// Edit value times this gives the bar position, so 1.25 stands at 125. ShowZoom divides by the
// same 100 when it writes the text.
constexpr int kBarFactor = 100;

} // namespace

// Keeps a reference to rect, which must therefore outlive the dialog. An empty redraw is allowed,
// as OnOK tests it before the call.
CPhotoZoomDlg::CPhotoZoomDlg(wxWindow* parent, Zeichna::fRect& rect, std::function<void()> redraw)
    : KZVLib::CKZVDialog(0, parent), m_rect(rect), m_redraw(std::move(redraw))
{
    SetTitle("Zoom");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_23 Zoomfaktor:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    row->Add(
        new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_ZOOM_EDIT), wxString(), wxDefaultPosition, wxSize(80, -1)), 0,
        wxALL | wxALIGN_CENTER_VERTICAL, 6);
    auto* bar =
        new wxScrollBar(this, ui::ToWindowId(IDC_ZOOM_BAR), wxDefaultPosition, wxSize(200, -1), wxSB_HORIZONTAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_ZOOM_CLOSE), "ID_7 Abbrechen"), 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxALL, 4);
    column->Add(bar, 0, wxEXPAND | wxALL, 6);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    // Scroll events are command events in wxWidgets and travel up from the bar, so binding them on
    // the dialog is enough. OnScroll sorts out events of other controls.
    Bind(wxEVT_SCROLL_LINEUP, &CPhotoZoomDlg::OnScroll, this);
    Bind(wxEVT_SCROLL_LINEDOWN, &CPhotoZoomDlg::OnScroll, this);
    Bind(wxEVT_SCROLL_PAGEUP, &CPhotoZoomDlg::OnScroll, this);
    Bind(wxEVT_SCROLL_PAGEDOWN, &CPhotoZoomDlg::OnScroll, this);
    Bind(wxEVT_SCROLL_THUMBTRACK, &CPhotoZoomDlg::OnScroll, this);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &CPhotoZoomDlg::OnScroll, this);
    Bind(wxEVT_SCROLL_TOP, &CPhotoZoomDlg::OnScroll, this);
    Bind(wxEVT_SCROLL_BOTTOM, &CPhotoZoomDlg::OnScroll, this);
}

int CPhotoZoomDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    // One page is one step, so the bar's position runs through the whole range.
    if (auto* bar = ui::FindControlAs<wxScrollBar>(this, IDC_ZOOM_BAR)) bar->SetScrollbar(100, 1, kMaxZoom + 1, 10);
    // The factor applies to the rectangle as it is now, not to an original size, so each opening
    // starts at 1.00.
    s_fZoom = 100.0f;
    ShowZoom();
    return 1;
}

// Text and bar are both derived from s_fZoom. The bar drops the fraction: 33.5 shows its thumb at
// 33.
void CPhotoZoomDlg::ShowZoom()
{
    char text[32];
    std::snprintf(text, sizeof text, "%6.2f", double(s_fZoom) / 100.0);
    m_items.SetItemText(IDC_ZOOM_EDIT, std::wstring(text, text + std::char_traits<char>::length(text)));
    if (auto* bar = ui::FindControlAs<wxScrollBar>(this, IDC_ZOOM_BAR)) bar->SetThumbPosition(int(s_fZoom));
}

// Changes s_fZoom only when the edit yields a value within kMinFactor and kMaxFactor; on false the
// callers leave the dialog open.
bool CPhotoZoomDlg::ReadZoom()
{
    WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, IDC_ZOOM_BAR));
    double value = 0;
    if (!ReadEditDouble(&m_items, IDC_ZOOM_EDIT, kMinFactor, kMaxFactor, &value, &bar, kBarFactor)) return false;
    s_fZoom = float(value * 100.0);
    return true;
}

// The rectangle is scaled before redraw runs, so the redraw already sees the new size while the
// dialog is still open.
void CPhotoZoomDlg::OnOK()
{
    if (!ReadZoom()) return;
    ZoomPhotoRect(m_rect, double(s_fZoom) / 100.0);
    if (m_redraw) m_redraw();
    EndDialog(1);
}

void CPhotoZoomDlg::OnCancel()
{
    if (ReadZoom()) EndDialog(0);
}

bool CPhotoZoomDlg::OnCommand(int code, int id, wxWindow* control)
{
    // This button ends the dialog without reading the edit, unlike OnCancel, so it works with an
    // invalid factor too.
    if (id == IDC_ZOOM_CLOSE && code == ui::BN_CLICKED) {
        EndDialog(0);
        return true;
    }
    if (id == IDC_ZOOM_EDIT) {
        WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, IDC_ZOOM_BAR));
        double value = 0;
        if (OnEditDoubleNotify(&m_items, code, id, kMinFactor, kMaxFactor, &value, &bar, kBarFactor))
            s_fZoom = float(value * 100.0);
        // Notifications of the edit end here whether or not they produced a value; the base class
        // doesn't see them.
        return true;
    }
    return KZVLib::CKZVDialog::OnCommand(code, id, control);
}

void CPhotoZoomDlg::OnScroll(wxScrollEvent& event)
{
    if (ui::ControlId(dynamic_cast<wxWindow*>(event.GetEventObject())) != IDC_ZOOM_BAR) {
        event.Skip();
        return;
    }
    const wxEventType type = event.GetEventType();
    // Steps start from s_fZoom and not from the bar position, so a typed fraction is kept: 33.5
    // becomes 34.5 after one line down.
    float z = s_fZoom;
    if (type == wxEVT_SCROLL_LINEUP)
        z -= 1;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        z += 1;
    else if (type == wxEVT_SCROLL_PAGEUP)
        z -= 10;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        z += 10;
    else if (type == wxEVT_SCROLL_TOP)
        z = kMinZoom;
    else if (type == wxEVT_SCROLL_BOTTOM)
        z = kMaxZoom;
    // A dragged thumb supplies the position itself. The other events give a stepped value that has
    // to be clamped: a page up from 15 would be 5 and stops at 10.
    if (type == wxEVT_SCROLL_THUMBTRACK || type == wxEVT_SCROLL_THUMBRELEASE)
        s_fZoom = float(int16_t(event.GetPosition()));
    else
        s_fZoom = std::clamp(z, float(kMinZoom), float(kMaxZoom));
    ShowZoom();
}

int RunPhotoZoomDialog(wxWindow* parent, Zeichna::fRect& rect, std::function<void()> redraw)
{
    CPhotoZoomDlg dialog(parent, rect, std::move(redraw));
    return ui::FromWindowId(ui::RunModal(dialog));
}
