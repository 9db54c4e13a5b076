/*
 * Checks that each terrain polygon keeps four things in step: its outline, used for point lookup,
 * its plane, its slope angles, and the 3D polyline a user can edit. The tests add polygons to a
 * list, change them through the list or the polygon, then read the result back by height, normal,
 * vertex or lookup. The lists come from a fixture, and a small helper adds the squares that many
 * of the tests start from. Heights follow from a plane with an upward normal, so a level polygon's
 * plane constant is its height. Lookup depends on the order in which polygons were added.
 */
#include "platform/fw/Profile.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "zeichna/entities/DxfSolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {

// Adds a level square with friction 0.5. With the normal (0, 0, 1) the plane constant z is the
// height everywhere. The vertices run counter-clockwise from (x0, y0), and the tests rely on those
// indices: 0 is the pivot of SetSlope, 1 is (x1, y0) and 2 is (x1, y1).
SlopePolygon* Square(SlopePolygonList& list, double x0, double y0, double x1, double y1, double z = 0.0)
{
    SlopePolygon* p = list.AddPolygon(0.5, 0.0, 0.0, Vector3d(0, 0, 1), z);
    // The element type of the braced list is deduced from its first entry, so that one has to name
    // std::pair; the others convert to it.
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) p->AddPoint(x, y);
    return p;
}

class SlopePolygons : public ::testing::Test {
protected:
    // Roads read their defaults from the profile.
    SlopePolygons() { fw::SetAppProfile(&m_profile); }
    // A destructor body runs before the members are destroyed, so the global pointer is cleared
    // while m_profile still exists.
    ~SlopePolygons() override { fw::SetAppProfile(nullptr); }

    // Members are destroyed in reverse order, so the profile, declared first, outlives the terrain
    // lists.
    fw::Profile m_profile;
    TerrainLists m_terrain;
    SlopePolygonList& m_list = m_terrain.m_SlopePolygons;
};

} // namespace

TEST_F(SlopePolygons, UnitSquarePointTest)
{
    // The outline is half open: the top and right edges belong to the square, the bottom and left
    // ones do not. Of two squares sharing an edge, a point along it therefore belongs to one. A
    // NaN coordinate counts as outside.
    const SlopePolygon* square = Square(m_list, 0, 0, 1, 1);
    EXPECT_TRUE(square->IsSlopePolygon());
    EXPECT_EQ(square->GetStyle(), SlopePolygon::kStyleFilledPolygon);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {0.5, 0.5, true},  {1.5, 0.5, false}, // plainly in and out
        {0.5, 1.0, true},  {1.0, 0.5, true},  // top and right edge
        {0.5, 0.0, false}, {0.0, 0.5, false}, // bottom and left edge
        {nan, 0.5, false}, {0.5, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(square->IsPointInside(c.x, c.y), c.inside);
        // The square is the sole polygon here, so lookup through the list must agree with the
        // polygon's own test, edge points included.
        EXPECT_EQ(m_list.FindPolygonAt(c.x, c.y) == square, c.inside);
    }
}

TEST_F(SlopePolygons, ConcaveOutlineAndRayThroughVertex)
{
    // An L: the notch (1..2, 1..2) is outside; the ray from (0.5, 1) runs
    // through the vertex (1, 1) and (2, 1) and is counted once.
    SlopePolygon* l = m_list.AddFlatPolygon(0.0);
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {1.0, 1.0}, {1.0, 2.0}, {0.0, 2.0}})
        l->AddPoint(x, y);
    // Crossings to the right decide: from (0.5, 1.5) the ray meets the edge x = 1 once, which is
    // odd and so inside. From (1.5, 1.5) in the notch it meets none.
    EXPECT_TRUE(l->IsPointInside(0.5, 1.5));
    EXPECT_FALSE(l->IsPointInside(1.5, 1.5));
    EXPECT_TRUE(l->IsPointInside(1.5, 0.5));
    // Counting both (1, 1) and (2, 1) would give two crossings, and this point would wrongly fall
    // outside.
    EXPECT_TRUE(l->IsPointInside(0.5, 1.0));
}

