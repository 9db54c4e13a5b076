/*
 * Hosts a drawing surface and an input bar in a frame and links them to a tool controller. Paint
 * requests draw the document through the viewport and then the current tool's feedback on top.
 * Pointer events are converted to world coordinates and passed to the viewport, while keys go
 * straight to the controller's current tool. A key the tool declines is remembered by OnKeyDown
 * and offered again by OnChar, together with the character it produced. Painting and pointer
 * handling both refresh the mapping first, as the two share the one in m_dc.
 */
#include "zeichna/tools/ui/DrawHostWindow.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Services.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"
#include "zeichna/tools/ui/DrawInputToolBar.h"

#include <wx/menu.h>
#include <wx/sizer.h>

namespace Zeichna {

DrawHostWindow::DrawHostWindow(DrawHandler& handler, const wxSize& client)
    : wxFrame(nullptr, wxID_ANY, "Drawing"), m_handler(handler)
{
    m_pBar = new DrawInputToolBar(this);
    m_pSurface = new ui::DrawingSurface(this, wxID_ANY, client);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pBar, 0, wxEXPAND);
    column->Add(m_pSurface, 1, wxEXPAND);
    SetSizerAndFit(column);

    // The viewport exists before the controller is given a drawing, so that
    // it listens to the drawing's redraws.
    m_pView = std::make_unique<Viewport>(m_dc, m_handler);
    m_pView->SetHWnd(&m_pSurface->Surface());
    m_pView->SetMenuHost(this);
    // Both callbacks capture this window and use the viewport, so the destructor clears them
    // before the viewport goes.
    m_pSurface->SetCaptureLost([this] { m_pView->CaptureLost(); });
    m_pSurface->SetRedraw([this](CDC& dc, const RECT& r) { Paint(dc, r); });
    m_handler.SetInputBar(m_pBar, &m_pBar->GetDrawControl());

    // The bar takes entries only while it serves a tool.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_pBar->GetDrawControl().GetDrawAction() != nullptr); },
        CDrawControlEdit::kControlId);
    m_pSurface->Bind(wxEVT_KEY_DOWN, &DrawHostWindow::OnKeyDown, this);
    m_pSurface->Bind(wxEVT_KEY_UP, &DrawHostWindow::OnKeyUp, this);
    m_pSurface->Bind(wxEVT_CHAR, &DrawHostWindow::OnChar, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
        m_pSurface->Bind(type, &DrawHostWindow::OnMouse, this);
}

// The child windows are destroyed after this body, by the base class, so everything that could
// still call into the viewport is cut off first. The controller loses its input bar only if it
// still uses this window's; one set since by somebody else stays.
DrawHostWindow::~DrawHostWindow()
{
    if (m_handler.GetDrawInput() == &m_pBar->GetDrawControl()) m_handler.SetInputBar(nullptr, nullptr);
    m_pSurface->SetRedraw(nullptr);
    m_pSurface->SetCaptureLost(nullptr);
    m_pView->SetMenuHost(nullptr);
    m_pView->SetHWnd(nullptr);
    m_pView.reset();
}

void DrawHostWindow::SetWorld(const fRect& world)
{
    m_world = world;
    m_bWorldSet = true;
    UpdateMapping();
    m_pView->Redraw(false);
}

void DrawHostWindow::UpdateMapping()
{
    const wxSize size = m_pSurface->GetClientSize();
    // A surface without width or height counts as one pixel, so the mapping never gets an empty
    // rectangle.
    const RECT client{0, 0, std::max(size.x, 1), std::max(size.y, 1)};
    // The default for a 320 × 240 surface is left 0, top 240, right 320, bottom 0: device row 0
    // maps to y = 240 and y grows upwards.
    const fRect world = m_bWorldSet ? m_world : fRect(0, float(client.bottom), float(client.right), 0);
    m_dc.SetMapping(world, client, 0);
}

// Uses the mapping as it stands in m_dc, so UpdateMapping must have run for the current surface
// size; OnMouse sees to that.
Tensa::Vector3f DrawHostWindow::ToWorld(POINT pt) const
{
    Tensa::Vector2f p;
    m_dc.GetWVT().DevToLog(pt, p);
    return Tensa::Vector3f(p.x, p.y, 0);
}

