/*
 * Supplies the default reactions of interactive tools to pointer, key and typed input, and paints
 * their temporary picture by inversion. Tools form a stack through m_pPrevAction: keys and option
 * letters are offered to the tool below, and an unclaimed Enter or Escape makes the controller end
 * typed input or drop the tool. Show and Hide both run Draw, the same inverting pass, and
 * m_bVisible records whether the picture is up. A derived tool must therefore hide its picture
 * before it changes the data behind it, and show it afterwards.
 */
#include "zeichna/tools/DrawAction.h"

#include "platform/fw/KeyState.h"
#include "platform/gdi/DC.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <cmath>
#include <cwctype>
#include <numbers>

namespace Zeichna {

Tensa::Vector3f DrawAction::s_lastPoint;

DrawAction::DrawAction(DrawHandler* handler) : m_pHandler(handler) {}

DrawAction::~DrawAction()
{
    // Destroying the top of a stack destroys the auto-delete tools below it.
    if (m_pPrevAction && m_pPrevAction->m_bAutoDelete) delete m_pPrevAction;
}

void DrawAction::Delete()
{
    if (m_bAutoDelete) delete this;
}

void DrawAction::Deactivate()
{
    // Erasing has to happen while the object is whole: Draw calls the virtual DrawFeedback, which
    // in the base destructor would no longer reach the derived tool.
    Hide();
    if (m_bAutoDelete) delete this;
}

void DrawAction::Execute() {}

bool DrawAction::CanSnapLine(Tensa::Vector3f&) const
{
    return m_nStage > 0;
}

bool DrawAction::SnapPoint(Tensa::Vector3f& point)
{
    return m_pHandler->SnapPoint(point);
}

bool DrawAction::GetStatusText(std::wstring& text) const
{
    if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->GetDefaultStatusText(text, true);
    return true;
}

void DrawAction::MousePressed(POINT, const Tensa::Vector3f&, uint32_t) {}
void DrawAction::MouseMoved(POINT, const Tensa::Vector3f&, uint32_t) {}

void DrawAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    // ModFromBar makes Enter skip the EndInput branch of KeyPressed, so a lone right button ends
    // the tool at once. With another button in the word the comparison fails and nothing happens.
    if ((modifiers & ModButtons) == ModRightButton) KeyPressed(13, ModFromBar);
}

bool DrawAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    // The tool below gets the key first. If it claims the key, this one must not act or touch its
    // members, as the claim may have ended the tools.
    if (m_pPrevAction && m_pPrevAction->KeyPressed(key, modifiers)) return true;
    if (key == 13 && modifiers != ModFromBar) {
        m_pHandler->EndInput();
        return true;
    }
    if (key == 13 || key == 27) {
        // Ends this tool: nothing of it may be touched afterwards.
        m_pHandler->SetAction(nullptr, 0);
        return true;
    }
    return false;
}

bool DrawAction::KeyReleased(unsigned key, uint32_t modifiers)
{
    return m_pPrevAction ? m_pPrevAction->KeyReleased(key, modifiers) : false;
}

bool DrawAction::HandleChar(unsigned ch)
{
    if (ch == '+' || ch == '-' || ch == '.' || ch == '@' || (ch >= '0' && ch <= '9')) {
        m_pHandler->BeginInput(static_cast<wchar_t>(ch));
        return true;
    }
    return HandleOptionChar(ch);
}

bool DrawAction::HandleOptionChar(unsigned ch)
{
    return m_pPrevAction ? m_pPrevAction->HandleOptionChar(ch) : false;
}

bool DrawAction::HandleOption(unsigned id, bool byLetter)
{
    return m_pPrevAction ? m_pPrevAction->HandleOption(id, byLetter) : false;
}

void DrawAction::InitOptions(CDrawControlEdit*) {}
void DrawAction::DoneOptions(CDrawControlEdit*) {}
void DrawAction::InitInput(CDrawControlEdit*) {}
void DrawAction::DoneInput(CDrawControlEdit*) {}
void DrawAction::StartInput(CDrawControlEdit*) {}
void DrawAction::NextInput(CDrawControlEdit*) {}
void DrawAction::NextStage() {}
void DrawAction::OnFeedback(DrawContext&, DrawAction*) {}

