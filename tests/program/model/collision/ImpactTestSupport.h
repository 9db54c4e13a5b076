#pragma once
// The vehicle fixture with a fresh current impact, an empty collision list,
// impact work switched on and speeds shown in km/h.
#include "program/core/AppHelpers.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/model/vehicle/HistoryTestSupport.h"

class ImpactTest : public HistoryTest {
protected:
    ImpactTest() { ResetImpact(); }
    ~ImpactTest() override
    {
        ResetImpact();
        g_Mps2Vel = m_mps2Vel;
        g_Vel2Mps = m_vel2Mps;
    }

    static void ResetImpact()
    {
        ResetImpactState();
        g_RurovList.RemoveAll();
        g_ImpactParams.Reset();
        g_bRurovToolActive = 1;
        g_bClipCol = 1;
        g_hwndRurovFwdDlg = nullptr;
        g_NewImpactCalculated = 0;
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1.0 / 3.6;
    }

    // A 4 m by 2 m box around the centre of gravity at (x, y), turned by yaw;
    // inertias about the body x, y and z axes.
    static CCar& PlaceCar(int index, double x, double y, double yaw, double mass = 1000.0,
                          Tensa::Vector3d inertia = {500.0, 1500.0, 1500.0})
    {
        CCar& car = g_Cars[index];
        car.m_dMass = mass;
        car.m_dInertia[0] = inertia.x;
        car.m_dInertia[1] = inertia.y;
        car.m_dInertia[2] = inertia.z;
        car.m_dLength = 4.0;
        car.m_dWidth = 2.0;
        car.m_dFrontOverhang = 2.0;
        car.GetDynParams().SetPos(x, y, 0.0);
        car.GetDynParams().SetPhi(0.0, 0.0, yaw);
        if (g_nCars <= index) g_nCars = static_cast<int16_t>(index + 1);
        return car;
    }

private:
    double m_mps2Vel = g_Mps2Vel;
    double m_vel2Mps = g_Vel2Mps;
};