TEST_F(SlopePolygons, ListOrderColourAndBounds)
{
    EXPECT_EQ(m_list.FindPolygonAt(0, 0), nullptr); // empty list

    SlopePolygon* first = Square(m_list, 0, 0, 2, 2);
    SlopePolygon* second = Square(m_list, 1, 1, 3, 3);
    // (1.5, 1.5) lies in both squares, and the one added first wins.
    EXPECT_EQ(m_list.FindPolygonAt(1.5, 1.5), first);
    EXPECT_EQ(m_list.FindPolygonAt(2.5, 2.5), second);
    EXPECT_EQ(m_list.FindPolygonAt(3.5, 3.5), nullptr);
    // A point on the list's rectangle edge goes on to the polygons.
    EXPECT_EQ(m_list.FindPolygonAt(3.0, 2.5), second);

    // This colour takes a polygon out of the lookup, so the one beneath it in list order is found
    // instead. It stays in the list and is still counted below.
    first->SetColor(SlopePolygon::kNeverFoundColor);
    EXPECT_EQ(m_list.FindPolygonAt(1.5, 1.5), second);
    EXPECT_EQ(m_list.FindPolygonAt(0.5, 0.5), nullptr);

    // A polygon added later widens the cached rectangle.
    SlopePolygon* far = Square(m_list, 10, 10, 11, 11);
    // The earlier lookups ran with a rectangle reaching from (0, 0) to (3, 3); if that were kept,
    // this point would be rejected before any polygon was asked.
    EXPECT_EQ(m_list.FindPolygonAt(10.5, 10.5), far);

    EXPECT_EQ(m_list.GetPolygonCount(false), 3);
    EXPECT_EQ(m_list.GetPolygon(1, false), second);
    // Index 3 is one past the last of the three polygons and gives null.
    EXPECT_EQ(m_list.GetPolygon(3, false), nullptr);
    EXPECT_EQ(m_list.GetPolygonCount(true), 0);

    // Fewer than three vertices never hold a point.
    SlopePolygon* line = m_list.AddFlatPolygon(0.0);
    line->AddPoint(20, 20);
    line->AddPoint(21, 21);
    // The point lies exactly on the segment between the two vertices and still does not count as
    // inside.
    EXPECT_FALSE(line->IsPointInside(20.5, 20.5));

    m_list.RemoveAll();
    EXPECT_EQ(m_list.FindPolygonAt(10.5, 10.5), nullptr);
}

TEST_F(SlopePolygons, SetSlopeTurnsAboutTheFirstVertex)
{
    SlopePolygon* p = Square(m_list, 1, 1, 3, 3, 2.0);
    ASSERT_DOUBLE_EQ(p->HeightAt(1, 1), 2.0);
    p->SetSlope(0.1, 0.0);
    EXPECT_NEAR(p->HeightAt(1, 1), 2.0, 1e-12);
    // The ground rises by tan(0.1), about 0.1003, per metre of x. The pivot (1, 1) stays at 2.0,
    // (2, 1) comes to about 2.1003, and (1, 3) has the pivot's x and so its height.
    EXPECT_NEAR(p->HeightAt(2, 1), 2.0 + std::tan(0.1), 1e-12);
    EXPECT_NEAR(p->HeightAt(1, 3), 2.0, 1e-12);
    const Vector3d& n = p->GetPlaneNormal();
    EXPECT_NEAR(n.x, -std::sin(0.1), 1e-12);
    EXPECT_NEAR(n.y, 0.0, 1e-12);
    EXPECT_NEAR(n.z, std::cos(0.1), 1e-12);
    EXPECT_EQ(p->GetSlopeAngleX(), 0.1);
    // The polyline lies on the new plane and keeps the outline.
    const Vector3f corner = p->GetWorldPoint(1);
    // World points are floats, hence the wider tolerance. Vertex 1 is at (3, 1), two metres from
    // the pivot, so its height is about 2.2007.
    EXPECT_NEAR(corner.x, 3.0, 1e-5);
    EXPECT_NEAR(corner.z, 2.0 + 2 * std::tan(0.1), 1e-5);
    EXPECT_EQ(p->GetOutline().size(), 4u);
    EXPECT_TRUE(p->IsPointInside(2, 2));

    // The same angles again change nothing.
    const double d = p->GetPlaneD();
    p->SetSlope(0.1, 0.0);
    // Exact equality is meant: repeated calls with unchanged angles must not let the plane drift
    // through rounding.
    EXPECT_EQ(p->GetPlaneD(), d);

    // With angle x 0, angle y raises the ground towards +y.
    p->SetSlope(0.0, 0.2);
    EXPECT_NEAR(p->HeightAt(1, 2) - p->HeightAt(1, 1), std::tan(0.2), 1e-12);
}

TEST_F(SlopePolygons, SetPlaneKeepsTheNormalUpwards)
{
    SlopePolygon* p = m_list.AddFlatPolygon(0.0);
    // A normal with almost no z part describes a nearly vertical plane, which gives no usable
    // height over x and y. The polygon becomes level instead, and the angles passed in are dropped
    // with the normal.
    p->SetPlane(0.3, 0.2, Vector3d(0.6, 0, 1e-7), 5.0);
    EXPECT_EQ(p->GetPlaneNormal(), Vector3d(0, 0, 1));
    EXPECT_EQ(p->GetSlopeAngleX(), 0.0);
    EXPECT_EQ(p->GetSlopeAngleY(), 0.0);

    // A normal pointing down is turned round as a whole, so x changes sign together with z. The
    // constant is stored as passed.
    p->SetPlane(0.1, 0.0, Vector3d(std::sin(0.1), 0, -std::cos(0.1)), 1.0);
    EXPECT_NEAR(p->GetPlaneNormal().z, std::cos(0.1), 1e-15);
    EXPECT_NEAR(p->GetPlaneNormal().x, -std::sin(0.1), 1e-15);
    EXPECT_EQ(p->GetPlaneD(), 1.0);
}