bool DrawAction::OnFinish(DrawAction*)
{
    return false;
}

void DrawAction::DrawFeedback(DrawContext& dc)
{
    LineFeedback(dc);
}

void DrawAction::LineFeedback(DrawContext&) {}

void DrawAction::DrawObject(DrawContext& dc, Entity* entity, size_t)
{
    // Black under NOT-XOR inverts whatever lies below, so a second drawing
    // removes the picture again.
    const uint32_t black[2] = {0, 0};
    TravContext ctx(m_pHandler->GetDxfPointer(), 0, black, nullptr);
    TravState state;
    entity->Draw2D(dc, ctx, state);
}

void DrawAction::Show()
{
    if (m_bVisible) return;
    Draw();
    // The flag changes only after Draw, so DrawFeedback can read it: false means the picture is
    // being put up, true that it is being removed or repainted.
    m_bVisible = true;
}

void DrawAction::Hide()
{
    if (!m_bVisible) return;
    Draw();
    m_bVisible = false;
}

void DrawAction::OnDraw()
{
    if (m_bVisible) Draw();
}

void DrawAction::Draw()
{
    Viewport* vp = m_pHandler->GetActiveViewport();
    if (!vp || !vp->GetHWnd()) return;
    CDC* cdc = vp->GetDC();
    if (!cdc) return;
    DrawContext& dc = vp->GetDrawContext();
    struct Release {
        Viewport* vp;
        CDC* cdc;
        ~Release() { vp->ReleaseDC(cdc); }
    } release{vp, cdc};
    const int32_t oldRop = cdc->SetROP2(gdi::R2_NOTXORPEN);
    cdc->IntersectClipRect(dc.GetClipRect());
    dc.BeginDraw(cdc);
    try {
        DrawFeedback(dc);
    } catch (...) {
        dc.EndDraw();
        cdc->SelectClipRgn(nullptr);
        cdc->SetROP2(oldRop);
        throw;
    }
    dc.EndDraw();
    cdc->SelectClipRgn(nullptr);
    cdc->SetROP2(oldRop);
}

void DrawAction::InitRotate(const Tensa::Vector2f& start)
{
    m_rotRef = start;
    m_dRotAngle = 0.0;
}

// Adds up pointer steps instead of measuring from the start, so the angle can pass half a turn
// without jumping. With the centre at the origin, a reference at 170° and a point at −170°, a
// becomes 190° and the total grows by 20°; reverse subtracts the same step.
double DrawAction::RotateAngle(const Tensa::Vector2f& c, const Tensa::Vector2f& p, bool reverse)
{
    constexpr double pi = std::numbers::pi;
    double a = std::atan2(p.y - c.y, p.x - c.x);
    const double a0 = std::atan2(m_rotRef.y - c.y, m_rotRef.x - c.x);
    if (c.x > m_rotRef.x && c.x > p.x) {
        // Both left of the centre, where atan2 jumps between +π and −π.
        if (a0 < -pi / 2 && a > pi / 2)
            a -= 2 * pi;
        else if (a0 > pi / 2 && a < -pi / 2)
            a += 2 * pi;
    }
    m_dRotAngle += reverse ? a0 - a : a - a0;
    // Turns beyond one are dropped: 370° becomes 10°, while exactly 360° stays.
    if (m_dRotAngle > 2 * pi) m_dRotAngle -= 2 * pi;
    if (m_dRotAngle < -2 * pi) m_dRotAngle += 2 * pi;
    m_rotRef = p;
    return m_dRotAngle;
}

