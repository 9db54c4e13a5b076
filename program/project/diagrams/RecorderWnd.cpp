/*
 * Turns a vehicle's recording into its stored motion once the user agrees. The start pose is noted
 * first, because the copy replaces the motion it is read from; two transforms then bring the new
 * first pose onto the noted one. The time slider and the redraw are reached through a replaceable
 * frame link, which by default does nothing.
 */
#include "program/project/diagrams/RecorderWnd.h"

#include "platform/fw/MessageService.h"
#include "platform/tensa/Vector2.h"
#include "program/project/ProjectSupport.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"

namespace {

RecorderFrameLink g_NoFrame;
RecorderFrameLink* g_pRecorderFrame = &g_NoFrame;

const wchar_t* const kCopyQuestion = L"Do you want to copy the UDS Data to Simdata ?";
// The frame's scroll code that positions every vehicle at the slider's time.
constexpr int kGotoSliderTime = 8;

} // namespace

RecorderFrameLink& RecorderFrame()
{
    return *g_pRecorderFrame;
}

void SetRecorderFrameLink(RecorderFrameLink* link)
{
    g_pRecorderFrame = link ? link : &g_NoFrame;
}

CCar* CUDSWndCore::SelectedCar() const
{
    return IsCarIndex(m_nCar) ? &g_Cars[m_nCar] : nullptr;
}

void CUDSWndCore::CopyToSimulation()
{
    CCar* car = SelectedCar();
    if (!car) return;
    if (fw::ShowMessage(kCopyQuestion, fw::MB_YESNO) != fw::IDYES) return;

    // A vehicle whose history was discarded keeps its start pose only in its
    // present state.
    Tensa::Vector2d start(car->GetCOGPos().x, car->GetCOGPos().y);
    double heading = car->GetOrient().z;
    if (const CDataSet* first = car->GetInitialPos()) {
        start.Set(first->pos.x, first->pos.y);
        heading = first->phi.z;
    }
    car->CopyUdsData();
    if (const CDataSet* first = car->GetInitialPos()) {
        // Shift first, turn second, so that the first position lies on start, the pivot of the
        // turn, before the heading is adjusted. A copy beginning at (2, 3) for a start of (10, 5)
        // is moved by (8, 2).
        car->TransformCarData(start.x - first->pos.x, start.y - first->pos.y, 0.0, 0.0, start);
        car->TransformCarData(0.0, 0.0, 0.0, heading - car->GetInitialPos()->phi.z, start);
    }
    RecorderFrameLink& frame = RecorderFrame();
    if (frame.HasMainFrame()) {
        double earliest = 0.0, latest = 0.0;
        GetResultTimeRange(earliest, latest);
        frame.SetTimeSlider(earliest);
        frame.GotoTime(kGotoSliderTime, true);
    }
    car->CreateNormalCar();
    frame.Invalidate(true);
}
