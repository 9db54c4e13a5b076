/*
 * Turns automation calls into main frame commands and into direct changes of the shared vehicle,
 * collision and run settings. The run methods do no simulating themselves: a waiting call sends
 * its command and a non-waiting one posts it. Contact queries come in two kinds, a fresh test of
 * the present positions and the use of a contact the detector already holds. Failures are often
 * silent, so a client has to look at the program's state afterwards.
 */
#include "program/app/ColvexDoc.h"

#include "platform/fw/CodePage.h"
#include "program/app/AppDocuments.h"
#include "program/core/AppFrameLink.h"
#include "program/core/AutomationLinks.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/DefaultImpact.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/project/ProjectFileOp.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"

#include <algorithm>

namespace {

using Target = DdeHost::Target;

// Main frame commands of the document.
constexpr int kCmdFileNew = 133;
constexpr int kCmdSimulateBackward = 32791;
constexpr int kCmdRunBackwardToStart = 32792;
// The program closes this long after Close returned [ms].
constexpr uint32_t kCloseDelay = 5000;

// The run's stop settings for the life of a scope, put back on every way out.
class ScopedStopSettings {
public:
    // Takes the values at the moment of construction, so it must stand before the first change to
    // either setting.
    ScopedStopSettings() : m_criterion(g_bSimStopCriterion), m_maxTime(g_dMaxSimTime) {}
    ~ScopedStopSettings()
    {
        g_bSimStopCriterion = m_criterion;
        g_dMaxSimTime = m_maxTime;
    }
    // A copy would put the old values back a second time, perhaps after someone else had set new
    // ones.
    ScopedStopSettings(const ScopedStopSettings&) = delete;
    ScopedStopSettings& operator=(const ScopedStopSettings&) = delete;

private:
    int32_t m_criterion;
    double m_maxTime;
};

// The pair the contact test finds now, with trailers not tested against the
// vehicle towing them (that stays switched off).
bool FindTouchingPair(int& car1, int& car2)
{
    g_bRurovDetectTrailer = 0;
    PointVector2f overlap;
    car1 = car2 = 0;
    return g_CollDetector.Detect(car1, car2, overlap, 0.0, 1) == 1;
}

void SendToFrame(int id)
{
    Dde().SendCommand(Target::MainFrame, id);
}
void PostToFrame(int id)
{
    Dde().PostCommand(Target::MainFrame, id);
}

} // namespace

bool CColvexDoc::OpenDocument(const std::string& path)
{
    // The client sees a failed open only in the program's state.
    TheFileOpeners().ProjectFileOp(FrameLink().Window(), PROJ_OPEN, fw::FromUtf8(path), 0, kProVersionCurrent);
    // The result of the open is not looked at, so the windows are refreshed after a failed open as
    // well.
    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
    Dde().InvalidateMainFrame();
    for (ToolWindow* window : ToolWindows().All(ToolSlot::View3DWnd)) window->Update();
    for (ToolWindow* window : ToolWindows().All(ToolSlot::SideViewWnd)) window->Update();
    return true;
}

bool CColvexDoc::OpenDocumentBmp(const std::string& path)
{
    return OpenDocument(path);
}

void CColvexDoc::Close()
{
    // Nothing is left to ask about when the frame closes.
    SetModifiedFlag(false);
    // Nothing is saved here. A client that wants to keep its changes must save them before it
    // calls Close.
    g_bModified = 0;
    g_bDataModified = 0;
    std::fill(std::begin(g_bCarChanged), std::end(g_bCarChanged), 0);
    Dde().CloseMainFrameAfter(kCloseDelay);
}

void CColvexDoc::FileNew()
{
    SendToFrame(kCmdFileNew);
}

void CColvexDoc::WriteDataSet(int16_t car)
{
    if (!IsCarIndex(car)) return;
    // Only a negative direction gives -1; a direction of exactly 0 counts as forward.
    g_Cars[car].WriteDataSet(g_dSimDirection < 0.0 ? -1 : 1, true);
}

