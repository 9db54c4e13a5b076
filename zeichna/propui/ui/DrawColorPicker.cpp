/*
 * Runs the colour button: a click or a key opens the popup, and the popup's event comes back to
 * OnChoice, which stores the colour and tells the dialog. m_popup links the two halves: while it
 * is set, no second popup opens and the face is drawn shifted. It has to be cleared when a choice
 * ends, whether the colour changed or not.
 */
#include "zeichna/propui/ui/DrawColorPicker.h"

#include "platform/gdi/DC.h"
#include "platform/ui/Dialog.h"
#include "zeichna/propui/ui/ColorPaint.h"
#include "zeichna/propui/ui/DrawColorPopup.h"

#include <wx/settings.h>

namespace Zeichna {

namespace {

COLORREF SysColor(wxSystemColour index)
{
    const wxColour c = wxSystemSettings::GetColour(index);
    return gdi::RGB(c.Red(), c.Green(), c.Blue());
}

} // namespace

// wxWANTS_CHARS lets Return reach the key handler below instead of being taken for dialog
// navigation.
CXTPDrawColorPicker::CXTPDrawColorPicker(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)
{
    // OnPaint covers the whole client area, so wx need not erase it first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CXTPDrawColorPicker::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
        SetFocus();
        OnShowPopup();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_SPACE || e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_DOWN)
            OnShowPopup();
        else
            e.Skip();
    });
    Bind(EVT_DRAW_COLOR_CHOICE, &CXTPDrawColorPicker::OnChoice, this);
}

void CXTPDrawColorPicker::SetColor(COLORREF color)
{
    if (color == m_color) return;
    m_color = color;
    Repaint();
}

void CXTPDrawColorPicker::SetLayer(const Layer* layer)
{
    if (m_layer.Set(layer, m_color)) Repaint();
}

void CXTPDrawColorPicker::Repaint()
{
    ++m_nRepaints;
    Refresh(false);
}

void CXTPDrawColorPicker::DrawColorPicker(CDC& dc)
{
    ColorPickerFace face;
    const wxSize size = GetClientSize();
    face.client = RECT{0, 0, size.x, size.y};
    face.color = m_color;
    face.layer = m_layer.Get();
    face.enabled = IsEnabled();
    face.shifted = m_popup.get() != nullptr;
    face.buttonFace = SysColor(wxSYS_COLOUR_BTNFACE);
    face.buttonShadow = SysColor(wxSYS_COLOUR_BTNSHADOW);
    DrawColorPickerFace(dc, face);
}

void CXTPDrawColorPicker::OnPaint(wxPaintEvent&)
{
    // The frame fills the whole client area, so it must be drawn before the face or it would cover
    // it.
    PaintThroughDevice(*this, [this](CDC& dc) {
        const wxSize size = GetClientSize();
        // The button's own frame; the face goes inside it.
        DrawSwatch(dc, RECT{0, 0, size.x, size.y}, SysColor(wxSYS_COLOUR_BTNFACE),
                   HasFocus() ? SysColor(wxSYS_COLOUR_HIGHLIGHT) : SysColor(wxSYS_COLOUR_BTNSHADOW));
        DrawColorPicker(dc);
    });
}

void CXTPDrawColorPicker::OnShowPopup()
{
    if (m_popup || !IsEnabled()) return;
    const wxRect screen = GetScreenRect();
    auto* popup = new CXTPDrawColorPopup(this, true, 0);
    // The theme must be set before Create, which picks the popup's border from it.
    popup->SetTheme(kFlatPopupTheme);
    m_popup = popup;
    // As the parent, the button hears only of the opening; the result goes to listeners, so it
    // must also register as one.
    popup->AddListener(this);
    const DrawColorEntry* palette = m_custom ? m_custom : g_DrawColorTable;
    const size_t count = m_custom ? m_customCount : kDrawColorCount;
    // On failure the reference is cleared by hand, so the button can open a popup again without
    // waiting for this one to be deleted.
    if (!popup->Create(screen, m_style, m_color, m_default, palette, count)) {
        m_popup = nullptr;
        popup->Destroy();
        return;
    }
    Refresh(false);
}

void CXTPDrawColorPicker::OnChoice(ColorChoiceEvent& event)
{
    // This event arrives while Create is still running; going on would clear m_popup with the
    // popup open.
    if (event.GetMessage() == kColorOpened) return;
    // The popup is deleted only later, so the weak reference would not be empty yet when the
    // button is redrawn.
    m_popup = nullptr;
    if (event.GetMessage() == kColorChoiceChanged) {
        // The colour is stored before the command goes out, so a dialog that calls GetColor in
        // OnCommand gets the new one.
        SetColor(event.GetColor());
        // The dialog hears of the change as the button's command.
        if (auto* target = dynamic_cast<ui::NotificationTarget*>(wxGetTopLevelParent(this)))
            target->OnCommand(int(kColorChoiceChanged), GetId(), this);
    }
    Refresh(false);
}

} // namespace Zeichna