void DrawHostWindow::Paint(CDC& dc, const RECT&)
{
    // There is no size handler here; a resized surface gets its new mapping at the next paint or
    // pointer event.
    UpdateMapping();
    if (m_handler.GetDxfPointer()) {
        m_dc.BeginDraw(&dc);
        m_pView->Draw2D(m_dc, 0, nullptr);
        m_dc.EndDraw();
    }
    // The repaint wiped the tool's feedback while the tool still shows it.
    if (DrawAction* tool = m_handler.GetAction())
        if (m_handler.GetActiveViewport() == m_pView.get()) tool->OnDraw();
}

void DrawHostWindow::OnKeyDown(wxKeyEvent& e)
{
    const int32_t key = ui::VirtualKeyFromWx(e.GetKeyCode());
    DrawAction* tool = m_handler.GetAction();
    // Cleared before the tool is asked, so a key it handles leaves nothing behind for OnChar.
    m_nUnhandledKey = 0;
    // Returning without Skip also stops the character event, so a handled key does not reach the
    // tool twice.
    if (key && tool && tool->KeyPressed(static_cast<unsigned>(key), DrawAction::GetModifiers(0))) return;
    m_nUnhandledKey = key;
    e.Skip();
}

void DrawHostWindow::OnKeyUp(wxKeyEvent& e)
{
    const int32_t key = ui::VirtualKeyFromWx(e.GetKeyCode());
    DrawAction* tool = m_handler.GetAction();
    if (key && tool && tool->KeyReleased(static_cast<unsigned>(key), DrawAction::GetModifiers(0))) return;
    e.Skip();
}

void DrawHostWindow::OnChar(wxKeyEvent& e)
{
    const wxChar ch = e.GetUnicodeKey();
    // Taken and cleared in one go, so that a later character event without its own declined key
    // cannot reuse this one.
    const int32_t key = m_nUnhandledKey;
    m_nUnhandledKey = 0;
    // Control characters are below 0x20, Enter being 13 for example; they skip the second
    // KeyPressed and go directly to HandleChar.
    if (ch != WXK_NONE && key && ch >= 0x20) {
        // Shift, AltGr and dead keys have composed the character by now.
        const ui::WxKeyState::Typed typed(key, std::wstring(1, static_cast<wchar_t>(ch)));
        DrawAction* tool = m_handler.GetAction();
        if (tool && tool->KeyPressed(static_cast<unsigned>(key), DrawAction::GetModifiers(0))) return;
    }
    // Asked for again, because the KeyPressed call above may have changed the current tool.
    DrawAction* tool = m_handler.GetAction();
    if (ch != WXK_NONE && tool && tool->HandleChar(static_cast<unsigned>(ch))) return;
    e.Skip();
}

void DrawHostWindow::OnMouse(wxMouseEvent& e)
{
    e.Skip();
    UpdateMapping();
    const POINT pt{e.GetX(), e.GetY()};
    const Tensa::Vector3f world = ToWorld(pt);
    const wxEventType type = e.GetEventType();
    // The key handlers are bound to the surface, so it needs the focus before typing can reach the
    // tool.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN) m_pSurface->SetFocus();
    Viewport& view = *m_pView;
    if (type == wxEVT_LEFT_DOWN)
        view.LeftButtonDown(pt, world);
    else if (type == wxEVT_MOTION)
        view.MouseMove(pt, world);
    else if (type == wxEVT_LEFT_UP)
        view.LeftButtonUp(pt, world);
    else if (type == wxEVT_LEFT_DCLICK)
        view.LeftButtonDblClick(this);
    else if (type == wxEVT_RIGHT_DOWN)
        view.RightButtonPressed(pt, world);
    else if (type == wxEVT_RIGHT_UP)
        view.RightButtonReleased();
}

void DrawHostWindow::TrackPopupMenu(uint32_t menuId, POINT pt)
{
    wxMenu menu;
    if (!KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(menuId, menu)) return;
    // Shows the first sub-menu of the loaded menu and ignores the rest. Remove changes the list
    // being walked, so the loop must not go on after it; the return at the end ensures that.
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!item->IsSubMenu()) continue;
        // A pop-up is a menu of its own, not a sub-menu of another.
        const std::unique_ptr<wxMenuItem> owned(menu.Remove(item));
        wxMenu* popup = owned->GetSubMenu();
        popup->SetParent(nullptr);
        const int chosen = m_pSurface->ChooseFromPopupMenu(*popup, pt);
        // wxID_NONE means the menu was dismissed without a choice, and nothing is routed.
        if (chosen != wxID_NONE) ui::CommandRouter::Instance().Route(chosen);
        return;
    }
}

} // namespace Zeichna
