/*
 * Checks what a record of the global car table holds after its two stages of filling. InitRurov
 * resets a slot without giving it a real vehicle type; InitWert, or InitWertByIndex with a slot
 * number, then lays passenger car defaults over it and reads a vehicle file on top of them. Some
 * values come from the application profile, so the fixture installs its own and rebuilds the table
 * before each test. The tests call InitRurov on a slot before they call the second stage.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "program/model/kinematics/KinematicsSettings.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

class CarInitialValues : public ::testing::Test {
protected:
    CarInitialValues()
    {
        fw::SetAppProfile(&profile);
        // The table is global and outlives a test, so each record is destroyed and constructed
        // again at the same address. The destructor has to run first, because constructing over a
        // live record would leak what its members own.
        for (CCar& car : g_Cars) {
            car.~CCar();
            new (&car) CCar();
        }
        g_nCars = 0;
    }
    ~CarInitialValues() override
    {
        // This body runs before the members are destroyed, so the global pointer is cleared while
        // the profile still exists.
        SetViewCentreSource(nullptr);
        fw::SetAppProfile(nullptr);
    }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
};

TEST_F(CarInitialValues, EmptiedSlotWaitsForItsType)
{
    CCar& car = g_Cars[3];
    // The slot is made dirty first; otherwise the checks could pass on values that the constructor
    // left.
    car.m_nTowedTrailer = 5;
    car.m_dRestitution = 0.9;
    car.m_AxleData.startPos = Tensa::Vector3d(7, 8, 9);
    car.m_Occupant.hysteresis = 1;
    car.m_Occupant.sideContact = 1;
    g_bCarChanged[3] = 1;
    car.InitRurov(3);
    EXPECT_DOUBLE_EQ(car.m_RestTarget.Pos.x, 12.0);
    // The rest target gets a position but is not marked valid.
    EXPECT_EQ(car.m_RestTarget.bValid, 0);
    for (const CarTargetPos& t : car.m_Targets) {
        EXPECT_DOUBLE_EQ(t.Pos.x, 12.0);
        EXPECT_DOUBLE_EQ(t.Pos.y, 0.0);
    }
    // 99 is only held until the second stage: InitWertByIndex turns it into 0 in a later test.
    EXPECT_EQ(car.m_nType, 99);
    EXPECT_EQ(car.GetSimStatus(), CCar::Deactivated);
    EXPECT_EQ(car.m_nIndex, 3);
    // Slot 0 is a real vehicle, so "no partner" has to be -1.
    EXPECT_EQ(car.m_nTowedTrailer, -1);
    EXPECT_EQ(car.m_nTowingVehicle, -1);
    EXPECT_DOUBLE_EQ(car.m_dRestitution, 0.1);
    EXPECT_DOUBLE_EQ(car.m_dContFriction, 0.6);
    EXPECT_DOUBLE_EQ(car.m_dPOIHeight, 0.45);
    EXPECT_DOUBLE_EQ(car.m_dStopSpeed, 0.5 / 3.6);
    EXPECT_EQ(car.m_strName, L" ");
    EXPECT_EQ(g_bCarChanged[3], 0);
    EXPECT_EQ(car.m_ContactMesh.m_nVehicle, 3);
    EXPECT_DOUBLE_EQ(car.m_KinParams.accStopValues[11], 300.0);
    EXPECT_EQ(car.m_KinParams.preImpactMode, 2);
    // The occupant settings, field by field in their stored order.
    std::vector<double> occupant;
    // The generic lambda takes fields of different types and widens them to double. Comparing the
    // whole vector also fixes the number and order of the fields, and the comparison is exact: a
    // float field could not match -0.025.
    CarMadymoParams::ForEachField(car.m_Occupant, [&](const auto& v) { occupant.push_back(v); });
    EXPECT_EQ(occupant, (std::vector<double>{
                            0,   0,     0,      22.0,   60.0, 0,      20.0, 0,    5.0,    75.0,   1,
                            2.0, 0.375, 0.5,    0,      7.0,  1091.0, 15.0, 20.0, 1818.0, 1846.0, 171.44285714285715,
                            0,   4,     -0.025, -0.035, 0,    0,      0,    0,    0,      0,      0}));
    EXPECT_EQ(car.m_nTenPoints, 10);
    EXPECT_FLOAT_EQ(car.m_fTenPoints[9][0], 450000.0f);
    EXPECT_FLOAT_EQ(car.m_fTenPoints[9][1], 0.9f);
    EXPECT_DOUBLE_EQ(car.m_Sim.tyreTables[2][21], -99999.0);
    EXPECT_EQ(car.m_AxleData.startPos, Tensa::Vector3d(0, 0, 0));
}

TEST_F(CarInitialValues, SuspensionTravelAndAllowedSpeedFromTheProfile)
{
    struct Case {
        const wchar_t* travel;
        double expected;
    };
    // The sign is dropped, then the value is held between 0.05 and 0.5: -0.3 gives 0.3, 0.01 is
    // raised to 0.05 and 2 is cut to 0.5. A missing key gives 0.1.
    for (const Case& c : {Case{L"-0.3", 0.3}, Case{L"0.01", 0.05}, Case{L"2", 0.5}, Case{nullptr, 0.1}}) {
        SCOPED_TRACE(c.expected);
        // Without this the last case would still find the "2" of the case before it.
        profile.DeleteKey(L"PARAMETERS", L"SUSPENSIONTRAVEL");
        if (c.travel) profile.WriteString(L"PARAMETERS", L"SUSPENSIONTRAVEL", c.travel);
        g_Cars[0].InitRurov(0);
        EXPECT_DOUBLE_EQ(g_Cars[0].m_dTravelLimit, c.expected);
    }
    // Not written back.
    EXPECT_FALSE(profile.HasKey(L"PARAMETERS", L"SUSPENSIONTRAVEL"));
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dPermissibleSpeed, 50.0 / 3.6);
    // A missing VALLOWED, unlike the travel, is written to the profile. The profile keeps km/h and
    // the car m/s, so 36 below becomes 36 / 3.6 = 10.
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"VALLOWED", L""), L"50.000000");
    profile.WriteString(L"PARAMETERS", L"VALLOWED", L"36");
    g_Cars[0].InitRurov(0);
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dPermissibleSpeed, 10.0);
}

TEST_F(CarInitialValues, NewCarStandsBesideTheViewCentre)
{
    SetViewCentreSource([](double& x, double& y) {
        x = 10.0;
        y = 5.0;
        return true;
    });
    CCar& car = g_Cars[2];
    car.InitRurov(2);
    // Spoilt after InitRurov, so a 0 afterwards must come from InitWertByIndex.
    car.m_Shape.type = -1;
    EXPECT_EQ(InitWertByIndex(L"", 2, 0, 1), 0);
    EXPECT_EQ(car.GetVehicleShape().type, 0);
    // Slot 2 stands 8 further along x than the view centre, 10 + 8 = 18, and keeps its y. The rest
    // target and the targets move along with the start position.
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPos.x, 18.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPos.y, 5.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPhi.z, 0.0);
    EXPECT_DOUBLE_EQ(car.m_RestTarget.Pos.x, 18.0);
    EXPECT_DOUBLE_EQ(car.m_Targets[9].Pos.y, 5.0);
    EXPECT_EQ(car.m_nType, 0);
    EXPECT_EQ(car.m_AxleData.axles, 2);
    EXPECT_DOUBLE_EQ(car.m_AxleData.axleDist[0], 2.5);
    EXPECT_DOUBLE_EQ(car.m_AxleData.cogPos, 50.0);
    // COGHEIGHT missing: the centre of gravity is at 0 m.
    EXPECT_DOUBLE_EQ(car.m_AxleData.cogHeight, 0.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPos.z, 0.0);
    EXPECT_EQ(car.GetDataSetCount(), 1u);
}

TEST_F(CarInitialValues, KeepStateLeavesPositionAndMotion)
{
    profile.WriteString(L"PARAMETERS", L"COGHEIGHT", L"0.55");
    CCar& car = g_Cars[1];
    car.InitRurov(1);
    car.m_AxleData.startPos = Tensa::Vector3d(30, 40, 0);
    car.m_AxleData.startVel = Tensa::Vector3d(12, 0, 0);
    car.InitWert(L"", 1, 1, 1);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPos.x, 30.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPos.y, 40.0);
    // Height is not part of the kept state: z was set to 0 above and comes back as the centre of
    // gravity height from the profile.
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPos.z, 0.55);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startVel.x, 12.0);
    EXPECT_DOUBLE_EQ(car.m_RestTarget.Pos.z, 0.55);
}

TEST_F(CarInitialValues, VehicleFileIsReadOverTheDefaults)
{
    test_support::TempFolder dir;
    // Lengths in the file are in millimetres, so 9000 and 4200 arrive as 9.0 m and 4.2 m.
    test_support::WriteFile(dir.Path() / "truck.fzg", "FAHRZEUGTYP: LKW\nLAENGE: 9000\nACHSABSTAND: 4200\n");
    CCar& car = g_Cars[0];
    car.InitRurov(0);
    car.InitWert(fw::FromUtf8((dir.Path() / "truck.fzg").string()), 0, 0, 0);
    EXPECT_EQ(car.m_nType, 1);
    EXPECT_DOUBLE_EQ(car.m_dLength, 9.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.axleDist[0], 4.2);
    // A missing file leaves the passenger car.
    car.InitWert(fw::FromUtf8((dir.Path() / "none.fzg").string()), 0, 0, 0);
    // The record still held the truck, so this shows that the defaults are laid down anew before
    // the file is tried.
    EXPECT_EQ(car.m_nType, 0);
    EXPECT_DOUBLE_EQ(car.m_dLength, 4.0);
}

} // namespace