unsigned long DrawAction::GetModifiers(int buttons)
{
    const fw::KeyStateService& keys = fw::KeyState();
    unsigned long m = 0;
    if (buttons & 0x13) {
        if (buttons & 0x01) m |= ModLeftButton;
        if (buttons & 0x10) m |= ModMiddleButton;
        if (buttons & 0x02) m |= ModRightButton;
    } else {
        // Without button flags the held keys decide, with left and right exchanged when the user
        // has swapped them; the flags above are taken as they come.
        const bool swapped = keys.ButtonsSwapped();
        if (keys.IsDown(fw::VK_LBUTTON)) m |= swapped ? ModRightButton : ModLeftButton;
        if (keys.IsDown(fw::VK_MBUTTON)) m |= ModMiddleButton;
        if (keys.IsDown(fw::VK_RBUTTON)) m |= swapped ? ModLeftButton : ModRightButton;
    }
    if (keys.IsDown(fw::VK_LCONTROL)) m |= ModLeftCtrl;
    if (keys.IsDown(fw::VK_RCONTROL)) m |= ModRightCtrl;
    if (keys.IsDown(fw::VK_LSHIFT)) m |= ModLeftShift;
    if (keys.IsDown(fw::VK_RSHIFT)) m |= ModRightShift;
    if (keys.IsDown(fw::VK_LMENU)) m |= ModLeftAlt;
    if (keys.IsDown(fw::VK_RMENU)) m |= ModRightAlt;
    return m;
}

wchar_t DrawAction::IsNumChar(unsigned code)
{
    if ((code >= '0' && code <= '9') || code == '+' || code == '-' || code == '.') return static_cast<wchar_t>(code);
    if (code >= 0x60 && code <= 0x69) return static_cast<wchar_t>('0' + (code - 0x60));
    if (code == 0x6B) return L'+';
    if (code == 0x6D) return L'-';
    if (code == 0x6E) return L'.';
    return 0;
}

wchar_t DrawAction::PrepareOption(std::wstring& caption, wchar_t defaultLetter)
{
    const size_t i = caption.find(L'<');
    if (i == std::wstring::npos || i + 2 >= caption.size() || caption.find(L'>', i + 2) != i + 2) return defaultLetter;
    // The closing bracket goes first so that i still points at the opening one: "<C>entre" becomes
    // "Centre" and returns 'c'.
    caption.erase(i + 2, 1);
    caption.erase(i, 1);
    return static_cast<wchar_t>(std::towlower(caption[i]));
}

void DrawAction::DrawBasePoint(DrawContext& dc, const Tensa::Vector2f& point)
{
    POINT c;
    if (!dc.MapPoint(point, c)) return;
    static constexpr int k[16] = {12, 9, 7, 6, 5, 4, 3, 2, 2, 1, 1, 1, 0, 0, 0, 0};
    const int x = c.x;
    const int y = c.y;
    for (int r = 15; r >= 0; --r) {
        // Half width of the row r pixels from the centre: r = 15 gives 15 - 12 = 3 and r = 0 gives
        // 15, so the rows stack into a filled disc.
        const int h = 15 - k[15 - r];
        dc.DrawLineT(x - h, y - r, x + h + 1, y - r);
        // The middle row is drawn once, since a second pass in inverting mode would wipe it out.
        if (r > 0) dc.DrawLineT(x - h, y + r, x + h + 1, y + r);
    }
    for (int d : {2, 7, 12}) {
        dc.DrawLineT(x + d, y, x + d + 3, y);
        dc.DrawLineT(x, y + d, x, y + d + 3);
        dc.DrawLineT(x - d, y, x - d - 3, y);
        dc.DrawLineT(x, y - d, x, y - d - 3);
    }
}

// Compares the slope with 2 and 1/2, and keeps y when it settles on the diagonal. From (0, 0), the
// point (10, 6) becomes (6, 6), (10, 3) becomes (10, 0) and (2, 6) becomes (0, 6).
void DrawAction::Restrict(float x0, float y0, float& x, float& y)
{
    const float dx = std::fabs(x - x0);
    const float dy = std::fabs(y - y0);
    if (dy > 2.0f * dx)
        x = x0;
    else if (2.0f * dy > dx)
        x = x0 > x ? x0 - dy : x0 + dy;
    else
        y = y0;
}

} // namespace Zeichna
