#pragma once
// A fresh vehicle table and fresh simulation globals for each test.
#include "platform/fw/EventPump.h"
#include "program/model/vehicle/Car.h"
#include "program/core/ProgramState.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/SpecialContactLaws.h"
#include "program/model/vehicle/ModelServices.h"

#include <gtest/gtest.h>

#include <new>

class CarTest : public ::testing::Test {
protected:
    CarTest() { Reset(); }
    ~CarTest() override { Reset(); }

    // The polygon lists of this test, in place of the application's.
    TerrainLists m_terrain;

    static void Reset()
    {
        for (CCar& car : g_Cars) {
            car.~CCar();
            new (&car) CCar();
        }
        g_nCars = 0;
        g_pGroundMotion = nullptr;
        g_nSimModel = 0;
        g_dSimDirection = 1.0;
        g_bSimStopCriterion = 0;
        g_dMaxSimTime = 0.0;
        g_bKeepForwardResults = 0;
        g_bKeepBackwardResults = 0;
        g_nMabaMode = 0;
        g_dFzMaxFactor = 20.0;
        g_SlopePolygons.RemoveAll();
        g_FrictionPolygons.RemoveAll();
        g_dCurTimeStep = 0.0;
        g_dSyncTimeShift = g_dSyncOffset = 0.0;
        g_dDefMue = 0.8;
        g_LinBrakeLag = 0;
        g_nRefreshSteps = 3;
        g_bPhaseBoundary = 0;
        g_bModified = 0;
        for (int i = 0; i < kMaxCars; ++i) ResetWheelGuideMemory(i);
        ResetCouplingNote();
        SetModelServices(nullptr);
    }

public:
    // A two-axle car: wheelbase 2.7 m, track 1.5 m, 1200 kg, centre of gravity
    // 0.55 m high and 45 % of the wheelbase behind the front axle.
    static void MakeCar(CCar& car)
    {
        car.m_nType = 0;
        car.m_AxleData.axles = 2;
        car.m_AxleData.axleDist[0] = 2.7;
        car.m_AxleData.track[0] = car.m_AxleData.track[1] = 1.5;
        car.m_AxleData.emptyMass = 1200.0;
        car.m_AxleData.cogHeight = 0.55;
        car.m_AxleData.cogPos = 45.0;
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.4;
        car.m_dFrontOverhang = 0.9;
    }
};
