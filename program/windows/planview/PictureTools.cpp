#include "program/windows/planview/PictureTools.h"

#include "platform/fw/KeyState.h"
#include "program/core/RasterImages.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/ShowCoordinates.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"

#include <cmath>

namespace {

constexpr unsigned kKeyEscape = 27;

// Read at each application: pressing or releasing Ctrl in the middle of a
// drag affects only the steps applied while it is down.
bool CtrlHeld()
{
    return fw::GetKeyState(fw::VK_CONTROL) < 0;
}

bool LeftAlone(uint32_t modifiers)
{
    return (modifiers & Zeichna::DrawAction::ModButtons) == Zeichna::DrawAction::ModLeftButton;
}

RasterImage* FirstSelectedPicture()
{
    return g_pRasterImages ? g_pRasterImages->GetFirstSelected() : nullptr;
}

// The surveyed site follows a picture: the valid targets of every vehicle,
// the drawing and both polygon drawings.
void MoveSite(double dx, double dy)
{
    for (int i = 0; i < g_nCars && i < kMaxCars; ++i) g_Cars[i].MoveAllTargetPos(dx, dy);
    const float x = static_cast<float>(dx), y = static_cast<float>(dy);
    g_DxfDraw.ShiftDXFDrawing(0.0f, 0.0f, x, y, 0.0f, 0.0f);
    g_SlopePolygons.ShiftDXFDrawing(0.0f, 0.0f, x, y, 0.0f, 0.0f);
    g_FrictionPolygons.ShiftDXFDrawing(0.0f, 0.0f, x, y, 0.0f, 0.0f);
}

void TurnTargets(double angle, const Tensa::Vector2f& centre)
{
    for (int i = 0; i < g_nCars && i < kMaxCars; ++i) g_Cars[i].RotateAllTargetPos(angle, centre);
}

} // namespace

// ---- The two-click pattern ----

void TwoClickPictureTool::TakeCurrent(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_current = Tensa::Vector2f(pos.x, pos.y);
    if (modifiers & ModShift) Restrict(m_base.x, m_base.y, m_current.x, m_current.y);
}

void TwoClickPictureTool::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (!LeftAlone(modifiers)) return;
    if (m_nStage == 0) {
        m_base = m_current = Tensa::Vector2f(pos.x, pos.y);
        OnFirstPress();
        Show();
        m_nStage = 1;
        return;
    }
    Hide();
    TakeCurrent(pos, modifiers);
    Apply(false);
    // Ends this tool: nothing of it may be touched afterwards.
    m_pHandler->SetCurrDrawAction(kCodeNone);
}

void TwoClickPictureTool::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    Hide();
    TakeCurrent(pos, modifiers);
    Apply(false);
    Show();
}

void TwoClickPictureTool::CancelTool()
{
    Hide();
    Apply(true);
    m_pHandler->SetCurrDrawAction(kCodeNone);
}

void TwoClickPictureTool::MouseReleased(POINT, const Tensa::Vector3f&, uint32_t modifiers)
{
    if ((modifiers & ModButtons) == ModRightButton) CancelTool();
}

bool TwoClickPictureTool::KeyPressed(unsigned key, uint32_t modifiers)
{
    if (key != kKeyEscape) return DrawAction::KeyPressed(key, modifiers);
    CancelTool();
    return true;
}

void TwoClickPictureTool::LineFeedback(Zeichna::DrawContext& dc)
{
    dc.DrawLine(m_base, m_current, 0.0f);
}

// ---- Moving pictures ----

MoveBitmapAction::MoveBitmapAction(Zeichna::DrawHandler* handler) : TwoClickPictureTool(handler)
{
    if (const RasterImage* first = FirstSelectedPicture()) {
        m_startX = first->m_X;
        m_startY = first->m_Y;
    }
    m_appliedX = m_startX;
    m_appliedY = m_startY;
}

MoveBitmapAction::~MoveBitmapAction() = default;

