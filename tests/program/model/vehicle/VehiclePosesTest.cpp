/*
 * Checks how a vehicle's state becomes a pose and how the pose becomes matrices and scene nodes.
 * DXCarParams::Update copies a live car or a stored step, AddVehiclePose sorts poses by depth into
 * a set, and VehicleWorldMatrix and WheelTyreMatrices place the body and its tyres. The matrix
 * tests send a few points through Apply and compare where they land, which shows the direction of
 * every turn. The fixture's car lives in the global g_Cars[0], with even wheels on the left at
 * positive y and odd ones on the right.
 */
#include "program/scene/SceneNode.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DXCarParams.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Where a row-vector matrix carries a point.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z)
{
    // Row vectors multiply from the left, so the fourth row holds the translation. A product of
    // such matrices applies the left factor first.
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
            x * m._13 + y * m._23 + z * m._33 + m._43};
}

void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// A camera at the origin looking along +x: view column 3 is (1, 0, 0).
D3DXMATRIX ViewAlongX()
{
    // World y becomes view x and world z becomes view y. The depth of a point is then just its x
    // distance from the camera, which keeps the expected values easy to read.
    D3DXMATRIX v;
    v.m[0][2] = 1;
    v.m[1][0] = 1;
    v.m[2][1] = 1;
    v.m[3][3] = 1;
    return v;
}

class VehiclePoses : public CarTest {
protected:
    // Two axles, four wheels, 0.3 m tyres 0.2 m wide.
    CCar& TwoAxleCar(int type = 0)
    {
        CCar& car = g_Cars[0];
        car.m_nType = static_cast<uint16_t>(type);
        car.m_nWheels = 4;
        // Wheels 0 and 1 are the front axle, 2.5 m ahead of the rear one at x = 0.
        const double x[4] = {2.5, 2.5, 0, 0};
        const double y[4] = {0.8, -0.8, 0.8, -0.8};
        for (int i = 0; i < 4; ++i) {
            car.m_dWheelX[i] = x[i];
            car.m_dWheelY[i] = y[i];
            car.m_WheelData[i].tireWidth = 0.2;
        }
        car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.3;
        return car;
    }
};

TEST_F(VehiclePoses, UpdateFillsTheWheelsInUseAndZeroesTheRest)
{
    CCar& car = TwoAxleCar();
    car.m_dLocalTime = 1.25;
    car.m_Sim.forceFlags = 0x402;
    car.GetDynParams().SetPhi(0.1, 0.2, 0.3);
    for (int i = 0; i < kMaxWheels; ++i) {
        car.m_Sim.steer[i] = 0.01 * (i + 1);
        car.m_WheelState[i].travel = 0.02;
        car.m_WheelState[i].phi = 3.0;
        car.m_Sim.wheelOffset[i] = Tensa::Vector3d(0.1, 0.2, 0.3);
    }
    DXCarParams pose;
    // Filled with 9 beforehand, so that the zero in slot 4 shows Update cleared the unused wheels
    // and did not merely leave them alone.
    std::fill(pose.m_fSteer, pose.m_fSteer + kPoseWheels, 9.0f);
    pose.Update(car);
    EXPECT_EQ(pose.m_nState, 0x402);
    EXPECT_DOUBLE_EQ(pose.m_dTime, 1.25);
    EXPECT_FLOAT_EQ(pose.m_vPhi[2], 0.3f);
    EXPECT_FLOAT_EQ(pose.m_fSteer[3], 0.04f);
    EXPECT_FLOAT_EQ(pose.m_fSpin[3], 3.0f);
    EXPECT_FLOAT_EQ(pose.m_vWheelOffset[3][2], 0.3f);
    EXPECT_EQ(pose.m_fSteer[4], 0.0f);
    EXPECT_EQ(pose.m_fTravel[39], 0.0f);
    EXPECT_EQ(pose.m_vWheelOffset[4][0], 0.0f);

    // A stored step with a broken wheel count gives no wheels.
    CDataSet set;
    set.time = 2.0;
    set.forceMode = 7;
    // A negative count is treated as zero, so the steering angle of 0.5 is not copied. A count of
    // 100 is cut to the forty slots, and the angle comes through.
    set.wheels = -3;
    set.steer[0] = 0.5;
    pose.Update(set);
    EXPECT_EQ(pose.m_nState, 7);
    EXPECT_DOUBLE_EQ(pose.m_dTime, 2.0);
    EXPECT_EQ(pose.m_fSteer[0], 0.0f);
    set.wheels = 100; // more than the slots: all forty, none beyond
    pose.Update(set);
    EXPECT_FLOAT_EQ(pose.m_fSteer[0], 0.5f);
}

