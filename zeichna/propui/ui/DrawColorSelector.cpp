/*
 * Presents the cells of a colour model as one self-painted control. Mouse, keyboard and focus
 * events become calls on the model, and the control redraws where the model reports a change.
 * OnIdleUpdate has the model lay out its cells in ControlRect, and painting and hit testing work
 * from that layout. A click, or Return or Space on the hot cell, passes through OnClick to
 * OnExecute, which hands the model's new colour to the owner's handler.
 */
#include "zeichna/propui/ui/DrawColorSelector.h"

#include "platform/gdi/DC.h"
#include "zeichna/propui/ColorSwatches.h"
#include "zeichna/propui/ui/ColorPaint.h"
#include "zeichna/propui/ui/DrawColorPopup.h"

namespace Zeichna {

// wxWANTS_CHARS asks for Return and the arrow keys, which dialog navigation could otherwise take
// before the key handler sees them.
CXTPDrawColorSelectorControl::CXTPDrawColorSelectorControl(wxWindow* parent, int id)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    SetInitialSize(DoGetBestSize());
    Bind(wxEVT_PAINT, &CXTPDrawColorSelectorControl::OnPaint, this);
    Bind(wxEVT_MOTION, &CXTPDrawColorSelectorControl::OnMotion, this);
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { OnClick(false, POINT{e.GetX(), e.GetY()}); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_SPACE)
            OnClick(true, POINT{});
        else if (!OnHookKeyDown(e.GetKeyCode()))
            e.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        // Focus arriving by keyboard needs a hot cell to start from; one that is already hot, such
        // as the cell under the mouse, is kept.
        if (m_model.GetHot() < 0) OnSetSelected(2);
        e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        OnSetSelected(0);
        e.Skip();
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        // While the control has the focus, the arrow keys still need the hot cell, so the mouse
        // leaving does not clear it.
        if (!HasFocus()) OnSetSelected(0);
        e.Skip();
    });
    // The bar's update: the owner's colour, then the cells as the user
    // colours stand now.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        if (m_colorSource) SetColor(m_colorSource());
        OnIdleUpdate();
        e.Skip();
    });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        OnIdleUpdate();
        e.Skip();
    });
}

CXTPDrawColorSelectorControl* CXTPDrawColorSelectorControl::Clone(wxWindow* parent) const
{
    auto* clone = new CXTPDrawColorSelectorControl(parent, GetId());
    clone->m_onExecute = m_onExecute;
    clone->m_colorSource = m_colorSource;
    return clone;
}

wxSize CXTPDrawColorSelectorControl::DoGetBestSize() const
{
    const gdi::SIZE size = ColorSelectorModel::GetSize();
    return wxSize(size.cx, size.cy);
}

RECT CXTPDrawColorSelectorControl::ControlRect() const
{
    const wxSize size = DoGetBestSize();
    return RECT{0, 0, size.x, size.y};
}

void CXTPDrawColorSelectorControl::Redraw()
{
    Refresh(false);
}

void CXTPDrawColorSelectorControl::SetColor(COLORREF color)
{
    if (m_model.SetColor(color)) Redraw();
}

void CXTPDrawColorSelectorControl::SetSelectedItem(int index)
{
    if (m_model.SetSelectedItem(index)) Redraw();
}

int CXTPDrawColorSelectorControl::HitTest(POINT p) const
{
    return m_model.HitTest(ControlRect(), p);
}

void CXTPDrawColorSelectorControl::OnSetSelected(int code)
{
    if (m_model.OnSetSelected(code)) Redraw();
}

void CXTPDrawColorSelectorControl::OnIdleUpdate()
{
    const wxSize best = DoGetBestSize();
    // Minimum size, size and the parent's layout follow a changed best size before the cells are
    // laid out below.
    if (GetMinSize() != best) {
        SetMinSize(best);
        SetSize(best);
        if (GetParent()) GetParent()->Layout();
    }
    if (m_model.OnIdleUpdate(ControlRect())) Redraw();
}

void CXTPDrawColorSelectorControl::OnClick(bool keyboard, POINT p)
{
    if (!IsEnabled()) return;
    // A click can arrive before the first idle pass; without cells it would hit nothing.
    if (m_model.Cells().empty()) OnIdleUpdate();
    const int cell = keyboard ? m_model.GetHot() : HitTest(p);
    if (cell < 0 || cell >= m_model.GetItemCount()) return;
    // The cell stays pressed while OnExecute runs, which may include the colour dialog, and is
    // released whether or not a colour was chosen.
    m_model.SetPressed(cell);
    Redraw();
    OnExecute();
    m_model.SetPressed(-1);
    Redraw();
}

void CXTPDrawColorSelectorControl::OnExecute()
{
    WxFullColorDialog dialog(wxGetTopLevelParent(this));
    // When the model reports no result, the owner's handler is not called.
    if (!m_model.Execute(&dialog)) return;
    Redraw();
    if (m_onExecute) m_onExecute(kChosen, m_model.GetColor());
}

bool CXTPDrawColorSelectorControl::OnHookKeyDown(int keyCode)
{
    ColorKey key = ColorKey::Other;
    // Left and right swap in a right-to-left layout.
    const bool rtl = GetLayoutDirection() == wxLayout_RightToLeft;
    switch (keyCode) {
    case WXK_LEFT: key = rtl ? ColorKey::Right : ColorKey::Left; break;
    case WXK_RIGHT: key = rtl ? ColorKey::Left : ColorKey::Right; break;
    case WXK_UP: key = ColorKey::Up; break;
    case WXK_DOWN: key = ColorKey::Down; break;
    default: return false;
    }
    const int before = m_model.GetHot();
    m_model.OnKeyDown(key);
    // An arrow key that moves nothing saves the redraw but still counts as handled.
    if (m_model.GetHot() != before) Redraw();
    return true;
}

void CXTPDrawColorSelectorControl::OnPaint(wxPaintEvent&)
{
    PaintThroughDevice(*this, [this](CDC& dc) {
        const int hot = m_model.GetHot();
        const int pressed = m_model.GetPressed();
        for (const COLOR_CELL& cell : m_model.Cells()) {
            // A pressed cell takes the highlight from the hot one: with hot 5 and pressed 3, cell
            // 3 alone is highlighted.
            const bool highlighted = (cell.nIndex == hot && pressed < 0) || cell.nIndex == pressed;
            DrawColorCell(dc, cell, highlighted, cell.nIndex == hot && cell.nIndex == pressed);
        }
    });
}

void CXTPDrawColorSelectorControl::OnMotion(wxMouseEvent& event)
{
    const POINT p{event.GetX(), event.GetY()};
    const int cell = HitTest(p);
    if (cell >= 0) SetSelectedItem(cell);
    std::wstring tip;
    m_model.ToolTip(p, tip);
    // The tip is set again only when its text differs, not on each mouse move within a cell.
    if (tip.empty())
        UnsetToolTip();
    else if (GetToolTipText() != tip)
        SetToolTip(tip);
}

} // namespace Zeichna