void MoveBitmapAction::Apply(bool restore)
{
    double x = m_startX, y = m_startY;
    if (!restore) {
        const double dx = double(m_current.x) - m_base.x, dy = double(m_current.y) - m_base.y;
        ShowCoordinates(kCoordPointWay, m_current.x, m_current.y, dx, dy, 0.0);
        x += dx;
        y += dy;
    }
    // The pictures follow by steps that add up to the offset since the first
    // click, measured from where the first of them actually is.
    if (const RasterImage* first = FirstSelectedPicture())
        g_pRasterImages->MoveSelected(x - first->m_X, y - first->m_Y);
    // The site moves by the tool's own step: a locked picture that stays put
    // must not let the site drift by the whole offset on every move.
    if (CtrlHeld()) MoveSite(x - m_appliedX, y - m_appliedY);
    m_appliedX = x;
    m_appliedY = y;
    m_pHandler->RedrawAllViewports(true);
}

// ---- Turning pictures ----

RotateBitmapAction::RotateBitmapAction(Zeichna::DrawHandler* handler) : TwoClickPictureTool(handler)
{
    if (const RasterImage* first = FirstSelectedPicture()) m_startAngle = first->m_dAngle;
    m_appliedAngle = m_startAngle;
}

RotateBitmapAction::~RotateBitmapAction() = default;

bool RotateBitmapAction::SnapPoint(Tensa::Vector3f& point)
{
    return m_nStage == 0 ? DrawAction::SnapPoint(point) : false;
}

void RotateBitmapAction::Apply(bool restore)
{
    double a = m_startAngle;
    if (!restore) {
        a += std::atan2(m_current.y - m_base.y, m_current.x - m_base.x);
        ShowCoordinates(kCoordAngle, 0, 0, 0, 0, a * kRadToDeg);
    }
    // Without a selected picture there is no angle to step from: nothing turns.
    if (const RasterImage* first = FirstSelectedPicture()) {
        g_pRasterImages->RotateSelected(a - first->m_dAngle, m_base);
        if (CtrlHeld()) TurnTargets(a - m_appliedAngle, m_base);
    }
    m_appliedAngle = a;
    m_pHandler->RedrawAllViewports(true);
}

// ---- Moving the drawing ----

MoveDxfAction::MoveDxfAction(Zeichna::DrawHandler* handler) : TwoClickPictureTool(handler) {}

MoveDxfAction::~MoveDxfAction() = default;

void MoveDxfAction::Apply(bool restore)
{
    const Tensa::Vector2f to = restore ? m_base : m_current;
    g_DxfDraw.ShiftDXFDrawing(m_shifted.x, m_shifted.y, to.x, to.y, 0.0f, 0.0f);
    g_DxfDraw.Update();
    m_shifted = to;
    m_pHandler->RedrawAllViewports(true);
}

// ---- Scaling pictures ----

ScaleBitmapAction::ScaleBitmapAction(Zeichna::DrawHandler* handler) : DrawAction(handler) {}

ScaleBitmapAction::~ScaleBitmapAction() = default;

bool ScaleBitmapAction::SnapPoint(Tensa::Vector3f&)
{
    return false;
}

void ScaleBitmapAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (!LeftAlone(modifiers)) return;
    if (m_nStage == 0) {
        m_base = m_current = Tensa::Vector2f(pos.x, pos.y);
        Show();
        m_nStage = 1;
        return;
    }
    Hide();
    if (g_pRasterImages && g_pRasterImages->CountSelected() > 0) {
        // The distance to where the cursor last moved, not to this press.
        const double measured = std::hypot(double(m_current.x) - m_base.x, double(m_current.y) - m_base.y);
        double length = measured;
        const auto& dialog = ThePlanViewHooks().scaleBitmapDialog;
        if (dialog && dialog(length)) {
            if (std::fabs(length) > 0.001 && measured > 0.001)
                g_pRasterImages->ScaleSelectedBy(length / measured);
            else
                g_pRasterImages->SetScaleSelected(1.0);
            m_pHandler->RedrawAllViewports(true);
        }
    }
    // Ends this tool: nothing of it may be touched afterwards.
    m_pHandler->SetCurrDrawAction(kCodeSelectCars);
}

void ScaleBitmapAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    Hide();
    m_current = Tensa::Vector2f(pos.x, pos.y);
    const double dx = double(m_current.x) - m_base.x, dy = double(m_current.y) - m_base.y;
    ShowCoordinates(kCoordPointWay, m_current.x, m_current.y, dx, dy, 0.0);
    Show();
}

void ScaleBitmapAction::LineFeedback(Zeichna::DrawContext& dc)
{
    dc.DrawLine(m_base, m_current, 0.0f);
}
