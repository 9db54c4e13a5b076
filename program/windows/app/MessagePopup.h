#pragma once
// The program's pop-up notification: a small window with the program's name,
// the message, an icon and a close button, shown over the main frame for ten
// seconds. It deletes itself when closed.
#include <wx/frame.h>
#include <wx/timer.h>

class wxStaticText;

class MessagePopup : public wxFrame {
public:
    // Ids of the items, found by the tests as the user sees them.
    enum : int { ID_TITLE = 100, ID_BODY, ID_ICON, ID_SECOND_BUTTON };
    static constexpr int kWidth = 329;
    static constexpr int kDisplayMs = 10000;
    static constexpr int kAnimationMs = 500;
    static constexpr unsigned char kAlpha = 200;

    // Shows the message over owner (or the screen's corner without one).
    static MessagePopup* Show(wxWindow* owner, const wxString& message);

    wxStaticText* Body() const { return m_body; }
    wxTimer& Timer() { return m_timer; }

private:
    MessagePopup(wxWindow* owner, const wxString& message);
    void PlaceOver(wxWindow* owner);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    wxStaticText* m_body = nullptr;
    wxTimer m_timer;
    wxPoint m_grab;
};
