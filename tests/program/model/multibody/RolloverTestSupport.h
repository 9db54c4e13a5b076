#pragma once
// Vehicles with the contact ellipsoids of their body on a fresh table.
#include "program/model/multibody/RolloverDetector.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

class RolloverTest : public CarTest {
protected:
    RolloverTest() { SaveSwitches(); }
    ~RolloverTest() override
    {
        g_bShowEllipsoids = m_switches[0];
        g_bRolloverContact = m_switches[1];
        g_bMeshContact = m_switches[2];
        g_bRurovDetectTrailer = m_switches[3];
    }

    // A car 4.5 x 1.8 x 1.5 m, front overhang 0.9 m, 1500 kg, its reference
    // point 0.55 m up, the default body shape and four wheels of radius 0.3 m
    // on axles at x = 1.35 and -1.35, track 1.5 m; standing level at the origin.
    static CCar& WorkedCar(CCar& car)
    {
        car.m_nType = 0;
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.5;
        car.m_dFrontOverhang = 0.9;
        car.m_dMass = 1500;
        car.m_dCogHeight = 0.55;
        car.m_dInertia[0] = 500;
        car.m_dInertia[1] = 2000;
        car.m_dInertia[2] = 2200;
        car.m_nWheels = 4;
        for (int i = 0; i < 4; ++i) {
            car.m_dWheelX[i] = i < 2 ? 1.35 : -1.35;
            car.m_dWheelY[i] = i % 2 == 0 ? 0.75 : -0.75;
        }
        car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.3;
        car.InitVehicleShape_(false);
        car.m_Rollover.m_bLoaded = 0;
        car.GetDynParams().SetPos(0, 0, 0.55);
        car.GetDynParams().SetPhi(0, 0, 0);
        return car;
    }

private:
    void SaveSwitches()
    {
        m_switches[0] = g_bShowEllipsoids;
        m_switches[1] = g_bRolloverContact;
        m_switches[2] = g_bMeshContact;
        m_switches[3] = g_bRurovDetectTrailer;
        g_bShowEllipsoids = 1;
        g_bRolloverContact = 0;
        g_bMeshContact = 0;
        g_bRurovDetectTrailer = 0;
    }

    int32_t m_switches[4] = {};
};
