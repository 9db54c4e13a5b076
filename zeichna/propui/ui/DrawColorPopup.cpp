/*
 * Puts a window around ColorPopupModel: the model lays out the cells, moves the cursor and decides
 * what a choice means, while the window feeds it mouse and keys and paints its cells. Create
 * places and shows the popup and tells the parent that it opened. A click, a key or a dismissal
 * ends in OnEndSelection, which reports one result at most, first to the popup itself and then to
 * the listeners. Afterwards the popup closes and, if asked to, schedules its own deletion.
 */
#include "zeichna/propui/ui/DrawColorPopup.h"

#include "platform/gdi/DC.h"
#include "platform/ui/Modal.h"
#include "zeichna/propui/ColorSwatches.h"
#include "zeichna/propui/ui/ColorPaint.h"

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/display.h>

namespace Zeichna {

wxDEFINE_EVENT(EVT_DRAW_COLOR_CHOICE, ColorChoiceEvent);

namespace {

// Shared by the whole process and not owned: whoever sets a replacement must keep it alive until
// it is reset.
FullColorDialog* g_replacement = nullptr;

RECT ToRect(const wxRect& r)
{
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

} // namespace

void WxFullColorDialog::SetReplacement(FullColorDialog* dialog)
{
    g_replacement = dialog;
}
FullColorDialog* WxFullColorDialog::Replacement()
{
    return g_replacement;
}

// With the wx dialog, chosen is written only after OK; a cancel returns false and leaves it
// untouched.
bool WxFullColorDialog::Run(COLORREF current, uint32_t styleBits, COLORREF& chosen)
{
    if (g_replacement) return g_replacement->Run(current, styleBits, chosen);
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(wxColour(current & 0xFFFFFFu));
    wxColourDialog dialog(m_parent, &data);
    if (ui::RunModal(dialog) != wxID_OK) return false;
    chosen = dialog.GetColourData().GetColour().GetRGB() & 0xFFFFFFu;
    return true;
}

CXTPDrawColorPopup::CXTPDrawColorPopup(wxWindow* parent, bool autoDelete, int callerValue)
    : wxPopupTransientWindow(parent, wxBORDER_SIMPLE), m_model(0, 0, 0), m_bAutoDelete(autoDelete),
      m_nCaller(callerValue), m_parent(parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CXTPDrawColorPopup::OnPaint, this);
    Bind(wxEVT_MOTION, &CXTPDrawColorPopup::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CXTPDrawColorPopup::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CXTPDrawColorPopup::OnKeyDown, this);
    // A char hook handled without Skip keeps the key-down event from following, so a key acts once
    // although both events are bound.
    Bind(wxEVT_CHAR_HOOK, &CXTPDrawColorPopup::OnKeyDown, this);
}

CXTPDrawColorPopup::~CXTPDrawColorPopup() = default;

bool CXTPDrawColorPopup::Create(const wxRect& owner, uint32_t style, COLORREF current, COLORREF defaultColor,
                                const DrawColorEntry* palette, size_t count)
{
    m_model = ColorPopupModel(style, current, defaultColor, palette, count);
    // The border is settled before the sizes are taken, because GetSize includes it and the popup
    // is placed by its outer size.
    SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) |
                       (ThemeDrawsFlatPopups(m_nTheme) ? wxBORDER_SIMPLE : wxBORDER_RAISED));
    const gdi::SIZE size = m_model.CalcSize();
    SetClientSize(size.cx, size.cy);
    const wxSize outer = GetSize();
    m_model.CreateCells(size.cx);
    // The cells' tool tips come with the mouse; the cursor starts nowhere.
    RECT popup{owner.x, owner.GetBottom() + 1, owner.x + outer.x, owner.GetBottom() + 1 + outer.y};
    int display = wxDisplay::GetFromPoint(wxPoint(popup.left, popup.top));
    // A top left corner that lies on no display falls back to the first one.
    if (display == wxNOT_FOUND) display = 0;
    const RECT work = ToRect(wxDisplay(unsigned(display)).GetClientArea());
    const RECT ownerRect = ToRect(owner);
    // The popup is proposed directly below the owner: for y 100 and height 24 GetBottom is 123, so
    // the top is 124. PlacePopup then gets the display's work area and, unless it is empty, the
    // owner's rectangle.
    popup = PlacePopup(popup, work, owner.IsEmpty() ? nullptr : &ownerRect);
    SetPosition(wxPoint(popup.left, popup.top));
    Popup(this);
    if (!IsShown()) return false;
    SetFocus();
    // The parent is told directly, not through the listeners, and its handler runs before Create
    // returns.
    if (wxWindow* parent = m_parent.get()) {
        ColorChoiceEvent opened(EVT_DRAW_COLOR_CHOICE, kColorOpened, current, m_nCaller);
        opened.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(opened);
    }
    return true;
}

