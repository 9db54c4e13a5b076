/*
 * Shows a short message in a small frame at the lower right of its owner and takes it away again
 * by itself. Show creates the frame and starts a one-shot timer; the timer and the close button
 * both call Close, and the close handler destroys the frame. The constructor first measures the
 * wrapped message, then sizes the frame to it and places it. The mouse handlers share m_grab to
 * drag the frame while it is up.
 */
#include "program/windows/app/MessagePopup.h"

#include "kzvlib/ui/KZVDialog.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

// The library's pictures of the pop-up: its icon, the close button and the
// second button.
enum : int { kIconPicture = 432, kClosePicture = 431, kSecondPicture = 430 };

// The stock picture steps in when the library has none under that number.
wxBitmap Picture(int number, const wxArtID& fallback)
{
    wxBitmap bitmap = KZVLib::LoadLibraryBitmap(number);
    if (!bitmap.IsOk()) bitmap = wxArtProvider::GetBitmap(fallback, wxART_OTHER, wxSize(16, 16));
    return bitmap;
}

// Items are laid out by their rectangles, left, top, right, bottom.
wxRect Item(int left, int top, int right, int bottom)
{
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

} // namespace

// The frame frees itself through Destroy, so the caller must not delete it, and the returned
// pointer is good only until it closes.
MessagePopup* MessagePopup::Show(wxWindow* owner, const wxString& message)
{
    auto* popup = new MessagePopup(owner, message);
    popup->ShowWithEffect(wxSHOW_EFFECT_BLEND, kAnimationMs);
    popup->m_timer.StartOnce(kDisplayMs);
    return popup;
}

MessagePopup::MessagePopup(wxWindow* owner, const wxString& message)
    : wxFrame(owner, wxID_ANY, "Colvex", wxDefaultPosition, wxDefaultSize,
              wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW |
                  (owner ? wxFRAME_FLOAT_ON_PARENT : wxSTAY_ON_TOP)),
      m_timer(this)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));

    const wxRect titleRect = Item(46, 16, 270, 41);
    auto* title = new wxStaticText(this, ID_TITLE, "Colvex", titleRect.GetPosition());
    title->SetFont(title->GetFont().Bold());
    // Measured again because the bold text is wider than the one the control was created with.
    title->SetSize(title->GetBestSize());

    const wxRect bodyRect = Item(46, 29, 270, 74);
    // The corners count as inside, so 46 to 270 is 225 wide and 29 to 74 is 46 high.
    m_body = new wxStaticText(this, ID_BODY, message, bodyRect.GetPosition(), wxSize(bodyRect.width, -1));
    // Wrapping must come before the height is measured, or a long message would count as a single
    // line.
    m_body->Wrap(bodyRect.width);
    // The body grows with a long message, the window with it.
    const int bodyHeight = std::max(bodyRect.height, m_body->GetBestSize().y);
    m_body->SetSize(bodyRect.width, bodyHeight);

    const wxRect iconRect = Item(5, 12, 17, 24);
    new wxStaticBitmap(this, ID_ICON, Picture(kIconPicture, wxART_INFORMATION), iconRect.GetPosition(),
                       iconRect.GetSize());

    const wxRect closeRect = Item(308, 14, 324, 30);
    auto* close = new wxBitmapButton(this, wxID_CLOSE, Picture(kClosePicture, wxART_CLOSE), closeRect.GetPosition(),
                                     closeRect.GetSize(), wxBORDER_NONE);
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });

    const wxRect secondRect = Item(4, 49, 20, 65);
    new wxBitmapButton(this, ID_SECOND_BUTTON, Picture(kSecondPicture, wxART_GO_FORWARD), secondRect.GetPosition(),
                       secondRect.GetSize(), wxBORDER_NONE);

    // Leaves 10 pixels below the body, which starts at 29: a height of 46 gives 85, a height of
    // 100 gives 139.
    SetClientSize(kWidth, bodyHeight + 39);
    SetTransparent(kAlpha);
    // Needs the final size, so it follows SetClientSize.
    PlaceOver(owner);

    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Close(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // Stopped first, so that no tick arrives for a frame already on its way out.
        m_timer.Stop();
        Destroy();
    });
    // The user may drag the notification out of the way.
    Bind(wxEVT_LEFT_DOWN, &MessagePopup::OnLeftDown, this);
    Bind(wxEVT_MOTION, &MessagePopup::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &MessagePopup::OnLeftUp, this);
    // wxWidgets requires a window that captures the mouse to handle the loss of it. Nothing is
    // left to do, as OnMotion checks HasCapture.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

// Keeps 8 pixels from the right and bottom edges. For an owner of 1000 by 800 at (0, 0) and a
// pop-up of 330 by 87, the corner is at (661, 704). Without an owner the display holding the
// origin serves, or else the first one.
void MessagePopup::PlaceOver(wxWindow* owner)
{
    wxRect area;
    if (owner)
        area = owner->GetScreenRect();
    else {
        const int display = wxDisplay::GetFromPoint(wxPoint(0, 0));
        area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    }
    const wxSize size = GetSize();
    SetPosition(wxPoint(area.GetRight() - size.x - 8, area.GetBottom() - size.y - 8));
}

void MessagePopup::OnLeftDown(wxMouseEvent& event)
{
    m_grab = event.GetPosition();
    // With the mouse captured, motion still arrives when a quick drag leaves the frame.
    if (!HasCapture()) CaptureMouse();
}

void MessagePopup::OnMotion(wxMouseEvent& event)
{
    if (!HasCapture() || !event.LeftIsDown()) return;
    // Keeps the grabbed point under the pointer: grabbed at (20, 10) with the pointer now at (520,
    // 310) on the screen, the frame moves to (500, 300).
    Move(ClientToScreen(event.GetPosition()) - m_grab);
}

void MessagePopup::OnLeftUp(wxMouseEvent&)
{
    // The capture may be gone already, and releasing one that isn't held is an error in wxWidgets.
    if (HasCapture()) ReleaseMouse();
}
