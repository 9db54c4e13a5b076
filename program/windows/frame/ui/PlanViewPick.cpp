/*
 * Lets the user pick a plan view point while a dialog holds the mouse. Start captures the mouse
 * and sets the flag, OnLeftUp turns the release point into plan view coordinates, and End undoes
 * the capture before it calls the callback. The dialog must outlive the PlanViewPick object, whose
 * destructor still uses it.
 */
#include "program/windows/frame/ui/PlanViewPick.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"

#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <filesystem>

namespace {
constexpr int kPickCursor = 1060;
}

wxCursor PlanViewPickCursor()
{
    const std::filesystem::path path = std::filesystem::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) /
                                       "cursors" / (std::to_string(kPickCursor) + ".png");
    // LoadFile cannot read a PNG without this handler; wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(path.string(), wxBITMAP_TYPE_PNG)) return wxCursor(wxCURSOR_CROSS);
    // The wxCursor constructor reads the hotspot from these options, so they are set first. A
    // 32-pixel image gets 16, its centre.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, image.GetWidth() / 2);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, image.GetHeight() / 2);
    return wxCursor(image);
}

PlanViewPick::PlanViewPick(wxWindow& dialog, Taken taken) : m_dialog(dialog), m_taken(std::move(taken))
{
    m_dialog.Bind(wxEVT_LEFT_UP, &PlanViewPick::OnLeftUp, this);
    m_dialog.Bind(wxEVT_MOUSE_CAPTURE_LOST, &PlanViewPick::OnCaptureLost, this);
}

PlanViewPick::~PlanViewPick()
{
    if (m_dialog.HasCapture()) m_dialog.ReleaseMouse();
    m_dialog.Unbind(wxEVT_LEFT_UP, &PlanViewPick::OnLeftUp, this);
    m_dialog.Unbind(wxEVT_MOUSE_CAPTURE_LOST, &PlanViewPick::OnCaptureLost, this);
}

void PlanViewPick::Start()
{
    // A window not shown cannot hold the mouse; the next release still ends the pick.
    if (m_dialog.IsShown() && !m_dialog.HasCapture()) m_dialog.CaptureMouse();
    m_dialog.SetCursor(PlanViewPickCursor());
    m_bPicking = true;
}

void PlanViewPick::OnLeftUp(wxMouseEvent& event)
{
    if (!m_bPicking) {
        // Outside a pick the release goes on to the dialog's usual handling.
        event.Skip();
        return;
    }
    CColvexView* view = ThePlanView();
    // Under capture the position is relative to the dialog even when the mouse is elsewhere, and
    // may be negative. With the dialog's client origin at (500, 300), a release at (-100, 50) is
    // screen point (400, 350).
    const wxPoint screen = m_dialog.ClientToScreen(event.GetPosition());
    auto* window = view ? dynamic_cast<wxWindow*>(view->Window()) : nullptr;
    // The rectangle alone is not enough: another window may cover the plan view at that point.
    const bool over = window && window->GetScreenRect().Contains(screen) && wxFindWindowAtPoint(screen) == window;
    const wxPoint client = over ? window->ScreenToClient(screen) : wxPoint();
    End(over ? view : nullptr, POINT{client.x, client.y});
}

void PlanViewPick::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone, so there is nothing to release.
    m_dialog.SetCursor(wxNullCursor);
    m_bPicking = false;
}

void PlanViewPick::End(CColvexView* view, POINT client)
{
    if (m_dialog.HasCapture()) m_dialog.ReleaseMouse();
    m_dialog.SetCursor(wxNullCursor);
    const bool picking = m_bPicking;
    // Cleared before the callback runs, so the callback sees no pick under way and may start a new
    // one.
    m_bPicking = false;
    if (!picking || !view) return;
    view->SetupViewMapping();
    m_taken(*view, client);
}