TEST_F(SlopePolygons, PointsGiveThePlaneAndItsAngles)
{
    // The inclined plane z = x·tan a: normal (−sin a, 0, cos a), angle x = a.
    const double a = 0.25;
    // The corners at x = 2 lie at 2·tan(0.25), about 0.511. The height depends on x alone, so
    // angle y has to come out as 0.
    const Vector3d pts[] = {{0, 0, 0}, {2, 0, 2 * std::tan(a)}, {2, 2, 2 * std::tan(a)}, {0, 2, 0}};
    SlopePolygon* p = m_list.AddPolygonFromPoints(0.7, pts, 4, 7);
    EXPECT_EQ(p->GetGroupNr(), 7);
    EXPECT_EQ(p->m_dMue, 0.7);
    EXPECT_NEAR(p->GetPlaneNormal().x, -std::sin(a), 1e-6);
    EXPECT_NEAR(p->GetPlaneNormal().z, std::cos(a), 1e-6);
    EXPECT_NEAR(p->GetSlopeAngleX(), a, 1e-6);
    EXPECT_NEAR(p->GetSlopeAngleY(), 0.0, 1e-6);
    EXPECT_NEAR(p->HeightAt(1, 1), std::tan(a), 1e-6);
    EXPECT_TRUE(p->IsPointInside(1, 1));
    std::vector<Vector3d> corners;
    p->GetVertices3D(corners);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[2].z, 2 * std::tan(a), 1e-5);

    // Two points leave an empty polygon.
    SlopePolygon* empty = m_list.AddPolygonFromPoints(0.7, pts, 2, 7);
    EXPECT_TRUE(empty->GetOutline().empty());
    EXPECT_EQ(empty->GetNumPoints(), 0);
}

TEST_F(SlopePolygons, EditingThePolylineRebuildsTheOutline)
{
    SlopePolygon* p = Square(m_list, 0, 0, 1, 1);
    // Vertex 2 moves from (1, 1) to (5, 5). At x = 4 the edge from (1, 0) to (5, 5) is at y =
    // 3.75, so (4, 4) lies just inside the new outline.
    p->SetWorldPoint(2, Vector3f(5, 5, 0));
    EXPECT_TRUE(p->IsPointInside(2, 2));
    EXPECT_EQ(m_list.FindPolygonAt(4, 4), p);

    // Moving the polygon moves its outline; SetRefHeight lifts the plane.
    p->SetRefHeight(3.0);
    EXPECT_NEAR(p->HeightAt(0.5, 0.5), 3.0, 1e-6);
    EXPECT_NEAR(p->GetWorldPoint(0).z, 3.0, 1e-6);
}

TEST_F(SlopePolygons, RoadLinkAndCopies)
{
    RoadList roads;
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    road->m_nRoadId = 32000;
    const Vector3d tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The group 32001 goes with the road's id 32000, and further down 32002 is matched to the same
    // road.
    SlopePolygon* p = m_list.AddRoadTriangle(tri, 32001, road.get());
    EXPECT_EQ(p->GetRoad(), road.get());
    util::PodVector<Zeichna::Grip> grips;
    // While linked to a road the polygon offers no grips. The copy below has no link and therefore
    // gets them.
    EXPECT_EQ(p->GetGrips(grips), 0u);

    // The copy is in no list, so this reference keeps it alive.
    util::ref_ptr<SlopePolygon> copy(new SlopePolygon(*p));
    EXPECT_EQ(copy->GetRoad(), nullptr);
    EXPECT_GT(copy->GetGrips(grips), 0u);
    EXPECT_EQ(copy->GetOutline().size(), 3u);
    EXPECT_TRUE(copy->IsPointInside(0.2, 0.2));

    // A changed group number lets the road go; AttachRoad links it again.
    p->SetGroupNr(5);
    EXPECT_EQ(p->GetRoad(), nullptr);
    p->SetGroupNr(32002);
    m_list.AttachRoad(road.get());
    EXPECT_EQ(p->GetRoad(), road.get());
}

