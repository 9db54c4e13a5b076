#pragma once
// Hosts that carry out the optimiser's commands without windows: one over the
// real run loop and forward impact calculation, and a fake one whose "run"
// moves each vehicle by a tenth of its speed in km/h (in metres) along its
// start velocity, so that search results can be worked out by hand.
#include "program/model/collision/CollDetector.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/collision/OptimizerRandom.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/SimHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <functional>
#include <memory>
#include <vector>

namespace optimizer_test {

// The commands sent, and a hook into each run for stop requests and throws.
class RecordingHost : public OptimizerHost {
public:
    RecordingHost() { SetOptimizerHost(this); }
    ~RecordingHost() override { SetOptimizerHost(nullptr); }

    void SendCommand(int id) override
    {
        commands.push_back(id);
        switch (id) {
        case kCmdResetSimulation:
        case kCmdPlanViewNewSim: ToStart(id == kCmdPlanViewNewSim); break;
        case kCmdRunForward:
            ++runs;
            if (onRun) onRun(runs);
            Run();
            break;
        case kCmdShowFirstStep: Show(true); break;
        case kCmdShowLastStep: Show(false); break;
        default: break;
        }
    }
    bool HasMainFrame() const override { return mainFrame; }
    void BeginOperation() override { ++operations; }
    void EndOperation() override { --operations; }

    int Count(int id) const
    {
        int n = 0;
        for (const int c : commands) n += c == id;
        return n;
    }

    std::vector<int> commands;
    int runs = 0;
    int operations = 0;
    bool mainFrame = false;
    // Called before each run with the number of the run, from 1.
    std::function<void(int)> onRun;

protected:
    virtual void ToStart(bool newStart) = 0;
    virtual void Run() = 0;
    virtual void Show(bool first) { (void)first; }
};

// Start plus (speed in km/h) / 10 m along the start velocity, with the start angles.
class FakeHost : public RecordingHost {
protected:
    void ToStart(bool) override
    {
        for (int i = 0; i < g_nCars; ++i) {
            DynParams& state = g_Cars[i].GetDynParams();
            const CarAxleData& axle = g_Cars[i].m_AxleData;
            state.SetPos(axle.startPos.x, axle.startPos.y, axle.startPos.z);
            state.SetPhi(axle.startPhi.x, axle.startPhi.y, axle.startPhi.z);
        }
    }
    void Run() override
    {
        for (int i = 0; i < g_nCars; ++i) {
            const CarAxleData& axle = g_Cars[i].m_AxleData;
            const double v = axle.startVel.Length();
            const double kmh = v / 0.2777777777777778;
            const Tensa::Vector3d dir = v > 0.0 ? axle.startVel / v : Tensa::Vector3d(1, 0, 0);
            const Tensa::Vector3d end = axle.startPos + dir * (kmh / 10.0);
            g_Cars[i].GetDynParams().SetPos(end.x, end.y, end.z);
            g_Cars[i].GetDynParams().SetPhi(axle.startPhi.x, axle.startPhi.y, axle.startPhi.z);
        }
    }
};

// The plan view's effects on the real run loop: reset puts every vehicle back
// to its stored start state, a new start takes the changed start values over
// and clears the collisions,
// 106 opens the forward impact controller, a run is the real forward run.
class RunLoopHost : public RecordingHost, public ForwardRunHost {
public:
    RunLoopHost() { SetActiveRunHost(this); }
    ~RunLoopHost() override { SetActiveRunHost(nullptr); }

    void SendCommand(int id) override
    {
        if (id == kCmdOpenForwardImpact) {
            if (!dialog) dialog = std::make_unique<CRurovForwardsDlg>();
            dialog->Show(true);
        }
        RecordingHost::SendCommand(id);
    }
    int32_t& StopFlag() override { return stop; }
    bool CheckUserAbort() override { return ::CheckUserAbort(); }

    std::unique_ptr<CRurovForwardsDlg> dialog;
    int32_t stop = 0;

protected:
    void ToStart(bool newStart) override
    {
        if (newStart) g_RurovList.RemoveAll();
        g_CurRurovNo = 0;
        g_LastRurovNo = 0;
        g_CollDetector.Reset();
        for (int i = 0; i < g_nCars; ++i) {
            CCar& car = g_Cars[i];
            // A run leaves the post-impact motion in the start values; the
            // reset takes the stored start state back.
            if (!newStart && car.GetInitialPos()) {
                car.ReadDataSet(car.GetInitialPos());
                car.ModelToUser();
            }
            car.UserToModel();
            car.InitStartPosNewSim();
            car.ReplaceDataSets();
            car.Activate();
        }
    }
    void Run() override
    {
        stop = 0;
        ForwardRun(*this).SimulateForward();
    }
    void Show(bool first) override
    {
        for (int i = 0; i < g_nCars; ++i) {
            CCar& car = g_Cars[i];
            if (CDataSet* set = first ? car.GetFirstPos() : car.GetLastPos()) car.ReadDataSet(set);
        }
    }
};

// A valid rest target on the ground.
inline void SetRestTarget(int car, double x, double y, double yaw)
{
    g_Cars[car].SetTargetPos({x, y, 0.0}, {0.0, 0.0, yaw}, kTargetRest, 0);
}

// A tyre mark in the scene that the search compares the vehicle's wheel
// with; the caller removes it again.
inline util::ref_ptr<Zeichna::COptTireMarkInfo> AddTireMark(int vehicle, int wheel, float x, float y)
{
    util::ref_ptr<Zeichna::COptTireMarkInfo> mark = new Zeichna::COptTireMarkInfo(Tensa::Vector3f(x, y, 0.0f));
    mark->SetVehicleIndex(vehicle);
    mark->SetWheelIndex(wheel);
    SceneDrawing().AddEntityImpl(mark.get(), false);
    return mark;
}

inline uint32_t FixedSeed()
{
    return 12345u;
}

} // namespace optimizer_test