TEST_F(VehiclePoses, SetIsNearestFirstAndKeepsEqualKeysOnce)
{
    const D3DXMATRIX view = ViewAlongX();
    const D3DXVECTOR3 eye(0, 0, 0);
    VehiclePoseSet poses;
    CDataSet a;
    a.pos = Tensa::Vector3d(10, 0, 0);
    a.time = 1.0;
    CDataSet behind = a;
    behind.pos.x = -5;
    CDataSet later = a;
    later.time = 2.0; // standing still at another time
    EXPECT_TRUE(AddVehiclePose(poses, 3, a, view, eye));
    EXPECT_FALSE(AddVehiclePose(poses, 3, a, view, eye));
    EXPECT_TRUE(AddVehiclePose(poses, 3, later, view, eye));
    EXPECT_TRUE(AddVehiclePose(poses, 1, a, view, eye));
    EXPECT_TRUE(AddVehiclePose(poses, 5, behind, view, eye));
    ASSERT_EQ(poses.size(), 4u);
    std::vector<std::pair<int, double>> order;
    for (const DXCarParams& p : poses) order.emplace_back(p.m_nCar, p.m_dTime);
    // Depth decides first, then the vehicle number, then the time. The pose behind the camera has
    // depth -5 and so comes before the three at depth 10. The repeated pose of vehicle 3 matches
    // in all of these and is refused.
    const std::vector<std::pair<int, double>> expected{{5, 1.0}, {1, 1.0}, {3, 1.0}, {3, 2.0}};
    EXPECT_EQ(order, expected);
    EXPECT_FLOAT_EQ(poses.begin()->m_fDepth, -5.0f);

    // Depth is measured from the camera's position, not the origin.
    const float pos[3] = {4, 7, 1};
    // Only the x distance counts with this view: 4 - 1 = 3.
    EXPECT_FLOAT_EQ(PoseDepth(pos, view, D3DXVECTOR3(1, 2, 3)), 3.0f);
}

TEST_F(VehiclePoses, VehicleOriginLiesTheCogHeightBelowAlongTheVehicleAxis)
{
    DXCarParams pose;
    pose.m_vPos[0] = 5;
    pose.m_vPos[1] = 1;
    pose.m_vPos[2] = 0.6f;
    pose.m_vPhi[0] = kPi / 2; // rolled onto its side: vehicle z is world -y
    const D3DXMATRIX w = VehicleWorldMatrix(pose, 0.6);
    // The stored position is the centre of gravity. With vehicle z along world -y, going 0.6 m
    // down the vehicle's axis moves the origin from y = 1 to 1.6, and a point 1 m up from there
    // lands at 0.6.
    ExpectNear(Apply(w, 0, 0, 0), 5, 1.6f, 0.6f, "origin");
    ExpectNear(Apply(w, 0, 0, 1), 5, 0.6f, 0.6f, "roof direction");
}

struct WheelCase {
    const char* name;
    int wheel;
    float steer, spin;
    // Unit-wheel points (0,0,0), (0,1,0) and (1,0,0) in the vehicle frame.
    float c[3], side[3], fwd[3];
};