void CXTPDrawColorPopup::AddListener(wxWindow* listener)
{
    if (listener) m_listeners.emplace_back(listener);
}

// An index of -1 stands for leaving without a cell. The two flags stop a second ending, both after
// a result and while the full colour dialog is open.
void CXTPDrawColorPopup::OnEndSelection(int index, int callerValue)
{
    if (m_bEnded || m_bInDialog) return;
    // The listeners as they were when the choice ended.
    const std::vector<wxWeakRef<wxWindow>> listeners = m_listeners;
    WxFullColorDialog dialog(m_parent.get());
    // The full dialog can take the focus and so dismiss the popup; the flag makes OnDismiss and
    // the key handler ignore that time.
    m_bInDialog = true;
    const std::optional<ColorNotification> note = m_model.EndSelection(index, &dialog);
    m_bInDialog = false;
    // Without a notification m_bEnded stays false, so a later key or click can still end the
    // choice.
    if (!note) return;
    m_bEnded = true;
    ColorChoiceEvent event(EVT_DRAW_COLOR_CHOICE, note->message, note->color, callerValue);
    event.SetEventObject(this);
    // A derived popup that answers true has dealt with the event, and the listeners do not see it.
    if (!OnOwnNotification(event)) {
        for (const auto& listener : listeners)
            if (wxWindow* window = listener.get()) window->GetEventHandler()->ProcessEvent(event);
    }
    Finish();
}

void CXTPDrawColorPopup::Finish()
{
    if (IsShown()) Dismiss();
    // The deletion is put off to idle time, since this code runs inside the popup's own event
    // handlers.
    if (m_bAutoDelete && wxTheApp) wxTheApp->ScheduleForDestruction(this);
}

void CXTPDrawColorPopup::OnDismiss()
{
    // A click outside ends the choice as Escape does.
    if (!m_bEnded && !m_bInDialog) OnEndSelection(-1, m_nCaller);
}

void CXTPDrawColorPopup::OnPaint(wxPaintEvent&)
{
    PaintThroughDevice(*this, [this](CDC& dc) {
        for (const COLOR_CELL& cell : m_model.Cells())
            DrawColorCell(dc, cell, cell.nIndex == m_model.GetCursor(), false);
    });
}

void CXTPDrawColorPopup::OnMotion(wxMouseEvent& event)
{
    const int cell = m_model.CellAt(POINT{event.GetX(), event.GetY()});
    // Off the cells the last cursor stays where it was, and movement within one cell causes no
    // repaint.
    if (cell < 0 || cell == m_model.GetCursor()) return;
    m_model.SetCursor(cell);
    SetToolTip(m_model.Cells()[size_t(cell)].toolTip);
    Refresh(false);
}

void CXTPDrawColorPopup::OnLeftUp(wxMouseEvent& event)
{
    const int cell = m_model.CellAt(POINT{event.GetX(), event.GetY()});
    if (cell >= 0) OnEndSelection(cell, m_nCaller);
}

void CXTPDrawColorPopup::OnKeyDown(wxKeyEvent& event)
{
    if (m_bInDialog) return;
    ColorKey key = ColorKey::Other;
    switch (event.GetKeyCode()) {
    case WXK_LEFT: key = ColorKey::Left; break;
    case WXK_RIGHT: key = ColorKey::Right; break;
    case WXK_UP: key = ColorKey::Up; break;
    case WXK_DOWN: key = ColorKey::Down; break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: key = ColorKey::Enter; break;
    case WXK_SPACE: key = ColorKey::Space; break;
    case WXK_ESCAPE: key = ColorKey::Escape; break;
    default: event.Skip(); return;
    }
    // The model answers two things: whether to repaint, and through end whether the key also
    // finishes the choice. The repaint request comes first because OnEndSelection may close the
    // popup.
    std::optional<int> end;
    if (m_model.OnKeyDown(key, end)) Refresh(false);
    if (end) OnEndSelection(*end, m_nCaller);
}

} // namespace Zeichna
