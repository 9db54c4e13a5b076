#pragma once
// The optimiser as the program runs it, without windows: the application
// started as its workers start (settings in memory, no file touched), the
// plan view carrying out the optimiser's commands, and the user's case: a
// 50 km/h car strikes the side of one crossing at 20 km/h, both brake
// lightly; rest positions of both and two tyre marks are the targets.
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/collision/OptimizerProgressView.h"
#include "program/model/collision/OptimizerRandom.h"
#include "program/model/collision/OptimizerTrialPool.h"
#include "program/model/collision/RurovList.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/PlanViewTrialHost.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/SimHelpers.h"
#include "tests/program/model/collision/OptimizerHosts.h"
#include "tests/program/model/vehicle/BenchCar.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace optimizer_scene {

// Stops the search after so many trials, as the user's Stop would.
struct StopAfter : OptimizerProgressView {
    void ShowProgress(double, double, int n) override
    {
        ++shown;
        if (stopAt > 0 && n >= stopAt) g_bUserAbort = 1;
    }
    int stopAt = 0;
    int shown = 0;
};

// Settings of a search over the scene's (the random search over speeds,
// impact point, contact plane, restitution and friction).
using Settings = void (*)(COptimizer&);

// The line search over the two speeds alone.
inline void LineSearchOfTheSpeeds(COptimizer& opt)
{
    opt.m_nMethod = kOptMethodLineSearch;
    opt.m_bVaryImpactXY = opt.m_bVaryContactAngle = opt.m_bVaryRestitution = opt.m_bVaryFriction = 0;
}

inline uint32_t Seed()
{
    return 20240611u;
}

class Program {
public:
    Program()
    {
        fw::SetAppProfile(&m_profile);
        m_app.SetWorkerStart();
        m_app.InitInstance();
        m_host = std::make_unique<PlanViewTrialHost>();
        for (int i = 0; i < 2; ++i) g_pCarList->AddCar(i == 0);
        Place();
        m_host->SendCommand(kCmdOpenForwardImpact);
        const int wheels[2][2] = {{0, 0}, {1, 2}};
        const float at[2][2] = {{1.0f, 0.3f}, {1.5f, 2.0f}};
        for (int k = 0; k < 2; ++k)
            m_marks.push_back(optimizer_test::AddTireMark(wheels[k][0], wheels[k][1], at[k][0], at[k][1]));
        SetOptimizerSeedSource(Seed);
        g_pOptimizerFrame = &progress;
    }
    ~Program()
    {
        g_pOptimizerFrame = nullptr;
        SetOptimizerTrialPool(nullptr);
        SetOptimizerSeedSource(nullptr);
        g_Optimizer.ClearResults();
        for (const auto& mark : m_marks) SceneDrawing().RemoveEntity(mark.get());
        g_RurovList.RemoveAll();
        m_host.reset();
        g_pCarList->RemoveAll();
        for (int i = 0; i < 2; ++i) {
            g_Cars[i].~CCar();
            new (&g_Cars[i]) CCar();
        }
        g_nCars = 0;
        g_bUserAbort = 0;
        fw::SetAppProfile(nullptr);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The vehicles where the user put them, their rest targets and the
    // search's settings (the random search over speeds, impact point,
    // contact plane, restitution and friction): a search leaves the best
    // set's start and its impacts behind.
    void Place()
    {
        g_RurovList.RemoveAll();
        g_CurRurovNo = g_LastRurovNo = 0;
        g_CollDetector.Reset();
        for (int i = 0; i < 2; ++i) {
            CCar& car = bench_cars::MakeCar(i, 0.0, 0.0, false, 12.0, 0.0);
            const double x = i == 0 ? -2.2 : 0.0, yaw = i == 0 ? 0.0 : std::numbers::pi / 2;
            const double v = (i == 0 ? 50.0 : 20.0) / 3.6;
            car.m_AxleData.startPos = {x, 0.0, 0.55};
            car.m_AxleData.startPhi = {0.0, 0.0, yaw};
            car.m_AxleData.startVel = {v * std::cos(yaw), v * std::sin(yaw), 0.0};
            car.UserToModel();
            car.InitStartPosNewSim();
            car.ReplaceDataSets();
            car.Activate();
        }
        g_Cars[0].SetTargetPos({3.5, 2.0, 0.0}, {0.0, 0.0, 0.6}, kTargetRest, 0);
        g_Cars[1].SetTargetPos({4.5, 3.0, 0.0}, {0.0, 0.0, 1.2}, kTargetRest, 0);
        g_ImpactPoint = Tensa::Vector3d(-0.1, 0.0, 0.5);
        g_ContactPlaneDir = Tensa::Vector2d(0.0, 1.0);
        g_CoeffRest = 0.1;
        g_CoeffFriction = 0.5;
        g_dCurTimeStep = 0.005;
        g_SaveInter = 4;
        g_bSilentRun = 1;
        g_bAutoSecondaryCollisions = 0;
        g_dPenetrationDepth = 0.045;
        g_bUserAbort = 0;
        COptimizer& opt = g_Optimizer;
        opt.ResetSettings();
        opt.ClearResults();
        opt.m_nMethod = kOptMethodRandom;
        opt.m_bVarySpeeds = opt.m_bVaryImpactXY = opt.m_bVaryContactAngle = 1;
        opt.m_bVaryRestitution = opt.m_bVaryFriction = 1;
        opt.m_dVMax[0] = opt.m_dVMax[1] = 90.0;
        if (configure) configure(opt);
        progress.shown = 0;
    }

    // Every number of every result of the last search, its counters, its
    // best set and error, and where the vehicles start after it.
    std::vector<double> Results() const
    {
        const COptimizer& opt = g_Optimizer;
        std::vector<double> all;
        auto set = [&all](const COptParamSet& p) {
            for (int i = 0; i < 2; ++i) {
                all.insert(all.end(), {p.dSpeed[i], p.dHeading[i], p.Position[i].x, p.Position[i].y});
            }
            all.insert(all.end(), {p.ImpactPoint.x, p.ImpactPoint.y, p.ImpactPoint.z, p.dContactAngle, p.dRestitution,
                                   p.dFriction});
        };
        for (const COptResult* r = opt.g_OptResults; r; r = r->pNext) {
            all.push_back(r->dError);
            set(r->Params);
        }
        set(opt.m_Best);
        all.insert(all.end(),
                   {opt.m_dBestError, static_cast<double>(opt.m_nEvaluations), static_cast<double>(opt.m_nCacheHits)});
        for (int i = 0; i < 2; ++i) {
            const CarAxleData& axle = g_Cars[i].m_AxleData;
            all.insert(all.end(),
                       {axle.startPos.x, axle.startPos.y, axle.startPhi.z, axle.startVel.x, axle.startVel.y});
            const Tensa::Vector3d& end = g_Cars[i].GetDynParams().GetPos();
            all.insert(all.end(), {end.x, end.y});
        }
        return all;
    }

    // A search as the optimiser window starts it, from the user's scene.
    void Search(int manualAbort = 1)
    {
        Place();
        g_Optimizer.Optimize(manualAbort, nullptr, nullptr);
    }

    PlanViewTrialHost& Host() { return *m_host; }

    StopAfter progress;
    // Applied by Place.
    Settings configure = nullptr;

private:
    fw::Profile m_profile;
    CColvexApp m_app;
    std::unique_ptr<PlanViewTrialHost> m_host;
    std::vector<util::ref_ptr<Zeichna::COptTireMarkInfo>> m_marks;
};

inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i])) return false;
    return true;
}

} // namespace optimizer_scene
