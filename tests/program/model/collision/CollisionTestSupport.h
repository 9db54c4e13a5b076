#pragma once
// Vehicles placed for impact tests, the current impact put back to its reset
// values around each test, a profile held in memory, the shipped English
// strings and recorded message boxes.
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/SourcePaths.h"

namespace collision_test {

class ImpactTest : public CarTest {
protected:
    ImpactTest()
    {
        fw::SetAppProfile(&m_profile);
        m_app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        ResetImpact();
    }
    ~ImpactTest() override
    {
        ResetImpact();
        SetRurovForwardsOpener(nullptr);
        fw::SetAppProfile(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(m_bLoaded) << "eng64.lng did not load"; }

    fw::Profile m_profile;
    KZVLib::CKZVWinApp m_app;
    fw::ScopedRecordingMessages m_messages;
    bool m_bLoaded = false;

    static void ResetImpact()
    {
        ResetImpactState();
        g_bAutoSecondaryCollisions = 1;
        g_bSecCollAsPrimary = 1;
        g_bSecCollUseK = 0;
        g_SecCollVSep = 1.3888888888888888;
        g_EndSim = 0;
        g_bClipCol = 1;
        g_bCollisionFound = 0;
        g_NewImpactCalculated = 0;
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        g_bRurovToolActive = 0;
    }

    // A car 4.5 m long and 1.8 m wide, its front 2.115 m ahead of the centre
    // of gravity at (x, y), heading yaw [rad] and moving at v [m/s] along its
    // heading; a centre-of-gravity height of 0 makes impacts planar.
    static CCar& PlaceCar(int slot, double x, double y, double yaw, double v, double cogHeight = 0.0,
                          double mass = 1000.0, double yawInertia = 1500.0)
    {
        g_nCars = static_cast<int16_t>(std::max<int>(g_nCars, slot + 1));
        CCar& car = g_Cars[slot];
        MakeCar(car);
        car.m_AxleData.emptyMass = mass;
        car.m_AxleData.inertia[0] = 500.0;
        car.m_AxleData.inertia[1] = 1400.0;
        car.m_AxleData.inertia[2] = yawInertia;
        car.m_AxleData.cogHeight = cogHeight;
        car.m_AxleData.startPos = {x, y, cogHeight};
        car.m_AxleData.startPhi = {0, 0, yaw};
        car.m_AxleData.startVel = {v * std::cos(yaw), v * std::sin(yaw), 0};
        car.UserToModel();
        return car;
    }

    // The head-on set-up: 1000 kg and Iz 1500 kg m² each at (-2, 0) and
    // (2, 0), 10 and -10 m/s along x, impact point at the origin, contact
    // plane along y, μ 0.6 (the impact sticks); planar.
    static void PlaceHeadOn()
    {
        PlaceCar(0, -2.0, 0.0, 0.0, 10.0);
        PlaceCar(1, 2.0, 0.0, 0.0, -10.0);
        g_RurovCar1 = 0;
        g_RurovCar2 = 1;
        g_ImpactPoint = Tensa::Vector3d(0, 0, 0);
        g_ContactPlaneDir = Tensa::Vector2d(0, 1);
        g_CoeffFriction = 0.6;
    }
};

} // namespace collision_test
