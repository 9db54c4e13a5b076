/*
 * Measures the offset between two clicks on the plan and sends it to a small window. The stage
 * tells the clicks apart: at 0 a left press sets both ends of the line to the same point, at 1 it
 * fixes the end and goes back to 0. A mouse move replaces the end, redraws the line and refreshes
 * the window. A right release hands over to another action, which ends this one.
 */
#include "program/windows/planview/MassbandAction.h"

#include "kzvlib/CLocaleText.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "platform/tensa/Units.h"

#include <cmath>

namespace {

constexpr uint32_t kStrMetres = 5203;
constexpr uint32_t kStrFeet = 5204;
using Tensa::kRadToDeg;

std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// The factor g_m2Ft turns metres into the user's unit, so it must fit the unit text passed in.
std::wstring Length(double metres, const std::wstring& unit)
{
    return Widen(KZVLib::FormatC("%.2f", metres * g_m2Ft)) + L" " + unit;
}

} // namespace

MassbandTexts FormatMassbandValues(double dx, double dy)
{
    const std::wstring unit = LoadAppString(AppUnitWay() == 1 ? kStrFeet : kStrMetres);
    MassbandTexts t;
    t.dx = Length(dx, unit);
    t.dy = Length(dy, unit);
    t.d = Length(std::sqrt(dx * dx + dy * dy), unit);
    // For an offset of 3 and 4 the angle is 0.9273 rad, shown as 53.13.
    t.phi = Widen(KZVLib::FormatC("%.2f", MyAtan2(dy, dx) * kRadToDeg)) + L" \u00B0";
    return t;
}

MassbandAction::MassbandAction(Zeichna::DrawHandler* handler) : DrawAction(handler)
{
    // Measuring changes nothing: no undo snapshot.
    m_bReadOnly = true;
}

MassbandAction::~MassbandAction() = default;

bool MassbandAction::ShowDialog(PlanViewWindow* parent)
{
    const MassbandWindowFactory& factory = ThePlanViewHooks().massbandWindow;
    if (!factory) return false;
    Zeichna::DrawHandler* handler = m_pHandler;
    // The cancel callback captures the handler and not this, as switching the action ends the tool
    // that owns the window.
    m_pWindow = factory(parent, [handler] { handler->SetCurrDrawAction(kCodeSelectCars); });
    if (!m_pWindow) return false;
    m_pWindow->SetValues(0.0, 0.0);
    return true;
}

void MassbandAction::TakeEnd(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_end = Tensa::Vector2f(pos.x, pos.y);
    if (modifiers & ModShift) Restrict(m_start.x, m_start.y, m_end.x, m_end.y);
}

void MassbandAction::ShowValues()
{
    if (m_pWindow) m_pWindow->SetValues(double(m_end.x) - m_start.x, double(m_end.y) - m_start.y);
}

void MassbandAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton) return;
    if (m_nStage == 0) {
        m_start = m_end = Tensa::Vector2f(pos.x, pos.y);
        Show();
        if (m_pWindow) m_pWindow->SetValues(0.0, 0.0);
        m_nStage = 1;
        return;
    }
    // The line goes; the values stay until the next measurement begins.
    Hide();
    TakeEnd(pos, modifiers);
    ShowValues();
    m_nStage = 0;
}

void MassbandAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // The old line is hidden before the end point changes, because LineFeedback draws from the
    // current m_start and m_end.
    Hide();
    TakeEnd(pos, modifiers);
    Show();
    ShowValues();
}

void MassbandAction::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    // Ends this tool: nothing of it may be touched afterwards.
    if ((modifiers & ModButtons) == ModRightButton) m_pHandler->SetCurrDrawAction(kCodeNone);
}

void MassbandAction::LineFeedback(Zeichna::DrawContext& dc)
{
    dc.DrawLine(m_start, m_end, 0.0f);
}
