/*
 * Shows a bitmap as a push button and turns a left mouse press and release into a wxEVT_BUTTON.
 * m_pressed is the one state the parts share: the mouse handlers set it and ask for a repaint, and
 * OnPaint passes it to DrawItem, which picks the frame colours and the bitmap offset from it.
 */
#include "program/windows/frame/ui/OwnerDrawButton.h"

#include "kzvlib/ui/KZVDialog.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

COwnerDrawButton::COwnerDrawButton(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE)
{
    // OnPaint covers the whole client area itself, so the system need not erase the background
    // first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &COwnerDrawButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &COwnerDrawButton::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, not as a press; unbound, it
    // would be lost.
    Bind(wxEVT_LEFT_DCLICK, &COwnerDrawButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &COwnerDrawButton::OnLeftUp, this);
    // Losing the capture means no release will come here, so the button comes up without a click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_pressed = 0;
        Refresh();
    });
}

void COwnerDrawButton::SetBitmap(int bitmapId)
{
    m_bitmap = KZVLib::LoadLibraryBitmap(bitmapId);
    Refresh();
}

void COwnerDrawButton::DrawItem(wxDC& dc, const wxRect& rect, bool selected)
{
    if (!m_bitmap.IsOk()) return;
    m_pressed = selected ? 1 : 0;
    const int shift = m_pressed ? 1 : 0;
    // A bitmap 16 wide in a rect 24 wide starts 4 from the left, or 5 while pressed.
    dc.DrawBitmap(m_bitmap, rect.x + (rect.width - m_bitmap.GetWidth()) / 2 + shift,
                  rect.y + (rect.height - m_bitmap.GetHeight()) / 2 + shift);

    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
    const wxColour& outerTopLeft = m_pressed ? dark : highlight;
    const wxColour& innerTopLeft = m_pressed ? shadow : light;
    const wxColour& innerBottomRight = m_pressed ? light : shadow;
    const wxColour& outerBottomRight = m_pressed ? highlight : dark;

    const int l = rect.GetLeft(), t = rect.GetTop(), r = rect.GetRight(), b = rect.GetBottom();
    auto line = [&dc](const wxColour& colour, int x1, int y1, int x2, int y2) {
        dc.SetPen(wxPen(colour));
        // The end point is drawn too, so that corners close.
        dc.DrawLine(x1, y1, x2, y2);
        dc.DrawPoint(x2, y2);
    };
    line(outerTopLeft, l, t, r, t);
    line(outerTopLeft, l, t, l, b);
    line(innerTopLeft, l + 1, t + 1, r - 1, t + 1);
    line(innerTopLeft, l + 1, t + 1, l + 1, b - 1);
    line(innerBottomRight, r - 1, t + 1, r - 1, b - 1);
    line(innerBottomRight, l + 1, b - 1, r - 1, b - 1);
    line(outerBottomRight, r, t, r, b);
    line(outerBottomRight, l, b, r, b);
}

void COwnerDrawButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    DrawItem(dc, wxRect(GetClientSize()), m_pressed != 0);
}

void COwnerDrawButton::OnLeftDown(wxMouseEvent&)
{
    m_pressed = 1;
    // With the capture, a release outside the button still reaches OnLeftUp.
    if (!HasCapture()) CaptureMouse();
    Refresh();
}

void COwnerDrawButton::OnLeftUp(wxMouseEvent& event)
{
    const bool wasPressed = m_pressed != 0;
    m_pressed = 0;
    if (HasCapture()) ReleaseMouse();
    Refresh();
    // Dragging off the button before the release cancels the click. The event goes out last, so a
    // handler's SetPressed is not overwritten here.
    if (wasPressed && wxRect(GetClientSize()).Contains(event.GetPosition())) {
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        ProcessWindowEvent(click);
    }
}