TEST_F(VehiclePoses, WheelMatricesTurnRightWheelsAndSpinThemBackwards)
{
    CCar& car = TwoAxleCar();
    // w is half the tyre width of 0.2 m: y = 1 on the unit wheel lies on the outer face of the
    // tyre. That is 0.9 on the left and -0.9 on the right, because right wheels are turned half
    // round.
    const float r = 0.3f, w = 0.1f;
    const WheelCase cases[] = {
        {"left straight", 0, 0, 0, {2.5f, 0.8f, r}, {2.5f, 0.8f + w, r}, {2.5f + r, 0.8f, r}},
        {"right straight", 1, 0, 0, {2.5f, -0.8f, r}, {2.5f, -0.8f - w, r}, {2.5f - r, -0.8f, r}},
        {"left steered", 0, kPi / 2, 0, {2.5f, 0.8f, r}, {2.5f - w, 0.8f, r}, {2.5f, 0.8f + r, r}},
        // Rolling forward carries the front of the tyre down on both sides;
        // the right wheel's own x points backwards, so it goes up.
        {"left spun", 2, 0, kPi / 2, {0, 0.8f, r}, {0, 0.8f + w, r}, {0, 0.8f, 0}},
        {"right spun", 3, 0, kPi / 2, {0, -0.8f, r}, {0, -0.8f - w, r}, {0, -0.8f, 2 * r}},
    };
    for (const WheelCase& k : cases) {
        DXCarParams pose;
        pose.m_fSteer[k.wheel] = k.steer;
        pose.m_fSpin[k.wheel] = k.spin;
        // Room for two matrices, as a wheel with twin tyres fills both. The return value says how
        // many were written.
        D3DXMATRIX m[2];
        ASSERT_EQ(WheelTyreMatrices(car, pose, k.wheel, m), 1) << k.name;
        ExpectNear(Apply(m[0], 0, 0, 0), k.c[0], k.c[1], k.c[2], k.name);
        ExpectNear(Apply(m[0], 0, 1, 0), k.side[0], k.side[1], k.side[2], k.name);
        ExpectNear(Apply(m[0], 1, 0, 0), k.fwd[0], k.fwd[1], k.fwd[2], k.name);
    }
}

TEST_F(VehiclePoses, TravelIsLimitedByStaticCompressionAndOffsetsMoveTheWheel)
{
    CCar& car = TwoAxleCar();
    car.m_WheelData[2].stiffness = 100000;
    car.m_dStaticLoad[2] = 4000; // 4 cm static compression
    DXCarParams pose;
    pose.m_fTravel[2] = -0.1f; // compressed: the wheel rises into the body
    pose.m_vWheelOffset[2][0] = 0.05f;
    pose.m_vWheelOffset[2][1] = -0.02f;
    pose.m_vWheelOffset[2][2] = 0.01f;
    D3DXMATRIX m[2];
    WheelTyreMatrices(car, pose, 2, m);
    // The height is offset 0.01 + radius 0.3 + rise 0.1 = 0.41 m, with the compression taken in
    // full. Below, an unloading of 0.1 m is cut to 4000 / 100000 = 0.04 m, which leaves 0.27 m.
    ExpectNear(Apply(m[0], 0, 0, 0), 0.05f, 0.78f, 0.01f + 0.3f + 0.1f, "compressed");
    pose.m_fTravel[2] = 0.02f; // unloading drops the wheel ...
    WheelTyreMatrices(car, pose, 2, m);
    EXPECT_NEAR(Apply(m[0], 0, 0, 0).z, 0.01f + 0.3f - 0.02f, 1e-6f);
    pose.m_fTravel[2] = 0.1f; // ... no further than the static compression
    WheelTyreMatrices(car, pose, 2, m);
    EXPECT_NEAR(Apply(m[0], 0, 0, 0).z, 0.01f + 0.3f - 0.04f, 1e-6f);
}

