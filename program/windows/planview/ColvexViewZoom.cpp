/*
 * Moves and scales the plan view in answer to zoom commands, the zoom slider, the mouse wheel and
 * the scroll bars. The handlers write zoom or centre into the shared view parameters and then
 * redraw the viewport. Every new zoom passes AtLeastMinZoom first. The zoom in and out commands,
 * the fit to a rectangle and the first message of a scroll call SaveCurrent before they change
 * anything; the slider and the wheel do not.
 */
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "platform/fw/NotifyCodes.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN fails the comparison and so becomes kMinZoom as well.
double AtLeastMinZoom(double zoom)
{
    return zoom > CViewParams::kMinZoom ? zoom : CViewParams::kMinZoom;
}

// The slider's percent, held to its range; a non-finite or huge zoom from a
// file or the profile must not reach the pane's integer.
double SliderPercent(double p)
{
    if (!(p >= 1.0)) return 1.0; // NaN too
    return p > 1000.0 ? 1000.0 : p;
}

} // namespace

// Keeps the centre and saves nothing; a caller that wants the old view kept must call SaveCurrent
// first.
void CColvexView::SetZoomAndRedraw(double zoom)
{
    Params().zoom = AtLeastMinZoom(zoom);
    GetViewport().Redraw(true);
}

void CColvexView::OnZoomIn()
{
    Params().SaveCurrent();
    SetZoomAndRedraw(Params().zoom * 1.2);
}

void CColvexView::OnZoomOut()
{
    Params().SaveCurrent();
    SetZoomAndRedraw(Params().zoom / 1.2);
}

void CColvexView::OnZoomExtents()
{
    if (CColvexApp* app = AppIfAny()) ZoomToRect(GetSceneExtents(*app));
}

void CColvexView::ZoomToRect(const Zeichna::fRect& r)
{
    CViewParams& v = Params();
    v.SaveCurrent();
    v.centre = Tensa::Vector2f(r.CenterX(), r.CenterY());
    const double w = std::fabs(double(r.right) - double(r.left));
    const double h = std::fabs(double(r.top) - double(r.bottom));
    // A degenerate rectangle only moves the centre; r fills the window with a margin of 5 %.
    if (w > 0.001 && h > 0.001) {
        // The axis that needs more room decides. With aspects 1 and 0.75, a rectangle 40 wide and
        // 15 high gives 40 and 20, so s is 40 and the zoom 60 / 42, about 1.43.
        const double s = std::max(h / m_Aspect[1], w / m_Aspect[0]);
        v.zoom = AtLeastMinZoom(60.0 / (s * 1.05));
    }
    GetViewport().Redraw(true);
}

void CColvexView::OnZoomGrid()
{
    PlanViewHooks& hooks = ThePlanViewHooks();
    if (!hooks.zoomGridDialog) return;
    ZoomGridValues values;
    values.scaleNumber = Params().GetScaleNumber();
    if (g_pRefreshParams) {
        values.gridSize = g_pRefreshParams->m_dGridSize;
        values.gridMode = g_pRefreshParams->m_nGridMode;
    }
    // Counted once, so that the check after the dialog compares against the number that was handed
    // out.
    const int64_t pictures = g_pRasterImages ? g_pRasterImages->GetCount() : 0;
    if (pictures > 0) {
        values.pictures.resize(static_cast<size_t>(pictures));
        g_pRasterImages->GetAllProperties(values.pictures.data());
    }
    if (!hooks.zoomGridDialog(values)) return;
    if (g_pRefreshParams) {
        g_pRefreshParams->m_dGridSize = values.gridSize;
        g_pRefreshParams->m_nGridMode = values.gridMode;
    }
    // The dialog edits the pictures it was given, one for one.
    if (pictures > 0 && values.pictures.size() == static_cast<size_t>(pictures))
        g_pRasterImages->SetAllProperties(values.pictures.data());
    // Scale number 200 gives zoom 2. The lower bound keeps a zero or negative entry out of the
    // division.
    SetZoomAndRedraw(400.0 / std::max(values.scaleNumber, CViewParams::kMinZoom));
}

