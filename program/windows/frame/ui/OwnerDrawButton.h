#pragma once
// A push button that draws a bitmap of the library centred on a 3D frame:
// raised, or sunken with the bitmap one pixel lower right while pressed.
#include <wx/bitmap.h>
#include <wx/control.h>

class wxDC;

class COwnerDrawButton : public wxControl {
public:
    COwnerDrawButton(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    // A bitmap of the library by its number; none when it has no such bitmap.
    void SetBitmap(int bitmapId);
    bool HasBitmap() const { return m_bitmap.IsOk(); }
    int IsPressed() const { return m_pressed; }
    // The pushed look of a button that stands for a tool that is on.
    void SetPressed(int pressed)
    {
        m_pressed = pressed;
        Refresh();
    }

    // Draws the button into rect as pressed (selected) or not; nothing without a bitmap.
    void DrawItem(wxDC& dc, const wxRect& rect, bool selected);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    int m_pressed = 0;
    wxBitmap m_bitmap;
};
