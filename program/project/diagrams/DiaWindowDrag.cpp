/*
 * Lets the user drag a vehicle's curve in the speed and way diagrams and turns the movement into
 * new offsets for that vehicle. HitTest picks the curve and the start point, DrawCursorReadout
 * moves a feedback curve with the pointer, and ApplyOffsetDrag adds the final shift to the
 * vehicle. They share m_nDragCurve, m_DragStart and m_DragPos, so HitTest has to come first.
 * DragShifts does the conversion for both the feedback and the final step.
 */
#include "platform/gdi/DC.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaWindowTexts.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <cwchar>

namespace {

CCar* DragVehicle(int curve)
{
    return curve >= 0 && curve < ListedCarCount() ? ListedCar(curve) : nullptr;
}

} // namespace

bool CDiaWindow::DragApplies() const
{
    if (m_bImported || m_bMultibody) return false;
    if (m_nType == kDiaSpeed) return true;
    // Way over time with the manoeuvre curves: curve i is no longer vehicle i.
    return m_nType == kDiaWay && !(DiaXAxis() == 0 && MabaOn());
}

bool CDiaWindow::HitTest(POINT windowPoint)
{
    // Cleared first, so an early return leaves no curve to drag.
    m_nDragCurve = -1;
    if (!m_pView || !m_pView->IsVisible()) return false;
    SetupMapping();
    Tensa::Vector2f p;
    m_pDraw->GetWVT().DevToLog(windowPoint, p);
    m_DragPos = m_DragStart = p;
    CDC* dc = m_pView->AcquireDC();
    if (!dc) return false;
    m_nDragCurve = PaintTo(dc, &windowPoint);
    m_pView->ReleaseDC(dc);
    return m_nDragCurve >= 0;
}

// Fills shift in the order m_dDiaOffset2, m_dWayOffset, m_dTimeOffset. The curve transform scales
// after adding the offset, so the drag is multiplied by the same factor, which undoes a factor of
// 1 or -1.
void CDiaWindow::DragShifts(double shift[3]) const
{
    shift[0] = shift[1] = shift[2] = 0;
    const CCar* car = DragVehicle(m_nDragCurve);
    if (!car) return;
    const double* o = car->m_dDiaMirror;
    const double dx = m_DragPos.x - m_DragStart.x;
    // A vertical drag in world units: the way axis of the way diagram.
    const double dy = m_nType == kDiaWay ? m_DragPos.y - m_DragStart.y : 0.0;
    const bool time = DiaXAxis() == 0;
    if (m_nType == kDiaSpeed) {
        if (time)
            shift[2] = dx * o[1];
        else
            shift[0] = dx * o[2], shift[1] = dx * o[0];
    } else if (time) {
        // dy is way in the user's length unit; the offsets are kept in metres.
        const double metres = dy / (g_m2Ft != 0 ? g_m2Ft : 1.0);
        // A vertical drag of 6.56 with g_m2Ft at 3.28 gives 2 metres.
        shift[0] = metres * o[2], shift[1] = metres * o[0], shift[2] = dx * o[1];
    } else {
        shift[0] = dx * o[2], shift[1] = dx * o[0], shift[2] = dy * o[1];
    }
}

void CDiaWindow::DrawDragCurve(CDC* dc, int curve, double waySpeedShift, double wayTimeShift, double timeShift)
{
    CCar* car = DragVehicle(curve);
    if (!car || !m_pView || !m_pView->IsVisible() || m_pView->IsMinimised()) return;
    // DrawDiagram reads the offsets from the vehicle itself, so they are shifted for one draw and
    // put back from copies, which leaves no rounding remainder.
    const double saved[3] = {car->m_dDiaOffset2, car->m_dWayOffset, car->m_dTimeOffset};
    car->m_dDiaOffset2 += waySpeedShift;
    car->m_dWayOffset += wayTimeShift;
    car->m_dTimeOffset += timeShift;
    DrawDiagram(dc, GetDiagramRect(), nullptr, 1, curve);
    car->m_dDiaOffset2 = saved[0];
    car->m_dWayOffset = saved[1];
    car->m_dTimeOffset = saved[2];
}

void CDiaWindow::DrawCursorReadout(POINT windowPoint, int firstMove)
{
    if (!m_bDragging || !m_pView || !DragApplies()) return;
    const CCar* car = DragVehicle(m_nDragCurve);
    if (!car) return;
    SetupMapping();
    m_pDraw->GetWVT().DevToLog(windowPoint, m_DragPos);
    CDC* dc = m_pView->AcquireDC();
    if (!dc) return;
    dc->SetMapMode(gdi::MM_TEXT);
    // Drawing the same feedback twice takes it away again.
    if (firstMove) {
        m_dDragShift[0] = m_dDragShift[1] = m_dDragShift[2] = 0;
        DrawDragCurve(dc, m_nDragCurve, 0, 0, 0);
    } else {
        // The old curve must be drawn with exactly the shift it had last time, so m_dDragShift may
        // change only after this draw.
        DrawDragCurve(dc, m_nDragCurve, m_dDragShift[0], m_dDragShift[1], m_dDragShift[2]);
    }
    DragShifts(m_dDragShift);
    wchar_t buffer[160];
    std::swprintf(buffer, 160, L"d/t-off: %.2f  [m], d/t-off: %.2f s, d/v-off: %.2f  [m]",
                  (car->m_dWayOffset + m_dDragShift[1]) * g_m2Ft, car->m_dTimeOffset + m_dDragShift[2],
                  (car->m_dDiaOffset2 + m_dDragShift[0]) * g_m2Ft);
    std::wstring text = buffer;
    ReplaceWayUnitStringBr(text);
    m_strReadout = text;
    m_pView->ShowReadout(text);
    DrawDragCurve(dc, m_nDragCurve, m_dDragShift[0], m_dDragShift[1], m_dDragShift[2]);
    m_pView->ReleaseDC(dc);
}

void CDiaWindow::ApplyOffsetDrag()
{
    CCar* car = DragVehicle(m_nDragCurve);
    if (!car || !DragApplies()) return;
    // The shift runs from m_DragStart to m_DragPos and neither is reset here, so a second call for
    // the same drag would add it again.
    double shift[3];
    DragShifts(shift);
    car->m_dDiaOffset2 += shift[0];
    car->m_dWayOffset += shift[1];
    car->m_dTimeOffset += shift[2];
    if (m_pView) m_pView->Repaint(false);
}