TEST_F(VehiclePoses, TwinTyresSitTheTwinDistanceFurtherInOnBothSides)
{
    CCar& car = TwoAxleCar();
    for (int i = 2; i < 4; ++i) {
        car.m_WheelData[i].twinTires = 1;
        car.m_WheelData[i].twinSpacing = 0.25;
    }
    DXCarParams pose;
    D3DXMATRIX m[2];
    ASSERT_EQ(WheelTyreMatrices(car, pose, 2, m), 2);
    // The outer tyre keeps the wheel's own place and comes first. The second sits at 0.8 - 0.25 =
    // 0.55 m, and at -0.55 m on the right, so the distance is measured towards the middle on both
    // sides.
    ExpectNear(Apply(m[1], 0, 0, 0), 0, 0.55f, 0.3f, "left twin");
    ASSERT_EQ(WheelTyreMatrices(car, pose, 3, m), 2);
    ExpectNear(Apply(m[0], 0, 0, 0), 0, -0.8f, 0.3f, "right outer");
    ExpectNear(Apply(m[1], 0, 0, 0), 0, -0.55f, 0.3f, "right twin");
}

TEST_F(VehiclePoses, TurntableAxleFollowsTheTurntableAndIgnoresOffsets)
{
    CCar& car = TwoAxleCar(6);
    DXCarParams pose;
    for (int i = 0; i < 4; ++i) {
        // All wheels get the same angle and offsets, so any difference between the axles comes
        // from the turntable. The front wheel moves to x = 2.5 - 0.8 = 1.7 and stays at height
        // 0.3; the rear one turns on the spot and takes its offsets of 1 m.
        pose.m_fSteer[i] = kPi / 2;
        pose.m_vWheelOffset[i][0] = 1;
        pose.m_vWheelOffset[i][2] = 1;
    }
    D3DXMATRIX m[2];
    WheelTyreMatrices(car, pose, 0, m);
    // Turned a quarter round the axle's middle: the left wheel lies behind it.
    ExpectNear(Apply(m[0], 0, 0, 0), 2.5f - 0.8f, 0, 0.3f, "turntable left");
    WheelTyreMatrices(car, pose, 2, m);
    ExpectNear(Apply(m[0], 0, 0, 0), 1, 0.8f, 1.3f, "rear axle keeps its offsets");
}

TEST_F(VehiclePoses, NodesCloneThePrototypesOneWheelPerTyreAndNoneForObjectsWithoutWheels)
{
    CCar& car = TwoAxleCar();
    car.m_WheelData[3].twinTires = 1;
    car.m_pNodes[0] = new dx::SceneNode;
    car.m_pNodes[1] = new dx::SceneNode;
    // The child also tells the two wheel prototypes apart: a copy with one child came from the
    // simple wheel, and a copy with none from the detailed one.
    car.m_pNodes[1]->AddChild(new dx::SceneNode); // the simple wheel has one child
    car.m_pNodes[2] = new dx::SceneNode;
    DXCarParams pose;

    util::ref_ptr<dx::SceneNode> body = car.CreateCarNode(pose);
    ASSERT_TRUE(body);
    EXPECT_NE(body.get(), car.m_pNodes[0].get());
    car.CreateWheelNodes(*body, pose, 0);
    // Four wheels and one twin tyre make five nodes. The body prototype has no children, so the
    // count is made up of wheels alone.
    ASSERT_EQ(body->GetChildCount(), 5);
    EXPECT_EQ(body->GetFirstChild()->GetChildCount(), 1);
    // The prototype must stay without a parent. Had it been attached itself instead of a copy, it
    // could not serve the next wheel or the next pose.
    EXPECT_EQ(car.m_pNodes[1]->GetParent(), nullptr);

    util::ref_ptr<dx::SceneNode> detailed = car.CreateCarNode(pose);
    car.CreateWheelNodes(*detailed, pose, 1);
    ASSERT_EQ(detailed->GetChildCount(), 5);
    EXPECT_EQ(detailed->GetFirstChild()->GetChildCount(), 0);

    for (int type : {2, 3, 8, 11}) {
        car.m_nType = static_cast<uint16_t>(type);
        util::ref_ptr<dx::SceneNode> object = car.CreateCarNode(pose);
        car.CreateWheelNodes(*object, pose, 0);
        EXPECT_EQ(object->GetChildCount(), 0) << type;
    }
    // g_Cars outlives the test, so the prototypes are let go here and not left in the global car.
    for (auto& node : car.m_pNodes) node = nullptr;
}

} // namespace