int32_t CColvexView::OnZoomSlider(int32_t code, int32_t position)
{
    double p = SliderPercent(Params().zoom * 100.0);
    // Codes 0 and 2 shrink by a fifth, 1 and 3 grow by a fifth, 5 takes the position as the
    // percent: from 150 they lead to 120 or 180. Other codes keep the current percent, though
    // still held to 1 to 1000.
    switch (code) {
    case 0:
    case 2: p = std::max(p * 0.8, 1.0); break;
    case 1:
    case 3: p = std::min(p * 1.2, 1000.0); break;
    case 5: p = SliderPercent(position); break;
    default: break;
    }
    Params().zoom = AtLeastMinZoom(p / 100.0);
    if (ThePlanViewHooks().updateScalePanes) ThePlanViewHooks().updateScalePanes();
    GetViewport().Redraw(true);
    // The fraction is cut off for the slider only; the zoom keeps it.
    return static_cast<int32_t>(p);
}

// Zooms about the pointer: the world point under it is read before and after the change, and the
// centre moves by the difference. The mapping must be set up again in between, or both readings
// would use the old zoom.
void CColvexView::OnMouseWheel(int16_t delta, POINT clientPoint)
{
    CViewParams& v = Params();
    SetupViewMapping(false);
    Tensa::Vector2f p0, p1;
    GdiContext().GetWVT().DevToLog(clientPoint, p0);
    // One notch of 120 gives 1.05, and -120 gives 0.95. A very large negative delta makes the
    // factor zero or negative, which AtLeastMinZoom catches.
    const float factor = 1.0f + 0.05f * static_cast<float>(delta) / 120.0f;
    v.zoom = AtLeastMinZoom(v.zoom * factor);
    SetupViewMapping(false);
    GdiContext().GetWVT().DevToLog(clientPoint, p1);
    v.centre.x += p0.x - p1.x;
    v.centre.y += p0.y - p1.y;
    GetViewport().Redraw(true);
}

void CColvexView::OnHScroll(int32_t code, int32_t thumbPos)
{
    OnScroll(PlanViewBar::Horizontal, code, thumbPos);
}

void CColvexView::OnVScroll(int32_t code, int32_t thumbPos)
{
    OnScroll(PlanViewBar::Vertical, code, thumbPos);
}

// Relative scrolling: the bar stands at 0 between scrolls, and a thumb drag
// moves the view from where it was when the scroll began.
void CColvexView::OnScroll(PlanViewBar bar, int32_t code, int32_t thumbPos)
{
    if (!m_pWindow) return;
    CViewParams& v = Params();
    // Only the first message of a scroll saves the view, so prevCentre stays the fixed base for
    // the whole drag.
    if (!m_bScrolling) {
        v.SaveCurrent();
        m_bScrolling = 1;
    }
    const bool horizontal = bar == PlanViewBar::Horizontal;
    SetupViewMapping(false);
    const Zeichna::WVT& wvt = GdiContext().GetWVT();
    auto worldLength = [&](float pixels) { return horizontal ? wvt.DevToLogDX(pixels) : wvt.DevToLogDY(pixels); };
    float& centre = horizontal ? v.centre.x : v.centre.y;
    const float prevCentre = horizontal ? v.prevCentre.x : v.prevCentre.y;
    const float extent = m_ClientSize[horizontal ? 0 : 1];

    // Clearing the flag lets the next scroll save its own starting view.
    if (code == ui::SB_ENDSCROLL) {
        m_pWindow->SetScrollPos(bar, 0);
        m_bScrolling = 0;
        return;
    }
    if (code == ui::SB_THUMBTRACK) {
        // Measured from the saved centre, not the current one, so repeated drag messages do not
        // add up.
        centre = prevCentre + worldLength(static_cast<float>(thumbPos));
    } else {
        const int32_t pos = m_pWindow->GetScrollPos(bar);
        float f = 0.0f;
        switch (code) {
        case ui::SB_LINEUP: f = -0.01f; break;
        case ui::SB_LINEDOWN: f = 0.01f; break;
        case ui::SB_PAGEUP: f = -0.5f; break;
        case ui::SB_PAGEDOWN: f = 0.5f; break;
        default: break;
        }
        // The bar moves by whole pixels, rounded, while the centre takes the exact length. In a
        // window 850 wide a line down is 8.5 pixels: the bar goes 9, the centre 8.5.
        m_pWindow->SetScrollPos(bar, pos + static_cast<int32_t>(std::floor(f * extent + 0.5f)));
        centre += worldLength(f * extent);
    }
    GetViewport().Redraw(true);
}