TEST_F(SlopePolygons, SplitOffSlopesMovesPlanesToTheSlopeList)
{
    SlopePolygonList& friction = m_terrain.m_FrictionPolygons;
    SlopePolygon* level = Square(friction, 0, 0, 1, 1);
    SlopePolygon* raised = Square(friction, 2, 2, 3, 3, 0.5);
    // The level square at height 0 stays out of the slope list. The raised one is represented
    // there by a separate polygon with its plane and friction 0, while the original keeps its
    // friction of 0.5.
    friction.SplitOffSlopes(m_list);
    ASSERT_EQ(m_list.GetPolygonCount(false), 1);
    const SlopePolygon* moved = m_list.GetPolygon(0, false);
    EXPECT_EQ(moved->m_dMue, 0.0);
    EXPECT_EQ(moved->GetPlaneD(), 0.5);
    EXPECT_EQ(raised->m_dMue, 0.5);
    EXPECT_EQ(level->GetPlaneD(), 0.0);
}

TEST_F(SlopePolygons, TracesAreStoredBeside)
{
    const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m_list.AddTrace(corners, 32000);
    Square(m_list, 0, 0, 1, 1);
    Vector3f out[4];
    uint16_t group = 0;
    ASSERT_TRUE(m_list.GetTrace(0, out, group));
    EXPECT_EQ(group, 32000);
    EXPECT_EQ(out[2], corners[2]);
    // Traces have an index of their own, so the square added after the trace is not trace 1, and
    // the trace does not enter the polygon count.
    EXPECT_FALSE(m_list.GetTrace(1, out, group));
    EXPECT_EQ(m_list.GetPolygonCount(false), 1);
}

TEST_F(SlopePolygons, IteratorVisitsPolygonsOnly)
{
    const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Traces stand before, between and after the polygons, so the iterator has to skip one at its
    // start, on the way and at its end.
    m_list.AddTrace(corners, 1);
    SlopePolygon* first = Square(m_list, 0, 0, 1, 1);
    m_list.AddTrace(corners, 2);
    SlopePolygon* second = Square(m_list, 2, 2, 3, 3);
    m_list.AddTrace(corners, 3);
    const auto walk = [&](bool selectedOnly) {
        std::vector<Zeichna::Entity*> seen;
        Zeichna::EntityIterator it = InitEntityIterator(m_list.GetEntities(), selectedOnly);
        for (; !it.IsDone(); it.Next()) seen.push_back(it.CurrentItem());
        return seen;
    };
    EXPECT_EQ(walk(false), (std::vector<Zeichna::Entity*>{first, second}));
    EXPECT_TRUE(walk(true).empty());
    // A selected trace stays out of the selected walk.
    m_list.Select(m_list.GetEntities()[0].get(), 0);
    m_list.Select(second, 0);
    EXPECT_EQ(walk(true), (std::vector<Zeichna::Entity*>{second}));

    m_list.RemoveAll();
    EXPECT_TRUE(walk(false).empty());
}

TEST_F(SlopePolygons, ImportTurnsSolidsAndClosedLinesIntoOneRoadGroup)
{
    const Vector3f quad[4] = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
    util::ref_ptr<Zeichna::CDxfSolid> solid(new Zeichna::CDxfSolid(quad, nullptr, false));
    solid->SetColor(0x0000FF);
    m_list.AddEntityImpl(solid.get(), false);
    const Vector3f tri[3] = {{5, 5, 0}, {7, 5, 0}, {5, 7, 0}};
    util::ref_ptr<Zeichna::CDxfLine> closed(new Zeichna::CDxfLine(tri, 3, true));
    closed->SetFillColor(0x00FF00);
    m_list.AddEntityImpl(closed.get(), false);
    // This line has the same points as the closed one and differs in the flag alone, so being
    // closed is what makes a line a polygon.
    util::ref_ptr<Zeichna::CDxfLine> open(new Zeichna::CDxfLine(tri, 3, false));
    m_list.AddEntityImpl(open.get(), false);

    m_list.ImportSolidsAndClosedLines(0);
    // Every entity the import brought goes, the open line too; two
    // polygons of group 32001 remain.
    ASSERT_EQ(m_list.GetPolygonCount(false), 2);
    EXPECT_EQ(m_list.GetNumEntities(), 2u);
    const SlopePolygon* fromSolid = m_list.GetPolygon(0, false);
    const SlopePolygon* fromLine = m_list.GetPolygon(1, false);
    EXPECT_EQ(fromSolid->GetGroupNr(), 32001);
    EXPECT_EQ(fromLine->GetGroupNr(), 32001);
    // A solid passes on its own colour as the fill, a closed line its fill colour.
    EXPECT_EQ(fromSolid->GetFillColor(), 0x0000FFu);
    EXPECT_EQ(fromLine->GetFillColor(), 0x00FF00u);
    EXPECT_NEAR(fromSolid->HeightAt(1, 1), 1.0, 1e-6);
    EXPECT_EQ(m_list.FindPolygonAt(5.5, 5.5), fromLine);
}
