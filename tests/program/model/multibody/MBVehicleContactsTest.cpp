#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/multibody/RolloverDetector.h"
#include "program/model/vehicle/DxfTimeData.h"
#include "program/model/vehicle/Car3DModel.h"
#include "tests/program/model/multibody/MBTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"

#include "platform/util/RefBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using V = Tensa::Vector3d;

void ExpectNear(const V& got, const V& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

void AddFace(Zeichna::CDxfDraw& drawing, const Tensa::Vector3f (&corners)[4])
{
    const util::ref_ptr<Zeichna::CDxfSolid> solid(new Zeichna::CDxfSolid(corners, nullptr, false));
    drawing.AddEntityImpl(solid.get(), false);
}

// A vertical square at x = 1 of the body drawing (y -0.5 .. 0.5, z 0.5 .. 1.5);
// its corners turn so that the reversed polygon normal n_f is -x.
const Tensa::Vector3f kFrontFace[4] = {{1, -0.5f, 0.5f}, {1, 0.5f, 0.5f}, {1, 0.5f, 1.5f}, {1, -0.5f, 1.5f}};
// One triangle at x = -1 whose n_f is -x in the given order.
const Tensa::Vector3f kRearTriangle[3] = {{-1, -0.5f, 0.5f}, {-1, 0.5f, 0.5f}, {-1, 0.5f, 1.5f}};

class MBVehicleContacts : public MBTest {
protected:
    MBVehicleContacts() { g_nCars = 2; }

    // A sphere with k = 10000 N/m.
    CMultiBodyElement& Ball(const V& pos, double radius = 0.3, const V& vel = {})
    {
        CMultiBodyElement& b = Add(pos, 10);
        b.SetShape(radius, radius, radius, 2);
        b.CalcInertia();
        b.m_dStiffness = 10000;
        b.m_Pos = pos;
        b.m_Vel = vel;
        return b;
    }

    // A car at rest whose body drawing and wheels stand at the origin of the
    // world (reference point 0.5 m high, at y = dy); no wheels.
    static CCar& PlaceCar(int index, double dy = 0)
    {
        CCar& car = g_Cars[index];
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.5;
        car.m_dFrontOverhang = 0.9;
        car.m_dWheelX[0] = 1.35;
        car.m_dCogHeight = 0.5;
        car.m_DynParams.SetPos(0, dy, 0.5);
        return car;
    }

    // A sphere fixed to the vehicle body x m ahead of its reference point,
    // k = 20000 N/m, h = 0.1, friction 0.5.
    static CROEllipsoid BodySphere(double radius, double x)
    {
        CROEllipsoid e;
        e.SetShape(radius, radius, radius, 2);
        e.m_InitPos = {x, 0, 0};
        e.m_dStiffness = 20000;
        e.m_dHysteresis = 0.1;
        e.m_dFrictionGround = 0.5;
        e.m_nWheelIndex = CROEllipsoid::kBodyEllipsoid;
        return e;
    }

    // Two wheels of radius 0.3 and width 0.2 at x = 1.35, y = ±0.75; their
    // centres 0.3 m above the ground.
    static CCar& WheelCar(int index, uint16_t type, int wheels = 2)
    {
        CCar& car = PlaceCar(index);
        car.m_nType = type;
        car.m_nWheels = uint8_t(wheels);
        car.m_dWheelX[1] = 1.35;
        car.m_dWheelY[0] = 0.75;
        car.m_dWheelY[1] = -0.75;
        car.m_dTireRadius[0] = 0.3;
        car.m_WheelData[0].tireWidth = car.m_WheelData[1].tireWidth = 0.2;
        return car;
    }
};

// The unit wheel's tread is 18 flat faces; the one on top spans 80° to 100°,
// so its plane lies r cos 10° above the wheel centre.
const double kTopFace = 0.3 * std::cos(std::numbers::pi / 18);

} // namespace

