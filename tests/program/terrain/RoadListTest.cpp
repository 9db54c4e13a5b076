#include "platform/fw/Profile.h"
#include "program/terrain/RoadList.h"
#include "program/terrain/RoadParams.h"
#include "program/terrain/SlopePolygonList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using Tensa::Vector3d;

namespace {

math::Array1<double> Knots01()
{
    math::Array1<double> k(1, 2);
    k(1) = 0;
    k(2) = 1;
    return k;
}

// A flat bilinear patch at height z over x0..x1 with u along +x and v
// running from y = y0 to y = y1.
util::ref_ptr<Geom::BSplineSurface> Patch(double x0, double x1, double y0, double y1, double z)
{
    math::Array2<gp::Pnt> poles(1, 2, 1, 2);
    poles(1, 1) = {x0, y0, z};
    poles(1, 2) = {x0, y1, z};
    poles(2, 1) = {x1, y0, z};
    poles(2, 2) = {x1, y1, z};
    return new Geom::BSplineSurface(poles, Knots01(), Knots01(), math::Array1<int>(1, 2, 2),
                                    math::Array1<int>(1, 2, 2), 1, 1);
}

class GroundQuery : public ::testing::Test {
protected:
    // Roads read their defaults from the profile.
    GroundQuery() { fw::SetAppProfile(&m_profile); }
    ~GroundQuery() override { fw::SetAppProfile(nullptr); }

    fw::Profile m_profile;
    RoadList m_roads;
    TerrainLists m_terrain;

    util::ref_ptr<CRoadParams> Road(double z)
    {
        util::ref_ptr<CRoadParams> road(new CRoadParams);
        road->m_bUseBSplineSurface = 1;
        // Carriageway: v from the left edge (+y) to the right edge.
        road->SetSurface(CRoadParams::SurfaceRoad, Patch(0, 10, 2, -2, z));
        return road;
    }
};

} // namespace

TEST_F(GroundQuery, FlatGroundWithoutRoadsOrPolygons)
{
    Vector3d point(9, 9, 9), normal(9, 9, 9);
    EXPECT_FALSE(m_roads.GetGroundHeight(Vector3d(3, 4, 17), &point, &normal));
    EXPECT_EQ(point, Vector3d(3, 4, 0));
    EXPECT_EQ(normal, Vector3d(0, 0, 1));
    EXPECT_FALSE(m_roads.GetGroundHeight(Vector3d(3, 4, 17), nullptr, nullptr));

    // An empty list leaves the caller's plane result as it was.
    double parameter = 1.25;
    normal = Vector3d(0.1, 0.2, 0.3);
    EXPECT_FALSE(m_roads.IntersectGround(Vector3d(0, 0, 1), Vector3d(0, 0, -1), &parameter, nullptr, &normal));
    EXPECT_EQ(parameter, 1.25);
    EXPECT_EQ(normal, Vector3d(0.1, 0.2, 0.3));
}

TEST_F(GroundQuery, SlopePolygonPlane)
{
    // z = (x + 10)·tan a over the square around the origin.
    const double a = 0.1;
    SlopePolygon* p = g_SlopePolygons.AddFlatPolygon(0.0);
    for (const auto& [x, y] : {std::pair{-10.0, -10.0}, {10.0, -10.0}, {10.0, 10.0}, {-10.0, 10.0}}) p->AddPoint(x, y);
    p->SetSlope(a, 0.0);
    Vector3d point, normal;
    EXPECT_TRUE(m_roads.GetGroundHeight(Vector3d(3, 4, 0), &point, &normal));
    EXPECT_NEAR(point.z, 13 * std::tan(a), 1e-12);
    EXPECT_NEAR(normal.x, -std::sin(a), 1e-12);
    EXPECT_NEAR(normal.z, std::cos(a), 1e-12);

    // A polygon whose entity normal lies flat counts as absent.
    p->SetNormal(Tensa::Vector3f(1, 0, 0));
    EXPECT_FALSE(m_roads.GetGroundHeight(Vector3d(3, 4, 0), &point, &normal));
    EXPECT_EQ(point, Vector3d(3, 4, 0));
}

TEST_F(GroundQuery, NewestRoadAnswersAndCarriagewayBeforeSlopes)
{
    util::ref_ptr<CRoadParams> older = Road(1.0);
    util::ref_ptr<CRoadParams> newer = Road(2.0);
    Vector3d point, normal;
    ASSERT_TRUE(m_roads.GetGroundHeight(Vector3d(5, 0, 0), &point, &normal));
    EXPECT_NEAR(point.z, 2.0, 1e-9);
    EXPECT_NEAR(normal.z, 1.0, 1e-12);

    // A road without surfaces is skipped by both queries.
    newer->m_bUseBSplineSurface = 0;
    ASSERT_TRUE(m_roads.GetGroundHeight(Vector3d(5, 0, 0), &point, nullptr));
    EXPECT_NEAR(point.z, 1.0, 1e-9);

    // Within one road the carriageway wins over a slope lying under it.
    older->SetSurface(CRoadParams::SurfaceLeftSlope, Patch(0, 10, -3, 3, 5.0));
    ASSERT_TRUE(m_roads.GetGroundHeight(Vector3d(5, 0, 0), &point, nullptr));
    EXPECT_NEAR(point.z, 1.0, 1e-9);
    // Beside the carriageway the left slope answers, its normal upwards too.
    ASSERT_TRUE(m_roads.GetGroundHeight(Vector3d(5, 2.5, 0), &point, &normal));
    EXPECT_NEAR(point.z, 5.0, 1e-9);
    EXPECT_NEAR(normal.z, 1.0, 1e-12);

    // Outside every surface the flat ground answers.
    EXPECT_FALSE(m_roads.GetGroundHeight(Vector3d(20, 0, 0), &point, nullptr));

    // The wheel's suspension line downwards from 3 m hits the older road at 2 m.
    double parameter = -1;
    ASSERT_TRUE(m_roads.IntersectGround(Vector3d(5, 0, 3), Vector3d(0, 0, -2), &parameter, &point, &normal));
    EXPECT_NEAR(parameter, 2.0, 1e-9);
    EXPECT_NEAR(point.z, 1.0, 1e-9);
}

TEST_F(GroundQuery, RoadIdsAndListOrder)
{
    EXPECT_EQ(m_roads.NewRoadId(), 32000);
    util::ref_ptr<CRoadParams> first(new CRoadParams);
    first->m_nRoadId = 32000;
    util::ref_ptr<CRoadParams> second(new CRoadParams);
    second->m_nRoadId = 32003;
    EXPECT_EQ(m_roads.NewRoadId(), 32006);
    EXPECT_EQ(m_roads.GetCount(), 2u);
    EXPECT_EQ(m_roads.GetHead(), first.get());
    EXPECT_EQ(m_roads.GetTail(), second.get());

    // A copy joins at the tail with the same id.
    util::ref_ptr<CRoadParams> copy(new CRoadParams(*second));
    EXPECT_EQ(m_roads.GetTail(), copy.get());
    copy = nullptr;
    second = nullptr;
    EXPECT_EQ(m_roads.GetCount(), 1u);
    EXPECT_EQ(m_roads.GetTail(), first.get());
    EXPECT_EQ(m_roads.NewRoadId(), 32003);
}
