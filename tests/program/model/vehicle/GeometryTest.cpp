#include "program/model/vehicle/PolygonClip.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <cmath>

namespace {

using Geometry = CarTest;

// Wheelbase 2.7 m, front axle 1.215 m ahead of the centre of gravity, front
// overhang 0.9 m, 4.5 m long and 1.8 m wide: front at 2.115, rear at -2.385.
void Prepare(CCar& car)
{
    CarTest::MakeCar(car);
    car.UserToModel();
}

TEST_F(Geometry, TurningCircle)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    // 2·2.7 / sin 0.3, the rear term cos 0 being the larger.
    EXPECT_NEAR(car.CalcWendekreis(0.3, 0.0), 18.2729, 1e-4);
    EXPECT_NEAR(car.CalcWendekreis(0.0, 0.3), -18.2729, 1e-4);
    EXPECT_EQ(car.CalcWendekreis(0.2, 0.2), 0.0);
    // 2·2.7 / sin(1e-4) is above 10000 m: straight.
    EXPECT_EQ(car.CalcWendekreis(1e-4, 0.0), 0.0);
    car.m_AxleData.axles = 1;
    EXPECT_EQ(car.CalcWendekreis(0.3, 0.0), 0.0);
}

TEST_F(Geometry, RectangleAndDerivedMeasures)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    Tensa::AxisAlignedBox2d box;
    car.GetBodyRect(box);
    EXPECT_NEAR(box.maximum.x, 2.115, 1e-12);
    EXPECT_NEAR(box.minimum.x, -2.385, 1e-12);
    EXPECT_DOUBLE_EQ(box.maximum.y, 0.9);
    EXPECT_TRUE(car.IsPointInRect(2.1, -0.9));
    EXPECT_FALSE(car.IsPointInRect(2.2, 0.0));
    EXPECT_NEAR(car.GetEnclosingRadius(), std::sqrt(2.385 * 2.385 + 0.81), 1e-12);
    EXPECT_NEAR(car.GetVehEdgePoint(3).x, -2.385, 1e-6);
    EXPECT_DOUBLE_EQ(car.GetVehEdgePoint(3).y, -0.9);
    EXPECT_EQ(car.GetVehEdgePoint(4), Tensa::Vector3d());

    Tensa::AffineTransformation3d t;
    car.GetDynParams().SetPos(1, 2, 0.55);
    car.GetCarToWorldTransform(t);
    EXPECT_NEAR(t.translation.z, 0.0, 1e-12);
}

TEST_F(Geometry, RectangleOutlineIsClosed)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    car.GetDynParams().SetPos(10, 5, 0.55);
    car.GetDynParams().SetPhi(0, 0, 3.14159265358979323846 / 2);
    util::PodVector<Tensa::Vector2f> outline;
    car.MyCalcCarBody(outline);
    ASSERT_EQ(outline.Size(), 5u);
    EXPECT_EQ(outline[0], outline[4]);
    // Rear right corner (-2.385, -0.9) turned by 90 degrees.
    EXPECT_NEAR(outline[0].x, 10 + 0.9, 1e-5);
    EXPECT_NEAR(outline[0].y, 5 - 2.385, 1e-5);
}

std::vector<Tensa::Vector3f> Square(float half, bool counterClockwise)
{
    std::vector<Tensa::Vector3f> p = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    if (!counterClockwise) std::reverse(p.begin(), p.end());
    return p;
}

TEST_F(Geometry, DrawnOutlineAlwaysRunsCounterClockwise)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    for (bool ccw : {true, false}) {
        car.UpdateCarContactShape(Square(1, ccw), {}, {});
        ASSERT_EQ(car.m_ContactOutline.Size(), 4u);
        EXPECT_GT(SignedAreaTwice(car.m_ContactOutline), 0.0) << ccw;
    }
    // Drawn clockwise: the reversal alone, as before.
    const auto cw = Square(1, false);
    EXPECT_EQ(car.m_ContactOutline[0], Tensa::Vector2f(cw[3].x, cw[3].y));

    // An outline drawn counter-clockwise now finds the overlap as clip polygon.
    car.UpdateCarContactShape(Square(1, true), {}, {});
    util::PodVector<Tensa::Vector2f> mine, other, overlap;
    car.MyCalcCarBody(mine);
    ASSERT_EQ(mine.Size(), 5u);
    for (const auto& p : Square(0.5, true)) other.PushBack({p.x + 1, p.y});
    ClipPolygonConvex(other, mine, overlap);
    EXPECT_FALSE(overlap.Empty());
}

TEST_F(Geometry, OutlineFromLayer256WhenLayer255IsEmpty)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    car.UpdateCarContactShape({}, Square(2, false), {});
    EXPECT_EQ(car.m_ContactOutline.Size(), 4u);
    EXPECT_FLOAT_EQ(car.m_ContactOutline[0].x, -2.0f);
}

TEST_F(Geometry, CrushProfileOfFrontalDamage)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    // The body rectangle as drawn outline.
    const std::vector<Tensa::Vector3f> body = {
        {2.115f, -0.9f, 0}, {2.115f, 0.9f, 0}, {-2.385f, 0.9f, 0}, {-2.385f, -0.9f, 0}};
    // The front pushed in by 0.3 m; the line reaches 0.05 m beyond the left
    // side, so that no probe runs through a corner of the polygons.
    const std::vector<Tensa::Vector3f> deform = {{1.815f, -0.9f, 0}, {1.815f, 0.05f, 0}, {1.815f, 0.95f, 0}};
    car.UpdateCarContactShape(body, {}, deform);
    ASSERT_FALSE(car.m_DeformedOutline.Empty());
    // Position 0 and nine steps of 1.85 m / 10.
    ASSERT_EQ(car.m_CrushProfile.Size(), 10u);
    EXPECT_EQ(car.m_Rurov3.count, 11);
    EXPECT_DOUBLE_EQ(car.m_Rurov3.C[0], 0.0);
    for (int i = 1; i < 10; ++i) {
        EXPECT_NEAR(car.m_Rurov3.L[i], 0.185 * i, 1e-5);
        EXPECT_NEAR(car.m_Rurov3.C[i], 0.3, 1e-5) << i;
    }
    EXPECT_NEAR(car.m_Rurov3.L[10], 1.85, 1e-5);
    EXPECT_EQ(car.m_Rurov3.C[10], 0.0);

    // A line of two points leaves the measuring points as they are.
    car.m_Rurov3.count = 7;
    car.CalcDeformationProfile({{1.8f, 0, 0}, {1.8f, 0.5f, 0}});
    EXPECT_EQ(car.m_Rurov3.count, 7);
}

} // namespace