TEST_F(MBVehicleContacts, BodyAgainstAVehicleEllipsoid)
{
    const struct {
        const char* name;
        double radiusX, radiusY, distance;
        V velX;
        double normal, friction; // on X: -normal along x, +friction along y
        double point;            // the vehicle's record, x from the vehicle
    } cases[] = {
        // Series springs of 10000 N/m over 0.1 m; both points in the middle.
        {"at rest", 0.5, 0.5, 0.9, {}, 1000, 0, 0.45},
        // Separating: the body enters as 0.01 k, the ellipsoid as 0.1 k.
        {"separating", 0.5, 0.5, 0.9, {-0.1, 0, 0}, 2000 * 200 * 0.1 / 2200, 0, 0.4 + 200 * 0.1 / 2200},
        // µ = min(0.6, 0.5); the ramps 10 |v_t| and |v_t| multiply: 0.025.
        {"sliding", 0.5, 0.5, 0.9, {0, -0.05, 0}, 1000, 0.025 * 0.5 * 1000, 0.45},
        {"sliding fast", 0.5, 0.5, 0.9, {0, -2, 0}, 1000, 0.5 * 1000, 0.45},
        // The search starts on the ellipsoid when it is the larger one.
        {"larger ellipsoid", 0.2, 1.0, 1.1, {}, 1000, 0, 0.15},
        {"overlap below 1e-4", 0.5, 0.5, 0.99995, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nCars = 1;
        system.Clear();
        system.m_nFlags = CMBSystem::kFlagEllipsoidContact;
        CCar& car = g_Cars[0];
        car.m_DynParams.SetPos(0, 0, 5);
        car.m_Rollover.AddEllipsoid(BodySphere(c.radiusY, c.distance));
        CMultiBodyElement& x = Ball({0, 0, 5}, c.radiusX, c.velX);
        x.m_dStiffness = 20000;
        system.DetectContacts();

        ExpectNear(x.m_ContactForceSum, {-c.normal, c.friction, 0}, 1e-6);
        ASSERT_EQ(car.m_MBContactForces.Size(), c.normal > 0 ? 1u : 0u);
        if (c.normal == 0) continue;
        ExpectNear(car.m_MBContactForces[0].force, {c.normal, -c.friction, 0}, 1e-6);
        ExpectNear(car.m_MBContactForces[0].point, {c.point, 0, 0}, 1e-6);
    }
}

TEST_F(MBVehicleContacts, EllipsoidsOnlyWithTheirFlagAndForEnabledBodies)
{
    const struct {
        const char* name;
        uint32_t flags;
        int32_t enabled;
        bool touched;
    } cases[] = {
        {"flag 8", CMBSystem::kFlagEllipsoidContact, 1, true},
        {"flag 8, contact off", CMBSystem::kFlagEllipsoidContact, 0, false},
        {"without flag 8 the faces are tested instead", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nCars = 1;
        system.Clear();
        system.m_nFlags = c.flags;
        CCar& car = PlaceCar(0);
        car.m_DynParams.SetPos(0, 0, 5);
        car.m_Rollover.AddEllipsoid(BodySphere(0.5, 0.9));
        CMultiBodyElement& x = Ball({0, 0, 5}, 0.5);
        x.m_nContactEnabled = c.enabled;
        system.DetectContacts();
        EXPECT_EQ(x.m_nContact, c.touched);
        EXPECT_EQ(car.m_MBContactForces.Size(), c.touched ? 1u : 0u);
    }
}

TEST_F(MBVehicleContacts, BodyOnAWheel)
{
    const double half = std::numbers::pi / 2;
    const struct {
        const char* name;
        uint16_t type;
        int wheels;
        double steer; // both wheels [rad]
        V where;      // plan position of the body
        V vel;
        V force; // on the body
    } cases[] = {
        // Approaching: k |Z| = 10000 * 0.05; at rest the face unloads with h.
        {"approaching", 0, 2, 0, {1.35, 0.75, 0}, {0, 0, -0.01}, {0, 0, 500}},
        {"at rest", 0, 2, 0, {1.35, 0.75, 0}, {}, {0, 0, 50}},
        // Friction to cars 0.6 at half its ramp.
        {"sliding", 0, 2, 0, {1.35, 0.75, 0}, {0.05, 0, -0.01}, {-0.5 * 0.6 * 500, 0, 500}},
        {"creeping below 1 mm/s", 0, 2, 0, {1.35, 0.75, 0}, {0.0005, 0, -0.01}, {0, 0, 500}},
        {"wall", 2, 2, 0, {1.35, 0.75, 0}, {0, 0, -0.01}, {}},
        {"tree or pole", 3, 2, 0, {1.35, 0.75, 0}, {0, 0, -0.01}, {}},
        {"occupant", 8, 2, 0, {1.35, 0.75, 0}, {0, 0, -0.01}, {}},
        {"pedestrian", 11, 2, 0, {1.35, 0.75, 0}, {0, 0, -0.01}, {}},
        {"no wheels", 0, 0, 0, {1.35, 0.75, 0}, {0, 0, -0.01}, {}},
        // Turned by 90°, the turntable puts wheel 0 at (x - y, 0).
        {"turntable turned", 6, 2, half, {0.6, 0, 0}, {0, 0, -0.01}, {0, 0, 500}},
        {"steered axle of a car", 0, 2, half, {0.6, 0, 0}, {0, 0, -0.01}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nCars = 1;
        system.Clear();
        CCar& car = WheelCar(0, c.type, c.wheels);
        car.m_Sim.steer[0] = car.m_Sim.steer[1] = c.steer;
        // 5 cm into the top of the tread.
        const V centre(c.where.x, c.where.y, 0.3 + kTopFace + 0.25);
        CMultiBodyElement& b = Ball(centre, 0.3, c.vel);
        system.DetectContacts();
        ExpectNear(b.m_ContactForceSum, c.force, 0.01);
        const bool touched = c.force.z != 0;
        ASSERT_EQ(car.m_MBContactForces.Size(), touched ? 1u : 0u);
        if (!touched) continue;
        // The record acts at the deepest point, the body's load at the surface.
        ExpectNear(car.m_MBContactForces[0].force, -c.force, 0.01);
        ExpectNear(car.m_MBContactForces[0].point, V(c.where.x, c.where.y, 0.3 + kTopFace - 0.05 - 0.5), 1e-6);
        ExpectNear(b.m_ContactScratchForce, c.force, 0.01);
        ExpectNear(b.m_ContactScratchLever, {0, 0, -0.25}, 1e-6);
    }
}

TEST_F(MBVehicleContacts, WheelsFollowTheirSpringsAndTheVehicle)
{
    // A wheel lifted 0.1 m by its suspension, its spring 0.02 m down at rest:
    // the centre shows the smaller of the two drops.
    const struct {
        const char* name;
        double travel, staticLoad;
        V offset, carPos;
        double yaw;
        V where; // plan position of the wheel centre
        double lift;
    } cases[] = {
        {"travel within the static deflection", 0.01, 600, {}, {}, 0, {1.35, 0.75, 0}, -0.01},
        {"travel beyond the static deflection", 0.1, 600, {}, {}, 0, {1.35, 0.75, 0}, -0.02},
        {"spring stretched", -0.05, 600, {}, {}, 0, {1.35, 0.75, 0}, 0.05},
        {"suspension offset", 0, 0, {0.1, 0.05, 0.02}, {}, 0, {1.45, 0.8, 0}, 0.02},
        {"vehicle moved and turned", 0, 0, {}, {10, 5, 0}, std::numbers::pi / 2, {10 - 0.75, 5 + 1.35, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nCars = 1;
        system.Clear();
        CCar& car = WheelCar(0, 0);
        car.m_WheelState[0].travel = c.travel;
        car.m_dStaticLoad[0] = c.staticLoad;
        car.m_WheelData[0].stiffness = 30000;
        car.m_Sim.wheelOffset[0] = c.offset;
        car.m_DynParams.SetPos(c.carPos.x, c.carPos.y, 0.5);
        car.m_DynParams.SetPhi(0, 0, c.yaw);
        CMultiBodyElement& b = Ball({c.where.x, c.where.y, 0.3 + c.lift + kTopFace + 0.25}, 0.3, {0, 0, -0.01});
        system.DetectContacts();
        ExpectNear(b.m_ContactForceSum, {0, 0, 500}, 0.01);
    }
}

TEST_F(MBVehicleContacts, FacesPushOneOrBothWays)
{
    const struct {
        const char* name;
        int32_t frontAndBack;
        V vel;
        V force;
    } cases[] = {
        // 0.05 m on the n_f side: with two-sided faces pushed along n_f by
        // the 0.25 m its far side reaches in, with one-sided faces along -n_f.
        {"two-sided", 1, {}, {-2500, 0, 0}},
        {"one-sided", 0, {}, {3500, 0, 0}},
        // Friction to cars 0.6 at half its ramp.
        {"sliding", 0, {0, 0.05, 0}, {3500, -0.5 * 0.6 * 3500, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nCars = 1;
        system.Clear();
        CCar& car = PlaceCar(0);
        car.m_pDxfCar3D = std::make_unique<Zeichna::CDxfDraw>();
        AddFace(*car.m_pDxfCar3D, kFrontFace);
        CMultiBodyElement& b = Ball({0.95, 0, 1}, 0.3, c.vel);
        b.m_dHysteresis = 1;
        b.bFrontAndBackCarContact = c.frontAndBack;
        system.DetectContacts();
        ExpectNear(b.m_ContactForceSum, c.force, 1e-6);
        ASSERT_EQ(car.m_MBContactForces.Size(), 1u);
        ExpectNear(car.m_MBContactForces[0].force, -c.force, 1e-6);
    }
}

TEST_F(MBVehicleContacts, SystemVehicleIndexChoosesTheFacesOnly)
{
    const struct {
        const char* name;
        int32_t vehicle;
        bool face0, face1;
    } cases[] = {
        {"all vehicles", -1, true, true},
        {"vehicle 1", 1, false, true},
        {"vehicle 0", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nCars = 2;
        system.Clear();
        system.m_nOccupantCar = c.vehicle;
        CCar& car0 = WheelCar(0, 0);
        CCar& car1 = PlaceCar(1, 5);
        for (CCar* car : {&car0, &car1}) {
            car->m_pDxfCar3D = std::make_unique<Zeichna::CDxfDraw>();
            AddFace(*car->m_pDxfCar3D, kFrontFace);
        }
        CMultiBodyElement& at0 = Ball({0.95, 0, 1});
        CMultiBodyElement& at1 = Ball({0.95, 5, 1});
        CMultiBodyElement& onWheel = Ball({1.35, 0.75, 0.3 + kTopFace + 0.25}, 0.3, {0, 0, -0.01});
        system.DetectContacts();
        EXPECT_EQ(at0.m_nContact, c.face0);
        EXPECT_EQ(at1.m_nContact, c.face1);
        EXPECT_EQ(onWheel.m_nContact, 1);
    }
}

TEST_F(MBVehicleContacts, DrawingFacesFlagTakesTheModelOrTheTimedDrawing)
{
    const struct {
        const char* name;
        uint32_t flags;
        bool triangle, timed;
        int32_t winding;
        double atFront, atRear; // forces along x
    } cases[] = {
        {"body drawing", 0, true, true, 1, 3500, 0},
        {"model triangle", CMBSystem::kFlagDrawingContact, true, true, 1, 0, 3500},
        // Reversed, the triangle's n_f is +x: the body is pushed along -x.
        {"model triangle wound the other way", CMBSystem::kFlagDrawingContact, true, false, 0, 0, -2500},
        {"timed drawing", CMBSystem::kFlagDrawingContact, false, true, 1, 0, 3500},
        {"no model and no timed drawing", CMBSystem::kFlagDrawingContact, false, false, 1, 3500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nCars = 1;
        system.Clear();
        system.m_nFlags = c.flags;
        CCar& car = PlaceCar(0);
        car.m_pDxfCar3D = std::make_unique<Zeichna::CDxfDraw>();
        AddFace(*car.m_pDxfCar3D, kFrontFace);
        car.m_DxfTime.Create();
        if (c.triangle) {
            C3DCarModel& model = car.m_DxfTime.GetData()->m_3DModel;
            // Eight floats a vertex; only the positions matter here.
            for (const Tensa::Vector3f& p : kRearTriangle)
                model.m_BodyVertices.push_back({p.x, p.y, p.z, 0, 0, 1, 0, 0});
            model.m_nBodyTriangles = 1;
            model.m_nWinding = c.winding;
        }
        if (c.timed) {
            const Tensa::Vector3f& a = kRearTriangle[0];
            const Tensa::Vector3f& b = kRearTriangle[1];
            const Tensa::Vector3f& d = kRearTriangle[2];
            AddFace(*car.m_DxfTime.AddDrawing(), {a, b, d, a});
        }
        CMultiBodyElement& front = Ball({0.95, 0, 1});
        CMultiBodyElement& rear = Ball({-1.05, 0.2, 0.8});
        front.m_dHysteresis = rear.m_dHysteresis = 1;
        system.DetectContacts();
        EXPECT_NEAR(front.m_ContactForceSum.x, c.atFront, 1e-6);
        EXPECT_NEAR(rear.m_ContactForceSum.x, c.atRear, 1e-6);
    }
}