void CColvexDoc::SimForward(int16_t wait)
{
    if (wait)
        SendToFrame(kCmdRunForward);
    else
        PostToFrame(kCmdRunForward);
}

void CColvexDoc::SimForward_1()
{
    PostToFrame(kCmdSimulateForward);
}

void CColvexDoc::SimBackward(int16_t wait)
{
    if (wait)
        SendToFrame(kCmdRunBackwardToStart);
    else
        PostToFrame(kCmdRunBackwardToStart);
}

void CColvexDoc::SimBackward_1()
{
    PostToFrame(kCmdSimulateBackward);
}

void CColvexDoc::StartPosNewSim()
{
    PostToFrame(kCmdResetSimulation);
}

void CColvexDoc::StartPos()
{
    PostToFrame(kCmdPlanViewStartPos);
}

void CColvexDoc::NewSim()
{
    PostToFrame(kCmdPlanViewNewSim);
}

void CColvexDoc::CalculateSolution()
{
    Dde().PostMessage(kMsgCalculateSolution);
}

void CColvexDoc::Simulate(double maxTime)
{
    // The old settings return when this method ends, so the run below has to be sent, not posted:
    // a posted run would start only after they were back.
    const ScopedStopSettings keep;
    // A negative time keeps the stop settings as they are, while 0.0 is a real limit and switches
    // the criterion on.
    if (maxTime >= 0.0) {
        g_dMaxSimTime = maxTime;
        g_bSimStopCriterion = 1;
    }
    SendToFrame(kCmdRunForward);
}

void CColvexDoc::GotoPos(double time)
{
    for (int i = 0; i < ListedCarCount(); ++i) {
        CCar* car = ListedCar(i);
        // The search starts at the vehicle's first data set. If it fails, the sequence pointer is
        // not updated, so that vehicle may not match the others in time.
        if (car && car->ReadCarDataForTime(time, car->m_pFirstSet)) car->UpdateSeqPtr();
    }
}

int16_t CColvexDoc::GetObjectsCount()
{
    return g_nCars;
}

bool CColvexDoc::GetCollidedObjects(int16_t& car1, int16_t& car2)
{
    int first = 0, second = 0;
    // Without a contact the caller's two numbers stay as they were.
    if (!FindTouchingPair(first, second)) return false;
    car1 = static_cast<int16_t>(first);
    car2 = static_cast<int16_t>(second);
    return true;
}

// Any nonzero number selects the second vehicle, and -1 means no contact. Asking for both vehicles
// runs the contact test twice.
int16_t CColvexDoc::GetCollidedObjects_1(int16_t which)
{
    int first = 0, second = 0;
    if (!FindTouchingPair(first, second)) return -1;
    return static_cast<int16_t>(which ? second : first);
}

bool CColvexDoc::SetDefaultImpactParameters()
{
    CollisionPair contact;
    // Uses a contact the detector already holds instead of testing the positions now. If there is
    // none, the collision globals stay unchanged and no dialog opens.
    if (!g_CollDetector.PopContact(&contact)) return false;
    g_bCollisionFound = 1;
    g_RurovCar1 = contact.car1;
    g_RurovCar2 = contact.car2;
    if (!IsRurovForwardsDlgVisible()) OpenRurovForwardsDlg();
    SetDefaultImpactValues(contact.car1, contact.car2);
    return true;
}

void CColvexDoc::SetTargetPos(double x, double y, double z)
{
    m_dTargetPos[0] = x;
    m_dTargetPos[1] = y;
    m_dTargetPos[2] = z;
}

void CColvexDoc::SetMessageLevel(int32_t level)
{
    g_nMessageLevel = level;
}

void CColvexDoc::SetDriverModelCar(int16_t car, int16_t model)
{
    // A number outside the table is moved to the nearest slot, not ignored as in WriteDataSet: car
    // -3 changes slot 0.
    g_Cars[std::clamp<int>(car, 0, kMaxCars - 1)].m_nDriverModel = model;
}
