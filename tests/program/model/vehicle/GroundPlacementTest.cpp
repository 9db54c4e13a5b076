/*
 * Checks how a vehicle is set onto the ground: height, pitch, roll and velocity must follow the
 * polygon in g_SlopePolygons, or level ground at height 0 when there is none. Each test builds its
 * vehicle in g_Cars and runs UserToModel first, then overrides the position or velocity, and only
 * then calls PositionOntoSlopePolygon.
 */
#include "program/model/terrain/RoadList.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <cmath>

namespace {

using V3 = Tensa::Vector3d;

class GroundPlacement : public CarTest {
protected:
    RoadList m_roads;

    // A plane polygon z = gx x + gy y over a 40 m square round the origin.
    static void Plane(double gx, double gy)
    {
        V3 corners[4] = {V3(-20, -20, 0), V3(20, -20, 0), V3(20, 20, 0), V3(-20, 20, 0)};
        // The plane passes through the origin: gx = 0.1 gives -2 m at x = -20 and 2 m at x = 20.
        for (V3& c : corners) c.z = gx * c.x + gy * c.y;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(g_SlopePolygons.AddPolygonFromPoints(0.8, corners, 4, 1), nullptr);
    }

    // Returns the shared g_Cars[0], so a second call sets up the same vehicle again. The start
    // values must be in place before UserToModel carries them into the model state.
    static CCar& Car(double heading, const V3& velocity)
    {
        g_nCars = 1;
        CCar& car = g_Cars[0];
        MakeCar(car);
        car.m_AxleData.startPhi = V3(0, 0, heading);
        car.m_AxleData.startVel = velocity;
        car.UserToModel();
        return car;
    }
};

TEST_F(GroundPlacement, TenPercentSlopeGivesPitchAndRoll)
{
    const double slope = std::atan(0.1);
    struct Case {
        double gx, gy, heading, roll, pitch;
    };
    // Nose up gives a negative pitch; the left side up a positive roll.
    for (Case c :
         {Case{0.1, 0, 0, 0, -slope}, Case{0, 0.1, 1.5707963267948966, 0, -slope}, Case{0, 0.1, 0, slope, 0}}) {
        // Otherwise the previous case's plane would still lie under the vehicle.
        g_SlopePolygons.RemoveAll();
        Plane(c.gx, c.gy);
        CCar& car = Car(c.heading, V3(0, 0, 0));
        car.GetDynParams().SetVel(10 * std::cos(c.heading), 10 * std::sin(c.heading), 0);
        car.PositionOntoSlopePolygon(0);
        const DynParams& dp = car.GetDynParams();
        EXPECT_NEAR(dp.GetPhi().y, c.pitch, 1e-6) << c.gx << " " << c.gy;
        EXPECT_NEAR(dp.GetPhi().x, c.roll, 1e-6) << c.gx << " " << c.gy;
        // The 0.55 m are added vertically, not along the plane's normal, which would give about
        // 0.547.
        EXPECT_NEAR(dp.GetPos().z, 0.55, 1e-9);
        EXPECT_NEAR(dp.GetVel().Length(), 10.0, 1e-9);
        // The velocity is turned into the plane at unchanged speed: uphill about 0.995 m/s of the
        // 10 point upwards.
        EXPECT_NEAR(dp.GetVel().z, -std::sin(c.pitch) * 10, 1e-7); // the polygon plane is single precision
    }
    EXPECT_NEAR(-slope, -0.099669, 1e-6);
}

TEST_F(GroundPlacement, LevelGroundAndRestAndUserValues)
{
    CCar& car = Car(0, V3(0, 0, 0));
    car.GetDynParams().SetPos(3, 4, 2.0);
    car.PositionOntoSlopePolygon(1);
    const DynParams& dp = car.GetDynParams();
    EXPECT_NEAR(dp.GetPos().z, 0.55, 1e-12);
    EXPECT_NEAR(dp.GetPhi().x, 0, 1e-12);
    EXPECT_NEAR(dp.GetPhi().y, 0, 1e-12);
    // At rest the speed is taken as 1e-5 m/s along +x.
    EXPECT_NEAR(dp.GetVel().x, 1e-5, 1e-15);
    EXPECT_EQ(car.m_AxleData.startPos.z, dp.GetPos().z);
}

TEST_F(GroundPlacement, TwoWheelerUsesTheGroundUnderItsCentre)
{
    Plane(0.1, 0);
    CCar& car = Car(0, V3(5, 0, 0));
    car.m_AxleData.axles = 1;
    // The changed axle count reaches the wheel count only through another UserToModel.
    car.UserToModel();
    ASSERT_EQ(car.WheelCount(), 2);
    car.GetDynParams().SetPos(2, 0, 0);
    car.PositionOntoSlopePolygon(0);
    EXPECT_NEAR(car.GetDynParams().GetPos().z, 0.2 + 0.55, 1e-7);
    EXPECT_NEAR(car.GetDynParams().GetPhi().y, -std::atan(0.1), 1e-7);
}

TEST_F(GroundPlacement, TowingVehiclePlacesItsTrailer)
{
    Plane(0.1, 0);
    g_nCars = 2;
    for (int i = 0; i < 2; ++i) {
        MakeCar(g_Cars[i]);
        g_Cars[i].UserToModel();
    }
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[1].GetDynParams().SetPos(-6, 0, 5);
    g_Cars[1].PositionOntoSlopePolygon(0);
    // Called on the trailer itself, the placement leaves its height alone.
    EXPECT_EQ(g_Cars[1].GetDynParams().GetPos().z, 5.0);
    g_Cars[0].PositionOntoSlopePolygon(0);
    // The ground at x = -6 is at -0.6 m.
    EXPECT_NEAR(g_Cars[1].GetDynParams().GetPos().z, -0.6 + 0.55, 1e-7);
}

} // namespace
